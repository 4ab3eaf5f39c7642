// "ZKT Comet" through its plug-in files: the frames that must give the
// source exactly (before the start, no density, boost -100), the settings
// that must and must not change the comet, the window's reads in the
// host's check-out log (also at a doubled step and without groups), the
// colour sources and a refused one. The particles have no model of their
// own: each case tells what its setting must change against a reference.
#include "EffectBench.h"

namespace {

using namespace effectbench;

constexpr const char* kComet = "ZKT Comet";
const Colour kGround{255, 30, 40, 50};
constexpr int32_t kFrame = 10;
constexpr int32_t kLayerFrames = 90;

// A thinner comet than the default's: fewer particles pile up on the
// head's pixels.
const std::vector<std::string> kThin = {"Particle Density=20"};

std::vector<std::string> Thin(std::vector<std::string> more) {
    std::vector<std::string> s = kThin;
    s.insert(s.end(), more.begin(), more.end());
    return s;
}

EffectCase Base(const char* name, std::vector<std::string> settings) {
    EffectCase c;
    c.name = name;
    c.effect = kComet;
    c.settings = Thin(std::move(settings));
    c.input = Solid(32, 24, kGround);
    c.frame = kFrame;
    c.duration = kLayerFrames;
    // The particles start on the head's pixel and composite one over
    // another; each 8-bit composite falls up to a step short of the 16-bit
    // one, and full opacity is 254 in 8 bits and 32767 in 16.
    c.deepTolerance = 24;
    return c;
}

EffectCase Source(const char* name, std::vector<std::string> settings, int32_t frame = kFrame) {
    EffectCase c = Base(name, std::move(settings));
    c.frame = frame;
    c.model = [](int32_t, int32_t, int) { return kGround; };
    c.deepTolerance = -1;
    return c;
}

EffectCase Against(const char* name, std::vector<std::string> settings,
                   std::vector<std::string> reference, bool differs) {
    EffectCase c = Base(name, std::move(settings));
    c.references = {{Thin(std::move(reference)), kFrame, differs}};
    return c;
}

// The check-outs of one host parameter, by frame, in the order made.
std::vector<int32_t> FramesOf(const std::vector<zkthost::CallRecord>& calls, int32_t param,
                              int32_t step) {
    std::vector<int32_t> frames;
    for (const zkthost::CallRecord& r : calls)
        if (r.kind == zkthost::CallRecord::Checkout && r.index == param)
            frames.push_back(r.time / step);
    return frames;
}

std::vector<int32_t> Steps(int32_t first, int32_t count, int32_t stride) {
    std::vector<int32_t> frames;
    for (int32_t i = 0; i < count; ++i)
        frames.push_back((first + i) * stride);
    return frames;
}

// Frame 10 with the defaults: 30 records read at frames -20 to 9; the
// forces at the current frame first.
EffectCase DefaultWindow() {
    EffectCase c = Against("DefaultsDrawTheCometOverTheSource", {}, {"Particle Density=0"}, true);
    c.checkCalls = [](const std::vector<zkthost::CallRecord>& calls) {
        EXPECT_EQ(Steps(-20, 30, 1), FramesOf(calls, 7, 100)); // "Particle Density"
        std::vector<int32_t> gravity = {kFrame};
        const std::vector<int32_t> window = Steps(-20, 30, 1);
        gravity.insert(gravity.end(), window.begin(), window.end());
        EXPECT_EQ(gravity, FramesOf(calls, 10, 100)); // "Gravity"
    };
    return c;
}

// The layers' own step twice the time step: frame 10 is double step 5,
// the records are read at the double steps -25 to 4 and the forces at
// twice the current double step, in host time steps.
EffectCase DoubledStep() {
    EffectCase c =
        Against("ADoubledLocalStepChecksOutAtTwiceTheFrame", {}, {"Particle Density=0"}, true);
    c.localTimeStep = 200;
    c.checkCalls = [](const std::vector<zkthost::CallRecord>& calls) {
        EXPECT_EQ(Steps(-25, 30, 2), FramesOf(calls, 7, 100));
        std::vector<int32_t> gravity = {kFrame};
        const std::vector<int32_t> window = Steps(-25, 30, 2);
        gravity.insert(gravity.end(), window.begin(), window.end());
        EXPECT_EQ(gravity, FramesOf(calls, 10, 100));
    };
    return c;
}

// Without groups the host numbers the parameters without the eight group
// rows: "Particle Velocity" is its 37th, "Particle Start Opacity" its 23rd.
// The records read the parameter of their control's own slot.
EffectCase WithoutGroups() {
    EffectCase c = Source("WithoutGroupsTheRecordsReadTheirOwnParameters",
                          {"Particle Start Opacity=0@-30,0@10", "Particle Midpoint Opacity=0"});
    c.specMajor = 11;
    c.specMinor = 7;
    c.checkCalls = [](const std::vector<zkthost::CallRecord>& calls) {
        EXPECT_EQ(Steps(-20, 30, 1), FramesOf(calls, 36, 100));
    };
    return c;
}

// Drawn straight into the output, which the host hands over cleared: no
// copy of the source.
EffectCase OnAlpha() {
    EffectCase c =
        Base("CompositeOnAlphaDrawsOnTransparency", {"Composite on Alpha=1", "Particle Density=0"});
    c.model = [](int32_t, int32_t, int) { return Colour{0, 0, 0, 0}; };
    c.deepTolerance = -1;
    return c;
}

EffectCase WithSources(EffectCase c) {
    c.layers.emplace_back("Start Color Source", Solid(10, 6, Colour{255, 0, 200, 0}));
    c.layers.emplace_back("End Color Source", Solid(20, 12, Colour{255, 0, 0, 220}));
    return c;
}

// A refused colour source ends the render with the host's answer after
// the first record, nothing left checked out.
EffectCase RefusedSource() {
    EffectCase c = WithSources(Base("ARefusedColourSourceEndsWithTheHostsAnswer", {}));
    c.refused = {{25, kFrame}};
    c.status = zkthost::kHostRefused;
    return c;
}

const EffectCase kCases[] = {
    DefaultWindow(),
    DoubledStep(),
    Source("AtTheStartFrameGivesTheSource", {"Start on Frame=10"}),
    Source("BeforeTheStartGivesTheSource", {"Start on Frame=20"}),
    Source("NoDensityGivesTheSource", {"Particle Density=0"}),
    Source("OpacityBoostMinus100GivesTheSource", {"Opacity Boost=-100"}),
    Source("ALifespanUnderAFrameGivesTheSource", {"Particle Lifespan=0.5"}),
    Against("BlurSoftensTheParticles", {"Blur=2"}, {"Blur=0"}, true),
    Against("OpacityBoostRaisesTheAlpha", {"Opacity Boost=100"}, {}, true),
    Against("SeedChangesTheParticles", {"Random Seed=5"}, {}, true),
    Against("SeedTruncatesTowardZero", {"Random Seed=-3.7"}, {"Random Seed=-3"}, false),
    Against("AddBlendsTheParticles", {"Compositing=Add"}, {}, true),
    Against("MidpointOffChangesTheColours", {"Use Midpoint=0"}, {}, true),
    Against("TheHeadMovesAlongThePath", {"Completion Time=10"}, {}, true),
    // No span to travel: the head has arrived and the whole tail is drawn
    // there, every particle from one point (a sparse one, for the depths).
    Against("CompletionTimeZeroDrawsTheTailOnTheDestination",
            {"Completion Time=0", "Particle Density=3"}, {"Particle Density=0"}, true),
    WithoutGroups(),
    OnAlpha(),
    WithSources(
        Against("ColourSourcesOfOtherSizesColourTheParticles", {}, {"Particle Density=0"}, true)),
    RefusedSource(),
};

ZKT_EFFECT_CASES(Comet, kCases);

} // namespace
