// "ZKT Sparks" through its plug-in files: the frames that must give the
// source exactly (a system not yet started, no sparks, opacity -100), the
// settings that must and must not change the sparks, the window's reads in
// the host's check-out log, the layers, and a refused layer. The sparks
// themselves have no model of their own: each case tells what its setting
// must change against a reference render.
#include "EffectBench.h"

#include <algorithm>

namespace {

using namespace effectbench;

constexpr const char* kSparks = "ZKT Sparks";
const Colour kGround{255, 30, 40, 50};

// Slow sparks stay inside the small frame for their four steps, and few
// of them overlap.
const std::vector<std::string> kSlow = {"Spark Velocity=20", "Amount=6"};

std::vector<std::string> Slow(std::vector<std::string> more) {
    std::vector<std::string> s = kSlow;
    s.insert(s.end(), more.begin(), more.end());
    return s;
}

EffectCase Base(const char* name, std::vector<std::string> settings) {
    EffectCase c;
    c.name = name;
    c.effect = kSparks;
    c.settings = Slow(std::move(settings));
    c.input = Solid(32, 24, kGround);
    // Every spark starts on the producer's pixel, where the 30 sparks of
    // the window composite one over another and each 8-bit composite
    // (coverage x alpha >> 8 on a scale of 255) falls up to a step short
    // of the 16-bit one; the midpoint alpha alone is 191 in 8 bits and
    // 24576 (192) in 16.
    c.deepTolerance = 18;
    return c;
}

EffectCase Source(const char* name, std::vector<std::string> settings, int32_t frame = 0) {
    EffectCase c = Base(name, std::move(settings));
    c.frame = frame;
    c.model = [](int32_t, int32_t, int) { return kGround; };
    c.deepTolerance = -1;
    return c;
}

EffectCase Against(const char* name, std::vector<std::string> settings,
                   std::vector<std::string> reference, bool differs) {
    EffectCase c = Base(name, std::move(settings));
    c.references = {{Slow(std::move(reference)), 0, differs}};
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

// Frame 0 with the defaults: four life steps and five records, read at
// frames -4 to 0; the producer at the system's age; the forces at the
// current frame first. "Start on Frame" -30 reaches the host as 16.16
// rounded toward zero and reads back as -29.99998, which truncates to
// -29: the system's age is 29 frames.
EffectCase DefaultWindow() {
    EffectCase c = Against("DefaultsDrawSparksOverTheSource", {}, {"Amount=0"}, true);
    c.checkCalls = [](const std::vector<zkthost::CallRecord>& calls) {
        const std::vector<int32_t> steps = {-4, -3, -2, -1, 0};
        EXPECT_EQ(steps, FramesOf(calls, 4, 100));  // "Amount"
        EXPECT_EQ(steps, FramesOf(calls, 33, 100)); // "End Opacity"
        const std::vector<int32_t> producer = {29, -4, -3, -2, -1, 0};
        EXPECT_EQ(producer, FramesOf(calls, 5, 100)); // "Producer XY"
        const std::vector<int32_t> gravity = {0, -4, -3, -2, -1, 0};
        EXPECT_EQ(gravity, FramesOf(calls, 45, 100)); // "Gravity"
    };
    return c;
}

// Without groups the host numbers the parameters without the twelve group
// rows: "Gravity" is its 37th. The record reads the parameter of the
// control's own slot, keyframed or not.
EffectCase WithoutGroups() {
    EffectCase c = Source("WithoutGroupsTheRecordsReadTheirOwnParameters",
                          {"Start Opacity=0@-10,0@10", "End Opacity=0"});
    c.specMajor = 11;
    c.specMinor = 7;
    c.checkCalls = [](const std::vector<zkthost::CallRecord>& calls) {
        const std::vector<int32_t> gravity = {0, -4, -3, -2, -1, 0};
        EXPECT_EQ(gravity, FramesOf(calls, 36, 100));
    };
    return c;
}

// Locked to its start frame, the system at frame 7 is the one at its age
// of 3 frames, frame 0 of a system started on frame -3.5 (truncated).
EffectCase HeldFrame() {
    EffectCase c =
        Against("ManualAnimationHoldsTheSystemsAge", {"Manual Animation=1", "Start on Frame=3"},
                {"Start on Frame=-3.5"}, false);
    c.frame = 7;
    return c;
}

EffectCase KeyframedGravityInTheWindow() {
    EffectCase c = Against("GravityKeyframedInsideTheWindowMoves", {"Gravity=0@-4,400@0"},
                           {"Gravity=0"}, true);
    return c;
}

// Drawn straight into the output as the host handed it: no copy of the
// source, so without sparks the output keeps what it held.
EffectCase OnAlpha() {
    EffectCase c = Base("CompositeOnAlphaDrawsIntoTheOutputAsHandedOver",
                        {"Composite on Alpha=1", "Amount=0"});
    c.poison = true;
    c.untouched = true;
    return c;
}

EffectCase WithReflection(EffectCase c) {
    c.layers.emplace_back("Reflect off Layer", Solid(10, 6, Colour{255, 0, 200, 0}));
    return c;
}

// The colour reference layer is checked out first; the refused reflection
// layer ends the render with the host's answer, nothing left checked out.
EffectCase RefusedReflection() {
    EffectCase c = WithReflection(Base("ARefusedReflectionLayerEndsWithTheHostsAnswer", {}));
    c.refused = {{39, 0}};
    c.status = zkthost::kHostRefused;
    c.poison = true;
    c.untouched = true;
    return c;
}

const EffectCase kCases[] = {
    DefaultWindow(),
    Source("NotStartedGivesTheSource", {"Start on Frame=10"}, 5),
    Source("NoAmountGivesTheSource", {"Amount=0"}),
    Source("OverallOpacityMinus100GivesTheSource", {"Overall Opacity=-100"}),
    Source("ManualAnimationBeforeTheStartGivesTheSource",
           {"Manual Animation=1", "Start on Frame=-2.9"}, 7),
    Against("ManualAnimationTruncatesTheStartFrame", {"Manual Animation=1", "Start on Frame=2.9"},
            {"Manual Animation=1", "Start on Frame=2"}, false),
    HeldFrame(),
    Against("OverallOpacityRaisesTheAlpha", {"Overall Opacity=100"}, {}, true),
    Against("TrailsDifferFromStreaks", {"Spark Shape=Trails"}, {}, true),
    Against("SeedChangesTheSparks", {"Random Seed=5"}, {}, true),
    Against("SeedTruncatesTowardZero", {"Random Seed=-3.7"}, {"Random Seed=-3"}, false),
    Against("CustomEndColorChangesTheSparks", {"End Color Mode=Custom Color"}, {}, true),
    KeyframedGravityInTheWindow(),
    WithoutGroups(),
    OnAlpha(),
    WithReflection(Against("AReflectionLayerOfItsOwnSizeRenders", {"Gravity=200"}, {}, true)),
    RefusedReflection(),
};

ZKT_EFFECT_CASES(Sparks, kCases);

} // namespace
