// A rough glow laid onto the layer by an apply mode, with the pixel
// chooser before the glow, after it or both, and mixed back toward the
// source.
#include "EffectFrame.h"
#include "lights/common/LightRayRows.h"
#include "PluginEntry.h"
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

// Draws a glow from the source and combines it with the layer along one of two paths. When the
// chooser acts before the glow, the selected source is placed in the output's pixels, the glow is
// rendered into a separate image, and a final composite joins the two with the source beneath.
// Otherwise the glow goes directly into the output and the chooser and the mix are applied there
// in one call. The control rows are assembled once and shared by the instances, while the value
// ranges are described in each constructor.
ZKT_BEGIN_NAMESPACE

namespace RoughGlowFilterNS {

namespace {

using namespace effectframe;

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

// The order of the rows is the order of the controls, not that of the ID numbers. The effect's own
// rows come first, then the tracker's, then the chooser's.
std::vector<AEParamInfo> MakeRows() {
    std::vector<AEParamInfo> rows = {
        TableRow(0, "", 2),
        TableRow(1, kName, 2),
        TableRow(kOpaqueSourceID, "Opaque Source", 2, 0),
        TableRow(kGlowScaleID, "Glow Scale", 1),
        TableRow(kGlowAspectID, "Glow Aspect", 1),
        TableRow(kBlurAmountID, "Blur Amount", 1),
        TableRow(kSpreadID, "Spread", 1),
        TablePopup(kBlurQualityID, "Blur Quality", kQualityItems),
        TableRow(kThresholdID, "Threshold", 0),
        TableRow(kOverdriveAmountID, "Overdrive Amount", 1),
        TablePopup(kOverdriveID, "Overdrive", kOverdriveItems),
        TableRow(kSoftnessID, "Softness", 1),
        TableRow(kOpacityFromLumaID, "Scale Opacity From Luma", 2, 0),
        TableRow(kOpacityScaleID, "Glow Opacity Scale", 1),
        TablePopup(kApplyModeID, "Apply Mode", lightrayrows::kApplyModeItems),
        TableRow(kApplyMixID, "Apply Mix", 1),
        TablePopup(kReduceFlickerID, "Reduce Flicker", lightrayrows::kReduceFlickerItems),
        TableRow(kMixID, "Mix with Original", 1),
    };
    const AEParamInfo* tracker = lightrayrows::TrackerRows();
    rows.insert(rows.end(), tracker, tracker + lightrayrows::kTrackerRowCount);
    // The standard chooser with its "Apply Pixel Chooser" popup after its
    // mode.
    const AEParamInfo* chooser = lightrayrows::StandardChooserRows();
    // The shared chooser table is copied in two pieces, row 0 and then the rest, so that one popup
    // fits between them without altering the table other code may read.
    rows.push_back(chooser[0]);
    rows.push_back(TablePopup(kApplyChooserID, "Apply Pixel Chooser", kApplyChooserItems));
    rows.insert(rows.end(), chooser + 1, chooser + lightrayrows::kStandardChooserRowCount);
    return rows;
}

// The rows are built on the first call and kept for the life of the module. A function-local
// static is ready whenever a constructor asks for it, whatever the order in which globals are
// initialised.
std::vector<AEParamInfo>& Rows() {
    static std::vector<AEParamInfo> rows = MakeRows();
    return rows;
}

// The image mixer's weights are in 1/256 here and in 1/32768 in the 16-bit
// build.
constexpr float kMixWeightScale = ZKT_IS_16BIT ? 128.0f : 1.0f;

} // namespace

// Combines the table-driven pixel chooser effect with an owner for the parameter descriptions.
// Both bases are complete before the constructor body fills in the descriptors.
class RoughGlowFilter : public TableEffect<AEPixelChooserFilter>, public ParamDescriptionOwner {
public:
    RoughGlowFilter() : TableEffect(kName, Rows(), 102) { InitParameterMap(GetParamInfo()); }
    ~RoughGlowFilter() override = default;

    UInt8 IsMPFilter() override { return 1; }
    bool SuperviseAllControls() const override { return false; }
    UInt8 VerifyVKFVersion(VKF_Version_Info& info) override { return KnownVKFVersion(info); }
    bool UsesNewPCScheme() const override { return true; }

    void InitParamObjects() override {
        BuildTableControls(kName, 5153, true);
        AEPixelChooserFilter::SetSupervisorParameters();
    }

    // The base handles its own controls first, and then Apply Mix is switched on or off. Without
    // the host's suite nothing is changed and 0 is returned.
    SInt32 HandleUserChangedSupervisorParameter() override {
        AEPixelChooserFilter::HandleUserChangedSupervisorParameter();
        Supervision supervision(*this);
        const PF_ParamUtilsSuite1* suite = supervision.Suite();
        if (!suite)
            return 0;
        PF_ParamDef* copies = supervision.Copies();
        PixelApplyMode mode = ePixelApplyNormal;
        LightCompositeMode composite = kLightCompositeNone;
        // The popup choice is split into a pixel mode and a kind of compositing. Apply Mix is
        // enabled just when the kind is an apply mode and that mode is not Normal.
        ProcessMapCompositor::SetLightCompositeMode(GetParameterPopup(kApplyModeID), mode,
                                                    composite);
        if (composite == kLightCompositeApplyMode && mode != ePixelApplyNormal)
            EnableParameter(kApplyMixID, copies, suite, "Apply Mix");
        else
            DisableParameter(kApplyMixID, copies, suite, true);
        return supervision.Result();
    }

    // Settles when the chooser acts, prepares the working images to suit, renders the glow, and
    // then finishes along the matching path. Stopping early, for a chooser view, a full mix or a
    // cancelled render, returns 0.
    SInt32 Render(PixWorld& src, PixWorld& dst) override {
        Host* host = GetHost();
        KeyFrame& keys = GetKeyFrame();
        InitializeFilterTestParams(keys, dst.Height(), dst.Width());
        // The chooser's values go into a key frame of their own, apart from the effect's, and the
        // setup is built from it.
        KeyFrame chooserKeys(host);
        StuffPixelChooserParmsInKeyframe(chooserKeys);
        PixelChooserSetup setup(host, chooserKeys, dst, GetMaskPaths());
        const UInt32 apply = chooserKeys.GetOption(kApplyChooserID);
        const bool anyChooser = setup.GetUseAnyPixelChooser();
        const bool view = setup.GetViewPixelChoosers();
        // The popup counts from 0: Post-Effect, Pre-Effect, Both. Choice 2 therefore sets both
        // flags, provided a chooser is in use; viewing the chooser clears both.
        const bool preEffect = (apply == 1 || apply == 2) && anyChooser && !view;
        const bool postEffect = (apply == 0 || apply == 2) && anyChooser && !view;
        FilterPixelChoosers choosers(host, GetPixelChooserWorld(src), setup);
        if (const SInt32 status = GetErrorStatus())
            return status;

        // Before the glow the chooser's part of the source goes into the
        // output's pixels, and the glow into an image of its own.
        PixWorld workSource(preEffect ? dst : src);
        // Without the pre-effect pass this stands for the output's own pixels, so the glow lands
        // in dst and no copy is needed at the end. With it, Size provides separate pixels, since
        // dst then holds the masked source that the glow reads.
        PixWorld workDest(dst);
        if (preEffect) {
            workDest.Size(dst.Box());
            if (!workDest.Valid())
                ThrowMemoryError();
            choosers.MaskPixMap(src, workSource);
        }
        if (view) {
            choosers.MaskPixelChooser(dst);
            return 0;
        }
        const float mix = keys.GetParam(kMixID);
        // The comparison is exact, so 99.9 still renders the glow. The copy also replaces the
        // masked source that the pre-effect pass may have put into dst.
        if (mix == 100.0f) {
            src.CopyTo(dst, nullptr);
            return 0;
        }
        ShortRect bounds(0, 0, 0, 0);
        choosers.GetBoundingRectangle(bounds);
        // The selection has already limited what glows, so the glow is given the whole source box
        // and may spread beyond the selected area.
        if (preEffect)
            bounds = src.Box();
        WithEngineStatus(*this, [&] {
            RoughGlowRenderer glow(host, keys, workSource, workDest, bounds);
            glow.Render();
        });
        // A nonzero report stops the render and leaves dst as it is at that point.
        if (host && host->ProgressReport(0, 0))
            return 0;
        if (!preEffect) {
            // Here workDest shares dst's pixels, so this one call, which takes both the selection
            // and the mix, completes the output.
            choosers.ApplyPixelChoosers(src, workDest, mix);
            return 0;
        }
        if (postEffect) {
            // Outside the selection the glow gives way to the masked source,
            // under which the source goes once: the source, as after the
            // glow alone.
            FilterPixelChoosers after(host, GetPixelChooserWorld(src), setup);
            // The mix is passed as 0 because the next step applies it; giving it here as well
            // would apply it twice.
            after.ApplyPixelChoosers(workSource, workDest, 0.0f);
        }
        // A mix of 50 weighs 128 out of 256, or 128 * 128 = 16384 out of 32768 in the 16-bit
        // build. The glow is mixed toward the masked source, as the full source is added beneath
        // it afterwards.
        if (mix != 0.0f)
            MixPixMapsNoComposite(workSource, workDest, mix * 2.56f * kMixWeightScale);
        // The glow lives in its own image on this path, so dst receives the finished picture only
        // in this step.
        CompositeSourceUnderDest(src, dst, workDest, host);
        return 0;
    }

private:
    // Describes the ranges and defaults of the effect's controls and leaves the chooser's to the
    // base at the end. Popup defaults count from 0, so Overdrive starts at Lighten and Blur
    // Quality at High.
    void InitParameterMap(ParamDescription& d) {
        auto add = [&d](SInt32 id, const ParamDescriptor& descriptor) {
            DescribeIfAbsent(d, id, descriptor);
        };
        // Where values cannot go past the slider's ends, the sliders are made longer to keep more
        // of the range in reach: Blur Amount runs to 100 instead of 50, and Overdrive Amount
        // covers its full -1000 to 1000.
        const bool limited = ValuesLimitedToSliderRange();
        add(kOpaqueSourceID, CheckboxEntry(0, false));
        add(kGlowScaleID, SliderEntry(0, 1000, 0, 400, 100));
        add(kGlowAspectID, SliderEntry(-30000, 30000, -200, 200, 0));
        add(kBlurAmountID, SliderEntry(0, 1000, 0, limited ? 100.0f : 50.0f, 5));
        add(kSpreadID, SliderEntry(0, 100, 0, 100, 50));
        add(kThresholdID, SliderEntry(0, 255, 0, limited ? 255.0f : 50.0f, 6));
        add(kOverdriveAmountID,
            SliderEntry(-1000, 1000, limited ? -1000.0f : 0.0f, limited ? 1000.0f : 300.0f, 6));
        add(kOverdriveID, PopupEntry(1));
        add(kApplyModeID, PopupEntry(4));
        add(kApplyMixID, SliderEntry(0, 100, 0, 100, 100));
        add(kBlurQualityID, PopupEntry(2));
        add(kOpacityFromLumaID, CheckboxEntry(0, false));
        add(kMixID, SliderEntry(0, 100, 0, 100, 0));
        DescribeTestParams(d);
        add(kSoftnessID, SliderEntry(0, 1000, 0, limited ? 40.0f : 10.0f, 6));
        add(kOpacityScaleID, SliderEntry(0, 10000, 0, 500, 100));
        add(kReduceFlickerID, PopupEntry(0));
        // The qualified name reaches the base's method, which this one hides by having the same
        // name.
        AEPixelChooserFilter::InitParameterMap(d, 0x4000);
    }
};

} // namespace RoughGlowFilterNS

// Gives null when the memory for the filter cannot be obtained, so the caller has to test the
// pointer.
FilterShell* InstantiateFilter() {
    return new (std::nothrow) RoughGlowFilterNS::RoughGlowFilter;
}

const SInt32 gPluginFilterID = 152;

ZKT_END_NAMESPACE
