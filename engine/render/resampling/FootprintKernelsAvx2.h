// UnitBoxLine of FootprintKernels.h with AVX2, for processors that have it
// (the caller checks): a box's two pixels of a row widen to eight 32-bit
// lanes, [p00 | p01], and take the weights [tf lf | tf rf]; the bottom row
// adds [bf lf | bf rf] times [p10 | p11], and the two halves add up to the
// box sum. Every product and sum is the scalar one (below 2^32), so the
// bytes are the same.
#pragma once

#include "FootprintKernels.h"

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>

#pragma GCC push_options
#pragma GCC target("avx2")

ZKT_BEGIN_NAMESPACE

namespace footprint {
namespace avx2 {

// Pixels c and c + 1 of a row as eight 32-bit channels.
inline __m256i PixelPair(const EnginePixel* p) {
#if ZKT_IS_16BIT
    return _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
#else
    return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
#endif
}

inline __m256i Weights(UInt32 left, UInt32 right) {
    return _mm256_set_m128i(_mm_set1_epi32(int(right)), _mm_set1_epi32(int(left)));
}

// The box sums of one pixel, still as [left column | right column].
inline __m256i BoxHalves(const EnginePixel* top, const EnginePixel* bottom, UInt32 tf, UInt32 bf,
                         SInt32 h) {
    const SInt32 c0 = h >> 8;
    const UInt32 rf = UInt32(h & 0xff), lf = 256 - rf;
    const __m256i t = _mm256_mullo_epi32(PixelPair(top + c0), Weights(tf * lf, tf * rf));
    const __m256i b = _mm256_mullo_epi32(PixelPair(bottom + c0), Weights(bf * lf, bf * rf));
    return _mm256_add_epi32(t, b);
}

// UnitAverage of the four channels of two pixels, [a | b].
inline __m256i Averages(__m256i a, __m256i b) {
    const __m256i s = _mm256_add_epi32(_mm256_permute2x128_si256(a, b, 0x20),
                                       _mm256_permute2x128_si256(a, b, 0x31));
#if ZKT_IS_16BIT
    const __m256i q = _mm256_srli_epi32(_mm256_add_epi32(s, _mm256_set1_epi32(0x8000)), 16);
    return _mm256_min_epu32(q, _mm256_set1_epi32(0x8000));
#else
    const __m256i t =
        _mm256_mullo_epi32(_mm256_srli_epi32(s, 6), _mm256_set1_epi32(kUnitReciprocal));
    const __m256i q = _mm256_srli_epi32(_mm256_add_epi32(t, _mm256_set1_epi32(kUnitRemainder)), 23);
    return _mm256_min_epu32(q, _mm256_set1_epi32(255));
#endif
}

// As UnitBoxLine, reading pixel (columns[j] >> 8) + 1 of each row whatever
// its weight, so that column must exist up to lastColumn; boxes of four
// that reach past it are done by the scalar form.
inline void UnitBoxLine(const EnginePixel* top, const EnginePixel* bottom, UInt32 tf, UInt32 bf,
                        const SInt32* columns, SInt32 lastColumn, EnginePixel* out, SInt32 n) {
    SInt32 j = 0;
    for (; j + 4 <= n; j += 4) {
        const SInt32* h = columns + j;
        if (std::max(std::max(h[0], h[1]), std::max(h[2], h[3])) >> 8 >= lastColumn) {
            footprint::UnitBoxLine(top, bottom, tf, bf, h, out + j, 4);
            continue;
        }
        const __m256i ab =
            Averages(BoxHalves(top, bottom, tf, bf, h[0]), BoxHalves(top, bottom, tf, bf, h[1]));
        const __m256i cd =
            Averages(BoxHalves(top, bottom, tf, bf, h[2]), BoxHalves(top, bottom, tf, bf, h[3]));
        // Lanes [a c | b d] as 16-bit channels.
        const __m256i words = _mm256_packus_epi32(ab, cd);
#if ZKT_IS_16BIT
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + j),
                            _mm256_permute4x64_epi64(words, 0xd8));
#else
        const __m256i bytes = _mm256_packus_epi16(words, words);
        const __m256i ordered =
            _mm256_permutevar8x32_epi32(bytes, _mm256_setr_epi32(0, 4, 1, 5, 0, 4, 1, 5));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j), _mm256_castsi256_si128(ordered));
#endif
    }
    footprint::UnitBoxLine(top, bottom, tf, bf, columns + j, out + j, n - j);
}

} // namespace avx2
} // namespace footprint

ZKT_END_NAMESPACE

#pragma GCC pop_options

#endif
