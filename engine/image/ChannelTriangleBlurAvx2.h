// The fixed-point pass of ChannelTriangleBlur.cpp on eight rows at once
// with AVX2 and FMA (the caller checks): the rows are interleaved as for the
// AVX-512 kernel, one row to each 32-bit lane. The running sums are whole
// numbers, so they may wrap in 32 bits as long as every sum that reaches a
// quotient fits; each value must be what the row-at-a-time form gives.
#pragma once

#include "ProcessMapBoxAvx2.h"
#include "ZktConfig.h"
#include "zktport/MacTypes.h"

#include <cstdint>

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>

// Clang reads the target as a function attribute on each function.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,fma"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2,fma")
#endif

ZKT_BEGIN_NAMESPACE

namespace avx2 {

// Rows r0..r7 from column x on, eight values each, into eight interleaved
// columns at d (d[8 j + k] = r_k[x + j]).
inline void InterleaveEight(const SInt32* const* rows, SInt32 x, SInt32* d) {
    __m256i r[8];
    for (int k = 0; k < 8; ++k)
        r[k] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[k] + x));
    const __m256i a0 = _mm256_unpacklo_epi32(r[0], r[1]), a1 = _mm256_unpackhi_epi32(r[0], r[1]);
    const __m256i a2 = _mm256_unpacklo_epi32(r[2], r[3]), a3 = _mm256_unpackhi_epi32(r[2], r[3]);
    const __m256i a4 = _mm256_unpacklo_epi32(r[4], r[5]), a5 = _mm256_unpackhi_epi32(r[4], r[5]);
    const __m256i a6 = _mm256_unpacklo_epi32(r[6], r[7]), a7 = _mm256_unpackhi_epi32(r[6], r[7]);
    const __m256i b0 = _mm256_unpacklo_epi64(a0, a2), b1 = _mm256_unpackhi_epi64(a0, a2);
    const __m256i b2 = _mm256_unpacklo_epi64(a1, a3), b3 = _mm256_unpackhi_epi64(a1, a3);
    const __m256i b4 = _mm256_unpacklo_epi64(a4, a6), b5 = _mm256_unpackhi_epi64(a4, a6);
    const __m256i b6 = _mm256_unpacklo_epi64(a5, a7), b7 = _mm256_unpackhi_epi64(a5, a7);
    const __m256i c[8] = {
        _mm256_permute2x128_si256(b0, b4, 0x20), _mm256_permute2x128_si256(b1, b5, 0x20),
        _mm256_permute2x128_si256(b2, b6, 0x20), _mm256_permute2x128_si256(b3, b7, 0x20),
        _mm256_permute2x128_si256(b0, b4, 0x31), _mm256_permute2x128_si256(b1, b5, 0x31),
        _mm256_permute2x128_si256(b2, b6, 0x31), _mm256_permute2x128_si256(b3, b7, 0x31)};
    for (int j = 0; j < 8; ++j)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 8 * j), c[j]);
}

// The eight rows extended by their edge values into ext, which holds
// (width + 3 n + 1) interleaved columns: column i - (2 n + 1) of the rows
// is at ext + 8 i.
inline void ExtendEight(const SInt32* const* rows, SInt32 width, SInt32 n, SInt32* ext) {
    const SInt32 lead = 2 * n + 1;
    const SInt32 columns = width + 3 * n + 1;
    const __m256i first = _mm256_setr_epi32(rows[0][0], rows[1][0], rows[2][0], rows[3][0],
                                            rows[4][0], rows[5][0], rows[6][0], rows[7][0]);
    const SInt32 w1 = width - 1;
    const __m256i last = _mm256_setr_epi32(rows[0][w1], rows[1][w1], rows[2][w1], rows[3][w1],
                                           rows[4][w1], rows[5][w1], rows[6][w1], rows[7][w1]);
    for (SInt32 i = 0; i < lead; ++i)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(ext + 8 * i), first);
    SInt32 x = 0;
    for (; x + 8 <= width; x += 8)
        InterleaveEight(rows, x, ext + 8 * (lead + x));
    for (; x < width; ++x)
        for (int k = 0; k < 8; ++k)
            ext[8 * (lead + x) + k] = rows[k][x];
    for (SInt32 i = lead + width; i < columns; ++i)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(ext + 8 * i), last);
}

// (p q + 2^29) >> 30 in each 32-bit lane, through the 64-bit products of
// the even and the odd lanes; the quotient must fit in 32 bits (its low 32
// bits are all that is kept).
inline __m256i Mul30(__m256i p, __m256i q) {
    const __m256i half = _mm256_set1_epi64x(int64_t(1) << 29);
    const __m256i even = _mm256_srli_epi64(_mm256_add_epi64(_mm256_mul_epi32(p, q), half), 30);
    const __m256i odd =
        _mm256_slli_epi64(_mm256_add_epi64(_mm256_mul_epi32(_mm256_srli_epi64(p, 32), q), half), 2);
    return _mm256_blend_epi32(even, odd, 0xAA);
}

// Whether the lanes hold every sum of rows whose values lie within
// magnitude: a triangle sum less its fraction terms is at most
// ((n + 1)^2 + 2 n + 1) magnitude.
inline bool FitsLanes(UInt32 magnitude, SInt32 n) {
    const int64_t reach = int64_t(n + 2) * int64_t(n + 2);
    return reach * int64_t(magnitude) < (int64_t(1) << 31);
}

// Whether the constants fit the lanes: fFixed within 0 .. 2^30, invD
// within 32 bits.
inline bool TakesConstants(int64_t fFixed, int64_t invD) {
    return fFixed >= 0 && fFixed <= (int64_t(1) << 30) && invD > 0 && invD < (int64_t(1) << 31);
}

template <bool kFraction>
inline void IntegerRowsEightBody(const SInt32* e, SInt32* ef, SInt32 width, SInt32 n,
                                 int64_t fFixed, int64_t invD, SInt32 lo, SInt32 hi, SInt32* out,
                                 size_t outStride) {
    auto at = [e](SInt32 i) {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(e + 8 * i));
    };
    const __m256i f = _mm256_set1_epi32(SInt32(fFixed)), inverse = _mm256_set1_epi32(SInt32(invD));
    const __m256i s0 = at(0);
    const __m256i f0 = kFraction ? Mul30(s0, f) : _mm256_setzero_si256();
    // Wrapped products: only their values modulo 2^32 count.
    const UInt32 m = UInt32(n) + 1u;
    __m256i right = _mm256_mullo_epi32(s0, _mm256_set1_epi32(SInt32(m)));
    __m256i left = _mm256_mullo_epi32(s0, _mm256_set1_epi32(n));
    __m256i t = _mm256_sub_epi32(_mm256_mullo_epi32(s0, _mm256_set1_epi32(SInt32(m * m))),
                                 _mm256_mullo_epi32(f0, _mm256_set1_epi32(SInt32(2u * m - 1u))));
    if (kFraction)
        for (SInt32 i = -(2 * n + 1); i < 0; ++i)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(ef + 8 * i), f0);
    // The product of an entering value is kept until it leaves.
    auto step = [&](SInt32 i) {
        const __m256i a = at(i + n), b = at(i - 1), c = at(i - n - 1);
        right = _mm256_add_epi32(right, _mm256_sub_epi32(a, b));
        __m256i change = _mm256_sub_epi32(right, _mm256_add_epi32(left, b));
        if (kFraction) {
            const __m256i fa = Mul30(a, f);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(ef + 8 * (i + n)), fa);
            const __m256i fc =
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ef + 8 * (i - n - 1)));
            change = _mm256_add_epi32(change, _mm256_sub_epi32(fc, fa));
        }
        t = _mm256_add_epi32(t, change);
        left = _mm256_add_epi32(left, _mm256_sub_epi32(b, c));
    };
    for (SInt32 i = -n; i < 0; ++i)
        step(i);
    const __m256i low = _mm256_set1_epi32(lo), high = _mm256_set1_epi32(hi);
    for (SInt32 i = 0; i < width; ++i) {
        step(i);
        const __m256i v = _mm256_min_epi32(_mm256_max_epi32(Mul30(t, inverse), low), high);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + size_t(i) * outStride), v);
    }
}

// The eight rows extended into ext as ExtendEight does; ef holds as many
// columns, for the kept products. Then the eight
// values of every column x at out + x * outStride. Gives false, having
// written no output, where the rows' values are too large for the lanes
// (TakesConstants must hold).
inline bool IntegerRowsEight(const SInt32* const* rows, SInt32 width, SInt32 n, int64_t fFixed,
                             int64_t invD, SInt32 lo, SInt32 hi, SInt32* ext, SInt32* ef,
                             SInt32* out, size_t outStride) {
    UInt32 magnitude = 0;
    for (int k = 0; k < 8; ++k) {
        const UInt32 m = boxfilter::avx2::Magnitude(rows[k], width);
        magnitude = m > magnitude ? m : magnitude;
    }
    if (!FitsLanes(magnitude, n))
        return false;
    ExtendEight(rows, width, n, ext);
    const SInt32 lead = 2 * n + 1;
    const SInt32* e = ext + 8 * lead;
    SInt32* f = ef + 8 * lead;
    if (fFixed != 0)
        IntegerRowsEightBody<true>(e, f, width, n, fFixed, invD, lo, hi, out, outStride);
    else
        IntegerRowsEightBody<false>(e, f, width, n, fFixed, invD, lo, hi, out, outStride);
    return true;
}

} // namespace avx2

ZKT_END_NAMESPACE

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif
