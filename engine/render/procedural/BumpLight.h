// The lights of bump-mapped surfaces: each turns a surface normal and
// position into a shaded pixel with a material. The bump renderer sets a
// light up once per render; shading never changes it.
#pragma once

#include "Material.h"
#include "SmoothStep.h"
#include "ZktConfig.h"
#include "foundation/Geometry2D.h"
#include "foundation/PixTypes.h"

#include <cmath>

ZKT_BEGIN_NAMESPACE

// v divided by its length; a zero vector stays zero.
inline Vector3 Normalised(Vector3 v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (!(length > 0.0f))
        return v;
    return {v.x / length, v.y / length, v.z / length};
}

// 0 below e0, 1 from e1 on, the cubic between.
inline float SmoothStep(float e0, float e1, float x) {
    return SmoothRamp(x, e0, e1);
}

// The unit direction from point to a light at position.
inline Vector3 DirectionToLight(Vector3 position, Vector3 point) {
    return Normalised({position.x - point.x, position.y - point.y, position.z - point.z});
}

// The half vector of a light direction and the fixed view along (0, 0, 1).
inline Vector3 HalfWithFixedView(Vector3 l) {
    return Normalised({(l.x + 0.0f) * 0.5f, (l.y + 0.0f) * 0.5f, (l.z + 1.0f) * 0.5f});
}

// The shading core of CLightBase::GetShaded for a light of colour light.
inline EnginePixel ShadeWithLight(const FRGBColor& light, Vector3 n, Vector3 l, Vector3 h,
                                  CMaterial& m, float weight, FRGBColor& r) {
    r = m.fAmbient;
    if (weight != 0.0f && (m.fKd != 0.0f || m.fKs != 0.0f)) {
        const float d = l.x * n.x + l.y * n.y + l.z * n.z;
        if (m.fKd != 0.0f && d > 0.0f) {
            const float f = d * m.fKd * weight;
            r.red += m.fDiffuse.red * light.red * f;
            r.green += m.fDiffuse.green * light.green * f;
            r.blue += m.fDiffuse.blue * light.blue * f;
        }
        const float s = n.x * h.x + n.y * h.y + n.z * h.z;
        if (m.fKs != 0.0f && s > 0.0f) {
            const float f = std::pow(s, m.fShininess * 5.0f) * m.fKs * weight;
            r.red += m.fSpecular.red * light.red * f;
            r.green += m.fSpecular.green * light.green * f;
            r.blue += m.fSpecular.blue * light.blue * f;
        }
    }
    if (r.red >= 1.0f)
        r.red = 1.0f;
    if (r.green >= 1.0f)
        r.green = 1.0f;
    if (r.blue >= 1.0f)
        r.blue = 1.0f;
    const float full = float(kEngineChannelMax);
    return EnginePixel(EngineChannel(kEngineChannelMax), EngineChannel(r.red * full),
                       EngineChannel(r.green * full), EngineChannel(r.blue * full));
}

class CLightBase {
public:
    UInt8 fSetUp = 0;  // kept for the renderer
    Pix32 fPixelColor; // alpha full, black
    FRGBColor fColor;  // already multiplied by the intensity
    float fSetUpValues[3] = {0, 0, 0};
    Vector3 fPosition;       // point and spot lights
    Vector3 fDirection;      // distant and spot lights; unit length
    Vector3 fHalfVector;     // distant light, for the fixed view
    float fFullOnCosine = 0; // spot: at or above, full light
    float fCutOffCosine = 0; // spot: below, none; at or below 0, no light at all

    CLightBase() : fPixelColor(255, 0, 0, 0) {}

    // The shading core: ambient, plus the diffuse term on L.N and the
    // specular term on N.H, weighted by weight; colour gets the result,
    // channels held to at most 1.
    virtual EnginePixel GetShaded(Vector3 normal, Vector3 toLight, Vector3 half,
                                  CMaterial& material, float weight, FRGBColor& colour);
    // The viewer looks along (0, 0, 1).
    virtual EnginePixel GetShadedColorWithFixedView(Vector3 normal, Vector3 point,
                                                    CMaterial& material, FRGBColor& colour) = 0;
    virtual EnginePixel GetShadedColor(Vector3 normal, Vector3 point, Vector3 view,
                                       CMaterial& material, FRGBColor& colour) = 0;

    // The half vector of the direction and the fixed view.
    void GetHVector();
    // The spot cone weight for direction v.
    float GetAttenuation(Vector3 v) const;

protected:
    ~CLightBase() = default;
};

class CPointLight : public CLightBase {
public:
    EnginePixel GetShadedColorWithFixedView(Vector3 normal, Vector3 point, CMaterial& material,
                                            FRGBColor& colour) override;
    EnginePixel GetShadedColor(Vector3 normal, Vector3 point, Vector3 view, CMaterial& material,
                               FRGBColor& colour) override;
};

class CDistantLight : public CLightBase {
public:
    EnginePixel GetShadedColorWithFixedView(Vector3 normal, Vector3 point, CMaterial& material,
                                            FRGBColor& colour) override;
    EnginePixel GetShadedColor(Vector3 normal, Vector3 point, Vector3 view, CMaterial& material,
                               FRGBColor& colour) override;
};

class CSpotLight : public CLightBase {
public:
    EnginePixel GetShadedColorWithFixedView(Vector3 normal, Vector3 point, CMaterial& material,
                                            FRGBColor& colour) override;
    EnginePixel GetShadedColor(Vector3 normal, Vector3 point, Vector3 view, CMaterial& material,
                               FRGBColor& colour) override;
};

ZKT_END_NAMESPACE
