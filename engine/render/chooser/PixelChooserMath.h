// Arithmetic the chooser's kernels share: the soft-range tests, the colour
// model of a pixel and the integer square root of the place modes.
#pragma once

#include "PcParms.h"
#include "foundation/FixedMath.h"
#include "foundation/PixTypes.h"

#include <algorithm>
#include <cmath>

ZKT_BEGIN_NAMESPACE

namespace pcmath {

// The modes that test the source pixel's colour.
inline bool IsColourMode(long mode) {
    return (mode >= PcParms::kLuma && mode <= PcParms::kRGBDiff) ||
           (mode >= PcParms::kHSLDiff && mode <= PcParms::kHueDiff);
}

// One number form of a range: the colour scale or 24.8.
struct Range {
    SInt64 low, high, center, lowInner, highInner, lowOuter, highOuter;
};

// (distance * 1024) / width, truncated; products kept in 64 bits.
inline SInt32 Ramp(SInt64 distance, SInt64 width) {
    return SInt32(distance * 1024 / width);
}

inline SInt32 Greater(SInt64 v, SInt64 high, SInt64 highOuter) {
    if (v > highOuter)
        return 1024;
    return v > high ? Ramp(v - high, highOuter - high) : 0;
}

inline SInt32 LessThan(SInt64 v, SInt64 high, SInt64 highInner) {
    if (v <= highInner)
        return 1024;
    return v > high ? 0 : Ramp(high - v, high - highInner);
}

inline SInt32 InRange(SInt64 v, const Range& r) {
    if (v > r.high || v < r.low)
        return 0;
    if (v < r.lowInner || v > r.highInner)
        return v < r.center ? Ramp(v - r.low, r.lowInner - r.low)
                            : Ramp(r.high - v, r.high - r.highInner);
    return 1024;
}

inline SInt32 OutOfRange(SInt64 v, const Range& r) {
    if (v > r.high || v < r.low) {
        if (r.lowOuter < v && v < r.highOuter)
            return v < r.center ? Ramp(r.low - v, r.low - r.lowOuter)
                                : Ramp(v - r.high, r.highOuter - r.high);
        return 1024;
    }
    return 0;
}

inline SInt32 Test(unsigned char kind, SInt64 v, const Range& r) {
    switch (kind) {
    case 0:
        return Greater(v, r.high, r.highOuter);
    case 1:
        return LessThan(v, r.high, r.highInner);
    case 2:
        return InRange(v, r);
    default:
        return OutOfRange(v, r);
    }
}

// The same on floats, ramps in floating point, truncated.
inline SInt32 RampF(double distance, double width) {
    return SInt32(distance * 1024.0 / width);
}

inline SInt32 TestF(unsigned char kind, double v, const Range& r) {
    const double lo = double(r.low), hi = double(r.high), c = double(r.center);
    const double li = double(r.lowInner), hin = double(r.highInner);
    const double lout = double(r.lowOuter), hout = double(r.highOuter);
    switch (kind) {
    case 0:
        if (v > hout)
            return 1024;
        return v > hi ? RampF(v - hi, hout - hi) : 0;
    case 1:
        if (v <= hin)
            return 1024;
        return v > hi ? 0 : RampF(hi - v, hi - hin);
    case 2:
        if (v > hi || v < lo)
            return 0;
        if (v < li || v > hin)
            return v < c ? RampF(v - lo, li - lo) : RampF(hi - v, hi - hin);
        return 1024;
    default:
        if (v > hi || v < lo) {
            if (lout < v && v < hout)
                return v < c ? RampF(lo - v, lo - lout) : RampF(v - hi, hout - hi);
            return 1024;
        }
        return 0;
    }
}

// Floor of the square root.
inline UInt64 ISqrt(UInt64 v) {
    return FloorSquareRoot64(v);
}

// The hue in degrees (-60 .. 300) of a colour whose largest and smallest
// channels (mx > mn) are given. Red wins ties of the maximum, then green.
inline float HueOfExtremes(SInt32 r, SInt32 g, SInt32 b, SInt32 mx, SInt32 mn) {
    const float d = float(mx - mn);
    float h;
    if (r == mx)
        h = float(g - b) / d;
    else if (g == mx)
        h = float(b - r) / d + 2;
    else
        h = float(r - g) / d + 4;
    return 60 * h;
}

// Hue (degrees, -60 .. 300), saturation (0..1) and lightness of a pixel on
// its build's channel scale. Red wins ties of the maximum, then green.
inline void HueSatLight(const EnginePixel& p, float& hue, float& sat, float& light) {
    const SInt32 r = p.red, g = p.green, b = p.blue;
    const SInt32 mx = std::max({r, g, b}), mn = std::min({r, g, b});
    light = float(mx + mn) / 2;
#if ZKT_IS_16BIT
    constexpr float kBound = 16386.0f, kTwiceFull = 65536.0f;
#else
    constexpr float kBound = 127.5f, kTwiceFull = 510.0f;
#endif
    if (mx == mn) {
        hue = 0;
        sat = 0;
        return;
    }
    const float d = float(mx - mn);
    sat = light <= kBound ? d / float(mx + mn) : d / (kTwiceFull - float(mx + mn));
    hue = HueOfExtremes(r, g, b, mx, mn);
}

} // namespace pcmath

ZKT_END_NAMESPACE
