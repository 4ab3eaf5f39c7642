// Angles of points about a vertex relative to a reference direction, in fixed
// point from the 16.16 arc-tangent table.
#pragma once

#include "Geometry2D.h"

ZKT_BEGIN_NAMESPACE

class AngleABC {
public:
    AngleABC() = default;

    // The reference direction is that of point from vertex, plus offset
    // degrees.
    void Initialize(const Fixed24Point& vertex, const Fixed24Point& point, float offset);

    // Angle of (vertical, horizontal) about the vertex, from the reference,
    // in 24.8 degrees 0 .. 92159.
    SInt32 Angle(SInt32 vertical, SInt32 horizontal) const;
    // Direction of the point about the vertex plus the reference, in 16.16
    // degrees, not wrapped.
    SInt32 Angle(const Fixed24Point& point) const;

private:
    SInt32 fVertexV = 0;
    SInt32 fVertexH = 0;
    SInt32 fReference = 0;
    float fReferenceDegrees = 0;
    bool fInitialized = false;
};

// Divides the tangent of the angle (degrees, in place) by the aspect ratio,
// keeping the direction's quadrant.
void AdjustAngleForAspect(float& angle, float aspect);

ZKT_END_NAMESPACE
