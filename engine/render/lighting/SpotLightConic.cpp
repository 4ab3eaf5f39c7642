/*
 * Turns a light's position, target, height and cone angle into the curve its cone cuts on the
 * image plane, then into lit columns per row. The long constructor works in a fixed order: angles,
 * reaches, kind of conic, axes and centre, and ComputeLineSpans then cuts each row with that
 * finished curve. SpotLightGeometry goes the other way, building short-lived conics without spans
 * to find the light distance that yields a wanted ellipse.
 */
#include "SpotLightConic.h"

#include "LightingTables.h"

#include "foundation/FloatToInt.h"
#include "foundation/LookupSine.h"
#include "foundation/WaveTable.h"

#include <algorithm>
#include <cmath>

ZKT_BEGIN_NAMESPACE

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kHalfPi = kPi / 2;

void AllocateTables(SpotLightConic& c) {
    // The extra entry is for ComputeLineSpans, which runs through lineCount inclusive: 480 lines
    // need 481. A negative count still gives one entry, and the empty parentheses zero the arrays.
    const size_t n = size_t(std::max<SInt32>(c.lineCount, 0)) + 1;
    c.lineLeft.reset(new SInt32[n]());
    c.lineRight.reset(new SInt32[n]());
    c.lineLit.reset(new bool[n]());
}

} // namespace

SpotLightConic::SpotLightConic(bool fieldRender, SInt32 lines)
    : fieldRendering(fieldRender), rowStep(fieldRender ? 2 : 1), lineCount(lines) {
    AllocateTables(*this);
}

SpotLightConic::SpotLightConic(SInt32 lines, SInt32 columns, bool fieldRender, float srcRow,
                               float srcCol, float tgtRow, float tgtCol, float height,
                               float coneAngleDegrees, bool skipLineSpans, SInt32,
                               bool allowBeyondHorizon, bool stopAfterNearReach)
    : fieldRendering(fieldRender), rowStep(fieldRender ? 2 : 1), lineCount(lines),
      lineWidth(columns), sourceHeight(height),
      coneAngle(float(double(coneAngleDegrees) * kPi / 180)), sourceRow(srcRow), sourceCol(srcCol),
      targetRow(tgtRow), targetCol(tgtCol) {
    AllocateTables(*this);
    // Rows arrive as field rows and are doubled before anything is measured: source row 10 becomes
    // 20, the same y that ComputeLineSpans gives table row 10.
    if (fieldRendering) {
        sourceRow *= 2;
        targetRow *= 2;
    }
    InitLightingTables();

    const double z = sourceHeight;
    const double dRow = double(targetRow) - sourceRow, dCol = double(targetCol) - sourceCol;
    const double d = std::sqrt(dRow * dRow + dCol * dCol);
    groundDistance = float(d);

    double theta;
    if (dCol == 0)
        theta = dRow >= 0 ? kHalfPi : -kHalfPi;
    else
        theta = std::atan2(dRow, dCol);
    direction = float(theta);
    directionDegrees = float(theta * 180 / kPi);

    const double alpha = double(coneAngleDegrees) * kPi / 180 / 2;
    // psi is the axis's tilt from the vertical. Testing d == 0 makes a light above its target
    // point straight down even at height 0, where atan2(0, 0) would lay it flat.
    const double phi = d == 0 ? kHalfPi : std::atan2(z, d);
    const double psi = kHalfPi - phi;
    tilt = float(psi);
    tilt1616 = RoundHalfUpToSInt32(psi * 180 / kPi * 65536);

    // r1 and r2 are the near and far cone edges, as angles from the vertical. With z = 100, d =
    // 100 and a 30 degree cone, psi is 45 and the edges are 30 and 60 degrees, so nearReach is 100
    // - 57.7 = 42.3 and farReach 173.2 - 100 = 73.2, both counted from the target.
    double r1 = psi - alpha;
    if (!allowBeyondHorizon)
        r1 = std::max(r1, 0.01 - kHalfPi);
    nearReach = float(d - z * std::tan(r1));
    if (stopAfterNearReach)
        return;

    double r2 = psi + alpha;
    if (!allowBeyondHorizon)
        r2 = std::min(r2, kHalfPi - 0.01);
    // An edge almost parallel to the ground is moved 0.001 radian short of the horizon, so its
    // tangent stays finite and it does not count as a hyperbola.
    if (std::fabs(r2 - kHalfPi) < 0.001)
        r2 = kHalfPi - 0.001;
    if (std::fabs(r1 + kHalfPi) < 0.001)
        r1 = 0.001 - kHalfPi;
    conicKind = (r1 < -kHalfPi || r2 > kHalfPi) ? kConicHyperbola : kConicEllipse;

    const double sc = double(sourceCol) - targetCol, sr = double(sourceRow) - targetRow;
    const double L = std::sqrt(sc * sc + sr * sr + z * z);
    slantDistance = float(L);
    axisCol = float(sc / L);
    axisRow = float(sr / L);
    axisZ = float(z / L);
    groundDistance = float(std::sqrt(sc * sc + sr * sr));
    farReach = float(z * std::tan(r2) - d);

    const double sinT = std::sin(theta), cosT = std::cos(theta);
    if (conicKind == kConicEllipse) {
        const double c = (double(farReach) - nearReach) / 2 + d;
        centerDistance = float(c);
        if (d == 0) {
            centerRow = sourceRow;
            centerCol = sourceCol;
        } else {
            centerRow = float(sourceRow + c * sinT);
            centerCol = float(sourceCol + c * cosT);
        }
        majorAxis = farReach + nearReach;
        const double a = double(majorAxis) / 2;
        semiMajorAxis = float(a);
        // m is the distance from the light to the curve's point beside the centre: its projection
        // on the cone axis over cos(alpha). Taking out c and z by Pythagoras leaves the half
        // width, about 39.3 for the 30 degree example. A negative radicand gives NaN, which falls
        // back to a.
        const double m = (z * (z / L) + c * (d / L)) / std::cos(alpha);
        const double b = std::sqrt(m * m - c * c - z * z);
        semiMinorLength = float(std::isnan(b) ? a : std::min(a, b));
        minorAxis = 2 * semiMinorLength;
        semiMinorAxis = minorAxis / 2;
        semiMajorSquared = semiMajorAxis * semiMajorAxis;
        semiMinorSquared = semiMinorLength * semiMinorLength;
        majorAxisSquared = majorAxis * majorAxis;
        minorAxisSquared = minorAxis * minorAxis;
    } else {
        const double T = std::tan(alpha) * std::tan(alpha);
        const double cp = std::cos(psi), sp = std::sin(psi);
        const double h = (double(nearReach) - farReach) / 2;
        centerDistance =
            float(d - std::sqrt(h * h + (h * std::tan(alpha)) * (h * std::tan(alpha))));
        // With x along the direction from below the light and y across it, the curve is w x^2 - P
        // x + Q + y^2 = 0. A hyperbola needs w negative, and w is a divisor below, so zero,
        // positive and NaN are all replaced.
        double w = cp * cp - T * sp * sp;
        if (!(w <= -1e-7))
            w = -1e-7;
        const double P = 2 * z * cp * sp * (T + 1);
        const double Q = (sp * sp - T * cp * cp) * z * z;
        const double hc = P / (2 * w);
        hyperbolaCenterDistance = float(hc);
        // Completing the square gives w (x - hc)^2 + y^2 + R = 0, so for positive R the squared
        // semi-axes are -R / w and R.
        const double R = Q - P * P / (4 * w);
        if (w / R > 0) {
            hyperbolaA = float(1 / std::sqrt(w / R));
            hyperbolaB = float(1 / std::sqrt(-1 / R));
        } else {
            hyperbolaA = float(1 / std::sqrt(-w / R));
            hyperbolaB = float(1 / std::sqrt(1 / R));
        }
        centerRow = float(sourceRow + hc * sinT);
        centerCol = float(sourceCol + hc * cosT);
    }

    if (!skipLineSpans) {
        axisRatio = majorAxis / minorAxis;
        direction248 = TruncToSInt32(double(directionDegrees) * 256);
        ComputeLineSpans();
    }
}

SpotLightConic::~SpotLightConic() = default;

void SpotLightConic::ComputeLineSpans() {
    sinDirection = LookupSine(directionDegrees, gSineWaveTable);
    cosDirection = LookupSine(directionDegrees + 90, gSineWaveTable);
    const double ct = cosDirection, st = sinDirection;
    const double width = lineWidth;
    // Left rounds down and right up to an exclusive end: 10.4 to 20.2 gives 10 and 21. A curve
    // that only touches the frame's edge can leave an empty span marked lit, so readers must still
    // compare left with right.
    auto setSpan = [&](SInt32 i, double lo, double hi) {
        lineLeft[i] = std::max<SInt32>(0, TruncToSInt32(lo));
        lineRight[i] = std::min<SInt32>(lineWidth, TruncToSInt32(hi + 0.999));
        lineLit[i] = true;
    };
    for (SInt32 i = 0; i <= lineCount; ++i) {
        lineLit[i] = false;
        const double y = double(i) * rowStep;
        const double v = y - centerRow;
        if (conicKind != kConicHyperbola) {
            const double r = axisRatio, b = semiMinorAxis;
            // Rotating the offset from the centre into the ellipse's own axes gives a quadratic in
            // the column offset, Aq x^2 + Bq x + Cq = 0. A negative or NaN discriminant leaves the
            // row unlit.
            const double Aq = ct * ct + r * r * st * st;
            const double Bq = 2 * (1 - r * r) * st * ct * v;
            const double Cq = (st * st + r * r * ct * ct) * v * v - r * r * b * b;
            const double D = Bq * Bq - 4 * Aq * Cq;
            if (!(D >= 0))
                continue;
            const double x1 = (-Bq - std::sqrt(D)) / (2 * Aq) + centerCol;
            const double x2 = (-Bq + std::sqrt(D)) / (2 * Aq) + centerCol;
            if (!(x1 <= width && x2 >= 0))
                continue;
            setSpan(i, x1, x2);
        } else {
            const double A2 = double(hyperbolaA) * hyperbolaA, B2 = double(hyperbolaB) * hyperbolaB;
            const double P1 = B2 * ct * ct - A2 * st * st;
            const double K = 2 * (A2 + B2) * st * ct * v;
            const double R1 = B2 * st * st - A2 * ct * ct;
            const double T1 = A2 * B2;
            const double D = K * K - 4 * P1 * (R1 * v * v - T1);
            if (!(D >= 0))
                continue;
            double lesser = (-K - std::sqrt(D)) / (2 * P1) + centerCol;
            double greater = (-K + std::sqrt(D)) / (2 * P1) + centerCol;
            if (lesser > greater)
                std::swap(lesser, greater);
            const double along = (y - sourceRow) * st;
            // A crossing counts when its offset from the light has a positive part along the
            // direction. Two that count bound the span; a single one leaves it open to the frame's
            // edge: at width 640, a greater of 200.3 lights columns 200 to 639, a lesser of 200.3
            // lights 0 to 200.
            const bool lesserFront = (lesser - sourceCol) * ct + along > 0;
            const bool greaterFront = (greater - sourceCol) * ct + along > 0;
            if (lesserFront && greaterFront) {
                if (!(lesser <= width && greater >= 0))
                    continue;
                setSpan(i, lesser, greater);
            } else if (greaterFront) {
                if (!(greater <= width))
                    continue;
                setSpan(i, greater, width);
                lineRight[i] = lineWidth;
            } else if (lesserFront) {
                if (!(lesser >= 0))
                    continue;
                setSpan(i, 0, lesser);
                lineLeft[i] = 0;
            }
        }
    }
}

float MaxCornerDistanceSquared(SInt32 height, SInt32 width, float row, float col, float z) {
    double best = 0;
    const double rows[2] = {0, double(height)}, cols[2] = {0, double(width)};
    for (double r : rows)
        for (double c : cols) {
            const double v = (r - row) * (r - row) + (c - col) * (c - col) + double(z) * z;
            best = std::max(best, v);
        }
    return float(best);
}

SpotLightGeometry::SpotLightGeometry(const EllipseGeometryDataBlock& ellipse, float height)
    : fSourceHeight(height), fEllipse(ellipse) {
    low = 0;
    high = ellipse.length * 0.001f;
    tolerance = 0.01f;
    iterationLimit = 300;
}

float SpotLightGeometry::ComputeValue(float distance) {
    const double z = fSourceHeight;
    // The cone is made as wide as the wanted ellipse at the target, leaving only the length to
    // search for: width 100, height 30 and distance 40 give a slant of 50 and a half angle of 45
    // degrees.
    fHalfAngle =
        float(std::atan(fEllipse.width / (2 * std::sqrt(z * z + double(distance) * distance))));
    const SpotLightConic conic(0, 0, false, 0, distance, 0, 0, fSourceHeight,
                               float(double(fHalfAngle) * 180 / kPi * 2), true, 0, false, false);
    fCenterRow = conic.centerRow;
    fCenterCol = conic.centerCol;
    fMajorAxis = conic.majorAxis;
    fMinorAxis = conic.minorAxis;
    fDirectionDegrees = conic.directionDegrees;
    return fMajorAxis - fEllipse.length;
}

void SpotLightGeometry::GetSpotLightGeometryDataBlock(SpotLightGeometryDataBlock& out,
                                                      bool& failed) {
    // FindRoot must come first: the cone below is built from fHalfAngle, which holds what the
    // latest ComputeValue call stored.
    const float distance = FindRoot(failed);
    const float cone = float(double(fHalfAngle) * 180 / kPi * 2);
    double c;
    {
        const SpotLightConic conic(0, 0, false, 0, distance, 0, 0, fSourceHeight, cone, true, 0,
                                   true, false);
        c = conic.centerDistance;
    }
    // c runs from the light to the ellipse's centre and e from the target to it; both points are
    // set back from the centre against the angle. With angle 0, centre column 200, c = 115 and
    // distance 100, the light lands at column 85 and the target at 185.
    const double e = c - distance;
    const double A = double(fEllipse.angle) * kPi / 180;
    const double s = -std::sin(A), k = -std::cos(A);
    out.sourceRow = float(c * s + fEllipse.centerRow);
    out.sourceCol = float(c * k + fEllipse.centerCol);
    out.targetRow = float(e * s + fEllipse.centerRow);
    out.targetCol = float(e * k + fEllipse.centerCol);
    out.sourceHeight = fSourceHeight;
    out.coneAngle = cone;
}

ZKT_END_NAMESPACE
