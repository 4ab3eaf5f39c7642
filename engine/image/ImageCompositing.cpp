#include "ImageCompositing.h"

#include "PixelRuns.h"

#include <algorithm>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

#if defined(__SSE2__)
// Four pixels as two vectors of 16-bit lanes: alpha and red of pixels 0..3,
// then green and blue. The over's rules are worked on all lanes and the one
// that applies is selected, so mixed destinations stay fast.
struct Planes {
    __m128i ar, gb;
};

inline Planes ToPlanes(__m128i p01, __m128i p23) {
    const __m128i t0 = _mm_unpacklo_epi16(p01, p23);
    const __m128i t1 = _mm_unpackhi_epi16(p01, p23);
    return {_mm_unpacklo_epi16(t0, t1), _mm_unpackhi_epi16(t0, t1)};
}

inline __m128i Select(__m128i m, __m128i x, __m128i y) {
    return _mm_or_si128(_mm_and_si128(m, x), _mm_andnot_si128(m, y));
}

#if !ZKT_IS_16BIT
// Eight pixels as four vectors of 16-bit lanes, one per channel.
struct Channels8 {
    __m128i a, r, g, b;
};

// From four vectors of two pixels each, channels in 16-bit lanes.
inline Channels8 Transpose(__m128i p01, __m128i p23, __m128i p45, __m128i p67) {
    const Planes lo = ToPlanes(p01, p23), hi = ToPlanes(p45, p67);
    return {_mm_unpacklo_epi64(lo.ar, hi.ar), _mm_unpackhi_epi64(lo.ar, hi.ar),
            _mm_unpacklo_epi64(lo.gb, hi.gb), _mm_unpackhi_epi64(lo.gb, hi.gb)};
}

inline Channels8 LoadEight(const EnginePixel* p) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 4));
    return Transpose(_mm_unpacklo_epi8(v0, zero), _mm_unpackhi_epi8(v0, zero),
                     _mm_unpacklo_epi8(v1, zero), _mm_unpackhi_epi8(v1, zero));
}

inline void StoreEight(EnginePixel* p, const Channels8& c) {
    const __m128i ar0 = _mm_unpacklo_epi16(c.a, c.r), ar1 = _mm_unpackhi_epi16(c.a, c.r);
    const __m128i gb0 = _mm_unpacklo_epi16(c.g, c.b), gb1 = _mm_unpackhi_epi16(c.g, c.b);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p),
                     _mm_packus_epi16(_mm_unpacklo_epi32(ar0, gb0), _mm_unpackhi_epi32(ar0, gb0)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 4),
                     _mm_packus_epi16(_mm_unpacklo_epi32(ar1, gb1), _mm_unpackhi_epi32(ar1, gb1)));
}

// floor(2^23 / A) and its rounding term, each split into 16-bit halves.
struct OverReciprocalHalves {
    UInt16 e[256][4]; // q low, q high, r low, r high
    constexpr OverReciprocalHalves() : e() {
        for (UInt32 a = 0; a < 256; ++a) {
            const UInt32 q = compositedetail::kOverReciprocals.q[a];
            const UInt32 r = compositedetail::kOverReciprocals.r[a];
            e[a][0] = UInt16(q & 0xFFFF);
            e[a][1] = UInt16(q >> 16);
            e[a][2] = UInt16(r & 0xFFFF);
            e[a][3] = UInt16(r >> 16);
        }
    }
};
constexpr OverReciprocalHalves kReciprocalHalves{};

// (n * q + r) >> 23 in 16-bit lanes. The sum stays below 2^31, so its high
// half n * qh + hi(n * ql) + rh plus the carry of the low half fits 15 bits.
inline __m128i DivideBySum(__m128i n, const Channels8& t) {
    const __m128i sign = _mm_set1_epi16(short(0x8000));
    const __m128i low = _mm_mullo_epi16(n, t.a);
    const __m128i lowSum = _mm_add_epi16(low, t.g);
    const __m128i carry =
        _mm_cmpgt_epi16(_mm_xor_si128(low, sign), _mm_xor_si128(lowSum, sign)); // -1 on carry
    const __m128i high =
        _mm_add_epi16(_mm_add_epi16(_mm_mulhi_epu16(n, t.a), _mm_mullo_epi16(n, t.r)), t.b);
    return _mm_srli_epi16(_mm_sub_epi16(high, carry), 7);
}

// CompositePixelWithOpacity on eight pixels; coverage already cut to 255,
// or none to take the source alpha.
inline void OverEight(EnginePixel* dst, const EnginePixel* src, const UInt16* coverage) {
    const Channels8 d = LoadEight(dst), s = LoadEight(src);
    const __m128i a = coverage ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(coverage)) : s.a;
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(255);
    const __m128i sr = _mm_mullo_epi16(s.r, a), sg = _mm_mullo_epi16(s.g, a),
                  sb = _mm_mullo_epi16(s.b, a);

    // General: k = (255 - a) * D.alpha >> 8, A = a + k, and each channel
    // (a * S + k * D) through A's reciprocal and rounding term.
    const __m128i k = _mm_srli_epi16(_mm_mullo_epi16(_mm_sub_epi16(full, a), d.a), 8);
    const __m128i sum = _mm_add_epi16(a, k);
    alignas(16) UInt16 index[8];
    _mm_store_si128(reinterpret_cast<__m128i*>(index), sum);
    auto entries = [&](int i) {
        return _mm_unpacklo_epi64(
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kReciprocalHalves.e[index[i]])),
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kReciprocalHalves.e[index[i + 1]])));
    };
    const Channels8 t = Transpose(entries(0), entries(2), entries(4), entries(6));
    Channels8 out = {sum, DivideBySum(_mm_add_epi16(sr, _mm_mullo_epi16(k, d.r)), t),
                     DivideBySum(_mm_add_epi16(sg, _mm_mullo_epi16(k, d.g)), t),
                     DivideBySum(_mm_add_epi16(sb, _mm_mullo_epi16(k, d.b)), t)};

    const __m128i noCover = _mm_cmpeq_epi16(a, zero), fullCover = _mm_cmpeq_epi16(a, full);
    const __m128i clear = _mm_cmpeq_epi16(d.a, zero), opaque = _mm_cmpeq_epi16(d.a, full);
    const __m128i other =
        _mm_or_si128(_mm_or_si128(noCover, fullCover), _mm_or_si128(clear, opaque));
    if (_mm_movemask_epi8(other) != 0) {
        // Opaque: (d * (256 - a) + s * a) >> 8 is d + ((s - d) * a >> 8).
        const __m128i inv = _mm_sub_epi16(_mm_set1_epi16(256), a);
        auto blend = [&](__m128i dc, __m128i sa) {
            return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(dc, inv), sa), 8);
        };
        out.a = Select(opaque, full, out.a);
        out.r = Select(opaque, blend(d.r, sr), out.r);
        out.g = Select(opaque, blend(d.g, sg), out.g);
        out.b = Select(opaque, blend(d.b, sb), out.b);
        // A clear destination takes the source at the coverage, full
        // coverage the source whole, none leaves the destination.
        out.a = Select(clear, a, out.a);
        const __m128i source = _mm_or_si128(clear, fullCover);
        out.r = Select(source, s.r, out.r);
        out.g = Select(source, s.g, out.g);
        out.b = Select(source, s.b, out.b);
        out.a = Select(fullCover, s.a, out.a);
        out = {Select(noCover, d.a, out.a), Select(noCover, d.r, out.r),
               Select(noCover, d.g, out.g), Select(noCover, d.b, out.b)};
    }
    StoreEight(dst, out);
}
#else
inline void FromPlanes(const Planes& p, __m128i& p01, __m128i& p23) {
    const __m128i ag = _mm_unpacklo_epi16(p.ar, p.gb);
    const __m128i rb = _mm_unpackhi_epi16(p.ar, p.gb);
    p01 = _mm_unpacklo_epi16(ag, rb);
    p23 = _mm_unpackhi_epi16(ag, rb);
}

inline Planes Select(__m128i m, const Planes& x, const Planes& y) {
    return {Select(m, x.ar, y.ar), Select(m, x.gb, y.gb)};
}

// The alpha lanes of the first plane.
inline __m128i LowHalf() {
    return _mm_set_epi32(0, 0, -1, -1);
}

// Zero coverage keeps the destination, full coverage takes the source, a
// transparent destination takes the source at the coverage, an opaque one
// the blend; the general case is given.
inline Planes SelectRule(const Planes& d, const Planes& s, __m128i a, const Planes& opaque,
                         const Planes& general) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(short(kFull));
    const __m128i dAlpha = _mm_unpacklo_epi64(d.ar, d.ar);
    const Planes transparent = {Select(LowHalf(), a, s.ar), s.gb};
    Planes out = Select(_mm_cmpeq_epi16(dAlpha, full), opaque, general);
    out = Select(_mm_cmpeq_epi16(dAlpha, zero), transparent, out);
    out = Select(_mm_cmpeq_epi16(a, full), s, out);
    return Select(_mm_cmpeq_epi16(a, zero), d, out);
}

// 32-bit products of the 16-bit lanes: lanes 0..3, then 4..7.
struct Products {
    __m128i lo, hi;
};

inline Products Mul(__m128i x, __m128i y) {
    const __m128i l = _mm_mullo_epi16(x, y), h = _mm_mulhi_epu16(x, y);
    return {_mm_unpacklo_epi16(l, h), _mm_unpackhi_epi16(l, h)};
}

// Values 0..0x8000 into 16-bit lanes (the signed pack would cut 0x8000).
inline __m128i Pack(__m128i x, __m128i y) {
    const __m128i bias = _mm_set1_epi32(0x8000);
    return _mm_add_epi16(_mm_packs_epi32(_mm_sub_epi32(x, bias), _mm_sub_epi32(y, bias)),
                         _mm_set1_epi16(short(0x8000)));
}

// n / A for the four lanes. n <= A * 0x8000 < 2^30 and A < 2^15: the double
// quotient through the reciprocal is off by under 2^-36, and a true
// quotient is either whole or at least 1/A >= 2^-15 from the next whole
// number, so adding 2^-17 and truncating gives the integer quotient.
inline __m128i Divide(__m128i n, __m128d recipLo, __m128d recipHi) {
    const __m128d bias = _mm_set1_pd(1.0 / 131072.0);
    const __m128i lo = _mm_cvttpd_epi32(_mm_add_pd(_mm_mul_pd(_mm_cvtepi32_pd(n), recipLo), bias));
    const __m128i hi = _mm_cvttpd_epi32(_mm_add_pd(
        _mm_mul_pd(_mm_cvtepi32_pd(_mm_shuffle_epi32(n, _MM_SHUFFLE(3, 2, 3, 2))), recipHi), bias));
    return _mm_unpacklo_epi64(lo, hi);
}

// CompositePixelWithOpacity on four pixels whose channels are all within
// 0..0x8000; coverage already cut to 0x8000.
inline void OverFour(EnginePixel* dst, const EnginePixel* src, const UInt16* coverage) {
    const __m128i zero = _mm_setzero_si128();
    __m128i* dp = reinterpret_cast<__m128i*>(dst);
    const __m128i* sp = reinterpret_cast<const __m128i*>(src);
    const Planes d = ToPlanes(_mm_loadu_si128(dp), _mm_loadu_si128(dp + 1));
    const Planes s = ToPlanes(_mm_loadu_si128(sp), _mm_loadu_si128(sp + 1));
    const __m128i a =
        _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(coverage)),
                           _mm_loadl_epi64(reinterpret_cast<const __m128i*>(coverage)));
    const __m128i inv = _mm_sub_epi16(_mm_set1_epi16(short(0x8000)), a);
    const Products invAr = Mul(inv, d.ar), invGb = Mul(inv, d.gb);
    const Products saAr = Mul(a, s.ar), saGb = Mul(a, s.gb);

    // Opaque: (d * (0x8000 - a) + s * a) >> 15.
    auto blend = [](__m128i x, __m128i y) { return _mm_srli_epi32(_mm_add_epi32(x, y), 15); };
    const Planes opaque = {Pack(_mm_set1_epi32(0x8000), blend(invAr.hi, saAr.hi)),
                           Pack(blend(invGb.lo, saGb.lo), blend(invGb.hi, saGb.hi))};

    // General: k = (0x8000 - a) * D.alpha >> 15, A = a + k, each channel
    // (a * S + k * D) / A. Lanes of the other rules may hold anything.
    const __m128i k32 = _mm_srli_epi32(invAr.lo, 15);
    const __m128i k = _mm_packs_epi32(k32, k32);
    const __m128i sum = _mm_add_epi32(_mm_unpacklo_epi16(a, zero), k32);
    const __m128i one = _mm_set1_epi32(1);
    const __m128i divisor = _mm_or_si128(sum, _mm_and_si128(_mm_cmpeq_epi32(sum, zero), one));
    const __m128d unit = _mm_set1_pd(1.0);
    const __m128d recipLo = _mm_div_pd(unit, _mm_cvtepi32_pd(divisor));
    const __m128d recipHi =
        _mm_div_pd(unit, _mm_cvtepi32_pd(_mm_shuffle_epi32(divisor, _MM_SHUFFLE(3, 2, 3, 2))));
    const Products kAr = Mul(k, d.ar), kGb = Mul(k, d.gb);
    const __m128i red = Divide(_mm_add_epi32(saAr.hi, kAr.hi), recipLo, recipHi);
    const __m128i green = Divide(_mm_add_epi32(saGb.lo, kGb.lo), recipLo, recipHi);
    const __m128i blue = Divide(_mm_add_epi32(saGb.hi, kGb.hi), recipLo, recipHi);
    const Planes general = {Pack(sum, red), Pack(green, blue)};

    __m128i p01, p23;
    FromPlanes(SelectRule(d, s, a, opaque, general), p01, p23);
    _mm_storeu_si128(dp, p01);
    _mm_storeu_si128(dp + 1, p23);
}

// Any channel of the four pixels above full scale: those go the scalar way,
// whose 32-bit sums may wrap.
inline bool InRange(const EnginePixel* p) {
    const __m128i full = _mm_set1_epi16(short(0x8000));
    const __m128i* v = reinterpret_cast<const __m128i*>(p);
    const __m128i over = _mm_or_si128(_mm_subs_epu16(_mm_loadu_si128(v), full),
                                      _mm_subs_epu16(_mm_loadu_si128(v + 1), full));
    return _mm_movemask_epi8(_mm_cmpeq_epi16(over, _mm_setzero_si128())) == 0xFFFF;
}
#endif
#endif

// A destination row that overlaps its source row elsewhere than pixel for
// pixel reads pixels already written: only one at a time gives that.
inline bool Overlaps(const EnginePixel* d, const EnginePixel* s, SInt32 width) {
    const auto di = reinterpret_cast<std::uintptr_t>(d), si = reinterpret_cast<std::uintptr_t>(s);
    const std::uintptr_t bytes = std::uintptr_t(width) * sizeof(EnginePixel);
    return di != si && si < di + bytes && di < si + bytes;
}

#if defined(__SSE2__)
#if ZKT_IS_16BIT
constexpr SInt32 kGroup = 4;
inline void OverGroup(EnginePixel* d, const EnginePixel* s, const UInt16* coverage) {
    OverFour(d, s, coverage);
}
#else
constexpr SInt32 kGroup = 8;
inline void OverGroup(EnginePixel* d, const EnginePixel* s, const UInt16* coverage) {
    OverEight(d, s, coverage);
}
#endif
#endif

// d[x] over by coverage(x) for the row, several pixels at a time where the
// rules allow.
template <class Coverage>
void OverRow(EnginePixel* d, const EnginePixel* s, SInt32 width, Coverage coverage) {
    SInt32 x = 0;
#if defined(__SSE2__)
    if (!Overlaps(d, s, width)) {
        for (; x + kGroup <= width; x += kGroup) {
            alignas(16) UInt16 cut[kGroup];
            UInt32 any = 0;
            for (SInt32 i = 0; i < kGroup; ++i) {
                const UInt32 c = coverage(x + i);
                any |= c;
                cut[i] = UInt16(std::min(c, UInt32(kFull)));
            }
            if (any == 0)
                continue;
#if ZKT_IS_16BIT
            if (!InRange(d + x) || !InRange(s + x)) {
                for (SInt32 i = x; i < x + kGroup; ++i)
                    CompositePixelWithOpacity(d + i, s + i, coverage(i));
                continue;
            }
#endif
            OverGroup(d + x, s + x, cut);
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
        OverRow(d, s, width, [&](SInt32 x) { return coverage(s[x], m ? m[x].alpha : 0); });
    }
}

// Each pixel over dst by its own alpha (the usual composite). Over opaque
// destinations a shorter blend: there d + ((s - d) * a >> 8) equals
// (d * (256 - a) + s * a) >> 8, and with 255 counted as 256 that also
// copies an opaque source and leaves a transparent one (the 16-bit build's
// full 0x8000 needs no such step).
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
        const bool overlaps = Overlaps(d, s, width);
        auto overOpaque = [&](SInt32 i, __m128i dv) {
            const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
            auto blend = [&](__m128i s16, __m128i d16) {
                __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s16, 0), 0);
                a = _mm_sub_epi16(a, _mm_cmpeq_epi16(a, k255));
                const __m128i inv = _mm_sub_epi16(k256, a);
                return _mm_srli_epi16(
                    _mm_add_epi16(_mm_mullo_epi16(d16, inv), _mm_mullo_epi16(s16, a)), 8);
            };
            const __m128i lo = blend(_mm_unpacklo_epi8(sv, zero), _mm_unpacklo_epi8(dv, zero));
            const __m128i hi = blend(_mm_unpackhi_epi8(sv, zero), _mm_unpackhi_epi8(dv, zero));
            const __m128i out = _mm_or_si128(_mm_packus_epi16(lo, hi), alphaMask);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), out);
        };
        for (; !overlaps && x + 8 <= width; x += 8) {
            const __m128i d0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
            const __m128i d1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x + 4));
            const __m128i opaque =
                _mm_and_si128(_mm_cmpeq_epi32(_mm_and_si128(d0, alphaMask), alphaMask),
                              _mm_cmpeq_epi32(_mm_and_si128(d1, alphaMask), alphaMask));
            if (_mm_movemask_epi8(opaque) == 0xFFFF) {
                overOpaque(x, d0);
                overOpaque(x + 4, d1);
                continue;
            }
            OverEight(d + x, s + x, nullptr);
        }
#elif defined(__SSE2__)
        // Over opaque destinations two pixels at a time: d * (0x8000 - a) +
        // s * a needs 31 bits, formed from the low and high halves of the
        // 16-bit products.
        const __m128i full = _mm_set1_epi16(short(0x8000));
        const __m128i alphaLanes = _mm_set_epi16(0, 0, 0, -1, 0, 0, 0, -1);
        const __m128i bias = _mm_set1_epi32(0x8000);
        auto allOpaque = [&](__m128i dv) {
            const __m128i opaque = _mm_and_si128(_mm_cmpeq_epi16(dv, full), alphaLanes);
            return _mm_movemask_epi8(_mm_cmpeq_epi16(opaque, alphaLanes)) == 0xFFFF;
        };
        auto overOpaque = [&](EnginePixel* dp, const EnginePixel* sp, __m128i dv) {
            const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sp));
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
            __m128i out = _mm_add_epi16(_mm_packs_epi32(lo, hi), full);
            out = _mm_or_si128(_mm_andnot_si128(alphaLanes, out), _mm_and_si128(alphaLanes, dv));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dp), out);
        };
        const bool overlaps = Overlaps(d, s, width);
        for (; !overlaps && x + 4 <= width; x += 4) {
            const __m128i d01 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
            const __m128i d23 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x + 2));
            // The opaque blend holds for any source alpha up to 0x8000 and
            // any channels, as the scalar rule does.
            const bool sourceAlphaInRange = s[x].alpha <= 0x8000 && s[x + 1].alpha <= 0x8000 &&
                                            s[x + 2].alpha <= 0x8000 && s[x + 3].alpha <= 0x8000;
            if (sourceAlphaInRange && allOpaque(d01) && allOpaque(d23)) {
                overOpaque(d + x, s + x, d01);
                overOpaque(d + x + 2, s + x + 2, d23);
                continue;
            }
            if (!InRange(d + x) || !InRange(s + x)) {
                for (SInt32 i = x; i < x + 4; ++i)
                    CompositePixelWithOpacity(d + i, s + i, s[i].alpha);
                continue;
            }
            alignas(8)
                const UInt16 cut[4] = {s[x].alpha, s[x + 1].alpha, s[x + 2].alpha, s[x + 3].alpha};
            OverFour(d + x, s + x, cut);
        }
#endif
        for (; x < width; ++x)
            CompositePixelWithOpacity(d + x, s + x, s[x].alpha);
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
