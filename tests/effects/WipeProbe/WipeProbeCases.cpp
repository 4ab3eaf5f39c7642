// The wipe base's probe through its real plug-in files, one hard-edged case
// per renderer: a solid source wiped onto a solid background layer, each
// pixel either the one or the other by the renderer's geometry; the
// completion that "Animation" stores at the clip's ends and from "Percent
// Done"; the blend and the texture where no model gives the values.
#include "EffectBench.h"
#include "WipeCases.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace effectbench;

constexpr int32_t kW = 16, kH = 12;
const Colour kSource{255, 200, 40, 40};
const Colour kBack{255, 30, 60, 220};
// Pixel centres relative to the wipe centre at the default "Wipe Start".
constexpr double kCx = kW / 2.0 - 0.5, kCy = kH / 2.0 - 0.5;

// Source where inside holds, background elsewhere.
Model Split(bool (*inside)(int32_t x, int32_t y)) {
    return [inside](int32_t x, int32_t y, int) { return inside(x, y) ? kSource : kBack; };
}

// The shared wipe case: a solid source onto the solid background.
const wipecases::CaseMaker Case{"ZKT Wipe Probe", {"Rotation=0"}};

// Two stripes across the rows, centred 3 pixels above and below the
// centre (fitted to the frame), half width 1.6 (20 % of the width over two).
bool InRowStripe(int32_t, int32_t y) {
    return std::fabs(y - (kCy - 3)) < 1.6 || std::fabs(y - (kCy + 3)) < 1.6;
}
// The second set, turned a quarter: centred 4 pixels left and right.
bool InColumnStripe(int32_t x, int32_t) {
    return std::fabs(x - (kCx - 4)) < 1.6 || std::fabs(x - (kCx + 4)) < 1.6;
}

const EffectCase kCases[] = {
    // The edge 4 pixels (25 % of 16) right of the centre, across the rows.
    Case("LinearManualEdge", {"Wipe Kind=Linear", "Wipe Amount=25"},
         Split([](int32_t x, int32_t) { return x - kCx < 4; })),
    // Rotation 90 turns the edge: the distance runs up the frame.
    Case("LinearTurnedEdge", {"Wipe Kind=Linear", "Wipe Amount=25", "Rotation=90"},
         Split([](int32_t, int32_t y) { return kCy - y < 4; })),
    // "Pct. Done" 30 stores 70 % to go: the edge at -9 + 18 x 0.7 = 3.6
    // pixels from the frame's centre (8), not at -3.6.
    Case("PercentDoneThirtyLeavesSeventy",
         {"Wipe Kind=Linear", "Animation=Pct. Done", "Percent Done=30"},
         Split([](int32_t x, int32_t) { return x - 8.0 < 3.6; })),
    // "Auto": time 0 stores 100 (all source), past the clip's end 0 (all
    // background), also for a clip of no length (taken as one unit).
    Case("AutoAtTheStartKeepsTheSource", {"Wipe Kind=Linear", "Animation=Auto"},
         Split([](int32_t, int32_t) { return true; }), 0, 3),
    Case("AutoPastTheEndShowsTheBackground", {"Wipe Kind=Linear", "Animation=Auto"},
         Split([](int32_t, int32_t) { return false; }), 5, 3),
    Case("AutoOnAClipOfNoLength", {"Wipe Kind=Linear", "Animation=Auto"},
         Split([](int32_t, int32_t) { return true; }), 0, 0),
    Case("AutoOnAClipOfNoLengthAfterItsStart", {"Wipe Kind=Linear", "Animation=Auto"},
         Split([](int32_t, int32_t) { return false; }), 1, 0),
    // "Invert Wipe" swaps the sides of the edge.
    Case("InvertedEdgeSwapsTheSides", {"Wipe Kind=Linear", "Wipe Amount=25", "Invert Wipe=On"},
         Split([](int32_t x, int32_t) { return x - kCx > 4; })),
    // A circle of radius 4 around the centre.
    Case("RadialCircle", {"Wipe Kind=Radial", "Wipe Amount=25"},
         Split([](int32_t x, int32_t y) { return std::hypot(x - kCx, y - kCy) < 4; })),
    // "Width" 50 is a half width of 4 pixels.
    Case("RectangularSquare", {"Wipe Kind=Rectangular", "Wipe Amount=50", "Rotation=0"},
         Split([](int32_t x, int32_t y) {
             return std::fabs(x - kCx) < 4 && std::fabs(y - kCy) < 4;
         })),
    Case("TwoStripes", {"Wipe Kind=Multi Stripe", "Wipe Amount=20", "Stripe Count=2"},
         Split(InRowStripe)),
    Case("CrissCrossIntersect",
         {"Wipe Kind=Criss Cross", "Wipe Amount=20", "Stripe Count=2", "Combine=Intersect"},
         Split([](int32_t x, int32_t y) { return InRowStripe(x, y) && InColumnStripe(x, y); })),
    Case("CrissCrossUnion",
         {"Wipe Kind=Criss Cross", "Wipe Amount=20", "Stripe Count=2", "Combine=Union"},
         Split([](int32_t x, int32_t y) { return InRowStripe(x, y) || InColumnStripe(x, y); })),
    Case("CrissCrossSecondSetAlone",
         {"Wipe Kind=Criss Cross", "Wipe Amount=20", "Stripe Count=2", "Combine=Stripes 2"},
         Split(InColumnStripe)),
    // Without maps every pixel's value is 0: the cut above it keeps the
    // source, below it shows the background.
    Case("TexturedCutAboveEveryValue", {"Wipe Kind=Textured", "Texture Depth=10"},
         Split([](int32_t, int32_t) { return true; })),
    Case("TexturedCutBelowEveryValue", {"Wipe Kind=Textured", "Texture Depth=-10"},
         Split([](int32_t, int32_t) { return false; })),
    // Borders switched off by "Borders On" draw nothing.
    Case("BordersOffDrawNoBorder",
         {"Wipe Kind=Linear", "Wipe Amount=25", "Border On=On", "Border Thickness=40",
          "Borders On=Off", "Master Offset=10"},
         Split([](int32_t x, int32_t) { return x - kCx < 4; })),
};

ZKT_EFFECT_CASES(WipeProbe, kCases);

// Where no model gives the values: what the controls must and must not change.
EffectCase Reference(const std::string& name, std::vector<std::string> settings,
                     std::vector<EffectCase::Reference> references) {
    EffectCase c = Case(name, std::move(settings), nullptr);
    // Opaque, so that the source's own alpha hides nothing.
    c.input = InputFrame{kW, kH, [](int32_t x, int32_t y) {
                             return Colour{255, uint8_t(15 * x), uint8_t(20 * y), 90};
                         }};
    c.references = std::move(references);
    c.tolerance = 1;
    return c;
}

// A layer parameter showing a frame of its own: a diagonal ramp.
EffectCase WithLayer(EffectCase c, const std::string& layer) {
    c.layers.emplace_back(layer, InputFrame{kW, kH, [](int32_t x, int32_t y) {
                                                const uint8_t v = uint8_t(12 * (x + y));
                                                return Colour{255, v, uint8_t(255 - v), 128};
                                            }});
    return c;
}

const EffectCase kReferences[] = {
    // A blend other than "50 50 Mix" lays the soft edge through the mixer.
    Reference("BlendModeChangesTheSoftEdge",
              {"Wipe Kind=Linear", "Wipe Amount=10", "Softness=40", "Blend=Screen"},
              {{{"Softness=0", "Rotation=0", "Wipe Kind=Linear", "Wipe Amount=10", "Softness=40"},
                0,
                true}}),
    // The fractal texture bends the edge; white noise alone does too.
    Reference("FractalTextureBendsTheEdge",
              {"Wipe Kind=Linear", "Wipe Amount=10", "Texture=Fractal Noise",
               "Fractal Intensity=80", "Downsample=2"},
              {{{"Softness=0", "Rotation=0", "Wipe Kind=Linear", "Wipe Amount=10"}, 0, true}}),
    Reference("TexturedWipeFollowsTheTexture",
              {"Wipe Kind=Textured", "Texture Depth=0", "Softness=20", "Texture=Fractal Noise",
               "Fractal Intensity=80"},
              {{{"Softness=0", "Rotation=0", "Wipe Kind=Textured", "Texture Depth=0"}, 0, true}}),
    Reference("PatternBendsTheEdge",
              {"Wipe Kind=Linear", "Wipe Amount=10", "Pattern=Sine 2", "Pattern Variation=60"},
              {{{"Softness=0", "Rotation=0", "Wipe Kind=Linear", "Wipe Amount=10"}, 0, true}}),
    Reference("BorderDrawsOnTheEdge",
              {"Wipe Kind=Rectangular", "Wipe Amount=50", "Border On=On", "Border Thickness=40"},
              {{{"Softness=0", "Rotation=0", "Wipe Kind=Rectangular", "Wipe Amount=50"}, 0, true}}),
    // The influence layer, checked out at the frame's size, bends the edge.
    WithLayer(
        Reference("InfluenceLayerBendsTheEdge",
                  {"Wipe Kind=Linear", "Wipe Amount=10", "Influence=On", "Influence Intensity=40"},
                  {{{"Softness=0", "Rotation=0", "Wipe Kind=Linear", "Wipe Amount=10"}, 0, true}}),
        "Inf. Layer"),
};

ZKT_EFFECT_CASES(WipeProbeReferences, kReferences);

} // namespace
