// Levels Gamma through its real plug-in files. The levels are set on the
// 0-255 scale in both builds: were the 16-bit build not to scale them, its
// frames would stray far from the 8-bit ones.
#include "EffectBench.h"

#include <cmath>

namespace {

using namespace effectbench;

const InputFrame kRamp = Ramp(11, 7);

struct Levels {
    float inBlack = 0, inWhite = 255, gamma = 1, outBlack = 0, outWhite = 255;
};

// The table entry of channel value i, as the levels table is built.
uint8_t Table(const Levels& l, int i) {
    const float range = l.outWhite - l.outBlack;
    auto clamp = [](float v) -> uint8_t { return v <= 0.0f ? 0 : v >= 255.0f ? 255 : uint8_t(v); };
    if (range == 0.0f)
        return uint8_t(int(l.outBlack));
    if (i <= int(l.inBlack))
        return uint8_t(int(l.outBlack));
    if (i >= int(l.inWhite))
        return uint8_t(int(l.outWhite));
    const float p =
        float(std::pow(double((i - l.inBlack) / (l.inWhite - l.inBlack)), 1.0 / double(l.gamma)));
    return clamp(l.outBlack + range * p + 0.5f);
}

// choice 0 all colour channels, 1 red only (what the cases use).
Model Expect(Levels l, int choice = 0) {
    return [=](int32_t x, int32_t y, int) {
        const Colour in = kRamp.pixel(x, y);
        return Colour{in.alpha, Table(l, in.red), choice == 0 ? Table(l, in.green) : in.green,
                      choice == 0 ? Table(l, in.blue) : in.blue};
    };
}

EffectCase Case(const char* name, std::vector<std::string> settings, Model model,
                int tolerance = 1) {
    EffectCase c;
    c.name = name;
    c.effect = "ZKT Levels-Gamma";
    c.settings = std::move(settings);
    c.input = kRamp;
    c.model = std::move(model);
    c.tolerance = tolerance;
    return c;
}

Levels With(float inBlack, float inWhite, float gamma, float outBlack, float outWhite) {
    return Levels{inBlack, inWhite, gamma, outBlack, outWhite};
}

const EffectCase kCases[] = {
    Case("DefaultsLeaveTheLayer", {}, Expect(Levels{}), 0),
    Case("InputLevels", {"Input Black=40", "Input White=200"}, Expect(With(40, 200, 1, 0, 255)), 2),
    Case("OutputLevels", {"Output Black=30.5", "Output White=220"},
         Expect(With(0, 255, 1, 30.5f, 220)), 2),
    Case("Gamma", {"Gamma=2.2"}, Expect(With(0, 255, 2.2f, 0, 255)), 2),
    // A gamma of 0 cannot reach the engine: it renders as 0.1.
    Case("GammaZeroIsATenth", {"Gamma=0"}, Expect(With(0, 255, 0.1f, 0, 255)), 2),
    Case("OutputBlackAboveWhiteIsNotOrdered", {"Output Black=200", "Output White=50"},
         Expect(With(0, 255, 1, 200, 50)), 2),
    Case("RedOnly", {"Output White=100", "Channels=Red"}, Expect(With(0, 255, 1, 0, 100), 1), 2),
};

ZKT_EFFECT_CASES(LevelsGamma, kCases);

} // namespace
