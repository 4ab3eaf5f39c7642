// The per-pixel kernels of the spot light. A lit pixel is made in two moves:
// the light colour is blended with a pixel by the apply mode, and the blend
// is mixed into the source by the pixel's light level. Five variants serve
// the line appliers: Default (plain light), General (apply mix and ambient),
// Second layer (blended with another layer's pixel), Variable (a light colour
// per pixel) and Variable second layer.
//
// Levels are unsigned, full at 256 (0x8000 in the 16-bit build); the apply
// mix and the ambient multipliers are on 0..256 in both builds.
#pragma once

#include "ZktConfig.h"
#include "foundation/PixTypes.h"
#include "image/PixelApply.h"
#include "image/PixelApplyMode.h"
#include "zktport/MacTypes.h"

#include <cstdint>
#include <type_traits>

ZKT_BEGIN_NAMESPACE

namespace spotapply {

#if ZKT_IS_16BIT
constexpr UInt32 kLevelFull = 0x8000;
constexpr int kLevelShift = 15;
#else
constexpr UInt32 kLevelFull = 256;
constexpr int kLevelShift = 8;
#endif
constexpr SInt32 kChannelFull = kEngineChannelMax;

// The 21 modes with a kernel, in mode order.
#define ZKT_SPOT_LIGHT_MODES(X)                                                                    \
    X(Normal, ePixelApplyNormal)                                                                   \
    X(Lighten, ePixelApplyLighten)                                                                 \
    X(Darken, ePixelApplyDarken)                                                                   \
    X(Multiply, ePixelApplyMultiply)                                                               \
    X(Screen, ePixelApplyScreen)                                                                   \
    X(Difference, ePixelApplyDifference)                                                           \
    X(Lighter, ePixelApplyLighter)                                                                 \
    X(Darker, ePixelApplyDarker)                                                                   \
    X(ScaleMultiply, ePixelApplyScaleMultiply)                                                     \
    X(ScaleScreen, ePixelApplyScaleScreen)                                                         \
    X(ExpandDifference, ePixelApplyExpandDifference)                                               \
    X(ExpandDifference2, ePixelApplyExpandDifference2)                                             \
    X(Add, ePixelApplyAdd)                                                                         \
    X(Subtract, ePixelApplySubtract)                                                               \
    X(Overlay, ePixelApplyOverlay)                                                                 \
    X(SoftLight, ePixelApplySoftLight)                                                             \
    X(HardLight, ePixelApplyHardLight)                                                             \
    X(Hue, ePixelApplyHue)                                                                         \
    X(Saturation, ePixelApplySaturation)                                                           \
    X(Color, ePixelApplyColor)                                                                     \
    X(Lightness, ePixelApplyLightness)

template <int M> using Mode = std::integral_constant<int, M>;

// Calls f with the mode as a constant: 1..20 as they are, anything else
// (Transparency and Opacity included) as Normal. Chosen once per row.
template <class F> void DispatchLightMode(SInt32 mode, F&& f) {
    switch (mode) {
#define ZKT_SPOT_LIGHT_CASE(Name, M)                                                               \
    case M:                                                                                        \
        f(Mode<M>{});                                                                              \
        return;
        ZKT_SPOT_LIGHT_MODES(ZKT_SPOT_LIGHT_CASE)
#undef ZKT_SPOT_LIGHT_CASE
    default:
        f(Mode<ePixelApplyNormal>{});
        return;
    }
}

// The blend f(L, B) of every mode but Add: x holds L on entry.
template <int M> inline void BlendLight(EnginePixelBase& x, const EnginePixelBase& b) {
    static_assert(M != ePixelApplyAdd, "Add has its own formula per variant");
    if constexpr (M != ePixelApplyNormal)
        pixelapply::Blend<M>(x, b);
}

inline EngineChannel MinFull(SInt64 v) {
    return EngineChannel(v < 0 ? 0 : v > kChannelFull ? kChannelFull : v);
}

} // namespace spotapply

// The light colour, apply mix and ambient multipliers the kernels read;
// fixed while a light renders.
class SpotLightApply {
public:
    SpotLightApply() = default;
    // ambient: 257 multipliers, one per level 0..256; it must outlive the
    // kernels.
    SpotLightApply(EnginePixel lightColor, float applyMix, const SInt32* ambient);

    void SetLightColor(EnginePixel c) { fLightColor = c; }
    void SetApplyMix(float applyMix);
    void SetAmbientArray(const SInt32* ambient) { fAmbient = ambient; }
    EnginePixel LightColor() const { return fLightColor; }

    // The ambient multiplier of a level at most full (negative ones read 0).
    SInt32 Ambient(UInt32 w) const {
        const SInt32 a = fAmbient[ZKT_IS_16BIT ? w >> 7 : w];
        return a < 0 ? 0 : a;
    }

    // dst's colour mixed into the source darkened by its level's ambient;
    // dst takes src's alpha.
    void MixPixelsRGBAmbient(EnginePixelBase* dst, const EnginePixelBase& src, long w) const {
        // Outside 0..full there is no ambient entry and the mix would overflow.
        w = w < 0 ? 0 : w > long(spotapply::kLevelFull) ? long(spotapply::kLevelFull) : w;
        const SInt32 a = Ambient(UInt32(w));
        auto mix = [&](EngineChannel& x, SInt32 s) {
            if (a < 256)
                s = (s * a) >> 8;
            x = EngineChannel(s + ((SInt32(x) - s) * SInt32(w) >> spotapply::kLevelShift));
        };
        mix(dst->red, src.red);
        mix(dst->green, src.green);
        mix(dst->blue, src.blue);
        dst->alpha = src.alpha;
    }

    // One channel of the ambient mix in unsigned arithmetic, capped at full.
    UInt32 MixChannelAmbient(UInt32 a, UInt32 b, long c) const;

    // The five variants; the light's named kernels (one per variant and
    // mode) call these.
    template <int M> void Default(EnginePixel& dst, const EnginePixel& src, UInt32 level) const {
        const UInt32 w = level < spotapply::kLevelFull ? level : spotapply::kLevelFull;
        if constexpr (M == ePixelApplyAdd) {
            auto add = [&](SInt32 s, SInt32 l) {
                return spotapply::MinFull(s + ((SInt64(w) * l) >> spotapply::kLevelShift));
            };
            dst.alpha = src.alpha;
            dst.red = add(src.red, fLightColor.red);
            dst.green = add(src.green, fLightColor.green);
            dst.blue = add(src.blue, fLightColor.blue);
        } else {
            EnginePixelBase x = fLightColor;
            x.alpha = src.alpha;
            spotapply::BlendLight<M>(x, src);
            MixPixelsByWeight(&x, &src, long(w));
            dst = x;
        }
    }

    template <int M> void General(EnginePixel& dst, const EnginePixel& src, UInt32 level) const {
        Lit<M>(dst, src, src, fLightColor, Clamp(level));
    }

    template <int M>
    void SecondLayer(const EnginePixel& second, EnginePixel& dst, const EnginePixel& src,
                     UInt32 level) const {
        Lit<M>(dst, src, second, fLightColor, Clamp(level));
    }

    template <int M>
    void Variable(EnginePixel& dst, const EnginePixel& src, UInt32 level,
                  EnginePixel lightColor) const {
        Brighten(lightColor, level);
        Lit<M>(dst, src, src, lightColor, level);
    }

    template <int M>
    void VariableSecondLayer(const EnginePixel& second, EnginePixel& dst, const EnginePixel& src,
                             UInt32 level, EnginePixel lightColor) const {
        Brighten(lightColor, level);
        Lit<M>(dst, src, second, lightColor, level);
    }

    // Pulls a lit pixel toward the light colour where the source is partly
    // transparent; only for a level above 0 and a source that is not opaque.
    static void AdjustLightForAlpha(EnginePixel& dst, long level, const EnginePixel& src,
                                    const EnginePixel& lightColor) {
        const SInt64 a = src.alpha;
        if (a == 0) {
            dst.red = lightColor.red;
            dst.green = lightColor.green;
            dst.blue = lightColor.blue;
            return;
        }
        SInt64 k = a;
        if (level < a) {
            const SInt64 t = SInt64(spotapply::kLevelFull) - a;
            const SInt64 m = level < SInt64(spotapply::kLevelFull) ? level : spotapply::kLevelFull;
            k = a - ((a - level) * (((t * m) >> spotapply::kLevelShift) - t)) / a;
        }
        auto pull = [&](EngineChannel& c, SInt64 l) {
            c = EngineChannel(l + (((SInt64(c) - l) * k) >> spotapply::kLevelShift));
        };
        pull(dst.red, lightColor.red);
        pull(dst.green, lightColor.green);
        pull(dst.blue, lightColor.blue);
    }
    void AdjustLightForAlpha(EnginePixel& dst, long level, const EnginePixel& src) const {
        AdjustLightForAlpha(dst, level, src, fLightColor);
    }

    // Runs over the source pixels [first, end); dst, levels, second and
    // lightColors are read at the same columns. Transparency and Opacity
    // change only the source's alpha; other modes outside 1..20 light as
    // Normal. A light colour below full alpha scales its level, which is
    // written back.
    void ApplyRunDefault(SInt32 mode, const EnginePixel* first, const EnginePixel* end,
                         EnginePixel* dst, const UInt32* levels) const;
    void ApplyRunGeneral(SInt32 mode, const EnginePixel* first, const EnginePixel* end,
                         EnginePixel* dst, const UInt32* levels) const;
    void ApplyRunSecondLayer(SInt32 mode, const EnginePixel* second, const EnginePixel* first,
                             const EnginePixel* end, EnginePixel* dst, const UInt32* levels) const;
    void ApplyRunFromPixels(SInt32 mode, const EnginePixel* first, const EnginePixel* end,
                            EnginePixel* dst, UInt32* levels, const EnginePixel* lightColors) const;
    void ApplyRunFromPixelsSecondLayer(SInt32 mode, const EnginePixel* second,
                                       const EnginePixel* first, const EnginePixel* end,
                                       EnginePixel* dst, UInt32* levels,
                                       const EnginePixel* lightColors) const;

    // The alpha-only light modes on one pixel.
    static void Transparency(EnginePixel& dst, const EnginePixel& src, UInt32 level) {
        dst = src;
        if (level != 0)
            dst.alpha = src.alpha <= level ? 0 : EngineChannel(src.alpha - level);
    }
    static void Opacity(EnginePixel& dst, const EnginePixel& src, UInt32 level) {
        dst = src;
        if (level != 0)
            dst.alpha = spotapply::MinFull(SInt64(src.alpha) + level);
    }

private:
    static UInt32 Clamp(UInt32 level) {
        return level < spotapply::kLevelFull ? level : spotapply::kLevelFull;
    }

    // Levels above full brighten the light colour instead; the product is
    // taken in 64 bits, which a 16-bit channel times a level above twice
    // full would pass in 32.
    static void Brighten(EnginePixel& c, UInt32& level) {
        if (level <= spotapply::kLevelFull)
            return;
        auto up = [&](EngineChannel v) {
            return spotapply::MinFull(SInt64((UInt64(v) * level) >> spotapply::kLevelShift));
        };
        c.red = up(c.red);
        c.green = up(c.green);
        c.blue = up(c.blue);
        level = spotapply::kLevelFull;
    }

    // x's colour moved toward k by the apply mix; x takes k's alpha.
    void ApplyMixToward(EnginePixelBase& x, const EnginePixelBase& k) const {
        if (fMix <= 255) {
            auto mix = [&](EngineChannel& c, SInt32 kc) {
                c = EngineChannel(kc + (((SInt32(c) - kc) * fMix) >> 8));
            };
            mix(x.red, k.red);
            mix(x.green, k.green);
            mix(x.blue, k.blue);
        }
        x.alpha = k.alpha;
    }

    // General and its three relatives: b is the pixel the light is blended
    // with, w at most full.
    template <int M>
    void Lit(EnginePixel& dst, const EnginePixel& src, const EnginePixel& b, EnginePixel light,
             UInt32 w) const {
        if constexpr (M == ePixelApplyAdd) {
            // A second layer darker than the source gives a negative term;
            // the signed sum is clamped, never wrapped.
            const SInt32 a = Ambient(w);
            auto add = [&](SInt64 s, SInt64 bc, SInt64 l) {
                return spotapply::MinFull(((s * a) >> 8) +
                                          (((bc + l - s) * SInt64(w)) >> spotapply::kLevelShift));
            };
            dst.alpha = src.alpha;
            dst.red = add(src.red, b.red, light.red);
            dst.green = add(src.green, b.green, light.green);
            dst.blue = add(src.blue, b.blue, light.blue);
            if (fApplyMix != 256.0f) {
                EnginePixelBase t = light;
                MixPixelsRGBAmbient(&t, src, long(w));
                ApplyMixToward(dst, t);
            }
        } else {
            EnginePixelBase x = light;
            if constexpr (M != ePixelApplyNormal) {
                spotapply::BlendLight<M>(x, b);
                ApplyMixToward(x, light);
            }
            MixPixelsRGBAmbient(&x, src, long(w));
            dst = x;
        }
    }

    EnginePixel fLightColor{};
    float fApplyMix = 256.0f;
    SInt32 fMix = 256; // trunc(applyMix), kept within 0..256
    const SInt32* fAmbient = nullptr;
};

ZKT_END_NAMESPACE
