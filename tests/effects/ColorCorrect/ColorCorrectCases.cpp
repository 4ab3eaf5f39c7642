// Color Correction through its real plug-in files: hue and saturation, then
// one table of brightness, contrast and output levels, and the chooser's
// mix. The output levels are set on the 0-255 scale in both builds.
#include "EffectBench.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace effectbench;

const char* const kEffect = "ZKT Color Correct";
const InputFrame kRamp = Ramp(11, 7);
// Pure primaries, their mixes and greys: hue turns that land on whole
// channel values.
const InputFrame kPrimaries{8, 1, [](int32_t x, int32_t) {
                                const Colour c[] = {{255, 255, 0, 0},   {255, 0, 255, 0},
                                                    {255, 0, 0, 255},   {255, 255, 255, 0},
                                                    {255, 0, 255, 255}, {255, 128, 128, 128},
                                                    {255, 0, 0, 0},     {200, 255, 255, 255}};
                                return c[x];
                            }};

struct Table {
    float brightness = 0, contrast = 0, black = 0, white = 255;
};

// The table entry of an 8-bit value: gain about mid-grey, slope, levels.
uint8_t Entry(const Table& t, int v) {
    if (t.contrast == 100.0f)
        return uint8_t(v < 128 ? int(t.black) : int(t.white));
    const double k1 = (101.0 + t.brightness) / (101.0 - t.brightness);
    const double k2 = t.contrast <= 0 ? (t.contrast + 100.0) / 100.0 : 100.0 / (100.0 - t.contrast);
    const double w = t.black + (t.white - t.black) * k1 * (128.0 + (v - 128.0) * k2) / 255.0 + 0.5;
    return w <= 0 ? 0 : w >= 255 ? 255 : uint8_t(w);
}

Model Expect(Table t, float mix = 0.0f, const InputFrame& input = kRamp) {
    return [=](int32_t x, int32_t y, int) {
        const Colour in = input.pixel(x, y);
        auto one = [&](uint8_t v) {
            const int out = Entry(t, v);
            return uint8_t(std::lround(out + (int(v) - out) * mix / 100.0f));
        };
        return Colour{in.alpha, one(in.red), one(in.green), one(in.blue)};
    };
}

EffectCase Case(const char* name, std::vector<std::string> settings, Model model, int tolerance,
                const InputFrame& input = kRamp) {
    EffectCase c;
    c.name = name;
    c.effect = kEffect;
    c.settings = std::move(settings);
    c.input = input;
    c.model = std::move(model);
    c.tolerance = tolerance;
    return c;
}

// Each primary one third of the way round: red to green, green to blue.
Model HueTurned() {
    return [](int32_t x, int32_t, int) {
        const Colour in = kPrimaries.pixel(x, 0);
        return Colour{in.alpha, in.blue, in.red, in.green};
    };
}

// Saturation -100: the grey of the HSL lightness, (max + min) / 2.
Model Greyed(const InputFrame& input) {
    return [=](int32_t x, int32_t y, int) {
        const Colour in = input.pixel(x, y);
        const int hi = std::max({in.red, in.green, in.blue});
        const int lo = std::min({in.red, in.green, in.blue});
        const uint8_t l = uint8_t((hi + lo) / 2);
        return Colour{in.alpha, l, l, l};
    };
}

const EffectCase kCases[] = {
    // One neutral table pass: the layer as it was.
    Case("DefaultsLeaveTheLayer", {}, Expect(Table{}), 0),
    Case("BrightnessContrastAndLevels",
         {"Brightness=30", "Contrast=40", "Output Black=20", "Output White=230"},
         Expect(Table{30, 40, 20, 230}), 1),
    Case("BrightnessFullMultipliesBy201", {"Brightness=100"}, Expect(Table{100, 0, 0, 255}), 1),
    Case("BrightnessLowestDividesBy201", {"Brightness=-100"}, Expect(Table{-100, 0, 0, 255}), 1),
    // Every channel flattens to mid-grey.
    Case("ContrastLowestFlattens", {"Contrast=-100"}, Expect(Table{0, -100, 0, 255}), 1),
    // A hard threshold at mid-grey; brightness plays no part.
    Case("ContrastFullIsAThreshold",
         {"Contrast=100", "Brightness=60", "Output Black=30", "Output White=210"},
         Expect(Table{0, 100, 30, 210}), 1),
    Case("BlackAboveWhiteInverts", {"Output Black=255", "Output White=0"},
         Expect(Table{0, 0, 255, 0}), 1),
    Case("MixWithOriginal", {"Contrast=100", "Mix with Original=40"},
         Expect(Table{0, 100, 0, 255}, 40.0f), 1),
    Case("HueTurnsTheColours", {"Hue=120"}, HueTurned(), 1, kPrimaries),
    // The fine control adds to the angle: 10 - 10 is no hue stage at all.
    Case("FineControlAddsToTheHue", {"Hue=10", "Hue Fine Control=-10"},
         Expect(Table{}, 0.0f, kPrimaries), 0, kPrimaries),
    Case("SaturationLowestGreys", {"Saturation=-100"}, Greyed(kRamp), 1),
    // The table runs after the hue stage.
    Case(
        "HueThenTable", {"Hue=120", "Output Black=255", "Output White=0"},
        [](int32_t x, int32_t, int) {
            const Colour in = kPrimaries.pixel(x, 0);
            return Colour{in.alpha, uint8_t(255 - in.blue), uint8_t(255 - in.red),
                          uint8_t(255 - in.green)};
        },
        1, kPrimaries),
};

ZKT_EFFECT_CASES(ColorCorrect, kCases);

} // namespace
