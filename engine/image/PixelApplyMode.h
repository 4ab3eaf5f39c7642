// The engine's blend modes; the user menus list the first 21 in this order.
#pragma once

#include "ZktConfig.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

enum PixelApplyMode : SInt32 {
    ePixelApplyNormal = 0,
    ePixelApplyLighten = 1,
    ePixelApplyDarken = 2,
    ePixelApplyMultiply = 3,
    ePixelApplyScreen = 4,
    ePixelApplyDifference = 5,
    ePixelApplyLighter = 6,
    ePixelApplyDarker = 7,
    ePixelApplyScaleMultiply = 8,
    ePixelApplyScaleScreen = 9,
    ePixelApplyExpandDifference = 10,
    ePixelApplyExpandDifference2 = 11,
    ePixelApplyAdd = 12,
    ePixelApplySubtract = 13,
    ePixelApplyOverlay = 14,
    ePixelApplySoftLight = 15,
    ePixelApplyHardLight = 16,
    ePixelApplyHue = 17,
    ePixelApplySaturation = 18,
    ePixelApplyColor = 19,
    ePixelApplyLightness = 20,
    ePixelApplyTransparency = 21,
    ePixelApplyOpacity = 22,
    ePixelApplyMoreGray = 23,
    ePixelApplyLeastGray = 24,
    ePixelApplyReverseSubtract = 25,
    ePixelApplyClippedSubtract = 26,
    ePixelApplyLessGray = 27,
    ePixelApplyMostGray = 28,
    ePixelApplyBoostExponential1 = 29,
    ePixelApplyBoostExponential2 = 30,
    ePixelApplyBoostEqualPowerPositive = 31,
    ePixelApplyBoostEqualPowerNegative = 32,
    ePixelApplyBoostEqualPowerBias1 = 33,
    ePixelApply5050Mix = 34
};

// Positions in the composite-mode menu; 21..26 stand for the boost modes
// and the 50/50 mix.
enum CompositeApplyMode : UInt8 {
    eCompositeApplyNormal = 0,
    eCompositeApplyBoostExponential1 = 21,
    eCompositeApplyBoostExponential2 = 22,
    eCompositeApplyBoostEqualPowerPositive = 23,
    eCompositeApplyBoostEqualPowerNegative = 24,
    eCompositeApplyBoostEqualPowerBias1 = 25,
    eCompositeApply5050Mix = 26
};

// Positions in the light-mode menu; 21 and 22 are Transparency and Opacity.
enum LightApplyMode : UInt8 {
    eLightApplyNormal = 0,
    eLightApplyTransparency = 21,
    eLightApplyOpacity = 22
};

constexpr int kCompositeApplyModeCount = 27;
constexpr int kLightApplyModeCount = 23;

extern const char* const kCompositeApplyModeMenu;
extern const char* const kLightApplyModeMenu;
// The light menu without its last item, as some effects show it.
extern const char* const kLightApplyModeMenuNoOpacity;

PixelApplyMode ConvertCompositeApplyMode(CompositeApplyMode m);
// Positions past the menu become Normal.
PixelApplyMode ConvertLightApplyMode(LightApplyMode m);

ZKT_END_NAMESPACE
