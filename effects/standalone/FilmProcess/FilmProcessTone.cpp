/*
 * Holds the per-pixel tone arithmetic. A ToneCurve stores ready-made factors, which the colour
 * functions apply in opposite orders: before the other stages gamma comes first, afterwards its
 * inverse comes last. The Faster functions work from and to integer pixels, while the Smoother
 * pair carries a pixel into float and back. The Pre functions weight the colours by alpha for the
 * tone steps and divide it out again; the Post functions use the colours as they are.
 */
#include "FilmProcessTone.h"

#include "FilmProcessColour.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

ZKT_BEGIN_NAMESPACE

namespace filmprocess {

namespace {

float Slope(float contrast) {
    // The 0.999 keeps full contrast from dividing by zero: 1 gives a slope of about 1000, and -1
    // gives 0.001, nearly flat grey.
    const float c = contrast * 0.999f;
    return c > 0.0f ? 1.0f / (1.0f - c) : 1.0f + c;
}

// Positive settings act more strongly: 1 multiplies saturation by 4, 0.5 by 2.5, and -1 removes
// it.
float SaturationFactor(float s) {
    return s > 0.0f ? 1.0f + 3.0f * s : 1.0f + s;
}

float Limit01(float v) {
    return v > 0.0f ? std::min(v, 1.0f) : 0.0f;
}

// Changes saturation at a fixed hue and luma; the product is capped at 1.
void Saturate(float* rgb, float factor) {
    float h, y, s;
    RGBToHueLumaSat(&h, &y, &s, rgb[0], rgb[1], rgb[2]);
    HueLumaSatToRGB(&rgb[0], &rgb[1], &rgb[2], h, y, std::min(s * factor, 1.0f));
}

} // namespace

EngineChannel ToChannel(float x) {
    const float v = x * float(kChannelMax) + 0.5f;
    // Written as a negated test so that NaN also becomes 0. The upper limit is checked before the
    // conversion, which keeps large values from overflowing it.
    if (!(v > 0.0f))
        return 0;
    return EngineChannel(v >= float(kChannelMax) ? kChannelMax : int32_t(v));
}

ToneCurve ToneCurve::Pre(float gamma, float saturation, float brightness, float contrast) {
    ToneCurve t;
    t.gamma = gamma;
    t.gammaOn = gamma != 1.0f;
    t.saturation = saturation;
    t.saturationFactor = SaturationFactor(saturation);
    t.brightness = brightness;
    t.offset = brightness * 0.5f;
    t.contrast = contrast;
    t.slope = Slope(contrast);
    return t;
}

ToneCurve ToneCurve::Post(float saturation, float brightness, float contrast, float gamma) {
    ToneCurve t = Pre(gamma, saturation, brightness, contrast);
    // Replaces Pre's exact comparison with a small dead band, so a gamma very near 1 does not
    // count as active.
    t.gammaOn = gamma < 0.999f || gamma > 1.001f;
    return t;
}

bool ToneCurve::PostActive() const {
    return gammaOn || saturation != 0.0f || brightness != 0.0f || contrast != 0.0f;
}

void PreProcessColour(float* rgb, const ToneCurve& curve) {
    if (curve.gammaOn)
        for (int i = 0; i < 3; ++i)
            rgb[i] = std::pow(rgb[i], curve.gamma);
    if (curve.saturation != 0.0f)
        Saturate(rgb, curve.saturationFactor);
    // Contrast pivots on 0.5 after the offset: brightness 0.2 and contrast 0.5 take 0.5 to 0.6,
    // then to about 0.7. Nothing is limited here; the callers do that after dividing by alpha.
    for (int i = 0; i < 3; ++i) {
        rgb[i] += curve.offset;
        rgb[i] = (rgb[i] - 0.5f) * curve.slope + 0.5f;
    }
}

void PostProcessColour(float* rgb, const ToneCurve& curve) {
    if (curve.saturation != 0.0f)
        Saturate(rgb, curve.saturationFactor);
    for (int i = 0; i < 3; ++i) {
        if (curve.brightness != 0.0f)
            rgb[i] += curve.offset;
        if (curve.contrast != 0.0f)
            rgb[i] = (rgb[i] - 0.5f) * curve.slope + 0.5f;
        // Limiting must come before the power, which has no real result for a negative base with a
        // fractional exponent.
        rgb[i] = Limit01(rgb[i]);
        if (curve.gammaOn)
            rgb[i] = std::pow(rgb[i], 1.0f / curve.gamma);
    }
}

// Alpha must not be zero; PreProcessFaster returns early in that case. At 8 bits, 64 at alpha 128
// gives 127. The tone steps can lift a channel above its alpha, hence the cap.
int32_t Unpremultiply(int32_t channel, int32_t alpha) {
#if ZKT_BPC == 16
    const int64_t reciprocal = (int64_t(1) << 31) / alpha;
    const int64_t v = (int64_t(channel) * reciprocal) >> 16;
#else
    const int64_t v = int64_t(channel) * 255 / alpha;
#endif
    return int32_t(std::min<int64_t>(v, kChannelMax));
}

EnginePixel PreProcessFaster(EnginePixel source, const ToneCurve& curve) {
    const float a = ToFloat(source.alpha);
    // The offset therefore acts on weighted colour and grows when alpha is divided out: 0.1 at
    // alpha 0.5 ends as 0.2.
    float rgb[3] = {ToFloat(source.red) * a, ToFloat(source.green) * a, ToFloat(source.blue) * a};
    PreProcessColour(rgb, curve);
    EnginePixel out;
    out.alpha = ToChannel(a);
    // A pixel whose alpha rounds to 0 becomes opaque black, unlike in PreProcessSmoother, which
    // keeps the tiny alpha.
    if (out.alpha == 0) {
        out.alpha = EngineChannel(kChannelMax);
        out.red = out.green = out.blue = 0;
        return out;
    }
    out.red = EngineChannel(Unpremultiply(ToChannel(rgb[0]), out.alpha));
    out.green = EngineChannel(Unpremultiply(ToChannel(rgb[1]), out.alpha));
    out.blue = EngineChannel(Unpremultiply(ToChannel(rgb[2]), out.alpha));
    return out;
}

PixFloat PreProcessSmoother(EnginePixel source, const ToneCurve& curve) {
    const float a = ToFloat(source.alpha);
    float rgb[3] = {ToFloat(source.red) * a, ToFloat(source.green) * a, ToFloat(source.blue) * a};
    PreProcessColour(rgb, curve);
    PixFloat out;
    out.alpha = a;
    // Too little alpha to divide by: the colour is set to black and the alpha is kept.
    if (a < 0.00001f) {
        out.red = out.green = out.blue = 0.0f;
        return out;
    }
    out.alpha = Limit01(a);
    out.red = Limit01(rgb[0] / a);
    out.green = Limit01(rgb[1] / a);
    out.blue = Limit01(rgb[2] / a);
    return out;
}

void PostProcessFaster(EnginePixel& pixel, const ToneCurve& curve) {
    if (!curve.PostActive())
        return;
    float rgb[3] = {ToFloat(pixel.red), ToFloat(pixel.green), ToFloat(pixel.blue)};
    PostProcessColour(rgb, curve);
    pixel.red = ToChannel(rgb[0]);
    pixel.green = ToChannel(rgb[1]);
    pixel.blue = ToChannel(rgb[2]);
}

EnginePixel PostProcessSmoother(PixFloat value, const ToneCurve& curve) {
    // Limited first because blurs and tints work on these floats without rounding them to
    // channels.
    float rgb[3] = {Limit01(value.red), Limit01(value.green), Limit01(value.blue)};
    PostProcessColour(rgb, curve);
    EnginePixel out;
    out.alpha = ToChannel(Limit01(value.alpha));
    out.red = ToChannel(rgb[0]);
    out.green = ToChannel(rgb[1]);
    out.blue = ToChannel(rgb[2]);
    return out;
}

EnginePixel CopyToChannels(PixFloat value) {
    EnginePixel out;
    out.alpha = ToChannel(value.alpha);
    out.red = ToChannel(value.red);
    out.green = ToChannel(value.green);
    out.blue = ToChannel(value.blue);
    return out;
}

} // namespace filmprocess

ZKT_END_NAMESPACE
