// The outline of one light ray (taper, pinched taper, diamond, line,
// rounded or crossed line, wedge) added to a path builder, to be filled by
// the path rasteriser. The same in both engine builds.
#pragma once

#include "ZktConfig.h"
#include "foundation/Geometry2D.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

class CFixedPathBuilder;

// In the order of the rays effects' "Shape" menu.
enum RayShapeType : UInt8 {
    eRayTaper = 0,
    eRayPinchedTaper = 1,
    eRayBidirectionalTaper = 2,
    eRayLine = 3,
    eRayRoundedLine = 4,
    eRayCrossedLine = 5,
    eRayWedge = 6,
    eRayFill = 7 // no outline
};

class RayShaper {
public:
    RayShapeType GetRayShapeType() const { return mShapeType; }
    void SetShapeType(RayShapeType type) { mShapeType = type; }
    bool IsFill() const { return mShapeType == eRayFill; }
    // Kept for the caller; the outlines do not depend on it.
    void SetDestWidth(UInt16 width) { mDestWidth = width; }

    // One ray from centre (16.16) in direction angle (radians), length
    // pixels long. thickness is the width over the length (an angle in
    // radians for the pinched taper and the wedge), pinch the pinched
    // taper's side points as a share of the reach, overlap the share of
    // the length the ray starts behind the centre. continueContour lets a
    // taper or diamond go on with the current contour.
    void AddRay(CFixedPathBuilder& builder, FixedPoint centre, float angle, float thickness,
                float length, float pinch, float overlap, bool continueContour) const;

private:
    RayShapeType mShapeType = eRayTaper;
    UInt16 mDestWidth = 0;
};

ZKT_END_NAMESPACE
