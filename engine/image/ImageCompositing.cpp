#include "ImageCompositing.h"

#include "PixelOverAvx2Pix32.h"
#include "PixelOverAvx2Pix64.h"
#include "PixelOverAvx512Pix32.h"
#include "PixelOverSse2.h"
#include "PixelRuns.h"
#include "foundation/InvariantDivision.h"

#include <algorithm>
#include <cstdint>

ZKT_BEGIN_NAMESPACE

namespace {

using namespace channelmath;

// The region of a composite: beside the clipping, the destination stops
// where the source's size, counted from the destination rectangle, ends.
bool ComputeRegion(const PixWorld& src, const PixWorld& dst, const PixWorld* mask,
                   const ShortRect& srcRect, const ShortRect& dstRect, CompositePixMapInfo& out) {
    const CompositeRegion r = ComputeCompositeRegion(src, dst, mask, srcRect, dstRect);
    out.top = r.top;
    out.left = r.left;
    out.bottom = std::min(r.bottom, SInt32(dstRect.top) + src.Height());
    out.right = std::min(r.right, SInt32(dstRect.left) + src.Width());
    out.srcRow = r.srcRow;
    out.srcColumn = r.srcColumn;
    out.rowOffset = out.srcRow - out.top;
    out.width = out.right - out.left;
    return out.top < out.bottom && out.left < out.right;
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
#if defined(__GNUC__) && defined(__x86_64__)
// Asked on first use, so that no static initialiser meets it unset.
bool OverAvx2() {
    static const bool avx2 = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return avx2;
}
#endif

#if defined(__GNUC__) && defined(__x86_64__) && !ZKT_IS_16BIT

bool OverAvx512() {
    static const bool avx512 = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("avx512bw") != 0;
    }();
    return avx512;
}
#endif

#if defined(__GNUC__) && defined(__x86_64__) && !ZKT_IS_16BIT
// Runs row over the coverage cut to full scale, in chunks of a few groups;
// row returns the pixels it did, whole groups only.
template <class Coverage>
SInt32 CoveredRow(EnginePixel* d, const EnginePixel* s, SInt32 width, Coverage& coverage,
                  SInt32 (*row)(Pix32*, const Pix32*, const UInt16*, SInt32)) {
    constexpr SInt32 kChunk = 256;
    alignas(64) UInt16 cut[kChunk];
    SInt32 x = 0;
    while (true) {
        const SInt32 n = std::min(kChunk, width - x);
        for (SInt32 i = 0; i < n; ++i)
            cut[i] = UInt16(std::min(coverage(x + i), UInt32(kFull)));
        const SInt32 done = row(d + x, s + x, cut, n);
        x += done;
        if (done < kChunk)
            return x;
    }
}
#endif

// Coverages x .. x + n - 1 cut to full scale into cut; whether any is not
// zero.
template <class Coverage> bool CutCoverage(Coverage& coverage, SInt32 x, SInt32 n, UInt16* cut) {
    UInt32 any = 0;
    for (SInt32 i = 0; i < n; ++i) {
        const UInt32 c = coverage(x + i);
        any |= c;
        cut[i] = UInt16(std::min(c, UInt32(kFull)));
    }
    return any != 0;
}

template <bool kBySourceAlpha, class Coverage>
void OverRow(EnginePixel* d, const EnginePixel* s, SInt32 width, Coverage coverage) {
    SInt32 x = 0;
#if defined(__SSE2__)
    constexpr SInt32 kGroup = sse2::kOverGroup;
    if (!Overlaps(d, s, width)) {
#if defined(__GNUC__) && defined(__x86_64__) && !ZKT_IS_16BIT
        // Thirty-two at a time where the processor has AVX-512, eight
        // where it has AVX2.
        using Row = SInt32 (*)(Pix32*, const Pix32*, const UInt16*, SInt32);
        const Row row = OverAvx512() ? Row(avx512::OverRow)
                        : OverAvx2() ? Row(avx2::OverRow)
                                     : nullptr;
        if (row != nullptr)
            x = kBySourceAlpha ? row(d, s, nullptr, width) : CoveredRow(d, s, width, coverage, row);
#endif
        // The pixels x .. x + kGroup - 1.
        auto group = [&](SInt32 x) {
            if (kBySourceAlpha && sse2::OverOpaqueBySourceAlpha(d + x, s + x))
                return;
            alignas(16) UInt16 cut[kGroup];
            if (!CutCoverage(coverage, x, kGroup, cut))
                return;
            if (!sse2::OverGroupInRange(d + x) || !sse2::OverGroupInRange(s + x)) {
                for (SInt32 i = x; i < x + kGroup; ++i)
                    CompositePixelWithOpacity(d + i, s + i, coverage(i));
                return;
            }
            sse2::OverGroup(d + x, s + x, cut);
        };
#if defined(__GNUC__) && defined(__x86_64__) && ZKT_IS_16BIT
        // Eight at a time where the processor has AVX2. Opaque destinations
        // keep their shorter blend, and a group with a channel above full
        // scale goes four at a time.
        if (OverAvx2()) {
            constexpr SInt32 kWide = avx2::kOverGroup;
            for (; x + kWide <= width; x += kWide) {
                if (kBySourceAlpha && sse2::OverOpaqueBySourceAlpha(d + x, s + x)) {
                    group(x + kGroup);
                    continue;
                }
                alignas(16) UInt16 cut[kWide];
                if (!CutCoverage(coverage, x, kWide, cut))
                    continue;
                if (!avx2::InRange(d + x) || !avx2::InRange(s + x)) {
                    group(x);
                    group(x + kGroup);
                    continue;
                }
                avx2::OverGroup(d + x, s + x, cut);
            }
        }
#endif
        for (; x + kGroup <= width; x += kGroup)
            group(x);
    }
#endif
    for (; x < width; ++x)
        CompositePixelWithOpacity(d + x, s + x, coverage(x));
}

// The bytes rows first .. last of a world span from column left on.
struct RowSpan {
    std::uintptr_t low, high;
};

RowSpan SpanOf(const PixWorld& w, SInt32 first, SInt32 last, SInt32 left, SInt32 width) {
    const auto a = reinterpret_cast<std::uintptr_t>(w.PixelPtr(first, left));
    const auto b = reinterpret_cast<std::uintptr_t>(w.PixelPtr(last, left));
    return {std::min(a, b), std::max(a, b) + std::uintptr_t(width) * sizeof(EnginePixel)};
}

bool Apart(const RowSpan& a, const RowSpan& b) {
    return a.high <= b.low || b.high <= a.low;
}

// Whether rows first .. last are walked last first: where the destination
// is stored bottom-up, so that the walk runs in memory order, and only when
// it shares no bytes with what is read, so that the order cannot matter.
bool WalkUpward(const CompositePixMapInfo& r, const PixWorld& src, const PixWorld& dst,
                const PixWorld* mask, const PixWorld* second, SInt32 first, SInt32 last) {
    if (first >= last || dst.PixelPtr(last, r.left) > dst.PixelPtr(first, r.left))
        return false;
    const RowSpan d = SpanOf(dst, first, last, r.left, r.width);
    const SInt32 top = first + r.rowOffset, bottom = last + r.rowOffset;
    if (!Apart(d, SpanOf(src, top, bottom, r.srcColumn, r.width)))
        return false;
    if (mask && !Apart(d, SpanOf(*mask, first, last, r.left, r.width)))
        return false;
    return !second || Apart(d, SpanOf(*second, top, bottom, r.srcColumn, r.width));
}

// row(y) for y in first .. last, last first when upward.
template <class Row> void WalkRows(SInt32 first, SInt32 last, bool upward, Row row) {
    if (upward) {
        for (SInt32 y = last; y >= first; --y)
            row(y);
    } else {
        for (SInt32 y = first; y <= last; ++y)
            row(y);
    }
}

// Rows first .. last of the region, each pixel over by coverage(source
// pixel, mask alpha).
template <class Coverage>
void CompositeRows(const CompositePixMapInfo& r, const PixWorld& src, const PixWorld& dst,
                   const PixWorld* mask, SInt32 first, SInt32 last, bool upward,
                   Coverage coverage) {
    WalkRows(first, last, upward, [&](SInt32 y) {
        const EnginePixel* s = src.PixelPtr(y + r.rowOffset, r.srcColumn);
        EnginePixel* d = dst.PixelPtr(y, r.left);
        const EnginePixel* m = mask ? mask->PixelPtr(y, r.left) : nullptr;
        OverRow<false>(d, s, r.width, [&](SInt32 x) { return coverage(s[x], m ? m[x].alpha : 0); });
    });
}

// Each pixel over dst by its own alpha (the usual composite).
void CompositeRowsBySourceAlpha(const CompositePixMapInfo& r, const PixWorld& src,
                                const PixWorld& dst, SInt32 first, SInt32 last, bool upward) {
    WalkRows(first, last, upward, [&](SInt32 y) {
        const EnginePixel* s = src.PixelPtr(y + r.rowOffset, r.srcColumn);
        EnginePixel* d = dst.PixelPtr(y, r.left);
        OverRow<true>(d, s, r.width, [s](SInt32 x) { return UInt32(s[x].alpha); });
    });
}

// Rows first .. last of a composite, serial or one band: every road runs
// this, so the bytes do not depend on the cut. second is frame B of the
// frame blends.
void CompositeInfoRows(const CompositePixMapInfo& info, const PixWorld& src, const PixWorld& dst,
                       const PixWorld* mask, const PixWorld* second, SInt32 first, SInt32 last) {
    const AlphaLookupTable& table = info.opacityTable;
    const bool upward = WalkUpward(info, src, dst, mask, second, first, last);
    switch (info.kind) {
    case 1:
        WalkRows(first, last, upward, [&](SInt32 y) {
            CopyPixels(src.PixelPtr(y + info.rowOffset, info.srcColumn), dst.PixelPtr(y, info.left),
                       info.width);
        });
        break;
    case 2:
        CompositeRows(info, src, dst, mask, first, last, upward,
                      [](const EnginePixel&, UInt32 m) { return m; });
        break;
    case 3: {
        // The 16-bit build carries the integer opacity to its scale.
        const UInt32 c = UInt32(info.opacity) << (kShift - 8);
        CompositeRows(info, src, dst, mask, first, last, upward,
                      [c](const EnginePixel&, UInt32) { return c; });
        break;
    }
    case 4:
        CompositeRows(info, src, dst, mask, first, last, upward,
                      [&table](const EnginePixel&, UInt32 m) { return UInt32(table.Lookup(m)); });
        break;
    case 5:
    case 7:
        // Case 5's table is the full one, case 7's the opacity's.
        CompositeRows(info, src, dst, mask, first, last, upward,
                      [&table](const EnginePixel& s, UInt32 m) {
                          return (m * UInt32(table.Lookup(s.alpha))) >> kShift;
                      });
        break;
    case 6:
        CompositeRowsBySourceAlpha(info, src, dst, first, last, upward);
        break;
    case 8:
        CompositeRows(
            info, src, dst, mask, first, last, upward,
            [&table](const EnginePixel& s, UInt32) { return UInt32(table.Lookup(s.alpha)); });
        break;
    case 9:
    case 10:
        if (second == nullptr)
            break;
        WalkRows(first, last, upward, [&](SInt32 y) {
            const EnginePixel* a = src.PixelPtr(y + info.rowOffset, info.srcColumn);
            const EnginePixel* b = second->PixelPtr(y + info.rowOffset, info.srcColumn);
            EnginePixel* out = dst.PixelPtr(y, info.left);
            if (info.kind == 9)
                CompositeFrameBlendPixels(a, b, out, info.width, table, info.secondTable);
            else
                CompositeFrameBlendOpaquePixels(a, b, out, info.width, UInt32(info.opacity));
        });
        break;
    default:
        break;
    }
}

} // namespace

void CompositeRowWithCoverage(EnginePixel* d, const EnginePixel* s, SInt32 count,
                              const UInt32* coverage) {
    OverRow<false>(d, s, count, [coverage](SInt32 x) { return coverage[x]; });
}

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

CompositeRegion ComputeCompositeRegion(const PixWorld& src, const PixWorld& dst,
                                       const PixWorld* mask, const ShortRect& srcRect,
                                       const ShortRect& dstRect) {
    CompositeRegion r;
    r.top = std::max<SInt32>(dstRect.top, 0);
    r.left = std::max<SInt32>(dstRect.left, 0);
    r.bottom = std::min<SInt32>(dstRect.bottom, dst.Height());
    r.right = std::min<SInt32>(dstRect.right, dst.Width());
    r.srcRow = srcRect.top + std::max<SInt32>(0, -dstRect.top);
    r.srcColumn = srcRect.left + std::max<SInt32>(0, -dstRect.left);
    // Only pixels of the source are read.
    if (r.srcRow < 0) {
        r.top -= r.srcRow;
        r.srcRow = 0;
    }
    if (r.srcColumn < 0) {
        r.left -= r.srcColumn;
        r.srcColumn = 0;
    }
    r.bottom = std::min(r.bottom, r.top + src.Height() - r.srcRow);
    r.right = std::min(r.right, r.left + src.Width() - r.srcColumn);
    // Outside the mask nothing is covered.
    if (mask) {
        r.bottom = std::min(r.bottom, mask->Height());
        r.right = std::min(r.right, mask->Width());
    }
    return r;
}

bool SetUpCompositePixMapInfo(const PixWorld& src, const PixWorld& dst, const PixWorld* mask,
                              ShortRect srcRect, ShortRect dstRect, float opacity,
                              bool opaqueSource, CompositePixMapInfo& info) {
    info.opacity = pixdetail::TruncToInt32(opacity);
    info.kind = ChooseCompositeCase(mask, info.opacity, opaqueSource);
    if (info.kind == 0 || !src.Valid() || !dst.Valid() || (mask && !mask->Valid()))
        return false;
    if (!ComputeRegion(src, dst, mask, srcRect, dstRect, info))
        return false;
    switch (info.kind) {
    case 4:
    case 7:
    case 8:
        info.opacityTable.Initialize(opacity);
        break;
    case 5:
        // Full opacity: the table that makes 255 full, whatever the float
        // (300 or a negative one) was.
        info.opacityTable.Initialize(256.0f);
        break;
    default:
        break;
    }
    return true;
}

void CompositeOffsetPixMaps(const PixWorld& src, const PixWorld& dst, const PixWorld* mask,
                            ShortRect srcRect, ShortRect dstRect, float opacity,
                            bool opaqueSource) {
    CompositePixMapInfo info;
    if (SetUpCompositePixMapInfo(src, dst, mask, srcRect, dstRect, opacity, opaqueSource, info))
        CompositeInfoRows(info, src, dst, mask, nullptr, info.top, info.bottom - 1);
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

void CompositePixMaps(const PixWorld& src, const PixWorld& dst, const PixWorld* mask, float opacity,
                      bool opaqueSource, Host* host, bool frameBlend) {
    const UInt8 kind = ChooseCompositeCase(mask, pixdetail::TruncToInt32(opacity), opaqueSource);
    if (kind == 0)
        return;
    if (kind == 1) {
        src.CopyTo(dst, nullptr);
        return;
    }
    CompositePixMaps(src, dst, mask, src.Box(), dst.Box(), opacity, opaqueSource, host, frameBlend);
}

void CompositePixMaps(const PixWorld& src, const PixWorld& dst, const PixWorld* mask,
                      ShortRect srcRect, ShortRect dstRect, float opacity, bool opaqueSource,
                      Host* host, bool /*frameBlend: no second frame reaches here*/) {
    CompositePixMapInfo info;
    if (!SetUpCompositePixMapInfo(src, dst, mask, srcRect, dstRect, opacity, opaqueSource, info))
        return;
    CompositePixMapProcess(host, &src, &dst, mask, &info).Process();
}

void CompositeSourceUnderDest(const PixWorld& under, const PixWorld& out, const PixWorld& over,
                              Host* host) {
    under.CopyTo(out, nullptr);
    CompositePixMaps(over, out, nullptr, over.Box(), out.Box(), 256.0f, false, host, false);
}

namespace {

#if !ZKT_IS_16BIT
// ceil(2^32 / s) for the sums s of two weights of at most 256: n * m >> 32
// is n / s exactly for every n below 2^17, which holds 255 * s.
struct BlendReciprocals {
    UInt64 m[513];
    constexpr BlendReciprocals() : m() {
        for (UInt64 s = 1; s < 513; ++s)
            m[s] = ((UInt64(1) << 32) + s - 1) / s;
    }
};
constexpr BlendReciprocals kBlendReciprocals{};
#endif

// A table's weight of an alpha; a table of a negative scale weighs nothing.
inline UInt32 BlendWeight(const AlphaLookupTable& table, UInt32 alpha) {
    return UInt32(std::max<SInt32>(0, table.Lookup(SInt32(alpha))));
}

} // namespace

void CompositeFrameBlendPixels(const EnginePixel* a, const EnginePixel* b, EnginePixel* out,
                               SInt32 count, const AlphaLookupTable& tableA,
                               const AlphaLookupTable& tableB) {
    using Channel = decltype(EnginePixel::alpha);
    constexpr UInt32 full = UInt32(kFull);
#if ZKT_IS_16BIT
    // The weights' sum mostly holds over a line: its reciprocal is kept.
    InvariantDivisor divide;
#endif
    for (SInt32 i = 0; i < count; ++i) {
        const EnginePixel pa = a[i], pb = b[i];
        const UInt32 wa = BlendWeight(tableA, pa.alpha);
        const UInt32 wb = BlendWeight(tableB, pb.alpha);
        EnginePixel o;
        if (wa != 0 && wb != 0) {
            const UInt32 s = wa + wb;
            o.alpha = Channel(std::min(s, full));
            const UInt64 ra = UInt64(pa.red) * wa + UInt64(pb.red) * wb;
            const UInt64 ga = UInt64(pa.green) * wa + UInt64(pb.green) * wb;
            const UInt64 ba = UInt64(pa.blue) * wa + UInt64(pb.blue) * wb;
#if !ZKT_IS_16BIT
            if (s < 513) {
                const UInt64 m = kBlendReciprocals.m[s];
                o.red = Channel((ra * m) >> 32);
                o.green = Channel((ga * m) >> 32);
                o.blue = Channel((ba * m) >> 32);
                out[i] = o;
                continue;
            }
#else
            // Sums of weights up to twice full keep the products in 32 bits.
            if (s <= 2 * full) {
                if (s != divide.Divisor())
                    divide = InvariantDivisor(s);
                o.red = Channel(divide.Divide(UInt32(ra)));
                o.green = Channel(divide.Divide(UInt32(ga)));
                o.blue = Channel(divide.Divide(UInt32(ba)));
                out[i] = o;
                continue;
            }
#endif
            o.red = Channel(ra / s);
            o.green = Channel(ga / s);
            o.blue = Channel(ba / s);
        } else if (wa == 0) {
            o = pb;
            o.alpha = Channel(std::min(wb, full));
        } else {
            o = pa;
            o.alpha = Channel(std::min(wa, full));
        }
        out[i] = o;
    }
}

void CompositeFrameBlendOpaquePixels(const EnginePixel* a, const EnginePixel* b, EnginePixel* out,
                                     SInt32 count, UInt32 weightA) {
    using Channel = decltype(EnginePixel::alpha);
    const SInt32 w = SInt32(weightA);
    auto mix = [w](SInt32 ca, SInt32 cb) { return Channel(cb + (((ca - cb) * w) >> 8)); };
    for (SInt32 i = 0; i < count; ++i) {
        const EnginePixel pa = a[i], pb = b[i];
        out[i] = EnginePixel(Channel(kFull), mix(pa.red, pb.red), mix(pa.green, pb.green),
                             mix(pa.blue, pb.blue));
    }
}

CompositePixMapProcess::CompositePixMapProcess(Host* host, const PixWorld* src, const PixWorld* dst,
                                               const PixWorld* mask,
                                               const CompositePixMapInfo* info, SInt32 groupCount,
                                               const PixWorld* second)
    : LineGroup(host), fInfo(info), fSrc(src), fDst(dst), fMask(mask), fSecond(second) {
    fMultiprocess = host != nullptr && host->GetBankQueue() != nullptr;
    if (groupCount <= 0)
        groupCount = fMultiprocess ? BandsPerProcessor(2) : 1;
    LineGroupSetup(info->bottom - info->top, groupCount, info->top);
}

void CompositePixMapProcess::Process() {
    BankQueue* queue = fMultiprocess ? GetBankQueue() : nullptr;
    RunBands(queue, kNoAbortPolling,
             [this](SInt32, SInt32 first, SInt32 last) { ProcessLines(first, last); });
}

void CompositePixMapProcess::ProcessLines(SInt32 first, SInt32 last) const {
    CompositeInfoRows(*fInfo, *fSrc, *fDst, fMask, fSecond, first, last);
}

ZKT_END_NAMESPACE
