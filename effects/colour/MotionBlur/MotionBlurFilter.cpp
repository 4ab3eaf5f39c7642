/*
 * Describes the motion blur's parameters, builds their controls, greys out those without effect
 * and prepares the pixel chooser's map for rendering. Two tables carry the parameters: a
 * dictionary keyed by parameter ID, filled on construction, and a list ordered by control index,
 * from which InitParamObjects makes the controls and MapControlID finds an ID.
 * PreparePixelChooserMask leaves its findings in members of the filter, so it has to run before
 * code that uses them. The supervision state is shared by all instances in the process.
 */
#include "MotionBlurFilter.h"

#include "render/flow/FlowDescriptors.h"
#include "controls/AEPresetHeaderControl.h"
#include "image/PixelApplyMode.h"
#include "params/KeyFrame.h"
#include "render/chooser/PixelChooser.h"
#include "render/chooser/PixelChooserSetup.h"
#include "shell/SupervisionScope.h"
#include "zktport/Statuses.h"

#include "OfloMotionBlur.h"

ZKT_BEGIN_NAMESPACE

namespace MotionBlurFilterNS {

namespace {

constexpr SInt32 kCollapsed = 0x20;
constexpr SInt32 kNoInterpolation = 0x04;
constexpr SInt32 kSupervised = 0x100;
constexpr SInt16 kHeaderPicture = 5221;
// Travels through the flags argument of Row in the chooser's header entry, so that row's flags are
// not flag bits.
constexpr SInt32 kChooserPicture = 5001;
// The supervision's working copy holds room for this many definitions.
constexpr SInt32 kCopyListSize = 128;

// In these lists the position of an item, counted from 0, is the option value, and the item count
// is repeated by hand in the Popup rows below. Adding an item means changing both.
constexpr char kBlurTypeItems[] = "Blur|Smear";
constexpr char kMaskChannelItems[] = "Red|Green|Blue|Luma|Alpha";
constexpr char kApplyModeItems[] =
    "Normal|Lighten|Darken|Multiply|Screen|Difference|Lighter|Darker|Scale Multiply|Scale "
    "Screen|Difference X 2|Difference X 4|Add|Subtract|Overlay|Soft Light|Hard "
    "Light|Hue|Saturation|Color|Lightness|Boost Expo 1|Boost Expo 2|Boost Eq Power +|Boost Eq "
    "Power -|Boost Bias|50 50 Mix";
constexpr char kChooserItems[] = "Off|On|View Chosen Pixels|Mask Unchosen Pixels|View Matte Source";
// PreparePixelChooserMask tests these positions as numbers: 0 is after the effect, 1 before it and
// 2 both.
constexpr char kApplyChooserItems[] = "Post-Effect|Pre-Effect|Both";
constexpr char kShapeItems[] = "All|Inside Rectangle|Outside Rectangle|Inside Oval|Outside "
                               "Oval|Distance to Point|Distance to Edge|Clock Wipe|Linear "
                               "Gradient|Distance to Line";
constexpr char kChannelItems[] = "None|Luma|Red|Green |Blue|Alpha |Saturation|Hue "
                                 "|Lightness|RGB Diff|HSL Diff|Chroma Diff|Hue Diff";
constexpr char kMatteTypeItems[] = "Levels|Threshold|Range";

// The value counts only when hasDefault is true. The two source layer rows use that to start at
// -1; the other rows leave it off.
AEParamInfo Row(SInt32 id, const char* name, SInt32 precision, SInt32 flags = kCollapsed,
                bool hasDefault = false, ParameterValue value = ParameterValue(0.0f)) {
    return AEParamInfo(id, name, precision, flags, hasDefault, value);
}
// The third argument is the number of items, in the place where Row has the precision.
AEParamInfo Popup(SInt32 id, const char* name, SInt32 count, const char* items) {
    return AEParamInfo(id, name, count, items, 0);
}

// The host's parameter state as the last supervision of any instance saw it.
PF_State gMotionBlurParamState = {};

using flowparams::LinkedSlider;
using flowparams::OptionEntry;
using flowparams::PlainSlider;
using flowparams::PointEntry;

constexpr UInt8 kCheckboxKind = 17, kPopupKind = 18, kLayerKind = 19, kGroupStartType = 23,
                kGroupEndType = 24;

// The foreground controls, live only with a mask layer.
constexpr SInt32 kForegroundIDs[] = {kFGMaskChannelID, kFGBlurTypeID, kFGAmountID, kFGFalloffID,
                                     kFGVelocityLimitID};

} // namespace

// The row number is the control index, so moving a row moves the control, and a surplus row beyond
// kParamCount does not compile. The first two rows only supply IDs, because InitParamObjects
// builds those two controls itself.
AEParamInfo gMotionBlurParamInfo[kParamCount] = {
    Row(0, "", 2),
    Row(1, "Motion Blur", 2),
    Row(kSourceLayerID, "Source Layer", 0, kCollapsed, true, ParameterValue(-1)),
    Popup(kBlurTypeID, "Blur Type", 2, kBlurTypeItems),
    Row(kAmountID, "Motion Blur Amt", 2),
    Row(kFalloffID, "Smear Falloff", 2),
    Row(kVelocityLimitID, "Velocity Limit", 1),
    Row(kFGMaskLayerID, "FG Mask Layer", 2),
    Popup(kFGMaskChannelID, "FG Mask Channel", 5, kMaskChannelItems),
    Popup(kFGBlurTypeID, "FG Blur Type", 2, kBlurTypeItems),
    Row(kFGAmountID, "FG Motion Blur Amt", 2),
    Row(kFGFalloffID, "FG Smear Falloff", 2),
    Row(kFGVelocityLimitID, "FG Velocity Limit", 1),
    Row(kBlurThresholdID, "Blur Threshold", 1),
    Row(kMaxDeviationID, "Maximum Deviation", 1),
    Popup(kApplyModeID, "Apply Mode", 27, kApplyModeItems),
    Row(kApplyMixID, "Apply Mix", 1),
    Row(kMixWithOriginalID, "Mix with Original", 1),
    // The motion tracker.
    Row(0x400828, "Motion Tracker", 2),
    Row(0x400015, "Motion Tracker", 2),
    Row(0x400001, "Tracking Source Layer", 0, kCollapsed, true, ParameterValue(-1)),
    Row(0x40082A, "Track On-the-Fly", 2),
    Row(0x400002, "Tracker Center KF", 0, kNoInterpolation),
    Row(0x40000A, "Target Width", 0, kNoInterpolation),
    Row(0x40082F, "Apply", 2),
    Row(0x400006, "Offset X", 2),
    Row(0x400007, "Offset Y", 2),
    Row(0x400829, "", 2),
    // The pixel chooser.
    Popup(0x610021, "Pixel Chooser", 5, kChooserItems),
    Popup(kApplyPixelChooserID, "Apply Pixel Chooser", 3, kApplyChooserItems),
    Row(0x610001, "Pixel Chooser", 2),
    Row(0x610002, "Pixel Chooser", 0, kChooserPicture),
    Row(kPcIntensityParamID, "PC Intensity", 1),
    Row(0x610003, "Region", 2, 0),
    Row(0x610023, "Mask", 2),
    Popup(0x610004, "Shape", 10, kShapeItems),
    Row(0x610005, "Point 1", 2, kSupervised),
    Row(0x610007, "Point 2", 2, kSupervised),
    Row(0x610009, "From", 1, kSupervised),
    Row(0x61000A, "To", 1, kSupervised),
    Row(0x61001F, "Scale", 1, kSupervised),
    Row(0x61000C, "Stretch/Direction", 2, kSupervised),
    Row(0x61000B, "Region Blend", 1, kSupervised),
    Popup(0x61000D, "Reverse Range", 2, ""),
    Row(0x61000E, "", 2),
    Row(0x61000F, "Matte", 2, 0),
    Popup(0x610010, "Channel", 13, kChannelItems),
    Row(0x610011, "Layer", 2),
    Popup(0x610012, "Type", 3, kMatteTypeItems),
    Row(0x610013, "Black/Threshold/From", 1),
    Row(0x610014, "White/To", 1),
    Row(0x610015, "Matte Softness", 1),
    Row(0x610016, "Color", 2),
    Row(0x610017, "Blur Matte", 1),
    Row(0x610018, "Choke Matte", 1),
    Popup(0x610019, "Invert Matte", 2, ""),
    Row(0x61001A, "", 2),
    Row(0x61001C, "", 2),
};

// No ID list is passed to the base class, unlike the effects with a kOwnIDs table, since
// MapControlID answers from gMotionBlurParamInfo. The dictionary is filled here, before
// InitParamObjects creates controls.
MotionBlurFilter::MotionBlurFilter() : SuiteEffect(kFilterName, nullptr, 0, 129) {
    InitParameterMap();
}

MotionBlurFilter::~MotionBlurFilter() = default;

// Enters the effect's own descriptions first and lets the base class add those of the pixel
// chooser to the same dictionary.
void MotionBlurFilter::InitParameterMap() {
    // Each entry pairs an ID with its range or default. The slider numbers are the value range,
    // the slider range and the default: kAmountID allows -10 to 20, slides from -2 to 10 and
    // starts at 2. Some entries, such as kDrawingScaleID and kQualityID, have no row in the
    // control table, so the order here has no bearing on the control order.
    const effectframe::OwnEntry own[] = {
        {kSourceLayerID, OptionEntry(0, kLayerKind, false)},
        {4062, OptionEntry(0, kPopupKind, false)},
        {863, OptionEntry(1, kPopupKind, false)},
        {806, OptionEntry(0, kGroupStartType, false)},
        {kDrawingScaleID, LinkedSlider(0, 500, 0, 200, 100)},
        {kQualityID, OptionEntry(1, kPopupKind, false)},
        {kDisplayDensityID, LinkedSlider(0, 50, 0, 20, 10)},
        {kCompositeVectorsID, OptionEntry(0, kPopupKind, false)},
        {807, OptionEntry(0, kGroupEndType, false)},
        {kAmountID, LinkedSlider(-10, 20, -2, 10, 2)},
        {kVelocityLimitID, LinkedSlider(0, 1000, 0, 100, 100)},
        {813, LinkedSlider(0, 100, 0, 100, 0)},
        {871, OptionEntry(3, kPopupKind, true)},
        {821, PointEntry(-1, -1)},
        {822, PointEntry(1, 1)},
        {816, PlainSlider(-90, 200, -90, 200, 0.1f)},
        {817, PlainSlider(0, 2000, 0, 200, 100)},
        {827, PlainSlider(0, 2000, 0, 1000, 100)},
        {828, PlainSlider(0, 2000, 0, 200, 50)},
        {872, OptionEntry(1, kCheckboxKind, false)},
        {kBlurTypeID, OptionEntry(0, kPopupKind, false)},
        {kFGBlurTypeID, OptionEntry(0, kPopupKind, false)},
        {875, OptionEntry(1, kCheckboxKind, false)},
        {kFGMaskChannelID, OptionEntry(3, kPopupKind, false)},
        {kFGMaskLayerID, OptionEntry(UInt32(-1), kLayerKind, false)},
        {kFGAmountID, LinkedSlider(-10, 20, -2, 10, 0)},
        {kFGVelocityLimitID, LinkedSlider(0, 2000, 0, 200, 100)},
        {832, PlainSlider(-90, 200, -90, 200, 0.1f)},
        {833, PlainSlider(0, 2000, 0, 200, 100)},
        {kFalloffID, PlainSlider(0, 100, 0, 100, 50)},
        {kFGFalloffID, PlainSlider(0, 100, 0, 100, 0)},
        {kVectorThresholdID, PlainSlider(0, 200, 0, 100, 5)},
        {kFGVectorThresholdID, PlainSlider(0, 200, 0, 100, 5)},
        {kApplyModeID, OptionEntry(0, kPopupKind, false)},
        {kMixWithOriginalID, LinkedSlider(-1000, 1000, -300, 300, 0)},
        {kBlurThresholdID, LinkedSlider(0, 200, 0, 50, 0)},
        {kMaxDeviationID, LinkedSlider(0, 255, 0, 255, 255)},
        {kApplyMixID, LinkedSlider(0, 100, 0, 100, 100)},
    };
    // Stops the build when an entry is added or lost without this number being changed on purpose.
    static_assert(sizeof own / sizeof own[0] == 38, "the effect's own entries");
    ParamDescription& dictionary = GetParamInfo();
    effectframe::DescribeIfAbsent(dictionary, own);
    AEPixelChooserFilter::InitParameterMap(dictionary, 0x4040);
}

// An index outside the controls gives 0, which is also the ID of the input layer in row 0, so 0
// alone does not tell the two apart.
SInt32 MotionBlurFilter::MapControlID(SInt16 index) {
    return index >= 0 && index < GetNumberOfParams() ? gMotionBlurParamInfo[index].GetParamID() : 0;
}

void MotionBlurFilter::InitParamObjects() {
    AEControl::SetDefaultParamFlags(0);
    AEControl::SetDefaultPrecision(0);
    SetControl(0, new AEInputLayerControl);
    SetControl(1, new AEPresetHeaderControl(1, kFilterName, kHeaderPicture, 0, 0));
    // The input layer and the header were made by hand, so the table pointer, the first control
    // index and the count all step over the same two rows. Changing one of the three alone would
    // give controls the wrong rows.
    InitParamObjectArray(gMotionBlurParamInfo + 2, 2, GetNumberOfParams() - 2);
    // Comes last because it works on controls that must already exist.
    AEPixelChooserFilter::SetSupervisorParameters();
}

// Updates which controls are live after the user changes a supervised one. The base class goes
// first, and if the working copy or the host suite is not available the method returns 0 without
// touching any control.
SInt32 MotionBlurFilter::HandleUserChangedSupervisorParameter() {
    AEPixelChooserFilter::HandleUserChangedSupervisorParameter();
    SupervisionScope scope(*this, gMotionBlurParamState, kCopyListSize, false, false);
    const PF_ParamUtilsSuite1* suite = scope.Suite();
    if (!scope.Ready() || !suite)
        return 0;
    PF_ParamDef* copies = scope.Copies();
    // The popup position is not a PixelApplyMode, so it is converted before the comparison. In
    // normal mode Apply Mix is greyed out, in the others it is live.
    const PixelApplyMode mode =
        ConvertCompositeApplyMode(CompositeApplyMode(GetParameterPopup(kApplyModeID)));
    if (mode == ePixelApplyNormal)
        DisableParameter(kApplyMixID, copies, suite, true);
    else
        EnableParameter(kApplyMixID, copies, suite, "Apply Mix");
    // The host numbers its layer rows by position, not by control.
    const SInt32 maskRow = HostControlIndex(UInt32(GetControlNumber(kFGMaskLayerID)));
    // A negative row means the mask layer control was not found among the host's rows and counts
    // as no mask; testing it first also keeps it from reaching IsLayerUsed.
    const bool hasMask = maskRow >= 0 && IsLayerUsed(maskRow);
    // The five foreground controls follow one test, so they go live or grey together. The null
    // label is cast to give it the type of a text pointer.
    for (SInt32 id : kForegroundIDs) {
        if (hasMask)
            EnableParameter(id, copies, suite, static_cast<const char*>(nullptr));
        else
            DisableParameter(id, copies, suite, false);
    }
    return scope.Result();
}

// Returns true when the user is viewing the choosers and destination already holds their picture,
// so there is nothing left to render. Returns false when the chooser members are ready for the
// render. On true, activeChooserCount and chooseNone are not updated and still hold earlier
// values.
bool MotionBlurFilter::PreparePixelChooserMask(const PixWorld& source,
                                               const PixWorld& destination) {
    Host* host = GetHost();
    KeyFrame keyFrame(host);
    StuffPixelChooserParmsInKeyframe(keyFrame);
    // The choice as the chooser just wrote it from its control.
    const UInt32 apply = keyFrame.GetOption(kApplyPixelChooserID);
    PixelChooserSetup setup(host, keyFrame, destination, GetMaskPaths());
    const bool anyChooser = setup.GetUseAnyPixelChooser();
    // A choice of 2 sets both flags, 1 only the first and 0 only the second. If no chooser is in
    // use both are false, whatever the popup says.
    preEffectChooser = (apply == 1 || apply == 2) && anyChooser;
    postEffectChooser = (apply == 0 || apply == 2) && anyChooser;
    FilterPixelChoosers choosers(host, GetPixelChooserWorld(source), setup);
    // The bool result has no room for a status, so errors are thrown. The cast to long matters
    // because a handler is matched by the exact type thrown.
    if (const SInt32 status = GetErrorStatus())
        throw long(status);
    if (setup.GetViewPixelChoosers()) {
        choosers.MaskPixelChooser(destination);
        if (const SInt32 status = GetErrorStatus())
            throw long(status);
        return true;
    }
    PixelChooser** list = choosers.GetPixelChooserList();
    // The count is a member and would otherwise carry on from the previous call.
    activeChooserCount = 0;
    PixelChooser* active[FilterPixelChoosers::kChooserCount] = {nullptr, nullptr};
    // Empty places and choosers that take every pixel are left out, as they would not change the
    // map. The rest are packed to the front, so active[0] is valid whenever the count is above 0:
    // with only the second chooser limiting, it lands in active[0].
    for (SInt32 i = 0; i < choosers.GetPixelChooserCount(); ++i)
        if (list[i] && !list[i]->GetChooseAll())
            active[activeChooserCount++] = list[i];
    // With no limiting chooser the map is left as it was, so the count has to be checked before
    // the map is used. Otherwise PC Intensity, divided by 100, is passed to the map's Scale at the
    // end, 50 giving 0.5.
    if (activeChooserCount > 0) {
        // The map is kept between calls and only resized to the new source. ShortRect takes height
        // before width here, as the constructor does.
        if (!chooserMap)
            chooserMap.Reset(new ChannelProcessMap(source.Height(), source.Width(), false, true));
        else
            chooserMap->Size(ShortRect(0, 0, SInt16(source.Height()), SInt16(source.Width())),
                             false, true);
        // The first chooser writes the map and the second scales what is already there, so the
        // order cannot be swapped and both choosers take part in the result.
        active[0]->MakeProcessMap(false, chooserMap.Get());
        if (activeChooserCount > 1)
            active[1]->ScaleProcessMap(false, chooserMap.Get());
        // The map is not scaled by the intensity.
        chooserMap->Scale(keyFrame.GetParamValue(kPcIntensityParamID).GetFloat() / 100.0f, false);
    }
    // Stored for the render that follows, together with the two flags, the count and the map.
    chooseNone = choosers.GetChooseNone();
    return false;
}

} // namespace MotionBlurFilterNS

ZKT_END_NAMESPACE
