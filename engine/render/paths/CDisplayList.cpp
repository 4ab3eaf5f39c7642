/*
 * Turns a path into a flat array of points and a sorted array of edges, each edge packing its
 * flags and the index of its first point into one value. The constructor splits curves into
 * monotonic pieces and feeds them to AddLine and AddCurve, which build on the last stored point.
 * MakeEdgeWalker turns an edge into a walker for coverage. The distance queries search the same
 * edges and keep their answer in a cache owned by the caller, which TangentAngle reads after
 * calling DistanceTo.
 */
#include "CDisplayList.h"

#include "CAxisEdge.h"
#include "CCurveEdge.h"
#include "CLineEdge.h"
#include "PathGeometry.h"
#include "PathWalker.h"
#include "foundation/FixedMath.h"
#include "foundation/FloatToInt.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>

ZKT_BEGIN_NAMESPACE

CDisplayList::CDisplayList(const FixedPath* path, const MatrixRecord* matrix,
                           EPathFillType fillType)
    : fFillType(fillType) {
    // Such a matrix puts every point in one place, so the list is left empty.
    if (matrix && matrix->matrix[0][0] == 0 && matrix->matrix[0][1] == 0 &&
        matrix->matrix[1][0] == 0 && matrix->matrix[1][1] == 0)
        return;
    if (!path)
        return;
    PathWalker walker(path, matrix, fillType != kPathFrameOpen);
    const SInt32 count = walker.Count();
    for (SInt32 i = 1; i <= count; ++i) {
        std::unique_ptr<ContourWalker> contour(walker.Contour(i));
        const SInt32 points = contour->GetPointCount();
        if (points > 1) {
            FixedPoint start;
            contour->Begin(false, &start);
            // The start must be stored before any segment, because AddLine and AddCurve take the
            // last stored point as the beginning of their edge.
            AppendPoint(start);
            while (!contour->AtEnd()) {
                PathSegment s;
                if (contour->Next(&s) == kQuadSegment && QuadIsCurved(s)) {
                    // A quadratic turns at most once in x and once in y, so three pieces are
                    // enough. CCurveEdge needs every piece to be monotonic.
                    PathSegment pieces[3];
                    const int n = QuadSplitMonotonic(s, pieces);
                    for (int k = 0; k < n; ++k)
                        AddCurve(pieces[k].start, pieces[k].control, pieces[k].end);
                } else {
                    // For a line, and for a curve found to be flat, the end is read from control.
                    AddLine(s.start, s.control);
                }
            }
        } else if (points == 1) {
            FixedPoint p;
            contour->GetPoints(1, 1, &p);
            // A lone point adds no edge, but it widens the bounds.
            AppendPoint(p);
        }
    }
}

CDisplayList::~CDisplayList() = default;

void CDisplayList::Grow(const FixedPoint& p) {
    fLeft = std::min(fLeft, p.x);
    fTop = std::min(fTop, p.y);
    fRight = std::max(fRight, p.x);
    fBottom = std::max(fBottom, p.y);
}

void CDisplayList::AppendPoint(const FixedPoint& p, bool grow) {
    // Edge entries hold 24-bit point indices.
    if (fPoints.size() >= kEdgeIndexMask)
        throw std::bad_alloc();
    fPoints.push_back(p);
    if (grow)
        Grow(p);
}

// A segment runs upward when it rises, or lies level and runs right to left:
// the top point of a horizontal edge is its left end.
static bool IsUpward(const FixedPoint& p0, const FixedPoint& pe) {
    return p0.y > pe.y || (p0.y == pe.y && p0.x >= pe.x);
}

void CDisplayList::AddLine(const FixedPoint& p0, const FixedPoint& p1) {
    // Dropping a line without length keeps the chain intact: the last stored point is still the
    // start of the next segment.
    if (p0 == p1)
        return;
    // The index of p0, which must already be stored; p1 then lands at i + 1.
    const UInt32 i = static_cast<UInt32>(fPoints.size()) - 1;
    AppendPoint(p1);
    InsertEdge((IsUpward(p0, p1) ? kLineUpEdge : kLineDownEdge) | i);
}

void CDisplayList::AddCurve(const FixedPoint& p0, const FixedPoint& p1, const FixedPoint& p2) {
    PathSegment s;
    s.start = p0;
    s.control = p1;
    s.end = p2;
    if (!QuadIsCurved(s)) {
        AddLine(s.start, s.control);
        return;
    }
    const UInt32 i = static_cast<UInt32>(fPoints.size()) - 1;
    // The piece is monotonic, so it stays inside the box of its two ends. The three points must be
    // adjacent, as the edge keeps only the first index.
    AppendPoint(p1, false); // control points do not widen the bounds
    AppendPoint(p2);
    InsertEdge((IsUpward(p0, p2) ? kCurveUpEdge : kCurveDownEdge) | i);
}

// Orders edges by top y, then top x, then by dx/dy towards the bottom end, so edges leaving one
// point run from left to right. From (0, 0), an edge to (-1, 2) has slope -0.5 and comes before
// one to (1, 2) with 0.5. Level edges take the largest slope and come last.
int CDisplayList::CompareEdges(TDisplayEdge a, TDisplayEdge b) const {
    const FixedPoint& ta = TopPoint(a);
    const FixedPoint& tb = TopPoint(b);
    if (ta.y != tb.y)
        return ta.y < tb.y ? -1 : 1;
    if (ta.x != tb.x)
        return ta.x < tb.x ? -1 : 1;
    const FixedPoint& ba = BottomPoint(a);
    const FixedPoint& bb = BottomPoint(b);
    if (ba == bb)
        return 0;
    // Differences of far-apart points do not fit 32 bits: held to its ends.
    auto span = [](Fixed from, Fixed to) { return Fixed(PinToLong(int64_t(to) - int64_t(from))); };
    const Fixed sa = ba.y == ta.y ? 0x7FFFFFFF : FixedDiv(span(ta.x, ba.x), span(ta.y, ba.y));
    const Fixed sb = bb.y == tb.y ? 0x7FFFFFFF : FixedDiv(span(tb.x, bb.x), span(tb.y, bb.y));
    return sa < sb ? -1 : sa > sb ? 1 : 0;
}

void CDisplayList::InsertEdge(TDisplayEdge edge) {
    if (fEdges.empty() || CompareEdges(edge, fEdges.back()) >= 0) {
        fEdges.push_back(edge);
        return;
    }
    // Finds the first edge that sorts after the new one, so equal edges keep their order of
    // insertion. The last edge is known to sort after it, which makes size - 1 a valid upper end.
    // With top y values 1, 3, 3, 8 and a new 3, lo goes 0, 2, 3 and the edge lands before the 8.
    size_t lo = 0, hi = fEdges.size() - 1;
    while (lo < hi) {
        const size_t mid = (lo + hi) >> 1;
        if (CompareEdges(edge, fEdges[mid]) < 0)
            hi = mid;
        else
            lo = mid + 1;
    }
    fEdges.insert(fEdges.begin() + static_cast<std::ptrdiff_t>(lo), edge);
}

void CDisplayList::Offset(Fixed dx, Fixed dy) {
    if (fPoints.empty())
        return;
    // Moving every point alike keeps the order of the edges, so they need no new sort.
    for (FixedPoint& p : fPoints) {
        p.x += dx;
        p.y += dy;
    }
    fLeft += dx;
    fRight += dx;
    fTop += dy;
    fBottom += dy;
}

// The caller owns the returned walker.
CEdgeWalker* CDisplayList::MakeEdgeWalker(TDisplayEdge e) const {
    const SInt16 direction = (e & kEdgeUpward) ? -1 : 1;
    const FixedPoint* p = &fPoints[e & kEdgeIndexMask];
    if (e & kEdgeCurve) {
        // Walkers go from top to bottom, so an upward curve is handed over with its ends swapped;
        // direction keeps the original sense.
        if (e & kEdgeUpward)
            return new CCurveEdge(p[2], p[1], p[0], direction);
        return new CCurveEdge(p[0], p[1], p[2], direction);
    }
    const FixedPoint& top = TopPoint(e);
    const FixedPoint& bottom = BottomPoint(e);
    // A level line has no height to step x over and needs the axis edge. Vertical lines go to
    // CLineEdge.
    if (top.y == bottom.y)
        return new CAxisEdge(top.x, top.y, bottom.x, bottom.y, direction);
    return new CLineEdge(top, bottom, direction);
}

// Distance queries.

static Fixed RoundedLength(Fixed dx, Fixed dy) {
    // Points at the ends of the range lie further apart than 16.16 holds.
    const double x = dx, y = dy;
    return TruncToSInt32(std::sqrt(x * x + y * y) + 0.5);
}

// Call this before the first DistanceTo. With no points at all, DistanceTo hands back the cached
// distance unchanged, so the value set here is its answer.
void CDisplayList::ResetDistanceCache(TDistanceCache& cache) const {
    if (!fPoints.empty()) {
        cache.lastX = fPoints[0].x;
        cache.lastY = fPoints[0].y;
        cache.dx = cache.dy = cache.distance = 0;
    } else {
        cache.lastX = cache.lastY = 0;
        cache.dx = cache.dy = cache.distance = 0x7FFFFFFF;
    }
    cache.t = 0;
    cache.edge = 0;
}

// How far p lies outside the range [a, b] (either order), or less; a lower
// bound of the distance to anything inside the range.
static SInt64 OutsideRange(Fixed p, Fixed a, Fixed b) {
    // Distance from the middle less half the size, which is negative inside. For the range 10 to
    // 20 and p = 26 this is 11 - 5 = 6. Halves are rounded so that the result never exceeds the
    // true distance.
    const SInt64 lo = std::min(a, b), hi = std::max(a, b);
    return std::llabs(SInt64(p) - ((lo + hi) >> 1)) - ((hi - lo + 1) >> 1);
}

Fixed CDisplayList::DistanceTo(const FixedPoint& p, TDistanceCache& cache) const {
    if (p.x == cache.lastX && p.y == cache.lastY)
        return cache.distance;
    if (fEdges.empty()) {
        if (!fPoints.empty()) {
            cache.dx = TruncToSInt32(SInt64(fPoints[0].x) - p.x);
            cache.dy = TruncToSInt32(SInt64(fPoints[0].y) - p.y);
            cache.distance = RoundedLength(cache.dx, cache.dy);
        }
        return cache.distance;
    }
    Fixed best = 0x7FFFFFFF;
    cache.lastX = p.x;
    cache.lastY = p.y;
    // Every edge may lie further than 16.16 holds: the distance saturates.
    cache.distance = best;
    const SInt32 count = EdgeCount();
    // The search starts at the edge that was nearest last time. For a nearby point this gives a
    // small best early, and the box test then rejects more of the others.
    const SInt32 from = std::clamp(cache.edge, SInt32(0), count - 1);
    auto consider = [&](SInt32 index) {
        const TDisplayEdge e = fEdges[index];
        const FixedPoint& top = TopPoint(e);
        const FixedPoint& bottom = BottomPoint(e);
        // If the edge's box is already no nearer than best along one axis, the edge cannot win,
        // and the costly closest-point solve is skipped.
        if (OutsideRange(p.y, top.y, bottom.y) >= best ||
            OutsideRange(p.x, top.x, bottom.x) >= best)
            return;
        const FixedPoint* q = &fPoints[e & kEdgeIndexMask];
        PathSegment s;
        s.start = q[0];
        s.control = q[1];
        FixedPoint offset;
        SInt32 t;
        if (e & kEdgeCurve) {
            s.end = q[2];
            t = QuadClosestPoint(s, &p, &offset);
        } else {
            s.end = q[1];
            t = SegmentClosestPoint(s, &p, &offset);
        }
        const Fixed distance = RoundedLength(offset.x, offset.y);
        // On a tie the edge found first stays.
        if (distance < best) {
            best = distance;
            cache.dx = offset.x;
            cache.dy = offset.y;
            cache.distance = distance;
            cache.t = t;
            cache.edge = index;
        }
    };
    for (SInt32 i = from; i < count; ++i)
        consider(i);
    for (SInt32 i = from - 1; i >= 0; --i)
        consider(i);
    // Only the distance takes the sign for inside; the cached offset is left as it is, and
    // TangentAngle relies on that.
    if (MarkInside(p))
        cache.distance = -cache.distance;
    return cache.distance;
}

Fixed CDisplayList::EdgeXAt(TDisplayEdge e, Fixed y) const {
    // Differences saturate: points at the ends of the range lie more than
    // 32767 pixels apart.
    auto sat = [](SInt64 v) { return Fixed(std::clamp<SInt64>(v, INT32_MIN, INT32_MAX)); };
    const FixedPoint* q = &fPoints[e & kEdgeIndexMask];
    if (e & kEdgeCurve) {
        const SInt32 t = QuadSolveCrossing(sat(SInt64(q[0].y) - y), sat(SInt64(q[1].y) - y),
                                           sat(SInt64(q[2].y) - y));
        return QuadEvalCoord(t, q[0].x, q[1].x, q[2].x);
    }
    // Linear interpolation between the ends: from (0, 0) to (4, 8), y = 2 gives 0 + 4 * 2 / 8 = 1.
    // The line must not be level, or the divisor would be 0; MarkInside calls this only for a y
    // strictly between the ends.
    const FixedPoint& top = TopPoint(e);
    const FixedPoint& bottom = BottomPoint(e);
    return sat(SInt64(top.x) +
               Divide64By32(Multiply32To64(sat(SInt64(bottom.x) - top.x), sat(SInt64(y) - top.y)),
                            sat(SInt64(bottom.y) - top.y)));
}

// Follows a ray from p to the left and adds +1 or -1 for each edge it crosses, by the edge's
// direction. Edges that merely touch the ray with an end are held in vertices until a partner at
// the same x decides whether the outline crosses there.
bool CDisplayList::MarkInside(const FixedPoint& p) const {
    struct Vertex {
        Fixed x;
        bool top;
        SInt16 direction;
    };
    std::vector<Vertex> vertices;
    SInt32 crossings = 0;
    for (const TDisplayEdge e : fEdges) {
        const FixedPoint& top = TopPoint(e);
        const FixedPoint& bottom = BottomPoint(e);
        if (p.y < top.y || p.y > bottom.y)
            continue;
        const SInt16 s = (e & kEdgeUpward) ? -1 : 1;
        if (p.y > top.y && p.y < bottom.y) {
            // A monotonic edge stays between the x values of its ends, so x at p.y is worked out
            // only when p.x falls within that range.
            if (top.x < p.x && bottom.x < p.x)
                crossings += s;
            else if (!(top.x > p.x && bottom.x > p.x) && EdgeXAt(e, p.y) <= p.x)
                crossings += s;
            continue;
        }
        // A level edge runs along the ray and does not cross it.
        if (top.y == bottom.y)
            continue;
        const bool atTop = p.y == top.y;
        const Fixed x = atTop ? top.x : bottom.x;
        if (x > p.x)
            continue;
        bool paired = false;
        // For p = (3, 4) and downward edges (0, 0)-(0, 4) and (0, 4)-(0, 8), the first is stored
        // as a bottom end and the second pairs with it, which makes one crossing instead of two.
        for (size_t k = 0; k < vertices.size(); ++k) {
            const Vertex& v = vertices[k];
            if (v.x != x)
                continue;
            if (v.top == atTop) {
                // The ray touches a vertex where the outline turns back.
                vertices.erase(vertices.begin() + static_cast<std::ptrdiff_t>(k));
                paired = true;
                break;
            }
            if (v.direction == s) {
                // The outline passes through the vertex.
                crossings += s;
                vertices.erase(vertices.begin() + static_cast<std::ptrdiff_t>(k));
                paired = true;
                break;
            }
        }
        if (!paired)
            vertices.push_back({x, atTop, s});
    }
    // Two nested outlines running the same way sum to 2 at the centre: inside by winding, outside
    // by parity. Parity can use the signed sum, since +1 and -1 both flip the lowest bit.
    if (fFillType == kPathFillWinding)
        return crossings != 0;
    return (crossings & 1) != 0;
}

Fixed CDisplayList::TangentAngle(const FixedPoint& p, TDistanceCache& cache) const {
    const Fixed distance = DistanceTo(p, cache);
    // Away from the outline the angle comes from the offset to the nearest point. Inside, the
    // offset is reversed, so the angle does not flip when p crosses the outline.
    if (cache.dx != 0 || cache.dy != 0)
        return distance > 0 ? FixedAtan2(cache.dx, cache.dy) : FixedAtan2(-cache.dx, -cache.dy);
    if (fEdges.empty())
        return 0;
    // On the outline the offset is zero and gives no direction, so the angle comes from the
    // nearest edge itself.
    const TDisplayEdge e = fEdges[cache.edge];
    const FixedPoint* q = &fPoints[e & kEdgeIndexMask];
    Fixed angle;
    if (e & kEdgeCurve) {
        PathSegment s;
        s.start = q[0];
        s.control = q[1];
        s.end = q[2];
        FractPoint normal;
        QuadNormalsAt(s, 1, &cache.t, &normal);
        angle = FixedAtan2(-normal.y, normal.x);
    } else {
        angle = FixedAtan2(-(q[1].y - q[0].y), q[1].x - q[0].x);
    }
    // Points are stored in path order, so the same line walked the other way gives the opposite
    // angle. Turning downward edges by half a turn makes both agree. The result is brought back to
    // at most pi: pi/2 becomes 3pi/2 and then -pi/2.
    if (!(e & kEdgeUpward)) {
        angle += kFixedPi;
        if (angle > kFixedPi)
            angle -= kFixed2Pi;
    }
    return angle;
}

ZKT_END_NAMESPACE
