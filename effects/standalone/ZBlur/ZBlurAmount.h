// How far one pixel of "ZKT Z-Blur" is blurred, from the depth that a pixel
// of the Z layer holds: 0 inside the depth of field around the focal point,
// rising to 65536 (16.16) one full scale away from it, shaped by a gamma.
#pragma once

#include "ZktConfig.h"
#include "foundation/PixTypes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

ZKT_BEGIN_NAMESPACE

namespace ZBlurNS {

// "Z Channel" items.
enum : SInt32 {
    kZAlpha = 0,
    kZRed = 1,
    kZGreen = 2,
    kZBlue = 3,
    kZLuminance = 4,
    kZLightness = 5,
    kZBrightness = 6,
};

// The depth 0..255 that a Z-layer pixel holds in the chosen channel.
inline SInt32 ZValue(const Pix32& p, SInt32 channel) {
    switch (channel) {
    case kZAlpha:
        return p.alpha;
    case kZRed:
        return p.red;
    case kZGreen:
        return p.green;
    case kZBlue:
        return p.blue;
    case kZLightness:
        return (std::max({p.red, p.green, p.blue}) + std::min({p.red, p.green, p.blue})) >> 1;
    case kZBrightness:
        return std::max({p.red, p.green, p.blue});
    default:
        return (77 * p.red + 150 * p.green + 29 * p.blue) >> 8;
    }
}

// focal16 and dof16 are fractions of full scale in 16.16. A gamma within
// 0.999..1.001 leaves the amount linear.
inline SInt32 GetBlurAmount(const Pix32* z, SInt32 channel, bool invert, SInt32 focal16,
                            SInt32 dof16, float gamma) {
    SInt32 z16 = ZValue(*z, channel) * 257;
    if (invert)
        z16 = 65536 - z16;
    const SInt32 d = std::max<SInt32>(std::abs(z16 - focal16) - dof16, 0);
    if (gamma < 0.999f || gamma > 1.001f) {
        const float f = float(d) * (1.0f / 65536.0f);
        const float p = float(std::pow(double(f), double(gamma)));
        return SInt32(p * 65536.0f + 0.5f);
    }
    return d;
}

} // namespace ZBlurNS

ZKT_END_NAMESPACE
