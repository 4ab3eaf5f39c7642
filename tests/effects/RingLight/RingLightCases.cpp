// Rays Ring through its real plug-in files: every mode of the ring, the
// ring's default geometry seen as its mask, a ring of no size, the default
// look, and the pixel chooser aimed at the source light.
#include "LightCases.h"

namespace {

using namespace effectbench;
using namespace lightcases;

const InputFrame kScene = RayScene(32, 16);

EffectCase Case(const char* name, std::vector<std::string> settings,
                std::vector<EffectCase::Reference> references = {}) {
    return DimLightCase("ZKT Ring Light", kScene, name, {"Intensity=30", "Ray Length=10"},
                        std::move(settings), std::move(references));
}

constexpr Colour kWhite = {255, 255, 255, 255};
constexpr Colour kBlack = {255, 0, 0, 0};

// The ring viewed on a frame 400 wide, its centre at (240, 1.2): the
// defaults make radii 15 and 105 and a softness of 24, so the ring is full
// 60 pixels out and empty 140 out (past 105 + 24 and the chooser's 1.66).
EffectCase View(const char* name, std::vector<ChosenPixel> pixels) {
    EffectCase c;
    c.name = name;
    c.effect = "ZKT Ring Light";
    c.input = Solid(400, 3, Colour{255, 90, 120, 150});
    c.settings = {"Ring=View"};
    c.pixels = std::move(pixels);
    c.tolerance = 1;
    return c;
}

const EffectCase kCases[] = {
    Case("On", {}, {Other({"Ring=Off"}), Other({"Ring=Inverse"}), Other({"Ring=View"})}),
    Case("Inverse", {"Ring=Inverse"}, {Other({"Ring=Off"})}),
    Case("InsideOnly", {"Ring=Inside Only"}, {Other({}), Other({"Ring=Off"})}),
    Case("OutsideOnly", {"Ring=Outside Only"}, {Other({}), Other({"Ring=Inside Only"})}),
    Case("Off", {"Ring=Off"}, {Other({"Ring=View"})}),
    // Both radii and the softness are 0: the render still finishes.
    Case("ScaleZero", {"Ring Scale=0"}, {Other({})}),
    Case("ScaleZeroViewed", {"Ring Scale=0", "Ring=View"},
         {Other({"Ring=View"}), Same({"Ring Scale=0", "Ring=View", "Ring Radius=50"})}),
    // "Default" draws with extend 15, contract 0 and holdout 1 whatever the
    // controls hold.
    Case("DefaultLook", {"Extend Rays=100", "Contract Rays=20", "Holdout Radius=10"},
         {Same({"Look=Custom", "Extend Rays=15", "Contract Rays=0", "Holdout Radius=1"}),
          Other({"Look=Custom", "Extend Rays=100"})}),
    // Without an active chooser the source light takes the ring as its
    // mask, as the light target does; with one the ring goes into the
    // chooser's map.
    Case("SourceLightWithoutChooser", {"Pixel Chooser Target=Source Light"},
         {Same({"Pixel Chooser Target=Light"})}),
    Case("SourceLightWithChooser",
         {"Pixel Chooser=On", "Shape=Inside Rectangle", "Pixel Chooser Target=Source Light"},
         {Other({"Pixel Chooser=On", "Shape=Inside Rectangle"}),
          Other({"Pixel Chooser Target=Source Light"})}),
    View("ViewTheDefaultRing",
         {{180, 1, kWhite}, {300, 1, kWhite}, {100, 1, kBlack}, {380, 1, kBlack}}),
};

ZKT_EFFECT_CASES(RingLight, kCases);

} // namespace
