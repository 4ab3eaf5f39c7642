/*
 * Draws marble by turning each pixel's fractal noise sum into a vein weight and mixing the vein
 * and background colours by it. DrawTexture reads the parameters once, then DrawFrameSpans hands
 * runs of sample points to a lambda, possibly on several threads, which share only values that no
 * longer change. InitParameterMap declares the marble's own parameters, and BuildRenderKey streams
 * them together with the shared texture inputs.
 */
#include "VeinedMarbleTextureRenderer.h"

#include "params/ParamDescription.h"
#include "render/noise/GradientNoise.h"

#include <algorithm>
#include <cmath>

ZKT_BEGIN_NAMESPACE

void VeinedMarbleTextureRenderer::DrawTexture() {
    // Done here, before DrawFrameSpans can start sampling on other threads.
    InitNoiseTables();
    const EnginePixel vein = GetParamColor(kVeinColor);
    const EnginePixel background = GetParamColor(kBackgroundColor);
    const float thickness = GetParam(kVeinThickness);
    const float blend = GetParam(kVeinColorBlend);
    const float variation = GetParam(kBackgroundVariation);
    const float octaves = GetParam(kDetail) * 0.1f;
    const float veinAlpha = GetParam(kVeinAlpha) / 255.0f;
    const float backAlpha = GetParam(kBackgroundAlpha) / 255.0f;
    const float z = Mutation();

    // The falloff of the vein's core: a smaller k1 means a wider vein. Thickness 1 gives about
    // 428, thickness 15 about 0.006, which is nearly flat. At thickness 0 the factor m1 is 0 and
    // the core vanishes.
    const float k1 = 450.0f * std::exp(-0.05f * thickness * thickness);
    const float m1 = std::min(thickness, 1.0f);
    const float k2 = 100.0f * std::exp(-0.05f * blend * blend);
    // The soft halo around the core never weighs more than one half, and fades out as blend goes
    // to 0.
    const float m2 = blend < 1.0f ? blend * 0.5f : 0.5f;
    const float vr = ChannelFraction(vein.red), vg = ChannelFraction(vein.green),
                vb = ChannelFraction(vein.blue);
    const float br = ChannelFraction(background.red), bg = ChannelFraction(background.green),
                bb = ChannelFraction(background.blue);
    const float full = float(kEngineChannelMax);

    // The fractal sums a run of a row at a time, then each pixel from its sum.
    DrawFrameSpans(
        200.0f / ScaleX(), 200.0f / ScaleY(),
        [&](EnginePixel* out, const float* x, const float* y, SInt32 count) {
            // DrawFrameSpans hands over at most kSpanPixels points, so the array is large enough;
            // being local, it is separate for each thread.
            float sums[kSpanPixels];
            fBmPoints(x, y, z, 0.6f, 2.1f, octaves, sums, count);
            for (SInt32 i = 0; i < count; ++i) {
                const float n = sums[i];
                const float q = -n * n;
                // The stronger of core and halo wins. With thickness 1 and blend 5, n = 0 gives 1,
                // pure vein, while n = 0.1 gives a core of 0.014 and a halo of 0.375, so v is
                // 0.375.
                const float v =
                    std::min(std::max(m1 * std::exp(k1 * q), m2 * std::exp(k2 * q)), 1.0f);
                // Darkens the background where the noise is near zero: with variation 0.2, n = 0
                // gives -0.2 and |n| = 1 gives 0. The alpha is not varied.
                const float d = (std::fabs(n) - 1.0f) * variation;
                const auto channel = [&](float veinPart, float backPart) {
                    return EngineChannel(
                        std::min(full, full * (veinPart * v + backPart * (1.0f - v))));
                };
                const auto varied = [d](float c) { return std::min(std::max(c + d, 0.0f), 1.0f); };
                out[i] = EnginePixel(channel(veinAlpha, backAlpha), channel(vr, varied(br)),
                                     channel(vg, varied(bg)), channel(vb, varied(bb)));
            }
        });
}

void VeinedMarbleTextureRenderer::BuildRenderKey(BaseKeyFrame& keyFrame, RenderKey& key) {
    // Holds each parameter DrawTexture and SetUpFrame read; one added there must be added here
    // too, or changing it would leave the key the same.
    static constexpr uint32_t kIds[] = {kOffsetX,
                                        kOffsetY,
                                        kMutation,
                                        kScaleX,
                                        kScaleY,
                                        kRotation,
                                        kVeinColor,
                                        kBackgroundColor,
                                        kVeinThickness,
                                        kVeinColorBlend,
                                        kBackgroundVariation,
                                        kDetail,
                                        kVeinAlpha,
                                        kBackgroundAlpha};
    StreamKey(keyFrame, key, kIds, int(sizeof kIds / sizeof kIds[0]));
}

void VeinedMarbleTextureRenderer::InitParameterMap(ParamDescription& d, bool limited) {
    if (d.exists(kVeinColor))
        return;
    d[kVeinColor] = ParamDescriptor(Pix32(0, 20, 30, 100), 12, 0);
    d[kBackgroundColor] = ParamDescriptor(Pix32(0, 212, 234, 255), 12, 0);
    // When limited is set, the fourth argument equals the second, 15; otherwise it is the smaller
    // 10. The variation below does the same with 5 and 1.2.
    const float wide = limited ? 15.0f : 10.0f;
    d[kVeinThickness] = ParamDescriptor(0.0f, 15.0f, 0.0f, wide, 1.0f, 0, 0);
    d[kVeinColorBlend] = ParamDescriptor(0.0f, 15.0f, 0.0f, wide, 5.0f, 0, 0);
    d[kBackgroundVariation] = ParamDescriptor(0.0f, 5.0f, 0.0f, limited ? 5.0f : 1.2f, 0.2f, 0, 0);
    d[kDetail] = ParamDescriptor(0.0f, 100.0f, 25.0f, 0, 0);
    d[kVeinAlpha] = ParamDescriptor(0.0f, 255.0f, 255.0f, 0, 0);
    d[kBackgroundAlpha] = ParamDescriptor(0.0f, 255.0f, 255.0f, 0, 0);
}

ZKT_END_NAMESPACE
