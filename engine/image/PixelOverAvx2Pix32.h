// The 8-bit build's over of eight pixels with AVX2, for processors that
// have it (the caller checks). Pixels stay in their 32-bit lanes, so no
// transposes are needed: the channels are worked as alpha-green and
// red-blue words, and the division by the alpha sum is a 32-bit multiply
// by its reciprocal. It must give what CompositePixelWithOpacity gives
// pixel by pixel.
#pragma once

#include "PixelOverSse2.h"

#if defined(__GNUC__) && defined(__x86_64__) && !ZKT_IS_16BIT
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

constexpr SInt32 kOverGroup = 8;

// Byte 0 of each pixel (its alpha) into both of its words.
inline __m256i AlphaBoth(__m256i v) {
    const char z = char(0x80);
    return _mm256_shuffle_epi8(v,
                               _mm256_setr_epi8(0, z, 0, z, 4, z, 4, z, 8, z, 8, z, 12, z, 12, z, 0,
                                                z, 0, z, 4, z, 4, z, 8, z, 8, z, 12, z, 12, z));
}

// Byte 0 of each pixel (its alpha) into the high byte of both its words.
inline __m256i AlphaHighBoth(__m256i v) {
    const char z = char(0x80);
    return _mm256_shuffle_epi8(v,
                               _mm256_setr_epi8(z, 0, z, 0, z, 4, z, 4, z, 8, z, 8, z, 12, z, 12, z,
                                                0, z, 0, z, 4, z, 4, z, 8, z, 8, z, 12, z, 12));
}

// Opaque: (d * (256 - a) + s * a) >> 8, alpha left full; aa holds each
// pixel's coverage in both words, up to 256.
inline __m256i OverOpaque(__m256i dv, __m256i sv, __m256i aa) {
    const __m256i low = _mm256_set1_epi32(0x00FF00FF);
    const __m256i inv = _mm256_sub_epi16(_mm256_set1_epi16(256), aa);
    auto blend = [&](__m256i dc, __m256i sc) {
        return _mm256_srli_epi16(
            _mm256_add_epi16(_mm256_mullo_epi16(dc, inv), _mm256_mullo_epi16(sc, aa)), 8);
    };
    const __m256i ag = blend(_mm256_and_si256(dv, low), _mm256_and_si256(sv, low));
    const __m256i rb = blend(_mm256_srli_epi16(dv, 8), _mm256_srli_epi16(sv, 8));
    return _mm256_or_si256(_mm256_or_si256(ag, _mm256_slli_epi16(rb, 8)), _mm256_set1_epi32(0xFF));
}

// The general over of eight pixels: k = (255 - a) * D.alpha >> 8, the sum
// t = a + k, and each channel 255 - ceil(q * w / 2^23) for w = a (255 - S)
// + k (255 - D) and q = floor(2^23 / t), which is (a * S + k * D) * q +
// (2^23 - q t) * 255 >> 23. q is the float quotient cut to an integer:
// 2^23 / t lies at least 1 / t below the next integer, more than the
// quotient's rounding can move it, so the cut is the floor. Both words of
// a lane hold t, so the lane is t * 65537, below 2^24 and exact as a float,
// and the quotient is taken of 2^23 * 65537, also exact. With -2q the
// product w * -2q is above -2^31 and its top byte is -ceil(q * w / 2^23)
// mod 256: one less than the channel, and already in the blue byte's
// place. It holds for a clear destination too (k is 0: the source at the
// coverage) and for full coverage (the source's channels, alpha 255); no
// coverage and opaque destinations take their own rules. aa holds each
// pixel's coverage in both words, daa its destination alpha << 8.
inline __m256i OverTranslucent(__m256i dv, __m256i sv, __m256i aa, __m256i daa) {
    const __m256i low = _mm256_set1_epi32(0x00FF00FF);
    // 255 - a by D.alpha << 8, high half: k in both words.
    const __m256i kk = _mm256_mulhi_epu16(_mm256_sub_epi16(low, aa), daa);
    const __m256i sum = _mm256_add_epi16(aa, kk);
    const __m256i negQ = _mm256_cvttps_epi32(
        _mm256_div_ps(_mm256_set1_ps(-8388608.0f * 65537.0f), _mm256_cvtepi32_ps(sum)));
    const __m256i q2 = _mm256_add_epi32(negQ, negQ);
    // The weights' sums of 255 - channel, below 2^16: red and blue words,
    // and green with a clear high word.
    const char z = char(0x80);
    const __m256i green = _mm256_setr_epi8(2, z, z, z, 6, z, z, z, 10, z, z, z, 14, z, z, z, 2, z,
                                           z, z, 6, z, z, z, 10, z, z, z, 14, z, z, z);
    // 255 - x by bytes borrows nowhere.
    const __m256i ns = _mm256_sub_epi8(_mm256_set1_epi32(-1), sv);
    const __m256i nd = _mm256_sub_epi8(_mm256_set1_epi32(-1), dv);
    const __m256i wRb = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(ns, 8), aa),
                                         _mm256_mullo_epi16(_mm256_srli_epi16(nd, 8), kk));
    const __m256i wG = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_shuffle_epi8(ns, green), aa),
                                        _mm256_mullo_epi16(_mm256_shuffle_epi8(nd, green), kk));
    const __m256i r = _mm256_mullo_epi32(_mm256_blend_epi16(wRb, _mm256_setzero_si256(), 0xAA), q2);
    const __m256i g = _mm256_mullo_epi32(wG, q2);
    const __m256i b = _mm256_mullo_epi32(_mm256_srli_epi32(wRb, 16), q2);
    // The top bytes into their places beside the sum: red and blue from
    // the odd bytes of r >> 16 and b, the sum and green from the even ones
    // of sum and g >> 8; then each channel one more.
    const __m256i rb = _mm256_blend_epi16(_mm256_srli_epi32(r, 16), b, 0xAA);
    const __m256i ag = _mm256_blend_epi16(sum, _mm256_srli_epi32(g, 8), 0xAA);
    const __m256i pixels = _mm256_blendv_epi8(ag, rb, _mm256_set1_epi32(int(0xFF00FF00)));
    return _mm256_sub_epi8(pixels, _mm256_set1_epi32(0x01010100));
}

// CompositePixelWithOpacity on eight pixels, in place; aa holds each
// pixel's coverage, already cut to 255, in both words, and bySourceAlpha
// says that it is each source pixel's own alpha.
inline void OverEight(Pix32* dst, __m256i sv, __m256i aa, bool bySourceAlpha) {
    __m256i* d = reinterpret_cast<__m256i*>(dst);
    const __m256i dv = _mm256_loadu_si256(d);
    // Bit 4i of the mask: pixel i's destination is opaque.
    const UInt32 opaqueBits =
        UInt32(_mm256_movemask_epi8(_mm256_cmpeq_epi8(dv, _mm256_set1_epi32(-1)))) & 0x11111111u;
    // Over opaque destinations, with 255 counted as 256, the blend also
    // copies a whole source and leaves the destination where nothing
    // covers it; by the source's alpha that copy is the source itself, by
    // a given coverage the source takes its own alpha along.
    __m256i out;
    if (opaqueBits == 0x11111111u) {
        out = OverOpaque(dv, sv,
                         _mm256_sub_epi16(aa, _mm256_cmpeq_epi16(aa, _mm256_set1_epi16(255))));
    } else {
        out = OverTranslucent(dv, sv, aa, AlphaHighBoth(dv));
        // No coverage leaves the destination: a select rather than a
        // branch, so that scattered clear source pixels cost nothing more.
        out = _mm256_blendv_epi8(out, dv, _mm256_cmpeq_epi32(aa, _mm256_setzero_si256()));
        if (opaqueBits != 0) {
            const __m256i byte = _mm256_set1_epi32(0xFF);
            const __m256i opaque = _mm256_cmpeq_epi32(_mm256_and_si256(dv, byte), byte);
            // 255 + 1 >> 8 is the one: written apart from the branch above
            // so that the compiler leaves it where it is needed.
            const __m256i counted = _mm256_add_epi16(
                aa, _mm256_srli_epi16(_mm256_add_epi16(aa, _mm256_set1_epi16(1)), 8));
            out = _mm256_blendv_epi8(out, OverOpaque(dv, sv, counted), opaque);
        }
    }
    if (!bySourceAlpha)
        out = _mm256_blendv_epi8(out, sv, _mm256_cmpeq_epi16(aa, _mm256_set1_epi16(255)));
    _mm256_storeu_si256(d, out);
}

// CompositePixelWithOpacity on eight pixels; coverage already cut to 255,
// or, when null, each source pixel's own alpha.
inline void OverGroup(Pix32* dst, const Pix32* src, const UInt16* coverage) {
    const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src));
    if (coverage == nullptr) {
        OverEight(dst, sv, AlphaBoth(sv), true);
        return;
    }
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(coverage));
    if (_mm_testz_si128(c, c))
        return;
    const __m256i c32 = _mm256_cvtepu16_epi32(c);
    OverEight(dst, sv, _mm256_or_si256(c32, _mm256_slli_epi32(c32, 16)), false);
}

// OverGroup along the row while whole groups remain; coverage as there,
// counted from the row's start. Returns the pixels done. Each road has a
// loop of its own, so that nothing is decided per group.
inline SInt32 OverRow(Pix32* dst, const Pix32* src, const UInt16* coverage, SInt32 width) {
    // Frames larger than the cache arrive late from memory on their own:
    // asking half a kilobyte ahead keeps the loads off the critical path.
    constexpr SInt32 kAhead = 128;
    auto ahead = [&](SInt32 x) {
        _mm_prefetch(reinterpret_cast<const char*>(dst + x + kAhead), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(src + x + kAhead), _MM_HINT_T0);
    };
    SInt32 x = 0;
    if (coverage == nullptr) {
        for (; x + kOverGroup <= width; x += kOverGroup) {
            ahead(x);
            OverGroup(dst + x, src + x, nullptr);
        }
    } else {
        for (; x + kOverGroup <= width; x += kOverGroup) {
            ahead(x);
            OverGroup(dst + x, src + x, coverage + x);
        }
    }
    return x;
}

} // namespace avx2

ZKT_END_NAMESPACE

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif
