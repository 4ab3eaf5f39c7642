// What process maps are made from and how they are laid onto images, and
// the per-pixel channel values the map makers read.
#pragma once

#include "ZktConfig.h"
#include "foundation/PixTypes.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

// The value a map is made from, per pixel.
enum ProcessMapChannel : UInt8 {
    kMapChannelRed = 0,
    kMapChannelGreen = 1,
    kMapChannelBlue = 2,
    kMapChannelAlpha = 3,
    kMapChannelLuminance = 4,
    kMapChannelSaturation = 5, // 0..1024 in both builds
    kMapChannelRedTimesAlpha = 6,
    kMapChannelGreenTimesAlpha = 7,
    kMapChannelBlueTimesAlpha = 8,
    kMapChannelLuminanceTimesAlpha = 9,
    kMapChannelInvertedLuminanceTimesAlpha = 10,
    kMapChannelInvertedAlpha = 11 // weight maps only
};

// The part of a signed value a threshold keeps.
enum SignChoice : int { kSignPositive = 0, kSignNegative = 1, kSignMagnitude = 2 };

// How a signed map is shown.
enum EdgeViewMode : int {
    kEdgeViewPositive = 1, // white where positive
    kEdgeViewNegative = 2, // white where negative
    kEdgeViewSigned = 3    // red where positive, green where negative
};

// How a map is laid onto an alpha channel; 0 is plain setting.
enum AlphaApplyMode : UInt8 {
    kAlphaApplySet = 0,
    kAlphaApplyMultiply = 6,
    kAlphaApplyScreen = 7,
    kAlphaApplyDifference = 8,
    kAlphaApplyMultiplyInverse = 15
};

namespace mapchannel {

// The weights sum to 256.
inline SInt32 Luminance(const EnginePixel& p) {
    return (77 * SInt32(p.red) + 150 * SInt32(p.green) + 29 * SInt32(p.blue)) >> 8;
}

inline SInt32 TimesAlpha(SInt32 value, SInt32 alpha) {
    if (alpha == kEngineChannelMax)
        return value;
    if (alpha == 0)
        return 0;
    return (alpha * value) >> channelmath::kShift;
}

// On 0..1024, in single precision.
inline SInt32 Saturation(const EnginePixel& p) {
    const SInt32 r = p.red, g = p.green, b = p.blue;
    const SInt32 high = r > g ? (r > b ? r : b) : (g > b ? g : b);
    const SInt32 low = r < g ? (r < b ? r : b) : (g < b ? g : b);
    if (high == low)
        return 0;
#if ZKT_IS_16BIT
    constexpr float kMiddle = 16386.0f, kComplement = 65536.0f;
#else
    constexpr float kMiddle = 127.5f, kComplement = 510.0f;
#endif
    const float sum = float(high + low);
    const float spread = float(high - low);
    const float s = sum / 2.0f > kMiddle ? spread / (kComplement - sum) : spread / sum;
    return SInt32(s * 1024.0f);
}

// The channel value of channels 0..10 in the build's scale; false for
// any other channel.
inline bool Read(const EnginePixel& p, ProcessMapChannel channel, SInt32& value) {
    switch (channel) {
    case kMapChannelRed:
        value = p.red;
        return true;
    case kMapChannelGreen:
        value = p.green;
        return true;
    case kMapChannelBlue:
        value = p.blue;
        return true;
    case kMapChannelAlpha:
        value = p.alpha;
        return true;
    case kMapChannelLuminance:
        value = Luminance(p);
        return true;
    case kMapChannelSaturation:
        value = Saturation(p);
        return true;
    case kMapChannelRedTimesAlpha:
        value = TimesAlpha(p.red, p.alpha);
        return true;
    case kMapChannelGreenTimesAlpha:
        value = TimesAlpha(p.green, p.alpha);
        return true;
    case kMapChannelBlueTimesAlpha:
        value = TimesAlpha(p.blue, p.alpha);
        return true;
    case kMapChannelLuminanceTimesAlpha:
        value = TimesAlpha(Luminance(p), p.alpha);
        return true;
    case kMapChannelInvertedLuminanceTimesAlpha:
        value = TimesAlpha(kEngineChannelMax - Luminance(p), p.alpha);
        return true;
    default:
        return false;
    }
}

} // namespace mapchannel

ZKT_END_NAMESPACE
