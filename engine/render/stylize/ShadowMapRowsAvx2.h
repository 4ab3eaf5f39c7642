// The shadow map's rows from the source's alpha with AVX2, eight columns at
// a time, for processors that have it (the caller checks): the four
// neighbours' alphas weighted on the 256 scale (weights 0..256, so every
// sum fits 32 bits) and put on the map's scale as ChannelToMap does, by its
// table at 8 bits and by its shift at 16.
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

namespace shadowrows {
namespace avx2 {

// The alphas of eight pixels, a row that is not there reading 0.
inline __m256i Alphas(const EnginePixel* p) {
    if (p == nullptr)
        return _mm256_setzero_si256();
#if ZKT_IS_16BIT
    const __m256i take = _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6);
    const __m256i low = _mm256_set1_epi64x(0xFFFF);
    const __m256i a0 = _mm256_permutevar8x32_epi32(
        _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), low), take);
    const __m256i a1 = _mm256_permutevar8x32_epi32(
        _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 4)), low), take);
    return _mm256_permute2x128_si256(a0, a1, 0x20);
#else
    return _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)),
                            _mm256_set1_epi32(0xFF));
#endif
}

// out[j] for j in 0 .. n - 1 from columns j and j + 1 of the two rows
// (either may be null); toMap is the map's 256-entry table (8 bits only).
// Returns the columns it did, whole groups only.
inline SInt32 SubPixelRow(const EnginePixel* upper, const EnginePixel* lower, SInt32 w0, SInt32 w1,
                          SInt32 w2, SInt32 w3, const SInt32* toMap, SInt32* out, SInt32 n) {
    const __m256i v0 = _mm256_set1_epi32(w0), v1 = _mm256_set1_epi32(w1);
    const __m256i v2 = _mm256_set1_epi32(w2), v3 = _mm256_set1_epi32(w3);
    SInt32 j = 0;
    for (; j + 8 <= n; j += 8) {
        const EnginePixel* u = upper != nullptr ? upper + j : nullptr;
        const EnginePixel* l = lower != nullptr ? lower + j : nullptr;
        const __m256i sum = _mm256_add_epi32(
            _mm256_add_epi32(_mm256_mullo_epi32(v0, Alphas(u)),
                             _mm256_mullo_epi32(v1, Alphas(u != nullptr ? u + 1 : nullptr))),
            _mm256_add_epi32(_mm256_mullo_epi32(v2, Alphas(l)),
                             _mm256_mullo_epi32(v3, Alphas(l != nullptr ? l + 1 : nullptr))));
        const __m256i a = _mm256_srli_epi32(sum, 8);
#if ZKT_IS_16BIT
        (void)toMap;
        const __m256i m = _mm256_srli_epi32(_mm256_min_epu32(a, _mm256_set1_epi32(0x8000)), 5);
#else
        const __m256i m =
            _mm256_i32gather_epi32(toMap, _mm256_min_epu32(a, _mm256_set1_epi32(255)), 4);
#endif
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + j), m);
    }
    return j;
}

} // namespace avx2
} // namespace shadowrows

ZKT_END_NAMESPACE

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif
