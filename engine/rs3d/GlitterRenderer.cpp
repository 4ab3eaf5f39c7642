/*
 * Draws a drifting field of twinkling stars from a table of random points. Render sizes the
 * process-wide table once, refills it through SetUpGlitters when the pattern seed changes, notes
 * the source size and star count, then has DrawOntoSource call DrawGlitters inside the render
 * level. Place and brightness are worked out afresh from the table entry and currentTime, so no
 * motion is carried from frame to frame. SetCurrentTime must therefore come before Render.
 */
#include "GlitterRenderer.h"

#include "RS3dRendererAux.h"
#include "RenderSystem3d.h"

#include "foundation/FloatToInt.h"
#include "image/PixWorld.h"
#include "support/RS3dMatrix.h"

#include "zktport/CRandom.h"

#include <algorithm>
#include <cmath>

ZKT_BEGIN_NAMESPACE

namespace {

enum : uint32_t {
    kBrightness = 0x00730001,
    kScale = 0x00730003,
    kAngle = 0x00730004,
    kScaleAspect = 0x00730006,
    kPreserveAlpha = 0x00730009,
    kMix = 0x0073000A,
    kRayCounts = 0x0073000D,
    kOffsetX = 0x0073001B,
    kOffsetY = 0x0073001C,
    kFrequency = 0x0073001E,
    kSpeedX = 0x0073001F,
    kSpeedY = 0x00730020,
    kGlitteringSpeed = 0x00730021,
    kPatternSeed = 0x00730022
};

// One table serves all glitter renderers; two with different seeds make it refill each time they
// alternate.
struct GlitterShared {
    RS3dTextureParam textureParam{1, 0, true};
    RS3dMaterial spike;
    RS3dMaterial glow;
    std::vector<GlitterPoint> table;
    SInt32 seed = -1;
    bool firstRender = true;
};

GlitterShared& Shared() {
    static GlitterShared shared;
    return shared;
}

const bool kGlitterSharedBuilt = (Shared(), true);

GLStarRenderer::Style GlitterStyle() {
    return GLStarRenderer::Style{0.05f, 0.02f, kGlitterTimeID, &Shared().spike,
                                 &Shared().textureParam};
}

// Maps 0 .. 32767 to 0 .. 1, with both ends included.
float Unit() {
    return float(zkt_rand()) * (1.0f / 32767.0f);
}

} // namespace

RS3dMaterial& GlitterSpikeMaterial() {
    return Shared().spike;
}

RS3dMaterial& GlitterGlowMaterial() {
    return Shared().glow;
}

GlitterRenderer::GlitterRenderer(Host* host, BaseKeyFrame& keyFrame, PixWorld& dest)
    : GLStarRenderer(host, keyFrame, dest, GlitterStyle()) {}

const std::vector<GlitterPoint>& GlitterRenderer::Table() {
    return Shared().table;
}

SInt32 GlitterRenderer::TableSeed() {
    return Shared().seed;
}

// Folds a value into the band from 0 up to period. Flooring, unlike truncation, also handles
// values left of zero: with period 150, -30 gives 120 and 400 gives 100.
float GlitterRenderer::PositionMod(float value, float period) {
    // No band to fold into (a frame without pixels).
    if (!(period > 0.0f))
        return 0.0f;
    const float q = float(std::floor(double(value / period)));
    float r = value - period * q;
    if (r < 0.0f)
        r += period;
    return r;
}

// Fills the whole table whatever the star count, so a changed frequency shows more or fewer stars
// of the same pattern.
void GlitterRenderer::SetUpGlitters() {
    GlitterShared& shared = Shared();
    zkt_srand(unsigned(shared.seed));
    for (GlitterPoint& p : shared.table) {
        // The order of these three draws fixes the pattern for a seed. It differs from the field
        // order in GlitterPoint, so filling the struct in declaration order would move the stars.
        p.horizontal = Unit();
        p.vertical = Unit();
        p.phase = Unit() * RS3dMath::pi * 2.0f;
    }
}

void GlitterRenderer::Render(const PixWorld& source, const PixWorld& dest,
                             const PixWorld& background) {
    if (!OGLInitialize(dest))
        return;
    GlitterShared& shared = Shared();
    // Comes after the OpenGL check, so a failed start leaves this for the next call, and before
    // the seed check, because SetUpGlitters fills only entries that exist.
    if (shared.firstRender) {
        shared.textureParam.fKeepMaterialColor = true;
        shared.spike.fLightingMode = 0;
        shared.table.resize(kTableSize);
        shared.firstRender = false;
    }
    const bool image = source.BaseAddress() != nullptr;
    sourceWidth = image ? source.Width() : 0;
    sourceHeight = image ? source.Height() : 0;
    // A frequency of 25.5 gives 255 stars; from 100 upward the count stays at 1000.
    glitterCount = KeyFrameCount(GetParam(kFrequency) * 10.0f, kTableSize);
    const SInt32 seed = TruncToSInt32(GetParam(kPatternSeed));
    if (seed != shared.seed) {
        shared.seed = seed;
        SetUpGlitters();
    }
    SetRayCount(GetParam(kRayCounts));
    const float preserve = GetParam(kPreserveAlpha);
    DrawOntoSource(source, dest, background, useBackgroundMap, preserve, [&] { DrawGlitters(); });
}

void GlitterRenderer::DrawGlitters() {
    GlitterShared& shared = Shared();
    const float W = float(sourceWidth);
    const float H = float(sourceHeight);
    const float scale = GetParam(kScale);
    const float fieldFactor = GetFieldRendering() ? 0.5f : 1.0f;
    const float invAspect = 1.0f / GetPixelAspect();

    RayRandomize();
    RandomizeDiffuse();

    SetElementTexture(shared.glow, BlackFlareInfo(), elementKeys[0], 0, kGlitterTimeID,
                      shared.textureParam);
    const float glow = (100.0f - GetParam(kMix)) * GetParam(kBrightness) * 2e-05f * 1.0f;
    // Twice the glare's glow, because twinkle averages one half: with mix 0 and brightness 100 it
    // swings between 0 and 0.4 around 0.2.
    const float glowColor = 2.0f * glow;
    shared.glow.fLightingMode = 0;

    const float angle = GetParam(kAngle);
    GLMatrixScope frame;
    RenderSystem3d::LoadIdentity();
    RenderSystem3d::Scale(invAspect, fieldFactor, 1.0f);

    const float aspect = GetParam(kScaleAspect);
    // An offset of 0.5 leaves the pattern in place; 0.75 on a width of 1000 moves it 250 to the
    // right. The vertical one is negated because the frame's y rises.
    const float offX = (GetParam(kOffsetX) - 0.5f) * W;
    const float offY = -(GetParam(kOffsetY) - 0.5f) * H;
    // Speed is a percentage of the frame per unit of time: speed 10 at time 2 moves a width of
    // 1000 by 200.
    const float driftX = currentTime * GetParam(kSpeedX) * W * 0.01f;
    const float driftY = currentTime * GetParam(kSpeedY) * H * 0.01f;
    const float phaseT = currentTime * GetParam(kGlitteringSpeed);
    const float periodX = W * 1.5f, periodY = H * 1.5f;
    const float marginX = W * 0.2f, marginY = H * 0.2f;
    const float sizeX = W * scale;
    const float sizeY = scale * aspect * W;
    const SInt32 count = std::min<SInt32>(glitterCount, SInt32(shared.table.size()));
    for (SInt32 i = 0; i < count; ++i) {
        const GlitterPoint& p = shared.table[size_t(i)];
        GLMatrixScope star;
        // With W 1000 and horizontal 0.9, 1800 folds to 300 and the margin takes it to 100. The
        // band covers -200 to 1300, so a star wraps with its centre outside the frame.
        const float x = PositionMod(2.0f * W * p.horizontal + offX + driftX, periodX);
        const float y = PositionMod(2.0f * H * p.vertical + offY + driftY, periodY);
        // Swings between 0 and 1; the entry's own phase keeps the stars from flashing together.
        const float twinkle = float(0.5 + 0.5 * std::sin(double(phaseT + p.phase)));
        RenderSystem3d::Translate(x - marginX, y - marginY, 0.0f);
        RenderSystem3d::MultMatrix(m33f::angle(p3f(0.0f, 0.0f, angle), 0));
        RenderSystem3d::Scale(sizeX, sizeY, 1.0f);
        DrawSpikes(twinkle);
        const float g = glowColor * twinkle;
        shared.glow.fAmbientColor = col4f(g, g, g, 1.0f);
        DrawGlow(shared.glow);
    }
}

ZKT_END_NAMESPACE
