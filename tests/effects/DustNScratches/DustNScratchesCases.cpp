// Dust and Scratches through its 8-bit plug-in file: the copy-through of
// "Mix with Original" 100, a threshold past every class distance, threshold
// 0 replacing every counted pixel (transparent pixels never counted or
// replaced, corner windows of four pixels processed), the window's size at
// full and at half resolution, and the mix with the source. Expected frames
// come from windows gathered directly, pixel by pixel.
#include "../../standaloneeffects/DustReference.h"
#include "EffectBench.h"

#include <vector>

namespace {

using namespace effectbench;

constexpr int32_t kWidth = 9, kHeight = 7;

// Uneven colours with transparent pixels here and there and a bright speck.
Colour Speckled(int32_t x, int32_t y) {
    if ((x * 5 + y * 3) % 11 == 4)
        return Colour{0, uint8_t(17 * x), 250, uint8_t(9 * y)};
    if (x == 4 && y == 3)
        return Colour{255, 250, 250, 240};
    return Colour{uint8_t(200 + 5 * y), uint8_t(30 + 19 * ((x * 7 + y) % 9)),
                  uint8_t(60 + 11 * ((x + 2 * y) % 7)), uint8_t(90 + 13 * ((3 * x + y) % 5))};
}

const InputFrame kSpeckled{kWidth, kHeight, Speckled};

Model Source() {
    return [](int32_t x, int32_t y, int) { return Speckled(x, y); };
}

Model Filtered(int rx, int ry, int threshold) {
    return [=](int32_t x, int32_t y, int) {
        return dustreference::Filtered<Colour>(Speckled, kWidth, kHeight, x, y, rx, ry, threshold);
    };
}

EffectCase Case(const char* name, std::vector<std::string> settings, Model model) {
    EffectCase c;
    c.name = name;
    c.effect = "ZKT DustNScratches";
    c.extension = ".ab8";
    c.settings = std::move(settings);
    c.input = kSpeckled;
    c.model = std::move(model);
    return c;
}

// At half resolution "Radius" 2 is a 3 x 3 window, as "Radius" 1 (raised
// to 1) is, and "Radius" 4 is the 5 x 5 one.
EffectCase HalfResolution() {
    EffectCase c = Case("HalfResolutionHalvesTheWindow", {"Threshold=0"}, nullptr);
    c.input = InputFrame{18, 14, [](int32_t x, int32_t y) { return Speckled(x % 9, y % 7); }};
    c.downsampleX = {1, 2};
    c.downsampleY = {1, 2};
    c.references = {{{"Threshold=0", "Radius=1"}, 0, false},
                    {{"Threshold=0", "Radius=4"}, 0, true}};
    return c;
}

// The speck's window is all 5 x 5 pixels around it; the mix halves its way
// back to the source.
EffectCase MixedBack() {
    EffectCase c = Case("MixWithOriginalBlendsTheSourceBack", {"Mix with Original=50"}, nullptr);
    const Colour f = dustreference::Filtered<Colour>(Speckled, kWidth, kHeight, 4, 3, 2, 2, 10);
    const Colour s = Speckled(4, 3);
    auto half = [](int a, int b) { return uint8_t((a * 512 + b * 512) >> 10); };
    c.pixels = {
        {4, 3, Colour{255, half(f.red, s.red), half(f.green, s.green), half(f.blue, s.blue)}}};
    c.tolerance = 1;
    return c;
}

// The user's abort during the pass answers 517 through the frame.
EffectCase Aborted() {
    EffectCase c = Case("AnAbortDuringThePassAnswers517", {"Threshold=0"}, nullptr);
    c.abortAfterProgress = 0;
    c.status = zkthost::kHostInterrupt;
    c.poison = true;
    return c;
}

const EffectCase kCases[] = {
    Case("MixOfOneHundredCopiesTheSource", {"Threshold=0", "Mix with Original=100"}, Source()),
    Case("AThresholdPastEveryClassDistanceChangesNothing", {"Threshold=32.5"}, Source()),
    Case("ThresholdZeroReplacesEveryCountedPixel", {"Threshold=0", "Radius=1"}, Filtered(1, 1, 0)),
    Case("TheDefaultRadiusIsAFiveByFiveWindow", {"Threshold=0"}, Filtered(2, 2, 0)),
    Case("TheDefaultThresholdReplacesTheSpeck", {}, Filtered(2, 2, 10)),
    HalfResolution(),
    MixedBack(),
    Aborted(),
};
ZKT_EFFECT_CASES(DustNScratches, kCases);

} // namespace
