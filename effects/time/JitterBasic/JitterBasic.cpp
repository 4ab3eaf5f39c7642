// "ZKT Jitter Basic": the jitter effect with one generator, thirteen
// destinations, no inserts, no depth and no pivot. Its controls come from a
// row table over a dictionary of its own, and every value, also those the
// jitter effect's generator, curve view and motion blur call back for, is
// read by parameter ID.
#include "JitterFilter.h"
#include "PluginEntry.h"
#include "time/common/JitterNames.h"
#include "controls/AEParamInfo.h"
#include "controls/AEPresetHeaderControl.h"
#include "foundation/FloatToInt.h"
#include "params/ParamDescriptionOwner.h"

#include <mutex>
#include <new>

ZKT_BEGIN_NAMESPACE

namespace JitterBasicFilterNS {

using JitterFilterNS::JitterValues;

namespace {

constexpr char kName[] = "ZKT Jitter Basic";
// Sizes gRows and bounds the control indexes. It includes the input layer and the preset header,
// which take the first two rows.
constexpr SInt32 kParamCount = 33;
constexpr SInt16 kNameStringID = 111;
constexpr SInt16 kHeaderPicture = 5154;

// Parameter IDs.
enum : SInt32 {
    kCurvesGroup = 0x00670001,
    kHiddenCheckbox = 0x00670002,
    kCurveView = 0x00670003,
    kTimeView = 0x00670004,
    kScrollCurves = 0x00670005,
    kCurvesEnd = 0x00670006,
    kLockScale = 0x00670009,
    kScaleX = 0x0067000A,
    kScaleY = 0x0067000B,
    kPosition = 0x0067000C,
    // The vertical half of the position point. It has a dictionary entry of its own but no row, as
    // the one Position control covers both halves.
    kPositionY = 0x0067000D,
    kTumble = 0x0067000E,
    kSpin = 0x0067000F,
    kRotate = 0x00670010,
    kOpacity = 0x00670011,
    kMotionBlurGroup = 0x00670013,
    kMotionBlurOn = 0x00670014,
    kSmoothness = 0x00670015,
    kShutterAngle = 0x00670016,
    kAdaptive = 0x00670017,
    kMotionBlurEnd = 0x00670018,
    kShape = 0x00670019,
    kMaster = 0x0067001A,
    kTiming = 0x0067001B,
    kSeed = 0x0067001C,
    kFrameOffset = 0x0067001D,
    kDestination1 = 0x0067001E,
    kAmount1 = 0x0067001F,
    kSource = 0x00670024
};

// Destination k's popup is kDestination1 + 2k, its amount the ID after.
constexpr SInt32 DestinationID(int k) {
    // Destination 3 gets 0x00670022 and its amount 0x00670023, the last ID before kSource. A
    // fourth pair would start on kSource's own ID.
    return kDestination1 + 2 * k;
}

// The zero-based choice indexes kDestinationCodes, so the two lists must keep the same order and
// length. The codes have gaps: "Motion" is choice 6 but code 7, and "Opacity" is choice 12 but
// code 16.
const char* const kDestinations = "Off|Scale|Scale X|Scale Y|Position X|Position Y|Motion|XY "
                                  "Wobble|Tumble|Spin|Rotation|Angular Motion|Opacity";
// The generator's code of each destination choice.
constexpr UInt8 kDestinationCodes[13] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 16};

#define ROW(id, name, count, flags) AEParamInfo(id, name, count, "", flags)
// Checkbox rows use this form too, with a count of 2 and an empty menu text.
#define POPUP(id, name, count, text) AEParamInfo(id, name, count, text, 0)

// One row a control, in control order.
AEParamInfo gRows[kParamCount] = {
    ROW(0, "", 2, 0x20),
    ROW(1, kName, 2, 0x20),
    // The dictionary's "no layer" as the row's own: the table builds a layer
    // row from the row alone.
    AEParamInfo(kSource, "Source", 2, 0x20, true, ParameterValue(-1)),
    POPUP(kCurveView, "Curve View", 7, kJitterCurveViewMenu),
    ROW(kCurvesGroup, "Curves", 2, 0x20),
    POPUP(kTimeView, "Time View", 5, kJitterTimeViewMenu),
    ROW(kScrollCurves, "Scroll Curves", 0, 0x20),
    ROW(kCurvesEnd, "", 2, 0x20),
    POPUP(kLockScale, "Lock Scale", 2, ""),
    ROW(kScaleX, "Scale X", 1, 0x20),
    AEParamInfo(kScaleY, "Scale Y", false, kScaleX, kLockScale, 1, 0x20, ParameterValue(0.0f)),
    ROW(kPosition, "Position", 2, 0x20),
    ROW(kTumble, "Tumble", 1, 0x20),
    ROW(kSpin, "Spin", 1, 0x20),
    ROW(kRotate, "Rotate", 1, 0x20),
    ROW(kOpacity, "Opacity", 1, 0x20),
    POPUP(kMotionBlurOn, "Motion Blur On", 2, ""),
    ROW(kMotionBlurGroup, "Motion Blur", 2, 0x20),
    POPUP(kSmoothness, "Motion Blur Smoothness", 4, "Rough|Medium|Smooth|Smoothest"),
    ROW(kShutterAngle, "Shutter Angle", 1, 0x20),
    POPUP(kAdaptive, "Adaptive Motion Blur", 2, ""),
    ROW(kMotionBlurEnd, "", 2, 0x20),
    POPUP(kShape, "Jitter Shape", 46, kJitterShapeMenu),
    ROW(kMaster, "Master Amount", 1, 0x20),
    ROW(kTiming, "Timing", 2, 0x20),
    ROW(kSeed, "Random Seed", 0, 0x20),
    ROW(kFrameOffset, "Frame Offset", 1, 0x20),
    POPUP(kDestination1, "Destination 1", 13, kDestinations),
    ROW(kAmount1, "Amount 1", 1, 0x20),
    POPUP(DestinationID(1), "Destination 2", 13, kDestinations),
    ROW(DestinationID(1) + 1, "Amount 2", 1, 0x20),
    POPUP(DestinationID(2), "Destination 3", 13, kDestinations),
    ROW(DestinationID(2) + 1, "Amount 3", 1, 0x20),
};

#undef ROW
#undef POPUP

// Dictionary types.
enum : UInt8 {
    kSliderType = 0,
    kAngleType = 1,
    kPointType = 2,
    kPointYType = 3,
    kCheckboxType = 17,
    kPopupType = 18,
    kLayerType = 19,
    kGroupStartType = 23,
    kGroupEndType = 24
};

// For entries that have a default but no range: popups, checkboxes, groups and the layer.
ParamDescriptor Choice(UInt32 def, UInt8 type, bool animatable) {
    return ParamDescriptor(def, type, animatable);
}
// The first pair limits the value, the second is the span of the slider. Shutter Angle, for one,
// accepts up to 3600 while its slider ends at 360.
ParamDescriptor Slider(float min, float max, float sliderMin, float sliderMax, float def) {
    return ParamDescriptor(min, max, sliderMin, sliderMax, def, kSliderType, 0);
}
// Same ranges as Slider, but the caller names the type, which the points and angles need.
ParamDescriptor Linked(float min, float max, float sliderMin, float sliderMax, float def,
                       UInt8 type) {
    return ParamDescriptor(min, max, sliderMin, sliderMax, def, type, 0u, 0u, 0);
}

// The effect's dictionary, in the order it is registered.
void Describe(ParamDescription& dictionary) {
    // Where values cannot go beyond the slider's range, the slider itself reaches twice as far, to
    // 600 instead of 300.
    const float scaleMax = ValuesLimitedToSliderRange() ? 600.0f : 300.0f;
    const effectframe::OwnEntry entries[] = {
        {kSource, Choice(UInt32(-1), kLayerType, false)},
        {kHiddenCheckbox, Choice(1, kCheckboxType, true)},
        {kCurvesGroup, Choice(0, kGroupStartType, false)},
        {kCurveView, Choice(3, kPopupType, true)},
        {kTimeView, Choice(0, kPopupType, true)},
        {kScrollCurves, Slider(0, 60, 0, 60, 0)},
        {kCurvesEnd, Choice(0, kGroupEndType, false)},
        {kLockScale, Choice(1, kCheckboxType, false)},
        {kScaleX, Slider(0, 30000, 0, scaleMax, 100)},
        {kScaleY, Slider(0, 30000, 0, scaleMax, 100)},
        {kPosition, Linked(0, 1, 0, 1, 0.5f, kPointType)},
        {kPositionY, Linked(0, 1, 0, 1, 0.5f, kPointYType)},
        {kTumble, Linked(-35999, 35999, -360, 360, 0, kAngleType)},
        {kSpin, Linked(-35999, 35999, -360, 360, 0, kAngleType)},
        {kRotate, Linked(-35999, 35999, -360, 360, 0, kAngleType)},
        {kOpacity, Slider(0, 100, 0, 100, 100)},
        {kMotionBlurOn, Choice(0, kCheckboxType, false)},
        {kMotionBlurGroup, Choice(0, kGroupStartType, false)},
        {kSmoothness, Choice(0, kPopupType, true)},
        {kShutterAngle, Slider(0, 3600, 0, 360, 180)},
        {kAdaptive, Choice(1, kCheckboxType, true)},
        {kMotionBlurEnd, Choice(0, kGroupEndType, false)},
        {kShape, Choice(7, kPopupType, true)},
        {kTiming, Slider(-30000, 30000, 0, 10, 1)},
        {kMaster, Slider(-30000, 30000, 0, 100, 60)},
        {kSeed, Slider(1, 30000, 1, 300, 1)},
        {kFrameOffset, Slider(-30000, 30000, -100, 100, 0)},
        {kDestination1, Choice(1, kPopupType, true)},
        {kAmount1, Slider(-30000, 30000, -300, 300, 100)},
        {DestinationID(1), Choice(0, kPopupType, true)},
        {DestinationID(1) + 1, Slider(-30000, 30000, -300, 300, 100)},
        {DestinationID(2), Choice(0, kPopupType, true)},
        {DestinationID(2) + 1, Slider(-30000, 30000, -300, 300, 100)},
    };
    effectframe::DescribeIfAbsent(dictionary, entries);
}

// The generator's code of a destination choice; a choice beyond the menu
// (a damaged project) is "Off".
UInt8 DestinationCode(SInt32 choice) {
    // sizeof equals the number of codes only because each is one byte; a wider element type would
    // let choices past the end through.
    return choice >= 0 && choice < SInt32(sizeof kDestinationCodes) ? kDestinationCodes[choice] : 0;
}

} // namespace

// Connects this effect's parameters to the shared jitter filter, which does the drawing.
// ReadValues takes the current values and stores the scale lock that GetValuesAtTime later relies
// on. GetJitterSetup picks the shape and the destination codes, and GetJitterAtFrame then needs
// those codes to scale the amounts. Render collects the view and motion blur options and passes
// them to DrawJitter, while the supervisor handler only enables, disables and renames controls.
class JitterBasicFilter : public JitterFilterNS::JitterFilter, public ParamDescriptionOwner {
public:
    JitterBasicFilter() : JitterFilter(kName, kParamCount, kNameStringID) {
        InitParameterMap(GetParamInfo());
    }
    ~JitterBasicFilter() override = default;

    // The first instance in a process fixes the dictionary for all later ones.
    void InitParameterMap(ParamDescription& dictionary) {
        static std::once_flag once;
        // A thread that arrives while the first call is still running waits for it to finish. If
        // Describe throws, the flag stays unset and the next instance tries again.
        std::call_once(once, [&dictionary] { Describe(dictionary); });
    }

    SInt32 MapControlID(SInt16 index) override {
        // The control index is the row's place in gRows, so reordering rows also reorders the
        // controls. An index outside the table gives 0, which is also the ID of row 0.
        return index >= 0 && index < kParamCount ? gRows[index].GetParamID() : 0;
    }
    long GetNumberOfJitters() const override { return 1; }
    long GetEffectIndex() const override { return 92; }

    void InitParamObjects() override {
        SetControl(0, new AEInputLayerControl);
        SetControl(1, new AEPresetHeaderControl(1, kName, kHeaderPicture, 0, 0));
        AEControl::CollapseControls(true);
        // Controls 0 and 1 were built by hand above, so the table supplies the remaining 31, from
        // its row 2 on.
        InitParamObjectArray(gRows + 2, 2, GetNumberOfParams() - 2);
        // The flag is added to those the control already has, and an ID without a control is
        // passed over.
        for (SInt32 id : {SInt32(kLockScale), SInt32(kShape), SInt32(kDestination1),
                          DestinationID(1), DestinationID(2)})
            if (AEControl* control = GetParamControl(id))
                control->SetParamFlags(control->GetParamFlags() | PF_ParamFlag_SUPERVISE);
    }

    void GetJitterSetup(long, JitterSettings& settings, JitterDestination* targets) override {
        DecodeJitterShape(GetPopupOption(kShape), &settings);
        // A disabled shape leaves the targets as the caller passed them.
        if (!settings.enabled)
            return;
        for (int k = 0; k < 3; ++k)
            targets[k].code = DestinationCode(GetPopupOption(DestinationID(k)));
    }

    // Works on settings and targets that GetJitterSetup has filled: it tests the enabled flag and
    // reads the destination codes, and adds only what can change from frame to frame.
    void GetJitterAtFrame(long, JitterSettings& settings, JitterDestination* targets,
                          long frame) override {
        if (!settings.enabled)
            return;
        const SInt32 f = SInt32(frame);
        // Percent to a factor: the default of 60 becomes 0.6.
        settings.master = float(double(GetParamSliderAtFrame(kMaster, f)) / 100.0);
        settings.timing = GetParamSliderAtFrame(kTiming, f);
        // The slider ends at 30000, so the truncated seed fits in 16 bits.
        settings.seed = SInt16(TruncToSInt32(GetParamSliderAtFrame(kSeed, f)));
        // Stretched before the fraction is dropped: an offset of 5 at a stretch of 1.5 is 7.5 and
        // becomes 7 frames.
        settings.frameOffset = TruncToSInt32(GetParamSliderAtFrame(kFrameOffset, f) * fTimeStretch);
        // Derived from the truncated frame count, so the offset in seconds and the one in frames
        // describe the same shift. At 30 frames a second, 15 frames give 0.5.
        settings.timeOffset = float(settings.frameOffset) / fFramesPerSecond;
        settings.cycleWidth = 0.5f;
        // The factor depends on the destination code, so an amount of the same size can act
        // differently on different destinations.
        for (int k = 0; k < 3; ++k)
            targets[k].amount = GetParamSliderAtFrame(DestinationID(k) + 1, f) *
                                JitterFilterNS::JitterGenerator::DestinationFactor(targets[k].code);
    }

    void GetMotionValuesAtTime(JitterFilterNS::JitterMotion& out, float seconds) override {
        Vector2 position;
        // Points are looked up by control number, whereas the angles below go by parameter ID.
        PointAtTime(GetControlNumber(kPosition), seconds, position);
        out.x = position.x;
        out.y = position.y;
        out.z = 0;
        out.tumble = GetParamAngleAtTime(kTumble, seconds);
        out.spin = GetParamAngleAtTime(kSpin, seconds);
        out.rotate = GetParamAngleAtTime(kRotate, seconds);
    }

    // Opacity and the inserts are not written here, so v keeps what the caller had in them.
    void GetValuesAtTime(JitterValues& v, float seconds) override {
        PointAtTime(GetControlNumber(kPosition), seconds, v.position);
        v.scaleX = GetParamAtTime(kScaleX, seconds) / 100.0f;
        // Uses the lock state from the last ReadValues instead of reading it at this time; the
        // lock checkbox is described as not animatable.
        v.scaleY = fScaleLocked ? v.scaleX : GetParamAtTime(kScaleY, seconds) / 100.0f;
        v.rotate = GetParamAngleAtTime(kRotate, seconds);
        v.tumble = GetParamAngleAtTime(kTumble, seconds);
        v.spin = GetParamAngleAtTime(kSpin, seconds);
        v.positionZ = 0;
        // With no pivot control, the pivot follows the position, just as in ReadValues. The two
        // have to agree, or blur samples would turn about another point than the main copy.
        v.pivot = v.position;
        v.pivotZ = 0;
    }

    SInt32 Render(PixWorld& source, PixWorld& destination) override {
        // The motion blur options are filled in even when blur is off; the motionBlur field
        // carries the switch.
        JitterFilterNS::JitterDriverInputs in;
        in.curveChoice = GetKeyFrame().GetParamValue(kCurveView).GetLong();
        in.timeView = UInt8(GetParameterPopup(kTimeView));
        in.scroll = RoundFloatToLong(GetParam(kScrollCurves));
        in.followPosition = true;
        in.motionBlur = GetCheckboxOption(kMotionBlurOn);
        in.smoothness = GetPopupOption(kSmoothness);
        in.adaptive = GetCheckboxOption(kAdaptive);
        in.shutterAngle = GetParam(kShutterAngle);
        in.sourceControl = GetControlNumber(kSource);
        in.statusBeforeSource = true;
        SInt32 status = 0;
        // The lambda returns nothing, so DrawJitter's status comes out through the captured
        // variable.
        effectframe::WithEngineStatus(*this, [&] { status = DrawJitter(source, destination, in); });
        return status;
    }

    // Recomputes the state of the dependent controls from the current values, not from which
    // control changed, so running it twice gives the same result.
    SInt32 HandleUserChangedSupervisorParameter() override {
        effectframe::Supervision supervision(*this);
        const PF_ParamUtilsSuite1* suite = supervision.Suite();
        // Without the suite no control can be updated, so this leaves before touching any.
        if (!suite)
            return 0;
        PF_ParamDef* copies = supervision.Copies();
        // Enabling also passes a name, which lets the timing control below change its label with
        // the shape.
        auto on = [&](SInt32 id, const char* name) { EnableParameter(id, copies, suite, name); };
        auto off = [&](SInt32 id) { DisableParameter(id, copies, suite, true); };
        if (IsParameterChecked(kLockScale))
            off(kScaleY);
        else
            on(kScaleY, "Scale Y");
        // An amount is of use only while its destination is not "Off". The amount rows sit at 28,
        // 30 and 32 in gRows, so inserting a row before them means changing the 28 here, or the
        // controls get the wrong names.
        for (int k = 0; k < 3; ++k) {
            if (GetParameterPopup(DestinationID(k)) == 0)
                off(DestinationID(k) + 1);
            else
                on(DestinationID(k) + 1, gRows[28 + 2 * k].fName);
        }
        const SInt32 shape = GetParameterPopup(kShape);
        JitterSettings settings;
        DecodeJitterShape(shape, &settings);
        // With the jitter off, none of the four generator controls has an effect, so all are
        // disabled.
        if (!settings.enabled) {
            for (SInt32 id : {kMaster, kSeed, kTiming, kFrameOffset})
                off(id);
        } else {
            on(kMaster, "Master Amount");
            // These two shapes keep only the master amount; seed, timing and offset are disabled
            // whatever the decoded settings say about noise.
            if (shape == 5 || shape == 6) {
                for (SInt32 id : {kSeed, kTiming, kFrameOffset})
                    off(id);
            } else if (settings.useNoise) {
                on(kFrameOffset, "Frame Offset");
                on(kSeed, "Random Seed");
                // The one timing parameter is shown under three names: "Separation" for noise
                // kinds 0 and 1, "Smoothness" for higher kinds, and "Frequency" for shapes without
                // noise.
                on(kTiming, settings.noiseKind <= 1 ? "Separation" : "Smoothness");
            } else {
                on(kFrameOffset, "Frame Offset");
                // Only the noise shapes offer a seed.
                off(kSeed);
                on(kTiming, "Frequency");
            }
        }
        if (IsParameterChecked(kMotionBlurOn)) {
            on(kSmoothness, "Motion Blur Smoothness");
            on(kShutterAngle, "Shutter Angle");
            on(kAdaptive, "Adaptive Motion Blur");
        } else {
            for (SInt32 id : {kSmoothness, kShutterAngle, kAdaptive})
                off(id);
        }
        // The scroll slider depends on two popups: both the curve view and the time view must be
        // other than choice 0. Turning the curve view off therefore disables the time view and the
        // scroll together.
        if (GetParameterPopup(kCurveView) != 0) {
            on(kTimeView, "Time View");
            if (GetParameterPopup(kTimeView) != 0)
                on(kScrollCurves, "Scroll Curves");
            else
                off(kScrollCurves);
        } else {
            off(kTimeView);
            off(kScrollCurves);
        }
        return supervision.Result();
    }

protected:
    JitterValues ReadValues() override {
        JitterValues v;
        v.scaleX = GetParamFloat(kScaleX) / 100.0f;
        // Has to be read before the vertical scale, which depends on it, and is kept in the object
        // for GetValuesAtTime.
        fScaleLocked = IsParameterChecked(kLockScale);
        // When locked, the vertical slider's own value is ignored and the horizontal scale serves
        // for both: 150 there gives 1.5 each way.
        v.scaleY = fScaleLocked ? v.scaleX : GetParamFloat(kScaleY) / 100.0f;
        // The two halves of the point are stored under separate IDs, so each is read through its
        // own.
        v.position.x = GetParamX(kPosition);
        v.position.y = GetParamY(kPositionY);
        v.rotate = GetParamFloat(kRotate);
        v.opacity = GetParamFloat(kOpacity);
        v.positionZ = 0;
        v.tumble = GetParamFloat(kTumble);
        v.spin = GetParamFloat(kSpin);
        // There is no pivot control to unlock, so the inherited flag is set on every read.
        fPivotLocked = 1;
        // Must come after the position has been read, since it copies it.
        v.pivot = v.position;
        v.pivotZ = v.positionZ;
        return v;
    }
};

} // namespace JitterBasicFilterNS

FilterShell* InstantiateFilter() {
    // Gives null when the memory for the object cannot be had. An exception thrown by the
    // constructor still reaches the caller.
    return new (std::nothrow) JitterBasicFilterNS::JitterBasicFilter;
}

const SInt32 gPluginFilterID = 158;

ZKT_END_NAMESPACE
