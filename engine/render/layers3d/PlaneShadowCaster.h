// The hard shadow a flat caster throws on a flat receiver from one light
// point, and the casters that exist only so that every pair has one (a
// caster on a sphere receiver casts nothing).
#pragma once

#include "CastShadow.h"
#include "foundation/Plane.h"

ZKT_BEGIN_NAMESPACE

class BaseResample;

class PlaneOnPlaneShadowCaster : public PointShadowCaster {
public:
    PlaneOnPlaneShadowCaster() : PointShadowCaster(nullptr) {}

    // Throws paramErr for a pair it cannot answer (a caster without a
    // plane or a resampler, a shadow source it cannot read).
    void Setup(Host* host, ZSpaceLayer* caster, ZSpaceLayer* receiver, const ShortRect& bounds,
               const General3Point& light);

    SInt32 LineShadow(SInt32 line, SInt32 column, SInt32 value, UInt8* first, UInt8* second,
                      ZSpaceResampleLayerBuffer* buffer) override;
    bool IsPointShadowed(const Vector3& point) override;
    UInt32 PixelShadow(SInt32 line, SInt32 column, ZSpaceResampleLayerBuffer* buffer) override;
    UInt8 CasterAlphaAt(SInt32 x, SInt32 y) override;

    // The caster source position (24.8, saturated) where the ray from the
    // light through a receiver position meets the caster; false when the
    // caster does not lie between them.
    bool MapToCaster(float line, float column, SInt32& h, SInt32& v) const;
    // The caster alpha over the footprint of receiver pixel (line, column).
    UInt32 PixelAmount(SInt32 line, SInt32 column) const;

private:
    UInt32 OpacityRule(UInt32 amount) const;

    ZSpaceLayer* fCaster = nullptr;
    ZSpaceLayer* fReceiver = nullptr;
    Plane fCasterPlane;
    General3Point fLight;
    const BaseResample* fSampler = nullptr;
    // Caster source position = origin + h * column axis + v * row axis.
    Vector3 fOrigin, fColumnAxis, fRowAxis;
    double fInverse[2][2] = {};
    bool fLayerOrder = false;
    ShortRect fBounds;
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

// The 24.8 form of a source coordinate: saturates instead of overflowing.
SInt32 SaturatedFixed24(double value);

ZKT_END_NAMESPACE
