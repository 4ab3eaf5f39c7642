// Matte Choker through its real plug-in files. On an even matte the blurs
// keep the alpha and each choker is its levels alone: with m = choke + 127
// and s = gray softness / 100, black m (1 - s) and white
// 255 - (255 - m)(1 - s); the iterations repeat both chokers.
#include "EffectBench.h"

#include <cmath>

namespace {

using namespace effectbench;

// Renders frames of one even colour and compares them with alphas worked out by a small model of
// the levels. Choked is one pass of one choker, Defaults repeats it, and EvenAlpha spreads the
// result over the frame. The region cases have no single expected alpha, so they pass no model and
// list sample pixels from RegionPixels instead. The colour 30, 160, 220 is written out in Even,
// EvenAlpha and RegionPixels and must stay the same in all three.
constexpr int kWidth = 16, kHeight = 8;

InputFrame Even(uint8_t alpha) {
    return Solid(kWidth, kHeight, Colour{alpha, 30, 160, 220});
}

// White - black is 255 (1 - k), so the slope is 100 / softness: choke 75 with softness 20 gives 5,
// and 200 becomes (200 - 161.6) x 5 = 192. At softness 0 both points meet at m and the two returns
// take every alpha, m itself going to 0, so the division by zero is not reached.
float Choked(float a, float choke, float softness) {
    const float m = choke + 127.0f, k = 1.0f - softness / 100.0f;
    const float black = m * k, white = 255.0f - (255.0f - m) * k;
    if (a <= black)
        return 0.0f;
    if (a >= white)
        return 255.0f;
    return (a - black) / (white - black) * 255.0f;
}

// iterations of the default choker 1 (choke 75, soften 20); choker 2 at
// its defaults levels nothing.
uint8_t Defaults(uint8_t alpha, int iterations) {
    // Stays a float between passes: 200 goes to 192, then 152, then 0. One level of rounding after
    // the first pass is five after the second, which the tolerance of 6 in "TwoIterations" covers.
    float a = alpha;
    for (int i = 0; i < iterations; ++i)
        a = Choked(a, 75.0f, 20.0f);
    return uint8_t(std::lround(a));
}

Model EvenAlpha(uint8_t alpha) {
    return [=](int32_t, int32_t, int) { return Colour{alpha, 30, 160, 220}; };
}

EffectCase Case(const char* name, std::vector<std::string> settings, InputFrame input, Model model,
                std::vector<ChosenPixel> pixels = {}, int tolerance = 2) {
    EffectCase c;
    c.name = name;
    c.effect = "ZKT Matte Choker";
    c.settings = std::move(settings);
    c.input = std::move(input);
    c.model = std::move(model);
    c.pixels = std::move(pixels);
    c.tolerance = tolerance;
    return c;
}

// Has to stand above kCases, since both are built at start-up in the order of their definitions.
const std::vector<std::string> kHardStep = {"Blur 1=0", "Gray Soften 1=0"};

std::vector<std::string> With(std::vector<std::string> a, std::vector<std::string> b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Inside a rectangle from (4, 2) to (12, 6) the matte is choked, outside
// it keeps the source's.
std::vector<ChosenPixel> RegionPixels(uint8_t source, uint8_t choked, bool inside) {
    std::vector<ChosenPixel> out;
    for (int32_t y : {0, 1, 3, 4, 7})
        for (int32_t x : {0, 2, 6, 9, 15}) {
            // Samples keep one pixel away from the rectangle's edge on both sides, so (6, 1) and
            // (9, 1) are neither in nor out and are skipped.
            const bool in = x >= 5 && x < 11 && y >= 3 && y < 5;
            const bool out_ = x < 3 || x >= 13 || y < 1 || y >= 7;
            if (!in && !out_)
                continue;
            // Equal flags mean choked: inner pixels when inside is true, outer ones when it is
            // false.
            out.push_back({x, y, Colour{in == inside ? choked : source, 30, 160, 220}});
        }
    return out;
}

const EffectCase kCases[] = {
    // Black 161.6, white 212.6 around 202.
    Case("DefaultsChokeAroundTwoHundredAndTwo", {}, Even(200), EvenAlpha(Defaults(200, 1))),
    Case("DefaultsClearALowMatte", {}, Even(150), EvenAlpha(0), {}, 0),
    Case("GraySoftenHundredLeavesTheMatte", {"Gray Soften 1=100", "Choke 1=-90"}, Even(77),
         EvenAlpha(77), {}, 1),
    Case("HardStepAt127Above", With(kHardStep, {"Choke 1=0"}), Even(140), EvenAlpha(255), {}, 0),
    Case("HardStepAt127Below", With(kHardStep, {"Choke 1=0"}), Even(110), EvenAlpha(0), {}, 0),
    Case("ChokeLowestStepsAtZero", With(kHardStep, {"Choke 1=-127"}), Even(3), EvenAlpha(255), {},
         0),
    Case("ChokeHighestStepsAt254", With(kHardStep, {"Choke 1=127"}), Even(250), EvenAlpha(0), {},
         0),
    Case("ChokerTwo", {"Gray Soften 1=100", "Choke 2=30", "Gray Soften 2=50"}, Even(180),
         EvenAlpha(uint8_t(std::lround(Choked(180.0f, 30.0f, 50.0f)))), {}, 2),
    // 2.5 rounds to three iterations, which clear 200; 1.4 to one.
    Case("IterationsRoundHalfUp", {"Iterations=2.5"}, Even(200), EvenAlpha(Defaults(200, 3)), {},
         0),
    Case("IterationsRoundDown", {"Iterations=1.4"}, Even(200), EvenAlpha(Defaults(200, 1))),
    Case("TwoIterations", {"Iterations=2"}, Even(200), EvenAlpha(Defaults(200, 2)), {}, 6),
    Case("RegionAll", {"Region of Interest=All", "Region Top-Left=4,2", "Region Bot-Right=12,6"},
         Even(200), EvenAlpha(Defaults(200, 1))),
    Case("InsideRectangle", {"Region Top-Left=4,2", "Region Bot-Right=12,6"}, Even(200), nullptr,
         RegionPixels(200, Defaults(200, 1), true)),
    Case("OutsideRectangle",
         {"Region of Interest=Outside Rectangle", "Region Top-Left=4,2", "Region Bot-Right=12,6"},
         Even(200), nullptr, RegionPixels(200, Defaults(200, 1), false)),
    Case("ViewMatteAfterTheRegion",
         {"View Matte=1", "Region Top-Left=4,2", "Region Bot-Right=12,6"}, Even(200), nullptr,
         [] {
             // The view shows each alpha as opaque grey: 192 inside the rectangle, 200 outside.
             std::vector<ChosenPixel> grey = RegionPixels(200, Defaults(200, 1), true);
             for (ChosenPixel& p : grey)
                 p.colour = Colour{255, p.colour.alpha, p.colour.alpha, p.colour.alpha};
             return grey;
         }()),
};

ZKT_EFFECT_CASES(MatteChoker, kCases);

} // namespace
