// Weave through its real plug-in files: the frame's cases and the clear
// gaps of a transparent background, which show the source.
#include "TextureCases.h"

namespace {

using namespace texturecases;

const std::string kWeave = "ZKT Weave";

const std::vector<EffectCase> kCases = WithFrameCases(
    kWeave, "Opacity",
    {
        TextureCase(kWeave, "TransparentBackground", {"Background Transparent=1"}, {Other({})}),
        // The working world at no opacity adds nothing.
        WithModel(TextureCase(kWeave, "TransparentBackgroundAtNoOpacity",
                              {"Background Transparent=1", "Opacity=0"}),
                  SceneAt),
        TextureCase(kWeave, "Threads", {"Weave Thickness=0.2", "Color Noise=0"}, {Other({})}),
    });

} // namespace

ZKT_EFFECT_CASES(Weave, kCases);
