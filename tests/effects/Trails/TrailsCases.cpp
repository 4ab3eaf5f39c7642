// Trails through its real plug-in files over frames that differ from frame
// to frame: which frames each trail checks out and in what order, the clip's
// start, separations of 0 and below, the source's roles, the curve view and
// the renders that end early.
#include "EffectBench.h"

#include <utility>
#include <vector>

namespace {

using namespace effectbench;

constexpr int32_t kDuration = 30;

Colour FrameColour(int32_t x, int32_t y, int32_t frame) {
    return Colour{255, uint8_t(10 + 8 * frame), uint8_t(40 * x + 10 * y), uint8_t(240 - 7 * frame)};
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

Model Frame(int32_t frame) {
    return [frame](int32_t x, int32_t y, int) { return FrameColour(x, y, frame); };
}

Model Transparent() {
    return [](int32_t, int32_t, int) { return Colour{0, 0, 0, 0}; };
}

// Opaque copies of the layer, unscaled and unfaded, so the copy drawn last
// covers the frame; no insert.
std::vector<std::string> Plain(std::vector<std::string> more) {
    std::vector<std::string> s = {"Effect Insert 1=Off", "Auto Fade=0", "Manual Fade=100",
                                  "Scale Feedback=100"};
    s.insert(s.end(), more.begin(), more.end());
    return s;
}

// "Source Layer" shows the effect's own layer unless set: it is checked out
// at the current frame, then at each trail's.
constexpr int32_t kSourceLayer = 2;

std::vector<EffectCase::Checkout> Reads(int32_t frame, std::vector<int32_t> frames) {
    std::vector<EffectCase::Checkout> reads = {{kSourceLayer, frame}};
    for (int32_t f : frames)
        reads.push_back({kSourceLayer, f});
    return reads;
}

EffectCase Case(const char* name, std::vector<std::string> settings, int32_t frame, Model model,
                std::vector<int32_t> reads) {
    EffectCase c;
    c.name = name;
    c.effect = "ZKT Trails";
    c.settings = std::move(settings);
    c.frame = frame;
    c.input = Moving();
    c.duration = kDuration;
    c.model = std::move(model);
    c.checkouts = Reads(frame, std::move(reads));
    c.ownLayerCheckouts = true;
    c.ownLayerCheckouts = true;
    return c;
}

EffectCase CurvesAlone() {
    EffectCase c =
        Case("DraftCurvesAloneAtLowQuality", {"Curve View=Curves: Draft Only"}, 10, nullptr, {});
    c.quality = PF_Quality_LO;
    c.checkouts = std::vector<EffectCase::Checkout>();
    c.pixels = {{0, 0, Colour{255, 70, 140, 180}}};
    return c;
}

EffectCase CurvesOverComp() {
    // The trails keep their alpha where the view draws nothing: a view too
    // low for a grid, no jitter, the marker near the left.
    EffectCase c =
        Case("CurvesOverCompKeepTheAlpha",
             Plain({"Curve View=Curves Over Comp: Render", "Trail Count=0",
                    "Composite Trails=Trails Only", "Shape Jitter 1=Off", "Shape Jitter 2=Off"}),
             10, nullptr, {});
    c.input.width = 40;
    c.input.height = 10;
    c.pixels = {{0, 0, Colour{255, 70, 140, 180}}, {30, 4, Colour{0, 0, 0, 0}}};
    return c;
}

EffectCase Refused() {
    EffectCase c = Case("ARefusedTrailCheckoutEndsTheLoopWithItsStatus",
                        Plain({"Frame Separation=3", "Trail Count=3"}), 10, Frame(7), {7, 4});
    c.refused = {{kSourceLayer, 4}};
    c.status = zkthost::kHostRefused;
    return c;
}

EffectCase OutsideTheClip() {
    // Frames 4 and 1 lie before the clip: those trails are skipped.
    EffectCase c = Case("TrailsOutsideTheClipAreSkipped",
                        Plain({"Frame Separation=3", "Trail Count=3", "Composite Trails=Behind",
                               "Source Opacity=0"}),
                        10, Frame(7), {7, 4, 1});
    c.input.firstFrame = 5;
    return c;
}

EffectCase AbortOnTheThird() {
    // The host is asked after each trail: the third is drawn, then the loop
    // ends; the source behind is still composited.
    EffectCase c = Case("AnAbortOnTheThirdOfFiveTrailsKeepsIt",
                        Plain({"Frame Separation=1", "Trail Count=5", "Composite Trails=Behind",
                               "Source Opacity=0"}),
                        10, Frame(7), {9, 8, 7});
    c.abortAfterProgress = 2;
    c.status = 517;
    return c;
}

EffectCase Cleared() {
    // Nothing drawn and the source left out: the host's earlier pixels do
    // not show.
    EffectCase c =
        Case("TrailsOnlyWithoutTrailsIsTransparent",
             Plain({"Trail Count=0", "Composite Trails=Trails Only"}), 10, Transparent(), {});
    c.poison = true;
    return c;
}

// One trail at frame 7 over the source, where "Trail Intensity" is 0 and
// 100 at frame 10.
EffectCase AtSourceTime(const char* name, const char* animation, Model model) {
    return Case(
        name,
        Plain({"Frame Separation=3", "Trail Count=1", "Trail Intensity=0@7,100@10", animation}), 10,
        std::move(model), {7});
}

EffectCase OwnLayerOutsideTheClip() {
    // A source layer with no pixels now: the trails come from the effect's
    // own layer, and its frames before the clip are skipped.
    EffectCase c = Case("WithoutSourcePixelsTheOwnLayerGivesTheTrails",
                        Plain({"Frame Separation=3", "Trail Count=3"}), 10, Frame(7), {});
    c.input.firstFrame = 5;
    InputFrame none = Moving();
    none.firstFrame = 1;
    none.lastFrame = 0;
    c.layers = {{"Source Layer", none}};
    c.checkouts = {{{kSourceLayer, 10}, {0, 7}, {0, 4}, {0, 1}}};
    return c;
}

const EffectCase kCases[] = {
    Case("OldestInFrontReadsYoungestFirst", Plain({"Frame Separation=3", "Trail Count=3"}), 10,
         Frame(1), {7, 4, 1}),
    Case("YoungestInFrontReadsOldestFirst",
         Plain({"Frame Separation=3", "Trail Count=3", "Render Order=Youngest in Front"}), 10,
         Frame(7), {1, 4, 7}),
    Case("BeforeStartOffSkipsTheEarlierTrails",
         Plain({"Frame Separation=2", "Trail Count=3", "Trails Before Start=Off"}), 3, Frame(1),
         {1}),
    Case("BeforeStartOnShowsFrame0",
         Plain({"Frame Separation=2", "Trail Count=3", "Trails Before Start=On"}), 3, Frame(0),
         {1, 0, 0}),
    Case("CountZeroDrawsTheSourceAlone", Plain({"Trail Count=0"}), 10, Frame(10), {}),
    Case("SeparationZeroReadsNoOtherFrame", Plain({"Frame Separation=0"}), 10, Frame(10), {}),
    Case("ANegativeSeparationReadsLaterFrames",
         Plain({"Frame Separation=-2", "Trail Count=2", "Trails Before Start=Off"}), 10, Frame(14),
         {12, 14}),
    Case("CountTwoAndAHalfMakesThreeTrails", Plain({"Frame Separation=1", "Trail Count=2.5"}), 10,
         Frame(7), {9, 8, 7}),
    Case("BehindPutsTheSourceOverTheTrails",
         Plain({"Frame Separation=3", "Trail Count=3", "Composite Trails=Behind"}), 10, Frame(10),
         {7, 4, 1}),
    Case("SourceOpacityZeroBehindLeavesTheTrails",
         Plain({"Frame Separation=3", "Trail Count=3", "Composite Trails=Behind",
                "Source Opacity=0"}),
         10, Frame(1), {7, 4, 1}),
    Cleared(),
    AtSourceTime("SourceTimeReadsATrailsIntensityAtItsFrame", "Animation=Source Time", Frame(10)),
    AtSourceTime("CurrentTimeReadsTheCurrentIntensity", "Animation=Current Time", Frame(7)),
    Case("DraftCurvesAtHighQualityRenderTheTrails",
         Plain({"Frame Separation=3", "Trail Count=3", "Curve View=Curves: Draft Only"}), 10,
         Frame(1), {7, 4, 1}),
    CurvesAlone(),
    CurvesOverComp(),
    Refused(),
    OutsideTheClip(),
    OwnLayerOutsideTheClip(),
    AbortOnTheThird(),
};

} // namespace

ZKT_EFFECT_CASES(Trails, kCases);
