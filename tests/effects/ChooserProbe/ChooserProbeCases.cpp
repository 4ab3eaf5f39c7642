// The pixel-chooser base end to end: the probe inverts colours where its
// choosers choose, so every pixel shows whether it was chosen.
#include "EffectBench.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

using namespace effectbench;

const char* const kProbe = "ZKT Choose Probe";

// Opaque, every pixel its own colour.
Colour Source(int32_t x, int32_t y) {
    return Colour{255, uint8_t(20 * x + 30), uint8_t(25 * y + 10), uint8_t(9 * x + 11 * y)};
}
const InputFrame kFrame{8, 8, Source};

Colour Inverted(int32_t x, int32_t y) {
    const Colour s = Source(x, y);
    return Colour{255, uint8_t(255 - s.red), uint8_t(255 - s.green), uint8_t(255 - s.blue)};
}

// A pixel is inside the region [2, 6) x [2, 6) when its centre is.
bool InRegion(int32_t x, int32_t y) {
    return x >= 2 && x < 6 && y >= 2 && y < 6;
}

// Left half dark grey, right half light grey.
Colour Halves(int32_t x, int32_t) {
    const uint8_t g = x < 4 ? 60 : 200;
    return Colour{255, g, g, g};
}

// The hard-edged region [2, 6) x [2, 6) as the chooser sees it: its edges
// widened by half a pixel to 1.5 and 6.5, so the centre is (4, 4) and the
// half extent 2.5, with the one pixel of softness every location edge has,
// ramping inward for the inside and outward for the outside. A pixel is
// measured at its centre. The ring of pixels 1 and 6 lies on the edge
// itself, where both ramps give 0.
double RegionBlend(int32_t x, int32_t y, bool outside) {
    const double d = std::max(std::abs(x + 0.5 - 4.0), std::abs(y + 0.5 - 4.0));
    const double ramp = outside ? d - 2.5 : 2.5 - d;
    return std::clamp(ramp, 0.0, 1.0);
}

// The view of the chosen pixels: opaque grey, white where chosen.
Colour Grey(double blend) {
    const auto g = uint8_t(std::lround(255 * blend));
    return Colour{255, g, g, g};
}

// An unchosen pixel pulled half-way to opaque red (the half step rounded
// down, as an arithmetic shift does).
Colour HalfwayToRed(Colour c) {
    auto half = [](int from, int to) { return uint8_t(from + int(std::floor((to - from) / 2.0))); };
    return Colour{half(c.alpha, 255), half(c.red, 255), half(c.green, 0), half(c.blue, 0)};
}

const EffectCase kCases[] = {
    {"OffAppliesTheEffectEverywhere",
     kProbe,
     {"Shape=Inside Rectangle", "Top-Left=2,2", "Bot-Right=6,6", "Region Blend=0"},
     0,
     kFrame,
     {8, 16},
     [](int32_t x, int32_t y, int) { return Inverted(x, y); }},
    {"InsideRectangleChoosesTheRegion",
     kProbe,
     {"Pixel Chooser=On", "Shape=Inside Rectangle", "Top-Left=2,2", "Bot-Right=6,6",
      "Region Blend=0"},
     0,
     kFrame,
     {8, 16},
     [](int32_t x, int32_t y, int) { return InRegion(x, y) ? Inverted(x, y) : Source(x, y); }},
    // The pixels next to the region's edge are left out: only those well
    // inside and well outside are asserted.
    {"OutsideRectangleChoosesTheRest",
     kProbe,
     {"Pixel Chooser=On", "Shape=Outside Rectangle", "Top-Left=2,2", "Bot-Right=6,6",
      "Region Blend=0"},
     0,
     kFrame,
     {8, 16},
     {},
     {{0, 0, Inverted(0, 0)},
      {7, 0, Inverted(7, 0)},
      {0, 7, Inverted(0, 7)},
      {7, 7, Inverted(7, 7)},
      {3, 3, Source(3, 3)},
      {4, 4, Source(4, 4)}}},
    {"ReverseRangeTurnsTheRegionInsideOut",
     kProbe,
     {"Pixel Chooser=On", "Shape=Inside Rectangle", "Top-Left=2,2", "Bot-Right=6,6",
      "Region Blend=0", "Reverse Range=1"},
     0,
     kFrame,
     {8, 16},
     {},
     {{0, 0, Inverted(0, 0)}, {7, 7, Inverted(7, 7)}, {3, 3, Source(3, 3)}, {4, 4, Source(4, 4)}}},
    {"LumaThresholdChoosesTheBrightHalf",
     kProbe,
     {"Pixel Chooser=On", "Channel=Luma", "Matte Type=Threshold", "Threshold=128",
      "Matte Softness=0"},
     0,
     InputFrame{8, 4, Halves},
     {8, 16},
     [](int32_t x, int32_t y, int) {
         const Colour s = Halves(x, y);
         return x < 4 ? s : Colour{255, 55, 55, 55};
     }},
    {"ViewChosenPixelsDrawsTheInsideRegion",
     kProbe,
     {"Pixel Chooser=View Chosen Pixels", "Shape=Inside Rectangle", "Top-Left=2,2", "Bot-Right=6,6",
      "Region Blend=0"},
     0,
     kFrame,
     {8, 16},
     [](int32_t x, int32_t y, int) { return Grey(RegionBlend(x, y, false)); }},
    {"ViewChosenPixelsDrawsTheOutsideRegion",
     kProbe,
     {"Pixel Chooser=View Chosen Pixels", "Shape=Outside Rectangle", "Top-Left=2,2",
      "Bot-Right=6,6", "Region Blend=0"},
     0,
     kFrame,
     {8, 16},
     [](int32_t x, int32_t y, int) { return Grey(RegionBlend(x, y, true)); }},
    {"ViewChosenPixelsDrawsTheLumaMatte",
     kProbe,
     {"Pixel Chooser=View Chosen Pixels", "Channel=Luma", "Matte Type=Threshold", "Threshold=128",
      "Matte Softness=0"},
     0,
     InputFrame{8, 4, Halves},
     {8, 16},
     [](int32_t x, int32_t, int) { return Grey(x < 4 ? 0.0 : 1.0); }},
    {"MaskUnchosenPixelsPullsTheRestTowardRed",
     kProbe,
     {"Pixel Chooser=Mask Unchosen Pixels", "Shape=Inside Rectangle", "Top-Left=2,2",
      "Bot-Right=6,6", "Region Blend=0"},
     0,
     kFrame,
     {8, 16},
     [](int32_t x, int32_t y, int) {
         return RegionBlend(x, y, false) == 1.0 ? Source(x, y) : HalfwayToRed(Source(x, y));
     }},
    {"MaskUnchosenPixelsOfTheLumaMatte",
     kProbe,
     {"Pixel Chooser=Mask Unchosen Pixels", "Channel=Luma", "Matte Type=Threshold", "Threshold=128",
      "Matte Softness=0"},
     0,
     InputFrame{8, 4, Halves},
     {8, 16},
     [](int32_t x, int32_t y, int) { return x < 4 ? HalfwayToRed(Halves(x, y)) : Halves(x, y); }},
    // The matte source is the input itself when no matte layer is chosen;
    // the choosers play no part.
    {"ViewMatteSourceShowsTheInput",
     kProbe,
     {"Pixel Chooser=View Matte Source", "Shape=Inside Rectangle", "Top-Left=2,2", "Bot-Right=6,6",
      "Region Blend=0"},
     0,
     kFrame,
     {8, 16},
     [](int32_t x, int32_t y, int) { return Source(x, y); }},
};

ZKT_EFFECT_CASES(ChooserProbe, kCases);

} // namespace
