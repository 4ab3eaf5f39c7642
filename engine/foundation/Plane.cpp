/*
 * Builds planes from corner points and intersects them with lines, segments and rays, including
 * those that end in a point at infinity. All of the crossing tests end in IntersectWithLine on two
 * finite vectors; directions and spherical points are first turned into far or cartesian
 * positions. The Between methods then decide from the intersection whether it lies on the wanted
 * stretch. Most formulas take the normal as having unit length, which Init and the two-point
 * constructor arrange. The intersection may shift the vectors it is given, so callers needing
 * theirs unchanged must pass copies.
 */
#include "Plane.h"

#include "LookupTables.h"

#include <cmath>
#include <initializer_list>

ZKT_BEGIN_NAMESPACE

namespace {

// Only fixes a second point on the line. BetweenPointAndInfinity checks direction, not distance,
// so a plane farther away than this is still met.
constexpr float kFarDistance = 2000.0f;
constexpr float kRadiusAtInfinity = 1000000.0f;

float Length(const Vector3& v) {
    return std::sqrt(Dot3(v, v));
}

void Normalise(Vector3& v) {
    const float l = Length(v);
    // A zero vector is left alone, which avoids dividing by zero but means that a normal can
    // remain zero.
    if (l > 0)
        v = Vector3(v.x / l, v.y / l, v.z / l);
}

bool Same(const Vector3& a, const Vector3& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Moves two equal coordinates apart, by a step that doubles until they
// differ.
void Separate(float& a, float& b) {
    // Doubling guarantees progress at large magnitudes. Near 1000000 floats lie 0.0625 apart, so
    // 0.0001 is rounded away and the pair parts only once the step has grown to 0.0512.
    float step = 0.0001f;
    while (a == b) {
        a += step;
        b -= step;
        step *= 2;
    }
}

// Kind 0 and 2 points take their cartesian position from their angles.
void ToCartesian(General3Point& g, bool atInfinity) {
    // The stored radius is replaced, since for a point at infinity only the angles count.
    if (atInfinity)
        g.spherical.z = kRadiusAtInfinity;
    SphericalToCartesian(g.spherical, g.point);
}

} // namespace

Plane::Plane(const Vector3* points) {
    Init(points);
}

Plane::Plane(const Vector3& first, const Vector3& second) : normal(second - first), point(first) {
    Normalise(normal);
}

void Plane::Init(const Vector3* p) {
    point = p[0];
    // Reads four points. Corners (0,0,0), (1,0,0) and (0,1,0) give the normal (0,0,1); swapping
    // the last two flips it.
    Vector3 n = Cross3(p[2] - p[1], p[3] - p[1]);
    if (n.x == 0 && n.y == 0 && n.z == 0) {
        // Collinear corners: a normal in the z = 0 plane from the first
        // corner that lies apart from the reference point.
        for (int i = 1; i <= 3; ++i) {
            const double dx = double(p[i].x) - double(p[0].x);
            const double dy = double(p[i].y) - double(p[0].y);
            if (std::fabs(dx) > 0.0001 || std::fabs(dy) > 0.0001) {
                // The offset (dx, dy) turned by a quarter: (3, 4) gives (-4, 3), then (-0.8, 0.6,
                // 0) once normalised. If no corner lies apart in x or y, the normal stays zero.
                n = Vector3(-(p[i].y - p[0].y), p[i].x - p[0].x, 0);
                break;
            }
        }
    }
    Normalise(n);
    normal = n;
}

float Plane::GetPerpProjection(const Vector3& v) const {
    return Dot3(normal, v);
}

void Plane::ProjectVector(const Vector3& v, Vector3& out) const {
    // Subtracting d times the normal removes the whole perpendicular part only when the normal has
    // unit length.
    const float d = Dot3(normal, v);
    out = Vector3(v.x - d * normal.x, v.y - d * normal.y, v.z - d * normal.z);
}

float Plane::GetCosine(const Vector3& v) const {
    const float l = Length(v);
    return l > 0 ? Dot3(normal, v) / l : 0.0f;
}

float Plane::GetCosine(Vector3& a, Vector3& b) const {
    Normalise(a);
    Normalise(b);
    return Dot3(normal, a + b) / 2;
}

bool Plane::IntersectWithLine(Vector3& a, Vector3& b, Vector3& out) const {
    // Has to precede the separation, which would otherwise turn one point into two and invent a
    // line through them.
    if (Same(a, b)) {
        out = a;
        return true;
    }
    // The formulas below divide by the difference in every coordinate, so none may be zero.
    Separate(a.x, b.x);
    Separate(a.y, b.y);
    Separate(a.z, b.z);
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y, dz = double(b.z) - a.z;
    // Writes the line as y = (ky + x / dx) * dy and z = (kz + x / dx) * dz, leaving x as the one
    // unknown in the plane equation. From (1,1,1) to (3,3,-1) with the plane z = 0: ky = 0, kz =
    // -1, den = -1, so x = 2 and the result is (2,2,0).
    const double ky = a.y / dy - a.x / dx;
    const double kz = a.z / dz - a.x / dx;
    double den = normal.y * dy / dx + normal.x + normal.z * dz / dx;
    // A zero denominator means the line runs parallel to the plane. The small substitute keeps the
    // result finite, so a false return does not prove a real crossing.
    if (den == 0)
        den = 0.0001;
    const double np =
        double(normal.x) * point.x + double(normal.y) * point.y + double(normal.z) * point.z;
    const double x = (np - ky * normal.y * dy - kz * normal.z * dz) / den;
    out = Vector3(float(x), float((ky + x / dx) * dy), float((kz + x / dx) * dz));
    return false;
}

bool Plane::IntersectWithLine(General3Point& g, Vector3& b, Vector3& out) const {
    switch (g.kind) {
    case General3Point::kDirection:
        return IntersectWithLineToInfinity(g.direction, b, out);
    case General3Point::kCartesian:
        return IntersectWithLine(g.point, b, out);
    default:
        return true;
    }
}

bool Plane::IntersectWithLineToInfinity(const Vector3& direction, Vector3& b, Vector3& out) const {
    // The far point is a local, but b is still the caller's and may be shifted.
    Vector3 far = b + direction * kFarDistance;
    return IntersectWithLine(far, b, out);
}

bool Plane::IntersectWithLineZEqual0(const Vector2& p, Vector3& b, Vector3& out) const {
    Vector3 a(p.x, p.y, 0);
    return IntersectWithLine(a, b, out);
}

bool Plane::BetweenPoints(Vector3& a, Vector3& b, Vector3& out) const {
    // True here means that the two points coincide, so there is no segment to cut.
    if (IntersectWithLine(a, b, out))
        return false;
    // Negative when the intersection lies between the ends: for 0 and 4 with the cut at 1 it is -1
    // * 3. A zero product says nothing on this axis, so the next one is tried; if all are zero the
    // answer is false.
    float s = (a.x - out.x) * (b.x - out.x);
    if (s == 0)
        s = (a.y - out.y) * (b.y - out.y);
    if (s == 0)
        s = (a.z - out.z) * (b.z - out.z);
    return s < 0;
}

bool Plane::BetweenPoints(Vector3& a, Vector3& b) const {
    Vector3 out;
    return BetweenPoints(a, b, out);
}

bool Plane::BetweenPointAndInfinity(const Vector3& direction, Vector3& b, Vector3& out) const {
    Vector3 far = b + direction * kFarDistance;
    if (IntersectWithLine(far, b, out))
        return false;
    // The sign tells whether the intersection lies ahead of b or behind it.
    return Dot3(out - b, direction) >= 0;
}

bool Plane::BetweenPoints(General3Point& g, Vector3& b, Vector3& out) const {
    switch (g.kind) {
    case General3Point::kDirection:
        return BetweenPointAndInfinity(g.direction, b, out);
    case General3Point::kCartesian:
        return BetweenPoints(g.point, b, out);
    default:
        return true;
    }
}

bool Plane::BetweenPoints(General3Point& g, Vector3& b) const {
    Vector3 out;
    return BetweenPoints(g, b, out);
}

bool Plane::BetweenPoints(const General3Point& g1, const General3Point& g2,
                          General3Point& out) const {
    if (g1.kind > General3Point::kSpherical)
        return false;
    // Copies, because both the conversion and the intersection write to their points.
    General3Point p1 = g1, p2 = g2;
    // The kind of the first point governs both, so the second must have valid angles, and for kind
    // 2 a valid radius, whenever the first is not cartesian.
    if (g1.kind != General3Point::kCartesian) {
        const bool atInfinity = g1.kind == General3Point::kDirection;
        ToCartesian(p1, atInfinity);
        ToCartesian(p2, atInfinity);
    }
    const bool between = BetweenPoints(p1.point, p2.point, out.point);
    out.kind = g1.kind;
    General3PointFromCartesian(out);
    return between;
}

bool Plane::SafeIntersection(const General3Point& g1, const General3Point& g2, General3Point& out,
                             General3Point& near1, General3Point& near2) const {
    if (g1.kind > General3Point::kSpherical)
        return false;
    const bool between = BetweenPoints(g1, g2, out);
    // One hundredth of the way from the intersection to the stored point: an intersection at the
    // origin and a point at (100,0,0) give (1,0,0).
    LerpVector3(near1.point, out.point, g1.point, 0.01f);
    LerpVector3(near2.point, out.point, g2.point, 0.01f);
    for (General3Point* n : {&near1, &near2}) {
        General3PointFromCartesian(*n);
        n->kind = General3Point::kDirection;
    }
    return between;
}

bool Plane::Identical(const Plane* other) const {
    // The absolute cosine accepts opposite normals and tilts up to about a quarter of a degree. A
    // zero normal matches nothing.
    if (std::fabs(Dot3(normal, other->normal)) < 0.99999f)
        return false;
    return std::fabs(Dot3(other->point - point, normal)) <= 0.1f;
}

float Plane::DistanceToPoint(const Vector3& q) const {
    return std::fabs(Dot3(point - q, normal));
}

void General3PointDirection(Vector3& receiver, const Vector3& angles) {
    const float az = angles.x * kPi180, el = angles.y * kPi180;
    // Positive elevation points towards negative z: angles (0, 0) give (1,0,0) and (0, 90) give
    // (0,0,-1).
    receiver = Vector3(std::cos(el) * std::cos(az), std::cos(el) * std::sin(az), -std::sin(el));
}

void LerpVector3(Vector3& receiver, const Vector3& a, const Vector3& b, float t) {
    receiver = a + (b - a) * t;
}

void ScaleVector3(const Vector3& receiver, Vector3& out, float s) {
    out = receiver * s;
}

void SphericalToCartesian(const Vector3& spherical, Vector3& out) {
    Vector3 d;
    General3PointDirection(d, spherical);
    out = d * spherical.z;
}

void CartesianToSpherical(Vector3& spherical, const Vector3& p) {
    const float r = Length(p);
    // Inverse of SphericalToCartesian: (0,0,-5) gives azimuth 0, elevation 90, radius 5. The point
    // must not be the origin, as the elevation divides by the radius.
    spherical = Vector3(k180Pi * std::atan2(p.y, p.x), k180Pi * std::asin(-p.z / r), r);
}

void SphericalToFarCartesian(const Vector3& spherical, Vector3& out) {
    Vector3 d;
    General3PointDirection(d, spherical);
    out = d * kRadiusAtInfinity;
}

void General3PointCentroid(const General3Point* points, SInt32 n, Vector3& out) {
    Vector3 sum;
    for (SInt32 i = 0; i < n; ++i)
        sum = sum + points[i].point;
    // Averages the cartesian positions whatever the kinds; n has to be at least 1.
    out = Vector3(sum.x / float(n), sum.y / float(n), sum.z / float(n));
}

void General3PointFromCartesian(General3Point& g) {
    // The angles come first because the direction is computed from them. The kind is left to the
    // caller.
    CartesianToSpherical(g.spherical, g.point);
    General3PointDirection(g.direction, g.spherical);
}

ZKT_END_NAMESPACE
