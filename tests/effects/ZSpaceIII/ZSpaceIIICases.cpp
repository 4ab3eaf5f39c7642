// Z Space III through its real plug-in files, "Plane 1" showing the input
// and the other three layers their own frames: with nothing to draw the
// frame stays as the shell cleared it; "View" draws one layer alone; a
// plane linked "In Layer 1" follows the first plane even when only it is
// shown; a sphere too faint for one level of opacity, of no scale, cropped
// to nothing or behind the camera adds nothing.
#include "EffectBench.h"

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace effectbench;

constexpr char kEffect[] = "ZKT ZSpaceIII";
constexpr int32_t kWidth = 16, kHeight = 12;

Colour Plane1Pixel(int32_t x, int32_t y) {
    return Colour{255, uint8_t(20 + 13 * x), uint8_t(30 + 17 * y), uint8_t(200 - 5 * (x + y))};
}
const InputFrame kPlane1{kWidth, kHeight, Plane1Pixel};
const InputFrame kPlane2{kWidth, kHeight, [](int32_t x, int32_t y) {
                             return Colour{255, uint8_t(240 - 9 * x), uint8_t(60 + 7 * y), 40};
                         }};
const InputFrame kSphere1{kWidth, kHeight, [](int32_t x, int32_t y) {
                              return Colour{255, 90, uint8_t(250 - 11 * x), uint8_t(30 + 15 * y)};
                          }};
const InputFrame kSphere2{kWidth, kHeight, [](int32_t x, int32_t y) {
                              return Colour{255, uint8_t(10 + 15 * y), 200, uint8_t(40 + 12 * x)};
                          }};

const Colour kClear{0, 0, 0, 0};

EffectCase Case(const char* name, std::vector<std::string> settings) {
    EffectCase c;
    c.name = name;
    c.effect = kEffect;
    c.settings = std::move(settings);
    c.input = kPlane1;
    c.layers = {{"Plane 2", kPlane2}, {"Sphere 1", kSphere1}, {"Sphere 2", kSphere2}};
    c.tolerance = 1;
    return c;
}

// The other layers apart, so that each shows: the second plane smaller and
// to the left, the spheres to the right, one above the other.
const std::vector<std::string> kApart = {"Scale Plane 2=50",  "Position XY Plane 2=4,6",
                                         "Scale Sphere 1=60", "Position XY Sphere 1=12,3",
                                         "Scale Sphere 2=60", "Position XY Sphere 2=12,9"};

std::vector<std::string> Apart(std::vector<std::string> more) {
    more.insert(more.begin(), kApart.begin(), kApart.end());
    return more;
}

// Plane 1's layer without pixels and no other layer: the scene is empty,
// nothing is drawn, and the frame stays as the shell cleared it for the
// scene.
EffectCase NothingToDraw() {
    EffectCase c = Case("WithEveryLayerEmptyNothingIsDrawn", {});
    c.layers.clear();
    c.withoutPixels = {{21, 0}};
    c.model = [](int32_t, int32_t, int) { return kClear; };
    return c;
}

// "View" pointing at a layer that shows nothing draws nothing.
EffectCase ViewOfAnEmptyLayer() {
    EffectCase c = Case("AViewOfAnEmptyLayerDrawsNothing", {"View=Sphere 2"});
    c.layers = {{"Plane 2", kPlane2}, {"Sphere 1", kSphere1}};
    c.model = [](int32_t, int32_t, int) { return kClear; };
    return c;
}

// At rest in the container, the first plane is the input.
EffectCase AtRest() {
    EffectCase c = Case("TheFirstPlaneAtRestIsTheInput", {});
    c.layers.clear();
    c.model = [](int32_t x, int32_t y, int) { return Plane1Pixel(x, y); };
    return c;
}

// "Sphere 1" shows the third layer alone: the frame of every layer drawn
// but the others made fully transparent, and not that of all four.
EffectCase ViewSphere1() {
    EffectCase c = Case("ViewSphere1DrawsTheThirdLayerAlone", Apart({"View=Sphere 1"}));
    c.references = {SameAs(Apart({"Opacity Plane 1=0", "Opacity Plane 2=0", "Opacity Sphere 2=0"})),
                    OtherThan(Apart({}))};
    c.checkFrame = [](int, int32_t, int32_t, const std::function<Colour(int32_t, int32_t)>& at) {
        EXPECT_EQ(0, at(1, 6).alpha);   // where the second plane lies
        EXPECT_NE(0, at(12, 3).alpha);  // the first sphere's centre
        EXPECT_EQ(0, at(12, 10).alpha); // the second sphere's lower part
    };
    return c;
}

// Plane 2 "In Layer 1" with only it shown: Plane 1's key frame is filled
// all the same, so Plane 2 moves with Plane 1 as when Plane 1 is drawn
// fully transparent, and not as when it is linked to the container.
EffectCase FollowsPlane1() {
    const std::vector<std::string> linked = {"Link#2=In Layer 1", "Position XY Plane 1=12,8",
                                             "Scale Plane 2=50"};
    auto with = [&](std::vector<std::string> more) {
        more.insert(more.begin(), linked.begin(), linked.end());
        return more;
    };
    EffectCase c = Case("APlaneInLayer1FollowsTheFirstPlaneWhenShownAlone", with({"View=Plane 2"}));
    c.references = {SameAs(with({"Opacity Plane 1=0", "Opacity Sphere 1=0", "Opacity Sphere 2=0"})),
                    OtherThan(with({"View=Plane 2", "Link#2=In Container"}))};
    // The half-size plane about (12, 8): 8 x 6 pixels from (8, 5).
    c.checkFrame = [](int, int32_t, int32_t, const std::function<Colour(int32_t, int32_t)>& at) {
        EXPECT_NE(0, at(12, 8).alpha);
        EXPECT_EQ(0, at(4, 3).alpha);
        EXPECT_EQ(0, at(2, 10).alpha);
    };
    return c;
}

// At 0.3 % a sphere's opacity level is 0: it adds nothing to the frame,
// which is that of the first plane alone; at full opacity it shows.
EffectCase FaintSphere() {
    EffectCase c = Case("ASphereAtThreeTenthsOfAPercentAddsNothing", {"Opacity Sphere 1=0.3"});
    c.layers = {{"Sphere 1", kSphere1}};
    c.references = {SameAs({"View=Plane 1"}), OtherThan({})};
    return c;
}

// A sphere that cannot be seen adds nothing either: no radius, an empty
// crop, its centre behind the camera.
EffectCase Unseen(const char* name, std::vector<std::string> settings) {
    EffectCase c = Case(name, std::move(settings));
    c.layers = {{"Sphere 1", kSphere1}};
    c.references = {SameAs({"View=Plane 1"}), OtherThan({})};
    return c;
}

// Shadows and the light change the frame of the four layers.
EffectCase LitAndShadowed() {
    EffectCase c = Case("TheLightAndTheShadowsChangeTheFrame",
                        Apart({"Shadows#1=Better", "Light On#5=1", "Light Type=Spotlight",
                               "Light Casts Shadows=1", "Position Z Sphere 1=-0.5"}));
    c.references = {OtherThan(Apart({"Position Z Sphere 1=-0.5"}))};
    // The spheres' rims are resampled between pixels.
    c.sampledAgree = true;
    return c;
}

const EffectCase kCases[] = {
    NothingToDraw(),
    ViewOfAnEmptyLayer(),
    AtRest(),
    ViewSphere1(),
    FollowsPlane1(),
    FaintSphere(),
    Unseen("ASphereOfNoScaleAddsNothing", {"Scale Sphere 1=0"}),
    Unseen("ASphereCroppedToNothingAddsNothing",
           {"Crop Top-Left Sphere 1=10,4", "Crop Bot-Right Sphere 1=6,9"}),
    Unseen("ASphereBehindTheCameraAddsNothing", {"Position Z Sphere 1=-20"}),
    LitAndShadowed()};

} // namespace

ZKT_EFFECT_CASES(ZSpaceIII, kCases);
