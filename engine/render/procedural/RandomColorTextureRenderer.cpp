/*
 * Fills the target with three fractal noise fields, one per colour channel, at full alpha. All
 * three use the same noise function and settings, and differ only in where they sample it.
 * DrawFrameSpans supplies runs of texture coordinates; each run is shifted, evaluated field by
 * field and then mapped from noise values to channels.
 */
#include "RandomColorTextureRenderer.h"

#include "params/ParamDescription.h"
#include "render/noise/GradientNoise.h"

#include <algorithm>
#include <cmath>

ZKT_BEGIN_NAMESPACE

namespace {

// 3u^2 - 2u^3 of (f + 1) / 2, held to 0..1.
float SmoothUnit(float f) {
    const float u = (f + 1.0f) * 0.5f;
    if (u < 0.0f)
        return 0.0f;
    if (u > 1.0f)
        return 1.0f;
    return 3.0f * u * u - 2.0f * u * u * u;
}

} // namespace

void RandomColorTextureRenderer::DrawTexture() {
    // The tables must exist before the first noise lookup, so they are built ahead of the spans.
    InitNoiseTables();
    // A detail of 40 gives 4 octaves. A coarseness of 40 gives H = 0.7, and the declared range of
    // 10 to 100 keeps H between 1.0 and 0.1, above zero.
    const float octaves = GetParam(kDetail) * 0.1f;
    const float H = 1.1f - GetParam(kCoarseness) * 0.01f;
    const float z = Mutation();
    const EngineChannel full = EngineChannel(kEngineChannelMax);
    // The three fields a run of a row at a time, each field's points together.
    DrawFrameSpans(100.0f / ScaleX(), 100.0f / ScaleY(),
                   [&](EnginePixel* out, const float* x, const float* y, SInt32 count) {
                       // The buffers hold one run, so count must not exceed kSpanPixels.
                       float gx[kSpanPixels], gy[kSpanPixels], bx[kSpanPixels], by[kSpanPixels];
                       for (SInt32 i = 0; i < count; ++i) {
                           // Constant shifts move green and blue to other parts of the noise, so
                           // the channels do not repeat one another; green is also moved by 50
                           // along z.
                           gx[i] = x[i] + 50.0f;
                           gy[i] = y[i] + 50.0f;
                           bx[i] = x[i] - 50.0f;
                           by[i] = y[i] + 100.0f;
                       }
                       float r[kSpanPixels], g[kSpanPixels], b[kSpanPixels];
                       fBmPoints(x, y, z, H, 2.1f, octaves, r, count);
                       fBmPoints(gx, gy, z + 50.0f, H, 2.1f, octaves, g, count);
                       fBmPoints(bx, by, z, H, 2.1f, octaves, b, count);
                       for (SInt32 i = 0; i < count; ++i)
                           out[i] = EnginePixel(full, ToChannel(SmoothUnit(r[i])),
                                                ToChannel(SmoothUnit(g[i])),
                                                ToChannel(SmoothUnit(b[i])));
                   });
}

void RandomColorTextureRenderer::BuildRenderKey(BaseKeyFrame& keyFrame, RenderKey& key) {
    // Every parameter that DrawTexture depends on belongs in this list, or a change to it would
    // leave the key as it was.
    static constexpr uint32_t kIds[] = {kOffsetX, kOffsetY, kMutation,   kScaleX,
                                        kScaleY,  kDetail,  kCoarseness, kRotation};
    StreamKey(keyFrame, key, kIds, int(sizeof kIds / sizeof kIds[0]));
}

void RandomColorTextureRenderer::InitParameterMap(ParamDescription& d) {
    if (d.exists(kDetail))
        return;
    d[kDetail] = ParamDescriptor(10.0f, 100.0f, 40.0f, 0, 0);
    d[kCoarseness] = ParamDescriptor(10.0f, 100.0f, 40.0f, 0, 0);
}

ZKT_END_NAMESPACE
