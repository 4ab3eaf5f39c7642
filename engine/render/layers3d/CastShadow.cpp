#include "CastShadow.h"

ZKT_BEGIN_NAMESPACE

void CastShadow::Setup(Host* host, ZSpaceLayer* caster, ZSpaceLayer* receiver,
                       const ShortRect& bounds, const Vector3& lightPosition, SInt32, SInt32,
                       SInt32) {
    fSoft = false;
    SetHost(host);
    fLightPoint = lightPosition;
    fCaster = caster;
    fReceiver = receiver;
    fBounds = bounds;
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

bool CastShadow::IsPointShadowed(const Vector3& point) const {
    return fPointCaster && fPointCaster->IsPointShadowed(point);
}

ZKT_END_NAMESPACE
