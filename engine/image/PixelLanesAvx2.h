// Eight pixels as four registers of 32-bit channel lanes (alpha, red,
// green, blue) with AVX2, for the row kernels that work a channel per lane:
// their loads and stores, lane selection and the exact division of the
// 16-bit build. For processors that have AVX2 (the caller checks).
#pragma once

#include "ZktConfig.h"
#include "foundation/PixTypes.h"

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>

// Clang reads the target as a function attribute on each function.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

ZKT_BEGIN_NAMESPACE

namespace pixellanes {
namespace avx2 {

struct Channels {
    __m256i a, r, g, b;
};

#if ZKT_IS_16BIT
inline Channels Load(const EnginePixel* p) {
    const __m256i x0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i x1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 4));
    // Lanes alpha | red << 16 and green | blue << 16 of pixels 0 1 4 5 and 2 3 6 7.
    const __m256 t0 = _mm256_castsi256_ps(_mm256_permute2x128_si256(x0, x1, 0x20));
    const __m256 t1 = _mm256_castsi256_ps(_mm256_permute2x128_si256(x0, x1, 0x31));
    const __m256i ar = _mm256_castps_si256(_mm256_shuffle_ps(t0, t1, _MM_SHUFFLE(2, 0, 2, 0)));
    const __m256i gb = _mm256_castps_si256(_mm256_shuffle_ps(t0, t1, _MM_SHUFFLE(3, 1, 3, 1)));
    const __m256i low = _mm256_set1_epi32(0xFFFF);
    return {_mm256_and_si256(ar, low), _mm256_srli_epi32(ar, 16), _mm256_and_si256(gb, low),
            _mm256_srli_epi32(gb, 16)};
}

inline void Store(EnginePixel* p, const Channels& c) {
    const __m256i low = _mm256_set1_epi32(0xFFFF);
    const __m256i ar = _mm256_or_si256(_mm256_and_si256(c.a, low), _mm256_slli_epi32(c.r, 16));
    const __m256i gb = _mm256_or_si256(_mm256_and_si256(c.g, low), _mm256_slli_epi32(c.b, 16));
    const __m256i lo = _mm256_unpacklo_epi32(ar, gb); // pixels 0 1 4 5
    const __m256i hi = _mm256_unpackhi_epi32(ar, gb); // pixels 2 3 6 7
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), _mm256_permute2x128_si256(lo, hi, 0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + 4), _mm256_permute2x128_si256(lo, hi, 0x31));
}
#else
inline Channels Load(const EnginePixel* p) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i low = _mm256_set1_epi32(0xFF);
    return {_mm256_and_si256(x, low), _mm256_and_si256(_mm256_srli_epi32(x, 8), low),
            _mm256_and_si256(_mm256_srli_epi32(x, 16), low), _mm256_srli_epi32(x, 24)};
}

inline void Store(EnginePixel* p, const Channels& c) {
    const __m256i low = _mm256_set1_epi32(0xFF);
    const __m256i x =
        _mm256_or_si256(_mm256_or_si256(_mm256_and_si256(c.a, low),
                                        _mm256_slli_epi32(_mm256_and_si256(c.r, low), 8)),
                        _mm256_or_si256(_mm256_slli_epi32(_mm256_and_si256(c.g, low), 16),
                                        _mm256_slli_epi32(c.b, 24)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), x);
}
#endif

inline __m256i Select(__m256i mask, __m256i yes, __m256i no) {
    return _mm256_blendv_epi8(no, yes, mask);
}

inline Channels Select(__m256i mask, const Channels& yes, const Channels& no) {
    return {Select(mask, yes.a, no.a), Select(mask, yes.r, no.r), Select(mask, yes.g, no.g),
            Select(mask, yes.b, no.b)};
}

#if ZKT_IS_16BIT
// n / t for 0 <= n < 2^31 and 0 < t <= full scale, truncated: the float
// quotient is within a hundredth of the true one, and one step of the
// remainder puts it right.
inline __m256i Divide(__m256i n, __m256i t) {
    const __m256 q = _mm256_mul_ps(_mm256_cvtepi32_ps(n),
                                   _mm256_div_ps(_mm256_set1_ps(1.0f), _mm256_cvtepi32_ps(t)));
    __m256i qi = _mm256_cvttps_epi32(q);
    const __m256i r = _mm256_sub_epi32(n, _mm256_mullo_epi32(qi, t));
    qi = _mm256_add_epi32(qi, _mm256_srai_epi32(r, 31)); // r < 0: one less
    const __m256i r2 = _mm256_add_epi32(r, _mm256_and_si256(_mm256_srai_epi32(r, 31), t));
    // r >= t: one more.
    return _mm256_sub_epi32(qi, _mm256_cmpgt_epi32(r2, _mm256_sub_epi32(t, _mm256_set1_epi32(1))));
}
#endif

} // namespace avx2
} // namespace pixellanes

ZKT_END_NAMESPACE

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif
