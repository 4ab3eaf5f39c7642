// Lens Flare Adv through its real 8-bit file with OpenGL switched on: what
// the light source, the pivot and the element groups' switches change and
// leave, and the background map.
#include "OpenGLLightCases.h"

namespace {

using namespace openglcases;
using lightcases::Other;
using lightcases::Same;

constexpr int32_t kWidth = 48, kHeight = 32;
const InputFrame kScene = Scene(kWidth, kHeight);
const InputFrame kMap = Map(kWidth, kHeight);

EffectCase Case(const char* name, const InputFrame& input, std::vector<std::string> settings,
                std::vector<EffectCase::Reference> references = {}) {
    return OpenGLCase("ZKT Lens Flare Advance", name, input, std::move(settings),
                      std::move(references));
}

const EffectCase kCases[] = {
    Case("DefaultFlare", kScene, {},
         {Other({"Light Source=10,20"}), Other({"Pivot Point=30,10"}), Other({"Flare On=0"}),
          Other({"Polygon On=0"}), Other({"Discs On=0"}), Other({"Fog On=1"}),
          Other({"Stripe On=1"}), Other({"ChromaHoop On=1"}), Other({"Mix With Original=50"}),
          Same({"Light Source=38.4,6.4"})}),
    // Switched off, a group's controls change nothing.
    Case("ElementsOff", kScene,
         {"Flare On=0", "Polygon On=0", "Discs On=0", "Hollow On=0", "Glow On=0"},
         {Same({"Flare On=0", "Polygon On=0", "Discs On=0", "Hollow On=0", "Glow On=0",
                "Ray Counts=30", "Polygon Counts=3", "Glow Intensity=90"})}),
    WithLayer(Case("OverTheMap", kScene, {"Preserve Alpha=30"},
                   {Other({"Preserve Alpha=100"}), Other({})}),
              "Lens Flare BackGround Map Layer", kMap),
    // Frames of one pixel's height or width render, and alike each time.
    Case("OnePixel", Scene(1, 1), {}, {Same({"Global Scale=1"})}),
    Case("OneRow", Scene(33, 1), {}, {Same({"Global Scale=1"})}),
};

} // namespace

ZKT_EFFECT_CASES(LensFlareAdvance, kCases);
