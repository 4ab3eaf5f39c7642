// Match Grain through its plug-in files: the mix that copies the source, the
// flat grey of grain without contrast, grain that repeats for its frame and
// seed, a sample measured or left alone (cut below 32 pixels, locked, half
// resolution), the sample view's marks and grain kept across a flatten.
#include "EffectBench.h"

#include <vector>

namespace {

using namespace effectbench;

constexpr char kEffect[] = "ZKT Match Grain";

const InputFrame kRamp = Ramp(16, 8);

// Coarse noise of its own per pixel: a sample with grain in every channel.
uint8_t Noise(int32_t x, int32_t y, int32_t salt) {
    uint32_t h = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u ^ uint32_t(salt) * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    return uint8_t(64 + (h >> 24) % 128);
}
const InputFrame kNoisy{40, 40, [](int32_t x, int32_t y) {
                            return Colour{255, Noise(x, y, 1), Noise(x, y, 2), Noise(x, y, 3)};
                        }};
const InputFrame kGrey{40, 40, [](int32_t, int32_t) { return Colour{255, 128, 128, 128}; }};

EffectCase Case(const char* name, std::vector<std::string> settings) {
    EffectCase c;
    c.name = name;
    c.effect = kEffect;
    c.settings = std::move(settings);
    c.input = kRamp;
    // The builds' offsets are 16384 and 127: one 8-bit level apart, one
    // more for the rounding of each build's grain.
    c.tolerance = 2;
    return c;
}

EffectCase Unchanged(const char* name, std::vector<std::string> settings) {
    EffectCase c = Case(name, std::move(settings));
    c.model = [](int32_t x, int32_t y, int) { return kRamp.pixel(x, y); };
    c.tolerance = 0;
    return c;
}

// The grain of a sample of the noisy layer, on the grey frame.
EffectCase Sampled(const char* name, std::vector<std::string> settings,
                   std::vector<EffectCase::Reference> references) {
    EffectCase c = Case(name, std::move(settings));
    c.input = kGrey;
    c.layers = {{"Sample Layer", kNoisy}};
    c.references = std::move(references);
    return c;
}

const std::vector<std::string> kGrain = {"View=Generated Grain", "Grain=RGB"};
std::vector<std::string> Grain(std::vector<std::string> more) {
    more.insert(more.begin(), kGrain.begin(), kGrain.end());
    return more;
}

EffectCase ExactCopy() {
    EffectCase c = Unchanged("MixOfAHundredCopiesWithoutAnalysis", {"Mix with Original=100"});
    c.layers = {{"Sample Layer", kNoisy}};
    // The sample is due for analysis, yet never checked out.
    c.checkouts = std::vector<EffectCase::Checkout>{};
    return c;
}

EffectCase FlatGrey() {
    EffectCase c = Case("NoContrastIsFlatGrey", {"View=Generated Grain", "Match Contrast=0",
                                                 "Grain Contrast=0", "Mix with Original=0"});
    // 16384 is 128 in 8 bits; the 8-bit build writes 127.
    c.model = [](int32_t, int32_t, int) { return Colour{255, 127, 127, 127}; };
    c.tolerance = 1;
    return c;
}

EffectCase SampleCheckedOutAtItsFrame() {
    EffectCase c = Sampled("SampleFrameIsCheckedOut", Grain({"Sample Frame #=2"}), {});
    c.duration = 5;
    c.checkouts = std::vector<EffectCase::Checkout>{{11, 2}};
    return c;
}

// A 32-pixel square centred 5 pixels from the corner keeps 21 x 21: no
// analysis, and the sample view crosses it out in red inside its white
// frame.
EffectCase CrossedOut() {
    EffectCase c =
        Sampled("SampleCutBelow32IsCrossedOut", {"View=Sample Layer", "Sample Center=5,5"}, {});
    c.pixels = {{10, 10, Colour{255, 255, 0, 0}},
                {22, 16, Colour{255, 255, 255, 255}},
                {23, 16, Colour{255, 0, 0, 0}},
                {30, 30, kNoisy.pixel(30, 30)}};
    c.tolerance = 0;
    return c;
}

EffectCase Flattened() {
    EffectCase c = Sampled("GrainSurvivesAFlatten", Grain({"Sample Center=20,20"}),
                           {{Grain({"Sample Center=20,20"}), 0, false},
                            {Grain({"Sample Center=20,20", "Lock Sample=1"}), 0, true}});
    c.leadIn = {0};
    c.flattenBeforeFrame = true;
    // Locked after the flatten: the frame shows the records read back.
    c.changesBeforeFrame = {"Lock Sample=1"};
    return c;
}

EffectCase HalfResolution() {
    EffectCase c = Sampled("HalfResolutionRendersStoredGrain", Grain({"Sample Center=20,20"}),
                           {{Grain({"Sample Center=20,20", "Lock Sample=1"}), 0, false}});
    c.downsampleX = {1, 2};
    c.downsampleY = {1, 2};
    return c;
}

const EffectCase kCases[] = {
    ExactCopy(),
    FlatGrey(),
    // Grain of no swing leaves the source as it was.
    Unchanged("NoContrastKeepsTheSource", {"Match Contrast=0", "Grain Contrast=0"}),
    [] {
        EffectCase c = Case("SameFrameAndSeedRepeat", Grain({"Random Seed=3"}));
        c.references = {{Grain({"Random Seed=3"}), 0, false},
                        {Grain({"Random Seed=4"}), 0, true},
                        {Grain({"Random Seed=3"}), 1, true},
                        {{"Mix with Original=100"}, 0, true}};
        c.duration = 2;
        return c;
    }(),
    [] {
        EffectCase c =
            Case("MixOfNinetyNinePointNineDiffersFromACopy",
                 Grain({"Mix with Original=99.9", "Grain Contrast=100", "Match Contrast=0"}));
        c.references = {{Grain({"Mix with Original=100"}), 0, true}};
        // The ramp's transparent pixels keep colour only the deep build holds.
        c.premultipliedAgree = true;
        return c;
    }(),
    // A measured sample gives other grain than the flat records.
    Sampled("MeasuredGrainReplacesTheFlatRecords", Grain({"Sample Center=20,20"}),
            {{Grain({"Sample Center=20,20", "Lock Sample=1"}), 0, true}}),
    Sampled("SampleCutBelow32IsNotMeasured", Grain({"Sample Center=5,5"}),
            {{Grain({"Sample Center=5,5", "Lock Sample=1"}), 0, false}}),
    SampleCheckedOutAtItsFrame(),
    CrossedOut(),
    Flattened(),
    HalfResolution(),
    [] {
        // Locked, the moved sample keeps the grain measured before.
        EffectCase c = Sampled("LockedSampleKeepsItsGrain", Grain({"Sample Center=20,20"}),
                               {{Grain({"Sample Center=20,20"}), 0, false},
                                {Grain({"Sample Center=12,12"}), 0, true}});
        c.leadIn = {0};
        c.changesBeforeFrame = {"Lock Sample=1", "Sample Center=12,12"};
        return c;
    }(),
};

ZKT_EFFECT_CASES(MatchGrain, kCases);

} // namespace
