// How a surface is drawn: colours and lighting for OpenGL, the preview
// texture and further images by texture slot, and the surface and
// displacement shader descriptions whose values RenderMan receives.
#pragma once

#include "ShaderInfo.h"
#include "ZktConfig.h"
#include "spRS3dPixWorld.h"
#include "support/RS3dMath.h"
#include "support/TypedMaps.h"

ZKT_BEGIN_NAMESPACE

// 0 unlit, 1 lit without specular highlight, 2 (and above) with it.
using eLighting = UInt8;

// Texture slot and shader argument names.
extern const char* SH_SPECULAR_COLOR;
extern const char* SH_KA;
extern const char* SH_KD;
extern const char* SH_KS;
extern const char* SH_DIFFUSE_TEXTURE;
extern const char* const SH_AMBIENT_TEXTURE;
extern const char* const SH_SPECULAR_TEXTURE;
extern const char* const SH_BUMP_TEXTURE;
extern const char* const SH_OPACITY_TEXTURE;
extern const char* const SH_SHINY_TEXTURE;
extern const char* const SH_SELFILLUM_TEXTURE;
extern const char* const SH_REFLECTION_TEXTURE;
extern const char* const SH_DIFFUSE_MATTE;
extern const char* const SH_AMBIENT_MATTE;
extern const char* const SH_SPECULAR_MATTE;
extern const char* const SH_BUMP_MATTE;
extern const char* const SH_OPACITY_MATTE;
extern const char* const SH_SHINY_MATTE;
extern const char* const SH_SELFILLUM_MATTE;
extern const char* const SH_REFLECTION_MATTE;

class RS3dMaterial {
public:
    // Caches derived from the other fields: UpdateShaderValues rewrites
    // them also in a const material.
    mutable ShaderInfo fSurface;
    mutable ShaderInfo fDisplacement;
    eLighting fLightingMode;
    col4f fDiffuseColor;
    col4f fAmbientColor;
    col4f fSpecularColor;
    col4f fOpacityColor;
    float fAlpha;
    SInt32 fShininess;
    bool fTwoSided;
    float fBackAlpha;
    bool fCastsShadows;
    bool fShadeShadows;
    bool fUseTextureInPreview;
    spRS3dPixWorld fPreviewTexture;
    StringRS3dPixWorldMap fTextures;

    RS3dMaterial();
    RS3dMaterial(const col4f& colour, eLighting lighting);
    // fTwoSided, fBackAlpha and fTextures are the target's own: a copy
    // starts from Init's values for them.
    RS3dMaterial(const RS3dMaterial& other);
    RS3dMaterial& operator=(const RS3dMaterial& other);
    virtual ~RS3dMaterial();

    void Init();
    bool UseTextureForPreview() const { return fUseTextureInPreview; }
    void SetUseTextureInPreview(bool use) { fUseTextureInPreview = use; }
    bool HasTextureForPreview() const { return fPreviewTexture.valid(); }
    // Empties the slots; the preview texture and shader arguments stay.
    void RemoveTextures() { fTextures.clear(); }
    // A null image empties the slot.
    void SetTextureData(RS3dPixWorld* image, const char* slot);
    // Only the preview texture changes, whatever the slot.
    void SetTextureData(const XGWorld& world, const RS3dTextureParam& param, const char* slot);
    void UpdateShaderValues() const;
};

ZKT_END_NAMESPACE
