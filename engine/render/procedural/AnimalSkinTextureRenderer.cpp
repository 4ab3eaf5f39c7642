/*
 * Draws an animal-skin pattern of spots on a base colour, with an optional rim and uneven
 * brightness. DrawTexture turns the parameters into thresholds once, then colours each pixel of a
 * run from the gap between two cell-noise distances, shifted by fractal noise. InitParameterMap
 * supplies the parameters it reads, and BuildRenderKey lists them for the render key.
 */
#include "AnimalSkinTextureRenderer.h"

#include "SmoothStep.h"

#include "params/ParamDescription.h"
#include "render/noise/CellNoise.h"
#include "render/noise/GradientNoise.h"

#include <cmath>

ZKT_BEGIN_NAMESPACE

void AnimalSkinTextureRenderer::DrawTexture() {
    // Done before the spans, because these may run on several threads and use the noise at once.
    InitNoiseTables();
    const auto read = [this](uint32_t id, float* rgb) {
        const EnginePixel p = GetParamColor(id);
        rgb[0] = ChannelFraction(p.red);
        rgb[1] = ChannelFraction(p.green);
        rgb[2] = ChannelFraction(p.blue);
    };
    float base[3], spot[3], rim[3];
    read(kBaseColor, base);
    read(kSpotColor, spot);
    read(kSpotBoundaryColor, rim);

    // Scale divides, so a larger scale gives a lower frequency and bigger spots: 100 gives 10.
    const float kx = 100.0f / (ScaleX() / 10.0f);
    const float ky = 100.0f / (ScaleY() / 10.0f);
    // Spots begin where d passes t0 and are solid from t1 on. Density 100 puts t0 at 0, density 0
    // at 0.5. Density 90 with blur 10 gives t0 = 0.05 and t1 = 0.145; blur 0 makes both equal.
    const float t0 = (GetParam(kSpotDensity) * 0.01f - 1.0f) * -0.5f;
    const float t1 = (1.0f - t0) * GetParam(kSpotBlur) * 0.01f + t0;
    const float spotVariation = GetParam(kSpotVariation) * 0.005f;
    const float colourVariationRaw = GetParam(kColorVariation);
    const float colourVariation = colourVariationRaw * 0.01f;
    const float rimWidth = GetParam(kSpotBoundary) * 0.01f;
    const EngineChannel full = EngineChannel(kEngineChannelMax);

    // The cell search keeps its neighbours: one search a run, as runs may
    // be drawn on several threads at once. The colour variation's fractal
    // sums a run at a time.
    DrawFrameSpans(kx, ky, [&](EnginePixel* dst, const float* x, const float* y, SInt32 count) {
        PoissonCellNoise cells(2);
        // Filled only when colour variation is not zero; the loop below tests the same value
        // before reading it. The arrays hold kSpanPixels entries, so a run must not be longer.
        float variation[kSpanPixels];
        if (colourVariationRaw != 0.0f) {
            float x5[kSpanPixels], y5[kSpanPixels];
            for (SInt32 i = 0; i < count; ++i) {
                x5[i] = x[i] * 5.0f;
                y5[i] = y[i] * 5.0f;
            }
            fBmPoints(x5, y5, 23.5f, 0.6f, 2.1f, 3.0f, variation, count);
        }
        for (SInt32 i = 0; i < count; ++i) {
            const float g = colourVariationRaw == 0.0f ? 0.0f : variation[i] * colourVariation;
            const float f1 = cells.CellNoise(x[i], y[i]);
            // Must follow the CellNoise call, whose search fills the neighbours.
            const float f2 = std::sqrt(cells.Neighbour(1).distSqr);
            // The gap is small between cells and grows toward a cell's middle. As g is zero
            // without colour variation, spot variation then has no effect.
            const float d = (f2 - f1) + g * 0.5f * spotVariation;
            // A hard edge (no blur) or no rim: d exactly on the edge takes the
            // step's foot rather than 0 / 0.
            const float w1 = d < t0    ? 0.0f
                             : d > t1  ? 1.0f
                             : t1 > t0 ? SmoothUnit((d - t0) / (t1 - t0))
                                       : 0.0f;
            const float b = g + 1.0f;
            float out[3];
            // Outside the spots the rim and spot colours have no weight, so their mixing is
            // skipped.
            if (w1 == 0.0f) {
                for (int k = 0; k < 3; ++k)
                    out[k] = Clamp01(base[k] * b);
            } else {
                const float e = d - t0;
                // The rim starts at t0, as the blur does, and fades into the spot colour over
                // rimWidth. At width 0 anything beyond t0 is plain spot colour.
                const float w2 = e < 0.0f          ? 0.0f
                                 : e > rimWidth    ? 1.0f
                                 : rimWidth > 0.0f ? SmoothUnit(e / rimWidth)
                                                   : 0.0f;
                for (int k = 0; k < 3; ++k) {
                    const float spotMix =
                        Clamp01(spot[k] * b) * w2 + Clamp01(rim[k] * b) * (1.0f - w2);
                    out[k] = spotMix * w1 + Clamp01(base[k] * b) * (1.0f - w1);
                }
            }
            dst[i] = EnginePixel(full, ToChannel(out[0]), ToChannel(out[1]), ToChannel(out[2]));
        }
    });
}

void AnimalSkinTextureRenderer::BuildRenderKey(BaseKeyFrame& keyFrame, RenderKey& key) {
    // Holds the ids DrawTexture reads as well as the placement ones. A new parameter that alters
    // the picture belongs here too, or settings differing only in it would share a key.
    static constexpr uint32_t kIds[] = {
        kOffsetX,   kOffsetY,     kMutation,          kScaleX,        kScaleY,         kRotation,
        kBaseColor, kSpotColor,   kSpotBoundaryColor, kSpotVariation, kColorVariation, kSpotDensity,
        kSpotBlur,  kSpotBoundary};
    StreamKey(keyFrame, key, kIds, int(sizeof kIds / sizeof kIds[0]));
}

void AnimalSkinTextureRenderer::InitParameterMap(ParamDescription& d) {
    // The base colour stands for the whole set: if it is present, nothing below is touched.
    if (d.exists(kBaseColor))
        return;
    d[kBaseColor] = ParamDescriptor(Pix32(0, 240, 200, 100), 12, 0);
    d[kSpotColor] = ParamDescriptor(Pix32(0, 70, 55, 10), 12, 0);
    d[kSpotBoundaryColor] = ParamDescriptor(Pix32(0, 40, 20, 5), 12, 0);
    d[kSpotVariation] = ParamDescriptor(0.0f, 100.0f, 50.0f, 0, 0);
    d[kColorVariation] = ParamDescriptor(0.0f, 100.0f, 50.0f, 0, 0);
    d[kSpotDensity] = ParamDescriptor(0.0f, 100.0f, 90.0f, 0, 0);
    d[kSpotBlur] = ParamDescriptor(0.0f, 100.0f, 10.0f, 0, 0);
    d[kSpotBoundary] = ParamDescriptor(0.0f, 100.0f, 0.0f, 0, 0);
}

ZKT_END_NAMESPACE
