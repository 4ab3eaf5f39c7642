// The fixed-point pass of ChannelTriangleBlur.cpp on eight rows at once
// with AVX-512 (F, DQ, VL; the caller checks): the rows are interleaved so
// that each step of the running sums is one vector step, and the eight
// outputs of a column land together in the destination row it fills. Each
// value must be what the row-at-a-time form gives.
#pragma once

#include "ChannelTriangleBlurAvx2.h"
#include "ZktConfig.h"
#include "zktport/MacTypes.h"

#include <cstdint>

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>

// Clang reads the target as a function attribute on each function.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f,avx512dq,avx512vl,avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512f,avx512dq,avx512vl,avx2")
#endif
// GCC 12's own intrinsics start some results from undefined registers and
// then warn about them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

ZKT_BEGIN_NAMESPACE

namespace avx512 {

// (p q + 2^29) >> 30 in each lane.
inline __m512i Mul30(__m512i p, __m512i q) {
    return _mm512_srai_epi64(
        _mm512_add_epi64(_mm512_mullo_epi64(p, q), _mm512_set1_epi64(int64_t(1) << 29)), 30);
}

// The same where both factors lie within 32 bits (signed): one multiply
// of the low halves instead of the full 64-bit one, the same product.
inline __m512i Mul30Narrow(__m512i p, __m512i q) {
    return _mm512_srai_epi64(
        _mm512_add_epi64(_mm512_mul_epi32(p, q), _mm512_set1_epi64(int64_t(1) << 29)), 30);
}

// The eight rows extended into ext as avx2::ExtendEight does, then the
// eight values of every column x at out + x * outStride. fFixed must lie
// in 0 .. 2^30.
inline void IntegerRowsEight(const SInt32* const* rows, SInt32 width, SInt32 n, int64_t fFixed,
                             int64_t invD, SInt32 lo, SInt32 hi, SInt32* ext, SInt32* out,
                             size_t outStride) {
    avx2::ExtendEight(rows, width, n, ext);
    const SInt32 lead = 2 * n + 1;
    const SInt32* e = ext + 8 * lead;
    auto at = [e](SInt32 i) {
        return _mm512_cvtepi32_epi64(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(e + 8 * i)));
    };
    const __m512i f = _mm512_set1_epi64(fFixed), inverse = _mm512_set1_epi64(invD);
    const __m512i s0 = at(0);
    const __m512i f0 = Mul30(s0, f);
    __m512i right = _mm512_mullo_epi64(s0, _mm512_set1_epi64(n + 1));
    __m512i left = _mm512_mullo_epi64(s0, _mm512_set1_epi64(n));
    __m512i t =
        _mm512_sub_epi64(_mm512_mullo_epi64(s0, _mm512_set1_epi64(int64_t(n + 1) * (n + 1))),
                         _mm512_mullo_epi64(f0, _mm512_set1_epi64(2 * n + 1)));
    // The product of a leaving value is made again rather than kept: it is
    // the same function of the same value.
    auto step = [&](SInt32 i) {
        const __m512i a = at(i + n), b = at(i - 1), c = at(i - n - 1);
        right = _mm512_add_epi64(right, _mm512_sub_epi64(a, b));
        t = _mm512_add_epi64(
            t, _mm512_add_epi64(_mm512_sub_epi64(right, _mm512_add_epi64(left, b)),
                                _mm512_sub_epi64(Mul30Narrow(c, f), Mul30Narrow(a, f))));
        left = _mm512_add_epi64(left, _mm512_sub_epi64(b, c));
    };
    for (SInt32 i = -n; i < 0; ++i)
        step(i);
    const __m512i low = _mm512_set1_epi64(lo), high = _mm512_set1_epi64(hi);
    for (SInt32 i = 0; i < width; ++i) {
        step(i);
        const __m512i v = _mm512_min_epi64(_mm512_max_epi64(Mul30(t, inverse), low), high);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + size_t(i) * outStride),
                            _mm512_cvtepi64_epi32(v));
    }
}

} // namespace avx512

ZKT_END_NAMESPACE

#pragma GCC diagnostic pop
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif
