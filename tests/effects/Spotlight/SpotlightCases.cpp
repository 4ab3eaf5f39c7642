// The Spotlight through its real plug-in files. The light itself is the
// engine's to test; these cases pin what the effect hands it: the points
// and their displacement, the floors, the gel and matte layers, the edge
// view and the render quality's hold on the gel.
#include "LightCases.h"

namespace {

using namespace effectbench;
using namespace lightcases;

// 32 x 16 so that points in whole pixels are exact fractions of the frame.
const InputFrame kScene{32, 16, [](int32_t x, int32_t y) {
                            return Colour{255, uint8_t(7 * x + 10), uint8_t(12 * y + 20),
                                          uint8_t((x / 4 + y / 4) % 2 ? 200 : 40)};
                        }};
const InputFrame kGel{8, 8, [](int32_t x, int32_t y) {
                          return Colour{255, uint8_t(x * 30), uint8_t(y * 30), 128};
                      }};

EffectCase Case(const char* name, std::vector<std::string> settings,
                std::vector<EffectCase::Reference> references = {}) {
    return LightCase("ZKT Spotlight", kScene, name, std::move(settings), std::move(references));
}

EffectCase WithGel(EffectCase c) {
    return lightcases::WithGel(std::move(c), kGel);
}

EffectCase Black(const char* name, std::vector<std::string> settings) {
    EffectCase c = Case(name, std::move(settings), {});
    c.model = [](int32_t, int32_t, int) { return Colour{255, 0, 0, 0}; };
    return c;
}

const EffectCase kCases[] = {
    // The defaults light the frame: the output is not the source.
    Case("DefaultsLight", {}, {Other({"Intensity=0", "Ambient Light=100"})}),
    // No edge light and only its view: black.
    Black("EdgeViewWithoutEdgesIsBlack", {"View Edges Only=1", "Edge Intensity=0"}),
    // Source on the target: the light straight above it.
    Case("SourceOnTarget", {"Light Source=16,8", "Target=16,8"}, {Other({})}),
    // Source straight above the target in the image: the aim is moved off
    // the column and still lights.
    Case("AimAlongAColumn", {"Light Source=16,2", "Target=16,12"}, {Other({"Intensity=0"})}),
    // The displacement at the top-left corner moves both points by half
    // the frame.
    Case("DisplacedToTheCorner", {"Light Source=24,12", "Target=20,8", "Displace Light=0,0"},
         {Same({"Light Source=8,4", "Target=4,0"})}),
    Case("DisplacedToTheCentreMovesNothing",
         {"Light Source=24,12", "Target=20,8", "Displace Light=16,8"},
         {Same({"Light Source=24,12", "Target=20,8"})}),
    // Points off the frame stay where they are put.
    Case("SourceOffTheFrame", {"Light Source=-40,-20"}, {Other({"Light Source=0,0"})}),
    // The floors keep the light on the plane and the cone open.
    Case("NoElevationNoCone", {"Light Elevation=0", "Light Cone Width=0"}, {Other({})}),
    // A gel at its own size and the same picture as a matte fitted to the
    // frame light differently; without a gel mode the layer is not read.
    WithGel(Case("GelAtItsOwnSize", {"Gel-Matte=Gel"},
                 {Other({"Gel-Matte=Matte"}), Other({"Gel-Matte=None"})})),
    WithGel(Case("LumaMatte", {"Gel-Matte=Luma Matte"}, {Other({"Gel-Matte=Luma Gel"})})),
    // Without a layer the source is the gel.
    Case("GelWithoutALayer", {"Gel-Matte=Gel"}, {Other({})}),
    // At low quality the gel is sampled the same way whatever the box says.
    AtLowQuality(WithGel(Case("LowQualityIgnoresBestGel", {"Gel-Matte=Gel", "Best Quality Gel=0"},
                              {Same({"Gel-Matte=Gel", "Best Quality Gel=1"})}))),
    // The last two apply modes reach the light.
    Case("Opacity", {"Apply Mode=Opacity"}, {Other({"Apply Mode=Transparency"})}),
    // The edge light added to the light, and beside it in its own colour:
    // the 16-bit edge map's levels are brought to the light's scale.
    Case("EdgeLight", {"Edge Intensity=100", "Edges From=Luma"}, {Other({})}),
    Case("EdgeLightInItsColour",
         {"Edge Intensity=100", "Edges From=Luma", "Edge Color Mode=Mix", "Edge Color=255,0,0"},
         {Other({"Edge Intensity=100", "Edges From=Luma"})}),
    // The edges alone after the default pyramid post blur: both depths keep
    // the map's levels through the blur.
    Case("EdgesOnlyAfterThePyramidBlur",
         {"Edge Intensity=100", "Edges From=Luma", "View Edges Only=1"},
         {Other({"Edge Intensity=100", "Edges From=Luma"}),
          Other(
              {"Edge Intensity=100", "Edges From=Luma", "View Edges Only=1", "Edge Post Blur=0"})}),
};

ZKT_EFFECT_CASES(Spotlight, kCases);

} // namespace
