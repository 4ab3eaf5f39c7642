// The blend modes applied to pixels and lines: the per-pixel kernels, the
// weight mixes back toward the unblended pixel and the ApplyPixelLine
// family. The same kernels serve RGBMix's per-pixel compositing.
//
// Weights and opacities are on the build's blend-weight scale
// (kBlendWeightFull: 256, or 0x8000 in the 16-bit build); the ambient level
// is on 0..256 in both builds. The result of every two-line form is written
// into the top line; the base line is only read.
#pragma once

#include "PixelApplyMode.h"
#include "foundation/ChannelMath.h"
#include "foundation/PixTypes.h"

ZKT_BEGIN_NAMESPACE

// Full strength: modes 1..20, 23..28 and 34; any other mode leaves top.
void ApplyPixelLine(const EnginePixel* base, EnginePixel* top, long count, PixelApplyMode mode);
// As above for the pixels whose mask byte is set; 25 and 26 do nothing.
void ApplyPixelLine(const EnginePixel* base, EnginePixel* top, long count, PixelApplyMode mode,
                    const bool* mask);
// Uniform opacity; mode 25 is the sharpening extrapolation, without a mix.
void ApplyPixelLine(const EnginePixel* base, EnginePixel* top, long count, long opacity,
                    PixelApplyMode mode);
void ApplyPixelLine(const EnginePixel* base, EnginePixel* top, long count, long opacity,
                    PixelApplyMode mode, const bool* mask);
// One weight per pixel.
void ApplyPixelLine(const EnginePixel* base, EnginePixel* top, long count, const long* weights,
                    PixelApplyMode mode);
void ApplyPixelLine(const EnginePixel* base, EnginePixel* top, long count, const long* weights,
                    PixelApplyMode mode, const bool* mask);
// top gets the full-strength blend; mixLine moves from its own content
// toward it by opacity.
void ApplyPixelLine(const EnginePixel* base, EnginePixel* mixLine, EnginePixel* top, long count,
                    PixelApplyMode mode, long opacity);
// A colour onto a line by per-pixel weights; weights above full are
// clamped and written back, so a weight array belongs to one job.
void ApplyPixelLine(EnginePixel* line, EnginePixel colour, long count, long* weights,
                    PixelApplyMode mode);
// The same light over a scene dimmed to the ambient level.
void ApplyPixelLineAmbient(EnginePixel* line, EnginePixel colour, long count, long* weights,
                           PixelApplyMode mode, long ambient);
// Colour channels times ambient / 256.
void MixAmbientLight(EnginePixel* line, long count, long ambient);

// The per-pixel kernels. The first argument is changed; alpha is left
// unless a mode takes whole pixels.
void MixPixelLightness(EnginePixelBase* p, const EnginePixelBase* q);
void MixPixelHue(EnginePixelBase* top, const EnginePixelBase* base);
void MixPixelSaturation(EnginePixelBase* top, const EnginePixelBase* base);
// The full-strength blend of one pixel (modes as the full-strength form).
void ApplyPixelMode(EnginePixelBase* top, const EnginePixelBase* base, PixelApplyMode mode);

inline int AbsoluteValue(int x) {
    return x < 0 ? -x : x;
}

namespace pixelapply {

using CV = EngineChannel;
constexpr SInt32 kFull = kEngineChannelMax;
constexpr SInt32 kHalf = channelmath::kHalf;
constexpr int kShift = channelmath::kShift;

// The unshifted luma sum.
inline SInt32 LumaSum(const EnginePixelBase& p) {
    return 77 * SInt32(p.red) + 150 * SInt32(p.green) + 29 * SInt32(p.blue);
}

inline SInt32 Wrap(SInt32 v) {
#if ZKT_IS_16BIT
    // Subtraction wraps within the channel's 0x8001 values.
    return v < 0 ? v + 0x8001 : v;
#else
    return v & 0xFF;
#endif
}

inline SInt32 HardLight(SInt32 a, SInt32 x) {
    const SInt32 screen = channelmath::Screen(a, x);
    const SInt32 multiply = (a * x) >> kShift;
    if (x <= kHalf)
        return a + ((multiply - a) * (kHalf - x)) / kHalf;
    const SInt32 v = a + ((screen - a) * (x - kHalf)) / (kHalf - 1);
#if ZKT_IS_16BIT
    // x - 0x4000 runs up to 0x4000 over a divisor of 0x3FFF, which would
    // carry a full top one step past full scale.
    return v < kFull ? v : kFull;
#else
    return v;
#endif
}

// One channel of a channel-wise mode: t the top, b the base.
template <int M> inline SInt32 Channel(SInt32 t, SInt32 b) {
    if constexpr (M == ePixelApplyLighten) {
        return t > b ? t : b;
    } else if constexpr (M == ePixelApplyDarken) {
        return t < b ? t : b;
    } else if constexpr (M == ePixelApplyMultiply) {
        return t == kFull ? b : (t * b) >> kShift;
    } else if constexpr (M == ePixelApplyScreen) {
        return channelmath::Screen(t, b);
    } else if constexpr (M == ePixelApplyDifference) {
        return AbsoluteValue(t - b);
    } else if constexpr (M == ePixelApplyScaleMultiply) {
        const SInt32 v = (t * b) >> (ZKT_IS_16BIT ? 13 : 6);
        return v < kFull ? v : kFull;
    } else if constexpr (M == ePixelApplyScaleScreen) {
#if ZKT_IS_16BIT
        const SInt32 v = ((0x8000 - t) * (0x8000 - b)) >> 14;
#else
        const SInt32 v = SInt32((UInt32((255 - t) * (255 - b)) * kDiv255Factor) >> 22);
#endif
        return kFull - (v < kFull ? v : kFull);
    } else if constexpr (M == ePixelApplyExpandDifference) {
        const SInt32 v = AbsoluteValue(2 * (b - t));
        return v < kFull ? v : kFull;
    } else if constexpr (M == ePixelApplyExpandDifference2) {
        const SInt32 v = AbsoluteValue(4 * (b - t));
        return v < kFull ? v : kFull;
    } else if constexpr (M == ePixelApplyAdd) {
        return t + b < kFull ? t + b : kFull;
    } else if constexpr (M == ePixelApplySubtract) {
        return Wrap(t - b);
    } else if constexpr (M == ePixelApplyOverlay) {
        constexpr int s = ZKT_IS_16BIT ? 14 : 7;
        return b < kHalf ? (t * b) >> s : kFull - (((kFull - t) * (kFull - b)) >> s);
    } else if constexpr (M == ePixelApplySoftLight) {
#if ZKT_IS_16BIT
        return b + (((((0x8000 - b) * (t - 0x4000)) >> 15) * b) >> 14);
#else
        return b + (((255 - b) * (t - 128) * b) >> 15);
#endif
    } else if constexpr (M == ePixelApplyHardLight) {
        return HardLight(b, t);
    } else if constexpr (M == ePixelApplyMoreGray) {
        return AbsoluteValue(t - kHalf) > AbsoluteValue(b - kHalf) ? b : t;
    } else if constexpr (M == ePixelApplyReverseSubtract) {
        return b - t > 0 ? b - t : 0;
    } else if constexpr (M == ePixelApplyClippedSubtract) {
        return t - b > 0 ? t - b : 0;
    } else if constexpr (M == ePixelApplyLessGray) {
        return AbsoluteValue(t - kHalf) < AbsoluteValue(b - kHalf) ? b : t;
    } else {
        static_assert(M == ePixelApply5050Mix, "not a channel-wise mode");
        return (t + b) >> 1;
    }
}

template <int M>
constexpr bool kWholePixel =
    M == ePixelApplyLighter || M == ePixelApplyDarker || M == ePixelApplyHue ||
    M == ePixelApplySaturation || M == ePixelApplyColor || M == ePixelApplyLightness ||
    M == ePixelApplyLeastGray || M == ePixelApplyMostGray;

// The full-strength blend of the table into top.
template <int M> inline void Blend(EnginePixelBase& top, const EnginePixelBase& base) {
    if constexpr (M == ePixelApplyLighter) {
        if (LumaSum(base) > LumaSum(top))
            top = base;
    } else if constexpr (M == ePixelApplyDarker) {
        if (LumaSum(base) < LumaSum(top))
            top = base;
    } else if constexpr (M == ePixelApplyHue) {
        MixPixelHue(&top, &base);
    } else if constexpr (M == ePixelApplySaturation) {
        MixPixelSaturation(&top, &base);
    } else if constexpr (M == ePixelApplyColor) {
        MixPixelLightness(&top, &base);
    } else if constexpr (M == ePixelApplyLightness) {
        const EnginePixelBase copy = top;
        top = base;
        MixPixelLightness(&top, &copy);
        top.alpha = copy.alpha;
    } else if constexpr (M == ePixelApplyLeastGray) {
        if (AbsoluteValue(LumaSum(base) - kHalf) > AbsoluteValue(LumaSum(top) - kHalf))
            top = base;
    } else if constexpr (M == ePixelApplyMostGray) {
        if (AbsoluteValue(LumaSum(base) - kHalf) < AbsoluteValue(LumaSum(top) - kHalf))
            top = base;
    } else {
        top.red = CV(Channel<M>(top.red, base.red));
        top.green = CV(Channel<M>(top.green, base.green));
        top.blue = CV(Channel<M>(top.blue, base.blue));
    }
}

// The sharpening extrapolation of one channel by k (3 * amount, on the
// 8-bit weight scale): b * (k + 256) - t * k, shifted and clamped.
inline CV Sharpen(SInt32 b, SInt32 t, long k) {
    const long x = b * (k + 256) - t * k;
    return x >= long(kFull) << 8 ? CV(kFull) : x <= 0 ? CV(0) : CV(x >> 8);
}

// k of the extrapolation for an amount on the blend-weight scale.
inline long SharpenFactor(long amount) {
    return ZKT_IS_16BIT ? (3 * amount) >> 7 : 3 * amount;
}

// o + (((r - o) * w) >> shift) on one channel, stored as the channel's low bits.
inline CV MixChannel(SInt32 r, SInt32 o, long w) {
    return CV(o + ((long(r - o) * w) >> kBlendWeightShift));
}

} // namespace pixelapply

// Moves result's colour back toward old by w; a full weight or more keeps it.
inline void MixPixelsByWeight(EnginePixelBase* result, const EnginePixelBase* old, long w) {
    using pixelapply::MixChannel;
    if (w >= kBlendWeightFull)
        return;
    result->red = MixChannel(result->red, old->red, w);
    result->green = MixChannel(result->green, old->green, w);
    result->blue = MixChannel(result->blue, old->blue, w);
}

// out's colour = b + (((a - b) * w) >> shift); out may be a or b.
inline void BlendPixels(EnginePixelBase* out, const EnginePixelBase* a, const EnginePixelBase* b,
                        long w) {
    using pixelapply::MixChannel;
    const SInt32 r = a->red, g = a->green, bl = a->blue;
    out->red = MixChannel(r, b->red, w);
    out->green = MixChannel(g, b->green, w);
    out->blue = MixChannel(bl, b->blue, w);
}

inline int HardLightChannel(int b, int t) {
    return pixelapply::HardLight(b, t);
}
inline void MixPixelScreen(EnginePixelBase* top, const EnginePixelBase* base) {
    pixelapply::Blend<ePixelApplyScreen>(*top, *base);
}
inline void MixPixelScaleScreen(EnginePixelBase* top, const EnginePixelBase* base) {
    pixelapply::Blend<ePixelApplyScaleScreen>(*top, *base);
}
inline void MixPixelScaleMultiply(EnginePixelBase* top, const EnginePixelBase* base) {
    pixelapply::Blend<ePixelApplyScaleMultiply>(*top, *base);
}
inline void MixPixelAdd(EnginePixelBase* top, const EnginePixelBase* base) {
    pixelapply::Blend<ePixelApplyAdd>(*top, *base);
}
inline void MixPixelDifference(EnginePixelBase* top, const EnginePixelBase* base) {
    pixelapply::Blend<ePixelApplyDifference>(*top, *base);
}
inline void MixPixel5050(EnginePixelBase* top, const EnginePixelBase* base) {
    pixelapply::Blend<ePixelApply5050Mix>(*top, *base);
}

ZKT_END_NAMESPACE
