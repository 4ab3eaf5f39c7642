// The OpenGL glare: the bright cells of the source each get a star of
// rays, a soft glow and, when asked, a coloured ring, added onto the
// source (over an optional background) or onto black for compositing.
#pragma once

#include "GLStarRenderer.h"
#include "ZktConfig.h"

#include <cstdint>
#include <vector>

ZKT_BEGIN_NAMESPACE

class PixWorld;

// The bright pixels of one cell: their count and sums.
struct GlareCell {
    int64_t count = 0;
    int64_t sumX = 0;
    int64_t sumY = 0;
    int64_t sumV = 0;
};

class GlareRenderer : public GLStarRenderer {
public:
    GlareRenderer(Host* host, BaseKeyFrame& keyFrame, PixWorld& destination);
    GlareRenderer(const GlareRenderer& other) = default;
    GlareRenderer& operator=(const GlareRenderer&) = delete;
    ~GlareRenderer() override = default;

    void SetUseBackGroundMap(bool use) { useBackgroundMap = use; }
    void Render(const PixWorld& source, const PixWorld& destination, const PixWorld& background);

    // The cells of more than 10 pixels brighter than threshold (0 .. 255),
    // in the order their stars are drawn; y counts from the top row. None
    // for a source smaller than one cell.
    static std::vector<GlareCell> BrightCells(const PixWorld& source, int threshold,
                                              bool fieldRendering);
    // The same over cells of cellWidth x cellHeight pixels, jittered by up
    // to half the cell width.
    static std::vector<GlareCell> BrightCells(const PixWorld& source, int threshold, int cellWidth,
                                              int cellHeight);
    // Cell width and height for a source width.
    static int CellWidth(SInt32 width);

    const FlareInfo& GetFlareInfo() const { return flareInfo; }

private:
    void DrawGlares(const PixWorld& source);
    void BulidGlareRingRenderKey();

    bool useBackgroundMap = false;
};

// The shared materials, for the tests that look at what was applied.
RS3dMaterial& GlareSpikeMaterial();
RS3dMaterial& GlareGlowMaterial();
RS3dMaterial& GlareRingMaterial();

ZKT_END_NAMESPACE
