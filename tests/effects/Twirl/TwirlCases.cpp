// Twirl through its real 8-bit file, asked for both depths (16 bits through
// the shell's 8-bit fallback). The twist is the renderer's; the cases hold
// what the effect decides around it: the chooser's view instead of the
// twirl, the chooser limiting it, the tracker driving "Twirl Center" (or
// nothing), and the styles and pins reaching the renderer.
#include "EffectBench.h"

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace effectbench;

constexpr int kWidth = 16, kHeight = 12;

const InputFrame kPicture{kWidth, kHeight, [](int32_t x, int32_t y) {
                              return Colour{255, uint8_t(15 * x + 10), uint8_t(20 * y + 5),
                                            uint8_t(((x / 3) + (y / 3)) % 2 ? 230 : 40)};
                          }};

EffectCase Case(const char* name, std::vector<std::string> settings) {
    EffectCase c;
    c.name = name;
    c.effect = "ZKT Twirl";
    c.extension = ".ab8";
    c.settings = std::move(settings);
    c.input = kPicture;
    // The 16-bit frame is the 8-bit build's, widened.
    c.tolerance = 1;
    return c;
}

EffectCase Compared(const char* name, std::vector<std::string> settings,
                    std::vector<EffectCase::Reference> references) {
    EffectCase c = Case(name, std::move(settings));
    c.references = std::move(references);
    return c;
}

EffectCase Modelled(const char* name, std::vector<std::string> settings, Model model) {
    EffectCase c = Case(name, std::move(settings));
    c.model = std::move(model);
    return c;
}

Model Source() {
    return [](int32_t x, int32_t y, int) { return kPicture.pixel(x, y); };
}

// A chooser of the left half: right of it the picture stays as it is.
EffectCase ChooserLimits() {
    EffectCase c = Compared("ChooserLimitsTheTwirl",
                            {"Pixel Chooser=On", "Shape=Inside Rectangle", "Point 1=0,0",
                             "Point 2=6,12", "Region Blend=0"},
                            {OtherThan({})});
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 9; x < kWidth; ++x)
            c.pixels.push_back({x, y, kPicture.pixel(x, y)});
    return c;
}

const EffectCase kCases[] = {
    // The defaults twist the picture; no angle leaves it as it is.
    Compared("DefaultsTwist", {}, {OtherThan({"Twirl Angle=0"})}),
    Modelled("NoAngleKeepsThePicture", {"Twirl Angle=0"}, Source()),
    Modelled("ViewChosenPixelsShowsTheMaskAndNoTwirl", {"Pixel Chooser=View Chosen Pixels"},
             [](int32_t, int32_t, int) {
                 return Colour{255, 255, 255, 255};
             }),
    ChooserLimits(),
    // Each style its own twist.
    Compared("StyleWide", {"Twirl Style=Wide"}, {OtherThan({})}),
    Compared("StyleNarrow", {"Twirl Style=Narrow"},
             {OtherThan({}), OtherThan({"Twirl Style=Wide"})}),
    Compared("StyleTwoWay", {"Twirl Style=Two Way"},
             {OtherThan({}), OtherThan({"Twirl Style=Wide"}), OtherThan({"Twirl Style=Narrow"})}),
    // A pin holds the edges in place.
    Compared("PinEdges", {"Pin=Pin Edges"}, {OtherThan({})}),
    // Untracked, the tracker's point is its keyframed centre: applied to the
    // centre it moves the twirl there; on "None" it drives nothing.
    Compared("TrackerAppliedToTheCenter", {"Apply=Center", "Tracker Center KF=4,3"},
             {SameAs({"Twirl Center=4,3"}), OtherThan({})}),
    Compared("TrackerAppliedToNothing", {"Apply=None", "Tracker Center KF=4,3"}, {SameAs({})}),
};

ZKT_EFFECT_CASES(Twirl, kCases);

} // namespace
