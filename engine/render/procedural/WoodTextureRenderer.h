// Wood grain: noise-warped rings between two colours, each with its own
// opacity, broken by a fine grain noise.
#pragma once

#include "TextureRenderer.h"

ZKT_BEGIN_NAMESPACE

class WoodTextureRenderer : public TextureRenderer {
public:
    static constexpr uint32_t kWoodColor = 0x07D10007;
    static constexpr uint32_t kGrainColor = 0x07D10008;
    static constexpr uint32_t kGrainScale = 0x07D10009;
    static constexpr uint32_t kGrainNoise = 0x07D1000A;
    static constexpr uint32_t kUnused = 0x07D10043;
    static constexpr uint32_t kWoodAlpha = 0x07D10058;
    static constexpr uint32_t kGrainAlpha = 0x07D10059;

    using TextureRenderer::TextureRenderer;

    void DrawTexture();

    // The blend of the two colours at texture point (u, v), 0 the wood
    // colour, 1 the grain colour; k the ring count, zk the ring shift, z8
    // the fine noise's plane and n the grain noise.
    static float Grain(float u, float v, float z, float k, float zk, float z8, float n);

    static void InitParameterMap(ParamDescription& description);
};

ZKT_END_NAMESPACE
