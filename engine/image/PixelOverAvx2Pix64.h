// The 16-bit build's over of eight pixels with AVX2, for processors that
// have it (the caller checks): the SSE2 kernel's steps on both halves of
// the registers at once, each half holding four pixels as planes, and the
// divisions four doubles at a time. It must give what
// CompositePixelWithOpacity gives pixel by pixel.
#pragma once

#include "PixelOverSse2.h"

#if defined(__GNUC__) && defined(__x86_64__) && ZKT_IS_16BIT
#include <immintrin.h>

// Clang reads the target as a function attribute on each function.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

ZKT_BEGIN_NAMESPACE

namespace avx2 {

constexpr SInt32 kOverGroup = 8;

// Pixels 0..3 and 4..7 as the planes of sse2::Planes in each half: the low
// half holds pixels 0, 1, 4 and 5, the high half 2, 3, 6 and 7.
struct Planes {
    __m256i ar, gb;
};

inline Planes ToPlanes(__m256i p0, __m256i p1) {
    const __m256i t0 = _mm256_unpacklo_epi16(p0, p1);
    const __m256i t1 = _mm256_unpackhi_epi16(p0, p1);
    return {_mm256_unpacklo_epi16(t0, t1), _mm256_unpackhi_epi16(t0, t1)};
}

inline void FromPlanes(const Planes& p, __m256i& p0, __m256i& p1) {
    const __m256i ag = _mm256_unpacklo_epi16(p.ar, p.gb);
    const __m256i rb = _mm256_unpackhi_epi16(p.ar, p.gb);
    p0 = _mm256_unpacklo_epi16(ag, rb);
    p1 = _mm256_unpackhi_epi16(ag, rb);
}

inline __m256i Select(__m256i m, __m256i x, __m256i y) {
    return _mm256_blendv_epi8(y, x, m);
}

inline Planes Select(__m256i m, const Planes& x, const Planes& y) {
    return {Select(m, x.ar, y.ar), Select(m, x.gb, y.gb)};
}

// The rules as sse2::SelectRule picks them.
inline Planes SelectRule(const Planes& d, const Planes& s, __m256i a, const Planes& opaque,
                         const Planes& general) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i full = _mm256_set1_epi16(short(channelmath::kFull));
    const __m256i lowHalf = _mm256_set_epi32(0, 0, -1, -1, 0, 0, -1, -1);
    const __m256i dAlpha = _mm256_unpacklo_epi64(d.ar, d.ar);
    const Planes transparent = {Select(lowHalf, a, s.ar), s.gb};
    Planes out = Select(_mm256_cmpeq_epi16(dAlpha, full), opaque, general);
    out = Select(_mm256_cmpeq_epi16(dAlpha, zero), transparent, out);
    out = Select(_mm256_cmpeq_epi16(a, full), s, out);
    return Select(_mm256_cmpeq_epi16(a, zero), d, out);
}

struct Products {
    __m256i lo, hi;
};

inline Products Mul(__m256i x, __m256i y) {
    const __m256i l = _mm256_mullo_epi16(x, y), h = _mm256_mulhi_epu16(x, y);
    return {_mm256_unpacklo_epi16(l, h), _mm256_unpackhi_epi16(l, h)};
}

inline __m256i Pack(__m256i x, __m256i y) {
    const __m256i bias = _mm256_set1_epi32(0x8000);
    return _mm256_add_epi16(
        _mm256_packs_epi32(_mm256_sub_epi32(x, bias), _mm256_sub_epi32(y, bias)),
        _mm256_set1_epi16(short(0x8000)));
}

// Opaque: (d * (0x8000 - a) + s * a) >> 15 from the two products.
inline __m256i OpaqueBlend(__m256i x, __m256i y) {
    return _mm256_srli_epi32(_mm256_add_epi32(x, y), 15);
}

// n / A as sse2::Divide takes it, the same doubles four at a time: recipLo
// holds the reciprocals of the low half's four lanes, recipHi the high's.
inline __m256i Divide(__m256i n, __m256d recipLo, __m256d recipHi) {
    const __m256d bias = _mm256_set1_pd(1.0 / 131072.0);
    const __m128i lo = _mm256_cvttpd_epi32(
        _mm256_add_pd(_mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_castsi256_si128(n)), recipLo), bias));
    const __m128i hi = _mm256_cvttpd_epi32(_mm256_add_pd(
        _mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_extracti128_si256(n, 1)), recipHi), bias));
    return _mm256_set_m128i(hi, lo);
}

// Eight coverages as the planes order their pixels.
inline __m256i CoverageLanes(const UInt16* coverage) {
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(coverage));
    const __m256i ar =
        ToPlanes(_mm256_cvtepu16_epi64(c), _mm256_cvtepu16_epi64(_mm_unpackhi_epi64(c, c))).ar;
    return _mm256_unpacklo_epi64(ar, ar);
}

// CompositePixelWithOpacity on eight pixels whose channels are all within
// 0..0x8000; coverage already cut to 0x8000. Only pointers cross into it,
// so that callers built without AVX2 pass no vectors.
inline void OverGroup(Pix64* dst, const Pix64* src, const UInt16* coverage) {
    const __m256i zero = _mm256_setzero_si256();
    // Each half's four coverages in plane order, again in the next quarter.
    const __m256i a = CoverageLanes(coverage);
    __m256i* dp = reinterpret_cast<__m256i*>(dst);
    const __m256i* sp = reinterpret_cast<const __m256i*>(src);
    const Planes d = ToPlanes(_mm256_loadu_si256(dp), _mm256_loadu_si256(dp + 1));
    const Planes s = ToPlanes(_mm256_loadu_si256(sp), _mm256_loadu_si256(sp + 1));
    const __m256i inv = _mm256_sub_epi16(_mm256_set1_epi16(short(0x8000)), a);
    const Products invAr = Mul(inv, d.ar), invGb = Mul(inv, d.gb);
    const Products saAr = Mul(a, s.ar), saGb = Mul(a, s.gb);

    const Planes opaque = {Pack(_mm256_set1_epi32(0x8000), OpaqueBlend(invAr.hi, saAr.hi)),
                           Pack(OpaqueBlend(invGb.lo, saGb.lo), OpaqueBlend(invGb.hi, saGb.hi))};

    const __m256i k32 = _mm256_srli_epi32(invAr.lo, 15);
    const __m256i k = _mm256_packs_epi32(k32, k32);
    const __m256i sum = _mm256_add_epi32(_mm256_unpacklo_epi16(a, zero), k32);
    const __m256i one = _mm256_set1_epi32(1);
    const __m256i divisor =
        _mm256_or_si256(sum, _mm256_and_si256(_mm256_cmpeq_epi32(sum, zero), one));
    const __m256d unit = _mm256_set1_pd(1.0);
    const __m256d recipLo =
        _mm256_div_pd(unit, _mm256_cvtepi32_pd(_mm256_castsi256_si128(divisor)));
    const __m256d recipHi =
        _mm256_div_pd(unit, _mm256_cvtepi32_pd(_mm256_extracti128_si256(divisor, 1)));
    const Products kAr = Mul(k, d.ar), kGb = Mul(k, d.gb);
    const __m256i red = Divide(_mm256_add_epi32(saAr.hi, kAr.hi), recipLo, recipHi);
    const __m256i green = Divide(_mm256_add_epi32(saGb.lo, kGb.lo), recipLo, recipHi);
    const __m256i blue = Divide(_mm256_add_epi32(saGb.hi, kGb.hi), recipLo, recipHi);
    const Planes general = {Pack(sum, red), Pack(green, blue)};

    __m256i p0, p1;
    FromPlanes(SelectRule(d, s, a, opaque, general), p0, p1);
    _mm256_storeu_si256(dp, p0);
    _mm256_storeu_si256(dp + 1, p1);
}

// No channel of the eight pixels above full scale.
inline bool InRange(const Pix64* p) {
    const __m256i full = _mm256_set1_epi16(short(0x8000));
    const __m256i* v = reinterpret_cast<const __m256i*>(p);
    const __m256i over = _mm256_or_si256(_mm256_subs_epu16(_mm256_loadu_si256(v), full),
                                         _mm256_subs_epu16(_mm256_loadu_si256(v + 1), full));
    return _mm256_testz_si256(over, over) != 0;
}

} // namespace avx2

ZKT_END_NAMESPACE

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif
