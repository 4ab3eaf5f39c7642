// The light map of the polar light ray map: rows are whole radii from the
// light centre, columns are rays. A centre on or near the image gets a full
// circle of rays; one off the image gets only the angular range under which
// it sees the image.
#pragma once

#include "ZktConfig.h"
#include "foundation/Geometry2D.h"
#include "image/ProcessMap.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

class PolarProcessMap : public ProcessMap {
public:
    // centre is (y, x) in image pixels; rays is the count wanted for a full
    // circle (an off-image fan uses half of it). The last argument is unused.
    PolarProcessMap(const ShortRect& box, const float centre[2], unsigned long rays, float sx,
                    float sy, long unused = 0);
    ~PolarProcessMap() override = default;

    // Radians in [0, 2 pi].
    float RayAngle(long ray) const;
    // Bilinear light at a 24.8 (radius row, ray column) position.
    unsigned long PolarValue(unsigned long radiusRow, unsigned long column) const;
    // Blurs every radius row across the rays, wrapping around the row.
    void AngularBlur(float amount, unsigned long passes);

    long mMinRadius = 0;
    long mMaxRadius = 0;
    float mStartAngle = 0;
    float mEndAngle = 0;
    float mAngleStep = 0;
    bool mFullCircle = false;
    float mLightCenterY = 0, mLightCenterX = 0;
    ShortRect mBox;
    UInt16 mBoxWidth = 0, mBoxHeight = 0;
    long mLastColumn = 0;
    unsigned long mNumRays = 0;
};

ZKT_END_NAMESPACE
