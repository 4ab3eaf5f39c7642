// Z-Blur end to end: an opaque picture blurred by the depth a grey Z layer
// holds (its luminance is its grey). The blurred pixels are computed here
// from the window sums over the picture with its edges repeating (the box
// truncates the mean, the tent rounds it) and the mean of the blends between
// whole radii; the views and the chooser's apply choice from their values.
#include "EffectBench.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace effectbench;

const char* const kZBlur = "ZKT ZBlur";
constexpr int32_t kW = 12, kH = 8;
// "Z Layer" among the host's parameters.
constexpr int32_t kZLayerParam = 4;

Colour Picture(int32_t x, int32_t y) {
    return Colour{255, uint8_t(20 * x + 10), uint8_t(30 * y + 5), uint8_t((x * 37 + y * 53) % 256)};
}
const InputFrame kPicture{kW, kH, Picture};

Colour Grey(int v) {
    return Colour{255, uint8_t(v), uint8_t(v), uint8_t(v)};
}
const Colour kBlack{255, 0, 0, 0};
const Colour kZoneBlue{255, 0, 0, 63};

InputFrame ZFrame(std::function<int(int32_t x, int32_t y)> z, int32_t w = kW, int32_t h = kH) {
    return InputFrame{w, h, [z](int32_t x, int32_t y) { return Grey(z(x, y)); }};
}
// Far, in focus and near at the defaults: thirds across.
int Thirds(int32_t x, int32_t) {
    return x < 4 ? 0 : x < 8 ? 128 : 255;
}
// Depths around the edges of the default zone, one a column.
constexpr int kEdgeDepths[kW] = {0, 75, 76, 77, 128, 178, 179, 180, 200, 230, 254, 255};
int EdgeDepth(int32_t x, int32_t) {
    return kEdgeDepths[x];
}

// Full blur everywhere: depth 0 inverted is 65536 away from a focal point
// of 0, so every radius is "Max Blur" exactly.
const std::vector<std::string> kFullBlur = {"Invert Z Channel=On", "Focal Point=0",
                                            "Depth of Field=0"};
std::vector<std::string> FullBlur(std::vector<std::string> more) {
    more.insert(more.begin(), kFullBlur.begin(), kFullBlur.end());
    return more;
}

using PixelAt = std::function<Colour(int32_t x, int32_t y)>;

// The window of whole radii rx, ry around (x, y) over an opaque picture,
// its edges repeating: each row and column weighed by how often the window
// meets it.
std::vector<int64_t> Reach(int32_t size, int32_t at, int r, bool tent) {
    std::vector<int64_t> k(size_t(size), 0);
    for (int d = -r; d <= r; ++d)
        k[size_t(std::clamp(at + d, 0, size - 1))] += tent ? r + 1 - std::abs(d) : 1;
    return k;
}
Colour Window(const PixelAt& at, int32_t w, int32_t h, int32_t x, int32_t y, int rx, int ry,
              bool tent) {
    const std::vector<int64_t> kx = Reach(w, x, rx, tent), ky = Reach(h, y, ry, tent);
    int64_t r = 0, g = 0, b = 0, total = 0;
    for (int32_t j = 0; j < h; ++j)
        for (int32_t i = 0; i < w; ++i) {
            const int64_t k = kx[size_t(i)] * ky[size_t(j)];
            const Colour p = at(i, j);
            r += k * p.red;
            g += k * p.green;
            b += k * p.blue;
            total += k;
        }
    auto mean = [&](int64_t s) {
        return uint8_t(tent ? (2 * s + total) / (2 * total) : s / total);
    };
    return Colour{255, mean(r), mean(g), mean(b)};
}

int64_t FloorShift16(int64_t v) {
    return v >= 0 ? v >> 16 : -((-v + 0xFFFF) >> 16);
}

// Radii in 16.16: the mean of the blend toward the next whole radius across
// and the blend toward it down.
Colour Blurred(const PixelAt& at, int32_t w, int32_t h, int32_t x, int32_t y, int64_t rx,
               int64_t ry, bool tent) {
    const int ix = int(rx >> 16), iy = int(ry >> 16);
    const int64_t fx = rx & 0xFFFF, fy = ry & 0xFFFF;
    const Colour p00 = Window(at, w, h, x, y, ix, iy, tent);
    const Colour p10 = Window(at, w, h, x, y, ix + 1, iy, tent);
    const Colour p01 = Window(at, w, h, x, y, ix, iy + 1, tent);
    auto mean = [&](uint8_t v00, uint8_t v10, uint8_t v01) {
        return uint8_t(
            (2 * v00 + FloorShift16((v10 - v00) * fx) + FloorShift16((v01 - v00) * fy)) >> 1);
    };
    return Colour{255, mean(p00.red, p10.red, p01.red), mean(p00.green, p10.green, p01.green),
                  mean(p00.blue, p10.blue, p01.blue)};
}

// Every pixel at the whole radii rx, ry.
Model Uniform(int rx, int ry, bool tent, const PixelAt& at = Picture, int32_t w = kW,
              int32_t h = kH) {
    return [=](int32_t x, int32_t y, int) { return Window(at, w, h, x, y, rx, ry, tent); };
}

// The defaults over the thirds: "Max Blur" 20 times the amounts 19661 (z 0)
// and 19660 (z 255); z 128 is in focus.
Model DefaultThirds(bool tent) {
    return [tent](int32_t x, int32_t y, int) {
        if (x >= 4 && x < 8)
            return Picture(x, y);
        const int64_t r = x < 4 ? 19661 * 20 : 19660 * 20;
        return Blurred(Picture, kW, kH, x, y, r, r, tent);
    };
}

Colour Source(int32_t x, int32_t y, int) {
    return Picture(x, y);
}

EffectCase Case(const char* name, std::vector<std::string> settings, Model model,
                InputFrame z = ZFrame(Thirds), int tolerance = 0) {
    EffectCase c{name, kZBlur, std::move(settings), 0, kPicture};
    c.extension = ".ab8";
    c.layers.emplace_back("Z Layer", std::move(z));
    c.model = std::move(model);
    c.tolerance = tolerance;
    return c;
}

// The chosen pixels of a case, by their colours.
EffectCase Pixels(const char* name, std::vector<std::string> settings, InputFrame z,
                  std::vector<ChosenPixel> pixels) {
    EffectCase c = Case(name, std::move(settings), nullptr, std::move(z));
    c.pixels = std::move(pixels);
    return c;
}

EffectCase NoLayer() {
    EffectCase c = Case("NoZLayerGivesTheSource", {}, Source);
    c.layers.clear();
    return c;
}

EffectCase LayerWithoutPixels() {
    EffectCase c = Case("AZLayerWithoutPixelsGivesTheSource", {}, Source);
    c.withoutPixels = {{kZLayerParam, 0}};
    return c;
}

EffectCase RefusedLayer() {
    EffectCase c = Case("ARefusedZLayerGivesTheSourceAndTheHostsCode", {}, Source);
    c.refused = {{kZLayerParam, 0}};
    c.status = zkthost::kHostRefused;
    return c;
}

// Copies that never look at the Z layer.
EffectCase Untouched(const char* name, std::vector<std::string> settings) {
    EffectCase c = Case(name, std::move(settings), Source);
    c.checkouts = std::vector<EffectCase::Checkout>{};
    return c;
}

EffectCase MakersHost() {
    EffectCase c = Case("TheMakersHostAlsoStartsWithNoLayer", {}, Source);
    c.layers.clear();
    c.makerHost = true;
    return c;
}

// Half resolution: the host's half-size frames hold every second pixel of
// the 24 x 16 ones, and "Max Blur" 8 reaches 4 pixels.
EffectCase Downsampled() {
    const InputFrame big{2 * kW, 2 * kH,
                         [](int32_t x, int32_t y) { return Picture(x / 2, y / 2); }};
    EffectCase c =
        Case("HalfResolutionHalvesTheRadii", FullBlur({"Max Blur=8"}), Uniform(4, 4, false),
             ZFrame([](int32_t, int32_t) { return 0; }, 2 * kW, 2 * kH));
    c.input = big;
    c.downsampleX = {1, 2};
    c.downsampleY = {1, 2};
    return c;
}

EffectCase PixelAspect() {
    EffectCase c = Case("HalfWidePixelsHalveTheRadiusAcross", FullBlur({"Max Blur=8"}),
                        Uniform(4, 8, false), ZFrame([](int32_t, int32_t) { return 0; }));
    c.pixelAspect = {1, 2};
    return c;
}

// Windows 801 pixels wide over 6 x 4 pixels: every corner and edge pixel
// reaches the whole way past the tables' own margins.
EffectCase LargestRadius(const char* name, bool tent) {
    constexpr int32_t w = 6, h = 4;
    std::vector<std::string> s = FullBlur({"Max Blur=400"});
    if (tent)
        s.push_back("Blur Type=Smoother");
    EffectCase c = Case(name, s, Uniform(400, 400, tent, Picture, w, h),
                        ZFrame([](int32_t, int32_t) { return 0; }, w, h));
    c.input = InputFrame{w, h, Picture};
    return c;
}

// Pixels 100 times as wide: 40,000 columns of margin on each side, tables
// of about 2 GB, refused before anything is allocated.
EffectCase BeyondTheTableLimit() {
    EffectCase c = Case("TablesBeyondTheLimitEndWithTheMemoryError", {"Max Blur=400"}, nullptr,
                        ZFrame([](int32_t, int32_t) { return 0; }, 4, 4));
    c.input = InputFrame{4, 4, Picture};
    c.pixelAspect = {100, 1};
    c.status = -108;
    // At 16 bits the error's alert takes the place of the 8-bit warning.
    c.depths = {8};
    return c;
}

EffectCase Aborted(const char* name, std::vector<std::string> settings, int32_t after) {
    EffectCase c = Case(name, std::move(settings), nullptr);
    c.abortAfterProgress = after;
    c.status = zkthost::kHostInterrupt;
    c.poison = true;
    return c;
}

// The chooser's rectangle over the left half, the top half out of focus:
// after the effect the black stays inside the rectangle, before it the
// core's black covers the whole top.
EffectCase ChooserApply(const char* name, const char* apply, Colour topRight) {
    return Pixels(
        name,
        {"View=In-Focus Zone", "Pixel Chooser=On", "Shape=Inside Rectangle", "Point 1=0,0",
         "Point 2=6,8", "Region Blend=0", std::string("Apply Pixel Chooser=") + apply},
        ZFrame([](int32_t, int32_t y) { return y < 4 ? 0 : 128; }),
        {{1, 1, kBlack}, {10, 1, topRight}, {1, 6, Picture(1, 6)}, {10, 6, Picture(10, 6)}});
}

const EffectCase kCases[] = {
    NoLayer(),
    LayerWithoutPixels(),
    RefusedLayer(),
    MakersHost(),
    Untouched("MixFullGivesTheSourceUntouched", {"Mix with Original=100"}),
    Untouched("MaxBlurBelowFiveHundredthsGivesTheSourceInEveryView",
              {"Max Blur=0.04", "View=Z Map"}),
    Case("DefaultsKeepTheZoneAndBlurBothEnds", {}, DefaultThirds(false)),
    Case("SmootherWeighsTheWindowsByATent", {"Blur Type=Smoother"}, DefaultThirds(true)),
    WithReference(Case("WithoutAChooserTheApplyChoiceChangesNothing",
                       {"Apply Pixel Chooser=Pre-Effect"}, DefaultThirds(false)),
                  {}, false),
    // In-focus pixels are copied whatever their alpha.
    [] {
        EffectCase c = Pixels("InFocusPixelsKeepTheirAlpha", {}, ZFrame(Thirds),
                              {{4, 0, Colour{0, 90, 5, 148}},
                               {5, 3, Colour{90, 110, 95, 88}},
                               {7, 7, Colour{1, 150, 215, 118}}});
        c.input = InputFrame{kW, kH, [](int32_t x, int32_t y) {
                                 Colour p = Picture(x, y);
                                 p.alpha = x == 4 ? 0 : x == 5 ? 90 : x == 7 ? 1 : 255;
                                 return p;
                             }};
        return c;
    }(),
    // Amounts 19661 and 19660 at both ends, 386 (z 75 and 180) just above
    // the dark blue's 258, 129 and 128 (z 76 and 179) below it.
    Pixels("ZMapShowsTheAmountsAroundTheZone", {"View=Z Map"}, ZFrame(EdgeDepth),
           {{0, 0, Grey(76)},
            {1, 1, Grey(1)},
            {2, 2, kZoneBlue},
            {3, 3, kZoneBlue},
            {4, 4, kZoneBlue},
            {5, 5, kZoneBlue},
            {6, 6, kZoneBlue},
            {7, 7, Grey(1)},
            {11, 0, Grey(76)}}),
    Case(
        "InFocusZoneIsOpaqueBlackOutsideZ77To178", {"View=In-Focus Zone"},
        [](int32_t x, int32_t y, int) {
            const int z = kEdgeDepths[x];
            return z >= 77 && z <= 178 ? Picture(x, y) : kBlack;
        },
        ZFrame(EdgeDepth)),
    // Focal point 0: z 0 is in focus and z 255 all but fully blurred;
    // inverted, z 0 lies a full scale away, z 255 one step and z 254 the
    // 258 steps that the first grey needs.
    Pixels("TheDepthsAsTheyAre", {"View=Z Map", "Focal Point=0", "Depth of Field=0"},
           ZFrame(EdgeDepth), {{0, 0, kZoneBlue}, {11, 0, Grey(254)}}),
    Pixels("InvertedDepths",
           {"View=Z Map", "Focal Point=0", "Depth of Field=0", "Invert Z Channel=On"},
           ZFrame(EdgeDepth), {{0, 0, Grey(255)}, {11, 0, kZoneBlue}, {10, 0, Grey(1)}}),
    // z 0 half a scale from the focal point: the amount 32768 (grey 127)
    // becomes 16384 (grey 63) at gamma 2 and stays at 1.001.
    Pixels("GammaTwoHalvesAHalfAmount", {"View=Z Map", "Depth of Field=0", "Z Channel Gamma=2"},
           ZFrame(EdgeDepth), {{0, 0, Grey(63)}}),
    Pixels("GammaWithinAThousandthStaysLinear",
           {"View=Z Map", "Depth of Field=0", "Z Channel Gamma=1.001"}, ZFrame(EdgeDepth),
           {{0, 0, Grey(127)}}),
    // Grey 76 mixed half with the picture.
    Case("MixHalfAveragesTheViewWithTheSource", {"View=Z Map", "Mix with Original=50"},
         [](int32_t x, int32_t y, int) {
             const Colour p = Picture(x, y);
             const int v = x < 4 || x >= 8 ? 76 : 0, b = x < 4 || x >= 8 ? 76 : 63;
             return Colour{255, uint8_t((v + p.red) >> 1), uint8_t((v + p.green) >> 1),
                           uint8_t((b + p.blue) >> 1)};
         }),
    Case("AspectMinusOneDividesTheRadiusAcrossBy8",
         FullBlur({"Max Blur=8", "Blur Aspect Ratio=-1"}), Uniform(1, 8, false),
         ZFrame([](int32_t, int32_t) { return 0; })),
    Case("AspectOneDividesTheRadiusDownBy8", FullBlur({"Max Blur=8", "Blur Aspect Ratio=1"}),
         Uniform(8, 1, false), ZFrame([](int32_t, int32_t) { return 0; })),
    Case("AspectZeroKeepsBothRadii", FullBlur({"Max Blur=8"}), Uniform(8, 8, false),
         ZFrame([](int32_t, int32_t) { return 0; })),
    WithReference(Case("TheViewsDoNotFollowTheAspect", {"View=Z Map", "Blur Aspect Ratio=1"},
                       nullptr, ZFrame(EdgeDepth)),
                  {"View=Z Map"}, false),
    Downsampled(),
    PixelAspect(),
    LargestRadius("MaxBlur400BoxAtEveryCornerAndEdge", false),
    LargestRadius("MaxBlur400TentAtEveryCornerAndEdge", true),
    BeyondTheTableLimit(),
    // Smoothing moves the depths at the thirds' edges. The host's sliders
    // hold 16.16 values, so 0.1 itself arrives as 0.100006 and smooths.
    WithReference(Case("SmoothingUpToATenthDoesNotSmooth",
                       {"View=Z Map", "Smooth Z Channel=0.0999"}, nullptr),
                  {"View=Z Map"}, false),
    WithReference(
        Case("SmoothingJustAboveATenthSmooths", {"View=Z Map", "Smooth Z Channel=0.11"}, nullptr),
        {"View=Z Map"}, true),
    WithReference(Case("SmoothingSpreadsTheBlur", {"Smooth Z Channel=3"}, nullptr), {}, true),
    ChooserApply("PostEffectKeepsTheBlackInsideTheChooser", "Post-Effect", Picture(10, 1)),
    ChooserApply("PreEffectIsNotMixedBackByTheChooser", "Pre-Effect", kBlack),
    Aborted("AnAbortWhileSmoothingLeavesNothingBehind", {"Smooth Z Channel=3"}, 0),
    Aborted("AnAbortInTheTablesLeavesNothingBehind", {"Max Blur=100"}, 1),
    // 104 reports for the tent's tables, every tenth reaching the host.
    Aborted("AnAbortInTheRowsLeavesNothingBehind", {"Blur Type=Smoother"}, 10),
};
ZKT_EFFECT_CASES(ZBlur, kCases);

} // namespace
