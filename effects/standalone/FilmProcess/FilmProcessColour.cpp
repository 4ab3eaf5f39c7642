/*
 * Splits a clamped RGB colour into hue, saturation and either HSL lightness or weighted luma, and
 * builds a colour back from hue, luma and saturation. Both splitters share HueAndSaturation, which
 * leaves the hue unwrapped, and bring it into one turn themselves. The way back forms the hue
 * around mid grey, then scales it towards black or white until the luma fits.
 */
#include "FilmProcessColour.h"

#include <algorithm>
#include <cmath>

ZKT_BEGIN_NAMESPACE

namespace filmprocess {

namespace {

float Unit(float v) {
    // NaN becomes 0 with the low end.
    return v > 0.0f ? std::min(v, 1.0f) : 0.0f;
}

// Hue (unwrapped, in turns) and saturation of a clamped colour; false for
// a grey.
bool HueAndSaturation(float r, float g, float b, float* hue, float* saturation) {
    const float max = std::max(r, std::max(g, b));
    const float min = std::min(r, std::min(g, b));
    const float d = max - min;
    if (d < 0.00001f) {
        *hue = 0.0f;
        *saturation = 0.0f;
        return false;
    }
    *saturation = max + min <= 1.0f ? d / (max + min) : d / (2.0f - max - min);
    float h;
    // Ties go to red, then green. The red branch spans -1 to 1, so (1, 0, 0.5) gives h = -0.5 and
    // a hue of -1/12, which the callers wrap to 11/12.
    if (r == max)
        h = (g - b) / d;
    else if (g == max)
        h = 2.0f + (b - r) / d;
    else
        h = 4.0f + (r - g) / d;
    *hue = h * (1.0f / 6.0f);
    return true;
}

} // namespace

void RGBToHSL(float* hue, float* lightness, float* saturation, float r, float g, float b) {
    r = Unit(r);
    g = Unit(g);
    b = Unit(b);
    *lightness = (std::max(r, std::max(g, b)) + std::min(r, std::min(g, b))) * 0.5f;
    if (!HueAndSaturation(r, g, b, hue, saturation))
        return;
    float h = std::fmod(*hue, 1.0f);
    if (h < 0.0f)
        h += 1.0f;
    *hue = h;
}

void RGBToHueLumaSat(float* hue, float* luma, float* saturation, float r, float g, float b) {
    r = Unit(r);
    g = Unit(g);
    b = Unit(b);
    *luma = Luma(r, g, b);
    if (!HueAndSaturation(r, g, b, hue, saturation))
        return;
    if (*hue < 0.0f)
        *hue += 1.0f;
    if (*hue >= 1.0f)
        *hue -= 1.0f;
}

void HueLumaSatToRGB(float* r, float* g, float* b, float hue, float luma, float saturation) {
    float h = std::fmod(hue, 1.0f);
    if (h < 0.0f)
        h += 1.0f;
    const float y = Unit(luma);
    const float s = Unit(saturation);
    // hi and lo lie evenly about 0.5 with a gap of s: a saturation of 0.5 gives 0.75 and 0.25.
    const float hi = (s + 1.0f) * 0.5f;
    const float lo = 1.0f - hi;
    const float turns = h * 6.0f;
    const float sector = std::floor(turns);
    const float d = (hi - lo) * (turns - sector);
    float c[3];
    switch (int(sector)) {
    case 0:
        c[0] = hi, c[1] = lo + d, c[2] = lo;
        break;
    case 1:
        c[0] = hi - d, c[1] = hi, c[2] = lo;
        break;
    case 2:
        c[0] = lo, c[1] = hi, c[2] = lo + d;
        break;
    case 3:
        c[0] = lo, c[1] = hi - d, c[2] = hi;
        break;
    case 4:
        c[0] = lo + d, c[1] = lo, c[2] = hi;
        break;
    case 5:
        c[0] = hi, c[1] = lo, c[2] = hi - d;
        break;
    default:
        // A hue that is not a number: the outputs keep what they held.
        return;
    }
    // Luma's weights sum to 1, so both scalings land on y. Pure red has k = 0.3: y = 0.15 halves
    // it to (0.5, 0, 0), while y = 0.65 gives f = 0.5 and (1, 0.5, 0.5). k stays within
    // 0.11..0.89, so neither divisor reaches zero.
    const float k = Luma(c[0], c[1], c[2]);
    if (y <= k) {
        for (float& v : c)
            v = v * y / k;
    } else {
        const float f = (1.0f - y) / (1.0f - k);
        for (float& v : c)
            v = 1.0f - (1.0f - v) * f;
    }
    *r = c[0];
    *g = c[1];
    *b = c[2];
}

} // namespace filmprocess

ZKT_END_NAMESPACE
