// Glow end to end on small frames: the threshold band of each channel, the
// one-channel colour table at several gradients, the blurs along one axis
// (box at low quality, triangle otherwise), the compositing items and the
// mix. The expected glow is computed here from the band, the table and the
// blur weights.
#include "EffectBench.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace effectbench;

const char* const kGlow = "ZKT Glow";
constexpr int32_t kW = 16, kH = 6;

// Every level once across the frame's rows: red rises, green falls, blue
// steps.
Colour Ramp(int32_t x, int32_t y) {
    const int v = std::min(255, (y * kW + x) * 3);
    return Colour{255, uint8_t(v), uint8_t(255 - v), uint8_t(v >= 128 ? 200 : 20)};
}
const InputFrame kRamp{kW, kH, Ramp};

struct Band {
    int lo, hi;
};
Band BandOf(double threshold) {
    int lo = int(threshold / 100.0 * 255.0 - 18.0);
    const int hi = std::min(lo + 36, 255);
    return {std::max(lo, 0), hi};
}

int ColourLevel(int c, Band b) {
    if (c <= b.lo)
        return 0;
    if (c > b.hi)
        return 255;
    return std::min(((c - b.lo) * (65280 / (b.hi - b.lo)) + 128) >> 8, 255);
}

Model ColourBand(double threshold) {
    return [threshold](int32_t x, int32_t y, int) {
        const Band b = BandOf(threshold);
        const Colour s = Ramp(x, y);
        return Colour{s.alpha, uint8_t(ColourLevel(s.red, b)), uint8_t(ColourLevel(s.green, b)),
                      uint8_t(ColourLevel(s.blue, b))};
    };
}

// The table entry of one level: a triangle wave over loops cycles shaped by
// the bias, between black and white by default.
struct Gradient {
    double loops = 1, phase = 0, midpoint = 0.5, bias = 0.5, intensity = 1;
    Colour a{255, 0, 0, 0}, b{255, 255, 255, 255};
};

Colour Entry(int i, const Gradient& g) {
    const double x = i * g.loops / 256.0 + g.phase;
    double f = x - std::floor(x);
    if (f == 0 && i > 0)
        f = 1;
    double u =
        f <= g.midpoint ? (g.midpoint > 0 ? f / g.midpoint : 1.0) : (1 - f) / (1 - g.midpoint);
    const double e = g.bias * 8 - 4;
    const double w = e >= 0 ? std::pow(u, 1 + e) : 1 - std::pow(1 - u, 1 - e);
    const int k = int(w * 65536 + 0.5);
    auto mix = [k](uint8_t from, uint8_t to) { return uint8_t(from + (((to - from) * k) >> 16)); };
    return Colour{uint8_t(std::min(int(i * g.intensity + 0.5), 255)), mix(g.a.red, g.b.red),
                  mix(g.a.green, g.b.green), mix(g.a.blue, g.b.blue)};
}

// The one-channel level of a value.
int Level(int v, Band b) {
    if (v < b.lo)
        return 0;
    if (v > b.hi)
        return 255;
    return ((v - b.lo) * int(65280.0 / (b.hi - b.lo)) + 128) >> 8;
}

Model ChannelGlow(double threshold, int (*channel)(const Colour&), Gradient g) {
    return [=](int32_t x, int32_t y, int) {
        return Entry(Level(channel(Ramp(x, y)), BandOf(threshold)), g);
    };
}

int Red(const Colour& c) {
    return c.red;
}
int Luminance(const Colour& c) {
    return (77 * c.red + 150 * c.green + 29 * c.blue) >> 8;
}
int Brightness(const Colour& c) {
    return std::max({c.red, c.green, c.blue});
}

const std::vector<std::string> kUnblurred = {"Glow Radius=0", "Glow Compositing=None"};
std::vector<std::string> Unblurred(std::vector<std::string> more) {
    more.insert(more.begin(), kUnblurred.begin(), kUnblurred.end());
    return more;
}

EffectCase Case(const char* name, std::vector<std::string> settings, Model model,
                const InputFrame& input = kRamp, int tolerance = 0) {
    EffectCase c{name, kGlow, std::move(settings), 0, input};
    c.extension = ".ab8";
    c.model = std::move(model);
    c.tolerance = tolerance;
    return c;
}

// A white bar over columns 6 and 7 on black, the same in every row: a blur
// across shows its weights, a blur down leaves it.
Colour Bar(int32_t x, int32_t) {
    const uint8_t v = (x == 6 || x == 7) ? 255 : 0;
    return Colour{255, v, v, v};
}
const InputFrame kBar{kW, 4, Bar};

// The bar blurred across with the given weights, o = -n .. n.
Model BarBlurred(std::vector<double> weights) {
    return [weights](int32_t x, int32_t, int) {
        const int n = int(weights.size() / 2);
        double sum = 0, total = 0;
        for (int o = -n; o <= n; ++o) {
            sum += weights[size_t(o + n)] * Bar(std::clamp(x + o, 0, kW - 1), 0).red;
            total += weights[size_t(o + n)];
        }
        const uint8_t v = uint8_t(std::floor(sum / total + 0.5));
        return Colour{255, v, v, v};
    };
}

EffectCase LowQualityBox() {
    // Radius 4 across: half of it, 2, is the box's reach.
    EffectCase c = Case("LowQualityBlursWithABox",
                        {"Glow Radius=4", "Glow Aspect Ratio=1", "Glow Compositing=None"},
                        BarBlurred({1, 1, 1, 1, 1}), kBar, 1);
    c.quality = PF_Quality_LO;
    return c;
}

// The chooser's rectangle over the left half: the glow spreads out of it
// when the chooser picks the source before the effect, and is cut at its
// edge after.
EffectCase ChooserApplyChoice() {
    const std::vector<std::string> region = {"Pixel Chooser=On",    "Shape=Inside Rectangle",
                                             "Point 1=0,0",         "Point 2=8,4",
                                             "Region Blend=0",      "Glow Radius=6",
                                             "Glow Aspect Ratio=1", "Glow Compositing=None"};
    auto with = [&region](const char* apply) {
        std::vector<std::string> s = region;
        s.push_back(std::string("Apply Pixel Chooser=") + apply);
        return s;
    };
    EffectCase c = Case("TheChoosersApplyChoiceTakesEffect", with("Post-Effect"), nullptr, kBar);
    c = WithReference(c, with("Pre-Effect"), true);
    return WithReference(c, {"Glow Radius=6", "Glow Aspect Ratio=1", "Glow Compositing=None"},
                         true);
}

const EffectCase kCases[] = {
    ChooserApplyChoice(),
    Case("ThresholdZeroBandsZeroTo18", Unblurred({"Glow Threshold=0"}), ColourBand(0)),
    Case("ThresholdHalfBands109To145", Unblurred({"Glow Threshold=50"}), ColourBand(50)),
    Case("ThresholdFullBands237To255", Unblurred({"Glow Threshold=100"}), ColourBand(100)),
    // rh = rv = 0.1: no blur.
    Case("RadiusPointTwoDoesNotBlur", {"Glow Radius=0.2", "Glow Compositing=None"}, ColourBand(50)),
    Case("TriangleBlursAcross", {"Glow Radius=4", "Glow Aspect Ratio=1", "Glow Compositing=None"},
         BarBlurred({1, 2, 3, 2, 1}), kBar, 1),
    LowQualityBox(),
    // The bar is constant down: a vertical blur leaves it.
    Case("AspectMinusOneBlursOnlyDown",
         {"Glow Radius=6", "Glow Aspect Ratio=-1", "Glow Compositing=None"}, BarBlurred({1}), kBar),
    Case("IntensityZeroBlackensTheColourGlow", Unblurred({"Glow Intensity=0"}),
         [](int32_t, int32_t, int) {
             return Colour{255, 0, 0, 0};
         }),
    Case("IntensityDoubleSaturates", Unblurred({"Glow Intensity=2"}),
         [](int32_t x, int32_t y, int d) {
             Colour c = ColourBand(50)(x, y, d);
             auto twice = [](uint8_t v) { return uint8_t(std::min(255, (v * 512 + 128) >> 8)); };
             return Colour{c.alpha, twice(c.red), twice(c.green), twice(c.blue)};
         }),
    // One channel at the defaults: level 0 is colour A with alpha 0, the
    // middle colour B, the top nearly A again at full alpha.
    Case("LuminanceAtTheDefaults", Unblurred({"Glow Channels=Luminance"}),
         ChannelGlow(50, Luminance, Gradient()), kRamp, 1),
    Case("RedWithThresholdZero", Unblurred({"Glow Channels=Red", "Glow Threshold=0"}),
         ChannelGlow(0, Red, Gradient()), kRamp, 1),
    [] {
        Gradient g;
        g.loops = 3;
        g.phase = 0.25;
        g.midpoint = 0.2;
        g.bias = 0.8;
        g.intensity = 0.5;
        g.a = Colour{255, 200, 10, 40};
        g.b = Colour{255, 20, 240, 90};
        return Case("BrightnessThroughAShapedGradient",
                    Unblurred({"Glow Channels=Brightness", "Glow Threshold=30", "Color Loops=3",
                               "Color Phase=90", "Color Midpoint=20", "A/B Bias=80",
                               "Glow Intensity=0.5", "Color A=200,10,40", "Color B=20,240,90"}),
                    ChannelGlow(30, Brightness, g), kRamp, 1);
    }(),
    [] {
        Gradient g;
        g.midpoint = 0;
        g.bias = 0.1;
        return Case("MidpointZeroPeaksAtTheStart",
                    Unblurred({"Glow Channels=Red", "Color Midpoint=0", "A/B Bias=10"}),
                    ChannelGlow(50, Red, g), kRamp, 1);
    }(),
    [] {
        Gradient g;
        g.midpoint = 1;
        return Case("MidpointFullRisesOverTheCycle",
                    Unblurred({"Glow Channels=Red", "Color Midpoint=100"}), ChannelGlow(50, Red, g),
                    kRamp, 1);
    }(),
    Case(
        "IntensityZeroClearsTheChannelGlow",
        Unblurred({"Glow Channels=Luminance", "Glow Intensity=0"}),
        [](int32_t x, int32_t y, int d) {
            Gradient g;
            g.intensity = 0;
            return ChannelGlow(50, Luminance, g)(x, y, d);
        },
        kRamp, 1),
    // The source is opaque: under it the glow is hidden.
    Case("UnderShowsTheOpaqueSource", {"Glow Radius=0", "Glow Compositing=Under"},
         [](int32_t x, int32_t y, int) { return Ramp(x, y); }),
    WithReference(Case("OverLaysTheOpaqueGlowOverTheSource",
                       {"Glow Radius=0", "Glow Compositing=Over"}, ColourBand(50)),
                  kUnblurred, false),
    Case(
        "AddAddsTheGlow", {"Glow Radius=0"},
        [](int32_t x, int32_t y, int d) {
            const Colour s = Ramp(x, y), g = ColourBand(50)(x, y, d);
            auto add = [](uint8_t p, uint8_t q) { return uint8_t(std::min(255, p + q)); };
            return Colour{255, add(s.red, g.red), add(s.green, g.green), add(s.blue, g.blue)};
        },
        kRamp, 1),
    WithReference(
        Case("ABoostItemRenders", {"Glow Radius=0", "Glow Compositing=Boost Expo 1"}, nullptr),
        {"Glow Radius=0"}, true),
    Case("MixFullCopiesTheSource", {"Mix with Original=100"},
         [](int32_t x, int32_t y, int) { return Ramp(x, y); }),
    Case(
        "MixHalfWayBlendsWithTheSource", Unblurred({"Mix with Original=50"}),
        [](int32_t x, int32_t y, int d) {
            const Colour s = Ramp(x, y), g = ColourBand(50)(x, y, d);
            auto half = [](uint8_t p, uint8_t q) { return uint8_t((p + q + 1) / 2); };
            return Colour{255, half(s.red, g.red), half(s.green, g.green), half(s.blue, g.blue)};
        },
        kRamp, 1),
};
ZKT_EFFECT_CASES(Glow, kCases);

} // namespace
