// Invert Solarize through its real plug-in files, each "Channels" item
// (counted from 0 in the engine) on pixels whose results are known.
#include "EffectBench.h"

#include <algorithm>

namespace {

using namespace effectbench;

const Colour kPixel{200, 10, 128, 255};
const Colour kBlack{255, 0, 0, 0};
const Colour kWhite{255, 255, 255, 255};
const Colour kGrey{255, 128, 128, 128};
const Colour kRed{255, 255, 0, 0};
const Colour kGreen{255, 0, 255, 0};

InputFrame Row(std::vector<Colour> colours) {
    const int32_t width = int32_t(colours.size());
    return InputFrame{width, 1, [colours](int32_t x, int32_t) { return colours[size_t(x)]; }};
}

EffectCase Case(const char* item, std::vector<Colour> in, std::vector<Colour> out,
                int tolerance = 0) {
    EffectCase c;
    c.name = item;
    c.effect = "ZKT Invert-Sol";
    c.settings = {std::string("Channels=") + item};
    c.input = Row(in);
    for (size_t i = 0; i < out.size(); ++i)
        c.pixels.push_back({int32_t(i), 0, out[i]});
    c.tolerance = tolerance;
    return c;
}

// The YIQ luma inverted, in double, truncated into the channel.
Colour LumaInverted(const Colour& c) {
    const double r = c.red, g = c.green, b = c.blue;
    const double l = 255.0 - (0.299 * r + 0.587 * g + 0.114 * b);
    const double i = 0.596 * r - 0.275 * g - 0.321 * b;
    const double q = 0.212 * r - 0.528 * g + 0.311 * b;
    auto ch = [](double v) { return uint8_t(std::clamp(long(v), 0L, 255L)); };
    return {c.alpha, ch(l + 0.955 * i + 0.618 * q), ch(l - 0.271 * i - 0.644 * q),
            ch(l - 1.11 * i + 1.7 * q)};
}

// A frame tall enough for every band of the four processors, each pixel's
// luma inverted as the model has it.
EffectCase TallLuma() {
    EffectCase c;
    c.name = "LuminanceOnATallFrame";
    c.effect = "ZKT Invert-Sol";
    c.settings = {"Channels=Luminance"};
    auto at = [](int32_t x, int32_t y) {
        return Colour{255, uint8_t(x * 9 + y), uint8_t(y * 5), uint8_t(255 - x * 7 - y * 3)};
    };
    c.input = InputFrame{24, 300, at};
    c.model = [at](int32_t x, int32_t y, int) { return LumaInverted(at(x, y)); };
    c.tolerance = 1;
    return c;
}

const EffectCase kCases[] = {
    Case("RGB", {kPixel}, {{200, 245, 127, 0}}),
    Case("RGBA", {kPixel}, {{55, 245, 127, 0}}),
    Case("Alpha", {kPixel}, {{55, 10, 128, 255}}),
    Case("Red", {kPixel}, {{200, 245, 128, 255}}),
    Case("Green and Blue", {kPixel}, {{200, 10, 127, 0}}),
    Case("Luminance", {kBlack, kWhite, kGrey}, {kWhite, kBlack, {255, 126, 127, 125}}, 1),
    Case("Hue", {kRed, kGreen}, {kRed, {255, 0, 0, 255}}, 1),
    Case("Saturation", {kGrey, kRed}, {{255, 255, 1, 1}, {255, 127, 127, 127}}, 1),
    Case("Lightness", {kBlack, kRed}, {kWhite, kRed}, 1),
    TallLuma(),
};

ZKT_EFFECT_CASES(InvertSolarize, kCases);

} // namespace
