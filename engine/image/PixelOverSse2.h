// The over of PixelOver.h on several pixels at once with SSE2. Each depth
// has its kernels in a file of its own (PixelOverSse2Pix32.h,
// PixelOverSse2Pix64.h); this one holds the lane helpers both use and takes
// in the build's. Every kernel must give what CompositePixelWithOpacity
// gives pixel by pixel.
#pragma once

#include "PixelOver.h"

#if defined(__SSE2__)
#include <emmintrin.h>

ZKT_BEGIN_NAMESPACE

namespace sse2 {

// Four pixels as two vectors of 16-bit lanes: alpha and red of pixels 0..3,
// then green and blue. The over's rules are worked on all lanes and the one
// that applies is selected, so mixed destinations stay fast.
struct Planes {
    __m128i ar, gb;
};

inline Planes ToPlanes(__m128i p01, __m128i p23) {
    const __m128i t0 = _mm_unpacklo_epi16(p01, p23);
    const __m128i t1 = _mm_unpackhi_epi16(p01, p23);
    return {_mm_unpacklo_epi16(t0, t1), _mm_unpackhi_epi16(t0, t1)};
}

inline __m128i Select(__m128i m, __m128i x, __m128i y) {
    return _mm_or_si128(_mm_and_si128(m, x), _mm_andnot_si128(m, y));
}

} // namespace sse2

ZKT_END_NAMESPACE

#if ZKT_IS_16BIT
#include "PixelOverSse2Pix64.h"
#else
#include "PixelOverSse2Pix32.h"
#endif

#endif
