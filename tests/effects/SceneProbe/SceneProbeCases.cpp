// The scene probe renders up to three flat layers through a scene: a layer
// at rest is its input, layers that do not reach a column leave it to the
// others, of two layers at one depth the earlier is seen, opacity halves
// alpha and a half-transparent layer goes over an opaque one by the plain
// over rule, a darkening layer's edge blends by its covered sub-samples,
// crossing layers part at their crossing, a light above the centre lights
// by distance, and a motion-blurred layer is the average of its snapshots
// (also when a layer before it is never added). A sphere shows its picture
// inside its outline and nothing outside, its far side alone at the inner
// opacity, its inner face through an invisible outer one, and in front of
// or behind a flat layer by depth. Shadows: a layer's scene shadow in black
// or a colour, at the amount of its alpha, two uniting, a shadow-only
// caster, a layer that casts and receives alone, a light's cast shadow, a
// sphere's shadow on a flat layer (in front of it, cutting it, behind it)
// and soft shadows.
#include "EffectBench.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace effectbench;

constexpr int32_t kW = 12, kH = 8;

// Opaque, every pixel its own.
const InputFrame kOpaque{
    kW, kH, [](int32_t x, int32_t y) {
        return Colour{255, uint8_t(20 + 19 * x), uint8_t(30 + 27 * y), uint8_t(200 - 9 * (x + y))};
    }};

// Opaque, alike along each row.
const InputFrame kRows{kW, kH, [](int32_t, int32_t y) {
                           return Colour{255, uint8_t(20 + 29 * y), uint8_t(230 - 21 * y), 90};
                       }};

const Colour kBlue{255, 40, 70, 230};
const InputFrame kBlueFrame{kW, kH, [](int32_t, int32_t) { return kBlue; }};
const Colour kRed{255, 230, 50, 40};
const InputFrame kRedFrame{kW, kH, [](int32_t, int32_t) { return kRed; }};

const char* kProbe = "ZKT Scene Probe";

EffectCase Scene(const char* name, std::vector<std::string> settings, const InputFrame& input) {
    EffectCase c;
    c.name = name;
    c.effect = kProbe;
    c.settings = std::move(settings);
    c.input = input;
    c.moreProcessors = {20};
    return c;
}

EffectCase AtRest() {
    EffectCase c = Scene("ALayerAtRestIsItsInput", {}, kOpaque);
    c.model = [](int32_t x, int32_t y, int) { return kOpaque.pixel(x, y); };
    return c;
}

// The input moved right by four whole pixels at the depth of the second
// layer: the columns it leaves show the second layer, the others the
// input, the earlier of the two.
EffectCase EarlierAtOneDepth() {
    EffectCase c = Scene("OfTwoLayersAtOneDepthTheEarlierIsSeen", {"Move X 1=4"}, kOpaque);
    c.layers = {{"Layer 2", kBlueFrame}};
    c.model = [](int32_t x, int32_t y, int) { return x < 4 ? kBlue : kOpaque.pixel(x - 4, y); };
    return c;
}

EffectCase HalfOpacity() {
    EffectCase c = Scene("HalfOpacityHalvesAlpha", {"Opacity 1=50"}, kOpaque);
    c.model = [](int32_t x, int32_t y, int) {
        Colour p = kOpaque.pixel(x, y);
        p.alpha = uint8_t(255 * 128 >> 8);
        return p;
    };
    c.tolerance = 1;
    return c;
}

// back + (front - back) x alpha >> 8 of each channel, alpha 255.
Colour Over(const Colour& front, const Colour& back) {
    const auto mix = [&](int f, int b) { return uint8_t(b + ((f - b) * front.alpha >> 8)); };
    return Colour{255, mix(front.red, back.red), mix(front.green, back.green),
                  mix(front.blue, back.blue)};
}

// The input at half opacity before the second layer, which lies behind
// it: the inner pixels of both.
EffectCase HalfOverOpaque() {
    EffectCase c = Scene("AHalfTransparentLayerGoesOverAnOpaqueOne",
                         {"Opacity 1=50", "Move Z 2=0.5"}, kOpaque);
    c.layers = {{"Layer 2", kBlueFrame}};
    for (const auto& [x, y] : {std::pair{3, 3}, {8, 5}, {6, 2}}) {
        Colour front = kOpaque.pixel(x, y);
        front.alpha = 127;
        c.pixels.push_back({x, y, Over(front, kBlue)});
    }
    c.tolerance = 1;
    // The moved layer's edge is resampled between pixels.
    c.sampledAgree = true;
    return c;
}

// The second layer darkens the input from in front of it (grown by its
// nearness: 24 / 23.5 about the centre), its left edge moved to half a
// pixel: inside, each channel is the smaller; in the first column half of
// the sub-samples darken and half show the input.
EffectCase DarkeningEdge() {
    EffectCase c = Scene("ADarkeningLayerBlendsItsEdgeBySubsamples",
                         {"Move X 2=0.61", "Move Z 2=-0.5", "Composite 2=Darken"}, kRows);
    c.layers = {{"Layer 2", kRedFrame}};
    const auto darker = [](const Colour& a, const Colour& b) {
        return Colour{255, std::min(a.red, b.red), std::min(a.green, b.green),
                      std::min(a.blue, b.blue)};
    };
    for (int32_t y : {1, 4, 6}) {
        const Colour back = kRows.pixel(0, y), inside = darker(kRed, back);
        const auto half = [](int a, int b) { return uint8_t((a + b + 1) / 2); };
        c.pixels.push_back({5, y, inside});
        c.pixels.push_back({0, y,
                            Colour{255, half(inside.red, back.red), half(inside.green, back.green),
                                   half(inside.blue, back.blue)}});
    }
    c.tolerance = 2;
    return c;
}

// The second layer turned about the vertical axis and pushed back crosses
// the input near the fifth column: the input is in front on the left, the
// second layer on the right.
EffectCase Crossing() {
    EffectCase c =
        Scene("CrossingLayersPartAtTheirCrossing", {"Turn 2=30", "Move Z 2=3"}, kRedFrame);
    c.layers = {{"Layer 2", kBlueFrame}};
    c.pixels = {{2, 4, kRed}, {3, 3, kRed}, {8, 4, kBlue}, {8, 3, kBlue}};
    c.tolerance = 1;
    // The two builds' sub-sample sums and edge coverage round the mixed
    // pixels (the crossing, the turned layer's far edge) a few steps apart.
    c.deepTolerance = 5;
    // Neither layer alone.
    c.references = {{{"Opacity 1=0", "Turn 2=30", "Move Z 2=3"}, 0, true},
                    {{"Turn 2=30", "Move Z 2=3", "Opacity 2=0"}, 0, true}};
    return c;
}

// One white light without a cone, 12 (the width) above the centre (6, 4):
// a pixel's level is trunc(256 h / d) over its distance d from the light,
// and with no mix the light alone is seen.
Colour LitAt(int32_t x, int32_t y) {
    const double h = 12, dx = x - 6, dy = y - 4;
    const int level = int(256 * h / std::sqrt(dx * dx + dy * dy + h * h));
    const auto scaled = [&](int c) { return uint8_t(std::min(255, c * level >> 8)); };
    return Colour{255, scaled(255), scaled(255), scaled(255)};
}

EffectCase LitWithoutFalloff() {
    EffectCase c =
        Scene("ALightWithoutAConeLightsByDistance", {"Ambient=0", "Light Intensity=100"}, kOpaque);
    c.model = [](int32_t x, int32_t y, int) { return LitAt(x, y); };
    c.tolerance = 1;
    return c;
}

// With a narrow cone: inside its no-falloff limit the light of no cone,
// none outside the cone.
EffectCase LitInACone() {
    EffectCase c = Scene("ASpotLightsItsAxisAndNotFarOutside",
                         {"Ambient=0", "Light Intensity=100", "Light Cone=20"}, kOpaque);
    c.pixels = {{6, 4, LitAt(6, 4)},           {5, 4, LitAt(5, 4)},
                {6, 2, LitAt(6, 2)},           {0, 0, Colour{255, 0, 0, 0}},
                {11, 7, Colour{255, 0, 0, 0}}, {3, 4, Colour{255, 0, 0, 0}}};
    c.tolerance = 1;
    return c;
}

// A layer of rows moving right by 6 pixels a frame, its shutter open half
// a frame over 8 snapshots: snapshot i lies 3 i / 8 to the right, and a
// column's alpha is the mean of its covered parts, its colour the row's.
Model AverageOfSnapshots() {
    return [](int32_t x, int32_t y, int) {
        double cover = 0;
        for (int i = 0; i < 8; ++i)
            cover += std::clamp(x + 1 - 3.0 * i / 8, 0.0, 1.0);
        Colour p = kRows.pixel(x, y);
        p.alpha = uint8_t(std::lround(255 * cover / 8));
        return p;
    };
}

EffectCase MotionBlurred() {
    EffectCase c = Scene(
        "AMotionBlurredLayerIsTheAverageOfItsSnapshots",
        {"Move X 1=0@0,6@1", "Shutter Angle=180", "Motion Blur=1", "Smoothness=Smooth"}, kRows);
    c.model = AverageOfSnapshots();
    c.tolerance = 4;
    return c;
}

// The input is never added (opacity 0); the second layer, moving, keeps
// its own snapshots.
EffectCase MotionBlurredAfterAnAbsentLayer() {
    EffectCase c = Scene("ALayerNeverAddedShiftsNoOtherSnapshots",
                         {"Opacity 1=0", "Move X 2=0@0,6@1", "Shutter Angle=180", "Motion Blur=1",
                          "Smoothness=Smooth"},
                         kOpaque);
    c.layers = {{"Layer 2", kRows}};
    c.model = AverageOfSnapshots();
    c.tolerance = 4;
    return c;
}

// A sphere of radius 3 round the frame's middle (6, 4): pixels wholly
// inside its outline and wholly outside it.
const Colour kClear{0, 0, 0, 0};

EffectCase SphereCase(const char* name, std::vector<std::string> settings, Colour inside,
                      Colour outside) {
    settings.insert(settings.begin(), "Sphere Radius=3");
    EffectCase c = Scene(name, std::move(settings), kBlueFrame);
    c.pixels = {{6, 4, inside},  {5, 3, inside},   {6, 3, inside}, {5, 4, inside},
                {0, 0, outside}, {11, 7, outside}, {1, 4, outside}};
    c.tolerance = 1;
    return c;
}

EffectCase SphereFront() {
    EffectCase c =
        SphereCase("ASphereShowsItsPictureInsideItsOutline", {"Sphere=Front"}, kBlue, kClear);
    // Beyond the outline, though in a row it reaches (at low quality the
    // rows next to it show whole texels).
    c.pixels.push_back({6, 0, kClear});
    return c;
}

EffectCase SphereFrontLowQuality() {
    EffectCase c =
        SphereCase("AtLowQualityTheSphereTakesTheNearestTexel", {"Sphere=Front"}, kBlue, kClear);
    c.quality = PF_Quality_LO;
    return c;
}

EffectCase SphereBack() {
    Colour half = kRed;
    half.alpha = uint8_t(255 * 128 >> 8);
    EffectCase c = SphereCase("TheFarSideAloneShowsAtTheInnerOpacity",
                              {"Sphere=Back", "Inner Opacity=50"}, half, kClear);
    c.layers = {{"Layer 3", kRedFrame}};
    return c;
}

EffectCase SphereInnerThroughOuter() {
    EffectCase c = SphereCase("TheInnerFaceShowsThroughAnInvisibleOuterFace",
                              {"Sphere=Front and Back", "Opacity 1=0"}, kRed, kClear);
    c.layers = {{"Layer 3", kRedFrame}};
    return c;
}

EffectCase SphereBothFaces() {
    EffectCase c =
        SphereCase("TheOuterFaceHidesTheInnerOne", {"Sphere=Front and Back"}, kBlue, kClear);
    c.layers = {{"Layer 3", kRedFrame}};
    // The outline's faint pixels mix both faces.
    c.premultipliedAgree = true;
    return c;
}

// Layer 2 is a flat layer filling the frame at depth 0; the eye is 24
// pixels in front of it.
EffectCase SphereBeforePlane() {
    EffectCase c =
        SphereCase("ASphereBeforeAFlatLayerHidesIt", {"Sphere=Front", "Sphere Z=-2"}, kBlue, kRed);
    c.layers = {{"Layer 2", kRedFrame}};
    return c;
}

EffectCase SphereBehindPlane() {
    EffectCase c =
        SphereCase("ASphereBehindAFlatLayerIsHidden", {"Sphere=Front", "Sphere Z=5"}, kRed, kRed);
    c.layers = {{"Layer 2", kRedFrame}};
    return c;
}

// The input moved right by half the frame casts the scene shadow on the
// second layer 6 behind it (seen at 24 / 30 of its size about the centre:
// columns 1.2 to 10.8, rows 0.8 to 7.2). The light comes at 45 degrees from
// the camera's side and the input's right, so the shadow lies 6 to the left
// of the input at the second layer's depth and covers all of that layer the
// input leaves: black at full intensity, 256 - 128 of each channel at half.
EffectCase SceneShadowCase(const char* name, const char* intensity, int32_t scale) {
    EffectCase c = Scene(name,
                         {"Move X 1=6", "Move Z 2=6", "Casts Shadows 1=1", "Receives Shadows 2=1",
                          "Shadow=1", intensity, "Shadow Elevation=45", "Shadow Direction=0"},
                         kOpaque);
    c.layers = {{"Layer 2", kBlueFrame}};
    const auto shade = [scale](uint8_t v) { return uint8_t(v * scale >> 8); };
    const Colour shadowed{255, shade(kBlue.red), shade(kBlue.green), shade(kBlue.blue)};
    for (const auto& [x, y] : {std::pair{2, 2}, {4, 4}, {5, 6}, {3, 1}})
        c.pixels.push_back({x, y, shadowed});
    // The input itself casts and is not shadowed.
    c.pixels.push_back({8, 4, kOpaque.pixel(2, 4)});
    c.tolerance = 1;
    // The second layer's faint top and bottom rows.
    c.premultipliedAgree = true;
    c.deepTolerance = 3;
    return c;
}

// Shadows of the input (moved right by half the frame, casting) on the
// second layer 6 behind it, as in SceneShadowCase, at the left of the
// frame where the input does not hide the second layer.
const std::pair<int32_t, int32_t> kShadowed[] = {{2, 2}, {4, 4}, {5, 6}, {3, 1}};

EffectCase ShadowCase(const char* name, std::vector<std::string> more, const InputFrame& input,
                      const InputFrame& receiver, Colour shadowed) {
    std::vector<std::string> settings = {
        "Move X 1=6", "Move Z 2=6",          "Casts Shadows 1=1", "Receives Shadows 2=1",
        "Shadow=1",   "Shadow Elevation=45", "Shadow Direction=0"};
    settings.insert(settings.end(), more.begin(), more.end());
    EffectCase c = Scene(name, std::move(settings), input);
    c.layers = {{"Layer 2", receiver}};
    for (const auto& [x, y] : kShadowed)
        c.pixels.push_back({x, y, shadowed});
    c.tolerance = 1;
    c.premultipliedAgree = true;
    c.deepTolerance = 3;
    return c;
}

// The input moved right by 6 and turned by 30 degrees about its vertical
// axis casts on the second layer 6 behind, the light at 60 degrees from
// below: its shadow is a quadrilateral that is no rectangle, with its left
// edge at column 6 and its lower edge falling from 4.43 there to 1.66 at
// column 14.3 (the projected corners), so it is mapped through the
// quadrilateral's own matrix. Pixels wholly inside are black, pixels left
// of it or below it keep the second layer's blue.
EffectCase TurnedCasterCase() {
    EffectCase c =
        Scene("ATurnedCastersShadowIsMappedThroughItsQuad",
              {"Move X 1=6", "Turn 1=30", "Move Z 2=6", "Casts Shadows 1=1", "Shadow Only 1=1",
               "Receives Shadows 2=1", "Shadow=1", "Shadow Elevation=60", "Shadow Direction=90"},
              kOpaque);
    c.layers = {{"Layer 2", kBlueFrame}};
    for (const auto& [x, y] : {std::pair{7, 1}, {8, 1}, {8, 2}, {9, 2}})
        c.pixels.push_back({x, y, Colour{255, 0, 0, 0}});
    for (const auto& [x, y] : {std::pair{4, 2}, {3, 5}, {8, 6}, {7, 5}})
        c.pixels.push_back({x, y, kBlue});
    c.tolerance = 1;
    c.premultipliedAgree = true;
    c.deepTolerance = 3;
    return c;
}

// The input turned by 90 degrees about its left edge (seen edge-on, from
// depth -6 to 6 once moved back by 6) and moved right by 8 stands through
// the second layer 3 behind: the light at 60 degrees from the right
// sees the receiver left of the caster's plane through the front part (the
// band from 8 - 9 x cot 60 = 2.8 to 8, seen at 3.16 .. 7.78), while right
// of the plane the receiver lies before the caster's back part, on the
// light's side: the shadow is cut where the plane crosses the rows.
// The same with a light of 2 degrees: the soft shadow's umbra and the lit
// side keep their values (the penumbra, under 0.4 pixels wide, lies
// between).
EffectCase EdgeOnCasterCase(const char* name = "AnEdgeOnCastersShadowIsCutAtItsPlane",
                            const char* softness = "Shadow Softness=0") {
    EffectCase c = Scene(name,
                         {softness, "Turn 1=90", "Move X 1=8", "Move Z 1=6", "Move Z 2=3",
                          "Casts Shadows 1=1", "Shadow Only 1=1", "Receives Shadows 2=1",
                          "Shadow=1", "Shadow Elevation=60", "Shadow Direction=0"},
                         kOpaque);
    c.layers = {{"Layer 2", kBlueFrame}};
    for (const auto& [x, y] : {std::pair{4, 4}, {5, 4}, {6, 4}, {5, 2}})
        c.pixels.push_back({x, y, Colour{255, 0, 0, 0}});
    for (const auto& [x, y] : {std::pair{9, 4}, {10, 4}, {1, 4}, {9, 2}})
        c.pixels.push_back({x, y, kBlue});
    c.tolerance = 1;
    c.premultipliedAgree = true;
    c.deepTolerance = 3;
    return c;
}

const Colour kWhite{255, 255, 255, 255};
const Colour kBlack{255, 0, 0, 0};
const InputFrame kWhiteFrame{kW, kH, [](int32_t, int32_t) { return kWhite; }};
const InputFrame kHalfWhite{kW, kH, [](int32_t, int32_t) { return Colour{128, 255, 255, 255}; }};

// Full intensity, amount 255: each channel c becomes t, t = c x colour >> 8
// (the colour itself where c is 255).
EffectCase ColouredShadow() {
    const auto tint = [](int c, int colour) {
        return uint8_t(c == 255 ? colour : c * colour >> 8);
    };
    return ShadowCase(
        "AColouredShadowMultipliesByItsColour", {"Shadow Colour=255,128,0"}, kOpaque, kBlueFrame,
        Colour{255, tint(kBlue.red, 255), tint(kBlue.green, 128), tint(kBlue.blue, 0)});
}

// A caster of alpha 128: amount 128, strength 128 x 256 x 65794 >> 24 =
// 128, and 255 x (256 - 128) >> 8 = 127.
EffectCase HalfAlphaShadow() {
    return ShadowCase("ACasterOfHalfAlphaCastsHalfAShadow", {}, kHalfWhite, kWhiteFrame,
                      Colour{255, 127, 127, 127});
}

// Two casters of alpha 128 over one point: 128 and 128 unite to 192,
// strength 192, and 255 x 64 >> 8 = 63.
EffectCase UnitedShadows() {
    EffectCase c = ShadowCase("TwoShadowsOverOnePointUnite",
                              {"Move X 3=6", "Move Z 3=-1", "Casts Shadows 3=1"}, kHalfWhite,
                              kWhiteFrame, Colour{255, 63, 63, 63});
    c.layers.push_back({"Layer 3", kHalfWhite});
    return c;
}

// The input drawn only as its shadow: the second layer is black wherever it
// shows, also where the input would hide it.
EffectCase ShadowOnly() {
    EffectCase c = ShadowCase("AShadowOnlyLayerShadowsAndShowsNothing", {"Shadow Only 1=1"},
                              kOpaque, kBlueFrame, Colour{255, 0, 0, 0});
    c.pixels.push_back({8, 4, Colour{255, 0, 0, 0}});
    c.pixels.push_back({9, 6, Colour{255, 0, 0, 0}});
    return c;
}

EffectCase CastsOnItselfAlone() {
    EffectCase c = Scene("ALayerCastingAndReceivingAloneIsNotShadowed",
                         {"Casts Shadows 1=1", "Receives Shadows 1=1", "Shadow=1"}, kOpaque);
    c.model = [](int32_t x, int32_t y, int) { return kOpaque.pixel(x, y); };
    return c;
}

// The light 12 above the frame's left edge middle; the input moved left
// by 8 (its right edge at 4) casts on the second layer 6 behind: the rays
// through the edge reach it at 6 (1.5 x 4), seen at 6, and the input hides
// it left of 4. Full shadow strength and no ambient leave column 4 black.
EffectCase LightCastShadow() {
    EffectCase c = Scene("ALightCastsALayersShadowOnTheLayerBehind",
                         {"Move X 1=-8", "Move Z 2=6", "Casts Shadows 1=1", "Receives Shadows 2=1",
                          "Lights Cast Shadows=1", "Light Intensity=100", "Ambient=0", "Light X=0"},
                         kOpaque);
    c.layers = {{"Layer 2", kWhiteFrame}};
    for (int32_t y : {2, 4, 6})
        c.pixels.push_back({4, y, Colour{255, 0, 0, 0}});
    c.tolerance = 1;
    c.deepTolerance = 3;
    c.references = {{{"Move X 1=-8", "Move Z 2=6", "Casts Shadows 1=1", "Receives Shadows 2=1",
                      "Light Intensity=100", "Ambient=0", "Light X=0"},
                     0,
                     true}};
    return c;
}

// A sphere of radius 3 whose centre stands at (8, 4) and, with the light
// at elevation e from the right, throws its shadow onto the second layer
// (depth 0, the frame) shifted by z cot e: an opaque sphere makes it black.
EffectCase SphereShadow(const char* name, const char* z, const char* elevation,
                        std::vector<std::pair<int32_t, int32_t>> shadowed,
                        std::vector<std::pair<int32_t, int32_t>> lit) {
    EffectCase c = Scene(name,
                         {"Sphere=Front", "Sphere Radius=3", "Sphere X=2", z, "Casts Shadows 1=1",
                          "Receives Shadows 2=1", "Shadow=1", elevation, "Shadow Direction=0"},
                         kBlueFrame);
    c.layers = {{"Layer 2", kRedFrame}};
    for (const auto& [x, y] : shadowed)
        c.pixels.push_back({x, y, Colour{255, 0, 0, 0}});
    for (const auto& [x, y] : lit)
        c.pixels.push_back({x, y, kRed});
    c.tolerance = 1;
    c.deepTolerance = 3;
    return c;
}

// The light 12 above the frame's middle (6, 4); a shadow-only sphere of
// radius 2 halfway there throws a disc of radius 12 x tan(asin(2 / 6)) =
// 4.24 round (6, 4) on the second layer. Around the light, a sphere of
// radius 3 hides it from every point of the layer.
EffectCase SphereLightShadow(const char* name, const char* radius, const char* z,
                             std::vector<std::pair<int32_t, int32_t>> shadowed) {
    const std::vector<std::string> settings = {"Sphere=Front",
                                               radius,
                                               z,
                                               "Shadow Only 1=1",
                                               "Casts Shadows 1=1",
                                               "Receives Shadows 2=1",
                                               "Light Intensity=100",
                                               "Ambient=0"};
    std::vector<std::string> casting = settings;
    casting.push_back("Lights Cast Shadows=1");
    EffectCase c = Scene(name, casting, kBlueFrame);
    c.layers = {{"Layer 2", kWhiteFrame}};
    for (const auto& [x, y] : shadowed)
        c.pixels.push_back({x, y, Colour{255, 0, 0, 0}});
    c.tolerance = 1;
    c.deepTolerance = 3;
    // Elsewhere the layer is lit as without the shadow.
    c.references = {{settings, 0, true}};
    return c;
}

// At draft quality the soft shadow is the mean of its vertices' hard
// shadows, and a sphere's shadow takes one ray per pixel; the layers take
// whole pixels, so only pixels well inside are chosen.
EffectCase AtDraftQuality(EffectCase c, std::vector<ChosenPixel> pixels) {
    c.name += "AtDraftQuality";
    c.quality = PF_Quality_LO;
    c.pixels = std::move(pixels);
    return c;
}

const EffectCase kCases[] = {
    AtDraftQuality(ShadowCase("ASoftShadowIsBlackInItsUmbra", {"Shadow Softness=20"}, kOpaque,
                              kBlueFrame, Colour{255, 0, 0, 0}),
                   {{2, 2, kBlack}, {4, 4, kBlack}, {3, 3, kBlack}, {5, 5, kBlack}}),
    AtDraftQuality(SphereShadow("ASphereBeforeAFlatLayerShadowsIt", "Sphere Z=-4",
                                "Shadow Elevation=45", {}, {}),
                   {{1, 4, kBlack}, {2, 3, kBlack}, {3, 5, kBlack}, {0, 0, kRed}, {0, 7, kRed}}),
    SphereLightShadow("ASphereBeforeALightCastsADiscOfShadow", "Sphere Radius=2", "Sphere Z=-6",
                      {{5, 4}, {6, 4}, {3, 4}, {6, 1}}),
    SphereLightShadow("ALightInsideASphereIsHiddenFromTheWholeLayer", "Sphere Radius=3",
                      "Sphere Z=-12", {{0, 0}, {11, 7}, {6, 4}, {2, 6}}),
    ColouredShadow(),
    HalfAlphaShadow(),
    UnitedShadows(),
    ShadowOnly(),
    CastsOnItselfAlone(),
    LightCastShadow(),
    // 4 in front at 45 degrees: an ellipse about (4, 4), 4.24 by 3.
    SphereShadow("ASphereBeforeAFlatLayerShadowsIt", "Sphere Z=-4", "Shadow Elevation=45",
                 {{1, 4}, {2, 3}, {3, 5}}, {{0, 0}, {0, 7}, {11, 0}}),
    // Cutting the layer at 20 degrees: the front half's shadow reaches 8.77
    // to the left of (8, 4).
    SphereShadow("ASphereCuttingAFlatLayerShadowsItsFrontSide", "Sphere Z=0", "Shadow Elevation=20",
                 {{1, 4}, {2, 3}, {0, 4}}, {{0, 0}, {1, 7}}),
    // Behind the layer, the layer between it and the light: no shadow.
    SphereShadow("ASphereBehindAFlatLayerCastsNothingOnIt", "Sphere Z=5", "Shadow Elevation=45", {},
                 {{1, 4}, {6, 4}, {8, 4}, {3, 3}}),
    // A light of 2 degrees: the pixels deep in the shadow stay black.
    ShadowCase("ASoftShadowIsBlackInItsUmbra", {"Shadow Softness=20"}, kOpaque, kBlueFrame,
               Colour{255, 0, 0, 0}),
    ShadowCase("ASoftShadowOfTheBetterMethodIsBlackInItsUmbra",
               {"Shadow Softness=20", "Shadow Method=Better"}, kOpaque, kBlueFrame,
               Colour{255, 0, 0, 0}),
    TurnedCasterCase(),
    EdgeOnCasterCase(),
    EdgeOnCasterCase("AnEdgeOnCastersSoftShadowIsCutAtItsPlane", "Shadow Softness=20"),
    SceneShadowCase("AFlatLayerCastsABlackSceneShadowBehindIt", "Shadow Intensity=100", 0),
    SceneShadowCase("AHalfIntensitySceneShadowHalvesTheReceiver", "Shadow Intensity=50", 128),
    AtRest(),
    EarlierAtOneDepth(),
    HalfOpacity(),
    HalfOverOpaque(),
    DarkeningEdge(),
    Crossing(),
    LitWithoutFalloff(),
    LitInACone(),
    MotionBlurred(),
    MotionBlurredAfterAnAbsentLayer(),
    SphereFront(),
    SphereFrontLowQuality(),
    SphereBack(),
    SphereInnerThroughOuter(),
    SphereBothFaces(),
    SphereBeforePlane(),
    SphereBehindPlane(),
};

ZKT_EFFECT_CASES(SceneProbe, kCases);

} // namespace
