// Builds a path contour by contour: each MoveTo starts a new contour, later
// drawing goes to the current one, and the result is written out as a
// FixedPath, a path block or a new LPath.
#pragma once

#include "CFixedContourBuilder.h"

#include <vector>

ZKT_BEGIN_NAMESPACE

class LPath;

class CFixedPathBuilder {
public:
    CFixedPathBuilder() = default;
    ~CFixedPathBuilder();
    // The contours are owned: copies duplicate them.
    CFixedPathBuilder(const CFixedPathBuilder& other);
    CFixedPathBuilder& operator=(const CFixedPathBuilder& other);

    // Starts a new contour at (x, y), 16.16; earlier contours stay.
    void MoveTo(SInt32 x, SInt32 y, bool offCurve);
    // On the current contour; nothing before the first MoveTo.
    void LineTo(SInt32 x, SInt32 y);
    void Curve2To(SInt32 x, SInt32 y);
    void Curve2To(SInt32 cx, SInt32 cy, SInt32 x, SInt32 y);
    void Curve3To(SInt32 x1, SInt32 y1, SInt32 x2, SInt32 y2, SInt32 x3, SInt32 y3);
    void CurveTo(SInt32 x1, SInt32 y1, SInt32 x2, SInt32 y2, SInt32 x3, SInt32 y3) {
        Curve3To(x1, y1, x2, y2, x3, y3);
    }
    void CurveTo(SInt32 cx, SInt32 cy, SInt32 x, SInt32 y) { Curve2To(cx, cy, x, y); }
    void ArcTo(SInt32 x, SInt32 y, const FixedPoint& centre, bool reverse);
    void ArcTo(SInt32 startAngle, SInt32 sweep, SInt32 radius, const FixedPoint& centre,
               bool reverse);
    void ArcTo(SInt32 startAngle, SInt32 sweep, const FixedRect& box, bool reverse);
    void ReplaceLast(SInt32 x, SInt32 y);
    void ReplaceFirst(SInt32 x, SInt32 y);
    void SkipNextLinePoint();
    void GetPoints(SInt32 first, SInt32 count, FixedPoint* out) const;
    // Of the current contour; 0 without one.
    int GetWinding() const;

    // The contour the drawing calls go to; null before the first MoveTo.
    CFixedContourBuilder* GetCurrentContour() const { return fCurrent; }
    int GetContourCount() const { return static_cast<int>(fContours.size()); }
    // Recorded points of all contours.
    int GetPointCount() const;
    // Drops the current contour when it has at most one point; the one
    // before it (or none) becomes current.
    void PurgeSinglePointContour();
    // Maps count points from the 1-based first, numbered across contours.
    void MapPoints(SInt32 first, SInt32 count, const MatrixRecord* matrix);
    void Reset();

    // Without out: the path's byte size (0 without contours); with out:
    // writes the path and answers the bytes written.
    SInt32 GetFixedPath(FixedPath* out) const;
    // A new block holding the path (an empty path without contours); the
    // caller owns its one reference.
    TPathBlock* GetPathBlock() const;
    // A new LPath holding the only reference to a new block; caller owns it.
    LPath* GetLPath() const;

private:
    CFixedContourBuilder* fCurrent = nullptr;
    std::vector<CFixedContourBuilder*> fContours;
};

ZKT_END_NAMESPACE
