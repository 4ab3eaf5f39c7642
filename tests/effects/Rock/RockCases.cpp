// Rock through its real plug-in file: the relief frame's cases and the
// rock's own detail and colour.
#include "BumpCases.h"

namespace {

using namespace bumpcases;

const std::string kRock = "ZKT Rock";

const std::vector<EffectCase> kCases =
    WithBumpFrameCases({kRock, "Lock to X Scale", "Lock to Scale X", "Lock to X Scale#2"},
                       {
                           BumpCase(kRock, "DetailAndColour", {"Bump Detail=90"},
                                    {Other({}), Other({"Bump Detail=90", "Color=200,120,40"})}),
                       });

} // namespace

ZKT_EFFECT_CASES(Rock, kCases);
