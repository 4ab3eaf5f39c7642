// Pixel mixers: one foreground pixel laid onto one background pixel in one
// blend mode, a class per mode so that the mode is chosen once per layer
// and not per pixel. On top of the blend a mixer applies its mode mix and
// the alpha rule of layered paint: the blend acts only where the background
// has coverage, and a foreground more opaque than the background shows
// through unblended in proportion.
//
// The mix is on the build's blend-weight scale (kBlendWeightFull is the
// blended colour unmixed); coverages are channel values.
#pragma once

#include "LerpPixel.h"
#include "PixelApply.h"
#include "PixelOver.h"

#include <memory>

ZKT_BEGIN_NAMESPACE

class PixelMixer {
public:
    explicit PixelMixer(unsigned long mix) : fMix(UInt32(mix)) {}
    PixelMixer(const PixelMixer&) = default;
    PixelMixer& operator=(const PixelMixer&) = default;
    // Owners delete mixers through this class.
    virtual ~PixelMixer() = default;

    // Reads background and foreground, then writes result, which may be
    // either of them. The base class leaves result as it was.
    virtual void MixPixel(const EnginePixelBase& background, const EnginePixelBase& foreground,
                          EnginePixelBase& result) {
        (void)background;
        (void)foreground;
        (void)result;
    }

    UInt32 Mix() const { return fMix; }

protected:
    // The mode mix and the composite on a pixel blended by the caller,
    // which is mixed in place.
    void CompositePix(const EnginePixelBase& background, const EnginePixelBase& foreground,
                      EnginePixelBase& blended, EnginePixelBase& result) const {
        using CV = EngineChannel;
        constexpr SInt32 full = kEngineChannelMax;
        if (fMix < UInt32(kBlendWeightFull))
            BlendPixels(&blended, &blended, &foreground, long(fMix));
        const SInt32 a = background.alpha, f = foreground.alpha;
        if (a == 0) {
            result = foreground;
        } else if (f == 0) {
            result = background;
        } else if (a == full && f == full) {
            result = blended;
        } else if (a == full) {
            EnginePixelBase r = background;
            LerpPixelRGB(background, blended, r, f);
            r.alpha = CV(full);
            result = r;
        } else {
            EnginePixelBase m = blended;
            m.alpha = CV(f);
            EnginePixelBase r;
            CompositePixelInFront(&background, &m, &r);
            if (f > a) {
                EnginePixelBase y;
                CompositePixelInFront(&background, &foreground, &y);
                const long w = (long(f - a) * kBlendWeightFull) / f;
                BlendPixels(&r, &y, &r, w);
            }
            r.alpha = CV(f == full ? full : channelmath::Screen(a, f));
            result = r;
        }
    }

    UInt32 fMix;
};

// The blending mixers, modes 1 to 20.
template <PixelApplyMode M> class PixelMixerOf : public PixelMixer {
public:
    using PixelMixer::PixelMixer;
    void MixPixel(const EnginePixelBase& background, const EnginePixelBase& foreground,
                  EnginePixelBase& result) override {
        EnginePixelBase blended = foreground;
        pixelapply::Blend<M>(blended, background);
        CompositePix(background, foreground, blended, result);
    }
};

// Normal is the plain composite; the mix is not used.
class PixelMixerNormal final : public PixelMixer {
public:
    using PixelMixer::PixelMixer;
    void MixPixel(const EnginePixelBase& background, const EnginePixelBase& foreground,
                  EnginePixelBase& result) override {
        CompositePixelInFront(&background, &foreground, &result);
    }
};

#define ZKT_PIXEL_MIXER(name, mode)                                                                \
    class name final : public PixelMixerOf<mode> {                                                 \
    public:                                                                                        \
        using PixelMixerOf<mode>::PixelMixerOf;                                                    \
    };
ZKT_PIXEL_MIXER(PixelMixerLighten, ePixelApplyLighten)
ZKT_PIXEL_MIXER(PixelMixerDarken, ePixelApplyDarken)
ZKT_PIXEL_MIXER(PixelMixerMultiply, ePixelApplyMultiply)
ZKT_PIXEL_MIXER(PixelMixerScreen, ePixelApplyScreen)
ZKT_PIXEL_MIXER(PixelMixerDifference, ePixelApplyDifference)
ZKT_PIXEL_MIXER(PixelMixerLighter, ePixelApplyLighter)
ZKT_PIXEL_MIXER(PixelMixerDarker, ePixelApplyDarker)
ZKT_PIXEL_MIXER(PixelMixerScaleMultiply, ePixelApplyScaleMultiply)
ZKT_PIXEL_MIXER(PixelMixerScaleScreen, ePixelApplyScaleScreen)
ZKT_PIXEL_MIXER(PixelMixerExpandDifference, ePixelApplyExpandDifference)
ZKT_PIXEL_MIXER(PixelMixerExpandDifference2, ePixelApplyExpandDifference2)
ZKT_PIXEL_MIXER(PixelMixerAdd, ePixelApplyAdd)
ZKT_PIXEL_MIXER(PixelMixerSubtract, ePixelApplySubtract)
ZKT_PIXEL_MIXER(PixelMixerOverlay, ePixelApplyOverlay)
ZKT_PIXEL_MIXER(PixelMixerSoftLight, ePixelApplySoftLight)
ZKT_PIXEL_MIXER(PixelMixerHardLight, ePixelApplyHardLight)
ZKT_PIXEL_MIXER(PixelMixerHue, ePixelApplyHue)
ZKT_PIXEL_MIXER(PixelMixerSaturation, ePixelApplySaturation)
ZKT_PIXEL_MIXER(PixelMixerColor, ePixelApplyColor)
ZKT_PIXEL_MIXER(PixelMixerLightness, ePixelApplyLightness)
#undef ZKT_PIXEL_MIXER

// The boost modes need whole images; their mixers leave the result.
#define ZKT_PIXEL_MIXER(name)                                                                      \
    class name final : public PixelMixer {                                                         \
    public:                                                                                        \
        using PixelMixer::PixelMixer;                                                              \
    };
ZKT_PIXEL_MIXER(PixelMixerBoostExpo1)
ZKT_PIXEL_MIXER(PixelMixerBoostExpo2)
ZKT_PIXEL_MIXER(PixelMixerBoostEQPowerPlus)
ZKT_PIXEL_MIXER(PixelMixerBoostEQPowerMinus)
ZKT_PIXEL_MIXER(PixelMixerBoostBias)
#undef ZKT_PIXEL_MIXER

// The mixer of a paint layer: the class of modes 1 to 20, Normal for any
// other mode (the boost modes and 50 50 Mix included).
std::unique_ptr<PixelMixer> NewPaintPixelMixer(PixelApplyMode mode, unsigned long mix);

ZKT_END_NAMESPACE
