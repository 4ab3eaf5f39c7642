// The sub-pixel blends with which scatter particles are resampled into
// their buffer: weights count in 1/256 and sum to at most 256, on all four
// channels alike.
#pragma once

#include "foundation/ChannelMath.h"
#include "foundation/PixTypes.h"

#include <algorithm>

ZKT_BEGIN_NAMESPACE

namespace particleblend {

inline EngineChannel Limit(UInt32 v) {
    return EngineChannel(std::min<UInt32>(v, UInt32(kEngineChannelMax)));
}

// (p x a + q x b) >> 8.
inline EnginePixel TwoTap(const EnginePixel& p, UInt32 a, const EnginePixel& q, UInt32 b) {
    EnginePixel r;
    r.alpha = Limit((p.alpha * a + q.alpha * b) >> 8);
    r.red = Limit((p.red * a + q.red * b) >> 8);
    r.green = Limit((p.green * a + q.green * b) >> 8);
    r.blue = Limit((p.blue * a + q.blue * b) >> 8);
    return r;
}

// A pixel with its left, upper and upper-left neighbours.
inline EnginePixel FourTap(const EnginePixel& p, const EnginePixel& l, const EnginePixel& u,
                           const EnginePixel& ul, UInt32 wp, UInt32 wl, UInt32 wu, UInt32 wul) {
    auto tap = [&](UInt32 a, UInt32 b, UInt32 c, UInt32 d) {
        return Limit((a * wp + b * wl + c * wu + d * wul) >> 8);
    };
    EnginePixel r;
    r.alpha = tap(p.alpha, l.alpha, u.alpha, ul.alpha);
    r.red = tap(p.red, l.red, u.red, ul.red);
    r.green = tap(p.green, l.green, u.green, ul.green);
    r.blue = tap(p.blue, l.blue, u.blue, ul.blue);
    return r;
}

} // namespace particleblend

ZKT_END_NAMESPACE
