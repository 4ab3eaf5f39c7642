/*
 * Converts engine pixels to hue, saturation and value and back, and turns the hue in between. The
 * constructor measures the channels against their largest and smallest, RotateHue edits the
 * record, and ToPix32 rebuilds the channels from the sector the hue falls in. Alpha takes no part
 * in any of them.
 */
#include "HSVColor.h"

#include <algorithm>
#include <cmath>

ZKT_BEGIN_NAMESPACE

namespace {

EngineChannel ToChannel(float v) {
    // The negated test also sends NaN to 0; the fraction is dropped, so 99.9 gives 99.
    if (!(v > 0))
        return 0;
    return EngineChannel(v >= float(kEngineChannelMax) ? float(kEngineChannelMax) : v);
}

} // namespace

HSVColor::HSVColor(const EnginePixel& color) {
    const float r = color.red, g = color.green, b = color.blue;
    value = std::max({r, g, b});
    const float mn = std::min({r, g, b});
    // Black and grey leave with hue and saturation 0, which also keeps delta and value from being
    // zero divisors.
    if (value == 0 || value == mn)
        return;
    const float delta = value - mn;
    saturation = delta / value;
    const float rc = (value - r) / delta, gc = (value - g) / delta, bc = (value - b) / delta;
    if (r == value)
        hue = g == mn ? std::fmod(5 + bc, 6.0f) : 1 - gc;
    else if (g == value)
        hue = b == mn ? 1 + rc : 3 - bc;
    else
        hue = r == mn ? 3 + gc : 5 - rc;
}

void HSVColor::ToPix32(EnginePixel& color) const {
    if (value == 0) {
        color.red = color.green = color.blue = 0;
        return;
    }
    if (!(hue >= 0 && hue < 6))
        return;
    // Hue 0.5 at saturation 1 and value 200 is sector 0 with f 0.5, giving 200, 100, 0.
    const int i = int(hue);
    const float f = hue - float(i);
    const float p = value * (1 - saturation);
    const float q = value * (1 - saturation * f);
    const float t = value * (1 - saturation * (1 - f));
    float r, g, b;
    switch (i) {
    case 0:
        r = value, g = t, b = p;
        break;
    case 1:
        r = q, g = value, b = p;
        break;
    case 2:
        r = p, g = value, b = t;
        break;
    case 3:
        r = p, g = q, b = value;
        break;
    case 4:
        r = t, g = p, b = value;
        break;
    default:
        r = value, g = p, b = q;
        break;
    }
    color.red = ToChannel(r);
    color.green = ToChannel(g);
    color.blue = ToChannel(b);
}

void HSVColor::RotateHue(float degrees, float saturationFactor) {
    hue += degrees / 60.0f;
    if (hue < 0)
        hue += 6;
    if (hue > 6)
        hue -= 6;
    saturation = std::max(0.0f, std::min(1.0f, saturation * saturationFactor));
}

ZKT_END_NAMESPACE
