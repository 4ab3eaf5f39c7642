// Wooden Planks through its real plug-in files: the frame's cases and the
// plank opacities that call for the working world.
#include "TextureCases.h"

namespace {

using namespace texturecases;

const std::string kPlanks = "ZKT Wooden Planks";

const std::vector<EffectCase> kCases = WithFrameCases(
    kPlanks, "Overall Opacity",
    {
        TextureCase(kPlanks, "PlankOpacityBelowFull", {"Opacity=99"}, {Other({})}),
        TextureCase(kPlanks, "BackgroundOpacityBelowFull", {"Background Opacity=50"}, {Other({})}),
        // Clear planks on a clear background add nothing to the source.
        WithModel(
            TextureCase(kPlanks, "ClearPlanksShowTheSource", {"Opacity=0", "Background Opacity=0"}),
            SceneAt),
    });

} // namespace

ZKT_EFFECT_CASES(WoodenPlanks, kCases);
