/*
 * Lights a row of pixels in a chosen apply mode. A run walks parallel arrays by column: source,
 * destination and levels, plus a second layer or per-pixel light colours where the variant has
 * them. The shared driver settles the mode once, then the variant's lambda lights a column with a
 * kernel from the header and repairs it where the source is not opaque. Mix and ambient are read
 * from the object, so they must be set before a run that uses them. SpotLight's single-pixel
 * members reuse the same kernels through a temporary object.
 */
#include "SpotLightApply.h"

#include "SpotLight.h"

#include "foundation/FloatToInt.h"

ZKT_BEGIN_NAMESPACE

SpotLightApply::SpotLightApply(EnginePixel lightColor, float applyMix, const SInt32* ambient)
    : fLightColor(lightColor), fAmbient(ambient) {
    SetApplyMix(applyMix);
}

void SpotLightApply::SetApplyMix(float applyMix) {
    // The raw float is kept beside the clamped integer because Add compares it with exactly 256 to
    // decide on its extra mix. A value of 300 leaves fApplyMix at 300 and fMix at 256, so Add
    // enters that step but its colours stay as they were.
    fApplyMix = applyMix;
    // Outside 0..256 the mix would carry channels past their range.
    const SInt32 m = TruncToSInt32(applyMix);
    fMix = m < 0 ? 0 : m > 256 ? 256 : m;
}

// Darkens b by the ambient entry, then adds the share w of the distance from b to a. That distance
// uses b before darkening, while MixPixelsRGBAmbient mixes from the darkened value. With 8-bit
// levels, a = 200, b = 100, c = 128 and an ambient of 128 give 50 + 50 = 100 here, but 50 + 75 =
// 125 there.
UInt32 SpotLightApply::MixChannelAmbient(UInt32 a, UInt32 b, long c) const {
    // Clamped first because w picks the ambient entry, and the table ends at the one for full
    // level.
    const UInt32 w = c < 0                               ? 0
                     : UInt32(c) < spotapply::kLevelFull ? UInt32(c)
                                                         : spotapply::kLevelFull;
    const UInt32 v = ((b * UInt32(Ambient(w))) >> 8) + (((a - b) * w) >> spotapply::kLevelShift);
    return v < UInt32(spotapply::kChannelFull) ? v : UInt32(spotapply::kChannelFull);
}

namespace {

// One run: Transparency and Opacity on the source's alpha, the kernel of
// the mode otherwise, then the repair of partly transparent sources.
template <class Kernel>
void Run(SInt32 mode, const EnginePixel* first, const EnginePixel* end, EnginePixel* dst,
         const UInt32* levels, Kernel kernel) {
    const ptrdiff_t n = end - first;
    // Both alpha modes must return before the dispatch, which would light them as Normal. The
    // kernel is not called for them.
    if (mode == ePixelApplyTransparency) {
        for (ptrdiff_t i = 0; i < n; ++i)
            SpotLightApply::Transparency(dst[i], first[i], levels[i]);
        return;
    }
    if (mode == ePixelApplyOpacity) {
        for (ptrdiff_t i = 0; i < n; ++i)
            SpotLightApply::Opacity(dst[i], first[i], levels[i]);
        return;
    }
    // The generic lambda is compiled per mode constant, so the loop sits inside the mode choice
    // and the kernel can use the mode as a template argument.
    spotapply::DispatchLightMode(mode, [&](auto m) {
        for (ptrdiff_t i = 0; i < n; ++i)
            kernel(m, i);
    });
}

// The level of a light colour below full alpha, scaled by that alpha.
inline UInt32 ScaledLevel(UInt32* levels, ptrdiff_t i, const EnginePixel& lc) {
    // The result is stored back, so a second pass over the same levels would scale them again.
    // With 8-bit levels, level 256 and alpha 64 give 64, and alpha 0 gives level 0.
    if (lc.alpha < spotapply::kChannelFull)
        levels[i] = UInt32((UInt64(levels[i]) * lc.alpha) >> spotapply::kLevelShift);
    return levels[i];
}

} // namespace

void SpotLightApply::ApplyRunDefault(SInt32 mode, const EnginePixel* first, const EnginePixel* end,
                                     EnginePixel* dst, const UInt32* levels) const {
    Run(mode, first, end, dst, levels, [&](auto m, ptrdiff_t i) {
        constexpr int M = decltype(m)::value;
        Default<M>(dst[i], first[i], levels[i]);
        // The repair works on the lit pixel, so it must follow the kernel. Level 0 is left out
        // because a source of alpha 0 would otherwise take the light colour while unlit. With
        // 8-bit levels, alpha 128 and level 64 give a weight of 176, so the pixel keeps 176/256 of
        // its distance from the light colour; from level 128 up the weight is the alpha itself.
        if (levels[i] != 0 && first[i].alpha != spotapply::kChannelFull)
            AdjustLightForAlpha(dst[i], long(levels[i]), first[i]);
    });
}

void SpotLightApply::ApplyRunGeneral(SInt32 mode, const EnginePixel* first, const EnginePixel* end,
                                     EnginePixel* dst, const UInt32* levels) const {
    Run(mode, first, end, dst, levels, [&](auto m, ptrdiff_t i) {
        constexpr int M = decltype(m)::value;
        // Needed at level 0 too, since the first ambient entry can still darken the source. The
        // ambient array must be set, as it is read without a null check.
        General<M>(dst[i], first[i], levels[i]);
        if (levels[i] != 0 && first[i].alpha != spotapply::kChannelFull)
            AdjustLightForAlpha(dst[i], long(levels[i]), first[i]);
    });
}

void SpotLightApply::ApplyRunSecondLayer(SInt32 mode, const EnginePixel* second,
                                         const EnginePixel* first, const EnginePixel* end,
                                         EnginePixel* dst, const UInt32* levels) const {
    Run(mode, first, end, dst, levels, [&](auto m, ptrdiff_t i) {
        constexpr int M = decltype(m)::value;
        // The second layer only feeds the blend; darkening, alpha and the repair below follow the
        // source pixel.
        SecondLayer<M>(second[i], dst[i], first[i], levels[i]);
        if (levels[i] != 0 && first[i].alpha != spotapply::kChannelFull)
            AdjustLightForAlpha(dst[i], long(levels[i]), first[i]);
    });
}

void SpotLightApply::ApplyRunFromPixels(SInt32 mode, const EnginePixel* first,
                                        const EnginePixel* end, EnginePixel* dst, UInt32* levels,
                                        const EnginePixel* lightColors) const {
    const ptrdiff_t n = end - first;
    if (mode == ePixelApplyTransparency || mode == ePixelApplyOpacity) {
        // Run reads the levels directly in these modes, so they are scaled in a pass of their own
        // and the kernel passed on is empty.
        for (ptrdiff_t i = 0; i < n; ++i)
            ScaledLevel(levels, i, lightColors[i]);
        Run(mode, first, end, dst, levels, [](auto, ptrdiff_t) {});
        return;
    }
    Run(mode, first, end, dst, levels, [&](auto m, ptrdiff_t i) {
        constexpr int M = decltype(m)::value;
        // Scaling comes before the kernel tests for a level above full: 512 under a light alpha of
        // 128 becomes 256 and no longer brightens.
        const UInt32 level = ScaledLevel(levels, i, lightColors[i]);
        Variable<M>(dst[i], first[i], level, lightColors[i]);
        // Variable brightens its own copies, so the repair pulls toward the light colour as given,
        // with the level not yet capped.
        if (level != 0 && first[i].alpha != spotapply::kChannelFull)
            AdjustLightForAlpha(dst[i], long(level), first[i], lightColors[i]);
    });
}

void SpotLightApply::ApplyRunFromPixelsSecondLayer(SInt32 mode, const EnginePixel* second,
                                                   const EnginePixel* first, const EnginePixel* end,
                                                   EnginePixel* dst, UInt32* levels,
                                                   const EnginePixel* lightColors) const {
    const ptrdiff_t n = end - first;
    // The second layer plays no part in the alpha modes.
    if (mode == ePixelApplyTransparency || mode == ePixelApplyOpacity) {
        for (ptrdiff_t i = 0; i < n; ++i)
            ScaledLevel(levels, i, lightColors[i]);
        Run(mode, first, end, dst, levels, [](auto, ptrdiff_t) {});
        return;
    }
    Run(mode, first, end, dst, levels, [&](auto m, ptrdiff_t i) {
        constexpr int M = decltype(m)::value;
        const UInt32 level = ScaledLevel(levels, i, lightColors[i]);
        VariableSecondLayer<M>(second[i], dst[i], first[i], level, lightColors[i]);
        if (level != 0 && first[i].alpha != spotapply::kChannelFull)
            AdjustLightForAlpha(dst[i], long(level), first[i], lightColors[i]);
    });
}

// The light's named kernels over its colour, apply mix and ambient array.
#define ZKT_SPOT_LIGHT_MEMBERS(Name, M)                                                            \
    void SpotLight::ApplyDefaultLight##Name(EnginePixel& dst, const EnginePixel& src,              \
                                            UInt32 level) const {                                  \
        SpotLightApply(fLightColor, fApplyMix, fAmbientArray).Default<M>(dst, src, level);         \
    }                                                                                              \
    void SpotLight::ApplyGeneralLight##Name(EnginePixel& dst, const EnginePixel& src,              \
                                            UInt32 level) const {                                  \
        SpotLightApply(fLightColor, fApplyMix, fAmbientArray).General<M>(dst, src, level);         \
    }                                                                                              \
    void SpotLight::ApplySecondLayerLight##Name(const EnginePixel& second, EnginePixel& dst,       \
                                                const EnginePixel& src, UInt32 level) const {      \
        SpotLightApply(fLightColor, fApplyMix, fAmbientArray)                                      \
            .SecondLayer<M>(second, dst, src, level);                                              \
    }                                                                                              \
    void SpotLight::ApplyVariableLight##Name(EnginePixel& dst, const EnginePixel& src,             \
                                             UInt32 level, EnginePixel lightColor) const {         \
        SpotLightApply(fLightColor, fApplyMix, fAmbientArray)                                      \
            .Variable<M>(dst, src, level, lightColor);                                             \
    }                                                                                              \
    void SpotLight::ApplyVariableSecondLayerLight##Name(                                           \
        const EnginePixel& second, EnginePixel& dst, const EnginePixel& src, UInt32 level,         \
        EnginePixel lightColor) const {                                                            \
        SpotLightApply(fLightColor, fApplyMix, fAmbientArray)                                      \
            .VariableSecondLayer<M>(second, dst, src, level, lightColor);                          \
    }
// Defines five members per listed mode, which SpotLight must declare. Unlike the runs, they
// neither repair for source alpha nor scale the level by the light's alpha.
ZKT_SPOT_LIGHT_MODES(ZKT_SPOT_LIGHT_MEMBERS)
#undef ZKT_SPOT_LIGHT_MEMBERS

void SpotLight::MixPixelsRGBAmbient(EnginePixel* dst, const EnginePixel& src, SInt32 w) const {
    SpotLightApply(fLightColor, fApplyMix, fAmbientArray).MixPixelsRGBAmbient(dst, src, w);
}

UInt32 SpotLight::MixChannelAmbient(UInt32 a, UInt32 b, SInt32 c) const {
    return SpotLightApply(fLightColor, fApplyMix, fAmbientArray).MixChannelAmbient(a, b, c);
}

ZKT_END_NAMESPACE
