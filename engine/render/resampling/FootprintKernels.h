// The footprint average of one-pixel boxes (256 x 256 in 24.8), as every
// upscale has them: a box touches at most two columns and two rows, so its
// channel sum is tf (lf p00 + rf p01) + bf (lf p10 + rf p11), the weights
// out of 256 (lf + rf = tf + bf = 256), and the average is the resampler's
// quotient for an area of 0x10000. All boxes of a line share their rows,
// so the rows are blended once per column, then each box takes lf and rf
// of two blends: the same whole numbers as the general box sum, below
// 2^32. The vector forms (FootprintKernelsAvx2.h) must give the same bytes.
#pragma once

#include "ZktConfig.h"
#include "foundation/PixTypes.h"

#include <algorithm>
#include <type_traits>

ZKT_BEGIN_NAMESPACE

namespace footprint {

// The 8-bit quotient's reciprocal and remainder for an area of 0x10000:
// d = (0x10000 * 255) >> 14, r = 0x800000 / d, f = (0x800000 - r d) * 255.
constexpr UInt32 kUnitDivisor = (0x10000u * 255u) >> 14;
constexpr UInt32 kUnitReciprocal = 0x800000u / kUnitDivisor;
constexpr UInt32 kUnitRemainder = (0x800000u - kUnitReciprocal * kUnitDivisor) * 255u;

// The average of a channel sum over one pixel's area.
inline UInt32 UnitAverage(UInt32 s) {
#if ZKT_IS_16BIT
    return std::min<UInt32>(0x8000, (s + 0x8000u) >> 16);
#else
    return std::min<UInt32>(255, ((s >> 6) * kUnitReciprocal + kUnitRemainder) >> 23);
#endif
}

// The rows' blend of each channel, tf top + bf bottom (tf + bf = 256):
// below 2^16 in the 8-bit build, below 2^24 in the 16-bit one.
using Blend = std::conditional_t<ZKT_IS_16BIT, UInt32, UInt16>;

// Pixels 0 .. n-1 of two rows as four blends each, in channel order.
inline void BlendRows(const EnginePixel* top, const EnginePixel* bottom, UInt32 tf, UInt32 bf,
                      Blend* out, SInt32 n) {
    for (SInt32 c = 0; c < n; ++c) {
        const EnginePixel &t = top[c], &b = bottom[c];
        Blend* o = out + 4 * c;
        o[0] = Blend(tf * t.alpha + bf * b.alpha);
        o[1] = Blend(tf * t.red + bf * b.red);
        o[2] = Blend(tf * t.green + bf * b.green);
        o[3] = Blend(tf * t.blue + bf * b.blue);
    }
}

// The box starting at column h (24.8), from the blends of the box rows,
// pixel c of the rows at blends + 4 (c - base). The pixel after the box's
// first one is read whatever its weight.
inline void UnitBox(const Blend* blends, SInt32 h, SInt32 base, EnginePixel& o) {
    using Channel = decltype(EnginePixel::alpha);
    const Blend* v = blends + 4 * ((h >> 8) - base);
    const UInt32 rf = UInt32(h & 0xff), lf = 256 - rf;
    o.alpha = Channel(UnitAverage(lf * v[0] + rf * v[4]));
    o.red = Channel(UnitAverage(lf * v[1] + rf * v[5]));
    o.green = Channel(UnitAverage(lf * v[2] + rf * v[6]));
    o.blue = Channel(UnitAverage(lf * v[3] + rf * v[7]));
}

// Pixels 0 .. n-1 of a line whose boxes start at columns[j]; the blends
// reach one pixel past the last box.
inline void UnitBoxRow(const Blend* blends, const SInt32* columns, SInt32 base, EnginePixel* out,
                       SInt32 n) {
    for (SInt32 j = 0; j < n; ++j)
        UnitBox(blends, columns[j], base, out[j]);
}

// UnitBoxRow for boxes half a pixel apart, at h0 + 128 j, as a doubling
// gives them: two boxes in turn share their columns.
inline void UnitBoxRowHalfStep(const Blend* blends, SInt32 h0, SInt32 base, EnginePixel* out,
                               SInt32 n) {
    for (SInt32 j = 0; j < n; ++j)
        UnitBox(blends, h0 + 128 * j, base, out[j]);
}

} // namespace footprint

ZKT_END_NAMESPACE
