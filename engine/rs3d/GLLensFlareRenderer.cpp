/*
 * Builds a lens flare from blended quads, triangles and one lit grid in a GL frame, then
 * composites that frame with the source or a background. The constructor fixes the element counts
 * and sizes three scratch arrays; Render then derives the intensity, scales, pivot and axis that
 * the drawing methods read, so these methods depend on that set-up and on the frame transform.
 * They share one process-wide material and reuse the scratch arrays, so each method sets its
 * texture and colour before drawing. The scatter is repeatable because the random generator is
 * reseeded from parameters, which makes the order of random draws part of the look.
 */
#include "GLLensFlareRenderer.h"

#include "GLStarRenderer.h"
#include "RS3dRendererAux.h"
#include "RenderSystem3d.h"

#include "foundation/FloatToInt.h"
#include "image/PixWorld.h"
#include "support/CLogger.h"
#include "support/RS3dMatrix.h"

#include "zktport/CRandom.h"

#include <algorithm>
#include <cmath>

ZKT_BEGIN_NAMESPACE

namespace {

enum : uint32_t {
    kFlareColor = 0x004F0002,
    kFlareScale = 0x004F0003,
    kFlarePosition = 0x004F0004,
    kRingRadius = 0x004F0005,
    kRingColor = 0x004F0006,
    kPolygonCounts = 0x004F0009,
    kPivotX = 0x004F000A,
    kPivotY = 0x004F000B,
    kGlobalIntensity = 0x004F000D,
    kGlobalScale = 0x004F000E,
    kLightX = 0x004F000F,
    kLightY = 0x004F0010,
    kRayColor = 0x004F001C,
    kPolygonShape = 0x004F002A,
    kPolygonRotation = 0x004F002B,
    kRayRotation = 0x004F002F,
    kRingIntensity = 0x004F004B,
    kRayIntensity = 0x004F004D,
    kRayPosition = 0x004F008A,
    kRayScale = 0x004F008B,
    kFlareIntensity = 0x004F0093,
    kHoopCounts = 0x004F00CA,
    kDiscCounts = 0x004F00D4,
    kHollowCounts = 0x004F00E2,
    kGlowCounts = 0x004F00F0,
    kFogScale = 0x004F00FC,
    kFogIntensity = 0x004F00FD,
    kFogRotation = 0x004F00FE,
    kStripeLength = 0x004F00FF,
    kStripePosition = 0x004F0100,
    kStripeIntensity = 0x004F0101,
    kStripeAngle = 0x004F0102,
    kStripeColor = 0x004F0103,
    kStripeSoftness = 0x004F0105,
    kRayWidth = 0x004F0106,
    kRayShape = 0x004F0107,
    kRayCounts = 0x004F0108,
    kRayScaleVariance = 0x004F0109,
    kRayScaleSeed = 0x004F010A,
    kRayColorVariance = 0x004F010B,
    kRayColorSeed = 0x004F010C,
    kMix = 0x004F010D,
    k16x9 = 0x004F010E,
    kFlareOn = 0x004F010F,
    kRayOn = 0x004F0110,
    kPolygonOn = 0x004F0111,
    kHoopOn = 0x004F0112,
    kDiscsOn = 0x004F0113,
    kDrawRing = 0x004F0114,
    kStripeOn = 0x004F0115,
    kHollowOn = 0x004F0117,
    kGlowOn = 0x004F0118,
    kFogOn = 0x004F0119,
    kPreserveAlpha = 0x004F011A
};

// These are OpenGL's own blend factor values and go straight to BlendFunc, so they cannot be
// renumbered.
constexpr int kBlendSrcAlpha = 0x0302;
constexpr int kBlendOneMinusSrcAlpha = 0x0303;
constexpr int kBlendOneMinusSrcColor = 0x0301;
constexpr int kBlendDstColor = 0x0306;

// One texture parameter and one material serve every renderer in the process, so a setting changed
// for one element stays in force for the next until it is put back.
struct FlareShared {
    RS3dTextureParam textureParam{1, 0, true};
    RS3dMaterial material;
};

// The function-local static is built on first call, so code running during static initialisation
// can reach it whatever the order of the translation units.
FlareShared& Shared() {
    static FlareShared shared;
    return shared;
}

// The comma expression forces the shared object to be built while statics are initialised instead
// of during the first render.
const bool kFlareSharedBuilt = (Shared(), true);

// One draw mapped to -1 .. 1.
float Signed() {
    // With draws from 0 to 32767, a draw of 0 gives -1, 32767 gives 1 and 16384 lands just above
    // 0.
    return float(zkt_rand()) * (1.0f / 32767.0f) * 2.0f - 1.0f;
}

void RotateZ(float degrees) {
    RenderSystem3d::MultMatrix(m33f::angle(p3f(0.0f, 0.0f, degrees), 0));
}

// The sum is made in unsigned arithmetic so a large seed wraps instead of overflowing a signed
// integer. The fraction is dropped first: 5.7 with offset 2000 gives 2005, and -1 gives 1999.
SInt32 Seed(float value, SInt32 offset) {
    return SInt32(uint32_t(TruncToSInt32(value)) + uint32_t(offset));
}

} // namespace

// The parameters and constants of one family of scattered reflections.
struct GLLensFlareRenderer::Family {
    uint32_t colour; // 0: white
    uint32_t intensity;
    // Fixed factor between the intensity parameter and the drawn intensity; 0.01 reads the
    // parameter as a percentage.
    float kI;
    uint32_t position;
    uint32_t intensitySeed;
    // Added to the seed parameter, so two families given the same seed value still scatter
    // differently when their offsets differ.
    SInt32 intensityOffset;
    uint32_t intensityVariance;
    uint32_t scale;
    float kS;
    uint32_t scaleSeed;
    SInt32 scaleOffset;
    uint32_t scaleVariance;
    uint32_t spread;
    uint32_t colourSeed; // 0: no colour variation
    SInt32 colourOffset;
    uint32_t colourVariance;
    unsigned long kind;
    // Set for the family that turns its quads by the polygon rotation and keeps the sign of its
    // intensities.
    bool polygon;
};

RS3dMaterial& FlareMaterial() {
    return Shared().material;
}

// Counts are read once, here, and a family that is switched off gets zero. Rays need both the main
// flare switch and their own.
GLLensFlareRenderer::GLLensFlareRenderer(Host* host, BaseKeyFrame& keyFrame, PixWorld& dest)
    : BaseRenderer(host, keyFrame), destination(&dest) {
    auto count = [this](uint32_t on, uint32_t id) {
        return On(on) ? KeyFrameCount(GetParam(id), INT32_MAX) : 0;
    };
    polygonCount = count(kPolygonOn, kPolygonCounts);
    hoopCount = count(kHoopOn, kHoopCounts);
    discCount = count(kDiscsOn, kDiscCounts);
    hollowCount = count(kHollowOn, kHollowCounts);
    glowCount = count(kGlowOn, kGlowCounts);
    rayCount = On(kFlareOn) ? count(kRayOn, kRayCounts) : 0;
    // The families take turns with the same arrays, so the largest count is enough for any of
    // them. DrawFamily and the ray code index without a bounds check and rely on this maximum.
    maxElementCount =
        std::max({polygonCount, hoopCount, discCount, hollowCount, glowCount, rayCount});
    sizes.resize(size_t(maxElementCount), 0.0f);
    positions.resize(size_t(maxElementCount), 0.0f);
    intensities.resize(size_t(maxElementCount), 0.0f);
}

// Needs the stripe fields of flareInfo to be filled already, as Render does just before the call.
// The key is cleared first because the values are appended and would otherwise pile up from frame
// to frame.
void GLLensFlareRenderer::BulidStripRenderKey() {
    elementKeys[16].clear();
    elementKeys[16] << ParameterValue(flareInfo.fStripeIntensity)
                    << ParameterValue(flareInfo.fStripeColor);
}

void GLLensFlareRenderer::Render(const PixWorld& source, const PixWorld& dest,
                                 const PixWorld& background) {
    // On failure the method leaves before any drawing or compositing.
    if (!OGLInitialize(dest))
        return;
    FlareShared& shared = Shared();
    shared.textureParam.fKeepMaterialColor = true;
    shared.material.fLightingMode = 0;
    // When fields are rendered, vertical sizes are halved. The aspect factor below acts on
    // horizontal sizes instead: the 16:9 option with a pixel aspect of 1 gives 2.
    fieldScale = GetFieldRendering() ? 0.5f : 1.0f;
    aspectScale = (On(k16x9) ? 2.0f : 1.0f) / GetPixelAspect();

    Timer::ResetTime();
    GLRenderLevel level(dest);
    RenderSystem3d::ClearBuffer(RenderSystem3d::fColorBuffer);
    RenderSystem3d::ClearBuffer(RenderSystem3d::fAccumulationBuffer);
    RenderSystem3d::OrthogonalProjection(true);

    // Without an image the sizes become 0, and the ratio below is then set to 0 rather than
    // divided by a zero width.
    const bool image = destination->BaseAddress() != nullptr;
    const float W = image ? float(destination->Width()) : 0.0f;
    const float H = image ? float(destination->Height()) : 0.0f;
    const float ratio = W > 0.0f ? H / W : 0.0f;
    // Positions are fractions of the frame, moved so the centre is 0 and with y flipped. The frame
    // is later scaled by its width on both axes, so y carries the height ratio: in 1920 x 1080,
    // (0.75, 0.25) becomes (0.25, 0.1406).
    pivot = p3f(GetParam(kPivotX) - 0.5f, -(GetParam(kPivotY) - 0.5f) * ratio, 0.0f);
    const p3f light(GetParam(kLightX) - 0.5f, -(GetParam(kLightY) - 0.5f) * ratio, 0.0f);
    flareAxis = p3f(light.x - pivot.x, light.y - pivot.y, 1.0f - pivot.z);

    // Both parameters are percentages: a mix of 0 with intensity 100 gives 1, and a mix of 25
    // gives 0.75. A mix of 100 makes the factor 0.
    intensityFactor = (100.0f - GetParam(kMix)) * GetParam(kGlobalIntensity) * 0.0001f;
    flareInfo.fFlareIntensity = intensityFactor * GetParam(kFlareIntensity) * 0.01f;
    flareInfo.fFlareColor = GetParamPix32(kFlareColor);
    flareInfo.fStripeColor = GetParamPix32(kStripeColor);
    flareInfo.fStripeIntensity = GetParam(kStripeIntensity) * 0.01f * intensityFactor;
    globalScale = GetParam(kGlobalScale);
    BulidStripRenderKey();

    RenderSystem3d::Disable(RenderSystem3d::fDepthTest);
    // Elements add their colour to what is already drawn. DrawTaperRays changes this mode for a
    // moment and has to restore it for the elements after it.
    RenderSystem3d::BlendFunc(RenderSystem3d::fBlendOne, RenderSystem3d::fBlendOne);
    {
        GLMatrixScope frame;
        // The origin moves to the middle of the frame and one unit becomes the frame width, so x =
        // 0.25 lies three quarters of the way across. The depth axis keeps its scale of 1.
        RenderSystem3d::Translate(W * 0.5f, H * 0.5f, -20.0f);
        RenderSystem3d::Scale(W, W, 1.0f);
        // Ring and fog depend on the main flare switch as well as on their own, which they test
        // themselves. The rays come first because their tapered form multiplies the pixels already
        // in the frame.
        if (On(kFlareOn)) {
            if (On(kRayOn))
                DrawSpikes();
            DrawRing();
            DrawNoise();
        }
        if (On(kPolygonOn))
            DrawPolygons();
        if (On(kHoopOn))
            DrawChromaHoop();
        if (On(kDiscsOn))
            DrawDiscs();
        if (On(kHollowOn))
            DrawDiscHollows();
        if (On(kGlowOn))
            DrawSmallGlows();
        if (On(kStripeOn))
            DrawStripe();
        if (On(kFlareOn)) {
            // The main flare is screened over the rest instead of added: 0.5 over 0.5 gives 0.5 +
            // 0.5 * (1 - 0.5) = 0.75, where adding would reach 1.
            RenderSystem3d::BlendFunc(RenderSystem3d::fBlendOne, kBlendOneMinusSrcColor);
            DrawFlare();
        }
    }
    RenderSystem3d::BlendFunc(kBlendSrcAlpha, kBlendOneMinusSrcAlpha);
    // Closed here rather than at the end of the scope, so that the GL frame has ended before the
    // compositing below uses dest.
    level.Close();
    CLogger::Log(Timer::GetDeltaTime(), "gl render end");

    if (useBackgroundMap)
        CompositeWithAlphaEffectForLensFlare(source, background, dest,
                                             GetParam(kPreserveAlpha) * 0.01f);
    else
        CompositeLensFlareSource(source, dest);
}

// Has to run before the material is applied. The kind also indexes elementKeys, so it must lie in
// 0 to 16.
void GLLensFlareRenderer::CreateElementTexture(unsigned long kind) {
    FlareShared& shared = Shared();
    SetElementTexture(shared.material, &flareInfo, elementKeys[kind], kind, kLensFlareTimeID,
                      shared.textureParam);
}

// At t = 0 this is the pivot and at t = 1 the light's x and y; larger values go past the light,
// and negative ones come out on the far side of the pivot.
void GLLensFlareRenderer::TranslateToAxis(float t) {
    RenderSystem3d::Translate(
        p3f(pivot.x + t * flareAxis.x, pivot.y + t * flareAxis.y, pivot.z + t * flareAxis.z));
}

// The caller sets the texture and ambient colour on the shared material beforehand, because the
// material is applied here as it stands.
void GLLensFlareRenderer::DrawSingle(float t, float size, const float* rotation) {
    RenderSystem3d::ApplyMaterial(Shared().material, false);
    GLMatrixScope element;
    TranslateToAxis(t);
    RenderSystem3d::Scale(size * aspectScale, size * fieldScale, 1.0f);
    // GL applies the last transform to the vertices first, so the quad is turned while still
    // square and stretched by the aspect factors afterwards.
    if (rotation)
        RotateZ(*rotation);
    DrawRS3dPlane();
}

// The result goes into the ambient colour, which the unlit elements are drawn with; alpha is left
// alone. Three numbers are drawn per call even at zero variance, so the channels vary
// independently and the sequence advances by the same amount each time.
void GLLensFlareRenderer::RandomizeDiffuse(RS3dMaterial& material, const col4f& colour,
                                           float variance, float intensity) {
    const float base[3] = {colour.r, colour.g, colour.b};
    float* channel[3] = {&material.fAmbientColor.r, &material.fAmbientColor.g,
                         &material.fAmbientColor.b};
    for (int c = 0; c < 3; ++c) {
        // Negative results are cut to 0: base 0.2, variance 0.5 and a draw of -1 give -0.3 at
        // intensity 1, hence 0. There is no upper limit.
        const float v = (Signed() * variance + base[c]) * intensity;
        *channel[c] = v < 0.0f ? 0.0f : v;
    }
}

// Intensities, then sizes and positions, then colours are drawn from separately seeded sequences,
// so changing one seed leaves the other properties as they were. The count must not exceed
// maxElementCount.
void GLLensFlareRenderer::DrawFamily(const Family& f, SInt32 n) {
    RS3dMaterial& material = Shared().material;
    const col4f colour = f.colour ? col4f(GetParamPix32(f.colour)) : col4f(1.0f, 1.0f, 1.0f, 1.0f);
    const float I = intensityFactor * GetParam(f.intensity) * f.kI;
    const float pos = GetParam(f.position);
    zkt_srand(unsigned(Seed(GetParam(f.intensitySeed), f.intensityOffset)));
    const float iv = GetParam(f.intensityVariance) * 0.01f;
    for (SInt32 i = 0; i < n; ++i) {
        const float v = (Signed() * iv + 1.0f) * I;
        // A variance above 100 can turn the value negative. Other families fold it back to
        // positive; polygons keep the sign, and RandomizeDiffuse then cuts a channel that was
        // positive before the multiplication to 0.
        intensities[size_t(i)] = f.polygon ? v : std::fabs(v);
    }
    zkt_srand(unsigned(Seed(GetParam(f.scaleSeed), f.scaleOffset)));
    const float sv = GetParam(f.scaleVariance) * 0.01f;
    const float S = globalScale * GetParam(f.scale) * f.kS;
    // Size and position alternate in one sequence, so a larger count adds elements without moving
    // the earlier ones. Swapping the two lines would change the picture.
    for (SInt32 i = 0; i < n; ++i) {
        sizes[size_t(i)] = (Signed() * sv + 1.0f) * S;
        positions[size_t(i)] = Signed() + pos;
    }
    // With a spread of 10 the factor is 1, so a position parameter of 0.5 scatters elements from t
    // = -0.5 to t = 1.5. A spread of 0 puts them all on the pivot.
    const float spread = GetParam(f.spread) * 0.1f;
    float cv = 0.0f;
    if (f.colourSeed) {
        zkt_srand(unsigned(Seed(GetParam(f.colourSeed), f.colourOffset)));
        cv = GetParam(f.colourVariance) * 0.01f;
    }
    CreateElementTexture(f.kind);
    const float rotation = f.polygon ? GetParam(kPolygonRotation) : 0.0f;
    for (SInt32 i = 0; i < n; ++i) {
        const float intensity = intensities[size_t(i)];
        if (f.colourSeed)
            RandomizeDiffuse(material, colour, cv, intensity);
        else
            material.fAmbientColor = col4f(intensity, intensity, intensity, 1.0f);
        // The flag is false for the first element, which brings the new texture, and true for the
        // later ones, which differ only in ambient colour.
        RenderSystem3d::ApplyMaterial(material, i != 0);
        GLMatrixScope element;
        TranslateToAxis(spread * positions[size_t(i)]);
        RenderSystem3d::Scale(aspectScale * sizes[size_t(i)], fieldScale * sizes[size_t(i)], 1.0f);
        if (f.polygon)
            RotateZ(rotation);
        DrawRS3dPlane();
    }
}

void GLLensFlareRenderer::DrawPolygons() {
    // The initialisers are positional and must follow the field order of Family. The shape option
    // merely picks which of two texture kinds is drawn.
    const Family f{0x004F0052,
                   0x004F0026,
                   0.01f,
                   0x004F0072,
                   0x004F0064,
                   0,
                   0x004F0063,
                   0x004F0029,
                   0.02f,
                   0x004F0071,
                   0,
                   0x004F006D,
                   0x004F006E,
                   0x004F0066,
                   0,
                   0x004F0065,
                   On(kPolygonShape) ? 12ul : 13ul,
                   true};
    DrawFamily(f, polygonCount);
}

void GLLensFlareRenderer::DrawChromaHoop() {
    // With no colour and no colour seed, each hoop is drawn in a neutral grey equal to its
    // intensity.
    const Family f{0,          0x004F00CC, 0.01f, 0x004F00CB, 0x004F00D1, 2000,
                   0x004F00D0, 0x004F00C9, 0.3f,  0x004F00CF, 2000,       0x004F00CE,
                   0x004F00CD, 0,          0,     0,          6,          false};
    DrawFamily(f, hoopCount);
}

void GLLensFlareRenderer::DrawDiscs() {
    // The offset of 4000 separates discs from the other families: a seed of 7 becomes 4007 here
    // and 2007 for the hoops.
    const Family f{0x004F00D3, 0x004F00D6, 0.01f, 0x004F00D5, 0x004F00DB, 4000,
                   0x004F00DA, 0x004F00D2, 0.05f, 0x004F00D9, 4000,       0x004F00D8,
                   0x004F00D7, 0x004F00DD, 4000,  0x004F00DC, 2,          false};
    DrawFamily(f, discCount);
}

void GLLensFlareRenderer::DrawDiscHollows() {
    // The size seed's offset is 6120, not 6000.
    const Family f{0x004F00E1, 0x004F00E4, 0.01f, 0x004F00E3, 0x004F00E9, 6000,
                   0x004F00E8, 0x004F00E0, 0.2f,  0x004F00E7, 6120,       0x004F00E6,
                   0x004F00E5, 0x004F00EB, 6000,  0x004F00EA, 5,          false};
    DrawFamily(f, hollowCount);
}

void GLLensFlareRenderer::DrawSmallGlows() {
    // The factor of 0.03 makes an intensity of 100 count as three times intensityFactor, where the
    // other families reach one.
    const Family f{0x004F00EF, 0x004F00F2, 0.03f, 0x004F00F1, 0x004F00F7, 8000,
                   0x004F00F6, 0x004F00EE, 0.1f,  0x004F00F5, 8000,       0x004F00F4,
                   0x004F00F3, 0x004F00F9, 8000,  0x004F00F8, 7,          false};
    DrawFamily(f, glowCount);
}

// Draws from whatever the arrays hold, so they must have been filled for this element type, the
// texture set and the generator seeded. The horizontal scale is taken from the caller instead of
// aspectScale.
void GLLensFlareRenderer::DrawElements(int count, col4f& colour, float colourVariance, float xScale,
                                       float positionScale) {
    RS3dMaterial& material = Shared().material;
    // Keeps the index inside the arrays; a zero or negative count draws nothing.
    const int n = std::min<int>(count, maxElementCount);
    for (int i = 0; i < n; ++i) {
        RandomizeDiffuse(material, colour, colourVariance, intensities[size_t(i)]);
        RenderSystem3d::ApplyMaterial(material, i != 0);
        GLMatrixScope element;
        TranslateToAxis(positionScale * positions[size_t(i)]);
        RenderSystem3d::Scale(xScale * sizes[size_t(i)], fieldScale * sizes[size_t(i)], 1.0f);
        DrawRS3dPlane();
    }
}

// For rays, sizes holds width factors and positions holds length factors, not places on the axis.
// A variance of 50 gives factors from 0.5 to 1.5; zero gives exactly 1 and leaves the generator
// unseeded.
void GLLensFlareRenderer::RayRandomize() {
    const float v = GetParam(kRayScaleVariance) * 0.01f;
    if (v == 0.0f) {
        for (SInt32 i = 0; i < rayCount; ++i)
            sizes[size_t(i)] = positions[size_t(i)] = 1.0f;
        return;
    }
    zkt_srand(unsigned(TruncToSInt32(GetParam(kRayScaleSeed))));
    for (SInt32 i = 0; i < rayCount; ++i) {
        sizes[size_t(i)] = Signed() * v + 1.0f;
        positions[size_t(i)] = Signed() * v + 1.0f;
    }
}

void GLLensFlareRenderer::DrawRayFan(bool taper) {
    RS3dMaterial& material = Shared().material;
    const float rs = GetParam(kRayScale) * 0.15f;
    const float rotation = GetParam(kRayRotation);
    const float rpos = GetParam(kRayPosition);
    // With no ray the step is never used.
    const float step = rayCount > 0 ? 360.0f / float(rayCount) : 0.0f;
    const float rw = taper ? GetParam(kRayWidth) : GetParam(kRayWidth) * 0.005f;
    CreateElementTexture(taper ? 1 : 14);
    RayRandomize();
    const float cv = GetParam(kRayColorVariance) * 0.01f;
    zkt_srand(unsigned(TruncToSInt32(GetParam(kRayColorSeed))));
    const float RI = intensityFactor * GetParam(kRayIntensity) * 0.01f;
    const col4f colour(GetParamPix32(kRayColor));

    GLMatrixScope group;
    TranslateToAxis(rpos);
    // Tapered rays take the ray scale here, for the whole fan, while straight ones take it through
    // rs in their own height.
    const float g = taper ? globalScale * GetParam(kRayScale) * 0.1f : globalScale;
    RenderSystem3d::Scale(g * aspectScale, g * fieldScale, 1.0f);
    RotateZ(rotation);
    float angle = 0.0f;
    for (SInt32 i = 0; i < rayCount; ++i) {
        GLMatrixScope ray;
        RotateZ(angle);
        const float size = sizes[size_t(i)];
        const float length = positions[size_t(i)];
        const float width = rw * size;
        const float height = taper ? length + 1.0f : rs * length;
        // Longer and wider rays are also brighter. With both factors at 1 a ray gets a quarter of
        // RI; at 1.5 each it gets 0.5625 of it.
        const float brightness = length * size * 0.25f * RI;
        RandomizeDiffuse(material, colour, cv, brightness);
        RenderSystem3d::ApplyMaterial(material, i != 0);
        RenderSystem3d::Scale(width, height, 1.0f);
        // Coming after the scale, the shift of one unit moves the ray outwards by its own height,
        // along the direction it was turned to.
        RenderSystem3d::Translate(0.0f, 1.0f, 0.0f);
        if (taper)
            DrawRS3dTriangle();
        else
            DrawRS3dPlane();
        angle += step;
    }
}

void GLLensFlareRenderer::DrawStraightSpikes() {
    DrawRayFan(false);
}

void GLLensFlareRenderer::DrawTaperSpikes() {
    DrawRayFan(true);
}

// The blend mode multiplies the frame by the texture, so the quad shades what is already there
// instead of adding light. It therefore belongs straight after the tapered spikes, before elements
// it should not touch, and additive blending is restored at the end.
void GLLensFlareRenderer::DrawTaperRays() {
    RS3dMaterial& material = Shared().material;
    RenderSystem3d::BlendFunc(kBlendDstColor, 0);
    CreateElementTexture(8);
    material.fAmbientColor = col4f(1.0f, 1.0f, 1.0f, 1.0f);
    const float ts = globalScale * GetParam(kRayScale) * 1.7f;
    const float rotation = GetParam(kRayRotation);
    const float rpos = GetParam(kRayPosition);
    DrawSingle(rpos, ts, &rotation);
    RenderSystem3d::BlendFunc(RenderSystem3d::fBlendOne, RenderSystem3d::fBlendOne);
}

void GLLensFlareRenderer::DrawSpikes() {
    if (!On(kRayShape)) {
        DrawStraightSpikes();
    } else {
        DrawTaperSpikes();
        DrawTaperRays();
    }
}

void GLLensFlareRenderer::DrawRays() {
    if (On(kRayOn))
        DrawSpikes();
}

// Draws rays, ring and fog in the same order as Render, but without testing the main flare switch.
void GLLensFlareRenderer::DrawFlareGlow() {
    DrawRays();
    DrawRing();
    DrawNoise();
}

void GLLensFlareRenderer::DrawRing() {
    if (!On(kDrawRing))
        return;
    RS3dMaterial& material = Shared().material;
    CreateElementTexture(3);
    const float RI = GetParam(kRingIntensity);
    const Pix32 c = GetParamPix32(kRingColor);
    // A full channel of 255 with ring intensity 100 and intensityFactor 1 gives 1.
    auto channel = [&](UInt8 v) { return float(v) / 255.0f * RI * intensityFactor * 0.01f; };
    material.fAmbientColor = col4f(channel(c.red), channel(c.green), channel(c.blue), 1.0f);
    const float R = GetParam(kRingRadius) * 0.1f * globalScale;
    const float t = GetParam(kFlarePosition);
    DrawSingle(t, R, nullptr);
}

void GLLensFlareRenderer::DrawNoise() {
    if (!On(kFogOn))
        return;
    RS3dMaterial& material = Shared().material;
    CreateElementTexture(11);
    const float F = GetParam(kFogIntensity) * intensityFactor * 0.03f;
    material.fAmbientColor = col4f(F, F, F, 1.0f);
    const float s = GetParam(kFogScale) * 0.2f * globalScale;
    const float rotation = GetParam(kFogRotation);
    const float t = GetParam(kFlarePosition);
    DrawSingle(t, s, &rotation);
}

void GLLensFlareRenderer::DrawStripe() {
    RS3dMaterial& material = Shared().material;
    CreateElementTexture(16);
    const float si = flareInfo.fStripeIntensity;
    // From si = 0.5 upwards the smooth step is at its top, so the brightness is then
    // intensityFactor itself.
    const float a = intensityFactor * LensFlareRS3dPixWorld::SmoothStep(0.0f, 0.5f, si);
    material.fAmbientColor = col4f(a, a, a, 1.0f);
    // Grows from 1 to 3 as si goes from 0.7 to 1, making a strong stripe both longer and thicker.
    const float f = LensFlareRS3dPixWorld::SmoothStep(0.7f, 1.0f, si) * 2.0f + 1.0f;
    const float pa = GetPixelAspect();
    const float length = globalScale * GetParam(kStripeLength) * f / pa;
    const float thickness = globalScale * GetParam(kStripeSoftness) * f;
    const float angle = GetParam(kStripeAngle) - 90.0f;
    const float t = GetParam(kStripePosition);
    RenderSystem3d::ApplyMaterial(material, false);
    GLMatrixScope stripe;
    TranslateToAxis(t);
    // Turned before the scale, unlike DrawSingle, so length and thickness follow the stripe's own
    // axes at any angle.
    RotateZ(angle);
    RenderSystem3d::Scale(length, thickness * fieldScale, 1.0f);
    DrawRS3dPlane();
}

void GLLensFlareRenderer::DrawFlare() {
    RS3dMaterial& material = Shared().material;
    const float S = globalScale * GetParam(kFlareScale);
    const float I = flareInfo.fFlareIntensity;
    // Size grows faster than intensity: with S = 1, I = 0.5 gives 0.475 and I = 1 gives 1.7.
    const float size = (1.5f * I + 0.2f) * I * S;
    // Switches the shared material to lit drawing. It goes back to 0 at the end because the other
    // elements are coloured by ambient alone.
    material.fLightingMode = 2;
    const p3f L(pivot.x + flareAxis.x, pivot.y + flareAxis.y, pivot.z + flareAxis.z);
    const float W = destination->BaseAddress() ? float(destination->Width()) : 0.0f;

    RS3dLightParam light;
    light.fOn = true;
    light.fAmbient = false;
    light.fSpot = true;
    light.fPoint = false;
    light.fDistant = false;
    light.fCastShadows = false;
    light.fAmbientColor = col4f(0.0f, 0.0f, 0.0f, 1.0f);
    light.fAmbientIntensity = 0.0f;
    light.fDiffuseColor = col4f(1.0f, 1.0f, 1.0f, 1.0f);
    light.fDiffuseIntensity = 1.0f;
    // The frame transform scales x and y by the width but not z, so the height of the light
    // carries W itself. A brighter flare lifts the light further off the grid.
    light.fPosition = p4f(L.x, L.y, L.z + 0.87f * I * I * S * W, 1.0f);
    light.fDirection = p4f(0.0f, 0.0f, -1.0f, 1.0f);
    light.fSpotCutoff = 70.0f;
    light.fLight = RenderSystem3d::fLight0;

    float E, n, s;
    // Spot exponent, shininess and specular strength follow the intensity in bands whose ends
    // nearly meet: at 0.7 the exponent is about 4 from both sides. For I = 0.5 they are 3.105,
    // 23.35 (cut to 23 below) and 0.9135.
    if (I < 0.4f) {
        E = 2.66f, n = 30.0f, s = 0.9f;
    } else if (I < 0.7f) {
        E = 4.47f * I + 0.87f, n = -66.7f * I + 56.7f, s = 0.167f * I + 0.83f;
    } else if (I < 0.8f) {
        E = 18.5f * I - 8.95f, n = -100.0f * I + 80.0f, s = 7.0455f * I - 3.982f;
    } else if (I < 0.92f) {
        E = 5.85f, n = 0.0f, s = 7.0455f * I - 3.982f;
    } else {
        E = 5.85f, n = 0.0f, s = 2.5f;
    }
    light.fSpotExponent = E;

    const Pix32 fc = flareInfo.fFlareColor;
    material.fAmbientColor = col4f(0.0f, 0.0f, 0.0f, 1.0f);
    material.fSpecularColor = col4f(s, s, s, 1.0f);
    material.fDiffuseColor = col4f(float(fc.red) / 255.0f * 0.4f, float(fc.green) / 255.0f * 0.4f,
                                   float(fc.blue) / 255.0f * 0.4f, 1.0f);
    material.fAlpha = 1.0f;
    material.fTwoSided = false;
    material.fUseTextureInPreview = false;
    material.fShininess = TruncToSInt32(n);

    // GL places a light with the matrix current at this call, so it is applied before the grid's
    // own translation and scale are pushed.
    RenderSystem3d::ApplyLight(light);
    RenderSystem3d::ApplyMaterial(material, false);
    RenderSystem3d::Enable(RenderSystem3d::fLight0);
    {
        GLMatrixScope grid;
        RenderSystem3d::Translate(p3f(L.x, L.y, L.z));
        RenderSystem3d::Scale(size * aspectScale, size * fieldScale, 1.0f);
        // Fixed-function lighting is worked out at the vertices, so the highlight needs a dense
        // grid; a single quad would be lit at its corners only.
        DrawRS3dGrid(121, 121);
    }
    material.fLightingMode = 0;
    RenderSystem3d::Disable(RenderSystem3d::fLight0);
}

ZKT_END_NAMESPACE
