// Linear Color Key through its real plug-in files. Expected mattes come
// from the colour table's rule on the 8-bit scale: distances below
// 3 x (similarity - softness) clear, from 3 x similarity on keep, linear
// in between.
#include "EffectBench.h"
#include "KeyOutputs.h"

#include <algorithm>
#include <cstdlib>

namespace {

using namespace effectbench;

// The table entry of distance d (0..765).
int Matte(float similarity, float softness, int d) {
    const int lo = int(3 * similarity - 3 * softness), hi = int(3 * similarity);
    if (d < lo)
        return 0;
    if (d >= hi)
        return 255;
    const float v = float(d - lo) * 255 / (3 * softness);
    return v >= 255 ? 255 : int(v);
}

uint8_t Keyed(int alpha, int matte) {
    return uint8_t(alpha * matte / 255);
}

int SumDistance(Colour c, Colour key) {
    return std::abs(c.red - key.red) + std::abs(c.green - key.green) + std::abs(c.blue - key.blue);
}

// Opaque greys, one a column, none on an edge of the default ramp.
const uint8_t kGreyValues[] = {0, 20, 30, 36, 38, 64, 128, 255};
const InputFrame kGreys{8, 2, [](int32_t x, int32_t) {
                            const uint8_t v = kGreyValues[x];
                            return Colour{255, v, v, v};
                        }};

EffectCase Case(const char* name, std::vector<std::string> settings, Model model,
                InputFrame input = kGreys, int tolerance = 3) {
    EffectCase c;
    c.name = name;
    c.effect = "ZKT LinearColorKey";
    c.settings = std::move(settings);
    c.input = std::move(input);
    c.model = std::move(model);
    c.tolerance = tolerance;
    return c;
}

// The RGB key on the plain summed distance.
Model RGBKey(Colour key, float similarity, float softness, const InputFrame& input = kGreys) {
    return [=](int32_t x, int32_t y, int) {
        Colour c = input.pixel(x, y);
        c.alpha = Keyed(c.alpha, Matte(similarity, softness, SumDistance(c, key)));
        return c;
    };
}

// Red, blue, a dark green and the black key colour.
const InputFrame kColours{
    4, 1, [](int32_t x, int32_t) {
        const Colour c[] = {{255, 255, 0, 0}, {255, 0, 0, 255}, {255, 0, 50, 0}, {255, 0, 0, 0}};
        return c[x];
    }};

const Colour kBlack{255, 0, 0, 0};

Model Unchanged(const InputFrame& input) {
    return [input](int32_t x, int32_t y, int) { return input.pixel(x, y); };
}

// A frame of partly covered colours for the area cases: none is near the
// default key, so the key itself changes no alpha.
const InputFrame kBright{
    36, 44, [](int32_t x, int32_t y) {
        return Colour{uint8_t(255 - 3 * y), uint8_t(150 + 2 * x), 200, uint8_t(120 + y)};
    }};

// The ramp with every other pixel black, the key colour.
const InputFrame kHalfBlack{6, 3, [](int32_t x, int32_t y) {
                                Colour c = Ramp(6, 3).pixel(x, y);
                                if ((x + y) % 2)
                                    c.red = c.green = c.blue = 0;
                                return c;
                            }};

const EffectCase kCases[] = {
    Case("RGBRampsOverTheSummedDistance", {"Color Matching=RGB"}, RGBKey(kBlack, 40, 5)),
    // HSL from black: a grey's distance is its lightness; 25 % clears and
    // 50 % stays.
    Case("DefaultsKeepHalfGreyAndClearQuarterGrey", {},
         [](int32_t x, int32_t y, int) {
             Colour c = kGreys.pixel(x, y);
             c.alpha = Keyed(255, Matte(40, 5, c.red));
             return c;
         }),
    Case("KeyColourOfItsOwn", {"Color Matching=RGB", "Key Color=30,30,30", "Similarity=20"},
         RGBKey(Colour{255, 30, 30, 30}, 20, 5)),
    // No similarity and no softness key nothing, in every method and in
    // keep mode.
    Case("NoSimilarityKeysNothingRGB", {"Color Matching=RGB", "Similarity=0", "Softness=0"},
         Unchanged(kColours), kColours, 0),
    Case("NoSimilarityKeysNothingHSL", {"Similarity=0", "Softness=0"}, Unchanged(kColours),
         kColours, 0),
    Case("NoSimilarityKeysNothingChroma", {"Color Matching=Chroma", "Similarity=0", "Softness=0"},
         Unchanged(kColours), kColours, 0),
    Case("NoSimilarityKeysNothingHue", {"Color Matching=Hue", "Similarity=0", "Softness=0"},
         Unchanged(kColours), kColours, 0),
    Case("NoSimilarityKeysNothingKeepColor", {"Output=Keep Color", "Similarity=0", "Softness=0"},
         Unchanged(kColours), kColours, 0),
    // A weight of 25.6 takes red out of the distance: pure red is then the
    // key colour; blue and the dark green keep their distances.
    Case(
        "RedWeightRemovesRed", {"Color Matching=RGB", "Red Weight=25.6"},
        [](int32_t x, int32_t y, int) {
            Colour c = kColours.pixel(x, y);
            c.alpha = x == 0 || x == 2 || x == 3 ? 0 : 255;
            return c;
        },
        kColours, 0),
    // Without RGB matching the weights do not count: red is far from black.
    Case(
        "WeightsOnlyCountForRGB", {"Red Weight=25.6"},
        [](int32_t x, int32_t y, int) {
            Colour c = kColours.pixel(x, y);
            c.alpha = x == 3 ? 0 : 255;
            return c;
        },
        kColours, 0),
    // Keep Color: the key colour turns opaque, far colours keep their
    // alpha, and outside the area alpha stays despite Make Transparent.
    Case(
        "KeepColorMakesTheKeyColourOpaque",
        {"Output=Keep Color", "Color Matching=RGB", "Region Top-Left=2.5,0.5",
         "Region Bot-Right=4.5,1.5"},
        [](int32_t x, int32_t y, int) {
            Colour c = kHalfBlack.pixel(x, y);
            if (x >= 2 && x < 4 && y <= 1) {
                const int m = Matte(40, 5, SumDistance(c, kBlack));
                c.alpha = uint8_t(255 - (255 - c.alpha) * m / 255);
            }
            return c;
        },
        kHalfBlack, 0),
    // Corners (10.7, 20.2) and (30.9, 40.5): columns 10 to 29 and rows 20
    // to 40; outside, Make Transparent clears.
    Case(
        "InsideRectangleTruncatesItsCorners",
        {"Region Top-Left=10.7,20.2", "Region Bot-Right=30.9,40.5"},
        [](int32_t x, int32_t y, int) {
            Colour c = kBright.pixel(x, y);
            if (!(x >= 10 && x < 30 && y >= 20 && y <= 40))
                c.alpha = 0;
            return c;
        },
        kBright, 0),
    Case("GelIsTheMatteInTheGelColour", {"Color Matching=RGB", "Output=Gel", "Gel Color=10,200,30"},
         [](int32_t x, int32_t y, int) {
             const Colour c = kGreys.pixel(x, y);
             return Colour{Keyed(255, Matte(40, 5, SumDistance(c, kBlack))), 10, 200, 30};
         }),
    Case("MaskTransparentPixelsIsTheLastItem",
         {"Color Matching=RGB", "Output=Mask Transparent Pixels"},
         [](int32_t x, int32_t y, int) {
             const Colour c = kGreys.pixel(x, y);
             return RubyMask(c, Matte(40, 5, SumDistance(c, kBlack)));
         }),
};

ZKT_EFFECT_CASES(LinearColorKey, kCases);

} // namespace
