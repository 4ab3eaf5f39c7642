// The control list of "ZKT Sparks": 59 controls in index order, with the
// process-wide start-collapsed default switched between them so that the
// groups and most sliders start closed and six controls start open.
#include "Sparks.h"
#include "controls/AEPresetHeaderControl.h"
#include "controls/AEStandardControls.h"

ZKT_BEGIN_NAMESPACE

namespace AESparksFilterNS {

namespace {

constexpr SInt16 kHeaderPicture = 5107;
constexpr SInt32 kBit8 = 0x100; // handed to the host as it is
constexpr VKFKeyframeDest kNoDestination = 0;
constexpr VKFKeyframeDest kDestination = 1;
constexpr SInt32 kShownDisabled = 0x20;

void Collapse(bool on) {
    const SInt32 flags = AEControl::GetDefaultParamFlags();
    AEControl::SetDefaultParamFlags(on ? flags | PF_ParamFlag_START_COLLAPSED
                                       : flags & ~PF_ParamFlag_START_COLLAPSED);
}

const char* const kSparkShapes = "Streaks|Trails|Lines";
const char* const kSpreadModes = "Fountain|Flat Fan|3D|Sine Cannon|Circular|Spiral";
const char* const kStartColorModes =
    "Source Point|Source Update|Source within System|Random Source|Random Source 2|Custom "
    "Color|Source as Gradient: Left to Right|Source as Gradient: Top to Bottom";
const char* const kEndColorModes = "Source Point|Source Update|Source within System|Random "
                                   "Source|Random Source 2|Custom Color|Unused";
const char* const kLayerChannels = "Alpha|Inv Alpha|Luma|Inv Luma|Red|Green|Blue|Inv Red|Inv "
                                   "Green|Inv Blue|Premult Luma|Premult Inv Luma";
const char* const kLayerEdgeItems = "None|Solid";

} // namespace

void AESparksFilter::Slider(SInt32 index, const char* name, float validMin, float validMax,
                            float sliderMin, float sliderMax, float def, UInt16 precision,
                            SInt32 extraFlags) {
    SetControl(index,
               new AECustomFixSliderControl(index, name, validMin, validMax, sliderMin, sliderMax,
                                            def, precision, nullptr, nullptr, extraFlags, false));
}
void AESparksFilter::Popup(SInt32 index, const char* name, const char* items, SInt16 count,
                           SInt32 def) {
    SetControl(index, new AEPopupControl(index, kDestination, name, items, count, def, -1));
}
void AESparksFilter::Layer(SInt32 index, const char* name) {
    SetControl(index, new AELayerControl(index, name, 0, false));
}
void AESparksFilter::Colour(SInt32 index, const char* name, SInt32 red, SInt32 green, SInt32 blue) {
    SetControl(index, new AECustomColorControl(index, name, red, green, blue));
}
void AESparksFilter::Angle(SInt32 index, const char* name, float def) {
    SetControl(index, new AECustomAngleControl(index, name, def, nullptr));
}
void AESparksFilter::Checkbox(SInt32 index, const char* name, const char* label, UInt8 def) {
    SetControl(index, new AECheckboxControl(index, kNoDestination, name, label, def, -1));
}
void AESparksFilter::GroupStart(SInt32 index, const char* name) {
    SetControl(index, new AEGroupStartControl(index, name));
}
void AESparksFilter::GroupEnd(SInt32 index) {
    SetControl(index, new AEGroupEndControl(index));
}

// Controls 0 and 1 take the default flags as the process left them; the
// start-collapsed default stays set for the next effect.
void AESparksFilter::InitParamObjects() {
    SetControl(kSparksInputLayer, new AEInputLayerControl);
    SetControl(kSparksPresetHeader,
               new AEPresetHeaderControl(kSparksPresetHeader, "ZKT Sparks", kHeaderPicture, 0, 0));
    Collapse(false);
    Popup(kSparkShape, "Spark Shape", kSparkShapes, 3, 1);
    Slider(kSparkVelocity, "Spark Velocity", -10000, 10000, 0, 400, 150, 3);
    Slider(kAmount, "Amount", 0, 2000, 0, 300, 35, 3);
    Collapse(true);
    SetControl(kProducerXY,
               new AECustomPointControl(kProducerXY, "Producer XY", 0.6f, 0.4f, 1, kBit8));
    Slider(kProducerZ, "Producer Z", -10000, 10000, -500, 1000, 0, 3, kBit8);
    // A generator draws on its own: the option is on and cannot be changed.
    const bool generator = IsGeneratorType();
    if (generator)
        AEControl::AddDefaultUIFlags(kShownDisabled);
    Checkbox(kCompositeOnAlpha, "Composite on Alpha", "Composite on Alpha", generator ? 1 : 0);
    if (generator)
        AEControl::ClearDefaultUIFlags(kShownDisabled);
    Collapse(false);
    Slider(kSpread, "Spread", 0, 720, 0, 360, 30, 3);
    Collapse(true);
    Popup(kSpreadMode, "Spread Mode", kSpreadModes, 6, 3);
    Slider(kSpreadCharacter, "Spread Character", -100, 100, -100, 100, 0, 3);
    Slider(kSparkSizeAdjustment, "Spark Size Adjustment", -100, 100, -100, 100, 0, 3);
    Slider(kSparkLifespan, "Spark Lifespan", 0, 300, 0, 10, 4, 0);
    GroupStart(kOrientationGroup, "__ Orientation __");
    Angle(kTumble, "Tumble", 0);
    Angle(kSpin, "Spin", 0);
    Collapse(false);
    Angle(kRotate, "Rotate", -45);
    Collapse(true);
    GroupEnd(kOrientationEnd);
    GroupStart(kProductionGroup, "__ Production Area __");
    Slider(kWidth, "Width", 0, 1000, 0, 100, 0, 3);
    Slider(kHeight, "Height", 0, 1000, 0, 100, 0, 3);
    Slider(kDepth, "Depth", 0, 1000, 0, 100, 0, 3);
    Layer(kGenerateFromAlpha, "Generate from Alpha");
    GroupEnd(kProductionEnd);
    GroupStart(kColorGroup, "__ Color __");
    {
        auto* mode = new AEPopupControl(kStartColorMode, kDestination, "Start Color Mode",
                                        kStartColorModes, 8, 6, -1);
        mode->AddParamFlag(PF_ParamFlag_SUPERVISE);
        SetControl(kStartColorMode, mode);
    }
    Colour(kStartColor, "Start Color", 234, 228, 21);
    Layer(kColorReferenceLayer, "Color Reference Layer");
    Slider(kStartBrightnessVariance, "Start Brightness Variance", -100, 100, -100, 100, 0, 0);
    Slider(kStartOpacity, "Start Opacity", 0, 100, 0, 100, 100, 0);
    Popup(kEndColorMode, "End Color Mode", kEndColorModes, 7, 7);
    Colour(kEndColor, "End Color", 64, 86, 191);
    Slider(kEndBrightnessVariance, "End Brightness Variance", -100, 100, -100, 100, 0, 0);
    Slider(kEndOpacity, "End Opacity", 0, 100, 0, 100, 50, 0);
    Slider(kMidpointLocation, "Midpoint Location", 0, 100, 0, 100, 50, 0);
    Slider(kMidpointVariance, "Midpoint Variance", -100, 100, -100, 100, 10, 0);
    Slider(kOverallOpacity, "Overall Opacity", -100, 10000, -100, 100, 0, 0);
    GroupEnd(kColorEnd);
    GroupStart(kReflectionGroup, "__ Reflection __");
    Layer(kReflectOffLayer, "Reflect off Layer");
    Popup(kLayerUseChannel, "Layer Use Channel", kLayerChannels, 12, 1);
    Popup(kLayerEdges, "Layer Edges", kLayerEdgeItems, 2, 1);
    Slider(kBounceFriction, "Bounce Friction", 0, 100, 0, 100, 40, 0);
    GroupEnd(kReflectionEnd);
    GroupStart(kForcesGroup, "__ Forces __");
    Slider(kGravity, "Gravity", -10000, 10000, 0, 2000, 0, 3);
    Angle(kGravityAngle, "Gravity Angle", 180);
    Slider(kAirResistance, "Air Resistance", 0, 100, 0, 100, 0, 3);
    Slider(kVelocityVariance, "Velocity Variance", 0, 200, 0, 100, 50, 3);
    GroupEnd(kForcesEnd);
    GroupStart(kOptionsGroup, "__ Options __");
    Collapse(false);
    Slider(kStartOnFrame, "Start on Frame", -10000, 10000, -300, 300, -30, 0);
    Collapse(true);
    Checkbox(kManualAnimation, "Manual Animation", "Lock to Start Frame", 0);
    Slider(kTimeScale, "Time Scale", 0, 1000, 0, 200, 100, 3);
    Slider(kDelay, "Delay", 0, 100, 0, 100, 0, 0);
    Slider(kPrecision, "Precision", 1, 100, 1, 10, 1, 3);
    Checkbox(kOptimizeAlgorithm, "Optimize Algorithm", "(use best available algorithm)", 1);
    Slider(kRandomSeed, "Random Seed", -3200, 3200, -3200, 3200, 0, 1);
    GroupEnd(kOptionsEnd);
}

} // namespace AESparksFilterNS

ZKT_END_NAMESPACE
