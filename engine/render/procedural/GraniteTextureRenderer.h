// Granite: a fractal noise cut by two thresholds into three zones (colour 1,
// background, colour 2), each shaded by a finer overlay noise, with optional
// blended borders between the zones.
#pragma once

#include "TextureRenderer.h"

ZKT_BEGIN_NAMESPACE

class GraniteTextureRenderer : public TextureRenderer {
public:
    static constexpr uint32_t kColor1 = 0x07D10023;
    static constexpr uint32_t kBackgroundColor = 0x07D10024;
    static constexpr uint32_t kColor2 = 0x07D10025;
    static constexpr uint32_t kColor1Boundary = 0x07D10026;
    static constexpr uint32_t kColor2Boundary = 0x07D10027;
    static constexpr uint32_t kDetail = 0x07D10028;
    static constexpr uint32_t kCoarseness = 0x07D10029;
    static constexpr uint32_t kCellularity = 0x07D10037;
    static constexpr uint32_t kColor1Alpha = 0x07D1003E;
    static constexpr uint32_t kBackgroundAlpha = 0x07D1003F;
    static constexpr uint32_t kColor2Alpha = 0x07D10040;
    static constexpr uint32_t kNoiseOverlay = 0x07D1004F;
    static constexpr uint32_t kBorderBlend = 0x07D10051;

    using TextureRenderer::TextureRenderer;

    void DrawTexture();

    static void BuildRenderKey(BaseKeyFrame& keyFrame, RenderKey& key);
    static void InitParameterMap(ParamDescription& description, bool limitedToSliderRange);
};

ZKT_END_NAMESPACE
