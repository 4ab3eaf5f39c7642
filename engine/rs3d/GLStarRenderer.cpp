/*
 * Draws a star's fan of rays and supplies the GL frame, matrix, texture and count helpers that the
 * lens flare code also uses. For a star, SetRayCount comes first, then RayRandomize and
 * RandomizeDiffuse fill the per-ray widths, heights and colours, and the spike methods read those
 * arrays. DrawOntoSource opens the frame, runs the caller's drawing inside it and finishes the
 * result, either by compositing or by making it opaque. Spike drawing works on a material borrowed
 * through the style, so its texture and ambient colour are overwritten.
 */
#include "GLStarRenderer.h"

#include "RS3dRendererAux.h"
#include "RenderSystem3d.h"

#include "foundation/FloatToInt.h"
#include "image/PixWorld.h"
#include "support/RS3dMatrix.h"

#include "zktport/CRandom.h"

ZKT_BEGIN_NAMESPACE

namespace {

enum : uint32_t {
    kBrightness = 0x00730001,
    kRayColor = 0x00730002,
    kRayShape = 0x00730005,
    kMix = 0x0073000A,
    kRayWidth = 0x0073000B,
    kRayHeight = 0x0073000C,
    kScaleVariance = 0x0073000E,
    kScaleSeed = 0x0073000F,
    kColorVariance = 0x00730010,
    kColorSeed = 0x00730011
};

// One draw mapped to -1 .. 1.
float Signed() {
    return float(zkt_rand()) * (1.0f / 32767.0f) * 2.0f - 1.0f;
}

void RotateZ(float degrees) {
    RenderSystem3d::MultMatrix(m33f::angle(p3f(0.0f, 0.0f, degrees), 0));
}

} // namespace

GLRenderLevel::GLRenderLevel(const PixWorld& destination) {
    RenderSystem3d::Begin(static_cast<const XGWorld&>(destination), false, true);
    RenderSystem3d::PushMatrix();
    RenderSystem3d::PushAttrib();
}

// Closes the frame if the scope is left before Close was called, keeping the pushes and pops in
// balance.
GLRenderLevel::~GLRenderLevel() {
    if (fOpen)
        Close();
}

// The pops mirror the constructor's pushes in reverse. The flag is cleared so the destructor does
// not pop again; Close itself does not test it, so it must be called once at most.
void GLRenderLevel::Close() {
    fOpen = false;
    RenderSystem3d::PopAttrib();
    RenderSystem3d::PopMatrix();
    RenderSystem3d::End(true);
}

GLMatrixScope::GLMatrixScope() {
    RenderSystem3d::PushMatrix();
}

GLMatrixScope::~GLMatrixScope() {
    RenderSystem3d::PopMatrix();
}

void SetElementTexture(RS3dMaterial& material, FlareInfo* info, const RenderKey& key,
                       unsigned long kind, unsigned long timeId, const RS3dTextureParam& param) {
    spRS3dPixWorld image(
        new LensFlareRS3dPixWorld(info, key, kind, timeId, RS3dTextureParam(1, 0, false)));
    // Replaces the parameter given to the constructor before the image is handed to the material.
    image->TextureParam() = param;
    material.SetTextureData(image.ptr(), SH_DIFFUSE_TEXTURE);
}

FlareInfo* BlackFlareInfo() {
    // Process-wide rather than a temporary: the texture keeps the pointer.
    static FlareInfo info;
    return &info;
}

// Truncates and then clamps to 0 .. most: 7.9 gives 7, -3.2 gives 0, and 500 with a limit of 100
// gives 100.
SInt32 KeyFrameCount(float value, SInt32 most) {
    const SInt32 n = TruncToSInt32(value);
    return n < 0 ? 0 : (n > most ? most : n);
}

GLStarRenderer::GLStarRenderer(Host* host, BaseKeyFrame& keyFrame, PixWorld& dest,
                               const Style& style)
    : BaseRenderer(host, keyFrame), destination(&dest), fStyle(style) {
    for (col4f& c : rayColors)
        c = col4f(1.0f, 1.0f, 1.0f, 1.0f);
}

// The clamp to kMaxRays bounds the loops that index the per-ray arrays. Eight rays give a step of
// 45 degrees, and no rays give 0 instead of a division by zero.
void GLStarRenderer::SetRayCount(float value) {
    rayCount = KeyFrameCount(value, kMaxRays);
    rayAngleStep = rayCount > 0 ? 360.0f / float(rayCount) : 0.0f;
}

bool GLStarRenderer::Taper() const {
    return GetOption(kRayShape) != 0;
}

// Needs the ray count to be set. The random factors come first and the width and height parameters
// are applied afterwards, so resizing the star keeps its pattern.
void GLStarRenderer::RayRandomize() {
    const float r = GetParam(kScaleVariance) * 0.01f;
    if (r == 0.0f) {
        for (SInt32 i = 0; i < rayCount; ++i)
            rayWidths[i] = rayHeights[i] = 1.0f;
    } else {
        zkt_srand(unsigned(TruncToSInt32(GetParam(kScaleSeed))));
        for (SInt32 i = 0; i < rayCount; ++i) {
            rayWidths[i] = Signed() * r + 1.0f;
            rayHeights[i] = Signed() * r + 1.0f;
        }
    }
    const float width = GetParam(kRayWidth);
    const float height = GetParam(kRayHeight);
    const bool taper = Taper();
    for (SInt32 i = 0; i < rayCount; ++i) {
        // Tapered rays leave the height parameter to DrawFan, which scales the whole fan; straight
        // rays take it here. With no variance and a width of 10, a tapered ray is 10 wide and a
        // straight one 0.04.
        if (taper) {
            rayWidths[i] *= width;
            rayHeights[i] += 1.0f;
        } else {
            rayWidths[i] *= width * 0.004f;
            rayHeights[i] *= height * fStyle.straightHeight;
        }
    }
}

void GLStarRenderer::RandomizeDiffuse() {
    const float cv = GetParam(kColorVariance) * 0.01f;
    // A mix of 0 and brightness of 100 give 0.3, and a mix of 100 gives black.
    const float k = (100.0f - GetParam(kMix)) * GetParam(kBrightness) * 3e-05f;
    const Pix32 colour = GetParamPix32(kRayColor);
    const float base[3] = {float(colour.red) / 255.0f, float(colour.green) / 255.0f,
                           float(colour.blue) / 255.0f};
    if (cv == 0.0f) {
        for (SInt32 i = 0; i < rayCount; ++i)
            rayColors[i] = col4f(base[0] * k, base[1] * k, base[2] * k, 1.0f);
        return;
    }
    zkt_srand(unsigned(TruncToSInt32(GetParam(kColorSeed))));
    for (SInt32 i = 0; i < rayCount; ++i) {
        float channel[3];
        for (int c = 0; c < 3; ++c) {
            // The variation is added before the brightness is applied, and a negative channel is
            // cut to 0.
            const float v = (Signed() * cv + base[c]) * k;
            channel[c] = v < 0.0f ? 0.0f : v;
        }
        rayColors[i] = col4f(channel[0], channel[1], channel[2], 1.0f);
    }
}

// Reads widths, heights and colours as the two randomising methods left them, so both must have
// run for the current ray count. The intensity scales the colours without changing the stored
// values.
void GLStarRenderer::DrawFan(float intensity, bool taper) {
    RS3dMaterial& material = *fStyle.spikeMaterial;
    const unsigned long kind = taper ? 1 : 14;
    SetElementTexture(material, nullptr, elementKeys[kind], kind, fStyle.timeId,
                      *fStyle.textureParam);
    GLMatrixScope fan;
    if (taper) {
        const float s = GetParam(kRayHeight) * fStyle.taperHeight;
        RenderSystem3d::Scale(s, s, 1.0f);
    }
    float angle = 0.0f;
    for (SInt32 i = 0; i < rayCount; ++i) {
        GLMatrixScope ray;
        RenderSystem3d::PushAttrib();
        RotateZ(angle);
        const col4f& c = rayColors[i];
        material.fAmbientColor = col4f(c.r * intensity, c.g * intensity, c.b * intensity, 1.0f);
        RenderSystem3d::ApplyMaterial(material, i != 0);
        RenderSystem3d::Scale(rayWidths[i], rayHeights[i], 1.0f);
        // The shift is made in the ray's scaled space, so it moves the ray out from the centre by
        // its own height.
        RenderSystem3d::Translate(0.0f, 1.0f, 0.0f);
        if (taper)
            DrawRS3dTriangle();
        else
            DrawRS3dPlane();
        angle += rayAngleStep;
        RenderSystem3d::PopAttrib();
    }
}

void GLStarRenderer::DrawStraightSpikes(float intensity) {
    DrawFan(intensity, false);
}

void GLStarRenderer::DrawTaperSpikes(float intensity) {
    DrawFan(intensity, true);
}

void GLStarRenderer::DrawSpikes(float intensity) {
    DrawFan(intensity, Taper());
}

// Multiplies the frame by the texture, so it affects whatever lies under the square and has to
// follow the tapered spikes. Additive blending is put back for later drawing.
void GLStarRenderer::DrawTaperRays() {
    RS3dMaterial& material = *fStyle.spikeMaterial;
    RenderSystem3d::BlendFunc(0x0306, 0);
    SetElementTexture(material, BlackFlareInfo(), elementKeys[8], 8, fStyle.timeId,
                      *fStyle.textureParam);
    material.fAmbientColor = col4f(1.0f, 1.0f, 1.0f, 1.0f);
    const float s = GetParam(kRayHeight) * 1.7f;
    RenderSystem3d::ApplyMaterial(material, false);
    {
        GLMatrixScope square;
        RenderSystem3d::Scale(s, s, 1.0f);
        DrawRS3dPlane();
    }
    RenderSystem3d::BlendFunc(RenderSystem3d::fBlendOne, RenderSystem3d::fBlendOne);
}

void GLStarRenderer::DrawOntoSource(const PixWorld& source, const PixWorld& dest,
                                    const PixWorld& background, bool useBackground, float preserve,
                                    const std::function<void()>& draw) {
    // Compositing is needed only with a background and a preserve value below 100. Otherwise the
    // images are drawn into the frame first, background beneath source, and the star is added on
    // top of them.
    const bool composite = useBackground && 100.0f > preserve;
    GLRenderLevel level(dest);
    RenderSystem3d::ClearBuffer(RenderSystem3d::fColorBuffer);
    RenderSystem3d::OrthogonalProjection(true);
    if (!composite) {
        if (useBackground)
            DrawSource(background);
        DrawSource(source);
    }
    RenderSystem3d::Disable(RenderSystem3d::fDepthTest);
    RenderSystem3d::BlendFunc(RenderSystem3d::fBlendOne, RenderSystem3d::fBlendOne);
    draw();
    // The frame must end before dest is composited or has its alpha set.
    level.Close();

    if (composite)
        CompositeWithAlphaEffect(background, dest, source, preserve * 0.01f);
    else
        dest.SetAlpha(255);
}

// The attributes are saved around the material, so what it changes does not reach later drawing.
// The caller prepares the material's texture and colour.
void GLStarRenderer::DrawGlow(RS3dMaterial& material) {
    RenderSystem3d::PushAttrib();
    RenderSystem3d::ApplyMaterial(material, false);
    {
        GLMatrixScope glow;
        RenderSystem3d::Scale(0.1f, 0.1f, 1.0f);
        DrawRS3dPlane();
    }
    RenderSystem3d::PopAttrib();
}

ZKT_END_NAMESPACE
