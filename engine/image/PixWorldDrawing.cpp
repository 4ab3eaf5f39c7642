/*
 * Draws lines, quads, polygons, distorted frames and blurred blobs into an image, describes its
 * memory for a blit and loads it from a GDI bitmap. Plain shapes go straight to the image through
 * the line, polygon and distorter classes. A blob is first drawn into a transparent working image
 * of the same size, which MakeBlobImage must have set up; FinishBlob then blurs it and lays the
 * colour over the target through its alpha. The bitmap read gathers its GDI handles in one object,
 * so that each way out releases them.
 */
#include "PixWorld.h"

#include "AntiAliasedLines.h"
#include "BandedImageOps.h"
#include "BlurAlpha.h"
#include "PolygonCoverage.h"
#include "PolygonDistorter.h"
#include "foundation/FloatToInt.h"
#include "foundation/LException.h"
#include "jobs/Host.h"
#include "platform/SystemErrorBox.h"

#include "zktport/DeviceContext.h"
#include "zktport/LastError.h"

#include <cstdlib>
#include <cstring>
#include <vector>

ZKT_BEGIN_NAMESPACE

namespace {

// Converts to 16.16 fixed point with the vertical coordinate first: y = 1.5 becomes 98304.
LPoint ToLPoint(const Vector2& p) {
    return LPoint{TruncToSInt32(double(p.y) * 65536.0), TruncToSInt32(double(p.x) * 65536.0)};
}

} // namespace

// An integer line walk that steps along the longer axis and moves on the other when the error term
// reaches zero. Both end points are plotted, and equal points plot one pixel. From column 0, row 0
// to column 4, row 2 the error starts at 4 - 8 / 2 = 0 and the rows come out as 0, 1, 1, 2, 2.
void PixWorld::DrawLine(ShortPoint from, ShortPoint to, EnginePixel colour) const {
    if (!Valid())
        return;
    const SInt32 width = Width(), height = Height();
    SInt32 row = from.v, column = from.h;
    // The distances are doubled so that halving one for the starting error stays exact in
    // integers.
    const SInt32 dr = 2 * std::abs(SInt32(to.v) - from.v);
    const SInt32 dc = 2 * std::abs(SInt32(to.h) - from.h);
    const SInt32 rowStep = to.v < from.v ? -1 : 1;
    const SInt32 columnStep = to.h < from.h ? -1 : 1;
    // Clipping is done for each pixel: a line that starts or ends outside the image is still
    // walked in full, so the part inside keeps its exact slope.
    auto plot = [&] {
        if (column >= 0 && column < width && row >= 0 && row < height)
            *PixelPtr(row, column) = colour;
    };
    if (dc > dr) {
        SInt32 error = dr - dc / 2;
        for (;;) {
            plot();
            if (column == to.h)
                break;
            column += columnStep;
            if (error >= 0) {
                row += rowStep;
                error -= dc;
            }
            error += dr;
        }
    } else {
        // Mirror of the branch above with rows as the longer axis. It also takes exact diagonals
        // and the single point, where the loop ends after its first plot.
        SInt32 error = dc - dr / 2;
        for (;;) {
            plot();
            if (row == to.v)
                break;
            row += rowStep;
            if (error >= 0) {
                column += columnStep;
                error -= dr;
            }
            error += dc;
        }
    }
}

void PixWorld::DrawLine(Vector2 from, Vector2 to, EnginePixel colour) const {
    XiaolinLine(*this, colour, eXiaolinInvert, nullptr).DoLine(ToLPoint(from), ToLPoint(to));
}

void PixWorld::DrawQuad(const Vector2* corners, EnginePixel colour) const {
    if (corners == nullptr)
        return;
    // The remainder closes the outline: the last edge runs from corner 3 back to corner 0.
    for (int i = 0; i < 4; ++i)
        XiaolinLine(*this, colour, eXiaolinInvert, nullptr)
            .DoLine(ToLPoint(corners[i]), ToLPoint(corners[(i + 1) % 4]));
}

void PixWorld::PaintPolygon(Host* host, Vector2* corners, SInt32 count, EnginePixel colour,
                            UInt32 opacity, PixWorld* mask, unsigned char composite) const {
    // The painter is a temporary, so the whole job is done by the end of this statement.
    PolygonPainter(host, *this, corners, count, colour, opacity, mask, composite);
}

void PixWorld::DistortFrame(Host* host, const PixWorld& source, Vector2* sourceCorners,
                            Vector2* destCorners, float opacity, SInt16 alphaMode, SInt16 alphaOnly,
                            unsigned char useColour, EnginePixel colour, PixWorld* mask,
                            FlatLight* light, SInt16 mode) const {
    // The unsigned cast rejects negative modes along with those above 2: -1 becomes 65535.
    if (UInt16(mode) > 2)
        return;
    if (mode == 0)
        DrawQuad(destCorners, EnginePixel::White);
    PolygonDistorter(host, source, *this, sourceCorners, destCorners, opacity, alphaMode, alphaOnly,
                     useColour, colour, mask, light, mode);
}

namespace {

// The working image of a blob: this image's size, transparent.
bool MakeBlobImage(Host* host, PixWorld& work, const PixWorld& like) {
    const SInt32 width = like.Width(), height = like.Height();
    if (!like.Valid() || width <= 0 || height <= 0)
        return false;
    if (!work.Size(ShortRect(0, 0, SInt16(height), SInt16(width))) || !work.Valid())
        return false;
    // Setting the alpha alone is enough, because the final CompositeMaskInBands reads only the
    // alpha of the working image and takes its colour from the caller.
    SetAlphaInBands(host, work, 0);
    return true;
}

// Blurs the blob's coverage by blur pixels (24.8 radius), then composites
// the colour over the image through it and lets the working pixels go.
void FinishBlob(Host* host, PixWorld& work, const PixWorld& image, PixWorld* mask,
                EnginePixel colour, float blur) {
    if (blur != 0) {
        // A blur of 2.5 gives 163840 in 16.16, and the shift leaves 640, which is 2.5 * 256.
        const SInt32 radius = TruncToSInt32(double(blur) * 65536.0 + 0.5) >> 8;
        const bool fields = host != nullptr && host->GetFieldRendering();
        // The blur is sized for square pixels: a host of another aspect
        // would stretch it, so only a square-pixel host lends its queue.
        Host* bands = host != nullptr && host->GetPixelAspect() == 1.0f ? host : nullptr;
        BlurAlpha(work, radius, radius, fields ? 1 : 0, false, bands);
    }
    // The working image has the size of the target, so the centring in CompositeMaskInBands gives
    // offsets of 0 and each coverage pixel lands on its own place.
    CompositeMaskInBands(host, work, image, mask, colour);
    work.Kill();
}

} // namespace

void PixWorld::DrawPolyBlob(Host* host, Vector2* corners, SInt16 count, EnginePixel colour,
                            UInt32 opacity, float blur, PixWorld* mask) const {
    PixWorld work;
    if (!MakeBlobImage(host, work, *this))
        return;
    PolygonPainter(host, work, corners, count, colour, opacity, mask, 0);
    FinishBlob(host, work, *this, mask, colour, blur);
}

void PixWorld::DrawAlphaBlob(Host* host, const PixWorld& source, Vector2* sourceCorners,
                             Vector2* destCorners, EnginePixel colour, UInt32 opacity, float blur,
                             PixWorld* mask, SInt16 mode) const {
    PixWorld work;
    if (!MakeBlobImage(host, work, *this))
        return;
    // Any other mode draws nothing, and FinishBlob then works on an image whose alpha is still 0
    // everywhere.
    if (mode >= 0 && mode <= 2) {
        if (mode == 0)
            work.DrawQuad(destCorners, EnginePixel::White);
        PolygonDistorter(host, source, work, sourceCorners, destCorners, float(opacity), 1, 0, 1,
                         colour, mask, nullptr, mode);
    }
    FinishBlob(host, work, *this, mask, colour, blur);
}

void PixWorld::GetBlitDevice(BlitDevice* device) const {
    if (device == nullptr)
        return;
    *device = BlitDevice();
    // The device was reset just above, so an invalid image leaves a default descriptor and not the
    // caller's old values.
    if (!Valid())
        return;
    device->address = LineStart(0);
    // address is that of row 0, the top row. In a bottom-up image the next row down lies at a
    // lower address, hence the negative step: with rows of 400 bytes, row 1 is at -400.
    device->rowBytes = IsBottomUp() ? -RowBytes() : RowBytes();
    device->bottom = SInt16(Height());
    device->right = SInt16(Width());
}

namespace {

// The contexts and the stretched bitmap of a picture read, released on
// every way out.
struct PictureReader {
    HDC dc = nullptr;
    HDC stretchDC = nullptr;
    HBITMAP stretched = nullptr;
    // The context goes before the bitmap, because GDI does not delete a bitmap that is still
    // selected into a device context. This matters when an error leaves the read halfway.
    ~PictureReader() {
        if (stretchDC)
            DeleteDC(stretchDC);
        if (stretched)
            DeleteObject(stretched);
        if (dc)
            DeleteDC(dc);
    }
};

// A failed system call: shown and thrown when the system says why.
void Failed(int line) {
    // The code is read first, since a later system call could overwrite it. With a code of 0 the
    // function returns, and the caller gives up without an exception.
    const UInt32 code = GetLastError();
    if (code == 0)
        return;
    PostAPIErrorMessage(code, "PixWorld", line);
    throw LException(SInt32(code));
}

} // namespace

// Fetches the bitmap as 32-bit rows into a buffer and copies these into the image. A bitmap of
// another size is first stretched into a temporary one of the image's size. Nothing is written to
// the image until the fetch has succeeded.
void PixWorld::ReadPicHandle(HBITMAP bitmap) {
    PictureReader reader;
    reader.dc = CreateCompatibleDC(nullptr);
    if (reader.dc == nullptr)
        return Failed(353);
    BITMAP description;
    std::memset(&description, 0, sizeof description);
    if (GetObjectA(bitmap, int(sizeof description), &description) == 0)
        return Failed(361);
    if (!Valid())
        return;
    const SInt32 width = Width(), height = Height();
    HBITMAP source = bitmap;
    if (description.bmWidth != width || description.bmHeight != height) {
        // Starting from the source's description keeps its planes and bit depth for the stretched
        // bitmap.
        BITMAP resized = description;
        resized.bmWidth = width;
        resized.bmHeight = height;
        resized.bmWidthBytes = width * 4;
        // The new bitmap starts empty: the old one's bits have another size.
        resized.bmBits = nullptr;
        reader.stretched = CreateBitmapIndirect(&resized);
        if (reader.stretched == nullptr)
            return Failed(379);
        reader.stretchDC = CreateCompatibleDC(nullptr);
        if (reader.stretchDC == nullptr)
            return Failed(387);
        HGDIOBJ oldSource = SelectObject(reader.dc, bitmap);
        HGDIOBJ oldStretched = SelectObject(reader.stretchDC, reader.stretched);
        const int oldMode = SetStretchBltMode(reader.stretchDC, COLORONCOLOR);
        StretchBlt(reader.stretchDC, 0, 0, width, height, reader.dc, 0, 0, description.bmWidth,
                   description.bmHeight, SRCCOPY);
        SetStretchBltMode(reader.stretchDC, oldMode);
        // Both bitmaps are deselected before the fetch below, as GetDIBits requires a bitmap that
        // is not selected into a device context.
        SelectObject(reader.stretchDC, oldStretched);
        SelectObject(reader.dc, oldSource);
        DeleteDC(reader.stretchDC);
        reader.stretchDC = nullptr;
        source = reader.stretched;
    }

    // Rows of width * 4 bytes, in this image's storage order.
    BITMAPINFO info;
    std::memset(&info, 0, sizeof info);
    info.bmiHeader.biSize = 40;
    info.bmiHeader.biWidth = width;
    // A negative height asks GDI for rows from the top down, a positive one for rows from the
    // bottom up. Matching the image's own order lets the copy below go through memory without
    // flipping.
    info.bmiHeader.biHeight = IsBottomUp() ? height : -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    const size_t rowBytes = size_t(width) * 4;
    std::vector<uint8_t> bits(rowBytes * size_t(height));
    // The result is the number of rows fetched, so fewer than height is a failure.
    if (GetDIBits(reader.dc, source, 0, UINT(height), bits.data(), &info, DIB_RGB_COLORS) < height)
        return Failed(431);
    auto* base = static_cast<char*>(BaseAddress());
    // Rows are copied singly because the image's row step may be larger than width * 4. In the
    // 16-bit build rowBytes also equals the number of channels in a row.
    for (SInt32 stored = 0; stored < height; ++stored) {
        const uint8_t* in = bits.data() + size_t(stored) * rowBytes;
        char* out = base + ptrdiff_t(stored) * RowBytes();
#if ZKT_IS_16BIT
        // Each byte widened to a 16-bit channel, in the same order.
        auto* channels = reinterpret_cast<UInt16*>(out);
        for (size_t i = 0; i < rowBytes; ++i)
            channels[i] = Channel8To16(in[i]);
#else
        std::memcpy(out, in, rowBytes);
#endif
    }
}

ZKT_END_NAMESPACE
