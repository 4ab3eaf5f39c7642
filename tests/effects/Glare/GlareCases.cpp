// Glare through its real 8-bit file with OpenGL switched on: where no
// pixel passes the threshold (or no cell fits the frame) the source comes
// through opaque; what the star's and the ring's controls change and
// leave; the chooser's view draws no star; the background map.
#include "OpenGLLightCases.h"

namespace {

using namespace openglcases;
using lightcases::Other;
using lightcases::Same;

constexpr int32_t kWidth = 40, kHeight = 24;
const InputFrame kScene = Scene(kWidth, kHeight);
const InputFrame kBright = Bright(kWidth, kHeight);
const InputFrame kMap = Map(kWidth, kHeight);
const char kLayer[] = "Glare BackGround Map Layer";

EffectCase Case(const char* name, const InputFrame& input, std::vector<std::string> settings,
                std::vector<EffectCase::Reference> references = {}) {
    return OpenGLCase("ZKT Glare", name, input, std::move(settings), std::move(references));
}

const EffectCase kCases[] = {
    WithModel(Case("ThreshholdHundredIsTheSource", kScene, {"Glare Threshhold=100"}),
              OpaqueSource(kScene)),
    WithModel(Case("SevenByFiveHasNoCell", Scene(7, 5), {"Glare Threshhold=0"}),
              OpaqueSource(Scene(7, 5))),
    WithModel(Case("OnePixel", Scene(1, 1), {"Glare Threshhold=0"}), OpaqueSource(Scene(1, 1))),
    WithModel(Case("OneRow", Scene(33, 1), {"Glare Threshhold=0"}), OpaqueSource(Scene(33, 1))),
    WithModel(Case("MixHundredAddsNothing", kBright, {"Mix With Original=100"}),
              OpaqueSource(kBright)),
    Case("DefaultGlare", kBright, {},
         {Other({"Glare Threshhold=100"}), Other({"Glare Ray Counts=4"}),
          Other({"Glare Ray Shape=Taper"}), Other({"Glare Ring On=0"}),
          Other({"Glare Ring Red Amount=0"}), Other({"Glare Ray Color=255,0,0"}),
          Same({"Glare Ray Scale Seed=5"}), Same({"Glare Ray Color Seed=9"})}),
    // Without the ring its controls change nothing.
    Case("NoRing", kBright, {"Glare Ring On=0"},
         {Same({"Glare Ring On=0", "Glare Ring Scale=3", "Glare Ring Intensity=90"})}),
    Case("ChooserViewDrawsNoStar", kBright, {"Pixel Chooser=View Chosen Pixels"},
         {Same({"Pixel Chooser=View Chosen Pixels", "Glare Threshhold=100"}), Other({})}),
    WithLayer(Case("MapUnderTheSource", kBright, {},
                   {Other({"Glare Preserve Alpha=99"}), Other({"Glare Threshhold=100"})}),
              kLayer, kMap),
    WithModel(WithLayer(Case("MapAndSourceOpaque", kScene, {"Glare Threshhold=100"}), kLayer, kMap),
              OverTheMap(kMap, kScene)),
};

} // namespace

ZKT_EFFECT_CASES(Glare, kCases);
