// RGB Edges through its real files at both depths. The cases hold where
// the outcome follows without the edges' values: a mix or a chooser that
// leaves the source, the chooser's view, a partial chooser that keeps the
// source outside its selection, and the locks, under which the green and
// blue rows take red's values whatever they hold.
#include "EffectBench.h"

namespace {

using namespace effectbench;

constexpr int kWidth = 12, kHeight = 8;

// A checker of four-pixel squares: strong edges in every channel.
const InputFrame kChecker{kWidth, kHeight, [](int32_t x, int32_t y) {
                              const bool on = ((x / 4) + (y / 4)) % 2 == 0;
                              const uint8_t v = on ? 230 : 20;
                              return Colour{255, v, uint8_t(255 - v), uint8_t(40 + 10 * x)};
                          }};

Model Source(const InputFrame& frame) {
    return [frame](int32_t x, int32_t y, int) { return frame.pixel(x, y); };
}

EffectCase Case(const char* name, std::vector<std::string> settings, Model model) {
    EffectCase c;
    c.name = name;
    c.effect = "ZKT RGB Edges";
    c.settings = std::move(settings);
    c.input = kChecker;
    c.model = std::move(model);
    // The renderer finds the edges on each build's own channel steps; the
    // 8-bit steps of the checker's ramp show in the lit edges.
    c.deepTolerance = 8;
    return c;
}

EffectCase Compared(const char* name, std::vector<std::string> settings,
                    std::vector<EffectCase::Reference> references) {
    EffectCase c = Case(name, std::move(settings), nullptr);
    c.references = std::move(references);
    return c;
}

// The source's pixels right of column 6, which a chooser of the left half
// leaves alone.
std::vector<ChosenPixel> RightHalf() {
    return SourceFromColumn(kChecker, 7);
}

const std::vector<std::string> kEmptyChooser = {"Pixel Chooser=On", "Shape=Inside Rectangle",
                                                "Point 1=6,4", "Point 2=6,4", "Region Blend=0"};

const EffectCase kCases[] = {
    // Mix 100 skips the edges; 99.9 draws them.
    Case("MixHundredGivesTheSource", {"Mix with Original=100"}, Source(kChecker)),
    Compared("MixJustBelowHundredDraws", {"Mix with Original=99.9"},
             {OtherThan({"Mix with Original=100"}), OtherThan({})}),
    // The chooser's view wins over a mix of 100: every pixel chosen, white.
    Case("ViewChosenPixelsWinsOverTheMix",
         {"Mix with Original=100", "Pixel Chooser=View Chosen Pixels"},
         [](int32_t, int32_t, int) {
             return Colour{255, 255, 255, 255};
         }),
    // A chooser choosing nothing leaves the source.
    Case("RegionChoosingNothingGivesTheSource", kEmptyChooser, Source(kChecker)),
    // A chooser of the left half keeps the source right of it, with and
    // without a further mix.
    WithPixels(Compared("PartialChooserKeepsTheSourceOutside",
                        {"Pixel Chooser=On", "Shape=Inside Rectangle", "Point 1=0,0", "Point 2=6,8",
                         "Region Blend=0"},
                        {OtherThan({})}),
               RightHalf()),
    WithPixels(Compared("PartialChooserAndAMix",
                        {"Pixel Chooser=On", "Shape=Inside Rectangle", "Point 1=0,0", "Point 2=6,8",
                         "Region Blend=0", "Mix with Original=50"},
                        {OtherThan({"Pixel Chooser=On", "Shape=Inside Rectangle", "Point 1=0,0",
                                    "Point 2=6,8", "Region Blend=0"})}),
               RightHalf()),
    // The checker's sharp edges, unblurred, lie far above 255 8-bit steps:
    // the 16-bit post blur spreads them as the 8-bit one does.
    Compared("SharpEdgesWithoutPreBlur", {"Pre Blur=0", "Red Intensity=5"}, {OtherThan({})}),
    // Locked rows take red's value; apart, each its own.
    Compared("LockedIntensityIsRed", {"Red Intensity=10", "Green Intensity=20", "Blue Intensity=1"},
             {SameAs({"Lock Intensity=0", "Red Intensity=10", "Green Intensity=10",
                      "Blue Intensity=10"}),
              OtherThan({"Lock Intensity=0", "Red Intensity=10", "Green Intensity=20",
                         "Blue Intensity=1"})}),
    Compared(
        "LockedThresholdIsRed", {"Red Threshold=8", "Green Threshold=-15", "Blue Threshold=3"},
        {SameAs({"Lock Threshold=0", "Red Threshold=8", "Green Threshold=8", "Blue Threshold=8"}),
         OtherThan(
             {"Lock Threshold=0", "Red Threshold=8", "Green Threshold=-15", "Blue Threshold=3"})}),
    Compared(
        "LockedPostBlurIsRed", {"Red Post Blur=2", "Green Post Blur=30", "Blue Post Blur=0"},
        {SameAs({"Lock Post Blur=0", "Red Post Blur=2", "Green Post Blur=2", "Blue Post Blur=2"}),
         OtherThan(
             {"Lock Post Blur=0", "Red Post Blur=2", "Green Post Blur=30", "Blue Post Blur=0"})}),
    // The popups and checkboxes reach the renderer.
    Compared("EnhanceShadow", {"Enhance=Shadow"}, {OtherThan({}), OtherThan({"Enhance=Both"})}),
    Compared("InvertRGB", {"Invert RGB=1"}, {OtherThan({})}),
    Compared("AlphaFromEdges", {"Make Alpha From Edges=1"}, {OtherThan({})}),
    Compared("ReduceFlicker", {"Reduce Flicker=1-2-1"}, {OtherThan({})}),
    Compared("ApplyModeNormal", {"Apply Mode=Normal"}, {OtherThan({})}),
    Compared("LightFromTheOtherSide", {"Light  Direction=225"}, {OtherThan({})}),
};

ZKT_EFFECT_CASES(RGBEdges, kCases);

} // namespace
