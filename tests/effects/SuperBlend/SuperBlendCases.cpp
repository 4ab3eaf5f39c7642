// Super Blend through its 8-bit file. The source and the paint layers are
// opaque, so a layer fully reached is its own colour, a layer partly
// reached lies over what is below by its coverage, and a layer not reached
// leaves it; the height maps shift the height per pixel.
#include "EffectBench.h"

namespace {

using namespace effectbench;

constexpr int32_t kW = 10, kH = 5;
const InputFrame kSource{
    kW, kH, [](int32_t x, int32_t y) {
        return Colour{255, uint8_t(10 + 24 * x), uint8_t(240 - 40 * y), uint8_t(100 + 5 * x)};
    }};
const InputFrame kPaint1 = Solid(kW, kH, Colour{255, 250, 20, 40});
const InputFrame kPaint2{kW, kH, [](int32_t x, int32_t y) {
                             return Colour{255, uint8_t(30 + 3 * y), uint8_t(200 - 9 * x), 220};
                         }};
// Maps: white on the left half, black on the right.
const InputFrame kHalfWhite{
    kW, kH, [](int32_t x, int32_t) {
        return x < kW / 2 ? Colour{255, 255, 255, 255} : Colour{255, 0, 0, 0};
    }};
// Opaque white on the left half, transparent white on the right.
const InputFrame kHalfClear{kW, kH, [](int32_t x, int32_t) {
                                return Colour{uint8_t(x < kW / 2 ? 255 : 0), 255, 255, 255};
                            }};

// over laid on under by weight of 256.
Colour Over(Colour under, Colour over, double weight) {
    auto c = [&](uint8_t Colour::*ch) {
        return uint8_t(under.*ch + (over.*ch - under.*ch) * weight / 256.0);
    };
    return Colour{255, c(&Colour::red), c(&Colour::green), c(&Colour::blue)};
}

// The base, layer 1 at weight w1, layer 2 at w2 (of 256).
Model Stack(double w1, double w2) {
    return [=](int32_t x, int32_t y, int) {
        Colour c = kSource.pixel(x, y);
        if (w1 > 0)
            c = Over(c, kPaint1.pixel(x, y), w1);
        if (w2 > 0)
            c = Over(c, kPaint2.pixel(x, y), w2);
        return c;
    };
}

EffectCase Case(const char* name, std::vector<std::string> settings, Model model,
                int tolerance = 0) {
    EffectCase c;
    c.name = name;
    c.effect = "ZKT Super Blend";
    c.extension = ".ab8";
    c.settings = std::move(settings);
    c.input = kSource;
    c.layers = {{"Source#1", kPaint1}, {"Source#2", kPaint2}};
    c.model = std::move(model);
    c.tolerance = tolerance;
    return c;
}

EffectCase WithMap(EffectCase c, const InputFrame& map) {
    c.layers.emplace_back("Source#6", map);
    return c;
}

// trunc(percent * 2.565) of the coverage in percent.
double Weight(double percent) {
    return double(int(percent * 2.565));
}

const EffectCase kCases[] = {
    [] {
        EffectCase c = Case("AllLayersOffIsTheSource", {"Layer 1 On=0", "Layer 2 On=0"},
                            [](int32_t x, int32_t y, int) { return Ramp(kW, kH).pixel(x, y); });
        c.input = Ramp(kW, kH);
        return c;
    }(),
    Case("AllLayersOffOnTransparent", {"Layer 1 On=0", "Layer 2 On=0", "Background=Transparent"},
         [](int32_t, int32_t, int) {
             return Colour{0, 0, 0, 0};
         }),
    // Layer 1's band begins at 50, above the viewer: nothing is painted.
    Case("ViewerBelowTheFirstBand", {"Separation Layer 1=50"}, Stack(0, 0)),
    // The defaults: layer 1 covers 15 of its 0..20, layer 2 (20..40) not at
    // all. The height maps default to the source itself: off, they are not
    // read.
    Case("DefaultsCoverLayerOneByThreeQuarters", {"Use Height Maps=0"}, Stack(Weight(75), 0), 1),
    Case("NormalizedBandIsHalfTheStack", {"Use Height Maps=0", "Normalize Height=1"},
         Stack(Weight(30), 0), 1),
    // Every band 0: normalising leaves the heights; both layers lie at 0.
    Case("NormalizeWithEmptyStack",
         {"Normalize Height=1", "Thickness Layer 1=0", "Thickness Layer 2=0"}, Stack(256, 256)),
    Case("ViewerAboveTheStackShowsTheTopLayer", {"Viewer Height=50"}, Stack(256, 256)),
    Case("LayerTwoPartly", {"Use Height Maps=0", "Viewer Height=30"}, Stack(256, Weight(50)), 1),
    // The band of layer 2 begins exactly at the viewer height.
    Case("BandBeginningAtTheHeightPaintsNothing", {"Use Height Maps=0", "Viewer Height=20"},
         Stack(256, 0)),
    Case("HalfOpacity", {"Viewer Height=50", "Layer 2 On=0", "Opacity Layer 1=50"},
         Stack(Weight(50), 0), 1),
    Case("ApplyModeDarken", {"Viewer Height=50", "Layer 2 On=0", "Apply Mode=Darken"},
         [](int32_t x, int32_t y, int) {
             const Colour s = kSource.pixel(x, y), p = kPaint1.pixel(x, y);
             return Colour{255, std::min(s.red, p.red), std::min(s.green, p.green),
                           std::min(s.blue, p.blue)};
         }),
    // White raises the left half by 25: both layers there; the black half
    // keeps the viewer height.
    WithMap(Case(
                "HeightMapRaisesTheWhiteHalf", {},
                [](int32_t x, int32_t y, int d) {
                    return x < kW / 2 ? Stack(256, 256)(x, y, d)
                                      : Stack(int(15.0 / 20 * 255), 0)(x, y, d);
                },
                1),
            kHalfWhite),
    // Reference White measures down from white: the black half is raised.
    WithMap(Case(
                "HeightMapFromWhite", {"Reference =White"},
                [](int32_t x, int32_t y, int d) {
                    return x >= kW / 2 ? Stack(256, 256)(x, y, d)
                                       : Stack(int(15.0 / 20 * 255), 0)(x, y, d);
                },
                1),
            kHalfWhite),
    // "Green" reads the green byte: a green map raises everything.
    WithMap(Case("ChannelGreenReadsGreen", {"Channel=Green"}, Stack(256, 256)),
            Solid(kW, kH, Colour{255, 0, 255, 0})),
    WithMap(Case("ChannelBlueReadsBlue", {"Channel=Blue"}, Stack(int(15.0 / 20 * 255), 0), 1),
            Solid(kW, kH, Colour{255, 0, 255, 0})),
    // "Gray" centres on mid-grey: 128 is no height.
    WithMap(Case("ReferenceGrayCentresOnMidGrey", {"Reference =Gray"},
                 Stack(int(15.0 / 20 * 255), 0), 1),
            Solid(kW, kH, Colour{255, 128, 128, 128})),
    // Height maps off: the map is not read.
    WithMap(Case("HeightMapsOff", {"Use Height Maps=0"}, Stack(Weight(75), 0), 1), kHalfWhite),
    // A map of amount 0 still masks: its alpha multiplies the output's.
    WithMap(Case("MaskWithAnAmountOfZero",
                 {"Viewer Height=50", "Mask with Height Maps=1", "Amount Map 1=0"},
                 [](int32_t x, int32_t y, int d) {
                     Colour c = Stack(256, 256)(x, y, d);
                     c.alpha = x < kW / 2 ? 255 : 0;
                     return c;
                 }),
            kHalfClear),
    // Masking without any map image masks nothing.
    Case("MaskWithoutAMapImage", {"Viewer Height=50", "Mask with Height Maps=1"}, Stack(256, 256)),
    Case("ChooserViewInstead", {"Pixel Chooser=View Chosen Pixels"},
         [](int32_t, int32_t, int) {
             return Colour{255, 255, 255, 255};
         }),
};

ZKT_EFFECT_CASES(SuperBlend, kCases);

} // namespace
