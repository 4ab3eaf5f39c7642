// Film Process's tone stages per pixel: the pre-process (gamma
// compensation, saturation, brightness, contrast on premultiplied colour)
// and the post-process (saturation, brightness, contrast, output gamma on
// straight colour), in the Faster form on integer channels and the
// Smoother form on floats in 0..1.
#pragma once

#include "ZktConfig.h"
#include "foundation/PixTypes.h"
#include "image/PixWorld.h"

ZKT_BEGIN_NAMESPACE

namespace filmprocess {

#if ZKT_BPC == 16
constexpr int32_t kChannelMax = 32768;
constexpr float kInverseMax = 0.000030517578125f;
#else
constexpr int32_t kChannelMax = 255;
constexpr float kInverseMax = 0.00392156886f;
#endif

// x x M + 0.5 truncated, limited to 0..M; NaN gives 0. Contrast slopes up
// to 1000 push values far outside 0..1, so every float goes through here.
EngineChannel ToChannel(float x);
inline float ToFloat(int32_t c) {
    return float(c) * kInverseMax;
}

// The settings of one stage, derived once before the pixel loop.
struct ToneCurve {
    float gamma = 1.0f; // pre: applied unless exactly 1; post: the output gamma
    bool gammaOn = false;
    float saturation = 0.0f; // the control's fraction; 0 leaves it
    float saturationFactor = 1.0f;
    float brightness = 0.0f; // the control's fraction
    float offset = 0.0f;
    float contrast = 0.0f; // the control's fraction
    float slope = 1.0f;

    static ToneCurve Pre(float gamma, float saturation, float brightness, float contrast);
    static ToneCurve Post(float saturation, float brightness, float contrast, float gamma);
    // The Faster post-process runs only when this holds.
    bool PostActive() const;
};

// Pre-process steps 2-5 on three colour values.
void PreProcessColour(float* rgb, const ToneCurve& curve);
// Post-process steps 2-5 on three straight colour values.
void PostProcessColour(float* rgb, const ToneCurve& curve);

EnginePixel PreProcessFaster(EnginePixel source, const ToneCurve& curve);
// Straight colour and alpha in 0..1.
PixFloat PreProcessSmoother(EnginePixel source, const ToneCurve& curve);
// In place; alpha is neither read nor written.
void PostProcessFaster(EnginePixel& pixel, const ToneCurve& curve);
EnginePixel PostProcessSmoother(PixFloat value, const ToneCurve& curve);
EnginePixel CopyToChannels(PixFloat value);

// Premultiplied colour over alpha, limited to M: in the 16-bit build
// (c x floor(2^31 / a)) >> 16 in 64 bits, in the 8-bit build
// floor(c x 255 / a).
int32_t Unpremultiply(int32_t channel, int32_t alpha);

} // namespace filmprocess

ZKT_END_NAMESPACE
