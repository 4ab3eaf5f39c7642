/*
 * Builds the pixel chooser controls of an effect, enables and relabels them as their popups
 * change, and turns their values into key frame parameters that decide where the effect shows.
 * InitOldEnums links group members to control numbers, and the other methods reach controls
 * through that table and fFlags. At render time MakePixChooserMap fills a key frame, builds the
 * choosers from it and keeps their combined map in fChooserMap, which ApplyPixelChoosersAndMix
 * then uses. ApplyMotionTrackers runs inside the key frame filling and moves the region to the
 * tracked point.
 */
#include "AEPixelChooserFilter.h"

#include "AEHost.h"
#include "ShellLayer.h"
#include "SupervisionScope.h"
#include "controls/AEPathControl.h"
#include "controls/AEPresetHeaderControl.h"
#include "controls/AEStandardControls.h"
#include "foundation/LException.h"
#include "foundation/LookupTables.h"
#include "image/ChannelProcessMap.h"
#include "params/KeyFrame.h"
#include "params/ParamDescription.h"
#include "render/chooser/PixelChooser.h"
#include "render/chooser/PixelChooserSetup.h"
#include "render/lighting/LightMapParameters.h"
#include "render/paths/CPathGroup.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

ZKT_BEGIN_NAMESPACE

namespace {

// Indexed by group member, in step with kOldIDs: a member has the same index in both tables. Zero
// marks a member the scheme lacks, such as entries 27 to 31 here, which have IDs only in the old
// scheme.
constexpr UInt32 kNewIDs[AEPixelChooserFilter::kMemberCount] = {
    0x610001, 0x610002, 0x610003, 0x610004, 0x610005, 0x610007, 0x610009, 0x61000A,
    0x61000B, 0x61000C, 0x61000D, 0x61000E, 0x61000F, 0x610010, 0x610011, 0x610012,
    0x610013, 0x610014, 0x610015, 0x610016, 0x610017, 0x610018, 0x610019, 0x61001A,
    0,        0x61001C, 0x61001F, 0,        0,        0,        0,        0,
    0x610020, 0x610021, 0x610022, 0x61001D, 0x610023};
// Entry 24 is zero in both tables, and InitOldEnums skips it by index. Adding a member means
// extending both tables and kMemberCount together.
constexpr UInt32 kOldIDs[AEPixelChooserFilter::kMemberCount] = {
    950, 951, 977, 955, 956, 957, 958, 959, 960, 961, 962, 978, 979, 963, 964, 965, 966, 967, 968,
    969, 970, 971, 972, 980, 0,   974, 982, 952, 954, 983, 984, 953, 985, 986, 987, 988, 989};

// Engine chooser parameters written into the key frame.
enum : UInt32 {
    // 104 to 106 carry the two limits and the softness of a Range matte, and are written only for
    // that matte type.
    kP104 = 104,
    kP105 = 105,
    kP106 = 106,
    // 107 to 109 carry From, To and the region blend of the distance shapes as fractions, so 30
    // percent is stored as 0.3.
    kP107 = 107,
    kP108 = 108,
    kP109 = 109,
    // 110 and 111 carry the clock wipe limits in degrees.
    kP110 = 110,
    kP111 = 111,
    kP112 = 112,
    kP113 = 113,
    kP114 = 114,
    kP115 = 115,
    kP144 = 144,
    // 694 to 698 change meaning with the region: two corners and a blend for rectangles and ovals,
    // a start and an end point for gradients and lines, or offset, scale, rotation and blend for a
    // mask.
    kP694 = 694,
    kP695 = 695,
    kP696 = 696,
    kP697 = 697,
    kP698 = 698,
    // 699 and 700 belong to a Levels matte, 701 and 702 to a Threshold matte.
    kP699 = 699,
    kP700 = 700,
    kP701 = 701,
    kP702 = 702,
    kP771 = 771,
    kP772 = 772,
    kP3049 = 3049,
    kP3052 = 3052,
    kP3053 = 3053,
    kP3054 = 3054,
    kP3055 = 3055,
    kP3057 = 3057,
    // The key frame uses this number whichever ID scheme the controls follow.
    kApplyPcID = 0x610022
};

// Item order is the shape number that the supervision rows and the key frame switch test, counted
// from 0 for All to 9 for Distance to Line. An eleventh item, when there is one, is number 10.
const char* const kShapeItems = "All|Inside Rectangle|Outside Rectangle|Inside Oval|Outside "
                                "Oval|Distance to Point|Distance to Edge|Clock Wipe|Linear "
                                "Gradient|Distance to Line";

// The host's saved parameter state the supervision compares with.
PF_State gSavedState = {};

void Put(KeyFrame& kf, UInt32 id, float v) {
    kf.SetParamValue(id, ParameterValue(v));
}

// Only on these hosts does a mask path take over from the region shape.
bool MaskHost() {
    return xIsRunningAE5 || xIsRunningCombustion;
}

// Stretch widens the region across for positive values, else down.
void Stretch(float stretch, float& hh, float& hv) {
    // Either sign enlarges the region, along one axis only. A stretch of 100 multiplies hh by 1 +
    // 3.3 = 4.3 and leaves hv alone; -100 multiplies hv by 4.3 instead; 0 changes neither.
    if (stretch > 0.0f)
        hh *= 1.0f + 0.033f * stretch;
    else
        hv *= 1.0f - 0.033f * stretch;
}

} // namespace

// An index out of range answers 0, the same as a member without an ID in this scheme, so callers
// have one value to test.
UInt32 AEPixelChooserFilter::NewSchemeID(int member) {
    return member >= 0 && member < kMemberCount ? kNewIDs[member] : 0;
}
UInt32 AEPixelChooserFilter::OldSchemeID(int member) {
    return member >= 0 && member < kMemberCount ? kOldIDs[member] : 0;
}

AEPixelChooserFilter::AEPixelChooserFilter() {
    // -1 means that the effect has no such control. Entry 24 keeps this value for good, because
    // InitOldEnums passes over it.
    for (SInt32& n : fControlNumbers)
        n = -1;
}

// The layer, the mask paths and the map are owned here. The controls are not deleted here, since
// AddControl hands them to the shell.
AEPixelChooserFilter::~AEPixelChooserFilter() {
    delete fPixelChooserFace;
    delete fMaskPaths;
    delete fChooserMap;
}

// Clearing the pointer lets GetPixelChooserWorld create a new layer, with the size of the world it
// is given then.
void AEPixelChooserFilter::DeletePixelChooserLayer() {
    delete fPixelChooserFace;
    fPixelChooserFace = nullptr;
}

// Runs its body once per instance. Every method that reads fControlNumbers on its own calls this
// first, so it does not matter which of them the host reaches first.
void AEPixelChooserFilter::InitOldEnums() {
    if (fEnumsInitialized)
        return;
    // All control IDs have to be registered before the loop below can look members up by ID.
    for (SInt32 i = 0; i < GetNumberOfParams(); ++i)
        InsertControlNumber(MapControlID(SInt16(i)), i);
    const bool newScheme = UsesNewPCScheme();
    for (int k = 0; k < kMemberCount; ++k) {
        if (k == 24)
            continue;
        const UInt32 id = newScheme ? kNewIDs[k] : kOldIDs[k];
        // A zero ID is turned into -1 without a lookup, so a missing member cannot be matched to
        // some control by accident.
        fControlNumbers[k] = id == 0 ? -1 : GetControlNumber(SInt32(id));
    }
    fEnumsInitialized = true;
}

// Choices 0 to 10 map to themselves. Choice 11 is kept only when the effect set kPcSpecialPoint;
// otherwise it becomes 0, as does anything larger.
SInt32 AEPixelChooserFilter::UserChoiceToPCRType(UInt32 choice) {
    if (choice <= 10)
        return SInt32(choice);
    if (choice == 11)
        return (fFlags & kPcSpecialPoint) ? 11 : 0;
    return 0;
}

// Types 0 to 10 map to themselves. Type 11 without kPcSpecialPoint becomes 6, and negative or
// larger types become 1.
UInt32 AEPixelChooserFilter::PCRTypeToUserChoice(SInt32 type) {
    if (type >= 0 && type <= 10)
        return UInt32(type);
    if (type == 11)
        return (fFlags & kPcSpecialPoint) ? 11 : 6;
    return 1;
}

SInt32 AEPixelChooserFilter::BuildDynamicPopupString(std::string& items) {
    // The name appended below is a shared string, so the strings are set up before it is read.
    SetupStrings();
    items = "None";
    items += "|";
    items += kStrPixelChooser;
    // The answer is the number of items in the string and has to change with it.
    return 2;
}

bool AEPixelChooserFilter::CustomControlEventFilter(PF_EventExtra& event, UInt16 command,
                                                    bool* changed) {
    // Without a tracker the call skips the tracker base and goes straight to the shell's own
    // handling.
    if (HasMotionTracker())
        return AEMotionTrackerFilter::CustomControlEventFilter(event, command, changed);
    return FilterShell::CustomControlEventFilter(event, command, changed);
}

void AEPixelChooserFilter::SetSupervisorParameters() {
    SuperviseParameterControl(0x610004);
    SuperviseParameterControl(0x610010);
    SuperviseParameterControl(0x610012);
}

// --- the group's controls ------------------------------------------------------

const char* AEPixelChooserFilter::EleventhShape() const {
    // The tests are in order of priority: an effect that sets several of these flags gets the
    // first match. Null means that the shape popup keeps its ten standard items.
    if (fFlags & kPcLightDistance)
        return "Distance to Light";
    if (fFlags & kPcEffectCenterDistance)
        return "Distance to Effect Center";
    if (fFlags & kPcPeakPointDistance)
        return "Distance to Peak Point";
    if (fFlags & kPcPanPointDistance)
        return "Distance to Pan Point";
    if (fFlags & kPcPositionPointDistance)
        return "Distance to Position Point";
    return nullptr;
}

void AEPixelChooserFilter::AddControl(int member, AEControl* control) {
    // A member the effect does not have is refused by the shell.
    if (SetControl(fControlNumbers[member], control) != 0 &&
        GetControl(fControlNumbers[member]) != control)
        delete control;
}

// The order of the first steps matters: EleventhShape reads fFlags, the texts come from
// SetupStrings, and the member numbers exist only after InitOldEnums. Controls the flags do not
// ask for are not created, and the code that reads values later falls back to defaults for them.
void AEPixelChooserFilter::InitPixelChooserParamObjects(UInt32 flags) {
    fFlags = flags;
    SetupStrings();
    InitOldEnums();
    const bool standAlone = (flags & kPcStandAlone) != 0;
    // Where values cannot leave the slider range, wider sliders are given so that large values
    // stay reachable. From, for example, slides over -300 to 300 instead of -100 to 100, while its
    // valid range stays -10000 to 10000.
    const bool limited = ValuesLimitedToSliderRange();
    auto number = [this](int member) { return fControlNumbers[member]; };
    auto id = [this](int member) {
        // An absent member gets ID -1 here, so that -1 is never passed to MapControlID as an
        // index.
        return fControlNumbers[member] < 0 ? -1 : MapControlID(SInt16(fControlNumbers[member]));
    };
    auto slider = [&](int member, const char* name, float def, float vmin, float vmax, float smin,
                      float smax, SInt32 paramFlags) {
        // The default comes before the ranges in this helper but after them in the control's
        // constructor, so the arguments are reordered here.
        AddControl(member,
                   new AECustomFixSliderControl(number(member), name, vmin, vmax, smin, smax, def,
                                                1, nullptr, nullptr, paramFlags, false));
    };
    auto keyedPopup = [&](int member, const char* name, const char* items, SInt16 count,
                          SInt32 def) {
        AddControl(member,
                   new AEPopupControl(number(member), 1, name, items, count, def, id(member)));
    };
    auto point = [&](int member, const char* name, float x, float y) {
        AddControl(member, new AECustomPointControl(number(member), name, x, y, 1, 0x100));
    };

    if (!standAlone)
        AddControl(kPixelChooser,
                   new AEPopupControl(number(kPixelChooser), "Pixel Chooser",
                                      "Off|On|View Chosen Pixels|Mask Unchosen Pixels|View Matte "
                                      "Source",
                                      5, 1, id(kPixelChooser), false));
    if (!standAlone && (flags & kPcApplyPopup))
        keyedPopup(kApplyPixelChooser, "Apply Pixel Chooser", "Post-Effect|Pre-Effect|Both", 3, 1);
    // The collapsed flag is added to the defaults already in force instead of replacing them, and
    // it is set before the first group start is built.
    AEControl::SetDefaultParamFlags(AEControl::GetDefaultParamFlags() |
                                    PF_ParamFlag_START_COLLAPSED);
    if (!standAlone) {
        AddControl(kGroupStart, new AEGroupStartControl(number(kGroupStart), "PixelChooser"));
        AddControl(kPresetRow,
                   new AEPixelChooserPresetControl(number(kPresetRow), kStrPixelChooser, 5001, 0));
    }
    slider(kIntensity, "PC Intensity", 100, -10000, 10000, -300, 300, 0x100);
    if (flags & kPcControlsPopup)
        keyedPopup(kControls, "Controls", "Amount|Threshold|Amount & Threshold", 3, 3);
    if (flags & kPcInputAlphaPopup)
        keyedPopup(kInputAlpha, "Input Alpha", "Off|On|Layer Alpha", 3, 1);
    if (flags & kPcAffectsPopup)
        keyedPopup(kAffects, "Affects", "Amount & Percentage|Noise Amount|Percentage", 3, 1);

    // Collapsing is switched off just for the Region group's start control and on again for what
    // follows. The Matte group below does the same, so each pair of calls has to stay around its
    // start control.
    AEControl::CollapseControls(false);
    AddControl(kRegionStart, new AEGroupStartControl(number(kRegionStart), "Region"));
    AEControl::CollapseControls(true);
    {
        auto* mask = new AEPathControl(number(kMask), "Mask", -1);
        // Setting or clearing a mask changes which region controls apply, so a change here has to
        // reach HandleUserChangedSupervisorParameter. The same goes for the shape popup below.
        mask->AddParamFlag(PF_ParamFlag_SUPERVISE);
        AddControl(kMask, mask);
    }
    // The list is built in a member, not a local string, so the pointer passed to the popup stays
    // valid after this method returns.
    fShapeItems = kShapeItems;
    SInt16 shapes = 10;
    if (const char* eleventh = EleventhShape()) {
        fShapeItems += "|";
        fShapeItems += eleventh;
        // The count has to match the number of items in the string, so it grows together with the
        // appended text.
        shapes = 11;
    }
    {
        auto* shape = new AEPopupControl(number(kShape), 1, "Shape", fShapeItems.c_str(), shapes, 1,
                                         id(kShape));
        shape->AddParamFlag(PF_ParamFlag_SUPERVISE);
        AddControl(kShape, shape);
    }
    point(kPoint1, "Point 1", 0.5f, 0.5f);
    point(kPoint2, "Point 2", 0.95f, 0.95f);
    slider(kFrom, "From", -50, -10000, 10000, limited ? -300 : -100, limited ? 300 : 100, 0x100);
    slider(kTo, "To", 30, -10000, 10000, limited ? -300 : -100, limited ? 300 : 100, 0x100);
    slider(kScale, "Scale", 100, 0, 30000, 0, 1000, 0x100);
    slider(kStretch, "Stretch/Direction", 0, -1000, 1000, -200, 200, 0x100);
    slider(kRegionBlend, "Region Blend", 10, 0, 1000, 0, 200, 0x100);
    AddControl(kReverseRange, new AECheckboxControl(number(kReverseRange), "Reverse Range",
                                                    "Reverse Range", 0, id(kReverseRange), 0, 0));
    AEControl::SetDefaultPrecision(1);
    AddControl(kRegionEnd, new AEGroupEndControl(number(kRegionEnd)));

    AEControl::CollapseControls(false);
    AddControl(kMatteStart, new AEGroupStartControl(number(kMatteStart), "Matte"));
    AEControl::CollapseControls(true);
    // A stand-alone chooser starts on item 2, Luma, and otherwise on item 1, None, which leaves
    // the matte out of use until a channel is picked. These defaults count from 1, while
    // MemberChoice counts from 0.
    AddControl(kChannel, new AEPopupControl(number(kChannel), "Channel",
                                            "None|Luma|Red|Green |Blue|Alpha |Saturation|Hue "
                                            "|Lightness|RGB Diff|HSL Diff|Chroma Diff|Hue Diff",
                                            13, standAlone ? 2 : 1, id(kChannel), true));
    AddControl(kLayer, new AELayerControl(number(kLayer), "Layer", 0, false));
    if (flags & kPcPreBlur) {
        slider(kPreBlur, "Pre Blur", 0, 0, 1000, 0, 50, 0);
        keyedPopup(kBlurQuality, "Blur Quality",
                   "Gaussian Low|Gaussian Medium|Gaussian High|Gaussian Higher|Gaussian "
                   "Highest|Pyramid|Pyramid Smoother",
                   7, 6);
    }
    AddControl(kType, new AEPopupControl(number(kType), "Type", "Levels|Threshold|Range", 3, 1,
                                         id(kType), true));
    slider(kBlack, "Black/Threshold/From", 0, -2000, 2000, limited ? -300 : -100,
           limited ? 800 : 400, 0);
    slider(kWhite, "White/To", 255, -2000, 2000, limited ? -300 : -100, limited ? 800 : 400, 0);
    slider(kSoftness, "Matte Softness", 20, 0, 2000, 0, 255, 0);
    AddControl(kColor, new AECustomColorControl(number(kColor), "Color", 0, 0, 0));
    // The supervision code and the key frame code test the same flag, so all three places have to
    // agree about these two sliders.
    if (!(flags & kPcNoBlurChoke)) {
        slider(kBlurMatte, "Blur Matte", 0, 0, 1000, 0, 50, 0);
        slider(kChokeMatte, "Choke Matte", 0, -200, 200, limited ? -100 : -20, limited ? 100 : 20,
               0);
    }
    AddControl(kInvertMatte, new AECheckboxControl(number(kInvertMatte), "Invert Matte",
                                                   "Invert Matte", 0, id(kInvertMatte), 0, 0));
    AddControl(kMatteEnd, new AEGroupEndControl(number(kMatteEnd)));
    if (!standAlone)
        AddControl(kGroupEnd, new AEGroupEndControl(number(kGroupEnd)));
}

// Describes the group's parameters under the new scheme's IDs, then lets the tracker base add its
// own when the effect uses trackers.
void AEPixelChooserFilter::InitParameterMap(ParamDescription& d, UInt32 flags) {
    fFlags = flags;
    auto add = [&d](UInt32 id, const ParamDescriptor& descriptor) {
        // An entry already in the map wins, so an effect can describe a parameter its own way
        // before this runs.
        if (!d.exists(SInt32(id)))
            d[SInt32(id)] = descriptor;
    };
    for (UInt32 id : {0x610001u, 0x610003u, 0x61000Fu})
        add(id, ParamDescriptor(0u, 23, false));
    for (UInt32 id : {0x61001Cu, 0x61000Eu, 0x61001Au})
        add(id, ParamDescriptor(0u, 24, false));
    add(0x610002, ParamDescriptor(0u, 26, false));
    for (UInt32 id : {0x610004u, 0x610010u, 0x610012u, 0x610021u, 0x610022u,
                      UInt32(lightmaps::kPixelChooserTarget)})
        add(id, ParamDescriptor(0u, 18, true));
    add(0x610023, ParamDescriptor(0u, 22, false));
    for (UInt32 id : {0x61000Du, 0x610019u})
        add(id, ParamDescriptor(0u, 17, false));
    add(0x610011, ParamDescriptor(UInt32(-1), 19, false));
    add(0x610016, ParamDescriptor(Pix32(255, 0, 0, 0), 12, 0));
    // A point takes two entries: X under its listed ID and Y under the next number. The defaults
    // 0.5 and 0.95 repeat those of the point controls and have to change with them.
    add(0x610005, ParamDescriptor(-100.0f, 100.0f, 0.0f, 1.0f, 0.5f, 2, 0, 0, 0));
    add(0x610006, ParamDescriptor(-100.0f, 100.0f, 0.0f, 1.0f, 0.5f, 3, 0, 0, 0));
    add(0x610007, ParamDescriptor(-100.0f, 100.0f, 0.0f, 1.0f, 0.95f, 2, 0, 0, 0));
    add(0x610008, ParamDescriptor(-100.0f, 100.0f, 0.0f, 1.0f, 0.95f, 3, 0, 0, 0));
    const bool limited = ValuesLimitedToSliderRange();
    struct Slider {
        UInt32 id;
        float min, max, smin, smax, lmin, lmax, def;
    };
    // Two slider ranges are kept per row: smin and smax for ordinary hosts, lmin and lmax where
    // values are limited to the slider. Ranges and defaults repeat those given to the controls in
    // InitPixelChooserParamObjects, so a change is needed in both places.
    const Slider sliders[] = {
        {0x610009, -10000, 10000, -100, 100, -300, 300, -50},
        {0x61000A, -10000, 10000, -100, 100, -300, 300, 30},
        {0x61000B, 0, 1000, 0, 200, 0, 200, 10},
        {0x61001F, 0, 30000, 0, 1000, 0, 1000, 100},
        {0x61000C, -1000, 1000, -200, 200, -200, 200, 0},
        {0x610013, -2000, 2000, -100, 400, -300, 800, 0},
        {0x610014, -2000, 2000, -100, 400, -300, 800, 255},
        {0x610015, 0, 2000, 0, 255, 0, 255, 20},
        {0x610017, 0, 1000, 0, 50, 0, 50, 0},
        {0x610018, -200, 200, -20, 20, -100, 100, 0},
        {0x61001D, -10000, 10000, -300, 300, -300, 300, 100},
    };
    for (const Slider& s : sliders)
        add(s.id, ParamDescriptor(s.min, s.max, limited ? s.lmin : s.smin,
                                  limited ? s.lmax : s.smax, s.def, 0, 0));
    InitOldEnums();
    if (HasMotionTracker())
        AEMotionTrackerFilter::InitParameterMap(d, flags);
}

// --- supervision ------------------------------------------------------------------

bool AEPixelChooserFilter::MaskIsOn() {
    if (!MaskHost())
        return false;
    auto* mask = dynamic_cast<AEPathControl*>(Member(kMask));
    // Having the control is not enough: a path must be chosen in it. A missing control gives a
    // null cast and counts as no mask.
    return mask && mask->HasPath();
}

// Brings the enabled state and the labels in line with the current choices. It works in two
// independent parts, first the region (mask or shape) and then the matte (channel and type).
SInt32 AEPixelChooserFilter::HandleUserChangedSupervisorParameter() {
    InitOldEnums();
    // The Avid host takes the changes without the suite.
    SupervisionScope scope(*this, gSavedState, 0, xIsRunningAVX);
    // Without a usable scope no control is touched.
    if (!scope.Ready())
        return 0;
    const PF_ParamUtilsSuite1* suite = scope.Suite();
    const SInt32 answer = scope.Result();
    PF_ParamDef* list = scope.Copies();
    // Both helpers skip members with number -1, so the code below can name any member without
    // testing which ones this effect has.
    auto on = [&](int member, const char* name) {
        if (fControlNumbers[member] >= 0)
            EnableControl(fControlNumbers[member], list, suite, name);
    };
    auto off = [&](int member) {
        if (fControlNumbers[member] >= 0)
            DisableControl(fControlNumbers[member], list, suite, true);
    };

    // With a mask the path replaces the shape, and the remaining controls get new meanings: Point
    // 1 becomes the path's offset, Stretch its rotation and Region Blend its edge.
    // StuffPixelChooserParmsInKeyframe reads them in the same way.
    if (MaskIsOn()) {
        off(kShape);
        on(kScale, "Scale");
        on(kPoint1, "Path Offset");
        off(kPoint2);
        off(kFrom);
        off(kTo);
        on(kRegionBlend, "Path Blend");
        on(kStretch, "Rotate");
        on(kReverseRange, "Reverse Range");
    } else {
        on(kShape, "Shape");
        // Per shape: Scale, Point 1, Point 2, From, To, Region Blend,
        // Stretch/Direction, Reverse Range; null disables.
        struct Row {
            const char* names[8];
        };
        // A label also means enabled, so one table drives both. The columns follow kMembers, and
        // the two have to be reordered together.
        static const Row kRows[] = {
            {{nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}},
            {{"Scale", "Top-Left", "Bot-Right", nullptr, nullptr, "Region Blend", "Stretch",
              "Reverse Range"}},
            {{"Scale", "Center", nullptr, "From ", "To ", "Region Blend", "Stretch",
              "Reverse Range"}},
            {{nullptr, nullptr, nullptr, "From ", "To ", "Region Blend", nullptr, "Reverse Range"}},
            {{nullptr, "Center", nullptr, "From ", "To ", "Region Blend", nullptr,
              "Reverse Range"}},
            {{nullptr, "Gradient Start", nullptr, nullptr, "Gradient Distance", nullptr,
              "Direction", "Reverse Range"}},
            {{"Scale", "Line Start", nullptr, "From ", "To ", "Region Blend", "Direction",
              "Reverse Range"}},
            {{"Scale", "Offset", nullptr, "From ", "To ", "Region Blend", "Stretch",
              "Reverse Range"}},
        };
        static const int kMembers[8] = {kScale, kPoint1,      kPoint2,  kFrom,
                                        kTo,    kRegionBlend, kStretch, kReverseRange};
        const SInt32 choice = MemberChoice(kShape);
        // Choice 0 uses row 0, where everything is off. The four rectangle and oval choices share
        // row 1, and choices 5 to 10 use rows 2 to 7, so Clock Wipe, choice 7, reads row 4. A
        // choice outside the list leaves the controls as they are.
        int row = -1;
        if (choice == 0)
            row = 0;
        else if (choice >= 1 && choice <= 4)
            row = 1;
        else if (choice >= 5 && choice <= 10)
            row = int(choice) - 3;
        if (row >= 0)
            for (int i = 0; i < 8; ++i) {
                if (kRows[row].names[i])
                    on(kMembers[i], kRows[row].names[i]);
                else
                    off(kMembers[i]);
            }
    }

    const bool blurChoke = !(fFlags & kPcNoBlurChoke);
    const SInt32 channel = MemberChoice(kChannel);
    // Channel 0 is None: there is no matte, so all its settings are switched off.
    if (channel == 0) {
        for (int m : {kLayer, kType, kBlack, kWhite, kSoftness, kColor, kInvertMatte})
            off(m);
        if (blurChoke) {
            off(kBlurMatte);
            off(kChokeMatte);
        }
    } else {
        // Choices 9 to 12 are the four Diff channels, the ones that compare with a colour.
        if (channel >= 9 && channel <= 12)
            on(kColor, "Color");
        else
            off(kColor);
        on(kLayer, "Matte Layer");
        on(kType, "Matte Type");
        on(kInvertMatte, "Invert Matte");
        if (blurChoke) {
            on(kBlurMatte, "Blur Matte");
            on(kChokeMatte, "Choke Matte");
        }
        // The Black slider serves all three matte types under different labels. White is off for
        // Threshold, and Softness is off for Levels.
        switch (MemberChoice(kType)) {
        case 0:
            on(kBlack, "Black Level");
            on(kWhite, "White Level");
            off(kSoftness);
            break;
        case 1:
            on(kBlack, "Threshold");
            off(kWhite);
            on(kSoftness, "Matte Softness");
            break;
        case 2:
            on(kBlack, "From");
            on(kWhite, "To");
            on(kSoftness, "Matte Softness");
            break;
        default:
            break;
        }
    }
    return answer;
}

// --- render hooks ------------------------------------------------------------------

float AEPixelChooserFilter::MemberValue(int member, float fallback) {
    // The fallback covers effects whose flags or ID scheme leave the control out, so callers need
    // no test of their own.
    AEControl* control = Member(member);
    return control ? control->GetFloatValue() : fallback;
}

SInt32 AEPixelChooserFilter::MemberChoice(int member) {
    // The answer counts from 0. A missing control, or one that is not a popup, also answers 0, the
    // same as the first item.
    auto* popup = dynamic_cast<AEPopupControl*>(Member(member));
    return popup ? SInt32(popup->GetChoice()) : 0;
}

bool AEPixelChooserFilter::MemberChecked(int member) {
    AEControl* control = Member(member);
    return control && control->GetBooleanValue();
}

namespace {

struct HV {
    float h, v;
};

HV PointOf(AEControl* control, HV fallback) {
    // The cast is null for a missing control as well as for one of another kind, so both give the
    // fallback.
    auto* point = dynamic_cast<AEPointControl*>(control);
    return point ? HV{point->GetFloatX(), point->GetFloatY()} : fallback;
}

} // namespace

// Writes the group's values into kf in the units the choosers read. It also refreshes
// fRegionHalfWidth, fRegionHalfHeight and fMaskPaths, which ApplyMotionTrackers and
// MakePixChooserMap use afterwards.
void AEPixelChooserFilter::StuffPixelChooserParmsInKeyframe(KeyFrame& kf) {
    InitOldEnums();
    Put(kf, kPcIntensityID, MemberValue(kIntensity, 100.0f));
    if (fFlags & kPcApplyPopup)
        SetKeyFrameOption(kf, kApplyPcID, fControlNumbers[kApplyPixelChooser]);
    else
        kf.SetParamValue(kApplyPcID, ParameterValue(UInt32(0)));
    SetKeyFrameOption(kf, kP3053, fControlNumbers[kShape]);
    const HV p1 = PointOf(Member(kPoint1), {0.5f, 0.5f});
    const HV p2 = PointOf(Member(kPoint2), {1.0f, 1.0f});
    // Kept unscaled for ApplyMotionTrackers, which applies scale and stretch itself when it
    // rebuilds the region around a tracked point.
    fRegionHalfWidth = (p2.h - p1.h) / 2.0f;
    fRegionHalfHeight = (p2.v - p1.v) / 2.0f;
    const float from = MemberValue(kFrom, 0.0f) / 100.0f;
    const float to = MemberValue(kTo, 0.0f) / 100.0f;
    const float blend = MemberValue(kRegionBlend, 0.0f);
    const float stretch = MemberValue(kStretch, 0.0f);
    const float scale = MemberValue(kScale, 100.0f) / 100.0f;
    SetKeyFrameCheckbox(kf, kP3057, fControlNumbers[kReverseRange]);
    if (!(fFlags & kPcStandAlone))
        SetKeyFrameOption(kf, kPcViewModeID, fControlNumbers[kPixelChooser]);
    // Read back from the key frame, where the shape option was just written. Only the low byte is
    // used as the shape number.
    const UInt32 type = kf.GetParamValue(kP3053).GetUInt32() & 0xFF;

    if (MaskIsOn()) {
        // The path offset is relative to the middle of the layer: Point 1 at its default (0.5,
        // 0.5) moves the path by nothing.
        Put(kf, kP694, p1.h - 0.5f);
        Put(kf, kP695, p1.v - 0.5f);
        Put(kf, kP696, scale);
        Put(kf, kP697, stretch);
        Put(kf, kP698, blend);
        // With a mask the shape is forced to 0, All, so the region shape chosen in the popup does
        // not apply on top of the path.
        kf.SetParamValue(kP3053, ParameterValue(UInt32(0)));
    } else {
        switch (type) {
        case 1:
        case 2:
        case 3:
        case 4: {
            // Scaling is done about the centre of the two points. Points at 0.5 and 0.95 with
            // Scale 200 give centre 0.725 and half size 0.225 * 2 = 0.45, so the edges are 0.275
            // and 1.175. The result is not clamped to the layer.
            const HV c{(p1.h + p2.h) / 2.0f, (p1.v + p2.v) / 2.0f};
            float hh = (p2.h - c.h) * scale, hv = (p2.v - c.v) * scale;
            Stretch(stretch, hh, hv);
            Put(kf, kP694, c.h - hh);
            Put(kf, kP695, c.v - hv);
            Put(kf, kP696, c.h + hh);
            Put(kf, kP697, c.v + hv);
            Put(kf, kP698, blend);
            break;
        }
        case 5:
        case 10: {
            HV point = p1;
            // The effect's own point is the origin and Point 1 acts as an offset from the middle.
            // A special point at 0.3 with Point 1 at 0.6 gives 0.6 + (0.3 - 0.5) = 0.4. The shape
            // is then rewritten to 5, so it is handled as a plain distance to a point.
            if (type == 10 && (fFlags & kPcSpecialPoint)) {
                const HV special = PointOf(GetControl(GetPCSpecialControlNumber()), {0.5f, 0.5f});
                point.h += special.h - 0.5f;
                point.v += special.v - 0.5f;
                kf.SetParamValue(kP3053, ParameterValue(UInt32(5)));
            }
            Put(kf, kP113, point.h);
            Put(kf, kP114, point.v);
            Put(kf, kP107, from * scale);
            Put(kf, kP108, to * scale);
            Put(kf, kP109, blend / 100.0f);
            Put(kf, kP144, stretch);
            break;
        }
        case 6:
            Put(kf, kP107, from);
            Put(kf, kP108, to);
            Put(kf, kP109, blend / 100.0f);
            break;
        case 7:
            Put(kf, kP113, p1.h);
            Put(kf, kP114, p1.v);
            // A full turn is 100 percent: From 25 becomes 90 degrees.
            Put(kf, kP110, from * 360.0f);
            Put(kf, kP111, to * 360.0f);
            break;
        case 8:
        case 9: {
            Put(kf, kP694, p1.h);
            Put(kf, kP695, p1.v);
            // For a gradient, To is its length, held at 0.001 or more so that the end never falls
            // on the start. A line needs only a direction, so its second point is put far away, at
            // length 100.
            const float length = type == 9 ? 100.0f : std::max(to, 0.001f);
            const float angle = stretch * kPi180;
            // With direction 0, To 30 and Point 1 at (0.5, 0.5), a gradient ends at (0.8, 0.5).
            Put(kf, kP696, length * std::cos(angle) + p1.h);
            Put(kf, kP697, length * std::sin(angle) + p1.v);
            Put(kf, kP109, blend / 100.0f);
            if (type == 9) {
                Put(kf, kP107, from * scale);
                Put(kf, kP108, to * scale);
            }
            break;
        }
        default:
            break;
        }
    }
    // Has to follow the switch: the trackers overwrite the points written above and need the half
    // sizes and the final shape number.
    if (HasMotionTracker())
        ApplyMotionTrackers(kf);

    SetKeyFrameOption(kf, kP3054, fControlNumbers[kChannel]);
    SetKeyFrameOption(kf, kP3052, fControlNumbers[kType]);
    SetKeyFrameCheckbox(kf, kP3049, fControlNumbers[kInvertMatte]);
    SetKeyFrameCheckbox(kf, kP3055, fControlNumbers[kInvertMatte]);
    const float a = MemberValue(kBlack, 0.0f), b = MemberValue(kWhite, 0.0f),
                c = MemberValue(kSoftness, 0.0f);
    auto* colour = dynamic_cast<AEColorControl*>(Member(kColor));
    kf.SetParamValue(kP115, ParameterValue(colour ? colour->GetPix32Value() : Pix32::White));
    // This blend is the raw slider value, unlike parameter 109, which holds it divided by 100.
    Put(kf, kP112, blend);
    // The matte type decides which parameters receive the three values. The parameters of the
    // other types are not written here.
    switch (kf.GetParamValue(kP3052).GetUInt32() & 0xFF) {
    case 0:
        Put(kf, kP699, a);
        Put(kf, kP700, b);
        break;
    case 1:
        Put(kf, kP701, a);
        Put(kf, kP702, c);
        break;
    case 2:
        Put(kf, kP104, a);
        Put(kf, kP105, b);
        Put(kf, kP106, c);
        break;
    default:
        break;
    }
    if (!(fFlags & kPcNoBlurChoke)) {
        // Written only when the control exists, so a missing slider adds no zero to the key frame.
        if (Member(kBlurMatte))
            Put(kf, kP771, MemberValue(kBlurMatte, 0.0f));
        if (Member(kChokeMatte))
            Put(kf, kP772, MemberValue(kChokeMatte, 0.0f));
    }
    if (MaskHost()) {
        if (auto* mask = dynamic_cast<AEPathControl*>(Member(kMask))) {
            const PF_InData* in = GetInData();
            // A zero time scale gives time 0 instead of a division by zero.
            const float seconds =
                in && in->time_scale != 0 ? float(in->current_time) / float(in->time_scale) : 0.0f;
            // The new group is fetched before the old one is deleted, and fMaskPaths then owns it.
            // A pointer taken from fMaskPaths earlier is invalid after this call.
            CPathGroup* paths = mask->GetPathGroup(seconds, false);
            delete fMaskPaths;
            fMaskPaths = paths;
        }
    }
    // The group itself travels beside the key frame (GetMaskPaths); the
    // value cell only tells whether there is one.
    kf.SetParamValue(kPcMaskPathID, ParameterValue(UInt32(fMaskPaths ? 1 : 0)));
}

// Answers the matte layer when one is checked out, and otherwise the world passed in. The layer
// object is created on the first call with that world's size and reused until
// DeletePixelChooserLayer.
const PixWorld& AEPixelChooserFilter::GetPixelChooserWorld(const PixWorld& world) {
    InitOldEnums();
    if (!fPixelChooserFace)
        fPixelChooserFace = new ShellLayer(this, fControlNumbers[kLayer], SInt16(world.Height()),
                                           SInt16(world.Width()));
    if (fPixelChooserFace->IsCheckedOut()) {
        // Set only when the separate layer is really used, not when the source stands in for it.
        fUsesPixelChooserLayer = true;
        return fPixelChooserFace->GetPixWorld();
    }
    return world;
}

UInt32 AEPixelChooserFilter::GetMTApplyParam(UInt32 tracker) {
    // A negative tracker count is raised to 0 before the cast; as an unsigned number it would be
    // huge and let every index through.
    if (!HasMotionTracker() || tracker >= UInt32(std::max<SInt16>(GetNumMotionTrackers(), 0)))
        return 0;
    // The apply popups have consecutive IDs, so the tracker index is simply added to the first.
    return GetParameterPopup(SInt32(kTrackerApply0ID + tracker)) == 1 ? kPoint1ID : 0;
}

// Replaces the keyframed point in kf with the tracked position plus the user's offset, then
// rebuilds the shapes whose geometry depends on that point. The base runs first, so the values
// written here are the last.
void AEPixelChooserFilter::ApplyMotionTrackers(KeyFrame& kf) {
    AEMotionTrackerFilter::ApplyMotionTrackers(kf);
    const bool maskOn = MaskIsOn();
    MotionTrackerAE* set = GetMotionTracker();
    if (!set)
        return;
    const PF_InData* in = GetInData();
    const SInt32 frame =
        in ? SInt32(std::lround(double(in->current_time) / double(GetTimeStep()))) : 0;
    UInt32 first = 0, second = 0;
    const SInt16 trackers = GetNumMotionTrackers();
    // Point 1 normally lives in 113 and 114. If no tracker is applied to it and no mask is on,
    // first stays 0 and the method stops below.
    for (SInt16 i = 0; i < trackers; ++i)
        if (GetMTApplyParam(UInt32(i)) == kPoint1ID) {
            first = kP113;
            second = kP114;
        }
    // With a mask the offset parameters are the target instead, whatever the apply popups say.
    if (maskOn && trackers > 0) {
        first = kP694;
        second = kP695;
    }
    const SInt16 t = set->GetTrackerIdFromXParam(kPoint1ID);
    if (t < 0 || first == 0)
        return;
    // Frames before the start of the clip use the record of frame 0.
    Vector2 pos = set->GetTrackerPositionAbsolute(UInt32(t), UInt32(std::max(frame, 0)));
    // No record answers (0, 0), an untracked one the invalid (-1, -1): both
    // mean the keyframed centre.
    if ((pos.y == 0.0f && pos.x == 0.0f) || (pos.y == -1.0f && pos.x == -1.0f))
        pos = GetTrackerKFPosition(t);
    const Vector2 off = GetUserOffset(t);
    // In these vectors x is horizontal and y is vertical, in step with h and v.
    HV point{pos.x + off.x, pos.y + off.y};
    if (maskOn) {
        // The same shift from the middle that the mask branch of StuffPixelChooserParmsInKeyframe
        // applies to Point 1.
        point.h -= 0.5f;
        point.v -= 0.5f;
    }
    Put(kf, first, point.h);
    Put(kf, second, point.v);
    const float ah = std::fabs(off.x * 0.5f + 0.02f), av = std::fabs(off.y * 0.5f + 0.02f);
    const float stretch = MemberValue(kStretch, 0.0f);
    // With a mask the offset is all there is to move; the shape code below would overwrite 694 and
    // 695.
    if (maskOn)
        return;
    const UInt32 type = kf.GetParamValue(kP3053).GetUInt32() & 0xFF;
    if (type >= 1 && type <= 4) {
        // Rectangles and ovals are centred on the tracked position plus ah and av, not on point.
        // An offset of 0.1 gives ah = 0.07, and no offset gives 0.02.
        const HV centre{pos.x + ah, pos.y + av};
        const float scale = MemberValue(kScale, 100.0f) / 100.0f;
        // The half sizes come from the last StuffPixelChooserParmsInKeyframe call, so the tracked
        // region keeps its size and only moves.
        float hh = fRegionHalfWidth * scale, hv = fRegionHalfHeight * scale;
        Stretch(stretch, hh, hv);
        Put(kf, kP694, centre.h - hh);
        Put(kf, kP695, centre.v - hv);
        Put(kf, kP696, centre.h + hh);
        Put(kf, kP697, centre.v + hv);
    } else if (type == 8 || type == 9) {
        Put(kf, kP694, point.h);
        Put(kf, kP695, point.v);
        // Both ends are rebuilt with the same length and angle rules as in the key frame code, so
        // the gradient or line moves without turning. The two places have to stay alike.
        const float length = type == 9 ? 100.0f : std::max(MemberValue(kTo, 0.0f) / 100.0f, 0.001f);
        const float angle = stretch * kPi180;
        Put(kf, kP696, length * std::cos(angle) + point.h);
        Put(kf, kP697, length * std::sin(angle) + point.v);
    }
}

// Answers true when a view mode has been drawn into dst, so that there is nothing left to mix.
// Answers false for a normal render, where a limiting chooser leaves its map in fChooserMap.
bool AEPixelChooserFilter::MakePixChooserMap(const PixWorld& src, const PixWorld& dst) {
    KeyFrame kf(GetHost());
    // Must come before the setup is built: it fills kf and may replace the group behind
    // fMaskPaths, which the setup receives.
    StuffPixelChooserParmsInKeyframe(kf);
    PixelChooserSetup setup(GetHost(), kf, dst, fMaskPaths);
    FilterPixelChoosers choosers(GetHost(), GetPixelChooserWorld(src), setup);
    if (setup.GetViewMode() != 0 && setup.GetViewMode() != 1) {
        choosers.MaskPixelChooser(dst);
        // The view is the whole render: the user's cancel is heard here too
        // (through the host's callback alone; a status the host has kept
        // for the frame stays where it is).
        ProgressReport(1, 1, true);
        return true;
    }
    PixelChooser** list = choosers.GetPixelChooserList();
    bool any = false;
    // A chooser that chooses everything limits nothing, so a map is made only if at least one
    // chooser does not.
    for (SInt32 i = 0; i < choosers.GetPixelChooserCount(); ++i)
        any = any || (list[i] && !list[i]->GetChooseAll());
    if (any) {
        // The pointer is cleared before the new map is allocated, so a failed allocation leaves no
        // deleted map for the destructor to delete again.
        delete fChooserMap;
        fChooserMap = nullptr;
        const bool fields = GetHost() && GetHost()->GetFieldRendering();
        fChooserMap = new ChannelProcessMap(dst.Height(), dst.Width(), fields, true);
        SInt32 first = 0;
        // The loop needs no bound because any has shown that such a chooser exists.
        while (!list[first] || list[first]->GetChooseAll())
            ++first;
        CombineChoosersIntoMap(list, choosers.GetPixelChooserCount(), first, *fChooserMap);
    }
    return false;
}

// The chooser at first fills the map and each later limiting one scales what is there, so the
// order of the two steps matters. The caller guarantees that list[first] is not null.
void AEPixelChooserFilter::CombineChoosersIntoMap(PixelChooser** list, SInt32 count, SInt32 first,
                                                  ChannelProcessMap& map) {
    list[first]->MakeProcessMap(false, &map);
    for (SInt32 i = first + 1; i < count; ++i)
        if (list[i] && !list[i]->GetChooseAll())
            list[i]->ScaleProcessMap(false, &map);
}

void AEPixelChooserFilter::ApplyPixelChoosersAndMix(const PixWorld& src, const PixWorld& dst,
                                                    float mix, bool ignoreMap) {
    if (fChooserMap && !ignoreMap) {
        // The map takes a whole number, so the fraction of mix is dropped: 62.7 becomes 62.
        fChooserMap->MixPixMaps(src, dst, SInt32(mix));
    } else if (mix != 0.0f) {
        const bool fields = GetHost() && GetHost()->GetFieldRendering();
        // Without a map a chooser with default parameters does a uniform mix over the frame. A mix
        // of 0 never gets here and leaves dst as it is.
        PixelChooser chooser(fields ? 1 : 0, PcParms(), src, GetHost(), 100.0f, nullptr);
        chooser.MixFinalPixMaps(src, dst, mix);
    }
}

// Returns a map the caller owns, or null when nothing limits the effect. limiting receives the
// number of limiting choosers.
std::unique_ptr<ChannelProcessMap>
AEPixelChooserFilter::CombinedChooserMap(FilterPixelChoosers& choosers, bool lightFromChooser,
                                         const PixWorld& destination, bool fields,
                                         SInt32& limiting) {
    PixelChooser** list = choosers.GetPixelChooserList();
    const SInt32 count = choosers.GetPixelChooserCount();
    SInt32 first = -1;
    limiting = 0;
    for (SInt32 i = 0; i < count; ++i)
        if (list[i] && !list[i]->GetChooseAll()) {
            if (first < 0)
                first = i;
            ++limiting;
        }
    // Light taken from the chooser needs a map even when everything is chosen, so the first
    // chooser is used and counted as one. With an empty list the test below still answers null,
    // although limiting is then 1.
    if (lightFromChooser && limiting == 0) {
        limiting = 1;
        first = 0;
    }
    if (limiting == 0 || first >= count || !list[first])
        return nullptr;
    std::unique_ptr<ChannelProcessMap> map(
        new ChannelProcessMap(destination.Height(), destination.Width(), fields, true));
    // The map is checked before any chooser writes into it; if this throws, the unique_ptr frees
    // it.
    if (!map->IsValid())
        ThrowOSErr(-108);
    CombineChoosersIntoMap(list, count, first, *map);
    return map;
}

// Like GetMTApplyParam, but for effects whose apply popup offers up to two more points, whose IDs
// the caller supplies. Zero means that the tracker drives none of them.
UInt32 AEPixelChooserFilter::TrackedPoint(UInt32 tracker, UInt32 second, UInt32 third) {
    if (tracker >= UInt32(std::max<SInt16>(GetNumMotionTrackers(), 0)))
        return 0;
    switch (GetParameterPopup(SInt32(kTrackerApply0ID + tracker))) {
    case 1:
        return kPoint1ID;
    case 2:
        return second;
    case 3:
        return third;
    default:
        return 0;
    }
}

ZKT_END_NAMESPACE
