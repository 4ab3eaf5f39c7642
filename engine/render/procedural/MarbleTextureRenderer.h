// Marble: a fractal noise sum mapped through four 13-knot splines (red,
// green, blue, alpha) whose knots follow a luminance wave and, optionally, a
// second colour.
#pragma once

#include "TextureRenderer.h"

ZKT_BEGIN_NAMESPACE

class MarbleTextureRenderer : public TextureRenderer {
public:
    static constexpr uint32_t kNoiseColor = 0x07D10016;
    static constexpr uint32_t kKnotLuminance = 0x07D10035;
    static constexpr uint32_t kSmoothKnots = 0x07D10034;
    static constexpr uint32_t kLumWaveAmplitude = 0x07D10045;
    static constexpr uint32_t kLumWaveOffset = 0x07D10046;
    static constexpr uint32_t kLumWaveFrequency = 0x07D10047;
    static constexpr uint32_t kColor2Amplitude = 0x07D1004B;
    static constexpr uint32_t kColor2Offset = 0x07D1004C;
    static constexpr uint32_t kColor2Frequency = 0x07D1004D;
    static constexpr uint32_t kColor2 = 0x07D10048;
    static constexpr uint32_t kUseColor2 = 0x07D10049;
    static constexpr uint32_t kColor2Alpha = 0x07D1004A;
    static constexpr int kKnots = 13;

    // The spline knots of one draw.
    struct Knots {
        float red[kKnots];
        float green[kKnots];
        float blue[kKnots];
        float alpha[kKnots];
        bool useAlpha; // alpha follows its spline; otherwise it is full
    };

    using TextureRenderer::TextureRenderer;

    void DrawTexture();
    // The knots the parameters give.
    Knots MakeKnots() const;

    static void BuildRenderKey(BaseKeyFrame& keyFrame, RenderKey& key);
    static void InitParameterMap(ParamDescription& description);
};

ZKT_END_NAMESPACE
