// The rough glow: a spread blur of the source, pushed out into a ring and
// blended with an overdrive mode, the difference between glow and source
// exaggerated, softened once more, optionally scaled and stretched about the
// centre, its opacity scaled (optionally by its own luma) and laid onto the
// source in the chosen apply mode.
#pragma once

#include "image/PixWorld.h"
#include "image/PixelApplyMode.h"
#include "render/BaseRenderer.h"
#include "render/edges/ProcessMapCompositor.h"
#include "render/filters/SpreadBlur.h"

#include <functional>
#include <memory>

ZKT_BEGIN_NAMESPACE

class RoughGlowRenderer : public BaseRenderer {
public:
    enum : uint32_t {
        kOpaqueSource = 6684673,
        kBlurAmount = 6684674,
        kSpread = 6684675,
        kThreshold = 6684676,
        kOverdriveAmount = 6684677,
        kOverdriveMode = 6684678,
        kBlurQuality = 6684679,
        kApplyMode = 6684680,
        kApplyMix = 6684681,
        kMixWithOriginal = 6684682,
        kGlowScale = 6684683,
        kGlowAspect = 6684684,
        kSoftness = 6684685,
        kGlowOpacityScale = 6684686,
        kScaleOpacityFromLuma = 6684687,
        kReduceFlicker = 6160563
    };

    // Throws LException with the memory error when a working image has no
    // pixels, and -108 when the blur cannot be had.
    RoughGlowRenderer(Host* host, BaseKeyFrame& keyframe, const PixWorld& source,
                      const PixWorld& destination, ShortRect rect);
    ~RoughGlowRenderer() override;
    // The blur and the working images are owned once.
    RoughGlowRenderer(const RoughGlowRenderer&) = delete;
    RoughGlowRenderer& operator=(const RoughGlowRenderer&) = delete;

    // Throws LException with the memory error when the final apply cannot
    // have its working image.
    void Render();
    void CleanUp();

    // The overdrive popup as the blur's apply mode.
    static PixelApplyMode OverdriveApplyMode(uint32_t choice);

    bool IsSeparateGlow() const { return fSeparateGlow; }
    const PixWorld* GetGlowImage() const { return fGlowImage.get(); }
    const PixWorld* GetCompositeImage() const { return fCompositeImage.get(); }
    const PixWorld* GetBlurTarget() const { return fBlurTarget; }
    const PixWorld* GetCompositeTarget() const { return fCompositeTarget; }
    PixelApplyMode GetApplyMode() const { return fApplyMode; }
    LightCompositeMode GetLightCompositeMode() const { return fLightCompositeMode; }
    long GetApplyMix() const { return fApplyMix; }
    long GetOverdrive() const { return fOverdrive; }
    bool GetOpaqueSource() const { return fOpaqueSource; }
    float GetGlowScale() const { return fGlowScale; }
    float GetGlowAspect() const { return fGlowAspect; }
    float GetSoftness() const { return fSoftness; }
    const SpreadBlurDataBlock& GetSoftnessSettings() const { return fSoftnessSettings; }
    const SpreadBlur* GetBlur() const { return fBlur.get(); }

    // The overdrive of one glow line against its source line.
    void MixOverdrivePixLine(const EnginePixel* sourceLine, EnginePixel* glowLine, int row) const;

private:
    // True when the overdrive runs in the blur's bands rather than after it.
    bool OverdriveInBlurBands() const;
    void MixOverdrivePixMaps();
    void ScaleGlow();
    // The glow's opacity scaled (by its luma too) row by row; empty where
    // nothing changes.
    std::function<void(SInt32)> OpacityRows(const PixWorld& glow, float opacityScale,
                                            bool fromLuma) const;
    // The glow laid onto the source, opacityRows run on its rows first.
    void FinalComposite(bool fromLuma, float opacityScale, std::function<void(SInt32)> opacityRows);

    bool fSeparateGlow = false;
    const PixWorld* fSource;
    const PixWorld* fDestination;
    std::unique_ptr<PixWorld> fGlowImage;
    std::unique_ptr<PixWorld> fCompositeImage;
    const PixWorld* fBlurTarget = nullptr;
    const PixWorld* fCompositeTarget = nullptr;
    std::unique_ptr<SpreadBlur> fBlur;
    PixelApplyMode fApplyMode = PixelApplyMode(0);
    LightCompositeMode fLightCompositeMode = kLightCompositeNone;
    long fApplyMix = 0;
    long fOverdrive = 0;
    bool fOpaqueSource = false;
    float fGlowScale = 1.0f;
    float fGlowAspect = 0.0f;
    SpreadBlurDataBlock fSoftnessSettings;
    float fSoftness = 0.0f;
    ConvolutionAlphaQuality fAlphaQuality = eAlphaWeighted;
};

ZKT_END_NAMESPACE
