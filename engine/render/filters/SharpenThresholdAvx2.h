// The unsharp mask's sharpening and threshold of a line in one pass with
// AVX2, eight channels a register, for processors that have it (the
// caller checks): what SharpenLine and then ThresholdPixelLine without a
// limit give, channel for channel, for factors k of 0 to 3 x 256.
#pragma once

#include "image/PixelApply.h"

#if defined(__GNUC__) && defined(__x86_64__)
#define ZKT_SHARPEN_THRESHOLD_AVX2 1
#include <immintrin.h>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

ZKT_BEGIN_NAMESPACE

namespace sharpenavx2 {

// Sixteen channels from p, widened to two registers of eight.
inline void LoadSixteen(const EngineChannel* p, __m256i& lo, __m256i& hi) {
#if ZKT_IS_16BIT
    lo = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    hi = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8)));
#else
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    lo = _mm256_cvtepu8_epi32(v);
    hi = _mm256_cvtepu8_epi32(_mm_srli_si128(v, 8));
#endif
}

inline void StoreSixteen(EngineChannel* p, __m256i lo, __m256i hi) {
    const __m256i w = _mm256_permute4x64_epi64(_mm256_packus_epi32(lo, hi), 0xD8);
#if ZKT_IS_16BIT
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), w);
#else
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p),
                     _mm_packus_epi16(_mm256_castsi256_si128(w), _mm256_extracti128_si256(w, 1)));
#endif
}

// b the base, t the blurred channels; c the threshold (at least 0).
// The 8-bit build's b K - t k is one pmaddwd of the words b, t and K, -k.
inline __m256i One(__m256i b, __m256i t, __m256i K, __m256i k, __m256i c, __m256i full) {
#if ZKT_IS_16BIT
    const __m256i x = _mm256_sub_epi32(_mm256_mullo_epi32(b, K), _mm256_mullo_epi32(t, k));
#else
    const __m256i x = _mm256_madd_epi16(
        _mm256_or_si256(b, _mm256_slli_epi32(t, 16)),
        _mm256_or_si256(K, _mm256_slli_epi32(_mm256_sub_epi32(_mm256_setzero_si256(), k), 16)));
#endif
    const __m256i s =
        _mm256_min_epi32(_mm256_max_epi32(_mm256_srai_epi32(x, 8), _mm256_setzero_si256()), full);
    const __m256i above = _mm256_cmpgt_epi32(s, _mm256_add_epi32(b, c));
    const __m256i below = _mm256_cmpgt_epi32(_mm256_sub_epi32(b, c), s);
    const __m256i kept = _mm256_blendv_epi8(b, _mm256_add_epi32(s, c), below);
    return _mm256_blendv_epi8(kept, _mm256_sub_epi32(s, c), above);
}

// count pixels of top sharpened against base by k, then thresholded by c
// about base.
inline void SharpenThresholdLine(const EnginePixel* base, EnginePixel* top, long count, SInt32 k,
                                 SInt32 c) {
    const EngineChannel* b = reinterpret_cast<const EngineChannel*>(base);
    EngineChannel* t = reinterpret_cast<EngineChannel*>(top);
    const __m256i K = _mm256_set1_epi32(k + 256), kv = _mm256_set1_epi32(k);
    const __m256i cv = _mm256_set1_epi32(c), full = _mm256_set1_epi32(pixelapply::kFull);
    const long n = 4 * count;
    long j = 0;
    for (; j + 16 <= n; j += 16) {
        __m256i b0, b1, t0, t1;
        LoadSixteen(b + j, b0, b1);
        LoadSixteen(t + j, t0, t1);
        StoreSixteen(t + j, One(b0, t0, K, kv, cv, full), One(b1, t1, K, kv, cv, full));
    }
    for (; j < n; ++j) {
        const SInt32 x = SInt32(b[j]) * (k + 256) - SInt32(t[j]) * k;
        const SInt32 s = x >= (pixelapply::kFull << 8) ? pixelapply::kFull : x <= 0 ? 0 : x >> 8;
        const SInt32 y = b[j];
        t[j] = EngineChannel(s > y + c ? s - c : s < y - c ? s + c : y);
    }
}

} // namespace sharpenavx2

ZKT_END_NAMESPACE

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif
