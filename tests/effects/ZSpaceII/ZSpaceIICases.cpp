// Z Space II through its real plug-in files, "Plane 1" showing the input
// and the other layers their own frames: "View" draws one layer alone and
// the first plane still leads the layers tied to it; the links compose
// their transforms; the scale and pivot locks; the background's depth
// against the camera's distance; the layers' shadow roles and the scene's
// shadows; motion blur along a keyed path, also under Avid's doubled
// shutter.
#include "EffectBench.h"

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace effectbench;

constexpr char kEffect[] = "ZKT ZSpaceII";
constexpr int32_t kWidth = 16, kHeight = 12;

Colour Plane1Pixel(int32_t x, int32_t y) {
    return Colour{255, uint8_t(20 + 13 * x), uint8_t(30 + 17 * y), uint8_t(200 - 5 * (x + y))};
}
InputFrame Tinted(uint8_t red, uint8_t blue) {
    return InputFrame{kWidth, kHeight, [=](int32_t x, int32_t y) {
                          return Colour{255, uint8_t(red - 7 * x), uint8_t(60 + 9 * y), blue};
                      }};
}
const InputFrame kPlane1{kWidth, kHeight, Plane1Pixel};

const Colour kClear{0, 0, 0, 0};

EffectCase Case(const char* name, std::vector<std::string> settings) {
    EffectCase c;
    c.name = name;
    c.effect = kEffect;
    c.settings = std::move(settings);
    c.input = kPlane1;
    c.layers = {{"Plane 2", Tinted(240, 40)},
                {"Plane 3", Tinted(200, 90)},
                {"Plane 4", Tinted(160, 140)},
                {"Plane 5", Tinted(120, 190)},
                {"Background", Tinted(250, 240)}};
    c.tolerance = 1;
    return c;
}

std::vector<std::string> With(std::vector<std::string> base, const std::vector<std::string>& more) {
    base.insert(base.end(), more.begin(), more.end());
    return base;
}

// The planes at half size apart, so that each shows over the background.
const std::vector<std::string> kApart = {"Scale X Plane 1=50", "Position XY Plane 1=4,3",
                                         "Scale X Plane 2=50", "Position XY Plane 2=12,3",
                                         "Scale Plane 3=50",   "Position XY Plane 3=4,9",
                                         "Scale Plane 4=50",   "Position XY Plane 4=12,9",
                                         "Scale Plane 5=25",   "Position XY Plane 5=8,6"};

// Plane 1's layer without pixels and no other layer: nothing is drawn.
EffectCase NothingToDraw() {
    EffectCase c = Case("WithEveryLayerEmptyNothingIsDrawn", {});
    c.layers.clear();
    c.withoutPixels = {{26, 0}};
    c.model = [](int32_t, int32_t, int) { return kClear; };
    return c;
}

// At rest in the container, the first plane is the input; the background
// at its depth 0 keeps its size behind it.
EffectCase AtRest() {
    EffectCase c = Case("TheFirstPlaneAtRestIsTheInput", {});
    c.layers = {{"Background", Tinted(250, 240)}};
    c.model = [](int32_t x, int32_t y, int) { return Plane1Pixel(x, y); };
    return c;
}

// "Plane 3" shows the third layer alone: as every other layer drawn fully
// transparent, not as all six.
EffectCase ViewPlane3() {
    EffectCase c = Case("ViewPlane3DrawsTheThirdLayerAlone", With(kApart, {"View=Plane 3"}));
    c.references = {
        SameAs(With(kApart, {"Opacity Plane 1=0", "Opacity Plane 2=0", "Opacity Plane 4=0",
                             "Opacity Plane 5=0", "Opacity Background=0"})),
        OtherThan(kApart)};
    c.checkFrame = [](int, int32_t, int32_t, const std::function<Colour(int32_t, int32_t)>& at) {
        EXPECT_NE(0, at(4, 9).alpha);  // the third plane's centre
        EXPECT_EQ(0, at(4, 3).alpha);  // where the first lies
        EXPECT_EQ(0, at(12, 9).alpha); // the fourth
    };
    return c;
}

// Plane 3 "In Layer 1" with only it shown: Plane 1's key frame is filled
// all the same, so Plane 3 moves with Plane 1 as when Plane 1 is drawn
// fully transparent, and not as when it is in the container.
EffectCase FollowsPlane1() {
    const std::vector<std::string> linked = {"Link#3=In Layer 1", "Position XY Plane 1=12,8",
                                             "Scale Plane 3=50"};
    EffectCase c =
        Case("APlaneInLayer1FollowsTheFirstPlaneWhenShownAlone", With(linked, {"View=Plane 3"}));
    c.references = {
        SameAs(With(linked, {"Opacity Plane 1=0", "Opacity Plane 2=0", "Opacity Plane 4=0",
                             "Opacity Plane 5=0", "Opacity Background=0"})),
        OtherThan(With(linked, {"View=Plane 3", "Link#3=In Container"}))};
    // The half-size plane about (12, 8): 8 x 6 pixels from (8, 5).
    c.checkFrame = [](int, int32_t, int32_t, const std::function<Colour(int32_t, int32_t)>& at) {
        EXPECT_NE(0, at(12, 8).alpha);
        EXPECT_EQ(0, at(4, 3).alpha);
    };
    return c;
}

// Plane 4 "In Layer 1" under Plane 1 "In Container": its own move, then
// Plane 1's (2, 2), then the container's (2, 0), as if placed freely there.
EffectCase ThreeTransforms() {
    const std::vector<std::string> scene = {"View=Plane 4", "Scale Plane 4=50",
                                            "Position XY Container=10,6",
                                            "Position XY Plane 1=10,8"};
    EffectCase c = Case("InLayer1UnderAContainedPlane1ComposesThreeTransforms",
                        With(scene, {"Link4=In Layer 1", "Position XY Plane 4=4,4"}));
    c.references = {SameAs(With(scene, {"Link4=Free", "Position XY Plane 4=8,6"})),
                    OtherThan(With(scene, {"Link4=In Container", "Position XY Plane 4=4,4"}))};
    return c;
}

// "Lock Scale" on: the Y slider does nothing; off: the axes apart.
EffectCase LockedScale() {
    const std::vector<std::string> shown = {"View=Plane 2", "Scale X Plane 2=50"};
    EffectCase c = Case("ALockedScaleFollowsX", With(shown, {"Scale Y Plane 2=100"}));
    c.references = {SameAs(With(shown, {"Lock Scale#3=0", "Scale Y Plane 2=50"})),
                    OtherThan(With(shown, {"Lock Scale#3=0", "Scale Y Plane 2=100"}))};
    return c;
}

// The container's lock likewise.
EffectCase LockedContainerScale() {
    EffectCase c =
        Case("TheContainersLockedScaleFollowsX", {"Scale X Container=50", "Scale Y Container=100"});
    c.references = {SameAs({"Lock Scale#1=0", "Scale X Container=50", "Scale Y Container=50"}),
                    OtherThan({"Lock Scale#1=0", "Scale X Container=50", "Scale Y Container=100"})};
    return c;
}

// "Lock Pivot to Position" on: the plane turns about its position, the
// pivot controls aside; off, it turns about its pivot.
EffectCase LockedPivot() {
    const std::vector<std::string> turned = {"View=Plane 1", "Scale X Plane 1=50",
                                             "Rotate Plane 1=30", "Position XY Plane 1=6,6"};
    EffectCase c = Case("ALockedPivotIsThePosition", With(turned, {"Pivot XY Plane 1=12,8"}));
    c.references = {
        SameAs(With(turned, {"Lock Pivot to Position#2=0", "Pivot XY Plane 1=6,6"})),
        OtherThan(With(turned, {"Lock Pivot to Position#2=0", "Pivot XY Plane 1=12,8"}))};
    // The turned plane's faint edges.
    c.premultipliedAgree = true;
    return c;
}

// In its own link mode the background at depth 2 is doubled (d = 2): as a
// free background of twice its scale there, and not as one of its scale.
EffectCase BackgroundDepthDoubles() {
    EffectCase c = Case("TheBackgroundAtDepth2IsDoubled",
                        {"View=Background 1", "Scale Background=50", "Position Z Background=2"});
    c.references = {SameAs({"View=Background 1", "Link#5=Free", "Scale Background=100",
                            "Position Z Background=2"}),
                    OtherThan({"View=Background 1", "Link#5=Free", "Scale Background=50",
                               "Position Z Background=2"})};
    return c;
}

// At depth -2 or nearer the background has no size: nothing is drawn.
EffectCase BackgroundGone(const char* name, const char* z) {
    EffectCase c = Case(name, {"View=Background 1", std::string("Position Z Background=") + z});
    c.model = [](int32_t, int32_t, int) { return kClear; };
    return c;
}

// A small plane in front of the first, casting onto it.
const std::vector<std::string> kShadowScene = {"Scale X Plane 2=50", "Position Z Plane 2=-0.5",
                                               "Shadow Intensity=100", "Shadow Elevation=40"};
EffectCase ShadowCase(const char* name, std::vector<std::string> settings) {
    EffectCase c = Case(name, With(kShadowScene, settings));
    c.layers = {{"Plane 2", Tinted(240, 40)}};
    return c;
}

EffectCase SceneShadows(const char* name, const char* method) {
    EffectCase c = ShadowCase(name, {std::string("Shadows#1=") + method});
    c.references = {OtherThan(With(kShadowScene, {"Shadows#1=Off"}))};
    return c;
}

// Layers that only receive cast nothing: as with the scene's shadows off.
EffectCase OnlyReceivers() {
    EffectCase c =
        ShadowCase("LayersThatOnlyReceiveCastNothing",
                   {"Shadows#1=Better", "Shadows#2=Receive Only", "Shadows#3=Receive Only"});
    c.references = {SameAs(With(kShadowScene, {"Shadows#1=Off"})),
                    OtherThan(With(kShadowScene, {"Shadows#1=Better", "Shadows#2=Receive Only",
                                                  "Shadows#3=Cast Only"}))};
    return c;
}

// A first plane that receives nothing shows no shadow.
EffectCase NoReceiver() {
    EffectCase c = ShadowCase("AFirstPlaneThatReceivesNothingShowsNoShadow",
                              {"Shadows#1=Better", "Shadows#2=Cast Only"});
    c.references = {SameAs(With(kShadowScene, {"Shadows#1=Off"}))};
    return c;
}

// Plane 2, half size, moving 8 pixels a frame to the right from (4, 6):
// sixteen snapshots over half a frame's shutter put its centre at
// 4 + s / 4, so its right edge reaches 11.75 and its left edge leaves
// x = 0 after four snapshots.
const std::vector<std::string> kMoving = {"View=Plane 2", "Scale X Plane 2=50",
                                          "Position XY Plane 2=4,6@0,12,6@1",
                                          "Motion Blur=Smoothest"};
void CheckSmear(int, int32_t, int32_t, const std::function<Colour(int32_t, int32_t)>& at) {
    EXPECT_EQ(255, at(7, 6).alpha);
    EXPECT_GT(at(11, 6).alpha, 5);
    EXPECT_LT(at(11, 6).alpha, 60);
    EXPECT_EQ(0, at(12, 6).alpha);
    EXPECT_GT(at(0, 6).alpha, 15);
    EXPECT_LT(at(0, 6).alpha, 80);
    EXPECT_EQ(0, at(7, 1).alpha);
}

EffectCase MotionBlur() {
    EffectCase c = Case("MotionBlurSmearsAlongTheKeyedPath", With(kMoving, {"Shutter Angle=180"}));
    c.layers = {{"Plane 2", Tinted(240, 40)}};
    c.references = {OtherThan(With(kMoving, {"Motion Blur=Off"}))};
    c.checkFrame = CheckSmear;
    c.premultipliedAgree = true;
    return c;
}

// Under Avid's wrapper the shutter counts double: 90 degrees smear as far.
EffectCase MotionBlurUnderAvid() {
    EffectCase c = Case("UnderAvidTheShutterCountsDouble", With(kMoving, {"Shutter Angle=90"}));
    c.layers = {{"Plane 2", Tinted(240, 40)}};
    c.wrapper = zkthost::HostWrapper::kAvid;
    c.checkFrame = CheckSmear;
    c.premultipliedAgree = true;
    return c;
}

const EffectCase kCases[] = {NothingToDraw(),
                             AtRest(),
                             ViewPlane3(),
                             FollowsPlane1(),
                             ThreeTransforms(),
                             LockedScale(),
                             LockedContainerScale(),
                             LockedPivot(),
                             BackgroundDepthDoubles(),
                             BackgroundGone("TheBackgroundAtDepthMinus2IsGone", "-2"),
                             BackgroundGone("TheBackgroundNearerThanMinus2IsGone", "-2.5"),
                             SceneShadows("FasterShadowsChangeTheFrame", "Faster # 1"),
                             SceneShadows("BetterShadowsChangeTheFrame", "Better"),
                             OnlyReceivers(),
                             NoReceiver(),
                             MotionBlur(),
                             MotionBlurUnderAvid()};

} // namespace

ZKT_EFFECT_CASES(ZSpaceII, kCases);
