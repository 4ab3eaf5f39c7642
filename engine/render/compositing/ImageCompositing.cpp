/*
 * Composites one image onto another in place, whole or at an offset. CompositePixMaps serves a
 * plain copy itself and sends the other cases to CompositeOffsetPixMaps, which turns mask, opacity
 * and source opaqueness into a case number, clips the rectangles to a Region and walks its rows.
 * The cases differ mainly in the coverage they compute for a pixel; apart from the copy and the
 * vector paths, the blending is done by CompositePixelWithOpacity. A case that reads the
 * AlphaLookupTable must initialize it before the rows start.
 */
#include "ImageCompositing.h"

#include "PixelRuns.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

ZKT_BEGIN_NAMESPACE

namespace {

#if ZKT_IS_16BIT
constexpr int kShift = 15;
#else
// Products are divided by 256 although full is 255, so 255 * 255 >> 8 gives 254. Full and zero
// alpha therefore need their own branches; the formula alone would not reproduce the input.
constexpr int kShift = 8;
#endif
constexpr UInt32 kFull = UInt32(kEngineChannelMax);

struct Region {
    SInt32 top, left, bottom, right; // destination, right and bottom outside
    SInt32 srcRow, srcColumn;        // source pixel of (top, left)
};

// Where src lands on dst, clipped to dst, the source and the mask. Sizes
// are worked in 32 bits so that no 16-bit sum wraps.
bool ComputeRegion(const PixWorld& src, const PixWorld& dst, const PixWorld* mask,
                   const ShortRect& srcRect, const ShortRect& dstRect, Region& out) {
    const SInt32 srcH = src.Height(), srcW = src.Width();
    // The source's full size, hung from dstRect's corner, bounds the region as well, so a dstRect
    // larger than the source does not stretch it.
    const SInt32 limitBottom = std::min(dst.Height(), SInt32(dstRect.top) + srcH);
    const SInt32 limitRight = std::min(dst.Width(), SInt32(dstRect.left) + srcW);
    SInt32 top = std::max<SInt32>(dstRect.top, 0);
    SInt32 left = std::max<SInt32>(dstRect.left, 0);
    SInt32 bottom = std::min<SInt32>(dstRect.bottom, limitBottom);
    SInt32 right = std::min<SInt32>(dstRect.right, limitRight);
    // A destination corner above or left of the image skips the same number of source pixels. With
    // dstRect.left = -10 and srcRect.left = 0, left is 0 and srcColumn is 10.
    SInt32 srcRow = srcRect.top + std::max<SInt32>(0, -dstRect.top);
    SInt32 srcColumn = srcRect.left + std::max<SInt32>(0, -dstRect.left);
    // A source rectangle away from the source's corner stays inside it.
    if (srcRow < 0) {
        // A start before the source moves the destination instead: srcRow = -3 lowers top by 3 and
        // restarts at source row 0, so the pairing of rows is unchanged.
        top -= srcRow;
        srcRow = 0;
    }
    if (srcColumn < 0) {
        left -= srcColumn;
        srcColumn = 0;
    }
    // Only srcH - srcRow rows remain below the start. With srcH = 100, srcRow = 30 and top = 0,
    // bottom is at most 70. This has to follow the shifts above because it uses the final top and
    // srcRow.
    bottom = std::min(bottom, top + srcH - srcRow);
    right = std::min(right, left + srcW - srcColumn);
    // Outside the mask nothing is covered.
    if (mask) {
        // The mask shares the destination's origin and top and left are already at least 0, so
        // only its far edges can cut the region.
        bottom = std::min(bottom, mask->Height());
        right = std::min(right, mask->Width());
    }
    out = Region{top, left, bottom, right, srcRow, srcColumn};
    // An empty or inverted region returns false, and the caller then draws nothing.
    return top < bottom && left < right;
}

// Walks the region and asks coverage for each pixel's weight, passing the source pixel and the
// mask's alpha at the same destination position. Without a mask the second argument is 0, so a
// rule used without one must ignore it.
template <class Coverage>
void CompositeRows(const PixWorld& src, const PixWorld& dst, const PixWorld* mask, const Region& r,
                   Coverage coverage) {
    const SInt32 width = r.right - r.left;
    for (SInt32 y = r.top; y < r.bottom; ++y) {
        const EnginePixel* s = src.PixelPtr(r.srcRow + (y - r.top), r.srcColumn);
        EnginePixel* d = dst.PixelPtr(y, r.left);
        const EnginePixel* m = mask ? mask->PixelPtr(y, r.left) : nullptr;
        for (SInt32 x = 0; x < width; ++x)
            CompositePixelWithOpacity(d + x, s + x, coverage(s[x], m ? m[x].alpha : 0));
    }
}

// Each pixel over dst by its own alpha (the usual composite). Over opaque
// destinations several pixels at a time: there d + ((s - d) * a >> 8)
// equals (d * (256 - a) + s * a) >> 8, and with 255 counted as 256 that
// also copies an opaque source and leaves a transparent one (the 16-bit
// build's full 0x8000 needs no such step).
void CompositeRowsBySourceAlpha(const PixWorld& src, const PixWorld& dst, const Region& r) {
    const SInt32 width = r.right - r.left;
    for (SInt32 y = r.top; y < r.bottom; ++y) {
        const EnginePixel* s = src.PixelPtr(r.srcRow + (y - r.top), r.srcColumn);
        EnginePixel* d = dst.PixelPtr(y, r.left);
        SInt32 x = 0;
#if defined(__SSE2__) && !ZKT_IS_16BIT
        const __m128i alphaMask = _mm_set1_epi32(0xFF);
        const __m128i zero = _mm_setzero_si128();
        const __m128i k255 = _mm_set1_epi16(255);
        const __m128i k256 = _mm_set1_epi16(256);
        for (; x + 4 <= width; x += 4) {
            const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
            // The vector formula holds only over opaque pixels, so all four destination alphas
            // must be 255. One that is not sends the whole group through the scalar operator, and
            // the loop then tries the next four.
            const __m128i opaque = _mm_cmpeq_epi32(_mm_and_si128(dv, alphaMask), alphaMask);
            if (_mm_movemask_epi8(opaque) != 0xFFFF) {
                for (SInt32 i = x; i < x + 4; ++i)
                    CompositePixelWithOpacity(d + i, s + i, s[i].alpha);
                continue;
            }
            const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
            auto blend = [&](__m128i s16, __m128i d16) {
                // Alpha is the first 16-bit lane of each unpacked pixel; the two shuffles spread
                // it over that pixel's four lanes.
                __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s16, 0), 0);
                // The compare yields -1 where alpha is 255, so subtracting it adds one and makes
                // 256.
                a = _mm_sub_epi16(a, _mm_cmpeq_epi16(a, k255));
                const __m128i inv = _mm_sub_epi16(k256, a);
                // The two weights sum to 256, so the total is at most 255 * 256 = 65280 and fits
                // an unsigned 16-bit lane. For d = 200, s = 100, a = 3: (200 * 253 + 100 * 3) >> 8
                // = 198, the same as the scalar 200 + (-300 >> 8).
                return _mm_srli_epi16(
                    _mm_add_epi16(_mm_mullo_epi16(d16, inv), _mm_mullo_epi16(s16, a)), 8);
            };
            const __m128i lo = blend(_mm_unpacklo_epi8(sv, zero), _mm_unpacklo_epi8(dv, zero));
            const __m128i hi = blend(_mm_unpackhi_epi8(sv, zero), _mm_unpackhi_epi8(dv, zero));
            // The blend also ran on the alpha lanes, where its result means nothing. The OR puts
            // back 255, which is right because every destination pixel here was opaque.
            const __m128i out = _mm_or_si128(_mm_packus_epi16(lo, hi), alphaMask);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), out);
        }
#elif defined(__SSE2__)
        // Two 16-bit pixels at a time: d * (0x8000 - a) + s * a needs 31
        // bits, formed from the low and high halves of the 16-bit products.
        const __m128i full = _mm_set1_epi16(short(0x8000));
        const __m128i alphaLanes = _mm_set_epi16(0, 0, 0, -1, 0, 0, 0, -1);
        const __m128i bias = _mm_set1_epi32(0x8000);
        for (; x + 2 <= width; x += 2) {
            const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
            const __m128i opaque = _mm_and_si128(_mm_cmpeq_epi16(dv, full), alphaLanes);
            // All eight lanes match only when both alpha lanes held 0x8000; the colour lanes are
            // zero on both sides and cannot fail the test.
            if (_mm_movemask_epi8(_mm_cmpeq_epi16(opaque, alphaLanes)) != 0xFFFF) {
                CompositePixelWithOpacity(d + x, s + x, s[x].alpha);
                CompositePixelWithOpacity(d + x + 1, s + x + 1, s[x + 1].alpha);
                continue;
            }
            const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
            const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(sv, 0), 0);
            const __m128i inv = _mm_sub_epi16(full, a);
            const __m128i dl = _mm_mullo_epi16(dv, inv), dh = _mm_mulhi_epu16(dv, inv);
            const __m128i sl = _mm_mullo_epi16(sv, a), sh = _mm_mulhi_epu16(sv, a);
            // Sums up to 2^30, shifted to 0..0x8000, packed signed around 0x8000.
            auto lanes = [&](__m128i d32, __m128i s32) {
                return _mm_sub_epi32(_mm_srli_epi32(_mm_add_epi32(d32, s32), 15), bias);
            };
            const __m128i lo = lanes(_mm_unpacklo_epi16(dl, dh), _mm_unpacklo_epi16(sl, sh));
            const __m128i hi = lanes(_mm_unpackhi_epi16(dl, dh), _mm_unpackhi_epi16(sl, sh));
            // The signed pack would clip 0x8000 to 0x7FFF, hence the bias taken off before it. A
            // full channel becomes 0, packs as 0 and returns to 0x8000 here; a zero channel goes
            // through -0x8000 and wraps back to 0.
            __m128i out = _mm_add_epi16(_mm_packs_epi32(lo, hi), full);
            // The alpha lanes are taken from the destination, which is known to be full, and not
            // from the blend.
            out = _mm_or_si128(_mm_andnot_si128(alphaLanes, out), _mm_and_si128(alphaLanes, dv));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), out);
        }
#endif
        // Finishes the pixels left over from the vector groups, or the whole row in a build
        // without SSE2.
        for (; x < width; ++x)
            CompositePixelWithOpacity(d + x, s + x, s[x].alpha);
    }
}

} // namespace

void CompositePixelInFront(const EnginePixelBase* background, const EnginePixelBase* foreground,
                           EnginePixelBase* result) {
    const UInt32 a = foreground->alpha;
    if (a == 0) {
        *result = *background;
        return;
    }
    const UInt32 b = background->alpha;
    if (a == kFull || b == 0) {
        *result = *foreground;
        return;
    }
    using Channel = decltype(EnginePixelBase::alpha);
    // The channels gather in a local and reach result in one assignment, so an input that is also
    // the result is not overwritten while still being read.
    EnginePixelBase out;
    if (b == kFull) {
        const SInt32 sa = SInt32(a);
        // The difference is signed and the shift rounds down. In 8 bits with a = 1, background 10
        // stays 10 under foreground 11 but becomes 9 under foreground 9.
        out.red = Channel(background->red +
                          (((SInt32(foreground->red) - background->red) * sa) >> kShift));
        out.green = Channel(background->green +
                            (((SInt32(foreground->green) - background->green) * sa) >> kShift));
        out.blue = Channel(background->blue +
                           (((SInt32(foreground->blue) - background->blue) * sa) >> kShift));
        out.alpha = Channel(kFull);
        *result = out;
        return;
    }
    const UInt32 k = ((kFull - a) * b) >> kShift;
    const UInt32 t = a + k;
#if ZKT_IS_16BIT
    out.red = Channel((foreground->red * a + background->red * k) / t);
    out.green = Channel((foreground->green * a + background->green * k) / t);
    out.blue = Channel((foreground->blue * a + background->blue * k) / t);
#else
    // No rounding term: a channel may land one below the exact value.
    const UInt32 q = 65536 / t;
    // With a = 100 over alpha 200, k = 121, t = 221 and q = 296. Two channels of 255 then give 255
    // * 221 * 296 >> 16 = 254. The sum is at most 255 * t, so multiplying by q stays within 32
    // bits.
    out.red = Channel(((foreground->red * a + background->red * k) * q) >> 16);
    out.green = Channel(((foreground->green * a + background->green * k) * q) >> 16);
    out.blue = Channel(((foreground->blue * a + background->blue * k) * q) >> 16);
#endif
    out.alpha = Channel(t);
    *result = out;
}

AlphaLookupTable::~AlphaLookupTable() {
#if !ZKT_IS_16BIT
    delete[] fTable;
#endif
}

// Must run before Lookup: in the 8-bit build the table does not exist until then. Later calls
// return early, so one object serves a single scale.
void AlphaLookupTable::Initialize(float scale) {
    if (fInitialized)
        return;
    fInitialized = true;
#if ZKT_IS_16BIT
    // Full alpha is 0x8000 here: a scale of 256 already maps full to full.
    const float f = scale * 256.0f;
    fFactor = int64_t(f >= 0 ? f + 0.5f : f - 0.5f);
#else
    fTable = new SInt32[256];
    for (SInt32 i = 0; i < 256; ++i) {
        const float v = float(i) * scale / 256.0f;
        // A scale of 128 takes 255 to 127.5, which rounds to 128.
        fTable[i] = SInt32(v >= 0 ? v + 0.5f : v - 0.5f);
    }
    // Lets full alpha survive a later product with a mask: 255 * 256 >> 8 is 255, while 255 * 255
    // >> 8 would stop at 254 and miss the full-coverage replacement.
    if (scale == 256.0f)
        for (SInt32 i = 128; i < 256; ++i)
            fTable[i] = i + 1;
#endif
}

UInt8 ChooseCompositeCase(const PixWorld* mask, SInt32 opacity, bool opaqueSource) {
    const UInt32 o = UInt32(opacity);
    if (o == 0)
        return 0;
    // Full starts at 256; an opacity of 255 still goes through the scaled cases.
    const bool full = o > 255;
    if (opaqueSource) {
        if (full)
            return mask ? 2 : 1;
        return mask ? 4 : 3;
    }
    if (full)
        return mask ? 5 : 6;
    return mask ? 7 : 8;
}

void CompositeOffsetPixMaps(const PixWorld& src, const PixWorld& dst, const PixWorld* mask,
                            ShortRect srcRect, ShortRect dstRect, float opacity,
                            bool opaqueSource) {
    // The integer picks the case, while the table is built from the float, so cases 4, 7 and 8
    // keep the fraction of the opacity and case 3 drops it.
    const SInt32 intOpacity = pixdetail::TruncToInt32(opacity);
    const UInt8 kind = ChooseCompositeCase(mask, intOpacity, opaqueSource);
    if (kind == 0 || !src.Valid() || !dst.Valid() || (mask && !mask->Valid()))
        return;
    Region r;
    if (!ComputeRegion(src, dst, mask, srcRect, dstRect, r))
        return;

    AlphaLookupTable table;
    switch (kind) {
    case 1: {
        const SInt32 width = r.right - r.left;
        for (SInt32 y = r.top; y < r.bottom; ++y)
            CopyPixels(src.PixelPtr(r.srcRow + (y - r.top), r.srcColumn), dst.PixelPtr(y, r.left),
                       width);
        break;
    }
    case 2:
        CompositeRows(src, dst, mask, r, [](const EnginePixel&, UInt32 m) { return m; });
        break;
    // Coverage is the same for every pixel. The shift is 0 in the 8-bit build and 7 in the 16-bit
    // one, where opacity 128 becomes 0x4000, half of 0x8000.
    case 3: {
        // The 16-bit build carries the integer opacity to its scale.
        const UInt32 c = UInt32(intOpacity) << (kShift - 8);
        CompositeRows(src, dst, mask, r, [c](const EnginePixel&, UInt32) { return c; });
        break;
    }
    case 4:
        table.Initialize(opacity);
        CompositeRows(src, dst, mask, r,
                      [&table](const EnginePixel&, UInt32 m) { return UInt32(table.Lookup(m)); });
        break;
    // Scale 256 is used here only for its lift of the upper half: source alpha 255 under mask 128
    // gives 128 * 256 >> 8 = 128, not 127.
    case 5:
        table.Initialize(256.0f);
        CompositeRows(src, dst, mask, r, [&table](const EnginePixel& s, UInt32 m) {
            return (m * UInt32(table.Lookup(s.alpha))) >> kShift;
        });
        break;
    case 6:
        CompositeRowsBySourceAlpha(src, dst, r);
        break;
    case 7:
        // Opacity and mask both reduce the source alpha. In 8 bits, alpha 255 at opacity 128 looks
        // up 128, and a mask of 255 then leaves 255 * 128 >> 8 = 127.
        table.Initialize(opacity);
        CompositeRows(src, dst, mask, r, [&table](const EnginePixel& s, UInt32 m) {
            return (m * UInt32(table.Lookup(s.alpha))) >> kShift;
        });
        break;
    case 8:
        // With no mask the table value is the coverage itself: alpha 200 at opacity 64 gives 50.
        table.Initialize(opacity);
        CompositeRows(src, dst, mask, r, [&table](const EnginePixel& s, UInt32) {
            return UInt32(table.Lookup(s.alpha));
        });
        break;
    default:
        break;
    }
}

void CompositePixMaps(const PixWorld& src, const PixWorld& dst, const PixWorld* mask, float opacity,
                      bool opaqueSource) {
    // The case is worked out here only to catch 0 and 1; the offset version derives it again from
    // the same arguments.
    const UInt8 kind = ChooseCompositeCase(mask, pixdetail::TruncToInt32(opacity), opaqueSource);
    if (kind == 0)
        return;
    if (kind == 1) {
        src.CopyTo(dst, nullptr);
        return;
    }
    CompositeOffsetPixMaps(src, dst, mask, src.Box(), dst.Box(), opacity, opaqueSource);
}

ZKT_END_NAMESPACE
