// Motion Blur through its real plug-in files: until the smear is built a
// render answers an error and draws nothing, while the pixel chooser's view
// is drawn in full and ends the render with success.
#include "EffectBench.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace effectbench;

constexpr char kEffect[] = "ZKT MotionBlur";

Colour Picture(int32_t x, int32_t y) {
    return Colour{255, uint8_t(20 + 25 * x), uint8_t(200 - 20 * y), 90};
}

// The hard-edged region [2, 6) x [2, 6) as the chooser sees it (edges
// widened by half a pixel, one pixel of softness inward), at pixel centres.
double Inside(int32_t x, int32_t y) {
    const double d = std::max(std::abs(x + 0.5 - 4.0), std::abs(y + 0.5 - 4.0));
    return std::clamp(2.5 - d, 0.0, 1.0);
}

Colour Grey(double blend) {
    const auto g = uint8_t(std::lround(255 * blend));
    return Colour{255, g, g, g};
}

EffectCase Case(const char* name, std::vector<std::string> settings, Model model) {
    EffectCase c;
    c.name = name;
    c.effect = kEffect;
    c.settings = std::move(settings);
    c.input = InputFrame{8, 8, Picture};
    c.model = std::move(model);
    return c;
}

EffectCase Refused(const char* name, std::vector<std::string> settings) {
    EffectCase c = Case(name, std::move(settings), nullptr);
    c.status = 515; // an invalid callback: nothing to draw with
    c.poison = true;
    c.untouched = true;
    return c;
}

const EffectCase kCases[] = {
    Refused("RenderWithoutTheSmearAnswersAnError", {}),
    Refused("AChooserThatLimitsTheEffectStillAnswersAnError",
            {"Pixel Chooser=On", "Shape=Inside Rectangle", "Top-Left=2,2", "Bot-Right=6,6"}),
    Case("ChooserViewOfEveryPixel", {"Pixel Chooser=View Chosen Pixels"},
         [](int32_t, int32_t, int) { return Grey(1.0); }),
    Case("ChooserViewOfARegion",
         {"Pixel Chooser=View Chosen Pixels", "Shape=Inside Rectangle", "Top-Left=2,2",
          "Bot-Right=6,6", "Region Blend=0"},
         [](int32_t x, int32_t y, int) { return Grey(Inside(x, y)); }),
};

ZKT_EFFECT_CASES(MotionBlur, kCases);

} // namespace
