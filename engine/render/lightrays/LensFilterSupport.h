// The shared settings and helpers of renderers that draw rays or flare
// elements around a light source: obscuring colours and intensities by a
// sample of an obscuration layer, points on the axis from the light source
// through the pivot, moving the light towards a tracked position,
// stretching paths about the light and the finishing blur. Read from the
// effect's keyframe once per render; owns nothing.
#pragma once

#include "ZktConfig.h"
#include "foundation/Geometry2D.h"
#include "foundation/PixTypes.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

class BaseKeyFrame;
class Host;
class LPath;
class PixWorld;

// The lens parameters read from the keyframe. Coordinates are fractions
// of the frame.
enum : UInt32 {
    kLensPivotPointXID = 0x4F000A,
    kLensPivotPointYID = 0x4F000B,
    kLensLightSourceXID = 0x4F000F,
    kLensLightSourceYID = 0x4F0010,
    kLensNormalizeColorsID = 0x4F0050,
    kLensBlurQualityID = 0x4F005D,
    kLensObscurationTypeID = 0x4F00A6,
    kLensObscurationAmountID = 0x4F00A8
};

// In the order of the effects' "Obscuration Type" menu. Types 1 to 4 make
// a level for ObscureIntensity, the others combine colours.
enum LensObscurationType : UInt8 {
    eObscureOff = 0,
    eObscureAlpha = 1,
    eObscureInverseAlpha = 2,
    eObscureLuma = 3,
    eObscureInverseLuma = 4,
    eObscureReplaceRGB = 5,
    eObscureColorMultiply = 6,
    eObscureColorScreen = 7,
    eObscureColorDifference = 8,
    eObscureHue = 9,
    eObscureColor = 10
};

class LensFilterSupport {
public:
    // frame is the renderer's image bounds; the host is borrowed.
    LensFilterSupport(Host* host, BaseKeyFrame* keyFrame, ShortRect frame);

    bool GetNormalizeColors() const { return mNormalizeColors; }

    // along 0 is the light source, 1 the pivot turned about the light by
    // degrees; across moves at right angles, in axis lengths.
    FixedPoint OffsetPoint(float along, float across, float degrees) const;
    // The point t of the way from the light source to the pivot.
    FixedPoint OffsetPoint(float t) const;
    // Replaces the path's matrix with the stretch about centre (the light
    // source when null), corrected for the host's pixel aspect.
    void ApplyStretchedPixelAspectMatrix(LPath* path, const FixedPoint* centre,
                                         float stretch) const;
    // Both 1; a positive stretch widens by 0.1 a unit, a negative one
    // heightens. No pixel aspect.
    void ConvertStretch(float stretch, float& xScale, float& yScale) const;
    // Moves the light source the amount of the way to target (pixels).
    void AdjustLightLocation(const Vector2& target, float amount);

protected:
    // Only red, green and blue of colour change, blended towards the
    // combination by the colour's alpha and the amount.
    void ObscureColor(const EnginePixel& sample, EnginePixel& colour) const;
    // A full level keeps the intensity; level 0 scales it by 1 - amount.
    void ObscureIntensity(float& intensity, EngineChannel level) const;
    // Blurs world in place: amount / 1000 is the Gaussian deviation, and
    // amount x 0.32 the pyramids' blur amount (less for the smoother's two
    // passes). A quality outside the menu blurs nothing.
    void ApplyBlur(const PixWorld& world, float amount) const;

    UInt8 mObscurationType = 0;
    float mObscurationAmount = 0.0f;
    FixedPoint mPivotPoint;
    FixedPoint mLightLocation;
    UInt32 mBlurQuality = 0;
    bool mNormalizeColors = false;
    Host* mHost = nullptr;
};

ZKT_END_NAMESPACE
