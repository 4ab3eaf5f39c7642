// Eight-lane forms of the lit relief render's vector helpers, for the
// kernels picked at run time on processors with AVX2 (the caller checks).
// Each lane rounds as the scalar form does: the same operations in the same
// order, square roots and quotients correctly rounded.
#pragma once

#include "ZktConfig.h"

#if defined(__GNUC__) && defined(__x86_64__)
#define ZKT_BUMP_AVX2 1
#include <immintrin.h>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

ZKT_BEGIN_NAMESPACE

namespace bumpavx2 {

// Normalised on eight vectors: a zero (or not a number) length leaves its
// vector as it is.
inline void Normalise(__m256& x, __m256& y, __m256& z) {
    const __m256 length = _mm256_sqrt_ps(
        _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(x, x), _mm256_mul_ps(y, y)), _mm256_mul_ps(z, z)));
    const __m256 positive = _mm256_cmp_ps(length, _mm256_setzero_ps(), _CMP_GT_OQ);
    x = _mm256_blendv_ps(x, _mm256_div_ps(x, length), positive);
    y = _mm256_blendv_ps(y, _mm256_div_ps(y, length), positive);
    z = _mm256_blendv_ps(z, _mm256_div_ps(z, length), positive);
}

} // namespace bumpavx2

ZKT_END_NAMESPACE

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif
