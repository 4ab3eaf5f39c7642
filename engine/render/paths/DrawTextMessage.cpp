#include "DrawTextMessage.h"

#include "LPath.h"
#include "image/PolygonCoverage.h"

#include "zktport/DeviceContext.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

ZKT_BEGIN_NAMESPACE

namespace {

// Releases what the drawing made, on every path out.
struct TextCanvas {
    HDC dc = nullptr;
    HFONT font = nullptr;
    HBITMAP bitmap = nullptr;
    ~TextCanvas() {
        if (dc)
            DeleteDC(dc);
        if (bitmap)
            DeleteObject(bitmap);
        if (font)
            DeleteObject(font);
    }
};

HFONT MakeFont(const char* face, SInt32 pixels, SInt16 flags) {
    LOGFONTA lf;
    std::memset(&lf, 0, sizeof lf);
    lf.lfHeight = -pixels;
    lf.lfWeight = (flags & TextMessageStyle::kBold) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = (flags & TextMessageStyle::kItalic) ? 1 : 0;
    std::memcpy(lf.lfFaceName, face, std::min<size_t>(std::strlen(face), LF_FACESIZE - 1));
    return CreateFontIndirectA(&lf);
}

struct Line {
    const char* start;
    SInt32 length;
};

} // namespace

void DrawTextMessage(const PixWorld* world, const EnginePixel* colour, SInt32 length,
                     const char* text, const TextMessageStyle* style) {
    if (world == nullptr || !world->Valid() || colour == nullptr || text == nullptr || length <= 0)
        return;
    float size = 36.0f;
    if (style != nullptr && style->size != 0)
        size = style->size;
    // Sizes are 16.16; messages beyond a few thousand pixels are not drawn
    // larger.
    size = std::min(size, 4096.0f);
    const int64_t size16 = int64_t(size * 65536.0f + 0.5f);
    if (size16 < 0x10000)
        return;
    const int64_t lineSpacing16 = (size16 * 3) >> 1;
    const SInt32 shadowDrop = SInt32(((size16 / 20) + 0x8000) >> 16);
    const bool shadow = style != nullptr && (style->styleFlags & TextMessageStyle::kDropShadow);

    // A line ends before the first CR or LF after its first byte.
    std::vector<Line> lines;
    for (SInt32 s = 0; s < length;) {
        SInt32 e = s + 1;
        while (e < length && text[e] != '\r' && text[e] != '\n')
            ++e;
        lines.push_back({text + s, e - s});
        s = e + 1;
    }

    TextCanvas canvas;
    const SInt32 pixels = SInt32(size + 0.5f);
    const SInt16 flags = style != nullptr ? SInt16(style->styleFlags & 3) : 0;
    if (style != nullptr && style->faceName != nullptr && style->faceName[0] > 0) {
        char face[LF_FACESIZE] = {};
        std::memcpy(face, style->faceName + 1,
                    std::min<size_t>(style->faceName[0], LF_FACESIZE - 1));
        canvas.font = MakeFont(face, pixels, flags);
    }
    if (canvas.font == nullptr)
        canvas.font = MakeFont("Arial", pixels, 0);
    canvas.dc = CreateCompatibleDC(nullptr);
    if (canvas.font == nullptr || canvas.dc == nullptr)
        return;
    SelectObject(canvas.dc, canvas.font);

    // The lines' glyphs, white on black, in a bitmap of their size.
    SInt32 width = 0, height = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        SIZE extent = {0, 0};
        GetTextExtentPoint32A(canvas.dc, lines[i].start, lines[i].length, &extent);
        const SInt32 y = SInt32((lineSpacing16 * int64_t(i)) >> 16);
        width = std::max<SInt32>(width, extent.cx);
        height = std::max<SInt32>(height, y + extent.cy);
    }
    width = std::min<SInt32>(width + pixels / 2 + 2, ZKT_MAX_BITMAP_SIDE); // italic overhang
    height = std::min<SInt32>(height + 2, ZKT_MAX_BITMAP_SIDE);
    BITMAP description = {0, width, height, width * 4, 1, 32, nullptr};
    canvas.bitmap = CreateBitmapIndirect(&description);
    if (canvas.bitmap == nullptr)
        return;
    HGDIOBJ previous = SelectObject(canvas.dc, canvas.bitmap);
    SetTextColor(canvas.dc, RGB(255, 255, 255));
    SetBkMode(canvas.dc, TRANSPARENT);
    SetTextAlign(canvas.dc, TA_TOP | TA_LEFT);
    for (size_t i = 0; i < lines.size(); ++i)
        TextOutA(canvas.dc, 0, SInt32((lineSpacing16 * int64_t(i)) >> 16), lines[i].start,
                 lines[i].length);
    SelectObject(canvas.dc, previous);
    std::vector<uint8_t> bits(size_t(width) * size_t(height) * 4);
    BITMAPINFO info;
    std::memset(&info, 0, sizeof info);
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    if (GetDIBits(canvas.dc, canvas.bitmap, 0, UINT(height), bits.data(), &info, DIB_RGB_COLORS) !=
        height)
        return;
    auto ink = [&](SInt32 x, SInt32 y) {
        const uint8_t* p = &bits[(size_t(y) * size_t(width) + size_t(x)) * 4];
        return (p[0] | p[1] | p[2]) != 0;
    };

    // The bounds of the text and of its shadow, centred on the device.
    SInt32 left = width, top = height, right = 0, bottom = 0;
    for (SInt32 y = 0; y < height; ++y)
        for (SInt32 x = 0; x < width; ++x)
            if (ink(x, y)) {
                left = std::min(left, x);
                right = std::max(right, x + 1);
                top = std::min(top, y);
                bottom = std::max(bottom, y + 1);
            }
    if (left >= right)
        return;
    if (shadow)
        bottom += shadowDrop;
    BlitDevice device;
    world->GetBlitDevice(&device);
    const int64_t dw = int64_t(device.right) - device.left,
                  dh = int64_t(device.bottom) - device.top;
    int64_t tx = ((int64_t(device.left + device.right) << 16) >> 1) - (int64_t(left + right) << 15);
    int64_t ty = ((int64_t(device.top + device.bottom) << 16) >> 1) - (int64_t(top + bottom) << 15);
    switch (style != nullptr ? style->placement : 0) {
    case 1:
        tx -= (dw * 65536) / 4;
        break;
    case 2:
        tx += (dw * 65536) / 4;
        break;
    case 3:
        ty -= (dh * 65536) / 4;
        break;
    case 4:
        ty += (dh * 65536) / 4;
        break;
    default:
        break;
    }
    const int64_t ox = (tx + 0x8000) >> 16, oy = (ty + 0x8000) >> 16;

    auto paint = [&](const EnginePixel& c, SInt32 drop) {
        for (SInt32 y = top; y < height; ++y) {
            const int64_t dy = y + drop + oy;
            if (dy < device.top || dy >= device.bottom)
                continue;
            auto* row = static_cast<char*>(device.address) + (dy - device.top) * device.rowBytes;
            for (SInt32 x = left; x < right; ++x) {
                const int64_t dx = x + ox;
                if (dx < device.left || dx >= device.right || !ink(x, y))
                    continue;
                CompositePixelOver(reinterpret_cast<EnginePixel*>(row)[dx - device.left], c);
            }
        }
    };
    if (shadow)
        paint(EnginePixel(colour->alpha, 0, 0, 0), shadowDrop);
    paint(*colour, 0);
}

// A member of the image, drawn here with the path library's text.
bool PixWorld::RenderMessage(char* line1, char* line2) const {
    static const unsigned char kFace[] = "\x0b"
                                         "Arial Black";
    const EnginePixel colour(EnginePixel(Pix32(192, 255, 255, 255)));
    const float height = float(Height());
    auto draw = [&](char* line, float size, UInt8 placement) {
        if (line == nullptr)
            return;
        TextMessageStyle style;
        style.faceName = kFace;
        style.styleFlags = TextMessageStyle::kDropShadow;
        style.size = size;
        style.placement = placement;
        DrawTextMessage(this, &colour, SInt32(std::strlen(line)), line, &style);
    };
    draw(line1, height / 12.0f, 0);
    draw(line2, height / 24.0f, 4);
    return true;
}

ZKT_END_NAMESPACE
