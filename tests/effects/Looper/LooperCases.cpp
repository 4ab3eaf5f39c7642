// The Looper through its real plug-in files over a layer whose frames
// differ: the source frame each output frame shows in every loop mode (by
// the frames checked out), the cross-fade and the fades, gaps, frames below
// 0 and before the clip, "Loop Layer" and the input in its place, the
// matte, the curves, Avid's time ratio and the host's refusal.
#include "EffectBench.h"
#include "MovingClip.h"

#include <limits>
#include <vector>

namespace {

using namespace effectbench;

constexpr int32_t kInput = 0;
constexpr int32_t kLoopLayer = 2;

using movingclip::FrameColour;
using movingclip::LayerColour;
using movingclip::Moving;

Model Frame(int32_t frame, uint8_t alpha = 255) {
    return [frame, alpha](int32_t x, int32_t y, int) {
        Colour c = FrameColour(x, y, frame);
        c.alpha = alpha;
        return c;
    };
}

Model Clear() {
    return [](int32_t, int32_t, int) { return Colour{0, 0, 0, 0}; };
}

EffectCase Case(const char* name, std::vector<std::string> settings, int32_t frame) {
    EffectCase c;
    c.name = name;
    c.effect = "ZKT Looper";
    c.settings = std::move(settings);
    c.frame = frame;
    c.input = Moving();
    c.duration = 60;
    c.poison = true;
    return c;
}

// Frame shows the input's frame source alone, at full weight.
EffectCase Shows(const char* name, std::vector<std::string> settings, int32_t frame,
                 int32_t source) {
    EffectCase c = Case(name, std::move(settings), frame);
    c.model = Frame(source);
    c.checkouts = {{{kInput, source}}};
    return c;
}

// Frame shows source alone with its alpha scaled to alpha.
EffectCase Faded(const char* name, std::vector<std::string> settings, int32_t frame, int32_t source,
                 uint8_t alpha) {
    EffectCase c = Shows(name, std::move(settings), frame, source);
    c.model = Frame(source, alpha);
    c.tolerance = 1;
    return c;
}

// Nothing shows and nothing is read.
EffectCase Transparent(const char* name, std::vector<std::string> settings, int32_t frame) {
    EffectCase c = Case(name, std::move(settings), frame);
    c.model = Clear();
    c.checkouts = std::vector<EffectCase::Checkout>();
    return c;
}

// The previous cycle's frame under, the current one composited over it at
// opacity / 256.
EffectCase CrossFaded(const char* name, int32_t frame, int32_t under, int32_t over, int opacity) {
    EffectCase c = Case(name, {"Loop Length=10", "Overlap=3"}, frame);
    c.model = [=](int32_t x, int32_t y, int) {
        const Colour p = FrameColour(x, y, under), q = FrameColour(x, y, over);
        auto mix = [opacity](int s, int t) { return uint8_t(s + ((t - s) * opacity + 128) / 256); };
        return Colour{255, mix(p.red, q.red), mix(p.green, q.green), mix(p.blue, q.blue)};
    };
    c.checkouts = {{{kInput, under}, {kInput, over}}};
    c.tolerance = 2;
    return c;
}

EffectCase FromTheLoopLayer(const char* name, int32_t frame, bool layerHasIt) {
    EffectCase c = Case(name, {"Loop Length=30"}, frame);
    InputFrame layer = Moving();
    layer.atFrame = LayerColour;
    layer.lastFrame = 20;
    c.layers = {{"Loop Layer", layer}};
    if (layerHasIt) {
        c.model = [frame](int32_t x, int32_t y, int) { return LayerColour(x, y, frame); };
        c.checkouts = {{{kLoopLayer, frame}}};
    } else {
        c.model = Frame(frame);
        c.checkouts = {{{kLoopLayer, frame}, {kInput, frame}}};
    }
    return c;
}

EffectCase BeforeZero() {
    // Frame -3 lies in the first cycle: the start plus -3.
    EffectCase c = Shows("ANegativeTimeShowsTheStartPlusT", {"Start Frame=10"}, 0, 7);
    c.hostTime = -300;
    c.input.firstFrame = std::numeric_limits<int32_t>::min();
    return c;
}

EffectCase Avid(const char* name, std::vector<std::string> settings, int32_t frame,
                int32_t source) {
    EffectCase c = Shows(name, std::move(settings), frame, source);
    c.wrapper = zkthost::HostWrapper::kAvid;
    return c;
}

EffectCase BackBeforeTheClip() {
    // Back & Forth moving back by 5: the second cycle starts at source -5,
    // checked out as it is; the input has no pixels there.
    EffectCase c = Case("BackAndForthChecksOutNegativeFramesAsTransparency",
                        {"Loop Mode=Back & Forth", "Loop Length=5", "Increment=-5"}, 8);
    c.model = Clear();
    c.checkouts = {{{kInput, -5}}};
    return c;
}

EffectCase FallbackWithoutPixels() {
    // Neither the loop layer nor the input has frame 5: nothing is drawn.
    EffectCase c = Case("AFrameWithoutPixelsLeavesTheOutputClear", {}, 5);
    c.withoutPixels = {{kInput, 5}};
    c.model = Clear();
    c.checkouts = {{{kInput, 5}}};
    return c;
}

EffectCase CrossFadeOverAMissingFrame() {
    // The previous cycle's frame 10 has no pixels: the new cycle's frame 0
    // goes over transparency at a quarter.
    EffectCase c = Case("ACrossFadeOverAFrameWithoutPixels", {"Loop Length=10", "Overlap=3"}, 10);
    c.withoutPixels = {{kInput, 10}};
    c.model = Frame(0, 64);
    c.checkouts = {{{kInput, 10}, {kInput, 0}}};
    c.tolerance = 1;
    return c;
}

EffectCase MatteOverClearLayer() {
    // The input is clear at the current frame only; the loop shows frame 5.
    EffectCase c = Case("TheMatteOverAClearLayerIsTransparent", {"Matte with Own Alpha=1"}, 35);
    c.input.atFrame = [](int32_t x, int32_t y, int32_t f) {
        Colour p = FrameColour(x, y, f);
        if (f == 35)
            p.alpha = 0;
        return p;
    };
    c.model = Frame(5, 0);
    c.checkouts = {{{kInput, 5}}};
    return c;
}

EffectCase CurvesAlone() {
    EffectCase c =
        Case("CurvesRenderShowsOpaqueBlackAndReadsNoFrame", {"Composite Curve=Curves: Render"}, 5);
    c.input.width = 40;
    c.input.height = 24;
    const Colour border{255, 70, 140, 180};
    c.pixels = {{0, 0, border}, {39, 23, border}, {10, 10, Colour{255, 0, 0, 0}}};
    c.checkouts = std::vector<EffectCase::Checkout>();
    return c;
}

EffectCase CurvesWithoutDuration() {
    // A clip of no length draws its curve at the host's own rate.
    EffectCase c = CurvesAlone();
    c.name = "CurvesOfAClipWithoutLengthDrawTheirBorder";
    c.frame = 0;
    c.duration = 0;
    c.pixels.pop_back();
    return c;
}

bool Red(const Colour& p) {
    return p.red > 200 && p.green < 100 && p.blue < 100;
}

// The curve of a 20-frame clip on 40 x 24: frame 9 is plotted in columns
// 17 and 18, value 9 on row 13, value 0 on rows 20 and 21, screened over
// the border's colour there.
EffectCase CurveAtFrameNine(const char* name, std::vector<std::string> settings, bool gap) {
    settings.insert(settings.begin(), "Composite Curve=Curves: Render");
    settings.insert(settings.begin(), "Loop Length=10");
    EffectCase c = Case(name, std::move(settings), 15);
    c.input.width = 40;
    c.input.height = 24;
    c.duration = 20;
    c.checkouts = std::vector<EffectCase::Checkout>();
    c.checkFrame = [gap](int depth, int32_t, int32_t,
                         const std::function<Colour(int32_t, int32_t)>& at) {
        int32_t top = 20;
        for (int32_t x = 17; x <= 18; ++x)
            for (int32_t y = 0; y < 20; ++y)
                if (Red(at(x, y)))
                    top = std::min(top, y);
        EXPECT_EQ(gap ? 20 : 13, top) << depth;
        EXPECT_EQ(gap, at(17, 20).red >= 250 && at(18, 21).red >= 250) << depth;
    };
    return c;
}

EffectCase Refused() {
    EffectCase c = Case("ARefusedCheckoutEndsWithTheHostsAnswer", {}, 5);
    InputFrame layer = Moving();
    layer.atFrame = LayerColour;
    c.layers = {{"Loop Layer", layer}};
    c.refused = {{kLoopLayer, 5}};
    c.checkouts = {{{kLoopLayer, 5}}};
    c.status = zkthost::kHostRefused;
    c.poison = false;
    return c;
}

const EffectCase kCases[] = {
    // The defaults play 0 to 29 over and over.
    Shows("DefaultsShowFrameN", {}, 17, 17),
    Shows("DefaultsStartAgainAtThirty", {}, 30, 0),
    Shows("DefaultsShowTwentyNineLast", {}, 59, 29),
    Shows("BackAndForthTurnsAtTheTop", {"Loop Mode=Back & Forth", "Loop Length=5"}, 5, 3),
    Shows("BackAndForthEndsAboveTheStart", {"Loop Mode=Back & Forth", "Loop Length=5"}, 7, 1),
    Shows("BackAndForthSpansEight", {"Loop Mode=Back & Forth", "Loop Length=5"}, 8, 0),
    Shows("RepeatEndsShowsTheTopTwice", {"Loop Mode=BF Repeat Ends", "Loop Length=5"}, 5, 4),
    Shows("RepeatEndsShowsTheStartTwice", {"Loop Mode=BF Repeat Ends", "Loop Length=5"}, 9, 0),
    Shows("BackAndForthMovingOnByTwo", {"Loop Mode=Back & Forth", "Loop Length=5", "Increment=2"},
          14, 6),
    Shows("BackAndForthMovingBackByTwo",
          {"Loop Mode=Back & Forth", "Loop Length=5", "Start Frame=20", "Increment=-2"}, 17, 17),
    // Cycles of no frames span one: a late frame is reached.
    Shows("OneFrameBackAndForthReachesALateFrame", {"Loop Mode=Back & Forth", "Loop Length=1"}, 500,
          0),
    Shows("NormalIncrementTwoMovesTheStart", {"Loop Length=10", "Increment=2"}, 23, 7),
    Shows("ResetAfterThreeCyclesComesBack",
          {"Loop Mode=Reset after N Cycles", "Loop Length=10", "Increment=10", "Reset Cycles=3"},
          34, 4),
    Shows("ResetThirdCycle",
          {"Loop Mode=Reset after N Cycles", "Loop Length=10", "Increment=10", "Reset Cycles=3"},
          25, 25),
    Avid("AvidBackAndForthComesDownFromNine", {"Loop Mode=Back & Forth", "Loop Length=5"}, 10, 8),
    Avid("AvidBackAndForthSpansSixteen", {"Loop Mode=Back & Forth", "Loop Length=5"}, 16, 0),
    BeforeZero(),
    CrossFaded("CrossFadeLaysTheNewCycleInAtAQuarter", 10, 10, 0, 64),
    CrossFaded("CrossFadeAtThreeQuarters", 12, 12, 2, 192),
    CrossFaded("CrossFadeEndsAtFullOpacity", 13, 13, 3, 256),
    Shows("AfterTheCrossFadeOneFrameShows", {"Loop Length=10", "Overlap=3"}, 14, 4),
    Faded("ResetCyclesFadeInOverTransparency",
          {"Loop Mode=Reset after N Cycles", "Loop Length=10", "Overlap=3"}, 11, 1, 128),
    Faded("ResetCyclesFadeInAtAQuarter",
          {"Loop Mode=Reset after N Cycles", "Loop Length=10", "Overlap=3"}, 10, 0, 64),
    Transparent("ANegativeOverlapLeavesGaps", {"Loop Length=10", "Overlap=-2"}, 18),
    Transparent("GapsStayClearUnderCurvesAndMatte",
                {"Loop Length=10", "Overlap=-2", "Composite Curve=Curves Over Comp: Render",
                 "Matte with Own Alpha=1"},
                9),
    Faded("FadeInFourStartsAtAFifth",
          {"Loop Length=10", "Fade=Fade In - Fade Out", "Fade In=4", "Fade Out=4"}, 10, 0, 51),
    Faded("FadeOutFourEndsAtTwoFifths",
          {"Loop Length=10", "Fade=Fade In - Fade Out", "Fade In=4", "Fade Out=4"}, 9, 9, 102),
    Faded("FadeTwoEndsAtTwoThirds",
          {"Loop Length=10", "Fade=Fade In - Fade Out", "Fade In=2", "Fade Out=2"}, 19, 9, 170),
    // 2.5 frames act as 3.
    Faded("FadeLengthsRoundHalfAway", {"Loop Length=10", "Fade=Fade In - Fade Out", "Fade In=2.5"},
          10, 0, 64),
    Shows("NoFadeShowsEveryFrameFull", {"Loop Length=10", "Overlap=3", "Fade=None"}, 10, 0),
    Transparent("ANormalFrameBelowZeroWeighsNothing", {"Loop Length=10", "Increment=-5"}, 12),
    BackBeforeTheClip(),
    FromTheLoopLayer("TheLoopLayerGivesTheFrame", 5, true),
    FromTheLoopLayer("AFrameTheLoopLayerLacksComesFromTheInput", 25, false),
    FallbackWithoutPixels(),
    CrossFadeOverAMissingFrame(),
    MatteOverClearLayer(),
    Shows("TheMatteOverAnOpaqueLayerKeepsTheFrame", {"Matte with Own Alpha=1"}, 35, 5),
    CurvesAlone(),
    CurvesWithoutDuration(),
    CurveAtFrameNine("TheCurveDropsToItsBottomAtGaps", {"Overlap=-2"}, true),
    CurveAtFrameNine("TheCurveShowsTheSourceFrame", {}, false),
    Refused(),
};

ZKT_EFFECT_CASES(Looper, kCases);

} // namespace
