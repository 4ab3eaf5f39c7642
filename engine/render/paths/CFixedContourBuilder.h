// One contour under construction: the steps drawn (points, quadratics,
// cubics and arcs) and their points, written out as a FixedContour in which
// cubics become runs of quadratic control points.
#pragma once

#include "foundation/MatrixRecord.h"
#include "TPathBlock.h"

#include <cstddef>
#include <vector>

ZKT_BEGIN_NAMESPACE

class CFixedContourBuilder {
public:
    // Starts the contour at (x, y), 16.16.
    CFixedContourBuilder(SInt32 x, SInt32 y, bool offCurve);

    // An on-curve point; nothing when it is the current point, or when
    // SkipNextLinePoint asked to drop it.
    void LineTo(SInt32 x, SInt32 y);
    // An off-curve point; nothing when it is the current point.
    void Curve2To(SInt32 x, SInt32 y);
    // A quadratic with control (cx, cy) to (x, y).
    void Curve2To(SInt32 cx, SInt32 cy, SInt32 x, SInt32 y);
    // A cubic from the current point with controls (x1, y1), (x2, y2) to
    // (x3, y3); a line when both controls lie on the chord.
    void Curve3To(SInt32 x1, SInt32 y1, SInt32 x2, SInt32 y2, SInt32 x3, SInt32 y3);
    // Around centre from the current point to (x, y); the radius changes
    // linearly with the angle. reverse makes the angle decrease.
    void ArcTo(SInt32 x, SInt32 y, const FixedPoint& centre, bool reverse);
    // A circular arc, joined to the current point by a line.
    void ArcTo(SInt32 startAngle, SInt32 sweep, SInt32 radius, const FixedPoint& centre,
               bool reverse);
    // An elliptical arc inscribed in box, joined to the current point by a
    // line. Angles are 16.16 radians; increasing turns from +x toward +y.
    void ArcTo(SInt32 startAngle, SInt32 sweep, const FixedRect& box, bool reverse);

    void ReplaceLast(SInt32 x, SInt32 y);
    void ReplaceFirst(SInt32 x, SInt32 y);
    // Drops the next on-curve line point.
    void SkipNextLinePoint() { fSkipNext = true; }

    // count points from the 1-based first (negative: from the end, -1 the
    // last); only points that exist are copied.
    void GetPoints(SInt32 first, SInt32 count, FixedPoint* out) const;
    // Points recorded, before cubics are converted.
    int GetPointCount() const { return static_cast<int>(fPoints.size()); }
    SInt32 CurrentX() const { return fPoints.back().x; }
    SInt32 CurrentY() const { return fPoints.back().y; }
    // Maps count points from the 1-based first in place.
    void MapPoints(SInt32 first, SInt32 count, const MatrixRecord* matrix);
    // 1 clockwise on a raster whose y axis points down, -1 the other way,
    // 0 undecided; control points count as vertices.
    int GetWinding() const;
    void InvalidatePointCount() { fPointCount = -1; }

    // Without out: the contour's byte size (the point count is cached);
    // with out: writes the contour there and answers its byte size.
    SInt32 GetFixedContour(FixedContour* out) const;

private:
    enum Kind : UInt8 { kOnCurve = 0, kOffCurve = 1, kQuadratic = 2, kCubic = 3 };

    void Add(Kind kind, const FixedPoint* points, int count);
    SInt32 OutputPointCount() const;
    // Clamps [first, first + count) to the recorded points (0-based).
    bool Range(SInt32 first, SInt32& count, std::size_t& start) const;

    std::vector<UInt8> fKinds;
    std::vector<FixedPoint> fPoints;
    bool fSkipNext = false;
    mutable SInt32 fPointCount = -1;
};

ZKT_END_NAMESPACE
