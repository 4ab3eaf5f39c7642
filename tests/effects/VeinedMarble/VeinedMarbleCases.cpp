// Veined Marble through its real plug-in files: the frame's cases and the
// two alphas that call for the working world.
#include "TextureCases.h"

namespace {

using namespace texturecases;

const std::string kMarble = "ZKT Veined Marble";

const std::vector<EffectCase> kCases = WithFrameCases(
    kMarble, "Opacity",
    {
        TextureCase(kMarble, "OneAlphaBelowFull", {"Vein Alpha=254"}, {Other({})}),
        WithModel(TextureCase(kMarble, "ClearColoursShowTheSource",
                              {"Vein Alpha=0", "Background Alpha=0"}),
                  SceneAt),
        TextureCase(kMarble, "Veins", {"Vein Thickness=4", "Vein Color Blend=1"}, {Other({})}),
    });

} // namespace

ZKT_EFFECT_CASES(VeinedMarble, kCases);
