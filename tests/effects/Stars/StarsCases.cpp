// "ZKT Stars" through its real plug-in files. The star pattern has no model
// of its own: exact frames come from stars drawn in the colour of what lies
// under them, the rest from what each setting must and must not change.
#include "LightCases.h"

namespace {

using namespace effectbench;
using namespace lightcases;

constexpr const char* kStars = "ZKT Stars";
const Colour kSky{255, 20, 40, 60};
const InputFrame kRamp = Ramp(32, 24);

// A disc of full alpha in a transparent frame: the map's opaque area.
const InputFrame kMapDisc{32, 24, [](int32_t x, int32_t y) {
                              const bool in = (x - 16) * (x - 16) + (y - 12) * (y - 12) < 36;
                              return Colour{uint8_t(in ? 255 : 0), 200, 200, 200};
                          }};

EffectCase Case(const char* name, std::vector<std::string> settings,
                std::vector<EffectCase::Reference> references = {}) {
    // Stars are at least four pixels wide: a sparse field leaves sky
    // between them on a small frame.
    const std::vector<std::string> sparse = {"Density=5"};
    EffectCase c =
        DimLightCase(kStars, kRamp, name, sparse, std::move(settings), std::move(references));
    // Colours mixed by a star's amount may round a step apart.
    c.tolerance = 1;
    // The star amounts are finer at 16 bits than 8-bit steps.
    c.deepTolerance = 2;
    // One second into the clip, so that speeds move the field.
    c.frame = 30;
    for (EffectCase::Reference& r : c.references)
        r.frame = c.frame;
    return c;
}

EffectCase WithMap(EffectCase c) {
    c.layers = {{"Map Layer", kMapDisc}};
    return c;
}

// Stars in the sky's own colour over the sky: the opaque sky everywhere.
EffectCase SkyEverywhere() {
    EffectCase c = Case("ColorSkyIsOpaqueWithTheSkyColour",
                        {"Sky Type=Color", "Star Color=20,40,60", "Sky Color=20,40,60"});
    c.model = [](int32_t, int32_t, int) { return kSky; };
    return c;
}

// Stars in the source's colour composited on it: the source.
EffectCase SourceShowsThrough() {
    EffectCase c = Case("CompositeOnOriginalShowsTheSource",
                        {"Sky Type=Composite On Original", "Star Color=20,40,60"});
    c.input = Solid(32, 24, kSky);
    c.model = [](int32_t, int32_t, int) { return kSky; };
    return c;
}

// The map's pixels missing: no map, whatever its density.
EffectCase MapWithoutPixels() {
    EffectCase c = WithMap(Case("AMapWithoutPixelsIsNoMap", {"Density on Map Layer=100"},
                                {Same({"Density on Map Layer=1"})}));
    c.withoutPixels = {{21, c.frame}};
    return c;
}

EffectCase Aborted() {
    EffectCase c = Case("AnAbortDuringTheDrawAnswers517", {});
    c.abortAfterProgress = 1;
    c.status = 517;
    c.depthsAgree = false;
    return c;
}

const EffectCase kCases[] = {
    SkyEverywhere(),
    SourceShowsThrough(),
    Case("DefaultsDrawStarsOnTheSky", {}, {Other({"Sky Color=0,0,90"})}),
    Case("AlphaSkyDiffersFromTheColourSky", {"Sky Type=Alpha"}, {Other({})}),
    Case("WithoutAMapBlendAndChokeChangeNothing", {"Blend=40", "Choke=100"}, {Same({})}),
    Case("WithoutAMapMapSettingsChangeNothing", {"Use Map Alpha=1", "Density on Map Layer=100"},
         {Same({})}),
    Case("DirectionShownAtItsDefault", {"Direction=90", "Speed=10"}, {Same({"Speed=10"})}),
    Case("DirectionMovesTheField", {"Direction=0", "Speed=10"},
         {Other({"Direction=180", "Speed=10"}), Other({"Speed=10"})}),
    Case("TheLockIgnoresScaleY", {"Scale Y=300"}, {Same({})}),
    Case("UnlockedScaleYActs", {"Lock to Scale X=0", "Scale Y=300"}, {Other({})}),
    Case("ThePatternPointMovesTheField", {"Pattern=3,20"}, {Other({})}),
    Case("GalaxiesAndShiningStarsAdd", {"Add Galaxies=1", "Add Shining Stars=1"}, {Other({})}),
    Case("MultipleLayersAdd", {"Multiple Layer=1", "Move Type=Forward *Multiple Layer only*"},
         {Other({})}),
    WithMap(Case("AMapAddsStars", {"Density on Map Layer=100"}, {Other({})})),
    WithMap(Case("AChokedMapGrows", {"Density on Map Layer=100", "Choke=100"},
                 {Other({"Density on Map Layer=100"})})),
    WithMap(Case("ABlurredMapDiffers", {"Density on Map Layer=100", "Blend=6"},
                 {Other({"Density on Map Layer=100"})})),
    MapWithoutPixels(),
    Aborted(),
};

ZKT_EFFECT_CASES(Stars, kCases);

} // namespace
