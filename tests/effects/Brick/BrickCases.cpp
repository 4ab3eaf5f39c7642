// Brick through its real plug-in file: the relief frame's cases and the
// brick's own rows reaching the surface.
#include "BumpCases.h"

namespace {

using namespace bumpcases;

const std::string kBrick = "ZKT BumpBrick";

const std::vector<EffectCase> kCases = WithBumpFrameCases(
    {kBrick, "Lock to X Scale", "Lock to X Scale#2", "Lock to X Scale#3"},
    {
        BumpCase(kBrick, "BrickRows", {"Brick Height=40", "Mortar Thickness=10"},
                 {Other({}), Other({"Brick Height=40"}),
                  Other({"Brick Color=40,90,200", "Brick Height=40", "Mortar Thickness=10"})}),
    });

} // namespace

ZKT_EFFECT_CASES(Brick, kCases);
