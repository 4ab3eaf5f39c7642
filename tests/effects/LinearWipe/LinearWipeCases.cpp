// "ZKT Linear Wipe" through its real plug-in files: a solid source wiped onto
// a solid background layer with a hard edge, each pixel the one or the
// other; the direction and its rotation over time; "Mix w Original";
// "Invert Wipe"; the animation modes over a clip; and, where no model gives
// the values, what the presets, borders, outputs and influence layer must
// and must not change.
#include "EffectBench.h"
#include "WipeCases.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace effectbench;

constexpr int32_t kW = 16, kH = 12;
const Colour kSource{255, 200, 40, 40};
const Colour kBack{255, 30, 60, 220};
// Pixel centres relative to the default "Wipe Start", the frame's centre.
constexpr double kCx = kW / 2.0 - 0.5, kCy = kH / 2.0 - 0.5;

Model Split(bool (*inside)(int32_t x, int32_t y)) {
    return [inside](int32_t x, int32_t y, int) { return inside(x, y) ? kSource : kBack; };
}

// The shared wipe case: a solid source onto the solid background.
const wipecases::CaseMaker Case{"ZKT Linear Wipe", {}};

bool RightOfEdge(int32_t x, int32_t) {
    return x - kCx < 4;
}

// The source and the background mixed half and half, per channel.
Colour Half() {
    auto mix = [](int s, int d) { return uint8_t(s + ((d - s) * 128 >> 8)); };
    return Colour{255, mix(kSource.red, kBack.red), mix(kSource.green, kBack.green),
                  mix(kSource.blue, kBack.blue)};
}

const EffectCase kCases[] = {
    // At the defaults the edge runs through the centre.
    Case("DefaultsCutThroughTheCentre", {}, Split([](int32_t x, int32_t) { return x < kCx; })),
    // "Direction" 90 is the renderer's angle 0: "Wipe Amount" 25 puts the
    // edge 4 pixels (25 % of 16) right of the centre, across the rows.
    Case("AmountMovesTheEdge", {"Wipe Amount=25"}, Split(RightOfEdge)),
    // "Direction" 0 is the angle 90: the distance runs up the frame.
    Case("DirectionZeroTurnsTheEdge", {"Wipe Amount=25", "Direction=0"},
         Split([](int32_t, int32_t y) { return kCy - y < 4; })),
    // "Rotation Rate" -675 over 4/30 s (frame 4) turns the default by 90.
    Case("RotationRateTurnsTheEdgeOverTime", {"Wipe Amount=25", "Rotation Rate=-675"},
         Split([](int32_t, int32_t y) { return kCy - y < 4; }), 4),
    Case("InvertWipeSwapsTheSides", {"Wipe Amount=25", "Invert Wipe=On"},
         Split([](int32_t x, int32_t) { return x - kCx > 4; })),
    // "Mix w Original": 100 gives the source; 50 the per-channel average.
    Case("MixFullGivesTheSource", {"Wipe Amount=25", "Mix w Original=100"},
         Split([](int32_t, int32_t) { return true; })),
    Case("MixHalfAveragesTheDrawing", {"Wipe Amount=25", "Mix w Original=50"},
         [](int32_t x, int32_t y, int) { return RightOfEdge(x, y) ? kSource : Half(); }),
    // "Pct. Done" 30 leaves 70 % to go: the edge at -9 + 18 x 0.7 = 3.6
    // pixels from the frame's centre.
    Case("PercentDoneThirtyLeavesSeventy", {"Animation=Pct. Done", "Percent Done=30"},
         Split([](int32_t x, int32_t) { return x - 8.0 < 3.6; })),
    // "Auto" over a clip of 4 frames: all source at its start, all
    // background past its end.
    Case("AutoAtTheStartKeepsTheSource", {"Animation=Auto"},
         Split([](int32_t, int32_t) { return true; }), 0, 4),
    Case("AutoPastTheEndShowsTheBackground", {"Animation=Auto"},
         Split([](int32_t, int32_t) { return false; }), 5, 4),
    // Borders switched off by "Borders On" draw nothing.
    Case("BordersOffDrawNoBorder",
         {"Wipe Amount=25", "Border On=On", "Border Thickness=40", "Borders On=Off"},
         Split(RightOfEdge)),
};

std::vector<std::string> Plus(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Where no model gives the values: a varied opaque source.
EffectCase Reference(const std::string& name, std::vector<std::string> settings,
                     std::vector<EffectCase::Reference> references, int32_t frame = 0) {
    EffectCase c = Case(name, settings, nullptr, frame);
    c.input = InputFrame{kW, kH, [](int32_t x, int32_t y) {
                             return Colour{255, uint8_t(15 * x), uint8_t(20 * y), 90};
                         }};
    for (EffectCase::Reference& r : references)
        r.settings = Plus({"Softness=0"}, r.settings);
    c.references = std::move(references);
    c.tolerance = 1;
    // The soft edge's weights are finer in the deep build.
    c.deepTolerance = 3;
    return c;
}

EffectCase WithLayer(EffectCase c, const std::string& layer) {
    c.layers.emplace_back(layer, InputFrame{kW, kH, [](int32_t x, int32_t y) {
                                                const uint8_t v = uint8_t(12 * (x + y));
                                                return Colour{255, v, uint8_t(255 - v), 128};
                                            }});
    return c;
}

const std::vector<std::string> kEdge = {"Wipe Amount=10", "Softness=20"};

const EffectCase kReferences[] = {
    // The angle is -(direction - 90 + the rotation's integral): "Direction"
    // 30 at rest is "Rotation Rate" -600 for 0.1 s; "Direction" 150 turns
    // the other way.
    Reference(
        "DirectionAndRotationAgree", Plus(kEdge, {"Direction=30"}),
        {{Plus(kEdge, {"Rotation Rate=-600"}), 3}, {Plus(kEdge, {"Direction=150"}), 0, true}}),
    // "Off" writes no pattern: the other pattern sliders change nothing.
    Reference("PatternOffIgnoresItsSliders", kEdge,
              {{Plus(kEdge, {"Pattern Amount=80", "Pattern Variation=60", "Pattern Offset=40"})}}),
    // The sines and the spectra write the same blocks.
    Reference("ThreeSinesAreThreeSpectra", Plus(kEdge, {"Pattern=3 Sines", "Pattern Variation=40"}),
              {{Plus(kEdge, {"Pattern=3 Spectra", "Pattern Variation=40"})}, {kEdge, 0, true}}),
    Reference(
        "ThreeSinesWithNoiseAreThreeSpectraWithNoise",
        Plus(kEdge, {"Pattern=3 Sines w Noise", "Pattern Variation=100"}),
        {{Plus(kEdge, {"Pattern=3 Spectra w Noise", "Pattern Variation=100"})}, {kEdge, 0, true}}),
    Reference("SinePatternBendsTheEdge", Plus(kEdge, {"Pattern=Sine 2", "Pattern Variation=60"}),
              {{kEdge, 0, true}}),
    Reference("NoisePatternBendsTheEdge", Plus(kEdge, {"Pattern=Rough Noise"}), {{kEdge, 0, true}}),
    // The offset is taken afresh at every frame: "Pattern Motion" moves
    // the pattern over time, "Pattern Offset" once.
    Reference("PatternMotionMovesThePattern",
              Plus(kEdge, {"Pattern=Opposing Waves", "Pattern Motion=30"}),
              {{Plus(kEdge, {"Pattern=Opposing Waves", "Pattern Motion=30"}), 4, true}}),
    Reference("BorderDrawsOnTheEdge", Plus(kEdge, {"Border On=On", "Border Thickness=40"}),
              {{kEdge, 0, true}}),
    Reference("SecondBorderDrawsBesideIt",
              Plus(kEdge, {"Border On=On", "Border 2 On=On", "Border 2 Thickness=30"}),
              {{Plus(kEdge, {"Border On=On"}), 0, true}}),
    Reference("ViewMatteShowsTheMatte", Plus(kEdge, {"Output=View Matte"}), {{kEdge, 0, true}}),
    Reference("BordersOnlyDrawsTheBorders",
              Plus(kEdge, {"Output=Borders Only", "Border On=On", "Border Thickness=40"}),
              {{Plus(kEdge, {"Border On=On", "Border Thickness=40"}), 0, true}}),
    WithLayer(Reference("InfluenceLayerBendsTheEdge",
                        Plus(kEdge, {"Influence=On", "Influence Intensity=40"}),
                        {{kEdge, 0, true}}),
              "Inf. Layer"),
    // Without a layer the influence reads the source: still a render.
    Reference("InfluenceWithoutLayerReadsTheSource",
              Plus(kEdge, {"Influence=On", "Influence Intensity=40"}), {{kEdge, 0, true}}),
};

ZKT_EFFECT_CASES(LinearWipe, kCases);
ZKT_EFFECT_CASES(LinearWipeReferences, kReferences);

// Every "Output" choice renders at both depths, banded as on one processor;
// each but the first and "Zoom" (a hard edge at rest leaves nothing to
// zoom) shows other than the alpha-multiplied wipe.
std::vector<EffectCase> Outputs() {
    const char* choices[] = {"Mult. Alpha",      "View Matte",   "Replace Alpha",
                             "Screen Alpha",     "Diff. Alpha",  "Zoom",
                             "Zoom Independent", "Borders Only", "Borders w Source"};
    const std::vector<std::string> drawn = Plus(kEdge, {"Border On=On"});
    std::vector<EffectCase> cases;
    int n = 0;
    for (const char* choice : choices) {
        const std::vector<std::string> settings = Plus(drawn, {std::string("Output=") + choice});
        const bool zoom = n == 5;
        const bool same = n == 0 || zoom;
        ++n;
        cases.push_back(Reference("Output" + std::to_string(n), settings,
                                  {{zoom ? settings : drawn, 0, !same}}));
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(LinearWipeOutputs, EffectBench, ::testing::ValuesIn(Outputs()),
                         ::effectbench::CaseName);

} // namespace
