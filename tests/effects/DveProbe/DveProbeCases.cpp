// The DVE probe draws its input through the layer renderer: a layer at rest
// is its input, a whole-pixel move, a flip and a crop with a border are the
// input's pixels moved, a zero scale draws nothing, motion blur and a
// drop shadow change the picture, and the ambient level and a light above
// the layer scale its colours.
#include "EffectBench.h"

#include <cmath>

namespace {

using namespace effectbench;

constexpr int32_t kW = 12, kH = 8;
const Colour kClear{0, 0, 0, 0};

// Opaque, every pixel its own.
const InputFrame kOpaque{
    kW, kH, [](int32_t x, int32_t y) {
        return Colour{255, uint8_t(20 + 19 * x), uint8_t(30 + 27 * y), uint8_t(200 - 9 * (x + y))};
    }};

// Opaque, alike along each row: a horizontal move changes only where the
// layer's edge passes.
const InputFrame kRows{kW, kH, [](int32_t, int32_t y) {
                           return Colour{255, uint8_t(20 + 29 * y), uint8_t(230 - 21 * y), 90};
                       }};

Model Input() {
    return [](int32_t x, int32_t y, int) { return kOpaque.pixel(x, y); };
}

Model Moved(int32_t dx) {
    return [dx](int32_t x, int32_t y, int) { return x < dx ? kClear : kOpaque.pixel(x - dx, y); };
}

Model Mirrored() {
    return [](int32_t x, int32_t y, int) { return kOpaque.pixel(kW - 1 - x, y); };
}

// A quarter cropped off the left (3 columns) and a 2-pixel red border:
// the border takes the two columns left of the crop, the first stays clear.
Model CroppedWithBorder() {
    return [](int32_t x, int32_t y, int) {
        if (x == 0)
            return kClear;
        if (x < 3)
            return Colour{255, 255, 0, 0};
        return kOpaque.pixel(x, y);
    };
}

Model Nothing() {
    return [](int32_t, int32_t, int) { return kClear; };
}

// Each colour scaled by an ambient level k (of 256), alpha kept.
Model Ambient(int k) {
    return [k](int32_t x, int32_t y, int) {
        Colour c = kOpaque.pixel(x, y);
        c.red = uint8_t(c.red * k >> 8);
        c.green = uint8_t(c.green * k >> 8);
        c.blue = uint8_t(c.blue * k >> 8);
        return c;
    };
}

// One white light without a cone, 12 (the width) above the centre (6, 4):
// a pixel's level is trunc(256 h / d) over its distance d from the light.
// Normal with no mix shows the light alone; Multiply scales the layer.
// A layer moved by dx whole pixels passes under the light, which stays.
Model Lit(bool multiply, int32_t moved = 0) {
    return [multiply, moved](int32_t x, int32_t y, int) {
        if (x < moved)
            return kClear;
        const double h = 12, dx = x - 6, dy = y - 4;
        const int level = int(256 * h / std::sqrt(dx * dx + dy * dy + h * h));
        const auto scaled = [&](int c) { return uint8_t(c * level >> 8); };
        const Colour c = kOpaque.pixel(x - moved, y);
        if (!multiply)
            return Colour{255, scaled(255), scaled(255), scaled(255)};
        return Colour{255, scaled(c.red), scaled(c.green), scaled(c.blue)};
    };
}

const char* kProbe = "ZKT DVE Probe";

EffectCase Blurred(const char* name, std::vector<std::string> extra) {
    EffectCase c;
    c.name = name;
    c.effect = kProbe;
    c.settings = {"Move X=0@0,6@1", "Shutter Angle=180", "Motion Blur=1"};
    c.settings.insert(c.settings.end(), extra.begin(), extra.end());
    c.frame = 0;
    c.input = kRows;
    c.pixels = {{11, 2, kRows.pixel(11, 2)}, {6, 7, kRows.pixel(6, 7)}};
    c.tolerance = 1;
    // Without the blur the layer stays where it is at frame 0; with it the
    // left edge is smeared.
    c.references = {{{"Move X=0@0,6@1"}, 0, true}};
    return c;
}

EffectCase Shadowed() {
    EffectCase c;
    c.name = "ADropShadowFallsBesideTheLayer";
    c.effect = kProbe;
    c.settings = {"Crop Right=0.5", "Shadow Intensity=100", "Shadow Distance=3"};
    c.input = kOpaque;
    c.pixels = {{0, 3, kOpaque.pixel(0, 3)}};
    c.references = {{{"Crop Right=0.5"}, 0, true}};
    return c;
}

// A moving layer, motion blurred and lit: the light changes the smeared
// picture.
EffectCase LitAndBlurred() {
    EffectCase c = Blurred("AMotionBlurredLayerIsLit",
                           {"Ambient=0", "Light Intensity=100", "Light Mode=Multiply"});
    c.pixels.clear();
    c.references = {{{"Move X=0@0,6@1", "Shutter Angle=180", "Motion Blur=1"}, 0, true}};
    return c;
}

const EffectCase kCases[] = {
    {"ALayerAtRestIsItsInput", kProbe, {}, 0, kOpaque, {8, 16}, Input()},
    {"AWholePixelMoveShiftsTheLayer", kProbe, {"Move X=3"}, 0, kOpaque, {8, 16}, Moved(3)},
    {"AHorizontalFlipMirrors", kProbe, {"Flip=Horizontal"}, 0, kOpaque, {8, 16}, Mirrored()},
    {"ACropWithABorder",
     kProbe,
     {"Crop Left=0.25", "Border Width=2"},
     0,
     kOpaque,
     {8, 16},
     CroppedWithBorder()},
    {"AZeroScaleDrawsNothing", kProbe, {"Scale X=0"}, 0, kOpaque, {8, 16}, Nothing()},
    Blurred("MotionBlurSmearsTheMove", {}),
    Blurred("AdaptiveMotionBlurSmearsTheMove", {"Adaptive=1", "Blur Quality=Smoothest"}),
    Shadowed(),
    {"HalfAmbientHalvesTheColours", kProbe, {"Ambient=50"}, 0, kOpaque, {8, 16}, Ambient(128)},
    {"AWhiteLightAboveTheCentre",
     kProbe,
     {"Ambient=0", "Light Intensity=100"},
     0,
     kOpaque,
     {8, 16},
     Lit(false)},
    {"AMultiplyingLightAboveTheCentre",
     kProbe,
     {"Ambient=0", "Light Intensity=100", "Light Mode=Multiply"},
     0,
     kOpaque,
     {8, 16},
     Lit(true)},
    {"AMovedLayerPassesUnderTheLight",
     kProbe,
     {"Move X=3", "Ambient=0", "Light Intensity=100", "Light Mode=Multiply"},
     0,
     kOpaque,
     {8, 16},
     Lit(true, 3)},
    LitAndBlurred(),
};

ZKT_EFFECT_CASES(DveProbe, kCases);

} // namespace
