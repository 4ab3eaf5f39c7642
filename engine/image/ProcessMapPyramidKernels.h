// The inner loops of the process-map pyramid steps, in 32-bit lanes. The
// 16.16 products of the binomial weights are shifts: (a + b) x 1/4 rounded
// is floor((a + b + 2) / 4), (a + b) x 1/16 is floor((a + b + 8) / 16) and
// c x 3/8 is floor((3c + 4) / 8); each is formed from the halved sum
// h = floor((a + b) / 2), which always fits 32 bits, and the terms add with
// wrap-around as the 16.16 sums do. Plain loops for the compiler to
// vectorise, built for the baseline and for AVX2 and AVX-512. The AVX2
// reduces along a row are written out: their taps are split into even and
// odd samples once instead of gathered tap by tap, and a step whose values
// all lie near 0 takes a shorter sum.
#pragma once

#include "ZktConfig.h"
#include "zktport/MacTypes.h"

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

ZKT_BEGIN_NAMESPACE

namespace pyramid {

// floor((a + b) / 2) without leaving 32 bits.
inline SInt32 HalfSum(SInt32 a, SInt32 b) {
    return (a & b) + ((a ^ b) >> 1);
}
// floor((h + 1) / 2) and floor((h + 4) / 8) of a halved sum h: the
// quarter and the sixteenth of the whole sum, rounded.
inline UInt32 Quarter(SInt32 a, SInt32 b) {
    const SInt32 h = HalfSum(a, b);
    return UInt32(h - (h >> 1));
}
inline UInt32 Sixteenth(SInt32 a, SInt32 b) {
    const SInt32 h = HalfSum(a, b);
    return UInt32((h >> 3) + ((h >> 2) & 1));
}
// floor((3c + 4) / 8) is floor((floor(3c / 2) + 2) / 4), and floor(3c / 2)
// is c + floor(c / 2): the quarter of that sum.
inline UInt32 ThreeEighths(SInt32 c) {
    return Quarter(c, c >> 1);
}

// The five-tap reduce: p2 p1 to the left of centre c, q1 q2 to its right.
inline SInt32 Reduce(SInt32 p2, SInt32 p1, SInt32 c, SInt32 q1, SInt32 q2) {
    return SInt32(Quarter(p1, q1) + Sixteenth(p2, q2) + ThreeEighths(c));
}
// The expand of an even output (centre c between p and q) and of an odd
// one (between c and q), shifted left by `shift`.
inline SInt32 ExpandEven(SInt32 p, SInt32 c, SInt32 q, int shift) {
    return SInt32((ThreeEighths(c) + Sixteenth(p, q)) << shift);
}
inline SInt32 ExpandOdd(SInt32 c, SInt32 q, int shift) {
    return SInt32(Quarter(c, q) << shift);
}

// out[k] from the same column of five rows.
inline void ReduceRows(const SInt32* __restrict p2, const SInt32* __restrict p1,
                       const SInt32* __restrict c, const SInt32* __restrict q1,
                       const SInt32* __restrict q2, SInt32* __restrict out, SInt32 n) {
    for (SInt32 k = 0; k < n; ++k)
        out[k] = Reduce(p2[k], p1[k], c[k], q1[k], q2[k]);
}

// out[k] = the reduce centred on s[2k], for k in 0 .. n-1; s[-2] .. s[2n]
// must be readable.
inline void ReduceAlong(const SInt32* __restrict s, SInt32* __restrict out, SInt32 n) {
    for (SInt32 k = 0; k < n; ++k)
        out[k] = Reduce(s[2 * k - 2], s[2 * k - 1], s[2 * k], s[2 * k + 1], s[2 * k + 2]);
}

// One step down the map: the horizontal reduces of two new source rows a
// and b (centres a[2k], b[2k], as ReduceAlong) go to ha and hb, and out[k]
// is the vertical reduce of p2, p1, c with them. Both source rows stream
// in the same pass, and the vertical taps are read while still in L1.
inline void ReduceStep(const SInt32* __restrict a, const SInt32* __restrict b,
                       const SInt32* __restrict p2, const SInt32* __restrict p1,
                       const SInt32* __restrict c, SInt32* __restrict ha, SInt32* __restrict hb,
                       SInt32* __restrict out, SInt32 n) {
    for (SInt32 k = 0; k < n; ++k) {
        const SInt32 x = Reduce(a[2 * k - 2], a[2 * k - 1], a[2 * k], a[2 * k + 1], a[2 * k + 2]);
        const SInt32 y = Reduce(b[2 * k - 2], b[2 * k - 1], b[2 * k], b[2 * k + 1], b[2 * k + 2]);
        ha[k] = x;
        hb[k] = y;
        out[k] = Reduce(p2[k], p1[k], c[k], x, y);
    }
}

// out[2k], out[2k+1] from s[k-1], s[k], s[k+1], for k in 0 .. n-1.
inline void ExpandAlong(const SInt32* __restrict s, SInt32* __restrict out, SInt32 n, int shift) {
    for (SInt32 k = 0; k < n; ++k) {
        out[2 * k] = ExpandEven(s[k - 1], s[k], s[k + 1], shift);
        out[2 * k + 1] = ExpandOdd(s[k], s[k + 1], shift);
    }
}

// A row of the vertical expand: even rows from three rows, odd from two.
inline void ExpandEvenRow(const SInt32* __restrict p, const SInt32* __restrict c,
                          const SInt32* __restrict q, SInt32* __restrict out, SInt32 n, int shift) {
    for (SInt32 k = 0; k < n; ++k)
        out[k] = ExpandEven(p[k], c[k], q[k], shift);
}
inline void ExpandOddRow(const SInt32* __restrict c, const SInt32* __restrict q,
                         SInt32* __restrict out, SInt32 n, int shift) {
    for (SInt32 k = 0; k < n; ++k)
        out[k] = ExpandOdd(c[k], q[k], shift);
}

#if defined(__GNUC__) && defined(__x86_64__)
// The same loops built for AVX2 and for AVX-512, for processors that have
// them (the caller checks).
#define ZKT_PYRAMID_TARGET_KERNELS(space, isa)                                                     \
    namespace space {                                                                              \
    __attribute__((target(isa))) inline void ReduceRows(const SInt32* p2, const SInt32* p1,        \
                                                        const SInt32* c, const SInt32* q1,         \
                                                        const SInt32* q2, SInt32* out, SInt32 n) { \
        pyramid::ReduceRows(p2, p1, c, q1, q2, out, n);                                            \
    }                                                                                              \
    __attribute__((target(isa))) inline void ExpandAlong(const SInt32* s, SInt32* out, SInt32 n,   \
                                                         int shift) {                              \
        pyramid::ExpandAlong(s, out, n, shift);                                                    \
    }                                                                                              \
    __attribute__((target(isa))) inline void ExpandEvenRow(const SInt32* p, const SInt32* c,       \
                                                           const SInt32* q, SInt32* out, SInt32 n, \
                                                           int shift) {                            \
        pyramid::ExpandEvenRow(p, c, q, out, n, shift);                                            \
    }                                                                                              \
    __attribute__((target(isa))) inline void ExpandOddRow(const SInt32* c, const SInt32* q,        \
                                                          SInt32* out, SInt32 n, int shift) {      \
        pyramid::ExpandOddRow(c, q, out, n, shift);                                                \
    }                                                                                              \
    }
ZKT_PYRAMID_TARGET_KERNELS(avx2, "avx2")
ZKT_PYRAMID_TARGET_KERNELS(avx512, "avx512f,avx512bw,avx512vl,prefer-vector-width=512")
#undef ZKT_PYRAMID_TARGET_KERNELS

namespace avx512 {
#define ZKT_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl,prefer-vector-width=512")))
ZKT_AVX512 inline void ReduceAlong(const SInt32* s, SInt32* out, SInt32 n) {
    pyramid::ReduceAlong(s, out, n);
}
ZKT_AVX512 inline void ReduceStep(const SInt32* a, const SInt32* b, const SInt32* p2,
                                  const SInt32* p1, const SInt32* c, SInt32* ha, SInt32* hb,
                                  SInt32* out, SInt32 n) {
    pyramid::ReduceStep(a, b, p2, p1, c, ha, hb, out, n);
}
#undef ZKT_AVX512
} // namespace avx512

namespace avx2 {
#define ZKT_AVX2 __attribute__((target("avx2")))
// The scalar steps on eight lanes.
ZKT_AVX2 inline __m256i HalfSum(__m256i a, __m256i b) {
    return _mm256_add_epi32(_mm256_and_si256(a, b), _mm256_srai_epi32(_mm256_xor_si256(a, b), 1));
}
ZKT_AVX2 inline __m256i Quarter(__m256i a, __m256i b) {
    const __m256i h = HalfSum(a, b);
    return _mm256_sub_epi32(h, _mm256_srai_epi32(h, 1));
}
// floor((h + 4) / 8) is floor((floor(h / 4) + 1) / 2), which cannot wrap.
ZKT_AVX2 inline __m256i Sixteenth(__m256i a, __m256i b) {
    const __m256i h = HalfSum(a, b);
    return _mm256_srai_epi32(_mm256_add_epi32(_mm256_srai_epi32(h, 2), _mm256_set1_epi32(1)), 1);
}
ZKT_AVX2 inline __m256i Reduce(__m256i p2, __m256i p1, __m256i c, __m256i q1, __m256i q2) {
    return _mm256_add_epi32(_mm256_add_epi32(Quarter(p1, q1), Sixteenth(p2, q2)),
                            Quarter(c, _mm256_srai_epi32(c, 1)));
}
// The same where every tap is within 2^28 of 0: then no sum below can
// wrap, and each rounded term is a sum shifted once.
ZKT_AVX2 inline __m256i ReduceNear(__m256i p2, __m256i p1, __m256i c, __m256i q1, __m256i q2) {
    const __m256i near =
        _mm256_srai_epi32(_mm256_add_epi32(_mm256_add_epi32(p1, q1), _mm256_set1_epi32(2)), 2);
    const __m256i far =
        _mm256_srai_epi32(_mm256_add_epi32(_mm256_add_epi32(p2, q2), _mm256_set1_epi32(8)), 4);
    const __m256i centre = _mm256_srai_epi32(
        _mm256_add_epi32(_mm256_add_epi32(c, _mm256_slli_epi32(c, 1)), _mm256_set1_epi32(4)), 3);
    return _mm256_add_epi32(_mm256_add_epi32(near, far), centre);
}
// The largest of v + 2^28 as unsigned: at most 2^29 while every v is
// within 2^28 of 0.
ZKT_AVX2 inline __m256i Reach(__m256i reach, __m256i v) {
    return _mm256_max_epu32(reach, _mm256_add_epi32(v, _mm256_set1_epi32(1 << 28)));
}
ZKT_AVX2 inline bool Near(__m256i reach) {
    const __m256i top = _mm256_set1_epi32(1 << 29);
    return _mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_max_epu32(reach, top), top)) == -1;
}
ZKT_AVX2 inline __m256i Load(const SInt32* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
// The even and the odd samples of p[0] .. p[15], in the order 0 1 4 5 2 3
// 6 7 of their halves' pairs; every split takes that order, and the
// reduce puts it right once.
ZKT_AVX2 inline __m256i Evens(__m256i lo, __m256i hi) {
    return _mm256_castps_si256(
        _mm256_shuffle_ps(_mm256_castsi256_ps(lo), _mm256_castsi256_ps(hi), 0x88));
}
ZKT_AVX2 inline __m256i Odds(__m256i lo, __m256i hi) {
    return _mm256_castps_si256(
        _mm256_shuffle_ps(_mm256_castsi256_ps(lo), _mm256_castsi256_ps(hi), 0xDD));
}
// The eight reduces centred on s[0], s[2] .. s[14]; reads s[-2] .. s[17].
// kNear takes the shorter reduce; reach then gathers the taps' extent
// (those up to s[13]; the caller answers for the rest).
template <bool kNear> ZKT_AVX2 inline __m256i Along(const SInt32* s, __m256i& reach) {
    const __m256i l0 = Load(s - 2), l1 = Load(s + 6), c0 = Load(s), c1 = Load(s + 8);
    const __m256i q2 = Evens(Load(s + 2), Load(s + 10));
    __m256i v;
    if (kNear) {
        reach = Reach(Reach(reach, l0), l1);
        v = ReduceNear(Evens(l0, l1), Odds(l0, l1), Evens(c0, c1), Odds(c0, c1), q2);
    } else {
        v = Reduce(Evens(l0, l1), Odds(l0, l1), Evens(c0, c1), Odds(c0, c1), q2);
    }
    return _mm256_permute4x64_epi64(v, 0xD8);
}
// Eight at a time while the reads stay within s[2n]; the rest as the loop.
ZKT_AVX2 inline void ReduceAlong(const SInt32* s, SInt32* out, SInt32 n) {
    SInt32 k = 0;
    __m256i unused = _mm256_setzero_si256();
    for (; k + 9 <= n; k += 8)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), Along<false>(s + 2 * k, unused));
    pyramid::ReduceAlong(s + 2 * k, out + k, n - k);
}
// ReduceStep's first `end` outputs, a multiple of eight; kNear as Along,
// with the extent of every tap returned.
template <bool kNear>
ZKT_AVX2 inline __m256i StepEights(const SInt32* a, const SInt32* b, const SInt32* p2,
                                   const SInt32* p1, const SInt32* c, SInt32* ha, SInt32* hb,
                                   SInt32* out, SInt32 end) {
    __m256i reach = _mm256_setzero_si256();
    for (SInt32 k = 0; k < end; k += 8) {
        const __m256i x = Along<kNear>(a + 2 * k, reach), y = Along<kNear>(b + 2 * k, reach);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(ha + k), x);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(hb + k), y);
        const __m256i u2 = Load(p2 + k), u1 = Load(p1 + k), u0 = Load(c + k);
        if (kNear)
            reach = Reach(Reach(Reach(reach, u2), u1), u0);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k),
                            kNear ? ReduceNear(u2, u1, u0, x, y) : Reduce(u2, u1, u0, x, y));
    }
    // The taps past the last checked ones, up to a[2 end] and b[2 end].
    if (kNear && end > 0)
        reach = Reach(Reach(reach, Load(a + 2 * end - 7)), Load(b + 2 * end - 7));
    return reach;
}
// Rows near 0, as frames' levels are, take the shorter reduce; where any
// tap is farther, those outputs are made again the long way.
ZKT_AVX2 inline void ReduceStep(const SInt32* a, const SInt32* b, const SInt32* p2,
                                const SInt32* p1, const SInt32* c, SInt32* ha, SInt32* hb,
                                SInt32* out, SInt32 n) {
    const SInt32 end = n > 0 ? (n - 1) / 8 * 8 : 0;
    if (!Near(StepEights<true>(a, b, p2, p1, c, ha, hb, out, end)))
        StepEights<false>(a, b, p2, p1, c, ha, hb, out, end);
    pyramid::ReduceStep(a + 2 * end, b + 2 * end, p2 + end, p1 + end, c + end, ha + end, hb + end,
                        out + end, n - end);
}
#undef ZKT_AVX2
} // namespace avx2
#endif

} // namespace pyramid

ZKT_END_NAMESPACE
