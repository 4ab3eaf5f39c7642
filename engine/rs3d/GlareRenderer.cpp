/*
 * Finds the bright patches of a source picture and adds a star over each. Render sets the ray
 * count, the ring's key and the fixed material settings, then passes DrawGlares to DrawOntoSource,
 * which runs it inside an open render level. DrawGlares chooses the frame's ray sizes, colours and
 * element textures first, then walks the cells from BrightCells and draws rays, glow and optional
 * ring at each cell's mean position. The materials are process-wide, so their textures and colours
 * are set again for each frame.
 */
#include "GlareRenderer.h"

#include "RS3dRendererAux.h"
#include "RenderSystem3d.h"

#include "foundation/FloatToInt.h"
#include "image/PixWorld.h"
#include "support/RS3dMatrix.h"

#include "zktport/CRandom.h"

#include <algorithm>

ZKT_BEGIN_NAMESPACE

namespace {

// Keyframe parameter numbers. GlitterRenderer.cpp repeats those that both renderers read, so a
// change has to be made in both places.
enum : uint32_t {
    kBrightness = 0x00730001,
    kScale = 0x00730003,
    kAngle = 0x00730004,
    kScaleAspect = 0x00730006,
    kThreshold = 0x00730007,
    kPreserveAlpha = 0x00730009,
    kMix = 0x0073000A,
    kRayCounts = 0x0073000D,
    kRingOn = 0x00730014,
    kRingSaturation = 0x00730015,
    kRingRed = 0x00730016,
    kRingGreen = 0x00730017,
    kRingBlue = 0x00730018,
    kRingIntensity = 0x00730019,
    kRingScale = 0x0073001A
};

// Size of the jitter array in BrightCells; a finer grid reuses its entries in turn.
constexpr int kMaxJitter = 500;

struct GlareShared {
    RS3dTextureParam textureParam{1, 0, true};
    RS3dMaterial spike;
    RS3dMaterial glow;
    RS3dMaterial ring;
};

// A local static exists from the first call on, so GlareStyle can hand out pointers into it
// whatever order the files initialise in.
GlareShared& Shared() {
    static GlareShared shared;
    return shared;
}

// Built when the library loads.
const bool kGlareSharedBuilt = (Shared(), true);

GLStarRenderer::Style GlareStyle() {
    return GLStarRenderer::Style{0.15f, 0.06f, kGlareTimeID, &Shared().spike,
                                 &Shared().textureParam};
}

} // namespace

RS3dMaterial& GlareSpikeMaterial() {
    return Shared().spike;
}

RS3dMaterial& GlareGlowMaterial() {
    return Shared().glow;
}

RS3dMaterial& GlareRingMaterial() {
    return Shared().ring;
}

GlareRenderer::GlareRenderer(Host* host, BaseKeyFrame& keyFrame, PixWorld& dest)
    : GLStarRenderer(host, keyFrame, dest, GlareStyle()) {}

// Saturation alone goes into the key because nothing else changes the ring's pixels; colour,
// intensity and size are applied while drawing. Slot 15 is the one DrawGlares passes with the
// ring's kind.
void GlareRenderer::BulidGlareRingRenderKey() {
    elementKeys[15].clear();
    elementKeys[15] << ParameterValue(flareInfo.fRingSaturation);
}

void GlareRenderer::Render(const PixWorld& source, const PixWorld& dest,
                           const PixWorld& background) {
    if (!OGLInitialize(dest))
        return;
    GlareShared& shared = Shared();
    shared.textureParam.fKeepMaterialColor = true;
    shared.spike.fLightingMode = 0;
    SetRayCount(GetParam(kRayCounts));
    const float preserve = GetParam(kPreserveAlpha);
    // A setting of 150 becomes 1.5. It has to be stored before the key is built from it.
    flareInfo.fRingSaturation = GetParam(kRingSaturation) * 0.01f;
    BulidGlareRingRenderKey();
    DrawOntoSource(source, dest, background, useBackgroundMap, preserve,
                   [&] { DrawGlares(source); });
}

// A tenth of the width, but at least 10: 1920 gives 192, while 80 gives 8 and so 10.
int GlareRenderer::CellWidth(SInt32 width) {
    const int cell = int(float(width) * 0.1f);
    return cell <= 10 ? 10 : cell;
}

std::vector<GlareCell> GlareRenderer::BrightCells(const PixWorld& source, int threshold,
                                                  bool fieldRendering) {
    const SInt32 W = source.BaseAddress() != nullptr ? source.Width() : 0;
    const int cellW = CellWidth(W);
    return BrightCells(source, threshold, cellW, fieldRendering ? cellW / 2 : cellW);
}

std::vector<GlareCell> GlareRenderer::BrightCells(const PixWorld& source, int threshold, int cellW,
                                                  int cellH) {
    std::vector<GlareCell> cells;
    const bool image = source.BaseAddress() != nullptr;
    const SInt32 W = image ? source.Width() : 0;
    const SInt32 H = image ? source.Height() : 0;
    if (cellW <= 0 || cellH <= 0)
        return cells;

    // The fixed seed gives the same jitter on each call, so identical input puts its stars in
    // identical places.
    zkt_srand(1);
    // Whole cells by area, multiplied in 64 bits against overflow: 1920 x 1080 in cells of 192 x
    // 192 gives 56.
    const int64_t cellsInFrame = (int64_t(H) * W) / (int64_t(cellW) * cellH);
    const int n = int(std::min<int64_t>(cellsInFrame, kMaxJitter));
    int jitter[kMaxJitter];
    // For a cell width of 192 the offsets run from -96 to 95.
    for (int i = 0; i < n; ++i)
        jitter[i] = (zkt_rand() % cellW) - (cellW >> 1);
    // Seeding again leaves the generator in the same state whatever n was, so later random numbers
    // do not depend on the frame size.
    zkt_srand(1);
    // A source smaller than one cell has no jitter to read: no glare.
    if (n == 0)
        return cells;

    auto clamp = [](SInt32 v, SInt32 most) { return v < 0 ? 0 : (v > most ? most : v); };
    int64_t k = 0;
    for (SInt32 y0 = 0; y0 < H; y0 += cellH) {
        for (SInt32 x0 = 0; x0 < W; x0 += cellW) {
            // Each edge gets its own offset, so windows differ in size and can overlap or leave
            // gaps; one pixel may count in two cells. With half-height cells the end can fall
            // before the beginning, and the loops then find nothing.
            const SInt32 xBegin = clamp(x0 + jitter[k % n], W);
            const SInt32 xEnd = clamp(x0 + jitter[(k + 1) % n] + cellW, W);
            const SInt32 yBegin = clamp(y0 + jitter[(k + 2) % n], H);
            const SInt32 yEnd = clamp(y0 + jitter[(k + 3) % n] + cellH, H);
            k += 4;
            GlareCell cell;
            for (SInt32 y = yBegin; y < yEnd; ++y) {
                const Pix32* row = source.LineStart(y);
                for (SInt32 x = xBegin; x < xEnd; ++x) {
                    const Pix32& p = row[x];
                    // The weights add up to 256, so white stays 255 after the shift. Alpha then
                    // scales the result: alpha 128 with luma 200 gives 100.
                    const int luma = (77 * p.red + 150 * p.green + 29 * p.blue) >> 8;
                    const auto v = UInt8(int(float(p.alpha * luma) * (1.0f / 255.0f)));
                    if (v > threshold) {
                        ++cell.count;
                        cell.sumX += x;
                        cell.sumY += y;
                        cell.sumV += v;
                    }
                }
            }
            // Besides dropping specks, this keeps count above zero for the divisions in
            // DrawGlares.
            if (cell.count > 10)
                cells.push_back(cell);
        }
    }
    return cells;
}

void GlareRenderer::DrawGlares(const PixWorld& source) {
    GlareShared& shared = Shared();
    const bool image = source.BaseAddress() != nullptr;
    const float W = image ? float(source.Width()) : 0.0f;
    const float H = image ? float(source.Height()) : 0.0f;
    const float scale = GetParam(kScale);
    const bool fields = GetFieldRendering();
    const float fieldFactor = fields ? 0.5f : 1.0f;
    const float aspectPix = GetPixelAspect();
    const float invAspect = 1.0f / aspectPix;

    RayRandomize();
    RandomizeDiffuse();

    const float mix = GetParam(kMix);
    const float brightness = GetParam(kBrightness);
    SetElementTexture(shared.glow, BlackFlareInfo(), elementKeys[0], 0, kGlareTimeID,
                      shared.textureParam);
    // Mix 0 and brightness 100 give 0.2 here and 1.0 for the ring's base below. The glow keeps
    // this colour for the whole frame, while the ring is also scaled by each cell's intensity.
    const float glow = (100.0f - mix) * brightness * 2e-05f * 1.0f;
    shared.glow.fAmbientColor = col4f(glow, glow, glow, 1.0f);
    shared.glow.fLightingMode = 0;

    SetElementTexture(shared.ring, &flareInfo, elementKeys[15], 15, kGlareTimeID,
                      shared.textureParam);
    float base = float(double(100.0f - mix) * double(brightness) * 0.0001);
    base = GetParam(kRingIntensity) * 0.01f * base;
    const float ringColor[3] = {GetParam(kRingRed) * 0.01f * base,
                                GetParam(kRingGreen) * 0.01f * base,
                                GetParam(kRingBlue) * 0.01f * base};
    shared.ring.fLightingMode = 0;

    // Rounded to the nearest level: 80 percent gives 204, so a pixel needs at least 205. At 100
    // percent the threshold is 255 and no pixel passes.
    const int threshold = TruncToSInt32(GetParam(kThreshold) * 0.01f * 255.0f + 0.5f);
    const float angle = GetParam(kAngle);
    const float invField = 1.0f / fieldFactor;
    const float sizeX = W * scale;
    // Height is also based on the frame's width, so the star's proportions depend on the aspect
    // setting and not on the frame's shape.
    const float sizeY = W * scale * GetParam(kScaleAspect);
    const bool ringOn = GetOption(kRingOn) != 0;
    const float ringSize = GetParam(kRingScale) * 0.1f;

    GLMatrixScope frame;
    RenderSystem3d::LoadIdentity();
    // This squeezes everything drawn below. The star centres are multiplied by the inverse
    // factors, so they stay on their pixels and only the shapes are corrected.
    RenderSystem3d::Scale(invAspect, fieldFactor, 1.0f);
    for (const GlareCell& cell : BrightCells(source, threshold, fields)) {
        const float inv = 1.0f / float(cell.count);
        // Mean brightness of the cell's counted pixels, as 0 to 1.
        const float intensity = float(cell.sumV) * inv * (1.0f / 255.0f);
        GLMatrixScope star;
        // Row y from the top is row H - 1 - y of the frame's rising y.
        RenderSystem3d::Translate(float(cell.sumX) * inv * aspectPix,
                                  (H - 1.0f - float(cell.sumY) * inv) * invField, 0.0f);
        RenderSystem3d::MultMatrix(m33f::angle(p3f(0.0f, 0.0f, angle), 0));
        RenderSystem3d::Scale(sizeX, sizeY, 1.0f);
        DrawSpikes(intensity);
        DrawGlow(shared.glow);
        if (ringOn) {
            shared.ring.fAmbientColor = col4f(ringColor[0] * intensity, ringColor[1] * intensity,
                                              ringColor[2] * intensity, 1.0f);
            RenderSystem3d::ApplyMaterial(shared.ring, false);
            GLMatrixScope ring;
            RenderSystem3d::Scale(ringSize, ringSize, 1.0f);
            DrawRS3dPlane();
        }
    }
}

ZKT_END_NAMESPACE
