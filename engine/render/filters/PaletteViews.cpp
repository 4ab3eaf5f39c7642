/*
 * Draws a palette view into an image: a saturation by lightness plane at one hue, or a 6 x 4 grid
 * of flat colours or small two-way ramps. DrawPaletteView turns away views with nothing to draw,
 * then goes cell by cell: GridCell gives the rectangle, a put function the colour at a position,
 * and ForCell clips and writes the rows. HSLColor converts to and from pixels, and RampAroundValue
 * turns a position into a channel value. The ramp views share one table of column values, which
 * must be filled for a cell before its rows are drawn.
 */
#include "PaletteViews.h"

#include "HSLFilters.h"

#include "jobs/BandedRows.h"

#include <algorithm>
#include <cmath>
#include <vector>

ZKT_BEGIN_NAMESPACE

#if !ZKT_IS_16BIT

HSLColor::HSLColor(const Pix32& pixel) : fAlpha(pixel.alpha) {
    const int r = pixel.red, g = pixel.green, b = pixel.blue;
    const int max = std::max({r, g, b}), min = std::min({r, g, b});
    const int sum = max + min, d = max - min;
    fLightness = float(sum) / 2.0f;
    // In a grey max equals min, so hue has no meaning and d would be a zero divisor. Past this
    // point sum lies strictly between 0 and 510, which keeps both saturation divisors above zero.
    if (d == 0) {
        fSaturation = 0;
        fHue = 0;
        return;
    }
    fSaturation = fLightness <= 127.5f ? float(d) / float(sum) : float(d) / float(510 - sum);
    float hue;
    // Hue counts in steps of 60 degrees from the leading channel: 0 for red, 2 for green, 4 for
    // blue, plus or minus one step. It is not wrapped, so it can be negative: (255, 0, 128) gives
    // (0 - 128) / 255 * 60, about -30.
    if (r == max)
        hue = float(g - b) / float(d);
    else if (g == max)
        hue = 2.0f + float(b - r) / float(d);
    else
        hue = 4.0f + float(r - g) / float(d);
    fHue = hue * 60.0f;
}

// A grey carries only the placeholder hue 0, so raising its saturation would tint it red. A colour
// brought down to 0 here stays at 0 on later calls too.
void HSLColor::AddSaturation(float amount) {
    if (fSaturation > 0)
        fSaturation = std::min(1.0f, std::max(0.0f, fSaturation + amount));
}

// The clamp keeps the later narrowing to a byte in ToPix32 from wrapping.
void HSLColor::AddLightness(float amount) {
    fLightness = std::min(255.0f, std::max(0.0f, fLightness + amount));
}

void HSLColor::ToPix32(Pix32& pixel) const {
    pixel.alpha = UInt8(fAlpha & 0xFF);
    if (fSaturation == 0.0f) {
        // The conversion truncates, yet a grey pixel survives the round trip: its max + min is
        // even, so its lightness is whole.
        const UInt8 v = UInt8(SInt32(fLightness));
        pixel.red = pixel.green = pixel.blue = v;
        return;
    }
    // L + S (255 - L) is exact at L = 255: white stays white.
    const float m2 = fLightness < 127.5f ? fLightness * (1.0f + fSaturation)
                                         : fLightness + fSaturation * (255.0f - fLightness);
    // m1 and m2 are the lowest and highest channel values, set evenly about the lightness. L = 100
    // with S = 0.5 gives m2 = 150 and m1 = 50.
    const float m1 = 2.0f * fLightness - m2;
    pixel.red = UInt8(HueToRGBChannel(m1, m2, fHue + 120.0f));
    pixel.green = UInt8(HueToRGBChannel(m1, m2, fHue));
    pixel.blue = UInt8(HueToRGBChannel(m1, m2, fHue - 120.0f));
}

// The limits shorten the ramp's end rather than cutting it off midway, so it still moves smoothly
// up to the limit. Centre 200, high limit 255, spread 100, dead zone 0.15 and position 0.825 give
// hi = 255 and a fraction of 0.175 / 0.35, so 227.5. The dead zone must stay below 0.5 or the
// divisor can reach zero.
float RampAroundValue(float centre, float lowLimit, float highLimit, float spread, float deadZone,
                      float position) {
    const long double c = centre;
    const long double hi = std::min(centre + spread, highLimit);
    const long double lo = std::max(centre - spread, lowLimit);
    const long double p = position, dz = deadZone;
    if (dz > std::fabs(p - 0.5L))
        return centre;
    if (p > 0.5L)
        return float(c + (hi - c) * (p - 0.5L - dz) / (0.5L - dz));
    return float(c + (lo - c) * (0.5L - dz - p) / (0.5L - dz));
}

namespace {

struct Cell {
    SInt32 top, left, bottom, right;
};

// Cell k of the 6 x 4 grid, row by row from the top left.
Cell GridCell(int k, SInt32 width, SInt32 height) {
    const int r = k / 6, c = k % 6;
    const UInt32 w = UInt32(width), h = UInt32(height);
    // Neighbouring cells compute their common edge from the same index, so they leave no gap or
    // overlap when the size does not divide evenly. A width of 100 has column edges 0, 16, 33, 50,
    // 66, 83 and 100.
    auto rowEdge = [&](int i) { return i == 4 ? SInt32(h) : SInt32((UInt32(i) * h) / 4); };
    auto columnEdge = [&](int i) { return i == 6 ? SInt32(w) : SInt32((UInt32(i) * w) / 6); };
    return Cell{rowEdge(r), columnEdge(c), rowEdge(r + 1), columnEdge(c + 1)};
}

// Calls put(x, tx, ty) for the cell's pixels that lie in dst, the rows in
// bands on host's queue when it has one (put only reads).
template <class Put> void ForCell(const Cell& cell, const PixWorld& dst, Host* host, Put put) {
    // A view narrower than 6 or lower than 4 pixels has empty cells; leaving here also avoids a
    // zero divisor below.
    if (cell.right <= cell.left || cell.bottom <= cell.top)
        return;
    const SInt32 bottom = std::min(cell.bottom, dst.Height());
    const SInt32 right = std::min(cell.right, dst.Width());
    // Positions are measured against the unclipped cell, so a smaller dst crops the ramp instead
    // of squeezing it. They start at 0 and stop short of 1.
    const float across = float(cell.right - cell.left), down = float(cell.bottom - cell.top);
    BandedRows(host, bottom - cell.top, 0, [&](SInt32 i) {
        const SInt32 y = cell.top + i;
        Pix32* row = dst.LineStart(y);
        const float ty = float(y - cell.top) / down;
        for (SInt32 x = cell.left; x < right; ++x)
            row[x] = put(x, float(x - cell.left) / across, ty);
    });
}

void Fill(const Cell& cell, const PixWorld& dst, Host* host, Pix32 colour) {
    ForCell(cell, dst, host, [&](SInt32, float, float) { return colour; });
}

// The three-value constructor leaves alpha at its default of 255, so the result is opaque.
Pix32 FromHSL(float hue, float saturation, float lightness) {
    Pix32 p;
    HSLColor(hue, saturation, lightness).ToPix32(p);
    return p;
}

UInt8 ClampedSum(UInt8 channel, float add) {
    const SInt32 v = SInt32(float(channel) + add);
    return UInt8(std::min(255, std::max(0, v)));
}

Pix32 Tweaked(const PaletteSettings& s, Pix32 colour) {
    // The HSL tweaks are degrees, percent and lightness steps on the 0..255 scale: a second value
    // of 25 adds 0.25 to the saturation. A tweak kind other than 0 or 1 returns the colour
    // unchanged.
    if (s.tweak == 0) {
        HSLColor hsl(colour);
        hsl.AddHue(s.tweaks[0]);
        hsl.AddSaturation(float(double(s.tweaks[1]) * 0.01));
        hsl.AddLightness(s.tweaks[2]);
        Pix32 out;
        hsl.ToPix32(out);
        return out;
    }
    if (s.tweak == 1)
        return Pix32(255, ClampedSum(colour.red, s.tweaks[0]),
                     ClampedSum(colour.green, s.tweaks[1]), ClampedSum(colour.blue, s.tweaks[2]));
    return colour;
}

// One swatch as a ramp of variations; the column values are worked out
// once per cell.
void Vary(SInt32 view, const Cell& cell, const PixWorld& dst, Host* host, Pix32 colour,
          std::vector<float>& columns) {
    const HSLColor hsl(colour);
    const float h = hsl.Hue(), s = hsl.Saturation(), l = hsl.Lightness();
    const float r = colour.red, g = colour.green, b = colour.blue;
    auto column = [&](float tx) {
        switch (view) {
        case ePaletteVaryHueSat:
            return RampAroundValue(s, 0, 1, 0.2f, 0.15f, tx);
        case ePaletteVaryHueLightness:
        case ePaletteVarySatLightness:
            return RampAroundValue(l, 0, 255, 40, 0.15f, tx);
        case ePaletteVaryRedGreen:
            return RampAroundValue(g, 0, 255, 100, 0.15f, tx);
        case ePaletteVaryRedBlue:
        default:
            return RampAroundValue(b, 0, 255, 100, 0.15f, tx);
        }
    };
    auto row = [&](float ty) {
        switch (view) {
        case ePaletteVaryHueSat:
        case ePaletteVaryHueLightness:
            // Hue is an angle, so the limits are set far out of reach and the ramp keeps its full
            // 40 degrees either way.
            return RampAroundValue(h, -10000, 10000, 40, 0.15f, ty);
        case ePaletteVarySatLightness:
            return RampAroundValue(s, 0, 1, 0.2f, 0.15f, ty);
        case ePaletteVaryRedGreen:
        case ePaletteVaryRedBlue:
            return RampAroundValue(r, 0, 255, 100, 0.15f, ty);
        default:
            return RampAroundValue(g, 0, 255, 100, 0.15f, ty);
        }
    };
    const float across = float(cell.right - cell.left);
    // The table is indexed by the x of the whole view, not of the cell, and the bands below only
    // read it.
    for (SInt32 x = cell.left; x < cell.right; ++x)
        columns[size_t(x)] = column(float(x - cell.left) / across);
    ForCell(cell, dst, host, [&](SInt32 x, float, float ty) {
        const float u = row(ty);
        const float v = columns[size_t(x)];
        switch (view) {
        case ePaletteVaryHueSat:
            return FromHSL(u, v, l);
        case ePaletteVaryHueLightness:
            return FromHSL(u, s, v);
        case ePaletteVarySatLightness:
            return FromHSL(h, u, v);
        case ePaletteVaryRedGreen:
            // The ramps were limited to 0..255, so narrowing to a byte cannot wrap.
            return Pix32(255, UInt8(SInt32(u)), UInt8(SInt32(v)), colour.blue);
        case ePaletteVaryRedBlue:
            return Pix32(255, UInt8(SInt32(u)), colour.green, UInt8(SInt32(v)));
        default:
            return Pix32(255, colour.red, UInt8(SInt32(u)), UInt8(SInt32(v)));
        }
    });
}

void VaryColour(const PaletteSettings& settings, SInt32 width, SInt32 height, const PixWorld& dst,
                Host* host, std::vector<float>& columns) {
    // The views after the separator number the colours from 1: view 11 gives n = 1 and colours[0].
    // DrawPaletteView has already checked the range.
    const int n = settings.view - ePaletteSeparator;
    Pix32 colour = settings.colours[n - 1];
    colour.alpha = 255;
    const HSLColor hsl(colour);
    for (int k = 0; k < kPaletteColours; ++k) {
        const Cell cell = GridCell(k, width, height);
        if (k == 0) {
            Fill(cell, dst, host, colour);
            continue;
        }
        // Cell 0 shows the colour itself. Cells 1 to 11 give j = 0..10, up to 30 lighter; cells 12
        // to 23 give j = -1..-12, down to 36 darker.
        const int j = k < 12 ? k - 1 : 11 - k;
        const float light = std::min(255.0f, std::max(0.0f, hsl.Lightness() + 3.0f * float(j)));
        const float across = float(cell.right - cell.left);
        for (SInt32 x = cell.left; x < cell.right; ++x)
            columns[size_t(x)] =
                RampAroundValue(hsl.Saturation(), 0, 1, 0.1f, 0, float(x - cell.left) / across);
        ForCell(cell, dst, host, [&](SInt32 x, float, float ty) {
            return FromHSL(RampAroundValue(hsl.Hue(), -10000, 10000, 20, 0, ty), columns[size_t(x)],
                           light);
        });
    }
}

} // namespace

void DrawPaletteView(const PaletteSettings& settings, SInt32 width, SInt32 height,
                     const PixWorld& dst, Host* host) {
    if (width <= 0 || height <= 0 || !dst.BaseAddress())
        return;
    const SInt32 view = settings.view;
    if (view == ePaletteColorPicker) {
        // Only the loops are clipped to dst; the divisors stay the full width and height, so a
        // small dst shows the top left part of the plane.
        const SInt32 rows = std::min(height, dst.Height()), cols = std::min(width, dst.Width());
        BandedRows(host, rows, 0, [&](SInt32 y) {
            const float lightness = float(255.0 - 255.0 * double(y) / double(height));
            Pix32* row = dst.LineStart(y);
            for (SInt32 x = 0; x < cols; ++x)
                row[x] = FromHSL(settings.hue, float(x) / float(width), lightness);
        });
        return;
    }
    // Besides the views with nothing to draw, this stops values outside the enum's range, which
    // VaryColour would turn into an index beyond the colours.
    if (view < ePaletteSwatches || view == ePaletteSeparator ||
        view >= ePaletteVaryColor1 + kPaletteColours)
        return;
    std::vector<float> columns(static_cast<size_t>(width), 0.0f);
    if (view > ePaletteSeparator) {
        VaryColour(settings, width, height, dst, host, columns);
        return;
    }
    for (int k = 0; k < kPaletteColours; ++k) {
        const Cell cell = GridCell(k, width, height);
        Pix32 colour = settings.colours[k];
        colour.alpha = 255;
        if (view == ePaletteSwatches)
            Fill(cell, dst, host, colour);
        else if (view == ePaletteTweakSwatches)
            Fill(cell, dst, host, Tweaked(settings, colour));
        else
            Vary(view, cell, dst, host, colour, columns);
    }
}

#endif

ZKT_END_NAMESPACE
