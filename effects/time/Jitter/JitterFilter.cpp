/*
 * Shakes a layer's geometry, opacity and colour inserts with several jitter curves. Render gathers
 * the choices and DrawJitter does the work: it sets up the generators from the controls, reads the
 * plain values, adds each generator's output and hands the sum to a JitterRenderer, with the
 * curves drawn alone or over the picture on request. Generators run from the highest number down,
 * because a higher one can modulate a lower one. The timing fields are set at the start of
 * DrawJitter and the lock flags in ReadValues, and the methods that read controls at other times
 * depend on them.
 */
#include "JitterFilter.h"

#include "time/common/JitterNames.h"
#include "time/common/TimeCurve.h"
#include "controls/AEPresetHeaderControl.h"
#include "foundation/FloatToInt.h"
#include "image/PixWorld.h"
#include "image/PixelRuns.h"
#include "platform/HostKinds.h"
#include "shell/ShellLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

ZKT_BEGIN_NAMESPACE

namespace JitterFilterNS {

namespace {

// The host parameter ID of each control index; saved projects name the
// parameters by these.
constexpr SInt32 kHostIDs[kJitterControlCount] = {
    0,  1,  32, 86, 33, 73, 87, 3,  2,  4,  5,  6,  7,  74, 75, 76, 8,  77, 78, 79, 11, 12,
    80, 81, 82, 83, 84, 85, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49,
    50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71,
    72, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30};

// The parameters the host checks out for a render, by host ID, ended by -1.
constexpr SInt32 kCheckOutIDs[] = {73, 5,  6,  7,  74, 75, 76, 8,  78, 79, 11, 83,
                                   36, 38, 39, 41, 45, 49, 51, 52, 54, 56, 58, 62,
                                   64, 65, 67, 69, 71, 15, 17, 21, 23, 27, 29, -1};

constexpr SInt32 kOutFlags = 6; // wide time input, output that varies without a change
constexpr SInt16 kNameStringID = 110;
constexpr SInt16 kHeaderPicture = 5111;
constexpr VKFKeyframeDest kToKeyFrame = 1;

// Dictionary entries of the engine's default dictionary.
constexpr SInt32 kOpacityEntry = 3, kPositionX = 4, kPositionY = 5, kRotation = 6, kTumble = 7,
                 kSpin = 8, kPivotX = 9, kPivotY = 10, kPivotZ = 18, kPositionZ = 20,
                 kShutterAngle = 283;
// Entries no dictionary holds: the colours start black.
constexpr SInt32 kInsert1Colour = 0xab, kLaterInsertColour = 0xaa;

// Destination codes of the jitter effect alone.
enum : UInt8 { kJitterToMotion = 7, kJitterToXYWobble = 8, kJitterToAngularMotion = 12 };

const char* const kSmoothness = "Rough|Medium|Smooth|Smoothest";
// The 32 destinations the menus share; the "Insert 2 Blue" text is an argument because the third
// menu spells it differently. An item's place, counted from zero, is its destination code, so
// items can't be reordered: "Motion" is 7, as in the enum above.
#define ZKT_JITTER_DESTINATIONS(insert2Blue)                                                       \
    "Off|Scale|Scale X|Scale Y|Position X|Position Y|Position Z|Motion|XY Wobble|Tumble|Spin|"     \
    "Rotation|Angular Motion|Pivot X|Pivot Y|Pivot Z|Opacity|Insert 1 Slider 1|Insert 1 Slider "   \
    "2|Insert 1 Red|Insert 1 Green|Insert 1 Blue|Insert 2 Slider 1|Insert 2 Slider 2|Insert 2 "    \
    "Red|Insert 2 Green|" insert2Blue "|Insert 3 Slider 1|Insert 3 Slider 2|Insert 3 Red|Insert "  \
    "3 Green|Insert 3 Blue"
// The second menu adds two items for jitter 1, and the third adds four for jitters 1 and 2. A
// jitter can therefore drive only those with lower numbers, which the downward evaluation loops
// rely on.
const char* const kDestinations[kJitterCount] = {
    ZKT_JITTER_DESTINATIONS("Insert 2 Blue"),
    ZKT_JITTER_DESTINATIONS("Insert 2 Blue") "|Jitter 1 Scale|Jitter 1 Add",
    ZKT_JITTER_DESTINATIONS("Insert 2 Blue\t\t") "|Jitter 1 Scale|Jitter 1 Add|Jitter 2 "
                                                 "Scale|Jitter 2 Add"};
#undef ZKT_JITTER_DESTINATIONS
// Has to match the number of items in each menu above: 32 shared ones, then 2 and 4 more.
constexpr SInt16 kDestinationCounts[kJitterCount] = {32, 34, 36};
// The order is shared with the table in InsertChoiceToOperation and with the names in
// SuperviseEffectInsert; a new item needs an entry in all three.
const char* const kInsertEffects =
    "Off|Bright-Contrast|Hue-Sat|Black & White|Black & Color|Color & White|Colorize|Blur|Choke|"
    "Radial Wipe|Key Out Dark|Key Out Light|Key Out Color|Key In Color";

// A control name with a group's number in it.
class Numbered {
public:
    explicit Numbered(int number) : fNumber(number) {}
    // The text sits in this object's own buffer, so the next call overwrites it and the pointer
    // ends with the object.
    const char* operator()(const char* format) {
        std::snprintf(fName, sizeof fName, format, fNumber);
        return fName;
    }

private:
    int fNumber;
    char fName[64];
};

// The index of a jitter's first control, its shape popup; the group's other controls are found by
// adding a row to it. The jitter is counted from zero, although the names on screen start at 1.
SInt32 ShapeIndex(long jitter) {
    return kCtlShapeJitter1 + kJitterBlockSize * SInt32(jitter);
}

// The frame of a host time, truncated toward zero.
SInt32 FrameOf(double time, double step) {
    // A time of 250 with a step of 100 is frame 2, and -250 is frame -2.
    return TruncToSInt32(float(time) / float(step));
}

} // namespace

// The generator's operations.

float JitterGenerator::DestinationFactor(unsigned char code) {
    // Turns an amount typed as a percentage into the destination's own unit. An amount of 10 on
    // Scale becomes 0.1, 100 on Rotation becomes 360, and 100 on a red, green or blue becomes 255.
    // A code that is not in the table keeps its amount unchanged.
    struct Entry {
        UInt8 code;
        float factor;
    };
    static const Entry kFactors[36] = {
        {0, 1.0f},   {1, 0.01f},  {2, 0.01f},  {3, 0.01f},  {4, 0.01f},  {5, 0.01f},
        {6, 0.02f},  {7, 0.1f},   {8, 0.1f},   {9, 3.6f},   {10, 3.6f},  {11, 3.6f},
        {12, 3.0f},  {13, 0.01f}, {14, 0.01f}, {15, 0.01f}, {16, 1.0f},  {17, 2.56f},
        {18, 2.56f}, {19, 2.55f}, {20, 2.55f}, {21, 2.55f}, {22, 2.56f}, {23, 2.56f},
        {24, 2.55f}, {25, 2.55f}, {26, 2.55f}, {27, 2.56f}, {28, 2.56f}, {29, 2.55f},
        {30, 2.55f}, {31, 2.55f}, {32, 0.01f}, {33, 0.01f}, {34, 0.01f}, {35, 0.01f}};
    for (const Entry& e : kFactors)
        if (e.code == code)
            return e.factor;
    return 1.0f;
}

// The value at any moment, including between frames, which PrepareMotionBlur needs for its
// samples. The result is also stored, because ApplyToValues is given no value and works from the
// generator's state.
float JitterGenerator::ValueAtTime(float seconds, float framesPerSecond) {
    float value;
    if (fSettings.useNoise) {
        // Noise has one value per whole frame, so the two neighbours are blended. At 0.5 seconds
        // and 25 frames per second, f is 12.5, n is 12 and w is 0.5, which takes half of frame 12
        // and half of frame 13, each shifted by the offset.
        const float f = seconds * framesPerSecond;
        const long n = TruncToSInt32(f);
        const float a = fNoise.Value(n - fSettings.frameOffset) * fSettings.master;
        const float b = fNoise.Value(n + 1 - fSettings.frameOffset) * fSettings.master;
        const float w = f - float(n);
        value = (1 - w) * a + w * b;
    } else {
        // The oscillator runs on continuous time, so it takes the offset in seconds and needs no
        // blending.
        value = fOscillator.Value(seconds - fSettings.timeOffset) * fSettings.master;
    }
    // Applied after the master amount, so the scale and offset act on the finished curve value.
    value = value * fScale + fOffset;
    fValue = value;
    return value;
}

// Adds this generator's output to the values. It can be called for one generator after another on
// the same values, as offsets add up and scales multiply. The motion is read only when useMotion
// is set, so it may be out of date otherwise.
void JitterGenerator::ApplyToValues(JitterValues& v, const JitterMotion& motion,
                                    bool useMotion) const {
    auto d = [this](UInt8 code) { return GetDestinationValue(code); };
    v.position.x += d(kJitterToPositionX);
    v.position.y += d(kJitterToPositionY);
    v.positionZ += d(kJitterToPositionZ);
    // The pivot then moves by the same offsets as the position, which keeps their distance
    // unchanged, and the pivot destinations are not consulted.
    if (fFollowPosition) {
        v.pivot.x += d(kJitterToPositionX);
        v.pivot.y += d(kJitterToPositionY);
        v.pivotZ += d(kJitterToPositionZ);
    } else {
        v.pivot.x += d(kJitterToPivotX);
        v.pivot.y += d(kJitterToPivotY);
        v.pivotZ += d(kJitterToPivotZ);
    }
    // Scale and Scale X compound: 0.1 from each gives 1.1 times 1.1, or 1.21, on the X side.
    v.scaleX *= 1 + d(kJitterToScale);
    v.scaleY *= 1 + d(kJitterToScale);
    v.scaleX *= 1 + d(kJitterToScaleX);
    v.scaleY *= 1 + d(kJitterToScaleY);
    v.rotate += d(kJitterToRotation);
    v.tumble += d(kJitterToTumble);
    v.spin += d(kJitterToSpin);
    if (!useMotion)
        return;
    const float m = d(kJitterToMotion);
    v.position.x += m * motion.x;
    v.position.y += m * motion.y;
    v.positionZ += m * motion.z;
    // Across the direction of motion.
    const float w = d(kJitterToXYWobble);
    // The pair (y, -x) is at right angles to (x, y): a motion of (3, 4) pushes along (4, -3).
    v.position.x += w * motion.y;
    v.position.y -= w * motion.x;
    const float a = d(kJitterToAngularMotion);
    v.tumble += a * motion.tumble;
    v.spin += a * motion.spin;
    v.rotate += a * motion.rotate;
}

void JitterGenerator::AddToColor(EnginePixel& colour, unsigned char red, unsigned char green,
                                 unsigned char blue) const {
    AddColorOffset(colour, GetDestinationValue(red), GetDestinationValue(green),
                   GetDestinationValue(blue));
}

// Tells DrawJitter whether the motion has to be worked out at all. A zero master, a disabled
// jitter or a zero amount can't bring the motion in, so these count as no use.
bool JitterGenerator::UsesMotion() const {
    if (fSettings.master == 0 || !fSettings.enabled)
        return false;
    for (long k = 0; k < fDestinationCount; ++k) {
        const UInt8 code = fDestinations[k].code;
        if (fDestinations[k].amount != 0 && (code == kJitterToMotion || code == kJitterToXYWobble ||
                                             code == kJitterToAngularMotion))
            return true;
    }
    return false;
}

void JitterMotion::SetDifference(const JitterMotion& a, const JitterMotion& b) {
    x = a.x - b.x;
    y = a.y - b.y;
    z = a.z - b.z;
    tumble = a.tumble - b.tumble;
    spin = a.spin - b.spin;
    rotate = a.rotate - b.rotate;
}

float JitterFilterOwner::GetTimeRatio() {
    return fFilter->GetTimeScale();
}

// The generators get this owner in Setup, so they can ask for a jitter's settings at another frame
// without knowing the filter. The last argument is not used.
void JitterFilterOwner::GetJitterAtFrame(long jitter, long frame, JitterSettings& settings,
                                         JitterDestination* destinations, long) {
    fFilter->GetJitterAtFrame(jitter, settings, destinations, frame);
}

// Turns the menu choice into 0 for no curves or the mode plus one. DrawJitter reads 1 as the
// curves alone on black, 2 as curves over the picture made opaque, and higher values as curves
// over the picture with its alpha kept.
UInt8 CurveViewMode(long choice, RenderQuality quality) {
    UInt8 mode = 0;
    return GetCurveMode(choice, quality, &mode) ? UInt8(mode + 1) : 0;
}

// Choice 7, "Blur", gives mode 9. "Bright-Contrast" is mode 0 and still enabled, so the mode alone
// can't tell whether an insert is on. Choice 0 and anything past 13 come back as off with mode 0.
void InsertChoiceToOperation(unsigned char choice, UInt8* mode, UInt8* enabled) {
    static const UInt8 kModes[] = {0, 0, 2, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15};
    const bool known = choice > 0 && choice < sizeof kModes;
    *enabled = known ? 1 : 0;
    *mode = known ? kModes[choice] : 0;
}

// Fewer samples for a short movement: 16 samples over a distance of 10 with a threshold of 50 give
// 3.2, cut to 3. The count does not go below 2.
long AdaptiveSampleCount(long samples, float distance, float threshold, bool& adaptive) {
    // At or beyond the threshold the full count is used and the caller is told that nothing was
    // adapted. A threshold of zero ends here too for any distance from zero up, so the division
    // below is not reached.
    if (distance >= threshold) {
        adaptive = false;
        return samples;
    }
    const long n = std::max(2L, long(TruncToSInt32(float(samples) * distance / threshold)));
    // The minimum of 2 can bring the count back to the full one, as with 2 samples, and then
    // nothing was adapted either.
    if (n == samples)
        adaptive = false;
    return n;
}

// The effect class.

JitterFilter::JitterFilter()
    : SuiteEffect(kStrJitter, kHostIDs, kJitterControlCount, kNameStringID) {}

JitterFilter::JitterFilter(const char* name, SInt32 controlCount, SInt16 nameStringID)
    : SuiteEffect(name, nullptr, controlCount, nameStringID) {}

SInt32 JitterFilter::GetMyOutFlags() const {
    return kOutFlags;
}

const SInt32* JitterFilter::GetCheckOutControls() const {
    return kCheckOutIDs;
}

// Creates the controls at fixed indices. A group's controls stand between its start and its end,
// and kHostIDs is read by the same indices, so adding or moving one shifts the identifiers of
// those after it.
void JitterFilter::InitParamObjects() {
    auto slider = [this](SInt32 index, const char* name, float validMin, float validMax,
                         float sliderMin, float sliderMax, float def, UInt16 precision) {
        SetControl(index, new AECustomFixSliderControl(index, name, validMin, validMax, sliderMin,
                                                       sliderMax, def, precision, nullptr, nullptr,
                                                       0, false));
    };
    auto popup = [this](SInt32 index, const char* name, const char* items, SInt16 count,
                        SInt32 def) {
        SetControl(index, new AEPopupControl(index, kToKeyFrame, name, items, count, def, -1));
    };
    auto checkbox = [this](SInt32 index, const char* name, const char* label, UInt8 def) {
        SetControl(index, new AECheckboxControl(index, kToKeyFrame, name, label, def, -1));
    };
    auto groupStart = [this](SInt32 index, const char* name) {
        SetControl(index, new AEGroupStartControl(index, name));
    };
    auto groupEnd = [this](SInt32 index) { SetControl(index, new AEGroupEndControl(index)); };
    // For values described in the engine's dictionary, named by entry. The default precision is
    // shared by later controls, so it goes back to 1 after each slider.
    auto dictionarySlider = [this](SInt32 index, const char* name, SInt32 entry, UInt16 precision) {
        AEControl::SetDefaultPrecision(precision);
        SetControl(index, new AEFixSliderControl(index, name, entry, 0, nullptr, nullptr, 0));
        AEControl::SetDefaultPrecision(1);
    };
    auto angle = [this](SInt32 index, const char* name, SInt32 entry) {
        SetControl(index, new AEAngleControl(index, name, entry, nullptr, 0));
    };
    auto point = [this](SInt32 index, const char* name, SInt32 x, SInt32 y) {
        SetControl(index,
                   new AEPointControl(index, kToKeyFrame, name, x, y, 1, nullptr, nullptr, 0));
    };

    AEControl::SetDefaultParamFlags(0);
    AEControl::SetDefaultPrecision(1);
    SetControl(0, new AEInputLayerControl);
    SetControl(1, new AEPresetHeaderControl(1, kStrJitter, kHeaderPicture, 0, 0));
    AEControl::CollapseControls(true);
    popup(kCtlCurveView, "Curve View", kJitterCurveViewMenu, 7, 4);
    groupStart(3, "Curves");
    popup(kCtlTimeView, "Time View", kJitterTimeViewMenu, 5, 1);
    slider(kCtlScrollCurves, "Scroll Curves", 0, 60, 0, 60, 0, 0);
    groupEnd(6);

    // Geometry.
    SetControl(kCtlSource, new AELayerControl(kCtlSource, "Source", -1, false));
    groupStart(8, "Geometry");
    checkbox(kCtlLockToScaleX, "Lock to Scale X", "Keep Proportional to Scale X", 1);
    slider(kCtlScaleX, "Scale X", 0, 30000, 0, ValuesLimitedToSliderRange() ? 600.0f : 300.0f, 100,
           1);
    // Scale Y is given both the Scale X control and the lock checkbox, so the two have to be
    // created before it.
    auto* lock = dynamic_cast<AECheckboxControl*>(GetControl(kCtlLockToScaleX));
    SetControl(kCtlScaleY,
               new AECustomFixSliderControl(kCtlScaleY, "Scale Y", 0, 30000, 0,
                                            ValuesLimitedToSliderRange() ? 600.0f : 300.0f, 100, 1,
                                            GetControl(kCtlScaleX), lock, 0, false));
    point(kCtlPositionXY, "Position XY", kPositionX, kPositionY);
    dictionarySlider(kCtlPositionZ, "Position Z", kPositionZ, 2);
    angle(kCtlTumble, "Tumble", kTumble);
    angle(kCtlSpin, "Spin", kSpin);
    angle(kCtlRotate, "Rotate", kRotation);
    checkbox(kCtlLockPivot, "Lock Pivot to Center", "Lock to Center", 1);
    point(kCtlPivotXY, "Pivot XY", kPivotX, kPivotY);
    dictionarySlider(kCtlPivotZ, "Pivot Z", kPivotZ, 2);
    dictionarySlider(kCtlOpacity, "Opacity", kOpacityEntry, 1);
    groupEnd(21);

    // Motion blur.
    groupStart(22, "Motion Blur");
    checkbox(kCtlMotionBlurOn, "Motion Blur On", "On", 0);
    popup(kCtlMotionBlurSmoothness, "Motion Blur", kSmoothness, 4, 1);
    dictionarySlider(kCtlShutterAngle, "Shutter Angle", kShutterAngle, 1);
    checkbox(kCtlAdaptiveMotionBlur, "Adaptive Motion Blur", "On", 1);
    groupEnd(27);

    // The jitters; a group's names end in its number.
    for (SInt32 n = 0; n < kJitterCount; ++n) {
        const SInt32 b = ShapeIndex(n);
        Numbered named(n + 1);
        popup(b, named("Shape Jitter %d"), kJitterShapeMenu, 46, 1);
        groupStart(b + 1, named("Jitter %d"));
        slider(b + kJitterMasterRow, named("Master Jitter %d"), -30000, 30000, -300, 300, 100, 1);
        slider(b + kJitterTimingRow, named("Timing Jitter %d"), -30000, 30000, 0, 10, 1, 2);
        slider(b + kJitterSeedRow, named("Random Seed Jitter %d"), 0, 32000, 0, 500, 0, 0);
        slider(b + kJitterOffsetRow, named("Frame Offset Jitter %d"), -32000, 32000, -100, 100, 0,
               1);
        // Destinations and amounts take turns: for k of 1 the destination is two rows below the
        // first and its amount follows directly.
        for (int k = 0; k < 3; ++k) {
            const SInt32 row = b + kJitterDestination1Row + 2 * k;
            char label[64];
            std::snprintf(label, sizeof label, "Destination %d Jitter %d", k + 1, int(n + 1));
            popup(row, label, kDestinations[n], kDestinationCounts[n], 1);
            std::snprintf(label, sizeof label, "Amount %d Jitter %d", k + 1, int(n + 1));
            // The first two amounts start at 10 and the third at 0, so choosing a third
            // destination has no effect until its amount is raised.
            slider(row + 1, label, -30000, 30000, -300, 300, k < 2 ? 10.0f : 0.0f, 1);
        }
        // Twelve controls come before it: the shape, the group start, four sliders and three pairs
        // of destination and amount.
        groupEnd(b + 12);
    }

    // The effect inserts.
    for (SInt32 n = 0; n < 3; ++n) {
        const SInt32 b = kCtlEffectInsert1 + kInsertBlockSize * n;
        Numbered named(n + 1);
        popup(b, named("Effect Insert %d"), kInsertEffects, 14, 1);
        groupStart(b + 1, named("Insert %d"));
        slider(b + kInsertAmountRow, named("Amount Insert %d"), -1000, 1000, -300, 300, 0, 1);
        slider(b + kInsertParameterRow, named("Parameter Insert %d"), -1000, 1000, -300, 300, 0, 1);
        SetControl(b + kInsertColourRow,
                   new AEColorControl(b + kInsertColourRow, kToKeyFrame, named("Color Insert %d"),
                                      n == 0 ? kInsert1Colour : kLaterInsertColour));
        // The popup, the group start, the amount, the parameter and the colour take rows 0 to 4.
        groupEnd(b + 5);
    }
}

// The value operations.

void JitterFilter::GetJitterSetup(long jitter, JitterSettings& settings,
                                  JitterDestination* targets) {
    // Reads the part of a jitter that does not depend on the frame: its shape and its
    // destinations. GetJitterAtFrame has to come after it, since it scales each amount by the code
    // stored here. For a disabled jitter the targets are left untouched.
    const SInt32 b = ShapeIndex(jitter);
    DecodeJitterShape(GetPopupSelection(b), &settings);
    if (!settings.enabled)
        return;
    for (int k = 0; k < 3; ++k)
        targets[k].code = UInt8(GetPopupSelection(b + kJitterDestination1Row + 2 * k));
}

// Reads the sliders as they stand at the given frame, so they may be animated. fTimeStretch and
// fFramesPerSecond must be set before, which DrawJitter does ahead of its first call. A disabled
// jitter is left as it is.
void JitterFilter::GetJitterAtFrame(long jitter, JitterSettings& settings,
                                    JitterDestination* targets, long frame) {
    if (!settings.enabled)
        return;
    const SInt32 b = ShapeIndex(jitter);
    const SInt32 f = SInt32(frame);
    // A master of 100 leaves the curve at its own size.
    settings.master = GetControlAtFrame(b + kJitterMasterRow, f) / 100.0f;
    settings.timing = GetControlAtFrame(b + kJitterTimingRow, f);
    // The slider stops at 32000, which fits the 16 bits of the seed.
    settings.seed = SInt16(TruncToSInt32(GetControlAtFrame(b + kJitterSeedRow, f)));
    settings.frameOffset = TruncToSInt32(GetControlAtFrame(b + kJitterOffsetRow, f) * fTimeStretch);
    // The same shift in seconds: 10 frames at 25 per second are 0.4. Noise uses the frame count
    // and the oscillator uses the seconds, so both have to be kept in step.
    settings.timeOffset = float(settings.frameOffset) / fFramesPerSecond;
    settings.cycleWidth = 0.5f;
    for (int k = 0; k < 3; ++k)
        targets[k].amount = GetControlAtFrame(b + kJitterDestination1Row + 2 * k + 1, f) *
                            JitterGenerator::DestinationFactor(targets[k].code);
}

void JitterFilter::PointAtTime(SInt32 index, float seconds, Vector2& point) {
    // Reset first, so a control that is missing or of another kind leaves a default point and not
    // an old one.
    point = Vector2();
    if (auto* control = dynamic_cast<AEPointControl*>(GetControl(index)))
        control->GetFractionAtTime(CorrectTimeForFCPFieldBug(seconds), point.x, point.y);
}

// The plain control values without any jitter, so the motion found from them is the layer's own
// animation.
void JitterFilter::GetMotionValuesAtTime(JitterMotion& out, float seconds) {
    Vector2 position;
    PointAtTime(kCtlPositionXY, seconds, position);
    out.x = position.x;
    out.y = position.y;
    out.z = GetControlAtTime(kCtlPositionZ, seconds);
    out.tumble = GetControlAtTime(kCtlTumble, seconds);
    out.spin = GetControlAtTime(kCtlSpin, seconds);
    out.rotate = GetControlAtTime(kCtlRotate, seconds);
}

// The counterpart of ReadValues for a time other than the current one, used for motion blur. It
// relies on the lock flags ReadValues stored, so that must have run first. Only the geometry is
// filled in; opacity and inserts stay as the caller had them.
void JitterFilter::GetValuesAtTime(JitterValues& v, float seconds) {
    PointAtTime(kCtlPositionXY, seconds, v.position);
    v.scaleX = GetControlAtTime(kCtlScaleX, seconds) / 100.0f;
    v.scaleY = fScaleLocked ? v.scaleX : GetControlAtTime(kCtlScaleY, seconds) / 100.0f;
    v.rotate = GetControlAtTime(kCtlRotate, seconds);
    v.tumble = GetControlAtTime(kCtlTumble, seconds);
    v.spin = GetControlAtTime(kCtlSpin, seconds);
    v.positionZ = GetControlAtTime(kCtlPositionZ, seconds);
    if (fPivotLocked) {
        // The pivot is a copy, so the position has to be read before it.
        v.pivot = v.position;
        v.pivotZ = v.positionZ;
    } else {
        PointAtTime(kCtlPivotXY, seconds, v.pivot);
        v.pivotZ = GetControlAtTime(kCtlPivotZ, seconds);
    }
}

// The render driver.

float JitterFilter::Seconds(double hostTime) const {
    // Host time divided by the host's units per second. In the halved case below, 2 seconds become
    // 1; DrawCurveView applies the same rule, and the two must agree for the curves to match the
    // picture.
    float seconds = float(hostTime) / float(HostTimeScale());
    if (xIsRunningAVX && GetLocalTimeStep() == 100)
        seconds /= 2;
    return seconds;
}

SInt32 JitterFilter::Render(PixWorld& source, PixWorld& destination) {
    // Fields not set here, such as the source control and followPosition, keep the defaults of
    // JitterDriverInputs.
    JitterDriverInputs in;
    in.curveChoice = GetPopupSelection(kCtlCurveView);
    in.timeView = UInt8(GetPopupSelection(kCtlTimeView));
    in.scroll = RoundFloatToLong(effectframe::FloatValue(*this, kCtlScrollCurves));
    in.motionBlur = IsChecked(kCtlMotionBlurOn);
    in.smoothness = GetPopupSelection(kCtlMotionBlurSmoothness);
    in.adaptive = IsChecked(kCtlAdaptiveMotionBlur);
    in.shutterAngle = effectframe::FloatValue(*this, kCtlShutterAngle);
    SInt32 status = 0;
    // The lambda stores its result in status, which stays 0 if the call ends before the
    // assignment.
    effectframe::WithEngineStatus(*this, [&] { status = DrawJitter(source, destination, in); });
    return status;
}

// Reads the controls at the current time, before any jitter is added. It also stores the two lock
// flags, which GetValuesAtTime uses later for the blur samples.
JitterValues JitterFilter::ReadValues() {
    JitterValues v;
    v.scaleX = effectframe::FloatValue(*this, kCtlScaleX) / 100.0f;
    fScaleLocked = IsChecked(kCtlLockToScaleX);
    v.scaleY = fScaleLocked ? v.scaleX : effectframe::FloatValue(*this, kCtlScaleY) / 100.0f;
    if (auto* p = dynamic_cast<AEPointControl*>(GetControl(kCtlPositionXY))) {
        v.position.y = p->GetFloatY();
        v.position.x = p->GetFloatX();
    }
    v.rotate = effectframe::FloatValue(*this, kCtlRotate);
    v.opacity = effectframe::FloatValue(*this, kCtlOpacity);
    for (SInt32 n = 0; n < 3; ++n) {
        const SInt32 b = kCtlEffectInsert1 + kInsertBlockSize * n;
        TrailInsert& insert = v.inserts[n];
        UInt8 mode = 0, enabled = 0;
        InsertChoiceToOperation(UInt8(GetPopupSelection(b)), &mode, &enabled);
        insert.effect = mode;
        // The status is set from the enabled flag and not from the mode, because mode 0 is also a
        // working effect.
        insert.status = enabled ? kInsertStatusSingle : kInsertStatusOff;
        insert.amount = effectframe::FloatValue(*this, b + kInsertAmountRow);
        insert.parameter = effectframe::FloatValue(*this, b + kInsertParameterRow);
        insert.color = effectframe::Colour(*this, b + kInsertColourRow);
    }
    v.positionZ = effectframe::FloatValue(*this, kCtlPositionZ);
    v.tumble = effectframe::FloatValue(*this, kCtlTumble);
    v.spin = effectframe::FloatValue(*this, kCtlSpin);
    fPivotLocked = IsChecked(kCtlLockPivot);
    // A locked pivot copies the position, both of whose parts have been read by now. Later jitter
    // on the position does not carry over through this copy; ApplyToValues handles that
    // separately.
    if (fPivotLocked) {
        v.pivot = v.position;
        v.pivotZ = v.positionZ;
    } else {
        if (auto* p = dynamic_cast<AEPointControl*>(GetControl(kCtlPivotXY))) {
            v.pivot.y = p->GetFloatY();
            v.pivot.x = p->GetFloatX();
        }
        v.pivotZ = effectframe::FloatValue(*this, kCtlPivotZ);
    }
    return v;
}

// Draws one frame: timing, generators, curve mode, values, jitter, blur, then the picture. Returns
// 0 when done or the host's error status. The generators are set up before the curve mode is
// looked at, because the curve view needs them too.
SInt32 JitterFilter::DrawJitter(PixWorld& source, PixWorld& destination,
                                const JitterDriverInputs& in) {
    const double tick = GetTickCount(), step = GetTimeStep();
    fTime = Seconds(tick);
    const SInt32 frame = FrameOf(tick, step);
    // Host steps per frame step, used to stretch the frame offsets. It and the frame rate have to
    // be known before GetJitterAtFrame is called below.
    fTimeStretch = xIsRunningAVX ? 2.0f : float(GetLocalTimeStep()) / float(step);
    fFramesPerSecond = float(HostTimeScale()) / float(step);

    JitterSettings settings;
    JitterTargets targets;
    const long jitters = std::min<long>(GetNumberOfJitters(), kJitterCount);
    for (long i = 0; i < jitters; ++i) {
        GetJitterSetup(i, settings, targets);
        GetJitterAtFrame(i, settings, targets, frame);
        fMakers[i].Setup(settings, targets, 3, &fOwner, i, in.followPosition);
    }

    fCurveMode = CurveViewMode(in.curveChoice, GetQuality());
    const UInt8 timeView = in.timeView;
    const long scroll = in.scroll;
    // With the curves alone no picture is wanted, so the layer's values and its source are not
    // read.
    if (fCurveMode == 1) {
        destination.Fill(EnginePixel::Black);
        DrawCurveView(destination, timeView, scroll);
        return 0;
    }

    JitterValues values = ReadValues();
    // Modulation is written into other generators, so it has to be cleared in all of them before
    // the first one is evaluated.
    for (JitterGenerator& maker : fMakers)
        maker.ResetModulation();
    // From the last to the first, so a jitter is evaluated only after the ones that may scale it
    // or add to it. Upward, jitter 1 would miss what jitters 2 and 3 do to it in this frame.
    for (long j = kJitterCount - 1; j >= 0; --j) {
        if (!fMakers[j].IsEnabled())
            continue;
        fMakers[j].Evaluate(frame, fTime);
        fMakers[j].ModulateJitters(fMakers);
    }
    // The motion is worked out only when a jitter asks for it. Otherwise fMotion may hold an
    // earlier result, and the cleared flag keeps ApplyToValues from using it.
    fUsesMotion = 0;
    for (const JitterGenerator& maker : fMakers)
        if (maker.UsesMotion())
            fUsesMotion = 1;
    if (fUsesMotion)
        ComputeMotion(fTime);
    for (const JitterGenerator& maker : fMakers) {
        maker.ApplyToValues(values, fMotion, fUsesMotion);
        auto d = [&maker](UInt8 code) { return maker.GetDestinationValue(code); };
        values.opacity += d(kJitterToOpacity);
        for (int n = 0; n < 3; ++n) {
            // An insert has five destinations in a row: amount, parameter, red, green and blue. In
            // the menu insert 1 starts at 17, insert 2 at 22 and insert 3 at 27.
            const UInt8 first = UInt8(kJitterToInsert1Slider1 + 5 * n);
            TrailInsert& insert = values.inserts[n];
            insert.amount += d(first);
            insert.parameter += d(UInt8(first + 1));
        }
        for (int n = 0; n < 3; ++n) {
            const UInt8 red = UInt8(kJitterToInsert1Slider1 + 5 * n + 2);
            maker.AddToColor(values.inserts[n].color, red, UInt8(red + 1), UInt8(red + 2));
        }
    }

    JitterRenderer renderer(GetHost(), values);
    if (in.motionBlur) {
        // A choice past "Smoothest" (a corrupt project) draws as it.
        const long level = std::min(std::max(in.smoothness, 0L), 3L) + 1;
        // This evaluates the generators again at other times and overwrites their values, so the
        // frame's own values had to be complete and with the renderer before it.
        PrepareMotionBlur(source, destination, renderer, level, in.adaptive, in.shutterAngle);
    }

    // May be pointed at the layer's pixels below, so the layer object has to last until the
    // drawing is over.
    const PixWorld* copySource = &source;
    std::unique_ptr<ShellLayer> layer(
        new ShellLayer(this, in.sourceControl, SInt16(source.Height()), SInt16(source.Width())));
    // Lets a caller choose an error check ahead of the source's own tests; without it, an error is
    // looked for only when a layer was chosen.
    if (in.statusBeforeSource)
        if (const SInt32 error = GetErrorStatus())
            return error;
    // A layer shown outside its clip draws nothing; no layer draws the input.
    if (layer->IsCheckedOut() || layer->AnsweredWithoutPixels()) {
        // Returns success with the destination untouched.
        if (!layer->IsInitialized())
            return 0;
        if (const SInt32 error = GetErrorStatus())
            return error;
        copySource = &layer->GetPixWorldParam();
    }
    renderer.Draw(*copySource, destination);
    // Done before the curves are drawn, so they go onto a picture that is already opaque.
    if (fCurveMode == 2)
        destination.SetAlpha(kEngineChannelMax);
    // Mode 1 has returned above, so these are the modes that keep the picture. The curves come
    // last because they lie on top and because drawing them leaves the generators at another
    // frame.
    if (fCurveMode >= 1)
        DrawCurveView(destination, timeView, scroll);
    return 0;
}

// The change over 0.02 seconds centred on the given time, not a speed per second: a position
// moving by 1 in a second gives 0.02. Looking both ways keeps the result from leaning toward the
// past or the future.
void JitterFilter::ComputeMotion(float seconds) {
    JitterMotion before, after;
    GetMotionValuesAtTime(before, seconds - 0.01f);
    GetMotionValuesAtTime(after, seconds + 0.01f);
    fMotion.SetDifference(after, before);
}

// Gives the renderer a set of jittered positions spread over the time the shutter is open. With a
// closed shutter or no movement it returns early and the frame is drawn without blur.
void JitterFilter::PrepareMotionBlur(const PixWorld& source, const PixWorld& destination,
                                     JitterRenderer& renderer, long level, bool adaptive,
                                     float shutterAngle) {
    // Twice as many for each level: 2 at level 1 and 16 at level 4.
    long samples = 1L << level;
    if (shutterAngle == 0)
        return;
    // A shutter of 360 degrees stays open for one whole step. With a step of 1001, a scale of
    // 30000 and 180 degrees that is about 0.0167 seconds.
    const float duration =
        float(GetLocalTimeStep()) * shutterAngle / (float(HostTimeScale()) * 360.0f);
    const float end = fTime + duration;
    JitterValues endValues;
    GetValuesAtTime(endValues, end);
    const float distance = renderer.MotionDistance(source, destination, endValues);
    if (distance == 0)
        return;
    if (adaptive) {
        const float full = float(FullResPixelWidth());
        const float ratio = full > 0 ? float(PixelWidth()) / full : 1.0f;
        // The 50 pixel threshold shrinks with the render size, so a half size preview uses 25 and
        // picks about as many samples as the full size would. The ratio is held at 1, so the
        // threshold does not grow.
        samples = AdaptiveSampleCount(samples, distance, 50.0f * std::min(ratio, 1.0f), adaptive);
    }
    renderer.SetMotionBlur(samples, adaptive ? 3 : 0, level);
    for (long i = 0; i < samples; ++i) {
        // Sample 0 falls on the frame's own time and the last one a step short of the end: four
        // samples stand at 0, 1/4, 1/2 and 3/4 of the opening.
        const float t = fTime + (end - fTime) * float(i) / float(samples);
        JitterValues sample;
        GetValuesAtTime(sample, t);
        for (JitterGenerator& maker : fMakers)
            maker.ResetModulation();
        // The same downward order as in DrawJitter, but through ValueAtTime, as the samples fall
        // between whole frames.
        for (long j = kJitterCount - 1; j >= 0; --j) {
            if (!fMakers[j].IsEnabled())
                continue;
            fMakers[j].ValueAtTime(t, fFramesPerSecond);
            fMakers[j].ModulateJitters(fMakers);
        }
        // The samples share the motion found for the frame; it is not measured again for each one.
        for (const JitterGenerator& maker : fMakers)
            maker.ApplyToValues(sample, fMotion, fUsesMotion);
        renderer.SetSample(i, sample);
    }
}

// The supervision: names that say what each dependent control does now,
// "Unused" and greyed out where it does nothing.

SInt32 JitterFilter::HandleUserChangedSupervisorParameter() {
    effectframe::Supervision supervision(*this);
    const PF_ParamUtilsSuite1* suite = supervision.Suite();
    // Without the host's parameter suite no control can be changed, so the names and states stay
    // as they are.
    if (!suite)
        return 0;
    PF_ParamDef* copies = supervision.Copies();
    if (GetPopupSelection(kCtlCurveView) != 0) {
        EnableControl(kCtlTimeView, copies, suite, "Time View");
        // With the time view at its first choice the scroll slider is greyed out, though the time
        // view itself stays open to change.
        if (GetPopupSelection(kCtlTimeView) != 0)
            EnableControl(kCtlScrollCurves, copies, suite, "Scroll Curves");
        else
            DisableControl(kCtlScrollCurves, copies, suite, true);
    } else {
        DisableControl(kCtlTimeView, copies, suite, true);
        DisableControl(kCtlScrollCurves, copies, suite, true);
    }
    for (long g = 0; g < kJitterCount; ++g)
        SuperviseJitterGroup(suite, copies, g);
    if (IsChecked(kCtlMotionBlurOn)) {
        EnableControl(kCtlMotionBlurSmoothness, copies, suite, "Motion Blur Smoothness");
        EnableControl(kCtlShutterAngle, copies, suite, "Shutter Angle");
        EnableControl(kCtlAdaptiveMotionBlur, copies, suite, "Adaptive Motion Blur");
    } else {
        for (SInt32 index : {kCtlMotionBlurSmoothness, kCtlShutterAngle, kCtlAdaptiveMotionBlur})
            DisableControl(index, copies, suite, true);
    }
    for (SInt32 n = 0; n < 3; ++n) {
        const SInt32 b = kCtlEffectInsert1 + kInsertBlockSize * n;
        SuperviseEffectInsert(suite, copies, n + 1, b, b + kInsertAmountRow,
                              b + kInsertParameterRow, b + kInsertColourRow);
    }
    return supervision.Result();
}

// Updates one jitter's controls for its shape. The shape popup itself is not touched, so a jitter
// that is off can still be switched on.
void JitterFilter::SuperviseJitterGroup(const PF_ParamUtilsSuite1* suite, PF_ParamDef* copies,
                                        long group) {
    const SInt32 b = ShapeIndex(group);
    const SInt32 master = b + kJitterMasterRow, timing = b + kJitterTimingRow,
                 seed = b + kJitterSeedRow, offset = b + kJitterOffsetRow;
    // A destination's row; its amount is the control right after it, hence the + 1 below.
    auto destination = [b](int k) { return b + kJitterDestination1Row + 2 * k; };
    JitterSettings settings;
    const SInt32 shape = GetPopupSelection(b);
    DecodeJitterShape(shape, &settings);
    char name[kJitterNameSize];
    if (!settings.enabled) {
        for (SInt32 index : {timing, seed, offset, master})
            DisableControl(index, copies, suite, true);
        for (int k = 0; k < 3; ++k)
            DisableControl(destination(k), copies, suite, true);
        for (int k = 0; k < 3; ++k)
            DisableControl(destination(k) + 1, copies, suite, true);
        return;
    }
    BuildJitterMasterName(group, name);
    EnableControl(master, copies, suite, name);
    // These two shapes leave the timing, seed and offset greyed out, while the master and the
    // destinations stay in use.
    if (shape == 5 || shape == 6) {
        for (SInt32 index : {timing, seed, offset})
            DisableControl(index, copies, suite, true);
    } else {
        BuildJitterTimingName(group, name, &settings);
        EnableControl(timing, copies, suite, name);
        BuildJitterOffsetName(group, name);
        EnableControl(offset, copies, suite, name);
        // The seed counts for noise alone, so it is greyed out for the repeating shapes.
        if (settings.useNoise) {
            BuildJitterRandomSeedName(group, name);
            EnableControl(seed, copies, suite, name);
        } else {
            DisableControl(seed, copies, suite, true);
        }
    }
    for (int k = 0; k < 3; ++k) {
        BuildJitterDestinationName(group, k, name);
        EnableControl(destination(k), copies, suite, name);
    }
    for (int k = 0; k < 3; ++k) {
        // Choice 0 is "Off", where an amount would have no effect.
        if (GetPopupSelection(destination(k)) != 0) {
            BuildJitterAmountName(group, k, name);
            EnableControl(destination(k) + 1, copies, suite, name);
        } else {
            DisableControl(destination(k) + 1, copies, suite, true);
        }
    }
}

void JitterFilter::SuperviseEffectInsert(const PF_ParamUtilsSuite1* suite, PF_ParamDef* copies,
                                         long insert, SInt32 popup, SInt32 amount, SInt32 parameter,
                                         SInt32 colour) {
    struct Pieces {
        const char *amount, *parameter, *colour; // null: unused
    };
    // One row for each item of kInsertEffects, in the same order. The texts start with a space
    // because they are joined directly to the insert's number.
    static const Pieces kPieces[] = {{nullptr, nullptr, nullptr},
                                     {" Brightness", " Contrast", nullptr},
                                     {" Hue", " Saturation ", nullptr},
                                     {" Tint", nullptr, nullptr},
                                     {" Tint", nullptr, " Color"},
                                     {" Tint", nullptr, " Color"},
                                     {" Tint", nullptr, " Color"},
                                     {" Blur", " Aspect", nullptr},
                                     {" Choke", nullptr, nullptr},
                                     {" Radius", " Softness", nullptr},
                                     {" Threshold", " Softness", nullptr},
                                     {" Threshold", " Softness", nullptr},
                                     {" Similarity", " Softness", " Color"},
                                     {" Similarity", " Softness", " Color"}};
    const SInt32 choice = GetPopupSelection(popup);
    // A choice beyond the menu (a damaged project) leaves the controls alone.
    if (choice < 0 || choice >= SInt32(sizeof kPieces / sizeof kPieces[0]))
        return;
    const Pieces& p = kPieces[choice];
    const SInt32 indices[] = {amount, parameter, colour};
    const char* pieces[] = {p.amount, p.parameter, p.colour};
    for (int i = 0; i < 3; ++i) {
        if (!pieces[i]) {
            DisableControl(indices[i], copies, suite, true);
            continue;
        }
        char name[kJitterNameSize];
        // For insert 1 with choice 7 the names become "Insert 1 Blur" and "Insert 1 Aspect", and
        // the colour is greyed out. The number is written as one character, so it has to stay
        // between 0 and 9.
        std::snprintf(name, sizeof name, "Insert %c%s", char('0' + insert), pieces[i]);
        EnableControl(indices[i], copies, suite, name);
    }
}

// The curve view.

void JitterFilter::DrawCurveView(const PixWorld& destination, unsigned char timeView, long scroll) {
    static const EnginePixel kAxis(Pix32(200, 200, 200));
    static const EnginePixel kDarkGrid(Pix32(150, 150, 150));
    static const EnginePixel kLightGrid(Pix32(225, 225, 225));
    const EnginePixel colours[kJitterCount] = {EnginePixel::Red, EnginePixel::Green,
                                               EnginePixel::Blue};
    const SInt32 w = destination.Width(), h = destination.Height();
    // An empty destination has no middle row to draw the axis on.
    if (w <= 0 || h <= 0)
        return;
    FillPixels(destination.PixelPtr(h / 2, 0), kAxis, w);

    const double step = GetTimeStep(), scale = HostTimeScale();
    const bool halved = xIsRunningAVX && GetLocalTimeStep() == 100;
    const SInt32 frame = FrameOf(GetTickCount(), step);
    // The frame rate below comes from the whole duration: 250 frames over 10 seconds give 25.
    const SInt32 totalFrames = FrameOf(GetTotalTime(), step);
    float totalSeconds = float(GetTotalTime()) / float(scale);
    if (halved)
        totalSeconds /= 2;
    // Without a duration the rate is the host's own.
    const long framesPerSecond = totalFrames > 0 && totalSeconds > 0
                                     ? RoundFloatToLong(float(totalFrames) / totalSeconds)
                                     : std::max(1L, RoundFloatToLong(float(scale) / float(step)));

    const long jitters = std::min<long>(GetNumberOfJitters(), kJitterCount);
    TimeCurve curves[kJitterCount];
    PixWorld* target = const_cast<PixWorld*>(&destination);
    for (long i = 0; i < jitters; ++i)
        curves[i].Setup(timeView, 0, target, colours[i], totalFrames, framesPerSecond, frame, true,
                        false, 2.0f, scroll);
    // The first curve draws the shared background before any value is plotted, so the curves lie
    // on top of the grid.
    curves[0].DrawBorder();
    curves[0].DrawGrid(kDarkGrid, kLightGrid, kDarkGrid, kLightGrid);
    curves[0].DrawFrameMarker(frame);
    // The curves were set up with the same time view, frame and scroll, so the range of the first
    // one serves for all; the end is not plotted.
    const long first = curves[0].GetFirstFrame(), end = curves[0].GetLastFrame();
    for (long f = first; f < end; ++f) {
        // Each frame starts without modulation, or the effect of the frame before would carry over
        // into this one. The downward order matches DrawJitter, so the plotted value is the
        // modulated one.
        for (JitterGenerator& maker : fMakers)
            maker.ResetModulation();
        for (long j = jitters - 1; j >= 0; --j) {
            if (!fMakers[j].IsEnabled())
                continue;
            // The frame's time in seconds, worked out in double before the cast and halved under
            // the same condition as in Seconds.
            float t = float(double(f) * step / scale);
            if (halved)
                t /= 2;
            const float v = fMakers[j].Evaluate(f, t);
            fMakers[j].ModulateJitters(fMakers);
            curves[j].PlotValue(f, v);
        }
    }
}

} // namespace JitterFilterNS

ZKT_END_NAMESPACE
