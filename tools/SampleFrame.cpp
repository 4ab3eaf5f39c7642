// zkt-sample-frame: writes a test frame for the demo, a 16-bit RGBA PNG:
// colour bars over the top half, grey and red, green and blue ramps below,
// and an alpha that falls off softly towards the right edge.
//
//   zkt-sample-frame OUT.png [WIDTH HEIGHT]
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct Rgb {
    double r, g, b;
};

Rgb PixelAt(int x, int y, int width, int height) {
    const double u = width > 1 ? double(x) / double(width - 1) : 0.0;
    if (y < height / 2) {
        static const Rgb bars[] = {{1, 1, 1}, {1, 1, 0}, {0, 1, 1}, {0, 1, 0},
                                   {1, 0, 1}, {1, 0, 0}, {0, 0, 1}, {0, 0, 0}};
        const int bar = std::min(7, x * 8 / std::max(1, width));
        const Rgb c = bars[bar];
        return {c.r * 0.75, c.g * 0.75, c.b * 0.75};
    }
    const int band = (y - height / 2) * 4 / std::max(1, height - height / 2);
    switch (band) {
    case 0:
        return {u, u, u};
    case 1:
        return {u, 0, 0};
    case 2:
        return {0, u, 0};
    default:
        return {0, 0, u};
    }
}

// Opaque up to 80 % of the width, then a smooth fall to clear.
double AlphaAt(int x, int width) {
    const double u = width > 1 ? double(x) / double(width - 1) : 0.0;
    if (u <= 0.8)
        return 1.0;
    const double t = (u - 0.8) / 0.2;
    return 1.0 - t * t * (3.0 - 2.0 * t);
}

uint16_t Level(double v) {
    return uint16_t(std::clamp(v, 0.0, 1.0) * 65535.0 + 0.5);
}

// libpng reports errors by long jump to the caller's set-up.
void WriteRows(png_structp png, png_infop info, int width, int height) {
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 16, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(size_t(width) * 8);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgb c = PixelAt(x, y, width, height);
            const uint16_t v[4] = {Level(c.r), Level(c.g), Level(c.b), Level(AlphaAt(x, width))};
            for (int k = 0; k < 4; ++k) {
                row[size_t(x) * 8 + size_t(k) * 2] = png_byte(v[k] >> 8);
                row[size_t(x) * 8 + size_t(k) * 2 + 1] = png_byte(v[k] & 0xFF);
            }
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
}

bool WritePng(FILE* file, int width, int height) {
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
    WriteRows(png, info, width, height);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr, "usage: zkt-sample-frame OUT.png [WIDTH HEIGHT]\n");
        return 2;
    }
    const int width = argc == 4 ? std::atoi(argv[2]) : 640;
    const int height = argc == 4 ? std::atoi(argv[3]) : 360;
    if (width < 1 || height < 2 || width > 16384 || height > 16384) {
        std::fprintf(stderr, "zkt-sample-frame: the size must be 1..16384 by 2..16384\n");
        return 2;
    }
    FILE* file = std::fopen(argv[1], "wb");
    if (!file) {
        std::perror(argv[1]);
        return 1;
    }
    bool written = WritePng(file, width, height);
    if (std::fclose(file) != 0)
        written = false;
    if (!written)
        std::fprintf(stderr, "zkt-sample-frame: cannot write %s\n", argv[1]);
    return written ? 0 : 1;
}
