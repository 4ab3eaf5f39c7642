// The inner loops of the process-map pyramid steps, in 32-bit lanes. The
// 16.16 products of the binomial weights are shifts: (a + b) x 1/4 rounded
// is floor((a + b + 2) / 4), (a + b) x 1/16 is floor((a + b + 8) / 16) and
// c x 3/8 is floor((3c + 4) / 8); each is formed from the halved sum
// h = floor((a + b) / 2), which always fits 32 bits, and the terms add with
// wrap-around as the 16.16 sums do. Plain loops for the compiler to
// vectorise, built for the baseline and for AVX2.
#pragma once

#include "ZktConfig.h"
#include "zktport/MacTypes.h"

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
    __attribute__((target(isa))) inline void ReduceAlong(const SInt32* s, SInt32* out, SInt32 n) { \
        pyramid::ReduceAlong(s, out, n);                                                           \
    }                                                                                              \
    __attribute__((target(isa))) inline void ReduceStep(const SInt32* a, const SInt32* b,          \
                                                        const SInt32* p2, const SInt32* p1,        \
                                                        const SInt32* c, SInt32* ha, SInt32* hb,   \
                                                        SInt32* out, SInt32 n) {                   \
        pyramid::ReduceStep(a, b, p2, p1, c, ha, hb, out, n);                                      \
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
#endif

} // namespace pyramid

ZKT_END_NAMESPACE
