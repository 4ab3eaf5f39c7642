// The control list of "ZKT Comet": 56 controls in index order, with the
// process-wide start-collapsed default switched between them so that the
// groups and most sliders start closed and the path's controls start open.
#include "Comet.h"
#include "controls/AEPresetHeaderControl.h"
#include "controls/AEStandardControls.h"

ZKT_BEGIN_NAMESPACE

namespace AECometFilterNS {

namespace {

constexpr SInt16 kHeaderPicture = 5104;
constexpr VKFKeyframeDest kNoDestination = 0;
constexpr VKFKeyframeDest kDestination = 1;
constexpr SInt32 kShownDisabled = 0x20;
constexpr PointRestrictionType kMayLeaveTheLayer = 1;

void Collapse(bool on) {
    const SInt32 flags = AEControl::GetDefaultParamFlags();
    AEControl::SetDefaultParamFlags(on ? flags | PF_ParamFlag_START_COLLAPSED
                                       : flags & ~PF_ParamFlag_START_COLLAPSED);
}

const char* const kShapes = "Reference Boxes|Pixel Streaks|Pixel Trails|Antialiased "
                            "Lines|Blurs|Bubbles|Shaded Spheres|Wide Sparkles|Long "
                            "Sparkles|Round Noise|Pointers";
const char* const kCompositingItems =
    "Normal|Lighten|Darken|Multiply|Screen|Difference|Lighter|Darker|Scale Multiply|Scale "
    "Screen|Difference X 2|Difference X 4|Add|Subtract|Overlay|Soft Light|Hard "
    "Light|Hue|Saturation|Color|Lightness|Boost Expo 1|Boost Expo 2|Boost Eq Power +|Boost Eq "
    "Power -|Boost Bias|50 50 Mix";

} // namespace

void AECometFilter::Slider(SInt32 index, const char* name, float validMin, float validMax,
                           float sliderMin, float sliderMax, float def, UInt16 precision) {
    SetControl(index,
               new AECustomFixSliderControl(index, name, validMin, validMax, sliderMin, sliderMax,
                                            def, precision, nullptr, nullptr, 0, false));
}
void AECometFilter::Popup(SInt32 index, const char* name, const char* items, SInt16 count,
                          SInt32 def) {
    SetControl(index, new AEPopupControl(index, kDestination, name, items, count, def, -1));
}
void AECometFilter::Layer(SInt32 index, const char* name) {
    SetControl(index, new AELayerControl(index, name, 0, false));
}
void AECometFilter::Colour(SInt32 index, const char* name, SInt32 red, SInt32 green, SInt32 blue) {
    SetControl(index, new AECustomColorControl(index, name, red, green, blue));
}
void AECometFilter::Angle(SInt32 index, const char* name, float def) {
    SetControl(index, new AECustomAngleControl(index, name, def, nullptr));
}
void AECometFilter::Checkbox(SInt32 index, const char* name, const char* label, UInt8 def) {
    SetControl(index, new AECheckboxControl(index, kNoDestination, name, label, def, -1));
}

// Controls 0 to 2 take the default flags as the process left them; the
// start-collapsed default stays set for the next effect.
void AECometFilter::InitParamObjects() {
    SetControl(kCometInputLayer, new AEInputLayerControl);
    SetControl(kCometPresetHeader,
               new AEPresetHeaderControl(kCometPresetHeader, "ZKT Comet", kHeaderPicture, 0, 0));
    SetControl(kSourceXY,
               new AECustomPointControl(kSourceXY, "Source XY", 0.3f, 0.3f, kMayLeaveTheLayer, 0));
    Collapse(false);
    Slider(kSourceZ, "Source Z", -10000, 10000, -1000, 1000, 1000, 2);
    {
        auto* destination = new AECustomPointControl(kDestinationXY, "Destination XY", 0.75f, 0.5f,
                                                     kMayLeaveTheLayer, 0);
        destination->AddParamFlag(PF_ParamFlag_SUPERVISE);
        SetControl(kDestinationXY, destination);
    }
    Slider(kDestinationZ, "Destination Z", -10000, 10000, -1000, 1000, -1000, 2);
    Slider(kCompletionTime, "Completion Time", 0, 100, 0, 100, 25, 2);
    Slider(kParticleDensity, "Particle Density", 0, 1000, 0, 300, 80, 2);
    // A generator draws on its own: the option is on and cannot be changed.
    const bool generator = IsGeneratorType();
    if (generator)
        AEControl::AddDefaultUIFlags(kShownDisabled);
    Checkbox(kCompositeOnAlpha, "Composite on Alpha", "Composite on Alpha", generator ? 1 : 0);
    if (generator)
        AEControl::ClearDefaultUIFlags(kShownDisabled);
    Collapse(true);
    Slider(kBlur, "Blur", 0, 200, 0, 50, 0.6f, 2);
    Slider(kGravity, "Gravity", -10000, 10000, 0, 100, 0, 2);
    Angle(kGravityAngle, "Gravity Angle", 180);
    Slider(kAirResistance, "Air Resistance", 0, 100, 0, 100, 0, 2);
    Slider(kCameraZoom, "Camera Zoom", 0, 1000, 0, 200, 50, 2);
    SetControl(kParticlesGroup, new AEGroupStartControl(kParticlesGroup, "__ Particles __"));
    Popup(kParticleShape, "Particle Shape", kShapes, 11, 10);
    Slider(kParticleCharacter, "Particle Character", -100, 100, -100, 100, -17, 2);
    Slider(kParticleLifespan, "Particle Lifespan", 0, 30000, 0, 100, 30, 0);
    Popup(kCompositing, "Compositing", kCompositingItems, 27, 1);
    Slider(kOpacityBoost, "Opacity Boost", -100, 10000, 0, 100, 0, 0);
    Slider(kSizeVariance, "Size Variance", -100, 10000, -100, 200, -50, 2);
    Slider(kBrightnessVariance, "Brightness Variance", -100, 100, -100, 100, 0, 0);
    SetControl(kParticlesEnd, new AEGroupEndControl(kParticlesEnd));
    SetControl(kAppearanceGroup, new AEGroupStartControl(kAppearanceGroup, "__ Appearance __"));
    Colour(kStartColor, "Particle Start Color", 255, 255, 255);
    Layer(kStartColorSource, "Start Color Source");
    Slider(kStartOpacity, "Particle Start Opacity", 0, 100, 0, 100, 100, 0);
    Slider(kStartSize, "Particle Start Size", 0, 1000, 0, 100, 10, 0);
    Checkbox(kUseMidpoint, "Use Midpoint", "Use Midpoint", 1);
    Colour(kMidpointColor, "Particle Midpoint Color", 230, 0, 0);
    Layer(kMidpointColorSource, "Midpoint Color Source");
    Slider(kMidpointOpacity, "Particle Midpoint Opacity", 0, 100, 0, 100, 50, 0);
    Slider(kMidpointSize, "Particle Midpoint Size", 0, 1000, 0, 100, 10, 0);
    Colour(kEndColor, "Particle End Color", 10, 45, 75);
    Layer(kEndColorSource, "End Color Source");
    Slider(kEndOpacity, "Particle End Opacity", 0, 100, 0, 100, 0, 0);
    Slider(kEndSize, "Particle End Size", 0, 1000, 0, 100, 10, 0);
    Slider(kMidpointLocation, "Midpoint Location", 0, 100, 0, 100, 50, 0);
    Slider(kMidpointVariance, "Midpoint Variance", -100, 100, -100, 100, 10, 0);
    SetControl(kAppearanceEnd, new AEGroupEndControl(kAppearanceEnd));
    SetControl(kProductionGroup, new AEGroupStartControl(kProductionGroup, "__ Production __"));
    Slider(kParticleVelocity, "Particle Velocity", -10000, 10000, 0, 100, 24, 2);
    Slider(kVelocityVariance, "Particle Velocity Variance", 0, 200, 0, 100, 50, 2);
    Angle(kTumble, "Tumble", 90);
    Angle(kSpin, "Spin", 0);
    Angle(kRotate, "Rotate", 0);
    Collapse(false);
    Slider(kSpread, "Spread", 0, 720, 0, 360, 70, 2);
    Collapse(true);
    Slider(kDelay, "Delay", 0, 100, 0, 100, 0, 0);
    SetControl(kProductionEnd, new AEGroupEndControl(kProductionEnd));
    SetControl(kOptionsGroup, new AEGroupStartControl(kOptionsGroup, "__ Options __"));
    Collapse(false);
    Slider(kStartOnFrame, "Start on Frame", -10000, 10000, -300, 300, -30, 0);
    Collapse(true);
    Slider(kTimeScale, "Time Scale", 0, 1000, 0, 200, 100, 2);
    Slider(kPrecision, "Precision", 1, 100, 1, 10, 1, 2);
    Checkbox(kOptimizeAlgorithm, "Optimize Algorithm", "(use best available algorithm)", 1);
    Slider(kRandomSeed, "Random Seed", -3200, 3200, -3200, 3200, 0, 1);
    SetControl(kOptionsEnd, new AEGroupEndControl(kOptionsEnd));
}

} // namespace AECometFilterNS

ZKT_END_NAMESPACE
