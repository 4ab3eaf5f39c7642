// The stretch of a straight pixel walk that can touch a layer: point k of
// the walk is start + k x step, and it lies on a layer pixel only when its
// truncated coordinates do.
#pragma once

#include "ZktConfig.h"
#include "zktport/MacTypes.h"

#include <algorithm>
#include <cmath>

ZKT_BEGIN_NAMESPACE

// Walks longer than this are cut to the points that can lie in the layer;
// shorter ones are walked point by point from the start, as they always are.
constexpr SInt64 kLongPixelWalk = SInt64(1) << 16;

// No walk counts more points than doubles can tell apart; the count plus
// one still fits 64 bits.
constexpr SInt64 kLongestPixelWalk = SInt64(1) << 53;

// first..last (inclusive) of the points 0..count - 1 that may lie inside a
// width x height layer, a point either side included; first > last when
// none can.
inline void PixelWalkWindow(double x, double y, double stepX, double stepY, SInt64 count,
                            SInt32 width, SInt32 height, SInt64& first, SInt64& last) {
    double lo = 0, hi = double(count - 1);
    auto clip = [&](double start, double step, double size) {
        // Inside when -1 < start + k step < size.
        if (std::fabs(step) < 1e-300) {
            if (!(start > -1 && start < size))
                hi = -1;
            return;
        }
        double a = (-1 - start) / step, b = (size - start) / step;
        if (a > b)
            std::swap(a, b);
        lo = std::max(lo, a);
        hi = std::min(hi, b);
    };
    clip(x, stepX, width);
    clip(y, stepY, height);
    if (!(lo <= hi)) {
        first = 1;
        last = 0;
        return;
    }
    first = std::max<SInt64>(0, SInt64(std::floor(lo)) - 1);
    last = std::min<SInt64>(count - 1, SInt64(std::ceil(hi)) + 1);
}

ZKT_END_NAMESPACE
