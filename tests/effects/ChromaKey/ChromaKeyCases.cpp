// Chroma Key through its real plug-in files. The default key colour
// (60, 80, 160) keys on blue: the colour itself goes fully transparent,
// while grey and pure red keep their alpha and colour (their key amount is
// 0 and the spill limit does not lower their blue).
#include "EffectBench.h"

namespace {

using namespace effectbench;

constexpr Colour kKey{255, 60, 80, 160};
constexpr Colour kGrey{255, 128, 128, 128};
constexpr Colour kRed{255, 255, 0, 0};

// Columns by turns: the key colour, grey, red.
const InputFrame kThree{9, 2, [](int32_t x, int32_t) {
                            const Colour c[] = {kKey, kGrey, kRed};
                            return c[x % 3];
                        }};

// What the defaults make of each column: a fully keyed pixel keeps its
// colour.
Colour Keyed(int32_t x) {
    return x % 3 == 0 ? Colour{0, 60, 80, 160} : kThree.pixel(x, 0);
}

EffectCase Case(const char* name, std::vector<std::string> settings, Model model,
                InputFrame input = kThree) {
    EffectCase c;
    c.name = name;
    c.effect = "ZKT Chroma Key";
    c.settings = std::move(settings);
    c.input = std::move(input);
    c.model = std::move(model);
    c.tolerance = 1;
    return c;
}

// A 100-pixel-wide frame of grey, which the key keeps.
const InputFrame kWide = Solid(100, 3, kGrey);

const EffectCase kCases[] = {
    Case("TheKeyColourGoesGreyAndRedStay", {}, [](int32_t x, int32_t, int) { return Keyed(x); }),
    // Show Matte: the alpha as grey, every pixel opaque.
    Case("ShowMatteIsOpaqueGreyOfTheAlpha", {"Output=Show Matte"},
         [](int32_t x, int32_t, int) {
             const uint8_t v = x % 3 == 0 ? 0 : 255;
             return Colour{255, v, v, v};
         }),
    // No key amount: only the spill limit acts, lowering the key colour's
    // blue to its green (80); grey and red are below their limits.
    Case("LightnessZeroLeavesOnlyTheSpillLimit", {"Lightness=0"},
         [](int32_t x, int32_t, int) {
             return x % 3 == 0 ? Colour{255, 60, 80, 80} : kThree.pixel(x, 0);
         }),
    // Crop Top-Left at a quarter of 100 columns clears columns 0 to 24.
    Case(
        "CropTopLeftClearsTheColumnsBefore", {"Output=Show Matte", "Crop Top-Left=25,0"},
        [](int32_t x, int32_t, int) {
            const uint8_t v = x < 25 ? 0 : 255;
            return Colour{255, v, v, v};
        },
        kWide),
    Case(
        "CropBotRightClearsTheRowsAfter", {"Output=Show Matte", "Crop Bot-Right=100,1.5"},
        [](int32_t, int32_t y, int) {
            const uint8_t v = y < 2 ? 255 : 0;
            return Colour{255, v, v, v};
        },
        kWide),
    // Top-left right of and below bottom-right: an empty window.
    Case(
        "CrossedCropPointsClearEverything",
        {"Output=Show Matte", "Crop Top-Left=80,2", "Crop Bot-Right=20,1"},
        [](int32_t, int32_t, int) {
            return Colour{255, 0, 0, 0};
        },
        kWide),
    // Green and blue equal above red: the key runs on blue, so pure blue
    // goes and pure green stays.
    Case(
        "EqualGreenAndBlueKeyOnBlue", {"Output=Show Matte", "Color=0,200,200"},
        [](int32_t x, int32_t, int) {
            const uint8_t v = x == 0 ? 0 : 255;
            return Colour{255, v, v, v};
        },
        InputFrame{2, 1,
                   [](int32_t x, int32_t) {
                       return x == 0 ? Colour{255, 0, 0, 200} : Colour{255, 0, 200, 0};
                   }}),
    // Near the key: the weights are (v x 2 / 1000 + 0.8) over 256 in 8 bits
    // and over 32768 in 16, so the depths key it differently: 8 bits keep
    // alpha 0.153125 x 255 and blue (140 - 0.846875 x 160) / 0.153125; 16
    // bits, with k = 0.850196, alpha 4909 and blue 3405 of 32768 (the
    // single-precision green lands a step low).
    [] {
        EffectCase c = Case(
            "NearTheKeyWeighsByEachBuildsScale", {},
            [](int32_t, int32_t, int depth) {
                return depth == 16 ? Colour{38, 60, 80, 26} : Colour{39, 60, 80, 29};
            },
            Solid(3, 1, Colour{255, 60, 80, 140}));
        c.depthsAgree = false;
        return c;
    }(),
};

ZKT_EFFECT_CASES(ChromaKey, kCases);

} // namespace
