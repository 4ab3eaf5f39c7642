// The line range, spans and silhouette edges of a tumbled cylinder.
#include "CylinderSupport.h"

#include "CylinderMath.h"

#include "foundation/FixedMath.h"
#include "foundation/FloatToInt.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

// Works out which map rows and columns a tumbled cylinder covers before any surface point is
// solved. The vanishing line of the axis and the projected end rims narrow the row range; inside
// it a row gets its two silhouette edges, or the full width when the eye is inside the surface.
// The results go into the shared distortion map as spans, edge columns, coverages and offsets, and
// a last pass widens the compute ranges so that neighbouring rows can share corners.
// MakeTumbleLine reads these ranges, so the bounds have to be made first.
ZKT_BEGIN_NAMESPACE

namespace {

// In 24.8 this is about 39062 pixels left of the axis, and it stands for a row with no silhouette
// on that side.
constexpr SInt32 kNoEdgeLeft = -9999999;
constexpr SInt32 kNoEdgeRight = 9999999;

} // namespace

// The offset counts upwards from the rotation centre in frame rows and is halved for a field. With
// the centre at 100, offset 40 and no rotation, 60.99 truncates to 60 and the margin gives row 58,
// or 30 - 2 = 28 for a field. Taking the maximum means a call can only narrow the range.
void CylinderSupport::LimitFirstRow(float offset, long* first) const {
    const float v = fRotationCenter.y + 0.99f - offset;
    const long margin = fRotate != 0 ? 5 : 2;
    const long line = long(TruncToSInt32(fFieldRendering ? v / 2 : v)) - margin;
    *first = std::max(*first, line);
}

void CylinderSupport::LimitLastRow(float offset, long* last) const {
    const float v = fRotationCenter.y + offset;
    const long margin = fRotate != 0 ? 5 : 2;
    const long line = long(TruncToSInt32(fFieldRendering ? v / 2 : v)) + margin;
    *last = std::min(*last, line);
}

// Projects the two rim points of each end that lie in the plane of the axis and the eye, scaling
// by D over their depth. The axial offset shortens one end's reach by as much as it lengthens the
// other's.
void CylinderSupport::LimitTumbleRows(long* first, long* last) const {
    const float R = fRadius, D = fEyeDistance, c = fCosTumble, s = fSinTumble;
    const float HY = (fCropHeight / 2) * fFieldScaleY, A = fFieldAxialOffset;
    const float tT = HY - A, tB = HY + A;
    const float K = fQuadraticC;
    if (K > 0) {
        const float top1 = D + tT * s + R * c, top2 = D + tT * s - R * c;
        const float bottom1 = D - tB * s + R * c, bottom2 = D - tB * s - R * c;
        const float yT1 = (tT * c - R * s) * D / top1;
        const float yT2 = (tT * c + R * s) * D / top2;
        const float yB1 = (tB * c + R * s) * D / bottom1;
        const float yB2 = (tB * c - R * s) * D / bottom2;
        // A rim point at or behind the eye has no usable projection, so its end then sets no limit
        // and the wider range stays.
        const bool topInFront = top1 > 0 && top2 > 0;
        const bool bottomInFront = bottom1 > 0 && bottom2 > 0;
        // A negative cosine turns the cylinder upside down: the bottom end then bounds the first
        // row. yT counts upwards and yB downwards, hence the negated minima in that branch.
        if (c >= 0) {
            if (topInFront)
                LimitFirstRow(std::max(yT1, yT2), first);
            if (bottomInFront)
                LimitLastRow(std::max(yB1, yB2), last);
        } else {
            if (bottomInFront)
                LimitFirstRow(-std::min(yB1, yB2), first);
            if (topInFront)
                LimitLastRow(-std::min(yT1, yT2), last);
        }
        return;
    }
    // With the eye on or inside the surface, one rim bounds both first and last row: the bottom
    // one for a positive sine, the top one otherwise.
    const float as = std::fabs(s);
    if (s > 0) {
        const float dPlus = D - tB * as + R * c, dMinus = D - tB * as - R * c;
        if (dPlus > 0 && dMinus > 0) {
            LimitLastRow((R * as + tB * c) * D / dPlus, last);
            LimitFirstRow((R * as - tB * c) * D / dMinus, first);
        }
    } else {
        const float dPlus = D - tT * as + R * c, dMinus = D - tT * as - R * c;
        if (dPlus > 0 && dMinus > 0) {
            LimitFirstRow((R * as + tT * c) * D / dPlus, first);
            LimitLastRow((R * as - tT * c) * D / dMinus, last);
        }
    }
}

// Stores one row's silhouette and returns whether the row is used. Offsets are 24.8 from the axis
// column: with cx 100, a left edge at 90.5 becomes -2432.
bool CylinderSupport::SetTumbleLineEdges(long r, float left, float right) {
    FixedDistortionMap& map = *fMap;
    const long cx = fCenter.h, W = fMapWidth;
    const SInt32 full = kCylinderCoverageFull;
    map.SetLeftEdgePosition(r, left);
    map.LeftEdgeOffset(r) = TruncToSInt32((double(left) - cx) * 256);
    map.RightEdgeOffset(r) = TruncToSInt32((double(right) - cx) * 256);

    std::int64_t Lc = std::int64_t(std::floor(double(left)));
    // A left edge at 10.25 gives column 10 with 0.75 of full coverage. At 10.995 the sliver is
    // dropped and column 11 is taken; its coverage would be 1.005, which the minimum below holds
    // at full.
    if (double(left) - double(Lc) > 0.99)
        ++Lc;
    Lc = std::clamp<std::int64_t>(Lc, INT32_MIN + 1, INT32_MAX - 1);
    const std::int64_t start = std::max<std::int64_t>(0, Lc);
    if (Lc >= 0 && Lc < W) {
        map.LeftEdgeColumn(r) = SInt32(Lc);
        map.LeftEdgeCoverage(r) = std::min(full, TruncToSInt32((double(Lc) + 1 - left) * full));
    } else {
        map.LeftEdgeColumn(r) = -1;
    }

    // A right edge at 20.25 gives column 21 with 0.25 of full coverage. An edge at or left of zero
    // becomes -1, which makes the row unused below.
    std::int64_t Rc = right > 0 ? std::int64_t(std::ceil(double(right))) : -1;
    Rc = std::clamp<std::int64_t>(Rc, INT32_MIN + 1, INT32_MAX - 1);
    if (Rc > 0 && Rc <= fMapLastColumn) {
        map.RightEdgeColumn(r) = SInt32(Rc);
        map.RightEdgeCoverage(r) =
            std::min(full, TruncToSInt32((double(right) + 1 - double(Rc)) * full));
    } else {
        map.RightEdgeColumn(r) = -1;
    }
    const std::int64_t end = std::min<std::int64_t>(fMapLastColumn, Rc);

    map.GetLineStartArray()[r] = PinToLong(start);
    map.GetLineEndArray()[r] = PinToLong(end);
    // The end must lie beyond the start, so a span of a single column counts as unused.
    const bool used = start < W && end >= 0 && end > start;
    map.GetLineUsedArray()[r] = used;
    return used;
}

void CylinderSupport::MakeTumbleBounds() {
    FixedDistortionMap& map = *fMap;
    const float D = fEyeDistance, K = fQuadraticC, cf = fRotationCenter.y;
    const long H = fMapHeight, W = fMapWidth, cx = fCenter.h, cy = fCenter.v;
    const auto half = [&](float x) { return fFieldRendering ? x / 2 : x; };

    long first = 0, last = H;
    if (K > 0) {
        // Height of the axis's vanishing point above the centre. Rows beyond it cannot show the
        // cylinder, so it limits the top when positive and the bottom otherwise.
        const float v = D * fCosTumble / fSinTumble;
        if (v > 0) {
            first = TruncToSInt32(half(cf + 0.99f - v));
            last = H;
        } else {
            first = 0;
            last = TruncToSInt32(half(cf - v));
        }
        LimitTumbleRows(&first, &last);
    } else if (fFaces != 0) {
        LimitTumbleRows(&first, &last);
    }

    bool* used = map.GetLineUsedArray();
    for (long r = 0; r < H; ++r) {
        if (r < first || r > last) {
            used[r] = false;
            map.SetNotComputed(r);
            continue;
        }
        const float y = float(r - cy) * (fFieldRendering ? 2.0f : 1.0f);
        if (K == 0)
            return; // nothing of the cylinder is drawn
        if (K > 0) {
            const float a = y * D * fSinCosTumble;
            const float X = a * a + 2 * fEyeCosSq * a;
            const float Q = (2 * a + y * y * fSinSqTumble) * K - fRadiusSq * fEyeCosSq;
            // Up to a factor this is the discriminant of the quadratic MakeTumbleLine solves; h is
            // the distance from the axis at which it becomes zero and the view ray just touches
            // the surface. Without a positive value both edges fall on cx and the row ends up
            // unused.
            const float disc = X - Q;
            const float h = disc > 0 ? std::sqrt(disc / K) : 0.0f;
            SetTumbleLineEdges(r, float(cx) - h, float(cx) + h);
        } else {
            used[r] = fFaces != 0;
            map.LeftEdgeOffset(r) = kNoEdgeLeft;
            map.RightEdgeOffset(r) = kNoEdgeRight;
            map.LeftEdgeColumn(r) = -1;
            map.RightEdgeColumn(r) = -1;
            map.GetLineStartArray()[r] = 0;
            map.GetLineEndArray()[r] = SInt32(W - 1);
        }
        map.SetComputed(r, map.GetLineStart(r), map.GetLineEnd(r));
        if (!used[r])
            map.SetNotComputed(r);
    }

    // A row needs the one below it for its pixel corners, so the last row of a run is given up but
    // keeps its compute range. With rows 10 to 20 used, row 20 is dropped and still serves row 19.
    // The loop must run downwards through the map: in the other direction each dropped row would
    // drop the one above it.
    for (long r = 0; r + 1 < H; ++r) {
        if (!used[r])
            continue;
        if (!used[r + 1]) {
            used[r] = false;
            continue;
        }
        map.SetComputed(r + 1, std::min(map.GetComputeStart(r + 1), map.GetLineStart(r)),
                        std::max(map.GetComputeEnd(r + 1), map.GetLineEnd(r)));
    }
}

ZKT_END_NAMESPACE
