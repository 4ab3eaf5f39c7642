// Zorov Evazu through its real plug-in files: the band's controls reach the
// light, a light that adds nothing copies the source, the chooser's view
// replaces the light, and the gel modes.
#include "LightCases.h"

namespace {

using namespace effectbench;
using namespace lightcases;

const InputFrame kScene{24, 16, [](int32_t x, int32_t y) {
                            return Colour{uint8_t(y < 12 ? 255 : 20 * x), uint8_t(9 * x + 20),
                                          uint8_t(11 * y + 30), uint8_t((x / 3) % 2 ? 210 : 50)};
                        }};
const InputFrame kGel{24, 16, [](int32_t x, int32_t y) {
                          return Colour{255, uint8_t(x * 10), uint8_t(y * 15), 70};
                      }};

EffectCase Case(const char* name, std::vector<std::string> settings,
                std::vector<EffectCase::Reference> references = {}) {
    return LightCase("ZKT Zorov Evazu", kScene, name, std::move(settings), std::move(references));
}

EffectCase WithGel(EffectCase c) {
    return lightcases::WithGel(std::move(c), kGel);
}

const EffectCase kCases[] = {
    // No light, no edges, full ambient: the source itself.
    [] {
        EffectCase c = Case("NothingAddedCopiesTheSource",
                            {"Intensity=0", "Edge Intensity=0", "Ambient Light=100"});
        c.model = [](int32_t x, int32_t y, int) { return kScene.pixel(x, y); };
        return c;
    }(),
    Case("DefaultsLight", {}, {Other({"Intensity=0"})}),
    // The view of the edges alone is no copy.
    Case("EdgeViewIsNoCopy", {"Intensity=0", "View Edges Only=1"}, {Other({"Intensity=0"})}),
    Case("DirectionTurnsTheBand", {"Direction=45"}, {Other({})}),
    Case("EdgeLight", {"Edge Intensity=100", "Edge Light Elevation=50"}, {Other({})}),
    // The chooser's view skips the light: the light's controls change nothing.
    Case("ChooserViewSkipsTheLight",
         {"Pixel Chooser=View Chosen Pixels", "Shape#2=Inside Rectangle", "Top-Left=4,3",
          "Bot-Right=15,12"},
         {Same({"Pixel Chooser=View Chosen Pixels", "Shape#2=Inside Rectangle", "Top-Left=4,3",
                "Bot-Right=15,12", "Intensity=200", "Cone Width=10"})}),
    Case("ChooserLimitsTheLight",
         {"Pixel Chooser=On", "Shape#2=Inside Rectangle", "Top-Left=4,3", "Bot-Right=15,12"},
         {Other({})}),
    WithGel(Case(
        "GelModes", {"Gel-Matte=Gel"},
        {Other({"Gel-Matte=Matte"}), Other({"Gel-Matte=Luma Matte"}), Other({"Gel-Matte=None"})})),
    Case("Opacity", {"Apply Mode=Opacity"}, {Other({"Apply Mode=Transparency"})}),
};

ZKT_EFFECT_CASES(ZorovEvazu, kCases);

} // namespace
