/*
 * Builds materials and keeps their shader arguments in step with the plain fields. Each
 * constructor runs Init for the common defaults and only then sets what differs. Storing an image
 * by slot updates the texture map, the surface argument of the same name and, for the diffuse
 * slot, the preview texture, then calls UpdateShaderValues. That method recomputes the colour,
 * lighting and roughness arguments; a field changed directly reaches the shader only when it runs
 * again.
 */
#include "RS3dMaterial.h"

#include "RS3dRenderMan.h"

#include <cmath>

ZKT_BEGIN_NAMESPACE

// The first five are the renderer's own tokens.
const char* SH_SPECULAR_COLOR = RiTokens::specularcolor;
const char* SH_KA = RiTokens::Ka;
const char* SH_KD = RiTokens::Kd;
const char* SH_KS = RiTokens::Ks;
const char* SH_DIFFUSE_TEXTURE = RiTokens::texturename;
// In SetTextureData a slot name serves both as key in fTextures and as name of the surface
// argument, so the spelling must match what the shader declares.
const char* const SH_AMBIENT_TEXTURE = "ambienttexture";
const char* const SH_SPECULAR_TEXTURE = "speculartexture";
const char* const SH_BUMP_TEXTURE = "bumptexture";
const char* const SH_OPACITY_TEXTURE = "opacitytexture";
const char* const SH_SHINY_TEXTURE = "shinytexture";
const char* const SH_SELFILLUM_TEXTURE = "selfillumtexture";
const char* const SH_REFLECTION_TEXTURE = "reflectiontexture";
const char* const SH_DIFFUSE_MATTE = "diffusematte";
const char* const SH_AMBIENT_MATTE = "ambientmatte";
const char* const SH_SPECULAR_MATTE = "specularmatte";
const char* const SH_BUMP_MATTE = "bumpmatte";
const char* const SH_OPACITY_MATTE = "opacitymatte";
const char* const SH_SHINY_MATTE = "shinymatte";
const char* const SH_SELFILLUM_MATTE = "selfillummatte";
const char* const SH_REFLECTION_MATTE = "reflectionmatte";

namespace {

const char kInternalTexture[] = "internal";

LogString DiffuseTextureName() {
    LogString name("%s", kInternalTexture);
    name.ReplaceFileExtension(".tif");
    return name;
}

} // namespace

RS3dMaterial::RS3dMaterial()
    : fSurface("user"), fDisplacement("user"), fLightingMode(2),
      fDiffuseColor(1.0f, 1.0f, 1.0f, 1.0f), fAmbientColor(1.0f, 1.0f, 1.0f, 1.0f),
      fSpecularColor(0.0f, 0.0f, 0.0f, 1.0f), fOpacityColor(1.0f, 1.0f, 1.0f, 1.0f) {
    Init();
    fSurface.fName = LogString("paintedplastic");
}

RS3dMaterial::RS3dMaterial(const col4f& colour, eLighting lighting)
    : fSurface("user"), fDisplacement("user"), fSpecularColor(1.0f, 1.0f, 1.0f, 1.0f),
      fOpacityColor(1.0f, 1.0f, 1.0f, 1.0f) {
    // Init resets fAlpha, fLightingMode and fUseTextureInPreview, so the constructor's own values
    // can only be applied after it.
    Init();
    fDiffuseColor = colour;
    fAmbientColor = colour;
    fAlpha = colour.o;
    fLightingMode = lighting;
    fUseTextureInPreview = false;
}

RS3dMaterial::RS3dMaterial(const RS3dMaterial& other) : fSurface("user"), fDisplacement("user") {
    // Init has to come first: the assignment skips fTwoSided and fBackAlpha, which would otherwise
    // stay uninitialised.
    Init();
    *this = other;
}

RS3dMaterial& RS3dMaterial::operator=(const RS3dMaterial& other) {
    if (this == &other)
        return *this;
    fSurface = other.fSurface;
    fDisplacement = other.fDisplacement;
    fAlpha = other.fAlpha;
    fShininess = other.fShininess;
    fLightingMode = other.fLightingMode;
    fDiffuseColor = other.fDiffuseColor;
    fAmbientColor = other.fAmbientColor;
    fSpecularColor = other.fSpecularColor;
    fOpacityColor = other.fOpacityColor;
    fCastsShadows = other.fCastsShadows;
    fShadeShadows = other.fShadeShadows;
    fUseTextureInPreview = other.fUseTextureInPreview;
    fPreviewTexture = other.fPreviewTexture;
    return *this;
}

RS3dMaterial::~RS3dMaterial() = default;

void RS3dMaterial::Init() {
    fShininess = 0;
    fBackAlpha = 1.0f;
    fAlpha = 1.0f;
    fTwoSided = false;
    fLightingMode = 2;
    fCastsShadows = true;
    fShadeShadows = false;
    fUseTextureInPreview = true;
    RemoveTextures();
}

void RS3dMaterial::SetTextureData(RS3dPixWorld* image, const char* slot) {
    const LogString key("%s", slot ? slot : "");
    const bool diffuse = key == SH_DIFFUSE_TEXTURE;
    if (!image) {
        fSurface.RemoveArg(key);
        fTextures.erase(key);
    } else {
        fSurface.SetArgValue(key, kInternalTexture);
        fTextures.insert(key, spRS3dPixWorld(image));
    }
    // For the diffuse slot a null image clears the preview as well. The flag still goes on, so
    // UseTextureForPreview alone doesn't tell whether there is an image.
    if (diffuse) {
        fPreviewTexture = image;
        fUseTextureInPreview = true;
    }
    UpdateShaderValues();
}

void RS3dMaterial::SetTextureData(const XGWorld& world, const RS3dTextureParam& param,
                                  const char*) {
    fPreviewTexture = new RS3dPixWorld(world, param);
}

void RS3dMaterial::UpdateShaderValues() const {
    fSurface.ReparseValues();
    fDisplacement.ReparseValues();
    // Without arguments setIfPresent would find nothing to fill in, so the description of the
    // named shader is copied in first.
    if (fSurface.ArgCount() == 0) {
        const char* name = fSurface.fName.GetLength() ? static_cast<const char*>(fSurface.fName)
                                                      : "paintedplastic";
        // Nothing loaded of that name: the surface stays as it is.
        if (const ShaderInfo* loaded = FindSurfaceShader(name))
            fSurface = *loaded;
    }
    auto setIfPresent = [this](const char* name, const LogString& text) {
        if (fSurface.fArgs.has_key(LogString("%s", name)))
            fSurface.SetArgValue(name, text);
    };
    setIfPresent(SH_SPECULAR_COLOR, LogString("%f %f %f", double(fSpecularColor.r),
                                              double(fSpecularColor.g), double(fSpecularColor.b)));

    // Ka is the mean ratio of ambient to diffuse after the diffuse colour is scaled so that its
    // largest channel is 1. Diffuse (0.5, 0.25, 0) with ambient (0.25, 0.125, 0) gives n = (1,
    // 0.5, 0), ratios 0.25, 0.25 and 0, and Ka of about 0.167. A black diffuse colour is left
    // unscaled to avoid dividing by zero, and its ratios count as 0.
    const float m = std::fmax(fDiffuseColor.r, std::fmax(fDiffuseColor.g, fDiffuseColor.b));
    col4f n = fDiffuseColor;
    if (std::fabs(m) > RS3dMath::tol) {
        const float scale = 1.0f / m;
        n = col4f(fDiffuseColor.r * scale, fDiffuseColor.g * scale, fDiffuseColor.b * scale,
                  fDiffuseColor.o * scale);
    }
    auto term = [](float ambient, float diffuse) { return diffuse > 0 ? ambient / diffuse : 0.0f; };
    const float ka =
        (term(fAmbientColor.r, n.r) + term(fAmbientColor.g, n.g) + term(fAmbientColor.b, n.b)) /
        3.0f;
    setIfPresent(SH_KA, LogString("%f", double(ka)));
    setIfPresent(SH_KS, LogString("1.0"));
    setIfPresent(SH_KD, LogString("1.0"));
    // Goes by the preview image alone, not by fUseTextureInPreview. It also replaces the bare name
    // that SetTextureData stored for the diffuse slot.
    setIfPresent(SH_DIFFUSE_TEXTURE, HasTextureForPreview() ? DiffuseTextureName() : LogString());
    // Shininess 0 gives roughness 1.0, 64 gives 0.5 and 128 gives 0.
    setIfPresent(RiTokens::roughness, LogString("%f", double(1.0f - float(fShininess) / 128.0f)));
}

ZKT_END_NAMESPACE
