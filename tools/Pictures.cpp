// zkt-pictures: draws the pictures the build makes rather than keeps in the
// tree, as 16-bit RGBA PNGs.
//
//   zkt-pictures frame OUT.png [WIDTH HEIGHT]
//       the demo's test frame: colour bars over the top half, grey and red,
//       green and blue ramps below, and an alpha that falls off softly
//       towards the right edge (640 x 360 unless given)
//   zkt-pictures banner OUT.png WIDTH HEIGHT RRGGBB
//       an effect's header banner: the colour darkening to the right, a
//       light rule along the bottom, opaque
//   zkt-pictures element OUT.png SIZE|WIDTHxHEIGHT KIND
//       an element picture of the OpenGL light renderers, light on black
//       (they are drawn additively) with a black border of 2 pixels at the
//       left and right edges; KIND is one of glow, smallglow,
//       taperray, straightray, disc, hollowdisc, ring, hoop, burst, burst2,
//       burst3, hexagon, pentagon, fog, spare or glarering0 .. glarering4
//       (saturation -2 .. 2)
//   zkt-pictures sheet OUT.png COLUMNS IN.png...
//       a contact sheet: the pictures in rows of COLUMNS cells as large as
//       the largest of them, over a checkerboard that shows where they are
//       transparent, opaque
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

struct Rgba {
    double r, g, b, a;
};

using Picture = std::function<Rgba(int x, int y)>;

Rgba FramePixel(int x, int y, int width, int height) {
    const double u = width > 1 ? double(x) / double(width - 1) : 0.0;
    // Opaque up to 80 % of the width, then a smooth fall to clear.
    const double t = std::max(0.0, (u - 0.8) / 0.2);
    const double a = 1.0 - t * t * (3.0 - 2.0 * t);
    if (y < height / 2) {
        static const Rgba bars[] = {{1, 1, 1, 1}, {1, 1, 0, 1}, {0, 1, 1, 1}, {0, 1, 0, 1},
                                    {1, 0, 1, 1}, {1, 0, 0, 1}, {0, 0, 1, 1}, {0, 0, 0, 1}};
        const Rgba c = bars[std::min(7, x * 8 / std::max(1, width))];
        return {c.r * 0.75, c.g * 0.75, c.b * 0.75, a};
    }
    switch ((y - height / 2) * 4 / std::max(1, height - height / 2)) {
    case 0:
        return {u, u, u, a};
    case 1:
        return {u, 0, 0, a};
    case 2:
        return {0, u, 0, a};
    default:
        return {0, 0, u, a};
    }
}

Rgba BannerPixel(int x, int y, int width, int height, Rgba colour) {
    if (y >= height - 2)
        return {0.9, 0.9, 0.9, 1};
    const double fall = 1.0 - 0.6 * (width > 1 ? double(x) / double(width - 1) : 0.0);
    return {colour.r * fall, colour.g * fall, colour.b * fall, 1};
}

uint16_t Level(double v) {
    return uint16_t(std::clamp(v, 0.0, 1.0) * 65535.0 + 0.5);
}

// libpng reports errors by long jump to the caller's set-up.
void WriteRows(png_structp png, png_infop info, int width, int height, const Picture& picture) {
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 16, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(size_t(width) * 8);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgba c = picture(x, y);
            const uint16_t v[4] = {Level(c.r), Level(c.g), Level(c.b), Level(c.a)};
            for (int k = 0; k < 4; ++k) {
                row[size_t(x) * 8 + size_t(k) * 2] = png_byte(v[k] >> 8);
                row[size_t(x) * 8 + size_t(k) * 2 + 1] = png_byte(v[k] & 0xFF);
            }
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
}

bool WritePng(FILE* file, int width, int height, const Picture& picture);

// Writes the picture to path; 0, or 1 with the reason on stderr.
int WriteFile(const char* path, int width, int height, const Picture& picture) {
    FILE* file = std::fopen(path, "wb");
    if (!file) {
        std::perror(path);
        return 1;
    }
    bool written = WritePng(file, width, height, picture);
    if (std::fclose(file) != 0)
        written = false;
    if (!written)
        std::fprintf(stderr, "zkt-pictures: cannot write %s\n", path);
    return written ? 0 : 1;
}

int Usage();
bool ElementPixel(const std::string& kind, int px, int py, int width, int height, Rgba& out);

int Element(int argc, char** argv) {
    if (argc != 5)
        return Usage();
    char* end = nullptr;
    const long width = std::strtol(argv[3], &end, 10);
    const long height = *end == 'x' ? std::strtol(end + 1, &end, 10) : width;
    const std::string kind = argv[4];
    Rgba probe{};
    if (*end != '\0' || width < 8 || width > 4096 || height < 8 || height > 4096 ||
        !ElementPixel(kind, 0, 0, int(width), int(height), probe)) {
        std::fprintf(stderr,
                     "zkt-pictures: an element is 8..4096 pixels a side, of a known kind\n");
        return 2;
    }
    return WriteFile(argv[2], int(width), int(height), [&](int x, int y) {
        Rgba c{};
        ElementPixel(kind, x, y, int(width), int(height), c);
        return c;
    });
}

struct Loaded {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

// Any PNG as 8-bit RGBA: the high byte of 16-bit samples as it is (the
// simplified reader would take 16-bit samples for linear light).
bool ReadPng(const char* path, Loaded& out) {
    FILE* file = std::fopen(path, "rb");
    if (!file) {
        std::perror(path);
        return false;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        std::fprintf(stderr, "zkt-pictures: cannot read %s\n", path);
        return false;
    }
    png_init_io(png, file);
    png_read_png(png, info,
                 PNG_TRANSFORM_STRIP_16 | PNG_TRANSFORM_PACKING | PNG_TRANSFORM_EXPAND |
                     PNG_TRANSFORM_GRAY_TO_RGB,
                 nullptr);
    out.width = int(png_get_image_width(png, info));
    out.height = int(png_get_image_height(png, info));
    const int channels = png_get_channels(png, info);
    png_bytepp rows = png_get_rows(png, info);
    out.rgba.assign(size_t(out.width) * size_t(out.height) * 4, 255);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            for (int c = 0; c < std::min(channels, 4); ++c)
                out.rgba[(size_t(y) * size_t(out.width) + size_t(x)) * 4 + size_t(c)] =
                    rows[y][x * channels + c];
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return true;
}

int Sheet(int argc, char** argv) {
    const int columns = argc >= 5 ? std::atoi(argv[3]) : 0;
    if (columns < 1)
        return Usage();
    std::vector<Loaded> pictures;
    int cellW = 1, cellH = 1;
    for (int i = 4; i < argc; ++i) {
        Loaded p;
        if (!ReadPng(argv[i], p))
            return 1;
        cellW = std::max(cellW, p.width);
        cellH = std::max(cellH, p.height);
        pictures.push_back(std::move(p));
    }
    const int gap = 8, rows = (int(pictures.size()) + columns - 1) / columns;
    const int width = columns * cellW + (columns + 1) * gap;
    const int height = rows * cellH + (rows + 1) * gap;
    if (width > 16384 || height > 16384) {
        std::fprintf(stderr, "zkt-pictures: a sheet of %d x %d pixels is too large\n", width,
                     height);
        return 2;
    }
    return WriteFile(argv[2], width, height, [&](int x, int y) {
        const int column = (x - gap) / (cellW + gap), row = (y - gap) / (cellH + gap);
        const int px = x - gap - column * (cellW + gap), py = y - gap - row * (cellH + gap);
        const size_t index = size_t(row) * size_t(columns) + size_t(column);
        if (x < gap || y < gap || px >= cellW || py >= cellH || index >= pictures.size())
            return Rgba{0.12, 0.12, 0.12, 1.0};
        const double check = ((px / 8 + py / 8) % 2) ? 0.6 : 0.4;
        const Loaded& p = pictures[index];
        if (px >= p.width || py >= p.height)
            return Rgba{check, check, check, 1.0};
        const uint8_t* c = &p.rgba[(size_t(py) * size_t(p.width) + size_t(px)) * 4];
        const double a = c[3] / 255.0;
        auto over = [&](uint8_t v) { return v / 255.0 * a + check * (1.0 - a); };
        return Rgba{over(c[0]), over(c[1]), over(c[2]), 1.0};
    });
}

bool WritePng(FILE* file, int width, int height, const Picture& picture) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    WriteRows(png, info, width, height, picture);
    png_destroy_write_struct(&png, &info);
    return true;
}

double Smooth(double edge0, double edge1, double x) {
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

// A soft band of half-width w about d = 0.
double Band(double d, double w) {
    return std::exp(-(d / w) * (d / w));
}

// The soft-edged regular polygon of n sides in the unit circle.
double Polygon(double x, double y, int n, double radius) {
    const double pi = 3.14159265358979323846;
    const double sector = 2.0 * pi / n;
    const double a = std::atan2(y, x);
    const double local = std::fmod(a + 4.0 * pi, sector) - sector / 2.0;
    const double edge = radius * std::cos(sector / 2.0) / std::cos(local);
    return 1.0 - Smooth(edge - 0.04, edge, std::hypot(x, y));
}

// The glint's grey glow, in 8-bit levels by the pixel distance from the
// centre: 244 in the middle, 205 at 4, 103 at 16, 28 at 32, black from 43.
double GlintGlow(double r) {
    return r >= 43.0 ? 0.0 : 244.0 * std::exp(-std::pow(r / 23.4, 1.2)) * std::sqrt(1.0 - r / 43.0);
}

// A grey ray along the picture's height: a level across the width with soft
// edges 24 pixels wide inside the border, rising from 0 in the top row to
// the level in the row above the bottom one (a fifth of it at mid-length);
// the bottom row has its own level.
double GlintRay(int px, int py, int width, int height, double level, double bottom) {
    const double across = Smooth(2.0, 26.0, px + 0.5) * Smooth(width - 2.0, width - 26.0, px + 0.5);
    if (py == height - 1)
        return bottom * across / 255.0;
    const double along = double(py) / double(height - 2);
    return level * across * std::pow(along, 2.2) / 255.0;
}

// Element pictures: a grey level with a light tint, on black.
bool ElementPixel(const std::string& kind, int px, int py, int width, int height, Rgba& out) {
    const double x = (px + 0.5) / width * 2.0 - 1.0, y = (py + 0.5) / height * 2.0 - 1.0;
    const double r = std::hypot(x, y), a = std::atan2(y, x);
    Rgba tint{1.0, 0.95, 0.85, 1.0};
    const Rgba grey{1.0, 1.0, 1.0, 1.0};
    double v = 0.0;
    if (kind == "glow") {
        v = GlintGlow(std::hypot(px + 0.5 - width * 0.5, py + 0.5 - height * 0.5)) / 255.0;
        tint = grey;
    } else if (kind == "smallglow") {
        v = std::exp(-r * r * 18.0);
    } else if (kind == "taperray") {
        v = GlintRay(px, py, width, height, 230.0, 255.0);
        tint = grey;
    } else if (kind == "straightray") {
        // Slightly uneven across the width, 200 to 219.
        const double level = 209.5 + 9.5 * std::sin(px * 0.3);
        v = GlintRay(px, py, width, height, level, 228.0);
        tint = grey;
    } else if (kind == "disc") {
        v = 1.0 - Smooth(0.75, 0.85, r);
    } else if (kind == "hollowdisc") {
        v = (1.0 - Smooth(0.75, 0.85, r)) * (0.25 + 0.75 * Smooth(0.2, 0.8, r));
    } else if (kind == "ring") {
        v = Band(r - 0.75, 0.06);
    } else if (kind == "hoop") {
        v = Band(r - 0.7, 0.12);
        // The chroma hoop runs from red outside to blue inside.
        const double t = std::clamp((r - 0.58) / 0.24, 0.0, 1.0);
        tint = {t, 1.0 - std::fabs(2.0 * t - 1.0), 1.0 - t, 1.0};
    } else if (kind == "burst" || kind == "burst2" || kind == "burst3") {
        const int rays = kind == "burst" ? 6 : kind == "burst2" ? 9 : 14;
        v = std::pow(std::fabs(std::cos(rays * a)), 30.0) * (1.0 - Smooth(0.2, 0.95, r)) +
            std::exp(-r * r * 30.0);
    } else if (kind == "hexagon" || kind == "pentagon") {
        v = Polygon(x, y, kind == "hexagon" ? 6 : 5, 0.8);
    } else if (kind == "fog") {
        // Faded out towards every edge: the stretched quad shows no border.
        const double edge = std::max(std::fabs(x), std::fabs(y));
        v = (0.6 + 0.4 * std::sin(3.1 * x + 1.7) * std::sin(2.3 * y + 0.4)) *
            std::exp(-r * r * 2.5) * (1.0 - Smooth(0.6, 0.97, edge));
    } else if (kind == "spare") {
        v = Band(r - 0.5, 0.2) * 0.7;
    } else if (kind.size() == 10 && kind.compare(0, 9, "glarering") == 0 && kind[9] >= '0' &&
               kind[9] <= '4') {
        // -2 (0) is pale and thin, 2 (4) saturated and wide.
        const int s = kind[9] - '0';
        v = Band(r - 0.72, 0.05 + 0.02 * s) + 0.3 * std::exp(-r * r * 4.0);
        const double sat = 0.2 * s;
        tint = {1.0, 1.0 - 0.6 * sat, 1.0 - 0.9 * sat, 1.0};
    } else {
        return false;
    }
    if (px < 2 || px >= width - 2)
        v = 0.0;
    v = std::clamp(v, 0.0, 1.0);
    out = {v * tint.r, v * tint.g, v * tint.b, 1.0};
    return true;
}

bool ParseColour(const char* text, Rgba& colour) {
    if (std::strlen(text) != 6)
        return false;
    char* end = nullptr;
    const unsigned long v = std::strtoul(text, &end, 16);
    if (*end != '\0')
        return false;
    colour = {double((v >> 16) & 255) / 255.0, double((v >> 8) & 255) / 255.0,
              double(v & 255) / 255.0, 1};
    return true;
}

int Usage() {
    std::fprintf(stderr, "usage: zkt-pictures frame OUT.png [WIDTH HEIGHT]\n"
                         "       zkt-pictures banner OUT.png WIDTH HEIGHT RRGGBB\n"
                         "       zkt-pictures element OUT.png SIZE KIND\n"
                         "       zkt-pictures sheet OUT.png COLUMNS IN.png...\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3)
        return Usage();
    if (std::strcmp(argv[1], "element") == 0)
        return Element(argc, argv);
    if (std::strcmp(argv[1], "sheet") == 0)
        return Sheet(argc, argv);
    const bool banner = std::strcmp(argv[1], "banner") == 0;
    if (!banner && std::strcmp(argv[1], "frame") != 0)
        return Usage();
    if (banner ? argc != 6 : argc != 3 && argc != 5)
        return Usage();
    const int width = argc >= 5 ? std::atoi(argv[3]) : 640;
    const int height = argc >= 5 ? std::atoi(argv[4]) : 360;
    if (width < 1 || height < 2 || width > 16384 || height > 16384) {
        std::fprintf(stderr, "zkt-pictures: the size must be 1..16384 by 2..16384\n");
        return 2;
    }
    Rgba colour{};
    if (banner && !ParseColour(argv[5], colour)) {
        std::fprintf(stderr, "zkt-pictures: the colour is six hex digits, not %s\n", argv[5]);
        return 2;
    }
    const Picture picture =
        banner ? Picture([=](int x, int y) { return BannerPixel(x, y, width, height, colour); })
               : Picture([=](int x, int y) { return FramePixel(x, y, width, height); });
    return WriteFile(argv[2], width, height, picture);
}
