// DeNoise end to end over short sequences: the copy-through, the truncated
// mean on a flat frame, a bright pixel kept, averaged or mixed back by the
// tolerance, a transparent centre, the clip's first frame (no previous
// frame: opaque black) and its last (no next frame: two frames' samples),
// and under the maker's host the layer its "Source Layer" names. The 8-bit
// values are worked out by hand from the mean's arithmetic.
#include "EffectBench.h"

#include <vector>

namespace {

using namespace effectbench;

const char* const kDeNoise = "ZKT DeNoise";
constexpr int32_t kSize = 5;

Colour Grey(uint8_t v, uint8_t a = 255) {
    return Colour{a, v, v, v};
}

Colour Pattern(int32_t x, int32_t y) {
    return Colour{255, uint8_t(20 + 40 * x), uint8_t(200 - 30 * y), uint8_t(90 + 7 * x * y)};
}

// Grey 128 at every frame, but for one pixel of frame 1 at (2, 2).
InputFrame Outlier(uint8_t centre, uint8_t alpha = 255) {
    return InputFrame{kSize, kSize, nullptr, [centre, alpha](int32_t x, int32_t y, int32_t f) {
                          return f == 1 && x == 2 && y == 2 ? Grey(centre, alpha) : Grey(128);
                      }};
}

EffectCase Outlying(const char* name, std::vector<std::string> settings, uint8_t out) {
    EffectCase c{name, kDeNoise, std::move(settings), 1, Outlier(157)};
    c.pixels = {{2, 2, Grey(out)}};
    return c;
}

EffectCase CopyThrough() {
    EffectCase c{"MixAboveTheThresholdCopiesTheSource",
                 kDeNoise,
                 {"Mix with Original=100"},
                 1,
                 InputFrame{kSize, kSize, Pattern}};
    c.model = [](int32_t x, int32_t y, int) { return Pattern(x, y); };
    return c;
}

// 27, 18 and 12 samples of 128 all come out 127 (the reciprocal's loss).
EffectCase FlatGrey() {
    EffectCase c{
        "AFlatFrameLosesOneStep", kDeNoise, {"Value Range=0"}, 3, Solid(kSize, 4, Grey(128))};
    c.model = [](int32_t, int32_t, int) { return Grey(127); };
    // Frames 2, 3 and 4, in that order.
    c.checkCalls = [](const std::vector<zkthost::CallRecord>& calls) {
        std::vector<int32_t> times;
        for (const zkthost::CallRecord& call : calls)
            if (call.kind == zkthost::CallRecord::Checkout && call.index == 0)
                times.push_back(call.time);
        ASSERT_EQ(3u, times.size());
        const int32_t step = times[2] - times[1];
        EXPECT_LT(0, step);
        EXPECT_EQ(step, times[1] - times[0]);
        EXPECT_EQ(2 * step, times[0]);
    };
    return c;
}

EffectCase TransparentCentre() {
    EffectCase c{"ATransparentCentreStaysTransparentBlack",
                 kDeNoise,
                 {"Value Range=100"},
                 1,
                 Outlier(250, 0)};
    c.pixels = {{2, 2, Colour{0, 0, 0, 0}}, {0, 0, Grey(127)}};
    return c;
}

// The clip starts at frame 0: no previous frame there.
EffectCase FirstFrame() {
    InputFrame in{kSize, kSize, Pattern};
    in.firstFrame = 0;
    EffectCase c{"TheClipsFirstFrameIsOpaqueBlack", kDeNoise, {}, 0, in};
    c.model = [](int32_t, int32_t, int) { return Grey(0); };
    return c;
}

// Frames 0 and 1 grey 100, frame 2 white but past the clip's end: the last
// frame averages its own and the previous frame's samples only, 18, 12 and
// 8 of them (8 x 100 keeps the corners exact).
EffectCase LastFrame() {
    InputFrame in{kSize, kSize, nullptr,
                  [](int32_t, int32_t, int32_t f) { return f >= 2 ? Grey(255) : Grey(100); }};
    in.lastFrame = 1;
    EffectCase c{"TheClipsLastFrameAveragesTwoFrames", kDeNoise, {"Value Range=100"}, 1, in};
    c.duration = 2;
    c.model = [](int32_t x, int32_t y, int) {
        const bool corner = (x == 0 || x == kSize - 1) && (y == 0 || y == kSize - 1);
        return Grey(corner ? 100 : 99);
    };
    return c;
}

EffectCase MakersHostLayer(bool makers) {
    EffectCase c{makers ? "TheMakersHostFiltersTheSourceLayer" : "ElsewhereTheInputIsFiltered",
                 kDeNoise,
                 {},
                 1,
                 Solid(kSize, kSize, Grey(60))};
    c.makerHost = makers;
    if (makers)
        c.layers = {{"Input Layer", Solid(kSize, kSize, Grey(200))}};
    c.model = [makers](int32_t, int32_t, int) { return Grey(makers ? 199 : 59); };
    return c;
}

const EffectCase kCases[] = {
    CopyThrough(),
    FlatGrey(),
    // 29 apart: beyond "Value Range" 10's 25, within 12's 30.
    Outlying("ABrightPixelBeyondTheToleranceStays", {}, 157),
    Outlying("ABrightPixelWithinTheToleranceIsAveraged", {"Value Range=12"}, 129),
    Outlying("MixWithOriginalPullsTheMeanBack", {"Value Range=12", "Mix with Original=50"}, 143),
    TransparentCentre(),
    FirstFrame(),
    LastFrame(),
    MakersHostLayer(true),
    MakersHostLayer(false),
};
ZKT_EFFECT_CASES(DeNoise, kCases);

} // namespace
