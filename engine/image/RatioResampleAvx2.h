// The 16-bit build's halving of both sides with AVX2, for processors that
// have it (the caller checks): four output pixels at a time, each the mean
// (sum >> 2) of a 2 x 2 block, channel by channel, as the pixel-by-pixel
// loop of RatioResample.cpp gives it.
#pragma once

#include "foundation/PixTypes.h"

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

// Four output pixels from eight pixels of rows a and b; alpha set to full
// when opaque. Widening the 16-bit channels of pixels 2i and 2i + 1 (the
// low and high halves of a 128-bit lane) puts their channels in the same
// 32-bit lanes, so the block sums need no shuffles.
inline void HalveFour(const Pix64* a, const Pix64* b, Pix64* out, bool opaque) {
    const __m256i zero = _mm256_setzero_si256();
    auto sum = [&](SInt32 i) {
        const __m256i u = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i));
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i));
        const __m256i s = _mm256_add_epi32(
            _mm256_add_epi32(_mm256_unpacklo_epi16(u, zero), _mm256_unpackhi_epi16(u, zero)),
            _mm256_add_epi32(_mm256_unpacklo_epi16(v, zero), _mm256_unpackhi_epi16(v, zero)));
        return _mm256_srli_epi32(s, 2);
    };
    // Outputs 0 and 1 from the first sum's lanes, 2 and 3 from the second's;
    // the pack interleaves them by lane.
    __m256i r = _mm256_permute4x64_epi64(_mm256_packus_epi32(sum(0), sum(4)), 0xD8);
    if (opaque) {
        const __m256i alpha = _mm256_set1_epi64x(0xFFFF);
        r = _mm256_or_si256(_mm256_andnot_si256(alpha, r),
                            _mm256_and_si256(alpha, _mm256_set1_epi64x(kEngineChannelMax)));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), r);
}

} // namespace avx2

ZKT_END_NAMESPACE

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif
