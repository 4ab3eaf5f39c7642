// Alpha Process through its real plug-in files. On an even matte every
// blur keeps the alpha, so what the levels and the view make of it can be
// worked here: value black..white mapped onto 0..255 with the gamma. The
// colour never changes.
#include "EffectBench.h"

#include <cmath>

namespace {

using namespace effectbench;

constexpr Colour kEven = {90, 200, 120, 40};
const InputFrame kEvenMatte = Solid(12, 8, kEven);

uint8_t Levelled(int a, float black, float white, float gamma) {
    const float t = (float(a) - black) / (white - black);
    if (t <= 0.0f)
        return 0;
    if (t >= 1.0f)
        return 255;
    return uint8_t(std::lround(255.0 * std::pow(double(t), 1.0 / double(gamma))));
}

Model Even(uint8_t alpha) {
    return [=](int32_t, int32_t, int) { return Colour{alpha, kEven.red, kEven.green, kEven.blue}; };
}

// An opaque band over columns 4 to 7 of a clear frame, coloured.
const InputFrame kBand{
    12, 6, [](int32_t x, int32_t y) {
        return Colour{uint8_t(x >= 4 && x < 8 ? 255 : 0), uint8_t(20 * x), uint8_t(40 * y), 99};
    }};

std::vector<ChosenPixel> BandPixels(bool insideOpaque) {
    std::vector<ChosenPixel> out;
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 12; ++x) {
            const Colour in = kBand.pixel(x, y);
            if ((in.alpha == 255) == insideOpaque)
                out.push_back({x, y, in});
        }
    return out;
}

EffectCase Case(const char* name, std::vector<std::string> settings, InputFrame input, Model model,
                std::vector<ChosenPixel> pixels = {}, int tolerance = 1) {
    EffectCase c;
    c.name = name;
    c.effect = "ZKT Alpha Process";
    c.settings = std::move(settings);
    c.input = std::move(input);
    c.model = std::move(model);
    c.pixels = std::move(pixels);
    c.tolerance = tolerance;
    return c;
}

const EffectCase kCases[] = {
    Case("DefaultsKeepAnEvenMatte", {}, kEvenMatte, Even(kEven.alpha)),
    Case("BlackAndWhiteLevels", {"Black Level=50", "White Level=200"}, kEvenMatte,
         Even(Levelled(90, 50, 200, 1)), {}, 2),
    Case("Gamma", {"Gamma=2"}, kEvenMatte, Even(Levelled(90, 0, 255, 2)), {}, 2),
    Case("PostBlurAndGaussianKeepAnEvenMatte",
         {"Post Blur=4", "Blur Quality=Gaussian High", "Horizontal Blur=3"}, kEvenMatte,
         Even(kEven.alpha)),
    Case("PyramidSmootherKeepsAnEvenMatte", {"Blur Quality=Pyramid Smoother"}, kEvenMatte,
         Even(kEven.alpha)),
    // Half of the source mixed back: 50 x 2.55 on the chooser's 0..255 scale.
    Case("MixWithOriginalHalf", {"Black Level=50", "White Level=200", "Mix with Original=50"},
         kEvenMatte, Even(uint8_t(std::lround(90 + (Levelled(90, 50, 200, 1) - 90) * 0.5))), {}, 2),
    Case(
        "ViewMatteIsOpaqueGrey", {"View Matte=1", "White Level=180"}, kEvenMatte,
        [](int32_t, int32_t, int) {
            const uint8_t a = Levelled(90, 0, 180, 1);
            return Colour{255, a, a, a};
        },
        {}, 2),
    // All of the source, also where the chooser would limit the effect.
    Case(
        "MixWithOriginalAtAHundredIsTheSource",
        {"Mix with Original=100", "Horizontal Blur=8", "Pixel Chooser=On",
         "Shape=Inside Rectangle"},
        kBand, [](int32_t x, int32_t y, int) { return kBand.pixel(x, y); }, {}, 0),
    // The larger alpha keeps the band opaque however it is blurred.
    Case("MostOpaqueKeepsTheUnblurredOpaque", {"Apply Mode=Most Opaque", "Horizontal Blur=3"},
         kBand, nullptr, BandPixels(true), 0),
    // The smaller keeps the clear pixels clear.
    Case(
        "MostTransparentKeepsTheUnblurredClear",
        {"Apply Mode=Most Transparent", "Horizontal Blur=3"}, kBand, nullptr,
        [] {
            std::vector<ChosenPixel> clear = BandPixels(false);
            for (ChosenPixel& p : clear)
                p.colour.alpha = 0;
            return clear;
        }(),
        0),
};

ZKT_EFFECT_CASES(AlphaProcess, kCases);

} // namespace
