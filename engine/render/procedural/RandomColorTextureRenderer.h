// Mixed colours: three independent fractal noise fields as red, green, blue.
#pragma once

#include "TextureRenderer.h"

ZKT_BEGIN_NAMESPACE

class RandomColorTextureRenderer : public TextureRenderer {
public:
    static constexpr uint32_t kDetail = 0x07D10032;
    static constexpr uint32_t kCoarseness = 0x07D10033;

    using TextureRenderer::TextureRenderer;

    void DrawTexture();

    static void BuildRenderKey(BaseKeyFrame& keyFrame, RenderKey& key);
    // Declares nothing when the detail is already declared.
    static void InitParameterMap(ParamDescription& description);
};

ZKT_END_NAMESPACE
