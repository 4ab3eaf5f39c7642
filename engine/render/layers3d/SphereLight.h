// A scene light as it falls on one sphere layer: the sphere's radius and
// the light and eye positions relative to its centre, and the diffuse,
// spot, line-light and specular levels at a point of the sphere with the
// sphere's own surface normal. Read-only once built.
#pragma once

#include "ThreeDLight.h"

ZKT_BEGIN_NAMESPACE

class ZSpaceSphereSupport;

class SphereLight : public ThreeDLight {
public:
    SphereLight(Host* host, const PixWorld& source, const PixWorld& dest, SpotLightDataBlock& spot,
                LightApplyDataBlock& apply, const Vector3* target, SInt32 lightIndex,
                const ZSpaceSphereSupport& support);
    ~SphereLight() override;

    // p: the vector from a point of the sphere to its centre; innerFace
    // turns the surface normal inward. 256 is full light.
    UInt32 PointLightLevel(const Vector3& p, bool innerFace) const;
    UInt32 DiffuseSpecularLevel(const Vector3& p, bool innerFace) const;
    UInt32 SphereLineLevel(const Vector3& p, bool innerFace) const;

    float GetSphereRadius() const { return fSphereRadius; }
    const Vector3& GetLightOffset() const { return fLightOffset; }
    const Vector3& GetEyeOffset() const { return fEyeOffset; }

private:
    // The falloff of a cosine: full at 1 and above.
    SInt32 Falloff(float cosine) const;
    // The diffuse level of an incidence term q at distance d: 0 when q <= 0.
    UInt32 Incidence(float q, float d) const;

    float fSphereRadius = 0;
    Vector3 fLightOffset; // sphere centre - light position
    Vector3 fEyeOffset;   // sphere centre - eye point
    Vector3 fLineAxis;    // the line light's axis, pointing back at the light's side
};

ZKT_END_NAMESPACE
