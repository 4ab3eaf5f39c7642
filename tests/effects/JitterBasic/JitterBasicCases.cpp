// Jitter Basic through its real plug-in files: the copy at the defaults, the
// default sine at a quarter second, the scale lock in every sub-frame, a
// jittered position carrying the pivot, the destination codes, the
// sub-frame counts, the curves alone and the "Source" layer.
#include "EffectBench.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace effectbench;

constexpr int32_t kWidth = 20, kHeight = 10;

Colour RampPixel(int32_t x, int32_t y) {
    return Ramp(kWidth, kHeight).pixel(x, y);
}

EffectCase Case(const char* name, std::vector<std::string> settings) {
    EffectCase c;
    c.name = name;
    c.effect = "ZKT Jitter Short";
    c.settings = std::move(settings);
    c.input = Ramp(kWidth, kHeight);
    return c;
}

// An opaque layer for the resampled copies, whose faint edges the depths
// hold differently.
EffectCase Resampled(const char* name, std::vector<std::string> settings) {
    EffectCase c = Case(name, std::move(settings));
    c.input = InputFrame{
        kWidth, kHeight, [](int32_t x, int32_t y) {
            return Colour{255, uint8_t(23 * x + 5), uint8_t(29 * y + 3), uint8_t(7 * x + 13 * y)};
        }};
    c.premultipliedAgree = true;
    c.tolerance = 1;
    c.deepTolerance = 4;
    return c;
}

EffectCase Defaults() {
    // The sine starts at 0: the copy is the layer.
    EffectCase c = Case("DefaultsAtFrameZeroCopyTheLayer", {});
    c.model = [](int32_t x, int32_t y, int) { return RampPixel(x, y); };
    return c;
}

EffectCase QuarterSecond() {
    // sin(2 pi x 1 Hz x 0.25 s) x 60 / 100 x 100 x 0.01 = 0.6: scale 1.6.
    EffectCase c = Resampled("TheDefaultSineScalesBy1Point6AtAQuarterSecond", {});
    c.hostTime = 750;
    c.references = {{{"Jitter Shape=Off", "Scale X=160"}, 0, false},
                    {{"Jitter Shape=Off", "Scale X=150"}, 0, true}};
    return c;
}

EffectCase LockedSubFrames() {
    // Locked, "Scale Y" is never read: every sub-frame takes Scale X's.
    EffectCase c = Resampled("LockScaleHoldsInEverySubFrame",
                             {"Jitter Shape=Off", "Motion Blur On=1", "Adaptive Motion Blur=0",
                              "Scale X=100@0,200@10", "Scale Y=40@0,10@10"});
    c.frame = 4;
    c.references = {{{"Jitter Shape=Off", "Motion Blur On=1", "Adaptive Motion Blur=0",
                      "Lock Scale=0", "Scale X=100@0,200@10", "Scale Y=100@0,200@10"},
                     4,
                     false},
                    {{"Jitter Shape=Off", "Motion Blur On=1", "Adaptive Motion Blur=0",
                      "Lock Scale=0", "Scale X=100@0,200@10", "Scale Y=40@0,10@10"},
                     4,
                     true}};
    return c;
}

EffectCase PivotFollows() {
    // A constant 1 at master 100 on "Position X" 10 moves the copy a tenth
    // of the width, and the copy turns about its moved centre.
    EffectCase c = Resampled("PositionXMovesThePivotWithTheCopy",
                             {"Jitter Shape=Constant", "Master Amount=100",
                              "Destination 1=Position X", "Amount 1=10", "Rotate=90"});
    c.references = {{{"Jitter Shape=Off", "Position=12,5", "Rotate=90"}, 0, false}};
    return c;
}

EffectCase OpacityDestination() {
    // "Opacity" is code 16, factor 1: 100 - 50.
    EffectCase c =
        Case("OpacityDestinationFadesTheCopy", {"Jitter Shape=Constant", "Master Amount=100",
                                                "Destination 1=Opacity", "Amount 1=-50"});
    c.references = {{{"Jitter Shape=Off", "Opacity=50"}, 0, false}};
    return c;
}

EffectCase MotionDestination() {
    // "Motion" (code 7) follows the animated position; the still copy at
    // the same position is not it.
    const std::string path = "Position=4,5@0,16,5@10";
    EffectCase c = Resampled("MotionDestinationFollowsThePosition",
                             {path, "Jitter Shape=Constant", "Master Amount=100",
                              "Destination 1=Motion", "Amount 1=100"});
    c.frame = 4;
    c.references = {{{path, "Jitter Shape=Off"}, 4, true}};
    return c;
}

// The distinct times "Scale X" (host row 9) is read at: the shutter's end
// and one a sub-frame.
EffectCase SubFrames(const char* name, const char* smoothness, size_t expected) {
    auto settings = [](const char* s) {
        return std::vector<std::string>{"Jitter Shape=Off", "Motion Blur On=1",
                                        "Adaptive Motion Blur=0", s, "Scale X=100@0,200@10"};
    };
    EffectCase c = Resampled(name, settings(smoothness));
    // The checks see every run: the reference is the case again.
    c.references = {{settings(smoothness), 4, false}};
    c.frame = 4;
    c.timeScale = 30000;
    c.timeStep = 1000;
    c.checkCalls = [expected](const std::vector<zkthost::CallRecord>& calls) {
        std::set<int32_t> times;
        for (const zkthost::CallRecord& call : calls)
            if (call.kind == zkthost::CallRecord::Checkout && call.index == 9)
                times.insert(call.time);
        EXPECT_EQ(expected, times.size());
    };
    return c;
}

const Colour kAxis = {255, 200, 200, 200};
const Colour kBlack = {255, 0, 0, 0};
const Colour kRed = {255, 255, 0, 0};

EffectCase CurvesAlone() {
    // Black, the grey axis at row 16 / 2 and the one red curve: the sine
    // above the axis in the first half second, below it in the second.
    // "Source" is never read.
    EffectCase c = Case("CurvesAloneAreBlackWithTheAxis", {"Curve View=Curves: Render"});
    c.input = Ramp(24, 16);
    c.duration = 30;
    c.layers = {{"Source", Solid(24, 16, Colour{255, 90, 90, 90})}};
    c.pixels = {{12, 8, kAxis}, {5, 6, kRed}, {16, 11, kRed}, {5, 10, kBlack}, {16, 6, kBlack}};
    c.checkouts = std::vector<EffectCase::Checkout>();
    return c;
}

EffectCase DraftAtHighQuality() {
    EffectCase c =
        Case("DraftCurvesAtHighQualityDrawTheCopyAlone", {"Curve View=Curves: Draft Only"});
    c.model = [](int32_t x, int32_t y, int) { return RampPixel(x, y); };
    return c;
}

EffectCase FromSource() {
    EffectCase c = Case("TheSourceLayerIsCopied", {});
    const Colour solid = {255, 40, 120, 200};
    c.layers = {{"Source", Solid(kWidth, kHeight, solid)}};
    c.model = [solid](int32_t, int32_t, int) { return solid; };
    c.frame = 3;
    c.checkouts = {{{2, 3}}};
    return c;
}

EffectCase SourceWithoutPixels() {
    EffectCase c = Case("ASourceWithoutPixelsDrawsNothing", {});
    c.layers = {{"Source", Solid(kWidth, kHeight, Colour{255, 1, 2, 3})}};
    c.withoutPixels = {{2, 0}};
    c.poison = true;
    c.untouched = true;
    return c;
}

const EffectCase kCases[] = {
    Defaults(),
    QuarterSecond(),
    LockedSubFrames(),
    PivotFollows(),
    OpacityDestination(),
    MotionDestination(),
    SubFrames("RoughDrawsTwoSubFrames", "Motion Blur Smoothness=Rough", 3),
    SubFrames("SmoothestDrawsSixteenSubFrames", "Motion Blur Smoothness=Smoothest", 17),
    CurvesAlone(),
    DraftAtHighQuality(),
    FromSource(),
    SourceWithoutPixels(),
};

ZKT_EFFECT_CASES(JitterBasic, kCases);

} // namespace
