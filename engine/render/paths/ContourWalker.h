// Reads one stored contour as a chain of lines and quadratics, forwards or
// backwards, through a transform. Two consecutive off-curve points imply an
// on-curve point halfway between them; a closed contour ends with the line
// back to its first point.
#pragma once

#include "foundation/MatrixRecord.h"
#include "TPathBlock.h"

ZKT_BEGIN_NAMESPACE

// A line fills start and control (its end; end holds the same point); a
// quadratic fills all three.
struct PathSegment {
    FixedPoint start;
    FixedPoint control;
    FixedPoint end;
};

enum : int { kLineSegment = 0, kQuadSegment = 2 };

class ContourWalker {
public:
    // Borrows the contour; copies the matrix (identity for null).
    ContourWalker(const FixedContour* contour, const MatrixRecord* matrix, bool closed,
                  UInt8 flag = 0);

    // Starts the walk and answers its start point (also into start).
    FixedPoint Begin(bool backwards, FixedPoint* start = nullptr);
    // The next segment: kLineSegment or kQuadSegment.
    int Next(PathSegment* out);
    bool AtEnd() const;

    // Stored points, 1-based, mapped through the matrix.
    void GetPoints(SInt32 first, SInt32 count, FixedPoint* out) const;
    // The off-curve bit of stored point index (1-based).
    bool IsOffCurve(SInt32 index) const { return OffCurve(index - 1); }
    // Stored points, and the ones the walk uses (a closed contour drops a
    // last on-curve point that repeats its first).
    SInt32 GetPointCount() const { return fCount; }
    SInt32 GetUsableCount() const { return fUsable; }

private:
    bool OffCurve(SInt32 i) const;
    FixedPoint Point(SInt32 i) const; // 0-based, mapped
    static FixedPoint Midpoint(const FixedPoint& a, const FixedPoint& b);

    const FixedContour* fContour;
    MatrixRecord fMatrix;
    MatrixType fMatrixType;
    bool fClosed;
    UInt8 fFlag;
    const unsigned char* fBits;
    const unsigned char* fPoints;
    FixedPoint fStart;
    FixedPoint fCurrent;
    SInt32 fIndex = 0;
    SInt32 fCount = 0;
    SInt32 fUsable = 0;
    bool fBackwards = false;
};

ZKT_END_NAMESPACE
