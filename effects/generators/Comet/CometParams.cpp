// The control list of "ZKT Comet": 56 controls in index order, with the
// process-wide start-collapsed default switched between them so that the
// groups and most sliders start closed and the path's controls start open.
#include "Comet.h"
#include "controls/AEPresetHeaderControl.h"
#include "generators/common/ParticleControls.h"
#include "controls/AEStandardControls.h"

// Declares the controls a user sees, giving each a slot, a label and, where it has them, limits
// and a default. The rows helper shares one collapsed setting among the controls it makes, so the
// place of the Collapse calls decides which start open. CometRender reads the same slots back by
// index and relies on the menu orders and units set here, so a change on one side needs its match
// on the other.
ZKT_BEGIN_NAMESPACE

namespace AECometFilterNS {

namespace {

constexpr SInt16 kHeaderPicture = 5104;
constexpr PointRestrictionType kMayLeaveTheLayer = 1;

// The item order carries meaning: FillStep turns the choice straight into a ParticleShapeType, so
// a moved item would draw another shape. The 11 items are counted again in the Popup call below
// and in CometLocalControls.
const char* const kShapes = "Reference Boxes|Pixel Streaks|Pixel Trails|Antialiased "
                            "Lines|Blurs|Bubbles|Shaded Spheres|Wide Sparkles|Long "
                            "Sparkles|Round Noise|Pointers";
const char* const kCompositingItems =
    "Normal|Lighten|Darken|Multiply|Screen|Difference|Lighter|Darker|Scale Multiply|Scale "
    "Screen|Difference X 2|Difference X 4|Add|Subtract|Overlay|Soft Light|Hard "
    "Light|Hue|Saturation|Color|Lightness|Boost Expo 1|Boost Expo 2|Boost Eq Power +|Boost Eq "
    "Power -|Boost Bias|50 50 Mix";

} // namespace

// Controls 0 to 2 take the default flags as the process left them; the
// start-collapsed default stays set for the next effect.
void AECometFilter::InitParamObjects() {
    effectframe::ParticleRows rows(*this);
    SetControl(kCometInputLayer, new AEInputLayerControl);
    SetControl(kCometPresetHeader,
               new AEPresetHeaderControl(kCometPresetHeader, "ZKT Comet", kHeaderPicture, 0, 0));
    // The defaults are fractions of the frame: SetUp multiplies them by the output's width and
    // height, so 0.3, 0.3 lands at 576, 324 on 1920 x 1080.
    SetControl(kSourceXY,
               new AECustomPointControl(kSourceXY, "Source XY", 0.3f, 0.3f, kMayLeaveTheLayer, 0));
    rows.Collapse(false);
    // The numbers are the permitted range, the slider's own range, the default and the decimals:
    // here values to 10000 either way, a slider to 1000 either way and a default of 1000.
    rows.Slider(kSourceZ, "Source Z", -10000, 10000, -1000, 1000, 1000, 2);
    {
        // Built apart from the rows so that the supervise flag is on the control before SetControl
        // takes it; the flag makes the host report a change of this point to the effect.
        auto* destination = new AECustomPointControl(kDestinationXY, "Destination XY", 0.75f, 0.5f,
                                                     kMayLeaveTheLayer, 0);
        destination->AddParamFlag(PF_ParamFlag_SUPERVISE);
        SetControl(kDestinationXY, destination);
    }
    rows.Slider(kDestinationZ, "Destination Z", -10000, 10000, -1000, 1000, -1000, 2);
    rows.Slider(kCompletionTime, "Completion Time", 0, 100, 0, 100, 25, 2);
    rows.Slider(kParticleDensity, "Particle Density", 0, 1000, 0, 300, 80, 2);
    rows.CompositeOnAlpha(kCompositeOnAlpha);
    rows.Collapse(true);
    rows.Slider(kBlur, "Blur", 0, 200, 0, 50, 0.6f, 2);
    rows.Slider(kGravity, "Gravity", -10000, 10000, 0, 100, 0, 2);
    rows.Angle(kGravityAngle, "Gravity Angle", 180);
    rows.Slider(kAirResistance, "Air Resistance", 0, 100, 0, 100, 0, 2);
    rows.Slider(kCameraZoom, "Camera Zoom", 0, 1000, 0, 200, 50, 2);
    rows.GroupStart(kParticlesGroup, "__ Particles __");
    rows.Popup(kParticleShape, "Particle Shape", kShapes, 11, 10);
    rows.Slider(kParticleCharacter, "Particle Character", -100, 100, -100, 100, -17, 2);
    rows.Slider(kParticleLifespan, "Particle Lifespan", 0, 30000, 0, 100, 30, 0);
    rows.Popup(kCompositing, "Compositing", kCompositingItems, 27, 1);
    // SetUp turns this into a factor of value / 100 + 1, so -100 clears the alpha, 0 leaves it
    // alone and 10000 multiplies it by 101.
    rows.Slider(kOpacityBoost, "Opacity Boost", -100, 10000, 0, 100, 0, 0);
    rows.Slider(kSizeVariance, "Size Variance", -100, 10000, -100, 200, -50, 2);
    rows.Slider(kBrightnessVariance, "Brightness Variance", -100, 100, -100, 100, 0, 0);
    rows.GroupEnd(kParticlesEnd);
    rows.GroupStart(kAppearanceGroup, "__ Appearance __");
    rows.Colour(kStartColor, "Particle Start Color", 255, 255, 255);
    rows.Layer(kStartColorSource, "Start Color Source");
    rows.Slider(kStartOpacity, "Particle Start Opacity", 0, 100, 0, 100, 100, 0);
    rows.Slider(kStartSize, "Particle Start Size", 0, 1000, 0, 100, 10, 0);
    rows.Checkbox(kUseMidpoint, "Use Midpoint", "Use Midpoint", 1);
    rows.Colour(kMidpointColor, "Particle Midpoint Color", 230, 0, 0);
    rows.Layer(kMidpointColorSource, "Midpoint Color Source");
    rows.Slider(kMidpointOpacity, "Particle Midpoint Opacity", 0, 100, 0, 100, 50, 0);
    rows.Slider(kMidpointSize, "Particle Midpoint Size", 0, 1000, 0, 100, 10, 0);
    rows.Colour(kEndColor, "Particle End Color", 10, 45, 75);
    rows.Layer(kEndColorSource, "End Color Source");
    rows.Slider(kEndOpacity, "Particle End Opacity", 0, 100, 0, 100, 0, 0);
    rows.Slider(kEndSize, "Particle End Size", 0, 1000, 0, 100, 10, 0);
    rows.Slider(kMidpointLocation, "Midpoint Location", 0, 100, 0, 100, 50, 0);
    rows.Slider(kMidpointVariance, "Midpoint Variance", -100, 100, -100, 100, 10, 0);
    rows.GroupEnd(kAppearanceEnd);
    rows.GroupStart(kProductionGroup, "__ Production __");
    rows.Slider(kParticleVelocity, "Particle Velocity", -10000, 10000, 0, 100, 24, 2);
    rows.Slider(kVelocityVariance, "Particle Velocity Variance", 0, 200, 0, 100, 50, 2);
    rows.Angle(kTumble, "Tumble", 90);
    rows.Angle(kSpin, "Spin", 0);
    rows.Angle(kRotate, "Rotate", 0);
    // Spread alone starts open in this closed group; the setting goes straight back so that Delay
    // starts closed.
    rows.Collapse(false);
    rows.Slider(kSpread, "Spread", 0, 720, 0, 360, 70, 2);
    rows.Collapse(true);
    rows.Slider(kDelay, "Delay", 0, 100, 0, 100, 0, 0);
    rows.GroupEnd(kProductionEnd);
    rows.GroupStart(kOptionsGroup, "__ Options __");
    rows.Collapse(false);
    // With the default lifespan of 30 and time scale of 100, a start at -30 gives frame 0 an age
    // of 30, so the window is already full when the layer begins.
    rows.Slider(kStartOnFrame, "Start on Frame", -10000, 10000, -300, 300, -30, 0);
    rows.Collapse(true);
    rows.Slider(kTimeScale, "Time Scale", 0, 1000, 0, 200, 100, 2);
    rows.Slider(kPrecision, "Precision", 1, 100, 1, 10, 1, 2);
    rows.Checkbox(kOptimizeAlgorithm, "Optimize Algorithm", "(use best available algorithm)", 1);
    rows.Slider(kRandomSeed, "Random Seed", -3200, 3200, -3200, 3200, 0, 1);
    rows.GroupEnd(kOptionsEnd);
}

} // namespace AECometFilterNS

ZKT_END_NAMESPACE
