// The HSL colour model of the colour filters and the gradient: hue in
// degrees, saturation 0..1 and lightness on the channel's scale. One set of
// formulas for every caller; the number type and the lightness at which a
// colour counts as light are the caller's (the gradient's 16-bit build
// tells light from dark at 16386, the colour filters at half scale).
#pragma once

#include "ZktConfig.h"

#include <algorithm>
#include <cmath>

ZKT_BEGIN_NAMESPACE

template <class Real> struct HslValue { Real h, s, l; };

// A colour of channels on 0..full; grey gives hue and saturation 0.
template <class Real>
ZKT_ALWAYS_INLINE HslValue<Real> RgbToHsl(Real r, Real g, Real b, Real full, Real lightFrom) {
    const Real mx = std::max({r, g, b}), mn = std::min({r, g, b});
    HslValue<Real> c{0, 0, (mx + mn) / 2};
    if (mx == mn)
        return c;
    const Real d = mx - mn;
    c.s = c.l <= lightFrom ? d / (mx + mn) : d / (2 * full - (mx + mn));
    if (r == mx)
        c.h = (g - b) / d;
    else if (g == mx)
        c.h = 2 + (b - r) / d;
    else
        c.h = 4 + (r - g) / d;
    c.h *= 60;
    return c;
}

// The lower and upper channel values m1, m2 of a coloured (s != 0) HSL
// colour, between which HueToChannelValue moves.
template <class Real>
ZKT_ALWAYS_INLINE void HslBounds(const HslValue<Real>& c, Real full, Real lightFrom, Real& m1,
                                 Real& m2) {
    m2 = c.l < lightFrom ? c.l * (c.s + 1) : c.l + full * c.s - c.l * c.s;
    m1 = 2 * c.l - m2;
}

// One channel's value at hue h (degrees, any angle) between m1 and m2.
template <class Real> ZKT_ALWAYS_INLINE Real HueToChannelValue(Real m1, Real m2, Real h) {
    // Steps of 360 for the angles of a few turns; the same remainder by
    // fmod for the others, so that huge or endless angles do not loop.
    if (h < -3600 || h >= 3600 || h != h)
        h = std::fmod(h, Real(360));
    while (h < 0)
        h += 360;
    while (h >= 360)
        h -= 360;
    if (h < 60)
        return m1 + (m2 - m1) * h / 60;
    if (h < 180)
        return m2;
    if (h < 240)
        return m1 + (m2 - m1) * (240 - h) / 60;
    return m1;
}

ZKT_END_NAMESPACE
