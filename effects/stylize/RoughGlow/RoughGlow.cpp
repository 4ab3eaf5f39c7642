// A rough glow laid onto the layer by an apply mode, with the pixel
// chooser before the glow, after it or both, and mixed back toward the
// source.
#include "EffectFrame.h"
#include "LightRayRows.h"
#include "PluginEntry.h"
#include "SpotEffectFrame.h"
#include "controls/AEParamInfo.h"
#include "controls/AEPresetHeaderControl.h"
#include "image/ImageCompositing.h"
#include "image/PixMapMix.h"
#include "params/FilterTestParams.h"
#include "params/ParamDescriptionOwner.h"
#include "render/chooser/PixelChooser.h"
#include "render/edges/ProcessMapCompositor.h"
#include "render/stylize/RoughGlowRenderer.h"

#include <memory>
#include <new>
#include <vector>

ZKT_BEGIN_NAMESPACE

namespace RoughGlowFilterNS {

namespace {

constexpr char kName[] = "ZKT Rough Glow";
constexpr SInt32 kCollapsed = 0x20;

enum : SInt32 {
    kOpaqueSourceID = 0x660001,
    kBlurAmountID = 0x660002,
    kSpreadID = 0x660003,
    kThresholdID = 0x660004,
    kOverdriveAmountID = 0x660005,
    kOverdriveID = 0x660006,
    kBlurQualityID = 0x660007,
    kApplyModeID = 0x660008,
    kApplyMixID = 0x660009,
    kMixID = 0x66000A,
    kGlowScaleID = 0x66000B,
    kGlowAspectID = 0x66000C,
    kSoftnessID = 0x66000D,
    kOpacityScaleID = 0x66000E,
    kOpacityFromLumaID = 0x66000F,
    kReduceFlickerID = 0x5E00B3,
    kApplyChooserID = 0x610022
};

constexpr char kQualityItems[] = "Low|Medium|High|Higher|Highest";
constexpr char kOverdriveItems[] =
    "Normal|Lighten|Lighter|Darken|Darker|Difference|Difference X 2|Difference X 4";
constexpr char kApplyChooserItems[] = "Post-Effect|Pre-Effect|Both";

AEParamInfo Row(SInt32 id, const char* name, SInt32 precision, SInt32 flags = kCollapsed) {
    return AEParamInfo(id, name, precision, "", flags);
}
AEParamInfo Popup(SInt32 id, const char* name, const char* items) {
    return AEParamInfo(id, name, NumMenuItems(items), items, 0);
}

std::vector<AEParamInfo> MakeRows() {
    std::vector<AEParamInfo> rows = {
        Row(0, "", 2),
        Row(1, kName, 2),
        Row(kOpaqueSourceID, "Opaque Source", 2, 0),
        Row(kGlowScaleID, "Glow Scale", 1),
        Row(kGlowAspectID, "Glow Aspect", 1),
        Row(kBlurAmountID, "Blur Amount", 1),
        Row(kSpreadID, "Spread", 1),
        Popup(kBlurQualityID, "Blur Quality", kQualityItems),
        Row(kThresholdID, "Threshold", 0),
        Row(kOverdriveAmountID, "Overdrive Amount", 1),
        Popup(kOverdriveID, "Overdrive", kOverdriveItems),
        Row(kSoftnessID, "Softness", 1),
        Row(kOpacityFromLumaID, "Scale Opacity From Luma", 2, 0),
        Row(kOpacityScaleID, "Glow Opacity Scale", 1),
        Popup(kApplyModeID, "Apply Mode", lightrayrows::kApplyModeItems),
        Row(kApplyMixID, "Apply Mix", 1),
        Popup(kReduceFlickerID, "Reduce Flicker", lightrayrows::kReduceFlickerItems),
        Row(kMixID, "Mix with Original", 1),
    };
    const AEParamInfo* tracker = lightrayrows::TrackerRows();
    rows.insert(rows.end(), tracker, tracker + lightrayrows::kTrackerRowCount);
    // The standard chooser with its "Apply Pixel Chooser" popup after its
    // mode.
    const AEParamInfo* chooser = lightrayrows::StandardChooserRows();
    rows.push_back(chooser[0]);
    rows.push_back(Popup(kApplyChooserID, "Apply Pixel Chooser", kApplyChooserItems));
    rows.insert(rows.end(), chooser + 1, chooser + lightrayrows::kStandardChooserRowCount);
    return rows;
}

std::vector<AEParamInfo>& Rows() {
    static std::vector<AEParamInfo> rows = MakeRows();
    return rows;
}

constexpr SInt32 kRowCount = 58;
// The image mixer's weights are in 1/256 here and in 1/32768 in the 16-bit
// build.
constexpr float kMixWeightScale = ZKT_IS_16BIT ? 128.0f : 1.0f;

ParamDescriptor Slider(float min, float max, float sliderMin, float sliderMax, float def) {
    return ParamDescriptor(min, max, sliderMin, sliderMax, def, 0, 0);
}
ParamDescriptor Choice(UInt32 def) {
    return ParamDescriptor(def, 18, true);
}
ParamDescriptor Checkbox() {
    return ParamDescriptor(0u, 17, false);
}

} // namespace

class RoughGlowFilter : public effectframe::SuiteEffect<AEPixelChooserFilter>,
                        public ParamDescriptionOwner {
public:
    RoughGlowFilter() : SuiteEffect(kName, nullptr, 0, 102) { InitParameterMap(GetParamInfo()); }
    ~RoughGlowFilter() override = default;

    SInt16 GetNumberOfParams() const override { return SInt16(kRowCount); }
    SInt32 MapControlID(SInt16 index) override {
        return index >= 0 && index < kRowCount ? Rows()[size_t(index)].GetParamID() : 0;
    }
    UInt8 VerifyVKFVersion(VKF_Version_Info& info) override {
        return info.version == 0x40003 || info.version == 0xE000F;
    }
    bool UsesNewPCScheme() const override { return true; }
    bool SuperviseAllControls() const override { return false; }
    UInt8 IsMPFilter() override { return 1; }

    void InitParamObjects() override {
        effectframe::ResetControlDefaults();
        SetControl(0, new AEInputLayerControl);
        SetControl(1, new AEPresetHeaderControl(1, kName, 5153, 0, 0));
        AEControl::CollapseControls(true);
        InitParamObjectArray(Rows().data() + 2, 2, GetNumberOfParams() - 2);
        AEPixelChooserFilter::SetSupervisorParameters();
    }

    SInt32 HandleUserChangedSupervisorParameter() override {
        AEPixelChooserFilter::HandleUserChangedSupervisorParameter();
        effectframe::Supervision supervision(*this);
        const PF_ParamUtilsSuite1* suite = supervision.Suite();
        if (!suite)
            return 0;
        PF_ParamDef* copies = supervision.Copies();
        PixelApplyMode mode = ePixelApplyNormal;
        LightCompositeMode composite = kLightCompositeNone;
        ProcessMapCompositor::SetLightCompositeMode(GetParameterPopup(kApplyModeID), mode,
                                                    composite);
        if (composite == kLightCompositeApplyMode && mode != ePixelApplyNormal)
            EnableParameter(kApplyMixID, copies, suite, "Apply Mix");
        else
            DisableParameter(kApplyMixID, copies, suite, true);
        return supervision.Result();
    }

    SInt32 Render(PixWorld& src, PixWorld& dst) override {
        Host* host = GetHost();
        KeyFrame& keys = GetKeyFrame();
        InitializeFilterTestParams(keys, dst.Height(), dst.Width());
        KeyFrame chooserKeys(host);
        StuffPixelChooserParmsInKeyframe(chooserKeys);
        PixelChooserSetup setup(host, chooserKeys, dst, GetMaskPaths());
        const UInt32 apply = chooserKeys.GetOption(kApplyChooserID);
        const bool anyChooser = setup.GetUseAnyPixelChooser();
        const bool view = setup.GetViewPixelChoosers();
        const bool preEffect = (apply == 1 || apply == 2) && anyChooser && !view;
        const bool postEffect = (apply == 0 || apply == 2) && anyChooser && !view;
        FilterPixelChoosers choosers(host, GetPixelChooserWorld(src), setup);
        if (const SInt32 status = GetErrorStatus())
            return status;

        // Before the glow the chooser's part of the source goes into the
        // output's pixels, and the glow into an image of its own.
        PixWorld workSource(preEffect ? dst : src);
        PixWorld workDest(dst);
        if (preEffect) {
            workDest.Size(dst.Box());
            if (!workDest.Valid())
                effectframe::ThrowMemory();
            choosers.MaskPixMap(src, workSource);
        }
        if (view) {
            choosers.MaskPixelChooser(dst);
            return 0;
        }
        const float mix = keys.GetParam(kMixID);
        if (mix == 100.0f) {
            src.CopyTo(dst, nullptr);
            return 0;
        }
        ShortRect bounds(0, 0, 0, 0);
        choosers.GetBoundingRectangle(bounds);
        if (preEffect)
            bounds = src.Box();
        effectframe::WithEngineStatus(*this, [&] {
            RoughGlowRenderer glow(host, keys, workSource, workDest, bounds);
            glow.Render();
        });
        if (host && host->ProgressReport(0, 0))
            return 0;
        if (!preEffect) {
            choosers.ApplyPixelChoosers(src, workDest, mix);
            return 0;
        }
        if (postEffect) {
            // Outside the selection the glow gives way to the masked source,
            // under which the source goes once: the source, as after the
            // glow alone.
            FilterPixelChoosers after(host, GetPixelChooserWorld(src), setup);
            after.ApplyPixelChoosers(workSource, workDest, 0.0f);
        }
        if (mix != 0.0f)
            MixPixMapsNoComposite(workSource, workDest, mix * 2.56f * kMixWeightScale);
        CompositeSourceUnderDest(src, dst, workDest, host);
        return 0;
    }

private:
    void InitParameterMap(ParamDescription& d) {
        auto add = [&d](SInt32 id, const ParamDescriptor& descriptor) {
            if (!d.exists(id))
                d[id] = descriptor;
        };
        const bool limited = ValuesLimitedToSliderRange();
        add(kOpaqueSourceID, Checkbox());
        add(kGlowScaleID, Slider(0, 1000, 0, 400, 100));
        add(kGlowAspectID, Slider(-30000, 30000, -200, 200, 0));
        add(kBlurAmountID, Slider(0, 1000, 0, limited ? 100.0f : 50.0f, 5));
        add(kSpreadID, Slider(0, 100, 0, 100, 50));
        add(kThresholdID, Slider(0, 255, 0, limited ? 255.0f : 50.0f, 6));
        add(kOverdriveAmountID,
            Slider(-1000, 1000, limited ? -1000.0f : 0.0f, limited ? 1000.0f : 300.0f, 6));
        add(kOverdriveID, Choice(1));
        add(kApplyModeID, Choice(4));
        add(kApplyMixID, Slider(0, 100, 0, 100, 100));
        add(kBlurQualityID, Choice(2));
        add(kOpacityFromLumaID, Checkbox());
        add(kMixID, Slider(0, 100, 0, 100, 0));
        for (SInt32 id : {SInt32(kTestParm0ID), SInt32(kTestParm1ID), SInt32(kTestParm2ID)})
            add(id, Choice(0));
        add(kTestTraceID, Checkbox());
        add(kTestPointHID, ParamDescriptor(0.0f, 1.0f, 0.0f, 1.0f, 0.5f, 2, 0));
        add(kTestPointVID, ParamDescriptor(0.0f, 1.0f, 0.0f, 1.0f, 0.5f, 3, 0));
        for (SInt32 id : {SInt32(kTuningParm0ID), SInt32(kTuningParm1ID), SInt32(kTuningParm2ID),
                          SInt32(kTuningParm3ID)})
            add(id, Slider(-2000, 2000, -500, 500, 0));
        add(kSoftnessID, Slider(0, 1000, 0, limited ? 40.0f : 10.0f, 6));
        add(kOpacityScaleID, Slider(0, 10000, 0, 500, 100));
        add(kReduceFlickerID, Choice(0));
        AEPixelChooserFilter::InitParameterMap(d, 0x4000);
    }
};

} // namespace RoughGlowFilterNS

FilterShell* InstantiateFilter() {
    return new (std::nothrow) RoughGlowFilterNS::RoughGlowFilter;
}

const SInt32 gPluginFilterID = 152;

ZKT_END_NAMESPACE
