#include "CastShadow.h"

#include "MultiPlane.h"
#include "PlaneShadowCaster.h"
#include "ZSpaceLayer.h"
#include "ZSpaceShadowData.h"
#include "foundation/LException.h"

ZKT_BEGIN_NAMESPACE

void CastShadow::Setup(Host* host, ZSpaceLayer* caster, ZSpaceLayer* receiver,
                       const ShortRect& bounds, const Vector3& lightPosition, SInt32,
                       SInt32 lightIndex, SInt32 slot) {
    fSoft = false;
    SetHost(host);
    fLightPoint = General3Point();
    fLightPoint.point = lightPosition;
    fLightPoint.kind = General3Point::kCartesian;
    fCaster = caster;
    fReceiver = receiver;
    fBounds = bounds;
    fStraddles = false;
    // A blurred shadow source stands in for the caster's alpha; it is not
    // built yet, so such a light fails rather than cast the sharp alpha.
    const MultiPlane* scene = caster != nullptr ? caster->fScene : nullptr;
    const ShadowSourceBlurDataBlock* blur =
        scene != nullptr ? scene->GetShadowSourceBlurDataBlock(lightIndex) : nullptr;
    if (blur != nullptr && blur->softness != 0)
        ThrowOSErr(paramErr);
    BuildPointCaster(caster, receiver, slot);
}

void CastShadow::SetupSceneShadow(Host* host, ZSpaceLayer* caster, ZSpaceLayer* receiver,
                                  const ShortRect& bounds, const ZSpaceShadowData& data,
                                  const void* alpha) {
    const bool flat = caster != nullptr && receiver != nullptr &&
                      caster->fLayerKind == ZSpaceLayer::kFlatLayer &&
                      receiver->fLayerKind == ZSpaceLayer::kFlatLayer;
    fSoft = data.softness != 0 && data.lightPoint.kind == General3Point::kDirection &&
            alpha == nullptr && flat;
    SetHost(host);
    fLightPoint = data.lightPoint;
    fCaster = caster;
    fReceiver = receiver;
    fBounds = bounds;
    fStraddles = false;
    // Soft casters and blurred shadow sources are not built yet: the scene
    // fails rather than draw a hard shadow in their place.
    if (fSoft || alpha != nullptr)
        ThrowOSErr(paramErr);
    BuildPointCaster(caster, receiver, receiver != nullptr ? receiver->fLightCount : 0);
}

void CastShadow::BuildPointCaster(ZSpaceLayer* caster, ZSpaceLayer* receiver, SInt32) {
    if (caster == nullptr || receiver == nullptr)
        ThrowOSErr(paramErr);
    const bool flatCaster = caster->fLayerKind == ZSpaceLayer::kFlatLayer;
    const bool flatReceiver = receiver->fLayerKind == ZSpaceLayer::kFlatLayer;
    if (flatCaster && flatReceiver) {
        auto plane = std::make_unique<PlaneOnPlaneShadowCaster>();
        plane->Setup(GetHost(), caster, receiver, fBounds, fLightPoint);
        AdoptPointCaster(std::move(plane));
    } else if (flatCaster) {
        AdoptPointCaster(std::make_unique<PlaneOnSphereShadowCaster>());
    } else if (!flatReceiver) {
        AdoptPointCaster(std::make_unique<SphereOnSphereShadowCaster>());
    } else {
        // A sphere's shadow on a flat layer is not built yet.
        ThrowOSErr(paramErr);
    }
}

void CastShadow::AdoptPointCaster(std::unique_ptr<PointShadowCaster> caster) {
    fPointCaster = std::move(caster);
    fCasterFlag = fPointCaster ? fPointCaster->fLightSide : 0;
}

UInt32 CastShadow::ShadowAt(SInt32 line, SInt32 column, ZSpaceResampleLayerBuffer* buffer) const {
    return fPointCaster ? fPointCaster->PixelShadow(line, column, buffer) : 0;
}

SInt32 CastShadow::ShadowLine(SInt32 line, SInt32 column, SInt32 value, UInt8* first, UInt8* second,
                              ZSpaceResampleLayerBuffer* buffer) const {
    if (!fPointCaster)
        return 0;
    return fPointCaster->LineShadow(line, column, value, first, second, buffer);
}

void CastShadow::ShadowLineSplit(SInt32, SInt32, SInt32, UInt8* a1, UInt8* a2, UInt8* b1, UInt8* b2,
                                 ZSpaceResampleLayerBuffer*) const {
    // Only soft shadows split, and no soft shadow is set up yet.
    for (UInt8* p : {a1, a2, b1, b2})
        if (p != nullptr)
            *p = 0;
}

bool CastShadow::IsPointShadowed(const Vector3& point) const {
    return fPointCaster && fPointCaster->IsPointShadowed(point);
}

ZKT_END_NAMESPACE
