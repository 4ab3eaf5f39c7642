// XGWorld::CopyBits: a world's pixels onto a device context.
#include "XGWorld.h"

#include "XPort.h"
#include "foundation/LException.h"
#include "foundation/PixTypes.h"

#include "zktport/DeviceContext.h"
#include "zktport/LastError.h"

#include <new>
#include <vector>

ZKT_BEGIN_NAMESPACE

void XGWorld::CopyBits(HDC dc, const Rect* dst, const Rect* src) const {
    if (!dst)
        throw LException(ZKT_FOURCC('n', 'i', 'l', 'P'));
    const SInt32 width = Width();
    const SInt32 height = Height();
    const bool bottomUp = IsBottomUp();
    SInt32 x = 0, y = 0, w = width, h = height;
    // src counts rows from the top. With height 100 and src rows 10 to 30, h is 20 and y in a
    // bottom-up image becomes 100 - 20 - 10 = 70.
    if (src) {
        x = src->left;
        w = src->right - src->left;
        h = src->bottom - src->top;
        // Bitmap rows of a bottom-up image count from the bottom.
        y = bottomUp ? height - (src->top + h / 2) - h / 2 : src->top;
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative biHeight tells the device that the first stored row is the top one.
    info.bmiHeader.biHeight = bottomUp ? height : -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = static_cast<WORD>(fImage ? fImage->GetBitDepth() : 0);
    info.bmiHeader.biCompression = BI_RGB;

    const void* bits = BaseAddress();
    const SInt32 depth = info.bmiHeader.biBitCount;
    std::vector<Pix32> packed;
    // At width 10, a 32-bit image with 40-byte rows goes out directly, while one with 48-byte rows
    // is packed first.
    if (bits && (depth == 64 || (depth == 32 && RowBytes() != width * 4))) {
        // The device takes 32-bit rows of exactly the width: a 64-bit image
        // goes as its 8-bit conversion, padded rows close up; pixels keep
        // their place and the rows their stored order.
        try {
            // Multiplied as size_t, so the pixel count is not computed in SInt32.
            packed.resize(static_cast<size_t>(width) * height);
        } catch (const std::bad_alloc&) {
            throw LException(memFullErr);
        }
        const auto* base = static_cast<const UInt8*>(bits);
        for (SInt32 row = 0; row < height; ++row) {
            const UInt8* from = base + static_cast<size_t>(row) * RowBytes();
            Pix32* to = packed.data() + static_cast<size_t>(row) * width;
            for (SInt32 col = 0; col < width; ++col)
                to[col] = depth == 64 ? Pix32(reinterpret_cast<const Pix64*>(from)[col])
                                      : reinterpret_cast<const Pix32*>(from)[col];
        }
        // packed is declared outside this block because bits points into it until StretchDIBits is
        // done.
        bits = packed.data();
        info.bmiHeader.biBitCount = 32;
    }

    // COLORONCOLOR drops surplus rows and columns when shrinking instead of combining them.
    const int previous = SetStretchBltMode(dc, COLORONCOLOR);
    const int lines =
        StretchDIBits(dc, dst->left, dst->top, dst->right - dst->left, dst->bottom - dst->top, x, y,
                      w, h, bits, &info, DIB_RGB_COLORS, SRCCOPY);
    // Zero means the mode was not changed, so there is nothing to put back. Restoring comes before
    // the throw, so a failed draw does not leave the device context in the new mode.
    if (previous)
        SetStretchBltMode(dc, previous);
    if (lines == GDI_ERROR && GetLastError() != 0)
        throw LException(ZKT_FOURCC('a', 's', 'r', 't'));
}

void XGWorld::CopyBits(XPort* port, const Rect* dst, const Rect* src) const {
    if (!port)
        throw LException(ZKT_FOURCC('n', 'i', 'l', 'P'));
    // A null dst is caught by the overload called here.
    CopyBits(port->GetDC(), dst, src);
}

ZKT_END_NAMESPACE
