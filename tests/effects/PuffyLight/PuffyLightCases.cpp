// Rays Puffy through its real plug-in files: its default look against the
// custom look's controls, and the light-from block reaching the ray map as
// the user set it.
#include "LightCases.h"

namespace {

using namespace effectbench;
using namespace lightcases;

const InputFrame kScene = RayScene(32, 16);

EffectCase Case(const char* name, std::vector<std::string> settings,
                std::vector<EffectCase::Reference> references = {}) {
    return DimLightCase("ZKT Puffy Light", kScene, name, {"Intensity=30", "Ray Length=10"},
                        std::move(settings), std::move(references));
}

const EffectCase kCases[] = {
    // "Default" draws with extend 0, contract 6 and holdout -4 whatever the
    // controls hold; "Custom" with the controls, at 15, 6 and -4 when new.
    Case("DefaultLook", {"Extend Rays=100", "Holdout Radius=10"},
         {Same({"Look=Custom", "Extend Rays=0", "Contract Rays=6", "Holdout Radius=-4"}),
          Other({"Look=Custom", "Extend Rays=0", "Contract Rays=0", "Holdout Radius=-4"})}),
    Case("CustomLookAtItsDefaults", {"Look=Custom"},
         {Same({"Look=Custom", "Extend Rays=15", "Contract Rays=6", "Holdout Radius=-4"}),
          Other({"Look=Custom", "Contract Rays=0"})}),
    // The light-from block is the user's: nothing rewrites it.
    Case("LightFromAlphaOfAFlatLayer", {"Light From=Alpha"}, {Other({})}),
    Case("LightFromLumaEdges", {"Light From=Luma Edges"},
         {Other({"Light From=Luma Edges", "Thickness/Intensity=200"}), Other({})}),
    Case("LightFromCartoonEdges", {"Light From=Luma Cartoon Edges"},
         {Other({"Light From=Luma Cartoon Edges", "Cartoon Threshold=40"}), Other({})}),
};

ZKT_EFFECT_CASES(PuffyLight, kCases);

} // namespace
