// Lens Flare through its real 8-bit file with OpenGL switched on: at "Mix
// With Original" 100 the flare is black and only the source's screen (or
// the background map's composite) is left; what the light source, the
// lens, the colour and the tracker change and leave.
#include "LightCases.h"
#include "OverModel8.h"

#include <algorithm>

namespace {

using namespace effectbench;
using namespace lightcases;

constexpr int32_t kWidth = 64, kHeight = 32;
const char kOpenGLOn[] = "3 1\n4 268435456\n5 3\n";

const InputFrame kBlack = Solid(kWidth, kHeight, Colour{255, 0, 0, 0});
// Every alpha from clear to opaque, and colours that change across it.
const InputFrame kScene{kWidth, kHeight, [](int32_t x, int32_t y) {
                            const uint8_t alphas[] = {0, 1, 64, 128, 200, 255};
                            return Colour{alphas[(x + 2 * y) % 6], uint8_t(4 * x + 3),
                                          uint8_t(255 - 7 * y), uint8_t((x * y) % 251)};
                        }};
const InputFrame kMap{
    kWidth, kHeight, [](int32_t x, int32_t y) {
        return Colour{uint8_t(x < 8 ? 255 : 60 + 5 * y), uint8_t(250 - 3 * x), uint8_t(9 * y), 90};
    }};

EffectCase Case(const char* name, std::vector<std::string> settings,
                std::vector<EffectCase::Reference> references = {},
                const InputFrame& input = kBlack) {
    EffectCase c =
        LightCase("ZKT Lens Flare", input, name, std::move(settings), std::move(references));
    c.extension = ".ab8";
    c.deepTolerance = 0;
    c.userOptions = kOpenGLOn;
    return c;
}

// The source screened onto the black flare: its colours times its alpha.
Colour Screened(int32_t x, int32_t y, int) {
    const Colour s = kScene.pixel(x, y);
    auto c = [&s](int v) { return uint8_t((255 * ((v * s.alpha) >> 8)) >> 8); };
    return Colour{255, c(s.red), c(s.green), c(s.blue)};
}

// The black flare screened over the source laid over the map: its colours,
// opaque.
Colour OverTheMap(int32_t x, int32_t y, int) {
    const Colour b = OverModel8(kMap.pixel(x, y), kScene.pixel(x, y));
    auto c = [](int v) { return uint8_t((255 * v) >> 8); };
    return Colour{255, c(b.red), c(b.green), c(b.blue)};
}

EffectCase WithModel(EffectCase c, Model model) {
    c.model = std::move(model);
    return c;
}

EffectCase WithMap(EffectCase c) {
    c.layers = {{"Lens Flare BackGround Map Layer", kMap}};
    return c;
}

const EffectCase kCases[] = {
    // I = 0: every element black, the glow of size 0.
    WithModel(Case("MixHundredLeavesTheScreenedSource", {"Mix With Original=100"}, {}, kScene),
              Screened),
    WithModel(WithMap(Case("MixHundredOverTheMap", {"Mix With Original=100", "Preserve Alpha=30"},
                           {}, kScene)),
              OverTheMap),
    // Over the map "Preserve Alpha" weighs the flare by the source's alpha.
    WithMap(Case("FlareOverTheMap", {"Preserve Alpha=30"},
                 {Other({"Preserve Alpha=100"}), Other({"Mix With Original=100"})}, kScene)),
    // The flare moves with the light source and the pivot, changes with the
    // lens and the colour; "Apply" on "None" leaves it where it is.
    Case("DefaultFlare", {},
         {Other({"Light Source=16,24"}), Other({"Pivot Point=20,10"}),
          Other({"Lens Type=35mm Prime"}), Other({"Lens Type=105mm Prime"}),
          Other({"Color=255,255,254"}), Other({"Global Scale=2"}), Other({"Mix With Original=50"}),
          Same({"Apply=None", "Tracker Center KF=16,8", "Offset X=0.25"}),
          Same({"Color=255,255,255"})}),
    Case("PrimeLenses", {"Lens Type=105mm Prime", "Color=200,120,40"},
         {Other({"Lens Type=35mm Prime", "Color=200,120,40"}), Other({"Lens Type=105mm Prime"})}),
    // With no tracked position the light goes to the tracker's key-frame
    // centre plus the offset.
    Case("TrackerMovesTheLight",
         {"Apply=Light Source", "Tracker Center KF=16,8", "Offset X=0.25", "Offset Y=0.25"},
         {Same({"Light Source=32,16"}), Other({})}),
};

} // namespace

ZKT_EFFECT_CASES(LensFlare, kCases);
