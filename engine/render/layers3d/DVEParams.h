// The key-frame IDs the layer renderer reads.
#pragma once

#include "ZktConfig.h"

#include <cstdint>

// Names the numbers passed to GetParam, GetParamColor and GetOption; changing one makes the
// renderer read a different setting.
ZKT_BEGIN_NAMESPACE

namespace dveparams {

constexpr uint32_t kScaleX = 1; // percent; 0 hides the layer
constexpr uint32_t kScaleY = 2;
constexpr uint32_t kLayerOpacity = 3; // percent
// A fraction of the frame's width, for both directions.
constexpr uint32_t kBorderWidth = 11;
constexpr uint32_t kBorderOpacity = 12;
constexpr uint32_t kBorderColor = 13;
constexpr uint32_t kShadowIntensity = 14;
constexpr uint32_t kShadowColor = 17;
constexpr uint32_t kBorderSoftness = 22;
constexpr uint32_t kShadowSoftness = 23;
// Crops are fractions of the image's size, so they must be recomputed when a border enlarges it.
constexpr uint32_t kCropLeft = 24; // left, top, right, bottom
constexpr uint32_t kCropTop = 25;
constexpr uint32_t kCropRight = 26;
constexpr uint32_t kCropBottom = 27;
// The other three sides are read as this ID plus 1 to 3, so the four must stay consecutive.
constexpr uint32_t kEdgeBlendFirst = 28; // left, top, right, bottom
constexpr uint32_t kShutterAngle = 283;
constexpr uint32_t kLayerAmbient = 713;
constexpr uint32_t kNoPreBorder = 726;
constexpr uint32_t kBackgroundColour = 727;
constexpr uint32_t kAntiFlicker = 728;
constexpr uint32_t kBorderCorners = 2048; // 1 round, 2 square
constexpr uint32_t kBlendCorners = 2049;
constexpr uint32_t kBlurQuality = 2054; // 0..3
constexpr uint32_t kMotionBlurOn = 2055;
constexpr uint32_t kAdaptiveBlur = 2057;
constexpr uint32_t kBorderMode = 2121;
constexpr uint32_t kOutlinePreview = 2147;

} // namespace dveparams

ZKT_END_NAMESPACE
