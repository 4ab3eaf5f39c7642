// A soft, trackable region obscured: the frame is blurred (or sharpened),
// turned into scrambled mosaic cells, changed in brightness and contrast or
// tinted, the source is laid back through an apply mode, and the result is
// confined to a distance-to-point selection around the tracked point and
// mixed there with the source.
#include "EffectFrame.h"
#include "PluginEntry.h"
#include "SFilterShell.h"
#include "controls/AEParamInfo.h"
#include "controls/AEPresetHeaderControl.h"
#include "controls/AEStandardControls.h"
#include "foundation/ChannelMath.h"
#include "foundation/FloatToInt.h"
#include "image/BlendFrames.h"
#include "image/ChannelProcessMap.h"
#include "image/ImageCompositing.h"
#include "image/PixWorldBands.h"
#include "image/PixelApplyMode.h"
#include "image/WorkImage.h"
#include "params/KeyFrame.h"
#include "params/ParamDescriptionOwner.h"
#include "platform/HostKinds.h"
#include "render/chooser/PcParms.h"
#include "render/filters/PixMapApply.h"
#include "render/filters/PixWorldBlur.h"
#include "render/filters/PixelFilter.h"
#include "render/filters/UnSharpMask.h"
#include "render/resampling/Pixelator.h"
#include "shell/ShellLayer.h"
#include "shell/SupervisionScope.h"

#include <cmath>
#include <memory>
#include <new>

// Renders one of four treatments, picked by a popup, and shares the steps that follow between
// them. A table of 29 rows fixes the order of the host's controls, and the constructor supplies
// ranges and defaults for the parameter IDs that rendering reads. The chosen method writes into
// the output first; the pixel choosers are then set up, and the thresholds, the apply mode and the
// selection map work on that same output in this order. A separate override turns the region
// controls into key frame values for the chooser, and hands the tracker the keys of the region's
// centre.
ZKT_BEGIN_NAMESPACE

const StandalonePluginConstants gStandalonePlugin = {"ZKT RodezuzIrezuzoded", 0x16, 5260};

namespace WPFilterNS {

using effectframe::DescribeIfAbsent;
using effectframe::OwnEntry;

namespace {

constexpr SInt32 kCollapsed = 0x20;
constexpr SInt32 kNoInterpolation = 0x04;

// The two thresholds and the output channel have descriptors in InitParameterMap but no row in
// gWPParamInfo, so the host's control list does not carry them.
enum : UInt32 {
    kMethodID = 0x720816,
    kAmountID = 0x720010,
    kContrastID = 0x720011,
    kSeedID = 0x720012,
    kColorID = 0x720013,
    kProcessAlphaID = 0x720806,
    kApplyModeID = 0x720808,
    kApplyMixID = 0x72000D,
    kMixID = 0x72000C,
    kLowThresholdID = 0x72000E,
    kHighThresholdID = 0x72000F,
    kOutputChannelID = 0x720817,
    kViewMaskID = 0x61001E
};

// The chooser's own key frame entries.
enum : UInt32 {
    kRegionTypeKey = 3053,
    kReverseKey = 3057,
    kPointHKey = 113,
    kPointVKey = 114,
    kFromKey = 107,
    kToKey = 108,
    kBlendKey = 109,
    kStretchKey = 144,
    kChooserStateKey = 0x610021
};
// Also the default that InitParameterMap gives to 0x610004; StuffPixelChooserParmsInKeyframe
// writes it whatever the controls say.
constexpr UInt32 kDistanceToPoint = 5;

// The values are positions in kMethodItems counted from 0, so the popup text and this list have to
// change together.
enum Method : SInt32 { kBlur = 0, kMosaic = 1, kBrightContrast = 2, kTint = 3 };

constexpr char kMethodItems[] = "Blur|Mosaic|Bright-Contrast|Tint";
// Adjacent literals join into one string, so an item may run across a line break, as Scale Screen
// does. The 27 items are counted by hand in the table row below, and RenderMosaic relies on
// entries 21 to 26 being the last six.
constexpr char kApplyModeItems[] =
    "Normal|Lighten|Darken|Multiply|Screen|Difference|Lighter|Darker|Scale Multiply|Scale "
    "Screen|Difference X 2|Difference X 4|Add|Subtract|Overlay|Soft Light|Hard "
    "Light|Hue|Saturation|Color|Lightness|Boost Expo 1|Boost Expo 2|Boost Eq Power +|Boost Eq "
    "Power -|Boost Bias|50 50 Mix";
constexpr char kViewMaskItems[] = "Output|Chosen Pixels|Mask Unchosen Pixels|Source Image";

// The build's full channel scale, the unit of the apply step's opacity.
constexpr long kFullScale = ZKT_BPC == 16 ? 0x8000 : 256;

AEParamInfo Entry(SInt32 id, const char* name, SInt32 precision, SInt32 flags = kCollapsed,
                  bool hasDefault = false, ParameterValue value = ParameterValue(0.0f)) {
    return AEParamInfo(id, name, precision, flags, hasDefault, value);
}
AEParamInfo Popup(SInt32 id, const char* name, SInt32 count, const char* items, SInt32 flags = 0) {
    return AEParamInfo(id, name, count, items, flags);
}

// A row's position is the host's control index, so moving a row renumbers the controls after it.
// Rows 0 and 1 get their control objects by hand in InitParamObjects; the others are built from
// this table.
AEParamInfo gWPParamInfo[] = {
    Entry(0x0, "", 2),
    Entry(0x1, "Vedarur Izerava", 2),
    Popup(kMethodID, "Effect Method", NumMenuItems(kMethodItems), kMethodItems),
    Entry(0x72080D, "__Effect__", 2),
    Entry(kAmountID, "Amount/Brightness", 2),
    Entry(kContrastID, "Contrast/Scramble", 2),
    Entry(kSeedID, "Seed", 2),
    Entry(kColorID, "Color", 2),
    Entry(kProcessAlphaID, "Process Alpha", 2),
    Popup(kApplyModeID, "Apply Mode", 27, kApplyModeItems),
    Entry(kApplyMixID, "Apply Mix", 1),
    Entry(kMixID, "Mix with Original", 1),
    Entry(0x72080E, "", 2),
    Entry(0x72080F, "__Mask__", 2),
    Entry(0x400006, "Offset X", 2),
    Entry(0x400007, "Offset Y", 2),
    Entry(0x61000A, "Region Radius", 1),
    Entry(0x61000C, "Stretch/Direction", 2),
    Entry(0x61000B, "Softness", 1),
    Popup(0x61000D, "Invert", 2, ""),
    Popup(kViewMaskID, "View Mask", 4, kViewMaskItems),
    Entry(0x720810, "", 2),
    Entry(0x400015, "Motion Tracker", 2),
    Entry(0x400828, "__Motion Tracker__", 2),
    Entry(0x400001, "Tracking Source Layer", 0, kCollapsed, true, ParameterValue(-1)),
    Entry(0x40082A, "Track On-the-Fly", 2),
    Entry(0x400002, "Tracker Center KF", 0, kNoInterpolation),
    Entry(0x40000A, "Target Size", 0, kNoInterpolation),
    Entry(0x400829, "", 2),
};
constexpr SInt32 kRowCount = SInt32(sizeof gWPParamInfo / sizeof gWPParamInfo[0]);
// GetNumberOfParams returns 29 as a literal of its own, so a new row means changing the number
// here and there.
static_assert(kRowCount == 29, "one row per host parameter");

// The list is handed out as a bare pointer with no count, so -1 marks its end. The one entry is
// the ID of the Tracker Center KF row.
const SInt32 kCheckOutControls[] = {0x400002, -1};

// The host's parameter state as the last supervision of any instance saw it.
PF_State gWPParamState = {};

// The first pair limits the value itself and the second pair the slider's travel: Amount 0x720007
// accepts up to 2000 while its slider stops at 1000.
ParamDescriptor Slider(float min, float max, float sliderMin, float sliderMax, float def) {
    return ParamDescriptor(min, max, sliderMin, sliderMax, def, 0, 0);
}
// Both coordinates start at 0.5; the callers pass type 2 for the first of a pair and 3 for the
// second.
ParamDescriptor Point(UInt8 type, float max, float sliderMax) {
    return ParamDescriptor(0.0f, max, 0.0f, sliderMax, 0.5f, type, 0, 0, 0);
}
ParamDescriptor Choice(UInt32 def, UInt8 type, bool animatable) {
    return ParamDescriptor(def, type, animatable);
}

// Halves go away from zero: 0.5 gives 1 and -0.5 gives -1.
float Nearest(float v) {
    return std::round(v);
}

// The source into dst over the size both hold, converting depths.
void CopyInto(const PixWorld& dst, const PixWorld& src, Host* host) {
    dst.Duplicate(src, host);
}

} // namespace

// Declares no data of its own; the chooser map, the progress object and the downsample factors
// used while rendering are inherited. Render is the entry point, and the private methods each fill
// the output for one method, or for the negative half of Blur.
class WPFilter : public SFilterShell {
public:
    // The base receives the row table first, and the descriptors are added in the body, once the
    // bases exist. The same parameter description is passed as the target of both descriptor
    // tables.
    WPFilter() : SFilterShell(gWPParamInfo, kRowCount) { InitParameterMap(GetParamInfo(), 0); }
    ~WPFilter() override = default;

    const char* GetFilterName() const override { return "ZKT RodezuzIrezuzoded"; }
    SInt16 GetNumberOfParams() const override { return 29; }
    UInt32 GetMyVersion() const override { return 0x00180E01; }
    SInt32 GetMyOutFlags() const override { return 0x16; }
    UInt8 IsMPFilter() override { return 1; }
    bool HasMotionTracker() const override { return true; }
    ControlNumberingType ControlIndexingMethod() override { return 3; }
    // An index outside 0 to 28 gives 0, which is also the ID of row 0, so the answer 0 alone does
    // not tell the two apart.
    SInt32 MapControlID(SInt16 index) override {
        return index >= 0 && index < GetNumberOfParams() ? gWPParamInfo[index].GetParamID() : 0;
    }
    const SInt32* GetCheckOutControls() const override { return kCheckOutControls; }
    void HasAVXGeometrics(bool& geometrics, bool& other) override {
        geometrics = false;
        other = false;
    }
    bool HasAVXDropShadow() override { return false; }
    UInt32 GetMTApplyParam(UInt32) override { return 0x610005; }
    bool NeedsPixelChooserPresetPopup() override { return false; }
    // Deliberately empty: InitParamObjects calls it after building the controls, and nothing
    // further happens there.
    void SetSupervisorParameters() override {}
    // Answered for the host; nothing here asks it.
    virtual SInt32 GetEffectNumber() const { return 112; }

    void InitParameterMap(ParamDescription& d, UInt32 flags);
    void InitParamObjects() override;
    SInt32 HandleUserChangedSupervisorParameter() override;
    void SetParamChanged() override;
    void StuffPixelChooserParmsInKeyframe(KeyFrame& keyFrame) override;
    const PixWorld& GetPixelChooserWorld(const PixWorld& world) override;

    SInt32 Render(PixWorld& source, PixWorld& output) override;
    void RenderCore(const PixWorld& source, PixWorld& output) override;

private:
    void RenderSharpen(const PixWorld& source, PixWorld& output);
    void RenderMosaic(const PixWorld& source, PixWorld& output);
    void RenderBrightContrast(const PixWorld& source, PixWorld& output);
    void RenderTint(const PixWorld& source, PixWorld& output);
};

// Fills in the descriptors in a fixed order: the effect's own, the shell's, the chooser's, then
// the tracker's. The defaults describe a plain start: Blur with Amount 10, apply mode 0 at 100
// percent, no mix with the original, and thresholds 0 and 255, which make Render skip its
// threshold pass.
void WPFilter::InitParameterMap(ParamDescription& d, UInt32 flags) {
    const OwnEntry own[] = {
        {0xFDE, Choice(0, 18, false)},
        {0x720001, Point(2, 1.0f, 1.0f)},
        {0x720002, Point(3, 1.0f, 1.0f)},
        {0x720007, Slider(0, 2000, 0, 1000, 100)},
        {0x720008, Slider(0, 2000, 0, 200, 50)},
        {SInt32(kApplyModeID), Choice(0, 18, false)},
        {SInt32(kMixID), Slider(0, 100, 0, 100, 0)},
        {SInt32(kLowThresholdID), Slider(0, 200, 0, 50, 0)},
        {SInt32(kHighThresholdID), Slider(0, 255, 0, 255, 255)},
        {SInt32(kApplyMixID), Slider(0, 100, 0, 100, 100)},
        {0x720809, Choice(0, 18, false)},
        {0x720805, Choice(0, 18, false)},
        {0x720807, Choice(1, 17, true)},
        {SInt32(kAmountID), Slider(-100, 100, -100, 100, 10)},
        {SInt32(kProcessAlphaID), Choice(0, 17, false)},
        {0x400828, Choice(0, 23, false)},
        {0x400829, Choice(0, 24, false)},
        {0x720811, Choice(0, 23, false)},
        {0x720812, Choice(0, 24, false)},
        {0x72080D, Choice(0, 23, false)},
        {0x72080E, Choice(0, 24, false)},
        {0x72080F, Choice(0, 23, false)},
        {0x720810, Choice(0, 24, false)},
        {SInt32(kMethodID), Choice(0, 18, false)},
        {SInt32(kContrastID), Slider(-100, 100, -100, 100, 10)},
        {SInt32(kOutputChannelID), Choice(0, 18, false)},
        {SInt32(kSeedID), Slider(0, 3000, 0, 1000, 10)},
#if ZKT_BPC == 16
        {SInt32(kColorID), ParamDescriptor(Pix32(Pix64::_1), 12, 0)},
#else
        {SInt32(kColorID), ParamDescriptor(Pix32::_1, 12, 0)},
#endif
    };
    DescribeIfAbsent(GetParamInfo(), own);
    InitShellParameters(d);
    SetFlags(flags);
    const OwnEntry chooser[] = {
        {0x610004, Choice(5, 18, true)},
        {0x610005, Point(2, 100.0f, 1.0f)},
        {0x610006, Point(3, 100.0f, 1.0f)},
        {0x61000A, Slider(0, 100, 0, 100, 15)},
        {0x61000B, Slider(0, 100, 0, 20, 5)},
        {0x61001F, Slider(0, 3000, 0, 1000, 200)},
        {0x61000C, Slider(-200, 200, -200, 200, 0)},
        {0x61000D, Choice(0, 17, false)},
        {0x61001D, Slider(0, 100, 0, 100, 100)},
        {SInt32(kViewMaskID), Choice(0, 18, true)},
    };
    DescribeIfAbsent(d, chooser);
    // The methods here that look up controls by member call this first, before GetMemberControl.
    InitOldEnums();
    // The qualified name calls the base's version directly; an unqualified call would enter this
    // method again without end.
    AEMotionTrackerFilter::InitParameterMap(d, flags);
}

// The default flags and precision are set before the first control is made. Controls 0 and 1 are
// created by hand, and the remaining 29 - 2 = 27 come from the table, starting at row 2 and at
// control index 2, so that row and control numbers agree.
void WPFilter::InitParamObjects() {
    AEControl::SetDefaultParamFlags(0);
    AEControl::SetDefaultPrecision(0);
    SetControl(0, new AEInputLayerControl);
    SetControl(1, new AEPresetHeaderControl(1, "ZKT Vedarur Izerava", 5260, 0, 0));
    InitParamObjectArray(gWPParamInfo + 2, 2, GetNumberOfParams() - 2);
    SetSupervisorParameters();
}

// Works on the copies held by the supervision scope and enables the four region controls. Without
// a ready scope it returns 0 and touches no control; without the host's suite it skips the
// enabling but still reports the scope's result.
SInt32 WPFilter::HandleUserChangedSupervisorParameter() {
    InitOldEnums();
    // Under Avid AVX the copies are made without the host's utilities and
    // nothing is sent.
    SupervisionScope scope(*this, gWPParamState, kMaxHostParams, xIsRunningAVX, true);
    if (!scope.Ready())
        return 0;
    const PF_ParamUtilsSuite1* suite = scope.Suite();
    if (suite) {
        // These are the same four members that StuffPixelChooserParmsInKeyframe reads for the
        // region.
        const struct {
            int member;
            const char* name;
        } regionControls[] = {{kTo, "Region Radius"},
                              {kRegionBlend, "Softness"},
                              {kStretch, "Stretch"},
                              {kReverseRange, "Invert"}};
        for (const auto& c : regionControls) {
            // A member with no control in this effect answers -1 and is passed over.
            const SInt32 control = GetMemberControl(c.member);
            if (control != -1)
                EnableControl(control, scope.Copies(), suite, c.name);
        }
    }
    return xIsRunningAVX ? 0 : scope.Result();
}

// Marks the on-the-fly tracking control as changed for the host. It does nothing when the control,
// the parameter array or the entry is missing, so it can be called before the host has supplied
// parameters.
void WPFilter::SetParamChanged() {
    const SInt32 control = GetControlNumber(SInt32(kTrackOnTheFlyID));
    PF_ParamDef** params = GetParams();
    if (control < 0 || !params || !params[control])
        return;
    // Bit 0 is After Effects' flag for a changed value; it is added with an OR so that other
    // change flags already set survive.
    params[control]->uu.change_flags |= 1;
}

// Translates the region controls into the chooser's key frame entries, fixing the type to distance
// to a point. With the defaults, Region Radius 15 becomes 0.15 and Softness 5 becomes 0.05, while
// Stretch goes through unscaled.
void WPFilter::StuffPixelChooserParmsInKeyframe(KeyFrame& keyFrame) {
    InitOldEnums();
    keyFrame.SetParamValue(kRegionTypeKey, ParameterValue(kDistanceToPoint));
    // A member without a control object reads as 0 instead of being dereferenced.
    auto value = [this](int member) {
        AEControl* control = GetControl(GetMemberControl(member));
        return control ? control->GetFloatValue() : 0.0f;
    };
    const float radius = value(kTo) / 100.0f;
    const float softness = value(kRegionBlend);
    const float stretch = value(kStretch);
    SetKeyFrameCheckbox(keyFrame, kReverseKey, GetMemberControl(kReverseRange));
    // The centre starts at 0, 0; the tracker group at the end names these two keys, so they have
    // to be written before it runs.
    keyFrame.SetParamValue(kPointHKey, ParameterValue(0.0f));
    keyFrame.SetParamValue(kPointVKey, ParameterValue(0.0f));
    // A distance is never negative, so the low end at -50 lies below every possible one, and the
    // radius alone moves the region's limits.
    keyFrame.SetParamValue(kFromKey, ParameterValue(-50.0f));
    keyFrame.SetParamValue(kToKey, ParameterValue(radius * 1.0f));
    keyFrame.SetParamValue(kBlendKey, ParameterValue(softness / 100.0f));
    keyFrame.SetParamValue(kStretchKey, ParameterValue(stretch));
    if (!(GetFlags() & kPcStandAlone)) {
        const SInt32 c = GetControlNumber(SInt32(kViewMaskID));
        if (c != -1) {
            // The popup counts from 0 and the chooser's state from 1: Chosen Pixels is entry 1 and
            // is stored as 2. A selection outside 0 to 3 leaves the key as it was.
            const SInt32 choice = GetPopupSelection(c);
            if (choice >= 0 && choice <= 3)
                keyFrame.SetParamValue(kChooserStateKey, ParameterValue(UInt32(choice + 1)));
        }
    }
    if (GetMotionTracker()) {
        MTParamGroup group{kPointHKey, kPointVKey};
        AddApplyParamGroup(0, group);
        StuffMTParamsInKeyFrame(keyFrame, group);
    }
}

// The result may be a reference to the argument itself, so the caller's image has to live as long
// as the result is used.
const PixWorld& WPFilter::GetPixelChooserWorld(const PixWorld& world) {
    // The base's answer, with the missing chooser layer tested first.
    InitOldEnums();
    // No layer object although the effect has a layer control: the base decides.
    if (!GetPixelChooserFace() && GetMemberControl(kLayer) != -1)
        return AEPixelChooserFilter::GetPixelChooserWorld(world);
    ShellLayer* face = GetPixelChooserFace();
    // A layer is used once it is checked out, and its use is recorded before its pixels are handed
    // on; otherwise the caller's own image serves as the chooser's.
    if (face && face->IsCheckedOut()) {
        SetUsesPixelChooserLayer(true);
        return face->GetPixWorld();
    }
    return world;
}

// Runs the chosen method into the output and then the steps common to the methods. The early exits
// return 0 as success, and a long thrown by any step becomes the return code.
SInt32 WPFilter::Render(PixWorld& source, PixWorld& output) {
    try {
        SetRenderContext(output);
        // The layer the apply step lays back; released on every way out.
        // Cleared in bands, not by the allocator on this thread.
        auto working = std::make_unique<PixWorld>(ImageToOverwrite(output.Box()));
        ZeroInBands(GetHost(), *working);
        KeyFrame& keys = GetKeyFrame();
        const SInt32 method = GetPopupOption(SInt32(kMethodID));
        switch (method) {
        case kBlur: {
            // The sign picks the treatment: a positive Amount blurs, a negative one sharpens, and
            // exactly 0 copies the source.
            const float a = GetPercentParam(kAmountID) * 2.0f;
            if (a > 0.0f)
                RenderCore(source, output);
            else if (a < 0.0f)
                RenderSharpen(source, output);
            else
                CopyInto(output, source, GetHost());
            break;
        }
        case kMosaic:
            RenderMosaic(source, output);
            break;
        case kBrightContrast:
            RenderBrightContrast(source, output);
            break;
        case kTint:
            working->Fill(EnginePixel::Black);
            RenderTint(source, output);
            break;
        // A method number outside the popup's four entries passes the source through.
        default:
            CopyInto(output, source, GetHost());
            break;
        }
        // The unprocessed source is what the apply step lays over the method's result, so it is
        // stored whichever method ran.
        CopyInto(*working, source, GetHost());

        // A nonzero answer ends the render with the output as it stands, before the thresholds,
        // the apply mode and the mix.
        if (SetupPixelChoosers(source, output))
            return 0;
        if (mChooseNone) {
            CopyInto(output, source, GetHost());
            return 0;
        }
        const float mix = keys.GetParamValue(kMixID).GetFloat();
        // Anything within half a percent of 100 counts as the original alone: 99.6 copies the
        // source, while 99.5 goes on through the steps below.
        if (std::fabs(mix - 100.0f) < 0.5f) {
            CopyInto(output, source, GetHost());
            return 0;
        }

        const float lo = keys.GetParamValue(kLowThresholdID).GetFloat();
        const float hi = keys.GetParamValue(kHighThresholdID).GetFloat();
        // The full range, after rounding, needs no threshold pass: 0.4 and 254.6 skip it, but a
        // low value of 0.5 rounds to 1 and runs it.
        if (!(Nearest(lo) == 0.0f && Nearest(hi) == 255.0f))
            MixPixMapsThreshold(source, output, lo, hi, GetHost());

        // Apply Mix is cut to whole steps of 1/256 and then carried to the build's scale. 50
        // percent gives 128 steps, which is an opacity of 128 out of 256, or 16384 out of 32768 in
        // the 16-bit build.
        const SInt32 steps = TruncToSInt32(keys.GetParamValue(kApplyMixID).GetFloat() * 2.56f);
        const long opacity = long(Nearest(float(steps) * float(kFullScale) / 256.0f));
        const auto menu = CompositeApplyMode(keys.GetParamValue(kApplyModeID).GetUInt32() & 0xFF);
        PixMapApply apply(*working, output, ConvertCompositeApplyMode(menu), opacity, kFullScale);
        apply.Apply(false, GetHost());

        // For a positive Blur amount RenderCore has already blended the source back by this mix,
        // and passing it again would count it twice. For the other methods a mix of 50 gives 128
        // here.
        const SInt32 amount = method == kBlur ? 0 : TruncToSInt32(mix * 2.56f);
        // One pass confines the result to the selection and takes the mix in; it needs both a map
        // and at least one active chooser.
        if (mChooserMap && mActiveChoosers > 0)
            mChooserMap->MixPixMaps(source, output, amount, GetHost());
        return 0;
    } catch (long code) {
        return SInt32(code);
    }
}

// Blurs the source into the output with separate radii, so that reduced resolution and non-square
// pixels keep the look. With the scale factors at 1, Amount 10 gives radii of 20; a downsample
// factor of 0.5 on one axis halves that axis to 10.
void WPFilter::RenderCore(const PixWorld& source, PixWorld& output) {
    const float r = GetFloatParam(kAmountID) * 2.0f;
    const bool processAlpha = GetBoolParam(kProcessAlphaID);
    const float mix = GetPercentParam(kMixID);
    const float rx = mDownsampleX * mPixelAspect * r;
    const float ry = mDownsampleY * mHeightScale * r;
    // The source is copied when the blur would not show: at practically full mix, or when both
    // radii are below 0.05. One small radius alone still blurs along the other axis.
    if (mix > 0.9995f || (rx < 0.05f && ry < 0.05f)) {
        CopyInto(output, source, GetHost());
        return;
    }
    PixWorldTriangleBlur blur(mProgress, output, source, GetHost());
    blur.blur(rx, ry, processAlpha, false);
    // The weight is the blur's share: a mix of 0.3 keeps 0.7 of the blur.
    BlendFrames(output, source, 1.0f - mix, GetHost());
}

// Expects a negative Amount, which Render has checked; for anything else it returns without
// writing the output.
void WPFilter::RenderSharpen(const PixWorld& source, PixWorld& output) {
    const float a = GetPercentParam(kAmountID) * 2.0f;
    if (!(a < 0.0f))
        return;
    // The factor is negative to make the strength positive: a at -2 gives 128, which the 16-bit
    // build then scales by 32768 / 256 = 128 to 16384.
    const SInt32 strength = TruncToSInt32(Nearest(a) * -64.0f);
    Host* host = GetHost();
    // Without a host the image is treated as full frames.
    const bool fields = host && host->GetFieldRendering();
    // The threshold 255 and the strength are on the 8-bit scale: carried to
    // the build's own, or a deep render would sharpen nothing.
    const SInt32 threshold = kEngineChannelMax;
    const SInt32 scaled = strength * SInt32(kFullScale / 256);
    UnSharpMask sharpen(host, source, output, 1.0f, 1.0f, fields, output.Box(), threshold, scaled,
                        eUnSharpChoosersScaleBoth, nullptr, 0);
    sharpen.Render();
}

// Draws square cells sized by Amount. Contrast serves here as the scramble strength, and the shift
// with its seed has to be set before the cells are drawn.
void WPFilter::RenderMosaic(const PixWorld& source, PixWorld& output) {
    const double size = double(GetPercentParam(kAmountID) * 2.0f);
    Pixelator pixelator(GetHost(), source, size, size);
    const double scramble = double(GetPercentParam(kContrastID));
    const SInt32 seed = TruncToSInt32(GetFloatParam(kSeedID));
    pixelator.Shift(source.Box(), true, scramble, seed);
    // A map that cannot be drawn leaves the source rather than stale pixels.
    if (!pixelator.DrawPixelated(output))
        CopyInto(output, source, GetHost());
    // Menu entries 21..26 name the boost modes and the even mix only once
    // converted.
    const SInt32 menu = GetIntParam(kApplyModeID);
    // Percent goes straight to the full scale, without the 256 steps Render uses: in the 16-bit
    // build 33 percent gives 10813 here and 84 * 128 = 10752 there.
    const long opacity =
        long(TruncToSInt32(GetParamFloat(SInt32(kApplyMixID)) * float(kFullScale) / 100.0f));
    // Entry 0 is Normal and leaves the cells as drawn; other modes lay the source over them.
    if (menu != 0) {
        PixMapApply apply(source, output,
                          ConvertCompositeApplyMode(CompositeApplyMode(menu & 0xFF)), opacity,
                          kFullScale);
        apply.Apply(false, GetHost());
    }
}

// Amount acts as the brightness and the second slider as the contrast; the chooser image is
// resolved from the source.
void WPFilter::RenderBrightContrast(const PixWorld& source, PixWorld& output) {
    BrightnessContrast(GetHost(), source, output, GetPixelChooserWorld(source), PcParms(), 0.0f,
                       GetFloatParam(kAmountID), GetFloatParam(kContrastID),
                       OutputChannelChoice(GetPopupOption(SInt32(kOutputChannelID))), 0);
}

// Builds the tinted picture in an image of its own and lays it over a copy of the source, so that
// Amount can fade the tint. The chosen colour takes the middle position at 128, between black and
// white.
void WPFilter::RenderTint(const PixWorld& source, PixWorld& output) {
    CopyInto(output, source, GetHost());
    auto tint = std::make_unique<PixWorld>(output.Box());
    tint->Fill(EnginePixel::Transparent);
    const EnginePixel colour(GetKeyFrame().GetParamValue(kColorID).GetPix32());
    Tritone(GetHost(), output, *tint, GetPixelChooserWorld(output), PcParms(), 0.0f,
            EnginePixel::Black, colour, EnginePixel::White, 128.0f, 1.0f, ColorLoopMode(0),
            InputChannelChoice(0), OutputChannelChoice(0), 0);
    const float amount = GetKeyFrame().GetParamValue(kAmountID).GetFloat();
    // The tint's strength grows at twice the slider's rate and is held within 0 to 256: Amount 10
    // gives 51.2, 50 already gives the full 256, and negative amounts give no tint.
    const float alpha = std::min(256.0f, std::max(0.0f, amount * 2.56f * 2.0f));
    CompositePixMaps(*tint, output, nullptr, alpha, false);
}

} // namespace WPFilterNS

// Returns null when there is no memory for the object, because the nothrow form of new does not
// throw for that.
FilterShell* InstantiateFilter() {
    return new (std::nothrow) WPFilterNS::WPFilter;
}

const SInt32 gPluginFilterID = 89;

ZKT_END_NAMESPACE
