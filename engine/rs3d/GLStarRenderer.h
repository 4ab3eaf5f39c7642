// What the glare and glitter renderers share: a fan of textured rays with
// a soft glow drawn as a star, the per-frame ray sizes and colours, the
// element textures they create, and the scoped render level they draw in.
#pragma once

#include "LensFlareRS3dPixWorld.h"
#include "RS3dMaterial.h"
#include "ZktConfig.h"
#include "params/RenderKey.h"
#include "render/BaseRenderer.h"
#include "support/RS3dMath.h"

#include <cstdint>
#include <functional>

ZKT_BEGIN_NAMESPACE

class PixWorld;

// Begin on the destination with both stacks pushed; Close (or an exception
// leaving the block) pops them and ends the level, so none stays open.
class GLRenderLevel {
public:
    explicit GLRenderLevel(const PixWorld& destination);
    ~GLRenderLevel();
    GLRenderLevel(const GLRenderLevel&) = delete;
    GLRenderLevel& operator=(const GLRenderLevel&) = delete;
    void Close();

private:
    bool fOpen = true;
};

// A pushed matrix, popped when the block ends.
class GLMatrixScope {
public:
    GLMatrixScope();
    ~GLMatrixScope();
    GLMatrixScope(const GLMatrixScope&) = delete;
    GLMatrixScope& operator=(const GLMatrixScope&) = delete;
};

// A new element texture of the kind into the material's diffuse slot, with
// the renderer's texture parameters; its pixels are built when first bound.
void SetElementTexture(RS3dMaterial& material, FlareInfo* info, const RenderKey& key,
                       unsigned long kind, unsigned long timeId, const RS3dTextureParam& param);

// Two opaque black colours: what the picture elements are handed.
FlareInfo* BlackFlareInfo();

// A count from the keyframe: truncated, within 0 .. most.
SInt32 KeyFrameCount(float value, SInt32 most);

class GLStarRenderer : public BaseRenderer {
public:
    enum { kMaxRays = 100 };

    // How the two renderers differ in their shared ray drawing.
    struct Style {
        float straightHeight; // on the ray height for straight rays
        float taperHeight;    // on the ray height for the tapered fan
        unsigned long timeId;
        RS3dMaterial* spikeMaterial;
        const RS3dTextureParam* textureParam;
    };

    GLStarRenderer(Host* host, BaseKeyFrame& keyFrame, PixWorld& destination, const Style& style);
    GLStarRenderer(const GLStarRenderer& other) = default;
    // A renderer keeps what it was made with.
    GLStarRenderer& operator=(const GLStarRenderer&) = delete;
    ~GLStarRenderer() override = default;

    SInt32 RayCount() const { return rayCount; }
    float RayWidth(int i) const { return rayWidths[i]; }
    float RayHeight(int i) const { return rayHeights[i]; }
    const col4f& RayColor(int i) const { return rayColors[i]; }
    float RayAngleStep() const { return rayAngleStep; }
    const RenderKey& ElementKey(int kind) const { return elementKeys[kind]; }

protected:
    // rayCount from the keyframe; the step only for a count above 0.
    void SetRayCount(float value);
    void RayRandomize();
    void RandomizeDiffuse();
    void DrawStraightSpikes(float intensity);
    void DrawTaperSpikes(float intensity);
    void DrawSpikes(float intensity);
    void DrawTaperRays();
    bool Taper() const;
    // Opens the level on the destination, draws the background (when used)
    // and the source unless the frame is to be composited (a background
    // with preserve below 100), adds what draw draws, closes the level and
    // composites or makes the destination opaque.
    static void DrawOntoSource(const PixWorld& source, const PixWorld& destination,
                               const PixWorld& background, bool useBackground, float preserve,
                               const std::function<void()>& draw);
    // A glow of the material's colour: 0.1 of the star's size.
    static void DrawGlow(RS3dMaterial& material);

    PixWorld* destination;
    RenderKey elementKeys[17];
    SInt32 rayCount = 0;
    col4f rayColors[kMaxRays];
    float rayWidths[kMaxRays] = {};
    float rayHeights[kMaxRays] = {};
    float rayAngleStep = 0.0f;
    FlareInfo flareInfo;

private:
    void DrawFan(float intensity, bool taper);

    Style fStyle;
};

ZKT_END_NAMESPACE
