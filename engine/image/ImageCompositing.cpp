#include "ImageCompositing.h"

#include "PixelOverAvx2Pix32.h"
#include "PixelOverSse2.h"
#include "PixelRuns.h"

#include <algorithm>
#include <cstdint>

ZKT_BEGIN_NAMESPACE

namespace {

using namespace channelmath;

struct Region {
    SInt32 top, left, bottom, right; // destination, right and bottom outside
    SInt32 srcRow, srcColumn;        // source pixel of (top, left)
};

// Where src lands on dst, clipped to dst, the source and the mask. Sizes
// are worked in 32 bits so that no 16-bit sum wraps.
bool ComputeRegion(const PixWorld& src, const PixWorld& dst, const PixWorld* mask,
                   const ShortRect& srcRect, const ShortRect& dstRect, Region& out) {
    const SInt32 srcH = src.Height(), srcW = src.Width();
    const SInt32 limitBottom = std::min(dst.Height(), SInt32(dstRect.top) + srcH);
    const SInt32 limitRight = std::min(dst.Width(), SInt32(dstRect.left) + srcW);
    SInt32 top = std::max<SInt32>(dstRect.top, 0);
    SInt32 left = std::max<SInt32>(dstRect.left, 0);
    SInt32 bottom = std::min<SInt32>(dstRect.bottom, limitBottom);
    SInt32 right = std::min<SInt32>(dstRect.right, limitRight);
    SInt32 srcRow = srcRect.top + std::max<SInt32>(0, -dstRect.top);
    SInt32 srcColumn = srcRect.left + std::max<SInt32>(0, -dstRect.left);
    // A source rectangle away from the source's corner stays inside it.
    if (srcRow < 0) {
        top -= srcRow;
        srcRow = 0;
    }
    if (srcColumn < 0) {
        left -= srcColumn;
        srcColumn = 0;
    }
    bottom = std::min(bottom, top + srcH - srcRow);
    right = std::min(right, left + srcW - srcColumn);
    // Outside the mask nothing is covered.
    if (mask) {
        bottom = std::min(bottom, mask->Height());
        right = std::min(right, mask->Width());
    }
    out = Region{top, left, bottom, right, srcRow, srcColumn};
    return top < bottom && left < right;
}

// A destination row that overlaps its source row elsewhere than pixel for
// pixel reads pixels already written: only one at a time gives that.
inline bool Overlaps(const EnginePixel* d, const EnginePixel* s, SInt32 width) {
    const auto di = reinterpret_cast<std::uintptr_t>(d), si = reinterpret_cast<std::uintptr_t>(s);
    const std::uintptr_t bytes = std::uintptr_t(width) * sizeof(EnginePixel);
    return di != si && si < di + bytes && di < si + bytes;
}

// d[x] over by coverage(x) for the row, several pixels at a time where the
// rules allow. By the source's alpha (coverage(x) is then s[x].alpha),
// groups over opaque destinations take a shorter blend.
#if defined(__GNUC__) && defined(__x86_64__) && !ZKT_IS_16BIT
// Asked on first use, so that no static initialiser meets it unset.
bool OverAvx2() {
    static const bool avx2 = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return avx2;
}
#endif

template <bool kBySourceAlpha, class Coverage>
void OverRow(EnginePixel* d, const EnginePixel* s, SInt32 width, Coverage coverage) {
    SInt32 x = 0;
#if defined(__SSE2__)
    constexpr SInt32 kGroup = sse2::kOverGroup;
    if (!Overlaps(d, s, width)) {
#if defined(__GNUC__) && defined(__x86_64__) && !ZKT_IS_16BIT
        // Sixteen at a time where the processor has AVX2, unless the first
        // eight go the opaque road; the rest of the row as below.
        constexpr SInt32 kWide = avx2::kOverGroup;
        const bool wide = OverAvx2();
        while (wide && x + kWide <= width) {
            if (kBySourceAlpha && sse2::OverOpaqueBySourceAlpha(d + x, s + x)) {
                x += kGroup;
                continue;
            }
            if (kBySourceAlpha) {
                avx2::OverGroup(d + x, s + x, nullptr);
            } else {
                alignas(32) UInt16 cut[kWide];
                UInt32 any = 0;
                for (SInt32 i = 0; i < kWide; ++i) {
                    const UInt32 c = coverage(x + i);
                    any |= c;
                    cut[i] = UInt16(std::min(c, UInt32(kFull)));
                }
                if (any != 0)
                    avx2::OverGroup(d + x, s + x, cut);
            }
            x += kWide;
        }
#endif
        for (; x + kGroup <= width; x += kGroup) {
            if (kBySourceAlpha && sse2::OverOpaqueBySourceAlpha(d + x, s + x))
                continue;
            alignas(16) UInt16 cut[kGroup];
            UInt32 any = 0;
            for (SInt32 i = 0; i < kGroup; ++i) {
                const UInt32 c = coverage(x + i);
                any |= c;
                cut[i] = UInt16(std::min(c, UInt32(kFull)));
            }
            if (any == 0)
                continue;
            if (!sse2::OverGroupInRange(d + x) || !sse2::OverGroupInRange(s + x)) {
                for (SInt32 i = x; i < x + kGroup; ++i)
                    CompositePixelWithOpacity(d + i, s + i, coverage(i));
                continue;
            }
            sse2::OverGroup(d + x, s + x, cut);
        }
    }
#endif
    for (; x < width; ++x)
        CompositePixelWithOpacity(d + x, s + x, coverage(x));
}

template <class Coverage>
void CompositeRows(const PixWorld& src, const PixWorld& dst, const PixWorld* mask, const Region& r,
                   Coverage coverage) {
    const SInt32 width = r.right - r.left;
    for (SInt32 y = r.top; y < r.bottom; ++y) {
        const EnginePixel* s = src.PixelPtr(r.srcRow + (y - r.top), r.srcColumn);
        EnginePixel* d = dst.PixelPtr(y, r.left);
        const EnginePixel* m = mask ? mask->PixelPtr(y, r.left) : nullptr;
        OverRow<false>(d, s, width, [&](SInt32 x) { return coverage(s[x], m ? m[x].alpha : 0); });
    }
}

// Each pixel over dst by its own alpha (the usual composite).
void CompositeRowsBySourceAlpha(const PixWorld& src, const PixWorld& dst, const Region& r) {
    const SInt32 width = r.right - r.left;
    for (SInt32 y = r.top; y < r.bottom; ++y) {
        const EnginePixel* s = src.PixelPtr(r.srcRow + (y - r.top), r.srcColumn);
        EnginePixel* d = dst.PixelPtr(y, r.left);
        OverRow<true>(d, s, width, [s](SInt32 x) { return UInt32(s[x].alpha); });
    }
}

} // namespace

AlphaLookupTable::~AlphaLookupTable() {
#if !ZKT_IS_16BIT
    delete[] fTable;
#endif
}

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
        fTable[i] = SInt32(v >= 0 ? v + 0.5f : v - 0.5f);
    }
    if (scale == 256.0f)
        for (SInt32 i = 128; i < 256; ++i)
            fTable[i] = i + 1;
#endif
}

UInt8 ChooseCompositeCase(const PixWorld* mask, SInt32 opacity, bool opaqueSource) {
    const UInt32 o = UInt32(opacity);
    if (o == 0)
        return 0;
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
        table.Initialize(opacity);
        CompositeRows(src, dst, mask, r, [&table](const EnginePixel& s, UInt32 m) {
            return (m * UInt32(table.Lookup(s.alpha))) >> kShift;
        });
        break;
    case 8:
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
