// The hard shadow a flat caster throws on a flat receiver from one light
// point, and the casters that exist only so that every pair has one (a
// caster on a sphere receiver casts nothing).
#pragma once

#include "CastShadow.h"
#include "RectangleMapper.h"
#include "foundation/Plane.h"
#include "render/resampling/PolygonLightBlur.h"

#include <memory>

ZKT_BEGIN_NAMESPACE

class AlphaMap;
class AlphaMapResample;
class BaseResample;

class PlaneOnPlaneShadowCaster : public PointShadowCaster {
public:
    PlaneOnPlaneShadowCaster();
    ~PlaneOnPlaneShadowCaster() override;

    // Throws paramErr for a pair it cannot answer (a caster without a
    // plane or a resampler). A shadow source, when given, stands for the
    // caster's alpha. With mapping ranges (soft shadows) MapPixelToCaster
    // answers over the rows the caster's view can reach.
    void Setup(Host* host, ZSpaceLayer* caster, ZSpaceLayer* receiver, const ShortRect& bounds,
               const General3Point& light, AlphaMap* alpha = nullptr, bool mappingRange = false);

    SInt32 LineShadow(SInt32 line, SInt32 column, SInt32 value, UInt8* first, UInt8* second,
                      ZSpaceResampleLayerBuffer* buffer) override;
    bool IsPointShadowed(const Vector3& point) override;
    UInt32 PixelShadow(SInt32 line, SInt32 column, ZSpaceResampleLayerBuffer* buffer) override;
    UInt8 CasterAlphaAt(SInt32 x, SInt32 y) override;

    // The caster source position (24.8, saturated) where the ray from the
    // light through a receiver position meets the caster; false when the
    // caster does not lie between them.
    bool MapToCaster(float line, float column, SInt32& h, SInt32& v) const;
    // The same for a pixel's centre and for its four corners (row, column),
    // (row, column + 1), (row + 1, column), (row + 1, column + 1); false
    // outside the row's candidate span or when a ray misses.
    bool MapPixelToCaster(SInt32 line, SInt32 column, Fixed24Point& out) const;
    bool MapCellCorners(SInt32 line, SInt32 column, Fixed24Point out[4]) const;

    // The shadow's box on the receiver; soft shadows give all their casters
    // one box, from which each builds its row spans again.
    const LongRect& GetLongBounds() const { return fLongBounds; }
    const FloatRect& GetFloatBounds() const { return fFloatBounds; }
    void SetBounds(const LongRect& bounds, const FloatRect& floatBounds);
    // A row's candidate span [start, end) in destination columns; false
    // when no part of the row can be in shadow.
    bool CandidateSpan(SInt32 line, SInt32& start, SInt32& end) const;
    // A row's full span [start, end): shadowed without the plane test;
    // false when empty.
    bool FullSpan(SInt32 line, SInt32& start, SInt32& end) const;
    // The columns where the caster's plane crosses the row's top and
    // bottom boundary (edge-on casters).
    void EdgeCrossings(SInt32 line, float& top, float& bottom) const;
    bool IsAffine() const { return fAffine; }
    const PolygonLightMatrix& GetMatrix() const { return fMatrix; }
    SInt32 GetValidCount() const { return fValidCount; }
    SInt32 GetBehindCount() const { return fBehindCount; }
    bool IsPartial() const { return fPartial; }
    bool IsEdgeOn() const { return fEdgeOn; }
    const Plane& GetCasterPlane() const { return fCasterPlane; }
    const BaseResample* GetSampler() const { return fSampler; }
    // The caster alpha over the footprint of receiver pixel (line, column).
    UInt32 PixelAmount(SInt32 line, SInt32 column) const;
    // The caster alpha over the part of grid cell (line, column) that lies
    // behind the caster's plane, the cell cut where the plane crosses it.
    UInt32 LineAmount(SInt32 line, SInt32 column) const;
    // Where the line through two receiver positions meets the caster's
    // plane, in the caster's source; false for a line of no length.
    bool ProjectEdgeCrossing(float lineA, float columnA, float lineB, float columnB,
                             Fixed24Point& out) const;

private:
    UInt32 OpacityRule(UInt32 amount) const;
    void WorldToSource(const Vector3& onCaster, SInt32& h, SInt32& v) const;
    // The coverage of the points' bounding box.
    UInt32 BoxAlpha(const Fixed24Point* points, SInt32 count) const;
    // Where the light through each caster corner meets the receiver, and
    // the box and row spans that follow.
    void FindShadowCorners();
    // Candidate spans of the bounds' box.
    void BoundsSpans();
    // The mapping, then the candidate and full spans; edge-on casters have
    // their spans cut where the caster's plane crosses the row boundaries.
    void Build();
    void CutAtCasterPlane();
    // A receiver position (destination line, column) through the matrix,
    // 24.8 and saturated.
    void MapPosition(float line, float column, SInt32& h, SInt32& v) const;

    ZSpaceLayer* fCaster = nullptr;
    ZSpaceLayer* fReceiver = nullptr;
    Plane fCasterPlane;
    General3Point fLight;
    const BaseResample* fSampler = nullptr;
    std::unique_ptr<AlphaMapResample> fOwnSampler; // over a shadow source
    // Caster source position = origin + h * column axis + v * row axis.
    Vector3 fOrigin, fColumnAxis, fRowAxis;
    double fInverse[2][2] = {};
    bool fLayerOrder = false;
    ShortRect fBounds;
    SInt32 fValidCount = 0;
    SInt32 fBehindCount = 0;
    bool fPartial = false;
    bool fEdgeOn = false;
    LongRect fLongBounds;
    FloatRect fFloatBounds;
    bool fBehindCamera = false;
    bool fMappingRange = false;
    bool fAffine = false;
    SInt32 fLastValid = -1;
    // The shadow quad on the receiver, in the receiver rectangle's own
    // rows and columns, and the caster's source corners it shows.
    Vector2 fQuad[4];
    Vector2 fSourceCorners[4];
    PolygonLightMatrix fMatrix;
    RectangleMapper fMapper;
    // Per receiver row (bounds height).
    std::unique_ptr<UInt8[]> fCandidateUsed;
    std::unique_ptr<SInt32[]> fCandidateStart;
    std::unique_ptr<SInt32[]> fCandidateEnd;
    std::unique_ptr<SInt32[]> fFullStart;
    std::unique_ptr<SInt32[]> fFullEnd;
    std::unique_ptr<UInt8[]> fMapUsed;
    std::unique_ptr<SInt32[]> fMapStart;
    std::unique_ptr<SInt32[]> fMapEnd;
    // Per row boundary (height + 1).
    std::unique_ptr<float[]> fEdgeLeft;
    std::unique_ptr<float[]> fEdgeRight;
    // Per row: where the caster's plane crosses its top and bottom boundary.
    std::unique_ptr<float[]> fCrossTop;
    std::unique_ptr<float[]> fCrossBottom;
};

class PlaneOnSphereShadowCaster : public PointShadowCaster {
public:
    PlaneOnSphereShadowCaster() : PointShadowCaster(nullptr) {}
    SInt32 LineShadow(SInt32, SInt32, SInt32, UInt8* first, UInt8* second,
                      ZSpaceResampleLayerBuffer*) override;
    // It holds no plane: nothing is ever shadowed.
    bool IsPointShadowed(const Vector3&) override { return false; }
    UInt32 PixelShadow(SInt32, SInt32, ZSpaceResampleLayerBuffer*) override { return 0; }
    UInt8 CasterAlphaAt(SInt32, SInt32) override { return 0; }
};

class SphereOnSphereShadowCaster : public PlaneOnSphereShadowCaster {
public:
    // Both surfaces lie on no ray between a point and the light.
    void FrontBackTest(bool& front, bool& back, const Vector3&) const { front = back = false; }
};

// The row and column of the first set (or clear) flag of a 2 x 2 block in
// row-major order; row 2, column 0 when there is none.
void FindFirstSetCell(const UInt8 flags[4], SInt32& row, SInt32& column);
void FindFirstClearCell(const UInt8 flags[4], SInt32& row, SInt32& column);

// The 24.8 form of a source coordinate: saturates instead of overflowing.
SInt32 SaturatedFixed24(double value);

ZKT_END_NAMESPACE
