// The 16-bit build's SSE2 over kernels; included by PixelOverSse2.h.
#pragma once

#if defined(__SSE2__) && ZKT_IS_16BIT

ZKT_BEGIN_NAMESPACE

namespace sse2 {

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
    const __m128i full = _mm_set1_epi16(short(channelmath::kFull));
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

constexpr SInt32 kOverGroup = 4;

// CompositePixelWithOpacity on four pixels whose channels are all within
// 0..0x8000 (OverGroupInRange); coverage already cut to 0x8000.
inline void OverGroup(Pix64* dst, const Pix64* src, const UInt16* coverage) {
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

// No channel of the four pixels above full scale: those go the scalar way,
// whose 32-bit sums may wrap.
inline bool OverGroupInRange(const Pix64* p) {
    const __m128i full = _mm_set1_epi16(short(0x8000));
    const __m128i* v = reinterpret_cast<const __m128i*>(p);
    const __m128i over = _mm_or_si128(_mm_subs_epu16(_mm_loadu_si128(v), full),
                                      _mm_subs_epu16(_mm_loadu_si128(v + 1), full));
    return _mm_movemask_epi8(_mm_cmpeq_epi16(over, _mm_setzero_si128())) == 0xFFFF;
}

// Two pixels by their own alpha over opaque destinations dv: d * (0x8000 -
// a) + s * a needs 31 bits, formed from the low and high halves of the
// 16-bit products.
inline void OverOpaqueTwo(Pix64* dp, const Pix64* sp, __m128i dv) {
    const __m128i full = _mm_set1_epi16(short(0x8000));
    const __m128i alphaLanes = _mm_set_epi16(0, 0, 0, -1, 0, 0, 0, -1);
    const __m128i bias = _mm_set1_epi32(0x8000);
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
}

// Four pixels over by their own alpha when all four destinations are opaque
// and no source alpha is above full; false, with nothing written, else.
// The opaque blend holds for any channels, as the scalar rule does.
inline bool OverOpaqueBySourceAlpha(Pix64* d, const Pix64* s) {
    const __m128i full = _mm_set1_epi16(short(0x8000));
    const __m128i alphaLanes = _mm_set_epi16(0, 0, 0, -1, 0, 0, 0, -1);
    auto allOpaque = [&](__m128i dv) {
        const __m128i opaque = _mm_and_si128(_mm_cmpeq_epi16(dv, full), alphaLanes);
        return _mm_movemask_epi8(_mm_cmpeq_epi16(opaque, alphaLanes)) == 0xFFFF;
    };
    const __m128i d01 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
    const __m128i d23 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + 2));
    const bool sourceAlphaInRange = s[0].alpha <= 0x8000 && s[1].alpha <= 0x8000 &&
                                    s[2].alpha <= 0x8000 && s[3].alpha <= 0x8000;
    if (!(sourceAlphaInRange && allOpaque(d01) && allOpaque(d23)))
        return false;
    OverOpaqueTwo(d, s, d01);
    OverOpaqueTwo(d + 2, s + 2, d23);
    return true;
}

} // namespace sse2

ZKT_END_NAMESPACE

#endif
