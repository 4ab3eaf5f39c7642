// Vera Zovarar through its real plug-in files: its default look against
// the custom look's controls, the ray style, and the light-from block
// reaching the rays as the user set it.
#include "LightCases.h"

namespace {

using namespace effectbench;
using namespace lightcases;

const InputFrame kScene = RayScene(32, 16);

EffectCase Case(const char* name, std::vector<std::string> settings,
                std::vector<EffectCase::Reference> references = {}) {
    return DimLightCase("ZKT Duzizoz Light", kScene, name, {"Intensity=30", "Ray Length=10"},
                        std::move(settings), std::move(references));
}

const EffectCase kCases[] = {
    // "Default" draws with extend 15, contract 0 and holdout 1 whatever the
    // controls hold; "Custom" with the controls, which start there too.
    Case("DefaultLook", {"Extend Rays=100", "Contract Rays=20", "Holdout Radius=10"},
         {Same({"Look=Custom", "Extend Rays=15", "Contract Rays=0", "Holdout Radius=1"}),
          Other({"Look=Custom", "Extend Rays=15", "Contract Rays=30", "Holdout Radius=1"})}),
    Case("CustomLookAtItsDefaults", {"Look=Custom"},
         {Same({"Look=Custom", "Extend Rays=15", "Contract Rays=0", "Holdout Radius=1"}),
          Other({"Look=Custom", "Holdout Radius=-4"})}),
    Case("FatRays", {"Ray Style=Fat"}, {Other({})}),
    Case("LightFromAlphaOfAFlatLayer", {"Light From=Alpha"}, {Other({})}),
    Case("LightFromLumaEdges", {"Light From=Luma Edges"},
         {Other({"Light From=Luma Edges", "Thickness/Intensity=200"}), Other({})}),
    Case("ColourFromTheImage", {"Color=Image"}, {Other({})}),
};

ZKT_EFFECT_CASES(DuzizozLight, kCases);

} // namespace
