// The shadow one caster layer throws on one receiver layer from one light.
// The geometry that answers the queries is a point shadow caster chosen by
// the caster's and the receiver's kinds; the cast shadow owns it and
// answers through it. Amounts are bytes: 0 no shadow, 255 full shadow.
#pragma once

#include "foundation/Geometry2D.h"
#include "foundation/Plane.h"
#include "ShadowLightSamples.h"
#include "foundation/ChannelMath.h"
#include "jobs/HostDependent.h"

#include <memory>

ZKT_BEGIN_NAMESPACE

class AlphaMap;
class PlaneOnPlaneShadowCaster;
class SoftShadowCaster;
class ZSpaceLayer;
class ZSpaceResampleLayerBuffer;
struct ZSpaceShadowData;

// An alpha of the build as a shadow amount: amounts are bytes in both
// builds.
constexpr UInt32 EngineChannelToByte(UInt32 v) {
#if ZKT_IS_16BIT
    return (v * 255 + UInt32(kEngineChannelMax) / 2) / UInt32(kEngineChannelMax);
#else
    return v;
#endif
}

// The geometry of one caster and receiver pair. Queries only read the
// caster (a per-row cache lives in the caller's layer buffer), so render
// threads share it.
// The bounding box of 24.8 source points.
struct Fixed24Bounds {
    SInt32 left = 0, right = 0, top = 0, bottom = 0;
    Fixed24Bounds(const Fixed24Point* points, SInt32 count);
    UInt32 Width() const { return UInt32(UInt64(SInt64(right) - left)); }
    UInt32 Height() const { return UInt32(UInt64(SInt64(bottom) - top)); }
};

class PointShadowCaster : public HostDependent {
public:
    explicit PointShadowCaster(Host* host) : HostDependent(host) {}
    ~PointShadowCaster() override = default;

    // The two shadow bytes at a receiver position; the value is not read.
    virtual SInt32 LineShadow(SInt32 line, SInt32 column, SInt32 value, UInt8* first, UInt8* second,
                              ZSpaceResampleLayerBuffer* buffer) = 0;
    virtual bool IsPointShadowed(const Vector3& point) = 0;
    // 0..255 at a receiver pixel.
    virtual UInt32 PixelShadow(SInt32 line, SInt32 column, ZSpaceResampleLayerBuffer* buffer) = 0;
    virtual UInt8 CasterAlphaAt(SInt32 x, SInt32 y) = 0;

    // The caster's plane lies between the light and the camera.
    UInt8 fLightSide = 0;
};

class CastShadow : public HostDependent {
public:
    static constexpr UInt32 kFullShadow = 255;

    CastShadow();
    ~CastShadow() override;
    CastShadow(const CastShadow&) = delete;
    CastShadow& operator=(const CastShadow&) = delete;

    // Binds a light's shadow of caster on receiver and builds its caster.
    void Setup(Host* host, ZSpaceLayer* caster, ZSpaceLayer* receiver, const ShortRect& bounds,
               const Vector3& lightPosition, SInt32 strength, SInt32 lightIndex, SInt32 slot);
    // The scene shadow of caster on receiver under the scene's shadow light;
    // alpha stands for the caster's own alpha when given. A soft light that
    // the caster's plane cuts is rebuilt in data as an octagon when it was
    // a square with edge samples.
    void SetupSceneShadow(Host* host, ZSpaceLayer* caster, ZSpaceLayer* receiver,
                          const ShortRect& bounds, ZSpaceShadowData& data, AlphaMap* alpha);
    // Chooses the geometry by the caster's and receiver's kinds.
    void BuildPointCaster(ZSpaceLayer* caster, ZSpaceLayer* receiver, SInt32 slot);
    // Takes the geometry that answers the queries; its light-side byte
    // becomes the caster flag.
    void AdoptPointCaster(std::unique_ptr<PointShadowCaster> caster);

    // 0 while no caster answers.
    UInt32 ShadowAt(SInt32 line, SInt32 column, ZSpaceResampleLayerBuffer* buffer) const;
    SInt32 ShadowLine(SInt32 line, SInt32 column, SInt32 value, UInt8* first, UInt8* second,
                      ZSpaceResampleLayerBuffer* buffer) const;
    // Whether the caster hides the light from a point of the receiver;
    // false while no caster answers.
    bool IsPointShadowed(const Vector3& point) const;
    // Only the second bytes carry results; the first are always 0.
    void ShadowLineSplit(SInt32 line, SInt32 column, SInt32 value, UInt8* a1, UInt8* a2, UInt8* b1,
                         UInt8* b2, ZSpaceResampleLayerBuffer* buffer) const;
    bool GetStraddles() const { return fStraddles; }
    // The soft caster of one side of the light (1 only when it straddles).
    const SoftShadowCaster* GetSoftCaster(int i) const;
    const PointShadowCaster* GetPointCaster() const { return fPointCaster.get(); }

    ZSpaceLayer* GetCaster() const { return fCaster; }
    ZSpaceLayer* GetReceiver() const { return fReceiver; }
    bool IsSoft() const { return fSoft; }
    // The caster's light-side byte: the owners record the shadow's kind by it.
    UInt8 GetCasterFlag() const { return fCasterFlag; }

private:
    AlphaMap* fShadowSourceAlpha = nullptr; // not owned
    ZSpaceLayer* fCaster = nullptr;
    ZSpaceLayer* fReceiver = nullptr;
    bool fSoft = false;
    std::unique_ptr<PointShadowCaster> fPointCaster;
    const Plane* fCasterPlane = nullptr;                       // the caster's; soft shadows only
    std::unique_ptr<PlaneOnPlaneShadowCaster[]> fPlaneCasters; // two, soft only
    std::unique_ptr<SoftShadowCaster[]> fSoftCasters;          // two, soft only
    ShadowLightSamples fLightParts[2];
    bool fSplitCasterFlag = false;
    SInt32 fLightVertexCount = 0;
    ShortRect fBounds;
    General3Point fLightPoint;
    bool fStraddles = false;
    UInt8 fCasterFlag = 0;
};

ZKT_END_NAMESPACE
