#include "PixelRuns.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

ZKT_BEGIN_NAMESPACE

namespace {

using namespace channelmath;
using Channel = decltype(EnginePixel::alpha);

constexpr UInt32 kFullWeight = 1u << kShift;
constexpr int kWeightShift = kShift;

inline Channel MultiplyChannels(UInt32 a, UInt32 b) {
    return Channel(MulDivFull(a, b));
}

// The product wraps in 32 bits as the original arithmetic did.
inline Channel ScaleChannel(Channel c, SInt32 factor) {
    const SInt32 product = SInt32(UInt32(c) * UInt32(factor));
    return Channel(product >> 8);
}

} // namespace

void FillPixels(EnginePixel* dst, const EnginePixel& colour, SInt32 n) {
    // A local copy: the colour could lie in the run, and the loop vectorises.
    const EnginePixel c = colour;
    for (SInt32 i = 0; i < n; ++i)
        dst[i] = c;
}

void CopyPixels(const EnginePixel* src, EnginePixel* dst, SInt32 n) {
    if (n > 0)
        std::memmove(dst, src, size_t(n) * sizeof(EnginePixel));
}

void CopyPixelRun(const EnginePixel* src, EnginePixel* dst, SInt32 n) {
    CopyPixels(src, dst, n);
}

void CopyPixelsClearAlpha(const EnginePixel* src, EnginePixel* dst, SInt32 n) {
    for (SInt32 i = 0; i < n; ++i) {
        dst[i] = src[i];
        dst[i].alpha = 0;
    }
}

void CopyPixelsOpaque(const EnginePixel* src, EnginePixel* dst, SInt32 n) {
    for (SInt32 i = 0; i < n; ++i) {
        dst[i] = src[i];
        dst[i].alpha = Channel(kEngineChannelMax);
    }
}

void CopyAlphaOverBlack(EnginePixel* dst, const EnginePixel* src, SInt32 n) {
    for (SInt32 i = 0; i < n; ++i) {
        const Channel alpha = src[i].alpha;
        dst[i] = EnginePixel::Black;
        dst[i].alpha = alpha;
    }
}

void SetAlphaRun(EnginePixel* p, UInt8 value, SInt32 n) {
    for (SInt32 i = 0; i < n; ++i)
        p[i].alpha = value;
}

void ClearAlphaRun(EnginePixel* p, SInt32 n) {
    SetAlphaRun(p, 0, n);
}

void ScaleAlphaByWeights(EnginePixel* p, const UInt32* weights, SInt32 n) {
    for (SInt32 i = 0; i < n; ++i) {
        const UInt32 w = weights[i] < kFullWeight ? weights[i] : kFullWeight;
        p[i].alpha = Channel((UInt32(p[i].alpha) * w) >> kWeightShift);
    }
}

void ScaleColorPixels(const EnginePixel* src, EnginePixel* dst, SInt32 n, SInt32 factor) {
    for (SInt32 i = 0; i < n; ++i) {
        const EnginePixel s = src[i];
        dst[i].alpha = s.alpha;
        dst[i].red = ScaleChannel(s.red, factor);
        dst[i].green = ScaleChannel(s.green, factor);
        dst[i].blue = ScaleChannel(s.blue, factor);
    }
}

void CopyPixelsMultiplyAlpha(const EnginePixel* src, const EnginePixel* mask, EnginePixel* dst,
                             SInt32 n) {
    for (SInt32 i = 0; i < n; ++i) {
        const Channel alpha = MultiplyChannels(src[i].alpha, mask[i].alpha);
        dst[i] = src[i];
        dst[i].alpha = alpha;
    }
}

void MultiplyAlphaRun(const EnginePixel* mask, EnginePixel* dst, SInt32 n) {
    SInt32 i = 0;
#if defined(__SSE2__)
    // A mask run just behind the destination would be read after it is
    // written: that one goes a pixel at a time.
    const auto m = reinterpret_cast<std::uintptr_t>(mask),
               d = reinterpret_cast<std::uintptr_t>(dst);
    const bool behind = m < d && d - m < 4 * sizeof(EnginePixel);
    for (; !behind && i + 4 <= n; i += 4) {
#if ZKT_IS_16BIT
        // (a * b) >> 15 from the halves of the 32-bit product, kept to 16 bits.
        const __m128i alphaLanes = _mm_set_epi16(0, 0, 0, -1, 0, 0, 0, -1);
        for (SInt32 j = i; j < i + 4; j += 2) {
            __m128i* dp = reinterpret_cast<__m128i*>(dst + j);
            const __m128i dv = _mm_loadu_si128(dp);
            const __m128i mv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask + j));
            const __m128i product = _mm_or_si128(_mm_slli_epi16(_mm_mulhi_epu16(dv, mv), 1),
                                                 _mm_srli_epi16(_mm_mullo_epi16(dv, mv), 15));
            _mm_storeu_si128(dp, _mm_or_si128(_mm_and_si128(alphaLanes, product),
                                              _mm_andnot_si128(alphaLanes, dv)));
        }
#else
        // a * b fits 16 bits; x / 255 as (x * 32897) >> 23 is the high half
        // shifted by 7.
        const __m128i alphaMask = _mm_set1_epi32(0xFF);
        __m128i* dp = reinterpret_cast<__m128i*>(dst + i);
        const __m128i dv = _mm_loadu_si128(dp);
        const __m128i mv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask + i));
        const __m128i x =
            _mm_mullo_epi16(_mm_and_si128(dv, alphaMask), _mm_and_si128(mv, alphaMask));
        const __m128i alpha = _mm_srli_epi16(
            _mm_mulhi_epu16(x, _mm_set1_epi16(short(kDiv255Factor))), kDiv255Shift - 16);
        _mm_storeu_si128(dp, _mm_or_si128(_mm_andnot_si128(alphaMask, dv), alpha));
#endif
    }
#endif
    for (; i < n; ++i)
        dst[i].alpha = MultiplyChannels(dst[i].alpha, mask[i].alpha);
}

ZKT_END_NAMESPACE
