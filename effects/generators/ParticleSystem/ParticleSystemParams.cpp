// The control list of "ZKT Particle System": 127 controls in index order,
// with the process-wide default flags stepped between them so that the
// groups and most sliders start closed, eight sliders start open and
// "Show Reference" cannot be animated.
#include "ParticleSystem.h"
#include "controls/AEPresetHeaderControl.h"
#include "controls/AEStandardControls.h"
#include "image/PixelApplyMode.h"

ZKT_BEGIN_NAMESPACE

namespace AEParticleSystemsFilterNS {

namespace {

// The picture number goes to the preset header made in InitTopControls and nowhere else in the
// list.
constexpr SInt16 kHeaderPicture = 5103;
// Point gives this bit to every point control. Among the sliders just Center Z and the two
// attractor Z sliders pass it, as their extraFlags.
constexpr SInt32 kBit8 = 0x100; // handed to the host as it is
constexpr VKFKeyframeDest kNoDestination = 0;

// Changes one bit of the defaults and writes the rest back as read, so that stepping the collapsed
// flag does not disturb the cannot-vary flag, or the other way round.
void ClearDefaultFlag(SInt32 bit) {
    AEControl::SetDefaultParamFlags(AEControl::GetDefaultParamFlags() & ~bit);
}
void SetDefaultFlag(SInt32 bit) {
    AEControl::SetDefaultParamFlags(AEControl::GetDefaultParamFlags() | bit);
}

// A slider made while the start-collapsed default is off shows its slider
// open.
template <class Make> void Open(Make make) {
    // The flag is turned on afterwards without looking at what it was before. Open therefore
    // belongs where the list is already in its collapsed stretch, after InitTopControls; used
    // earlier, it would switch the collapsed default on for whatever follows.
    ClearDefaultFlag(PF_ParamFlag_START_COLLAPSED);
    make();
    SetDefaultFlag(PF_ParamFlag_START_COLLAPSED);
}

// Bars part the items, and a popup's default counts them from 1, so the default 5 picks "Blurs".
// The count passed to Popup, here 11, has to follow when an item is added or removed. Adjacent
// literals join as they stand, so the space after "Round" must stay inside the quotes.
const char* const kParticleShapes = "Reference Boxes|Streaks|Pixel Streaks|Lines|Blurs|Bubbles|"
                                    "Shaded Spheres|Wide Sparkles|Long Sparkles|Round "
                                    "Noise|Reference Pointers";
const char* const kReferences =
    "None|Floor and Attractors: Draft Only|Floor: Draft Only|Attractors: Draft Only|Floor and "
    "Attractors: Render|Floor: Render|Attractors: Render";
const char* const kSpreadModes = "Fountain|Flat Fan|3D|Sine Cannon|Circular|Spiral";
// The first six items match kColorUses word for word, so that one default can serve both the start
// and the end popup. Item 7 differs: here it is the left-to-right gradient, there it is "Unused".
const char* const kStartColorUses =
    "Source Point|Source Update|Source within System|Random Source|Random Source 2|Custom "
    "Color|Source as Gradient: Left to Right|Source as Gradient: Top to Bottom";
const char* const kColorUses = "Source Point|Source Update|Source within System|Random "
                               "Source|Random Source 2|Custom Color|Unused";
// The two halves must keep the same order of stances. FinishEvents tells a Color item from a
// Source item by a limit of 3 and takes 3 off to find the matching shape, so reordering one half
// would draw the wrong stance.
const char* const kShapeModes = "Upright Source|Weighted Source|Tilting Source|Upright "
                                "Color|Weighted Color|Tilting Color";
// The order matches the three plans PlannedShapeFrames chooses between: one frame, one frame per
// history step, or 15 frames.
const char* const kShapeAnimations =
    "Current Time|Starting at Particle Birth (Warning: Memory Intensive; use lower lifespan "
    "values)|First 15 Random Frames";
const char* const kPivots = "World Center|Camera";
const char* const kFloorFollows = "Pivot Point|Horizontally with Producer|Producer Point";
// This list and kLayerModes both have four items but do not share numbers: "Stick" is item 2 here
// and item 1 there, since a floor can be ignored and the layer list has no such item.
const char* const kFloorProperties = "Ignore|Stick|Slide|Bounce";
const char* const kFloorRenders = "Ravarara System|Above Floor|Below Floor";
const char* const kLayerModes = "Stick|Fall|Slide|Bounce";
const char* const kLayerChannels = "Luma|Inv Luma|Red|Green|Blue|Inv Red|Inv Green|Inv Blue";
const char* const kLayerEdges = "None|Solid";
const char* const kKeyframeAnimations = "Follow Start Frame|Absolute Time";
const char* const kMemoryWarning = "(Warning: Memory Intensive; use lower lifespan values)";

} // namespace

// The valid range bounds the value and the slider range just the part the slider spans: Birth Rate
// accepts 0 to 2000 while its slider runs from 0 to 500. The index goes both to the slot and to
// the control, and the two must agree. The control is built before SetControl runs, so the default
// flags have to be stepped before this call.
void AEParticleSystemsFilter::Slider(SInt32 index, const char* name, float validMin, float validMax,
                                     float sliderMin, float sliderMax, float def, UInt16 precision,
                                     SInt32 extraFlags) {
    SetControl(index,
               new AECustomFixSliderControl(index, name, validMin, validMax, sliderMin, sliderMax,
                                            def, precision, nullptr, nullptr, extraFlags, false));
}
void AEParticleSystemsFilter::Popup(SInt32 index, const char* name, const char* items, SInt16 count,
                                    SInt32 def, bool supervise) {
    SetControl(index, new AEPopupControl(index, name, items, count, def, -1, supervise));
}
void AEParticleSystemsFilter::Layer(SInt32 index, const char* name, bool supervise) {
    SetControl(index, new AELayerControl(index, name, 0, supervise));
}
void AEParticleSystemsFilter::Colour(SInt32 index, const char* name, SInt32 red, SInt32 green,
                                     SInt32 blue) {
    SetControl(index, new AECustomColorControl(index, name, red, green, blue));
}
void AEParticleSystemsFilter::Angle(SInt32 index, const char* name, float def) {
    SetControl(index, new AECustomAngleControl(index, name, def, nullptr));
}
void AEParticleSystemsFilter::Point(SInt32 index, const char* name, float x, float y) {
    SetControl(index, new AECustomPointControl(index, name, x, y, 1, kBit8));
}
// Takes the checkbox constructor that has a keyframe destination, filled with kNoDestination;
// SupervisedCheckbox takes the one without. The name heads the control and the label stands beside
// the box, which is why "Use Midpoint" can carry the label "Size/Opacity".
void AEParticleSystemsFilter::Checkbox(SInt32 index, const char* name, const char* label,
                                       UInt8 def) {
    SetControl(index, new AECheckboxControl(index, kNoDestination, name, label, def, -1));
}
void AEParticleSystemsFilter::SupervisedCheckbox(SInt32 index, const char* name, const char* label,
                                                 UInt8 def) {
    SetControl(index, new AECheckboxControl(index, name, label, def, -1, 1, 0, false));
}
// Each start needs its GroupEnd at a later index. The groups here do not nest: one is closed
// before the next is opened.
void AEParticleSystemsFilter::GroupStart(SInt32 index, const char* name) {
    SetControl(index, new AEGroupStartControl(index, name));
}
void AEParticleSystemsFilter::GroupEnd(SInt32 index) {
    SetControl(index, new AEGroupEndControl(index));
}

// Controls 0 to 4 take the default flags as the process left them.
void AEParticleSystemsFilter::InitParamObjects() {
    // Has to run first: it leaves the start-collapsed default on and the cannot-vary default off,
    // and the later stretches count on both.
    InitTopControls();
    InitProductionControls();
    InitMovementControls();
    // The start and end colours default to the custom colour only where
    // the effect generates its own picture.
    const bool generator = IsGeneratorType();
    // The flag reaches this stretch alone, since no other default depends on the kind of effect.
    InitAppearanceControls(generator);
    InitCustomShapeControls();
    InitCameraControls();
    InitAttractorControls();
    InitInteractionControls();
    InitAnimationControls();
}

void AEParticleSystemsFilter::InitTopControls() {
    // After Effects keeps parameter 0 for the layer the effect is applied to, so this control
    // leads the list.
    SetControl(kPSInputLayer, new AEInputLayerControl);
    SetControl(kPSPresetHeader, new AEPresetHeaderControl(kPSPresetHeader, "ZKT Particle System",
                                                          kHeaderPicture, 0, 0));
    Popup(kPSParticleShape, "Particle Shape", kParticleShapes, 11, 5);
    Slider(kPSShapeCharacter, "Shape Character", -100, 100, -100, 100, 0, 2);
    Layer(kPSCompositeWithLayer, "Composite with Layer");
    // "Show Reference" alone cannot be animated.
    ClearDefaultFlag(PF_ParamFlag_START_COLLAPSED);
    // Both defaults are stepped for this one popup. The cannot-vary bit must be cleared again
    // before Birth Rate, or every later control would lose its keyframes.
    SetDefaultFlag(PF_ParamFlag_CANNOT_TIME_VARY);
    Popup(kPSShowReference, "Show Reference", kReferences, 7, 2);
    ClearDefaultFlag(PF_ParamFlag_CANNOT_TIME_VARY);
    // Made while the collapsed default is still off, which opens this slider without a call to
    // Open.
    Slider(kPSBirthRate, "Birth Rate", 0, 2000, 0, 500, 150, 2);
    // From here the collapsed default stays on, apart from the short gaps Open makes, so Life Span
    // and the later groups start closed.
    SetDefaultFlag(PF_ParamFlag_START_COLLAPSED);
    Slider(kPSLifeSpan, "Life Span", 0, 30000, 0, 100, 30, 0);
}

void AEParticleSystemsFilter::InitProductionControls() {
    GroupStart(kPSProductionGroup, "Production");
    Layer(kPSProductionBoundary, "Production Boundary");
    Point(kPSCenterXY, "Center XY", 0.6f, 0.4f);
    // The slider span of -500 to 1000 is the mirror image of Translate Z's -1000 to 500. FillStep
    // subtracts Center Z from the camera offset's z, so raising it lowers the producer's z.
    Slider(kPSCenterZ, "Center Z", -10000, 10000, -500, 1000, 0, 2, kBit8);
    Slider(kPSWidth, "Width", 0, 1000, 0, 100, 0, 2);
    Slider(kPSHeight, "Height", 0, 1000, 0, 100, 0, 2);
    Slider(kPSDepth, "Depth", 0, 1000, 0, 100, 0, 2);
    Slider(kPSPositionRandomness, "Position Randomness", 0, 100, 0, 100, 100, 2);
    Open([&] { Slider(kPSInitialVelocity, "Initial Velocity", -10000, 10000, 0, 100, 60, 2); });
    Angle(kPSTumble, "Tumble", 30);
    Angle(kPSSpin, "Spin", 0);
    Angle(kPSRotate, "Rotate", 0);
    // Up to 720 degrees, two full turns, is valid while the slider stops at one. FillStep turns
    // the value into radians, so the default 180 becomes about 3.14.
    Open([&] { Slider(kPSSpreadAmount, "Spread Amount", 0, 720, 0, 360, 180, 2); });
    Popup(kPSSpreadMode, "Spread Mode", kSpreadModes, 6, 3);
    Slider(kPSSpreadCharacter, "Spread Character", -100, 100, -100, 100, 0, 2);
    GroupEnd(kPSProductionGroupEnd);
}

void AEParticleSystemsFilter::InitMovementControls() {
    GroupStart(kPSMovementGroup, "Movement");
    Open([&] { Slider(kPSGravity, "Gravity", -10000, 10000, 0, 100, 50, 2); });
    // FillStep reads 0 as a pull up the frame and adds three quarters of a turn. The default 180
    // becomes 450 degrees, whose cosine is 0 and sine 1, so gravity pulls straight down.
    Angle(kPSGravityAngle, "Gravity Angle", 180);
    // The default 0 matters to speed as well as motion: FillStep gives up the closed form of the
    // flight as soon as one step has air resistance.
    Slider(kPSAirResistance, "Air Resistance", 0, 100, 0, 100, 0, 2);
    // A percentage of the step's initial velocity, so the default 50 allows for half of it and a
    // velocity of zero leaves no variance.
    Slider(kPSVelocityVariance, "Velocity Variance", 0, 200, 0, 100, 50, 2);
    Slider(kPSAmplitude, "Amplitude", -100, 100, -100, 100, 0, 0);
    Slider(kPSAmplitudeVariance, "Amplitude Variance", -100, 100, -100, 100, 0, 0);
    Slider(kPSFrequency, "Frequency", -1000, 1000, -100, 100, 50, 0);
    Slider(kPSFrequencyVariance, "Frequency Variance", -100, 100, -100, 100, 0, 0);
    GroupEnd(kPSMovementGroupEnd);
}

void AEParticleSystemsFilter::InitAppearanceControls(bool generator) {
    const SInt32 stageDefault = generator ? 6 : 4; // "Custom Color" or "Random Source"
    GroupStart(kPSAppearanceGroup, "Appearance");
    Popup(kPSCompositing, "Compositing", kCompositeApplyModeMenu, 27, 1);
    Popup(kPSStartColorUse, "Start Color Use", kStartColorUses, 8, stageDefault, true);
    Colour(kPSCustomStartColor, "Custom Start Color", 191, 191, 191);
    Layer(kPSStartColorSourceLayer, "Start Color Source Layer");
    Slider(kPSStartOpacity, "Start Opacity", 0, 100, 0, 100, 100, 0);
    Slider(kPSStartSize, "Start Size", 0, 1000, 0, 100, 15, 0);
    // The default 7 is "Unused", whatever the kind of effect, so stageDefault is not used here.
    // The midpoint's size and opacity have a switch of their own, Use Midpoint, which also starts
    // off.
    Popup(kPSMidpointColorUse, "Midpoint Color Use", kColorUses, 7, 7, true);
    Colour(kPSCustomMidpointColor, "Custom Midpoint Color", 255, 255, 255);
    Layer(kPSMidpointColorSourceLayer, "Midpoint Color Source Layer");
    Slider(kPSMidpointOpacity, "Midpoint Opacity", 0, 100, 0, 100, 100, 0);
    Slider(kPSMidpointSize, "Midpoint Size", 0, 1000, 0, 100, 15, 0);
    SupervisedCheckbox(kPSUseMidpoint, "Use Midpoint", "Size/Opacity", 0);
    Popup(kPSEndColorUse, "End Color Use", kColorUses, 7, stageDefault, true);
    Colour(kPSCustomEndColor, "Custom End Color", 72, 36, 0);
    Layer(kPSEndColorSourceLayer, "End Color Source Layer");
    Slider(kPSEndOpacity, "End Opacity", 0, 100, 0, 100, 50, 0);
    Slider(kPSEndSize, "End Size", 0, 1000, 0, 100, 15, 0);
    Slider(kPSMidpointLocation, "Midpoint Location", 0, 100, 0, 100, 50, 0);
    Slider(kPSMidpointVariance, "Midpoint Variance", -100, 100, -100, 100, 10, 0);
    SupervisedCheckbox(kPSSparkleFade, "Sparkle Fade", "Sparkle Fade", 0);
    Slider(kPSSparkleFadeSpeed, "Sparkle Fade Speed", 0, 100, 0, 100, 50, 0);
    // An offset from full strength, not a plain percentage: the render divides by 100 and adds 1.
    // So -100 gives a factor of 0, the default 0 gives 1 and 100 gives 2.
    Slider(kPSSystemOpacity, "System Opacity", -100, 10000, -100, 100, 0, 0);
    Slider(kPSSystemSizeVariance, "System Size Variance", -100, 10000, -100, 200, -50, 2);
    Slider(kPSSystemBrightnessVar, "System Brightness Var", -100, 100, -100, 100, 0, 0);
    GroupEnd(kPSAppearanceGroupEnd);
}

void AEParticleSystemsFilter::InitCustomShapeControls() {
    GroupStart(kPSCustomShapeGroup, "Custom Shape");
    Layer(kPSCustomShape, "Custom Shape", true);
    Popup(kPSShapeMode, "Shape Mode", kShapeModes, 6, 1);
    Popup(kPSShapeAnimation, "Shape Animation", kShapeAnimations, 3, 1);
    GroupEnd(kPSCustomShapeGroupEnd);
}

void AEParticleSystemsFilter::InitCameraControls() {
    GroupStart(kPSCameraGroup, "Camera");
    SupervisedCheckbox(kPSCameraView, "Camera View", "", 1);
    // Of the camera's sliders just this one starts open.
    Open([&] { Slider(kPSCameraZoom, "Camera Zoom", 0, 1000, 0, 200, 60, 2); });
    Slider(kPSFieldOfView, "Field of View", 0, 180, 0, 180, 130, 2);
    Angle(kPSCameraTumble, "Camera Tumble", 0);
    Angle(kPSCameraSpin, "Camera Spin", 0);
    Angle(kPSCameraRotate, "Camera Rotate", 0);
    Slider(kPSAngleSubtlety, "Angle Subtlety", 0, 100, 0, 100, 0, 2);
    Popup(kPSPivotPoint, "Pivot Point", kPivots, 2, 1);
    Popup(kPSFloorFollows, "Floor Follows", kFloorFollows, 3, 2);
    Checkbox(kPSPointPositioning, "Point Positioning", "Ignore Camera", 0);
    Slider(kPSTranslateX, "Translate X", -10000, 10000, -100, 100, 0, 2);
    Slider(kPSTranslateY, "Translate Y", -10000, 10000, -100, 100, 0, 2);
    Slider(kPSTranslateZ, "Translate Z", -10000, 10000, -1000, 500, 0, 2);
    Checkbox(kPSTranslation, "Translation", "After Camera Rotate", 0);
    GroupEnd(kPSCameraGroupEnd);
}

void AEParticleSystemsFilter::InitAttractorControls() {
    GroupStart(kPSAttractorsGroup, "Attractors");
    for (int n = 0; n < 2; ++n) {
        // The six controls of an attractor are reached as offsets from its Power index, so the
        // enum must list power, radius, falloff radius, gradient, XY and Z in that order. For the
        // second attractor, b + 4 is the first one's Power index plus 10.
        const SInt32 b = n == 0 ? kPSAttractor1Power : kPSAttractor2Power;
        const bool first = n == 0;
        Open([&] {
            Slider(b, first ? "Attractor 1 Power" : "Attractor 2 Power", -10000, 10000, -100, 100,
                   0, 2);
        });
        Slider(b + 1, first ? "Attractor 1 Radius" : "Attractor 2 Radius", 0, 10000, 0, 100, 50, 2);
        Slider(b + 2, first ? "Attractor 1 Falloff Radius" : "Attractor 2 Falloff Radius", 0, 10000,
               0, 100, 0, 2);
        Slider(b + 3, first ? "Attractor 1 Gradient" : "Attractor 2 Gradient", -100, 100, -100, 100,
               0, 2);
        // The pair starts at half height, one a quarter and the other three quarters of the way
        // across.
        Point(b + 4, first ? "Attractor 1 XY" : "Attractor 2 XY", first ? 0.25f : 0.75f, 0.5f);
        Slider(b + 5, first ? "Attractor 1 Z" : "Attractor 2 Z", -10000, 10000, -100, 100, 0, 2,
               kBit8);
    }
    Checkbox(kPSAttractor2DMode, "Attractor 2D Mode", "", 0);
    GroupEnd(kPSAttractorsGroupEnd);
}
// Pins the spacing the loop relies on: the second block starts straight after the first, whose Z
// is its sixth control. A control put between them in the enum stops the build here.
static_assert(AEParticleSystemsFilterNS::kPSAttractor2Power ==
                      AEParticleSystemsFilterNS::kPSAttractor1Power + 6 &&
                  AEParticleSystemsFilterNS::kPSAttractor1Z ==
                      AEParticleSystemsFilterNS::kPSAttractor1Power + 5,
              "both attractors lay their six controls out alike");

void AEParticleSystemsFilter::InitInteractionControls() {
    GroupStart(kPSInteractionGroup, "Interaction");
    // Starts on "Ignore", so the floor settings below have no floor contact to shape until the
    // user picks another item.
    Popup(kPSFloorProperties, "Floor Properties", kFloorProperties, 4, 1, true);
    Slider(kPSFloorHeight, "Floor Height", 0, 10000, 0, 200, 100, 2);
    Slider(kPSBounceFriction, "Bounce Friction", 0, 100, 0, 100, 40, 0);
    Popup(kPSRender, "Render", kFloorRenders, 3, 1);
    Layer(kPSInteractionLayer, "Interaction Layer", true);
    Popup(kPSLayerMode, "Layer Mode", kLayerModes, 4, 1);
    Popup(kPSLayerUseChannel, "Layer Use Channel", kLayerChannels, 8, 1);
    Popup(kPSLayerEdges, "Layer Edges", kLayerEdges, 2, 1);
    Slider(kPSFloorSize, "Floor Size", 0, 10000, 0, 400, 180, 2);
    Slider(kPSFloorGridResolution, "Floor Grid Resolution", 1, 100, 1, 10, 7, 0);
    Colour(kPSFloorColor, "Floor Color", 128, 128, 255);
    GroupEnd(kPSInteractionGroupEnd);
}

void AEParticleSystemsFilter::InitAnimationControls() {
    GroupStart(kPSAnimationGroup, "Animation");
    Open([&] { Slider(kPSStartOnFrame, "Start on Frame", -10000, 10000, -300, 300, 1, 0); });
    Checkbox(kPSManualAnimation, "Manual Animation", "Lock to Start Frame", 0);
    // Item 2, "Absolute Time", is the default.
    Popup(kPSKeyframeAnimation, "Keyframe Animation", kKeyframeAnimations, 2, 2);
    Checkbox(kPSUseParticleHistory, "Use Particle History", "Use Particle History", 1);
    Slider(kPSTimeLimit, "Time Limit", 0, 10000, 0, 100, 0, 0);
    Slider(kPSTimeScale, "Time Scale", 0, 1000, 0, 200, 100, 2);
    Checkbox(kPSReverseTime, "Reverse Time", "Reverse Time", 0);
    Slider(kPSDelay, "Delay", 0, 100, 0, 100, 0, 0);
    Slider(kPSPrecision, "Precision", 1, 100, 1, 10, 1, 2);
    Slider(kPSRandomSeed, "Random Seed", -3200, 3200, -3200, 3200, 0, 1);
    Checkbox(kPSPartialRender, "Partial Render", "Partial Render", 0);
    Slider(kPSFarthestZ, "Farthest Z", -10000, 10000, -100, 100, 100, 2);
    Slider(kPSClosestZ, "Closest Z", -10000, 10000, -100, 100, -100, 2);
    // Just the starting wish: the render copies it once, and FillStep withdraws it when a step's
    // gravity or gravity angle differs from the current frame's.
    Checkbox(kPSOptimizeAlgorithm, "Optimize Algorithm", "(use best available algorithm)", 1);
    // When this or the next box is ticked, the layer concerned is kept as one world per history
    // step instead of a single one, hence the warning in the label.
    Checkbox(kPSAnimateProductionBoundary, "Animate Production Boundary", kMemoryWarning, 0);
    Checkbox(kPSAnimateInteractionLayer, "Animate Interaction Layer", kMemoryWarning, 0);
    GroupEnd(kPSAnimationGroupEnd);
}

} // namespace AEParticleSystemsFilterNS

ZKT_END_NAMESPACE
