// Wooden planks: a rotated, scaled grid of planks (columns shifted along
// their length by noise and an alignment offset) separated by gaps of a
// background colour, with noise rings and fine grain inside each plank,
// per-plank colour and opacity variation, and analytic anti-aliasing: every
// pixel is the mean of its four corners, and detail finer than a pixel fades
// to its average.
#pragma once

#include "TextureRenderer.h"

ZKT_BEGIN_NAMESPACE

class PlankTextureRenderer : public TextureRenderer {
public:
    static constexpr uint32_t kWoodColor = 0x07D1000B;
    static constexpr uint32_t kGrainColor = 0x07D1000C;
    static constexpr uint32_t kBackgroundColor = 0x07D1000D;
    static constexpr uint32_t kRingSpacing = 0x07D1000E;
    static constexpr uint32_t kGrainStrength = 0x07D1000F;
    static constexpr uint32_t kNoiseScale = 0x07D10010;
    static constexpr uint32_t kPlankWidth = 0x07D10011;
    static constexpr uint32_t kPlankLength = 0x07D10012;
    static constexpr uint32_t kDistanceApart = 0x07D10013;
    static constexpr uint32_t kColorVariation = 0x07D10014;
    static constexpr uint32_t kWaviness = 0x07D10015;
    static constexpr uint32_t kBackgroundOpacity = 0x07D10038;
    static constexpr uint32_t kOpacity = 0x07D10039;
    static constexpr uint32_t kOpacityVariation = 0x07D1003A;
    static constexpr uint32_t kAlignment = 0x07D1003B;
    static constexpr uint32_t kAlignRandomness = 0x07D1003C;
    static constexpr uint32_t kRandomVariance = 0x07D1003D;
    static constexpr uint32_t kTextureMutation = 0x07D10050;

    using TextureRenderer::TextureRenderer;

    void DrawTexture();

    // The coverage of a plank across one axis of a pixel footprint: the
    // pixel's extent footprint and the half gap, both in cell units, at the
    // fraction f of the cell.
    static float Coverage(float footprint, float halfGap, float f);

    static void BuildRenderKey(BaseKeyFrame& keyFrame, RenderKey& key);
    static void InitParameterMap(ParamDescription& description, bool limitedToSliderRange);
};

ZKT_END_NAMESPACE
