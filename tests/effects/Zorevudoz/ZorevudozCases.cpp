// Zorevudoz through its real 8-bit file, asked for both depths. The cases
// hold where the outcome follows without the strokes' values: a mix that
// skips the drawing, alpha modes that leave the source's colour, a chooser
// that chooses nothing, and width modes that settle to one stroke width.
#include "EffectBench.h"

namespace {

using namespace effectbench;

constexpr int kWidth = 12, kHeight = 8;

const InputFrame kRamp = Ramp(kWidth, kHeight);

Colour WithAlpha(Colour c, int alpha) {
    c.alpha = uint8_t(alpha);
    return c;
}

Model Source(const InputFrame& frame) {
    return [frame](int32_t x, int32_t y, int) { return frame.pixel(x, y); };
}

// A checker of four-pixel squares: strong edges in every channel.
const InputFrame kChecker{kWidth, kHeight, [](int32_t x, int32_t y) {
                              const bool on = ((x / 4) + (y / 4)) % 2 == 0;
                              const uint8_t v = on ? 230 : 20;
                              return Colour{255, v, uint8_t(255 - v), v};
                          }};
// The same with no alpha at all.
const InputFrame kClearChecker{
    kWidth, kHeight, [](int32_t x, int32_t y) { return WithAlpha(kChecker.pixel(x, y), 0); }};
const InputFrame kFlat = Solid(kWidth, kHeight, Colour{255, 90, 140, 200});

EffectCase Case(const char* name, std::vector<std::string> settings, InputFrame input, Model model,
                int tolerance = 0) {
    EffectCase c;
    c.name = name;
    c.effect = "ZKT Zorevudoz";
    c.extension = ".ab8";
    c.settings = std::move(settings);
    c.input = std::move(input);
    c.model = std::move(model);
    c.tolerance = tolerance;
    return c;
}

// A case whose 8-bit frame must equal (or differ from) the renders of the
// references.
EffectCase Same(const char* name, std::vector<std::string> settings, InputFrame input,
                std::vector<EffectCase::Reference> references) {
    EffectCase c = Case(name, std::move(settings), std::move(input), nullptr);
    c.references = std::move(references);
    return c;
}

EffectCase WithLayer(EffectCase c, InputFrame layer) {
    c.layers = {{"Edge Source", std::move(layer)}};
    return c;
}

// At half resolution every distance is halved and rounded: 5 and 6 both
// give 3, 4 gives 2 (and -5 gives -3); the checker is twice as large, so
// that those distances still tell apart.
EffectCase AtHalfResolution(EffectCase c) {
    c.input = InputFrame{2 * kWidth, 2 * kHeight,
                         [](int32_t x, int32_t y) { return kChecker.pixel(x % kWidth, y); }};
    c.downsampleX = {1, 2};
    c.downsampleY = {1, 2};
    return c;
}

const EffectCase kCases[] = {
    // Mix 100 skips the drawing; 99.9 draws.
    Case("MixHundredGivesTheSource", {"Mix with Original=100"}, kChecker, Source(kChecker)),
    Same("MixJustBelowHundredDraws", {"Mix with Original=99.9"}, kChecker,
         {{{"Mix with Original=100"}, 0, true}}),
    // Mask and stencil keep the source's colour and only change its alpha:
    // a clear source stays clear under the multiply, an opaque one opaque
    // under the screen, whatever the strokes.
    Case("MaskOfAClearSourceIsTheSource", {"Alpha=Mask"}, kClearChecker, Source(kClearChecker)),
    Case("StencilOfAnOpaqueSourceIsTheSource", {"Alpha=Stencil", "Reduce Flicker=1-2-1"}, kChecker,
         Source(kChecker)),
    // A flat layer has no edges: with the full ambient light the colour
    // stays, and "Edges Only" clears the alpha. A flat "Edge Source" does
    // the same to an edged source.
    Case("FlatLayerHasNoEdges", {"Alpha=Edges Only", "Ambient Light=100"}, kFlat,
         [](int32_t x, int32_t y, int) { return WithAlpha(kFlat.pixel(x, y), 0); }),
    WithLayer(Case("FlatEdgeSourceReplacesTheSourcesEdges",
                   {"Alpha=Edges Only", "Ambient Light=100"}, kChecker,
                   [](int32_t x, int32_t y, int) { return WithAlpha(kChecker.pixel(x, y), 0); }),
              kFlat),
    Same("EdgedSourceDrawsStrokes", {"Alpha=Edges Only", "Ambient Light=100"}, kChecker,
         {{{"Alpha=Source Alpha", "Ambient Light=100"}, 0, true}}),
    // A chooser that chooses nothing leaves the source in "Constant" width.
    Case("ChooserChoosingNothingGivesTheSource",
         {"Pixel Chooser=On", "Shape=Inside Rectangle", "Top-Left=6,4", "Bot-Right=6,4",
          "Region Blend=0"},
         kChecker, Source(kChecker)),
    // Edges from the chooser draw even where it chooses nothing.
    Same("EdgesFromAnEmptyChooserStillDraw",
         {"Edges From=Pixel Chooser", "Pixel Chooser=On", "Shape=Inside Rectangle", "Top-Left=6,4",
          "Bot-Right=6,4", "Region Blend=0"},
         kChecker, {{{"Mix with Original=100"}, 0, true}}),
    // The chooser's view replaces the drawing: every pixel chosen is white.
    Case("ViewChosenPixelsShowsTheChooser", {"Pixel Chooser=View Chosen Pixels"}, kChecker,
         [](int32_t, int32_t, int) {
             return Colour{255, 255, 255, 255};
         }),
    // The width modes that leave the chooser out settle to one width, as a
    // constant width of the same size; the names follow the width mode.
    Same("AverageWidthIsTheMeanOfBoth",
         {"Width=Average - PC Disabled", "Min Stroke Width=2", "Max Stroke Width=6"}, kChecker,
         {{{"Width=Pixel Chooser", "Min Stroke Width=4", "Max Stroke Width=4", "Width=Constant",
            "Stroke Width=4"}},
          {{"Width=Pixel Chooser", "Min Stroke Width=2", "Max Stroke Width=2", "Width=Constant"},
           0,
           true}}),
    Same("MaxWidthTakesTheMaximum",
         {"Width=Max - PC Disabled", "Min Stroke Width=2", "Max Stroke Width=6"}, kChecker,
         {{{"Width=Pixel Chooser", "Min Stroke Width=6", "Max Stroke Width=6", "Width=Constant"}}}),
    Same("MinWidthTakesTheMinimum",
         {"Width=Min - PC Disabled", "Min Stroke Width=2", "Max Stroke Width=6"}, kChecker,
         {{{"Width=Pixel Chooser", "Min Stroke Width=2", "Max Stroke Width=2", "Width=Constant"}}}),
    // Without intensity or radius the stroke map is not blurred, so the
    // quality makes no difference.
    Same("NoPostBlurIgnoresTheQuality", {"Post Blur=0", "Post Blur Quality=Pyramid Smoother"},
         kChecker, {{{"Post Blur=0", "Post Blur Quality=Gaussian Low"}}}),
    Same("PyramidQualitiesDiffer", {"Post Blur=3", "Post Blur Quality=Pyramid Smoother"}, kChecker,
         {{{"Post Blur=3", "Post Blur Quality=Pyramid"}, 0, true}}),
    // Flicker reduction blends the rows.
    Same("ReduceFlickerBlendsTheRows", {"Reduce Flicker=1-2-1"}, kChecker,
         {{{"Reduce Flicker=Off"}, 0, true}}),
    AtHalfResolution(Same("HalfResolutionHalvesTheDistance", {"Stroke Distance=5"}, kChecker,
                          {{{"Stroke Distance=6"}}, {{"Stroke Distance=4"}, 0, true}})),
    AtHalfResolution(Same("HalfResolutionHalvesNegativeDistances", {"Stroke Distance=-5"}, kChecker,
                          {{{"Stroke Distance=-6"}}, {{"Stroke Distance=-4"}, 0, true}})),
    // Composite under puts the colour behind the source: opaque pixels stay.
    Case("CompositeUnderKeepsAnOpaqueSource", {"Alpha=Composite Under"}, kChecker,
         Source(kChecker)),
};

ZKT_EFFECT_CASES(Zorevudoz, kCases);

} // namespace
