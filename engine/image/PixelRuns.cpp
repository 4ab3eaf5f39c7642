/*
 * Applies one simple operation to each pixel of a run, in whichever pixel type the build uses. The
 * loops go from the first pixel up, so working in place is fine, but a destination slightly ahead
 * of an overlapping source would read its own output; only the memmove copy allows that. Alpha
 * products of two pixels go through one scalar helper, which the SSE2 path has to match exactly.
 */
#include "PixelRuns.h"

#include "PixelFillKernels.h"
#include "PixelRunsSse2.h"

#include <cstdint>
#include <cstring>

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
    // The multiply is unsigned so that wrapping is defined, the shift signed so that a negative
    // factor rounds down. The cast keeps the low bits: an 8-bit 200 with factor 384 gives 300,
    // stored as 44.
    const SInt32 product = SInt32(UInt32(c) * UInt32(factor));
    return Channel(product >> 8);
}

} // namespace

void FillPixels(EnginePixel* dst, const EnginePixel& colour, SInt32 n) {
    if (n > 0)
        pixelfill::FillLong(dst, EnginePixel(colour), size_t(n));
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
        // Read before the write, so dst and src may be the same run.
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
        // The cap keeps alpha from growing; in the 8-bit build alpha 200 at weight 128 becomes
        // 100.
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
    // With the mask one pixel behind, pixel i is scaled by the alpha just written to pixel i - 1,
    // which a load of four would miss. From four pixels on, a group's mask is already finished.
    const bool behind = m < d && d - m < 4 * sizeof(EnginePixel);
    for (; !behind && i + 4 <= n; i += 4)
        sse2::MultiplyAlphaFour(mask + i, dst + i);
#endif
    for (; i < n; ++i)
        dst[i].alpha = MultiplyChannels(dst[i].alpha, mask[i].alpha);
}

ZKT_END_NAMESPACE
