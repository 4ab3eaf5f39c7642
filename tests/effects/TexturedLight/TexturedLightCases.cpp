// Rays Textured through its real plug-in files: the texture on, viewed and
// off, the still first frame, its flow and morph over time, and a reduced
// texture on a frame narrower than its reduction.
#include "LightCases.h"

namespace {

using namespace effectbench;
using namespace lightcases;

const InputFrame kScene = RayScene(32, 16);
const InputFrame kNarrow{6, 12, kScene.pixel};

EffectCase Case(const char* name, std::vector<std::string> settings,
                std::vector<EffectCase::Reference> references = {}, int32_t frame = 0,
                const InputFrame& input = kScene) {
    const std::vector<std::string> dim = {"Intensity=30", "Ray Length=10"};
    settings.insert(settings.begin(), dim.begin(), dim.end());
    for (EffectCase::Reference& r : references)
        r.settings.insert(r.settings.begin(), dim.begin(), dim.end());
    EffectCase c =
        LightCase("ZKT Textured Light", input, name, std::move(settings), std::move(references));
    c.frame = frame;
    return c;
}

EffectCase::Reference At(EffectCase::Reference r, int32_t frame) {
    r.frame = frame;
    return r;
}

const EffectCase kCases[] = {
    Case("TextureModulatesTheRays", {}, {Other({"Texture=Off"})}),
    // The view is the texture alone: the rays' settings do not reach it.
    Case("ViewShowsTheTextureAlone", {"Texture=View"},
         {Same({"Texture=View", "Intensity=300", "Color=Alpha"}),
          Other({"Texture=View", "Texture Scale=40"})}),
    Case("OffIgnoresTheTexture", {"Texture=Off"}, {Same({"Texture=Off", "Texture Scale=40"})}),
    // The first frame has no offset and no morph yet.
    Case("FirstFrameIsStill", {}, {Same({"Texture Flow Rate=0", "Texture Morph Rate=0"})}),
    // A second on, the texture has flowed and morphed; without rates it
    // has not.
    Case("TheTextureFlows", {}, {Other({}), At(Other({}), 0)}, 30),
    Case("WithoutRatesItStays", {"Texture Flow Rate=0", "Texture Morph Rate=0"},
         {At(Same({"Texture Flow Rate=0", "Texture Morph Rate=0"}), 0)}, 30),
    Case("TheFlowDirectionSteers", {"Texture Morph Rate=0", "Texture Flow Directon=0"},
         {Other({"Texture Morph Rate=0"})}, 30),
    // A reduction of 8 (the fourth item) on a frame 6 wide keeps a map of 2 x 2 floats.
    Case("DownsampleBeyondTheFrame", {"Downsample=4", "Texture=View"},
         {Other({"Downsample=Off", "Texture=View"})}, 0, kNarrow),
    Case("DownsampledRays", {"Downsample=4"}, {Other({})}),
};

ZKT_EFFECT_CASES(TexturedLight, kCases);

} // namespace
