// Surface points of a tumbled cylinder and the source positions of any
// surface point.
#include "CylinderSupport.h"

#include "CylinderMath.h"

#include "foundation/FixedMath.h"
#include "foundation/FloatToInt.h"
#include "foundation/PositiveModulo.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>

// Solves where the view ray through each map column meets the tumbled cylinder and turns that
// surface point into a source position and, when shaded, light levels. MakeTumbleLine handles one
// row: it walks from the outer columns towards the axis, solves the left column of each mirrored
// pair and writes both, then treats the axis column separately. The angle around the surface
// passes through TumbleSourceH into WrapToSource, which adds the spin and applies the wrap mode;
// UntumbleSourceH gives the untumbled cylinder the same mapping. The row spans and edges must
// already be in the distortion map.
ZKT_BEGIN_NAMESPACE

SInt32 CylinderSupport::WrapToSource(SInt32 angle) const {
    // The sum is formed in 64 bits because angle plus spin may leave the 32-bit range.
    const std::int64_t phi = std::int64_t(angle) + fSpinFixed;
    if (!fRepeat) {
        const SInt32 wrapped =
            WrapIntoRange(PinToLong(phi), kCylinderPi, -kCylinderPi, kCylinderTwoPi);
        return PinToLong(std::int64_t(FixMul12(fAngleScaleFix4, wrapped)) + fCropCenterFix24);
    }
    SInt32 p = PinToLong(phi);
    if (fPartialWrap)
        p = WrapIntoRange(p, kCylinderPi, -kCylinderPi, kCylinderTwoPi);
    // Adding half the crop puts angle 0 in the middle of the crop. For a crop 100 pixels wide
    // starting at 10, a scaled angle of -51 pixels gives -1, which style 1 wraps to 99 and the
    // crop start moves to 109.
    const SInt32 t = PinToLong(std::int64_t(FixMul12(fAngleScaleFix4, p)) + fCropHalfFix24);
    // The crop is at least one pixel wide.
    assert(fCropLengthFix24 > 0);
    const SInt32 m = fWrapStyle == 1 ? PositiveModulo(t, fCropLengthFix24)
                                     : MirrorModulo(t, std::max<SInt32>(fCropLengthFix24, 1));
    return PinToLong(std::int64_t(m) + fCropStartFix24);
}

SInt32 CylinderSupport::TumbleSourceH(SInt32* out, SInt32 angle, const Fixed24Point3* point) const {
    // Component of the point across the axis, towards the eye. An arc sine only covers a quarter
    // turn to either side, so a negative value selects the back half: 30 degrees becomes 150.
    const std::int64_t v =
        std::int64_t(FixMul16(point->z, fCosTumbleFixed)) - FixMul16(point->y, fSinTumbleFixed);
    if (v < 0)
        angle = kCylinderPi - angle;
    *out = WrapToSource(angle);
    return *out;
}

SInt32 CylinderSupport::UntumbleSourceH(SInt32* out, SInt32 angle, SInt32 depth) const {
    // Without a tumble the depth alone tells front from back, and only when fFaces is not 0 can
    // the far half be meant.
    if (fFaces != 0 && depth < 0)
        angle = kCylinderPi - angle;
    *out = WrapToSource(angle);
    return *out;
}

void CylinderSupport::SetTumbleSourcePoint(Fixed24Point* out, SInt32 axial, SInt32 angle,
                                           Fixed24Point3 point) const {
    out->v =
        PinToLong(std::int64_t(FixMul12Clamped(axial, fInvScaleYFix12)) + fCropCenterAcrossFix24);
    TumbleSourceH(&out->h, angle, &point);
}

long CylinderSupport::MakeTumbleLine(long y, bool doingMP) {
    const long cx = fCenter.h, cy = fCenter.v, W = fMapWidth;
    const float dy = float(y - cy) * (fFieldRendering ? 2.0f : 1.0f);
    const float p = fEyeDistance;
    const float K = 2 * fSinCosTumble * p * dy;

    // The host is asked every 64 rows, and not at all when doingMP is set. An abort leaves
    // fAborted set and this row unwritten.
    if (!doingMP && (y & 63) == 0) {
        fAborted = GetHost()->ProgressReport(0, 0);
        if (fAborted)
            return y;
    }

    FixedDistortionMap& map = *fMap;
    const long e = TableOrigin();
    const long lineStart = map.GetLineStart(y), lineEnd = map.GetLineEnd(y);
    // The smaller of the left end and the mirrored right end, so that the wider side is covered.
    // It may be negative when the axis is near the left border; the left column is then solved
    // only for its mirror image j.
    long i = std::min(lineStart, 2 * cx - lineEnd);
    long j = 2 * cx - i;
    // With e at 0 the loop stops one short of the axis, because the solve divides by the distance
    // from it. k falls in step with i and indexes the per-column terms.
    const long last = e != 0 ? cx + e : cx - 1;
    long k = (cx + e) - i;
    Fixed24Point* row = map.LineStart(y);
    PointLightLevels* lights = fShaded ? fLightLevels + y * W : nullptr;
    const float dy2 = dy * dy;
    const SInt32 sinT = fSinTumbleFixed, cosT = fCosTumbleFixed;
    const auto axialOf = [&](SInt32 Y24, SInt32 Z24) {
        return PinToLong(std::int64_t(FixMul16(Y24, cosT)) + FixMul16(Z24, sinT));
    };
    // The source position needs the axial offset removed, while the lights take the axial
    // coordinate with it still included.
    const auto axialLess = [&](SInt32 u) { return PinToLong(std::int64_t(u) - fAxialOffsetFix24); };
    const auto inTable = [&](long index) { return index >= 0 && index < fColumnCount; };

    // Both columns share Y and Z, and only the signs of X and of the angle differ, so one solve
    // serves two pixels. Each side is checked against the map on its own.
    const auto writePair = [&](float X, float Y, float Z, bool lit) {
        const SInt32 X24 = FloatToFix24(X), Y24 = FloatToFix24(Y), Z24 = FloatToFix24(Z);
        const SInt32 u = axialOf(Y24, Z24);
        const SInt32 theta = FixedArcSin(X24, fRadiusFix24);
        if (i >= 0) {
            SetTumbleSourcePoint(row + i, axialLess(u), theta, {X24, Y24, Z24});
            if (fShaded) {
                if (lit)
                    fLight->VerticalTumbleLightPixel({X24, Y24, Z24}, lights + i, u);
                else
                    lights[i] = PointLightLevels();
            }
        }
        if (j < W) {
            SetTumbleSourcePoint(row + j, axialLess(u), -theta, {X24, Y24, Z24});
            if (fShaded) {
                if (lit)
                    fLight->VerticalTumbleLightPixel({-X24, Y24, Z24}, lights + j, u);
                else
                    lights[j] = PointLightLevels();
            }
        }
    };

    // The outermost pair uses the exact edge position instead of the whole column. The ray only
    // touches the surface there, so the quadratic has a double root at -b / 2a and no square root
    // of a slightly negative number can arise.
    if ((map.LeftEdgeColumn(y) != -1 || map.RightEdgeColumn(y) != -1) && i <= last && inTable(k)) {
        const float dE = map.GetLeftEdgePosition(y) - float(cx);
        float a = K / (dE * dE) + dy2 * fColumnSinSqTerm[k] + 1 + fColumnEyeCosSqTerm[k];
        const float b = fColumnLinearTerm[k] - K / dE;
        // Keeps the division below away from zero. The pair goes unlit only if a is still below
        // 0.01 after this, that is, at -0.01 or less.
        if (a > -0.01f && a < 0.01f)
            a = 0.01f;
        const float X = -b / (2 * a);
        const float Z = (1 - X / dE) * p;
        const float Y = X * dy / dE;
        writePair(X, Y, Z, a >= 0.01f);
        ++i;
        --j;
        --k;
    }

    for (; i <= last; ++i, --j, --k) {
        if (!inTable(k))
            continue;
        const float d = float(i - cx);
        const float a = K / d / d + dy2 * fColumnSinSqTerm[k] + 1 + fColumnEyeCosSqTerm[k];
        const float b = fColumnLinearTerm[k] - K / d;
        const float c = fQuadraticC;
        float X;
        bool real;
        if (fFaces == 0)
            SolveQuadraticPlus(&a, &b, &c, &X, &real);
        else
            SolveQuadraticMinus(&a, &b, &c, &X, &real);
        // Left columns have a negative d, so a positive X would mean a negative distance along the
        // ray.
        if (FloatToFix24(X) > 0)
            continue; // behind the eye
        writePair(X, X * dy / d, (1 - X / d) * p, true);
    }

    if (i == cx && cx >= 0 && cx < W) {
        // On the axis column X is 0 and the equations above would divide by zero, so this
        // quadratic is solved for the depth Z instead.
        const float s2 = dy2 * fSinSqTumble;
        const float a = s2 + fEyeCosSq + K;
        const float b = -2 * p * s2 - p * K;
        const float c = (s2 - fRadiusSq) * p * p;
        float Z;
        bool real;
        // With a vanishing leading term the equation is practically linear and has the root -c /
        // b.
        if (std::fabs(a) > 0.01f) {
            if (fFaces == 0)
                SolveQuadraticPlus(&a, &b, &c, &Z, &real);
            else
                SolveQuadraticMinus(&a, &b, &c, &Z, &real);
        } else {
            Z = -c / b;
        }
        const SInt32 Y24 = FloatToFix24((1 - Z / p) * dy);
        SInt32 Z24, u;
        // 8388608 is 2^23, and times 256 it would no longer fit a signed 32-bit 24.8 value.
        if (std::fabs(Z) < 8388608.0f) {
            Z24 = FloatToFix24(Z);
            u = axialOf(Y24, Z24);
        } else {
            Z24 = -1;
            u = PinToLong(std::int64_t(FixMul16(Y24, cosT)) - 256 * std::int64_t(sinT));
        }
        SetTumbleSourcePoint(row + cx, axialLess(u), 0, {0, Y24, Z24});
        if (fShaded)
            fLight->VerticalTumbleLightPixel({0, Y24, Z24}, lights + cx, u);
    }

    // Margins: the neighbouring line reads them as pixel corners.
    const long computeStart = std::max(0L, long(map.GetComputeStart(y)));
    const long computeEnd = std::min(W - 1, long(map.GetComputeEnd(y)));
    // Has to follow the solves, since it copies the finished edge columns outwards, light levels
    // included. If an edge column lies outside the map, its side has nothing to copy from and is
    // skipped.
    if (lineStart >= 0 && lineStart < W)
        for (long x = computeStart; x < lineStart; ++x) {
            row[x] = row[lineStart];
            if (fShaded)
                lights[x] = lights[lineStart];
        }
    if (lineEnd >= 0 && lineEnd < W)
        for (long x = lineEnd + 1; x <= computeEnd; ++x) {
            row[x] = row[lineEnd];
            if (fShaded)
                lights[x] = lights[lineEnd];
        }
    return y;
}

ZKT_END_NAMESPACE
