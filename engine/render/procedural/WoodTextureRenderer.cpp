/*
 * Computes a wood pattern by turning smooth noise into repeating rings and using the result as the
 * blend between two colours. DrawTexture derives the per-frame constants once, Grain gives the
 * blend weight for each pixel, and the same weight mixes opacity and colour channels alike.
 */
#include "WoodTextureRenderer.h"

#include "SmoothStep.h"
#include "params/ParamDescription.h"
#include "render/noise/GradientNoise.h"

#include <cmath>

ZKT_BEGIN_NAMESPACE

float WoodTextureRenderer::Grain(float u, float v, float z, float k, float zk, float z8, float n) {
    const float w1 = Noise3(8.0f * u, 8.0f * v, z);
    const float t = (w1 + 1.0f) * 0.03125f + zk;
    const float w2 = Noise3(u, t, 12.93f * v);
    // Noise of -1..1 becomes 0..k, and the fraction taken next restarts at each whole number,
    // which makes the rings.
    const float ring = (w2 + 1.0f) * (k / 2.0f);
    const float f = ring - std::floor(ring);
    // The rise spans 0.2 to 0.8 but the fall just 0.75 to 0.8, so a ring builds up slowly and ends
    // sharply.
    float g = 0.8f * SmoothRamp(f, 0.2f, 0.8f) * (1.0f - SmoothRamp(f, 0.75f, 0.8f)) + 0.2f;
    const float w3 = Noise3(128.0f * u + 5.0f, z8, 128.0f * v + 1.0f);
    float m = (w3 + 1.0f) * 0.5f;
    // With n = 0 this is 1 and the fine noise has no effect. With n = 2 and m = 0.9 it is -0.2,
    // which must be cut to 0 because squaring would make it positive.
    m = (1.3f - m) * n + (1.0f - n);
    if (m < 0.0f)
        m = 0.0f;
    return Clamp01(g * m * m);
}

void WoodTextureRenderer::DrawTexture() {
    // The noise tables are built on this thread, not in a band.
    InitNoiseTables();
    const float z = Mutation();
    // Grain scales of 1..30 give 30 down to 1 rings, so the division by k below never meets zero.
    const float k = 31.0f - GetParam(kGrainScale);
    const float n = GetParam(kGrainNoise);
    const float zk = z / k;
    const float z8 = 8.0f * z - 3.0f;
    const EnginePixel c1 = GetParamColor(kWoodColor);
    const EnginePixel c2 = GetParamColor(kGrainColor);
    const float r1 = ChannelFraction(c1.red), g1 = ChannelFraction(c1.green),
                b1 = ChannelFraction(c1.blue);
    const float r2 = ChannelFraction(c2.red), g2 = ChannelFraction(c2.green),
                b2 = ChannelFraction(c2.blue);
    // The opacities are on the 0..255 scale in both builds.
    const float a1 = GetParam(kWoodAlpha) / 255.0f;
    const float a2 = GetParam(kGrainAlpha) / 255.0f;
    const float full = float(kEngineChannelMax);
    auto mix = [full](float g, float first, float second) {
        // For example, g = 0.2 between reds of 176 and 89 gives 0.8 * 176 + 0.2 * 89, about 159 on
        // that scale.
        return EngineChannel(((1.0f - g) * first + g * second) * full);
    };
    DrawFrame(100.0f / ScaleX(), 100.0f / ScaleY(), [&](float u, float v, float, float) {
        const float g = Grain(u, v, z, k, zk, z8, n);
        return EnginePixel(mix(g, a1, a2), mix(g, r1, r2), mix(g, g1, g2), mix(g, b1, b2));
    });
}

void WoodTextureRenderer::InitParameterMap(ParamDescription& d) {
    if (d.exists(kWoodColor))
        return;
    // The colours' alpha bytes stay 0: their opacities are parameters.
    d[kWoodColor] = ParamDescriptor(Pix32(0, 176, 112, 64), 12, 0);
    d[kGrainColor] = ParamDescriptor(Pix32(0, 89, 56, 20), 12, 0);
    d[kGrainScale] = ParamDescriptor(1.0f, 30.0f, 15.0f, 0, 0);
    d[kGrainNoise] = ParamDescriptor(0.0f, 2.0f, 1.0f, 0, 0);
    d[kUnused] = ParamDescriptor(1.0f, 100.0f, 1.0f, 10.0f, 1.0f, 0, 0);
    d[kWoodAlpha] = ParamDescriptor(0.0f, 255.0f, 255.0f, 0, 0);
    d[kGrainAlpha] = ParamDescriptor(0.0f, 255.0f, 255.0f, 0, 0);
}

ZKT_END_NAMESPACE
