// Temporal Blur through its real plug-in files over frames that differ from
// frame to frame: the kernels as rendered means, the window at the layer's
// ends, separation and field time, the paths that read no frame, a frame
// without pixels, the user's abort and the mixes with the source.
#include "EffectBench.h"

#include "PixelDepth.h"

#include <algorithm>
#include <vector>

namespace {

using namespace effectbench;
using zkthost::Channel16To8;
using zkthost::Channel8To16;

constexpr int32_t kDuration = 100;

// Opaque; red and blue run with the frame, green across the frame.
Colour FrameColour(int32_t x, int32_t y, int32_t frame) {
    return Colour{255, uint8_t(20 + 2 * frame), uint8_t(30 * x + 7 * y), uint8_t(250 - 2 * frame)};
}

InputFrame Moving() {
    InputFrame in;
    in.width = 4;
    in.height = 2;
    in.atFrame = FrameColour;
    in.firstFrame = 0;
    in.lastFrame = kDuration - 1;
    return in;
}

// The frames blended and their weights.
struct Window {
    int32_t first;
    int32_t step;
    std::vector<int> weights;
};

// One channel of the weighted mean of opaque frames: exact at 8 bits; at 16
// bits on 10-bit levels (channel >> 5), the mean's level shifted back.
int Mean(const Window& w, int depth, int (*channel)(Colour)) {
    int64_t sum = 0, total = 0;
    for (size_t k = 0; k < w.weights.size(); ++k) {
        const int c8 = channel(FrameColour(0, 0, w.first + int32_t(k) * w.step));
        sum += int64_t(w.weights[k]) * (depth == 16 ? Channel8To16(uint8_t(c8)) >> 5 : c8);
        total += w.weights[k];
    }
    const int64_t mean = sum / total;
    return depth == 16 ? Channel16To8(uint16_t(mean << 5)) : int(mean);
}

int Red(Colour c) {
    return c.red;
}
int Blue(Colour c) {
    return c.blue;
}

// The blend of the window: red and blue follow the frames, green (the same
// in every frame) survives the blend.
Model Blended(Window w) {
    return [w](int32_t x, int32_t y, int depth) {
        const Colour here = FrameColour(x, y, 0);
        const int green =
            depth == 16 ? Channel16To8(uint16_t(Channel8To16(here.green) & ~31)) : here.green;
        return Colour{255, uint8_t(Mean(w, depth, Red)), uint8_t(green),
                      uint8_t(Mean(w, depth, Blue))};
    };
}

Model Source(int32_t frame) {
    return [frame](int32_t x, int32_t y, int) { return FrameColour(x, y, frame); };
}

std::vector<EffectCase::Checkout> Reads(const Window& w) {
    std::vector<EffectCase::Checkout> reads;
    for (size_t k = 0; k < w.weights.size(); ++k)
        reads.push_back({0, w.first + int32_t(k) * w.step});
    return reads;
}

EffectCase Case(const char* name, std::vector<std::string> settings, int32_t frame) {
    EffectCase c;
    c.name = name;
    c.effect = "ZKT Temporal Blur";
    c.settings = std::move(settings);
    c.frame = frame;
    c.input = Moving();
    c.duration = kDuration;
    // 16 bits keep colours to 10 bits.
    c.deepTolerance = 1;
    return c;
}

EffectCase Blend(const char* name, std::vector<std::string> settings, int32_t frame, Window w) {
    EffectCase c = Case(name, std::move(settings), frame);
    c.model = Blended(w);
    c.checkouts = Reads(w);
    return c;
}

const std::vector<int> kGaussian = {25, 60, 88, 100, 88, 60, 25};

EffectCase FieldTime() {
    // The local step twice the step: separation and reach double, so the
    // window spans frames 44 to 56 in steps of 2, the layer's frames 22 to
    // 28 by its own step.
    EffectCase c = Blend("FieldTimeDoublesTheWindow", {}, 50, {22, 1, kGaussian});
    c.localTimeStep = 200;
    c.input.lastFrame = kDuration / 2 - 1;
    return c;
}

EffectCase MidFrame() {
    // A host time within frame 50 renders frame 50.
    EffectCase c = Blend("AHostTimeWithinAFrameRendersThatFrame", {}, 50, {47, 1, kGaussian});
    c.hostTime = 5073;
    return c;
}

EffectCase Reading(const char* name, std::vector<std::string> settings) {
    EffectCase c = Case(name, std::move(settings), 50);
    c.model = Source(50);
    c.checkouts = std::vector<EffectCase::Checkout>();
    return c;
}

EffectCase Missing() {
    EffectCase c = Case("AFrameWithoutPixelsLeavesTheOutput", {}, 50);
    c.input.missing = {52};
    c.checkouts = {{{0, 47}, {0, 48}, {0, 49}, {0, 50}, {0, 51}, {0, 52}}};
    c.status = 516;
    c.untouched = true;
    return c;
}

EffectCase Refused() {
    EffectCase c = Case("ARefusedCheckoutEndsWithTheHostsAnswer", {}, 50);
    c.refused = {{0, 49}};
    c.checkouts = {{{0, 47}, {0, 48}, {0, 49}}};
    c.status = zkthost::kHostRefused;
    c.untouched = true;
    return c;
}

EffectCase Aborted() {
    EffectCase c = Case("TheUsersAbortEndsTheRender", {}, 50);
    // Each frame added reports once: the third frame's report aborts.
    c.abortAfterProgress = 2;
    c.checkouts = {{{0, 47}, {0, 48}, {0, 49}}};
    c.status = 517;
    c.untouched = true;
    return c;
}

EffectCase ChooserView() {
    EffectCase c = Case("AChooserViewReadsNoFrame", {"Pixel Chooser=View Chosen Pixels"}, 50);
    c.checkouts = std::vector<EffectCase::Checkout>();
    return c;
}

EffectCase PushedAway() {
    // Mix with Original -100: the blend plus its distance from the source.
    EffectCase c =
        Case("MixWithOriginalBelowZeroPushesAwayFromTheSource", {"Mix with Original=-100"}, 50);
    const Model blend = Blended({47, 1, kGaussian});
    c.model = [blend](int32_t x, int32_t y, int depth) {
        const Colour b = blend(x, y, depth), s = FrameColour(x, y, 50);
        auto away = [depth](uint8_t b8, uint8_t s8) {
            if (depth == 8)
                return uint8_t(std::clamp(2 * b8 - s8, 0, 255));
            const int b16 = Channel8To16(b8), s16 = Channel8To16(s8);
            return Channel16To8(uint16_t(std::clamp(2 * b16 - s16, 0, 0x8000)));
        };
        return Colour{255, away(b.red, s.red), away(b.green, s.green), away(b.blue, s.blue)};
    };
    c.tolerance = 1;
    c.deepTolerance = 3;
    return c;
}

EffectCase ScreenWithoutMix() {
    // No mix: the mode falls back to the mix-from mode, Normal, so the
    // blend is written straight.
    EffectCase c = Blend("ApplyMixZeroWritesTheBlendStraight", {"Apply Mode=Screen", "Apply Mix=0"},
                         50, {47, 1, kGaussian});
    return c;
}

EffectCase ScreenAtFullMix() {
    EffectCase c = Case("ScreenAtFullMixDiffersFromTheBlend", {"Apply Mode=Screen"}, 50);
    c.references = {{{}, 50, true}};
    return c;
}

EffectCase MakerHostWithoutItsLayer() {
    // The maker's own host hands the layer through "Input Layer": without
    // one nothing is drawn.
    EffectCase c = Case("MakersHostDrawsNothingWithoutItsLayer", {}, 50);
    c.makerHost = true;
    InputFrame none = Moving();
    none.firstFrame = 1;
    none.lastFrame = 0;
    c.layers = {{"Input Layer", none}};
    c.untouched = true;
    return c;
}

const EffectCase kCases[] = {
    Blend("GaussianTwoFramesFalloff20", {}, 50, {47, 1, kGaussian}),
    Blend("Spread50WeighsTheCentreLeast", {"Spread=50"}, 50, {47, 1, {79, 88, 60, 32, 60, 88, 79}}),
    Blend("FlatShape", {"Blur Shape=2", "Blur Falloff=50"}, 50,
          {47, 1, {50, 100, 100, 100, 100, 100, 50}}),
    Blend("LaterFrames", {"Blur Direction=Later Frames"}, 50, {50, 1, {100, 88, 60, 25}}),
    Blend("EarlierFrames", {"Blur Direction=Earlier Frames"}, 50, {47, 1, {25, 60, 88, 100}}),
    Blend("AtFrameOneOnlyFrameZeroLiesBefore", {}, 1, {0, 1, {88, 100, 88, 60, 25}}),
    Blend("AtTheLastFrameOnlyEarlierFrames", {}, kDuration - 1,
          {kDuration - 4, 1, {25, 60, 88, 100}}),
    Blend("SeparationTwo", {"Frame Separation=2", "Amount (Frames)=4"}, 50, {44, 2, kGaussian}),
    FieldTime(),
    MidFrame(),
    Reading("MixWithOriginal100CopiesTheSource", {"Mix with Original=100"}),
    Reading("NoAmountCopiesTheSource", {"Amount (Frames)=0"}),
    Missing(),
    Refused(),
    Aborted(),
    ChooserView(),
    PushedAway(),
    ScreenWithoutMix(),
    ScreenAtFullMix(),
    MakerHostWithoutItsLayer(),
};

ZKT_EFFECT_CASES(TemporalBlur, kCases);

} // namespace
