// Reptile skin: the cells of a two-nearest cellular noise become spots with
// a rim, separated by lines of the base colour; a fractal noise varies the
// brightness and, optionally, the spot outlines.
#pragma once

#include "TextureRenderer.h"

ZKT_BEGIN_NAMESPACE

class AnimalSkinTextureRenderer : public TextureRenderer {
public:
    static constexpr uint32_t kBaseColor = 0x07D1002A;
    static constexpr uint32_t kSpotColor = 0x07D1002B;
    static constexpr uint32_t kSpotBoundaryColor = 0x07D1002C;
    static constexpr uint32_t kSpotDensity = 0x07D1002D;
    static constexpr uint32_t kSpotBlur = 0x07D1002E;
    static constexpr uint32_t kSpotVariation = 0x07D1002F;
    static constexpr uint32_t kColorVariation = 0x07D10030;
    static constexpr uint32_t kSpotBoundary = 0x07D10031;

    using TextureRenderer::TextureRenderer;

    void DrawTexture();

    static void BuildRenderKey(BaseKeyFrame& keyFrame, RenderKey& key);
    static void InitParameterMap(ParamDescription& description);
};

ZKT_END_NAMESPACE
