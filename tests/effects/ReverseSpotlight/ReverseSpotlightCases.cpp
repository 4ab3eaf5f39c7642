// The Reverse Spotlight through its real plug-in files: the pool's corners,
// their guards and the squeeze reach a solved light; the layers and the
// quality as the Spotlight's.
#include "EffectBench.h"

namespace {

using namespace effectbench;

const InputFrame kScene{32, 16, [](int32_t x, int32_t y) {
                            return Colour{255, uint8_t(6 * x + 30), uint8_t(9 * y + 40),
                                          uint8_t((x + y) % 3 ? 180 : 60)};
                        }};
const InputFrame kGel{8, 8, [](int32_t x, int32_t y) {
                          return Colour{255, uint8_t(x * 30), uint8_t(y * 30), 90};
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
    c.effect = "ZKT Reverse Spot";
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

const EffectCase kCases[] = {
    Case("DefaultsLight", {}, {Other({"Intensity=0", "Ambient Light=100"})}),
    // Equal corners: a pool of about 0.0014 px still renders.
    Case("EqualCorners", {"Near Corner=16,8", "Far Corner=16,8"}, {Other({})}),
    // Corners on one row, and in one column.
    Case("CornersOnARow", {"Near Corner=4,8", "Far Corner=28,8"}, {Other({})}),
    Case("CornersInAColumn", {"Near Corner=16,2", "Far Corner=16,14"}, {Other({})}),
    // The squeeze's ends.
    Case("NoSqueeze", {"Light Squeeze=0"}, {Other({"Light Squeeze=100"})}),
    Case("NoElevation", {"Light Elevation=0"}, {Other({})}),
    Case("DisplacedToTheCorner", {"Near Corner=24,12", "Far Corner=28,8", "Displace Light=0,0"},
         {Same({"Near Corner=8,4", "Far Corner=12,0"})}),
    Case("DisplacedToTheCentreMovesNothing", {"Displace Light=16,8"}, {Same({})}),
    WithGel(Case("GelAtItsOwnSize", {"Gel-Matte=Gel"},
                 {Other({"Gel-Matte=Matte"}), Other({"Gel-Matte=None"})})),
    [] {
        EffectCase c =
            WithGel(Case("LowQualityIgnoresBestGel", {"Gel-Matte=Gel", "Best Quality Gel=0"},
                         {Same({"Gel-Matte=Gel", "Best Quality Gel=1"})}));
        c.quality = PF_Quality_LO;
        return c;
    }(),
    Case("Opacity", {"Apply Mode=Opacity"}, {Other({})}),
    Case("EdgeViewWithoutEdgesIsBlack", {"View Edges Only=1"},
         {Same({"View Edges Only=1", "Light Squeeze=90"})}),
};

ZKT_EFFECT_CASES(ReverseSpotlight, kCases);

} // namespace
