// Light Matte through its real plug-in file (8 bits only; asked for 16 it
// warns and renders in 8). The light map itself is the attenuation map's to
// test; these cases pin what the effect adds around it: the clear frame, the
// offset, which apply modes choke, what the source and noise views ignore,
// the animated seed and the pixel chooser's part.
#include "EffectBench.h"

namespace {

using namespace effectbench;

// Opaque light and dark patches with a partly covered band, so that the
// light, the alpha and a choke all have edges to work on.
const InputFrame kScene{24, 16, [](int32_t x, int32_t y) {
                            const uint8_t alpha = y >= 5 && y < 9 ? uint8_t(40 * (x % 7)) : 255;
                            const bool lit = (x / 6 + y / 4) % 2 == 0;
                            return Colour{alpha, uint8_t(lit ? 230 : 10 * (x % 5)),
                                          uint8_t(lit ? 200 - 5 * y : 40), uint8_t(9 * x + 3 * y)};
                        }};

EffectCase::Reference Same(std::vector<std::string> settings, int32_t frame = 0) {
    return EffectCase::Reference{std::move(settings), frame, false};
}
EffectCase::Reference Other(std::vector<std::string> settings, int32_t frame = 0) {
    return EffectCase::Reference{std::move(settings), frame, true};
}

EffectCase Case(const char* name, std::vector<std::string> settings,
                std::vector<EffectCase::Reference> references, int32_t frame = 0) {
    EffectCase c;
    c.name = name;
    c.effect = "ZKT Light Matte";
    c.extension = ".ab8";
    c.settings = std::move(settings);
    c.frame = frame;
    c.input = kScene;
    c.references = std::move(references);
    return c;
}

EffectCase Solid(const char* name, Colour in, std::vector<std::string> settings, Colour out) {
    EffectCase c;
    c.name = name;
    c.effect = "ZKT Light Matte";
    c.extension = ".ab8";
    c.settings = std::move(settings);
    c.input = effectbench::Solid(12, 10, in);
    c.model = [out](int32_t, int32_t, int) { return out; };
    return c;
}

const std::vector<std::string> kRegion = {"Pixel Chooser=On", "Shape=Inside Rectangle",
                                          "Top-Left=4,3", "Bot-Right=15,12"};

const EffectCase kCases[] = {
    // Whatever the matte, multiplying a clear frame's alpha leaves it clear.
    Solid("ClearFrameStaysClear", Colour{0, 0, 0, 0}, {}, Colour{0, 0, 0, 0}),
    // Black gives no light; the full offset alone makes the replaced alpha opaque.
    Solid("FullOffsetOverNoLight", Colour{255, 0, 0, 0},
          {"Apply Mode=Replace Alpha", "Alpha Offset=100"}, Colour{255, 0, 0, 0}),
    Solid("NoLightReplacesAlphaByNothing", Colour{255, 0, 0, 0}, {"Apply Mode=Replace Alpha"},
          Colour{0, 0, 0, 0}),

    // The views of the matte and the masked source are not choked.
    Case("ViewMatteIsNotChoked", {"Apply Mode=View Matte", "Choke=5"},
         {Same({"Apply Mode=View Matte"})}),
    Case("InverseMatteIsNotChoked", {"Apply Mode=Inverse Matte", "Choke=-5"},
         {Same({"Apply Mode=Inverse Matte"})}),
    Case("MaskSourceIsNotChoked", {"Apply Mode=Mask Source", "Choke=5"},
         {Same({"Apply Mode=Mask Source"})}),
    Case("MultipliedAlphaIsChoked", {"Choke=5"}, {Other({})}),
    Case("OffsetMovesTheMatte", {"Alpha Offset=-50"}, {Other({})}),

    // The source view and the noise view take no gamma, offset or choke.
    Case("SourceViewIgnoresTheMatteControls",
         {"Apply Mode=Source", "Gamma=3", "Alpha Offset=50", "Choke=5"},
         {Same({"Apply Mode=Source"}), Other({})}),
    Case("NoiseViewIgnoresTheMatteControls",
         {"Noise Affects=View Noise", "Gamma=3", "Alpha Offset=50", "Choke=5"},
         {Same({"Noise Affects=View Noise"}), Other({}), Other({"Apply Mode=Source"})}),

    // The animated seed is the seed plus the frame; the stored seed stays.
    Case("AutoAnimateAddsTheFrame", {"Noise Affects=Light", "Seed=7", "Auto Animate=1"},
         {Same({"Noise Affects=Light", "Seed=19"}, 12),
          Other({"Noise Affects=Light", "Seed=7"}, 12),
          Other({"Noise Affects=Light", "Seed=7", "Auto Animate=1"}, 13)},
         12),
    Case("AutoAnimateAtFrameZeroKeepsTheSeed",
         {"Noise Affects=View Noise", "Seed=7", "Auto Animate=1"},
         {Same({"Noise Affects=View Noise", "Seed=7"})}),
    // The seed is set while noise is on; noise off then ignores it.
    Case("NoiseOffIgnoresTheSeed",
         {"Noise Affects=Light", "Seed=40", "Auto Animate=1", "Noise Affects=Off"}, {Same({}, 5)},
         5),

    // The chooser shapes the light.
    Case("ChooserShapesTheLight", kRegion, {Other({})}),
    // Mixing with choosers that choose everything makes no map: nothing mixes.
    Case("MixWithoutAMapMixesNothing", {"Pixel Chooser=On", "Pixel Chooser Target=Mix"},
         {Same({})}),
    // Light from the chooser evaluates it although it is off, and never mixes.
    Case("ChooserLightIgnoresTheTarget",
         {"Light From Channel=Pixel Chooser", "Shape=Inside Rectangle", "Top-Left=4,3",
          "Bot-Right=15,12", "Pixel Chooser Target=Mix"},
         {Same({"Light From Channel=Pixel Chooser", "Shape=Inside Rectangle", "Top-Left=4,3",
                "Bot-Right=15,12"}),
          Same({"Light From Channel=Pixel Chooser", "Shape=Inside Rectangle", "Top-Left=4,3",
                "Bot-Right=15,12", "Pixel Chooser Target=Attenuation"})}),
    Case("LightFromAnotherChannel", {"Light From Channel=Red"}, {Other({})}),
};

ZKT_EFFECT_CASES(LightMatte, kCases);

} // namespace
