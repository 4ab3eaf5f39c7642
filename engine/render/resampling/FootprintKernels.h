// The footprint average of one-pixel boxes (256 x 256 in 24.8), as every
// upscale has them: a box touches at most two columns and two rows, so its
// channel sum is tf (lf p00 + rf p01) + bf (lf p10 + rf p11), the weights
// out of 256 (lf + rf = tf + bf = 256), and the average is the resampler's
// quotient for an area of 0x10000. Whole numbers throughout, so the sum is
// the general box sum's, term for term. The vector form
// (FootprintKernelsAvx2.h) must give the same bytes.
#pragma once

#include "ZktConfig.h"
#include "foundation/PixTypes.h"

#include <algorithm>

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

// Pixels 0 .. n-1 of a line whose boxes start at rows top (weight tf) and
// bottom (weight bf; the row below top, or top itself when bf is 0) and
// at columns[j] (24.8). A box's second column is read only with a weight
// above 0, so columns[j] >> 8 and the column after it (where the weight is
// not 0) must lie in the rows.
inline void UnitBoxLine(const EnginePixel* top, const EnginePixel* bottom, UInt32 tf, UInt32 bf,
                        const SInt32* columns, EnginePixel* out, SInt32 n) {
    using Channel = decltype(EnginePixel::alpha);
    for (SInt32 j = 0; j < n; ++j) {
        const SInt32 h = columns[j];
        const SInt32 c0 = h >> 8;
        const UInt32 rf = UInt32(h & 0xff), lf = 256 - rf;
        const SInt32 c1 = c0 + (rf != 0 ? 1 : 0);
        const EnginePixel &p00 = top[c0], &p01 = top[c1], &p10 = bottom[c0], &p11 = bottom[c1];
        auto sum = [&](UInt32 a00, UInt32 a01, UInt32 a10, UInt32 a11) {
            return UnitAverage(tf * (lf * a00 + rf * a01) + bf * (lf * a10 + rf * a11));
        };
        EnginePixel& o = out[j];
        o.alpha = Channel(sum(p00.alpha, p01.alpha, p10.alpha, p11.alpha));
        o.red = Channel(sum(p00.red, p01.red, p10.red, p11.red));
        o.green = Channel(sum(p00.green, p01.green, p10.green, p11.green));
        o.blue = Channel(sum(p00.blue, p01.blue, p10.blue, p11.blue));
    }
}

} // namespace footprint

ZKT_END_NAMESPACE
