// PixWorld fill, copy and composite.
#include "PixWorld.h"

#include "BandedImageOps.h"
#include "FlatLight.h"
#include "ImageCompositing.h"
#include "PixWorldCompositor.h"
#include "PixWorldRows.h"
#include "PixelRuns.h"
#include "PolygonCoverage.h"
#include "foundation/PixTypesSse2.h"
#include "jobs/BandedRows.h"
#include "platform/ScreenGeometry.h"

#include <algorithm>
#include <cstring>

ZKT_BEGIN_NAMESPACE

using namespace pixrows;

namespace {

using Channel = decltype(EnginePixel::alpha);
using namespace channelmath;
#if ZKT_IS_16BIT
using OtherPixel = Pix32;
#else
using OtherPixel = Pix64;
#endif

// Channel8To16 per channel.
void ConvertRow(const Pix32* src, Pix64* dst, SInt32 n) {
    // A pixel is handled as four channels in the same order in both formats. The vector loop takes
    // 16 channels, or four pixels, at a time and the last loop takes the rest: 5 pixels are 20
    // channels, one block and 4 single ones. Both loops must give equal values, or the result
    // would depend on the column.
    const UInt8* in = reinterpret_cast<const UInt8*>(src);
    UInt16* out = reinterpret_cast<UInt16*>(dst);
    const SInt32 count = n * 4;
    SInt32 i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= count; i += 16)
        sse2::WidenChannels16(in + i, out + i);
#endif
    for (; i < count; ++i)
        out[i] = Channel8To16(in[i]);
}

// Channel16To8 per channel.
void ConvertRow(const Pix64* src, Pix32* dst, SInt32 n) {
    // The reverse of the conversion above, with the same split into blocks of 16 channels and a
    // remainder.
    const UInt16* in = reinterpret_cast<const UInt16*>(src);
    UInt8* out = reinterpret_cast<UInt8*>(dst);
    const SInt32 count = n * 4;
    SInt32 i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= count; i += 16)
        sse2::NarrowChannels16(in + i, out + i);
#endif
    for (; i < count; ++i)
        out[i] = Channel16To8(in[i]);
}

// Fills rows top .. bottom - 1 and columns left .. right - 1 with pixels of type P, which must
// match the image's real depth, because the row address is simply cast to it. Callers clip first;
// nothing is checked here.
template <class P>
void FillRows(const PixWorld& w, SInt32 top, SInt32 left, SInt32 bottom, SInt32 right,
              const P& colour) {
    // The local copy keeps the value fixed even when colour refers to a pixel that is being
    // filled.
    const P c = colour;
    for (SInt32 y = top; y < bottom; ++y) {
        P* p = reinterpret_cast<P*>(RowAddress(w, y)) + left;
        for (SInt32 x = 0, n = right - left; x < n; ++x)
            p[x] = c;
    }
}

// Only the base addresses are compared, so two images count as sharing memory just when they start
// at the same address.
bool SameBase(const PixWorld& a, const PixWorld& b) {
    return a.BaseAddress() == b.BaseAddress();
}

} // namespace

// Clips the rectangle to the image and fills it at the image's own depth, converting the colour
// once if that is not the engine's. The use-alpha flag is then set from the colour.
void PixWorld::Fill(const ShortRect& r, EnginePixel colour) const {
    if (!BaseAddress())
        return;
    const SInt32 top = std::max<SInt32>(r.top, 0);
    const SInt32 left = std::max<SInt32>(r.left, 0);
    const SInt32 bottom = std::min<SInt32>(r.bottom, Height());
    const SInt32 right = std::min<SInt32>(r.right, Width());
    if (top < bottom && left < right) {
        if (BitDepth(*this) == kEngineImageDepth) {
            // Rows in memory order; rows that meet end to end as one run.
            const SInt32 n = right - left;
            const bool bottomUp = IsBottomUp();
            // One run is possible only at full width and with no padding between rows. It starts
            // at the row lowest in memory: for rows 2 to 4 of a bottom-up image that is row 4, and
            // rows 3 and 2 follow it. The rectangle's edges are 16-bit, so the pixel count stays
            // within 32 bits.
            if (n == Width() && RowBytes() == SInt32(n * sizeof(EnginePixel))) {
                FillPixels(LineStart(bottomUp ? bottom - 1 : top), colour, n * (bottom - top));
            } else {
                // k counts rows in memory order, so a bottom-up image starts from its last row.
                for (SInt32 k = 0; k < bottom - top; ++k)
                    FillPixels(LineStart(bottomUp ? bottom - 1 - k : top + k) + left, colour, n);
            }
        } else {
            FillRows(*this, top, left, bottom, right, OtherPixel(colour));
        }
    }
    SetUseAlpha(colour.alpha != kFull);
}

void PixWorld::Fill(EnginePixel colour) const {
    Fill(ShortRect(0, 0, SInt16(Height()), SInt16(Width())), colour);
}

// Fills the whole image in bands if QueuedBands accepts the work. In every other case, including a
// null base or an empty image, it falls back to the one-thread fill, which does its own checks.
void PixWorld::Fill(EnginePixel colour, Host* host) const {
    const SInt32 height = Height(), width = Width();
    // Every row alone: each band fills its own rows as the whole fill would.
    const bool own = BitDepth(*this) == kEngineImageDepth;
    if (!BaseAddress() || height <= 0 || width <= 0 ||
        !QueuedBands(host, height, [&](SInt32 first, SInt32 last) {
            if (!own) {
                // last is included in the band while FillRows stops before its bottom, hence last
                // + 1.
                FillRows(*this, first, 0, last + 1, width, OtherPixel(colour));
                return;
            }
            for (SInt32 y = first; y <= last; ++y)
                FillPixels(LineStart(y), colour, width);
        })) {
        Fill(colour);
        return;
    }
    // Set once after the bands and not by each of them. The fallback above returns early because
    // Fill has already set it.
    SetUseAlpha(colour.alpha != kFull);
}

void PixWorld::CopyTo(const PixWorld& dst, const Rect* area) const {
    CopyTo(dst, area, nullptr);
}

// Copies the area, or the whole image, to the top-left corner of dst as raw bytes. Depths are not
// converted; Duplicate does that.
void PixWorld::CopyTo(const PixWorld& dst, const Rect* area, Host* host) const {
    Rect rect{0, 0, SInt16(Height()), SInt16(Width())};
    if (area)
        SectRect(&rect, area, &rect);
    if (!Valid() || !dst.Valid())
        return;
    const SInt32 bpp = BitDepth(*this) / 8;
    // The row length in bytes is the smallest of both images' pixel widths and row steps, so
    // neither row is overrun. A source of 100 pixels at 4 bytes and a destination of 60 at 8 bytes
    // give min(400, 480) = 400 if the row steps are no smaller.
    SInt32 n =
        std::min({Width() * bpp, RowBytes(), dst.Width() * (BitDepth(dst) / 8), dst.RowBytes()});
    // An area starting right of column 0 moves no more than its own width.
    n = std::min(n, (rect.right - rect.left) * bpp);
    const SInt32 rows = std::min<SInt32>(dst.Height(), rect.bottom - rect.top);
    // An area that has no columns inside the image ends here.
    if (n <= 0)
        return;
    if (rows <= 0)
        return;
    const bool apart = !SameBase(*this, dst), bottomUp = dst.IsBottomUp();
    // The rows of two images apart move the same bytes in any order: in
    // bands on the host's queue where it has one. Images that share memory
    // keep the one-thread order.
    if (apart && QueuedBands(host, rows, [&](SInt32 first, SInt32 last) {
            for (SInt32 k = first; k <= last; ++k)
                std::memmove(RowAddress(dst, k), RowAddress(*this, rect.top + k) + rect.left * bpp,
                             size_t(n));
        }))
        return;
    // Two images apart and stored the same way round copy in memory order,
    // rows that meet end to end in one move.
    if (apart && bottomUp == IsBottomUp() && rect.left == 0 && n == RowBytes() &&
        n == dst.RowBytes()) {
        // The single move starts at the row lowest in memory, which is the last one in a bottom-up
        // image: of 10 rows, row 9. The source starts at the matching row below rect.top.
        const SInt32 first = bottomUp ? rows - 1 : 0;
        std::memmove(RowAddress(dst, first), RowAddress(*this, rect.top + first),
                     size_t(n) * size_t(rows));
        return;
    }
    for (SInt32 i = 0; i < rows; ++i) {
        // Within one image rows go upwards from 0. Since rect.top is not negative, each source row
        // is read before it is overwritten: with rect.top 3, row 0 takes row 3 before row 3 takes
        // row 6. memmove covers overlap inside a row.
        const SInt32 k = apart && bottomUp ? rows - 1 - i : i;
        std::memmove(RowAddress(dst, k), RowAddress(*this, rect.top + k) + rect.left * bpp,
                     size_t(n));
    }
}

// Copies the area common to both images, aligned at the top left, and converts between 32-bit and
// 64-bit pixels when the depths differ. An image with the same base is left alone.
void PixWorld::Duplicate(const PixWorld& src, Host* host) const {
    if (SameBase(*this, src) || !Valid() || !src.Valid())
        return;
    const SInt32 columns = std::min(Width(), src.Width());
    const SInt32 rows = std::min(Height(), src.Height());
    if (columns <= 0 || rows <= 0)
        return;
    // A depth other than 32 is taken as 64 bits, or 8 bytes a pixel.
    const bool src32 = BitDepth(src) == 32, this32 = BitDepth(*this) == 32;
    // Bands count from row 0, so first and last serve directly as row numbers in both images. When
    // QueuedBands declines, the one-thread version does the whole copy.
    if (!QueuedBands(host, rows, [&](SInt32 first, SInt32 last) {
            for (SInt32 y = first; y <= last; ++y) {
                if (src32 == this32)
                    std::memmove(RowAddress(*this, y), RowAddress(src, y),
                                 size_t(columns) * (src32 ? 4 : 8));
                else if (src32)
                    ConvertRow(reinterpret_cast<const Pix32*>(RowAddress(src, y)),
                               reinterpret_cast<Pix64*>(RowAddress(*this, y)), columns);
                else
                    ConvertRow(reinterpret_cast<const Pix64*>(RowAddress(src, y)),
                               reinterpret_cast<Pix32*>(RowAddress(*this, y)), columns);
            }
        }))
        Duplicate(src);
}

void PixWorld::Duplicate(const PixWorld& src) const {
    if (SameBase(*this, src) || !Valid() || !src.Valid())
        return;
    const SInt32 columns = std::min(Width(), src.Width());
    const SInt32 rows = std::min(Height(), src.Height());
    if (columns <= 0)
        return;
    const bool src32 = BitDepth(src) == 32, this32 = BitDepth(*this) == 32;
    // Rows in the destination's memory order.
    const bool bottomUp = IsBottomUp();
    // Only the order of the rows changes, not where they land: with 10 bottom-up rows, step 0
    // handles row 9 of both images.
    auto rowAt = [=](SInt32 i) { return bottomUp ? rows - 1 - i : i; };
    if (src32 == this32) {
        const size_t n = size_t(columns) * (src32 ? 4 : 8);
        for (SInt32 i = 0; i < rows; ++i)
            std::memmove(RowAddress(*this, rowAt(i)), RowAddress(src, rowAt(i)), n);
    } else if (src32) {
        for (SInt32 i = 0; i < rows; ++i) {
            const SInt32 y = rowAt(i);
            ConvertRow(reinterpret_cast<const Pix32*>(RowAddress(src, y)),
                       reinterpret_cast<Pix64*>(RowAddress(*this, y)), columns);
        }
    } else {
        for (SInt32 i = 0; i < rows; ++i) {
            const SInt32 y = rowAt(i);
            ConvertRow(reinterpret_cast<const Pix64*>(RowAddress(src, y)),
                       reinterpret_cast<Pix32*>(RowAddress(*this, y)), columns);
        }
    }
}

// Centres src on this image. The larger image is cropped evenly, and where src is smaller the
// border keeps its old pixels.
void PixWorld::CopyCentered(const PixWorld& src) const {
    if (SameBase(*this, src) || !Valid() || !src.Valid())
        return;
    Box();
    src.Box();
    // A positive offset moves the destination start, a negative one the source start. Width 100
    // with a source of 60 gives dx 20 and writes from column 20; width 60 with a source of 100
    // gives -20 and reads from column 20.
    const SInt32 dx = SInt16(Width() - src.Width()) / 2;
    const SInt32 dy = SInt16(Height() - src.Height()) / 2;
    const SInt32 row0 = std::max<SInt32>(0, dy), col0 = std::max<SInt32>(0, dx);
    const SInt32 srcRow0 = std::max<SInt32>(0, -dy), srcCol0 = std::max<SInt32>(0, -dx);
    const SInt32 rows = std::min(Height(), src.Height());
    const SInt32 columns = std::min(Width(), src.Width());
    const SInt32 bpp = BitDepth(*this) / 8, srcBpp = BitDepth(src) / 8;
    // Bytes are copied without conversion, and the smaller pixel size keeps the row within both
    // images.
    const size_t n = size_t(std::max(0, columns)) * size_t(std::min(bpp, srcBpp));
    for (SInt32 k = 0; k < rows; ++k)
        std::memmove(RowAddress(*this, row0 + k) + col0 * bpp,
                     RowAddress(src, srcRow0 + k) + srcCol0 * srcBpp, n);
}

// Takes over only the alpha in the common top-left area and keeps the colour. Both images must
// have engine pixels, as the channels are addressed directly.
void PixWorld::DuplicateAlpha(const PixWorld& src) const {
    if (SameBase(*this, src) || !HasEnginePixels(*this) || !HasEnginePixels(src))
        return;
    const SInt32 rows = std::min(Height(), src.Height());
    const SInt32 columns = std::min(Width(), src.Width());
    for (SInt32 y = 0; y < rows; ++y) {
        EnginePixel* d = LineStart(y);
        const EnginePixel* s = src.LineStart(y);
        for (SInt32 x = 0; x < columns; ++x)
            d[x].alpha = s[x].alpha;
    }
}

// The counterpart of DuplicateAlpha: the three colour channels are copied and the alpha stays.
void PixWorld::DuplicateColor(const PixWorld& src) const {
    if (SameBase(*this, src) || !HasEnginePixels(*this) || !HasEnginePixels(src))
        return;
    const SInt32 rows = std::min(Height(), src.Height());
    const SInt32 columns = std::min(Width(), src.Width());
    for (SInt32 y = 0; y < rows; ++y) {
        EnginePixel* d = LineStart(y);
        const EnginePixel* s = src.LineStart(y);
        for (SInt32 x = 0; x < columns; ++x) {
            d[x].red = s[x].red;
            d[x].green = s[x].green;
            d[x].blue = s[x].blue;
        }
    }
}

// Without a light the work goes to the pixel map compositors, with the plain one used only when
// both rectangles are equal and cover their whole images. With a light, each row goes through
// CompositeLitPixels on the calling thread.
void PixWorld::Composite(const PixWorld& dst, PixWorld* mask, ShortRect srcRect, ShortRect dstRect,
                         float opacity, FlatLight* light) const {
    if (!light) {
        if (srcRect == dstRect && srcRect == Box() && dstRect == dst.Box())
            CompositePixMaps(*this, dst, mask, opacity, false);
        else
            CompositeOffsetPixMaps(*this, dst, mask, srcRect, dstRect, opacity, false);
        return;
    }
    if (!HasEnginePixels(*this) || !HasEnginePixels(dst) || (mask && !HasEnginePixels(*mask)))
        return;
    const CompositeRegion r = ComputeCompositeRegion(*this, dst, mask, srcRect, dstRect);
    if (r.Empty())
        return;
    // A light with no switch set still takes this path, but its pixels are composited unlit.
    const FlatLight* lit = light->AnySwitchSet() ? light : nullptr;
    // Negative opacities cover nothing.
    const SInt32 weight = std::max<SInt32>(0, pixdetail::TruncToInt32(opacity));
    // The clamp of the weight is needed because CompositeLitPixels counts a negative opacity as
    // full. The mask is read at destination coordinates, the source at its own offset.
    for (SInt32 y = r.top; y < r.bottom; ++y)
        CompositeLitPixels(dst.PixelPtr(y, r.left), PixelPtr(r.srcRow + (y - r.top), r.srcColumn),
                           mask ? mask->PixelPtr(y, r.left) : nullptr, r.right - r.left, weight,
                           lit, y, r.left);
}

void CompositeInBands(Host* host, const PixWorld& source, const PixWorld& dst, PixWorld* mask,
                      ShortRect srcRect, ShortRect dstRect, float opacity) {
    // The same choice between whole image and rectangles as in PixWorld::Composite without a
    // light, here with the host handed on.
    if (srcRect == dstRect && srcRect == source.Box() && dstRect == dst.Box())
        CompositePixMaps(source, dst, mask, opacity, false, host, false);
    else
        CompositePixMaps(source, dst, mask, srcRect, dstRect, opacity, false, host, false);
}

void PixWorld::Composite(const PixWorld& dst) const {
    // Images of different sizes give unequal rectangles and so take the offset path, aligned at
    // the top left. 256 is full opacity.
    Composite(dst, nullptr, ShortRect(0, 0, SInt16(Height()), SInt16(Width())),
              ShortRect(0, 0, SInt16(dst.Height()), SInt16(dst.Width())), 256.0f, nullptr);
}

namespace {

// Rows first .. last of CompositeMask (dst rows; the source centred on dst
// dx, dy along), columns left .. right - 1.
void CompositeMaskRows(const PixWorld& source, const PixWorld& dst, const PixWorld* mask,
                       EnginePixel colour, SInt32 dx, SInt32 dy, SInt32 left, SInt32 right,
                       SInt32 first, SInt32 last) {
    const UInt32 colourAlpha = colour.alpha;
    for (SInt32 y = first; y <= last; ++y) {
        const EnginePixel* s = source.LineStart(y - dy);
        EnginePixel* d = dst.LineStart(y);
        const EnginePixel* m = mask ? mask->LineStart(y) : nullptr;
        for (SInt32 x = left; x < right; ++x) {
            // Only the source's alpha is used, as coverage for the fixed colour.
            const UInt32 a = s[x - dx].alpha;
            UInt32 g = a;
            // A full source alpha takes the mask's value directly, because the multiply and shift
            // could round it down. The same holds below, where full coverage leaves the colour's
            // alpha exact.
            if (m)
                g = a == UInt32(kFull) ? m[x].alpha : (m[x].alpha * a) >> kShift;
            EnginePixel c = colour;
            if (g != UInt32(kFull))
                c.alpha = Channel((colourAlpha * g) >> kShift);
            CompositePixelOver(d[x], c);
        }
    }
}

// CompositeMask's rows, in bands on host's queue where there is one.
void CompositeMaskOver(Host* host, const PixWorld& source, const PixWorld& dst,
                       const PixWorld* mask, EnginePixel colour) {
    if (!HasEnginePixels(source) || !HasEnginePixels(dst) || (mask && !HasEnginePixels(*mask)))
        return;
    // The offsets turn negative when the source is larger. A destination 100 wide with a source of
    // 60 gives dx 20 and columns 20 to 79; a source of 140 gives dx -20, and columns 0 to 99 read
    // source columns 20 to 119.
    const SInt32 dx = (dst.Width() - source.Width()) / 2, dy = (dst.Height() - source.Height()) / 2;
    const SInt32 top = std::max<SInt32>(dy, 0), left = std::max<SInt32>(dx, 0);
    SInt32 bottom = std::min(source.Height() + dy, dst.Height());
    SInt32 right = std::min(source.Width() + dx, dst.Width());
    // Outside the mask nothing is covered.
    if (mask) {
        bottom = std::min(bottom, mask->Height());
        right = std::min(right, mask->Width());
    }
    // Only the rows are tested, since an empty column range just leaves the inner loop idle.
    if (bottom <= top)
        return;
    // Bands are counted from 0 and shifted by top to reach destination rows.
    auto rows = [&](SInt32 first, SInt32 last) {
        CompositeMaskRows(source, dst, mask, colour, dx, dy, left, right, top + first, top + last);
    };
    // If no queue takes the work, the same function runs once over all rows; its last row is
    // included, hence the - 1.
    if (!QueuedBands(host, bottom - top, rows))
        rows(0, bottom - top - 1);
}

} // namespace

void PixWorld::CompositeMask(const PixWorld& dst, PixWorld* mask, EnginePixel colour) const {
    CompositeMaskOver(nullptr, *this, dst, mask, colour);
}

void CompositeMaskInBands(Host* host, const PixWorld& source, const PixWorld& dst, PixWorld* mask,
                          EnginePixel colour) {
    CompositeMaskOver(host, source, dst, mask, colour);
}

// Shows the alpha in place as an opaque grey picture. With 8-bit channels, alpha 200 becomes grey
// 200, or 55 when inverted. The old colours are lost.
void PixWorld::DrawMaskAE(unsigned char invert) const {
    if (!HasEnginePixels(*this))
        return;
    for (SInt32 y = 0, h = Height(), w = Width(); y < h; ++y) {
        EnginePixel* p = LineStart(y);
        for (SInt32 x = 0; x < w; ++x) {
            const Channel grey = Channel(invert ? kFull - p[x].alpha : p[x].alpha);
            p[x] = EnginePixel(Channel(kFull), grey, grey, grey);
        }
    }
}

// Writes this image's alpha as grey into the centre of dst and leaves the alpha of dst unchanged.
// Only the size of area is used; reading starts from this image's top-left corner.
void PixWorld::RevealMask(const PixWorld& dst, ShortRect area, unsigned char invert) const {
    if (!HasEnginePixels(*this) || !HasEnginePixels(dst))
        return;
    const SInt32 h = area.bottom - area.top, w = area.right - area.left;
    // A destination 100 high with an area of 40 gives dy 30, so rows 30 to 69 show source rows 0
    // to 39. With a larger area dy is negative and the first rows are skipped.
    const SInt32 dy = (dst.Height() - h) / 2, dx = (dst.Width() - w) / 2;
    // Rows and columns this image does not have are left alone.
    const SInt32 top = std::max<SInt32>({dy, 0});
    const SInt32 left = std::max<SInt32>({dx, 0});
    const SInt32 bottom = std::min({h + dy, dst.Height(), Height() + dy});
    const SInt32 right = std::min({w + dx, dst.Width(), Width() + dx});
    for (SInt32 y = top; y < bottom; ++y) {
        const EnginePixel* s = LineStart(y - dy);
        EnginePixel* d = dst.LineStart(y);
        for (SInt32 x = left; x < right; ++x) {
            const Channel grey = Channel(invert ? kFull - s[x - dx].alpha : s[x - dx].alpha);
            d[x].red = d[x].green = d[x].blue = grey;
        }
    }
}

// Blends each pixel that is not opaque with the matte by its alpha and then sets that alpha to 0.
// Opaque pixels keep everything. It is meant for one pass: a second call would find alpha 0 and
// replace the blended pixels with the bare matte.
void PixWorld::PreMultiply(const EnginePixel& colour) const {
    if (!HasEnginePixels(*this))
        return;
    // A copy, because colour may refer to a pixel of this image that the loop changes.
    const EnginePixel matte = colour;
    for (SInt32 y = 0, h = Height(), w = Width(); y < h; ++y) {
        EnginePixel* p = LineStart(y);
        for (SInt32 x = 0; x < w; ++x) {
            const UInt32 a = p[x].alpha;
            if (a == UInt32(kFull))
                continue;
            if (a == 0) {
                p[x] = matte;
                p[x].alpha = 0;
                continue;
            }
#if ZKT_IS_16BIT
            // Full alpha is 32768 in this build, so doubling maps it to a weight of 65536, the
            // scale used by blend.
            const UInt32 m = 2 * a;
#else
            // The same scale for 8-bit alpha: 128 gives 32896, about half of 65536.
            const UInt32 m = (a * 65536) / 255;
#endif
            // Unsigned: at full scale the sum reaches 2^31 in the 16-bit build.
            auto blend = [m](UInt32 c, UInt32 k) {
                // The two weights add up to 65536, so the result lies between c and k, and 32768
                // rounds to nearest. With m = 32896, channel 200 over matte 0 gives 100.
                return Channel((c * m + (65536 - m) * k + 32768) >> 16);
            };
            p[x].red = blend(p[x].red, matte.red);
            p[x].green = blend(p[x].green, matte.green);
            p[x].blue = blend(p[x].blue, matte.blue);
            p[x].alpha = 0;
        }
    }
}

ZKT_END_NAMESPACE
