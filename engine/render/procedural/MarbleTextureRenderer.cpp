#include "MarbleTextureRenderer.h"

#include "foundation/CatmullRomSpline.h"
#include "params/ParamDescription.h"
#include "render/noise/GradientNoise.h"

#include <algorithm>
#include <cmath>

ZKT_BEGIN_NAMESPACE

namespace {

constexpr float kBaseLuminance[MarbleTextureRenderer::kKnots] = {
    0.95f, 0.95f, 0.9f, 0.9f, 0.9f, 0.95f, 0.95f, 0.76f, 0.76f, 0.7f, 0.7f, 0.95f, 0.7f};

} // namespace

MarbleTextureRenderer::Knots MarbleTextureRenderer::MakeKnots() const {
    const EnginePixel colour1 = GetParamColor(kNoiseColor);
    const EnginePixel colour2 = GetParamColor(kColor2);
    const float k = GetParam(kKnotLuminance) * 0.01f;
    const float a = GetParam(kLumWaveAmplitude) * 0.01f;
    const float phase = GetParam(kLumWaveOffset) * 2.0f * float(M_PI) * 0.01f;
    const float nu = GetParam(kLumWaveFrequency);
    const float a2 = GetParam(kColor2Amplitude) * 0.01f;
    const float phase2 = GetParam(kColor2Offset) * 2.0f * float(M_PI) * 0.01f;
    const float nu2 = GetParam(kColor2Frequency);
    const bool useColor2 = GetOption(kUseColor2) != 0;
    const float alpha2 = GetParam(kColor2Alpha) / 255.0f;
    const float step = 2.0f * float(M_PI) / float(kKnots);

    float lum[kKnots];
    float lo = 1.0f, hi = 0.0f;
    for (int i = 0; i < kKnots; ++i) {
        lum[i] = Clamp01(kBaseLuminance[i] + a * std::sin(float(i) * step * nu + phase));
        lo = std::min(lo, lum[i]);
        hi = std::max(hi, lum[i]);
    }
    // Equal knots stay as they are: a flat texture.
    const float g = hi > lo ? 1.0f / (hi - lo) : 0.0f;

    const float r1 = ChannelFraction(colour1.red), g1 = ChannelFraction(colour1.green),
                b1 = ChannelFraction(colour1.blue);
    const float r2 = ChannelFraction(colour2.red), g2 = ChannelFraction(colour2.green),
                b2 = ChannelFraction(colour2.blue);
    Knots knots;
    knots.useAlpha = useColor2 && alpha2 < 1.0f;
    for (int i = 0; i < kKnots; ++i) {
        lum[i] = lum[i] + (lum[i] - hi) * k * g;
        float r = r1, gr = g1, b = b1, al = 1.0f;
        if (useColor2) {
            const float w = (1.0f - a2 * std::sin(float(i) * step * nu2 + phase2)) * 0.5f;
            r = w * r1 + (1.0f - w) * r2;
            gr = w * g1 + (1.0f - w) * g2;
            b = w * b1 + (1.0f - w) * b2;
            al = alpha2 < 1.0f ? (1.0f - w) * alpha2 + w : 1.0f;
        }
        knots.red[i] = std::min(r * lum[i], 1.0f);
        knots.green[i] = std::min(gr * lum[i], 1.0f);
        knots.blue[i] = std::min(b * lum[i], 1.0f);
        knots.alpha[i] = al;
    }
    return knots;
}

void MarbleTextureRenderer::DrawTexture() {
    InitNoiseTables();
    const Knots knots = MakeKnots();
    const float z = Mutation();
    // At or below 1 the octave weights would never fall: held to the range.
    float lacunarity = GetParam(kSmoothKnots);
    if (!(lacunarity > 1.0f))
        lacunarity = 1.2f;
    const float fx = 1000.0f / (1.7f * ScaleX());
    const float fy = 1000.0f / (1.7f * ScaleY());
    const EngineChannel full = EngineChannel(kEngineChannelMax);
    const CatmullRomCubics<kKnots> red(knots.red), green(knots.green), blue(knots.blue),
        alpha(knots.alpha);

    DrawFrameSpans(fx, fy, [&](EnginePixel* out, const float* x, const float* y, SInt32 count) {
        float sums[kSpanPixels];
        std::fill(sums, sums + count, 0.0f);
        // The octaves at L, L^2 ... while the weight is above 0.01, a block
        // at a time (a lacunarity just above 1 runs very many).
        enum { kBlock = 32 };
        float frequency[kBlock], weight[kBlock];
        float f = 1.0f, amp = 1.0f;
        bool more = true;
        while (more) {
            int n = 0;
            do {
                f *= lacunarity;
                frequency[n] = f;
                weight[n++] = amp;
                amp /= lacunarity;
                more = amp > 0.01f;
            } while (more && n < kBlock);
            AddNoise3Octaves(x, y, z, frequency, weight, n, false, sums, count);
        }
        for (SInt32 i = 0; i < count; ++i) {
            // The four splines share the segment of the sum.
            float u;
            const SInt32 k = CatmullRomSegment(Clamp01(sums[i]), kKnots, u);
            const auto channel = [&](const CatmullRomCubics<kKnots>& spline) {
                return ToChannel(Clamp01(spline.Segment(k).At(u)));
            };
            out[i] = EnginePixel(knots.useAlpha ? channel(alpha) : full, channel(red),
                                 channel(green), channel(blue));
        }
    });
}

void MarbleTextureRenderer::BuildRenderKey(BaseKeyFrame& keyFrame, RenderKey& key) {
    static constexpr uint32_t kIds[] = {
        kOffsetX,      kOffsetY,          kMutation,      kScaleX,           kScaleY,
        kNoiseColor,   kLumWaveAmplitude, kLumWaveOffset, kLumWaveFrequency, kColor2Amplitude,
        kColor2Offset, kColor2Frequency,  kColor2,        kUseColor2,        kColor2Alpha,
        kRotation,     kSmoothKnots,      kKnotLuminance};
    StreamKey(keyFrame, key, kIds, int(sizeof kIds / sizeof kIds[0]));
}

void MarbleTextureRenderer::InitParameterMap(ParamDescription& d) {
    d[kNoiseColor] = ParamDescriptor(Pix32(255, 165, 165, 255), 12, 0);
    d[kKnotLuminance] = ParamDescriptor(-100.0f, 100.0f, 0.0f, 0, 0);
    d[kSmoothKnots] = ParamDescriptor(1.2f, 100.0f, 2.0f, 25.0f, 2.0f, 0, 0);
    d[kLumWaveAmplitude] = ParamDescriptor(-10000.0f, 10000.0f, 0.0f, 100.0f, 0.0f, 0, 0);
    d[kLumWaveOffset] = ParamDescriptor(-10000.0f, 10000.0f, 0.0f, 100.0f, 50.0f, 0, 0);
    d[kLumWaveFrequency] = ParamDescriptor(0.0f, 10000.0f, 0.0f, 20.0f, 1.0f, 0, 0);
    d[kColor2Amplitude] = ParamDescriptor(0.0f, 100.0f, 100.0f, 0, 0);
    d[kColor2Offset] = ParamDescriptor(-10000.0f, 10000.0f, 0.0f, 100.0f, 0.0f, 0, 0);
    d[kColor2Frequency] = ParamDescriptor(0.0f, 10000.0f, 0.0f, 20.0f, 2.0f, 0, 0);
    d[kColor2] = ParamDescriptor(Pix32(255, 50, 50, 255), 12, 0);
    d[kUseColor2] = ParamDescriptor(0u, 17, false);
    d[kColor2Alpha] = ParamDescriptor(0.0f, 255.0f, 255.0f, 0, 0);
}

ZKT_END_NAMESPACE
