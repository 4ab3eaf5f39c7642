// Glint through its real 8-bit file with OpenGL switched on: where no
// pixel passes the threshold (or no cell fits the frame) the source comes
// through opaque; what the star's controls change and leave; the chooser's
// view draws no star; the background map under the source.
#include "OpenGLLightCases.h"

namespace {

using namespace openglcases;
using lightcases::Other;
using lightcases::Same;

constexpr int32_t kWidth = 40, kHeight = 24;
const InputFrame kScene = Scene(kWidth, kHeight);
const InputFrame kBright = Bright(kWidth, kHeight);
const InputFrame kMap = Map(kWidth, kHeight);
const char kLayer[] = "Glint BackGround Map Layer";

EffectCase Case(const char* name, const InputFrame& input, std::vector<std::string> settings,
                std::vector<EffectCase::Reference> references = {}) {
    return OpenGLCase("ZKT Glint", name, input, std::move(settings), std::move(references));
}

const EffectCase kCases[] = {
    WithModel(Case("ThreshholdHundredIsTheSource", kScene, {"Glint Threshhold=100"}),
              OpaqueSource(kScene)),
    // Fewer pixels than one cell: no star even at threshold 0.
    WithModel(Case("SevenByFiveHasNoCell", Scene(7, 5), {"Glint Threshhold=0"}),
              OpaqueSource(Scene(7, 5))),
    WithModel(Case("OnePixel", Scene(1, 1), {"Glint Threshhold=0"}), OpaqueSource(Scene(1, 1))),
    WithModel(Case("OneRow", Scene(33, 1), {"Glint Threshhold=0"}), OpaqueSource(Scene(33, 1))),
    WithModel(Case("MixHundredAddsNothing", kBright, {"Mix With Original=100"}),
              OpaqueSource(kBright)),
    // Rays wide enough to see on a small frame; without variance the seeds
    // are not read.
    Case("DefaultStars", kBright, {"Glint Ray Width=10"},
         {Other({"Glint Ray Width=10", "Glint Threshhold=100"}),
          Other({"Glint Ray Width=10", "Glint Counts=8"}),
          Other({"Glint Ray Width=10", "Glint Shape=Taper"}),
          Other({"Glint Ray Width=10", "Glint Angle=0"}),
          Other({"Glint Ray Width=10", "Glint Color=255,0,0"}),
          Other({"Glint Ray Width=10", "Glint Brightness=200"}), Other({}),
          Same({"Glint Ray Width=10", "Glint Scale Seed=5"}),
          Same({"Glint Ray Width=10", "Glint Color Seed=9"})}),
    Case("VariedRays", kBright,
         {"Glint Ray Width=10", "Glint Scale Variance=80", "Glint Color Variance=60"},
         {Other({"Glint Ray Width=10", "Glint Scale Variance=80", "Glint Color Variance=60",
                 "Glint Scale Seed=5"}),
          Other({"Glint Ray Width=10", "Glint Scale Variance=80", "Glint Color Variance=60",
                 "Glint Color Seed=9"})}),
    Case("ChooserViewDrawsNoStar", kBright, {"Pixel Chooser=View Chosen Pixels"},
         {Same({"Pixel Chooser=View Chosen Pixels", "Glint Threshhold=100"}), Other({})}),
    WithLayer(Case("MapUnderTheSource", kBright, {},
                   {Other({"Glint Preserve Alpha=99"}), Other({"Glint Threshhold=100"})}),
              kLayer, kMap),
    WithModel(WithLayer(Case("MapAndSourceOpaque", kScene, {"Glint Threshhold=100"}), kLayer, kMap),
              OverTheMap(kMap, kScene)),
};

} // namespace

ZKT_EFFECT_CASES(Glint, kCases);
