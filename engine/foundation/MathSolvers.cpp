/*
 * Solves small geometry and number problems on records owned by the caller, keeping no state
 * anywhere else. A ramp line, ray or conic is set up by its initialising function and then only
 * read by the queries. The 3x3 system takes its rows and right side in any order before it is
 * solved. The integer bisection leaves evaluation to the caller, who feeds back the value at each
 * midpoint, while the class-based root finder runs its own loop through a virtual function.
 */
#include "MathSolvers.h"

#include <cmath>
#include <cstdint>

ZKT_BEGIN_NAMESPACE

namespace {

float Length(float a, float b, float c) {
    return std::sqrt(a * a + b * b + c * c);
}

// A zero vector stays as it is, which keeps NaN out of the matrix rows.
void DivideByLength(float (&r)[3]) {
    const float l = Length(r[0], r[1], r[2]);
    if (l > 0)
        for (float& v : r)
            v /= l;
}

Vector3 Cross(const Vector3& a, const Vector3& b) {
    return Vector3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

float Hypot(float a, float b) {
    const float s = a * a + b * b;
    return s != 0 ? std::sqrt(s) : 0.0f;
}

} // namespace

void Matrix3FromDirection(Matrix3& matrix, const Vector3& d) {
    float(&m)[3][3] = matrix.m;
    if (std::fabs(d.x) < 0.00001f && std::fabs(d.y) < 0.00001f) {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                m[i][j] = i == j ? 1.0f : 0.0f;
        return;
    }
    m[2][0] = d.x;
    m[2][1] = d.y;
    m[2][2] = d.z;
    if (std::fabs(d.x) <= std::fabs(d.y)) {
        m[1][0] = -d.z;
        m[1][1] = 0;
        m[1][2] = d.x;
        DivideByLength(m[1]);
        // u divides by m[1][0], so a direction with almost no z part takes the plain in-plane
        // perpendicular instead.
        if (std::fabs(m[1][0]) <= 1e-10f) {
            m[0][0] = -d.y;
            m[0][1] = d.x;
            m[0][2] = 0;
        } else {
            // Solves for a row (u, v, 1): u makes its dot product with row 1 zero, then v does the
            // same for d.
            const float u = -m[1][2] / m[1][0];
            const float v = -(d.x * u + d.z) / d.y;
            m[0][0] = u;
            m[0][1] = v;
            m[0][2] = 1;
            DivideByLength(m[0]);
        }
    } else {
        // The same construction with x and y exchanged: row 0 comes first and d.x is the divisor.
        m[0][0] = 0;
        m[0][1] = d.z;
        m[0][2] = -d.y;
        DivideByLength(m[0]);
        if (std::fabs(m[0][1]) <= 1e-10f) {
            m[1][0] = -d.y;
            m[1][1] = d.x;
            m[1][2] = 0;
        } else {
            const float v = -m[0][2] / m[0][1];
            const float u = -(d.y * v + d.z) / d.x;
            m[1][0] = u;
            m[1][1] = v;
            m[1][2] = 1;
            DivideByLength(m[1]);
        }
    }
}

void Matrix3MultiplyVector(const Matrix3& matrix, const Vector3& in, Vector3& out) {
    const float(&m)[3][3] = matrix.m;
    // The copy lets in and out be the same vector; otherwise writing out.x would disturb the next
    // two sums.
    const Vector3 v = in;
    out.x = m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z;
    out.y = m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z;
    out.z = m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z;
}

// Uses columns where Matrix3MultiplyVector uses rows, so it undoes that function when the rows are
// unit length and mutually perpendicular.
Vector3& Matrix3TransposeMultiplyVector(const Matrix3& matrix, const Vector3& in, Vector3& out) {
    const float(&m)[3][3] = matrix.m;
    const Vector3 v = in;
    out.x = m[0][0] * v.x + m[1][0] * v.y + m[2][0] * v.z;
    out.y = m[0][1] * v.x + m[1][1] * v.y + m[2][1] * v.z;
    out.z = m[0][2] * v.x + m[1][2] * v.y + m[2][2] * v.z;
    return out;
}

void InitRampLine(RampLine& ramp, const Vector2& a, const Vector2& b) {
    // The direction runs from b to a. RampLinePosition also subtracts p from the origin, so the
    // two signs cancel and positions grow toward b.
    ramp.direction[0] = a.y - b.y;
    ramp.direction[1] = a.x - b.x;
    ramp.origin[0] = a.y;
    ramp.origin[1] = a.x;
    ramp.length = std::hypot(ramp.direction[0], ramp.direction[1]);
    if (ramp.length == 0) {
        ramp.direction[0] = 1;
        ramp.direction[1] = 0;
    } else {
        ramp.direction[0] /= ramp.length;
        ramp.direction[1] /= ramp.length;
    }
}

float RampLineDistance(const RampLine& r, const Vector2& p) {
    // The cross product with a unit direction is the perpendicular distance, so no division is
    // needed here.
    return std::fabs(r.direction[1] * (p.y - r.origin[0]) - r.direction[0] * (p.x - r.origin[1]));
}

SInt32 RampLinePosition(const RampLine& r, const Vector2& p) {
    // With a at x = 0, b at x = 10 and p at x = 5, all on one y, the direction is (0, -1), proj is
    // 5 and the position 512.
    const float proj = (r.origin[0] - p.y) * r.direction[0] + (r.origin[1] - p.x) * r.direction[1];
    // The negated test also sends a NaN projection to 0.
    if (!(proj > 0))
        return 0;
    // For a ramp of length 0 a positive projection ends here, before the division by the length.
    if (proj > r.length)
        return 1024;
    return SInt32(std::round(1024 * proj / r.length));
}

void MakeUnitRay(UnitRay& ray, const Vector3& from, const Vector3& to) {
    Vector3 d(to.x - from.x, to.y - from.y, to.z - from.z);
    const float l = Length(d.x, d.y, d.z);
    if (l != 0)
        d = Vector3(d.x / l, d.y / l, d.z / l);
    else
        d = Vector3(0, 0, 1);
    ray.direction = d;
    ray.origin = from;
}

float RayPointDistance(const UnitRay& ray, const Vector3& p) {
    // Crossing with the unit direction gives the offset's length times the sine of the angle
    // between them. Points behind the origin are measured to the extended line too.
    const Vector3 c =
        Cross(Vector3(ray.origin.x - p.x, ray.origin.y - p.y, ray.origin.z - p.z), ray.direction);
    return Length(c.x, c.y, c.z);
}

void InitConic(Conic& c, float ayy, float axx, float axy, float ay, float ax, float a0) {
    c.ayy = ayy;
    c.axx = axx;
    c.axy = axy;
    c.ay = ay;
    c.ax = ax;
    c.a0 = a0;
    c.reserved = 0;
    // The kind depends on an exact float comparison, so a parabola requires the two products to
    // cancel completely.
    const float disc = ayy * axx - axy * axy / 4;
    c.kind = disc > 0 ? kConicEllipse : (disc == 0 ? kConicParabola : kConicHyperbola);
    if (axy != 0) {
        const float k = axx - ayy;
        // The positive root of s * s - 2 * (k / axy) * s - 1 = 0; the other root is -1 / s. With
        // axx = 3, ayy = 0 and axy = 4 it is 0.75 + 1.25 = 2.
        c.axisSlope = k / axy + std::sqrt(k * k / (axy * axy) + 1);
    } else {
        c.axisSlope = 1;
    }
    const float t = 4 * ayy * axx - axy * axy;
    if (t != 0) {
        // The centre is where both partial derivatives vanish. For ayy = axx = 1, axy = 0, ay = -6
        // and ax = -4, t is 4, centreX 2 and negatedCentreY -3, which means the point (2, 3).
        c.centreX = (axy * ay - 2 * ayy * ax) / t;
        c.negatedCentreY = (2 * axx * ay - axy * ax) / t;
        c.hasCentre = 1;
    }
}

// Fixing x leaves a quadratic in y, whose coefficients are gathered here. ayy must be nonzero
// because 2 * a is the divisor.
bool ConicRootsAtX(const Conic& c, float x, float& y1, float& y2, bool& real) {
    float a = c.ayy, b = c.axy * x + c.ay, k = c.axx * x * x + c.ax * x + c.a0;
    // A positive leading coefficient keeps the smaller root first.
    if (c.ayy < 0) {
        a = -a;
        b = -b;
        k = -k;
    }
    const float disc = b * b - 4 * a * k;
    if (disc < 0) {
        y1 = y2 = -b / (2 * a);
        real = false;
    } else {
        const float root = std::sqrt(disc);
        y1 = (-b - root) / (2 * a);
        y2 = (-b + root) / (2 * a);
        real = true;
    }
    return real;
}

// Unlike ConicRootsAtX, this does not order the roots by size: a = -1, b = 0, c = 4 gives r1 = 2
// and r2 = -2. Without real roots both outputs hold the shared real part. a must be nonzero.
void SolveQuadratic(double a, double b, double c, double& r1, double& r2, bool& real) {
    const double disc = b * b - 4 * a * c;
    if (disc < 0) {
        real = false;
        r1 = r2 = -b / (2 * a);
    } else {
        real = true;
        const double root = std::sqrt(disc);
        r1 = (-b - root) / (2 * a);
        r2 = (root - b) / (2 * a);
    }
}

SInt32 SecondPointFirstOnLine(const Vector3& a, const Vector3& b, const Vector3& c,
                              const Vector3& d) {
    const float dx = std::fabs(b.x - a.x), dy = std::fabs(b.y - a.y), dz = std::fabs(b.z - a.z);
    float s, p, q;
    // Compares along a single axis: x as soon as it spans more than 5, even if another axis spans
    // more, otherwise the widest one.
    if (dx > 5 || (dx > dy && dx > dz)) {
        s = b.x - a.x;
        p = c.x - a.x;
        q = d.x - a.x;
    } else if (dy > dz) {
        s = b.y - a.y;
        p = c.y - a.y;
        q = d.y - a.y;
    } else {
        s = b.z - a.z;
        p = c.z - a.z;
        q = d.z - a.z;
    }
    // A negative product puts c and d on opposite sides of a, and the one on b's side wins. On the
    // same side their offsets are compared: s = 10, p = 6, q = 2 answers 1. Equal offsets answer 1
    // for negative s and 0 otherwise.
    if (s < 0)
        return p * q < 0 ? (q <= 0) : (p <= q);
    return p * q < 0 ? (q >= 0) : (p > q);
}

float RectDistance(const FloatRect& rect, const Vector2& p) {
    const float w = rect.right - rect.left, h = rect.bottom - rect.top;
    const bool inX = p.x >= 0 && p.x <= w, inY = p.y >= 0 && p.y <= h;
    if (inX && inY)
        return 0;
    if (inY)
        return std::fmin(std::fabs(p.x - w), std::fabs(p.x));
    if (inX)
        return std::fmin(std::fabs(p.y - h), std::fabs(p.y));
    // Corner distances use whole-number sizes, so a width of 10.6 counts as 10 here but not in the
    // edge cases above.
    const float wi = std::trunc(w), hi = std::trunc(h);
    const float d0 = Hypot(p.y, p.x), d1 = Hypot(p.y, p.x - wi);
    const float d2 = Hypot(p.y - hi, p.x), d3 = Hypot(p.y - hi, p.x - wi);
    return std::fmin(std::fmin(d0, d1), std::fmin(d2, d3));
}

// The farthest point of a rectangle is one of its corners, so p may lie inside or outside without
// separate cases.
float MaxCornerDistance(const FloatRect& rect, const Vector2& p) {
    const float w = rect.right - rect.left, h = rect.bottom - rect.top;
    const float d0 = Hypot(p.y, p.x), d1 = Hypot(p.y, p.x - w);
    const float d2 = Hypot(p.y - h, p.x), d3 = Hypot(p.y - h, p.x - w);
    return std::fmax(std::fmax(d0, d1), std::fmax(d2, d3));
}

namespace {
SInt32 Midpoint(SInt32 low, SInt32 high) {
    // The 64-bit sum cannot overflow, and the shift rounds down: -3 and 0 give -2.
    return SInt32((int64_t(low) + high) >> 1);
}
} // namespace

void InitBisection(IntegerBisection& b, SInt32 low, SInt32 high, float lowValue, float highValue,
                   float target) {
    b.target = target;
    b.lowValue = lowValue;
    b.highValue = highValue;
    b.low = low;
    b.high = high;
    b.mid = Midpoint(low, high);
    b.increasing = lowValue < highValue;
}

// value must belong to the current b.mid. For x * x, target 30 and range 0 to 10, 25 at 5 moves
// low up and 49 at 7 moves high down, leaving mid = 6. There is no end test; once high is low + 1,
// mid equals low, so the caller decides when to stop.
SInt32 BisectionStep(IntegerBisection& b, float value) {
    if ((b.increasing && value >= b.target) || (!b.increasing && value < b.target)) {
        b.high = b.mid;
        b.highValue = value;
    } else {
        b.low = b.mid;
        b.lowValue = value;
    }
    b.mid = Midpoint(b.low, b.high);
    return b.mid;
}

void LinearSystem3SetRow(LinearSystem3& s, SInt32 row, float a, float b, float c) {
    if (row < 0 || row > 2)
        return;
    s.a[row][0] = a;
    s.a[row][1] = b;
    s.a[row][2] = c;
}

void LinearSystem3CopyRow(LinearSystem3& s, SInt32 row, const float* values) {
    // Three values are read before the row is checked, so the pointer must be valid even for an
    // ignored row.
    LinearSystem3SetRow(s, row, values[0], values[1], values[2]);
}

void LinearSystem3SetRightSide(LinearSystem3& s, float a, float b, float c) {
    s.rhs[0] = a;
    s.rhs[1] = b;
    s.rhs[2] = c;
}

namespace {
// Rule of Sarrus over columns c0, c1, c2.
float Determinant(const float (&m)[3][3]) {
    return m[0][0] * m[1][1] * m[2][2] + m[0][1] * m[1][2] * m[2][0] + m[0][2] * m[1][0] * m[2][1] -
           m[0][2] * m[1][1] * m[2][0] - m[0][0] * m[1][2] * m[2][1] - m[0][1] * m[1][0] * m[2][2];
}

// Determinant of the matrix with one column exchanged for the right side, the numerator for that
// unknown.
float Replaced(const LinearSystem3& s, int column) {
    float m[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m[i][j] = j == column ? s.rhs[i] : s.a[i][j];
    return Determinant(m);
}
} // namespace

bool LinearSystem3Solve(const LinearSystem3& s, Vector3& out) {
    const float det = Determinant(s.a);
    if (det == 0)
        return false;
    out = Vector3(Replaced(s, 0) / det, Replaced(s, 1) / det, Replaced(s, 2) / det);
    return true;
}

// The default function is the cosine; FindRoot reaches a subclass's version through the virtual
// call.
float BisectionMethod::ComputeValue(float x) {
    return std::cos(x);
}

// Works on copies, so low and high keep their values. The tolerance applies to the function value,
// not to x, and must be above 0 because the comparison is strict.
float BisectionMethod::FindRoot(bool& failed) {
    failed = false;
    float lo = low, hi = high;
    float fLow = ComputeValue(lo), fHigh = ComputeValue(hi);
    if (std::fabs(fLow) < tolerance)
        return lo;
    if (std::fabs(fHigh) < tolerance)
        return hi;
    // Widen alternately to the other side of low and beyond the old high.
    for (SInt32 step = 0; fLow * fHigh > 0; ++step) {
        if (step > iterationLimit) {
            failed = true;
            return 0;
        }
        const float d = std::fabs(hi - lo);
        // lo stays fixed, so fLow remains valid. Starting from 0 and 1, hi becomes -1, 2, -2, 4
        // and so on. Equal ends give d = 0 and cannot widen.
        hi = step % 2 == 0 ? lo - d : lo + 2 * d;
        fHigh = ComputeValue(hi);
        if (std::fabs(fHigh) < tolerance)
            return hi;
    }
    float mid = (lo + hi) / 2;
    for (SInt32 i = 0; i < iterationLimit; ++i) {
        mid = (lo + hi) / 2;
        const float fMid = ComputeValue(mid);
        if (std::fabs(fMid) < tolerance)
            return mid;
        // Testing signs against fLow rather than comparing positions lets this work when widening
        // has put hi below lo.
        if (fMid * fLow < 0) {
            hi = mid;
        } else {
            lo = mid;
            fLow = fMid;
        }
    }
    // Running out of steps reports failure but still hands back the last midpoint, whereas failed
    // widening gives 0.
    failed = true;
    return mid;
}

ZKT_END_NAMESPACE
