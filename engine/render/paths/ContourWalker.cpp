/*
 * Walks a contour of on-curve and off-curve points in either direction and hands it out as line
 * and quadratic segments. Begin sets the start, then Next is called until AtEnd; fIndex is the
 * next point to read and fCurrent the end of the last segment, so segments join up. Between two
 * off-curve neighbours the on-curve point is implied and computed as their midpoint, after the
 * matrix is applied. The contour is read in place, so it must outlive the walker.
 */
#include "ContourWalker.h"

#include <cstring>

ZKT_BEGIN_NAMESPACE

ContourWalker::ContourWalker(const FixedContour* contour, const MatrixRecord* matrix, bool closed,
                             UInt8 flag)
    : fContour(contour), fClosed(closed), fFlag(flag) {
    if (matrix)
        fMatrix = *matrix;
    else
        MatrixSetIdentity(&fMatrix);
    fMatrixType = MatrixGetType(&fMatrix);
    fCount = contour && contour->pointCount > 0 ? contour->pointCount : 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(contour);
    fBits = bytes ? bytes + 4 : nullptr;
    // After the 4-byte count come the curve flags, one bit per point in whole 32-bit words, then 8
    // bytes per point. For 33 points the flags take 2 words.
    fPoints = bytes ? fBits + 4 * ((fCount + 31) / 32) : nullptr;
    fUsable = fCount;
    // A closing point that repeats the first is walked as the closing line.
    if (closed && fCount >= 2 && !OffCurve(0) && !OffCurve(fCount - 1)) {
        SInt32 first[2], last[2];
        std::memcpy(first, fPoints, 8);
        std::memcpy(last, fPoints + 8 * (fCount - 1), 8);
        if (first[0] == last[0] && first[1] == last[1])
            fUsable = fCount - 1;
    }
    fStart = fCurrent = FixedPoint{};
}

bool ContourWalker::OffCurve(SInt32 i) const {
    UInt32 word;
    std::memcpy(&word, fBits + 4 * (i / 32), 4);
    // The highest bit comes first: point 33 is tested in word 1 with mask 0x40000000.
    return (word & (0x80000000u >> (i % 32))) != 0;
}

FixedPoint ContourWalker::Point(SInt32 i) const {
    SInt32 xy[2];
    std::memcpy(xy, fPoints + 8 * i, 8);
    FixedPoint p{xy[0], xy[1]};
    if (fMatrixType != kIdentityMatrixType)
        MatrixMapPoints(&fMatrix, &p, 1);
    return p;
}

FixedPoint ContourWalker::Midpoint(const FixedPoint& a, const FixedPoint& b) {
    // The sum is taken in 64 bits so it cannot overflow, and halves round up: 3 and 4 give 4, -3
    // and -4 give -3.
    return FixedPoint{static_cast<SInt32>((SInt64(a.x) + b.x + 1) >> 1),
                      static_cast<SInt32>((SInt64(a.y) + b.y + 1) >> 1)};
}

FixedPoint ContourWalker::Begin(bool backwards, FixedPoint* start) {
    fBackwards = backwards;
    const SInt32 n = fUsable;
    if (n == 0) {
        // Puts the index past the end for its direction, so AtEnd holds at once.
        fIndex = backwards ? -1 : 1;
        fStart = fCurrent = FixedPoint{};
    } else if (!backwards) {
        fIndex = 0;
        // An off-curve point 0 cannot be the start, so the walk starts at the last point or at the
        // implied midpoint. The index stays at 0 because that point is still due as a control
        // point.
        if (OffCurve(0)) {
            fStart = OffCurve(n - 1) ? Midpoint(Point(n - 1), Point(0)) : Point(n - 1);
        } else {
            fStart = Point(0);
            fIndex = 1;
        }
    } else {
        fIndex = n - 1;
        // Here the walk starts where the contour closes, and the last point is still to be read.
        // Otherwise the last point is itself the start and is skipped.
        if (OffCurve(n - 1) || (fClosed && !OffCurve(0))) {
            fStart = OffCurve(0) && OffCurve(n - 1) ? Midpoint(Point(0), Point(n - 1)) : Point(0);
        } else {
            fStart = Point(n - 1);
            fIndex = n - 2;
        }
    }
    fCurrent = fStart;
    if (start)
        *start = fStart;
    return fStart;
}

int ContourWalker::Next(PathSegment* out) {
    if (AtEnd()) { // nothing left: a zero-length line where the walk stands
        out->start = out->control = out->end = fCurrent;
        return kLineSegment;
    }
    const SInt32 n = fUsable;
    const SInt32 i = fIndex;
    int kind = kLineSegment;
    FixedPoint end;
    if (!fBackwards) {
        // Index n stands for the closing line, which ends at point 0.
        const SInt32 at = i >= n ? 0 : i;
        const FixedPoint p = Point(at);
        if (!OffCurve(at)) {
            end = p;
            out->control = p;
        } else {
            if (i < n - 1) {
                const FixedPoint q = Point(i + 1);
                // An off-curve neighbour stays unread, as it is the next segment's control point;
                // an on-curve one is used up as the end, hence the extra step.
                if (OffCurve(i + 1)) {
                    end = Midpoint(p, q);
                } else {
                    end = q;
                    ++fIndex;
                }
            } else {
                // The last point is off-curve, so its curve closes the contour at the start.
                end = fStart;
            }
            out->control = p;
            kind = kQuadSegment;
        }
        ++fIndex;
    } else {
        const FixedPoint p = Point(i);
        if (!OffCurve(i)) {
            end = p;
            out->control = p;
        } else {
            // Going backwards, the neighbour before point 0 is the last point.
            const SInt32 j = i == 0 ? n - 1 : i - 1;
            const FixedPoint q = Point(j);
            if (OffCurve(j)) {
                end = Midpoint(p, q);
            } else {
                end = q;
                --fIndex;
            }
            out->control = p;
            kind = kQuadSegment;
        }
        --fIndex;
    }
    out->start = fCurrent;
    out->end = end;
    fCurrent = end;
    return kind;
}

bool ContourWalker::AtEnd() const {
    if (fBackwards)
        return fIndex < 0;
    const SInt32 n = fUsable;
    // A closed triangle of on-curve points starts at point 0 and reads indices 1, 2 and then 3,
    // the closing line. If either end is off-curve, the walk is already back at its start by then.
    if (fIndex != n)
        return fIndex > n;
    // One more: the closing line back to point 0.
    return !(fClosed && n > 0 && !OffCurve(0) && !OffCurve(n - 1));
}

// Copies stored points, counted from 1, and maps them in one call. A repeated closing point that
// the walk leaves out is still counted here. The range must lie within the contour.
void ContourWalker::GetPoints(SInt32 first, SInt32 count, FixedPoint* out) const {
    for (SInt32 k = 0; k < count; ++k) {
        SInt32 xy[2];
        std::memcpy(xy, fPoints + 8 * (first - 1 + k), 8);
        out[k] = FixedPoint{xy[0], xy[1]};
    }
    if (fMatrixType != kIdentityMatrixType)
        MatrixMapPoints(&fMatrix, out, count);
}

ZKT_END_NAMESPACE
