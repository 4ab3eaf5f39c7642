// Film Grain through its 8-bit plug-in file. With grain size 0 and
// "Pyramid" the grain is the generator's own draws: per pass the C
// runtime's generator seeded with frame offset + "Random Seed" + 1000, 2000
// or 3000, one draw per pixel in row order, each value
// trunc(draw % trunc(amount) - amount / 2) + 128; a channel moves by twice
// (value - 128), monochromatic grain moves all three by (value - 128). The
// film tint, the frame offset of "Auto Animate" and the pixel chooser's
// view and confinement are checked on the same small frame.
#include "EffectBench.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using namespace effectbench;

constexpr int32_t kWidth = 7, kHeight = 5;

Colour Picture(int32_t x, int32_t y) {
    return Colour{uint8_t(255 - 40 * (x % 3)), uint8_t(12 + 35 * x), uint8_t(250 - 45 * y),
                  uint8_t(120 + 9 * x * y)};
}
const InputFrame kPicture{kWidth, kHeight, Picture};

// The C runtime's generator: state * 1103515245 + 12345, bits 16 to 30.
std::vector<int> Draws(uint32_t seed, int count) {
    std::vector<int> draws;
    for (int i = 0; i < count; ++i) {
        seed = seed * 1103515245u + 12345u;
        draws.push_back(int((seed >> 16) & 0x7FFF));
    }
    return draws;
}

int Shift(int draw, double amount) {
    const int n = std::max(1, int(amount));
    return int(std::trunc(double(draw % n) - amount / 2.0));
}

uint8_t Clamp(int v) {
    return uint8_t(std::min(255, std::max(0, v)));
}

// Exact grain over Picture for amounts per channel at a seed and offset.
Model Grained(const double (&amount)[3], bool monochromatic, int seed, int offset) {
    std::vector<int> shifts[3];
    for (int k = 0; k < 3; ++k) {
        if (amount[k] <= 0)
            continue;
        for (int draw : Draws(uint32_t(offset + seed + 1000 * (k + 1)), kWidth * kHeight))
            shifts[k].push_back(Shift(draw, amount[k]));
    }
    return [=](int32_t x, int32_t y, int) {
        Colour c = Picture(x, y);
        int rgb[3] = {c.red, c.green, c.blue};
        for (int k = 0; k < 3; ++k) {
            if (shifts[k].empty())
                continue;
            const int d = shifts[k][size_t(y * kWidth + x)];
            if (monochromatic)
                for (int& v : rgb)
                    v = Clamp(v + d);
            else
                rgb[k] = Clamp(rgb[k] + 2 * d);
        }
        c.red = uint8_t(rgb[0]);
        c.green = uint8_t(rgb[1]);
        c.blue = uint8_t(rgb[2]);
        return c;
    };
}

EffectCase Case(const char* name, std::vector<std::string> settings, Model model,
                int32_t frame = 0) {
    EffectCase c;
    c.name = name;
    c.effect = "ZKT Film Grain";
    c.extension = ".ab8";
    c.settings = std::move(settings);
    c.input = kPicture;
    c.frame = frame;
    c.model = std::move(model);
    return c;
}

Model Source() {
    return [](int32_t x, int32_t y, int) { return Picture(x, y); };
}

const double kDefaultAmounts[3] = {15, 0, 0};
const double kThreeAmounts[3] = {15, 40, 7.5};

EffectCase Repeats(const char* name, std::vector<std::string> settings, int32_t frame,
                   std::vector<EffectCase::Reference> references) {
    EffectCase c = Case(name, std::move(settings), nullptr, frame);
    c.references = std::move(references);
    return c;
}

// Grey 128 (luma 128) left, black right, no grain: the tint ramp's middle
// and its dark end.
Colour TintInput(int32_t x, int32_t) {
    return x < 3 ? Colour{255, 128, 128, 128} : Colour{255, 0, 0, 0};
}

EffectCase Tinted(const char* name, const char* amount, Model model, int tolerance) {
    EffectCase c = Case(name, {"Red Amount=0", amount}, std::move(model));
    c.input = InputFrame{6, 2, TintInput};
    c.tolerance = tolerance;
    return c;
}

Model FullTint() {
    return [](int32_t x, int32_t, int) {
        return x < 3 ? Colour{255, 191, 128, 45} : Colour{255, 0, 0, 0};
    };
}

// At 128 of 256 the tint lies half over the picture.
Model HalfTint() {
    return [](int32_t x, int32_t, int) {
        auto half = [](int t, int s) { return uint8_t((t * 128 + s * 128) >> 8); };
        return x < 3 ? Colour{255, half(191, 128), half(128, 128), half(45, 128)}
                     : Colour{255, 0, 0, 0};
    };
}

// A hard rectangle from (2, 1) to (5, 4): the corners outside keep the
// source.
EffectCase Confined() {
    EffectCase c = Case("UnchosenPixelsKeepTheSource",
                        {"Pixel Chooser=On", "Shape=Inside Rectangle", "Top-Left=2,1",
                         "Bot-Right=5,4", "Region Blend=0", "Red Amount=80"},
                        nullptr);
    c.pixels = {
        {0, 0, Picture(0, 0)}, {6, 4, Picture(6, 4)}, {0, 4, Picture(0, 4)}, {6, 0, Picture(6, 0)}};
    c.references = {{{"Red Amount=0"}, 0, true}};
    return c;
}

// A luma threshold at 128 over a dark left and a bright right half, viewed:
// the matte and no grain.
EffectCase Viewed() {
    EffectCase c = Case("ViewShowsTheMatteAndNoGrain",
                        {"Pixel Chooser=View Chosen Pixels", "Channel=Luma", "Matte Type=Threshold",
                         "Threshold=128", "Matte Softness=0", "Red Amount=80"},
                        [](int32_t x, int32_t, int) {
                            const uint8_t g = x < 4 ? 0 : 255;
                            return Colour{255, g, g, g};
                        });
    c.input = InputFrame{8, 4, [](int32_t x, int32_t) {
                             const uint8_t g = x < 4 ? 60 : 200;
                             return Colour{255, g, g, g};
                         }};
    return c;
}

// A rectangle over the top rows and a luma threshold over the bright half:
// only pixels both choose take grain.
EffectCase BothChoosers() {
    EffectCase c = Case("TwoChoosersConfineByTheirProduct",
                        {"Pixel Chooser=On", "Shape=Inside Rectangle", "Top-Left=0,0",
                         "Bot-Right=8,2", "Region Blend=0", "Channel=Luma", "Matte Type=Threshold",
                         "Threshold=128", "Matte Softness=0", "Red Amount=80"},
                        nullptr);
    auto halves = [](int32_t x, int32_t) {
        const uint8_t g = x < 4 ? 60 : 200;
        return Colour{255, g, g, g};
    };
    c.input = InputFrame{8, 4, halves};
    // Dark and inside, bright and outside, dark and outside.
    c.pixels = {{1, 0, halves(1, 0)}, {6, 3, halves(6, 3)}, {1, 3, halves(1, 3)}};
    c.references = {{{"Red Amount=0"}, 0, true}};
    return c;
}

// A time step of 0 counts as 1: the frame offset is the host time itself.
EffectCase NoTimeStep() {
    EffectCase c = Case("AZeroTimeStepCountsAsOne", {}, Grained(kDefaultAmounts, true, 50, 7), 0);
    c.timeScale = 30;
    c.timeStep = 0;
    c.localTimeStep = 1;
    c.hostTime = 7;
    return c;
}

// The user's abort seen before the render leaves the output as the shell
// gave it, cleared to transparent black, and answers 517.
EffectCase AbortedFirst() {
    EffectCase c = Case("AnAbortBeforeTheRenderLeavesTheOutput", {}, [](int32_t, int32_t, int) {
        return Colour{0, 0, 0, 0};
    });
    c.abortAfterProgress = 0;
    c.status = zkthost::kHostInterrupt;
    c.poison = true;
    return c;
}

// An abort seen after the copy, between the two blurs of "Pyramid
// Smoother": the pass adds no grain, so the frame is the source, and the
// render answers 517.
EffectCase CutBetweenBlurs() {
    EffectCase c = Case(
        "ABlurCutShortLeavesItsChannel",
        {"Blur Quality=Pyramid Smoother", "Monochromatic=0", "Red Amount=50", "Red Grain Size=2"},
        Source());
    c.abortAfterProgress = 1;
    c.status = zkthost::kHostInterrupt;
    return c;
}

const EffectCase kCases[] = {
    Case("AllAmountsZeroLeaveTheFrame", {"Red Amount=0"}, Source()),
    Case("AmountsBelowTwoMoveNothing",
         {"Monochromatic=0", "Red Amount=1.9", "Green Amount=1", "Blue Amount=1.5"}, Source()),
    Case("DefaultGrainIsTheGeneratorsDraws", {}, Grained(kDefaultAmounts, true, 50, 0)),
    Case("EachChannelTakesItsOwnPass",
         {"Monochromatic=0", "Red Amount=15", "Green Amount=40", "Blue Amount=7.5",
          "Random Seed=321"},
         Grained(kThreeAmounts, false, 321, 0)),
    Case("MonochromaticAddsEveryPassToAllThree",
         {"Red Amount=15", "Green Amount=40", "Blue Amount=7.5"},
         Grained(kThreeAmounts, true, 50, 0)),
    Case("AutoAnimateOffsetsBytheFrame", {}, Grained(kDefaultAmounts, true, 50, 3), 3),
    Repeats("WithoutAutoAnimateEveryFrameIsAlike", {"Auto Animate=0"}, 3,
            {{{"Auto Animate=0"}, 0, false}, {{}, 0, false}, {{}, 3, true}}),
    Repeats("AFractionalSeedSeedsAsItsWholePart", {"Random Seed=50.7"}, 0, {{{}, 0, false}}),
    Repeats("TintAmountZeroIsTheGrainedFrame", {"Tint Amount=0"}, 2,
            {{{"Film Tint On=0", "Tint Amount=100"}, 2, false}}),
    Tinted("FullTintMapsMidGreyToTheTintColour", "Tint Amount=100", FullTint(), 0),
    Tinted("HalfTintCompositesAtHalfStrength", "Tint Amount=50", HalfTint(), 1),
    Confined(),
    Viewed(),
    NoTimeStep(),
    AbortedFirst(),
    CutBetweenBlurs(),
    BothChoosers(),
};
ZKT_EFFECT_CASES(FilmGrain, kCases);

} // namespace
