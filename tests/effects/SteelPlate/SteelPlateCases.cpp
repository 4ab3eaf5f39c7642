// Steel Plate through its real plug-in file: the relief frame's cases and
// the pattern's rows reaching the surface.
#include "BumpCases.h"

namespace {

using namespace bumpcases;

const std::string kSteel = "ZKT SteelPlate";

const std::vector<EffectCase> kCases = WithBumpFrameCases(
    {kSteel, "Lock to X Scale", "Lock to X Scale#2", "Lock to Scale X"},
    {
        BumpCase(kSteel, "Patterns", {"Pattern Type=Rivet", "Scale X=20"},
                 {Other({"Scale X=20"}), Other({"Pattern Type=Shape", "Scale X=20"}),
                  Other({"Pattern Type=Rivet", "Rivet Shape=Star", "Scale X=20"})}),
    });

} // namespace

ZKT_EFFECT_CASES(SteelPlate, kCases);
