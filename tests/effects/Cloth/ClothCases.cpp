// Cloth through its real plug-in files: the frame's cases without a bump
// group, the colour alpha that calls for the working world, and the
// threads.
#include "TextureCases.h"

namespace {

using namespace texturecases;

const std::string kCloth = "ZKT Cloth";

const std::vector<EffectCase> kCases = WithFrameCases(
    kCloth, "Opacity",
    {
        TextureCase(kCloth, "ColourAlphaBelowFull", {"Color Alpha=128"}, {Other({})}),
        TextureCase(kCloth, "Threads", {"Type of Thread=Thin Dark"},
                    {Other({}), Other({"Type of Thread=Light Only"})}),
        // A new instance's colour and depth.
        TextureCase(kCloth, "NewInstanceColours", {"Color=196,64,64", "Thread Depth=0.8"},
                    {Same({}), Other({"Thread Depth=0.5"})}),
    },
    FrameRows{"Lock to X Scale", false});

} // namespace

ZKT_EFFECT_CASES(Cloth, kCases);
