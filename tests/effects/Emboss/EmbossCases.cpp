// Emboss through its real 8-bit file, asked for both depths. The relief's
// values are the renderer's; the cases hold what the effect decides around
// it: a mix that leaves the source, the chooser's view, the chooser's
// selection as the relief's height field (even with the chooser off), the
// chooser limiting the relief in the other modes, and the controls that
// reach the renderer.
#include "EffectBench.h"

namespace {

using namespace effectbench;

constexpr int kWidth = 12, kHeight = 8;

const InputFrame kChecker{kWidth, kHeight, [](int32_t x, int32_t y) {
                              const bool on = ((x / 4) + (y / 4)) % 2 == 0;
                              const uint8_t v = on ? 220 : 40;
                              return Colour{255, v, uint8_t(255 - v), uint8_t(60 + 10 * x)};
                          }};

Model Source() {
    return [](int32_t x, int32_t y, int) { return kChecker.pixel(x, y); };
}

EffectCase Case(const char* name, std::vector<std::string> settings, Model model) {
    EffectCase c;
    c.name = name;
    c.effect = "ZKT Emboss";
    c.extension = ".ab8";
    c.settings = std::move(settings);
    c.input = kChecker;
    c.model = std::move(model);
    return c;
}

EffectCase Compared(const char* name, std::vector<std::string> settings,
                    std::vector<EffectCase::Reference> references) {
    EffectCase c = Case(name, std::move(settings), nullptr);
    c.references = std::move(references);
    return c;
}

std::vector<std::string> With(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A rectangle in the middle, its edges sharp.
const std::vector<std::string> kRectangle = {"Shape=Inside Rectangle", "Point 1=3,2", "Point 2=9,6",
                                             "Region Blend=0"};
const std::vector<std::string> kChooserChannel = {"Emboss Channel=Pixel Chooser"};

// A chooser of the left half keeps the source right of it.
std::vector<ChosenPixel> RightHalf() {
    return SourceFromColumn(kChecker, 7);
}

const EffectCase kCases[] = {
    Case("MixHundredGivesTheSource", {"Mix with Original=100", "Intensity=50"}, Source()),
    Compared("MixBelowHundredEmbosses", {"Mix with Original=95"},
             {OtherThan({"Mix with Original=100"})}),
    Case("ViewChosenPixelsWinsOverTheMix",
         {"Mix with Original=100", "Pixel Chooser=View Chosen Pixels"},
         [](int32_t, int32_t, int) {
             return Colour{255, 255, 255, 255};
         }),
    // The selection is the height field whether the chooser's popup is on
    // or off; another selection, another relief.
    Compared("ChooserChannelEmbossesTheSelection", With(kChooserChannel, kRectangle),
             {SameAs(With(With(kChooserChannel, kRectangle), {"Pixel Chooser=On"})),
              OtherThan(kChooserChannel), OtherThan({})}),
    // There the chooser does not limit the relief: "Mix with Original" is
    // a uniform mix.
    Compared("ChooserChannelMixIsUniform", With(kChooserChannel, {"Mix with Original=50"}),
             {OtherThan(kChooserChannel)}),
    // In the other modes a chooser of the left half keeps the source right
    // of it, at mix 0 too.
    WithPixels(Compared("ChooserLimitsTheRelief",
                        {"Pixel Chooser=On", "Shape=Inside Rectangle", "Point 1=0,0", "Point 2=6,8",
                         "Region Blend=0"},
                        {OtherThan({})}),
               RightHalf()),
    // The controls reach the renderer.
    Compared("EmbossChannelRed", {"Emboss Channel=Red"}, {OtherThan({})}),
    Compared("Direction", {"Direction=200"}, {OtherThan({})}),
    Compared("ApplyModeMultiply", {"Apply Mode=Multiply"}, {OtherThan({})}),
    Compared("HighlightBalance", {"Highlight Balance=-500"}, {OtherThan({})}),
};

ZKT_EFFECT_CASES(Emboss, kCases);

} // namespace
