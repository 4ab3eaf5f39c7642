// Veined marble: thin bright veins where a fractal noise value crosses zero,
// blended over a background whose brightness follows the noise.
#pragma once

#include "TextureRenderer.h"

ZKT_BEGIN_NAMESPACE

class VeinedMarbleTextureRenderer : public TextureRenderer {
public:
    static constexpr uint32_t kVeinColor = 0x07D10017;
    static constexpr uint32_t kBackgroundColor = 0x07D10018;
    static constexpr uint32_t kVeinThickness = 0x07D10019;
    static constexpr uint32_t kVeinColorBlend = 0x07D1001A;
    static constexpr uint32_t kBackgroundVariation = 0x07D1001B;
    static constexpr uint32_t kDetail = 0x07D1001C;
    static constexpr uint32_t kVeinAlpha = 0x07D10056;
    static constexpr uint32_t kBackgroundAlpha = 0x07D10057;

    using TextureRenderer::TextureRenderer;

    void DrawTexture();

    static void BuildRenderKey(BaseKeyFrame& keyFrame, RenderKey& key);
    // Declares nothing when the vein colour is already declared.
    static void InitParameterMap(ParamDescription& description, bool limited);
};

ZKT_END_NAMESPACE
