// The DVE through its real plug-in files: a layer at rest is the picture,
// the crop corners cut whole pixels, "Source Opaque" drops the alpha, the
// "Source" layer replaces the input, the scale, pivot and blend locks make
// the locked values meaningless, border, shadow and each light type change
// the plane, and the motion-blur snapshots are counted by the times the
// effect reads its controls at.
#include "DVESnapshots.h"
#include "EffectBench.h"

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace effectbench;
using dvesnapshots::Moving;

constexpr char kEffect[] = "ZKT DVE";
constexpr int32_t kWidth = 20, kHeight = 10;

Colour PicturePixel(int32_t x, int32_t y) {
    return Colour{255, uint8_t(20 + 11 * x), uint8_t(30 + 21 * y), uint8_t(200 - 4 * (x + y))};
}
const InputFrame kPicture{kWidth, kHeight, PicturePixel};

EffectCase Case(const char* name, std::vector<std::string> settings) {
    EffectCase c;
    c.name = name;
    c.effect = kEffect;
    c.settings = std::move(settings);
    c.input = kPicture;
    c.tolerance = 1;
    return c;
}

// Resampled frames, against other settings' frames.
EffectCase Compared(const char* name, std::vector<std::string> settings,
                    std::vector<EffectCase::Reference> references) {
    EffectCase c = Case(name, std::move(settings));
    c.references = std::move(references);
    c.premultipliedAgree = true;
    c.deepTolerance = 4;
    return c;
}

EffectCase AtRest() {
    EffectCase c = Case("ALayerAtRestIsThePicture", {});
    c.model = [](int32_t x, int32_t y, int) { return PicturePixel(x, y); };
    return c;
}

// Crop Top-Left (0.1, 0.2) and Bot-Right (0.7, 0.9): 0.1 of the width off
// the left, 0.2 of the height off the top, 0.3 off the right, 0.1 off the
// bottom: columns 2 to 13 and rows 2 to 8 stay.
EffectCase Cropped() {
    EffectCase c =
        Case("TheCropCornersCutTheirFractions", {"Crop Top-Left=2,2", "Crop Bot-Right=14,9"});
    c.model = [](int32_t x, int32_t y, int) {
        if (x >= 2 && x < 14 && y >= 2 && y < 9)
            return PicturePixel(x, y);
        return Colour{0, 0, 0, 0};
    };
    return c;
}

// A half-transparent picture: kept as it is, or drawn opaque.
EffectCase Translucent(const char* name, bool opaque) {
    EffectCase c = Case(name, {opaque ? "Source Opaque=1" : "Source Opaque=0"});
    c.input = InputFrame{kWidth, kHeight, [](int32_t x, int32_t y) {
                             Colour p = PicturePixel(x, y);
                             p.alpha = 128;
                             return p;
                         }};
    c.model = [opaque](int32_t x, int32_t y, int) {
        Colour p = PicturePixel(x, y);
        p.alpha = opaque ? 255 : 128;
        return p;
    };
    return c;
}

EffectCase SourceLayer() {
    EffectCase c = Case("TheSourceLayerReplacesTheInput", {});
    const InputFrame other{kWidth, kHeight, [](int32_t x, int32_t y) {
                               return Colour{255, uint8_t(250 - 9 * x), uint8_t(5 * y), 90};
                           }};
    c.layers = {{"Source", other}};
    c.model = [other](int32_t x, int32_t y, int) { return other.pixel(x, y); };
    return c;
}

EffectCase Snapshots(const char* name, std::vector<std::string> settings, size_t snapshots) {
    return dvesnapshots::Snapshots(Compared(name, std::move(settings), {}), snapshots);
}

EffectCase HalfResolution() {
    // 20 layer pixels are 10 at half resolution, where the threshold is 25:
    // 16 x 10 / 25 gives 6.
    EffectCase c =
        Snapshots("AtHalfResolutionTheThresholdHalves", Moving(20, {"Blur Quality=Smoothest"}), 6);
    c.downsampleX = {1, 2};
    c.downsampleY = {1, 2};
    return c;
}

// No shutter: the plane drawn once.
EffectCase DrawnOnce(const char* name, std::vector<std::string> settings) {
    EffectCase c = Compared(name, std::move(settings), {{{"Motion Blur On=0"}, 0, false}});
    c.model = [](int32_t x, int32_t y, int) { return PicturePixel(x, y); };
    c.timeScale = 30000;
    c.timeStep = 1000;
    return c;
}

const std::vector<std::string> kSmall = {"Scale X=60"};

const EffectCase kCases[] = {
    AtRest(),
    Cropped(),
    Translucent("WithAlphaTheLayerKeepsIt", false),
    Translucent("SourceOpaqueDropsTheAlpha", true),
    SourceLayer(),
    Compared("LockedScaleYFollowsScaleX", {"Scale X=60", "Scale Y=130"},
             {{{"Scale X=60", "Scale Y=60"}, 0, false},
              {{"Lock to Scale X=0", "Scale X=60", "Scale Y=130"}, 0, true}}),
    Compared(
        "LockPivotPutsThePivotOnThePosition",
        {"Spin=40", "Position XY=12,6", "Pivot XY=3,2", "Pivot Z=1"},
        {{{"Spin=40", "Position XY=12,6"}, 0, false},
         {{"Spin=40", "Position XY=12,6", "Lock Pivot=0", "Pivot XY=3,2", "Pivot Z=1"}, 0, true}}),
    Compared("LockBlendGivesEveryEdgeTheLeftAmount", {"Lock Blend=1", "Blend Left=50"},
             {{{"Blend Left=50", "Blend Top=50", "Blend Right=50", "Blend Bottom=50"}, 0, false},
              {{"Blend Left=50"}, 0, true}}),
    Compared("BlendCornerShapeMatters",
             {"Blend Corner Shape=Square", "Blend Left=40", "Lock Blend=1"},
             {{{"Blend Left=40", "Lock Blend=1"}, 0, true}}),
    Compared("TheBorderFramesTheLayer", {"Scale X=60", "Border Width=20", "Border Color=250,0,0"},
             {{kSmall, 0, true}}),
    Compared("TheDropShadowFallsBesideTheLayer",
             {"Scale X=60", "Drop Shadow On=1", "Shadow Distance=30"},
             {{{"Scale X=60", "Drop Shadow On=0", "Shadow Distance=30"}, 0, true}}),
    Compared("WithoutTheSwitchNoShadowFalls", {"Scale X=60", "Shadow Distance=30"},
             {{kSmall, 0, false}}),
    Compared("HalfAmbientDarkensTheLayer", {"Ambient Light=50"}, {{{}, 0, true}}),
    Compared("ADiffuseLightLightsThePlane", {"Light 1 On=1", "Light Type 1=Diffuse-Specular"},
             {{{}, 0, true}}),
    Compared("ASpotlightLightsThePlane", {"Light 2 On=1", "Light Type 2=Spotlight"},
             {{{}, 0, true}}),
    Compared("AZorovEvazuLightLightsThePlane", {"Light 3 On=1", "Light Type 3=Zorov Evazu"},
             {{{}, 0, true}}),
    DrawnOnce("MotionBlurOffDrawsOnce", {"Motion Blur On=0", "Shutter Angle=360"}),
    DrawnOnce("ShutterZeroDrawsOnce", {"Motion Blur On=1", "Shutter Angle=0"}),
    Compared("AMotionlessLayerDrawsOnce", {"Motion Blur On=1", "Shutter Angle=360"},
             {{{"Motion Blur On=0"}, 0, false}}),
    Snapshots("SmoothestTakesSixteenSnapshots",
              Moving(10, {"Blur Quality=Smoothest", "Adaptive Motion Blur=0"}), 16),
    Snapshots("AdaptiveSmoothestOverTenPixelsTakesThree", Moving(10, {"Blur Quality=Smoothest"}),
              3),
    HalfResolution(),
    Snapshots("AdaptiveRoughTakesTwo", Moving(10, {"Blur Quality=Rough"}), 2),
    Snapshots("AdaptiveMediumOverSixtyPixelsTakesFour", Moving(60, {"Blur Quality=Medium"}), 4),
};

} // namespace

ZKT_EFFECT_CASES(DVE, kCases);
