// The OpenGL advanced lens flare: a lit main flare, rays, a ring, a fog,
// five families of scattered reflections strung along the line from the
// pivot through the light, and a stripe, each a textured quad (or
// triangle, or lit grid) drawn into a frame the size of the destination
// and then screened with the source or a background map.
#pragma once

#include "LensFlareRS3dPixWorld.h"
#include "RS3dMaterial.h"
#include "ZktConfig.h"
#include "params/RenderKey.h"
#include "render/BaseRenderer.h"
#include "support/RS3dMath.h"

#include <vector>

ZKT_BEGIN_NAMESPACE

class PixWorld;

class GLLensFlareRenderer : public BaseRenderer {
public:
    GLLensFlareRenderer(Host* host, BaseKeyFrame& keyFrame, PixWorld& destination);
    GLLensFlareRenderer(const GLLensFlareRenderer& other) = default;
    // A renderer keeps what it was made with.
    GLLensFlareRenderer& operator=(const GLLensFlareRenderer&) = delete;
    ~GLLensFlareRenderer() override = default;

    void SetUseBackGroundMap(bool use) { useBackgroundMap = use; }
    void Render(const PixWorld& source, const PixWorld& destination, const PixWorld& background);
    void BulidStripRenderKey();

    float IntensityFactor() const { return intensityFactor; }
    float AspectScale() const { return aspectScale; }
    float FieldScale() const { return fieldScale; }
    const FlareInfo& GetFlareInfo() const { return flareInfo; }
    const p3f& Pivot() const { return pivot; }
    const p3f& FlareAxis() const { return flareAxis; }
    const RenderKey& ElementKey(int kind) const { return elementKeys[kind]; }
    SInt32 PolygonCount() const { return polygonCount; }
    SInt32 HoopCount() const { return hoopCount; }
    SInt32 DiscCount() const { return discCount; }
    SInt32 HollowCount() const { return hollowCount; }
    SInt32 GlowCount() const { return glowCount; }
    SInt32 RayCount() const { return rayCount; }
    SInt32 MaxElementCount() const { return maxElementCount; }
    // What the last family drawn left.
    const std::vector<float>& Sizes() const { return sizes; }
    const std::vector<float>& Positions() const { return positions; }
    const std::vector<float>& Intensities() const { return intensities; }

    // The element drawing, between Begin and End with the frame transform.
    void DrawPolygons();
    void DrawChromaHoop();
    void DrawDiscs();
    void DrawDiscHollows();
    void DrawSmallGlows();
    void RayRandomize();
    void DrawStraightSpikes();
    void DrawTaperSpikes();
    void DrawTaperRays();
    void DrawSpikes();
    void DrawRays();
    void DrawFlareGlow();
    void DrawRing();
    void DrawNoise();
    void DrawStripe();
    void DrawFlare();
    void RandomizeDiffuse(RS3dMaterial& material, const col4f& colour, float variance,
                          float intensity);
    void DrawElements(int count, col4f& colour, float colourVariance, float xScale,
                      float positionScale);

private:
    struct Family;
    void DrawFamily(const Family& family, SInt32 count);
    void CreateElementTexture(unsigned long kind);
    void TranslateToAxis(float t);
    // One quad of the material at axis point t, turned after its scale
    // when a rotation is given.
    void DrawSingle(float t, float size, const float* rotation);
    void DrawRayFan(bool taper);
    bool On(uint32_t id) const { return GetOption(id) != 0; }

    float intensityFactor = 0.0f;
    float aspectScale = 1.0f;
    float fieldScale = 1.0f;
    FlareInfo flareInfo;
    float globalScale = 0.0f;
    PixWorld* destination;
    RenderKey elementKeys[17];
    SInt32 polygonCount = 0;
    SInt32 discCount = 0;
    SInt32 hoopCount = 0;
    SInt32 hollowCount = 0;
    SInt32 glowCount = 0;
    SInt32 rayCount = 0;
    SInt32 maxElementCount = 0;
    p3f pivot;
    p3f flareAxis;
    std::vector<float> sizes;
    std::vector<float> positions;
    std::vector<float> intensities;
    bool useBackgroundMap = false;
};

// The shared material, for the tests that look at what was applied.
RS3dMaterial& FlareMaterial();

ZKT_END_NAMESPACE
