// The scene's distant shadow light given a size: a small polygon on the sky
// around the light's direction, 1,000,000 out from the origin, with the
// points at which soft shadows sample it (its vertices, samples between
// them on the same circle, and rings of samples towards the centre).
#pragma once

#include "foundation/Plane.h"

ZKT_BEGIN_NAMESPACE

class ShadowLightSamples {
public:
    enum { kMaxVertices = 9, kMaxInterior = 80, kMaxEdgeSamples = 12, kMaxRing = 16 };

    ShadowLightSamples() = default;

    // Shape 0 (and 3) a square, 1 (and 4) a diamond, 2 an octagon, any
    // other an octagon with a sample between each two vertices; size is the
    // angular radius in degrees.
    void Build(const General3Point& centre, float size, UInt8 shape);
    void RebuildAsOctagon();
    // Splits the vertex polygon where the plane cuts it (the signs of
    // side[k] tell each vertex's side) and answers the first half's share of
    // the area; 0, with both halves untouched, when nothing is cut.
    float SplitByPlane(const Plane& plane, ShadowLightSamples& first, ShadowLightSamples& second,
                       const float* side) const;

    void ComputeCentre();
    void BuildInterior();
    void ComputeArea();
    // count points round the centre on a circle of the radius, from the
    // start angle; with skip, the positions that are multiples of it are
    // left out.
    static void BuildRing(const General3Point& centre, General3Point* out, float radius,
                          SInt32 count, float startDegrees, SInt32 skip);

    const General3Point& Centre() const { return fCentre; }
    float Size() const { return fSize; }
    float Area() const { return fArea; }
    SInt32 VertexCount() const { return fVertexCount; }
    SInt32 RowCount() const { return fRows; }
    SInt32 InteriorCount() const { return fInteriorCount; }
    SInt32 EdgeSampleCount() const { return fEdgeCount; }
    SInt32 RingCount() const { return fRingCount; }
    SInt32 EdgeSamplesPerEdge() const { return fPerEdge; }
    const General3Point& Vertex(SInt32 i) const { return fVertices[i]; }
    const General3Point& Interior(SInt32 i) const { return fInterior[i]; }
    const General3Point& EdgeSample(SInt32 i) const { return fEdge[i]; }

private:
    const General3Point& RingPoint(SInt32 j) const;

    General3Point fCentre;
    float fSize = 0;
    General3Point fVertices[kMaxVertices];
    General3Point fInterior[kMaxInterior];
    General3Point fEdge[kMaxEdgeSamples];
    // Ring order as indexes (vertex k is k, edge sample j is kMaxVertices +
    // j), so that a copied set reads its own points.
    SInt32 fRing[kMaxRing + 1] = {};
    float fArea = 0;
    SInt32 fVertexCount = 0;
    SInt32 fRows = 0;
    SInt32 fInteriorCount = 0;
    SInt32 fEdgeCount = 0;
    SInt32 fRingCount = 0;
    SInt32 fPerEdge = 0;
};

// The area (steradians) of the spherical triangle of three corners given as
// (azimuth, elevation) in degrees; 0 when two corners coincide.
float SphericalTriangleArea(float az0, float el0, float az1, float el1, float az2, float el2);

ZKT_END_NAMESPACE
