// "ZKT Trails": the source layer repeated as trail copies taken from other
// frames. This file holds the effect's identity, its 125 controls with their
// host IDs, the supervision that greys out and renames them, and the render:
// the controls read at each trail's frame, the layer checked out there, the
// jitters and the curve view.
#include "EffectFrame.h"
#include "PluginEntry.h"
#include "time/common/JitterMaker.h"
#include "time/common/JitterNames.h"
#include "time/common/TimeCurve.h"
#include "time/common/Trails.h"
#include "time/common/TrailsControls.h"
#include "controls/AEPresetHeaderControl.h"
#include "foundation/FloatToInt.h"
#include "foundation/LException.h"
#include "image/PixWorld.h"
#include "image/PixelRuns.h"
#include "platform/Handles.h"
#include "platform/HostKinds.h"
#include "render/procedural/Fire.h"
#include "shell/ShellLayer.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <new>

ZKT_BEGIN_NAMESPACE

namespace TrailsFilterNS {

namespace {

// The host parameter ID of each control index; saved projects name the
// parameters by these.
constexpr SInt32 kHostIDs[kTrailsControlCount] = {
    0x0,  0x1,  0x2,  0x44, 0x4b, 0x4c, 0x4d, 0x3,  0x4e, 0x4f, 0x50, 0x46, 0x51, 0x52, 0x53, 0x49,
    0x39, 0x4,  0x5,  0x6,  0x7,  0x8,  0x9,  0x11, 0x3a, 0x25, 0xa,  0xb,  0x54, 0x55, 0x56, 0xc,
    0x57, 0x58, 0x59, 0x26, 0x3b, 0xd,  0xe,  0xf,  0x5a, 0x5b, 0x5c, 0x10, 0x5d, 0x5e, 0x5f, 0x3c,
    0x12, 0x13, 0x14, 0x15, 0x8f, 0x90, 0x16, 0x1a, 0x2b, 0x27, 0x2c, 0x2d, 0x2e, 0x2f, 0x30, 0x31,
    0x28, 0x32, 0x29, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x2a, 0x61, 0x60, 0x62, 0x63, 0x64, 0x65,
    0x66, 0x67, 0x68, 0x6b, 0x69, 0x6c, 0x6d, 0x6e, 0x6f, 0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76,
    0x77, 0x78, 0x79, 0x7a, 0x7b, 0x7e, 0x7f, 0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88,
    0x89, 0x8a, 0x8b, 0x8e, 0x23, 0x1b, 0x1c, 0x1d, 0x1e, 0x1f, 0x20, 0x4a, 0x24};

// The parameters the host checks out for a render, ended by -1.
constexpr SInt32 kCheckOutIDs[] = {0x4,  0x5,  0x7,  0xa,  0xb,  0xc,  0xd,  0xe,  0xf,  0x10, 0x13,
                                   0x14, 0x15, 0x16, 0x1c, 0x2f, 0x31, 0x36, 0x38, 0x46, 0x4a, 0x4c,
                                   0x4d, 0x4e, 0x4f, 0x50, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58,
                                   0x59, 0x5a, 0x5b, 0x5c, 0x5d, 0x5e, 0x5f, 0x65, 0x67, 0x6d, 0x71,
                                   0x73, 0x74, 0x79, 0x7b, 0x81, 0x83, 0x84, 0x89, 0x8b, -1};

constexpr SInt32 kOutFlags = 6; // wide time input, output that varies without a change
constexpr SInt16 kNameStringID = 109;
constexpr SInt16 kHeaderPicture = 5116;
constexpr float kPi180 = 3.14159265358979f / 180.0f;

// Dictionary entries of the engine's default dictionary.
constexpr SInt32 kPositionX = 4, kPositionY = 5, kRotation = 6, kTumble = 7, kSpin = 8, kPivotX = 9,
                 kPivotY = 10, kPivotZ = 18, kPositionZ = 20;
// Entries no dictionary holds: the colours start black.
constexpr SInt32 kInsert1Colour = 0xab, kLaterInsertColour = 0xaa;
constexpr VKFKeyframeDest kToKeyFrame = 1;

const char* const kOffOn = "Off|On";
const char* const kAnimation = "Source Time|Current Time";
// The order is shared with kInsertNames, which is indexed by the same 0-based choice, and with
// GetInsertSettings, which stores the choice less one. A new effect has to go into all of them,
// and into the count given to Popup.
const char* const kInsertEffects =
    "Off|Brightness|Contrast|Hue|Saturation|Black & White|Black & Color|Color & White|Colorize|"
    "Invert|Blur|Choke|Radial Wipe|Key Out Dark|Key Out Light|Key Out Color|Key In Color";
// Choice 0 is the source and choice n is trail n. The readers subtract 1, so Trail 1 becomes index
// 0 and Source becomes -1.
const char* const kStarts =
    "Source|Trail 1|Trail 2|Trail 3|Trail 4|Trail 5|Trail 6|Trail 7|Trail 8|Trail 9|Trail "
    "10|Trail 11|Trail 12|Trail 13|Trail 14|Trail 15|Trail 16|Trail 17|Trail 18|Trail 19|Trail "
    "20|Trail 21|Trail 22|Trail 23|Trail 24|Trail 25|Trail 26|Trail 27|Trail 28|Trail 29|Trail "
    "30";
// "Never" in front shifts the list by one against kStarts, so the readers subtract 2: Source (1)
// becomes -1 and Trail 3 (4) becomes index 2.
const char* const kEnds =
    "Never|Source|Trail 1|Trail 2|Trail 3|Trail 4|Trail 5|Trail 6|Trail 7|Trail 8|Trail 9|Trail "
    "10|Trail 11|Trail 12|Trail 13|Trail 14|Trail 15|Trail 16|Trail 17|Trail 18|Trail 19|Trail "
    "20|Trail 21|Trail 22|Trail 23|Trail 24|Trail 25|Trail 26|Trail 27|Trail 28|Trail 29|Trail "
    "30";
const char* const kStatuses = "Off|Single|Recursive";
const char* const kModes = "Off|Constant|Fade Up|Fade Down|Fade Up-Down";
// The two entries that steer jitter 1 must stay last, because jitter 1 leaves them out by passing
// a smaller count. The order also has to match the code table in JitterDestinationCodeOf.
const char* const kDestinations =
    "Off|Scale|Scale X|Scale Y|Position X|Position Y|Position Z|Tumble|Spin|Rotation|Pivot "
    "X|Pivot Y|Pivot Z|Opacity|Insert 1 Slider 1|Insert 1 Slider 2|Insert 1 Red|Insert 1 "
    "Green|Insert 1 Blue|Insert 2 Slider 1|Insert 2 Slider 2|Insert 2 Red|Insert 2 Green|Insert 2 "
    "Blue|Insert 3 Slider 1|Insert 3 Slider 2|Insert 3 Red|Insert 3 Green|Insert 3 Blue|Jitter 1 "
    "Scale|Jitter 1 Add";
const char* const kApplyModes =
    "Normal|Lighten|Darken|Multiply|Screen|Difference|Lighter|Darker|Scale Multiply|Scale "
    "Screen|Difference X 2|Difference X 4|Add|Subtract|Overlay|Soft Light|Hard Light|Hue|"
    "Saturation|Color|Lightness|Boost Expo 1|Boost Expo 2|Boost Eq Power +|Boost Eq Power "
    "-|Boost Bias|50 50 Mix";
// The fourth choice, read back as 3, greys out the apply controls in the supervision and resets
// both apply modes in DrawTrails.
const char* const kUseSettings = "Trails and Composite|Trails Only|Composite Only|Ignore";
const char* const kComposites = "In Front|Behind|Trails Only";
const char* const kRenderOrders = "Oldest in Front|Youngest in Front";

// An insert's controls after its effect popup.
enum InsertRow {
    // Rows are offsets from the insert's first control: 0 is the effect popup and 1 the group
    // start, so the named rows begin at 2. The group end takes the row after the colour.
    kInsertStart = 2,
    kInsertEnd,
    kInsertStatus,
    kInsertAmount,
    kInsertParameter,
    kInsertColour
};
// A jitter's controls after its shape popup.
enum JitterRow {
    // Laid out like the insert rows: 0 is the shape popup, 1 the group start, and the group end
    // follows the second amount. The order must agree with the control indices, since set-up,
    // supervision and rendering all add these offsets to the block's base.
    kJitterMaster = 2,
    kJitterTiming,
    kJitterRandomSeed,
    kJitterFrameOffset,
    kJitterStart,
    kJitterEnd,
    kJitterMode,
    kJitterDestination1,
    kJitterAmount1,
    kJitterDestination2,
    kJitterAmount2
};

// What an insert's amount, parameter and colour are called for each insert
// effect; null greys the control out.
struct InsertNames {
    const char* amount;
    const char* parameter;
    const char* colour;
};
// Indexed by the effect popup's 0-based choice. The texts start with a space because they are
// joined to "Insert 1", giving "Insert 1 Brightness".
const InsertNames kInsertNames[] = {{nullptr, nullptr, nullptr},             // Off
                                    {" Brightness", " Contrast", nullptr},   // Brightness
                                    {" Contrast", " Brightness", nullptr},   // Contrast
                                    {" Hue", " Saturation ", nullptr},       // Hue
                                    {" Saturation ", " Hue", nullptr},       // Saturation
                                    {" Tint", nullptr, nullptr},             // Black & White
                                    {" Tint", nullptr, " Color"},            // Black & Color
                                    {" Tint", nullptr, " Color"},            // Color & White
                                    {" Tint", nullptr, " Color"},            // Colorize
                                    {nullptr, nullptr, nullptr},             // Invert
                                    {" Blur", " Aspect", nullptr},           // Blur
                                    {" Choke", nullptr, nullptr},            // Choke
                                    {" Radius", " Softness", nullptr},       // Radial Wipe
                                    {" Threshold", " Softness", nullptr},    // Key Out Dark
                                    {" Threshold", " Softness", nullptr},    // Key Out Light
                                    {" Similarity", " Softness", " Color"},  // Key Out Color
                                    {" Similarity", " Softness", " Color"}}; // Key In Color

} // namespace

// The destination code of a destination popup's 0-based choice.
unsigned char JitterDestinationCodeOf(long choice) {
    // Indexed by menu position. The codes have gaps: choice 6 is code 6, but 7 is 9 and 10 is 13;
    // from there on the code is the choice plus 3. An insertion into the menu must shift this
    // table with it.
    static constexpr UInt8 kCodes[33] = {0,  1,  2,  3,  4,  5,  6,  9,  10, 11, 13,
                                         14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24,
                                         25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35};
    // A choice outside the table turns into code 0, the same as "Off".
    return choice >= 0 && choice < 33 ? kCodes[choice] : 0;
}

class TrailsFilter;

// What the jitter makers re-read their settings through.
class JitterSettingsSource : public JitterOwner {
public:
    explicit JitterSettingsSource(TrailsFilter* filter) : fFilter(filter) {}
    float GetTimeRatio() override;
    void GetJitterAtFrame(long jitter, long frame, JitterSettings& settings,
                          JitterDestination* destinations, long count) override;

private:
    // Not owned. The filter holds this object in fJitterSource and therefore outlives it.
    TrailsFilter* fFilter;
};

// The effect itself, seen from two sides. The shell side sets up the controls, greys them out and
// asks for a render; the TrailsSettingsReader side is handed to Trails, so that it can read
// settings and insert values at other frames while it draws. Both sides address controls by index,
// and the inserts and jitters repeat as blocks of equal layout.
class TrailsFilter : public effectframe::SuiteEffect<FilterShell>, public TrailsSettingsReader {
public:
    TrailsFilter() : SuiteEffect(kStrTrails, kHostIDs, kTrailsControlCount, kNameStringID) {}
    ~TrailsFilter() override = default;

    SInt32 GetMyOutFlags() const override { return kOutFlags; }
    UInt8 IsMPFilter() override { return 1; }
    const SInt32* GetCheckOutControls() const override { return kCheckOutIDs; }

    void InitParamObjects() override {
        // These defaults are set on the class, not on one control, so they must come before the
        // first control is made. ZSlider later changes the precision for what follows it.
        AEControl::SetDefaultParamFlags(0);
        AEControl::SetDefaultPrecision(0);
        SetControl(kTrailsInputLayer, new AEInputLayerControl);
        SetControl(kTrailsPresetHeader, new AEPresetHeaderControl(kTrailsPresetHeader, kStrTrails,
                                                                  kHeaderPicture, 0, 0));
        AEControl::CollapseControls(true);
        SetControl(kTrailsSourceLayer,
                   new AELayerControl(kTrailsSourceLayer, "Source Layer", -1, false));
        InitSourceGeometryControls();
        InitTrailsControls();
        InitTrailsGeometryControls();
        InitFeedbackControls();
        InitEffectInsertControls();
        InitCurveViewControls();
        InitJitter1Controls();
        InitJitter2Controls();
        InitCompositeControls();
    }

    // Works out the state of all dependent controls afresh from the popups' present choices, so
    // the result does not depend on which control was changed. Without the suite no control is
    // touched.
    SInt32 HandleUserChangedSupervisorParameter() override {
        effectframe::Supervision supervision(*this);
        if (!supervision.Suite())
            return 0;
        PF_ParamDef* copy = supervision.Copies();
        const PF_ParamUtilsSuite1* suite = supervision.Suite();
        // The dependence is nested: Scroll Curves is live when the view is on and a Time View
        // other than the first is chosen.
        if (GetPopupSelection(kTrailsCurveView) != 0) {
            EnableControl(kTrailsTimeView, copy, suite, "Time View");
            if (GetPopupSelection(kTrailsTimeView) != 0)
                EnableControl(kTrailsScrollCurves, copy, suite, "Scroll Curves");
            else
                DisableControl(kTrailsScrollCurves, copy, suite, true);
        } else {
            DisableControl(kTrailsTimeView, copy, suite, true);
            DisableControl(kTrailsScrollCurves, copy, suite, true);
        }
        // Under "Ignore" DrawTrails replaces both modes with mode 0, so the choices would have no
        // effect.
        if (GetPopupSelection(kTrailsUseApplySettings) == 3) {
            for (SInt32 index : {kTrailsApplyMode, kTrailsApplyMix, kTrailsApplyMixFrom})
                DisableControl(index, copy, suite, true);
        } else {
            EnableControl(kTrailsApplyMode, copy, suite, "Apply Mode");
            EnableControl(kTrailsApplyMix, copy, suite, "Apply Mix");
            EnableControl(kTrailsApplyMixFrom, copy, suite, "Apply Mix From");
        }
        for (long n = 0; n < 2; ++n)
            SuperviseJitterControls(copy, suite, n);
        for (long n = 0; n < 3; ++n)
            SuperviseInsertControls(copy, suite, n);
        return 0;
    }

    SInt32 Render(PixWorld& source, PixWorld& output) override;
    SInt32 DrawTrails(PixWorld& source, PixWorld& output);

    // The controls at a frame.
    float GetAngleAtFrame(long index, long frame) {
        return GetAngleControlAtFrame(SInt16(index), SInt32(frame));
    }
    // Fractions of the layer.
    void GetPointAtFrame(long index, long frame, Vector2& out) {
        // Host points come in layer pixels; as fractions the trail maths does not depend on the
        // layer's size.
        GetPointControlAtFrame(SInt16(index), SInt32(frame), out);
        LayerPixelsToFractions(out.x, out.y);
    }
    // Through 8 bits, as the host's colour records hold them.
    Pix32 GetColorAtFrame(long index, long frame) {
        return Pix32(GetColorControlAtFrame(SInt16(index), SInt32(frame)));
    }
    void GetSettingsAtFrame(long frame, TrailsSettings& s) override;
    void GetInsertValuesAtFrame(long frame, long insert, TrailInsert& out) override;
    void GetInsertSettings(TrailInsert& out, long insert);
    void GetJitterSetup(long jitter, JitterSettings& settings, JitterDestination* destinations,
                        long trailCount);
    void GetJitterAtFrame(long jitter, JitterSettings& settings, JitterDestination* destinations,
                          long frame);
    void DrawCurveView(const PixWorld& view, JitterMaker* makers);
    float GetTimeRatio() const { return fTimeRatio; }

private:
    // The valid range limits the value itself, the slider range what the bar spans. Frame
    // Separation, for example, accepts -30000..30000 while its bar starts at 0.
    void Slider(SInt32 index, const char* name, float validMin, float validMax, float sliderMin,
                float sliderMax, float def, UInt16 precision) {
        SetControl(index, new AECustomFixSliderControl(index, name, validMin, validMax, sliderMin,
                                                       sliderMax, def, precision, nullptr, nullptr,
                                                       0, false));
    }
    // A slider of a wider range under a host whose sliders cannot leave it.
    float Wide(float usual, float limited) {
        // Wide(200, 600) gives a bar up to 200 in a host that accepts values beyond the bar, and
        // up to 600 where the bar is the limit.
        return ValuesLimitedToSliderRange() ? limited : usual;
    }
    // Z sliders take their ranges from the dictionary and show two decimals.
    void ZSlider(SInt32 index, const char* name, SInt32 entry) {
        // The precision is a class-wide default, so it has to be switched around the creation. It
        // is left at 1 afterwards, not at the 0 that InitParamObjects began with.
        AEControl::SetDefaultPrecision(2);
        SetControl(index, new AEFixSliderControl(index, name, entry, 0, nullptr, nullptr, 0));
        AEControl::SetDefaultPrecision(1);
    }
    void Angle(SInt32 index, const char* name, SInt32 entry) {
        SetControl(index, new AEAngleControl(index, name, entry, nullptr, 0));
    }
    void KeyedAngle(SInt32 index, const char* name, SInt32 entry) {
        SetControl(index, new AEAngleControl(index, kToKeyFrame, name, entry, nullptr, 0));
    }
    void CustomAngle(SInt32 index, const char* name, float def) {
        SetControl(index, new AECustomAngleControl(index, name, def, nullptr));
    }
    // The default is 1-based, while GetPopupSelection counts from 0: a default of 2 on "Off|On"
    // means On and reads back as 1. The count must equal the number of items between the bars.
    void Popup(SInt32 index, const char* name, const char* items, SInt16 count, SInt32 def) {
        SetControl(index, new AEPopupControl(index, kToKeyFrame, name, items, count, def, -1));
    }
    void Checkbox(SInt32 index, VKFKeyframeDest dest, const char* name, const char* text) {
        SetControl(index, new AECheckboxControl(index, dest, name, text, 1, -1));
    }
    void GroupStart(SInt32 index, const char* name) {
        SetControl(index, new AEGroupStartControl(index, name));
    }
    void GroupEnd(SInt32 index) { SetControl(index, new AEGroupEndControl(index)); }
    // The two pivot offset sliders' ranges widen both ways.
    void PivotOffset(SInt32 index, const char* name) {
        const float max = Wide(5, 20), min = Wide(-5, -20);
        Slider(index, name, -1000, 1000, min, max, 0, 2);
    }

    // The trails' and the feedback's position Z, three turns and three pivot
    // offsets, in that order from first, named for their group.
    void DepthTurnsAndPivots(SInt32 first, const char* group) {
        // named rewrites this one buffer, so the text it returns is good only until its next call
        // or the end of the function.
        char name[kJitterNameSize];
        auto named = [&](const char* what) {
            std::snprintf(name, sizeof name, "%s %s", what, group);
            return name;
        };
        // The seven controls take consecutive indices from first. A change in their order has to
        // be made in the index enumeration too; the static_assert below checks just the distance
        // from first to last.
        ZSlider(first, named("Position Z"), kPositionZ);
        Angle(first + 1, named("Tumble"), kTumble);
        Angle(first + 2, named("Spin"), kSpin);
        KeyedAngle(first + 3, named("Rotate"), kRotation);
        PivotOffset(first + 4, named("Pivot X Offset"));
        PivotOffset(first + 5, named("Pivot Y Offset"));
        PivotOffset(first + 6, named("Pivot Z Offset"));
    }
    static_assert(kTrailsPivotZOffsetTrails == kTrailsPositionZTrails + 6 &&
                      kTrailsPivotZOffsetFeedback == kTrailsPositionZFeedback + 6,
                  "both groups lay the seven controls out alike");

    void InitSourceGeometryControls() {
        GroupStart(kTrailsSourceGeometryGroup, "Source Geometry");
        Checkbox(kTrailsLockToScaleX, kToKeyFrame, "Lock to Scale X",
                 "Keep Proportional to Scale X");
        Slider(kTrailsScaleXSource, "Scale X Source", 0, 30000, 0, Wide(200, 600), 100, 1);
        // Scale Y is given both Scale X and this checkbox, so those two must already have been
        // set. The cast yields null if the control at that index is not a checkbox.
        auto* lock = dynamic_cast<AECheckboxControl*>(GetControl(kTrailsLockToScaleX));
        SetControl(kTrailsScaleYSource,
                   new AECustomFixSliderControl(kTrailsScaleYSource, "Scale Y Source", 0, 30000, 0,
                                                Wide(200, 600), 100, 1,
                                                GetControl(kTrailsScaleXSource), lock, 0, false));
        SetControl(kTrailsPositionXYSource,
                   new AEPointControl(kTrailsPositionXYSource, kToKeyFrame, "Position XY Source",
                                      kPositionX, kPositionY, 1, nullptr, nullptr, 0));
        ZSlider(kTrailsPositionZSource, "Position Z Source", kPositionZ);
        Angle(kTrailsTumbleSource, "Tumble Source", kTumble);
        Angle(kTrailsSpinSource, "Spin Source", kSpin);
        KeyedAngle(kTrailsRotateSource, "Rotate Source", kRotation);
        Checkbox(kTrailsPivotSourceLockToCenter, 0, "Pivot Source", "Lock to Center");
        SetControl(kTrailsPivotXYSource,
                   new AEPointControl(kTrailsPivotXYSource, "Pivot XY Source", kPivotX, kPivotY, 1,
                                      nullptr, nullptr, 0));
        ZSlider(kTrailsPivotZSource, "Pivot Z Source", kPivotZ);
        GroupEnd(kTrailsSourceGeometryGroupEnd);
    }

    void InitTrailsControls() {
        GroupStart(kTrailsTrailsGroup, "Trails");
        Slider(kTrailsFrameSeparation, "Frame Separation", -30000, 30000, 0, Wide(30, 100), 2, 0);
        Slider(kTrailsTrailCount, "Trail Count", 0, 100, 0, Wide(30, 60), 3, 0);
        // The default 2 is "On", which DrawTrails later recognises as selection 1.
        Popup(kTrailsTrailsBeforeStart, "Trails Before Start", kOffOn, 2, 2);
        Slider(kTrailsTrailIntensity, "Trail Intensity", 0, 1000, 0, Wide(200, 400), 100, 1);
        Checkbox(kTrailsAutoFade, 0, "Auto Fade", "Auto Fade");
        Slider(kTrailsManualFade, "Manual Fade", 0, 100, 0, 100, 80, 1);
        Popup(kTrailsAnimation, "Animation", kAnimation, 2, 1);
        GroupEnd(kTrailsTrailsGroupEnd);
    }

    void InitTrailsGeometryControls() {
        GroupStart(kTrailsTrailsGeometryGroup, "Trails Geometry");
        Slider(kTrailsScaleTrails, "Scale Trails", 0, 1000, 0, Wide(200, 600), 100, 1);
        SetControl(kTrailsPositionXYTrails,
                   new AEPointControl(kTrailsPositionXYTrails, kToKeyFrame, "Position XY Trails",
                                      kPositionX, kPositionY, 1, nullptr, nullptr, 0));
        DepthTurnsAndPivots(kTrailsPositionZTrails, "Trails");
        GroupEnd(kTrailsTrailsGeometryGroupEnd);
    }

    void InitFeedbackControls() {
        GroupStart(kTrailsTrailFeedbackGroup, "Trail Feedback");
        Slider(kTrailsScaleFeedback, "Scale Feedback", 0, 1000, 0, Wide(200, 600), 80, 1);
        Slider(kTrailsDisplacementFeedback, "Displacement Feedback", -1000, 1000, 0, Wide(50, 200),
               0, 1);
        CustomAngle(kTrailsDisplacementAngleFeedback, "Displacement Angle Feedback", 180);
        DepthTurnsAndPivots(kTrailsPositionZFeedback, "Feedback");
        GroupEnd(kTrailsTrailFeedbackGroupEnd);
        GroupStart(kTrailsAccelerationGroup, "Acceleration");
        // 100 is the resting value here, because GetSettingsAtFrame subtracts 100 before use. The
        // displacement acceleration below rests at 0.
        Slider(kTrailsScaleAcceleration, "Scale Acceleration", 0, 1000, 0, Wide(200, 500), 100, 1);
        Slider(kTrailsDisplacementAcceleration, "Displacement Acceleration", 0, 1000, 0,
               Wide(50, 200), 0, 1);
        CustomAngle(kTrailsDisplacementAngleAcceleration, "Displacement Angle Acceleration", 180);
        CustomAngle(kTrailsTumbleAcceleration, "Tumble Acceleration", 0);
        CustomAngle(kTrailsSpinAcceleration, "Spin Acceleration", 0);
        CustomAngle(kTrailsRotationAcceleration, "Rotation Acceleration", 0);
        GroupEnd(kTrailsAccelerationGroupEnd);
    }

    void InitEffectInsertControls() {
        for (int k = 1; k <= 3; ++k) {
            // k counts from 1 for the names but the blocks count from 0: insert 2 starts one block
            // size after kTrailsEffectInsert1.
            const SInt32 b = kTrailsEffectInsert1 + kTrailsInsertBlockSize * (k - 1);
            char name[kJitterNameSize];
            auto named = [&](const char* text) {
                // text is itself the format, so it must hold exactly one %d and no other
                // conversion.
                std::snprintf(name, sizeof name, text, k);
                return name;
            };
            Popup(b, named("Effect Insert %d"), kInsertEffects, 17, 1);
            GroupStart(b + 1, named("Insert %d"));
            // A new insert is Off, and once an effect is chosen it runs from Trail 1 (default 2)
            // to Never (default 1) with status Single (default 2).
            Popup(b + kInsertStart, named("Start Insert %d"), kStarts, 31, 2);
            Popup(b + kInsertEnd, named("End Insert %d"), kEnds, 32, 1);
            Popup(b + kInsertStatus, named("Status Insert %d"), kStatuses, 3, 2);
            Slider(b + kInsertAmount, named("Amount Insert %d"), -1000, 1000, -100, 100, 0, 1);
            Slider(b + kInsertParameter, named("Parameter Insert %d"), -1000, 1000, -100, 100, 0,
                   1);
            SetControl(b + kInsertColour,
                       new AEColorControl(b + kInsertColour, kToKeyFrame, named("Color Insert %d"),
                                          k == 1 ? kInsert1Colour : kLaterInsertColour));
            // Closes the group opened at b + 1. The group end must keep the row straight after the
            // colour, or the next insert's block would begin at the wrong index.
            GroupEnd(b + kInsertColour + 1);
        }
    }

    void InitCurveViewControls() {
        Popup(kTrailsCurveView, "Curve View", kJitterCurveViewMenu, 7, 1);
        GroupStart(kTrailsJitterCurvesGroup, "Jitter Curves");
        Popup(kTrailsTimeView, "Time View", kJitterTimeViewMenu, 5, 1);
        Slider(kTrailsScrollCurves, "Scroll Curves", 0, 60, 0, 60, 0, 0);
        GroupEnd(kTrailsJitterCurvesGroupEnd);
    }

    // Jitter 1's destinations leave out the two that steer jitter 1 itself.
    void InitJitterControls(int n, SInt16 destinations) {
        // n is 1 or 2 here, as shown in the names; the supervision and the readers use 0 and 1 for
        // the same blocks.
        const SInt32 b = kTrailsShapeJitter1 + kTrailsJitterBlockSize * (n - 1);
        char name[kJitterNameSize];
        auto named = [&](const char* text) {
            std::snprintf(name, sizeof name, text, n);
            return name;
        };
        Popup(b, named("Shape Jitter %d"), kJitterShapeMenu, 46, 1);
        GroupStart(b + 1, named("Jitter %d"));
        Slider(b + kJitterMaster, named("Master Jitter %d"), -30000, 30000, -100, 100, 100, 1);
        Slider(b + kJitterTiming, named("Timing Jitter %d"), -30000, 30000, 0, 10, 1, 2);
        // The upper limit of 32000 lets the seed fit the SInt16 into which GetJitterAtFrame
        // converts it.
        Slider(b + kJitterRandomSeed, named("Random Seed Jitter %d"), 0, 32000, 0, 500, 0, 0);
        Slider(b + kJitterFrameOffset, named("Frame Offset Jitter %d"), -32000, 32000, -30, 30, 0,
               1);
        // Uses the same menus and defaults as the inserts, Trail 1 to Never, and GetJitterSetup
        // decodes them by the same offsets.
        Popup(b + kJitterStart, named("Start Jitter %d"), kStarts, 31, 2);
        Popup(b + kJitterEnd, named("End Jitter %d"), kEnds, 32, 1);
        Popup(b + kJitterMode, named("Mode Jitter %d"), kModes, 5, 2);
        Popup(b + kJitterDestination1, named("Destination 1 Jitter %d"), kDestinations,
              destinations, 1);
        Slider(b + kJitterAmount1, named("Amount 1 Jitter %d"), -30000, 30000, -100, 100, 10, 1);
        Popup(b + kJitterDestination2, named("Destination 2 Jitter %d"), kDestinations,
              destinations, 1);
        Slider(b + kJitterAmount2, named("Amount 2 Jitter %d"), -30000, 30000, -100, 100, 10, 1);
        GroupEnd(b + kJitterAmount2 + 1);
    }
    // The destination menu has 31 entries; a count of 29 hides the final two, "Jitter 1 Scale" and
    // "Jitter 1 Add", which jitter 2 is offered.
    void InitJitter1Controls() { InitJitterControls(1, 29); }
    void InitJitter2Controls() { InitJitterControls(2, 31); }

    void InitCompositeControls() {
        GroupStart(kTrailsCompositeGroup, "Composite");
        Popup(kTrailsApplyMode, "Apply Mode", kApplyModes, 27, 1);
        Slider(kTrailsApplyMix, "Apply Mix", 0, 100, 0, 100, 100, 0);
        Popup(kTrailsApplyMixFrom, "Apply Mix From", kApplyModes, 27, 1);
        Popup(kTrailsUseApplySettings, "Use Apply Settings", kUseSettings, 4, 1);
        Popup(kTrailsCompositeTrails, "Composite Trails", kComposites, 3, 1);
        Popup(kTrailsRenderOrder, "Render Order", kRenderOrders, 2, 1);
        Slider(kTrailsSourceOpacity, "Source Opacity", 0, 100, 0, 100, 100, 1);
        GroupEnd(kTrailsCompositeGroupEnd);
    }

    // Goes from the shape to the mode and then to the destinations, and returns at the first one
    // that switches the jitter off. The enabling calls also rename the controls, with names that
    // may depend on the chosen shape. n counts from 0.
    void SuperviseJitterControls(PF_ParamDef* copy, const PF_ParamUtilsSuite1* suite, long n) {
        const SInt32 b = kTrailsShapeJitter1 + kTrailsJitterBlockSize * SInt32(n);
        char name[kJitterNameSize];
        auto off = [&](std::initializer_list<int> rows) {
            for (int row : rows)
                DisableControl(b + row, copy, suite, true);
        };
        const SInt32 shape = GetPopupSelection(b);
        // With no shape even the mode is greyed out, so the shape popup is the one way back in.
        if (shape == 0) {
            off({kJitterTiming, kJitterRandomSeed, kJitterFrameOffset, kJitterMaster,
                 kJitterDestination1, kJitterDestination2, kJitterAmount1, kJitterAmount2,
                 kJitterStart, kJitterEnd, kJitterMode});
            return;
        }
        // The mode is enabled before it is tested: if it were greyed out when "Off", the user
        // could not turn it on again.
        MakeJitterModeName(n, name);
        EnableControl(b + kJitterMode, copy, suite, name);
        const SInt32 mode = GetPopupSelection(b + kJitterMode);
        if (mode == 0) {
            off({kJitterTiming, kJitterRandomSeed, kJitterFrameOffset, kJitterMaster,
                 kJitterDestination1, kJitterDestination2, kJitterAmount1, kJitterAmount2,
                 kJitterStart, kJitterEnd});
            return;
        }
        // Mode 1 is "Constant", which greys out the start and end; the fading modes enable both.
        if (mode == 1) {
            off({kJitterStart, kJitterEnd});
        } else {
            MakeJitterStartName(n, name);
            EnableControl(b + kJitterStart, copy, suite, name);
            MakeJitterEndName(n, name);
            EnableControl(b + kJitterEnd, copy, suite, name);
        }
        BuildJitterMasterName(n, name);
        EnableControl(b + kJitterMaster, copy, suite, name);
        // Shapes 5 and 6 have neither timing, seed nor offset. Shapes 1 to 4 have all three, and
        // from 7 on the seed alone is greyed out: shape 3 shows Random Seed, shape 10 does not.
        if (shape == 5 || shape == 6) {
            off({kJitterTiming, kJitterRandomSeed, kJitterFrameOffset});
        } else {
            JitterSettings settings;
            // The decoded shape is needed just for the wording of the timing control's name.
            DecodeJitterShape(shape, &settings);
            BuildJitterTimingName(n, name, &settings);
            EnableControl(b + kJitterTiming, copy, suite, name);
            BuildJitterOffsetName(n, name);
            EnableControl(b + kJitterFrameOffset, copy, suite, name);
            if (shape <= 4) {
                BuildJitterRandomSeedName(n, name);
                EnableControl(b + kJitterRandomSeed, copy, suite, name);
            } else {
                off({kJitterRandomSeed});
            }
        }
        BuildJitterDestinationName(n, 0, name);
        EnableControl(b + kJitterDestination1, copy, suite, name);
        BuildJitterDestinationName(n, 1, name);
        EnableControl(b + kJitterDestination2, copy, suite, name);
        // An amount is live as long as its own destination is not "Off"; the two slots are judged
        // separately.
        for (long slot = 0; slot < 2; ++slot) {
            const int destination = slot == 0 ? kJitterDestination1 : kJitterDestination2;
            const int amount = slot == 0 ? kJitterAmount1 : kJitterAmount2;
            if (GetPopupSelection(b + destination) != 0) {
                BuildJitterAmountName(n, slot, name);
                EnableControl(b + amount, copy, suite, name);
            } else {
                off({amount});
            }
        }
    }

    // Follows the same pattern as the jitters: no effect greys out the whole insert, status "Off"
    // all but the status, and otherwise kInsertNames decides which of the three value controls the
    // effect uses.
    void SuperviseInsertControls(PF_ParamDef* copy, const PF_ParamUtilsSuite1* suite, long n) {
        const SInt32 b = kTrailsEffectInsert1 + kTrailsInsertBlockSize * SInt32(n);
        char name[kJitterNameSize];
        auto on = [&](int row, const char* suffix) {
            // The number is made as a single character, '1' + n, which holds for the three
            // inserts, n = 0 to 2.
            std::snprintf(name, sizeof name, "Insert %c%s", char('1' + n), suffix);
            EnableControl(b + row, copy, suite, name);
        };
        auto off = [&](std::initializer_list<int> rows) {
            for (int row : rows)
                DisableControl(b + row, copy, suite, true);
        };
        const SInt32 effect = GetPopupSelection(b);
        // Keeps the lookup in kInsertNames inside the table as well as catching "Off". A popup
        // extended beyond the table would grey out the insert instead of reading past the end.
        if (effect <= 0 || effect >= SInt32(sizeof kInsertNames / sizeof kInsertNames[0])) {
            off({kInsertAmount, kInsertParameter, kInsertColour, kInsertStart, kInsertEnd,
                 kInsertStatus});
            return;
        }
        // Enabled before it is read, so that a status of "Off" can be undone.
        on(kInsertStatus, " Status");
        if (GetPopupSelection(b + kInsertStatus) == 0) {
            off({kInsertAmount, kInsertParameter, kInsertColour, kInsertStart, kInsertEnd});
            return;
        }
        on(kInsertStart, " Start");
        on(kInsertEnd, " End");
        const InsertNames& names = kInsertNames[effect];
        const int rows[] = {kInsertAmount, kInsertParameter, kInsertColour};
        const char* suffixes[] = {names.amount, names.parameter, names.colour};
        for (int i = 0; i < 3; ++i) {
            // A null name means the effect has no such control: "Invert" greys out all three,
            // "Choke" keeps just the amount.
            if (suffixes[i])
                on(rows[i], suffixes[i]);
            else
                off({rows[i]});
        }
    }

    // Set at the start of DrawTrails, before any jitter is read. It scales frame separations and
    // jitter offsets, and the jitter makers ask for it through JitterSettingsSource.
    float fTimeRatio = 1;
    // Also set by DrawTrails. GetJitterAtFrame divides by it, so it must not be 0.
    float fFramesPerSecond = 30;
    // Replaced at each DrawTrails. The makers receive a plain pointer to it, so it has to stay in
    // place for as long as they are in use.
    std::unique_ptr<JitterSettingsSource> fJitterSource;
};

float JitterSettingsSource::GetTimeRatio() {
    return fFilter->GetTimeRatio();
}

void JitterSettingsSource::GetJitterAtFrame(long jitter, long frame, JitterSettings& settings,
                                            JitterDestination* destinations, long) {
    // The two interfaces order their arguments differently, frame second there and last here. The
    // count is not passed on: the filter writes two destinations, so the caller's array must have
    // room for both.
    fFilter->GetJitterAtFrame(jitter, settings, destinations, frame);
}

// The controls at a frame.

void TrailsFilter::GetSettingsAtFrame(long frame, TrailsSettings& s) {
    // Fills in just the values that are read at a frame. Frame separation, trail count, modes and
    // insert ranges are left as they are; DrawTrails adds them once for the whole render.
    // Percentages are turned into fractions on the way.
    const SInt32 f = SInt32(frame);
    TrailGeometry& src = s.sourceGeometry;
    GetPointAtFrame(kTrailsPositionXYSource, frame, src.position);
    src.scaleX = GetControlAtFrame(kTrailsScaleXSource, f) / 100.0f;
    // With the lock on, Scale Y's own value is not read, whatever the slider still holds.
    src.scaleY = GetCheckBoxControlAtFrame(kTrailsLockToScaleX, f)
                     ? src.scaleX
                     : GetControlAtFrame(kTrailsScaleYSource, f) / 100.0f;
    src.tumble = GetAngleAtFrame(kTrailsTumbleSource, frame);
    src.spin = GetAngleAtFrame(kTrailsSpinSource, frame);
    src.rotation = GetAngleAtFrame(kTrailsRotateSource, frame);
    src.positionZ = GetControlAtFrame(kTrailsPositionZSource, f);
    // The locked pivot copies the position just read, Z included, so this must stay below the
    // lines that fill in position and positionZ.
    if (GetCheckBoxControlAtFrame(kTrailsPivotSourceLockToCenter, f)) {
        src.pivot = src.position;
        src.pivotZ = src.positionZ;
    } else {
        GetPointAtFrame(kTrailsPivotXYSource, frame, src.pivot);
        src.pivotZ = GetControlAtFrame(kTrailsPivotZSource, f);
    }

    TrailGeometry& step = s.trailStep;
    GetPointAtFrame(kTrailsPositionXYTrails, frame, step.position);
    // The trail step is a movement, not a place: a point at the layer's centre (0.5, 0.5) means no
    // movement, and 0.6 means a tenth of the width to the right for each step.
    step.position.x -= 0.5f;
    step.position.y -= 0.5f;
    step.positionZ = GetControlAtFrame(kTrailsPositionZTrails, f);
    step.scaleX = step.scaleY = GetControlAtFrame(kTrailsScaleTrails, f) / 100.0f;
    step.tumble = GetAngleAtFrame(kTrailsTumbleTrails, frame);
    step.spin = GetAngleAtFrame(kTrailsSpinTrails, frame);
    step.rotation = GetAngleAtFrame(kTrailsRotateTrails, frame);
    step.pivot.x = GetControlAtFrame(kTrailsPivotXOffsetTrails, f);
    step.pivot.y = GetControlAtFrame(kTrailsPivotYOffsetTrails, f);
    step.pivotZ = GetControlAtFrame(kTrailsPivotZOffsetTrails, f);

    TrailGeometry& fb = s.feedback;
    const float d = GetControlAtFrame(kTrailsDisplacementFeedback, f) / 100.0f;
    // The angle runs clockwise from straight up, with y growing downward. At 50 percent, 0 degrees
    // gives (0, -0.5), 90 gives (0.5, 0) and the default 180 gives (0, 0.5).
    const float a = GetAngleAtFrame(kTrailsDisplacementAngleFeedback, frame) * kPi180;
    fb.position.x = std::sin(a) * d;
    fb.position.y = -std::cos(a) * d;
    fb.scaleX = fb.scaleY = GetControlAtFrame(kTrailsScaleFeedback, f) / 100.0f;
    fb.tumble = GetAngleAtFrame(kTrailsTumbleFeedback, frame);
    fb.spin = GetAngleAtFrame(kTrailsSpinFeedback, frame);
    fb.rotation = GetAngleAtFrame(kTrailsRotateFeedback, frame);
    fb.positionZ = GetControlAtFrame(kTrailsPositionZFeedback, f);
    fb.pivot.x = GetControlAtFrame(kTrailsPivotXOffsetFeedback, f);
    fb.pivot.y = GetControlAtFrame(kTrailsPivotYOffsetFeedback, f);
    fb.pivotZ = GetControlAtFrame(kTrailsPivotZOffsetFeedback, f);

    // Stored as a change, not as a factor: 100 gives 0, 150 gives 0.5 and 0 gives -1. Displacement
    // acceleration has its neutral value at 0 and needs no subtraction.
    s.scaleAcceleration = (GetControlAtFrame(kTrailsScaleAcceleration, f) - 100.0f) / 100.0f;
    s.displacementAcceleration = GetControlAtFrame(kTrailsDisplacementAcceleration, f) / 100.0f;
    s.displacementAngleAcceleration = GetAngleAtFrame(kTrailsDisplacementAngleAcceleration, frame);
    s.tumbleAcceleration = GetControlAtFrame(kTrailsTumbleAcceleration, f);
    s.spinAcceleration = GetControlAtFrame(kTrailsSpinAcceleration, f);
    s.rotationAcceleration = GetControlAtFrame(kTrailsRotationAcceleration, f);
    s.trailIntensity = GetControlAtFrame(kTrailsTrailIntensity, f);
    s.manualFade = GetControlAtFrame(kTrailsManualFade, f);
}

// Reads the three values that can be animated and leaves effect, status and trail range as
// GetInsertSettings stored them. An n outside 0..2 leaves out unchanged.
void TrailsFilter::GetInsertValuesAtFrame(long frame, long n, TrailInsert& out) {
    if (n < 0 || n > 2)
        return;
    const SInt32 b = kTrailsEffectInsert1 + kTrailsInsertBlockSize * SInt32(n);
    out.amount = GetControlAtFrame(b + kInsertAmount, SInt32(frame));
    out.parameter = GetControlAtFrame(b + kInsertParameter, SInt32(frame));
    out.color = EnginePixel(GetColorAtFrame(b + kInsertColour, frame));
}

// Reads the whole insert once for a render: the popups that choose effect, status and range, and
// the present values to start from.
void TrailsFilter::GetInsertSettings(TrailInsert& out, long n) {
    if (n < 0 || n > 2)
        return;
    const SInt32 b = kTrailsEffectInsert1 + kTrailsInsertBlockSize * SInt32(n);
    const SInt32 effect = GetPopupSelection(b);
    out.status = UInt8(GetPopupSelection(b + kInsertStatus));
    // Brightness (1) is stored as 0. "Off" would wrap round to 255, which is why the next test
    // forces the status to off.
    out.effect = UInt8(effect - 1);
    if (effect == 0)
        out.status = kInsertStatusOff;
    const SInt32 start = GetPopupSelection(b + kInsertStart);
    const SInt32 end = GetPopupSelection(b + kInsertEnd);
    // A start of "Source" sets the flag and gives firstTrail -1, just before the first trail's
    // index 0.
    out.includesSource = start == 0;
    out.firstTrail = start - 1;
    // "Source" as the end gives -1, which lies before the first trail; "Trail 3" gives 2.
    out.lastTrail = end != 0 ? end - 2 : kInsertNeverEnds;
    out.amount = effectframe::FloatValue(*this, b + kInsertAmount);
    out.parameter = effectframe::FloatValue(*this, b + kInsertParameter);
    out.color = effectframe::Colour(*this, b + kInsertColour);
}

// The jitters.

void TrailsFilter::GetJitterSetup(long jitter, JitterSettings& settings,
                                  JitterDestination* destinations, long trailCount) {
    // Reads the part of a jitter that comes from popups. It must run before GetJitterAtFrame,
    // which tests the enabled flag and scales the amounts by the destination codes set here. For a
    // jitter that is off, the fields after the shape are left as they were.
    const SInt32 b = kTrailsShapeJitter1 + kTrailsJitterBlockSize * SInt32(jitter);
    DecodeJitterShape(GetPopupSelection(b), &settings);
    if (!settings.enabled)
        return;
    const SInt32 start = GetPopupSelection(b + kJitterStart);
    settings.firstTrail = start - 1;
    settings.includesSource = start == 0;
    const SInt32 end = GetPopupSelection(b + kJitterEnd);
    // "Never" becomes a number so large that the limit below picks trailCount: with 3 trails the
    // last is 3. "Trail 2" is choice 3 and gives 1.
    long last = end == 0 ? 999999L : long(end) - 2;
    settings.lastTrail = SInt32(std::min(last, trailCount));
    settings.fadeMode = UInt8(GetPopupSelection(b + kJitterMode));
    destinations[0].code = JitterDestinationCodeOf(GetPopupSelection(b + kJitterDestination1));
    destinations[1].code = JitterDestinationCodeOf(GetPopupSelection(b + kJitterDestination2));
}

void TrailsFilter::GetJitterAtFrame(long jitter, JitterSettings& settings,
                                    JitterDestination* destinations, long frame) {
    if (!settings.enabled)
        return;
    const SInt32 b = kTrailsShapeJitter1 + kTrailsJitterBlockSize * SInt32(jitter);
    const SInt32 f = SInt32(frame);
    // From percent to a factor, so the default of 100 leaves the jitter at its plain strength.
    settings.master = GetControlAtFrame(b + kJitterMaster, f) / 100.0f;
    settings.timing = GetControlAtFrame(b + kJitterTiming, f);
    settings.seed = SInt16(TruncToSInt32(GetControlAtFrame(b + kJitterRandomSeed, f)));
    // The offset is scaled first and then cut to whole frames, and timeOffset gives those same
    // frames in seconds: 15 at a ratio of 2 is 30 frames, or 1 second at 30 frames a second.
    settings.frameOffset = TruncToSInt32(GetControlAtFrame(b + kJitterFrameOffset, f) * fTimeRatio);
    settings.timeOffset = float(settings.frameOffset) / fFramesPerSecond;
    settings.cycleWidth = 0.5f;
    // The slider's units differ by destination, so the amount is brought to the destination's own
    // scale through its code. A changed code needs its amount read again.
    destinations[0].amount =
        GetControlAtFrame(b + kJitterAmount1, f) * JitterDestinationScale(destinations[0].code);
    destinations[1].amount =
        GetControlAtFrame(b + kJitterAmount2, f) * JitterDestinationScale(destinations[1].code);
}

// The curve view.

void TrailsFilter::DrawCurveView(const PixWorld& view, JitterMaker* makers) {
    static const EnginePixel kCentre(Pix32(200, 200, 200));
    static const EnginePixel kGreyDark(Pix32(150, 150, 150));
    static const EnginePixel kGreyLight(Pix32(225, 225, 225));
    const SInt32 w = view.Width(), h = view.Height();
    // An empty image has no middle row to fill below.
    if (w <= 0 || h <= 0)
        return;
    FillPixels(view.PixelPtr(h / 2, 0), kCentre, w);
    const UInt8 timeView = UInt8(GetPopupSelection(kTrailsTimeView));
    const float step = float(GetTimeStep());
    // Host time counts in ticks; dividing by the ticks of one frame gives the frame number. The
    // same division turns the total time into a frame count.
    const long currentFrame = long(float(GetTickCount()) / step);
    const long totalFrames = long(float(GetTotalTime()) / step);
    const long fps = RoundFloatToLong(fFramesPerSecond);
    const long scroll = RoundFloatToLong(effectframe::FloatValue(*this, kTrailsScrollCurves));
    const EnginePixel colours[2] = {EnginePixel(Pix32(EnginePixel::Red)),
                                    EnginePixel(Pix32(EnginePixel::Green))};
    TimeCurve curves[2];
    // The curves draw into the image they are set up with. The cast is valid because DrawTrails
    // passes its own non-const output as view.
    PixWorld* target = const_cast<PixWorld*>(&view);
    for (int k = 0; k < 2; ++k)
        curves[k].Setup(timeView, 0, target, colours[k], totalFrames, fps, currentFrame, true,
                        false, 2.0f, scroll);
    // Both curves are set up alike except for colour, so the first can draw the frame for both and
    // supply the visible range. The grid goes down first so that the curves lie on top of it.
    curves[0].DrawBorder();
    curves[0].DrawGrid(kGreyDark, kGreyLight, kGreyDark, kGreyLight);
    curves[0].DrawFrameMarker(currentFrame);
    const long first = curves[0].GetFirstFrame(), last = curves[0].GetLastFrame();
    const float scale = float(GetTimeScale());
    for (long i = first; i < last; ++i) {
        // ModulateJitters changes the makers themselves. Without a reset for each frame, one
        // frame's modulation would carry over into the next.
        makers[0].ResetModulation();
        makers[1].ResetModulation();
        // Jitter 2 goes first because its destinations may be jitter 1's scale or add; jitter 1
        // must be evaluated after it has been modulated. DrawTrails uses the same order.
        for (int k = 1; k >= 0; --k) {
            if (!makers[k].IsEnabled())
                continue;
            // With 1001 ticks a frame and 30000 ticks a second, frame 30 lies at 1.001 seconds.
            const float seconds = step * float(i) / scale;
            const float value = makers[k].Evaluate(i, seconds);
            makers[k].ModulateJitters(makers);
            curves[k].PlotValue(i, value);
        }
    }
}

// The render.

SInt32 TrailsFilter::Render(PixWorld& source, PixWorld& output) {
    SInt32 status = 0;
    // status is assigned when DrawTrails returns; an exception on the way leaves it at 0.
    effectframe::WithEngineStatus(*this, [&] { status = DrawTrails(source, output); });
    return status;
}

// Draws the whole effect: timing and jitters first, then the settings, then the source layer, and
// last the source and the trails into output. Settings are read before Trails is built, because it
// is constructed from them, and the jitters are applied to it before anything is drawn. Returns an
// error status, with 0 for success.
SInt32 TrailsFilter::DrawTrails(PixWorld& source, PixWorld& output) {
    const float step = float(GetTimeStep());
    const long currentFrame = long(float(GetTickCount()) / step);
    const float currentSeconds = float(GetTickCount()) / float(GetTimeScale());
    // Both timing members must be set before the jitters are read, since GetJitterAtFrame uses
    // them. Outside AVX the ratio compares the layer's own time step with the present one: 2002
    // against 1001 gives 2.
    fTimeRatio = xIsRunningAVX ? 2.0f : float(GetLocalTimeStep()) / step;
    fFramesPerSecond = float(GetTimeScale()) / step;

    JitterMaker makers[2];
    // Made before the makers are set up, since Setup takes the pointer.
    fJitterSource = std::make_unique<JitterSettingsSource>(this);
    const long count = long(Fire::fRound(effectframe::FloatValue(*this, kTrailsTrailCount)));
    {
        JitterSettings settings;
        JitterDestination destinations[2];
        for (long j = 0; j < 2; ++j) {
            // The order matters: the set-up finds the shape and destination codes, and the values
            // at the current frame are then read and scaled by them.
            GetJitterSetup(j, settings, destinations, count);
            GetJitterAtFrame(j, settings, destinations, currentFrame);
            makers[j].Setup(settings, destinations, 2, fJitterSource.get(), j, false);
        }
    }

    UInt8 curveMode = 0;
    const bool showCurves =
        GetCurveMode(GetPopupSelection(kTrailsCurveView), GetQuality(), &curveMode);
    // Mode 0 shows the curves alone, so the render ends here, before any layer is checked out. In
    // the other modes the curves are drawn over the finished picture at the end.
    if (showCurves && curveMode == 0) {
        output.Fill(EnginePixel::Black);
        DrawCurveView(output, makers);
        return 0;
    }

    TrailsSettings settings;
    // Fills in the values that belong to the current frame; the lines below add what stays fixed
    // for the render.
    GetSettingsAtFrame(currentFrame, settings);
    // Rounded before scaling, so the slider's fraction is dropped first: 2.4 at a ratio of 2 gives
    // 4 frames, not 4.8.
    settings.frameSeparation =
        Fire::fRound(effectframe::FloatValue(*this, kTrailsFrameSeparation)) * fTimeRatio;
    settings.trailCount = count;
    settings.trailsBeforeStart = GetPopupSelection(kTrailsTrailsBeforeStart) == 1;
    settings.animateAtSourceTime = GetPopupSelection(kTrailsAnimation) == 0;
    settings.autoFade = IsChecked(kTrailsAutoFade);
    settings.applyMode =
        ConvertCompositeApplyMode(CompositeApplyMode(GetPopupSelection(kTrailsApplyMode)));
    settings.applyMixFrom =
        ConvertCompositeApplyMode(CompositeApplyMode(GetPopupSelection(kTrailsApplyMixFrom)));
    settings.useApplySettings = UInt8(GetPopupSelection(kTrailsUseApplySettings));
    if (settings.useApplySettings == 3)
        settings.applyMode = settings.applyMixFrom = PixelApplyMode(0);
    settings.compositeTrails = UInt8(GetPopupSelection(kTrailsCompositeTrails));
    settings.renderOrder = UInt8(GetPopupSelection(kTrailsRenderOrder));
    // A negative float has no defined conversion to an unsigned type, hence the test. A fraction
    // is cut off, so 99.7 counts as 99.
    const float mix = effectframe::FloatValue(*this, kTrailsApplyMix);
    settings.applyMix = mix > 0 ? static_cast<unsigned long>(mix) : 0;
    for (long i = 0; i < 3; ++i)
        GetInsertSettings(settings.inserts[i], i);
    settings.sourceOpacity = effectframe::FloatValue(*this, kTrailsSourceOpacity);

    // The source can go into the output first, with the trails drawn straight over it, if the
    // trails are "In Front" and the composite does not use the apply settings on its own terms:
    // "Trails and Composite" (0) or "Ignore" (3). Otherwise it is composited after them.
    bool sourceFirst = settings.compositeTrails == 0 &&
                       (settings.useApplySettings == 0 || settings.useApplySettings == 3);

    ShellLayer sourceLayer(this, kTrailsSourceLayer, 0, 0);
    // A failed check-out ends the render before the layer's image is used.
    if (const SInt32 error = GetErrorStatus())
        return error;
    // If no source layer was checked out, the effect's own input takes its place, here and for the
    // trails' frames below.
    const bool chosen = sourceLayer.IsCheckedOut();
    const PixWorld& currentImage = chosen ? sourceLayer.GetPixWorldParam() : source;

    // The early route needs an unaltered source that covers the output exactly. Another size, a
    // transform or a jitter acting on the source sends it the late way.
    if (currentImage.Box() != output.Box() || settings.sourceGeometry.IsTransformed() ||
        makers[0].AffectsSource() || makers[1].AffectsSource())
        sourceFirst = false;

    Trails trails(GetHost(), settings, &output, !sourceFirst, currentFrame, this);
    // Same sequence as in the curve view: reset both, then evaluate and modulate jitter 2 before
    // jitter 1, so that the picture and the plotted curves agree.
    makers[0].ResetModulation();
    makers[1].ResetModulation();
    for (long k = 1; k >= 0; --k) {
        if (!makers[k].IsEnabled())
            continue;
        makers[k].Evaluate(currentFrame, currentSeconds);
        makers[k].ModulateJitters(makers);
    }
    // A loop of its own, because jitter 1 has its final value only after the loop above has
    // finished.
    for (long k = 0; k < 2; ++k)
        if (makers[k].IsEnabled())
            trails.ApplyJitter(makers[k]);

    PixWorld scratch;
    const PixWorld* sourceImage = &currentImage;
    // The inserts go into a copy. The trails are drawn from currentImage further down, so an
    // insert meant for the source must not alter it.
    if (trails.HasSourceInserts()) {
        scratch.Size(currentImage.Box());
        if (!scratch.Valid()) {
            const SInt32 code = MemError();
            // As an error code of 0 would not report a failure, -108 is used when MemError gives
            // none.
            ThrowOSErr(code != 0 ? code : -108);
        }
        trails.ApplySourceInserts(currentImage, scratch, currentFrame);
        sourceImage = &scratch;
    }

    // Called on both routes, with sourceFirst telling which one is taken; the late route finishes
    // in CompositeSource once the trails are drawn.
    trails.LayDownSource(*sourceImage, sourceFirst);
    // The trails' frames must come from the same layer as currentImage. A chosen layer is checked
    // out with size 0 by 0, as above, and the input with the source's own size.
    const SInt32 control = chosen ? kTrailsSourceLayer : kTrailsInputLayer;
    const SInt16 height = chosen ? 0 : SInt16(source.Height());
    const SInt16 width = chosen ? 0 : SInt16(source.Width());
    // Trails asks for a layer by frame number and holds the result through the reference it passes
    // in. The assignment creates the new layer before releasing the old one, so two can exist for
    // a moment. A status other than 0 reports that the check-out failed.
    const SInt32 status =
        trails.DrawTrails(currentImage, [&](long frame, std::unique_ptr<ShellLayer>& layer) {
            layer = std::make_unique<ShellLayer>(this, control, height, width, float(frame), false);
            return SInt32(GetErrorStatus());
        });
    if (!sourceFirst)
        trails.CompositeSource(*sourceImage);
    // Comes last, so that neither trails nor source cover the curves. In mode 1 the output is
    // first made fully opaque.
    if (showCurves) {
        if (curveMode == 1)
            output.SetAlpha(kEngineChannelMax);
        DrawCurveView(output, makers);
    }
    // The trails' status is returned even when the curves were drawn after them.
    return status;
}

} // namespace TrailsFilterNS

FilterShell* InstantiateFilter() {
    // Gives null instead of throwing when there is no memory for the object, so the caller has to
    // test the result.
    return new (std::nothrow) TrailsFilterNS::TrailsFilter;
}

const SInt32 gPluginFilterID = 165;

ZKT_END_NAMESPACE
