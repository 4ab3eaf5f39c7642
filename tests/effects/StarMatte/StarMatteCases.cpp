// Star Matte through its real 8-bit file, asked for both depths: the apply
// modes over opaque and clear sources, a burst without rays, the radial
// matte's solid disc and its clamped radii, and the matte views.
#include "LightCases.h"

#include <functional>

namespace {

using namespace effectbench;
using namespace lightcases;

constexpr int32_t kWidth = 40, kHeight = 24;

const InputFrame kScene{kWidth, kHeight, [](int32_t x, int32_t y) {
                            return Colour{255, uint8_t(30 + 5 * x), uint8_t(20 + 9 * y), 140};
                        }};
const InputFrame kClear{kWidth, kHeight, [](int32_t x, int32_t y) {
                            Colour c = kScene.pixel(x, y);
                            c.alpha = 0;
                            return c;
                        }};

EffectCase Case(const char* name, std::vector<std::string> settings,
                std::vector<EffectCase::Reference> references = {},
                const InputFrame& input = kScene) {
    EffectCase c =
        LightCase("ZKT Star Matte", input, name, std::move(settings), std::move(references));
    c.extension = ".ab8";
    c.deepTolerance = 0;
    return c;
}

EffectCase WithModel(EffectCase c, Model model) {
    c.model = std::move(model);
    return c;
}

// The source's colours under alpha.
Model SourceUnder(std::function<int(int32_t, int32_t)> alpha) {
    return [alpha](int32_t x, int32_t y, int) {
        Colour c = kScene.pixel(x, y);
        c.alpha = uint8_t(alpha(x, y));
        return c;
    };
}
Colour Source(int32_t x, int32_t y, int) {
    return kScene.pixel(x, y);
}
Colour Grey(int level) {
    return Colour{255, uint8_t(level), uint8_t(level), uint8_t(level)};
}

// Inside the disc of radius r (in hundredths of the width) about the
// frame's centre, by the pixel's squared distance averaged over its edges.
bool InDisc(int32_t x, int32_t y, float r) {
    const float cx = kWidth * 0.5f, cy = kHeight * 0.5f, radius = r * kWidth / 100.0f;
    auto sq = [](float v) { return v * v; };
    const float d =
        (sq(float(x) - cx) + sq(float(x + 1) - cx) + sq(float(y) - cy) + sq(float(y + 1) - cy)) / 2;
    return d < radius * radius;
}

const std::string kMode = "Apply Mode=";
const std::vector<std::string> kNoRays = {"Count=0"};
std::vector<std::string> NoRays(std::vector<std::string> more) {
    more.insert(more.begin(), "Count=0");
    return more;
}

const EffectCase kCases[] = {
    // "Source" computes no matte.
    WithModel(Case("SourceIsTheSource", {kMode + "Source", "Radial Matte On=1", "Choke=5"}),
              Source),
    // Over an opaque source the screen keeps full alpha; replace and
    // multiply both give the matte, and difference its inverse.
    WithModel(Case("ScreenAlphaOverOpaque", {kMode + "Screen Alpha"}), Source),
    Case("ReplaceAlphaIsTheMatte", {},
         {Same({kMode + "Mult. Alpha"}), Other({kMode + "Diff. Alpha"}), Other({"Count=10"})}),
    // Over a clear source replace, screen and difference give the matte,
    // multiply none.
    Case("AlphaModesOverAClearSource", {},
         {Same({kMode + "Screen Alpha"}), Same({kMode + "Diff. Alpha"}),
          Other({kMode + "Mult. Alpha"})},
         kClear),
    // Without rays the focus matte is 0 everywhere (the effect switches the
    // burst to its matte, which no control shows).
    WithModel(Case("NoRaysNoMatte", kNoRays), SourceUnder([](int32_t, int32_t) { return 0; })),
    WithModel(Case("NoRaysViewMatte", NoRays({kMode + "View Matte"})),
              [](int32_t, int32_t, int) { return Grey(0); }),
    WithModel(Case("NoRaysInverseMatte", NoRays({kMode + "Inverse Matte"})),
              [](int32_t, int32_t, int) { return Grey(255); }),
    // "Inside Blend" 0: a solid disc of full alpha inside the inside radius.
    WithModel(Case("InsideBlendZeroIsASolidDisc",
                   NoRays({"Radial Matte On=1", "Inside Radius=20", "Inside Blend=0"})),
              SourceUnder([](int32_t x, int32_t y) { return InDisc(x, y, 20) ? 255 : 0; })),
    WithModel(Case("TheDiscViewed", NoRays({"Radial Matte On=1", "Inside Radius=20",
                                            "Inside Blend=0", kMode + "View Matte"})),
              [](int32_t x, int32_t y, int) { return Grey(InDisc(x, y, 20) ? 255 : 0); }),
    // A negative offset beyond every radius clamps them all at 0.
    WithModel(Case("OffsetBeyondTheRadiiClearsAll",
                   {"Radial Matte On=1", "Offset Radius=-200", "Inside Radius=30"}),
              SourceUnder([](int32_t, int32_t) { return 0; })),
    // The alpha offset comes after the radial matte.
    WithModel(Case("AlphaOffsetAfterTheRadialMatte",
                   {"Radial Matte On=1", "Offset Radius=-200", "Alpha Offset=255"}),
              Source),
    // "Mask Source" is the replaced alpha shown over red.
    Case("MaskSource", {kMode + "Mask Source"}, {Other({})}),
    // The corrections each change the matte.
    Case("Corrections", {},
         {Other({"Gamma=2"}), Other({"Intensity=50"}), Other({"Choke=4"}),
          Other({"Variance 1 On=1"}), Other({"Angular Splits On=1"}),
          Other({"Uniform Angular Focus=0"})}),
};

ZKT_EFFECT_CASES(StarMatte, kCases);

} // namespace
