// Color Balance through its real plug-in files, at the values the balance
// tables and offsets give exactly.
#include "EffectBench.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace effectbench;

// One pixel per red value; green and blue hold other values.
InputFrame Reds(std::vector<uint8_t> reds) {
    const int32_t width = int32_t(reds.size());
    return InputFrame{width, 1, [reds](int32_t x, int32_t) {
                          return Colour{uint8_t(100 + x), reds[size_t(x)], 0, 200};
                      }};
}

EffectCase Case(const char* name, std::vector<std::string> settings, std::vector<uint8_t> reds,
                std::vector<uint8_t> expected, int tolerance = 0) {
    EffectCase c;
    c.name = name;
    c.effect = "ZKT Color Balance";
    c.settings = std::move(settings);
    c.input = Reds(reds);
    for (size_t i = 0; i < expected.size(); ++i)
        c.pixels.push_back({int32_t(i), 0, Colour{uint8_t(100 + i), expected[i], 0, 200}});
    c.tolerance = tolerance;
    // Photo tables of the 16-bit build step by 8 levels of 32768.
    c.depths = {8};
    return c;
}

const EffectCase kCases[] = {
    Case("ZeroLeavesEveryMode", {"Type=Photo Negative"}, {0, 13, 128, 255}, {0, 13, 128, 255}),
    Case("PhotoPositiveTimesEight", {"Red Balance=255"}, {0, 31, 32, 200}, {0, 248, 255, 255}),
    Case("PhotoPositiveOverEight", {"Red Balance=-255"}, {255, 8, 0}, {32, 1, 0}),
    Case("PhotoNegativeUp", {"Type=Photo Negative", "Red Balance=255"}, {223, 0, 255},
         {251, 223, 255}),
    Case("PhotoNegativeDown", {"Type=Photo Negative", "Red Balance=-255"}, {224, 223, 255},
         {7, 0, 255}),
    Case("LinearAddsTheBalance", {"Type=Linear", "Red Balance=100"}, {200, 0, 100},
         {255, 100, 200}),
    Case("LinearSubtracts", {"Type=Linear", "Red Balance=-100"}, {200, 50, 255}, {100, 0, 155}),
};

// The 16-bit build agrees with the 8-bit one where its tables do.
EffectCase BothDepths() {
    EffectCase c;
    c.name = "BothDepthsPhotoPositive";
    c.effect = "ZKT Color Balance";
    c.settings = {"Red Balance=85", "Green Balance=-85", "Blue Balance=40"};
    c.input = Ramp(9, 5);
    c.model = [](int32_t x, int32_t y, int) {
        const Colour in = Ramp(9, 5).pixel(x, y);
        auto gain = [](uint8_t v, float b) -> uint8_t {
            const float f = b == 0.0f ? 1.0f : float(std::pow(2.0, double(b * 0.0117647061f)));
            const float s = f * float(v) + 0.5f;
            return s <= 0.0f ? 0 : s >= 255.0f ? 255 : uint8_t(s);
        };
        return Colour{in.alpha, gain(in.red, 85), gain(in.green, -85), gain(in.blue, 40)};
    };
    c.tolerance = 2;
    return c;
}

// Linear adds the balance as 8-bit levels at either depth: the 16-bit build
// scales it to its channels, so the same setting looks alike (added raw to
// 0..32768 channels it would be 128 times weaker).
EffectCase LinearBothDepths() {
    EffectCase c;
    c.name = "BothDepthsLinear";
    c.effect = "ZKT Color Balance";
    c.settings = {"Type=Linear", "Red Balance=100", "Green Balance=-60", "Blue Balance=3"};
    c.input = Ramp(9, 5);
    c.model = [](int32_t x, int32_t y, int) {
        const Colour in = Ramp(9, 5).pixel(x, y);
        auto add = [](uint8_t v, int b) { return uint8_t(std::clamp(int(v) + b, 0, 255)); };
        return Colour{in.alpha, add(in.red, 100), add(in.green, -60), add(in.blue, 3)};
    };
    c.tolerance = 1;
    return c;
}

const EffectCase kDepthCases[] = {BothDepths(), LinearBothDepths()};

ZKT_EFFECT_CASES(ColorBalance, kCases);
ZKT_EFFECT_CASES(ColorBalanceDepths, kDepthCases);

} // namespace
