// Channel arithmetic of both depths: full scale, shifts, multiply-divide by
// full scale and screen. The 8-bit scale is 0..255; the 16-bit one is
// 0..0x8000, not 0xFFFF, so that full scale is a power of two.
#pragma once

#include "ZktConfig.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

constexpr SInt32 kChannelMax8 = 255;
constexpr SInt32 kChannelMax16 = 0x8000;

// x / 255 truncated is (x * 32897) >> 23 for every product of two bytes.
constexpr UInt32 kDiv255Factor = 32897;
constexpr int kDiv255Shift = 23;

// a * b / 255 truncated, exact for all byte pairs.
constexpr UInt8 MulDiv255(UInt32 a, UInt32 b) {
    return UInt8((a * b * kDiv255Factor) >> kDiv255Shift);
}

// Two shadow amounts (bytes in both builds: 0 none, 255 the light fully
// hidden) on one point: 1 - (1 - u)(1 - v) in integers; 255 on either side
// ends the combination. The same rule unites the alphas of layers over one
// pixel.
constexpr UInt8 UniteShadowAmounts(UInt32 u, UInt32 v) {
    if (u >= 255 || v >= 255)
        return 255;
    return UInt8(255 - (((255 - u) * (255 - v) * kDiv255Factor) >> kDiv255Shift));
}

// The engine build's scale.
#if ZKT_IS_16BIT
constexpr SInt32 kEngineChannelMax = kChannelMax16;
#else
constexpr SInt32 kEngineChannelMax = kChannelMax8;
#endif

// Blend weights and opacities of the line blends and image apply: 0..256 in
// the 8-bit build, 0..0x8000 in the 16-bit one (full keeps the blended
// result; mixing shifts by kBlendWeightShift). Amounts computed on 0..256
// (percentages times 2.565, menus) go through BlendWeightFrom256.
#if ZKT_IS_16BIT
constexpr SInt32 kBlendWeightFull = 0x8000;
constexpr int kBlendWeightShift = 15;
#else
constexpr SInt32 kBlendWeightFull = 256;
constexpr int kBlendWeightShift = 8;
#endif

// A weight on 0..256 on the build's blend-weight scale (a product, so
// negative and oversized weights keep their meaning).
constexpr long BlendWeightFrom256(long w) {
    return w * (kBlendWeightFull / 256);
}

// The build's scale under short names, for files that take them whole
// (`using namespace channelmath;`).
namespace channelmath {

constexpr SInt32 kFull = kEngineChannelMax;
#if ZKT_IS_16BIT
// Multiplying by a channel and shifting by 15 scales by it.
constexpr int kShift = 15;
constexpr SInt32 kHalf = 0x4000;
#else
// Shifting by 8 divides by 256, one step more than 255.
constexpr int kShift = 8;
constexpr SInt32 kHalf = 128;
#endif

// a * b / full scale, truncated: (a * b) >> 15 at 16 bits, exact at 8.
#if ZKT_IS_16BIT
constexpr UInt32 MulDivFull(UInt32 a, UInt32 b) {
    return (a * b) >> 15;
}
#else
constexpr UInt32 MulDivFull(UInt32 a, UInt32 b) {
    return MulDiv255(a, b);
}
#endif

// full - (full - a) * (full - b) / full: the screen of two channels.
constexpr SInt32 Screen(SInt32 a, SInt32 b) {
#if ZKT_IS_16BIT
    return 0x8000 - (((0x8000 - a) * (0x8000 - b)) >> 15);
#else
    return 255 - SInt32((UInt32((255 - a) * (255 - b)) * kDiv255Factor) >> kDiv255Shift);
#endif
}

} // namespace channelmath

ZKT_END_NAMESPACE
