/*
 * Spreads sample points over a round patch about a far-off direction. Build places a ring of
 * corner vertices, optional samples between them and rows of interior points that shrink towards
 * the centre. SplitByPlane cuts such a patch along a plane into two smaller ones, rebuilds their
 * interiors and returns the first one's share of the area. The steps share the ring order in fRing
 * and the centre, so both must be settled before the interior is placed.
 */
#include "ShadowLightSamples.h"

#include "foundation/LookupTables.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

ZKT_BEGIN_NAMESPACE

namespace {

constexpr float kDistance = 1000000.0f;
constexpr double kRadians = 3.14159265358979323846 / 180.0;

Vector3 Unit(const Vector3& v) {
    const float l = std::sqrt(Dot3(v, v));
    return l > 0 ? Vector3(v.x / l, v.y / l, v.z / l) : v;
}

// A sample at p: its angles and radius from the point, kind 0.
void PlaceSample(General3Point& g, const Vector3& p) {
    g.point = p;
    g.kind = General3Point::kDirection;
    General3PointFromCartesian(g);
}

} // namespace

void ShadowLightSamples::Build(const General3Point& centre, float size, UInt8 shape) {
    fRows = 3;
    fCentre = centre;
    SphericalToFarCartesian(fCentre.spherical, fCentre.point);
    General3PointDirection(fCentre.direction, fCentre.spherical);
    const float radius = kDistance * std::sin(size * kPi180);

    // Shapes 0 and 3 have four vertices starting at 0 degrees, 1 and 4 have four starting at 45,
    // and 2 has eight with no samples between them. Any other value gives eight vertices with edge
    // samples.
    SInt32 n = 8;
    float start = 0;
    bool edges = true;
    switch (shape) {
    case 0:
    case 3:
        n = 4;
        break;
    case 1:
    case 4:
        n = 4;
        start = 45;
        break;
    case 2:
        edges = false;
        break;
    default:
        break;
    }
    fVertexCount = n;
    BuildRing(fCentre, fVertices, radius, n, start, 0);
    fSize = size;

    fPerEdge = edges ? 1 : 0;
    fRingCount = fPerEdge * n + n;
    while (fRingCount > kMaxRing) {
        --fPerEdge;
        fRingCount = fPerEdge * n + n;
    }
    fEdgeCount = std::min<SInt32>(fPerEdge * n, kMaxEdgeSamples);
    // The full ring is walked again and the positions of the vertices are skipped. With four
    // vertices and one sample per edge the ring has 8 steps of 45 degrees and skip is 2, which
    // leaves 45, 135, 225 and 315 degrees after start.
    if (fEdgeCount > 0)
        BuildRing(fCentre, fEdge, radius, fRingCount, start, fRingCount / n);
    BuildInterior();
}

void ShadowLightSamples::RebuildAsOctagon() {
    // The copy keeps Build's argument from referring to fCentre, which Build overwrites.
    const General3Point centre = fCentre;
    Build(centre, fSize, 2);
}

void ShadowLightSamples::BuildRing(const General3Point& c, General3Point* out, float radius,
                                   SInt32 count, float startDegrees, SInt32 skip) {
    if (count <= 0)
        return;
    const float step = 360.0f / float(count);
    const Vector3& d = c.direction;
    // A frame (u, v) perpendicular to the direction; straight up or down any
    // horizontal u serves.
    Vector3 u(1, 0, 0);
    const float h = d.x * d.x + d.y * d.y;
    if (h > 0) {
        // The absolute values lose the signs, so the mirrored candidate is tried as well and the
        // one closer to perpendicular wins. For d = (0.6, 0.8, 0) the first is (0.8, 0.6, 0) with
        // dot product 0.96, and the mirrored one gives 0.
        u = Vector3(std::sqrt(d.y * d.y / h), std::sqrt(d.x * d.x / h), 0);
        const Vector3 flipped(-u.x, u.y, 0);
        if (std::fabs(Dot3(flipped, d)) < std::fabs(Dot3(u, d)))
            u = flipped;
    }
    Vector3 v(0, 0, 1);
    if (std::fabs(d.z) > 0.00001f) {
        // Dividing by the larger component of u avoids a zero divisor. The z part is then solved
        // so that w is perpendicular to d as well; when d.z is near zero the vertical v above is
        // used instead.
        Vector3 w =
            std::fabs(u.x) < std::fabs(u.y) ? Vector3(1, -u.x / u.y, 0) : Vector3(-u.y / u.x, 1, 0);
        w.z = -(w.x * d.x + w.y * d.y) / d.z;
        v = Unit(w);
    }
    SInt32 k = 0;
    for (SInt32 j = 0; j < count; ++j) {
        if (skip != 0 && j % skip == 0)
            continue;
        const double a = (double(j) * step + startDegrees) * kRadians;
        const float ca = float(std::cos(a)), sa = float(std::sin(a));
        General3Point& g = out[k++];
        g = c;
        g.point = c.point + (v * ca - u * sa) * radius;
        General3PointFromCartesian(g);
    }
}

const General3Point& ShadowLightSamples::RingPoint(SInt32 j) const {
    const SInt32 i = fRing[j];
    return i < kMaxVertices ? fVertices[i] : fEdge[i - kMaxVertices];
}

void ShadowLightSamples::BuildInterior() {
    fRingCount = std::min<SInt32>(fRingCount, kMaxRing);
    // Rows are dropped until the interior fits its array; the inner maximum prevents a division by
    // zero for an empty ring.
    fRows = std::clamp<SInt32>(fRows, 0, kMaxInterior / std::max<SInt32>(fRingCount, 1));
    fInteriorCount = fRingCount * fRows;
    SInt32 j = 0;
    for (SInt32 k = 0; k < fVertexCount && j < fRingCount; ++k) {
        // Each vertex is followed by the samples of its edge. Edge entries are offset by
        // kMaxVertices, which is how RingPoint tells the two arrays apart.
        fRing[j++] = k;
        for (SInt32 e = 0; e < fPerEdge && j < fRingCount; ++e)
            fRing[j++] = kMaxVertices + k * fPerEdge + e;
    }
    for (SInt32 i = 0; i < fRows; ++i) {
        // The square root spaces the rows by equal area rather than equal radius: three rows lie
        // at about 0.87, 0.71 and 0.5 of the way from the centre to the ring.
        const float t = std::sqrt(float(fRows - i) / float(fRows + 1));
        for (SInt32 r = 0; r < fRingCount; ++r)
            PlaceSample(fInterior[i * fRingCount + r],
                        fCentre.point + (RingPoint(r).point - fCentre.point) * t);
    }
}

void ShadowLightSamples::ComputeCentre() {
    Vector3 mean;
    General3PointCentroid(fVertices, fVertexCount, mean);
    PlaceSample(fCentre, mean);
}

void ShadowLightSamples::ComputeArea() {
    fArea = 0;
    // A fan of triangles from vertex 0; fewer than three vertices give an area of 0.
    for (SInt32 k = 2; k < fVertexCount; ++k) {
        const Vector3& a = fVertices[0].spherical;
        const Vector3& b = fVertices[k - 1].spherical;
        const Vector3& c = fVertices[k].spherical;
        fArea += SphericalTriangleArea(a.x, a.y, b.x, b.y, c.x, c.y);
    }
}

// Takes one signed value per vertex in side and cuts where the sign changes. It returns 0 and
// leaves both halves untouched if no cut is made. The halves must be objects other than this one,
// since its vertices are read while theirs are written.
float ShadowLightSamples::SplitByPlane(const Plane& plane, ShadowLightSamples& first,
                                       ShadowLightSamples& second, const float* side) const {
    const SInt32 n = fVertexCount;
    // If only one change is found, the second cut lies on the closing edge. Signs +, +, -, - give
    // cuts 2 and 4, so first becomes v0, v1, p1, p2 and second p2, p1, v2, v3.
    SInt32 cuts[2] = {0, n};
    SInt32 found = 0;
    float reference = n > 0 ? side[0] : 0;
    for (SInt32 k = 1; k < n && found < 2; ++k) {
        if (side[k] * reference < 0) {
            cuts[found++] = k;
            reference = side[k];
        }
    }
    if (found == 0)
        return 0;
    const SInt32 c1 = cuts[0], c2 = cuts[1];
    // Halves of more vertices than a set holds (a split of a split) are
    // not made.
    if (c1 + 2 + n - c2 > kMaxVertices || 2 + c2 - c1 > kMaxVertices)
        return 0;
    General3Point p1, p2, near1, near2;
    plane.SafeIntersection(fVertices[c1 - 1], fVertices[c1], p1, near1, near2);
    if (c2 == n)
        plane.SafeIntersection(fVertices[0], fVertices[n - 1], p2, near1, near2);
    else
        plane.SafeIntersection(fVertices[c2 - 1], fVertices[c2], p2, near1, near2);

    SInt32 m = 0;
    for (SInt32 k = 0; k < c1; ++k)
        first.fVertices[m++] = fVertices[k];
    first.fVertices[m++] = p1;
    first.fVertices[m++] = p2;
    for (SInt32 k = c2; k < n; ++k)
        first.fVertices[m++] = fVertices[k];
    first.fVertexCount = m;
    m = 0;
    second.fVertices[m++] = p2;
    second.fVertices[m++] = p1;
    for (SInt32 k = c1; k < c2; ++k)
        second.fVertices[m++] = fVertices[k];
    second.fVertexCount = m;

    for (ShadowLightSamples* half : {&first, &second}) {
        half->fRingCount = half->fVertexCount;
        half->fEdgeCount = 0;
        half->fPerEdge = 0;
        half->fRows = fRows;
        half->fSize = fSize;
        // The centre comes before the interior, whose points are placed between it and the ring.
        half->ComputeCentre();
        for (SInt32 k = 0; k < half->fVertexCount; ++k)
            half->fVertices[k].kind = General3Point::kDirection;
        half->BuildInterior();
        half->ComputeArea();
    }
    const float total = first.fArea + second.fArea;
    return total > 0 ? first.fArea / total : 0.0f;
}

// Takes azimuth and elevation in degrees and returns the area on the unit sphere, which is the sum
// of the three angles minus pi. Corners (0, 0), (90, 0) and (0, 90) have three right angles and
// give pi / 2.
float SphericalTriangleArea(float az0, float el0, float az1, float el1, float az2, float el2) {
    const double az[3] = {az0 * kRadians, az1 * kRadians, az2 * kRadians};
    const double el[3] = {el0 * kRadians, el1 * kRadians, el2 * kRadians};
    auto haversine = [&](int p, int q) {
        const double s = std::sin((az[p] - az[q]) / 2), t = std::sin((el[p] - el[q]) / 2);
        return 2 * std::asin(std::sqrt(std::cos(el[p]) * std::cos(el[q]) * s * s + t * t));
    };
    // Side i lies opposite corner i.
    const double side[3] = {haversine(1, 2), haversine(0, 2), haversine(0, 1)};
    // A side of zero length would make a sine in the divisor below zero.
    if (side[0] == 0 || side[1] == 0 || side[2] == 0)
        return 0;
    double sum = 0;
    for (int i = 0; i < 3; ++i) {
        const double b = side[(i + 1) % 3], c = side[(i + 2) % 3];
        const double cosine =
            (std::cos(side[i]) - std::cos(b) * std::cos(c)) / (std::sin(b) * std::sin(c));
        // Rounding can push the cosine slightly past 1, where acos would return NaN.
        sum += std::acos(std::clamp(cosine, -1.0, 1.0));
    }
    return float(sum - 3.14159265358979323846);
}

ZKT_END_NAMESPACE
