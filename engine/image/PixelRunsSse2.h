// MultiplyAlphaRun of PixelRuns.h on four pixels at once with SSE2, one
// kernel per depth; each must give what the run gives pixel by pixel.
#pragma once

#include "foundation/PixTypes.h"

#if defined(__SSE2__)
#include <emmintrin.h>

ZKT_BEGIN_NAMESPACE

namespace sse2 {

// The destination's alpha times the mask's, its colour kept.
#if ZKT_IS_16BIT
// (a * b) >> 15 from the halves of the 32-bit product, kept to 16 bits.
inline void MultiplyAlphaFour(const Pix64* mask, Pix64* dst) {
    const __m128i alphaLanes = _mm_set_epi16(0, 0, 0, -1, 0, 0, 0, -1);
    for (SInt32 j = 0; j < 4; j += 2) {
        __m128i* dp = reinterpret_cast<__m128i*>(dst + j);
        const __m128i dv = _mm_loadu_si128(dp);
        const __m128i mv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask + j));
        const __m128i product = _mm_or_si128(_mm_slli_epi16(_mm_mulhi_epu16(dv, mv), 1),
                                             _mm_srli_epi16(_mm_mullo_epi16(dv, mv), 15));
        _mm_storeu_si128(
            dp, _mm_or_si128(_mm_and_si128(alphaLanes, product), _mm_andnot_si128(alphaLanes, dv)));
    }
}
#else
// a * b fits 16 bits; x / 255 as (x * 32897) >> 23 is the high half shifted
// by 7.
inline void MultiplyAlphaFour(const Pix32* mask, Pix32* dst) {
    const __m128i alphaMask = _mm_set1_epi32(0xFF);
    __m128i* dp = reinterpret_cast<__m128i*>(dst);
    const __m128i dv = _mm_loadu_si128(dp);
    const __m128i mv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask));
    const __m128i x = _mm_mullo_epi16(_mm_and_si128(dv, alphaMask), _mm_and_si128(mv, alphaMask));
    const __m128i alpha =
        _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16(short(kDiv255Factor))), kDiv255Shift - 16);
    _mm_storeu_si128(dp, _mm_or_si128(_mm_andnot_si128(alphaMask, dv), alpha));
}
#endif

} // namespace sse2

ZKT_END_NAMESPACE

#endif
