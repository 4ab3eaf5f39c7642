// A path's outline in device space, ready for scan conversion: its points
// and its monotonic edges (lines and quadratic arcs), sorted by their top
// points. Also answers distance, inside and direction queries about the
// outline, one point at a time, through a caller-held cursor.
#pragma once

#include "LPath.h"
#include "foundation/MatrixRecord.h"
#include "TPathBlock.h"

#include <vector>

ZKT_BEGIN_NAMESPACE

class CEdgeWalker;

// One edge: bits 0-23 the index i of its first point, 24-25 the offset from
// i to its bottom point, 26-27 to its top point, 28 set for a quadratic arc
// (points i, i+1, i+2; else a line i, i+1), 29 set when the edge runs upward
// in its contour (winding -1).
typedef UInt32 TDisplayEdge;

enum : UInt32 {
    kEdgeIndexMask = 0xFFFFFF,
    kEdgeCurve = 1u << 28,
    kEdgeUpward = 1u << 29,
    kLineDownEdge = 0x1000000,
    kLineUpEdge = 0x24000000,
    kCurveDownEdge = 0x12000000,
    kCurveUpEdge = 0x38000000
};

// The cursor of the distance queries: the point asked last, the vector from
// it to the nearest outline point, the signed distance (negative inside),
// the 2.30 parameter of that point on its edge and the edge's index.
struct TDistanceCache {
    Fixed lastX;
    Fixed lastY;
    Fixed dx;
    Fixed dy;
    Fixed distance;
    SInt32 t;
    SInt32 edge;
};

class CDisplayList {
public:
    // The outline of path mapped through matrix (none: identity), contours
    // closed unless fillType is the open frame. A matrix without a linear
    // part gives an empty list.
    CDisplayList(const FixedPath* path, const MatrixRecord* matrix, EPathFillType fillType);
    ~CDisplayList();
    CDisplayList(const CDisplayList&) = delete;
    CDisplayList& operator=(const CDisplayList&) = delete;

    // Moves every point and the bounds; nothing on a list without points.
    void Offset(Fixed dx, Fixed dy);

    // A new walker for the edge, owned by the caller.
    CEdgeWalker* MakeEdgeWalker(TDisplayEdge edge) const;

    SInt32 PointCount() const { return static_cast<SInt32>(fPoints.size()); }
    const FixedPoint* Points() const { return fPoints.data(); }
    SInt32 EdgeCount() const { return static_cast<SInt32>(fEdges.size()); }
    const TDisplayEdge* Edges() const { return fEdges.data(); }
    // Left, top, right, bottom; 0x7FFFFFFF, 0x7FFFFFFF, 0x80000000,
    // 0x80000000 while no point is stored.
    Fixed Left() const { return fLeft; }
    Fixed Top() const { return fTop; }
    Fixed Right() const { return fRight; }
    Fixed Bottom() const { return fBottom; }
    EPathFillType FillType() const { return fFillType; }

    const FixedPoint& TopPoint(TDisplayEdge e) const {
        return fPoints[(e & kEdgeIndexMask) + ((e >> 26) & 3)];
    }
    const FixedPoint& BottomPoint(TDisplayEdge e) const {
        return fPoints[(e & kEdgeIndexMask) + ((e >> 24) & 3)];
    }

    // Distance queries.
    void ResetDistanceCache(TDistanceCache& cache) const;
    // Signed distance (16.16) from p to the outline, negative inside.
    Fixed DistanceTo(const FixedPoint& p, TDistanceCache& cache) const;
    // Direction (16.16 radians) from p towards the outline, or into the
    // shape for points inside; on the outline, across the nearest edge.
    Fixed TangentAngle(const FixedPoint& p, TDistanceCache& cache) const;
    // Whether p is inside by the list's fill rule.
    bool MarkInside(const FixedPoint& p) const;

private:
    void AppendPoint(const FixedPoint& p, bool grow = true);
    void Grow(const FixedPoint& p);
    void AddLine(const FixedPoint& p0, const FixedPoint& p1);
    void AddCurve(const FixedPoint& p0, const FixedPoint& p1, const FixedPoint& p2);
    void InsertEdge(TDisplayEdge edge);
    // < 0 when a sorts before b, 0 when they are equal.
    int CompareEdges(TDisplayEdge a, TDisplayEdge b) const;
    // The edge's x at y, top y <= y <= bottom y.
    Fixed EdgeXAt(TDisplayEdge e, Fixed y) const;

    std::vector<FixedPoint> fPoints;
    std::vector<TDisplayEdge> fEdges;
    Fixed fLeft = 0x7FFFFFFF;
    Fixed fTop = 0x7FFFFFFF;
    Fixed fRight = static_cast<Fixed>(0x80000000);
    Fixed fBottom = static_cast<Fixed>(0x80000000);
    EPathFillType fFillType;
};

ZKT_END_NAMESPACE
