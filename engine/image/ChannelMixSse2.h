// The in-range step of ChannelProcessMap's mix on four pixels at once with
// SSE2, one kernel per depth; each must give what the mix gives pixel by
// pixel: c = (source c * (1024 - w) + destination c * w) >> 10, which is
// source c + (((destination c - source c) * w) >> 10) exactly.
#pragma once

#include "foundation/PixTypes.h"

#if defined(__SSE2__)
#include <emmintrin.h>

ZKT_BEGIN_NAMESPACE

namespace sse2 {

// Eight map values held to 0..1024 and scaled by k (0..1024) >> 10, as
// (1024 - w, w) pairs of 16-bit halves, one pair per pixel: pixels 0..3
// in lo, 4..7 in hi. kTwice holds 2k in every 16-bit lane; (m << 5) times
// 2k keeps (m * k) >> 10 exactly in the high half.
inline void MixWeightPairs(const SInt32* map, __m128i kTwice, __m128i& lo, __m128i& hi) {
    const __m128i full = _mm_set1_epi16(1024);
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(map));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(map + 4));
    const __m128i m =
        _mm_min_epi16(_mm_max_epi16(_mm_packs_epi32(a, b), _mm_setzero_si128()), full);
    const __m128i w = _mm_mulhi_epu16(_mm_slli_epi16(m, 5), kTwice);
    const __m128i rest = _mm_sub_epi16(full, w);
    lo = _mm_unpacklo_epi16(rest, w);
    hi = _mm_unpackhi_epi16(rest, w);
}

// The pair of pixel p (0..3) in every lane.
template <int p> inline __m128i PixelPairs(__m128i pairs) {
    return _mm_shuffle_epi32(pairs, _MM_SHUFFLE(p, p, p, p));
}

#if ZKT_IS_16BIT
// Channels 0..0x8000 are carried 0x4000 lower so that they fit signed
// halves; the offset is a multiple of 1024 and comes back whole.
inline void MixFour(const Pix64* src, Pix64* dst, __m128i pairs) {
    const __m128i offset = _mm_set1_epi16(0x4000);
    for (int j = 0; j < 4; j += 2) {
        __m128i* dp = reinterpret_cast<__m128i*>(dst + j);
        const __m128i s =
            _mm_sub_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + j)), offset);
        const __m128i d = _mm_sub_epi16(_mm_loadu_si128(dp), offset);
        const __m128i w0 = j == 0 ? PixelPairs<0>(pairs) : PixelPairs<2>(pairs);
        const __m128i w1 = j == 0 ? PixelPairs<1>(pairs) : PixelPairs<3>(pairs);
        const __m128i lo = _mm_srai_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(s, d), w0), 10);
        const __m128i hi = _mm_srai_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(s, d), w1), 10);
        _mm_storeu_si128(dp, _mm_add_epi16(_mm_packs_epi32(lo, hi), offset));
    }
}
#else
inline void MixFour(const Pix32* src, Pix32* dst, __m128i pairs) {
    const __m128i zero = _mm_setzero_si128();
    __m128i* dp = reinterpret_cast<__m128i*>(dst);
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
    const __m128i d = _mm_loadu_si128(dp);
    const __m128i sLo = _mm_unpacklo_epi8(s, zero), sHi = _mm_unpackhi_epi8(s, zero);
    const __m128i dLo = _mm_unpacklo_epi8(d, zero), dHi = _mm_unpackhi_epi8(d, zero);
    const __m128i c0 =
        _mm_srai_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(sLo, dLo), PixelPairs<0>(pairs)), 10);
    const __m128i c1 =
        _mm_srai_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(sLo, dLo), PixelPairs<1>(pairs)), 10);
    const __m128i c2 =
        _mm_srai_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(sHi, dHi), PixelPairs<2>(pairs)), 10);
    const __m128i c3 =
        _mm_srai_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(sHi, dHi), PixelPairs<3>(pairs)), 10);
    _mm_storeu_si128(dp, _mm_packus_epi16(_mm_packs_epi32(c0, c1), _mm_packs_epi32(c2, c3)));
}
#endif

} // namespace sse2

ZKT_END_NAMESPACE

#endif
