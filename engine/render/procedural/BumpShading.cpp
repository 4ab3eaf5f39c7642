// The light, the material and the stains of a bump map render.
#include "BumpMap.h"

#include "foundation/ChannelMath.h"
#include "jobs/Host.h"
#include "params/BaseKeyFrame.h"
#include "render/noise/GradientNoise.h"

#include <algorithm>
#include <cmath>
#include <vector>

ZKT_BEGIN_NAMESPACE

namespace {

FRGBColor ToFRGB(const EnginePixel& p) {
    FRGBColor c;
    PixColorToFRGBColor(p, c);
    return c;
}

} // namespace

// Puts the chosen light into fLightStore and aims fLight at it. Emplacing a new light destroys the
// one before, so a copy of fLight taken earlier must not outlive this call. The Shade overloads
// use fLight without a null test, so this has to run before them.
void BumpMap::GetLightingInfo() {
    const float pixelAspect = (fHost != nullptr && !fWithSource) ? fHost->GetPixelAspect() : 1.0f;
    // Light x positions are multiplied by k, y positions are not. With a pixel aspect of 1 and
    // fAspect 2, a parameter x of 0.5 lands at 0.25. fAspect must not be 0.
    const float k = pixelAspect / fAspect;
    const uint32_t kind = ParamWord(kLightType);
    const float lx = Param(kLightX), ly = Param(kLightY), lz = Param(kLightZ);
    // 0 is the point light and 1 the distant light; every other value falls through to the spot
    // light.
    if (kind == 0) {
        CPointLight& light = fLightStore.emplace<CPointLight>();
        light.fPosition = Vector3(k * lx, ly, lz);
        fLight = &light;
    } else if (kind == 1) {
        CDistantLight& light = fLightStore.emplace<CDistantLight>();
        // The parameters are read as an offset from the centre (0.5, 0.5), so x = y = 0.5 with a
        // positive z shines straight down the z axis. No k here, unlike the positions of the other
        // two lights.
        light.fDirection = Normalised(Vector3(lx - 0.5f, ly - 0.5f, lz));
        light.GetHVector();
        fLight = &light;
    } else {
        CSpotLight& light = fLightStore.emplace<CSpotLight>();
        light.fPosition = Vector3(k * lx, ly, lz);
        // Points from the aimed-at spot, which lies at z = 0, back to the light. The spot's x
        // takes the same k as the light's x; otherwise the two would be in different spaces and
        // the beam would tilt.
        light.fDirection =
            Normalised(Vector3(light.fPosition.x - k * Param(kSpotX),
                               light.fPosition.y - Param(kSpotY), light.fPosition.z));
        const double half = double(Param(kSpotAngle)) * kDegree * 0.5;
        light.fCutOffCosine = float(std::cos(half));
        // The full-intensity cone is the cut-off cone narrowed by the falloff percentage. A half
        // angle of 30 degrees with falloff 50 gives 15 degrees, so the cosines are 0.866 at the
        // cut-off and 0.966 at full. Falloff 0 makes both equal and falloff 100 gives a cosine of
        // 1.
        light.fFullOnCosine = float(std::cos(half * (1.0 - double(Param(kSpotFalloff)) * 0.01)));
        fLight = &light;
    }
    const float intensity = Param(kLightIntensity) / 100.0f;
    fLight->fSetUpValues[1] = intensity;
    const FRGBColor c =
        ToFRGB(fKeyFrame != nullptr ? fKeyFrame->GetParamValue(kLightColor).GetColor()
                                    : EnginePixel(kEngineChannelMax, 0, 0, 0));
    // The intensity is folded into the colour here, so shading that reads just fColor still gets
    // it. The product isn't clamped: an intensity of 200 turns 0.8 into 1.6.
    fLight->fColor = {c.red * intensity, c.green * intensity, c.blue * intensity};
}

// Prepares the light and the material before pixels are shaded. It tests fStainAmount, so
// GetStainInfo must have run first. The intensities arrive as percentages and are kept as
// fractions, while the shininess is taken as it is.
void BumpMap::fGetShadingInfo() {
    GetLightingInfo();
    fMaterial.fKa = Param(kAmbientIntensity) / 100.0f;
    fMaterial.fKd = Param(kDiffuseIntensity) / 100.0f;
    fMaterial.fKs = Param(kSpecularIntensity) / 100.0f;
    fMaterial.fShininess = Param(kShininess);
    fWhiteInSpecular = Param(kWhiteInSpecular) / 100.0f;
    // With fColorOn the colour comes from the surface pixel, and Shade or ColorInfo rebuilds the
    // material from it, so no base colour is needed.
    if (fColorOn)
        return;
    const FRGBColor color =
        ToFRGB(fKeyFrame != nullptr ? fKeyFrame->GetParamValue(kColor).GetColor()
                                    : EnginePixel(kEngineChannelMax, 0, 0, 0));
    // Without a source and without stains one material serves the whole render. It is completed
    // here and the Shade overloads without a mix leave it alone. The fBase colours are not written
    // on this path.
    if (!fWithSource && fStainAmount == 0.0f) {
        fMaterial.fAmbient = color;
        fMaterial.GetSpecularDiffuseFromAmbient(fWhiteInSpecular);
        return;
    }
    fBaseColor = color;
    fBaseDiffuse = color;
    // White is added to the base colour and held at 1: 0.8 with 0.4 of white gives 1, not 1.2.
    // ColorInfo copies these prepared values for unstained pixels that take nothing from the
    // source.
    fBaseSpecular = {std::min(color.red + fWhiteInSpecular, 1.0f),
                     std::min(color.green + fWhiteInSpecular, 1.0f),
                     std::min(color.blue + fWhiteInSpecular, 1.0f)};
}

// Scales the stain parameters to the units the noise works in: an amount of 20 becomes 1, a detail
// of 10 becomes 1 and a smoothness of 100 becomes 1. The mutation passes through unscaled.
void BumpMap::GetStainInfo() {
    fStainAmount = Param(kStainAmount) * 0.05f;
    fStainDetail = Param(kStainDetail) * 0.1f;
    fStainSmoothness = Param(kStainSmoothness) * 0.01f;
    fStainMutation = Param(kStainMutation);
    // The texture effects show a point under the stain colour's ID; its
    // cell is no colour, so the declared default stands in for it.
    EnginePixel stain(kEngineChannelMax, 0, 0, 0);
    if (fKeyFrame != nullptr) {
        const ParamDescription& d = fKeyFrame->GetParamInfo();
        stain = d.exists(kStainColor) && d.GetMap().at(kStainColor).GetParameterType() == 20
                    ? EnginePixel(Pix32::VeryDark)
                    : fKeyFrame->GetParamValue(kStainColor).GetColor();
    }
    fStainColor = ToFRGB(stain);
}

namespace {

// The sign of the noise is dropped, so both its hills and its valleys stain. With amount 2, noise
// of -0.3 gives 0.6 and noise of 0.7 is held at 1.
float StainStrength(float amount, float noise) {
    return std::min(1.0f, amount * std::fabs(noise));
}

} // namespace

// The stain strength at one point. The noise arguments must stay the same as in StainRow, or a
// pixel would stain differently depending on which of the two computed it.
float BumpMap::GetStainTexture(Vector2 p) const {
    if (fStainAmount == 0.0f)
        return 0.0f;
    return StainStrength(fStainAmount,
                         fBm(p.x, p.y, fStainMutation, fStainSmoothness, 2.2f, fStainDetail));
}

// The strengths of a whole row. fBmPoints wants x and y in separate arrays, so the points are
// split first. out serves as the noise buffer and is then turned into strengths in place. A count
// below 1 leaves out untouched.
void BumpMap::StainRow(const Vector2* p, SInt32 count, float* out) const {
    if (count < 1)
        return;
    // The zeros must still be written, because the caller reads out whether or not there are
    // stains.
    if (fStainAmount == 0.0f) {
        std::fill(out, out + count, 0.0f);
        return;
    }
    std::vector<float> x(static_cast<size_t>(count)), y(static_cast<size_t>(count));
    for (SInt32 i = 0; i < count; ++i) {
        x[size_t(i)] = p[i].x;
        y[size_t(i)] = p[i].y;
    }
    fBmPoints(x.data(), y.data(), fStainMutation, fStainSmoothness, 2.2f, fStainDetail, out, count);
    for (SInt32 i = 0; i < count; ++i)
        out[i] = StainStrength(fStainAmount, out[i]);
}

// Mixes the stain colour into c by s. With s = 0.25, a stain channel of 1 over 0.2 gives 0.25 +
// 0.15 = 0.4. Results are capped at 1 but not held at 0 from below.
void BumpMap::AddStain(float s, FRGBColor& c) const {
    auto blend = [s](float stain, float v) {
        const float r = s * stain + (1.0f - s) * v;
        return r >= 1.0f ? 1.0f : r;
    };
    c.red = blend(fStainColor.red, c.red);
    c.green = blend(fStainColor.green, c.green);
    c.blue = blend(fStainColor.blue, c.blue);
}

namespace {

// The ambient colour of one pixel, stained, and the material made from it.
void Finish(const BumpMap& map, CMaterial& m, FRGBColor ambient, float stain, float white) {
    // The stain goes into the ambient colour before the other colours are derived from it, so it
    // reaches them too. Staining afterwards would change the ambient term alone.
    m.fAmbient = ambient;
    if (stain != 0.0f)
        map.AddStain(stain, m.fAmbient);
    m.GetSpecularDiffuseFromAmbient(white);
}

} // namespace

void BumpMap::fGetColorInfo(CMaterial& m, float mix, EnginePixel surface, EnginePixel source,
                            float stain) {
    ColorInfo(m, mix, surface, source, stain);
}

// Chooses the material colour from the source, the surface or the base colour, and writes it into
// m. m may still hold the previous pixel's colours, so each path sets them anew.
void BumpMap::ColorInfo(CMaterial& m, float mix, EnginePixel surface, EnginePixel source,
                        float stain) const {
    // A transparent source counts for less: a mix of 0.5 at half alpha becomes 0.25, and alpha 0
    // leads to the branch that ignores the source.
    mix = mix * (float(source.alpha) / float(kEngineChannelMax));
    if (mix == 0.0f) {
        if (fColorOn) {
            Finish(*this, m, ToFRGB(surface), stain, fWhiteInSpecular);
        } else if (stain == 0.0f) {
            m.fDiffuse = fBaseDiffuse;
            m.fSpecular = fBaseSpecular;
            // This shortcut bypasses Finish, so the ambient intensity has to be multiplied in
            // here.
            m.fAmbient = {m.fKa * fBaseColor.red, m.fKa * fBaseColor.green,
                          m.fKa * fBaseColor.blue};
        } else {
            Finish(*this, m, fBaseColor, stain, fWhiteInSpecular);
        }
        return;
    }
    // A mix below 0 is treated like one of 1 or more: the source colour alone is used.
    if (mix >= 1.0f || mix < 0.0f) {
        Finish(*this, m, ToFRGB(source), stain, fWhiteInSpecular);
        return;
    }
    if (!fColorOn) {
        const FRGBColor s = ToFRGB(source);
        // The base colour is already in floats, so this blend loses nothing to rounding: mix 0.25
        // between base 0.8 and source 0.4 gives 0.7.
        const FRGBColor a = {(1.0f - mix) * fBaseColor.red + mix * s.red,
                             (1.0f - mix) * fBaseColor.green + mix * s.green,
                             (1.0f - mix) * fBaseColor.blue + mix * s.blue};
        Finish(*this, m, a, stain, fWhiteInSpecular);
        return;
    }
    // This blend works in channel units and the cast cuts off the fraction: 10 and 13 at mix 0.5
    // give 11.
    auto blend = [mix](EngineChannel a, EngineChannel b) {
        return EngineChannel(float(a) * (1.0f - mix) + float(b) * mix);
    };
    const EnginePixel p(EngineChannel(kEngineChannelMax), blend(surface.red, source.red),
                        blend(surface.green, source.green), blend(surface.blue, source.blue));
    Finish(*this, m, ToFRGB(p), stain, fWhiteInSpecular);
}

// Both fGetShaded forms write to the shared fMaterial, so threads can't use them on one BumpMap at
// the same time. The const Shade overloads work on the caller's material instead.
EnginePixel BumpMap::fGetShaded(Vector3 normal, Vector3 position, EnginePixel surface,
                                float stain) {
    return Shade(fMaterial, normal, position, surface, stain);
}

EnginePixel BumpMap::fGetShaded(Vector3 normal, Vector3 position, float mix, EnginePixel surface,
                                EnginePixel source, float stain) {
    return Shade(fMaterial, normal, position, mix, surface, source, stain);
}

EnginePixel BumpMap::Shade(CMaterial& m, Vector3 normal, Vector3 position, EnginePixel surface,
                           float stain) const {
    // The second test looks at fStainAmount, not at this pixel's stain: a pixel with stain 0 must
    // still reset m, which may carry its neighbour's stain. With neither case m is used as it
    // came, so its colours must already be filled in.
    if (fColorOn)
        Finish(*this, m, ToFRGB(surface), stain, fWhiteInSpecular);
    else if (fStainAmount != 0.0f)
        Finish(*this, m, fBaseColor, stain, fWhiteInSpecular);
    FRGBColor scratch;
    return fLight->GetShadedColorWithFixedView(normal, position, m, scratch);
}

EnginePixel BumpMap::Shade(CMaterial& m, Vector3 normal, Vector3 position, float mix,
                           EnginePixel surface, EnginePixel source, float stain) const {
    ColorInfo(m, mix, surface, source, stain);
    FRGBColor scratch;
    return fLight->GetShadedColorWithFixedView(normal, position, m, scratch);
}

// For callers that already have the light and half vectors and the weight. Of the light, just
// fColor is read here.
EnginePixel BumpMap::Shade(CMaterial& m, Vector3 normal, Vector3 toLight, Vector3 half,
                           float weight, EnginePixel surface, float stain) const {
    if (fColorOn)
        Finish(*this, m, ToFRGB(surface), stain, fWhiteInSpecular);
    else if (fStainAmount != 0.0f)
        Finish(*this, m, fBaseColor, stain, fWhiteInSpecular);
    FRGBColor scratch;
    return ShadeWithLight(fLight->fColor, normal, toLight, half, m, weight, scratch);
}

EnginePixel BumpMap::Shade(CMaterial& m, Vector3 normal, Vector3 toLight, Vector3 half,
                           float weight, float mix, EnginePixel surface, EnginePixel source,
                           float stain) const {
    ColorInfo(m, mix, surface, source, stain);
    FRGBColor scratch;
    return ShadeWithLight(fLight->fColor, normal, toLight, half, m, weight, scratch);
}

// Turns the vector v, given relative to a surface facing along z, into the frame of the surface
// normal n.
void BumpMap::fFromTxtToObj(Vector3 n, Vector3 v, Vector3& out) {
    // A normal along z would make the tangent below a zero vector, so it is handled apart: v is
    // copied, with z flipped when the normal points the other way.
    if (n.x == 0.0f && n.y == 0.0f && n.z != 0.0f) {
        out = v;
        if (n.z < 0.0f)
            out.z = -out.z;
        return;
    }
    // Rows T, B and n of the frame; out solves T.out = v.y, B.out = -v.x,
    // n.out = v.z (Cramer's rule, which also covers vanishing terms).
    const Vector3 t = Normalised(Vector3(n.y, -n.x, 0.0f));
    const Vector3 b(t.y * n.z - t.z * n.y, t.z * n.x - t.x * n.z, t.x * n.y - t.y * n.x);
    const double m[3][3] = {{t.x, t.y, t.z}, {b.x, b.y, b.z}, {n.x, n.y, n.z}};
    const double r[3] = {v.y, -v.x, v.z};
    auto det = [](const double a[3][3]) {
        return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
               a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
               a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    };
    // The determinant is minus the squared length of n, so about -1 for a unit normal.
    const double d = det(m);
    if (d == 0.0) {
        out = v;
        return;
    }
    double s[3];
    for (int col = 0; col < 3; ++col) {
        double a[3][3];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                a[i][j] = j == col ? r[i] : m[i][j];
        s[col] = det(a) / d;
    }
    out = Vector3(float(s[0]), float(s[1]), float(s[2]));
}

ZKT_END_NAMESPACE
