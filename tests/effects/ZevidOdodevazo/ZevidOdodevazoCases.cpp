// Zevid Ododevazo through its real plug-in files: the light reaches only
// alpha. Over an opaque layer Add and Screen can only keep full alpha, so
// the output is the source; the other modes are pinned by what changes.
#include "LightCases.h"

namespace {

using namespace effectbench;
using namespace lightcases;

const InputFrame kOpaque{
    24, 16, [](int32_t x, int32_t y) {
        return Colour{255, uint8_t(10 * x + 5), uint8_t(15 * y + 7), uint8_t(3 * x * y)};
    }};

const InputFrame kRamp = Ramp(24, 16);

EffectCase Case(const char* name, std::vector<std::string> settings,
                std::vector<EffectCase::Reference> references = {}) {
    return LightCase("ZKT Alpha Spot", kRamp, name, std::move(settings), std::move(references));
}

EffectCase KeepsOpaque(const char* name, std::vector<std::string> settings) {
    EffectCase c = Case(name, std::move(settings));
    c.input = kOpaque;
    c.model = [](int32_t x, int32_t y, int) { return kOpaque.pixel(x, y); };
    return c;
}

const EffectCase kCases[] = {
    KeepsOpaque("AddKeepsAnOpaqueLayer", {"Apply Mode=Add"}),
    KeepsOpaque("ScreenKeepsAnOpaqueLayer", {"Apply Mode=Screen"}),
    Case("Defaults", {}, {Other({"Apply Mode=Normal"}), Other({"Apply Mode=Invert"})}),
    Case("Subtract", {"Apply Mode=Subtract"}, {Other({})}),
    Case("EqualCorners", {"Near Corner=12,8", "Far Corner=12,8"}, {Other({})}),
    Case("CornersOnARow", {"Near Corner=2,8", "Far Corner=20,8"}, {Other({})}),
    Case("CornerOffTheFrame", {"Far Corner=40,-10"}, {Other({"Far Corner=24,0"})}),
    Case("NoSqueeze", {"Light Squeeze=0"}, {Other({"Light Squeeze=100"})}),
    Case("DisplacedToTheCentreMovesNothing", {"Displace Light=12,8"}, {Same({})}),
    AtLowQuality(Case("LowQualityIgnoresBestGel", {"Gel-Matte=Gel", "Best Quality Gel=0"},
                      {Same({"Gel-Matte=Gel", "Best Quality Gel=1"})})),
    Case("MatteShapesTheLight", {"Gel-Matte=Matte"}, {Other({})}),
};

ZKT_EFFECT_CASES(ZevidOdodevazo, kCases);

} // namespace
