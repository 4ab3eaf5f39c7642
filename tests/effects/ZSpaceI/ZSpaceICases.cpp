// Z Space I through its real plug-in files, "Plane 1" showing the input and
// the other three layers their own frames: with nothing to draw the frame
// stays as the shell cleared it; the first plane at rest is the
// input; "View" draws one layer alone; the background keeps its apparent
// size in depth; a plane lit by "Light 2 Only" is lit by the second
// spotlight alone; a plane that only receives shadows casts none; a moving
// plane under "Smoothest" motion blur is the mean of its sixteen snapshots;
// a keyframed spotlight switch holds across the snapshots of one frame.
#include "EffectBench.h"

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace effectbench;

constexpr char kEffect[] = "ZKT ZSpaceI";
constexpr int32_t kWidth = 16, kHeight = 12;

Colour Plane1Pixel(int32_t x, int32_t y) {
    return Colour{255, uint8_t(20 + 13 * x), uint8_t(30 + 17 * y), uint8_t(200 - 5 * (x + y))};
}
const InputFrame kPlane1{kWidth, kHeight, Plane1Pixel};
const InputFrame kPlane2{kWidth, kHeight, [](int32_t x, int32_t y) {
                             return Colour{255, uint8_t(240 - 9 * x), uint8_t(60 + 7 * y), 40};
                         }};
const InputFrame kPlane3{kWidth, kHeight, [](int32_t x, int32_t y) {
                             return Colour{255, 90, uint8_t(250 - 11 * x), uint8_t(30 + 15 * y)};
                         }};
const InputFrame kBackground{
    kWidth, kHeight, [](int32_t x, int32_t y) {
        return Colour{255, uint8_t(10 + 15 * y), 200, uint8_t(40 + 12 * x)};
    }};

EffectCase Case(const char* name, std::vector<std::string> settings) {
    EffectCase c;
    c.name = name;
    c.effect = kEffect;
    c.settings = std::move(settings);
    c.input = kPlane1;
    c.layers = {{"Plane 2", kPlane2}, {"Plane 3", kPlane3}, {"Background", kBackground}};
    c.tolerance = 1;
    return c;
}

template <typename... More>
std::vector<std::string> With(std::vector<std::string> base, More&&... more) {
    (base.push_back(std::forward<More>(more)), ...);
    return base;
}

// The other planes apart, small, so that each shows.
const std::vector<std::string> kApart = {"Scale X Plane 2=50", "Position XY Plane 2=4,6",
                                         "Scale X Plane 3=50", "Position XY Plane 3=12,6"};

// Plane 1's layer without pixels and no other layer: nothing is drawn, and
// the frame stays as the shell cleared it for the scene.
EffectCase NothingToDraw() {
    EffectCase c = Case("WithEveryLayerEmptyNothingIsDrawn", {});
    c.layers.clear();
    c.withoutPixels = {{27, 0}};
    c.model = [](int32_t, int32_t, int) { return Colour{0, 0, 0, 0}; };
    return c;
}

// At rest in the container, the background behind, the first plane is the
// input.
EffectCase AtRest() {
    EffectCase c = Case("TheFirstPlaneAtRestIsTheInput", {});
    c.layers.clear();
    c.model = [](int32_t x, int32_t y, int) { return Plane1Pixel(x, y); };
    return c;
}

// "Ambient Light" is the first light's ambient on the plane: with no light
// reaching it, the plane keeps that share of its colour (the level
// trunc(ambient x 2.565) of 256), its alpha whole.
EffectCase Ambient(const char* name, const char* setting, int level) {
    EffectCase c = AtRest();
    c.name = name;
    c.settings = {setting};
    c.model = [level](int32_t x, int32_t y, int) {
        Colour p = Plane1Pixel(x, y);
        p.red = uint8_t(p.red * level >> 8);
        p.green = uint8_t(p.green * level >> 8);
        p.blue = uint8_t(p.blue * level >> 8);
        return p;
    };
    return c;
}

// "Plane 3" shows the third layer alone: the frame of every layer drawn but
// the others made fully transparent, and not that of all four.
EffectCase ViewPlane3() {
    EffectCase c = Case("ViewPlane3DrawsTheThirdLayerAlone", With(kApart, "View=Plane 3"));
    c.references = {
        SameAs(With(kApart, "Opacity Plane 1=0", "Opacity Plane 2=0", "Opacity Background=0")),
        OtherThan(kApart)};
    c.checkFrame = [](int, int32_t, int32_t, const std::function<Colour(int32_t, int32_t)>& at) {
        EXPECT_EQ(0, at(4, 6).alpha);
        EXPECT_NE(0, at(12, 6).alpha);
    };
    return c;
}

// The background alone at half size: at Position Z 2 its scale doubles and
// it covers what it covers at depth 0; linked "Free" it keeps its scale and
// looks half as large.
EffectCase BackgroundInDepth() {
    const std::vector<std::string> half = {"View=Background", "Scale Background=50",
                                           "Position Z Background=2"};
    EffectCase c = Case("TheBackgroundKeepsItsApparentSizeInDepth", half);
    c.references = {OtherThan(With(half, "Link#4=Free"))};
    // 8 x 6 pixels about the centre: from (4, 3) to (11, 8).
    c.checkFrame = [](int, int32_t, int32_t, const std::function<Colour(int32_t, int32_t)>& at) {
        EXPECT_NE(0, at(5, 4).alpha);
        EXPECT_NE(0, at(10, 7).alpha);
        EXPECT_EQ(0, at(2, 1).alpha);
        EXPECT_EQ(0, at(13, 10).alpha);
    };
    return c;
}

// Both spotlights on the first plane: "Light 2 Only" is the frame with the
// first spotlight switched off, and not that with both lighting it.
const std::vector<std::string> kTwoLights = {
    "Spotlight 1 On=1",           "Spotlight 2 On=1",           "Source XY Spotlight 1=2,2",
    "Target XY Spotlight 1=4,4",  "Width Spotlight 1=60",       "Color Spotlight 1=255,0,0",
    "Source XY Spotlight 2=14,2", "Target XY Spotlight 2=12,8", "Width Spotlight 2=60",
    "Color Spotlight 2=0,0,255"};
EffectCase Light2Only() {
    EffectCase c = Case("LightTwoOnlyIsLitByTheSecondSpotlightAlone",
                        With(kTwoLights, "Lights#1=Light 2 Only"));
    c.layers.clear();
    c.references = {SameAs(With(kTwoLights, "Spotlight 1 On=0")), OtherThan(kTwoLights),
                    OtherThan(With(kTwoLights, "Spotlight 2 On=0"))};
    return c;
}

// Plane 2 in front of the first plane under the scene's shadows: as
// "Receive Only" it casts nothing, as with no part in shadows; as "Cast and
// Receive" it darkens the plane behind.
const std::vector<std::string> kInFront = {"Shadows#1=Better", "Shadow Intensity=100",
                                           "Scale X Plane 2=50", "Position Z Plane 2=-0.5"};
EffectCase ReceiveOnly() {
    EffectCase c = Case("ReceiveOnlyCastsNoShadow", With(kInFront, "Shadows#3=Receive Only"));
    c.layers = {{"Plane 2", kPlane2}};
    c.references = {SameAs(With(kInFront, "Shadows#3=Off")),
                    OtherThan(With(kInFront, "Shadows#3=Cast and Receive"))};
    return c;
}

// The mean over the snapshots of the first plane moving one pixel along
// the row per snapshot, colours weighted by coverage.
Colour Smeared(int32_t x, int32_t y, int32_t n) {
    int covered = 0, sum[3] = {0, 0, 0};
    for (int32_t s = 0; s < n; ++s) {
        const int32_t from = x - s;
        if (from < 0)
            continue;
        const Colour p = Plane1Pixel(from, y);
        ++covered;
        sum[0] += p.red;
        sum[1] += p.green;
        sum[2] += p.blue;
    }
    if (covered == 0)
        return Colour{0, 0, 0, 0};
    return Colour{uint8_t(255 * covered / n), uint8_t(sum[0] / covered), uint8_t(sum[1] / covered),
                  uint8_t(sum[2] / covered)};
}

// Sixteen pixels in a frame under a full shutter: sixteen snapshots one
// pixel apart.
EffectCase Smoothest() {
    EffectCase c =
        Case("SmoothestIsTheMeanOfSixteenSnapshots",
             {"Position XY Plane 1=8,6@0,24,6@1", "Motion Blur=Smoothest", "Shutter Angle=360"});
    c.layers.clear();
    c.duration = 4;
    c.timeScale = 30000;
    c.timeStep = 1000;
    c.tolerance = 3;
    c.model = [](int32_t x, int32_t y, int) { return Smeared(x, y, 16); };
    return c;
}

// Plane 2 at opacity 0 adds nothing to the scene nor to its snapshots: the
// moving first plane is smeared as alone.
EffectCase SmoothestBesideAnInvisiblePlane() {
    EffectCase c = Smoothest();
    c.name = "AnInvisiblePlaneAddsNoSnapshots";
    c.settings.push_back("Opacity Plane 2=0");
    c.layers = {{"Plane 2", kPlane2}};
    return c;
}

// A switch keyframed off two frames on holds for every snapshot of frame 0,
// under a shutter ten frames long: the frame with the light on throughout.
EffectCase SwitchHoldsInSnapshots() {
    const std::vector<std::string> moving = {
        "Position XY Plane 1=8,6@0,9,6@10", "Motion Blur=Medium",        "Shutter Angle=3600",
        "Source XY Spotlight 1=8,2",        "Target XY Spotlight 1=8,8", "Width Spotlight 1=60"};
    EffectCase c = Case("AKeyframedSpotlightSwitchHoldsInEverySnapshot",
                        With(moving, "Spotlight 1 On=1@0,0@2"));
    c.layers.clear();
    c.duration = 12;
    c.references = {SameAs(With(moving, "Spotlight 1 On=1")),
                    OtherThan(With(moving, "Spotlight 1 On=0"))};
    return c;
}

const EffectCase kCases[] = {
    NothingToDraw(),
    AtRest(),
    Ambient("AmbientLightHalfDarkensTheUnlitPlane", "Ambient Light Plane 1=50", 128),
    Ambient("AmbientLightNoneBlackensTheUnlitPlane", "Ambient Light Plane 1=0", 0),
    ViewPlane3(),
    BackgroundInDepth(),
    Light2Only(),
    ReceiveOnly(),
    Smoothest(),
    SmoothestBesideAnInvisiblePlane(),
    SwitchHoldsInSnapshots()};

} // namespace

ZKT_EFFECT_CASES(ZSpaceI, kCases);
