// The apply modes of the blend effects on the 8-bit scale, written from the
// mode table: the top (the foreground) onto the base (the background), and
// the screen of two alphas.
#pragma once

#include "EffectBench.h"

#include <cmath>
#include <cctype>
#include <cstdlib>
#include <string>

namespace blendformulas {

using effectbench::Colour;

inline int Min(int a, int b) {
    return a < b ? a : b;
}
inline int Max(int a, int b) {
    return a > b ? a : b;
}
inline int Luma(const Colour& c) {
    return 77 * c.red + 150 * c.green + 29 * c.blue;
}

// One channel of a channel-wise mode: top t onto base b.
inline int ModeChannel(int mode, int t, int b) {
    switch (mode) {
    case 0:
        return t;
    case 1:
        return Max(b, t);
    case 2:
        return Min(b, t);
    case 3:
        return t == 255 ? b : (t * b) >> 8;
    case 4:
        return 255 - (((255 - t) * (255 - b) * 32897) >> 23);
    case 5:
        return std::abs(t - b);
    case 8:
        return Min((t * b) >> 6, 255);
    case 9:
        return 255 - Min(((255 - t) * (255 - b) * 32897) >> 22, 255);
    case 10:
        return Min(std::abs(2 * (b - t)), 255);
    case 11:
        return Min(std::abs(4 * (b - t)), 255);
    case 12:
        return Min(t + b, 255);
    case 13:
        return ((t - b) % 256 + 256) % 256;
    case 14:
        return b < 128 ? (t * b) >> 7 : 255 - (((255 - t) * (255 - b)) >> 7);
    case 15:
        return b + (((255 - b) * (t - 128) * b) >> 15);
    case 16: {
        const int s = 255 - (((255 - b) * (255 - t) * 32897) >> 23), m = (b * t) >> 8;
        return t <= 128 ? b + ((m - b) * (128 - t)) / 128 : b + ((s - b) * (t - 128)) / 127;
    }
    case 34:
        return (t + b) >> 1;
    }
    return -1;
}

inline int Root(long v) {
    long r = long(std::sqrt(double(v)));
    while (r * r > v)
        --r;
    while ((r + 1) * (r + 1) <= v)
        ++r;
    return int(r);
}

inline int Clamp255(long v) {
    return v < 0 ? 0 : v > 255 ? 255 : int(v);
}
inline int Range(const Colour& c) {
    return Max(Max(c.red, c.green), c.blue) - Min(Min(c.red, c.green), c.blue);
}
// The offsets d (red, green, blue) laid on luma l so that the luma stays l.
inline void OnLuma(Colour& p, const long d[3], long l) {
    const long v = l - ((77 * d[0] + 150 * d[1] + 29 * d[2]) >> 8);
    p.red = uint8_t(Clamp255(d[0] + v));
    p.green = uint8_t(Clamp255(d[1] + v));
    p.blue = uint8_t(Clamp255(d[2] + v));
}
// The chroma of p on the luma of q, scaled down to stay within 0..255.
inline void ChromaOnLuma(Colour& p, const Colour& q) {
    const long lp = Luma(p) >> 8, lq = Luma(q) >> 8;
    long d[3] = {p.red - lp, p.green - lp, p.blue - lp};
    long double s = 1;
    for (long c : d) {
        const long double sc = lq + c > 255 ? (long double)(255 - lq) / c
                               : lq + c < 0 ? (long double)(-lq) / c
                                            : 1;
        s = sc < s ? sc : s;
    }
    if (s < 1)
        for (long& c : d)
            c = long(c * s);
    OnLuma(p, d, lq);
}
// The offsets of `from` scaled by ratio l (limited above 1 to stay below
// 256 over base luma lb), laid on lb.
inline void Rescaled(Colour& out, const Colour& from, long double l, long lb) {
    const long lf = Luma(from) >> 8;
    long d[3] = {from.red - lf, from.green - lf, from.blue - lf};
    if (l > 1)
        for (long c : d)
            if (c != 0) {
                const long double r = c > 0 ? (256.0L - lb) / c : (long double)(-lb) / c;
                l = r < l ? r : l;
            }
    for (long& c : d)
        c = long(c * l);
    OnLuma(out, d, lb);
}

// The full-strength blend of top onto base (engine mode numbers).
inline Colour Blend(int mode, const Colour& t, const Colour& b) {
    const long lb = Luma(b) >> 8;
    if (mode == 17) { // the top's hue with the base's saturation and luma
        Colour r = t;
        if (Range(t) == 0)
            r.red = r.green = r.blue = uint8_t(lb);
        else
            Rescaled(r, t, (long double)Range(b) / Range(t), lb);
        return r;
    }
    if (mode == 18) { // the base's hue and luma with the top's saturation
        if (Range(b) == 0)
            return b;
        Colour r = t;
        Rescaled(r, b, (long double)Range(t) / Range(b), lb);
        return r;
    }
    if (mode == 19) {
        Colour r = t;
        ChromaOnLuma(r, b);
        return r;
    }
    if (mode == 20) {
        Colour r = b;
        ChromaOnLuma(r, t);
        r.alpha = t.alpha;
        return r;
    }
    if (mode == 6)
        return Luma(b) > Luma(t) ? b : t;
    if (mode == 7)
        return Luma(b) < Luma(t) ? b : t;
    Colour r = t;
    auto channel = [&](int tc, int bc) {
        if (mode == 31) // equal power, positive
            return uint8_t(Root((long(tc) * tc + long(bc) * bc) >> 1));
        if (mode == 32)
            return uint8_t(255 -
                           Root((long(255 - tc) * (255 - tc) + long(255 - bc) * (255 - bc)) >> 1));
        return uint8_t(ModeChannel(mode, tc, bc));
    };
    r.red = channel(t.red, b.red);
    r.green = channel(t.green, b.green);
    r.blue = channel(t.blue, b.blue);
    return r;
}

inline int Screen(int x, int y) {
    return 255 - (((255 - x) * (255 - y) * 32897) >> 23);
}

// The mixer's mix back by the choosers at a fully chosen pixel: the ramp
// of 1026 entries reaches the full amount over 1025 steps, so the pixel's
// weight is round(1024 * 1024 / 1025) = 1023 of 1024; d moves toward n.
inline Colour ChooserRamp(const Colour& d, const Colour& n) {
    auto k = [](int dk, int nk) { return uint8_t(dk + (((nk - dk) * 1023) >> 10)); };
    return Colour{k(d.alpha, n.alpha), k(d.red, n.red), k(d.green, n.green), k(d.blue, n.blue)};
}

// A test name of a menu item: letters and digits, "+" as P and "-" as N.
inline std::string NameOf(const std::string& prefix, const char* item) {
    std::string name = prefix;
    for (const char* c = item; *c; ++c) {
        if (*c == '+' || *c == '-')
            name += *c == '+' ? 'P' : 'N';
        else if (std::isalnum(static_cast<unsigned char>(*c)))
            name += *c;
    }
    return name;
}

} // namespace blendformulas
