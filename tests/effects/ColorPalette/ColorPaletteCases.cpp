// Color Palette's views on tiny frames through its file. The expected
// pixels come from the standard HSL curve and the cell grid worked out
// here: rows at k * H / 4, columns at k * W / 6, cell k showing colour k + 1.
#include "EffectBench.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace effectbench;

// Reads n - 1 as a base-3 number with red as the fastest digit, each digit worth 85 levels. Colour
// 14 gives i = 13, digits 1, 1, 1, so grey (85, 85, 85). The 24 cells show colours 1 to 24 of the
// 27.
Colour Cube(int n) {
    const int i = n - 1;
    return Colour{255, uint8_t((i % 3) * 85), uint8_t(((i / 3) % 3) * 85),
                  uint8_t(((i / 9) % 3) * 85)};
}

// The cell index of a pixel, or -1 in no cell.
int CellOf(int32_t x, int32_t y, int32_t w, int32_t h) {
    int r = 0, c = 0;
    while (r < 3 && y >= (r + 1) * h / 4)
        ++r;
    // Multiplying before dividing matters when the width is no multiple of 6: at width 5 the first
    // edge is 5 / 6 = 0, so pixel 0 already moves on to column 1.
    while (c < 5 && x >= (c + 1) * w / 6)
        ++c;
    return 6 * r + c;
}

struct Box {
    int32_t top, left, bottom, right;
};
// Uses the same integer edges as CellOf, so the box of a cell that CellOf returned holds that
// pixel and is never zero wide or high; the Vary models divide by its size.
Box CellBox(int k, int32_t w, int32_t h) {
    const int r = k / 6, c = k % 6;
    return Box{r * h / 4, c * w / 6, r == 3 ? h : (r + 1) * h / 4, c == 5 ? w : (c + 1) * w / 6};
}

// One channel of the HSL curve: up from m1 to m2 over 60 degrees, level to 180, down to 240, then
// flat at m1.
int Curve(double m1, double m2, double hue) {
    // fmod keeps the sign of its argument, so hue - 120 or a lowered hue can still be negative and
    // needs the extra turn.
    hue = std::fmod(hue, 360.0);
    if (hue < 0)
        hue += 360.0;
    double v = m1;
    if (hue < 60)
        v = m1 + (m2 - m1) * hue / 60;
    else if (hue < 180)
        v = m2;
    else if (hue < 240)
        v = m1 + (m2 - m1) * (240 - hue) / 60;
    return int(v);
}

// Takes hue in degrees, s from 0 to 1 and l from 0 to 255. Hue 120, s 1, l 127.5 gives m2 = 255
// and m1 = 0, hence pure green.
Colour FromHsl(double hue, double s, double l) {
    if (s == 0)
        return Colour{255, uint8_t(int(l)), uint8_t(int(l)), uint8_t(int(l))};
    const double m2 = l < 127.5 ? l * (1 + s) : l + 255 * s - l * s;
    const double m1 = 2 * l - m2;
    return Colour{255, uint8_t(Curve(m1, m2, hue + 120)), uint8_t(Curve(m1, m2, hue)),
                  uint8_t(Curve(m1, m2, hue - 120))};
}

struct Hsl {
    double h = 0, s = 0, l = 0;
};
// Inverse of FromHsl. The hue may come out negative, which Curve wraps: (200, 40, 90) has l = 120,
// s = 160 / 240 and h = -50 / 160 * 60 = -18.75.
Hsl ToHsl(Colour c) {
    const int mx = std::max({c.red, c.green, c.blue}), mn = std::min({c.red, c.green, c.blue});
    Hsl o;
    o.l = (mx + mn) / 2.0;
    const int d = mx - mn;
    // Greys return with hue and saturation 0; going on would divide by zero.
    if (d == 0)
        return o;
    o.s = o.l <= 127.5 ? double(d) / (mx + mn) : double(d) / (510 - mx - mn);
    const double h = c.red == mx     ? double(c.green - c.blue) / d
                     : c.green == mx ? 2 + double(c.blue - c.red) / d
                                     : 4 + double(c.red - c.green) / d;
    o.h = h * 60;
    return o;
}

// Value at position p (0 to 1) across a cell: the centre in the middle band, running out to centre
// - spread and centre + spread, cut to lo and hi. With centre 170, spread 100, dead 0.15 and
// limits 0 to 255, p = 0 gives 70, p = 0.5 gives 170 and p = 1 gives 255. dead must stay below
// 0.5, or the divisor reaches zero.
double RampAround(double centre, double lo, double hi, double spread, double dead, double p) {
    const double top = std::min(centre + spread, hi), bottom = std::max(centre - spread, lo);
    if (dead > std::fabs(p - 0.5))
        return centre;
    if (p > 0.5)
        return centre + (top - centre) * (p - 0.5 - dead) / (0.5 - dead);
    return centre + (bottom - centre) * (0.5 - dead - p) / (0.5 - dead);
}

// 12 by 8 splits evenly into 2 by 2 cells, and the colour is none of the cube's, so input showing
// through cannot pass for a swatch.
const InputFrame kFrame = Solid(12, 8, Colour{255, 1, 2, 3});

EffectCase Case(const char* name, std::vector<std::string> settings, InputFrame input, Model m,
                int tolerance = 0) {
    EffectCase c;
    c.name = name;
    c.effect = "ZKT Color Palette";
    c.settings = std::move(settings);
    c.input = std::move(input);
    c.model = std::move(m);
    c.tolerance = tolerance;
    return c;
}

// w and h must match the case's input frame, since the grid is worked out from them. The + 1 turns
// the zero-based cell into a colour number.
Model Swatches(int32_t w, int32_t h, Colour (*colour)(int n)) {
    return [=](int32_t x, int32_t y, int) { return colour(CellOf(x, y, w, h) + 1); };
}

// The entries copy kFrame while the array is built, so kFrame must stay defined above it.
const EffectCase kCases[] = {
    Case("SwatchesAreTheColourCube", {"View=Swatches"}, kFrame, Swatches(12, 8, Cube)),
    // Five columns: column 0 of the grid is empty, so pixel x shows
    // column x + 1.
    Case("FiveWideLeavesColumnZeroEmpty", {"View=Swatches"}, Solid(5, 4, Colour{255, 9, 9, 9}),
         [](int32_t x, int32_t y, int) { return Cube(6 * y + x + 2); }),
    Case("PickerOneRowHighIsWhite", {}, Solid(6, 1, Colour{255, 9, 9, 9}),
         [](int32_t, int32_t, int) {
             // The single row has lightness 255, where m1 and m2 both come to 255 whatever the
             // saturation.
             return Colour{255, 255, 255, 255};
         }),
    // Widths whose saturation steps are not exact in single precision.
    Case("PickerTopRowIsWhiteAtEverySaturation", {"Hue=200"}, Solid(7, 1, Colour{255, 9, 9, 9}),
         [](int32_t, int32_t, int) {
             return Colour{255, 255, 255, 255};
         }),
    Case("PickerTopRowIsWhiteThirteenWide", {}, Solid(13, 1, Colour{255, 9, 9, 9}),
         [](int32_t, int32_t, int) {
             return Colour{255, 255, 255, 255};
         }),
    Case(
        "PickerPlane", {"Hue=120"}, Solid(5, 4, Colour{255, 9, 9, 9}),
        [](int32_t x, int32_t y, int) {
            // Both steps divide by the full size, so saturation ends at 0.8 and lightness at
            // 63.75; neither reaches its far end.
            return FromHsl(120, float(x) / 5.0f, float(255.0 - 255.0 * y / 4));
        },
        1),
    Case("SourceIsTheInput", {"View=Source"}, effectbench::Ramp(7, 5),
         [](int32_t x, int32_t y, int) { return effectbench::Ramp(7, 5).pixel(x, y); }),
    Case("TweakRgbZeroKeepsTheSwatches", {"View=Tweak Swatches", "Tweak=RGB"}, kFrame,
         Swatches(12, 8, Cube)),
    Case("TweakRgbExtremes",
         {"View=Tweak Swatches", "Tweak=RGB", "Red=255", "Green=-255", "Blue=40"}, kFrame,
         [](int32_t x, int32_t y, int) {
             const Colour c = Cube(CellOf(x, y, 12, 8) + 1);
             // Blue goes from 0, 85 and 170 to 40, 125 and 210.
             return Colour{255, 255, 0, uint8_t(std::min(255, c.blue + 40))};
         }),
    Case("TweakHslZeroKeepsTheCube", {"View=Tweak Swatches"}, kFrame, Swatches(12, 8, Cube)),
    Case("TweakHslLightnessToWhite", {"View=Tweak Swatches", "Lightness=255"}, kFrame,
         [](int32_t, int32_t, int) {
             return Colour{255, 255, 255, 255};
         }),
    Case("TweakHslLightnessToBlack", {"View=Tweak Swatches", "Lightness=-255"}, kFrame,
         [](int32_t, int32_t, int) {
             return Colour{255, 0, 0, 0};
         }),
    // Grey swatches keep no saturation; the green ones shift past 360.
    Case(
        "TweakHslHueAndSaturation",
        {"View=Tweak Swatches", "Tweak Red/Hue=250", "Tweak Green/Saturation=30"}, kFrame,
        [](int32_t x, int32_t y, int) {
            const Hsl o = ToHsl(Cube(CellOf(x, y, 12, 8) + 1));
            // The slider's 30 adds 0.3: colour 15, (170, 85, 85), goes from a third to about 0.63,
            // while fully saturated swatches stay at 1.
            const double s = o.s > 0 ? std::min(1.0, o.s + 0.3) : 0.0;
            return FromHsl(o.h + 250, s, o.l);
        },
        1),
    Case(
        "VaryRedGreen", {"View=Vary Red Green"}, kFrame,
        [](int32_t x, int32_t y, int) {
            const int k = CellOf(x, y, 12, 8);
            const Box b = CellBox(k, 12, 8);
            const Colour c = Cube(k + 1);
            const double tx = double(x - b.left) / (b.right - b.left);
            const double ty = double(y - b.top) / (b.bottom - b.top);
            // Red varies down the cell and green across it. In 2 by 2 cells tx and ty are only 0
            // or 0.5, so a channel is either 100 lower, stopping at 0, or unchanged.
            return Colour{255, uint8_t(int(RampAround(c.red, 0, 255, 100, 0.15, ty))),
                          uint8_t(int(RampAround(c.green, 0, 255, 100, 0.15, tx))), c.blue};
        },
        1),
    Case(
        "VaryHueSat", {"View=Vary Hue Sat", "Color 1=200,40,90"}, kFrame,
        [](int32_t x, int32_t y, int) {
            const int k = CellOf(x, y, 12, 8);
            const Box b = CellBox(k, 12, 8);
            // Cell 0 takes the Color 1 setting in place of the cube's black.
            const Colour c = k == 0 ? Colour{255, 200, 40, 90} : Cube(k + 1);
            const Hsl o = ToHsl(c);
            const double tx = double(x - b.left) / (b.right - b.left);
            const double ty = double(y - b.top) / (b.bottom - b.top);
            // The wide hue limits never cut the 40-degree spread; Curve does the wrapping.
            return FromHsl(RampAround(o.h, -10000, 10000, 40, 0.15, ty),
                           RampAround(o.s, 0, 1, 0.2, 0.15, tx), o.l);
        },
        1),
    // Grey 14: cell 0 the colour, the others 3 levels apart in lightness
    // with saturation rising to under 0.1 across their right halves.
    Case(
        "VaryColourOfAGrey", {"View=Vary Color 14"}, kFrame,
        [](int32_t x, int32_t y, int) {
            const int k = CellOf(x, y, 12, 8);
            if (k == 0)
                return Cube(14);
            const Box b = CellBox(k, 12, 8);
            // Cells 1 to 11 climb from lightness 85 to 115; cells 12 to 23 fall from 82 to 49.
            const int j = k < 12 ? k - 1 : 11 - k;
            const double l = std::clamp(85.0 + 3 * j, 0.0, 255.0);
            const double tx = double(x - b.left) / (b.right - b.left);
            const double ty = double(y - b.top) / (b.bottom - b.top);
            // Saturation starts from 0 and cannot go lower, so at tx 0 and 0.5 it stays 0 and
            // FromHsl returns plain grey whatever the hue.
            return FromHsl(RampAround(0, -10000, 10000, 20, 0, ty), RampAround(0, 0, 1, 0.1, 0, tx),
                           l);
        },
        1),
};

ZKT_EFFECT_CASES(ColorPalette, kCases);

} // namespace
