// The keyframe parameters of the ray-light family, each ID once: the light
// attenuation map, the light zoom, the ray maps, the light rays renderer and
// the effect base all read them by these names. Quoted names are the labels
// the ray effects show; the others are hidden values named by their role.
#pragma once

#include "ZktConfig.h"
#include "zktport/MacTypes.h"

#include <cstdint>

ZKT_BEGIN_NAMESPACE

namespace lightmaps {
enum : uint32_t {
    kLightSourceX = 0x5E0001, // "Light Source", its horizontal part
    kLightSourceY = 0x5E0002,
    kIntensity = 0x5E0003,
    kDeclaredOnly04 = 0x5E0004,
    kRayMapValue05 = 0x5E0005,
    kOutsideRadius = 0x5E0006,
    kDeclaredOnly07 = 0x5E0007,
    kOutsideBlend = 0x5E0008,
    kAspect = 0x5E0009,
    kLightFrom = 0x5E000A,
    kRayLength = 0x5E000B,
    kAttenuation = 0x5E000C,
    kMinimumInfluence = 0x5E000D,
    kExtendRays = 0x5E000F,
    kAttenuationBias = 0x5E0010,
    kHVBias = 0x5E0011,
    kHoldoutRadius = 0x5E0012,
    kInsideRadius = 0x5E0013,
    kInsideBlend = 0x5E0014,
    kRadialMatteOn = 0x5E0019,
    kPixelChooserTarget = 0x5E001A,
    kColor = 0x5E001B,
    kOpaqueLight = 0x5E001C,
    kApplyMode = 0x5E001F,
    kApplyMix = 0x5E0020,
    kLightOpacity = 0x5E0021,
    kDirectionalTuning = 0x5E0024,
    kNoiseTarget = 0x5E0027,
    kNoiseContraction = 0x5E0028,
    kNoiseStrength = 0x5E0029,
    kNoiseSize = 0x5E002A,
    kSignedNoise = 0x5E002C,
    kNoisePhase = 0x5E002D,
    kNoiseVariation = 0x5E002E,
    kNoiseVariationSeed = 0x5E002F,
    kColorSourceLayer = 0x5E0030,
    kCartoonThreshold = 0x5E0033,
    kThicknessIntensity = 0x5E0034,
    kReduceGrit = 0x5E0035,
    kSmoothDetails = 0x5E0036,
    kEdgeBloom = 0x5E0037,
    kNoiseKind = 0x5E0038,
    kOffsetRadius = 0x5E0039,
    kExpandSource = 0x5E003A,
    kLightThreshold = 0x5E003B,
    kSourceThreshold = 0x5E003C,
    kHiddenSwitch = 0x5E003D,
    kAngularVarianceSwitch = 0x5E003E, // the light zoom's; the rays use kVarianceSwitch
    kVarianceKind = 0x5E0041,
    kVarianceSeed = 0x5E0042,
    kVariancePhase = 0x5E0043,
    kVarianceAmount = 0x5E0044,
    kVarianceDetail = 0x5E0045,
    kVarianceStartAngle = 0x5E0046,
    kViewVariance = 0x5E0047,
    kVarianceInteger = 0x5E0048,
    kDirectionalLimit = 0x5E0049,
    kDirectionalMode = 0x5E004A,
    kPolarResolution = 0x5E004B, // 0 = scan-line rays
    kAttenuationImageLayer = 0x5E004C,
    kVarianceSwitch = 0x5E004E,
    kSecondMinInfluence = 0x5E004F,
    kPolarMapValue50 = 0x5E0050,
    kPolarMapValue51 = 0x5E0051,
    kVarianceExponent = 0x5E0052,
    kPolarMapValue53 = 0x5E0053,
    kVarianceBias = 0x5E0054,
    kPolarBlurAmount = 0x5E0055,
    kPolarBlurPasses = 0x5E0056,
    kTableModulation = 0x5E0057,
    kTableScale = 0x5E0058,
    kOtherFamiliesLayer = 0x5E0059,
    kTableGain = 0x5E005A,
    kPolarChoice = 0x5E005B, // the polar resolution less 1
    kRayFalloffBase = 0x5E0060,
    kStringiness = 0x5E0063,
    kStringSoftness = 0x5E0064,
    kStringSeed = 0x5E0065,
    kShimmerIntensity = 0x5E0066,
    kShimmerDetail = 0x5E0067,
    kShimmerRotate = 0x5E0068,
    kShimmerSeed = 0x5E0069,
    kRayLengthKnee = 0x5E006A,
    kInfluenceLimits = 0x5E006B,
    kHoldoutByDistance = 0x5E006C,
    kSourceOpacity = 0x5E006D,
    kRayStyle = 0x5E006E,
    kRipple = 0x5E0074,
    kWaveWidth = 0x5E0075,
    kRippleThickness = 0x5E0076,
    kRippleIntensity = 0x5E0077,
    kRipplePhase = 0x5E0079,
    kWaveform = 0x5E007A,
    kSpotlightTarget = 0x5E007E,
    kContractRays = 0x5E008A,
    kTextureAmount = 0x5E008F,
    kTextureRadius = 0x5E0095,
    kTextureBias = 0x5E0096,
    kTextureFalloff = 0x5E0098,
    kShimmerSource = 0x5E0099,
    kShimmerMorphRate = 0x5E009A,
    kLook = 0x5E009B,
    kMixWithOriginal = 0x5E00A3,
    kStringMorphRate = 0x5E00A4,
    kTexture = 0x5E00A5,
    kTextureIntensity = 0x5E00A6,
    kLightOverEdges = 0x5E00AC,
    kEdgeColor = 0x5E00AD,
    kReduceFlicker = 0x5E00B3,
    kEdgeStrokeLevel = 0x5B000A, // shared with the cartoon-edge family
};
constexpr SInt32 kFullLight = 0x8000;

// The entries of the "Color" popup, and the four map views beyond them.
enum ColorMode : UInt8 {
    kColorize = 0,
    kColorImage = 1,
    kLightMatte = 2,
    kInverseLightMatte = 3,
    kColorAlpha = 4,
    kColorViewSource = 5,
    kFirstViewMode = 6,
    kLastViewMode = 9
};

// What the noise map modulates.
enum NoiseTarget : UInt8 {
    kNoiseOff = 0,
    kNoiseOnSource = 1,
    kNoiseOnAttenuation = 2,
    kNoiseOnLight = 3,
    kNoiseView = 4
};
} // namespace lightmaps

ZKT_END_NAMESPACE
