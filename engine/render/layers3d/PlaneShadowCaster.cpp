#include "PlaneShadowCaster.h"

#include "MultiPlaneLayer.h"
#include "ZSpaceLayer.h"
#include "foundation/ChannelMath.h"
#include "foundation/LException.h"
#include "render/resampling/BaseResample.h"

#include <algorithm>
#include <cmath>

ZKT_BEGIN_NAMESPACE

namespace {

constexpr double kFarSource = 8388608.0;

Vector3 Minus(const Vector3& a, const Vector3& b) {
    return Vector3(a.x - b.x, a.y - b.y, a.z - b.z);
}
double Dot(const Vector3& a, const Vector3& b) {
    return double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z;
}

UInt32 AlphaByte(UInt32 alpha) {
#if ZKT_IS_16BIT
    return (alpha * 255 + UInt32(kEngineChannelMax) / 2) / UInt32(kEngineChannelMax);
#else
    return alpha;
#endif
}

} // namespace

SInt32 SaturatedFixed24(double value) {
    // 8388608 x 256 is 2^31: one past the largest 32-bit value.
    const double v = std::clamp(value, -kFarSource, kFarSource) * 256.0;
    if (v >= 2147483647.0)
        return 2147483647;
    if (v <= -2147483648.0)
        return SInt32(-2147483647 - 1);
    return SInt32(v);
}

void PlaneOnPlaneShadowCaster::Setup(Host* host, ZSpaceLayer* caster, ZSpaceLayer* receiver,
                                     const ShortRect& bounds, const General3Point& light) {
    SetHost(host);
    fCaster = caster;
    fReceiver = receiver;
    fLight = light;
    fBounds = bounds;
    auto* flat = dynamic_cast<MultiPlaneLayer*>(caster);
    Plane* plane = caster != nullptr ? caster->GetPlane() : nullptr;
    if (flat == nullptr || plane == nullptr || receiver == nullptr ||
        receiver->GetPlane() == nullptr)
        ThrowOSErr(paramErr);
    fCasterPlane = *plane;
    fSampler = caster->fResampler != nullptr ? caster->fResampler : flat->GetResampler();
    if (fSampler == nullptr)
        ThrowOSErr(paramErr);
    fLayerOrder = receiver->fCoincident && caster->fLayerIndex >= 0 &&
                  receiver->fCoincident[size_t(caster->fLayerIndex)] != 0;
    // A flat layer's source maps affinely into the scene.
    Vector3 row;
    flat->SourceToWorld(fOrigin, 0.0f, 0.0f);
    flat->SourceToWorld(fColumnAxis, 0.0f, 1.0f);
    flat->SourceToWorld(row, 1.0f, 0.0f);
    fColumnAxis = Minus(fColumnAxis, fOrigin);
    fRowAxis = Minus(row, fOrigin);
    const double a = Dot(fColumnAxis, fColumnAxis), b = Dot(fColumnAxis, fRowAxis),
                 d = Dot(fRowAxis, fRowAxis);
    const double det = a * d - b * b;
    if (!(std::fabs(det) > 1e-12))
        ThrowOSErr(paramErr);
    fInverse[0][0] = d / det;
    fInverse[0][1] = -b / det;
    fInverse[1][0] = -b / det;
    fInverse[1][1] = a / det;
    Vector3 camera;
    flat->GetMatrix().GetCamera(camera);
    fLightSide = fCasterPlane.BetweenPoints(fLight, camera) ? 1 : 0;
}

bool PlaneOnPlaneShadowCaster::MapToCaster(float line, float column, SInt32& h, SInt32& v) const {
    Vector3 p, hit;
    fReceiver->MapToWorld(p, line, column);
    General3Point light = fLight;
    if (!fCasterPlane.BetweenPoints(light, p, hit))
        return false;
    const Vector3 q = Minus(hit, fOrigin);
    const double cu = Dot(q, fColumnAxis), cv = Dot(q, fRowAxis);
    h = SaturatedFixed24(fInverse[0][0] * cu + fInverse[0][1] * cv);
    v = SaturatedFixed24(fInverse[1][0] * cu + fInverse[1][1] * cv);
    return true;
}

UInt32 PlaneOnPlaneShadowCaster::PixelAmount(SInt32 line, SInt32 column) const {
    auto box = [this](float r0, float c0, float r1, float c1) -> UInt32 {
        SInt32 h[4], v[4];
        const float rows[4] = {r0, r0, r1, r1}, cols[4] = {c0, c1, c0, c1};
        for (int k = 0; k < 4; ++k)
            if (!MapToCaster(rows[k], cols[k], h[k], v[k]))
                return 0;
        const SInt32 left = *std::min_element(h, h + 4), right = *std::max_element(h, h + 4);
        const SInt32 top = *std::min_element(v, v + 4), bottom = *std::max_element(v, v + 4);
        return AlphaByte(UInt32(
            fSampler->MixOneBoxAlphaExpanded(left, right, UInt32(UInt64(SInt64(right) - left)), top,
                                             bottom, UInt32(UInt64(SInt64(bottom) - top)))));
    };
    SInt32 h[4], v[4];
    const float r = float(line), c = float(column);
    const float rows[4] = {r, r, r + 1, r + 1}, cols[4] = {c, c + 1, c, c + 1};
    for (int k = 0; k < 4; ++k)
        if (!MapToCaster(rows[k], cols[k], h[k], v[k]))
            return box(r, c, r + 1, c + 1);
    const SInt64 w = SInt64(*std::max_element(h, h + 4)) - *std::min_element(h, h + 4);
    const SInt64 ht = SInt64(*std::max_element(v, v + 4)) - *std::min_element(v, v + 4);
    const SInt64 longest = std::max(w, ht);
    if (longest < 8192)
        return box(r, c, r + 1, c + 1);
    const SInt32 n = SInt32(std::min<SInt64>(longest / 8192 + 1, 4));
    UInt32 sum = 0;
    for (SInt32 i = 0; i < n; ++i)
        for (SInt32 j = 0; j < n; ++j)
            sum += box(r + float(i) / float(n), c + float(j) / float(n),
                       r + float(i + 1) / float(n), c + float(j + 1) / float(n));
    return sum / UInt32(n * n);
}

UInt32 PlaneOnPlaneShadowCaster::OpacityRule(UInt32 amount) const {
    if (amount == 0 || fCaster->fFullyOpaque)
        return amount;
    return (amount * UInt32(std::clamp<SInt32>(fCaster->fOpacity, 0, 256))) >> 8;
}

UInt32 PlaneOnPlaneShadowCaster::PixelShadow(SInt32 line, SInt32 column,
                                             ZSpaceResampleLayerBuffer*) {
    if (fLayerOrder) {
        if (fLightSide == 0 ? fReceiver->fLayerIndex < fCaster->fLayerIndex
                            : fCaster->fLayerIndex < fReceiver->fLayerIndex)
            return 0;
    }
    if (line < fBounds.top || line >= fBounds.bottom || column < fBounds.left ||
        column >= fBounds.right)
        return 0;
    Vector3 p;
    fReceiver->MapToWorld(p, float(line) + 0.5f, float(column) + 0.5f);
    if (!fLayerOrder && !IsPointShadowed(p))
        return 0;
    return OpacityRule(std::min<UInt32>(PixelAmount(line, column), 255));
}

SInt32 PlaneOnPlaneShadowCaster::LineShadow(SInt32 line, SInt32 column, SInt32, UInt8*,
                                            UInt8* second, ZSpaceResampleLayerBuffer* buffer) {
    if (second != nullptr)
        *second = UInt8(PixelShadow(line, column, buffer));
    return 0;
}

bool PlaneOnPlaneShadowCaster::IsPointShadowed(const Vector3& point) {
    Vector3 p = point;
    General3Point light = fLight;
    return fCasterPlane.BetweenPoints(light, p);
}

UInt8 PlaneOnPlaneShadowCaster::CasterAlphaAt(SInt32 x, SInt32 y) {
    const PixWorld* source = fCaster != nullptr ? fCaster->GetSource() : nullptr;
    if (source == nullptr || x < 0 || y < 0 || x >= source->Width() || y >= source->Height())
        return 0;
    return UInt8(AlphaByte(UInt32(source->LineStart(y)[x].alpha)));
}

SInt32 PlaneOnSphereShadowCaster::LineShadow(SInt32, SInt32, SInt32, UInt8* first, UInt8* second,
                                             ZSpaceResampleLayerBuffer*) {
    if (first != nullptr)
        *first = 0;
    if (second != nullptr)
        *second = 0;
    return 0;
}

ZKT_END_NAMESPACE
