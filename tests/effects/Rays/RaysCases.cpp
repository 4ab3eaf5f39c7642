// Rays through its real plug-in files: where the burst meets the source by
// every "Composite on Original" order, what blur, flicker reduction and the
// variance groups change, and how the location and obscuration layers move
// and dim the burst.
#include "LightCases.h"

#include <functional>

namespace {

using namespace effectbench;
using namespace lightcases;

constexpr int32_t kWidth = 64, kHeight = 32;

// Opaque, and far from the burst at its corners.
const InputFrame kScene{kWidth, kHeight, [](int32_t x, int32_t y) {
                            return Colour{255, uint8_t(40 + 3 * x), uint8_t(30 + 5 * y), 100};
                        }};
// The same colours under alpha 0.
const InputFrame kClear{kWidth, kHeight, [](int32_t x, int32_t y) {
                            Colour c = kScene.pixel(x, y);
                            c.alpha = 0;
                            return c;
                        }};
// Half the source's size and evenly opaque: its weighted centre is its own.
const InputFrame kSmallOpaque = Solid(kWidth / 2, kHeight / 2, Colour{255, 200, 200, 200});
const InputFrame kBlack = Solid(kWidth, kHeight, Colour{255, 0, 0, 0});

constexpr Colour kTransparent{0, 0, 0, 0};

EffectCase Case(const char* name, std::vector<std::string> settings,
                std::vector<EffectCase::Reference> references = {},
                const InputFrame& input = kScene) {
    EffectCase c = LightCase("ZKT Rays", input, name, std::move(settings), std::move(references));
    c.premultipliedAgree = true;
    return c;
}

// The four corners, which no ray of the default burst reaches, as
// expected (x, y) says.
EffectCase WithCorners(EffectCase c, std::function<Colour(int32_t, int32_t)> expected) {
    for (int32_t y : {0, kHeight - 1})
        for (int32_t x : {0, kWidth - 1})
            c.pixels.push_back({x, y, expected(x, y)});
    return c;
}
Colour SourceAt(int32_t x, int32_t y) {
    return kScene.pixel(x, y);
}
Colour SourceColoursAt(int32_t x, int32_t y) {
    Colour c = kScene.pixel(x, y);
    c.alpha = 0;
    return c;
}
Colour ClearAt(int32_t, int32_t) {
    return kTransparent;
}

EffectCase WithModel(EffectCase c, Model model) {
    c.model = std::move(model);
    return c;
}

EffectCase WithLayer(EffectCase c, const char* layer, const InputFrame& frame) {
    c.layers = {{layer, frame}};
    return c;
}

Colour Clear(int32_t, int32_t, int) {
    return kTransparent;
}
Colour Source(int32_t x, int32_t y, int) {
    return kScene.pixel(x, y);
}
Colour ClearSource(int32_t x, int32_t y, int) {
    return kClear.pixel(x, y);
}

const std::string kOrder = "Composite on Original=";

const EffectCase kCases[] = {
    // "Off": the rays on a transparent frame; without rays nothing at all.
    WithCorners(Case("OffDrawsOnTransparent", {}, {Other({"Count=0"})}), ClearAt),
    WithModel(Case("OffWithoutRaysIsClear", {"Count=0"}), Clear),
    Case("OffBlurs", {"Blur=2"}, {Other({})}),
    // "Before Render" screens the burst onto the copied source and never
    // blurs.
    WithCorners(Case("BeforeRenderScreensOntoTheSource", {kOrder + "Before Render"},
                     {Same({kOrder + "Before Render", "Blur=2"}), Other({})}),
                SourceAt),
    WithModel(Case("BeforeRenderWithoutRaysIsTheSource", {kOrder + "Before Render", "Count=0"}),
              Source),
    // "After Render" adds the drawn rays to the source.
    WithModel(Case("AfterRenderWithoutRaysIsTheSource", {kOrder + "After Render", "Count=0"}),
              Source),
    [] {
        EffectCase c = WithCorners(Case("AfterRenderBlurs", {kOrder + "After Render", "Blur=2"},
                                        {Other({kOrder + "After Render"})}),
                                   SourceAt);
        c.deepTolerance = 4; // the blur's rounding at the brightest pixel
        return c;
    }(),
    // The alpha orders keep the source's colours; over an opaque source the
    // rays' alpha replaces, multiplies or differs from full alpha.
    WithCorners(Case("ReplaceAlpha", {kOrder + "Replace Alpha"}), SourceColoursAt),
    WithCorners(Case("MultiplyAlpha", {kOrder + "Multiply Alpha"}), SourceColoursAt),
    WithCorners(Case("ScreenAlpha", {kOrder + "Screen Alpha"}), SourceAt),
    WithCorners(Case("DiffAlpha", {kOrder + "Diff Alpha"}, {Other({kOrder + "Screen Alpha"})}),
                SourceAt),
    // Over a clear source replace, screen and difference all give the rays'
    // alpha, and multiply gives none.
    Case("AlphaOrdersOverAClearSource", {kOrder + "Replace Alpha"},
         {Same({kOrder + "Screen Alpha"}), Same({kOrder + "Diff Alpha"}),
          Other({kOrder + "Multiply Alpha"})},
         kClear),
    WithModel(Case("MultiplyAlphaOverAClearSource", {kOrder + "Multiply Alpha"}, {}, kClear),
              ClearSource),
    // A variance group switched off or at amount 0 adds nothing.
    Case("VarianceOffOrAtZeroChangesNothing", {"Variance 1 Amount 1=80"},
         {Same({}), Same({"Variance 1 On=1", "Variance 1 Amount 1=0"}),
          Same({"Variance 2 On=1", "Variance 2 Amount 1=0"}), Other({"Variance 1 On=1"}),
          Other({"Variance 2 On=1"})}),
    // Flicker reduction acts on frames, never on fields.
    Case("ReduceFlicker", {"Reduce Flicker=1-2-1"}, {Other({})}),
    // A location layer of half the size, centred on its own centre, moves the
    // rays onto the source's centre at 100 and halfway at 50; the ray
    // centre starts at a quarter of the frame.
    WithLayer(Case("LocationLayerMovesTheCentre",
                   {"Interaction On=1", "Location Type=Alpha", "Ray Center=16,8"},
                   {Same({"Ray Center=32,16"}), Other({"Ray Center=16,8"})}),
              "Location Layer", kSmallOpaque),
    WithLayer(
        Case("LocationLayerAtHalfInfluence",
             {"Interaction On=1", "Location Type=Luma", "Ray Center=16,8", "Location Influence=50"},
             {Same({"Ray Center=24,12"})}),
        "Location Layer", kSmallOpaque),
    WithLayer(Case("InteractionOffIgnoresTheLayers",
                   {"Location Type=Alpha", "Ray Center=16,8", "Obscuration Type=Inverse Alpha"},
                   {Same({"Ray Center=16,8"})}),
              "Location Layer", kSmallOpaque),
    // An opaque obscuration layer keeps the intensity by its alpha and takes
    // it all by its inverse; a black one by its luma.
    WithLayer(Case("ObscuredByAlpha",
                   {"Interaction On=1", "Obscuration Type=Alpha", "Obscuration Radius=10"},
                   {Same({})}),
              "Obscuration Layer", kBlack),
    WithLayer(Case("ObscuredByInverseAlpha",
                   {"Interaction On=1", "Obscuration Type=Inverse Alpha", "Obscuration Radius=10"},
                   {Same({"Intensity=0"})}),
              "Obscuration Layer", kBlack),
    WithLayer(WithModel(Case("ObscuredByLuma", {"Interaction On=1", "Obscuration Type=Luma",
                                                "Obscuration Radius=10"}),
                        Clear),
              "Obscuration Layer", kBlack),
    WithLayer(Case("ObscurationAmountZeroKeepsTheRays",
                   {"Interaction On=1", "Obscuration Type=Luma", "Obscuration Amount=0"},
                   {Same({})}),
              "Obscuration Layer", kBlack),
    // Colour obscuration tints the burst.
    WithLayer(Case("ObscurationTints",
                   {"Interaction On=1", "Obscuration Type=7", "Obscuration Radius=10"},
                   {Other({})}),
              "Obscuration Layer", kBlack),
};

ZKT_EFFECT_CASES(Rays, kCases);

} // namespace
