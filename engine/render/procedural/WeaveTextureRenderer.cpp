/*
 * Shades each pixel as the upper of two crossing threads and declares the parameters and key ids
 * behind it. DrawTexture reads the parameters once; its per-pixel function then computes two
 * height profiles, picks the one on top and adds that height, with optional noise, to the flat
 * colour.
 */
#include "WeaveTextureRenderer.h"

#include "params/ParamDescription.h"
#include "render/noise/GradientNoise.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

ZKT_BEGIN_NAMESPACE

namespace {

bool IsOdd(long v) {
    // The remainder of a negative odd number is -1 in C++ (-3 % 2 is -1), so labs is needed for
    // negative cells.
    return std::labs(v % 2) == 1;
}

} // namespace

void WeaveTextureRenderer::DrawTexture() {
    InitNoiseTables();
    const EnginePixel colour = GetParamColor(kColor);
    const float thickness = GetParam(kThickness);
    const float colorNoise = GetParam(kColorNoise);
    const float noiseScale = GetParam(kNoiseScale) * 0.01f;
    const bool transparentGaps = GetOption(kBackgroundTransparent) != 0;
    const float z = Mutation();
    const float fx = 5000.0f / ScaleX();
    const float fy = 5000.0f / ScaleY();
    // At thickness 0.5, k is 6 and 0.3 - 6 * e * e reaches zero about 0.22 from a thread's centre
    // line. From thickness 1.1 up, k is no longer positive and no gaps are left.
    const float k = (1.1f - thickness) * 10.0f;
    const float qx = fx / noiseScale;
    const float qy = fy / noiseScale;
    const float cr = ChannelFraction(colour.red), cg = ChannelFraction(colour.green),
                cb = ChannelFraction(colour.blue);
    const float pi = float(M_PI);

    DrawFrame(fx, fy, [&](float x, float y, float px, float py) {
        const long ix = std::lround(x);
        const long iy = std::lround(y);
        const float ex = x - float(ix);
        const float ey = y - float(iy);
        float hx = 0.3f - ex * ex * k;
        float hy = 0.3f - ey * ey * k;
        const bool oddX = IsOdd(ix), oddY = IsOdd(iy);
        // The factor lies in 0..1. It peaks for hx where ix and iy have equal parity and for hy
        // where they differ, matching the choice of top thread below.
        hx *= (std::cos((oddX ? y - 1.0f : y) * pi) + 1.0f) / 2.0f;
        hy *= (std::cos((oddY ? x : x - 1.0f) * pi) + 1.0f) / 2.0f;
        float h;
        if (oddX == oddY)
            h = hx > 0.0f ? hx : hy;
        else
            h = hy > 0.0f ? hy : hx;
        EngineChannel alpha = EngineChannel(kEngineChannelMax);
        // A negative height means that neither thread covers the pixel. Without transparent gaps
        // it stays negative and darkens the colour there.
        if (transparentGaps && h < 0.0f) {
            h = 0.0f;
            alpha = 0;
        }
        const float n = colorNoise != 0.0f ? Noise3(qx * px + 0.5f, qy * py + 0.5f, z) : 0.0f;
        const float shift = colorNoise * n + h;
        return EnginePixel(alpha, ToChannel(Clamp01(cr + shift)), ToChannel(Clamp01(cg + shift)),
                           ToChannel(Clamp01(cb + shift)));
    });
}

void WeaveTextureRenderer::BuildRenderKey(BaseKeyFrame& keyFrame, RenderKey& key) {
    static constexpr uint32_t kIds[] = {kOffsetX, kOffsetY,   kMutation,   kScaleX,     kScaleY,
                                        kColor,   kThickness, kColorNoise, kNoiseScale, kRotation};
    StreamKey(keyFrame, key, kIds, int(sizeof kIds / sizeof kIds[0]));
}

void WeaveTextureRenderer::InitParameterMap(ParamDescription& d, bool limited) {
    if (d.exists(kColor))
        return;
    d[kColor] = ParamDescriptor(Pix32(0, 0, 0, 0), 12, 0);
    d[kThickness] = ParamDescriptor(0.001f, 2.0f, 0.001f, limited ? 2.0f : 1.0f, 0.5f, 0, 0);
    d[kColorNoise] = ParamDescriptor(0.0f, 1.0f, 0.0f, 0, 0);
    d[kNoiseScale] = ParamDescriptor(1.0f, 1000.0f, 1.0f, limited ? 400.0f : 100.0f, 20.0f, 0, 0);
}

ZKT_END_NAMESPACE
