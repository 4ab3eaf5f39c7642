// The OpenGL glitter: up to 1000 twinkling stars from a seeded pattern,
// drifting with time and wrapping round a band wider than the frame,
// added onto the source (over an optional background) or onto black.
#pragma once

#include "GLStarRenderer.h"
#include "ZktConfig.h"

#include <vector>

ZKT_BEGIN_NAMESPACE

class PixWorld;

// One entry of the pattern: fractions of the frame and a phase in radians.
struct GlitterPoint {
    float vertical;
    float horizontal;
    float phase;
};

class GlitterRenderer : public GLStarRenderer {
public:
    enum { kTableSize = 1000 };

    GlitterRenderer(Host* host, BaseKeyFrame& keyFrame, PixWorld& destination);
    GlitterRenderer(const GlitterRenderer& other) = default;
    GlitterRenderer& operator=(const GlitterRenderer&) = delete;
    ~GlitterRenderer() override = default;

    void SetCurrentTime(float seconds) { currentTime = seconds; }
    void SetUseBackGroundMap(bool use) { useBackgroundMap = use; }
    void Render(const PixWorld& source, const PixWorld& destination, const PixWorld& background);

    static float PositionMod(float value, float period);
    // The process-wide pattern and the seed it was last filled with.
    static const std::vector<GlitterPoint>& Table();
    static SInt32 TableSeed();
    SInt32 GlitterCount() const { return glitterCount; }

private:
    void DrawGlitters();
    void SetUpGlitters();

    SInt32 glitterCount = 0;
    SInt32 sourceWidth = 0;
    SInt32 sourceHeight = 0;
    float currentTime = 0.0f;
    bool useBackgroundMap = false;
};

RS3dMaterial& GlitterSpikeMaterial();
RS3dMaterial& GlitterGlowMaterial();

ZKT_END_NAMESPACE
