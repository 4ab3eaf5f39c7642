/*
 * Turns stored paths into stroke outlines, outsets and dashes. StrokePath, OutsetPath and DashPath
 * share ForEachContour, whose callback walks one contour's segments and adds points to an Outline;
 * TakePath then packs the result into one block for the caller. A pen stroke walks each contour
 * forwards and then backwards, one side each way. For an open contour the way back continues the
 * way out, with caps between them, while a closed one gets a separate contour for each side. A
 * null path gives a path without contours, not a null result.
 */
#include "Stroker.h"

#include "CFixedPathBuilder.h"
#include "PathGeometry.h"
#include "PathUtilities.h"
#include "PathWalker.h"
#include "foundation/FixedMath.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

ZKT_BEGIN_NAMESPACE

namespace {

FixedPoint Pt(Fixed x, Fixed y) {
    FixedPoint p;
    p.x = x;
    p.y = y;
    return p;
}

// Sums and differences saturate: an offset past the ends of the range
// stays at its end instead of wrapping to the far side.
Fixed Saturate(SInt64 v) {
    return Fixed(std::clamp<SInt64>(v, INT32_MIN, INT32_MAX));
}

FixedPoint operator+(const FixedPoint& a, const FixedPoint& b) {
    return Pt(Saturate(SInt64(a.x) + b.x), Saturate(SInt64(a.y) + b.y));
}

FixedPoint operator-(const FixedPoint& a, const FixedPoint& b) {
    return Pt(Saturate(SInt64(a.x) - b.x), Saturate(SInt64(a.y) - b.y));
}

bool operator!=(const FractPoint& a, const FractPoint& b) {
    return a.x != b.x || a.y != b.y;
}

// sqrt(dx^2 + dy^2) + 0.5 in extended precision; RoundedLength truncates
// it, a length past the 32-bit range staying at its end.
long double ExactLength(SInt64 dx, SInt64 dy) {
    const long double x = dx, y = dy;
    return std::sqrt(x * x + y * y) + 0.5L;
}
SInt32 RoundedLength(SInt64 dx, SInt64 dy) {
    // A leg of (3, 4) gives 5.5 and so 5; (1, 1) gives about 1.91 and so 1.
    return static_cast<SInt32>(std::min<long double>(ExactLength(dx, dy), INT32_MAX));
}

// The leg a -> b, exact; one too long to measure in 32 bits is halved
// until it can be, keeping its direction.
struct Leg {
    // The difference of two 32-bit coordinates needs 33 bits.
    SInt64 dx, dy;
    Leg(const FixedPoint& a, const FixedPoint& b) : dx(SInt64(b.x) - a.x), dy(SInt64(b.y) - a.y) {}
    bool Measurable() const { return ExactLength(dx, dy) <= INT32_MAX; }
    // The longest possible leg, 2^32 - 1 on both axes, measures about 6.07e9 and comes into range
    // after two halvings.
    void Halve() {
        dx /= 2;
        dy /= 2;
    }
};

// The unit normal of the leg a -> b (see UnitNormal).
FractPoint SegmentNormal(const FixedPoint& a, const FixedPoint& b) {
    Leg d(a, b);
    while (!d.Measurable())
        d.Halve();
    return UnitNormal(SInt32(d.dx), SInt32(d.dy), RoundedLength(d.dx, d.dy));
}

// The normal is a 2.30 fraction, so the result is in the units of w.
FixedPoint Offset(const FractPoint& n, Fixed w) {
    return Pt(FractMultiply(n.x, w), FractMultiply(n.y, w));
}

// Whether the turn from normal a to normal b goes towards the offset side.
bool TurnsOutward(const FractPoint& a, const FractPoint& b) {
    // From (0, 1) to (1, 0) the value is 1, outward; the other way round it is -1. Equal normals
    // give 0 and would count as outward, so callers first check that the two differ.
    return FractMultiply(a.y, b.x) - FractMultiply(a.x, b.y) >= 0;
}

UInt32 Magnitude(SInt32 x, SInt32 y) {
    return SquareRoot64(SInt64(x) * x + SInt64(y) * y);
}

// Half sum of two unit normals and tan of half the angle between them.
Fixed HalfAngleTan(const FractPoint& a, const FractPoint& b, FractPoint& m) {
    // The distance from m to b is the sine of half the angle and the length of m its cosine.
    // Normals (0, 1) and (1, 0) give m = (0.5, 0.5), both lengths 0.707 and a tangent of 1, that
    // of 45 degrees.
    m.x = static_cast<SInt32>((SInt64(a.x) + b.x + 1) >> 1);
    m.y = static_cast<SInt32>((SInt64(a.y) + b.y + 1) >> 1);
    const UInt32 mb = Magnitude(m.x - b.x, m.y - b.y);
    const UInt32 mm = Magnitude(m.x, m.y);
    // Halving both lengths keeps their ratio and lets each fit a signed argument.
    return FixedDiv(static_cast<SInt32>(mb >> 1), static_cast<SInt32>(mm >> 1));
}

bool IsQuad(int kind) {
    return kind == kQuadSegment;
}

// A line has its end in control, not in end, so code that handles both kinds asks here.
const FixedPoint& SegmentEnd(const PathSegment& s, int kind) {
    return IsQuad(kind) ? s.end : s.control;
}

// Tells whether a segment has a usable direction to offset. Lines of no length, quadratics with
// all three points equal and curves that fold back sharply are refused, and the callers skip them.
bool IsStrokableSegment(const PathSegment& s, int kind) {
    if (!IsQuad(kind))
        return !(s.start == s.control);
    if (s.start == s.control && s.control == s.end)
        return false;
    // Both legs at one scale, so that their ratio holds.
    Leg la(s.control, s.start), lb(s.end, s.control);
    while (!la.Measurable() || !lb.Measurable()) {
        la.Halve();
        lb.Halve();
    }
    const FixedPoint a = Pt(Fixed(la.dx), Fixed(la.dy));
    const FixedPoint b = Pt(Fixed(lb.dx), Fixed(lb.dy));
    const SInt32 l1 = RoundedLength(a.x, a.y) >> 1;
    const SInt32 l2 = RoundedLength(b.x, b.y) >> 1;
    // A leg of no length leaves a straight segment.
    if (l1 == 0 || l2 == 0)
        return true;
    // Only a leg shorter than 3/64 of the other needs the direction test below. Half lengths of 10
    // and 100 give a ratio of 0.1 and pass here.
    if (FractDiv(std::min(l1, l2), std::max(l1, l2)) >= 0x3000000)
        return true;
    const SInt32 u1x = FractDiv(a.x >> 1, l1), u1y = FractDiv(a.y >> 1, l1);
    const SInt32 u2x = FractDiv(b.x >> 1, l2), u2y = FractDiv(b.y >> 1, l2);
    // A hairpin: the short leg turns back along the long one. The sum wraps
    // as 32-bit arithmetic does (quotients of short legs may reach 2).
    const SInt32 dot = SInt32(UInt32(FractMultiply(u1y, u2y)) + UInt32(FractMultiply(u1x, u2x)));
    // The dot product is the cosine of the turn at the control point. Both legs are taken in
    // reverse, which cancels out: 1 is straight on, -1 straight back, and anything under -61/64 is
    // refused.
    return dot >= -0x3D000000;
}

// Builds the outline; remembers whether the current stroke has a contour
// of its own to continue.
class Outline {
public:
    CFixedPathBuilder builder;
    bool started = false;

    void MoveTo(const FixedPoint& p) {
        builder.MoveTo(p.x, p.y, false);
        started = true;
    }
    // The first point of one side of a contour: a contour of its own, but
    // for the way back along an open contour, which goes on from the way
    // out when there is one.
    void BeginSide(const FixedPoint& p, bool backwards, bool closed) {
        if (started && backwards && !closed)
            builder.LineTo(p.x, p.y);
        else
            MoveTo(p);
    }
    void LineTo(const FixedPoint& p) { builder.LineTo(p.x, p.y); }
    void ArcTo(const FixedPoint& p, const FixedPoint& centre, bool reverse) {
        builder.ArcTo(p.x, p.y, centre, reverse);
    }
    FixedPoint FirstPoint() {
        FixedPoint p;
        builder.GetPoints(1, 1, &p);
        return p;
    }
    FixedPoint LastPoint() {
        FixedPoint p;
        builder.GetPoints(-1, 1, &p);
        return p;
    }

    FixedPath* TakePath(bool produced) const;
};

FixedPath* EmptyPath() {
    // Four bytes hold the contour count, which is all that a path without contours consists of.
    auto* path = static_cast<FixedPath*>(::operator new(4));
    path->contourCount = 0;
    return path;
}

// The first GetFixedPath call only asks for the size, the second fills the block. The block comes
// from ::operator new, like that of EmptyPath, and belongs to the caller. When produced is false,
// whatever the builder holds is left out.
FixedPath* Outline::TakePath(bool produced) const {
    const SInt32 size = produced ? builder.GetFixedPath(nullptr) : 0;
    if (size <= 0)
        return EmptyPath();
    auto* path = static_cast<FixedPath*>(::operator new(size_t(size)));
    builder.GetFixedPath(path);
    return path;
}

// A miter at corner p between segments of normals a and b: replaces the
// previous offset end (or adds a line after a curve) by the miter point and
// has the next line start there. False when the limit refuses it.
bool AddMiterJoin(Outline& out, const FractPoint& a, const FractPoint& b, const FixedPoint& p,
                  Fixed w, Fixed limit, bool prevIsCurve, bool curIsCurve) {
    FractPoint m;
    const Fixed t = HalfAngleTan(a, b, m);
    if (t >= limit)
        return false;
    const FixedPoint off = Offset(b, w);
    // Starts at the offset start of the new segment and steps back along its offset line by t
    // times w. For p (10, 0), w = 2 and normals (0, 1) then (1, 0), off is (2, 0), t is 1 and the
    // miter is (12, 2), where the lines y = 2 and x = 12 cross.
    const FixedPoint miter = Pt(Saturate(SInt64(p.x) + off.x - FixedMultiply(t, off.y)),
                                Saturate(SInt64(p.y) + off.y + FixedMultiply(t, off.x)));
    // A straight segment can be lengthened by moving its end. A curve must keep its end point, so
    // a line runs on from there to the miter.
    if (prevIsCurve)
        out.LineTo(miter);
    else
        out.builder.ReplaceLast(miter.x, miter.y);
    // The caller goes on to add the offset start of the new segment, which would lead back from
    // the miter point. A curve does need that point to start from, so it is skipped for lines
    // only.
    if (!curIsCurve)
        out.builder.SkipNextLinePoint();
    return true;
}

// The point where the offset tangents at both ends of a piece meet, as a
// vector from its control point; false when the ends turn too far apart.
bool OffsetControlPoint(FixedPoint& v, const FractPoint& n0, const FractPoint& n2, Fixed w) {
    FractPoint m;
    const Fixed t = HalfAngleTan(n0, n2, m);
    (void)m;
    // Near a half turn the tangents meet very far away or not at all; the caller then picks
    // another control point.
    if (t >= 0x140000)
        return false;
    // On an outward turn the meeting point lies ahead of the first offset end. On an inward turn
    // it lies ahead of the second, so the step forward below starts from that one.
    if (n0 != n2 && TurnsOutward(n0, n2))
        v = Offset(n0, w);
    else
        v = Offset(n2, w);
    // The old x is saved because v.x changes before v.y needs it. With n0 (0, 1), n2 (1, 0) and w
    // = 2, v starts as (0, 2) and, t being 1, becomes (2, 2).
    const Fixed vx = v.x;
    v.x = Saturate(SInt64(v.x) + FixedMultiply(t, v.y));
    v.y = Saturate(SInt64(v.y) - FixedMultiply(t, vx));
    return true;
}

// FractMultiply of a value past 32 bits (a difference of two coordinates),
// kept whole.
SInt64 FractMultiplyWide(SInt64 value, SInt32 fract) {
    // 0x20000000 is one half in 2.30, so the shift rounds to nearest instead of down.
    return (value * fract + 0x20000000) >> 30;
}

// a + t (b - a), t in 2.30, with the difference taken in 64 bits: between
// a and b wherever they lie.
Fixed LerpCoordinate(Fixed a, Fixed b, SInt32 t) {
    return Saturate(a + FractMultiplyWide(SInt64(b) - a, t));
}

FixedPoint Lerp(const FixedPoint& a, const FixedPoint& b, SInt32 t) {
    return Pt(LerpCoordinate(a.x, b.x, t), LerpCoordinate(a.y, b.y, t));
}

// The offset at distance w of the quadratic s, as quadratics from the
// current point.
void OffsetQuadratic(Outline& out, const PathSegment& s, Fixed w) {
    struct Piece {
        FixedPoint p0, k, p2;
        FractPoint n0, n2;
        FixedPoint q0, q2;
        int depth;
    };
    // The error allowed on each axis is an eighth of the offset distance: with w = 80 a piece may
    // miss by 10.
    const Fixed tolerance = w >> 3;
    // Pieces still to be drawn, the next one on top. A piece is split only while a slot is free,
    // so three slots are enough.
    Piece stack[3];
    int top = 0;
    {
        Piece& e = stack[0];
        e.p0 = s.start;
        e.k = s.control;
        e.p2 = s.end;
        e.n0 = SegmentNormal(s.start, s.control);
        e.n2 = SegmentNormal(s.control, s.end);
        // This point is not added to the outline here: the caller must already have brought the
        // outline to it.
        e.q0 = s.start + Offset(e.n0, w);
        e.q2 = s.end + Offset(e.n2, w);
        e.depth = 0;
        top = 1;
    }
    while (top > 0) {
        Piece& e = stack[top - 1];
        // The legs' lengths, at one scale until their sum fits 32 bits.
        Leg l1(e.p0, e.k), l2(e.k, e.p2);
        while (SInt64(RoundedLength(l1.dx, l1.dy)) + RoundedLength(l2.dx, l2.dy) > INT32_MAX) {
            l1.Halve();
            l2.Halve();
        }
        const SInt32 len1 = RoundedLength(l1.dx, l1.dy), len2 = RoundedLength(l2.dx, l2.dy);
        // Splits in proportion to the legs: lengths 3 and 1 give t = 0.75, nearer the shorter leg.
        // If a leg rounds to nothing the split is at one half, which also avoids dividing by zero.
        const SInt32 t = len1 >= 1 && len2 >= 1 ? FractDiv(len1, len1 + len2) : kFract1 / 2;
        const FixedPoint a = Lerp(e.p0, e.k, t), b = Lerp(e.k, e.p2, t), mid = Lerp(a, b, t);
        PathSegment piece;
        piece.start = e.p0;
        piece.control = e.k;
        piece.end = e.p2;
        FractPoint nt;
        QuadNormalsAt(piece, 1, &t, &nt);
        // The point that the exact offset passes through at t. The candidate curve is judged by
        // how close it comes to it.
        const FixedPoint mo = mid + Offset(nt, w);
        FixedPoint v;
        // When the end tangents give no usable meeting point, the offset point itself serves as
        // the control.
        const FixedPoint control = OffsetControlPoint(v, e.n0, e.n2, w) ? e.k + v : mo;
        PathSegment candidate;
        candidate.start = e.q0;
        candidate.control = control;
        candidate.end = e.q2;
        FixedPoint at;
        QuadEval(candidate, t, &at);
        // Besides a close enough fit, a full stack or a fourth split ends the division, so the
        // loop is sure to finish and the last pieces may miss by more than the tolerance.
        if ((std::abs(SInt64(at.x) - mo.x) <= tolerance &&
             std::abs(SInt64(at.y) - mo.y) <= tolerance) ||
            top == 3 || e.depth >= 4) {
            out.builder.Curve2To(control.x, control.y);
            out.LineTo(e.q2);
            --top;
            continue;
        }
        ++e.depth;
        // The first half is built before e is overwritten with the second, then goes on top of it,
        // so the pieces come out in order along the curve. Both halves carry the raised depth.
        const Piece first = {e.p0, a, mid, e.n0, nt, e.q0, mo, e.depth};
        e.p0 = mid;
        e.k = b;
        e.n0 = nt;
        e.q0 = mo;
        stack[top++] = first;
    }
}

struct Contour {
    // Owns the walker that PathWalker::Contour allocates and deletes it when the contour is done.
    std::unique_ptr<ContourWalker> walker;
    SInt32 pointCount;

    // Starts walking the contour; answers where the walk starts.
    FixedPoint Begin(bool backwards) {
        FixedPoint start;
        walker->Begin(backwards, &start);
        return start;
    }
};

// Calls visit(contour) for each contour of path in turn, each the start of
// a stroke of its own in out.
template <class Visit>
void ForEachContour(Outline& out, const FixedPath* path, bool closed, Visit visit) {
    // Lives through the whole loop, since each contour walker is handed the address of the matrix
    // inside it. The null matrix means identity, so points come out as stored.
    PathWalker walker(path, nullptr, closed);
    const SInt32 count = walker.Count();
    for (SInt32 i = 1; i <= count; ++i) {
        Contour contour;
        contour.walker.reset(walker.Contour(i));
        contour.pointCount = contour.walker->GetPointCount();
        // Without this, the way back along an open contour could be joined to the outline of the
        // contour before it.
        out.started = false;
        visit(contour);
    }
}

// The offset at distance w of one contour walked one way; false when no
// segment of it could be stroked.
bool OffsetContourSide(Outline& out, Contour& contour, Fixed w, const UPenStyle::Type& style,
                       bool backwards, bool closed) {
    const FixedPoint start = contour.Begin(backwards);
    ContourWalker& walker = *contour.walker;
    if (!closed) {
        FixedPoint other;
        walker.GetPoints(backwards ? 1 : contour.pointCount, 1, &other);
        // An open contour whose ends lie less than 15 units apart on both axes is treated as
        // closed for this side: it gets a join at the start instead of a cap, and a contour of its
        // own.
        if (std::abs(SInt64(other.x) - start.x) < 15 && std::abs(SInt64(other.y) - start.y) < 15)
            closed = true;
    }
    bool any = false;
    FractPoint n0{}, last{};
    bool firstIsCurve = false, lastIsCurve = false;
    FixedPoint end = start;
    while (!walker.AtEnd()) {
        PathSegment s;
        const int kind = walker.Next(&s);
        // Taken before the test below, so that a cap sits at the real end of the contour even if
        // its last segments are skipped.
        end = SegmentEnd(s, kind);
        if (!IsStrokableSegment(s, kind))
            continue;
        const bool quad = IsQuad(kind);
        // A curve whose control sits on its start runs along its chord.
        const FractPoint n = quad && !(s.control == s.start)
                                 ? SegmentNormal(s.start, s.control)
                                 : SegmentNormal(s.start, SegmentEnd(s, kind));
        const FixedPoint off = Offset(n, w);
        bool curve = false;
        PathSegment copy = s;
        if (quad)
            curve = QuadIsCurved(copy);
        if (!any) {
            // The first usable segment fixes the starting point; its normal and kind are kept for
            // the join that closes the contour.
            out.BeginSide(s.start + off, backwards, closed);
            n0 = n;
            firstIsCurve = curve;
            any = true;
        } else {
            // Only the outer side of a corner needs a join. Inner corners, bevels and refused
            // miters all make do with the line to the next offset start that follows.
            if (n != last && TurnsOutward(last, n)) {
                if (style.join == kMiterJoin)
                    AddMiterJoin(out, last, n, s.start, w, style.limit, lastIsCurve, curve);
                else if (style.join == kRoundJoin)
                    out.ArcTo(s.start + off, s.start, true);
            }
            out.LineTo(s.start + off);
        }
        if (curve) {
            OffsetQuadratic(out, s, w);
            // A curve turns on its way, so the next join or cap must use the normal at its end and
            // not n.
            last = SegmentNormal(s.control, s.end);
        } else {
            out.LineTo(SegmentEnd(s, kind) + off);
            last = n;
        }
        lastIsCurve = curve;
    }
    if (!any)
        return false;
    if (closed) {
        if (style.join != kBevelJoin) {
            bool joined = false;
            if (last != n0 && TurnsOutward(last, n0)) {
                if (style.join == kRoundJoin) {
                    out.ArcTo(start + Offset(n0, w), start, true);
                } else if (AddMiterJoin(out, last, n0, start, w, style.limit, lastIsCurve,
                                        firstIsCurve) &&
                           !lastIsCurve && !firstIsCurve) {
                    // Between two straight segments the miter has already replaced the last point.
                    // Writing it over the first point as well makes both ends meet in the corner,
                    // and no closing line is needed.
                    const FixedPoint miter = out.LastPoint();
                    out.builder.ReplaceFirst(miter.x, miter.y);
                    joined = true;
                }
            }
            if (!joined)
                out.LineTo(out.FirstPoint());
        }
    } else if (style.cap != kButtCap) {
        const FixedPoint off = Offset(last, w);
        // A quarter turn of off, pointing onwards along the last segment. With end (10, 0) and off
        // (0, 2), d is (2, 0) and the square cap passes (12, 2) and (12, -2), which is where the
        // other side begins.
        const FixedPoint d = Pt(off.y, -off.x);
        if (style.strokeType == kStrokeCentred) {
            if (style.cap == kRoundCap) {
                out.ArcTo(end - off, end, true);
            } else if (style.cap == kSquareCap) {
                out.LineTo(end + off + d);
                out.LineTo(end - off + d);
            }
        } else if (style.cap == kRoundCap) {
            // In a one-sided stroke w is the whole width and the other side is the path itself, so
            // the cap runs from end + off to end, around the point midway between them.
            out.ArcTo(end, end + Pt(off.x >> 1, off.y >> 1), true);
        } else if (style.cap == kSquareCap) {
            // The cap reaches out by half the width, as it does for a centred stroke. With off (0,
            // 2) at end (10, 0) it passes (11, 2) and (11, 0).
            const FixedPoint half = Pt(d.x >> 1, d.y >> 1);
            out.LineTo(end + off + half);
            out.LineTo(end + half);
        }
    }
    return true;
}

// The contour itself, for the path's side of a one-sided stroke.
bool TraceContourSide(Outline& out, Contour& contour, Fixed width, const UPenStyle::Type& style,
                      bool backwards, bool closed) {
    // The points are copied unchanged, without joins; width matters only for the cap.
    const FixedPoint start = contour.Begin(backwards);
    ContourWalker& walker = *contour.walker;
    out.BeginSide(start, backwards, closed);
    // Kept past the loop, as the cap needs the last segment; any tells whether there was one.
    PathSegment s{};
    int kind = kLineSegment;
    bool any = false;
    while (!walker.AtEnd()) {
        kind = walker.Next(&s);
        any = true;
        if (IsQuad(kind))
            out.builder.Curve2To(s.control.x, s.control.y, s.end.x, s.end.y);
        else
            out.LineTo(s.control);
    }
    if (!closed && any && style.cap != kButtCap) {
        const FixedPoint& end = SegmentEnd(s, kind);
        const FractPoint n =
            IsQuad(kind) ? SegmentNormal(s.control, s.end) : SegmentNormal(s.start, s.control);
        // The offset side is walked the opposite way, so seen from here it lies at -off. The cap
        // leads from end to end - off: with end (10, 0) and off (0, 2), a square one passes (11,
        // 0) and (11, -2).
        const FixedPoint off = Offset(n, width);
        const FixedPoint half = Pt(off.y >> 1, -off.x >> 1);
        if (style.cap == kRoundCap)
            out.ArcTo(end - off, end - Pt(off.x / 2, off.y / 2), true);
        else if (style.cap == kSquareCap) {
            out.LineTo(end + half);
            out.LineTo(end + half - off);
        }
    }
    return true;
}

// A one-point contour: a circle, a square or a sliver of half size h.
void AddDot(Outline& out, const FixedPoint& p, Fixed h, UInt8 cap) {
    // Each shape starts at the top middle and comes back to the top edge. A cap value not listed
    // below leaves just this point.
    out.MoveTo(Pt(p.x, Saturate(SInt64(p.y) - h)));
    switch (cap) {
    case kButtCap:
        out.LineTo(Pt(p.x, Saturate(SInt64(p.y) + h)));
        out.LineTo(Pt(p.x, Saturate(SInt64(p.y) - h)));
        break;
    case kRoundCap:
        // Two half circles around p, down to the bottom and up again.
        out.ArcTo(Pt(p.x, Saturate(SInt64(p.y) + h)), p, false);
        out.ArcTo(Pt(p.x, Saturate(SInt64(p.y) - h)), p, false);
        break;
    case kSquareCap:
        // For p (0, 0) and h = 5 the corners are (5, -5), (5, 5), (-5, 5) and (-5, -5), entered
        // from (0, -5).
        out.LineTo(Pt(Saturate(SInt64(p.x) + h), Saturate(SInt64(p.y) - h)));
        out.LineTo(Pt(Saturate(SInt64(p.x) + h), Saturate(SInt64(p.y) + h)));
        out.LineTo(Pt(Saturate(SInt64(p.x) - h), Saturate(SInt64(p.y) + h)));
        out.LineTo(Pt(Saturate(SInt64(p.x) - h), Saturate(SInt64(p.y) - h)));
        break;
    default:
        break;
    }
}

FixedPoint ContourPoint(Contour& contour) {
    FixedPoint p;
    contour.walker->GetPoints(1, 1, &p);
    return p;
}

// The offset side of a forward walk is the outside of a counter-clockwise path. For a clockwise
// one the two types trade places; a winding of 0 leaves them alone. Centred and other types pass
// through unchanged.
UInt8 SidedType(UInt8 type, const FixedPath* windingPath) {
    if ((type == kStrokeOutside || type == kStrokeInside) && PathWinding(windingPath) > 0)
        return type == kStrokeOutside ? kStrokeInside : kStrokeOutside;
    return type;
}

FixedPath* StrokeWithPen(const FixedPath* path, const FixedPath* undashedPath, Fixed width,
                         const UPenStyle::Type& penStyle, bool closed) {
    UPenStyle::Type style = penStyle;
    // Dashes are open pieces whose own winding says nothing about the shape they were cut from, so
    // the undashed path decides when it is given.
    style.strokeType = SidedType(style.strokeType, undashedPath ? undashedPath : path);
    const Fixed h = width / 2;
    Outline out;
    bool produced = false;
    ForEachContour(out, path, closed, [&](Contour& contour) {
        if (contour.pointCount > 1) {
            switch (style.strokeType) {
            case kStrokeOutside:
                // The order matters: the forward side comes first and the backward side continues
                // it. With |= both calls run in any case, while || would drop the second side once
                // the first had succeeded.
                produced |= OffsetContourSide(out, contour, width, style, false, closed);
                produced |= TraceContourSide(out, contour, width, style, true, closed);
                break;
            case kStrokeInside:
                produced |= TraceContourSide(out, contour, width, style, false, closed);
                produced |= OffsetContourSide(out, contour, width, style, true, closed);
                break;
            default:
                // Walking backwards reverses the normals, so the same distance h lands on the
                // other side of the path.
                produced |= OffsetContourSide(out, contour, h, style, false, closed);
                produced |= OffsetContourSide(out, contour, h, style, true, closed);
                break;
            }
        } else if (contour.pointCount == 1) {
            // One point has no direction to offset, so the cap style alone decides the shape.
            AddDot(out, ContourPoint(contour), width >> 1, style.cap);
            produced = true;
        }
    });
    return out.TakePath(produced);
}

// Sweeping the nib.

FixedPoint RotatePoint(const FixedPoint& p, const FractPoint& u) {
    return Pt(Saturate(SInt64(FractMultiply(p.x, u.x)) - FractMultiply(p.y, u.y)),
              Saturate(SInt64(FractMultiply(p.y, u.x)) + FractMultiply(p.x, u.y)));
}

void OrientSweepPiece(PathSegment& piece, const FixedPoint& v) {
    const FixedPoint& s = piece.start;
    const FixedPoint& k = piece.control;
    const FixedPoint& e = piece.end;
    // Differences of 33 bits: their products take 128.
    using Wide = __int128;
    Wide sign;
    if (k.y <= s.y && k.y <= e.y) {
        sign = Wide(SInt64(k.x) - s.x) * (SInt64(e.y) - k.y) -
               Wide(SInt64(k.y) - s.y) * (SInt64(e.x) - k.x);
        if (v.y < 0 || (v.y == 0 && v.x <= 0))
            sign = -sign;
    } else {
        // Twice the signed area swept when the chord from start to end moves along v. For start
        // (0, 0), end (10, 0) and v (0, 3) it is 30 and the piece stays; with v (0, -3) it is -30
        // and the ends are swapped.
        sign = Wide(SInt64(e.x) - s.x) * v.y - Wide(SInt64(e.y) - s.y) * v.x;
    }
    if (sign < 0)
        std::swap(piece.start, piece.end);
}

// Adds a separate contour for every segment, the area it covers when moved along v, instead of one
// outline around the whole. v is the nib as a vector and u the same direction at length 1.
void SweepNibAlongContour(Outline& out, Contour& contour, const FixedPoint& v,
                          const FractPoint& u) {
    ContourWalker& walker = *contour.walker;
    walker.Begin(false, nullptr);
    while (!walker.AtEnd()) {
        PathSegment s;
        const int kind = walker.Next(&s);
        if (!IsStrokableSegment(s, kind))
            continue;
        if (!IsQuad(kind)) {
            const FixedPoint& p0 = s.start;
            const FixedPoint& p1 = s.control;
            // Only the sign counts: the 64-bit differences keep it.
            const SInt64 side = FractMultiplyWide(SInt64(p1.x) - p0.x, u.y) -
                                FractMultiplyWide(SInt64(p1.y) - p0.y, u.x);
            // A line parallel to the nib sweeps no area.
            if (side == 0)
                continue;
            // Choosing the ends by sign gives all these parallelograms the same orientation,
            // whichever way the line runs, so that overlapping ones do not cancel under a winding
            // fill.
            const FixedPoint& a = side < 0 ? p0 : p1;
            const FixedPoint& b = side < 0 ? p1 : p0;
            out.MoveTo(a);
            out.LineTo(a + v);
            out.LineTo(b + v);
            out.LineTo(b);
            continue;
        }
        const FixedPoint r0 = RotatePoint(s.start, u), r1 = RotatePoint(s.control, u),
                         r2 = RotatePoint(s.end, u);
        PathSegment pieces[2];
        int count = 1;
        SInt32 t;
        if (QuadExtremum(&t, r0.x, r1.x, r2.x)) {
            QuadSplit(s, 1, &t, pieces);
            count = 2;
        } else {
            pieces[0] = s;
            if (r2.x >= r0.x)
                std::swap(pieces[0].start, pieces[0].end);
        }
        for (int k = 0; k < count; ++k) {
            PathSegment& piece = pieces[k];
            OrientSweepPiece(piece, v);
            // Goes along the nib at one end, back along the shifted curve, along the nib again and
            // forward on the curve itself.
            out.MoveTo(piece.end);
            out.LineTo(piece.end + v);
            const FixedPoint control = piece.control + v, start = piece.start + v;
            out.builder.Curve2To(control.x, control.y, start.x, start.y);
            out.LineTo(piece.start);
            out.builder.Curve2To(piece.control.x, piece.control.y, piece.end.x, piece.end.y);
        }
    }
}

FixedPath* StrokeWithNib(const FixedPath* path, Fixed width, const UPenStyle::Type& penStyle,
                         bool closed) {
    // With a nib, limit is the second polar coordinate, the angle, and not a bound on miters;
    // width is the nib's length.
    FixedPoint polar = Pt(width, penStyle.limit);
    const FixedPoint v = PointFromPolar(polar);
    const SInt32 length = RoundedLength(v.x, v.y);
    FractPoint u;
    u.x = FractDiv(v.x, length);
    u.y = FractDiv(v.y, length);
    Outline out;
    ForEachContour(out, path, closed, [&](Contour& contour) {
        if (contour.pointCount > 1)
            SweepNibAlongContour(out, contour, v, u);
    });
    // A contour is opened only for a segment that sweeps something, so the count tells whether
    // there is a result.
    return out.TakePath(out.builder.GetContourCount() > 0);
}

FixedPath* CopyPath(const FixedPath* path) {
    const SInt32 size = FixedPathSize(path);
    auto* copy = static_cast<FixedPath*>(::operator new(size_t(size)));
    std::memcpy(copy, path, size_t(size));
    return copy;
}

} // namespace

FixedPath* StrokePath(const FixedPath* path, const FixedPath* undashedPath, Fixed width,
                      const UPenStyle::Type& penStyle, bool closed) {
    // Callers get a block of their own even without a path, so they can treat every result alike.
    if (!path)
        return EmptyPath();
    // The nib has no sides, so undashedPath plays no part in it.
    if (penStyle.strokeType == kStrokeNib)
        return StrokeWithNib(path, width, penStyle, closed);
    return StrokeWithPen(path, undashedPath, width, penStyle, closed);
}

// Gives the offset contour alone, without the path's side that a one-sided stroke would add.
// Contours are taken as closed, so no caps arise, and those with fewer than two points are left
// out.
FixedPath* OutsetPath(const FixedPath* path, Fixed outset, const UPenStyle::Type& penStyle) {
    if (!path)
        return EmptyPath();
    UPenStyle::Type style = penStyle;
    style.strokeType = SidedType(style.strokeType, path);
    Outline out;
    bool produced = false;
    ForEachContour(out, path, true, [&](Contour& contour) {
        if (contour.pointCount > 1)
            produced |= OffsetContourSide(out, contour, outset, style,
                                          style.strokeType == kStrokeInside, true);
    });
    return out.TakePath(produced);
}

FixedPath* DashPath(const FixedPath* path, bool closed, const DashRecord* dash) {
    if (!path)
        return EmptyPath();
    // Without a usable pattern the path stays whole, but still comes back as a new block.
    if (!IsDashRecordUsable(dash))
        return CopyPath(path);
    const SInt32 entries = dash->count;
    double total = 0;
    for (SInt32 i = 0; i < entries; ++i)
        total += DashLength(dash, i);
    // Whole rounds of the pattern change nothing (two when the count is odd,
    // since every entry flips the state).
    double phase = dash->phase;
    // For entries 10 and 5 a phase of 37 becomes 7. For a single entry of 10 a round is 20, so 25
    // becomes 5, while 15 stays and starts within a gap.
    if (phase > 0 && std::isfinite(total))
        phase = std::fmod(phase, entries & 1 ? 2 * total : total);
    SInt32 entry = 0;
    bool on = true;
    double consumed = 0;
    // Finds the entry in which the phase falls. With entries 10 and 5 a phase of 12 uses up the
    // first and leaves 2 consumed of the gap. A phase of zero or less starts at the beginning of
    // entry 0.
    while (phase > 0) {
        if (phase < DashLength(dash, entry)) {
            consumed = phase;
            break;
        }
        phase -= DashLength(dash, entry);
        entry = (entry + 1) % entries;
        on = !on;
    }
    Outline out;
    // entry, on and consumed are captured by reference, so the pattern runs on from one contour
    // into the next.
    ForEachContour(out, path, closed, [&](Contour& contour) {
        if (contour.pointCount < 2)
            return;
        // Length drawn so far in the current dash. It starts at 0 for each contour, so a dash that
        // is still on when a contour ends opens a new one in the next.
        double drawn = 0;
        ContourWalker& w = *contour.walker;
        w.Begin(false, nullptr);
        while (!w.AtEnd()) {
            PathSegment s;
            const int kind = w.Next(&s);
            const bool quad = IsQuad(kind);
            // Gives lines a valid end as well, so that the cutting below can use start and end for
            // both kinds.
            if (!quad)
                s.end = s.control;
            double length = quad ? QuadLength(s) : LineLength(s);
            auto emit = [&](const PathSegment& piece) {
                // Only the first piece of a dash opens a contour; a dash that passes a corner goes
                // on in the one it has.
                if (drawn <= 0)
                    out.MoveTo(piece.start);
                if (quad)
                    out.builder.Curve2To(piece.control.x, piece.control.y, piece.end.x,
                                         piece.end.y);
                else
                    out.LineTo(piece.end);
            };
            while (length > 0) {
                // What is left of the current entry. Entries 10 and 5 on a line of 12 give r = 10:
                // the first 10 are drawn, the other 2 fall in the gap, and the next segment begins
                // with 3 of the gap left.
                const double r = DashLength(dash, entry) - consumed;
                if (r < length) {
                    PathSegment parts[2];
                    if (quad) {
                        SInt32 t = 0;
                        QuadParamsAtDistances(s, 1, &r, &t);
                        QuadSplit(s, 1, &t, parts);
                    } else {
                        const SInt32 t =
                            static_cast<SInt32>(std::floor(r / length * 1073741824.0 + 0.5));
                        const FixedPoint cut = Lerp(s.start, s.end, t);
                        parts[0].start = s.start;
                        parts[0].control = parts[0].end = cut;
                        parts[1].start = cut;
                        parts[1].control = parts[1].end = s.end;
                    }
                    if (on) {
                        emit(parts[0]);
                        drawn += r;
                    }
                    // The rest is cut in the next round; its length follows by subtraction and is
                    // not measured again.
                    s = parts[1];
                    length -= r;
                    consumed += r;
                } else {
                    if (on) {
                        emit(s);
                        drawn += length;
                    }
                    consumed += length;
                    length = 0;
                }
                // Also catches an entry that ends exactly with the segment, where r equals length.
                // Clearing drawn makes the next dash open its own contour.
                if (DashLength(dash, entry) <= consumed) {
                    consumed = 0;
                    drawn = 0;
                    entry = (entry + 1) % entries;
                    on = !on;
                }
            }
        }
    });
    return out.TakePath(out.builder.GetContourCount() > 0);
}

ZKT_END_NAMESPACE
