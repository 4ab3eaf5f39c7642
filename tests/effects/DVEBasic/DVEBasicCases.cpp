// DVE Basic through its real plug-in files: a layer at rest is the picture,
// "Crop Bot-Right" at (0.8, 0.9) cuts 0.2 off the right and 0.1 off the
// bottom, "Blend" softens all four edges with square corners, the scale
// lock, and the adaptive snapshot counts by how far the layer travels.
#include "DVESnapshots.h"
#include "EffectBench.h"

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace effectbench;
using dvesnapshots::Moving;

constexpr char kEffect[] = "ZKT DVE Basic";
constexpr int32_t kWidth = 20, kHeight = 10;

Colour PicturePixel(int32_t x, int32_t y) {
    return Colour{255, uint8_t(240 - 10 * x), uint8_t(15 + 23 * y), uint8_t(60 + 3 * (x + y))};
}

EffectCase Case(const char* name, std::vector<std::string> settings) {
    EffectCase c;
    c.name = name;
    c.effect = kEffect;
    c.settings = std::move(settings);
    c.input = InputFrame{kWidth, kHeight, PicturePixel};
    c.tolerance = 1;
    return c;
}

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

// 0.2 of 20 columns off the right, 0.1 of 10 rows off the bottom: the
// last columns and the last row are empty, the top left kept.
EffectCase Cropped() {
    EffectCase c = Case("CropBotRightCutsTheRightAndBottom", {"Crop Bot-Right=16,9"});
    const Colour none{0, 0, 0, 0};
    c.pixels = {{17, 0, none}, {19, 4, none}, {18, 8, none}, {3, 9, none}, {12, 9, none}};
    c.premultipliedAgree = true;
    c.deepTolerance = 4;
    return c;
}

// A blend fades every edge: the corners lose alpha, the centre keeps it.
EffectCase Blended() {
    EffectCase c = Compared("BlendSoftensEveryEdge", {"Blend=40"}, {{{}, 0, true}});
    c.pixels = {{10, 5, PicturePixel(10, 5)}};
    return c;
}

EffectCase Snapshots(const char* name, std::vector<std::string> settings, size_t snapshots) {
    return dvesnapshots::Snapshots(Compared(name, std::move(settings), {}), snapshots);
}

const EffectCase kCases[] = {
    AtRest(),
    Cropped(),
    Blended(),
    Compared("LockedScaleYFollowsScaleX", {"Scale X=70", "Scale Y=120"},
             {{{"Scale X=70", "Scale Y=70"}, 0, false},
              {{"Lock to Scale X=0", "Scale X=70", "Scale Y=120"}, 0, true}}),
    Compared("TumbleTurnsThePlane", {"Tumble=40"}, {{{}, 0, true}}),
    Compared("ShutterZeroDrawsOnce", {"Motion Blur On=1", "Shutter Angle=0"},
             {{{"Motion Blur On=0"}, 0, false}}),
    Snapshots("AdaptiveSmoothestOver25PixelsTakesEight", Moving(25, {"Blur Quality=Smoothest"}), 8),
    Snapshots("AdaptiveSmoothestOver50PixelsTakesSixteen", Moving(50, {"Blur Quality=Smoothest"}),
              16),
    Snapshots("AdaptiveRoughTakesTwo", Moving(5, {"Blur Quality=Rough"}), 2),
};

} // namespace

ZKT_EFFECT_CASES(DVEBasic, kCases);
