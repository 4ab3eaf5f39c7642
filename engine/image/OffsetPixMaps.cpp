/*
 * For the copy, the mask and the box, the columns to touch are worked out once and clamped to the
 * row, and the rows then reuse them. The copy is built as a function of one row number, which
 * CopyOffsetPixMap runs in bands and a caller can also run itself. A source or mask without engine
 * pixels counts as an image of size zero, so the destination is cleared; a destination without
 * them is left as it is.
 */
#include "OffsetPixMaps.h"

#include "PixWorldRows.h"
#include "PixelRuns.h"
#include "jobs/BandedRows.h"

#include <algorithm>

ZKT_BEGIN_NAMESPACE

using namespace pixrows;

namespace {

using Channel = EngineChannel;
using namespace channelmath;

// An empty or reversed range clears nothing, so callers can pass the parts left and right of a
// span untested.
void ClearRun(EnginePixel* p, int64_t from, int64_t to) {
    if (from < to)
        FillPixels(p + from, EnginePixel(0, 0, 0, 0), SInt32(to - from));
}

// Columns [from, to) of a row of width n, limited to the row.
struct Span {
    // Both ends are clamped alike, so a range wholly beside the row ends up empty: 120 to 220 in a
    // row of 100 becomes 100 to 100.
    int64_t from, to;
    Span(int64_t f, int64_t t, SInt32 n)
        : from(std::clamp<int64_t>(f, 0, n)), to(std::clamp<int64_t>(t, 0, n)) {}
};

} // namespace

void CopyOffsetPixMap(const PixWorld& src, const PixWorld& dst, LongPoint offset) {
    CopyOffsetPixMap(src, dst, offset, nullptr);
}

// An empty function means dst has no pixels to write, and then no rows are run.
void CopyOffsetPixMap(const PixWorld& src, const PixWorld& dst, LongPoint offset, Host* host) {
    if (const std::function<void(SInt32)> rows = CopyOffsetPixMapRows(src, dst, offset))
        BandedRows(host, dst.Height(), 0, rows);
}

std::function<void(SInt32)> CopyOffsetPixMapRows(const PixWorld& src, const PixWorld& dst,
                                                 LongPoint offset) {
    if (!HasEnginePixels(dst))
        return nullptr;
    const bool hasSrc = HasEnginePixels(src);
    const SInt32 srcW = hasSrc ? src.Width() : 0, srcH = hasSrc ? src.Height() : 0;
    const SInt32 width = dst.Width();
    // Offsets are worked in 64 bits so that no sum wraps.
    const int64_t h = offset.h, v = offset.v;
    // With h = -30, a source 100 wide and a row of 50, this is 0 to 50, and the copy below starts
    // at source column 0 - (-30) = 30.
    const Span copied{h, h + srcW, width};
    // The images are held by reference but the sizes by value, so neither image may be resized
    // until the last row has run.
    return [&src, &dst, srcH, width, h, v, copied](SInt32 i) {
        EnginePixel* d = dst.LineStart(i);
        const int64_t row = i - v;
        // A source without pixels has srcH 0 and ends here, before its LineStart is asked for.
        if (row < 0 || row >= srcH || copied.from >= copied.to) {
            ClearRun(d, 0, width);
            return;
        }
        const EnginePixel* s = src.LineStart(SInt32(row));
        ClearRun(d, 0, copied.from);
        CopyPixels(s + (copied.from - h), d + copied.from, SInt32(copied.to - copied.from));
        ClearRun(d, copied.to, width);
    };
}

void MaskAlphaWithOffset(const PixWorld& mask, const PixWorld& dst, SInt32 dx, SInt32 dy) {
    if (!HasEnginePixels(dst))
        return;
    const bool hasMask = HasEnginePixels(mask);
    const SInt32 maskW = hasMask ? mask.Width() : 0, maskH = hasMask ? mask.Height() : 0;
    const SInt32 width = dst.Width();
    const Span inside{int64_t(dx), int64_t(dx) + maskW, width};
    for (SInt32 i = 0, n = dst.Height(); i < n; ++i) {
        EnginePixel* d = dst.LineStart(i);
        const int64_t row = int64_t(i) - dy;
        if (row < 0 || row >= maskH) {
            ClearAlphaRun(d, width);
            continue;
        }
        const EnginePixel* m = mask.LineStart(SInt32(row));
        ClearAlphaRun(d, SInt32(inside.from));
        for (int64_t c = inside.from; c < inside.to; ++c) {
#if ZKT_IS_16BIT
            d[c].alpha = Channel((UInt32(d[c].alpha) * m[c - dx].alpha) >> 15);
#else
            // The division truncates: 128 * 128 / 255 gives 64, while a mask alpha of 255 keeps
            // the old alpha exactly.
            d[c].alpha = Channel(UInt32(d[c].alpha) * m[c - dx].alpha / 255);
#endif
        }
        if (inside.to < width)
            ClearAlphaRun(d + inside.to, SInt32(width - inside.to));
    }
}

void ClearPixMapOutsideBox(const PixWorld& image, const ShortRect& box) {
    if (!HasEnginePixels(image))
        return;
    const SInt32 width = image.Width();
    // The left column is inside the box, the right one is not. If left is at or beyond right, the
    // two runs below cover the whole row: 80 and 20 in a width of 100 clear 0 to 80 and 20 to 100.
    const int64_t left = std::clamp<int64_t>(box.left, 0, width);
    const int64_t right = std::clamp<int64_t>(box.right, 0, width);
    for (SInt32 y = 0, n = image.Height(); y < n; ++y) {
        EnginePixel* p = image.LineStart(y);
        if (y < box.top || y >= box.bottom) {
            ClearRun(p, 0, width);
            continue;
        }
        ClearRun(p, 0, left);
        ClearRun(p, right, width);
    }
}

void SetBorderAlpha(const PixWorld& image, float h, float v) {
    if (!HasEnginePixels(image))
        return;
    const float full = float(kFull);
    // Fractions outside 0..1 stop at transparent and full.
    auto value = [](float f) {
        return Channel(std::clamp<SInt32>(pixdetail::TruncToInt32(f), 0, kFull));
    };
    const SInt32 a = pixdetail::TruncToInt32(h * full);
    const SInt32 b = pixdetail::TruncToInt32(v * full);
    const SInt32 width = image.Width(), height = image.Height();
    if (a != 0 && a != kFull) {
        const Channel va = value(h * full);
        for (SInt32 y = 0; y < height; ++y) {
            EnginePixel* p = image.LineStart(y);
            p[0].alpha = va;
            p[width - 1].alpha = va;
        }
    }
    if (b != 0 && b != kFull) {
        const Channel vb = value(v * full);
        for (SInt32 y : {SInt32(0), height - 1}) {
            EnginePixel* p = image.LineStart(y);
            for (SInt32 x = 0; x < width; ++x)
                p[x].alpha = vb;
        }
    }
    // The corners come last because both passes above write them. They are set even when those
    // passes are skipped. With 255 as full, h = v = 0.5 gives edges of 127 and corners of 63.
    const Channel c = value(h * v * full);
    image.LineStart(0)[0].alpha = c;
    image.LineStart(0)[width - 1].alpha = c;
    image.LineStart(height - 1)[0].alpha = c;
    image.LineStart(height - 1)[width - 1].alpha = c;
}

// The array needs room for four points. Neighbours in it share an edge of the rectangle.
void SetPolyToRect(Vector2* corners, ShortRect r) {
    corners[0] = Vector2(float(r.left), float(r.top));
    corners[1] = Vector2(float(r.right), float(r.top));
    corners[2] = Vector2(float(r.right), float(r.bottom));
    corners[3] = Vector2(float(r.left), float(r.bottom));
}

ZKT_END_NAMESPACE
