// Bump Map through its real plug-in file: the relief frame's cases, and
// the heights and colours taken from the source itself.
#include "BumpCases.h"

namespace {

using namespace bumpcases;

const std::string kBumpMap = "ZKT BumpMap";
const InputFrame kRamp = effectbench::Ramp(kWidth, kHeight);

const std::vector<EffectCase> kCases = WithBumpFrameCases(
    {kBumpMap, "Lock to X Scale", "", "Lock to X Scale#2"},
    {
        // The relief is the source's: another source, another surface.
        BumpCase(kBumpMap, "HeightsFromTheSource", {"Bump Height=80"},
                 {Other({}), Other({"Use Texture Color=0"}), Other({"Bump Smoothness=60"})}),
        // Heights times alpha, over a source whose alpha runs 255 to 0.
        BumpCase(kBumpMap, "UseAlpha", {"Use Alpha=1", "Source Alpha=0"},
                 {Other({"Source Alpha=0"})}, kRamp),
    });

} // namespace

ZKT_EFFECT_CASES(BumpMap, kCases);
