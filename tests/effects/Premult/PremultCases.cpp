// Premult through its real plug-in files: each colour channel is taken from
// the matte colour toward its own value by the alpha, worked at the depth
// rendered (an arithmetic shift by 8 or 15 bits); clear pixels become
// transparent black, opaque ones pass.
#include "EffectBench.h"
#include "PixelDepth.h"

namespace {

using namespace effectbench;
using zkthost::Channel16To8;
using zkthost::Channel8To16;

const InputFrame kRamp = Ramp(11, 7);

int Premultiplied(int s, int m, int a, int depth) {
    if (depth == 8)
        return m + (((s - m) * a) >> 8);
    const int s16 = Channel8To16(uint8_t(s)), m16 = Channel8To16(uint8_t(m));
    const int a16 = Channel8To16(uint8_t(a));
    return Channel16To8(uint16_t(m16 + (((s16 - m16) * a16) >> 15)));
}

Model Expect(Colour matte) {
    return [=](int32_t x, int32_t y, int depth) {
        const Colour in = kRamp.pixel(x, y);
        if (in.alpha == 0)
            return Colour{0, 0, 0, 0};
        if (in.alpha == 255)
            return in;
        return Colour{in.alpha, uint8_t(Premultiplied(in.red, matte.red, in.alpha, depth)),
                      uint8_t(Premultiplied(in.green, matte.green, in.alpha, depth)),
                      uint8_t(Premultiplied(in.blue, matte.blue, in.alpha, depth))};
    };
}

EffectCase Case(const char* name, std::vector<std::string> settings, InputFrame input, Model model,
                std::vector<ChosenPixel> pixels = {}) {
    EffectCase c;
    c.name = name;
    c.effect = "ZKT Premult";
    c.settings = std::move(settings);
    c.input = std::move(input);
    c.model = std::move(model);
    c.pixels = std::move(pixels);
    c.tolerance = 1;
    return c;
}

const EffectCase kCases[] = {
    Case("BlackMatteIsPlainPremultiplication", {}, kRamp, Expect(Colour{255, 0, 0, 0})),
    Case("AgainstAColour", {"Premult with Color=255,128,9"}, kRamp,
         Expect(Colour{255, 255, 128, 9})),
    // 255 + ((0 - 255) x 128 >> 8) = 127; the matte's alpha is not used.
    Case("HalfCoveredBlackOnWhite", {"Premult with Color=255,255,255"},
         Solid(3, 2, Colour{128, 0, 0, 0}), nullptr,
         {{0, 0, {128, 127, 127, 127}}, {2, 1, {128, 127, 127, 127}}}),
};

ZKT_EFFECT_CASES(Premult, kCases);

} // namespace
