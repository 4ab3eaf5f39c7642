/*
 * Finds the bright cells of the source and draws a star of rays with a glow at each cell's average
 * position. Render prepares the shared texture parameter, the ray material and the ray count, then
 * hands DrawGlints to DrawOntoSource as a callback. The texture parameter and both materials
 * belong to the whole library, so a render writes the settings it relies on before it draws.
 */
#include "GlintRenderer.h"

#include "foundation/FloatToInt.h"
#include "image/PixWorld.h"
#include "rs3d/GlareRenderer.h"
#include "rs3d/RS3dRendererAux.h"
#include "rs3d/RenderSystem3d.h"
#include "support/RS3dMatrix.h"

ZKT_BEGIN_NAMESPACE

namespace glint {

// The products are kept wide until the truncation: 50 gives 127.
UInt8 ThresholdByte(float threshhold) {
    // The range is tested on the double because casting an out-of-range double to an integer is
    // undefined. Negative and NaN input end at 0, and 100 gives 255.
    const double t0 = double(threshhold) * double(0.01f) * 255.0 + 0.5;
    const SInt32 t = t0 >= 0.0 ? (t0 < 256.0 ? SInt32(t0) : 255) : 0;
    return UInt8(t < 0 ? 0 : (t > 255 ? 255 : t));
}

SInt32 CellWidth(SInt32 width, float frequency) {
    // The factor falls to about 0 at frequency 100, where the minimum of 10 takes over. The
    // minimum also keeps the interval above 0 for a source without an image.
    const float freq = frequency * -0.0008f + 0.08f;
    // W x freq unrounded: 1000 wide at frequency 0 is 79, not 80.
    const double w = double(width) * double(freq);
    const SInt32 cell = w > 0.0 ? (w < 2147483647.0 ? SInt32(w) : 2147483647) : 0;
    return cell < 10 ? 10 : cell;
}

} // namespace glint

using namespace glint;

namespace {

// Shared by every render of the library; renders never overlap.
struct GlintShared {
    RS3dTextureParam glinttextureParam{1, 0, true};
    RS3dMaterial glintmaterial;
    RS3dMaterial flareMaterial;
};

// A function static exists from the first call on, whatever order the library's other statics are
// built in.
GlintShared& Shared() {
    static GlintShared shared;
    return shared;
}

// Built when the library loads.
const bool kGlintSharedBuilt = (Shared(), true);

GLStarRenderer::Style GlintStyle() {
    return GLStarRenderer::Style{0.05f, 0.02f, kGlintTimeID, &Shared().glintmaterial,
                                 &Shared().glinttextureParam};
}

} // namespace

RS3dMaterial& GlintRayMaterial() {
    return Shared().glintmaterial;
}

RS3dMaterial& GlintGlowMaterial() {
    return Shared().flareMaterial;
}

GlintRenderer::GlintRenderer(Host* inContext, BaseKeyFrame& inKeyFrame, PixWorld& inDest)
    : GLStarRenderer(inContext, inKeyFrame, inDest, GlintStyle()) {}

GlintRenderer::~GlintRenderer() = default;

void GlintRenderer::Render(const PixWorld& src, const PixWorld& dest,
                           const PixWorld& backgroundlayer) {
    if (!OGLInitialize(dest))
        return;
    GlintShared& shared = Shared();
    // The shared objects keep their values between renders, so both settings are written again
    // each time.
    shared.glinttextureParam.fKeepMaterialColor = true;
    shared.glintmaterial.fLightingMode = 0;
    // No rays and no angle step at a count of 0: the glows alone.
    SetRayCount(GetParam(kCounts));
    DrawOntoSource(src, dest, backgroundlayer, mUseBackGroundLayer, GetParam(kPreserveAlpha),
                   [&] { DrawGlints(src); });
}

void GlintRenderer::DrawGlints(const PixWorld& src) {
    GlintShared& shared = Shared();
    const bool image = src.BaseAddress() != nullptr;
    const SInt32 W = image ? src.Width() : 0;
    const SInt32 H = image ? src.Height() : 0;
    const float scale = GetParam(kScale);
    const bool fields = GetFieldRendering();
    const float scaley = fields ? 0.5f : 1.0f;
    const float xScaleInv = GetPixelAspect();
    const float scalex = 1.0f / xScaleInv;
    const float yScaleInv = 1.0f / scaley;

    RayRandomize();
    RandomizeDiffuse();

    SetElementTexture(shared.flareMaterial, BlackFlareInfo(), elementKeys[0], 0, kGlintTimeID,
                      shared.glinttextureParam);
    // Brightness 100 with a mix of 0 gives 100 x 100 x 0.00002 = 0.2, and a mix of 100 gives 0.
    // The grey does not depend on the cell.
    const float g = GetParam(kBrightness) * (100.0f - GetParam(kMixWithOriginal)) * 2e-05f;
    shared.flareMaterial.fAmbientColor = col4f(g, g, g, 1.0f);
    shared.flareMaterial.fLightingMode = 0;

    const int threshHold = ThresholdByte(GetParam(kThreshhold));
    const float angle = GetParam(kAngle);
    const SInt32 intervalx = CellWidth(W, GetParam(kFrequency));
    // A field has half the lines, so half the interval covers the same picture height: 10 becomes
    // 5.
    const SInt32 intervaly = fields ? intervalx / 2 : intervalx;
    const float sizeX = float(W) * scale;
    // The height is taken from W as well, so an aspect of 1 keeps the star's proportions on any
    // frame shape.
    const float sizeY = float(W) * scale * GetParam(kScaleAspect);

    GLMatrixScope frame;
    RenderSystem3d::LoadIdentity();
    // This scale corrects the star's shape only. The translation below multiplies by the inverse
    // factors, so the centre stays on its pixel: at pixel aspect 2, x = 100 becomes 200 and is
    // scaled back to 100.
    RenderSystem3d::Scale(scalex, scaley, 1.0f);
    // 64-bit sums: a bright cell's coordinate sum passes 2^31 on wide frames.
    for (const GlareCell& cell :
         GlareRenderer::BrightCells(src, threshHold, intervalx, intervaly)) {
        const float oneOvercandidateCount = 1.0f / float(cell.count);
        // Mean brightness from 0 to 1: a sum of 2040 over 10 pixels is 204, or 0.8. The cell must
        // hold at least one pixel.
        const float positionIntensity = float(cell.sumV) * oneOvercandidateCount * (1.0f / 255.0f);
        GLMatrixScope star;
        // Row y from the top is row H - 1 - y of the frame's rising y.
        RenderSystem3d::Translate(
            float(cell.sumX) * oneOvercandidateCount * xScaleInv,
            (float(H) - 1.0f - float(cell.sumY) * oneOvercandidateCount) * yScaleInv, 0.0f);
        RenderSystem3d::MultMatrix(m33f::angle(p3f(0.0f, 0.0f, angle), 0));
        RenderSystem3d::Scale(sizeX, sizeY, 1.0f);
        DrawSpikes(positionIntensity);
        DrawGlow(shared.flareMaterial);
    }
}

ZKT_END_NAMESPACE
