/*
 * Shades a surface point for point, distant and spot lights. Each method works out the direction
 * to the light and the half vector between it and the view, then passes both with a weight to
 * GetShaded, which runs the shared shading core. Point and distant lights use weight 1, while a
 * spot light uses its cone weight. A distant light reads its stored direction and half vector, so
 * GetHVector must run after fDirection is set and before fixed-view shading.
 */
#include "BumpLight.h"

#include "foundation/ChannelMath.h"

#include <cmath>

ZKT_BEGIN_NAMESPACE

namespace {

float Dot(Vector3 a, Vector3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Vector3 ToLight(Vector3 position, Vector3 point) {
    return DirectionToLight(position, point);
}

// ((a + b) / 2), normalised.
Vector3 Half(Vector3 a, Vector3 b) {
    // If a and b are opposite the sum is zero and stays zero, so N.H is 0 and the shading core
    // adds no specular term.
    return Normalised({(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f});
}

constexpr Vector3 kFixedView{0.0f, 0.0f, 1.0f};

} // namespace

EnginePixel CLightBase::GetShaded(Vector3 n, Vector3 l, Vector3 h, CMaterial& m, float weight,
                                  FRGBColor& r) {
    return ShadeWithLight(fColor, n, l, h, m, weight, r);
}

// Averages fDirection with the fixed view (0, 0, 1) and normalises. The result is stored, so call
// this again whenever fDirection changes.
void CLightBase::GetHVector() {
    fHalfVector =
        Normalised({0.5f * fDirection.x, 0.5f * fDirection.y, 0.5f + 0.5f * fDirection.z});
}

float CLightBase::GetAttenuation(Vector3 v) const {
    if (fCutOffCosine <= 0.0f)
        return 0.0f;
    // v runs from the surface point to the light, so fDirection must point the same way, back
    // towards the light. With a cut-off of 0.5 and full-on at 0.8, a cosine of 0.4 gives 0 and 0.9
    // gives 1.
    return SmoothStep(fCutOffCosine, fFullOnCosine, Dot(fDirection, v));
}

EnginePixel CPointLight::GetShadedColorWithFixedView(Vector3 n, Vector3 point, CMaterial& m,
                                                     FRGBColor& r) {
    const Vector3 l = ToLight(fPosition, point);
    return GetShaded(n, l, Half(l, kFixedView), m, 1.0f, r);
}

EnginePixel CPointLight::GetShadedColor(Vector3 n, Vector3 point, Vector3 view, CMaterial& m,
                                        FRGBColor& r) {
    const Vector3 l = ToLight(fPosition, point);
    return GetShaded(n, l, Half(l, view), m, 1.0f, r);
}

EnginePixel CDistantLight::GetShadedColorWithFixedView(Vector3 n, Vector3, CMaterial& m,
                                                       FRGBColor& r) {
    // The point is not used: the direction is the same everywhere, which lets the half vector be
    // computed once ahead of shading.
    return GetShaded(n, fDirection, fHalfVector, m, 1.0f, r);
}

EnginePixel CDistantLight::GetShadedColor(Vector3 n, Vector3, Vector3 view, CMaterial& m,
                                          FRGBColor& r) {
    // The view varies here, so the stored half vector does not apply and a new one is made per
    // call.
    return GetShaded(n, fDirection, Half(fDirection, view), m, 1.0f, r);
}

EnginePixel CSpotLight::GetShadedColorWithFixedView(Vector3 n, Vector3 point, CMaterial& m,
                                                    FRGBColor& r) {
    const Vector3 l = ToLight(fPosition, point);
    // A point outside the cone gets weight 0, which leaves only the material's ambient colour.
    return GetShaded(n, l, Half(l, kFixedView), m, GetAttenuation(l), r);
}

EnginePixel CSpotLight::GetShadedColor(Vector3 n, Vector3 point, Vector3 view, CMaterial& m,
                                       FRGBColor& r) {
    const Vector3 l = ToLight(fPosition, point);
    return GetShaded(n, l, Half(l, view), m, GetAttenuation(l), r);
}

ZKT_END_NAMESPACE
