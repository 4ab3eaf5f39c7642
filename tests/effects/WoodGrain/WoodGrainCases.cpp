// Wood Grain through its real plug-in files: the frame's cases, the two
// colours and their opacities, and the rotation the renderer sees.
#include "TextureCases.h"

namespace {

using namespace texturecases;

const std::string kWood = "ZKT Wood";

const std::vector<EffectCase> kCases = WithFrameCases(
    kWood, "Opacity",
    {
        // One colour at both ends of the blend draws it whatever the grain.
        WithModel(TextureCase(kWood, "EqualColoursAreSolid",
                              {"Wood Color=100,50,25", "Grain Color=100,50,25"}),
                  Solid(Colour{255, 100, 50, 25})),
        // Clear colours take the working world, which adds nothing.
        WithModel(
            TextureCase(kWood, "ClearColoursShowTheSource", {"Wood Alpha=0", "Grain Alpha=0"}),
            SceneAt),
        // Half-clear wood over black: half its colour.
        [] {
            EffectCase c = WithModel(
                TextureCase(kWood, "HalfClearOverTheSource",
                            {"Wood Color=200,100,250", "Grain Color=200,100,250", "Wood Alpha=128",
                             "Grain Alpha=128"},
                            {}, effectbench::Solid(kWidth, kHeight, Colour{255, 0, 0, 0})),
                Solid(Colour{255, 100, 50, 125}));
            c.tolerance = 2;
            return c;
        }(),
        TextureCase(kWood, "OneAlphaBelowFull", {"Grain Alpha=254"}, {Other({})}),
        // The control's 90 degrees are the renderer's 0, a turn further the same.
        TextureCase(kWood, "Rotation", {"Rotation=0"}, {Other({"Rotation=90"})}),
        TextureCase(kWood, "GrainScaleAndNoise", {"Grain Scale=30", "Grain Noise=2"},
                    {Other({"Grain Scale=30"})}),
    });

} // namespace

ZKT_EFFECT_CASES(WoodGrain, kCases);
