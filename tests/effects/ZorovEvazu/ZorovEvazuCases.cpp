// Zorov Evazu through its real plug-in files: the band's controls reach the
// light, a light that adds nothing copies the source, the chooser's view
// replaces the light, and the gel modes.
#include "EffectBench.h"

namespace {

using namespace effectbench;

const InputFrame kScene{24, 16, [](int32_t x, int32_t y) {
                            return Colour{uint8_t(y < 12 ? 255 : 20 * x), uint8_t(9 * x + 20),
                                          uint8_t(11 * y + 30), uint8_t((x / 3) % 2 ? 210 : 50)};
                        }};
const InputFrame kGel{24, 16, [](int32_t x, int32_t y) {
                          return Colour{255, uint8_t(x * 10), uint8_t(y * 15), 70};
                      }};

EffectCase::Reference Same(std::vector<std::string> settings) {
    return EffectCase::Reference{std::move(settings), 0, false};
}
EffectCase::Reference Other(std::vector<std::string> settings) {
    return EffectCase::Reference{std::move(settings), 0, true};
}

EffectCase Case(const char* name, std::vector<std::string> settings,
                std::vector<EffectCase::Reference> references = {}) {
    EffectCase c;
    c.name = name;
    c.effect = "ZKT Zorov Evazu";
    c.settings = std::move(settings);
    c.input = kScene;
    c.references = std::move(references);
    // The light's levels are finer at 16 bits than 8-bit steps.
    c.deepTolerance = 3;
    return c;
}

EffectCase WithGel(EffectCase c) {
    c.layers = {{"Gel-Matte Layer", kGel}};
    return c;
}

// The engine's edge light is stronger at 16 bits than at 8: the depths are
// compared without it.
EffectCase EdgeLight(EffectCase c) {
    c.depthsAgree = false;
    return c;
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
    EdgeLight(Case("EdgeLight", {"Edge Intensity=100", "Edge Light Elevation=50"}, {Other({})})),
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
