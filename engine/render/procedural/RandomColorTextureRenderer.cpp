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
    InitNoiseTables();
    const float octaves = GetParam(kDetail) * 0.1f;
    const float H = 1.1f - GetParam(kCoarseness) * 0.01f;
    const float z = Mutation();
    const EngineChannel full = EngineChannel(kEngineChannelMax);
    DrawFrame(100.0f / ScaleX(), 100.0f / ScaleY(), [&](float x, float y, float, float) {
        const float r = fBm(x, y, z, H, 2.1f, octaves);
        const float g = fBm(x + 50.0f, y + 50.0f, z + 50.0f, H, 2.1f, octaves);
        const float b = fBm(x - 50.0f, y + 100.0f, z, H, 2.1f, octaves);
        return EnginePixel(full, ToChannel(SmoothUnit(r)), ToChannel(SmoothUnit(g)),
                           ToChannel(SmoothUnit(b)));
    });
}

void RandomColorTextureRenderer::BuildRenderKey(BaseKeyFrame& keyFrame, RenderKey& key) {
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
