// Invert Solarize through its real plug-in files, each "Channels" item
// (counted from 0 in the engine) on pixels whose results are known.
#include "EffectBench.h"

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
};

ZKT_EFFECT_CASES(InvertSolarize, kCases);

} // namespace
