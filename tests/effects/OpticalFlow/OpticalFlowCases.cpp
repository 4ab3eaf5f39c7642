// Optical Flow through its real plug-in files over a textured square that
// moves one pixel per frame on a background whose red runs with the frame:
// the time mapping by the layer's check-outs, the three blendings, the
// motion cache across renders of one instance, the user's abort, the
// vector display, and the paths that leave the output the input.
#include "EffectBench.h"

#include <cmath>
#include <functional>
#include <vector>

namespace {

using namespace effectbench;

// Large enough for two pyramid levels, so that "Best" estimates on level 1.
constexpr int32_t kWidth = 40;
constexpr int32_t kHeight = 32;

// Opaque; the square's left edge is at 2 + frame.
Colour FrameColour(int32_t x, int32_t y, int32_t frame) {
    const int32_t left = 8 + frame, top = 10;
    if (x >= left && x < left + 12 && y >= top && y < top + 12) {
        const int32_t u = x - left, v = y - top;
        return Colour{255, uint8_t(220 - 12 * u), uint8_t(60 + 15 * v), uint8_t(40 + 10 * (u ^ v))};
    }
    return Colour{255, uint8_t(40 + 8 * frame), 60, 80};
}

InputFrame Moving(int32_t width = kWidth, int32_t height = kHeight) {
    InputFrame in;
    in.width = width;
    in.height = height;
    in.atFrame = FrameColour;
    in.firstFrame = 0;
    in.lastFrame = 40;
    return in;
}

Model Source(int32_t frame) {
    return [frame](int32_t x, int32_t y, int) { return FrameColour(x, y, frame); };
}

// Two opaque frames mixed at t: each channel by its share.
Model Blend(int32_t a, int32_t b, double t) {
    return [a, b, t](int32_t x, int32_t y, int) {
        const Colour p = FrameColour(x, y, a), q = FrameColour(x, y, b);
        auto mix = [t](uint8_t u, uint8_t v) { return uint8_t(std::lround(u * (1 - t) + v * t)); };
        return Colour{255, mix(p.red, q.red), mix(p.green, q.green), mix(p.blue, q.blue)};
    };
}

// The source at the host's rate and the finest estimate unless a case says
// otherwise.
std::vector<std::string> With(std::vector<std::string> settings) {
    std::vector<std::string> all = {"Input Frame Rate=30", "Optical Flow Quality=Best"};
    all.insert(all.end(), settings.begin(), settings.end());
    return all;
}

EffectCase Case(const char* name, std::vector<std::string> settings, int32_t frame) {
    EffectCase c;
    c.name = name;
    c.effect = "ZKT OpticalFlow";
    c.settings = With(std::move(settings));
    c.frame = frame;
    c.input = Moving();
    c.duration = 40;
    c.tolerance = 1;
    return c;
}

std::vector<EffectCase::Checkout> Pair(int32_t a, int32_t b) {
    return {{0, a}, {0, b}};
}

// The estimate reports once per row and pass: none means no estimate.
std::function<void(const std::vector<size_t>&)> Estimates(std::vector<bool> perRender) {
    return [perRender](const std::vector<size_t>& progress) {
        ASSERT_EQ(perRender.size(), progress.size());
        for (size_t i = 0; i < progress.size(); ++i)
            EXPECT_EQ(bool(perRender[i]), progress[i] > 0)
                << "render " << i << " made " << progress[i] << " progress reports";
    };
}

EffectCase OnTheFrame(const char* name, std::vector<std::string> settings, int32_t frame,
                      int32_t source, std::vector<EffectCase::Checkout> reads) {
    EffectCase c = Case(name, std::move(settings), frame);
    c.model = Source(source);
    c.checkouts = std::move(reads);
    c.checkProgress = Estimates({false});
    return c;
}

EffectCase Blended(const char* name, std::vector<std::string> settings, int32_t frame, int32_t a,
                   int32_t b, double t) {
    EffectCase c = Case(name, std::move(settings), frame);
    c.model = Blend(a, b, t);
    c.checkouts = Pair(a, b);
    c.checkProgress = Estimates({false});
    return c;
}

// Warped at the half-way time: the background far from the square holds
// still, so the corners are the two frames' mean; the estimate ran.
EffectCase Warped(const char* name, std::vector<std::string> settings, double t) {
    EffectCase c = Case(name, std::move(settings), 5);
    const Model corners = Blend(2, 3, t);
    for (auto [x, y] : {std::pair<int32_t, int32_t>{0, 0}, {kWidth - 1, 0}, {0, kHeight - 1}})
        c.pixels.push_back({x, y, corners(x, y, 8)});
    c.checkouts = Pair(2, 3);
    c.checkProgress = Estimates({true});
    // Warped pixels: the 8-bit sampler takes the nearest pixel below one half.
    c.sampledAgree = true;
    return c;
}

// Renders of one instance: the lead-in frames, then frame 2, all between
// source frames 0 and 1 ("Velocity" 25).
EffectCase Cached(const char* name, std::vector<int32_t> leadIn, std::vector<std::string> changes,
                  bool estimates) {
    EffectCase c = Case(name, {"Velocity=25"}, 2);
    c.leadIn = std::move(leadIn);
    c.changesBeforeFrame = changes;
    std::vector<bool> expected(c.leadIn.size(), true);
    expected.push_back(estimates);
    c.checkProgress = Estimates(expected);
    // The frame equals that of a fresh instance with the same settings.
    std::vector<std::string> fresh = {"Velocity=25"};
    fresh.insert(fresh.end(), changes.begin(), changes.end());
    c.references = {{With(fresh), 2, false}};
    c.sampledAgree = true;
    return c;
}

EffectCase Flattened() {
    EffectCase c = Cached("AFlattenedInstanceEstimatesAgain", {1}, {}, true);
    c.flattenBeforeFrame = true;
    return c;
}

EffectCase QualityKeepsTheCache() {
    EffectCase c = Cached("TheRenderQualityKeepsTheCache", {1}, {}, false);
    c.qualityBeforeFrame = PF_Quality_LO;
    c.references.clear();
    c.checkouts = Pair(0, 1);
    return c;
}

EffectCase Aborted() {
    EffectCase c = Case("AnAbortedEstimateBlendsPlainly", {"Velocity=50"}, 5);
    c.abortAfterProgress = 2;
    // The shell tells the host of the cancel; the frame is the plain blend.
    c.status = zkthost::kHostInterrupt;
    c.model = Blend(2, 3, 0.5);
    c.checkouts = Pair(2, 3);
    return c;
}

EffectCase EstimatesAfterAnAbort() {
    EffectCase c = Case("TheRenderAfterAnAbortEstimates", {"Velocity=50"}, 5);
    c.leadIn = {5};
    c.leadInAbortAfterProgress = 2;
    c.checkProgress = [](const std::vector<size_t>& progress) {
        ASSERT_EQ(2u, progress.size());
        EXPECT_EQ(3u, progress[0]); // the third report answered the cancel
        EXPECT_GT(progress[1], 3u);
    };
    c.references = {{With({"Velocity=50"}), 5, false}};
    c.sampledAgree = true;
    return c;
}

EffectCase Vectors(const char* name, const char* display, int32_t quality, bool drawn) {
    EffectCase c =
        Case(name, {"Velocity=50", std::string("Composite Motion Vectors=") + display}, 5);
    c.quality = quality;
    c.references = {{With({"Velocity=50"}), 5, drawn}};
    c.sampledAgree = true;
    return c;
}

EffectCase Fields() {
    // Field time: the rate doubles, "frameNumber" counts fields; frame 4
    // maps to 8 input fields, checked out at host times 400 and 450, both
    // the layer's frame 2 by its own step.
    EffectCase c = OnTheFrame("UpperFieldsAtFieldTime", {"Input Fields=Upper"}, 4, 2, Pair(2, 2));
    c.localTimeStep = 200;
    return c;
}

EffectCase OutsideTheClip() {
    EffectCase c = Case("SourceFramesOutsideTheClipLeaveTheInput", {"Start/Offset Frame=100"}, 3);
    c.model = Source(3);
    c.checkouts = Pair(103, 104);
    return c;
}

EffectCase Refused() {
    EffectCase c = Case("ARefusedCheckoutEndsWithTheHostsAnswer", {}, 5);
    c.refused = {{0, 5}};
    c.checkouts = std::vector<EffectCase::Checkout>{{0, 5}};
    c.status = zkthost::kHostRefused;
    // The shell clears the output before the render; nothing is drawn on it.
    c.poison = true;
    c.model = [](int32_t, int32_t, int) { return Colour{0, 0, 0, 0}; };
    return c;
}

EffectCase Tiny(const char* name, int32_t width, int32_t height) {
    EffectCase c = Blended(name, {"Velocity=50"}, 5, 2, 3, 0.5);
    c.input = Moving(width, height);
    c.checkProgress = nullptr;
    return c;
}

EffectCase NoRate() {
    EffectCase c = Case("InputFrameRateZeroLeavesTheInput", {"Input Frame Rate=0"}, 5);
    c.model = Source(5);
    c.checkouts = std::vector<EffectCase::Checkout>();
    return c;
}

EffectCase NoHandles() {
    // No handle for the cache: the render goes on without one.
    EffectCase c = Warped("WithoutAHandleTheRenderKeepsNoCache", {"Velocity=50"}, 0.5);
    c.refuseHandlesAbove = 0;
    c.references = {{With({"Velocity=50"}), 5, false}};
    return c;
}

// Final Cut Pro's 29.97 is the host's 30: each output frame its own source
// frame.
EffectCase NtscUnderFinalCut() {
    EffectCase c =
        OnTheFrame("NtscUnderFinalCutIsThirty", {"Input Frame Rate=29.97"}, 7, 7, Pair(7, 8));
    c.wrapper = zkthost::HostWrapper::kFinalCut;
    return c;
}

// Elsewhere 29.97 stays: output frame 7 lies at 6.993, checked out at
// 6.006 and 7.007 host frames.
EffectCase NtscElsewhere() {
    return Blended("NtscElsewhereFallsJustShort",
                   {"Input Frame Rate=29.97", "Blending=Frame Blending Only"}, 7, 6, 7, 0.993);
}

// A host time step of 0 counts as 1: host time 7 of a 30-tick second is
// output frame 7 at 30 frames per second.
EffectCase NoTimeStep() {
    EffectCase c = OnTheFrame("AZeroTimeStepCountsAsOne", {}, 7, 7, Pair(7, 8));
    c.timeScale = 30;
    c.timeStep = 0;
    c.localTimeStep = 1;
    c.hostTime = 7;
    c.duration = -1;
    return c;
}

const EffectCase kCases[] = {
    OnTheFrame("Velocity100AtEqualRatesShowsEachFrame", {}, 7, 7, Pair(7, 8)),
    OnTheFrame("FifteenFramesPerSecondOnAnEvenFrame", {"Input Frame Rate=15"}, 4, 4, Pair(4, 6)),
    Blended("FifteenFramesPerSecondBlendsTwoHostFramesApart",
            {"Input Frame Rate=15", "Blending=Frame Blending Only"}, 5, 4, 6, 0.5),
    OnTheFrame("OffsetKeyframeIgnoresTheVelocity", {"Offset Keyframe=1", "Start/Offset Frame=3"}, 7,
               3, Pair(3, 4)),
    Fields(),
    // 0 to 100 over ten frames: trapezoids of 5, 15, ..., 95 sum to 500 %.
    OnTheFrame("AVelocityRampIntegratesByTrapezoids", {"Velocity=0@0,100@10"}, 10, 5, Pair(5, 6)),
    Blended("FrameBlendingOnlyAtHalfSpeed", {"Velocity=50", "Blending=Frame Blending Only"}, 5, 2,
            3, 0.5),
    Blended("BiDirectionalMixWithoutMixIsThePlainBlend", {"Velocity=50", "Optical Flow Mix=0"}, 5,
            2, 3, 0.5),
    Blended("QuarterSpeedBlendsAQuarterOn", {"Velocity=25", "Blending=Frame Blending Only"}, 5, 1,
            2, 0.25),
    OnTheFrame("NearestMixWithoutMixAtHalfTakesTheFirstFrame",
               {"Velocity=50", "Blending=Nearest Mix", "Optical Flow Mix=0"}, 5, 2, Pair(2, 3)),
    Warped("BiDirectionalMixAtHalfSpeed", {"Velocity=50"}, 0.5),
    Warped("NearestMixAtHalfSpeedWarpsTheFirstFrame", {"Velocity=50", "Blending=Nearest Mix"}, 0.0),
    Warped("ReverseEstimation", {"Velocity=50", "Use Reverse Estimation=1"}, 0.5),
    Cached("TheNextFrameBetweenTheSamePairReadsTheCache", {1}, {}, false),
    Cached("ASecondRenderOfTheFrameReadsTheCache", {2}, {}, false),
    Cached("TheMixKeepsTheCache", {1}, {"Optical Flow Mix=50"}, false),
    Cached("TheBlendingKeepsTheCache", {1}, {"Blending=Nearest Mix"}, false),
    Cached("TheVectorDisplayKeepsTheCache", {1},
           {"Composite Motion Vectors=Render", "Display Density=20", "Drawing Scale=50"}, false),
    QualityKeepsTheCache(),
    Cached("TheVelocityLimitInvalidatesTheCache", {1}, {"Velocity Limit=50"}, true),
    Cached("ReverseEstimationInvalidatesTheCache", {1}, {"Use Reverse Estimation=1"}, true),
    Flattened(),
    Aborted(),
    EstimatesAfterAnAbort(),
    Vectors("VectorsRenderAtHighQuality", "Render", PF_Quality_HI, true),
    Vectors("VectorsRenderAtLowQuality", "Render", PF_Quality_LO, true),
    Vectors("DraftOnlyVectorsAtHighQualityAreHidden", "Draft Only", PF_Quality_HI, false),
    Vectors("DraftOnlyVectorsAtLowQuality", "Draft Only", PF_Quality_LO, true),
    OutsideTheClip(),
    Refused(),
    Tiny("AOnePixelFrame", 1, 1),
    Tiny("ATwoByThreeFrame", 3, 2),
    NoRate(),
    NoHandles(),
    NtscUnderFinalCut(),
    NtscElsewhere(),
    NoTimeStep(),
};

ZKT_EFFECT_CASES(OpticalFlow, kCases);

} // namespace
