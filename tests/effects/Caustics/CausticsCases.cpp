// Caustics end to end. A flat surface puts every ray on its own pixel, so
// each cell's lattice lands on its corner pixel and the next ones: counted
// here per axis (at density 7 four points on the corner pixel, three on the
// next), the last row and column stay dark. The views, the missing aux
// layer, the alpha from the light, the contrast curve and the time
// integral of "Mutation Rate" follow.
#include "EffectBench.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace effectbench;

const char* const kCaustics = "ZKT Caustics";
constexpr int32_t kW = 9, kH = 7;

Colour Grey(int32_t x, int32_t y) {
    const uint8_t v = uint8_t(30 + 20 * x + 5 * y);
    return Colour{255, v, v, v};
}
const InputFrame kGrey{kW, kH, Grey};

// Lattice points of a flat surface that land on pixel i of n along one axis.
int Points(int i, int n, int density) {
    if (density == 1)
        return i <= n - 3 ? 1 : 0;
    const int near = (density + 1) / 2, far = density - near; // within half a pixel, beyond
    int count = 0;
    if (i <= n - 3)
        count += near; // the cell with its corner here
    if (i >= 1 && i - 1 <= n - 3)
        count += far; // the cell to the left or above
    return count;
}

// One lattice point's share, as the renderer's 16.16 step squared gives it.
double Weight(int density) {
    const int64_t step = int64_t(float(1.0 / density) * 65536.0f + 0.5f);
    return double(int32_t((step * step + 0x8000) >> 16)) / 65536.0;
}

// The flat light of white at brightness 1 in 8-bit steps.
double FlatLight(int32_t x, int32_t y, int density, int32_t w = kW, int32_t h = kH) {
    return 255.0 * Points(x, w, density) * Points(y, h, density) * Weight(density);
}

uint8_t Level(double v) {
    return uint8_t(std::clamp(std::floor(v + 0.5), 0.0, 255.0));
}

const std::vector<std::string> kFlat = {"Wave Source=Filtered Layer", "Wave Height=0",
                                        "Brightness=100", "Alpha Source=Opaque",
                                        "Wave Smoothing=0"};
std::vector<std::string> Flat(std::vector<std::string> more) {
    more.insert(more.begin(), kFlat.begin(), kFlat.end());
    return more;
}

Model FlatModel(int density) {
    return [density](int32_t x, int32_t y, int) {
        const uint8_t v = Level(FlatLight(x, y, density));
        return Colour{255, v, v, v};
    };
}

EffectCase Case(const char* name, std::vector<std::string> settings, Model model,
                int tolerance = 1) {
    EffectCase c{name, kCaustics, std::move(settings), 0, kGrey};
    c.model = std::move(model);
    c.tolerance = tolerance;
    return c;
}

// Fractal waves at frame 4 (time step 100 of 3000): the rate rising from 0
// to 90 sums, by trapezoids with half a step of the rate at time 0, to what
// a constant 40 gives, 180 steps of rate.
// Fractal light that stays on a small frame.
const std::vector<std::string> kNear = {"Projection Distance=1", "Wave Height=10", "Brightness=100",
                                        "Alpha Source=Opaque"};
std::vector<std::string> Near(std::vector<std::string> more) {
    more.insert(more.begin(), kNear.begin(), kNear.end());
    return more;
}
const InputFrame kWideGrey{24, 16, Grey};

EffectCase MutationIntegral() {
    EffectCase c{"AKeyframedRateIntegratesLikeItsConstantMean", kCaustics,
                 Near({"Mutation Rate=0@0,90@4"}), 4, kWideGrey};
    c.references.push_back({Near({"Mutation Rate=40"}), 4, false});
    c.references.push_back({Near({"Mutation Rate=20"}), 4, true});
    // The rate is checked out at every step from time 0 up to the frame.
    c.checkCalls = [](const std::vector<zkthost::CallRecord>& calls) {
        std::vector<int32_t> times;
        for (const zkthost::CallRecord& call : calls)
            if (call.kind == zkthost::CallRecord::Checkout && call.index == 24)
                times.push_back(call.time);
        EXPECT_EQ(std::vector<int32_t>({0, 100, 200, 300}), times);
    };
    return c;
}

// Frames rendered before by the same instance change nothing.
EffectCase NoHistory() {
    EffectCase c{
        "ThePatternDoesNotDependOnEarlierFrames", kCaustics, {"Alpha Source=Opaque"}, 5, kGrey};
    c.leadIn = {2, 9};
    c.references.push_back({{"Alpha Source=Opaque"}, 5, false});
    return c;
}

// A local time step of 0 takes the host's.
EffectCase LocalStepZero() {
    EffectCase c = MutationIntegral();
    c.name = "ALocalTimeStepOfZeroTakesTheHostsStep";
    c.localTimeStep = 0;
    c.checkCalls = nullptr;
    return c;
}

const EffectCase kCases[] = {
    Case("FlatSurfaceAtDensitySevenSharesTheBorders", Flat({}), FlatModel(7)),
    Case("FlatSurfaceAtDensityOneLightsTheCorners", Flat({"Sampling Density=1"}), FlatModel(1)),
    [] {
        EffectCase c = Case("LowQualityTakesOnePointPerCell", Flat({}), FlatModel(1));
        c.quality = PF_Quality_LO;
        return c;
    }(),
    Case(
        "ContrastTwoWeighsByTheLightsLuminance", Flat({"Contrast=2"}),
        [](int32_t x, int32_t y, int) {
            const double v = FlatLight(x, y, 7);
            const uint8_t out = Level(v * (1.201 * v / 255.0));
            return Colour{255, out, out, out};
        },
        2),
    WithReference(Case("ContrastNearOneChangesNothing", Flat({"Contrast=1.005"}), FlatModel(7)),
                  Flat({}), false),
    // The brightest channel becomes the alpha and full scale.
    Case("UnmultImageTakesTheAlphaFromTheLight", Flat({"Alpha Source=Unmult Image"}),
         [](int32_t x, int32_t y, int) {
             const uint8_t v = Level(FlatLight(x, y, 7));
             return v == 0 ? Colour{0, 0, 0, 0} : Colour{v, 255, 255, 255};
         }),
    WithReference(Case("AMissingAuxLayerGivesAFlatSurface",
                       Flat({"Wave Source=Aux Layer", "Wave Height=50"}), FlatModel(7)),
                  Flat({}), false),
    Case("AMissingAuxLayerLightsWhite", Flat({"Color Source=Aux Layer", "Color=200,0,0"}),
         FlatModel(7)),
    Case("AMissingAuxLayerGivesOpaqueAlpha", Flat({"Alpha Source=Aux Layer"}), FlatModel(7)),
    Case("AColourLightsInItsColour", Flat({"Color=255,128,0"}),
         [](int32_t x, int32_t y, int) {
             const double v = FlatLight(x, y, 7) / 255.0;
             return Colour{255, Level(255 * v), Level(128 * v), 0};
         }),
    Case("WavesShowsTheHeightField",
         {"View=Waves", "Wave Source=Filtered Layer", "Wave Smoothing=0"},
         [](int32_t x, int32_t y, int) { return Grey(x, y); }),
    Case(
        "ColorShowsTheColourControl", {"View=Color", "Color=10,200,30"},
        [](int32_t, int32_t, int) {
            return Colour{255, 10, 200, 30};
        },
        0),
    Case(
        "ColorShowsTheFilteredLayer", {"View=Color", "Color Source=Filtered Layer"},
        [](int32_t x, int32_t y, int) { return Grey(x, y); }, 0),
    [] {
        EffectCase c = Case(
            "FramesUnderThreePixelsGetNoLight", Flat({}),
            [](int32_t, int32_t, int) {
                return Colour{255, 0, 0, 0};
            },
            0);
        c.input = InputFrame{2, 5, Grey};
        return c;
    }(),
    Case(
        "UnderShowsTheOpaqueSource", Flat({"Compositing=Under"}),
        [](int32_t x, int32_t y, int) { return Grey(x, y); }, 0),
    Case(
        "MixFullCopiesTheSource", {"Mix with Original=100"},
        [](int32_t x, int32_t y, int) { return Grey(x, y); }, 0),
    MutationIntegral(),
    LocalStepZero(),
    NoHistory(),
};
ZKT_EFFECT_CASES(Caustics, kCases);

} // namespace
