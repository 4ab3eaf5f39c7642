// DeGrain through its plug-in files: the mix that copies the source, the
// mean level kept by the filter on a flat frame, the mid grey of the
// removed grain without contrast, the Setup steps' fixed values, detail
// restored at Threshold 0, a sample taken, locked, flattened or crossed out.
#include "EffectBench.h"

#include <algorithm>
#include <vector>

namespace {

using namespace effectbench;

constexpr char kEffect[] = "ZKT DeGrain";

uint8_t Noise(int32_t x, int32_t y, int32_t salt) {
    uint32_t h = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u ^ uint32_t(salt) * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    return uint8_t(64 + (h >> 24) % 128);
}
const InputFrame kNoisy{40, 40, [](int32_t x, int32_t y) {
                            return Colour{255, Noise(x, y, 1), Noise(x, y, 2), Noise(x, y, 3)};
                        }};
const InputFrame kGrey{24, 20, [](int32_t, int32_t) { return Colour{255, 128, 128, 128}; }};
const InputFrame kRamp = Ramp(16, 8);

EffectCase Case(const char* name, std::vector<std::string> settings) {
    EffectCase c;
    c.name = name;
    c.effect = kEffect;
    c.settings = std::move(settings);
    c.input = kNoisy;
    // The filtered channels round once per build.
    c.tolerance = 2;
    return c;
}

EffectCase Sampled(const char* name, std::vector<std::string> settings,
                   std::vector<EffectCase::Reference> references) {
    EffectCase c = Case(name, std::move(settings));
    c.layers = {{"Sample Layer", kNoisy}};
    c.references = std::move(references);
    return c;
}

EffectCase ExactCopy() {
    EffectCase c = Case("MixOfAHundredCopiesWithoutSampling", {"Mix with Original=100"});
    c.input = kRamp;
    c.layers = {{"Sample Layer", kNoisy}};
    c.model = [](int32_t x, int32_t y, int) { return kRamp.pixel(x, y); };
    c.tolerance = 0;
    c.checkouts = std::vector<EffectCase::Checkout>{};
    return c;
}

// Grain has no mean: the flat frame keeps its level.
EffectCase FlatFrameKeepsItsLevel() {
    EffectCase c = Case("BlurGrainKeepsAFlatFrame", {"Setup=2: Blur Grain"});
    c.input = kGrey;
    c.model = [](int32_t, int32_t, int) { return Colour{255, 128, 128, 128}; };
    c.tolerance = 1;
    return c;
}

EffectCase RemovedGrainWithoutContrast() {
    EffectCase c = Sampled("RemovedGrainWithoutContrastIsMidGrey",
                           {"View=Removed Grain", "View Contrast=0"}, {});
    c.input = kRamp;
    // 0x4000 is 128 in 8 bits; the 8-bit build writes 127.
    c.model = [](int32_t, int32_t, int) { return Colour{255, 127, 127, 127}; };
    c.tolerance = 1;
    return c;
}

EffectCase RestoredAtThresholdZero() {
    EffectCase c = Sampled("ThresholdZeroRestoresEveryChangedPixel",
                           {"Setup=4: Restore Detail", "Threshold=0"}, {});
    c.model = [](int32_t x, int32_t y, int) { return kNoisy.pixel(x, y); };
    c.tolerance = 0;
    return c;
}

EffectCase BlurGrainIgnoresItsFixedControls() {
    const std::vector<std::string> base = {"Setup=2: Blur Grain", "Sample Center=20,20"};
    auto with = [&](std::vector<std::string> more) {
        more.insert(more.begin(), base.begin(), base.end());
        return more;
    };
    EffectCase c = Sampled("BlurGrainIgnoresThresholdHiPassAndPadding", base,
                           {{with({"Threshold=0", "HiPass Filter=90", "Edge Padding=0"}), 0, false},
                            {with({"Filter Strength=100"}), 0, true}});
    return c;
}

EffectCase SampleCheckedOutAtItsFrame() {
    EffectCase c = Sampled("SampleFrameIsAnAbsoluteFrame", {"Sample Frame #=2"}, {});
    c.frame = 4;
    c.duration = 6;
    // The input at frame 4, then the sample layer at frame 2.
    c.checkouts = std::vector<EffectCase::Checkout>{{7, 2}};
    return c;
}

// A 16-pixel box centred 5 pixels from the corner keeps 13 x 13: no sample,
// a red cross inside the white and black frames.
EffectCase CrossedOut() {
    EffectCase c = Sampled("BoxBelowSixteenIsCrossedOut",
                           {"View=Sample Layer", "Sample Size=16", "Sample Center=5,5"}, {});
    c.pixels = {{6, 6, Colour{255, 255, 0, 0}},
                {14, 5, Colour{255, 255, 255, 255}},
                {15, 5, Colour{255, 0, 0, 0}},
                {30, 30, kNoisy.pixel(30, 30)}};
    c.tolerance = 0;
    return c;
}

// At half resolution the 32-pixel box is drawn 16 pixels wide, crossed out,
// its centre (in the layer's full-size pixels) at 10,10 of the frame.
EffectCase HalfResolutionView() {
    EffectCase c =
        Sampled("HalfResolutionCrossesTheBoxOut", {"View=Sample Layer", "Sample Center=20,20"}, {});
    c.downsampleX = {1, 2};
    c.downsampleY = {1, 2};
    c.pixels = {{10, 10, Colour{255, 255, 0, 0}},
                {19, 5, Colour{255, 255, 255, 255}},
                {0, 5, Colour{255, 0, 0, 0}}};
    c.tolerance = 0;
    return c;
}

EffectCase Flattened() {
    EffectCase c = Sampled(
        "ProfilesSurviveAFlatten", {"Sample Center=20,20"},
        {{{"Sample Center=20,20"}, 0, false}, {{"Sample Center=20,20", "Lock Sample=1"}, 0, true}});
    c.leadIn = {0};
    c.flattenBeforeFrame = true;
    // Locked after the flatten: the frame shows the profiles read back.
    c.changesBeforeFrame = {"Lock Sample=1"};
    return c;
}

// Each supervision pass asks whether the sample's controls changed since the
// state the previous pass kept, in the order Sample Layer, Frame #, Size,
// Center, and stops at the first that did; a state never kept counts as
// changed.
EffectCase ChangedSinceThePreviousPass() {
    EffectCase c = Case("SupervisionAsksWhatChangedSinceThePreviousPass",
                        {"Sample Frame #=3", "Sample Size=20"});
    // No sample layer: the default profiles filter the frame.
    c.references = {{{}, 0, false}};
    c.checkCalls = [](const std::vector<zkthost::CallRecord>& calls) {
        // The effect's passes: the queries of one parameter each, between
        // the states kept.
        std::vector<std::vector<int32_t>> passes(1);
        for (const zkthost::CallRecord& r : calls) {
            if (r.kind == zkthost::CallRecord::ParamChanged && r.index >= 0)
                passes.back().push_back(r.index);
            else if (r.kind == zkthost::CallRecord::CurrentState && !passes.back().empty())
                passes.emplace_back();
        }
        if (passes.back().empty())
            passes.pop_back();
        if (passes.empty())
            return; // a run without supervision (the twin on its own)
        EXPECT_EQ(std::vector<int32_t>{7}, passes.front());
        const std::vector<int32_t> order = {7, 10, 8, 9};
        for (const std::vector<int32_t>& pass : passes) {
            ASSERT_LE(pass.size(), order.size());
            EXPECT_TRUE(std::equal(pass.begin(), pass.end(), order.begin()));
        }
        EXPECT_GT(passes.size(), 1u);
    };
    return c;
}

const EffectCase kCases[] = {
    ExactCopy(),
    FlatFrameKeepsItsLevel(),
    RemovedGrainWithoutContrast(),
    RestoredAtThresholdZero(),
    BlurGrainIgnoresItsFixedControls(),
    // A measured sample filters otherwise than the default profiles.
    Sampled("SampledProfilesReplaceTheDefaults", {"Sample Center=20,20"},
            {{{"Sample Center=20,20", "Lock Sample=1"}, 0, true}}),
    // Locked, the moved box keeps the profiles measured before.
    [] {
        EffectCase c =
            Sampled("LockedSampleKeepsItsProfiles", {"Sample Center=20,20"},
                    {{{"Sample Center=20,20"}, 0, false}, {{"Sample Center=12,30"}, 0, true}});
        c.leadIn = {0};
        c.changesBeforeFrame = {"Lock Sample=1", "Sample Center=12,30"};
        return c;
    }(),
    SampleCheckedOutAtItsFrame(),
    CrossedOut(),
    HalfResolutionView(),
    Flattened(),
    ChangedSinceThePreviousPass(),
};

ZKT_EFFECT_CASES(DeGrain, kCases);

} // namespace
