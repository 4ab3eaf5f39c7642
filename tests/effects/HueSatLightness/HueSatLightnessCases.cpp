// Hue-Sat-Lightness through its real plug-in files: the hue is the angle
// plus the fine slider.
#include "EffectBench.h"

namespace {

using namespace effectbench;

// Pure primaries and a grey, one per column.
const InputFrame kPrimaries{4, 1, [](int32_t x, int32_t) {
                                const Colour c[] = {{255, 255, 0, 0},
                                                    {255, 0, 255, 0},
                                                    {255, 0, 0, 255},
                                                    {200, 100, 100, 100}};
                                return c[x];
                            }};

EffectCase Case(const char* name, std::vector<std::string> settings,
                std::vector<ChosenPixel> pixels, int tolerance = 1) {
    EffectCase c;
    c.name = name;
    c.effect = "ZKT Hue-Sat-Light";
    c.settings = std::move(settings);
    c.input = kPrimaries;
    c.pixels = std::move(pixels);
    c.tolerance = tolerance;
    return c;
}

const EffectCase kCases[] = {
    Case("HueTurnsRedToGreen", {"Hue=120"},
         {{0, 0, {255, 0, 255, 0}},
          {1, 0, {255, 0, 0, 255}},
          {2, 0, {255, 255, 0, 0}},
          {3, 0, {200, 100, 100, 100}}}),
    // 90 degrees and -30 of the fine slider: 60, red becomes yellow.
    Case("FineHueIsAdded", {"Hue=90", "Hue Fine Control=-30"},
         {{0, 0, {255, 255, 255, 0}}, {1, 0, {255, 0, 255, 255}}}),
    // Beyond the slider, within the valid range: 390 is 30 degrees.
    Case("FineHueBeyondItsSlider", {"Hue Fine Control=390"}, {{0, 0, {255, 255, 127, 0}}}, 2),
    Case("FullDesaturationGivesGrey", {"Saturation=-100"},
         {{0, 0, {255, 127, 127, 127}}, {1, 0, {255, 127, 127, 127}}, {3, 0, {200, 100, 100, 100}}},
         2),
    Case("MixWithOriginalAtFullGivesTheSource", {"Hue=120", "Mix with Original=100"},
         {{0, 0, {255, 255, 0, 0}}, {1, 0, {255, 0, 255, 0}}}),
};

ZKT_EFFECT_CASES(HueSatLightness, kCases);

} // namespace
