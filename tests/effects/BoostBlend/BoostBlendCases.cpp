// Boost Blend through its 8-bit file, with the blend layer from its own
// frame. Both frames are opaque, so every pixel is the boost curve of the
// two colours, pulled toward the 50/50 line by the boost mix and mixed
// back by the mix back; the curves are computed here from their formulas.
#include "EffectBench.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

using namespace effectbench;

const InputFrame kSource{
    11, 7, [](int32_t x, int32_t y) {
        return Colour{255, uint8_t(5 + 23 * x), uint8_t(250 - 35 * y), uint8_t(12 * (x + y))};
    }};
const InputFrame kBlend{11, 7, [](int32_t x, int32_t y) {
                            return Colour{255, uint8_t(240 - 19 * x), uint8_t(30 + 31 * y),
                                          uint8_t(128 + (x % 3) * 40)};
                        }};

using Curve = std::function<int(int a, int b)>;

int Half(int a, int b) {
    return a + (((b - a) * 128) >> 8);
}

int Root(long v) {
    long r = long(std::sqrt(double(v)));
    while (r * r > v)
        --r;
    while ((r + 1) * (r + 1) <= v)
        ++r;
    return int(r);
}

int EqualPowerPos(int a, int b) {
    return Root((long(a) * a + long(b) * b) >> 1);
}

int EqualPowerNeg(int a, int b) {
    return 255 - EqualPowerPos(255 - a, 255 - b);
}

Curve Bias(int centre, int weight) {
    return [=](int a, int b) {
        const int e = std::abs(a - centre) + weight, f = std::abs(b - centre) + weight;
        return (a * e + b * f) / (e + f);
    };
}

Curve Exponential(float exponent, int offset) {
    // Every curve gives a back when a = b.
    return [=](int a, int b) {
        if (a == b)
            return a;
        auto table = [&](int i) {
            return double(float(std::exp((i - offset) * double(exponent))));
        };
        const float s = float(table(a) + table(b));
        const float l = float(std::log(double(s)));
        const double v = std::trunc(double(l) / double(exponent)) + offset;
        return int(std::clamp(v, 0.0, 255.0));
    };
}

// boostMix and mixBack as fixed weights on 256.
Model Expect(Curve curve, bool off, int boostMix, int mixBack) {
    return [=](int32_t x, int32_t y, int) {
        const Colour s = kSource.pixel(x, y), l = kBlend.pixel(x, y);
        auto channel = [&](uint8_t Colour::*c) {
            const int a = s.*c, b = l.*c, line = Half(a, b);
            int t = off ? line : curve(a, b);
            if (!off && boostMix != 256)
                t = line + (((t - line) * boostMix) >> 8);
            if (mixBack > 0)
                t = t + (((b - t) * mixBack) >> 8);
            else if (mixBack < 0)
                t = t + (((a - t) * -mixBack) >> 8);
            return uint8_t(t);
        };
        return Colour{255, channel(&Colour::red), channel(&Colour::green), channel(&Colour::blue)};
    };
}

EffectCase Case(const char* name, std::vector<std::string> settings, Model model,
                int tolerance = 0) {
    EffectCase c;
    c.name = name;
    c.effect = "ZKT Boost Blend";
    c.extension = ".ab8";
    c.settings = std::move(settings);
    c.input = kSource;
    c.layers.emplace_back("Blend Layer", kBlend);
    c.model = std::move(model);
    c.tolerance = tolerance;
    return c;
}

const EffectCase kCases[] = {
    // No layer chosen: the blend layer defaults to the effect's own, and
    // every curve gives a colour back blended with itself.
    [] {
        EffectCase c;
        c.name = "BlendLayerDefaultsToTheSource";
        c.effect = "ZKT Boost Blend";
        c.extension = ".ab8";
        c.input = kSource;
        c.model = [](int32_t x, int32_t y, int) { return kSource.pixel(x, y); };
        return c;
    }(),
    Case("OffIsTheHalfMix", {"Mode=Off"}, Expect(nullptr, true, 256, 0)),
    // Off ignores the boost mix.
    Case("OffIgnoresTheBoostMix", {"Mode=Off", "Boost Mix=0"}, Expect(nullptr, true, 256, 0)),
    Case("EqualPowerPositive", {"Mode=Equal Power Pos"}, Expect(EqualPowerPos, false, 256, 0)),
    Case("EqualPowerNegative", {"Mode=Equal Power Neg"}, Expect(EqualPowerNeg, false, 256, 0)),
    // Weight 20 gives a bias weight of (100 - 20) * 5 / 21 = 19.
    Case("BiasDefaults", {"Mode=Bias"}, Expect(Bias(0, 19), false, 256, 0)),
    // Weight 0: 500; offset 50: 128 as the centre. The mode renames the
    // controls.
    Case("BiasNoWeightCentred", {"Mode=Bias", "Bias Min Weight=0", "Bias Offset=50"},
         Expect(Bias(128, 500), false, 256, 0)),
    Case("BiasFullWeight", {"Mode=Bias", "Bias Min Weight=100"}, Expect(Bias(0, 0), false, 256, 0)),
    // The defaults: exponent 0.2, no offset.
    Case("ExponentialDefaults", {}, Expect(Exponential(0.2f, 0), false, 256, 0), 1),
    Case("ExponentialWeightAndOffset", {"Bias/Expon. Min Weight=5", "Exponent Offset=-10"},
         Expect(Exponential(0.05f, -25), false, 256, 0), 1),
    // A weight of 0 is raised to 0.001.
    Case("ExponentialSmallestScale", {"Bias/Expon. Min Weight=0"},
         Expect(Exponential(0.001f, 0), false, 256, 0), 1),
    Case("BoostMixNoneIsTheHalfMix", {"Boost Mix=0"}, Expect(nullptr, true, 256, 0)),
    Case("BoostMixHalf", {"Mode=Equal Power Pos", "Boost Mix=50"},
         Expect(EqualPowerPos, false, 128, 0)),
    Case("MixBackAllTheLayer", {"Mode=Equal Power Neg", "Mix Back=100"},
         Expect(EqualPowerNeg, false, 256, 256)),
    Case("MixBackAllTheSource", {"Mode=Equal Power Neg", "Mix Back=-100"},
         Expect(EqualPowerNeg, false, 256, -256)),
    Case("MixBackHalfOfTheHalfMix", {"Mode=Off", "Mix Back=50"}, Expect(nullptr, true, 256, 128)),
    // The chooser's view instead of the blend: every pixel is chosen.
    Case("ChooserViewInstead", {"Pixel Chooser=View Chosen Pixels"},
         [](int32_t, int32_t, int) {
             return Colour{255, 255, 255, 255};
         }),
};

ZKT_EFFECT_CASES(BoostBlend, kCases);

} // namespace
