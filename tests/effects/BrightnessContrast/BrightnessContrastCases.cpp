// Brightness-Contrast through its real plug-in files: the lookup table of
// brightness and contrast on the chosen channels, the popup's choices
// counted from 0, and "Mix with Original" after the table.
#include "EffectBench.h"

#include <cmath>
#include <cstdlib>

namespace {

using namespace effectbench;

const char* const kEffect = "ZKT Bright-Contr";
const InputFrame kRamp = Ramp(11, 7);
// Values on both sides of the contrast threshold, none on it: a 16-bit 128
// lies a hair below the 8-bit one.
const InputFrame kAroundHalf{6, 2, [](int32_t x, int32_t y) {
                                 const uint8_t v[] = {0, 60, 127, 129, 200, 255};
                                 return Colour{255, v[x], v[(x + 2 + y) % 6], v[(x + 4) % 6]};
                             }};

// The table entry of channel value j, computed as the table builder does.
uint8_t Table(float brightness, float contrast, int j) {
    if (contrast == 100.0f)
        return j < 128 ? 0 : 255;
    const float f = (brightness + 101.0f) / (101.0f - brightness);
    const float g = contrast <= 0.0f ? (contrast + 100.0f) / 100.0f : 100.0f / (100.0f - contrast);
    const float v = j < 128 ? f * (128.0f - g * float(128 - j)) + 0.5f
                            : f * (g * float(127 - (255 - j)) + 128.0f) + 0.5f;
    if (v <= 0.0f)
        return 0;
    if (v >= 255.0f)
        return 255;
    return uint8_t(v);
}

// Which colour channels a "Channels" item (counted from 0) changes.
struct Channels {
    bool red, green, blue, difference;
};
Channels ChannelsOf(int choice) {
    switch (choice) {
    case 1:
        return {true, false, false, false};
    case 2:
        return {false, true, false, false};
    case 3:
        return {false, false, true, false};
    case 4:
        return {true, true, false, false};
    case 5:
        return {true, false, true, false};
    case 6:
        return {false, true, true, false};
    case 7:
        return {true, true, true, true};
    default:
        return {true, true, true, false};
    }
}

Model Expect(float brightness, float contrast, int choice, float mix = 0.0f,
             const InputFrame& input = kRamp) {
    return [=](int32_t x, int32_t y, int) {
        const Colour in = input.pixel(x, y);
        const Channels ch = ChannelsOf(choice);
        auto one = [&](uint8_t v, bool on) -> uint8_t {
            if (!on)
                return v;
            int out = Table(brightness, contrast, v);
            if (ch.difference)
                out = std::abs(out - int(v));
            return uint8_t(std::lround(out + (int(v) - out) * mix / 100.0f));
        };
        return Colour{in.alpha, one(in.red, ch.red), one(in.green, ch.green),
                      one(in.blue, ch.blue)};
    };
}

EffectCase Case(const char* name, std::vector<std::string> settings, Model model, int tolerance = 1,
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

const EffectCase kCases[] = {
    Case("DefaultsLeaveTheLayer", {}, Expect(0, 0, 0), 0),
    Case("BrightnessAndContrastOnRGB", {"Brightness=20", "Contrast=30"}, Expect(20, 30, 0)),
    Case("NegativeValues", {"Brightness=-45.5", "Contrast=-60"}, Expect(-45.5f, -60, 0)),
    Case("FullContrastIsAThresholdAt128", {"Brightness=70", "Contrast=100"},
         Expect(70, 100, 0, 0, kAroundHalf), 0, kAroundHalf),
    // Popup items reach the engine counted from 0: "Red" is 1, not 2.
    Case("RedOnly", {"Brightness=40", "Channels=Red"}, Expect(40, 0, 1)),
    Case("GreenAndBlue", {"Contrast=50", "Channels=Green and Blue"}, Expect(0, 50, 6)),
    Case("Difference", {"Brightness=30", "Contrast=20", "Channels=Difference"}, Expect(30, 20, 7)),
    // The engine mixes nothing itself; the choosers mix the source back.
    Case("MixWithOriginal", {"Brightness=60", "Mix with Original=25"}, Expect(60, 0, 0, 25)),
    Case("FullMixGivesTheSource", {"Brightness=60", "Contrast=40", "Mix with Original=100"},
         Expect(0, 0, 0)),
    Case("ChooserOnWithShapeAllIsTheWholeFrame", {"Brightness=25", "Pixel Chooser=On"},
         Expect(25, 0, 0)),
};

ZKT_EFFECT_CASES(BrightnessContrast, kCases);

} // namespace
