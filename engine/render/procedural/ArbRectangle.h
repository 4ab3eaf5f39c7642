// A rectangle of any orientation around a line segment: its bounding box,
// how far a point lies inside it, and the points on its two long edges
// straight across from a point. Coordinates vertical first.
#pragma once

#include "ZktConfig.h"
#include "foundation/Geometry2D.h"

ZKT_BEGIN_NAMESPACE

class ArbRectangle {
public:
    ArbRectangle(Vector2 p1, Vector2 p2, float halfWidth);

    ShortRect boundingBox() const;
    // The distance to the nearest edge, -1 outside; x horizontal, y vertical.
    float distanceInside(float x, float y) const;
    // 0 on the near long edge, 1 on the far one (0 for a zero width); the
    // feet are in 24.8 fixed point.
    float distanceAcross(float x, float y, Fixed24Point* nearFoot, Fixed24Point* farFoot) const;

    float OriginV() const { return originV; }
    float OriginH() const { return originH; }
    float DirV() const { return dirV; }
    float DirH() const { return dirH; }
    float Length() const { return length; }
    float Width() const { return width; }

private:
    float originV, originH;
    float dirV, dirH;
    float length;
    float width;
};

ZKT_END_NAMESPACE
