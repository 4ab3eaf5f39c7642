// Colorize through its 8-bit plug-in file: the gradient table in RGB from
// its colour points, indexed by luma or a channel, the source alpha kept,
// and the mixes with the source, plain or under the pixel chooser.
#include "EffectBench.h"

#include <cmath>
#include <vector>

namespace {

using namespace effectbench;

const InputFrame kRamp = Ramp(11, 7);

struct Rgb {
    double r, g, b;
};

int HalfAway(double v) {
    return int(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5));
}

Rgb Lerp(const Rgb& a, const Rgb& b, double t) {
    return Rgb{double(HalfAway(a.r + (b.r - a.r) * t)), double(HalfAway(a.g + (b.g - a.g) * t)),
               double(HalfAway(a.b + (b.b - a.b) * t))};
}

// The 256-entry RGB table of evenly spread colours: three points per
// colour pair, each pair's inner points a third and two thirds of the way.
std::vector<Rgb> Table(const std::vector<Rgb>& colours) {
    std::vector<Rgb> points;
    for (size_t i = 0; i + 1 < colours.size(); ++i)
        for (int j = 0; j < 3; ++j)
            points.push_back(Lerp(colours[i], colours[i + 1], j / 3.0));
    points.push_back(colours.back());
    const double last = double(points.size() - 1);
    std::vector<Rgb> table;
    for (int i = 0; i < 256; ++i) {
        const double position = i / 255.0 * last;
        const size_t k = size_t(std::floor(position));
        table.push_back(k >= points.size() - 1 ? points.back()
                                               : Lerp(points[k], points[k + 1], position - k));
    }
    return table;
}

// The default gradient: colours 1, 3 and 6 take part.
const std::vector<Rgb> kDefault = Table({{16, 16, 16}, {127, 127, 160}, {235, 235, 235}});
// Colour 3 switched off: only the ends.
const std::vector<Rgb> kEnds = Table({{16, 16, 16}, {235, 235, 235}});

enum class Index { Luma, RedInverse };

Colour Coloured(const std::vector<Rgb>& table, Index index, int32_t x, int32_t y) {
    const Colour s = kRamp.pixel(x, y);
    const int luma = (77 * s.red + 150 * s.green + 29 * s.blue) >> 8;
    const Rgb& c = table[size_t(index == Index::Luma ? luma : 255 - s.red)];
    return Colour{s.alpha, uint8_t(c.r), uint8_t(c.g), uint8_t(c.b)};
}

Model Colours(const std::vector<Rgb>& table, Index index) {
    return [table, index](int32_t x, int32_t y, int) { return Coloured(table, index, x, y); };
}

// The plain mix: s + ((d - s) * (256 - m)) >> 8, shifting arithmetically.
Model Mixed(int m) {
    return [m](int32_t x, int32_t y, int) {
        const Colour s = kRamp.pixel(x, y);
        const Colour d = Coloured(kDefault, Index::Luma, x, y);
        auto mix = [m](int sv, int dv) {
            const int v = (dv - sv) * (256 - m);
            return uint8_t(sv + (v >= 0 ? v >> 8 : -((-v + 255) >> 8)));
        };
        return Colour{mix(s.alpha, d.alpha), mix(s.red, d.red), mix(s.green, d.green),
                      mix(s.blue, d.blue)};
    };
}

Model Source() {
    return [](int32_t x, int32_t y, int) { return kRamp.pixel(x, y); };
}

EffectCase Case(const char* name, std::vector<std::string> settings, Model model, int tolerance = 1,
                int32_t frame = 0) {
    EffectCase c;
    c.name = name;
    c.effect = "ZKT Colorize";
    c.extension = ".ab8";
    c.settings = std::move(settings);
    c.input = kRamp;
    c.model = std::move(model);
    c.tolerance = tolerance;
    c.frame = frame;
    return c;
}

EffectCase Pixels(const char* name, std::vector<std::string> settings,
                  std::vector<ChosenPixel> pixels, int tolerance = 1) {
    EffectCase c = Case(name, std::move(settings), nullptr, tolerance);
    c.pixels = std::move(pixels);
    return c;
}

// The chooser on, limited to the rectangle 2,2 to 6,6 with hard edges.
std::vector<std::string> Chosen(std::vector<std::string> more) {
    std::vector<std::string> s = {"Pixel Chooser=On", "Shape=Inside Rectangle", "Top-Left=2,2",
                                  "Bot-Right=6,6", "Region Blend=0"};
    s.insert(s.end(), more.begin(), more.end());
    return s;
}

// A luma threshold at 128 over a dark left and a bright right half, viewed.
EffectCase View() {
    EffectCase c = Case(
        "ViewShowsTheMatteNotTheGradient",
        {"Pixel Chooser=View Chosen Pixels", "Channel=Luma", "Matte Type=Threshold",
         "Threshold=128", "Matte Softness=0"},
        [](int32_t x, int32_t, int) {
            const uint8_t g = x < 4 ? 0 : 255;
            return Colour{255, g, g, g};
        },
        0);
    c.input = InputFrame{8, 4, [](int32_t x, int32_t) {
                             const uint8_t g = x < 4 ? 60 : 200;
                             return Colour{255, g, g, g};
                         }};
    return c;
}

const EffectCase kCases[] = {
    Case("LumaPicksTheDefaultGradient", {}, Colours(kDefault, Index::Luma)),
    Case("SwitchedOffMiddleColourLeavesTheEnds", {"Color 3 On=off"}, Colours(kEnds, Index::Luma)),
    Case("RedInverseIndexes255LessRed", {"Input=Red Inverse"},
         Colours(kDefault, Index::RedInverse)),
    Case("FullMixGivesTheSource", {"Mix with Original=100"}, Source(), 0),
    Case("HalfMixWeighs128", {"Mix with Original=50"}, Mixed(128)),
    // Animated: the mix runs 0 to 100 over ten frames.
    Case("AnimatedMixReachesTheSource", {"Mix with Original=0@0,100@10"}, Source(), 0, 10),
    // Under an active chooser a full mix lets at most 4/1024 of the colour
    // through: the source, or one step below it.
    Case("ChosenFullMixStaysAtTheSource", Chosen({"Mix with Original=100"}), Source(), 1),
    Pixels("UnchosenPixelsKeepTheSource", Chosen({}),
           {{0, 0, kRamp.pixel(0, 0)},
            {7, 6, kRamp.pixel(7, 6)},
            {4, 4, Coloured(kDefault, Index::Luma, 4, 4)},
            {3, 5, Coloured(kDefault, Index::Luma, 3, 5)}}),
    // The view draws the chooser's matte, not the gradient.
    View(),
    // With the chooser as index only the plain mix applies: exactly the source.
    Case("ChooserIndexMixesPlainly", {"Input=Pixel Chooser", "Mix with Original=100"}, Source(), 0),
};

ZKT_EFFECT_CASES(Colorize, kCases);

} // namespace
