// Unsharp Mask through its real plug-in files: the settings under which the
// sharpening gives the source back, and the channel restore after it.
#include "EffectBench.h"

namespace {

using namespace effectbench;

// Opaque, with sharp steps in every colour channel.
const InputFrame kSteps{12, 6, [](int32_t x, int32_t y) {
                            const bool high = ((x / 3) + (y / 2)) % 2 == 0;
                            return Colour{255, uint8_t(high ? 220 : 40), uint8_t(high ? 60 : 190),
                                          uint8_t(30 + 15 * x)};
                        }};

Model Unchanged(const InputFrame& input) {
    return [=](int32_t x, int32_t y, int) { return input.pixel(x, y); };
}

EffectCase Case(const char* name, std::vector<std::string> settings, Model model,
                int tolerance = 0) {
    EffectCase c;
    c.name = name;
    c.effect = "ZKT Unsharp Mask";
    c.settings = std::move(settings);
    c.input = kSteps;
    c.model = std::move(model);
    c.tolerance = tolerance;
    return c;
}

const EffectCase kCases[] = {
    // A threshold level of 0: nothing passes it.
    Case("ThresholdFullKeepsTheSource", {"Radius=3", "Amount=200", "Threshold=255"},
         Unchanged(kSteps)),
    Case("AmountZeroKeepsTheSource", {"Radius=3", "Amount=0"}, Unchanged(kSteps)),
    Case("MixFullIsTheSource", {"Radius=3", "Amount=200", "Mix with Original=100"},
         Unchanged(kSteps)),
    // Only alpha is sharpened, and an opaque layer stays opaque.
    Case("AlphaOnlyKeepsTheColours", {"Radius=3", "Amount=200", "Output Channels=Alpha"},
         Unchanged(kSteps)),
};

ZKT_EFFECT_CASES(UnsharpMask, kCases);

} // namespace
