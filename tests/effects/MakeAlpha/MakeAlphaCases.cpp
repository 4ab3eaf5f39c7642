// Make Alpha Key through its real plug-in files: the new alpha is a channel
// of the alpha source through the levels, on the 8-bit scale; the colour is
// the input's.
#include "EffectBench.h"
#include "KeyOutputs.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace effectbench;

// Default input of Case below. The models read this same frame, so the expected colour and alpha
// follow from the pixels the effect is fed.
const InputFrame kRamp = Ramp(11, 7);

// Red values across the frame, the other channels and alpha below.
const uint8_t kReds[] = {0, 64, 100, 101, 128, 200, 255};
const InputFrame kRed{
    7, 2, [](int32_t x, int32_t y) {
        // The upper row is opaque and the lower has alpha 30, so red must give the same key at
        // either alpha. The width of 7 has to match the entries in kReds, which x indexes.
        return Colour{uint8_t(y ? 30 : 255), kReds[x], uint8_t(40 + 30 * x), uint8_t(250 - 30 * x)};
    }};

// The weights add up to 256, so the shift keeps a grey of value v at exactly v and white at 255;
// fractions are cut off, not rounded.
int Luma(Colour c) {
    return (77 * c.red + 150 * c.green + 29 * c.blue) >> 8;
}

// With the defaults each value from 0 to 255 comes back unchanged, which lets a model use the bare
// channel where no level is set.
struct Levels {
    float inBlack = 0, inWhite = 255, gamma = 1, outBlack = 0, outWhite = 255;

    int operator()(int v) const {
        // The output is cut to a whole number here, not rounded: the offset case of 70.5 therefore
        // passes 71 for both ends.
        if (outWhite == outBlack)
            return int(outBlack);
        // Black is tested before white. With both at 100, a value of 100 gives the output black
        // and 101 the output white, and the division by a zero span below is not reached. It also
        // makes 255 black when input black is 255.
        if (v <= int(inBlack))
            return int(outBlack);
        if (v >= int(inWhite))
            return int(outWhite);
        // For levels 50, 210, 20 and 230 at gamma 1, a value of 128 gives 20 + 210 x 78 / 160 =
        // 122.375, and the added half makes the cut to 122 a rounding. A gamma above 1 lifts the
        // middle: at gamma 2, 64 becomes 128.
        const double t =
            outBlack +
            (outWhite - outBlack) * std::pow((v - inBlack) / (inWhite - inBlack), 1.0 / gamma) +
            0.5;
        return t <= 0 ? 0 : t >= 255 ? 255 : int(t);
    }
};

// The output: the input's colour with alpha levels(channel(alpha source)).
Model NewAlpha(const InputFrame& input, int (*channel)(Colour), Levels levels = {},
               const InputFrame* alphaSource = nullptr) {
    // The input and the levels are captured by copy but the alpha source only as a pointer, so
    // that frame must outlive the model; kOther does, being at namespace scope.
    return [=](int32_t x, int32_t y, int) {
        Colour c = input.pixel(x, y);
        // The channel is read before the alpha is overwritten, so Alpha still sees the input's own
        // alpha.
        c.alpha = uint8_t(levels(channel(alphaSource ? alphaSource->pixel(x, y) : c)));
        return c;
    };
}

int Red(Colour c) {
    return c.red;
}
int Alpha(Colour c) {
    return c.alpha;
}
// A constant channel still passes through the levels: with an output black of 40 it gives 40.
int Zero(Colour) {
    return 0;
}
int Full(Colour) {
    return 255;
}
// Rises to 254 at 127 and 128, then falls again: 64 gives 128, 200 gives 110, and 0 and 255 both
// give 0.
int FoldedRed(Colour c) {
    return c.red < 128 ? 2 * c.red : 2 * (255 - c.red);
}
int InverseLuma(Colour c) {
    return 255 - Luma(c);
}

// A caller that passes its own input must build the model on that same frame, as the kRed cases
// do.
EffectCase Case(const char* name, std::vector<std::string> settings, Model model,
                InputFrame input = kRamp, int tolerance = 2) {
    EffectCase c;
    c.name = name;
    c.effect = "ZKT Make Alpha";
    c.settings = std::move(settings);
    c.input = std::move(input);
    c.model = std::move(model);
    c.tolerance = tolerance;
    return c;
}

// A layer of another make for the alpha.
const InputFrame kOther{
    11, 7, [](int32_t x, int32_t y) {
        return Colour{uint8_t(200 - 9 * x), uint8_t(255 - 20 * y), uint8_t(11 * x + 7 * y), 9};
    }};

// The layer supplies only the alpha; the expected colour still comes from kRamp.
EffectCase FromLayer() {
    EffectCase c = Case("AlphaFromAnotherLayer", {"Alpha From Channel=Red"},
                        NewAlpha(kRamp, Red, {}, &kOther));
    c.layers.emplace_back("Alpha Source Layer", kOther);
    return c;
}

Levels Gamma(float g) {
    Levels l;
    l.gamma = g;
    return l;
}

// The entries copy the frames defined above while the program starts, so those definitions must
// stay ahead of this table.
const EffectCase kCases[] = {
    // Every default: alpha is the luminance (16 bits: down to a multiple
    // of 8 channel units).
    Case("DefaultsGiveTheLuminance", {}, NewAlpha(kRamp, Luma)),
    Case("RedChannel", {"Alpha From Channel=Red"}, NewAlpha(kRamp, Red)),
    Case("AlphaChannel", {"Alpha From Channel=Alpha"}, NewAlpha(kRamp, Alpha)),
    Case("LumaInverse", {"Alpha From Channel=Luma Inverse"}, NewAlpha(kRamp, InverseLuma)),
    Case("RedFolded", {"Alpha From Channel=Red Folded"}, NewAlpha(kRed, FoldedRed), kRed),
    Case("FullOffGivesTheOutputBlack", {"Alpha From Channel=Full Off", "Output Black=40"},
         NewAlpha(kRamp, Zero, Levels{0, 255, 1, 40, 255})),
    Case("FullOnGivesTheOutputWhite", {"Alpha From Channel=Full On", "Output White=200"},
         NewAlpha(kRamp, Full, Levels{0, 255, 1, 0, 200})),
    Case("FullOnUnderInputBlack255GivesTheOutputBlack",
         {"Alpha From Channel=Full On", "Input Black=255"}, NewAlpha(kRamp, Zero)),
    // Gamma 0 acts as 0.1.
    Case("GammaZeroActsAsATenth", {"Alpha From Channel=Red", "Gamma=0"},
         NewAlpha(kRed, Red, Gamma(0.1f)), kRed),
    Case("GammaOfTwo", {"Alpha From Channel=Red", "Gamma=2"}, NewAlpha(kRed, Red, Gamma(2)), kRed),
    // White at black: a hard threshold at input black.
    Case("InputWhiteAtInputBlackIsAThreshold",
         {"Alpha From Channel=Red", "Input Black=100", "Input White=100"},
         NewAlpha(kRed, Red, Levels{100, 100, 1, 0, 255}), kRed, 0),
    Case("OutputBlackAboveOutputWhiteInverts",
         {"Alpha From Channel=Red", "Output Black=255", "Output White=0"},
         NewAlpha(kRed, Red, Levels{0, 255, 1, 255, 0}), kRed),
    Case("LevelsBetween",
         {"Alpha From Channel=Red", "Input Black=50", "Input White=210", "Output Black=20",
          "Output White=230"},
         NewAlpha(kRed, Red, Levels{50, 210, 1, 20, 230}), kRed),
    FromLayer(),
    // With the chooser off the three input alphas render alike.
    Case("InputAlphaOffWithTheChooserOff", {"Input Alpha=Off"}, NewAlpha(kRamp, Luma)),
    Case("InputAlphaOnWithTheChooserOff", {"Input Alpha=On"}, NewAlpha(kRamp, Luma)),
    Case("InputAlphaLayerWithTheChooserOff", {"Input Alpha=Layer Alpha"}, NewAlpha(kRamp, Luma)),
    Case("ShowMatte", {"Output=Show Matte"},
         [](int32_t x, int32_t y, int) {
             // The levels are at their defaults here, so the matte is the plain luminance, shown
             // as an opaque grey.
             const uint8_t a = uint8_t(Luma(kRamp.pixel(x, y)));
             return Colour{255, a, a, a};
         }),
    Case("CompositeInvAlpha", {"Output=Composite Inv Alpha"},
         [](int32_t x, int32_t y, int) {
             Colour c = kRamp.pixel(x, y);
             c.alpha = uint8_t(255 - Luma(c));
             return c;
         }),
    Case(
        "MaskTransparentPixelsIsTheFifthItem", {"Output=Mask Transparent Pixels"},
        [](int32_t x, int32_t y, int) {
            const Colour c = kRamp.pixel(x, y);
            return RubyMask(c, Luma(c));
        },
        kRamp, 3),
    Case("AlphaOffsetAddsOnTheEightBitScale", {"Alpha From Channel=Full Off", "Alpha Offset=70.5"},
         NewAlpha(kRamp, Zero, Levels{0, 255, 1, 71, 71})),
};

ZKT_EFFECT_CASES(MakeAlpha, kCases);

} // namespace
