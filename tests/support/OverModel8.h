// The 8-bit compositor's front pixel over a back one (the OpenGL effects'
// CompositePixels2), from its formulas, as the tests expect its bytes.
#pragma once

#include "zkthost/EffectInterface.h"

#include <cstdint>

inline PF_Pixel OverModel8(PF_Pixel under, PF_Pixel over) {
    const int ao = over.alpha, au = under.alpha;
    PF_Pixel r{255, 0, 0, 0};
    auto each = [&](auto f) {
        r.red = uint8_t(f(over.red, under.red));
        r.green = uint8_t(f(over.green, under.green));
        r.blue = uint8_t(f(over.blue, under.blue));
    };
    if (ao == 0) {
        if (au == 255)
            return under;
        if (au != 0)
            each([au](int, int u) { return (au * u) >> 8; });
        return r;
    }
    if (ao == 255 || au == 0)
        return over;
    if (au == 255) {
        each([ao](int o, int u) { return u + (((o - u) * ao) >> 8); });
        return r;
    }
    const int d = ((255 - ao) * au) >> 8, a = ao + d, k = 65536 / a;
    each([&](int o, int u) { return ((o * ao + u * d) * k) >> 16; });
    r.alpha = uint8_t(a);
    return r;
}
