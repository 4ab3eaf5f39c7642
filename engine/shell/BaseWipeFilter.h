// The family base of the wipe transitions: one parameter dictionary, the
// pattern presets, and the steps every wipe's render runs before its
// renderer: the remaining percentage, the noise and pattern values over
// time, the fractal texture map, the composite settings, the master border
// controls and the foreground, background, influence and border layers. An
// effect adds its name, controls and the renderer it constructs.
#pragma once

#include "FilterShell.h"
#include "ShellLayer.h"
#include "foundation/SmartPtr.h"
#include "image/RGBMix.h"
#include "params/KeyFrame.h"
#include "params/ParamDescriptionOwner.h"

#include <functional>
#include <memory>

ZKT_BEGIN_NAMESPACE

class ChannelProcessMap;
class WipeRenderer;

namespace wipebase {
enum : uint32_t {
    kWipeAmount = 0x710003,
    kSoftness = 0x710004,
    kAngle = 0x710006,
    kPatternCount = 0x710010,
    kPatternAngle = 0x710013,
    kPatternAngleRate = 0x710014,
    kInfluenceLayer = 0x710019,
    kTexture = 0x710021,
    kPostChoke = 0x71002D,
    kAnimation = 0x710038,
    kPercentDone = 0x710039,
    kBackground = 0x71003F,
    kBlend = 0x710040,
    kBlendBrightness = 0x710041,
    kBlendContrast = 0x710042,
    kBorderThickness = 0x710043,
    kBorderOpacity = 0x710044,
    kBorderColor = 0x710045,
    kBorderOffset = 0x710046,
    kBorderLayer = 0x710049,
    kBorderCount = 0x71004C,
    kBorderOn = 0x71004D,
    kMasterThickness = 0x71004E,
    kMasterOpacity = 0x71004F,
    kMasterOffset = 0x710050,
    kBordersOn = 0x710051,
    kStripeCount = 0x710062,
    kSeparation = 0x710063,
    kLastVariance = 0x710074,
    kPattern = 0x710075,
    kPatternMotion = 0x710076,
    kPatternPhase = 0x710077,
    kPatternVariation = 0x710078,
    kCustomFourier = 0x710079,
    kFourierFirst = 0x71007A,
    kFourierBand = 0x71007B,
    kHarmonics = 0x71007F,
    kMasterWidth = 0x710088,
    kMasterSeparation = 0x710089,
    kTransition = 0x71008A,
    kNoiseAmount = 0x5E0028,
    kNoiseSize = 0x5E002A,
    kNoisePhase = 0x5E002D,
    kBlockShape = 0x5E0041,
    kBlockVariation = 0x5E0042,
    kBlockAmount = 0x5E0044,
    kBlockDetail = 0x5E0045,
    kBlockRotation = 0x5E0046,
    kNoiseIntensity = 0x5E0063,
    kNoiseSoftness = 0x5E0064,
    kNoiseSeed = 0x5E0065,
    kFractalScale = 0x5E0090,
    kFractalFlowRate = 0x5E0091,
    kFractalFlowDirection = 0x5E0092,
    kFractalMorphStart = 0x5E0093,
    kFractalMorphRate = 0x5E0094,
    kDownsample = 0x5E0097,
    kNoiseMorphRate = 0x5E00A4,
    kFractalType = 0x5E00AA,
    kBlockRate = 0x5E00AE,
    kBlockPhase = 0x5E00AF,
    kStride = 0x1000
};
} // namespace wipebase

class BaseWipeFilter : public FilterShell, public ParamDescriptionOwner {
public:
    static constexpr UInt32 kVersion = 1576449;
    static constexpr UInt32 kMaxBorders = 4;
    // The argument the effects pass to InitParameterMap; it is not read.
    static constexpr UInt32 kParameterMapFlags = 1088;

    // What a wipe's render hands its renderer's constructor.
    struct RendererInputs {
        const PixWorld* foreground;
        const PixWorld* destination;
        const PixWorld* influence;
        ChannelProcessMap* texture;
        const PixWorld* background;
        CompositeDataBlock* composite;
    };
    using RendererFactory = std::function<std::unique_ptr<WipeRenderer>(const RendererInputs&)>;
    // Steps of the frame some wipes add.
    enum FrameSteps : UInt32 {
        kWithPatternPresets = 1, // the "Pattern" control
        kWithStripeScaling = 2   // "Master Width" and "Master Separation" on two stripe sets
    };

    BaseWipeFilter();
    ~BaseWipeFilter() override;
    BaseWipeFilter(const BaseWipeFilter&) = delete;
    BaseWipeFilter& operator=(const BaseWipeFilter&) = delete;

    // Shell answers.
    const char* GetTransitionCategory() override { return "ZKT3 Wipe Transitions"; }
    const char* GetPresetMatchName() const override { return "ZKT Wipes and Patterns"; }
    UInt32 GetMyVersion() const override { return kVersion; }
    bool SuperviseAllControls() const override { return false; }
    ControlNumberingType ControlIndexingMethod() override { return 3; }
    bool NeedsTransparentDestImage() const override { return false; }
    void HasAVXGeometrics(bool& geometrics, bool& other) override {
        geometrics = false;
        other = false;
    }
    bool HasAVXDropShadow() override { return false; }

    // The family's own.
    virtual void InitParameterMap(ParamDescription& description, UInt32 flags);
    virtual bool SharesWipePresets() { return true; }
    virtual bool UsesNewPCScheme() { return true; }
    virtual bool NeedsPixelChooserPresetPopup() { return false; }
    static bool CanBeTransitionInAVX() { return true; }

    void SetPercentDoneKeyFrame();
    void SetNoiseParams();
    void InitPatterns(UInt32 count);
    void InitCompositeData(const PixWorld& world);

    // The whole frame: every step before the renderer, the renderer made by
    // make, its borders and its render. Returns the error status.
    SInt32 RenderWipe(const PixWorld& source, const PixWorld& destination,
                      const RendererFactory& make, UInt32 steps);

    // Views for the effects and tests.
    ChannelProcessMap* GetTextureMap() const { return fTextureMap.Get(); }
    const CompositeDataBlock& GetCompositeData() const { return fCompositeData; }
    bool CompositeNeeded() const { return fCompositeNeeded; }
    bool BackgroundPresent() const { return fBackgroundPresent; }

protected:
    virtual void SetPresetPatternKeyframeValues();

    bool MakeTextureMap(const PixWorld& world);
    void ApplyBorderMasterControls();
    void SetBorderWorlds(WipeRenderer& renderer, const PixWorld& world);
    const PixWorld& GetForegroundLayer(const PixWorld& world);
    const PixWorld* GetBackgroundLayer(const PixWorld& world) const;
    void ScaleRadiusParameters(UInt32 count);
    void ScaleSeparationParameters(UInt32 count);
    // The influence layer at the frame's size; its image, or the source
    // when it is not checked out.
    const PixWorld& MakeInfluenceLayer(const PixWorld& source, const PixWorld& frame);

    // A value of this render's key frame: the control's, or the
    // dictionary's default for a parameter no control shows.
    float KeyValue(UInt32 id) { return GetKeyFrame().GetParam(id); }
    // The border count option, at most the slots there are.
    UInt32 BorderSlots();

    SmartPtr<ChannelProcessMap> fTextureMap;
    CompositeDataBlock fCompositeData;
    bool fCompositeNeeded = false;
    SmartPtr<ShellLayer> fBackgroundLayer;
    SmartPtr<ShellLayer> fBorderLayers[kMaxBorders];
    bool fBackgroundPresent = false;
    PixWorld fForegroundWorld;
    SmartPtr<ShellLayer> fInfluenceLayer;
};

ZKT_END_NAMESPACE
