/*
 * Draws a granite texture by sorting each pixel's fractal sum into one of three colour zones.
 * DrawTexture reads the settings once, turns them into thresholds and scale factors, and hands
 * DrawFrameSpans a function that colours one run of pixels at a time. That function shades the
 * zone's colour with a second noise and may blend it towards a neighbour near a border. The
 * parameter ids tie the drawing to the render key and the parameter descriptions, so a new setting
 * has to be added in all three places.
 */
#include "GraniteTextureRenderer.h"

#include "params/ParamDescription.h"
#include "render/noise/GradientNoise.h"

#include <cmath>

ZKT_BEGIN_NAMESPACE

namespace {

struct Colour {
    float r, g, b, a;
};

Colour Mix(const Colour& from, const Colour& to, float w) {
    return {from.r + w * (to.r - from.r), from.g + w * (to.g - from.g),
            from.b + w * (to.b - from.b), from.a + w * (to.a - from.a)};
}

} // namespace

void GraniteTextureRenderer::DrawTexture() {
    InitNoiseTables();
    // The alpha comes from its own parameter on a 0 to 255 scale; the alpha stored in the colour
    // is not used.
    const auto read = [this](uint32_t colourId, uint32_t alphaId) {
        const EnginePixel p = GetParamColor(colourId);
        return Colour{ChannelFraction(p.red), ChannelFraction(p.green), ChannelFraction(p.blue),
                      GetParam(alphaId) / 255.0f};
    };
    const Colour c1 = read(kColor1, kColor1Alpha);
    const Colour cb = read(kBackgroundColor, kBackgroundAlpha);
    const Colour c2 = read(kColor2, kColor2Alpha);

    const float kx = 500.0f / ScaleX();
    const float ky = 500.0f / ScaleY();
    // Maps a detail of 10 to 1 octave and 100 to 9; 50 gives about 4.56.
    const float octaves = GetParam(kDetail) * 0.1f * 0.8888889f + 0.1111111f;
    const float H = (110.0f - GetParam(kCoarseness)) * 0.01f;
    const float lacunarity = 2.2f - 0.012f * GetParam(kCellularity);
    const float overlay = GetParam(kNoiseOverlay) * 0.01f;
    const float b1 = GetParam(kColor1Boundary);
    // The second boundary is flipped, so raising it widens colour 2's zone while raising the first
    // narrows colour 1's. At 0.3 and 0.5, sums above 0.3 take colour 1 and sums of -0.5 or less
    // take colour 2.
    const float t2 = 1.0f - GetParam(kColor2Boundary);
    const float bw = GetParam(kBorderBlend);
    const float top = octaves * 0.4f + 0.6f;
    // Scales the distance past the threshold to about 0 to 1. When top and threshold nearly meet,
    // a small fixed factor replaces the quotient, which avoids a division by 0: one octave and a
    // boundary of 1 make the difference 0.
    const float r1 = top - b1 < 0.01f ? 0.01f : 1.0f / (top - b1);
    const float r2 = top - t2 < 0.01f ? 0.01f : 1.0f / (top - t2);
    const float b1Sq = b1 * b1, t2Sq = t2 * t2;
    const float z = Mutation();

    // The fractal sums a run of a row at a time, then each pixel from its sum.
    DrawFrameSpans(kx, ky, [&](EnginePixel* out, const float* x, const float* y, SInt32 count) {
        float sums[kSpanPixels];
        fBmPoints(x, y, z, H, lacunarity, octaves, sums, count);
        for (SInt32 i = 0; i < count; ++i) {
            const float n = sums[i];
            // The overlay's effect flips sign halfway into a zone. With m at 0.4, k is 0.8 at the
            // zone's edge and 1.2 at full depth; an overlay of 0 keeps k at 1.
            const float m = Noise3(x[i] * 10.0f + 32.5f, y[i] * 10.0f - 43.1f, z + 12.3f) * overlay;
            Colour colour;
            float k;
            if (n > b1) {
                colour = c1;
                k = ((n - b1) * r1 - 0.5f) * m + 1.0f;
            } else if (n <= -t2) {
                colour = c2;
                k = ((std::fabs(n) - t2) * r2 - 0.5f) * m + 1.0f;
            } else {
                colour = cb;
                // A boundary of 0 leaves only n = 0 here, the zone's centre.
                const float sq = n < 0.0f ? t2Sq : b1Sq;
                const float f = sq > 0.0f ? (sq - n * n) / sq : 1.0f;
                k = (f - 0.5f) * m + 1.0f;
                // Blending happens on the background's side only and reaches the neighbour's full
                // colour at the border. With b1 0.3 and bw 0.1, a sum of 0.25 gives q = 0.5, an
                // even mix.
                if (bw > 0.0f) {
                    if (n < 0.0f) {
                        const float q = std::fabs(t2 + n) / bw;
                        if (q < 1.0f)
                            colour = Mix(cb, c2, 1.0f - q);
                    } else {
                        const float q = std::fabs(b1 - n) / bw;
                        if (q < 1.0f)
                            colour = Mix(cb, c1, 1.0f - q);
                    }
                }
            }
            out[i] =
                EnginePixel(ToChannel(colour.a), ToChannel(Clamp01(colour.r * k)),
                            ToChannel(Clamp01(colour.g * k)), ToChannel(Clamp01(colour.b * k)));
        }
    });
}

void GraniteTextureRenderer::BuildRenderKey(BaseKeyFrame& keyFrame, RenderKey& key) {
    static constexpr uint32_t kIds[] = {
        kOffsetX,         kOffsetY,        kMutation,        kScaleX,      kScaleY,
        kRotation,        kColor1,         kBackgroundColor, kColor2,      kDetail,
        kCoarseness,      kColor1Boundary, kColor2Boundary,  kCellularity, kColor1Alpha,
        kBackgroundAlpha, kColor2Alpha,    kNoiseOverlay,    kBorderBlend};
    StreamKey(keyFrame, key, kIds, int(sizeof kIds / sizeof kIds[0]));
}

void GraniteTextureRenderer::InitParameterMap(ParamDescription& d, bool limited) {
    // The first entry stands for the whole set: if it exists, the map is left as it is.
    if (d.exists(kColor1))
        return;
    d[kColor1] = ParamDescriptor(Pix32(255, 110, 117, 133), 12, 0);
    d[kBackgroundColor] = ParamDescriptor(Pix32(255, 51, 51, 51), 12, 0);
    d[kColor2] = ParamDescriptor(Pix32(255, 166, 166, 166), 12, 0);
    d[kDetail] = ParamDescriptor(10.0f, 100.0f, 50.0f, 0, 0);
    d[kCoarseness] = ParamDescriptor(10.0f, 100.0f, 70.0f, 0, 0);
    d[kColor1Boundary] = ParamDescriptor(0.0f, 1.0f, 0.3f, 0, 0);
    d[kColor2Boundary] = ParamDescriptor(0.0f, 1.0f, 0.5f, 0, 0);
    d[kCellularity] = ParamDescriptor(0.0f, 100.0f, 0.0f, 100.0f, 0.0f, 0, 0);
    d[kColor1Alpha] = ParamDescriptor(0.0f, 255.0f, 255.0f, 0, 0);
    d[kBackgroundAlpha] = ParamDescriptor(0.0f, 255.0f, 255.0f, 0, 0);
    d[kColor2Alpha] = ParamDescriptor(0.0f, 255.0f, 255.0f, 0, 0);
    d[kNoiseOverlay] = ParamDescriptor(0.0f, 100.0f, 100.0f, 0, 0);
    d[kBorderBlend] = ParamDescriptor(0.0f, 2.0f, 0.0f, limited ? 2.0f : 0.5f, 0.1f, 0, 0);
}

ZKT_END_NAMESPACE
