// The halving of both sides of RatioResample.cpp with SSE2: each output
// pixel is the mean (sum >> 2) of a 2 x 2 block, channel by channel; each
// kernel must give what the pixel-by-pixel loop gives.
#pragma once

#include "foundation/PixTypes.h"

#if defined(__SSE2__)
#include <emmintrin.h>

ZKT_BEGIN_NAMESPACE

namespace sse2 {

#if ZKT_IS_16BIT
// Two output pixels from four pixels of rows a and b; alpha set to full
// when opaque. The 32-bit means go back to 16 bits through a signed pack
// of mean - 0x8000.
inline void HalveTwo(const Pix64* a, const Pix64* b, Pix64* out, bool opaque) {
    const __m128i zero = _mm_setzero_si128();
    auto sum = [&](const Pix64* p, const Pix64* q) {
        const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
        const __m128i s =
            _mm_add_epi32(_mm_add_epi32(_mm_unpacklo_epi16(u, zero), _mm_unpackhi_epi16(u, zero)),
                          _mm_add_epi32(_mm_unpacklo_epi16(v, zero), _mm_unpackhi_epi16(v, zero)));
        return _mm_sub_epi32(_mm_srli_epi32(s, 2), _mm_set1_epi32(0x8000));
    };
    __m128i r =
        _mm_add_epi16(_mm_packs_epi32(sum(a, b), sum(a + 2, b + 2)), _mm_set1_epi16(short(0x8000)));
    if (opaque) {
        const __m128i alpha = _mm_set_epi16(0, 0, 0, -1, 0, 0, 0, -1);
        r = _mm_or_si128(_mm_andnot_si128(alpha, r),
                         _mm_and_si128(alpha, _mm_set1_epi16(short(kEngineChannelMax))));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), r);
}
#else
// Four output pixels from eight pixels of rows a and b.
inline void HalveFour(const Pix32* a, const Pix32* b, Pix32* out, bool opaque) {
    const __m128i zero = _mm_setzero_si128();
    // Pixels 2i and 2i + 1 of both rows, channel sums in 16-bit lanes.
    auto pairs = [&](SInt32 i) {
        const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        const __m128i lo = _mm_add_epi16(_mm_unpacklo_epi8(u, zero), _mm_unpacklo_epi8(v, zero));
        const __m128i hi = _mm_add_epi16(_mm_unpackhi_epi8(u, zero), _mm_unpackhi_epi8(v, zero));
        const __m128i first = _mm_add_epi16(lo, _mm_srli_si128(lo, 8));
        const __m128i second = _mm_add_epi16(hi, _mm_srli_si128(hi, 8));
        return _mm_srli_epi16(_mm_unpacklo_epi64(first, second), 2);
    };
    __m128i r = _mm_packus_epi16(pairs(0), pairs(4));
    if (opaque)
        r = _mm_or_si128(r, _mm_set1_epi32(0xFF));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), r);
}
#endif

} // namespace sse2

ZKT_END_NAMESPACE

#endif
