/*
 * Draws the flare off screen in units of one frame width, then combines the result with the source
 * or a background map. Render first works out the pivot, the axis to the light, the intensity and
 * the scales, because the drawing methods read them from members. The shape elements come first,
 * then the ring and ray stars, and last the lit glow. Texture parameter and material are shared
 * between renders, so their modes are set again on each one. Guard objects undo the matrix,
 * attribute and render levels even when a texture cannot be allocated.
 */
#include "GLSimpleLensFlareRenderer.h"

#include "foundation/LException.h"
#include "image/PixWorld.h"
#include "jobs/Host.h"
#include "rs3d/RS3dMaterial.h"
#include "rs3d/RS3dRendererAux.h"
#include "rs3d/RenderSystem3d.h"

#include <new>

ZKT_BEGIN_NAMESPACE

using namespace simplelensflare;

namespace {

constexpr SInt32 kNoMemory = -108;
// OpenGL's GL_ONE_MINUS_SRC_COLOR, used as the destination factor for the glow.
constexpr int kOneMinusSourceColour = 0x0301;
// OpenGL's fixed lighting works per vertex, so the glow needs a fine grid; a single square would
// be lit only at its corners.
constexpr int kGlowCells = 121;

// Shared by every render of the plug-in; renders never overlap.
RS3dTextureParam& glSLStextureParam() {
    static RS3dTextureParam param(1, 0, true);
    return param;
}
RS3dMaterial& glSLSmaterial() {
    static RS3dMaterial material;
    return material;
}

// Ties the pop to the end of a scope, so an exception cannot leave the stack a level too deep. A
// copy would pop twice, hence the deleted copying.
class RS3dPushModel {
public:
    RS3dPushModel() { RenderSystem3d::PushMatrix(); }
    ~RS3dPushModel() { RenderSystem3d::PopMatrix(); }
    RS3dPushModel(const RS3dPushModel&) = delete;
    RS3dPushModel& operator=(const RS3dPushModel&) = delete;
};

class RS3dPushAttrib {
public:
    RS3dPushAttrib() { RenderSystem3d::PushAttrib(); }
    ~RS3dPushAttrib() { RenderSystem3d::PopAttrib(); }
    RS3dPushAttrib(const RS3dPushAttrib&) = delete;
    RS3dPushAttrib& operator=(const RS3dPushAttrib&) = delete;
};

// Closes an off-screen render that an exception leaves open, so that the
// next render of the process starts from the first level again.
class RS3dOpenRender {
public:
    // Create it only after Begin has returned, since the destructor ends the render unless Close
    // has run.
    RS3dOpenRender() = default;
    ~RS3dOpenRender() {
        if (fOpen)
            RenderSystem3d::End(false);
    }
    RS3dOpenRender(const RS3dOpenRender&) = delete;
    RS3dOpenRender& operator=(const RS3dOpenRender&) = delete;
    void Close() {
        // Cleared before End, so that an exception from End does not make the destructor end the
        // render a second time.
        fOpen = false;
        RenderSystem3d::End(true);
    }

private:
    bool fOpen = true;
};

} // namespace

GLSimpleLensFlareRenderer::GLSimpleLensFlareRenderer(Host* inContext, BaseKeyFrame& inKeyFrame,
                                                     PixWorld& inDest)
    : BaseRenderer(inContext, inKeyFrame), mDest(&inDest), mCenter(0.0f, 0.0f, 0.0f),
      mAxis(0.0f, 0.0f, 0.0f) {}

GLSimpleLensFlareRenderer::~GLSimpleLensFlareRenderer() = default;

void GLSimpleLensFlareRenderer::AttachTexture(UInt32 textureID) {
    // The ID also indexes renderKey, so it must lie between 0 and 16. The texture is given
    // mFlareInfo, which SetUpFlareInfo has to fill beforehand.
    auto* texture =
        new (std::nothrow) LensFlareRS3dPixWorld(&mFlareInfo, renderKey[textureID], textureID,
                                                 kElementTimeID, RS3dTextureParam(1, 0, false));
    if (!texture)
        throw LException(kNoMemory);
    // Replaces the parameter from the constructor with the shared one, in which Render has
    // switched fKeepMaterialColor on.
    texture->TextureParam() = glSLStextureParam();
    glSLSmaterial().SetTextureData(texture, SH_DIFFUSE_TEXTURE);
}

void GLSimpleLensFlareRenderer::PlaceSquare(const p3f& centre, float e) {
    RS3dPushModel model;
    RenderSystem3d::Translate(centre);
    // Corrects each square for pixel aspect and fields. Its centre is translated first and so is
    // not affected.
    RenderSystem3d::Scale(e * mScaleX, e * mScaleY, 1.0f);
    DrawRS3dPlane();
}

void GLSimpleLensFlareRenderer::Render(const PixWorld& src, const PixWorld& dest,
                                       const PixWorld& backgroundlayer) {
    if (!OGLInitialize(dest))
        return;
    glSLStextureParam().fKeepMaterialColor = true;
    glSLSmaterial().fLightingMode = 0;
    const float W = float(mDest->Width()), H = float(mDest->Height());
    RenderSystem3d::Begin(static_cast<const XGWorld&>(dest), false, true);
    {
        // Declared outside the inner block, so the matrix and attribute levels are popped before
        // the render is ended, both normally and on an exception.
        RS3dOpenRender open;
        {
            RS3dPushModel outer;
            RS3dPushAttrib attributes;
            RenderSystem3d::ClearBuffer(RenderSystem3d::fColorBuffer);
            RenderSystem3d::OrthogonalProjection(true);

            // Coordinates are measured from the frame's middle, in frame widths, with y rising. In
            // a 1920 x 1080 frame the light at 0.8, 0.2 becomes x = 0.3 and y = 0.3 x 1080 / 1920
            // = 0.16875.
            const p3f position(GetParam(kLightSourceX) - 0.5f,
                               -(GetParam(kLightSourceY) - 0.5f) * H / W, 1.0f);
            mCenter = p3f(GetParam(kPivotX) - 0.5f, -(GetParam(kPivotY) - 0.5f) * H / W, 0.0f);
            // The light's z of 1 and the pivot's of 0 give the axis a z of 1. Pivot plus axis is
            // therefore the light position again.
            mAxis = position - mCenter;

            mGlobalIntensity =
                FlareIntensity(GetParam(kGlobalIntensity), GetParam(kMixWithOriginal));
            mGlobalScale = GetParam(kGlobalScale);
            Host* host = GetHost();
            // A field has half the lines, so heights are halved.
            mScaleY = host->GetFieldRendering() ? 0.5f : 1.0f;
            mScaleX = 1.0f / host->GetPixelAspect();

            SetUpFlareInfo();

            RenderSystem3d::Disable(RenderSystem3d::fDepthTest);
            RS3dPushModel flare;
            // Source and destination are simply added, so with the depth test off the order of the
            // shapes does not change the sum.
            RenderSystem3d::BlendFunc(RenderSystem3d::fBlendOne, RenderSystem3d::fBlendOne);
            // Moves the origin to the middle of the frame; the scale by W then makes one unit a
            // frame width in both directions.
            RenderSystem3d::Translate(W / 2.0f, H / 2.0f, -20.0f);
            RenderSystem3d::Scale(W, W, 1.0f);
            DrawShapes();
            DrawFlareGlow();
        }
        open.Close();
    }
    const float preserveAlpha = GetParam(kPreserveAlpha);
    // Only the path with a map takes the preserve-alpha setting, turned from percent into a
    // fraction: 100 becomes 1.
    if (mUseBackGroundLayer)
        CompositeWithAlphaEffectForLensFlare(src, backgroundlayer, dest, preserveAlpha * 0.01f);
    else
        CompositeLensFlareSource(src, dest);
}

void GLSimpleLensFlareRenderer::DrawShapes() {
    RS3dMaterial& material = glSLSmaterial();
    // The groups lie one after another in the element arrays. Counts of 3, 0 and 5 give elements 0
    // to 2 to the first group and 3 to 7 to the third.
    int startIndex = 0;
    for (int g = 0; g < kShapeGroups; ++g) {
        const int count = mShapeCount[g];
        if (count <= 0)
            continue;
        AttachTexture(kShapeTextures[g]);
        // The second bound keeps the counts from running past the 24 array entries.
        for (int j = startIndex; j < startIndex + count && j < kMaxElements; ++j) {
            const float intensity = mIntensity[j] * mGlobalIntensity;
            const float totalScale = mSize[j] * mGlobalScale;
            material.fAmbientColor = (mSetColor ? mGlobalColor : mColor[j]) * intensity;
            // The flag is false for the first element of a group, right after its texture was
            // attached, and true for those that follow.
            RenderSystem3d::ApplyMaterial(material, j != startIndex);
            // A position of 0 lies on the pivot and 1 on the light; 2 is as far again beyond it,
            // and negative values fall on the pivot's other side.
            PlaceSquare(mCenter + mAxis * mPosition[j], totalScale);
        }
        startIndex += count;
    }
}

void GLSimpleLensFlareRenderer::DrawFlareGlow() {
    DrawRing();
    DrawRay();
    // The glow brightens without adding up past full: 0.5 over 0.5 gives 0.5 + 0.5 x 0.5 = 0.75.
    // Ring and rays must be drawn before this, while plain adding is still set.
    RenderSystem3d::BlendFunc(RenderSystem3d::fBlendOne, kOneMinusSourceColour);
    DrawFlare();
}

void GLSimpleLensFlareRenderer::DrawRing() {
    const LightElement ring = RingOf(LensType());
    AttachTexture(ring.texture);
    RS3dMaterial& material = glSLSmaterial();
    material.fLightingMode = 0;
    // Without a chosen colour the ring is pure red, whereas the ray stars fall back to white.
    const col4f base = mSetColor ? mGlobalColor : col4f(1.0f, 0.0f, 0.0f, 1.0f);
    material.fAmbientColor = base * mGlobalIntensity * ring.colour;
    RenderSystem3d::ApplyMaterial(material, false);
    PlaceSquare(LightPosition(), mGlobalScale * ring.extent);
}

void GLSimpleLensFlareRenderer::DrawRay() {
    LightElement stars[2];
    // The array starts uninitialised; only the first count entries are filled and read.
    const int count = RayStarsOf(LensType(), stars);
    RS3dMaterial& material = glSLSmaterial();
    for (int s = 0; s < count; ++s) {
        AttachTexture(stars[s].texture);
        material.fLightingMode = 0;
        const col4f base = mSetColor ? mGlobalColor : col4f(1.0f, 1.0f, 1.0f, 1.0f);
        material.fAmbientColor = base * mGlobalIntensity * stars[s].colour;
        RenderSystem3d::ApplyMaterial(material, false);
        PlaceSquare(LightPosition(), mGlobalScale * stars[s].extent);
    }
}

void GLSimpleLensFlareRenderer::DrawFlare() {
    RS3dMaterial& material = glSLSmaterial();
    material.fLightingMode = 2;
    const float I = mGlobalIntensity, S = mGlobalScale;
    // Grows faster than the intensity: I = 0.4 and S = 1 give (0.6 + 0.2) x 0.4 = 0.32, and I = 0
    // shrinks the glow to nothing.
    const float glowscale = (1.5f * I + 0.2f) * I * S;
    const GlowTerms terms = GlowTermsAt(I);

    RS3dLightParam light;
    light.fOn = true;
    light.fAmbient = false;
    light.fSpot = true;
    light.fPoint = false;
    const p3f at = LightPosition();
    const float W = float(mDest->Width());
    // Depth is not scaled by W as x and y are, so W is multiplied in here. With W = 1000, I = 0.4
    // and S = 1 the light stands 139.2 in front of the grid and shines straight back at it.
    light.fPosition = p4f(at.x, at.y, at.z + W * I * I * S * 0.87f, 1.0f);
    light.fAmbientIntensity = 0.0f;
    light.fDirection = p4f(0.0f, 0.0f, -1.0f, 1.0f);
    light.fDiffuseColor = col4f(1.0f, 1.0f, 1.0f, 1.0f);
    light.fLight = RenderSystem3d::fLight0;
    light.fSpotCutoff = 70.0f;
    light.fSpotExponent = terms.exponent;

    const float k = terms.specular;
    material.fAmbientColor = col4f(0.0f, 0.0f, 0.0f, 1.0f);
    material.fSpecularColor = col4f(k, k, k, 1.0f);
    material.fShininess = terms.shininess;
    material.fDiffuseColor = col4f(mFlareInfo.fFlareColor) * 0.4f;
    material.SetUseTextureInPreview(false);
    material.fAlpha = 1.0f;
    material.fTwoSided = false;

    // OpenGL transforms a light's position by the matrix current at this call. The position
    // already contains the flare's place, so the light is applied before the translation below,
    // which would otherwise count twice.
    RenderSystem3d::ApplyLight(light);
    RenderSystem3d::ApplyMaterial(material, false);
    RenderSystem3d::Enable(RenderSystem3d::fLight0);
    {
        RS3dPushModel model;
        RenderSystem3d::Translate(at);
        RenderSystem3d::Scale(glowscale * mScaleX, glowscale * mScaleY, 1.0f);
        DrawRS3dGrid(kGlowCells, kGlowCells);
    }
    // The material is shared and the light is global state, so both are switched back to unlit
    // drawing.
    material.fLightingMode = 0;
    RenderSystem3d::Disable(RenderSystem3d::fLight0);
}

ZKT_END_NAMESPACE
