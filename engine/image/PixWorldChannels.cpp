// PixWorld channel and alpha operations.
#include "PixWorld.h"

#include "BandedImageOps.h"
#include "PixWorldRows.h"
#include "jobs/BandedRows.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

// Sets, copies, merges, inverts and swaps channels pixel by pixel. Operations on one image go
// through ForEachRow, those on two images aligned at the top left through ForSharedRows, and those
// on a pair of rectangles first reduce them with ComputeAlphaRegion to what both images hold.
// Several also update an image's alpha-use mark, which is separate from the pixels. The banded
// functions do the same work as their PixWorld counterparts, with rows shared out through the
// host.
ZKT_BEGIN_NAMESPACE

using namespace pixrows;

namespace {

using Channel = EngineChannel;
using namespace channelmath;

// Does nothing without engine pixels, so callers need their own check only when they do more than
// visit rows.
template <class F> void ForEachRow(const PixWorld& w, F f) {
    if (!HasEnginePixels(w))
        return;
    for (SInt32 y = 0, h = w.Height(), n = w.Width(); y < h; ++y)
        f(w.LineStart(y), n);
}

// Rows and columns this image and src share, row by row.
template <class F> void ForSharedRows(const PixWorld& w, const PixWorld& src, F f) {
    if (!HasEnginePixels(w) || !HasEnginePixels(src))
        return;
    const SInt32 rows = std::min(w.Height(), src.Height());
    const SInt32 columns = std::min(w.Width(), src.Width());
    for (SInt32 y = 0; y < rows; ++y)
        f(w.LineStart(y), src.LineStart(y), columns);
}

// Which channels the flags leave to the operation.
struct Selected {
    // A set bit shuts its channel out: 0 selects all four, 8 the colours alone and 7 alpha alone.
    bool alpha, red, green, blue;
    explicit Selected(SInt32 flags)
        : alpha(!(flags & 8)), red(!(flags & 4)), green(!(flags & 2)), blue(!(flags & 1)) {}

    void Copy(EnginePixel& d, const EnginePixel& s) const {
        if (alpha)
            d.alpha = s.alpha;
        if (red)
            d.red = s.red;
        if (green)
            d.green = s.green;
        if (blue)
            d.blue = s.blue;
    }
    void Copy(EnginePixel* d, const EnginePixel& s, SInt32 n) const {
        for (SInt32 x = 0; x < n; ++x)
            Copy(d[x], s);
    }
};

// The destination region of a rectangle pair, kept inside this image (the
// source) at srcRect's corner.
struct AlphaRegion {
    SInt32 top, left, bottom, right, offsetY, offsetX;
};

// Only srcRect's corner counts, not its size, and nothing is scaled. With source left 10 and width
// 30, target columns 0 to 50 and target width 40, offsetX is 10 and right is min(50, 40, 20) = 20:
// target columns 0 .. 19 read source columns 10 .. 29. Returns false when nothing is left.
bool ComputeAlphaRegion(const PixWorld& src, const PixWorld& dst, const ShortRect& srcRect,
                        const ShortRect& dstRect, AlphaRegion& r) {
    r.offsetY = srcRect.top - dstRect.top;
    r.offsetX = srcRect.left - dstRect.left;
    r.top = std::max<SInt32>({dstRect.top, 0, -r.offsetY});
    r.left = std::max<SInt32>({dstRect.left, 0, -r.offsetX});
    r.bottom = std::min<SInt32>({dstRect.bottom, dst.Height(), src.Height() - r.offsetY});
    r.right = std::min<SInt32>({dstRect.right, dst.Width(), src.Width() - r.offsetX});
    return r.top < r.bottom && r.left < r.right;
}

} // namespace

void PixWorld::SetAlpha(EngineChannel a) const {
    if (!HasEnginePixels(*this))
        return;
    ForEachRow(*this, [a](EnginePixel* p, SInt32 n) {
        for (SInt32 x = 0; x < n; ++x)
            p[x].alpha = a;
    });
    SetUseAlpha(a != kFull);
}

// When the rows were not queued, SetAlpha does both the pixels and the mark; after a banded run
// the mark is still to be set, once and outside the workers.
void SetAlphaInBands(Host* host, const PixWorld& image, EngineChannel a) {
    const SInt32 width = image.Width();
    if (!HasEnginePixels(image) ||
        !QueuedBands(host, image.Height(), [&](SInt32 first, SInt32 last) {
            for (SInt32 row = first; row <= last; ++row) {
                EnginePixel* p = image.LineStart(row);
                for (SInt32 x = 0; x < width; ++x)
                    p[x].alpha = a;
            }
        })) {
        image.SetAlpha(a);
        return;
    }
    image.SetUseAlpha(a != kFull);
}

// Takes the colours from src as well, over the shared rows and columns, and leaves the alpha-use
// mark alone.
void PixWorld::SetAlpha(EngineChannel a, const PixWorld& src) const {
    ForSharedRows(*this, src, [a](EnginePixel* d, const EnginePixel* s, SInt32 n) {
        for (SInt32 x = 0; x < n; ++x) {
            d[x] = s[x];
            d[x].alpha = a;
        }
    });
}

void PixWorld::SetColorChannels(EnginePixel colour) const {
    const EnginePixel c = colour;
    ForEachRow(*this, [c](EnginePixel* p, SInt32 n) {
        for (SInt32 x = 0; x < n; ++x) {
            p[x].red = c.red;
            p[x].green = c.green;
            p[x].blue = c.blue;
        }
    });
}

void PixWorld::InvertAlpha() const {
    if (!HasEnginePixels(*this))
        return;
    ForEachRow(*this, [](EnginePixel* p, SInt32 n) {
        for (SInt32 x = 0; x < n; ++x)
            p[x].alpha = Channel(kFull - p[x].alpha);
    });
    SetUseAlpha(1);
}

// The alpha is read out first because the assignment replaces the whole pixel with an opaque grey
// of that value.
void PixWorld::MakeMask() const {
    ForEachRow(*this, [](EnginePixel* p, SInt32 n) {
        for (SInt32 x = 0; x < n; ++x) {
            const Channel a = p[x].alpha;
            p[x] = EnginePixel(Channel(kFull), a, a, a);
        }
    });
}

// Asks whether alpha varies, not whether it is below full: an image that is clear throughout gives
// false here but true from HasAlpha.
bool PixWorld::IsAlphaPresent() const {
    // No pixels: no first pixel to compare with.
    if (!HasEnginePixels(*this))
        return false;
    const Channel first = Pixel(0, 0).alpha;
    for (SInt32 y = 0, h = Height(), n = Width(); y < h; ++y) {
        const EnginePixel* p = LineStart(y);
        for (SInt32 x = 0; x < n; ++x)
            if (p[x].alpha != first)
                return true;
    }
    return false;
}

bool PixWorld::HasAlpha() const {
    if (!HasEnginePixels(*this))
        return false;
    for (SInt32 y = 0, h = Height(), n = Width(); y < h; ++y) {
        const EnginePixel* p = LineStart(y);
        for (SInt32 x = 0; x < n; ++x)
            if (p[x].alpha != kFull)
                return true;
    }
    return false;
}

void PixWorld::EraseAlpha(ShortRect r, unsigned char keep, unsigned char inside, Host* host) const {
    // Alpha inside and outside r; -1 leaves the pixel.
    SInt32 in, out;
    // With keep one side of r is left alone and the other cleared; without it one side becomes
    // full and the other 0. For example keep 0 and inside 0 give full within r and 0 around it,
    // the base BlendAlpha asks for.
    if (keep) {
        in = inside ? 0 : -1;
        out = inside ? -1 : 0;
    } else {
        in = inside ? 0 : kFull;
        out = inside ? kFull : 0;
    }
    if (!HasEnginePixels(*this))
        return;
    auto set = [](EnginePixel* p, SInt32 from, SInt32 to, SInt32 value) {
        if (value < 0)
            return;
        for (SInt32 x = from; x < to; ++x)
            p[x].alpha = Channel(value);
    };
    const SInt32 width = Width();
    // Bounding right by left keeps 0 <= left <= right <= width, so the three spans below cover a
    // row once, without overlap. In a width of 100 an r.left of 120 makes both 100, and the whole
    // row counts as outside.
    const SInt32 left = std::clamp<SInt32>(r.left, 0, width);
    const SInt32 right = std::clamp<SInt32>(r.right, left, width);
    BandedRows(host, Height(), 0, [&](SInt32 y) {
        EnginePixel* p = LineStart(y);
        if (y < r.top || y >= r.bottom) {
            set(p, 0, width, out);
            return;
        }
        set(p, 0, left, out);
        set(p, left, right, in);
        set(p, right, width, out);
    });
}

void PixWorld::ConvertChannel(short channel) const {
    if (channel < 1 || channel > 4)
        return;
    // Spreads one colour, or for 4 the alpha, over the colour channels and leaves alpha as it is.
    // The range check above makes the default case mean 4.
    ForEachRow(*this, [channel](EnginePixel* p, SInt32 n) {
        for (SInt32 x = 0; x < n; ++x) {
            EnginePixel& q = p[x];
            switch (channel) {
            case 1:
                q.green = q.blue = q.red;
                break;
            case 2:
                q.red = q.blue = q.green;
                break;
            case 3:
                q.red = q.green = q.blue;
                break;
            default:
                q.red = q.green = q.blue = q.alpha;
                break;
            }
        }
    });
}

void PixWorld::ViewChannel(ColorChannelType channel, unsigned char invert) const {
    if (channel < kColorChannelAlpha || channel > kColorChannelBlue)
        return;
    ForEachRow(*this, [channel, invert](EnginePixel* p, SInt32 n) {
        for (SInt32 x = 0; x < n; ++x) {
            // The enum value is the index, so this order must match the enum's, and the range
            // check above keeps it within the four entries. The copy also holds the old value
            // while the colours are overwritten.
            const Channel c[4] = {p[x].alpha, p[x].red, p[x].green, p[x].blue};
            Channel v = c[channel];
            if (invert)
                v = Channel(kFull - v);
            p[x].red = p[x].green = p[x].blue = v;
        }
    });
}

void PixWorld::FlipImage(short mode) const {
    if (mode < 1 || mode > 3 || !HasEnginePixels(*this))
        return;
    const SInt32 height = Height(), width = Width();
    // mode is a pair of bits: 1 mirrors columns, 2 mirrors rows and 3 does both, a half turn.
    if (mode & 1)
        ForEachRow(*this, [](EnginePixel* p, SInt32 n) { std::reverse(p, p + n); });
    if (mode & 2) {
        // One spare row is enough to swap two. If it cannot be had, the rows stay in order and
        // nothing is thrown.
        std::unique_ptr<char[]> temp(new (std::nothrow) char[size_t(RowBytes())]);
        if (!temp)
            return;
        const size_t n = size_t(width) * sizeof(EnginePixel);
        char* base = static_cast<char*>(BaseAddress());
        // Stops at half the height, since going on would swap the rows back; the middle row of an
        // odd height stays put.
        for (SInt32 i = 0; i < height / 2; ++i) {
            char* a = base + ptrdiff_t(i) * RowBytes();
            char* b = base + ptrdiff_t(height - 1 - i) * RowBytes();
            std::memcpy(temp.get(), a, n);
            std::memcpy(a, b, n);
            std::memcpy(b, temp.get(), n);
        }
    }
}

void PixWorld::CopyAlpha(PixWorld& dst, ShortRect srcRect, ShortRect dstRect, UInt32 level,
                         unsigned char invert) const {
    CopyAlphaInBands(nullptr, *this, dst, srcRect, dstRect, level, invert);
}

void CopyAlphaInBands(Host* host, const PixWorld& source, PixWorld& dst, ShortRect srcRect,
                      ShortRect dstRect, UInt32 level, unsigned char invert) {
    source.SetUseAlpha(dst.GetUseAlpha() ? 1 : 0);
    AlphaRegion r;
    if (!HasEnginePixels(source) || !HasEnginePixels(dst) ||
        !ComputeAlphaRegion(source, dst, srcRect, dstRect, r))
        return;
    BandedRows(host, r.bottom - r.top, 0, [&](SInt32 row) {
        const SInt32 y = r.top + row;
        const EnginePixel* s = source.LineStart(y + r.offsetY);
        EnginePixel* d = dst.LineStart(y);
        for (SInt32 x = r.left; x < r.right; ++x) {
            UInt32 v = invert ? UInt32(kFull - s[x + r.offsetX].alpha) : s[x + r.offsetX].alpha;
            // Full level is skipped to keep the value exact: on the 8-bit scale 255 * 255 >> 8
            // would give 254. The product is 64 bits wide because level can be any 32-bit number.
            if (level != UInt32(kFull))
                v = UInt32((uint64_t(level) * v) >> kShift);
            d[x].alpha = Channel(v);
        }
    });
}

namespace {

// MergeAlpha's rows first .. last of the region.
void MergeAlphaRows(const PixWorld& src, const PixWorld& dst, const AlphaRegion& r, UInt32 level,
                    SInt32 first, SInt32 last) {
    for (SInt32 y = first; y <= last; ++y) {
        const EnginePixel* s = src.LineStart(y + r.offsetY);
        EnginePixel* d = dst.LineStart(y);
        for (SInt32 x = r.left; x < r.right; ++x) {
            // Multiplies the target's alpha by the source's. On the 8-bit scale 127 over 200 gives
            // 128 * 200 >> 8 = 100, and a full source leaves the target as it was.
            const UInt32 sa = s[x + r.offsetX].alpha, da = d[x].alpha;
            // The 8-bit form adds one so that 255 keeps the target; on the
            // 0x8000 scale that one would lift a clear source to alpha 1.
            const UInt32 m =
                sa >= UInt32(kFull) ? da : ((sa + (ZKT_IS_16BIT ? 0 : 1)) * da) >> kShift;
            d[x].alpha =
                Channel(level >= UInt32(kFull) ? m : UInt32((uint64_t(level) * m) >> kShift));
        }
    }
}

} // namespace

void PixWorld::MergeAlpha(PixWorld& dst, ShortRect srcRect, ShortRect dstRect, UInt32 level) const {
    SetUseAlpha(dst.GetUseAlpha() ? 1 : 0);
    AlphaRegion r;
    if (!HasEnginePixels(*this) || !HasEnginePixels(dst) ||
        !ComputeAlphaRegion(*this, dst, srcRect, dstRect, r))
        return;
    MergeAlphaRows(*this, dst, r, level, r.top, r.bottom - 1);
}

void MergeAlphaInBands(Host* host, const PixWorld& source, PixWorld& dst, ShortRect srcRect,
                       ShortRect dstRect, UInt32 level) {
    source.SetUseAlpha(dst.GetUseAlpha() ? 1 : 0);
    AlphaRegion r;
    if (!HasEnginePixels(source) || !HasEnginePixels(dst) ||
        !ComputeAlphaRegion(source, dst, srcRect, dstRect, r))
        return;
    // An image merged into itself with a shift reads rows others write.
    const bool shifted = &source == &dst && (r.offsetX != 0 || r.offsetY != 0);
    // With no shift a pixel depends on itself alone, so bands may split the region even within one
    // image. With a shift the rows run in order on the caller's thread. Band rows count from 0,
    // hence the added r.top.
    if (shifted || !QueuedBands(host, r.bottom - r.top, [&](SInt32 first, SInt32 last) {
            MergeAlphaRows(source, dst, r, level, r.top + first, r.top + last);
        }))
        MergeAlphaRows(source, dst, r, level, r.top, r.bottom - 1);
}

// Keeps the larger value of each selected channel, with both images aligned at the top left. The
// result is true even when there were no pixels to work on.
bool PixWorld::IntegrateChannels(SInt32 flags, const PixWorld& src) const {
    const Selected sel(flags);
    ForSharedRows(*this, src, [sel](EnginePixel* d, const EnginePixel* s, SInt32 n) {
        for (SInt32 x = 0; x < n; ++x) {
            if (sel.alpha)
                d[x].alpha = std::max(d[x].alpha, s[x].alpha);
            if (sel.red)
                d[x].red = std::max(d[x].red, s[x].red);
            if (sel.green)
                d[x].green = std::max(d[x].green, s[x].green);
            if (sel.blue)
                d[x].blue = std::max(d[x].blue, s[x].blue);
        }
    });
    return true;
}

bool PixWorld::ReplaceChannels(SInt32 flags, const PixWorld& src) const {
    if (!HasEnginePixels(*this))
        return true;
    const Selected sel(flags);
    Box();
    src.Box();
    const bool hasSrc = HasEnginePixels(src);
    const SInt32 width = Width(), height = Height();
    // A source without pixels counts as 0 by 0, so every row falls outside it and the selected
    // channels of the whole image are cleared.
    const SInt32 srcW = hasSrc ? src.Width() : 0, srcH = hasSrc ? src.Height() : 0;
    // Centres src: 4 columns in 10 give dx 3, so 3 are cleared, 4 copied and 3 cleared. With 14
    // columns dx is -2, so copying starts at source column 2 and fills all 10.
    const SInt32 dx = (width - srcW) / 2, dy = (height - srcH) / 2;
    const EnginePixel clear = EnginePixel::Transparent;
    const SInt32 top = std::max<SInt32>(dy, 0), left = std::max<SInt32>(dx, 0);
    const SInt32 rows = std::min(srcH, height), columns = std::min(srcW, width);
    const SInt32 srcTop = std::max<SInt32>(-dy, 0), srcLeft = std::max<SInt32>(-dx, 0);
    for (SInt32 y = 0; y < height; ++y) {
        EnginePixel* d = LineStart(y);
        if (y < top || y >= top + rows) {
            sel.Copy(d, clear, width);
            continue;
        }
        const EnginePixel* s = src.LineStart(srcTop + (y - top)) + srcLeft;
        sel.Copy(d, clear, left);
        for (SInt32 x = 0; x < columns; ++x)
            sel.Copy(d[left + x], s[x]);
        // columns is at most what fits after left, so the remaining count is never negative and
        // may be 0.
        sel.Copy(d + left + columns, clear, width - left - columns);
    }
    return true;
}

ZKT_END_NAMESPACE
