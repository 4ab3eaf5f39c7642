// Two Way Key through its real plug-in files. Expected mattes come from the
// key's rule on the 8-bit scale: d is the summed absolute difference to the
// key colour, raised by K - d' when the difference d' to the keep colour is
// below K = 3 x keep similarity; below 3 x (similarity - softness) clear,
// from 3 x similarity on kept, linear in between.
#include "EffectBench.h"
#include "KeyOutputs.h"

#include <algorithm>
#include <cstdlib>

namespace {

using namespace effectbench;

struct Key {
    Colour key{255, 0, 0, 0};
    float similarity = 40;
    Colour keep{255, 0, 0, 0};
    float keepSimilarity = 0;
    float softness = 5;
};

int Sum(Colour c, Colour k) {
    return std::abs(c.red - k.red) + std::abs(c.green - k.green) + std::abs(c.blue - k.blue);
}

// The matte factor of a pixel, 0..255.
int Matte(const Key& k, Colour c) {
    int d = Sum(c, k.key);
    const int keepLimit = int(k.keepSimilarity * 3);
    const int dKeep = Sum(c, k.keep);
    if (dKeep < keepLimit)
        d = std::min(767, d + keepLimit - dKeep);
    const int lo = int(3 * k.similarity - 3 * k.softness), hi = int(3 * k.similarity);
    if (d < lo)
        return 0;
    if (d >= hi)
        return 255;
    return std::min(255, int(float(d - lo) * 255 / (3 * k.softness)));
}

// Opaque greys, one a column, none on an edge of the default ramp (3 x
// grey 36 and 38 lie on it).
const uint8_t kGreyValues[] = {0, 20, 30, 36, 38, 64, 128, 255};
const InputFrame kGreys{8, 2, [](int32_t x, int32_t) {
                            const uint8_t v = kGreyValues[x];
                            return Colour{uint8_t(255 - 40 * (x % 2)), v, v, v};
                        }};

// Black, the key colour, under alphas that differ from pixel to pixel.
const InputFrame kBlack{10, 8, [](int32_t x, int32_t y) {
                            return Colour{uint8_t(60 + 17 * x + 3 * y), 0, 0, 0};
                        }};

Model Keyed(const Key& k, const InputFrame& input = kGreys) {
    return [=](int32_t x, int32_t y, int) {
        Colour c = input.pixel(x, y);
        c.alpha = uint8_t(c.alpha * Matte(k, c) / 255);
        return c;
    };
}

Model Unchanged(const InputFrame& input) {
    return [input](int32_t x, int32_t y, int) { return input.pixel(x, y); };
}

EffectCase Case(const char* name, std::vector<std::string> settings, Model model,
                InputFrame input = kGreys, int tolerance = 3) {
    EffectCase c;
    c.name = name;
    c.effect = "ZKT Two Way Key";
    c.settings = std::move(settings);
    c.input = std::move(input);
    c.model = std::move(model);
    c.tolerance = tolerance;
    return c;
}

// Corners (2.5, 1.5) and (6.7, 5.2): columns 2 to 5, rows 1 to 5.
bool InCorners(int32_t x, int32_t y) {
    return x >= 2 && x < 6 && y >= 1 && y <= 5;
}
const std::vector<std::string> kCorners = {"Region Top-Left=2.5,1.5", "Region Bot-Right=6.7,5.2"};
std::vector<std::string> With(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Key KeepGrey30() {
    Key k;
    k.keep = Colour{255, 30, 30, 30};
    k.keepSimilarity = 20;
    return k;
}

const EffectCase kCases[] = {
    // Defaults: greys summing to at most 105 clear, from 120 on kept; the
    // black keep colour at keep similarity 0 changes nothing.
    Case("DefaultsRampOverTheSummedDistance", {}, Keyed(Key())),
    Case("NoSimilarityNoSoftnessKeysNothing", {"Similarity=0", "Softness=0"}, Unchanged(kGreys),
         kGreys, 0),
    // Grey 30 would clear; kept within 60 of it, it is pushed past the key.
    Case("TheKeepColourSurvives", {"Keep Color=30,30,30", "Keep Similarity=20"},
         Keyed(KeepGrey30())),
    Case("AKeyColourOfItsOwn", {"Key Color=128,128,128", "Similarity=60", "Softness=20"},
         [](int32_t x, int32_t y, int) {
             Key k;
             k.key = Colour{255, 128, 128, 128};
             k.similarity = 60;
             k.softness = 20;
             return Keyed(k)(x, y, 8);
         }),
    Case(
        "InsideRectangleClearsTheOutside", kCorners,
        [](int32_t x, int32_t y, int) {
            Colour c = kBlack.pixel(x, y);
            c.alpha = 0;
            return c;
        },
        kBlack, 0),
    Case(
        "OutsideRectangleKeepsTheInsideWithUseExistingAlpha",
        With(kCorners,
             {"Region of Interest=Outside Rectangle", "Outside Region=Use Existing Alpha"}),
        [](int32_t x, int32_t y, int) {
            Colour c = kBlack.pixel(x, y);
            if (!InCorners(x, y))
                c.alpha = 0;
            return c;
        },
        kBlack, 0),
    Case(
        "InsideRectangleWithUseExistingAlpha",
        With(kCorners, {"Outside Region=Use Existing Alpha"}),
        [](int32_t x, int32_t y, int) {
            Colour c = kBlack.pixel(x, y);
            if (InCorners(x, y))
                c.alpha = 0;
            return c;
        },
        kBlack, 0),
    Case(
        "AllKeysTheWholeFrameWhateverTheCorners", With(kCorners, {"Region of Interest=All"}),
        [](int32_t x, int32_t y, int) {
            Colour c = kBlack.pixel(x, y);
            c.alpha = 0;
            return c;
        },
        kBlack, 0),
    // Gamma 0: only opaque alphas stay.
    Case(
        "GammaZeroKeepsOnlyOpaque", {"Similarity=0", "Softness=0", "Gamma=0"},
        [](int32_t x, int32_t y, int) {
            Colour c = kBlack.pixel(x, y);
            c.alpha = c.alpha == 255 ? 255 : 0;
            return c;
        },
        kBlack, 0),
    Case(
        "FullAlphaOffsetMakesOpaque", {"Similarity=0", "Softness=0", "Alpha Offset=255"},
        [](int32_t x, int32_t y, int) {
            Colour c = kBlack.pixel(x, y);
            c.alpha = 255;
            return c;
        },
        kBlack, 0),
    Case(
        "FullNegativeAlphaOffsetClears", {"Similarity=0", "Softness=0", "Alpha Offset=-255"},
        [](int32_t x, int32_t y, int) {
            Colour c = kBlack.pixel(x, y);
            c.alpha = 0;
            return c;
        },
        kBlack, 0),
    Case("CompositeInvAlpha", {"Output=Composite - Inv Alpha"},
         [](int32_t x, int32_t y, int) {
             Colour c = Keyed(Key())(x, y, 8);
             c.alpha = uint8_t(255 - c.alpha);
             return c;
         }),
    Case("ShowInvertMatte", {"Output=Show Invert Matte"},
         [](int32_t x, int32_t y, int) {
             const uint8_t a = uint8_t(255 - Keyed(Key())(x, y, 8).alpha);
             return Colour{255, a, a, a};
         }),
    // The default black gel: a black image whose alpha is the matte.
    Case("GelWithTheDefaultColourIsBlack", {"Output=Gel"},
         [](int32_t x, int32_t y, int) {
             return Colour{Keyed(Key())(x, y, 8).alpha, 0, 0, 0};
         }),
    Case("GelInvAlpha", {"Output=Gel - Inv Alpha", "Gel Color=10,200,30"},
         [](int32_t x, int32_t y, int) {
             return Colour{uint8_t(255 - Keyed(Key())(x, y, 8).alpha), 10, 200, 30};
         }),
    Case("MaskTransparentPixelsIsTheLastItem", {"Output=Mask Transparent Pixels"},
         [](int32_t x, int32_t y, int) {
             const Colour c = kGreys.pixel(x, y);
             return RubyMask(c, Keyed(Key())(x, y, 8).alpha);
         }),
};

ZKT_EFFECT_CASES(TwoWayKey, kCases);

} // namespace
