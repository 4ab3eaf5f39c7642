// The control list of "ZKT Sparks": 59 controls in index order, with the
// process-wide start-collapsed default switched between them so that the
// groups and most sliders start closed and six controls start open.
#include "Sparks.h"
#include "controls/AEPresetHeaderControl.h"
#include "generators/common/ParticleControls.h"
#include "controls/AEStandardControls.h"

// Builds the effect's controls one by one into the slots of the index enumeration, which the
// render and the supervision code then use to read them back. Most rows go through a ParticleRows
// helper, while the input layer, preset header, producer point and start colour popup are made
// directly. The helper's collapse setting carries over from row to row, so moving a row can change
// whether it starts open. Popup item order is part of the contract with the render, which works
// from the chosen position and not from the text.
ZKT_BEGIN_NAMESPACE

namespace AESparksFilterNS {

namespace {

constexpr SInt16 kHeaderPicture = 5107;
constexpr SInt32 kBit8 = 0x100; // handed to the host as it is
constexpr VKFKeyframeDest kDestination = 1;

// FillStep takes the first item as streaks, the second as pixel streaks and whatever else as
// lines, so reordering the items changes what saved projects draw.
const char* const kSparkShapes = "Streaks|Trails|Lines";
const char* const kSpreadModes = "Fountain|Flat Fan|3D|Sine Cannon|Circular|Spiral";
const char* const kStartColorModes =
    "Source Point|Source Update|Source within System|Random Source|Random Source 2|Custom "
    "Color|Source as Gradient: Left to Right|Source as Gradient: Top to Bottom";
// The position is cast straight to ParticleColorUse in the render, so the items must keep the
// order of that enumeration.
const char* const kEndColorModes = "Source Point|Source Update|Source within System|Random "
                                   "Source|Random Source 2|Custom Color|Unused";
// SetUp casts the position straight to PGMMChannel, so a new item needs a matching channel value
// at the same place.
const char* const kLayerChannels = "Alpha|Inv Alpha|Luma|Inv Luma|Red|Green|Blue|Inv Red|Inv "
                                   "Green|Inv Blue|Premult Luma|Premult Inv Luma";
// "None" has to stay first, because the render takes a choice other than zero as solid edges.
const char* const kLayerEdgeItems = "None|Solid";

} // namespace

// Controls 0 and 1 take the default flags as the process left them; the
// start-collapsed default stays set for the next effect.
void AESparksFilter::InitParamObjects() {
    effectframe::ParticleRows rows(*this);
    SetControl(kSparksInputLayer, new AEInputLayerControl);
    SetControl(kSparksPresetHeader,
               new AEPresetHeaderControl(kSparksPresetHeader, "ZKT Sparks", kHeaderPicture, 0, 0));
    // Each false and true pair brackets the rows that start open; without the closing call the
    // rows that follow would open as well.
    rows.Collapse(false);
    rows.Popup(kSparkShape, "Spark Shape", kSparkShapes, 3, 1);
    rows.Slider(kSparkVelocity, "Spark Velocity", -10000, 10000, 0, 400, 150, 3);
    rows.Slider(kAmount, "Amount", 0, 2000, 0, 300, 35, 3);
    rows.Collapse(true);
    // The point is kept as fractions of the frame: on an output 1000 wide and 500 high, 0.6 and
    // 0.4 put the producer at 600, 200.
    SetControl(kProducerXY,
               new AECustomPointControl(kProducerXY, "Producer XY", 0.6f, 0.4f, 1, kBit8));
    // The render multiplies this by a third of the output width and flips the sign, so 2 on a 900
    // wide output becomes -600.
    rows.Slider(kProducerZ, "Producer Z", -10000, 10000, -500, 1000, 0, 3, kBit8);
    rows.CompositeOnAlpha(kCompositeOnAlpha);
    rows.Collapse(false);
    rows.Slider(kSpread, "Spread", 0, 720, 0, 360, 30, 3);
    rows.Collapse(true);
    rows.Popup(kSpreadMode, "Spread Mode", kSpreadModes, 6, 3);
    rows.Slider(kSpreadCharacter, "Spread Character", -100, 100, -100, 100, 0, 3);
    rows.Slider(kSparkSizeAdjustment, "Spark Size Adjustment", -100, 100, -100, 100, 0, 3);
    rows.Slider(kSparkLifespan, "Spark Lifespan", 0, 300, 0, 10, 4, 0);
    rows.GroupStart(kOrientationGroup, "__ Orientation __");
    rows.Angle(kTumble, "Tumble", 0);
    rows.Angle(kSpin, "Spin", 0);
    rows.Collapse(false);
    rows.Angle(kRotate, "Rotate", -45);
    rows.Collapse(true);
    rows.GroupEnd(kOrientationEnd);
    rows.GroupStart(kProductionGroup, "__ Production Area __");
    rows.Slider(kWidth, "Width", 0, 1000, 0, 100, 0, 3);
    rows.Slider(kHeight, "Height", 0, 1000, 0, 100, 0, 3);
    rows.Slider(kDepth, "Depth", 0, 1000, 0, 100, 0, 3);
    rows.Layer(kGenerateFromAlpha, "Generate from Alpha");
    rows.GroupEnd(kProductionEnd);
    rows.GroupStart(kColorGroup, "__ Color __");
    {
        auto* mode = new AEPopupControl(kStartColorMode, kDestination, "Start Color Mode",
                                        kStartColorModes, 8, 6, -1);
        // The supervise flag makes the host report a change of this popup, which the greying of
        // Start Color, End Color Mode and the midpoint controls relies on.
        mode->AddParamFlag(PF_ParamFlag_SUPERVISE);
        SetControl(kStartColorMode, mode);
    }
    rows.Colour(kStartColor, "Start Color", 234, 228, 21);
    rows.Layer(kColorReferenceLayer, "Color Reference Layer");
    rows.Slider(kStartBrightnessVariance, "Start Brightness Variance", -100, 100, -100, 100, 0, 0);
    rows.Slider(kStartOpacity, "Start Opacity", 0, 100, 0, 100, 100, 0);
    // Popup defaults count from one while choices read back count from zero: default 7 is "Unused"
    // and reads as 6.
    rows.Popup(kEndColorMode, "End Color Mode", kEndColorModes, 7, 7);
    rows.Colour(kEndColor, "End Color", 64, 86, 191);
    rows.Slider(kEndBrightnessVariance, "End Brightness Variance", -100, 100, -100, 100, 0, 0);
    rows.Slider(kEndOpacity, "End Opacity", 0, 100, 0, 100, 50, 0);
    rows.Slider(kMidpointLocation, "Midpoint Location", 0, 100, 0, 100, 50, 0);
    rows.Slider(kMidpointVariance, "Midpoint Variance", -100, 100, -100, 100, 10, 0);
    // A correction around zero, not a plain percentage: the render uses value / 100 + 1, so -100
    // gives 0, 0 leaves the sparks unchanged and 100 doubles their alpha.
    rows.Slider(kOverallOpacity, "Overall Opacity", -100, 10000, -100, 100, 0, 0);
    rows.GroupEnd(kColorEnd);
    rows.GroupStart(kReflectionGroup, "__ Reflection __");
    rows.Layer(kReflectOffLayer, "Reflect off Layer");
    rows.Popup(kLayerUseChannel, "Layer Use Channel", kLayerChannels, 12, 1);
    rows.Popup(kLayerEdges, "Layer Edges", kLayerEdgeItems, 2, 1);
    rows.Slider(kBounceFriction, "Bounce Friction", 0, 100, 0, 100, 40, 0);
    rows.GroupEnd(kReflectionEnd);
    rows.GroupStart(kForcesGroup, "__ Forces __");
    rows.Slider(kGravity, "Gravity", -10000, 10000, 0, 2000, 0, 3);
    rows.Angle(kGravityAngle, "Gravity Angle", 180);
    rows.Slider(kAirResistance, "Air Resistance", 0, 100, 0, 100, 0, 3);
    rows.Slider(kVelocityVariance, "Velocity Variance", 0, 200, 0, 100, 50, 3);
    rows.GroupEnd(kForcesEnd);
    rows.GroupStart(kOptionsGroup, "__ Options __");
    rows.Collapse(false);
    rows.Slider(kStartOnFrame, "Start on Frame", -10000, 10000, -300, 300, -30, 0);
    rows.Collapse(true);
    rows.Checkbox(kManualAnimation, "Manual Animation", "Lock to Start Frame", 0);
    rows.Slider(kTimeScale, "Time Scale", 0, 1000, 0, 200, 100, 3);
    // Reaches the generator as 1 - value / 100, so 0 becomes the factor 1 and 100 the factor 0.
    rows.Slider(kDelay, "Delay", 0, 100, 0, 100, 0, 0);
    rows.Slider(kPrecision, "Precision", 1, 100, 1, 10, 1, 3);
    rows.Checkbox(kOptimizeAlgorithm, "Optimize Algorithm", "(use best available algorithm)", 1);
    // The render cuts the seed to a whole number, so 2.1 and 2.7 give the same sparks.
    rows.Slider(kRandomSeed, "Random Seed", -3200, 3200, -3200, 3200, 0, 1);
    rows.GroupEnd(kOptionsEnd);
}

} // namespace AESparksFilterNS

ZKT_END_NAMESPACE
