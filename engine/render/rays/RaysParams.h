// Parameter IDs of the ray bursts (group 0x5D, with the lens group 0x4F
// and 0x5E for a few), as the Rays and Star Matte effects declare them. A
// burst reads its own parameters at ID + 0x1000 x burst index; the variance
// slots sit at ID + 0x1000 x slot.
#pragma once

#include "ZktConfig.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

namespace rays {

enum : UInt32 {
    kSubIndexStep = 0x1000,

    kCompositeOrderID = 0x5D0001,
    kLengthID = 0x5D000A,
    kCountID = 0x5D000B,
    kThicknessID = 0x5D000C,
    kRotationID = 0x5D000D,
    kAngularWidthID = 0x5D000E,
    kBunchingID = 0x5D000F,
    kCenterOffsetXID = 0x5D0010,
    kCenterOffsetYID = 0x5D0011,
    kInsideColorID = 0x5D0012,
    kOutsideColorID = 0x5D0013,
    kCenterWidthID = 0x5D0014,
    kGradientRadiusScaleID = 0x5D0015,
    kScaleToRayLengthID = 0x5D0016,
    kSplitsID = 0x5D0017,
    kSplitWidthID = 0x5D0018,
    kSplitSoftnessID = 0x5D0019,
    kSplitGradientID = 0x5D001A,
    kVarianceGroupStartID = 0x5D001D,
    kVarianceGroupEndID = 0x5D001E,
    kVarianceSeedID = 0x5D0020,
    kVarianceStartID = 0x5D0021,
    kVarianceDestinationID = 0x5D0022,
    kVarianceUnusedPopupID = 0x5D0023,
    kVarianceAmountID = 0x5D0024,
    kVarianceSkipID = 0x5D0025,
    kVarianceTypeID = 0x5D0026,
    kIntensityID = 0x5D0027,
    kShapeID = 0x5D0028,
    kPinchRadiusID = 0x5D0029,
    kOutsideFadeID = 0x5D002A,
    kRayFocusID = 0x5D002B,
    kGlowRadiusID = 0x5D0032,
    kGlowFalloffID = 0x5D0033,
    kGlowIntensityID = 0x5D0034,
    kGlowFocusID = 0x5D0035,
    kVarianceOnID = 0x5D0036,
    kAngularSplitsID = 0x5D0037,
    kAngularSplitWidthID = 0x5D0038,
    kSplitVarianceTypeID = 0x5D0039,
    kSplitVarianceSeedID = 0x5D003A,
    kSplitVarianceStartID = 0x5D003B,
    kRayOnRayModeID = 0x5D003C,
    kSplitFadeTimeID = 0x5D0041,
    kSplitNarrowsRaysID = 0x5D0042,
    kUseRayColorsForGlowID = 0x5D0043,
    kGlowInsideColorID = 0x5D0044,
    kGlowOutsideColorID = 0x5D0045,
    kFocusInsideFalloffID = 0x5D0046,
    kFocusRadiusID = 0x5D0047,
    kFocusOutsideFalloffID = 0x5D0048,
    kRenderMatteOnlyID = 0x5D0049,
    kUseRayFocusForGlowID = 0x5D004A,
    kGradientTypeID = 0x5D004B,
    kAspectID = 0x5D004C,
    kScaleThicknessToCountID = 0x5D004D,
    kAngularSplitsOnID = 0x5D0051,
    kGlowOnID = 0x5D0052,
    kFocusMatteOnID = 0x5D0053,
    kContourSoftnessID = 0x5D0054,
    kRaySplitsOnID = 0x5D0057,
    kInteractionOnID = 0x5D0058,
    kUniformAngularFocusID = 0x5D0059,
    kCenterOverlapID = 0x5D005A,
    // Declared by neither effect, so they read 0.
    kOutlineMethodID = 0x5D005C,

    kRayCenterXID = 0x4F000F,
    kRayCenterYID = 0x4F0010,
    kNormalizeColorsID = 0x4F0050,
    kBlurQualityID = 0x4F005D,
    kObscurationLayerID = 0x4F00A5,
    kObscurationTypeID = 0x4F00A6,
    kObscurationRadiusID = 0x4F00A7,
    kObscurationAmountID = 0x4F00A8,
    kLocationLayerID = 0x4F00A9,
    kLocationTypeID = 0x4F00AA,
    kLocationInfluenceID = 0x4F00AB,
    kFinalApplyModeID = 0x4F00B2,
    kBlurID = 0x4F00BA,
    kReduceFlickerID = 0x5E00B3
};

// The variance destinations, in the order of the destination menus.
enum RayVarianceDestination : UInt8 {
    kVaryOff = 0,
    kVaryLength = 1,
    kVaryThickness = 2,
    kVaryAngle = 3,
    kVaryIntensity = 4,
    kVaryInsideIntensity = 5,
    kVaryOutsideIntensity = 6,
    kVaryHues = 7,
    kVaryInsideHue = 8,
    kVaryOutsideHue = 9,
    kVarySaturation = 10,
    kVaryColorsHLS = 11,
    kVaryGradientCenter = 12,
    kVaryFocusIntensity = 13,
    kVaryFocusAngle = 14,
    kVaryFocus = 15,
    kVaryFocusWidth = 16
};

// "Count" and "Angular Splits" as their dictionary ranges hold them.
constexpr float kMaxRayCount = 4000.0f;
constexpr float kMaxAngularSplits = 1000.0f;

} // namespace rays

ZKT_END_NAMESPACE
