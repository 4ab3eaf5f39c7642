// Glow Matte through its real 8-bit file, asked for both depths. On an
// even frame the spread and the softness keep the channel map and the
// shaping leaves it (the spread equals the source), so every output
// follows from the level of one map value v: 255 v / 1024 at the default
// intensity, offset and gamma. The plain channels map a level c to 4 c.
#include "EffectBench.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace effectbench;

constexpr int kWidth = 12, kHeight = 8;

InputFrame Even(Colour c) {
    return Solid(kWidth, kHeight, c);
}

const Colour kGrey{255, 100, 100, 100};
const Colour kTinted{128, 40, 120, 200};

// The level of channel level c with intensity percent i, offset percent o
// and gamma g.
uint8_t Level(int c, float i = 100.0f, float o = 0.0f, float g = 1.0f) {
    const long scale = std::lround(i * 10.24f), offset = std::lround(o * 10.24f);
    long v = std::min(scale * (4 * c) >> 10, 1024L) + offset;
    v = std::clamp(v, 0L, 1024L);
    return uint8_t(std::lround(255.0 * std::pow(v / 1024.0, 1.0 / std::max(g, 0.01f))));
}

Model Everywhere(Colour c) {
    return [c](int32_t, int32_t, int) { return c; };
}

Colour WithAlpha(Colour c, int alpha) {
    c.alpha = uint8_t(alpha);
    return c;
}

Colour Grey(int level) {
    return Colour{255, uint8_t(level), uint8_t(level), uint8_t(level)};
}

EffectCase Case(const char* name, std::vector<std::string> settings, InputFrame input, Model model,
                std::vector<ChosenPixel> pixels = {}, int tolerance = 1) {
    EffectCase c;
    c.name = name;
    c.effect = "ZKT Glow Matte";
    c.extension = ".ab8";
    c.settings = std::move(settings);
    c.input = std::move(input);
    c.model = std::move(model);
    c.pixels = std::move(pixels);
    c.tolerance = tolerance;
    return c;
}

const InputFrame kRamp = Ramp(kWidth, kHeight);

Model Source() {
    return [](int32_t x, int32_t y, int) { return kRamp.pixel(x, y); };
}

// Clearly inside and outside the rectangle from (3, 2) to (8, 5).
std::vector<ChosenPixel> ChosenBox() {
    std::vector<ChosenPixel> out;
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) {
            if (x >= 4 && x < 8 && y >= 3 && y < 5)
                out.push_back({x, y, WithAlpha(kGrey, 255)});
            else if (x < 2 || x >= 10 || y < 1 || y >= 7)
                out.push_back({x, y, WithAlpha(kGrey, 0)});
        }
    return out;
}

// Greys that differ from pixel to pixel, so that the luma is the grey.
const InputFrame kGreys{kWidth, kHeight, [](int32_t x, int32_t y) {
                            const uint8_t v = uint8_t((x * 53 + y * 29) % 256);
                            return Colour{255, v, v, v};
                        }};

// Without spread and softness the glow is the shaped channel map, and the
// shaping leaves a map that equals its source.
Model GreyLevels() {
    return [](int32_t x, int32_t y, int) {
        const Colour c = kGreys.pixel(x, y);
        return WithAlpha(c, Level(c.red));
    };
}

const std::vector<std::string> kUnspread = {"Output=Replace Alpha", "Blur Amount=0", "Softness=0"};

std::vector<std::string> With(std::vector<std::string> a, std::vector<std::string> b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const EffectCase kCases[] = {
    // Mix 100 skips the glow; the views still apply.
    Case("MixHundredGivesTheInput", {"Mix with Original=100"}, kRamp, Source(), {}, 0),
    Case(
        "MixHundredViewsTheInputAlpha", {"Mix with Original=100", "Output=View Matte"}, kRamp,
        [](int32_t x, int32_t y, int) { return Grey(kRamp.pixel(x, y).alpha); }, {}, 0),
    Case("ReplaceAlphaWithTheLumaLevel", {"Output=Replace Alpha"}, Even(kGrey),
         Everywhere(WithAlpha(kGrey, Level(100)))),
    Case("IntensityTwoHundredDoublesTheMap", {"Output=Replace Alpha", "Intensity=200"}, Even(kGrey),
         Everywhere(WithAlpha(kGrey, Level(100, 200.0f)))),
    Case("AlphaOffsetMinusHundredClears", {"Output=Replace Alpha", "Alpha Offset=-100"},
         Even(kGrey), Everywhere(WithAlpha(kGrey, 0)), {}, 0),
    Case("AlphaOffsetHundredFills", {"Output=Replace Alpha", "Alpha Offset=100"}, Even(kGrey),
         Everywhere(WithAlpha(kGrey, 255)), {}, 0),
    // (400 / 1024)^100 is nothing.
    Case("GammaZeroActsAsAHundredth", {"Output=Replace Alpha", "Gamma=0"}, Even(kGrey),
         Everywhere(WithAlpha(kGrey, 0)), {}, 0),
    Case("GammaTwo", {"Output=Replace Alpha", "Gamma=2"}, Even(kGrey),
         Everywhere(WithAlpha(kGrey, Level(100, 100.0f, 0.0f, 2.0f)))),
    // The default output multiplies: on an opaque input level * 255 >> 8.
    Case("MultAlphaOnAnOpaqueInput", {}, Even(kGrey),
         Everywhere(WithAlpha(kGrey, Level(100) * 255 >> 8))),
    Case("ScreenAlpha", {"Output=Screen Alpha", "Glow Channel=Red"}, Even(kTinted),
         Everywhere(WithAlpha(kTinted, 255 - (255 - 128) * (255 - Level(40)) / 255))),
    Case("DiffAlpha", {"Output=Diff. Alpha", "Glow Channel=Blue"}, Even(kTinted),
         Everywhere(WithAlpha(kTinted, std::abs(128 - Level(200))))),
    Case("GreenChannel", {"Output=Replace Alpha", "Glow Channel=Green"}, Even(kTinted),
         Everywhere(WithAlpha(kTinted, Level(120)))),
    Case("AlphaChannel", {"Output=Replace Alpha", "Glow Channel=Alpha"}, Even(kTinted),
         Everywhere(WithAlpha(kTinted, Level(128)))),
    Case("LumaInverse", {"Output=Replace Alpha", "Glow Channel=Luma Inverse"}, Even(kGrey),
         Everywhere(WithAlpha(kGrey, Level(155)))),
    Case("ViewMatteIsGrey", {"Output=View Matte"}, Even(kGrey), Everywhere(Grey(Level(100)))),
    Case("InverseMatte", {"Output=Inverse Matte"}, Even(kGrey), Everywhere(Grey(255 - Level(100)))),
    // The unspread map as grey v >> 2, whatever the mix; no choke.
    Case("SourceViewIgnoresTheMix", {"Output=Source", "Mix with Original=100", "Choke=5"},
         Even(kGrey), Everywhere(Grey(100)), {}, 0),
    Case("MixHalfWayBack", {"Output=Replace Alpha", "Mix with Original=50"}, Even(kGrey),
         Everywhere(WithAlpha(kGrey, (255 + Level(100)) / 2)), {}, 2),
    // The chooser as the source while its popup is off: nothing limits it,
    // so every pixel is chosen.
    Case("PixelChooserChannelChoosesAll", {"Output=Replace Alpha", "Glow Channel=Pixel Chooser"},
         Even(kGrey), Everywhere(WithAlpha(kGrey, 255)), {}, 0),
    Case("PixelChooserChannelRegion",
         {"Output=Replace Alpha", "Glow Channel=Pixel Chooser", "Blur Amount=0", "Softness=0",
          "Shape=Inside Rectangle", "Top-Left=3,2", "Bot-Right=8,5", "Region Blend=0"},
         Even(kGrey), nullptr, ChosenBox(), 0),
    Case("UnspreadGlowIsTheChannelMap", kUnspread, kGreys, GreyLevels()),
    // At the full curve the overdrive still adds nothing where the spread
    // equals the source.
    Case("FullOverdriveSoftenAddsNothingWhereTheMapsAgree",
         With(kUnspread, {"Overdrive Soften=100", "Overdrive=300"}), kGreys, GreyLevels()),
    Case("ViewChosenPixelsShowsOnlyTheChooser", {"Pixel Chooser=View Chosen Pixels"}, kGreys,
         Everywhere(Grey(255)), {}, 0),
    // The supervision names the thickness after the edge kind.
    Case("EdgesRenameTheThickness",
         {"Glow Channel=Luma Edges", "Edge Intensity=60", "Output=Replace Alpha"}, Even(kGrey),
         Everywhere(WithAlpha(kGrey, 0)), {}, 0),
    Case("CartoonEdgesRenameTheThickness",
         {"Glow Channel=Luma Cartoon Edges", "Cartoon Thickness=60", "Cartoon Threshold=20",
          "Glow Channel=Luma", "Output=Replace Alpha"},
         Even(kGrey), Everywhere(WithAlpha(kGrey, Level(100)))),
};

ZKT_EFFECT_CASES(GlowMatte, kCases);

} // namespace
