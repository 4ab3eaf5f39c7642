// Misalignment through its real files at both depths, against values that
// follow from moving whole channels: each channel read back from its offset
// point, what lies outside the layer empty, the alpha a third of the three
// moved alphas (times 0.99) or their largest, and the blend with the source.
#include "EffectBench.h"

#include <algorithm>

namespace {

using namespace effectbench;

constexpr int kWidth = 20, kHeight = 6;

// Opaque, every channel different from its neighbours along x.
const InputFrame kStripes{kWidth, kHeight, [](int32_t x, int32_t y) {
                              return Colour{255, uint8_t(20 + 11 * x), uint8_t(200 - 7 * x + y),
                                            uint8_t((x * 37 + 15 * y) % 240)};
                          }};

Colour At(int32_t x, int32_t y) {
    if (x < 0 || x >= kWidth)
        return Colour{0, 0, 0, 0};
    return kStripes.pixel(x, y);
}

// Three times an alpha times 0.33, truncated.
uint8_t Third(int sum) {
    return uint8_t(sum * 33 / 100);
}

const std::vector<std::string> kCentred = {"Red Offset=10,3", "Green Offset=10,3",
                                           "Blue Offset=10,3"};
std::vector<std::string> Centred(std::vector<std::string> more) {
    std::vector<std::string> s = kCentred;
    s.insert(s.end(), more.begin(), more.end());
    return s;
}

EffectCase Case(const char* name, std::vector<std::string> settings, Model model) {
    EffectCase c;
    c.name = name;
    c.effect = "ZKT Misalignment";
    c.settings = std::move(settings);
    c.input = kStripes;
    c.model = std::move(model);
    // The bilinear weights of offsets a hair off whole pixels truncate.
    c.tolerance = 1;
    return c;
}

// The boost curves are worked on each build's own steps.
EffectCase Boosted(EffectCase c) {
    c.deepTolerance = 5;
    return c;
}
EffectCase Compared(const char* name, std::vector<std::string> settings,
                    std::vector<EffectCase::Reference> references) {
    EffectCase c = Case(name, std::move(settings), nullptr);
    c.references = std::move(references);
    return c;
}

const EffectCase kCases[] = {
    // Red moves left and blue right by 5 % of the width (one pixel); green
    // stays. A channel moved in from outside is empty, and so is its alpha.
    Case("DefaultsMoveRedLeftAndBlueRight", {},
         [](int32_t x, int32_t y, int) {
             const Colour r = At(x + 1, y), g = At(x, y), b = At(x - 1, y);
             return Colour{Third(r.alpha + g.alpha + b.alpha), r.red, g.green, b.blue};
         }),
    // Centred offsets keep the colours; the alpha is 252 of an opaque
    // pixel in "Single Channel" and the source's in "Composite".
    Case("CentredKeepsTheColours", kCentred,
         [](int32_t x, int32_t y, int) {
             Colour c = At(x, y);
             c.alpha = 252;
             return c;
         }),
    Case("CentredCompositeKeepsTheAlpha", Centred({"Alpha=Composite"}),
         [](int32_t x, int32_t y, int) { return At(x, y); }),
    // An offset beyond the layer moves its channel out: empty everywhere.
    Case("OffsetOutsideTheLayerEmptiesTheChannel", Centred({"Red Offset=200,3"}),
         [](int32_t x, int32_t y, int) {
             const Colour c = At(x, y);
             return Colour{Third(2 * 255), 0, c.green, c.blue};
         }),
    Case("CompositeTakesTheLargestAlpha", Centred({"Red Offset=200,3", "Alpha=Composite"}),
         [](int32_t x, int32_t y, int) {
             Colour c = At(x, y);
             c.red = 0;
             return c;
         }),
    // "Normal" skips the blend whatever "Apply Mix" holds.
    Compared("NormalIgnoresTheApplyMix", {"Apply Mix=0"}, {SameAs({}), SameAs({"Apply Mix=37"})}),
    // "50 50 Mix" of the centred image with the source is the source; the
    // menu's position taken as a blend mode would subtract them to black.
    Case("FiftyFiftyMixIsTheMix", Centred({"Alpha=Composite", "Apply Mode=50 50 Mix"}),
         [](int32_t x, int32_t y, int) { return At(x, y); }),
    // The boost items are the boost blends, each its own.
    Boosted(Compared("BoostExpoOne", {"Apply Mode=Boost Expo 1"},
                     {OtherThan({}), OtherThan({"Apply Mode=Boost Expo 2"}),
                      OtherThan({"Apply Mode=Boost Bias"})})),
    Boosted(Compared("BoostEqPower", {"Apply Mode=Boost Eq Power +"},
                     {OtherThan({}), OtherThan({"Apply Mode=Boost Eq Power -"})})),
    // At mix 0 a blend leaves the moved image; at 50 it lies between.
    Compared("ApplyMixZeroLeavesTheMovedImage", {"Apply Mode=Difference", "Apply Mix=0"},
             {SameAs({})}),
    Compared("ApplyMixHalf", {"Apply Mode=Difference", "Apply Mix=50"},
             {OtherThan({}), OtherThan({"Apply Mode=Difference"})}),
    // The intensities push a channel toward full or toward nothing.
    Case("FullIntensityFillsTheChannel", Centred({"Green Intensity=100", "Alpha=Composite"}),
         [](int32_t x, int32_t y, int) {
             Colour c = At(x, y);
             c.green = 255;
             return c;
         }),
    Case("NoIntensityEmptiesTheChannel", Centred({"Blue Intensity=-100", "Alpha=Composite"}),
         [](int32_t x, int32_t y, int) {
             Colour c = At(x, y);
             c.blue = 0;
             return c;
         }),
};

ZKT_EFFECT_CASES(Misalignment, kCases);

} // namespace
