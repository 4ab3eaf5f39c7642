// The untumbled cylinder: one surface solve per map column, then every map
// line from that column table.
#include "CylinderSupport.h"

#include "CylinderMath.h"

#include "foundation/FixedMath.h"
#include "foundation/FloatToInt.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

// Computes the untumbled cylinder, whose surface X, depth and angle depend on the column alone.
// MakeUntumbleColumns solves each column once into a shared table and also stores the visible
// range, the silhouette offsets and the edge coverage. MakeUntumbleLine then fills any row from
// that table, adding only the height, the axial source position and the lighting. The column pass
// must therefore be complete before the first row is made.
ZKT_BEGIN_NAMESPACE

void CylinderSupport::MakeUntumbleColumns() {
    const long cx = fCenter.h, W = fMapWidth;
    const long e = TableOrigin();
    const float c = fQuadraticC, p = fEyeDistance;
    const SInt32 full = kCylinderCoverageFull;
    bool edge, visible;
    std::int64_t iL, iR;
    float xL = 0;
    // A positive constant term puts the eye outside the surface, and the silhouette then lies q to
    // either side of the axis. Otherwise the eye is on or inside it, so the whole width is
    // covered, but only if fFaces is not 0.
    if (c > 0) {
        const float q = std::sqrt(fRadiusSq * fEyeDistanceSq / c);
        xL = float(cx) - q;
        const float xR = float(cx) + q;
        iL = std::int64_t(std::floor(double(xL)));
        // An edge within a hundredth of the next column counts as that column, as
        // SetTumbleLineEdges does for a tumbled row.
        if (double(xL) - double(iL) > 0.99)
            ++iL;
        const bool leftInside = iL >= 0 && iL < W - 1;
        iR = xR > 0 ? std::int64_t(std::ceil(double(xR))) : -1;
        const bool rightInside = iR <= W - 1;
        edge = leftInside || rightInside;
        visible = iL <= W - 1 && iR >= 0;
        fLeftEdgeFix24 = FloatToFix24(xL - float(cx));
        fRightEdgeFix24 = FloatToFix24(xR - float(cx));
    } else {
        edge = false;
        iL = 0;
        iR = W - 1;
        visible = fFaces != 0;
    }
    // When this is false the fields below keep their old values; MakeUntumbleLine tests it before
    // reading them.
    fColumnsVisible = visible;
    if (!visible)
        return;
    fFirstColumn = long(std::max<std::int64_t>(0, iL));
    fLastColumn = long(std::min<std::int64_t>(W - 1, iR));
    fHasEdge = edge;
    // Offsets far outside stand for a missing silhouette, like those of the tumbled bounds.
    if (!edge) {
        fLeftEdgeFix24 = -9999999;
        fRightEdgeFix24 = 9999999;
    }
    // With the axis at 20 and edges at -30 and 70, the first column is clamped to 0 but the
    // mirrored last one is -30. Starting there still solves columns 41 to 70 through their mirror
    // images.
    long i = std::min(fFirstColumn, 2 * cx - fLastColumn);
    long j = 2 * cx - i;
    const long last = e != 0 ? cx + e : cx - 1;
    long k = (cx + e) - i;
    UntumbleColumn* table = fColumnTable.get();

    for (bool first = true; i <= last; ++i, --j, --k, first = false) {
        if (k < 0 || k >= fColumnCount)
            continue;
        const float a = 1 + fColumnEyeCosSqTerm[k];
        const float b = fColumnLinearTerm[k];
        float X, Z;
        // The outermost column is solved at the true edge, where the quadratic has a double root.
        // With the axis at 100 and q at 9.75, the left edge is 90.25 and column 90 gets 0.75 of
        // full coverage; by symmetry the right side uses the same value.
        if (first && edge) {
            fEdgeColumn = i;
            fEdgeCoverage = std::min(full, TruncToSInt32((double(i) + 1 - xL) * full));
            fEdgeOffset = xL - float(cx);
            X = -b / (2 * a);
            Z = (1 - X / fEdgeOffset) * p;
        } else {
            const float d = float(i - cx);
            bool real;
            if (fFaces == 0)
                SolveQuadraticPlus(&a, &b, &c, &X, &real);
            else
                SolveQuadraticMinus(&a, &b, &c, &X, &real);
            // A positive X in a left column lies behind the eye, so the column is left out.
            if (FloatToFix24(X) > 0)
                continue;
            Z = (1 - X / d) * p;
        }
        const SInt32 X24 = FloatToFix24(X), Z24 = FloatToFix24(Z);
        const SInt32 theta = FixedArcSin(X24, fRadiusFix24);
        if (i >= 0) {
            UntumbleColumn& r = table[i];
            r = {X24, X, Z24, Z, theta, 0};
            UntumbleSourceH(&r.sourceH, theta, Z24);
        }
        if (j <= W - 1) {
            UntumbleColumn& r = table[j];
            // The mirror image has X and angle negated and the same depth. The source position is
            // worked out anew, since spin and wrapping are not symmetric.
            r = {PinToLong(-std::int64_t(X24)), -X, Z24, Z, -theta, 0};
            UntumbleSourceH(&r.sourceH, -theta, Z24);
        }
    }

    if (i == cx && cx >= 0 && cx <= W - 1) {
        // X is 0 on the axis, so the surface lies simply at plus or minus the radius: the equation
        // reduces to Z squared equals radius squared.
        const float a = fEyeDistanceSq, b = 0, cc = -fEyeDistanceSq * fRadiusSq;
        float Z;
        bool real;
        if (fFaces == 0)
            SolveQuadraticPlus(&a, &b, &cc, &Z, &real);
        else
            SolveQuadraticMinus(&a, &b, &cc, &Z, &real);
        UntumbleColumn& r = table[cx];
        r = {0, 0, FloatToFix24(Z), Z, 0, 0};
        UntumbleSourceH(&r.sourceH, 0, r.z);
    }
}

void CylinderSupport::MakeUntumbleLine(long y, bool) {
    if (!fColumnsVisible)
        return;
    FixedDistortionMap& map = *fMap;
    const long cx = fCenter.h, cy = fCenter.v, W = fMapWidth;
    long i = std::min(fFirstColumn, 2 * cx - fLastColumn);
    long j = 2 * cx - i;
    const long e = TableOrigin();
    const long last = e != 0 ? cx + e : cx - 1;
    const float dy = float(y - cy) * (fFieldRendering ? 2.0f : 1.0f);
    Fixed24Point* row = map.LineStart(y);
    PointLightLevels* lights = fShaded ? fLightLevels + y * W : nullptr;
    const UntumbleColumn* table = fColumnTable.get();

    // The span is the same for every row, but the resampling data is kept per row, so it is stored
    // again for each.
    const long start = std::max(i, 0L), end = std::min(j, W - 1);
    map.GetLineStartArray()[y] = SInt32(start);
    map.GetLineEndArray()[y] = SInt32(end);
    map.SetComputed(y, start, end);
    map.LeftEdgeCoverage(y) = SInt32(fEdgeCoverage);
    map.RightEdgeCoverage(y) = SInt32(fEdgeCoverage);
    map.LeftEdgeOffset(y) = fLeftEdgeFix24;
    map.RightEdgeOffset(y) = fRightEdgeFix24;
    // Without a silhouette in the map there is no partly covered column,
    // however far the axis lies outside.
    const std::int64_t axis24 = std::int64_t(cx) * 256;
    // The sum is the edge's map position in 24.8. With the axis at 100 and an offset of -2496 it
    // is 23104, or 90.25 pixels, so the left edge is in the map. 64 bits keep a distant axis from
    // overflowing.
    map.LeftEdgeColumn(y) = fHasEdge && axis24 + fLeftEdgeFix24 > 0 ? SInt32(start) : -1;
    map.RightEdgeColumn(y) =
        fHasEdge && axis24 + fRightEdgeFix24 < std::int64_t(W) * 256 ? SInt32(end) : -1;
    map.GetLineUsedArray()[y] = true;

    const auto writePoint = [&](long column, float Y) {
        // Lighting gets the plain height Y; only the source position has the axial offset removed.
        const UntumbleColumn& r = table[column];
        row[column].h = r.sourceH;
        const SInt32 axial = PinToLong(std::int64_t(FloatToFix24(Y)) - fAxialOffsetFix24);
        row[column].v = PinToLong(std::int64_t(FixMul12Clamped(axial, fInvScaleYFix12)) +
                                  fCropCenterAcrossFix24);
        if (fShaded)
            fLight->VerticalUntumbleLightPixel(Vector3(r.xFloat, Y, r.zFloat), lights + column);
    };

    for (bool first = true; i <= last; ++i, --j, first = false) {
        // Must be the same divisor the column was solved with, or the point would leave its view
        // ray.
        const float divisor = first && fHasEdge ? fEdgeOffset : float(i - cx);
        // When i is negative, the walk began at the mirrored last column, so j lies inside the
        // table and its negated X stands in.
        const float x = i >= 0 ? table[i].xFloat : -table[j].xFloat;
        const float Y = x * dy / divisor;
        if (i >= 0)
            writePoint(i, Y);
        if (j <= W - 1)
            writePoint(j, Y);
    }
    // On the axis x / divisor would be 0 / 0, so the same ratio is taken from the depth: at z 100
    // and eye distance 1000, a dy of 50 gives a height of 45.
    if (i >= 0 && i <= W - 1)
        writePoint(i, (1 - table[i].zFloat / fEyeDistance) * dy);
}

ZKT_END_NAMESPACE
