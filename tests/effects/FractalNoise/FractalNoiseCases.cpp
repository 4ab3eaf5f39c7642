// Fractal Noise through its real plug-in files: the frame's cases, the knot
// luminance the texture gets negated, and the second colour's alpha.
#include "TextureCases.h"

namespace {

using namespace texturecases;

const std::string kFractal = "ZKT Fractal Knots";

const std::vector<EffectCase> kCases = WithFrameCases(
    kFractal, "Opacity",
    {
        TextureCase(kFractal, "KnotLuminance", {"Knot Luminance=25"}, {Other({})}),
        TextureCase(kFractal, "SecondColour", {"Use Color 2=1"}, {Other({})}),
        // Its alpha calls for the working world only while it is used.
        TextureCase(kFractal, "SecondColourAlpha", {"Use Color 2=1", "Color2 Alpha=128"},
                    {Other({"Use Color 2=1"})}),
        TextureCase(kFractal, "UnusedSecondColourAlpha", {"Color2 Alpha=128"}, {Same({})}),
    });

} // namespace

ZKT_EFFECT_CASES(FractalNoise, kCases);
