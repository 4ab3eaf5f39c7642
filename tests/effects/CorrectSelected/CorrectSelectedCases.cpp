// Correct Selected Color through its real plug-in files: the views, the
// selection by colour difference (reversed, it takes every pixel), the
// threshold table as a visible correction, the weights of RGB matching and
// the final mix.
#include "EffectBench.h"

#include <algorithm>

namespace {

using namespace effectbench;

const char* const kEffect = "ZKT Correct Sel";
const InputFrame kRamp = Ramp(11, 7);
// Every pixel chosen, and a correction that shows where it applied.
const std::vector<std::string> kAll = {"Reverse Color Range=1", "Color Range=0", "Blend=0"};

// Contrast 100: below mid-grey the output black, from it up the white.
Model Threshold(int black, int white, const InputFrame& input = kRamp) {
    return [=](int32_t x, int32_t y, int) {
        const Colour in = input.pixel(x, y);
        auto one = [&](uint8_t v) { return uint8_t(v < 128 ? black : white); };
        return Colour{in.alpha, one(in.red), one(in.green), one(in.blue)};
    };
}

Model Unchanged(const InputFrame& input) {
    return [=](int32_t x, int32_t y, int) { return input.pixel(x, y); };
}

std::vector<std::string> With(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

EffectCase Case(const char* name, std::vector<std::string> settings, Model model, int tolerance,
                const InputFrame& input = kRamp) {
    EffectCase c;
    c.name = name;
    c.effect = kEffect;
    c.settings = std::move(settings);
    c.input = input;
    c.model = std::move(model);
    c.tolerance = tolerance;
    return c;
}

// Around the reference grey 100: differences of 60 in red, in green and in
// blue, and the reference itself. RGB matching counts blue a third, so with
// a core of 3 x 15 = 45 only the blue pixel and the reference are chosen.
const InputFrame kNearGrey{4, 1, [](int32_t x, int32_t) {
                               const Colour c[] = {{255, 160, 100, 100},
                                                   {255, 100, 160, 100},
                                                   {255, 100, 100, 160},
                                                   {255, 100, 100, 100}};
                               return c[x];
                           }};

const EffectCase kCases[] = {
    Case("ViewSourceIsTheInput", With(kAll, {"View=Source", "Contrast=100"}), Unchanged(kRamp), 0),
    Case("DefaultsLeaveTheLayer", {}, Unchanged(kRamp), 0),
    Case("ReversedEmptyRangeChoosesEveryPixel",
         With(kAll, {"Contrast=100", "Brightness=50", "Output Black=20", "Output White=230"}),
         Threshold(20, 230), 1),
    // Mix 100 is 256 of the source: the region choosers give it back.
    Case("MixWithOriginalFullIsTheSource", With(kAll, {"Contrast=100", "Mix with Original=100"}),
         Unchanged(kRamp), 1),
    // The matte, white where chosen; the mix plays no part in this view.
    Case(
        "ViewMatteShowsTheSelection", With(kAll, {"View=Matte", "Mix with Original=100"}),
        [](int32_t, int32_t, int) {
            return Colour{255, 255, 255, 255};
        },
        0),
    Case("NothingNearTheColourKeepsTheLayer",
         {"Color=255,255,255", "Color Range=0", "Blend=0", "Contrast=100"}, Unchanged(kRamp), 0,
         kRamp),
    Case(
        "RGBMatchingCountsBlueAThird",
        {"Color Matching=RGB", "Color=100,100,100", "Color Range=15", "Blend=0", "Contrast=100"},
        [](int32_t x, int32_t, int) {
            const Colour out[] = {
                {255, 160, 100, 100}, {255, 100, 160, 100}, {255, 0, 0, 255}, {255, 0, 0, 0}};
            return out[x];
        },
        1, kNearGrey),
    // Hue and saturation first; the neutral table after them is skipped.
    Case(
        "HueTurnsTheChosenColours", With(kAll, {"Hue=60", "Hue Fine Control=60"}),
        [](int32_t x, int32_t, int) {
            const Colour in = kNearGrey.pixel(x, 0);
            return Colour{in.alpha, in.blue, in.red, in.green};
        },
        2, kNearGrey),
};

ZKT_EFFECT_CASES(CorrectSelected, kCases);

} // namespace
