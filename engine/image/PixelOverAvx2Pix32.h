// The 8-bit build's over of sixteen pixels with AVX2, for processors that
// have it (the caller checks): OverGroup of PixelOverSse2Pix32.h on two
// groups of eight at once, one in each 128-bit half, so every step is the
// SSE2 step lane by lane. It must give what CompositePixelWithOpacity gives
// pixel by pixel.
#pragma once

#include "PixelOverSse2.h"

#if defined(__GNUC__) && defined(__x86_64__) && !ZKT_IS_16BIT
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

constexpr SInt32 kOverGroup = 16;

struct Channels16 {
    __m256i a, r, g, b;
};

inline __m256i Halves(const Pix32* low, const Pix32* high) {
    return _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(low))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(high)), 1);
}

inline Channels16 Transpose(__m256i p01, __m256i p23, __m256i p45, __m256i p67) {
    auto planes = [](__m256i x, __m256i y, __m256i& ar, __m256i& gb) {
        const __m256i t0 = _mm256_unpacklo_epi16(x, y), t1 = _mm256_unpackhi_epi16(x, y);
        ar = _mm256_unpacklo_epi16(t0, t1);
        gb = _mm256_unpackhi_epi16(t0, t1);
    };
    __m256i loAr, loGb, hiAr, hiGb;
    planes(p01, p23, loAr, loGb);
    planes(p45, p67, hiAr, hiGb);
    return {_mm256_unpacklo_epi64(loAr, hiAr), _mm256_unpackhi_epi64(loAr, hiAr),
            _mm256_unpacklo_epi64(loGb, hiGb), _mm256_unpackhi_epi64(loGb, hiGb)};
}

// Pixels 0..7 in the low halves, 8..15 in the high ones.
inline Channels16 LoadSixteen(const Pix32* p) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i v0 = Halves(p, p + 8), v1 = Halves(p + 4, p + 12);
    return Transpose(_mm256_unpacklo_epi8(v0, zero), _mm256_unpackhi_epi8(v0, zero),
                     _mm256_unpacklo_epi8(v1, zero), _mm256_unpackhi_epi8(v1, zero));
}

inline void StoreSixteen(Pix32* p, const Channels16& c) {
    const __m256i ar0 = _mm256_unpacklo_epi16(c.a, c.r), ar1 = _mm256_unpackhi_epi16(c.a, c.r);
    const __m256i gb0 = _mm256_unpacklo_epi16(c.g, c.b), gb1 = _mm256_unpackhi_epi16(c.g, c.b);
    const __m256i first =
        _mm256_packus_epi16(_mm256_unpacklo_epi32(ar0, gb0), _mm256_unpackhi_epi32(ar0, gb0));
    const __m256i second =
        _mm256_packus_epi16(_mm256_unpacklo_epi32(ar1, gb1), _mm256_unpackhi_epi32(ar1, gb1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm256_castsi256_si128(first));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 4), _mm256_castsi256_si128(second));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 8), _mm256_extracti128_si256(first, 1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 12), _mm256_extracti128_si256(second, 1));
}

inline __m256i Select(__m256i m, __m256i x, __m256i y) {
    return _mm256_blendv_epi8(y, x, m);
}

// sse2::DivideBySum lane by lane.
inline __m256i DivideBySum(__m256i n, const Channels16& t) {
    const __m256i sign = _mm256_set1_epi16(short(0x8000));
    const __m256i low = _mm256_mullo_epi16(n, t.a);
    const __m256i lowSum = _mm256_add_epi16(low, t.g);
    const __m256i carry =
        _mm256_cmpgt_epi16(_mm256_xor_si256(low, sign), _mm256_xor_si256(lowSum, sign));
    const __m256i high = _mm256_add_epi16(
        _mm256_add_epi16(_mm256_mulhi_epu16(n, t.a), _mm256_mullo_epi16(n, t.r)), t.b);
    return _mm256_srli_epi16(_mm256_sub_epi16(high, carry), 7);
}

// The entries of sse2::kReciprocalHalves for sixteen sums of 1..255,
// computed: floor(2^23 / A) from a single division, one lower where it
// rounded up, and the rounding term, below 2^16, so its high half is 0.
// (A sum of 0 comes only with no coverage, whose lanes are replaced.)
inline Channels16 Reciprocals(__m256i sum) {
    const __m256i zero = _mm256_setzero_si256(), top = _mm256_set1_epi32(1 << 23);
    auto quotient = [&](__m256i a) {
        __m256i q =
            _mm256_cvttps_epi32(_mm256_div_ps(_mm256_set1_ps(8388608.0f), _mm256_cvtepi32_ps(a)));
        const __m256i over = _mm256_cmpgt_epi32(_mm256_mullo_epi32(q, a), top);
        q = _mm256_add_epi32(q, over);
        return q;
    };
    auto rest = [&](__m256i a, __m256i q) {
        return _mm256_mullo_epi32(_mm256_sub_epi32(top, _mm256_mullo_epi32(q, a)),
                                  _mm256_set1_epi32(255));
    };
    const __m256i lo = _mm256_unpacklo_epi16(sum, zero), hi = _mm256_unpackhi_epi16(sum, zero);
    const __m256i qLo = quotient(lo), qHi = quotient(hi);
    const __m256i low16 = _mm256_set1_epi32(0xFFFF);
    return {_mm256_packus_epi32(_mm256_and_si256(qLo, low16), _mm256_and_si256(qHi, low16)),
            _mm256_packus_epi32(_mm256_srli_epi32(qLo, 16), _mm256_srli_epi32(qHi, 16)),
            _mm256_packus_epi32(rest(lo, qLo), rest(hi, qHi)), zero};
}

// CompositePixelWithOpacity on sixteen pixels; coverage already cut to 255,
// or, when null, each source pixel's own alpha.
inline void OverGroup(Pix32* dst, const Pix32* src, const UInt16* coverage) {
    const Channels16 d = LoadSixteen(dst), s = LoadSixteen(src);
    const __m256i a =
        coverage != nullptr ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(coverage)) : s.a;
    const __m256i zero = _mm256_setzero_si256(), full = _mm256_set1_epi16(255);
    const __m256i sr = _mm256_mullo_epi16(s.r, a), sg = _mm256_mullo_epi16(s.g, a),
                  sb = _mm256_mullo_epi16(s.b, a);

    const __m256i k = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_sub_epi16(full, a), d.a), 8);
    const __m256i sum = _mm256_add_epi16(a, k);
    const Channels16 t = Reciprocals(sum);
    Channels16 out = {sum, DivideBySum(_mm256_add_epi16(sr, _mm256_mullo_epi16(k, d.r)), t),
                      DivideBySum(_mm256_add_epi16(sg, _mm256_mullo_epi16(k, d.g)), t),
                      DivideBySum(_mm256_add_epi16(sb, _mm256_mullo_epi16(k, d.b)), t)};

    const __m256i noCover = _mm256_cmpeq_epi16(a, zero), fullCover = _mm256_cmpeq_epi16(a, full);
    const __m256i clear = _mm256_cmpeq_epi16(d.a, zero), opaque = _mm256_cmpeq_epi16(d.a, full);
    const __m256i other =
        _mm256_or_si256(_mm256_or_si256(noCover, fullCover), _mm256_or_si256(clear, opaque));
    if (_mm256_movemask_epi8(other) != 0) {
        const __m256i inv = _mm256_sub_epi16(_mm256_set1_epi16(256), a);
        auto blend = [&](__m256i dc, __m256i sa) {
            return _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(dc, inv), sa), 8);
        };
        out.a = Select(opaque, full, out.a);
        out.r = Select(opaque, blend(d.r, sr), out.r);
        out.g = Select(opaque, blend(d.g, sg), out.g);
        out.b = Select(opaque, blend(d.b, sb), out.b);
        out.a = Select(clear, a, out.a);
        const __m256i source = _mm256_or_si256(clear, fullCover);
        out.r = Select(source, s.r, out.r);
        out.g = Select(source, s.g, out.g);
        out.b = Select(source, s.b, out.b);
        out.a = Select(fullCover, s.a, out.a);
        out = {Select(noCover, d.a, out.a), Select(noCover, d.r, out.r),
               Select(noCover, d.g, out.g), Select(noCover, d.b, out.b)};
    }
    StoreSixteen(dst, out);
}

} // namespace avx2

ZKT_END_NAMESPACE

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif
