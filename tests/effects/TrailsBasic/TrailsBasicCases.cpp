// Trails Basic through its real plug-in files over frames that differ from
// frame to frame: which frames each trail checks out and in what order, the
// clip's start, rounding of the count, the source's roles, the blur's
// switch, the crop and the renders that end early.
#include "Trails/TrailCases.h"

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace trailcases;

const std::vector<std::string> kPlain = {"Auto Fade=0", "Manual Fade=100", "Scale Feedback=100"};

std::vector<std::string> Plain(const std::vector<std::string>& more) {
    return trailcases::Plain(kPlain, more);
}

EffectCase Case(const char* name, std::vector<std::string> settings, int32_t frame, Model model,
                std::vector<int32_t> reads) {
    return TrailCase("ZKT Trails Basic", name, std::move(settings), frame, std::move(model), reads);
}

EffectCase NoSourcePixels() {
    // A source layer with nothing at the current frame: the output stands.
    EffectCase c = Case("ASourceLayerWithoutPixelsLeavesTheOutput", Plain({}), 10, nullptr, {});
    InputFrame none = Moving();
    none.firstFrame = 1;
    none.lastFrame = 0;
    c.layers = {{"Source Layer", none}};
    c.checkouts.reset();
    c.poison = true;
    c.untouched = true;
    return c;
}

EffectCase Blurred() {
    // 500 blurs a 4-pixel frame by two pixels a trail, more for older ones.
    EffectCase c =
        Case("ABlurChangesTheTrails", Plain({"Frame Separation=3", "Trail Count=3", "Blur=500"}),
             10, nullptr, {7, 4, 1});
    c.references = {{Plain({"Frame Separation=3", "Trail Count=3"}), 10, true}};
    return c;
}

// One trail at frame 7 over the source, where "Trail Intensity" is 0 and
// 100 at frame 10: the trail reads its own frame's and vanishes.
EffectCase AtSourceTime() {
    return Case("ATrailReadsItsIntensityAtItsFrame",
                Plain({"Frame Separation=3", "Trail Count=1", "Trail Intensity=0@7,100@10"}), 10,
                Frame(10), {7});
}

const EffectCase kCases[] = {
    Case("OldestInFrontReadsYoungestFirst", Plain({"Frame Separation=3", "Trail Count=3"}), 10,
         Frame(1), {7, 4, 1}),
    Case("YoungestInFrontReadsOldestFirst",
         Plain({"Frame Separation=3", "Trail Count=3", "Render Order=Youngest in Front"}), 10,
         Frame(7), {1, 4, 7}),
    Case("BeforeStartOffAtFrame1SkipsEveryTrail",
         Plain({"Frame Separation=2", "Trail Count=3", "Trails Before Start=Off"}), 1, Frame(1),
         {}),
    Case("BeforeStartOnShowsFrame0",
         Plain({"Frame Separation=2", "Trail Count=3", "Trails Before Start=On"}), 1, Frame(0),
         {0, 0, 0}),
    Case("CountTwoAndAHalfMakesThreeTrails", Plain({"Frame Separation=1", "Trail Count=2.5"}), 10,
         Frame(7), {9, 8, 7}),
    Case("CountZeroDrawsTheSourceAlone", Plain({"Trail Count=0"}), 10, Frame(10), {}),
    Case("SeparationZeroReadsNoOtherFrame", Plain({"Frame Separation=0"}), 10, Frame(10), {}),
    Case("ANegativeSeparationReadsLaterFrames",
         Plain({"Frame Separation=-2", "Trail Count=2", "Trails Before Start=Off"}), 10, Frame(14),
         {12, 14}),
    ClearedCase("ZKT Trails Basic", kPlain),
    AtSourceTime(),
    // Blur is 0 at the current frame only: no trail is blurred.
    Case("BlurZeroNowSwitchesTheBlurOffForEveryTrail",
         Plain({"Frame Separation=3", "Trail Count=3", "Blur=5@0,0@10"}), 10, Frame(1), {7, 4, 1}),
    // The far corner on the near one: an empty crop draws nothing.
    Case("AnEmptyCropDrawsNothing",
         Plain({"Frame Separation=3", "Trail Count=3", "Crop Bot-Right=0,0"}), 10, Transparent(),
         {7, 4, 1}),
    Blurred(),
    RefusedCase("ZKT Trails Basic", kPlain),
    AbortCase("ZKT Trails Basic", kPlain),
    NoSourcePixels(),
};

} // namespace

ZKT_EFFECT_CASES(TrailsBasic, kCases);
