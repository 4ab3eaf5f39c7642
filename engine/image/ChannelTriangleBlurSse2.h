// The transposing scatter of ChannelTriangleBlur.cpp on 4 x 4 tiles with
// SSE2; it must give what the value-by-value copy gives.
#pragma once

#include "ZktConfig.h"
#include "zktport/MacTypes.h"

#if defined(__SSE2__)
#include <emmintrin.h>

ZKT_BEGIN_NAMESPACE

namespace sse2 {

// Four values from each of four lines (stride apart, from s on) into the
// first four values of d0..d3: d_j[k] = s[k * stride + j]. Four loads, four
// stores.
inline void TransposeTile4(const SInt32* s, SInt32 stride, SInt32* d0, SInt32* d1, SInt32* d2,
                           SInt32* d3) {
    const __m128i r0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    const __m128i r1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + stride));
    const __m128i r2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 2 * stride));
    const __m128i r3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 3 * stride));
    const __m128i lo01 = _mm_unpacklo_epi32(r0, r1), lo23 = _mm_unpacklo_epi32(r2, r3);
    const __m128i hi01 = _mm_unpackhi_epi32(r0, r1), hi23 = _mm_unpackhi_epi32(r2, r3);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d0), _mm_unpacklo_epi64(lo01, lo23));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d1), _mm_unpackhi_epi64(lo01, lo23));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d2), _mm_unpacklo_epi64(hi01, hi23));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d3), _mm_unpackhi_epi64(hi01, hi23));
}

} // namespace sse2

ZKT_END_NAMESPACE

#endif
