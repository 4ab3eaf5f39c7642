// The family base of the ray-light effects: one parameter dictionary, one
// control supervisor, the gradient block, the pixel chooser and motion
// tracker, and the steps every ray effect's render runs around the light
// rays renderer: the chooser map and the derived hidden values before it,
// the mix with the unprocessed source after it. An effect adds its name,
// controls, render and default look.
#pragma once

#include "AEPixelChooserFilter.h"
#include "controls/ParametricGradientFilter.h"
#include "foundation/SmartPtr.h"
#include "params/ParamDescriptionOwner.h"
#include "render/lighting/LightMapParameters.h"

#include <memory>

ZKT_BEGIN_NAMESPACE

class ChannelProcessMap;
class ParametricGradient;

// The frame of "Expand Source %": the layer grown on each side by that share
// of the effect's pixel size, the origin moved by the growth. A frame beyond
// the 16-bit sizes and origins of the engine's images is refused with -108.
SInt32 ExpandSourceFrameSetup(FilterShell& shell, FrameSetupData& data);

class BaseLightRaysFilter : public AEPixelChooserFilter,
                            public ParamDescriptionOwner,
                            public ParametricGradientFilter {
public:
    // The chooser switch the base reads; its ray-light IDs are the lightmaps names.
    static constexpr UInt32 kChooserSwitchID = 0x610021;
    // "Light From" and "Pixel Chooser Target" choices, counted from 0.
    static constexpr UInt32 kLightFromPixelChooser = 11;
    static constexpr UInt32 kTargetMix = 1, kTargetOff = 5;
    // The gradient block of the family: gradient 0, six colours, stride 8.
    static constexpr int kGradientIndex = 0, kGradientColors = 6, kGradientStride = 8;
    // Entries of the procedural-noise variance table: one per eighth of a degree.
    static constexpr UInt32 kNoiseVarianceEntries = 2880;
    // Definitions the supervision copies at least.
    static constexpr SInt32 kSupervisedDefinitions = 128;

    BaseLightRaysFilter();
    ~BaseLightRaysFilter() override;
    BaseLightRaysFilter(const BaseLightRaysFilter&) = delete;
    BaseLightRaysFilter& operator=(const BaseLightRaysFilter&) = delete;

    // Shell answers.
    const char* GetPresetMatchName() const override { return "ZKT Light Rays"; }
    SInt32 HandleUserChangedSupervisorParameter() override;
    bool SuperviseAllControls() const override { return false; }
    UInt8 IsMPFilter() override { return 1; }
    bool SharesLightRaysPresets() override { return true; }
    bool HasMotionTracker() const override { return true; }
    bool HasFrameSetup() override;
    SInt32 FrameSetup(FrameSetupData& data) override;
    SInt32 FrameSetdown(PF_Handle) override { return 0; }
    ControlNumberingType ControlIndexingMethod() override { return 3; }
    bool NeedsTransparentDestImage() const override { return false; }
    SInt32 BuildDynamicPopupString(std::string& items) override;
    void RenderControlPixMap(const PixWorld& world) override;

    // Tracker and chooser answers.
    UInt32 GetMTApplyParam(UInt32 tracker) override;
    void InitParameterMap(ParamDescription& description, UInt32 flags) override;
    bool UsesNewPCScheme() const override { return true; }
    SInt32 GetPCSpecialControlNumber() override {
        return GetControlNumber(lightmaps::kLightSourceX);
    }

    // The family's own.
    virtual bool UseGeometryPopup() { return false; }
    virtual float ScaleMaxInfluenceControl() { return 1.0f; }
    virtual void SetRayKeyFrameValues();
    // Writes the effect's default mExtendRays, mContractRays, mHoldoutRadius.
    virtual void SetDefaultLookValues() = 0;

    // The "Ray Length" slider maximum.
    static float GetMaxRayLengthSliderDefault();
    static bool CanBeTransitionInAVX() { return true; }

    // True means stop: an error is pending or the chosen pixels are shown.
    bool RenderSetup(const PixWorld& source, const PixWorld& destination);
    void SetTextureKeyFrameValues();
    void ApplyPixelChoosersAndMix(const PixWorld& source, const PixWorld& destination);

    // What the renderer is handed.
    ChannelProcessMap* GetLightRaysChooserMap() const { return mPixelChooserMap.Get(); }
    float* GetNoiseVarianceTable() const { return mNoiseVarianceTable.get(); }
    UInt32 GetNoiseVarianceCount() const { return mNoiseVarianceCount; }
    SInt32 GetChooserCount() const { return mChooserCount; }
    UInt8 GetShimmerSource() const { return mShimmerSource; }
    bool IsLightFromPixelChooser() const { return mLightFromPixelChooser; }
    float GetExtendRays() const { return mExtendRays; }
    float GetContractRays() const { return mContractRays; }
    float GetHoldoutRadius() const { return mHoldoutRadius; }

protected:
    void MakeVarianceTableFromProcNoise();

    std::unique_ptr<float[]> mAttenuationTable;
    UInt8 mShimmerSource = 0;
    UInt32 mAttenuationCount = 0;
    std::unique_ptr<float[]> mNoiseVarianceTable;
    SInt32 mNoiseVarianceCount = 0;
    SmartPtr<ParametricGradient> mGradientHolder;
    SmartPtr<ChannelProcessMap> mPixelChooserMap;
    SmartPtr<ChannelProcessMap> mShapeMap;
    float mExtendRays = 0;
    float mContractRays = 0;
    float mHoldoutRadius = 0;
    bool mLightFromPixelChooser = false;
    SInt32 mChooserCount = 0;
};

ZKT_END_NAMESPACE
