// The keyframe parameters the light maps read: the light attenuation map
// and the ray maps share the ray-light effects' parameters.
#pragma once

#include "ZktConfig.h"
#include "zktport/MacTypes.h"

#include <cstdint>

ZKT_BEGIN_NAMESPACE

namespace lightmaps {
enum : uint32_t {
    kLightSourceX = 0x5E0001,
    kLightSourceY = 0x5E0002,
    kIntensity = 0x5E0003,
    kOutsideRadius = 0x5E0006,
    kOutsideBlend = 0x5E0008,
    kAspect = 0x5E0009,
    kLightFrom = 0x5E000A,
    kRayLength = 0x5E000B,
    kAttenuation = 0x5E000C,
    kMinimumInfluence = 0x5E000D,
    kBiasAmount = 0x5E000F,
    kAttenuationBias = 0x5E0010,
    kHVBias = 0x5E0011,
    kHoldoutRadius = 0x5E0012,
    kInsideRadius = 0x5E0013,
    kInsideBlend = 0x5E0014,
    kRadialMatteOn = 0x5E0019,
    kPixelChooserTarget = 0x5E001A,
    kColor = 0x5E001B,
    kDirectionalTuning = 0x5E0024,
    kNoiseAffects = 0x5E0027,
    kNoiseIntensity = 0x5E0029,
    kBidirectionalNoise = 0x5E002C,
    kCartoonThreshold = 0x5E0033,
    kThicknessIntensity = 0x5E0034,
    kSmoothDetails = 0x5E0036,
    kEdgeBloom = 0x5E0037,
    kOffsetRadius = 0x5E0039,
    kLightThreshold = 0x5E003B,
    kSourceThreshold = 0x5E003C,
    kDirectionalLimit = 0x5E0049,
    kDirectionalMode = 0x5E004A,
    kSecondMinInfluence = 0x5E004F,
    kTableModulation = 0x5E0057,
    kTableScale = 0x5E0058,
    kTableGain = 0x5E005A,
    kInfluenceLimits = 0x5E006B,
    kHoldoutByDistance = 0x5E006C,
    kRipple = 0x5E0074,
    kTextureAmount = 0x5E008F,
    kTextureRadius = 0x5E0095,
    kTextureBias = 0x5E0096,
    kTextureFalloff = 0x5E0098,
    kEdgeStrokeLevel = 0x5B000A,
};
constexpr SInt32 kFullLight = 0x8000;
constexpr UInt32 kViewSource = 5; // "Color": show the source map, compute nothing
} // namespace lightmaps

ZKT_END_NAMESPACE
