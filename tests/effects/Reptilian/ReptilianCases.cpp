// Reptilian through its real plug-in files: the frame's cases under its own
// lock name and the skin's spots.
#include "TextureCases.h"

namespace {

using namespace texturecases;

const std::string kReptilian = "ZKT Reptilian";

const std::vector<EffectCase> kCases = WithFrameCases(
    kReptilian, "Opacity",
    {
        TextureCase(kReptilian, "Spots", {"Spot Density=20", "Spot Boundary=50"}, {Other({})}),
    },
    FrameRows{"Lock to X Scale", true});

} // namespace

ZKT_EFFECT_CASES(Reptilian, kCases);
