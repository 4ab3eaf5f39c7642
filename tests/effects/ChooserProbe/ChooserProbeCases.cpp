// The pixel-chooser base end to end: the probe inverts colours where its
// choosers choose, so every pixel shows whether it was chosen.
#include "EffectBench.h"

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
};

ZKT_EFFECT_CASES(ChooserProbe, kCases);

} // namespace
