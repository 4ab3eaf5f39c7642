// Rough Glow through its real files at both depths. The glow's own values
// are the renderer's; the cases hold what the effect decides around it: a
// mix that leaves the source, the chooser's view, where the chooser acts
// (before the glow, after it or both) and the controls that reach the
// renderer.
#include "EffectBench.h"

namespace {

using namespace effectbench;

constexpr int kWidth = 12, kHeight = 8;

// A bright square on a dark ground, half transparent at the right: a glow
// spreads around the square.
const InputFrame kSquare{
    kWidth, kHeight, [](int32_t x, int32_t y) {
        const bool lit = x >= 3 && x < 7 && y >= 2 && y < 6;
        const uint8_t v = lit ? 240 : 30;
        return Colour{uint8_t(x < 9 ? 255 : 128), v, uint8_t(v / 2 + 40), uint8_t(255 - v)};
    }};

Model Source() {
    return [](int32_t x, int32_t y, int) { return kSquare.pixel(x, y); };
}

EffectCase Case(const char* name, std::vector<std::string> settings, Model model) {
    EffectCase c;
    c.name = name;
    c.effect = "ZKT Rough Glow";
    c.settings = std::move(settings);
    c.input = kSquare;
    c.model = std::move(model);
    // The threshold and the overdrive work on each build's own steps.
    c.deepTolerance = 8;
    return c;
}

EffectCase Compared(const char* name, std::vector<std::string> settings,
                    std::vector<EffectCase::Reference> references) {
    EffectCase c = Case(name, std::move(settings), nullptr);
    c.references = std::move(references);
    return c;
}

// A chooser of the left half of the frame.
std::vector<std::string> LeftHalf(std::vector<std::string> more = {}) {
    std::vector<std::string> s = {"Pixel Chooser=On", "Shape=Inside Rectangle", "Point 1=0,0",
                                  "Point 2=6,8", "Region Blend=0"};
    s.insert(s.end(), more.begin(), more.end());
    return s;
}

// After the glow a chooser of the left half keeps the source right of it.
std::vector<ChosenPixel> RightOfTheChooser() {
    return SourceFromColumn(kSquare, 7);
}

const EffectCase kCases[] = {
    // Mix 100 copies the source; below it the glow shows.
    Case("MixHundredGivesTheSource", {"Mix with Original=100"}, Source()),
    Compared("MixBelowHundredGlows", {"Mix with Original=90"},
             {OtherThan({"Mix with Original=100"}), OtherThan({"Mix with Original=0"})}),
    // Mix 0 without a chooser is the renderer's frame; a chooser choosing
    // every pixel changes nothing of it.
    Compared("MixZeroIsTheGlow", {},
             {SameAs({"Pixel Chooser=On"}), OtherThan({"Mix with Original=100"})}),
    // The chooser's view wins over everything: every pixel chosen, white.
    Case("ViewChosenPixelsWins", {"Mix with Original=100", "Pixel Chooser=View Chosen Pixels"},
         [](int32_t, int32_t, int) {
             return Colour{255, 255, 255, 255};
         }),
    Compared("ViewIgnoresWhereTheChooserActs",
             {"Pixel Chooser=View Chosen Pixels", "Apply Pixel Chooser=Pre-Effect"},
             {SameAs({"Pixel Chooser=View Chosen Pixels"})}),
    // After the glow, the chooser keeps the source outside its selection.
    WithPixels(Compared("PostEffectKeepsTheSourceOutside", LeftHalf(), {OtherThan({})}),
               RightOfTheChooser()),
    // Before the glow the source outside the selection is masked away and
    // composited back under the glow: another frame, and "Both" applies the
    // chooser once more afterwards.
    Compared("PreEffectGlowsTheChosenPart", LeftHalf({"Apply Pixel Chooser=Pre-Effect"}),
             {OtherThan(LeftHalf()), OtherThan({})}),
    // "Both" keeps the source outside the selection as "Post-Effect" does,
    // its half-transparent pixels too.
    WithPixels(Compared("BothChoosesAgainAfterTheGlow", LeftHalf({"Apply Pixel Chooser=Both"}),
                        {OtherThan(LeftHalf({"Apply Pixel Chooser=Pre-Effect"}))}),
               RightOfTheChooser()),
    Compared("PreEffectMixesBack",
             LeftHalf({"Apply Pixel Chooser=Pre-Effect", "Mix with Original=50"}),
             {OtherThan(LeftHalf({"Apply Pixel Chooser=Pre-Effect"}))}),
    // "Pre-Effect" with the chooser off is the plain glow.
    Compared("PreEffectWithoutAChooser", {"Apply Pixel Chooser=Pre-Effect"}, {SameAs({})}),
    // The controls reach the renderer.
    Compared("ApplyModeBehind", {"Apply Mode=Behind"}, {OtherThan({})}),
    Compared("OverdriveDarken", {"Overdrive=Darken"}, {OtherThan({})}),
    Compared("BlurAmount", {"Blur Amount=1"}, {OtherThan({})}),
    Compared("GlowOpacityScale", {"Glow Opacity Scale=50"}, {OtherThan({})}),
};

ZKT_EFFECT_CASES(RoughGlow, kCases);

} // namespace
