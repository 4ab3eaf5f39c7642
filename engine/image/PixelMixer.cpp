/*
 * Maps a blend mode to a new heap-allocated mixer that the caller owns, so a layer pays for the
 * mode switch once and then makes one virtual MixPixel call per pixel.
 */
#include "PixelMixer.h"

ZKT_BEGIN_NAMESPACE

std::unique_ptr<PixelMixer> NewPaintPixelMixer(PixelApplyMode mode, unsigned long mix) {
    switch (mode) {
// Each case returns, so none falls through. Class and mode are paired by hand here and again in
// PixelMixer.h, where the mode picks the Blend kernel; a mismatched pair would still compile and
// blend in the wrong mode.
#define ZKT_MIXER_CASE(name, m)                                                                    \
    case m:                                                                                        \
        return std::make_unique<name>(mix);
        ZKT_MIXER_CASE(PixelMixerLighten, ePixelApplyLighten)
        ZKT_MIXER_CASE(PixelMixerDarken, ePixelApplyDarken)
        ZKT_MIXER_CASE(PixelMixerMultiply, ePixelApplyMultiply)
        ZKT_MIXER_CASE(PixelMixerScreen, ePixelApplyScreen)
        ZKT_MIXER_CASE(PixelMixerDifference, ePixelApplyDifference)
        ZKT_MIXER_CASE(PixelMixerLighter, ePixelApplyLighter)
        ZKT_MIXER_CASE(PixelMixerDarker, ePixelApplyDarker)
        ZKT_MIXER_CASE(PixelMixerScaleMultiply, ePixelApplyScaleMultiply)
        ZKT_MIXER_CASE(PixelMixerScaleScreen, ePixelApplyScaleScreen)
        ZKT_MIXER_CASE(PixelMixerExpandDifference, ePixelApplyExpandDifference)
        ZKT_MIXER_CASE(PixelMixerExpandDifference2, ePixelApplyExpandDifference2)
        ZKT_MIXER_CASE(PixelMixerAdd, ePixelApplyAdd)
        ZKT_MIXER_CASE(PixelMixerSubtract, ePixelApplySubtract)
        ZKT_MIXER_CASE(PixelMixerOverlay, ePixelApplyOverlay)
        ZKT_MIXER_CASE(PixelMixerSoftLight, ePixelApplySoftLight)
        ZKT_MIXER_CASE(PixelMixerHardLight, ePixelApplyHardLight)
        ZKT_MIXER_CASE(PixelMixerHue, ePixelApplyHue)
        ZKT_MIXER_CASE(PixelMixerSaturation, ePixelApplySaturation)
        ZKT_MIXER_CASE(PixelMixerColor, ePixelApplyColor)
        ZKT_MIXER_CASE(PixelMixerLightness, ePixelApplyLightness)
#undef ZKT_MIXER_CASE
    default:
        // Modes 0 and 21 to 34 land here, so the result is never null. The mix is stored, but this
        // class's MixPixel does not read it.
        return std::make_unique<PixelMixerNormal>(mix);
    }
}

ZKT_END_NAMESPACE
