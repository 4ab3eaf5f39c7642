// The Reverse Spotlight through its real plug-in files: the pool's corners,
// their guards and the squeeze reach a solved light; the layers and the
// quality as the Spotlight's.
#include "LightCases.h"

namespace {

using namespace effectbench;
using namespace lightcases;

const InputFrame kScene{32, 16, [](int32_t x, int32_t y) {
                            return Colour{255, uint8_t(6 * x + 30), uint8_t(9 * y + 40),
                                          uint8_t((x + y) % 3 ? 180 : 60)};
                        }};
const InputFrame kGel{8, 8, [](int32_t x, int32_t y) {
                          return Colour{255, uint8_t(x * 30), uint8_t(y * 30), 90};
                      }};

EffectCase Case(const char* name, std::vector<std::string> settings,
                std::vector<EffectCase::Reference> references = {}) {
    return LightCase("ZKT Reverse Spot", kScene, name, std::move(settings), std::move(references));
}

EffectCase WithGel(EffectCase c) {
    return lightcases::WithGel(std::move(c), kGel);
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
    AtLowQuality(WithGel(Case("LowQualityIgnoresBestGel", {"Gel-Matte=Gel", "Best Quality Gel=0"},
                              {Same({"Gel-Matte=Gel", "Best Quality Gel=1"})}))),
    Case("Opacity", {"Apply Mode=Opacity"}, {Other({})}),
    Case("EdgeViewWithoutEdgesIsBlack", {"View Edges Only=1"},
         {Same({"View Edges Only=1", "Light Squeeze=90"})}),
};

ZKT_EFFECT_CASES(ReverseSpotlight, kCases);

} // namespace
