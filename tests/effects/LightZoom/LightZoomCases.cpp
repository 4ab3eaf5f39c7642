// Light Zoom through its real plug-in files. The light itself is the
// engine's to test; these cases pin what the effect adds around it: the
// chooser switched on for light from the chooser, no map when both
// choosers choose everything, the chooser's mix, the chosen-pixels view,
// the auto-animated seed and the colour outputs.
#include "LightCases.h"

namespace {

using namespace effectbench;
using namespace lightcases;

const InputFrame kScene = RayScene(32, 16);

EffectCase Case(const char* name, std::vector<std::string> settings,
                std::vector<EffectCase::Reference> references = {}) {
    return DimLightCase("ZKT Light  Zoom", kScene, name, {"Intensity=40", "Ray Length=10"},
                        std::move(settings), std::move(references));
}

EffectCase AtFrame(EffectCase c, int32_t frame) {
    c.frame = frame;
    return c;
}

// The chooser's rectangle over the left quarter.
const std::vector<std::string> kRectangle = {"Pixel Chooser=On", "Shape=Inside Rectangle",
                                             "Point 1=0,0", "Point 2=8,16", "Region Blend=0"};

std::vector<std::string> With(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Where the chooser's mix leaves the source: right of the rectangle.
std::vector<ChosenPixel> SourceRightOfTheRectangle() {
    std::vector<ChosenPixel> pixels;
    for (int32_t x : {14, 20, 31})
        for (int32_t y : {0, 7, 15})
            pixels.push_back({x, y, kScene.pixel(x, y)});
    return pixels;
}

EffectCase ChooserMix() {
    EffectCase c = Case("ChooserMixShowsTheSourceOutsideTheChoice",
                        With(kRectangle, {"Pixel Chooser Target=Mix"}), {Other({})});
    c.pixels = SourceRightOfTheRectangle();
    return c;
}

const EffectCase kCases[] = {
    Case("DefaultsLight", {}, {Other({"Intensity=0"})}),
    // A chooser that chooses everything makes no map: as without it.
    Case("ChoosingEverythingMakesNoMap", {"Pixel Chooser=On"}, {Same({})}),
    // Light from the chooser switches it on for the render, off or not.
    Case("LightFromTheChooserSwitchesItOn", With(kRectangle, {"Light From=Pixel Chooser"}),
         {Same({"Light From=Pixel Chooser", "Shape=Inside Rectangle", "Point 1=0,0", "Point 2=8,16",
                "Region Blend=0"}),
          Other({})}),
    ChooserMix(),
    // The view draws the chooser's mask only: the light's settings do not
    // reach it.
    Case("ViewChosenPixelsDrawsOnlyTheMask", With(kRectangle, {"Pixel Chooser=View Chosen Pixels"}),
         {Same(With(kRectangle,
                    {"Pixel Chooser=View Chosen Pixels", "Intensity=300", "Color=Light Matte"})),
          Other({})}),
    // Frame 3 at 100 units a frame: the seed 7 becomes 10.
    AtFrame(Case("AutoAnimateAddsTheFrame", {"Noise=Light", "Seed=7", "Auto Animate=1"},
                 {Same({"Noise=Light", "Seed=10"}), Other({"Noise=Light", "Seed=7"})}),
            3),
    Case("LightMatte", {"Color=Light Matte"}, {Other({"Color=Inverse Light Matte"})}),
    Case("Colorize", {"Color=Colorize"}, {Other({})}),
    Case("RadialMatte", {"Radial Matte On=1", "Outside Radius=10"}, {Other({})}),
};

ZKT_EFFECT_CASES(LightZoom, kCases);

} // namespace
