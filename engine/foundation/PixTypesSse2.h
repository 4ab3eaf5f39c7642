// The depth conversions of PixTypes.h on sixteen channels (four pixels) at
// once with SSE2; each must give what Channel8To16 and Channel16To8 give
// channel by channel.
#pragma once

#include "PixTypes.h"

#if defined(__SSE2__)
#include <emmintrin.h>

ZKT_BEGIN_NAMESPACE

namespace sse2 {

// Channel8To16: (v * 257) >> 1, plus 1 for 255 so that it lands on 0x8000.
inline void WidenChannels16(const UInt8* in, UInt16* out) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i k255 = _mm_set1_epi16(255);
    auto widen = [&](__m128i v) {
        const __m128i w = _mm_srli_epi16(_mm_add_epi16(_mm_slli_epi16(v, 8), v), 1);
        return _mm_sub_epi16(w, _mm_cmpeq_epi16(v, k255));
    };
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), widen(_mm_unpacklo_epi8(v, zero)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), widen(_mm_unpackhi_epi8(v, zero)));
}

// Channel16To8: min(v >> 7, 255), 255 from 0x8000 on.
inline void NarrowChannels16(const UInt16* in, UInt8* out) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 8));
    // v >> 7 is at most 511: the signed-to-unsigned pack caps it at 255.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                     _mm_packus_epi16(_mm_srli_epi16(a, 7), _mm_srli_epi16(b, 7)));
}

} // namespace sse2

ZKT_END_NAMESPACE

#endif
