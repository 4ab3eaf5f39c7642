/*
 * Checks what a material holds after construction, shader update, texture changes and copying. The
 * surface's argument list links these steps: UpdateShaderValues turns colours and shininess into
 * the text and value of arguments already in the list, while SetTextureData adds and removes
 * arguments as textures come and go. Textures are counted references held in named slots and,
 * separately, in a preview pointer, and the two have different lifetimes. Assignment and copying
 * treat sides, slots, arguments and preview each in their own way.
 */
#include "rs3d/RS3dMaterial.h"
#include "rs3d/RS3dPixWorld.h"

#include <gtest/gtest.h>

#include <string>

using namespace zkt;

namespace {

// The map stores pointers, so a hit is a pointer to a pointer and is resolved once. Null means
// that the surface has no such argument. The result still belongs to the surface and must not be
// deleted.
const ShaderArg* Arg(const ShaderInfo& info, const char* name) {
    const ShaderArg* const* arg = info.fArgs.findp(LogString("%s", name));
    return arg ? *arg : nullptr;
}

// A surface as a loaded description would give it.
void AddPlasticArgs(ShaderInfo& surface) {
    // Four arguments, which is the count the tests below expect. "Ks" is left out on purpose, to
    // show that an update adds nothing.
    surface.fArgs.insert(LogString("Ka"), new ShaderArg("Ka", "float", "1", ""));
    surface.fArgs.insert(LogString("roughness"), new ShaderArg("roughness", "float", "0.1", ""));
    surface.fArgs.insert(LogString("specularcolor"),
                         new ShaderArg("specularcolor", "color", "1 1 1", ""));
    surface.fArgs.insert(LogString("texturename"), new ShaderArg("texturename", "string", "", ""));
}

TEST(RS3dMaterialFields, TheTwoConstructors) {
    const RS3dMaterial plain;
    EXPECT_STREQ("paintedplastic", plain.fSurface.fName);
    EXPECT_STREQ("user", plain.fDisplacement.fName);
    EXPECT_EQ(2, plain.fLightingMode);
    EXPECT_EQ(0.0f, plain.fSpecularColor.r);
    EXPECT_EQ(1.0f, plain.fSpecularColor.o);
    EXPECT_TRUE(plain.fUseTextureInPreview);
    EXPECT_TRUE(plain.fCastsShadows);
    EXPECT_FALSE(plain.fShadeShadows);

    // The colour's fourth component becomes the alpha, and the second parameter the lighting mode.
    // The colour also reaches ambient and diffuse, while specular keeps its own green of 1.
    const RS3dMaterial red(col4f(1.0f, 0.0f, 0.0f, 0.5f), 1);
    EXPECT_STREQ("user", red.fSurface.fName);
    EXPECT_EQ(1, red.fLightingMode);
    EXPECT_EQ(0.5f, red.fAlpha);
    EXPECT_EQ(0.5f, red.fDiffuseColor.o);
    EXPECT_EQ(0.0f, red.fAmbientColor.g);
    EXPECT_EQ(1.0f, red.fSpecularColor.g);
    EXPECT_FALSE(red.fUseTextureInPreview);
}

TEST(RS3dMaterialFields, DerivedShaderValues) {
    struct Case {
        col4f ambient, diffuse;
        int shininess;
        const char* ka;
        const char* roughness;
    };
    const Case cases[] = {
        {col4f(0.2f, 0.2f, 0.2f, 1.0f), col4f(1.0f, 0.5f, 0.25f, 1.0f), 30, "0.466667", "0.765625"},
        {col4f(1.0f, 1.0f, 1.0f, 1.0f), col4f(1.0f, 1.0f, 1.0f, 1.0f), 0, "1.000000", "1.000000"},
        {col4f(0.5f, 0.5f, 0.5f, 1.0f), col4f(0.0f, 0.0f, 0.0f, 1.0f), 128, "0.000000", "0.000000"},
    };
    for (const Case& c : cases) {
        RS3dMaterial m;
        AddPlasticArgs(m.fSurface);
        m.fAmbientColor = c.ambient;
        m.fDiffuseColor = c.diffuse;
        m.fShininess = c.shininess;
        m.fSpecularColor = col4f(0.25f, 0.5f, 1.0f, 1.0f);
        m.UpdateShaderValues();
        EXPECT_STREQ(c.ka, Arg(m.fSurface, "Ka")->fValueText);
        EXPECT_STREQ(c.roughness, Arg(m.fSurface, "roughness")->fValueText);
        EXPECT_STREQ("0.250000 0.500000 1.000000", Arg(m.fSurface, "specularcolor")->fValueText);
        // The typed value has to follow the text, since an argument carries both.
        EXPECT_EQ(ShaderValue::kFloat, Arg(m.fSurface, "Ka")->fValue.fType);
        // Only arguments the surface has are set.
        EXPECT_EQ(nullptr, Arg(m.fSurface, "Ks"));
        EXPECT_EQ(4, m.fSurface.ArgCount());
    }
}

TEST(RS3dMaterialFields, NothingLoadedLeavesTheSurface) {
    const RS3dMaterial m;
    // The update works on a const material too, and with an empty argument list it has nothing to
    // write and must not create any.
    m.UpdateShaderValues();
    EXPECT_STREQ("paintedplastic", m.fSurface.fName);
    EXPECT_EQ(0, m.fSurface.ArgCount());
}

TEST(RS3dMaterialFields, TextureSlots) {
    RS3dMaterial m;
    // The raw pointer stays usable for the comparisons below because the material holds a
    // reference to the texture.
    RS3dPixWorld* diffuse = new RS3dPixWorld(RenderKey(), 1, 0);
    // A diffuse texture fills three places at once: its slot, the "texturename" argument and the
    // preview texture.
    m.SetTextureData(diffuse, SH_DIFFUSE_TEXTURE);
    ASSERT_EQ(1, m.fSurface.ArgCount());
    EXPECT_STREQ("internal.tif",
                 static_cast<const char*>(Arg(m.fSurface, "texturename")->fValue.fValue));
    EXPECT_TRUE(m.HasTextureForPreview());
    EXPECT_EQ(diffuse, m.fPreviewTexture.ptr());

    // Switched off first, so that a bump texture turning the preview on again would be noticed. A
    // bump texture must leave the preview and the diffuse argument alone.
    m.fUseTextureInPreview = false;
    RS3dPixWorld* bump = new RS3dPixWorld(RenderKey(), 2, 0);
    m.SetTextureData(bump, SH_BUMP_TEXTURE);
    EXPECT_STREQ("internal", Arg(m.fSurface, "bumptexture")->fValueText);
    EXPECT_EQ(diffuse, m.fPreviewTexture.ptr());
    EXPECT_FALSE(m.fUseTextureInPreview);
    EXPECT_STREQ("internal.tif", Arg(m.fSurface, "texturename")->fValueText);
    EXPECT_EQ(2, m.fTextures.size());

    // A null texture empties the slot and takes its argument out of the surface, not just the
    // argument's value.
    m.SetTextureData(nullptr, SH_BUMP_TEXTURE);
    EXPECT_EQ(nullptr, Arg(m.fSurface, "bumptexture"));
    EXPECT_FALSE(m.fTextures.has_key(LogString("bumptexture")));

    // Clearing the diffuse slot also clears the preview texture, unlike RemoveTextures below.
    m.SetTextureData(nullptr, SH_DIFFUSE_TEXTURE);
    EXPECT_FALSE(m.HasTextureForPreview());
    EXPECT_EQ(0, m.fSurface.ArgCount());

    // The preview texture stays when the slots go.
    m.fPreviewTexture = new RS3dPixWorld(RenderKey(), 3, 0);
    m.SetTextureData(new RS3dPixWorld(RenderKey(), 4, 0), SH_BUMP_TEXTURE);
    m.RemoveTextures();
    EXPECT_TRUE(m.HasTextureForPreview());
    EXPECT_EQ(0, m.fTextures.size());

    // From a world only the preview texture changes.
    RS3dMaterial w;
    XGWorld world(4, 4);
    w.fUseTextureInPreview = false;
    w.SetTextureData(world, RS3dTextureParam(2, 0, false), SH_BUMP_TEXTURE);
    EXPECT_TRUE(w.HasTextureForPreview());
    EXPECT_FALSE(w.fUseTextureInPreview);
    EXPECT_EQ(0, w.fTextures.size());
    EXPECT_EQ(0, w.fSurface.ArgCount());
}

// Colours, alpha, shininess, lighting mode and shadow flags are taken over. The two-sided flag,
// the back alpha and the texture slots stay those of the target.
TEST(RS3dMaterialFields, AssignmentKeepsTheTargetsSidesAndSlots) {
    RS3dMaterial two(col4f(0.0f, 1.0f, 0.0f, 0.5f), 1);
    two.fTwoSided = true;
    two.fBackAlpha = 0.25f;
    two.fShininess = 40;
    two.fShadeShadows = true;
    AddPlasticArgs(two.fSurface);
    two.fPreviewTexture = new RS3dPixWorld(RenderKey(), 1, 0);

    RS3dMaterial one;
    // Differs from both the source's 0.25 and the default of 1, so the later check can tell which
    // value survived.
    one.fBackAlpha = 0.75f;
    one.fTextures.insert(LogString("bumptexture"),
                         spRS3dPixWorld(new RS3dPixWorld(RenderKey(), 2, 0)));
    one = two;
    EXPECT_EQ(1.0f, one.fDiffuseColor.g);
    EXPECT_EQ(0.5f, one.fAlpha);
    EXPECT_EQ(40, one.fShininess);
    EXPECT_EQ(1, one.fLightingMode);
    EXPECT_TRUE(one.fShadeShadows);
    EXPECT_FALSE(one.fTwoSided);
    EXPECT_EQ(0.75f, one.fBackAlpha);
    EXPECT_EQ(1, one.fTextures.size());
    EXPECT_EQ(two.fPreviewTexture.ptr(), one.fPreviewTexture.ptr());
    EXPECT_EQ(4, one.fSurface.ArgCount());
    // The arguments are cloned: each material has its own, and updating one cannot change the
    // other.
    EXPECT_NE(Arg(two.fSurface, "Ka"), Arg(one.fSurface, "Ka"));

    // The copy constructor follows the assignment's rules on a new material, so the fields left
    // out show defaults: back alpha 1, one side and no slots.
    const RS3dMaterial copy(two);
    EXPECT_FALSE(copy.fTwoSided);
    EXPECT_EQ(1.0f, copy.fBackAlpha);
    EXPECT_EQ(0, copy.fTextures.size());
    EXPECT_EQ(1.0f, copy.fDiffuseColor.g);
    // The preview texture is shared, not cloned: two, one and copy hold one reference each.
    EXPECT_EQ(3, two.fPreviewTexture->GetRefCount());
}

} // namespace
