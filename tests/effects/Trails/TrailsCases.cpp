// Trails through its real plug-in files over frames that differ from frame
// to frame: which frames each trail checks out and in what order, the clip's
// start, separations of 0 and below, the source's roles, the curve view and
// the renders that end early.
#include "Trails/TrailCases.h"

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace trailcases;

const std::vector<std::string> kPlain = {"Effect Insert 1=Off", "Auto Fade=0", "Manual Fade=100",
                                         "Scale Feedback=100"};

std::vector<std::string> Plain(const std::vector<std::string>& more) {
    return trailcases::Plain(kPlain, more);
}

EffectCase Case(const char* name, std::vector<std::string> settings, int32_t frame, Model model,
                std::vector<int32_t> reads) {
    return TrailCase("ZKT Trails", name, std::move(settings), frame, std::move(model), reads);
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

EffectCase OutsideTheClip() {
    // Frames 4 and 1 lie before the clip: those trails are skipped.
    EffectCase c = Case("TrailsOutsideTheClipAreSkipped",
                        Plain({"Frame Separation=3", "Trail Count=3", "Composite Trails=Behind",
                               "Source Opacity=0"}),
                        10, Frame(7), {7, 4, 1});
    c.input.firstFrame = 5;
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
    ClearedCase("ZKT Trails", kPlain),
    AtSourceTime("SourceTimeReadsATrailsIntensityAtItsFrame", "Animation=Source Time", Frame(10)),
    AtSourceTime("CurrentTimeReadsTheCurrentIntensity", "Animation=Current Time", Frame(7)),
    Case("DraftCurvesAtHighQualityRenderTheTrails",
         Plain({"Frame Separation=3", "Trail Count=3", "Curve View=Curves: Draft Only"}), 10,
         Frame(1), {7, 4, 1}),
    CurvesAlone(),
    CurvesOverComp(),
    RefusedCase("ZKT Trails", kPlain),
    OutsideTheClip(),
    OwnLayerOutsideTheClip(),
    AbortCase("ZKT Trails", kPlain),
};

} // namespace

ZKT_EFFECT_CASES(Trails, kCases);
