// Weave: an over-and-under basket weave of shaded threads in one colour,
// with optional colour noise and transparent gaps.
#pragma once

#include "TextureRenderer.h"

ZKT_BEGIN_NAMESPACE

class WeaveTextureRenderer : public TextureRenderer {
public:
    static constexpr uint32_t kColor = 0x07D1001F;
    static constexpr uint32_t kThickness = 0x07D10020;
    static constexpr uint32_t kColorNoise = 0x07D10021;
    static constexpr uint32_t kNoiseScale = 0x07D10022;
    // Declared by the weave effect.
    static constexpr uint32_t kBackgroundTransparent = 2136;

    using TextureRenderer::TextureRenderer;

    void DrawTexture();

    static void BuildRenderKey(BaseKeyFrame& keyFrame, RenderKey& key);
    // Declares nothing when the colour is already declared.
    static void InitParameterMap(ParamDescription& description, bool limited);
};

ZKT_END_NAMESPACE
