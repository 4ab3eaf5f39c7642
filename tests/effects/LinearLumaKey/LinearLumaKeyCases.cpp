// Linear Luma Key through its real plug-in files. Expected factors come
// from the key table's rule on the 8-bit scale; the 16-bit build keys on
// 4097 steps, so ramp pixels may stray a few 8-bit steps between depths.
#include "EffectBench.h"
#include "KeyOutputs.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace effectbench;

// Opaque greys, one a column, none on a threshold the cases use.
const uint8_t kGreyValues[] = {0, 60, 94, 96, 98, 102, 150, 200, 255};
const InputFrame kGreys{9, 2, [](int32_t x, int32_t) {
                            const uint8_t v = kGreyValues[x];
                            return Colour{255, v, v, v};
                        }};

enum Type { kBrighter, kDarker, kSimilar, kDissimilar };

struct Key {
    Type type = kDarker;
    float threshold = 100, similarity = 40, softness = 5;
};

int Clamp8(float v) {
    return v <= 0 ? 0 : v >= 255 ? 255 : int(v);
}

// The table entry of step i (0..255), phase by phase.
int Factor(const Key& k, int i) {
    const float t = k.threshold, s = k.similarity, w = k.softness, x = float(i);
    const float lo = t - s, hi = t + s;
    auto ramp = [w](float e) { return Clamp8(e * 255 / w); };
    switch (k.type) {
    case kBrighter:
        if (x < t)
            return 255;
        return w != 0 && i < int(t + w) ? ramp(t + w - x) : 0;
    case kDarker:
        if (i < std::max(int(t - w), 0))
            return 0;
        return w != 0 && x < t ? ramp(x - (t - w)) : 255;
    case kSimilar:
    case kDissimilar: {
        const bool similar = k.type == kSimilar;
        const int out = similar ? 255 : 0, in = 255 - out;
        if (x < lo)
            return out;
        if (w != 0 && i < int(std::min(t, lo + w)))
            return similar ? ramp(lo + w - x) : ramp(x - lo);
        if (i < int(hi - w))
            return in;
        if (w != 0 && i <= int(hi))
            return similar ? ramp(x - (hi - w)) : ramp(hi - x);
        return out;
    }
    }
    return -1;
}

uint8_t KeyedAlpha(const Key& k, int alpha, int step) {
    return uint8_t(alpha * Factor(k, step) / 255);
}

Model Keys(Key k, const InputFrame& input = kGreys) {
    return [k, input](int32_t x, int32_t y, int) {
        Colour c = input.pixel(x, y);
        c.alpha = KeyedAlpha(k, c.alpha, (77 * c.red + 150 * c.green + 29 * c.blue) >> 8);
        return c;
    };
}

EffectCase Case(const char* name, std::vector<std::string> settings, Model model,
                InputFrame input = kGreys, int tolerance = 3) {
    EffectCase c;
    c.name = name;
    c.effect = "ZKT LinearLumaKey";
    c.settings = std::move(settings);
    c.input = std::move(input);
    c.model = std::move(model);
    c.tolerance = tolerance;
    return c;
}

Key With(Type type, float threshold, float similarity, float softness) {
    return Key{type, threshold, similarity, softness};
}

// Pure colours: red, green, blue, white, black.
const InputFrame kPrimaries{5, 1, [](int32_t x, int32_t) {
                                const Colour c[] = {{255, 255, 0, 0},
                                                    {255, 0, 255, 0},
                                                    {255, 0, 0, 255},
                                                    {255, 255, 255, 255},
                                                    {255, 0, 0, 0}};
                                return c[x];
                            }};

// A frame of partly covered colours, for the region cases.
const InputFrame kCover = Ramp(9, 7);

// The key of every case below on the region: Dissimilar with no band keys
// everything out, so the keyed area shows alpha 0.
const std::vector<std::string> kAllOut = {"Key Type=Key Out Dissimilar", "Similarity=0",
                                          "Softness=0"};

std::vector<std::string> AllOutWith(std::vector<std::string> more) {
    std::vector<std::string> s = kAllOut;
    s.insert(s.end(), more.begin(), more.end());
    return s;
}

// Region cases: inside(x, y) says whether the pixel is in the shape;
// keyInside whether the shape is the keyed area; keepOutside the
// "Use Existing Alpha" choice.
Model Region(std::function<bool(int32_t, int32_t)> inside, bool keyInside, bool keepOutside) {
    return [=](int32_t x, int32_t y, int) {
        Colour c = kCover.pixel(x, y);
        if (inside(x, y) == keyInside || !keepOutside)
            c.alpha = 0;
        return c;
    };
}

// Columns 2 to 5 and rows 1 to 4 of the corners (2.5, 1.5) and (6.5, 4.5).
bool InRect(int32_t x, int32_t y) {
    return x >= 2 && x < 6 && y >= 1 && y <= 4;
}
const std::vector<std::string> kCorners = {"Region Top-Left=2.5,1.5", "Region Bot-Right=6.5,4.5"};

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The oval inscribed in the corners (2, 1) and (6, 4) (truncated), row by
// row: columns from trunc(cx - h) up to but not including trunc(cx + h).
bool InOval(int32_t x, int32_t y) {
    const float cx = 4, cy = 2.5f, a = 2, b = 1.5f;
    if (y < 1 || y > 4)
        return false;
    const float t = 1 - (float(y) - cy) * (float(y) - cy) / (b * b);
    const float h = t > 0 ? a * std::sqrt(t) : 0;
    return x >= int(cx - h) && x < int(cx + h);
}

// The default key's matte of each grey, as the matte views show it.
uint8_t DefaultMatte(int32_t x) {
    return KeyedAlpha(Key{}, 255, kGreyValues[x]);
}

Model Matte(bool invert) {
    return [invert](int32_t x, int32_t, int) {
        const uint8_t v = invert ? uint8_t(255 - DefaultMatte(x)) : DefaultMatte(x);
        return Colour{255, v, v, v};
    };
}

const EffectCase kCases[] = {
    // "Key Out Darker", threshold 100, softness 5: 94 and below go, 102
    // and above stay, 96 and 98 are on the ramp.
    Case("DefaultsKeyOutDarker", {}, Keys(Key{})),
    Case("BrighterWithoutSoftnessIsAHardEdge", {"Key Type=Key Out Brighter", "Softness=0"},
         Keys(With(kBrighter, 100, 40, 0))),
    Case("BrighterRamp", {"Key Type=Key Out Brighter", "Softness=30"},
         Keys(With(kBrighter, 100, 40, 30))),
    Case("SimilarBand", {"Key Type=Key Out Similar", "Similarity=30", "Softness=10"},
         Keys(With(kSimilar, 100, 30, 10))),
    Case("DissimilarBand", {"Key Type=Key Out Dissimilar", "Similarity=30", "Softness=10"},
         Keys(With(kDissimilar, 100, 30, 10))),
    Case("SimilarWithoutBandKeysNothing",
         {"Key Type=Key Out Similar", "Similarity=0", "Softness=0"},
         Keys(With(kSimilar, 100, 0, 0))),
    Case("DissimilarWithoutBandKeysEverything", kAllOut, Keys(With(kDissimilar, 100, 0, 0))),
    // Softness past similarity: at the threshold the factor stays at
    // (40 - 5) / 40.
    Case("SimilarSofterThanItsBandNeverClears",
         {"Key Type=Key Out Similar", "Similarity=5", "Softness=40"},
         Keys(With(kSimilar, 100, 5, 40))),
    Case("ThresholdAtTheSliderTopKeepsAll", {"Key Type=Key Out Brighter", "Threshold=400"},
         Keys(With(kBrighter, 400, 40, 5))),
    Case("ThresholdAtTheSliderBottomKeysAll", {"Key Type=Key Out Brighter", "Threshold=-100"},
         Keys(With(kBrighter, -100, 40, 5))),
    // On red alone pure blue and green count as black.
    Case(
        "RedKeysOnTheRedChannel", {"Make Key From=Red", "Key Type=Key Out Brighter", "Softness=0"},
        [](int32_t x, int32_t y, int) {
            Colour c = kPrimaries.pixel(x, y);
            c.alpha = c.red >= 100 ? 0 : 255;
            return c;
        },
        kPrimaries),
    Case("InsideRectangleMakesTheOutsideClear", AllOutWith(kCorners), Region(InRect, true, false),
         kCover, 0),
    Case("OutsideRectangleWithExistingAlphaLeavesTheInside",
         AllOutWith(
             Join({"Region of Interest=Outside Rectangle", "Outside Region=Use Existing Alpha"},
                  kCorners)),
         Region(InRect, false, true), kCover, 0),
    Case("InsideOval",
         AllOutWith(Join({"Region of Interest=Inside Oval", "Outside Region=Use Existing Alpha"},
                         kCorners)),
         Region(InOval, true, true), kCover, 0),
    Case("OutsideOval", AllOutWith(Join({"Region of Interest=Outside Oval"}, kCorners)),
         Region(InOval, false, false), kCover, 0),
    Case(
        "AllIgnoresTheCorners", AllOutWith(Join({"Region of Interest=All"}, kCorners)),
        [](int32_t x, int32_t y, int) {
            Colour c = kCover.pixel(x, y);
            c.alpha = 0;
            return c;
        },
        kCover, 0),
    // The output modes on the default key's matte.
    Case("CompositeInvertsAlpha", {"Output=Composite - Inv Alpha"},
         [](int32_t x, int32_t y, int) {
             Colour c = kGreys.pixel(x, y);
             c.alpha = uint8_t(255 - DefaultMatte(x));
             return c;
         }),
    Case("ShowMatte", {"Output=Show Matte"}, Matte(false)),
    Case("ShowInvertMatte", {"Output=Show Invert Matte"}, Matte(true)),
    // The default black gel: a black image whose alpha is the matte.
    Case("GelOfDefaultBlack", {"Output=Gel"},
         [](int32_t x, int32_t, int) {
             return Colour{DefaultMatte(x), 0, 0, 0};
         }),
    Case("GelInvertsAlphaThenColours", {"Output=Gel - Inv Alpha", "Gel Color=200,100,50"},
         [](int32_t x, int32_t, int) {
             return Colour{uint8_t(255 - DefaultMatte(x)), 200, 100, 50};
         }),
    // Opaque everywhere, the colour half-way to red where transparent.
    Case("MaskTransparentPixelsIsTheRubyMask", {"Output=Mask Transparent Pixels"},
         [](int32_t x, int32_t y, int) { return RubyMask(kGreys.pixel(x, y), DefaultMatte(x)); }),
    // Gamma 0: opaque stays, everything lower goes.
    Case("GammaZeroKeepsOnlyOpaque", {"Gamma=0"},
         [](int32_t x, int32_t y, int) {
             Colour c = kGreys.pixel(x, y);
             c.alpha = DefaultMatte(x) == 255 ? 255 : 0;
             return c;
         }),
    Case("GammaBendsTheMatte", {"Gamma=2"},
         [](int32_t x, int32_t y, int) {
             Colour c = kGreys.pixel(x, y);
             c.alpha = uint8_t(255 * std::sqrt(DefaultMatte(x) / 255.0) + 0.5);
             return c;
         }),
    // Full-scale offsets clamp both ways.
    Case("AlphaOffsetUpFillsTheMatte", {"Alpha Offset=255"},
         [](int32_t x, int32_t y, int) {
             Colour c = kGreys.pixel(x, y);
             c.alpha = 255;
             return c;
         }),
    Case("AlphaOffsetDownClearsTheMatte", {"Alpha Offset=-255"},
         [](int32_t x, int32_t y, int) {
             Colour c = kGreys.pixel(x, y);
             c.alpha = 0;
             return c;
         }),
    Case("AlphaOffsetAddsItsSteps", {"Alpha Offset=40.5"},
         [](int32_t x, int32_t y, int) {
             Colour c = kGreys.pixel(x, y);
             c.alpha = uint8_t(std::min(255, DefaultMatte(x) + 41));
             return c;
         }),
};

ZKT_EFFECT_CASES(LinearLumaKey, kCases);

// The choke works inside the corner rectangle only (rows 0 to 5 here),
// even when the key reaches the whole frame: below it the keyed edge
// stays hard.
EffectCase ChokeInsideTheCorners() {
    EffectCase c;
    c.name = "ChokeStaysInTheCornerRectangle";
    c.effect = "ZKT LinearLumaKey";
    c.input = InputFrame{24, 16, [](int32_t x, int32_t) {
                             const uint8_t v = x < 12 ? 200 : 0;
                             return Colour{255, v, v, v};
                         }};
    c.settings = {"Region of Interest=All", "Choke=10", "Region Top-Left=0.5,0.5",
                  "Region Bot-Right=16.5,6.5"};
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x : {8, 9, 10, 11, 12, 13, 14, 15})
            if (y > 8)
                c.pixels.push_back(
                    {x, y, x < 12 ? Colour{255, 200, 200, 200} : Colour{0, 0, 0, 0}});
    return c;
}

// A blurred hard edge: far from it the matte stays, next to it it softens.
EffectCase PostBlurSoftensTheEdge() {
    EffectCase c;
    c.name = "PostBlurSoftensTheEdgeOnly";
    c.effect = "ZKT LinearLumaKey";
    c.input = InputFrame{64, 4, [](int32_t x, int32_t) {
                             const uint8_t v = x < 32 ? 200 : 0;
                             return Colour{255, v, v, v};
                         }};
    c.settings = {"Post Blur=5", "Output=Show Matte"};
    for (int32_t y = 0; y < 4; ++y) {
        c.pixels.push_back({0, y, {255, 255, 255, 255}});
        c.pixels.push_back({63, y, {255, 0, 0, 0}});
    }
    return c;
}

const EffectCase kRefinements[] = {ChokeInsideTheCorners(), PostBlurSoftensTheEdge()};

ZKT_EFFECT_CASES(LinearLumaKeyRefinements, kRefinements);

} // namespace
