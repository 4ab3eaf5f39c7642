/*
 * Reduces the view of a sphere from one point to quadratic equations. The constructor derives the
 * distance, the size of the tangent cone and a frame whose third row serves as the cone's axis;
 * the silhouette and the cone test work from these. Line queries write the line with one
 * coordinate as parameter, solve for it and shift the points back. ComputeRowOutline builds the
 * silhouette itself before it fills the row tables; the row getters index these unchecked, so it
 * must run before them, and again after FreeTables.
 */
#include "SphereProjector.h"

#include <algorithm>
#include <cmath>

ZKT_BEGIN_NAMESPACE

namespace {

Vector3 Minus(const Vector3& a, const Vector3& b) {
    return Vector3(a.x - b.x, a.y - b.y, a.z - b.z);
}
Vector3 Plus(const Vector3& a, const Vector3& b) {
    return Vector3(a.x + b.x, a.y + b.y, a.z + b.z);
}
double Dot(const Vector3& a, const Vector3& b) {
    return double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z;
}
double Get(const Vector3& v, int k) {
    return k == 0 ? v.x : k == 1 ? v.y : v.z;
}
Vector3 FromCoordinates(const double c[3]) {
    return Vector3(float(c[0]), float(c[1]), float(c[2]));
}

// The coordinate that parameterises a line of direction d: x only when
// strictly larger than both others, else y when strictly larger than z.
int Dominant(const Vector3& d) {
    const float x = std::fabs(d.x), y = std::fabs(d.y), z = std::fabs(d.z);
    if (x > y && x > z)
        return 0;
    return y > z ? 1 : 2;
}

// The line from p1 with direction d written as alpha + beta u, u the value
// of coordinate k, all relative to origin.
struct LineForm {
    double alpha[3];
    double beta[3];
};

// Dividing by the largest component keeps the slopes within -1..1 and makes beta[k] exactly 1.
// From (1, 2, 0) to (5, 4, 0) with origin 0, k is x, beta is (1, 0.5, 0) and alpha (0, 1.5, 0).
// Returns false when the two points coincide.
bool MakeLineForm(const Vector3& p1, const Vector3& p2, const Vector3& origin, LineForm& f) {
    const Vector3 d = Minus(p2, p1);
    const int k = Dominant(d);
    const double du = Get(d, k);
    if (du == 0)
        return false;
    const double u1 = Get(p1, k) - Get(origin, k);
    for (int i = 0; i < 3; ++i) {
        f.beta[i] = Get(d, i) / du;
        f.alpha[i] = (Get(p1, i) - Get(origin, i)) - f.beta[i] * u1;
    }
    return true;
}

void PointOf(const LineForm& f, double u, double out[3]) {
    for (int i = 0; i < 3; ++i)
        out[i] = f.alpha[i] + f.beta[i] * u;
}

// The basis of a direction along the x or the y axis comes with one
// perpendicular row of no length; the cross product of the two others
// completes it, so that the outline and the cone stay those of the sphere.
void CompleteFrame(Matrix3& frame) {
    float(*m)[3] = frame.m;
    for (int i = 0; i < 2; ++i) {
        const float* r = m[i];
        if (r[0] * r[0] + r[1] * r[1] + r[2] * r[2] > 1e-12f)
            continue;
        // The cyclic order, row 0 = row 1 x row 2 and row 1 = row 2 x row 0, makes the completed
        // frame right-handed. Two empty rows give a zero product and stay as they are.
        const float* a = m[i == 0 ? 1 : 2];
        const float* b = m[i == 0 ? 2 : 0];
        float c[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                      a[0] * b[1] - a[1] * b[0]};
        const float l = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
        if (l > 0)
            for (int k = 0; k < 3; ++k)
                m[i][k] = c[k] / l;
    }
}

} // namespace

SphereProjector::SphereProjector(const Vector3& eye, const Vector3& centre, float radius)
    : fEye(eye), fCentre(centre), fRadius(radius) {
    fEyeLeftOfCentre = eye.x < centre.x;
    const float dy = centre.y - eye.y, dx = centre.x - eye.x, dz = centre.z - eye.z;
    fDistance = std::sqrt(dy * dy + dx * dx + dz * dz);
    fDistanceSquared = fDistance * fDistance;
    fRadiusSquared = radius * radius;
    // The margin counts an eye barely outside as inside, where the cone would be almost flat: with
    // radius 100, a distance of 100.005 is inside.
    fInside = double(fDistance) < double(radius) * 1.0001;
    // Inside the sphere (or at its centre) there is no tangent cone.
    if (fInside) {
        fHalfAngle = float(std::asin(1.0));
        fTangentLength = 0;
    } else {
        float ratio = fDistance > 0 ? radius / fDistance : 1.0f;
        if (!(ratio >= 0))
            ratio = 0;
        ratio = std::min(ratio, 1.0f);
        fHalfAngle = std::asin(ratio);
        // This is the cone's radius at the distance of the centre: radius 3 at distance 5 gives a
        // sine of 0.6, a tangent of 0.75 and a value of 3.75.
        fTangentLength = ratio < 1 ? fDistance * std::tan(fHalfAngle) : 0.0f;
    }
    fTangentLengthSquared = fTangentLength * fTangentLength;
    MakeUnitRay(fAxisRay, eye, centre);
    Matrix3FromDirection(fFrame, fAxisRay.direction);
    CompleteFrame(fFrame);
}

// A screen point lies on the cone when its offset from the eye, in the frame, satisfies u^2 + v^2
// = t w^2. Setting z = 0 and collecting powers of x and y gives the six coefficients. A sphere of
// radius 3 at the origin, seen along z from distance 5, yields x^2 + y^2 = 14.0625, a circle of
// radius 3.75.
void SphereProjector::BuildSilhouette() {
    const float(*f)[3] = fFrame.m;
    const float m0 = f[0][0], m1 = f[0][1], m2 = f[0][2];
    const float m3 = f[1][0], m4 = f[1][1], m5 = f[1][2];
    const float m6 = f[2][0], m7 = f[2][1], m8 = f[2][2];
    float t = 0;
    if (fDistance > 0) {
        const float r = fTangentLength / fDistance;
        t = r * r;
    }
    const Vector3& e = fEye;
    const float xx = m0 * m0 + m3 * m3 - t * m6 * m6;
    const float yy = m1 * m1 + m4 * m4 - t * m7 * m7;
    const float xy = m0 * m1 + m3 * m4 - t * m6 * m7;
    const float xz = m0 * m2 + m3 * m5 - t * m6 * m8;
    const float yz = m1 * m2 + m4 * m5 - t * m7 * m8;
    const float ue = m0 * e.x + m1 * e.y + m2 * e.z;
    const float ve = m3 * e.x + m4 * e.y + m5 * e.z;
    const float we = m6 * e.x + m7 * e.y + m8 * e.z;
    InitConic(fSilhouette, xx, yy, 2 * xy, -2 * (xx * e.x + xy * e.y + xz * e.z),
              -2 * (xy * e.x + yy * e.y + yz * e.z), ue * ue + ve * ve - t * we * we);
}

void SphereProjector::ComputeRowOutline(long height, bool fieldRendering) {
    BuildSilhouette();
    const long rows = std::max(height, 0L) + 1;
    fRowCovered.reset(new bool[rows]());
    fRowLeft.reset(new float[rows]());
    fRowRight.reset(new float[rows]());
    for (long i = 0; i < rows; ++i) {
        const float y = float(fieldRendering ? i * 2 : i);
        float& left = fRowLeft[i];
        float& right = fRowRight[i];
        if (fInside) {
            left = -kUnbounded;
            right = kUnbounded;
            fRowCovered[i] = true;
            continue;
        }
        bool real = false;
        ConicRootsAtX(fSilhouette, y, left, right, real);
        fRowCovered[i] = real;
        if (fSilhouette.kind == kConicEllipse || !real)
            continue;
        // An open outline: the roots may bound the half-lines beyond them.
        const float g = CentreDistance(y, left);
        // Roots this close have no useful midpoint, so the distance is probed 0.1 to either side.
        // If it grows both ways the narrow span stands; otherwise the span opens towards the side
        // where the centre gets nearer.
        if (std::fabs(left - right) < 1) {
            const float o = CentreDistance(y, left + 0.1f);
            const float t = CentreDistance(y, left - 0.1f);
            if (g < o && g < t)
                continue;
            if (g > o)
                right = kUnbounded;
            else
                left = -kUnbounded;
        } else {
            const float m = CentreDistance(y, (left + right) * 0.5f);
            // A midpoint nearer to the centre than the root means the span lies between the roots.
            // Otherwise one of the two half-lines is chosen: roots 10 and 50 with the eye left of
            // the centre give 50 to kUnbounded.
            if (g > m)
                continue;
            if (fEyeLeftOfCentre) {
                left = right;
                right = kUnbounded;
            } else {
                right = left;
                left = -kUnbounded;
            }
        }
    }
}

void SphereProjector::FreeTables() {
    fRowCovered.reset();
    fRowLeft.reset();
    fRowRight.reset();
}

float SphereProjector::CentreDistance(float y, float x) const {
    return CentreDistanceToLine(Vector3(x, y, 0));
}

float SphereProjector::CentreDistanceToLine(const Vector3& p) const {
    UnitRay ray;
    MakeUnitRay(ray, fEye, p);
    return RayPointDistance(ray, fCentre);
}

bool SphereProjector::IntersectCone(const Vector3& p1, const Vector3& p2, Vector3* first,
                                    Vector3* second) const {
    if (fInside)
        return false;
    Vector3 q1, q2;
    // In the frame the eye is the origin and z the cone's axis. The transpose can turn the results
    // back only because the rows are orthonormal, so this depends on CompleteFrame.
    Matrix3MultiplyVector(fFrame, Minus(p1, fEye), q1);
    Matrix3MultiplyVector(fFrame, Minus(p2, fEye), q2);
    LineForm f;
    if (!MakeLineForm(q1, q2, Vector3(), f))
        return false;
    // dist^2 (x^2 + y^2) = tangent^2 z^2 in the frame.
    const double d2 = fDistanceSquared, t2 = fTangentLengthSquared;
    const double* a = f.alpha;
    const double* b = f.beta;
    const double qa = d2 * (b[0] * b[0] + b[1] * b[1]) - t2 * b[2] * b[2];
    const double qb = 2 * (d2 * (a[0] * b[0] + a[1] * b[1]) - t2 * a[2] * b[2]);
    const double qc = d2 * (a[0] * a[0] + a[1] * a[1]) - t2 * a[2] * a[2];
    if (qa == 0)
        return false;
    double r1, r2;
    bool real = false;
    // The equation holds only squares, so a root may also lie on the mirrored half of the cone
    // behind the eye.
    SolveQuadratic(qa, qb, qc, r1, r2, real);
    if (!real)
        return false;
    double c[3];
    Vector3 back;
    PointOf(f, r1, c);
    *first = Plus(Matrix3TransposeMultiplyVector(fFrame, FromCoordinates(c), back), fEye);
    PointOf(f, r2, c);
    *second = Plus(Matrix3TransposeMultiplyVector(fFrame, FromCoordinates(c), back), fEye);
    return true;
}

bool SphereProjector::IntersectSphere(const Vector3& p1, const Vector3& p2, Vector3* first,
                                      Vector3* second, float scale) const {
    LineForm f;
    if (!MakeLineForm(p1, p2, fCentre, f))
        return false;
    const double r = double(scale) * fRadius;
    const double* a = f.alpha;
    const double* b = f.beta;
    // At least 1, because the parameter coordinate has beta 1, so the divisions below cannot hit
    // zero. The first point has the smaller parameter whatever the direction of the line: from x =
    // 10 to x = 0 through a unit sphere at x = 5, first is 4 and second is 6.
    const double qa = b[0] * b[0] + b[1] * b[1] + b[2] * b[2];
    const double qb = 2 * (a[0] * b[0] + a[1] * b[1] + a[2] * b[2]);
    const double qc = a[0] * a[0] + a[1] * a[1] + a[2] * a[2] - r * r;
    const double disc = qb * qb - 4 * qa * qc;
    // The negated test also turns away a NaN discriminant.
    if (!(disc >= 0))
        return false;
    const double root = std::sqrt(disc);
    double c[3];
    PointOf(f, (-qb - root) / (2 * qa), c);
    *first = Plus(FromCoordinates(c), fCentre);
    PointOf(f, (-qb + root) / (2 * qa), c);
    *second = Plus(FromCoordinates(c), fCentre);
    return true;
}

long SphereProjector::CountCrossings(const Vector3& p) const {
    Vector3 a, b;
    if (!IntersectSphere(p, fEye, &a, &b, 1.0f))
        return 0;
    const Vector3 pe = Minus(p, fEye);
    const double pe2 = Dot(pe, pe);
    long count = 0;
    for (const Vector3& x : {a, b}) {
        const Vector3 xe = Minus(x, fEye);
        // Counts a crossing on the same side of the eye as p and nearer to it. With the eye at 0
        // and crossings at 3 and 7, p at 10 gives 2 and p at 6 gives 1.
        if (Dot(pe, xe) >= 0 && pe2 > Dot(xe, xe))
            ++count;
    }
    return count;
}

bool SphereProjector::IsOccluded(const Vector3& p) const {
    Vector3 a, b;
    if (!IntersectSphere(p, fEye, &a, &b, 1.0f))
        return false;
    const Vector3 pa = Minus(a, p), pb = Minus(b, p);
    // Only the crossing nearer to p is compared with p's own distance from the eye. For p at 10
    // and crossings at 3 and 7 it is 7, and 49 < 100 gives true.
    const Vector3& x = Dot(pa, pa) < Dot(pb, pb) ? a : b;
    const Vector3 xe = Minus(x, fEye), pe = Minus(p, fEye);
    return Dot(xe, xe) < Dot(pe, pe);
}

void SphereProjector::Order(const Vector3& p, Vector3 a, Vector3 b, Vector3* first,
                            Vector3* second) const {
    if (SecondPointFirstOnLine(fEye, p, a, b) == 1)
        std::swap(a, b);
    *first = a;
    *second = b;
}

bool SphereProjector::IntersectOrdered(const Vector3& p, Vector3* first, Vector3* second,
                                       float scale) const {
    Vector3 a, b;
    if (!IntersectSphere(p, fEye, &a, &b, scale))
        return false;
    Order(p, a, b, first, second);
    return true;
}

bool SphereProjector::IntersectGrowing(const Vector3& p, Vector3* first, Vector3* second) const {
    Vector3 a, b;
    float scale = 1.0f;
    // A line of no length, or a sphere of no size, meets nothing however
    // far the sphere grows.
    for (int k = 0; !IntersectSphere(p, fEye, &a, &b, scale); ++k) {
        // Growth is 10 % per miss at first, 1.65 times for k from 6 to 10 and 2.2 times after
        // that: six misses reach about 1.77, a seventh 2.92. The points found lie on the grown
        // sphere.
        scale *= 1.1f;
        if (k >= 6 && k <= 10)
            scale *= 1.5f;
        else if (k >= 11)
            scale *= 2.0f;
        if (!std::isfinite(scale * fRadius) || k > 400)
            return false;
    }
    Order(p, a, b, first, second);
    return true;
}

bool SphereProjector::Contains(const Vector3& p) const {
    const Vector3 d = Minus(fCentre, p);
    // Strict, so a point on the surface is not contained; the constructor's margin does not apply
    // here.
    return Dot(d, d) < double(fRadiusSquared);
}

ZKT_END_NAMESPACE
