// The hard shadow a sphere layer throws on a flat layer from one light
// point. A row table built once says which receiver columns the shadow can
// reach; per pixel the rays from the receiver's corners to the light meet
// the sphere, and the caster's alpha over the near and the far surface
// footprints gives the amount. A soft band 0.15 wide round the outline
// fades the edge.
#pragma once

#include "CastShadow.h"

#include <memory>

ZKT_BEGIN_NAMESPACE

class AlphaMap;
class CurvyAlphaMapResample;
class CurvyZSpaceResample;
class SphereProjector;
class ZSpaceSphereSupport;
struct ShadowBuffer;

class SphereOnPlaneShadowCaster : public PointShadowCaster {
public:
    static constexpr float kShadowBand = 0.15f;

    // The receiver plane does not come between the light and the sphere;
    // it comes between them nearer the light than the centre; the sphere
    // touches or cuts it.
    enum SpanMode : UInt8 { kClear = 0, kPlaneBeforeSphere = 1, kSphereCutsPlane = 2 };

    SphereOnPlaneShadowCaster();
    ~SphereOnPlaneShadowCaster() override;

    // Throws paramErr for a caster that is no sphere layer or a receiver
    // without a plane.
    void Setup(Host* host, ZSpaceLayer* caster, ZSpaceLayer* receiver, const ShortRect& bounds,
               const General3Point& light, AlphaMap* alpha, SInt32 slot);
    // The row table.
    void Build();

    SInt32 LineShadow(SInt32 line, SInt32 column, SInt32 value, UInt8* nearByte, UInt8* farByte,
                      ZSpaceResampleLayerBuffer* buffer) override;
    bool IsPointShadowed(const Vector3& point) override;
    UInt32 PixelShadow(SInt32 line, SInt32 column, ZSpaceResampleLayerBuffer* buffer) override;
    UInt8 CasterAlphaAt(SInt32, SInt32) override { return 0; }

    // Whether the sphere's near and far surfaces lie between the point and
    // the light.
    void FrontBackTest(bool& front, bool& back, const Vector3& point) const;
    // 0..256: how much of the pixel's 4 x 4 rays pass inside the band.
    UInt32 PenumbraFactor(SInt32 line, SInt32 column) const;
    // Sub-samples of the pixel counted by how many sphere surfaces lie
    // between each and the light.
    void ClassifySubsamples(SInt32 line, SInt32 column, SInt32 counts[3], SInt32 level) const;

    UInt8 GetSpanMode() const { return fSpanMode; }
    bool IsLightInside() const { return fLightInside; }
    SInt32 GetFirstRow() const { return fFirstRow; }
    SInt32 GetLastRow() const { return fLastRow; }
    // The row's shadow span [first, end) in destination columns; empty
    // with end <= first.
    void GetRowSpan(SInt32 line, SInt32& first, SInt32& end) const;
    void GetInnerSpan(SInt32 line, SInt32& first, SInt32& end) const;

    // Screen combination of two amounts.
    static UInt32 Screen(UInt32 a, UInt32 b);

private:
    struct Row {
        UInt8 marked = 0; // the base sphere's shadow reaches the row
        SInt32 markFirst = 0, markEnd = -1;
        SInt32 outerFirst = 0, outerEnd = -1;
        SInt32 first = 0, end = -1; // the finished shadow span
        SInt32 innerFirst = 0, innerEnd = -1;
        UInt8 cut = 0; // span mode 2: the row's line cuts the sphere
        SInt32 cutFirst = 0, cutLast = -1;
        UInt8 twoRowSoft = 0;
        SInt32 softFirst = 0, softLast = -1;
    };
    // One corner ray in the caster's source.
    struct Ray {
        Fixed24Point nearPoint, farPoint;
        bool hit = false;
    };

    bool CornerRay(const Vector3& from, Vector3& nearPoint, Vector3& farPoint) const;
    bool CornerRayAt(const Vector3& from, Vector3& nearPoint, Vector3& farPoint,
                     bool fallback) const;
    Ray ComputeRay(SInt32 line, SInt32 column) const;
    Ray CachedRay(ShadowBuffer* cache, bool nextRow, SInt32 line, SInt32 column) const;
    // The four corner rays of a cell, the last always computed; whether any
    // hit.
    bool CellCorners(SInt32 line, SInt32 column, ZSpaceResampleLayerBuffer* buffer,
                     Ray rays[4]) const;
    UInt32 QuadShadow(const Fixed24Point& a, const Fixed24Point& b, const Fixed24Point& c,
                      const Fixed24Point& d) const;
    UInt32 NearShadow(const Ray rays[4]) const;
    UInt32 CombinedShadow(const Ray rays[4]) const;
    UInt32 ApplyPenumbra(UInt32 v, SInt32 line, SInt32 column) const;
    UInt32 OpacityRule(UInt32 amount) const;
    UInt32 SurfaceAlphaByte(const Vector3& p) const;
    // Low quality: the pixel's own corner ray against the surface alpha.
    bool LowRay(SInt32 line, SInt32 column, UInt32& nearAlpha, UInt32& both) const;
    UInt32 HighQualityShadow(SInt32 line, SInt32 column, ZSpaceResampleLayerBuffer* buffer);
    UInt32 LowQualityShadow(SInt32 line, SInt32 column);
    // With the light inside, receiver points inside the sphere (span modes
    // 1 and 2) take no shadow.
    bool InsideTheSphere(SInt32 line, SInt32 column) const;
    const Row* RowAt(SInt32 line) const;
    float ColumnOf(const Vector3& p) const;

    void ClipToLightSide(SInt32 line, SInt32& s, SInt32& e, Vector3& p1, Vector3& p2) const;
    void ClipToShadow(SInt32 line, SInt32& s, SInt32& e, Vector3& p1, Vector3& p2,
                      const SphereProjector& projector, bool inner) const;
    void ClipIntersectingRow(SInt32 line, SInt32& s, SInt32& e, SInt32& outerFirst,
                             SInt32& outerEnd, Vector3& p1, Vector3& p2, Row& row) const;
    void FinishSpans();

    ZSpaceLayer* fCaster = nullptr;
    ZSpaceLayer* fReceiver = nullptr;
    const CurvyZSpaceResample* fResampler = nullptr;
    std::unique_ptr<CurvyAlphaMapResample> fAlphaResampler;
    const ZSpaceSphereSupport* fSupport = nullptr;
    Vector3 fCentre;
    float fRadius = 0;
    std::unique_ptr<SphereProjector> fProjectors[3]; // base, band, far
    Vector3 fLight;
    Vector3 fLightToCentre;
    float fLightDistance = 0;
    bool fLightInside = false;
    bool fCameraInside = false;
    Vector3 fCamera;
    ShortRect fBounds;
    SInt32 fSlot = 0;
    SInt32 fCasterIndex = 0;
    bool fHighQuality = true;
    UInt8 fSpanMode = kClear;
    SInt32 fFirstRow = 0;
    SInt32 fLastRow = -1;
    std::unique_ptr<Row[]> fRows; // box height + 1
};

ZKT_END_NAMESPACE
