// Glitter through its real 8-bit file with OpenGL switched on: no glitter
// at frequency 0 (the source, opaque); what the controls change and leave;
// time 0 ignores the speeds while a later frame moves; the background map
// under the source at full preserve against the mixed road below it.
#include "OpenGLLightCases.h"

namespace {

using namespace openglcases;
using lightcases::Other;
using lightcases::Same;

constexpr int32_t kWidth = 40, kHeight = 24;
const InputFrame kScene = Scene(kWidth, kHeight);
const InputFrame kMap = Map(kWidth, kHeight);
const char kLayer[] = "Glitter BackGround Map Layer";

EffectCase Case(const char* name, const InputFrame& input, std::vector<std::string> settings,
                std::vector<EffectCase::Reference> references = {}) {
    return OpenGLCase("ZKT Glitter", name, input, std::move(settings), std::move(references));
}

EffectCase AtFrame(EffectCase c, int32_t frame) {
    c.frame = frame;
    return c;
}

EffectCase::Reference At(std::vector<std::string> settings, int32_t frame, bool differs) {
    EffectCase::Reference r{std::move(settings), frame, differs};
    return r;
}

const EffectCase kCases[] = {
    WithModel(Case("FrequencyZeroIsTheSource", kScene, {"Glitter Frequency=0"}),
              OpaqueSource(kScene)),
    WithModel(Case("OnePixelWithoutGlitter", Scene(1, 1), {"Glitter Frequency=0"}),
              OpaqueSource(Scene(1, 1))),
    Case("DefaultGlitter", kScene, {"Glitter Frequency=100"},
         {Other({"Glitter Frequency=0"}), Other({"Glitter Frequency=50"}),
          Other({"Glitter Frequency=100", "Glitter Pattern Seed=7"}),
          Other({"Glitter Frequency=100", "Glitter Ray Shape=Taper"}),
          Other({"Glitter Frequency=100", "Glitter Ray Counts=3"}),
          Other({"Glitter Frequency=100", "Glitter Ray Color=255,0,0"}),
          Other({"Glitter Frequency=100", "Glitter Offset=10,4"}),
          Same({"Glitter Frequency=100", "Glitter Ray Scale Seed=5"}),
          Same({"Glitter Frequency=100", "Glitter Ray Color Seed=9"})}),
    // At time 0 the drift and the twinkle have not begun.
    Case("TimeZeroIgnoresTheSpeeds", kScene, {"Glitter Frequency=100"},
         {Same({"Glitter Frequency=100", "Glitter Speed X=40", "Glitter Speed Y=-30",
                "Glittering Speed=70"}),
          At({"Glitter Frequency=100", "Glitter Speed X=40"}, 5, true)}),
    AtFrame(Case("LaterFramesDrift", kScene, {"Glitter Frequency=100", "Glitter Speed X=40"},
                 {Other({"Glitter Frequency=100", "Glitter Speed X=0"})}),
            5),
    WithLayer(Case("MapUnderTheSource", kScene, {"Glitter Frequency=100"},
                   {Other({"Glitter Frequency=100", "Glitter Preserve Alpha=99"})}),
              kLayer, kMap),
    WithModel(WithLayer(Case("MapAndSourceOpaque", kScene, {"Glitter Frequency=0"}), kLayer, kMap),
              OverTheMap(kMap, kScene)),
};

} // namespace

ZKT_EFFECT_CASES(Glitter, kCases);
