// Mixed Colors through its real plug-in files: the frame's cases without a
// bump group, and the colour balance, brightness and contrast of the
// texture.
#include "TextureCases.h"

namespace {

using namespace texturecases;

const std::string kMixed = "ZKT Mixed Colors";

const std::vector<EffectCase> kCases = WithFrameCases(
    kMixed, "Opacity",
    {
        // A new instance's contrast is 25.
        TextureCase(kMixed, "Corrections", {},
                    {Same({"Contrast=25"}), Other({"Contrast=0"}), Other({"Brightness=40"}),
                     Other({"Red Balance=120"}), Other({"Blue Balance=-120"})}),
        // Full negative brightness leaves black, whatever the texture.
        WithModel(TextureCase(kMixed, "NoBrightnessIsBlack", {"Brightness=-100", "Contrast=0"}),
                  Solid(Colour{255, 0, 0, 0})),
        // At half opacity the correction stays in the texture.
        TextureCase(kMixed, "HalfOpacityCorrected", {"Opacity=50", "Brightness=40"},
                    {Other({"Opacity=50"})}),
    },
    FrameRows{"Lock to Scale X", false});

} // namespace

ZKT_EFFECT_CASES(MixedColors, kCases);
