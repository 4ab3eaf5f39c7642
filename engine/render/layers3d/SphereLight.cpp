/*
 * Computes how brightly a spot, line or other light strikes a point of a sphere, on its outer or
 * inner face. The constructor stores light and eye relative to the sphere's centre, and
 * PointLightLevel then sends each point to the formula for the light's kind. The point p runs from
 * the surface to the centre and is taken to have the radius as its length, since the formulas
 * divide by the radius to get cosines.
 */
#include "SphereLight.h"

#include "render/sphere/ZSpaceSphereSupport.h"

#include <algorithm>
#include <cmath>

ZKT_BEGIN_NAMESPACE

namespace {

float Norm(const Vector3& v) {
    return std::sqrt(Dot3(v, v));
}

// Negative values and NaN become 0, and large ones are capped before the cast, which would
// otherwise be undefined.
UInt32 NonNegative(double v) {
    return v > 0 ? UInt32(std::min(std::trunc(v), 4294967295.0)) : 0;
}

} // namespace

SphereLight::SphereLight(Host* host, const PixWorld& source, const PixWorld& dest,
                         SpotLightDataBlock& spot, LightApplyDataBlock& apply,
                         const Vector3* target, SInt32 lightIndex,
                         const ZSpaceSphereSupport& support)
    : ThreeDLight(host, source, dest, spot, apply, target, lightIndex) {
    const Vector3& centre = support.GetSphereCentre();
    fSphereRadius = support.GetRadius();
    fLightOffset = centre - fSourcePoint;
    fEyeOffset = centre - fScenePosition;
    fLineAxis = Vector3(-fSweepDirection.x, -fSweepDirection.y, -fSweepDirection.z);
}

SphereLight::~SphereLight() = default;

// Result is 16.16 fixed point, 0x10000 being full light. A cosine that rounding has pushed to 1 or
// above skips the lookup.
SInt32 SphereLight::Falloff(float cosine) const {
    return cosine < 1 ? FalloffCos(cosine) : SInt32(0x10000);
}

// Callers must have checked d and the radius for zero. With q = 2500, d = 100 and radius 50 the
// cosine is 0.5, so intensity 256 gives 128.
UInt32 SphereLight::Incidence(float q, float d) const {
    if (!(q > 0))
        return 0;
    return NonNegative(double(q) * double(GetLightIntensity()) / (double(d) * fSphereRadius));
}

UInt32 SphereLight::PointLightLevel(const Vector3& p, bool innerFace) const {
    switch (fLightKind) {
    case 0:
        return DiffuseSpecularLevel(p, innerFace);
    case 1: {
        const Vector3 dv = p - fLightOffset;
        const float d = Norm(dv);
        // A light on the surface lights nothing: no division by zero.
        if (!(d > 0) || !(fSphereRadius > 0))
            return 0;
        const float a = Dot3(dv, fDirection) / d;
        if (!(a > 0))
            return 0;
        const SInt32 f = Falloff(a);
        if (f <= 0)
            return 0;
        const float q = (innerFace ? 1.0f : -1.0f) * Dot3(dv, p);
        return UInt32((UInt64(UInt32(f)) * Incidence(q, d)) >> 16);
    }
    default:
        return SphereLineLevel(p, innerFace);
    }
}

UInt32 SphereLight::SphereLineLevel(const Vector3& p, bool innerFace) const {
    const Vector3 dv = p - fLightOffset;
    const float d = Norm(dv);
    if (!(d > 0) || !(fSphereRadius > 0))
        return 0;
    const Vector3 u(dv.x / d, dv.y / d, dv.z / d);
    const float along = Dot3(u, fLineAxis);
    // Taking out the part along the line's axis leaves the falloff to depend only on the angle
    // across it.
    Vector3 w(u.x - fLineAxis.x * along, u.y - fLineAxis.y * along, u.z - fLineAxis.z * along);
    const float n = Norm(w);
    if (n > 0)
        w = Vector3(w.x / n, w.y / n, w.z / n);
    const float c = Dot3(w, fDirection);
    if (!(c > 0))
        return 0;
    const SInt32 f = Falloff(c);
    if (f <= 0)
        return 0;
    const float q = (innerFace ? 1.0f : -1.0f) * Dot3(dv, p);
    return UInt32((UInt64(UInt32(f)) * Incidence(q, d)) >> 16);
}

UInt32 SphereLight::DiffuseSpecularLevel(const Vector3& p, bool innerFace) const {
    const Vector3 dv = p - fLightOffset;
    const float d = Norm(dv);
    const float r = fSphereRadius;
    if (!(d > 0) || !(r > 0))
        return 0;
    const float q = (innerFace ? 1.0f : -1.0f) * Dot3(dv, p);
    const float h = q / (r * d);
    const UInt32 diffuse = q > 0 ? NonNegative(double(GetLightIntensity()) * h) : 0;
    const SInt32 specular = GetSpecularIntensity();
    const SInt32* table = GetSpecularTable();
    if (specular == 0 || table == nullptr)
        return diffuse;
    float fade = 1;
    // Fades the highlight near the terminator: 1 at h = 0.1, a half at 0, nothing at -0.1.
    if (h < 0.1f) {
        fade = (h + 0.1f) / 0.2f;
        if (fade < 0)
            return diffuse;
    }
    const Vector3 v = fEyeOffset - p;
    const float vl = Norm(v);
    if (!(vl > 0))
        return diffuse;
    float c = 2 * h * Dot3(p, v) / (vl * r) + Dot3(dv, v) / (d * vl);
    if (!(c > 0))
        c = 0;
    if (c > 1)
        c = 1;
    // The table has 100 steps per unit of cosine: 0.505 gives entry 50 and t = 128, half way to
    // the next.
    const SInt32 k = SInt32(std::trunc(c * 100.0f * 65536.0f + 0.5f));
    const SInt32 i = std::min<SInt32>(k >> 16, kSpecularEntries - 1);
    SInt64 value = table[i];
    if (i < kSpecularEntries - 1) {
        const SInt64 t = (k >> 8) & 0xFF;
        value += ((SInt64(table[i + 1]) - table[i]) * t) >> 8;
    }
    const double sum = double((value * specular) >> 16) * fade + double(diffuse);
    return NonNegative(sum);
}

ZKT_END_NAMESPACE
