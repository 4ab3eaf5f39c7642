// Cloth: threads along X and Y whose strength follows one-dimensional noise,
// tinted between the cloth colour and the thread colour.
#pragma once

#include "TextureRenderer.h"

ZKT_BEGIN_NAMESPACE

class ClothTextureRenderer : public TextureRenderer {
public:
    static constexpr uint32_t kColor = 0x07D1001D;
    static constexpr uint32_t kColorAlpha = 0x07D10041;
    static constexpr uint32_t kThreadColor = 0x07D10042;
    static constexpr uint32_t kThreadDepth = 0x07D1001E;
    static constexpr uint32_t kSpacingX = 0x07D10052;
    static constexpr uint32_t kSpacingY = 0x07D10053;
    static constexpr uint32_t kThreadType = 0x07D10054;
    // The rows' base colour comes from what the destination holds.
    static constexpr uint32_t kRowColorFromDestination = 0x07D10055;

    enum ThreadType : uint32_t {
        kDarkAndLight = 0,
        kLightOnly = 1,
        kDarkOnly = 2,
        kThinLight = 3,
        kThinDark = 4
    };

    using TextureRenderer::TextureRenderer;

    void DrawTexture();

    static void BuildRenderKey(BaseKeyFrame& keyFrame, RenderKey& key);
    // Declares nothing when the colour is already declared.
    static void InitParameterMap(ParamDescription& description, bool limited);
};

ZKT_END_NAMESPACE
