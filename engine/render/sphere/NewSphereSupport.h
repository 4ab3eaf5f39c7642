// The sphere support of the compositor's sphere layers: the sight line of
// every destination grid point meets the sphere directly, through per-row
// and per-column coefficient tables built once, so that each grid point
// costs three table additions and a square root.
#pragma once

#include "CommonSphereSupport.h"

#include <memory>

ZKT_BEGIN_NAMESPACE

class SphereProjector;

// Roots of a t^2 + b t + c; without real roots (an unordered discriminant
// counts as real) every requested root is -b / 2a.
void QuadraticRootPair(float a, float b, float c, float* lower, float* upper, bool* real);
void QuadraticLowerRoot(const float* a, const float* b, const float* c, float* out, bool* real);
void QuadraticUpperRoot(const float* a, const float* b, const float* c, float* out, bool* real);

class NewSphereSupport : public CommonSphereSupport {
public:
    NewSphereSupport(Host* host, const SphereDistortionData* data, PixWorld* texture,
                     PixWorld* destination, bool composite, bool externalPoints);
    ~NewSphereSupport() override;

    // Share of the pixel's 8 x 8 sub-samples whose sight lines meet the
    // sphere: 255 (8 bits) or 0x8000 (16 bits) for all of them.
    EngineChannel EdgeCoverage(long row, long column) const override;
    void MapMirroredLines(long, long) override {}
    void MapLinesAboutCentre(long, long) override {}
    // The inside span [first, last) of one grid row into the map. Rows may
    // be mapped from several threads at once.
    void MapLine(long row) override;
    // Every row's fringe columns outside its inside span.
    void MapEdgePixels() override;

    void BuildRowSpans();
    void ReleaseTables();

    // A row's outline ends, in columns, as whole span columns: the ceiling
    // of the left end, and the right end rounded half away from zero and
    // limited to the last column.
    static SInt32 SpanFirstColumn(float left);
    static SInt32 SpanLastColumn(float right, long lastColumn);

    const SphereProjector* GetProjector() const { return fProjector; }
    const Vector3& GetSphereCentre() const { return fCentre; }
    const Vector3& GetCamera() const { return fCamera; }

protected:
    // The sight-line root of grid point (column, row) for the rendered face
    // and the vector from that point of the sphere to its centre.
    float GridRoot(long row, long column) const;
    Vector3 HitVector(long row, long column, float t) const;
    // 16.16 polar angle and longitude of a vector in the texture's frame.
    void VectorAngles(float x, float y, float z, SInt32 angles[2]) const;
    // Whether the map holds points of its own to write.
    bool MapHasPoints() const;

    Vector3 fCentre;
    Vector3 fCamera;
    float fDx = 0, fDy = 0, fDzPrime = 0;
    float fDx2 = 0, fDy2 = 0, fDzPrime2 = 0;
    float fCrossX = 0, fCrossY = 0; // 2 dx dz', 2 dy dz'
    float fBaseTerm = 0;
    float* fRowOffsets = nullptr;
    float* fRowSlopes = nullptr;
    float* fRowSlopeSquares = nullptr;
    float* fRowA = nullptr;
    float* fRowB = nullptr;
    float* fRowC = nullptr;
    float* fColumnOffsets = nullptr;
    float* fColumnSlopes = nullptr;
    float* fColumnSlopeSquares = nullptr;
    float* fColumnA = nullptr;
    float* fColumnB = nullptr;
    float* fColumnC = nullptr;
    SphereProjector* fProjector = nullptr;
    float fPixelAspect = 1;
};

ZKT_END_NAMESPACE
