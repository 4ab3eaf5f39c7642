// Granite through its real plug-in files: the frame's cases, the boundary
// the texture gets turned round, and the alphas that call for the working
// world.
#include "TextureCases.h"

namespace {

using namespace texturecases;

const std::string kGranite = "ZKT Granite";

const std::vector<EffectCase> kCases = WithFrameCases(
    kGranite, "Opacity",
    {
        TextureCase(kGranite, "Boundary", {"Color1 Boundary=0.3"}, {Other({})}),
        TextureCase(kGranite, "OneAlphaBelowFull", {"Color1 Alpha=254"}, {Other({})}),
        WithModel(TextureCase(kGranite, "ClearColoursShowTheSource",
                              {"Color1 Alpha=0", "Color2 Alpha=0", "Background Alpha=0"}),
                  SceneAt),
    });

} // namespace

ZKT_EFFECT_CASES(Granite, kCases);
