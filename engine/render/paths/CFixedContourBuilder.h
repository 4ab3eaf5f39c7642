// One contour under construction: the steps drawn (points, quadratics and
// cubics) and their points, written out as a FixedContour in which cubics
// become runs of quadratic control points.
#pragma once

#include "TPathBlock.h"

#include <vector>

ZKT_BEGIN_NAMESPACE

class CFixedContourBuilder {
public:
    // Starts the contour at (x, y), 16.16.
    CFixedContourBuilder(SInt32 x, SInt32 y, bool offCurve);

    // A cubic from the current point with controls (x1, y1), (x2, y2) to
    // (x3, y3); a line when both controls lie on the chord.
    void Curve3To(SInt32 x1, SInt32 y1, SInt32 x2, SInt32 y2, SInt32 x3, SInt32 y3);

    // Points recorded, before cubics are converted.
    int GetPointCount() const { return static_cast<int>(fPoints.size()); }
    SInt32 CurrentX() const { return fPoints.back().x; }
    SInt32 CurrentY() const { return fPoints.back().y; }

    // Without out: the contour's byte size (the point count is cached);
    // with out: writes the contour there and answers its byte size.
    SInt32 GetFixedContour(FixedContour* out) const;

private:
    enum Kind : UInt8 { kOnCurve = 0, kOffCurve = 1, kQuadratic = 2, kCubic = 3 };

    void Add(Kind kind, const FixedPoint* points, int count);
    SInt32 OutputPointCount() const;

    std::vector<UInt8> fKinds;
    std::vector<FixedPoint> fPoints;
    mutable SInt32 fPointCount = -1;
};

ZKT_END_NAMESPACE
