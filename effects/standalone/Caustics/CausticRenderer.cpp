#include "CausticRenderer.h"

#include "jobs/ProgressReporter.h"
#include "render/procedural/PerlinImprovedNoise.h"

#include <algorithm>
#include <cmath>

ZKT_BEGIN_NAMESPACE

namespace {

#if ZKT_IS_16BIT
constexpr float kFull = 32768.0f;
#else
constexpr float kFull = 255.0f;
#endif

inline SInt64 FixMul(SInt64 a, SInt64 b) {
    return (a * b + 0x8000) >> 16;
}

inline SInt64 PixelOf(SInt64 v) {
    return (v + 0x8000) >> 16;
}

inline void Report(ProgressReporter* progress, SInt32 row, SInt32 rows) {
    if (progress != nullptr)
        progress->progress(row, rows, 0.0f, 1.0f);
}

// Truncated after adding a half, clamped to the channel; not a number is 0.
inline EngineChannel ToChannel(float v) {
    const float r = v + 0.5f;
    if (!(r > 0.0f))
        return 0;
    if (r >= kFull)
        return EngineChannel(kFull);
    return EngineChannel(r);
}

} // namespace

CausticRenderer::CausticRenderer(const PixWorld& destination, ProgressReporter* progress,
                                 bool lowQuality, SInt32 density, double contrast)
    : fLight(size_t(std::max(destination.Width(), 0)) * size_t(std::max(destination.Height(), 0)) *
                 4,
             0.0f),
      fDestination(&destination), fProgress(progress), fLowQuality(lowQuality),
      fDensity(lowQuality ? 1 : std::clamp<SInt32>(density, 1, 64)), fContrast(contrast),
      fWidth(destination.Width()), fHeight(destination.Height()) {}

void CausticRenderer::Deposit(SInt64 x, SInt64 y, const float* colour) {
    if (x < 0 || x >= fWidth || y < 0 || y >= fHeight)
        return;
    float* p = &fLight[(size_t(y) * size_t(fWidth) + size_t(x)) * 4];
    for (int k = 0; k < 4; ++k)
        p[k] += colour[k];
}

void CausticRenderer::WriteResult() {
    const bool applyContrast = fContrast <= 0.99 || fContrast >= 1.01;
    const float exponent = float(fContrast - 1.0);
    for (SInt32 i = 0; i < fHeight; ++i) {
        Report(fProgress, i, fHeight);
        EnginePixel* d = fDestination->LineStart(i);
        for (SInt32 j = 0; j < fWidth; ++j) {
            const float* l = Light(j, i);
            float r = l[1], g = l[2], b = l[3];
            if (applyContrast) {
                const float lum = (0.151f * g + 0.77f * r + 0.28f * b) * (1.0f / kFull);
                // Unlit stays black: 0 to a negative power times 0 is no number.
                const float e = lum > 0.0f ? std::pow(lum, exponent) : 0.0f;
                r *= e;
                g *= e;
                b *= e;
            }
            d[j].red = ToChannel(r);
            d[j].green = ToChannel(g);
            d[j].blue = ToChannel(b);
        }
    }
}

ImmediateRenderer::ImmediateRenderer(const PixWorld& destination, ProgressReporter* progress,
                                     bool lowQuality, SInt32 density, double contrast)
    : CausticRenderer(destination, progress, lowQuality, density, contrast),
      fStep(caustics::To16(float(1.0 / double(fDensity)))),
      fWeight(float(SInt32((SInt64(fStep) * fStep + 0x8000) >> 16)) * (1.0f / 65536.0f)) {}

void ImmediateRenderer::AddQuad(const CausticVertex& ul, const CausticVertex& ur,
                                const CausticVertex& ll, const CausticVertex& lr) {
    if (!ul.valid || !ur.valid || !ll.valid || !lr.valid)
        return;
    if (fLowQuality) {
        const float c[4] = {ul.alpha, ul.red, ul.green, ul.blue};
        Deposit(PixelOf(ul.x), PixelOf(ul.y), c);
        return;
    }
    const float c[4] = {ul.alpha * fWeight, ul.red * fWeight, ul.green * fWeight,
                        ul.blue * fWeight};
    // Differences and steps in 64 bits: vertices may lie far apart.
    const SInt64 d0x = FixMul(SInt64(ll.x) - ul.x, fStep), d0y = FixMul(SInt64(ll.y) - ul.y, fStep);
    const SInt64 d1x = FixMul(SInt64(lr.x) - ur.x, fStep), d1y = FixMul(SInt64(lr.y) - ur.y, fStep);
    SInt64 px = ul.x, py = ul.y, qx = ur.x, qy = ur.y;
    for (SInt32 i = 0; i < fDensity; ++i) {
        const SInt64 ex = FixMul(qx - px, fStep), ey = FixMul(qy - py, fStep);
        SInt64 rx = px, ry = py;
        for (SInt32 j = 0; j < fDensity; ++j) {
            Deposit(PixelOf(rx), PixelOf(ry), c);
            rx += ex;
            ry += ey;
        }
        px += d0x;
        py += d0y;
        qx += d1x;
        qy += d1y;
    }
}

namespace caustics {

SInt32 To16(float v) {
    return SInt32(v * 65536.0f + 0.5f);
}

void MakeLayerWaves(ChannelBuffer<float>& waves, const PixWorld& image, SInt32 channel) {
    const SInt32 w = std::min(waves.Width(), image.Width());
    const SInt32 h = std::min(waves.Height(), image.Height());
    for (SInt32 y = 0; y < h; ++y) {
        const EnginePixel* s = image.LineStart(y);
        float* out = waves.Row(y);
        for (SInt32 x = 0; x < w; ++x) {
            const SInt32 a = s[x].alpha, r = s[x].red, g = s[x].green, b = s[x].blue;
            SInt32 v;
            switch (channel) {
            case 0:
                v = (77 * r + 150 * g + 29 * b) >> 8;
                break;
            case 1:
                v = std::max({r, g, b});
                break;
            case 2:
                v = a;
                break;
            case 3:
                v = r;
                break;
            case 4:
                v = g;
                break;
            default:
                v = b;
                break;
            }
            out[x] = float(v) * (1.0f / kFull);
        }
    }
}

void MakeFractalWaves(ChannelBuffer<float>& waves, double frequency, double detail, double x,
                      double y, double time, SInt32 seed, ProgressReporter* progress) {
    const PerlinImprovedNoise noise(seed);
    const double s = frequency * 0.1;
    const double octaves = detail * 3.0 + 1.0;
    const SInt32 w = waves.Width(), h = waves.Height();
    for (SInt32 j = 0; j < h; ++j) {
        Report(progress, j, h);
        float* out = waves.Row(j);
        for (SInt32 i = 0; i < w; ++i)
            out[i] =
                float(noise.Fractal(i * s + x, j * s + y, time, octaves, 0.8, 2.0) * 0.5 + 0.5);
    }
}

namespace {

inline double Bent(double s, double e, bool power) {
    if (!power)
        return 1.33 * s;
    return s >= 0.0 ? 1.33 * std::pow(s, e) : -1.33 * std::pow(-s, e);
}

} // namespace

void RenderCaustics(CausticRenderer& renderer, const ChannelBuffer<float>& waves,
                    const PixWorld* colourImage, EnginePixel colour, double height,
                    double areaScale, double projection, double brightness, double wispiness,
                    ProgressReporter* progress) {
    const SInt32 w = waves.Width(), h = waves.Height();
    if (w <= 0 || h - 1 <= 0)
        return;
    const double floorDistance = projection * 100.0 + 1.0;
    std::vector<CausticVertex> previous(static_cast<size_t>(w)), current(static_cast<size_t>(w));
    const double cx = (w * areaScale - w) * 0.5;
    const double cy = (h * areaScale - h) * 0.5;
    const double k = height * 500.0;
    const double e = wispiness * 2.0 + 1.0;
    const bool power = wispiness > 0.001;
    const float light = float(brightness);
    const bool hasImage = colourImage != nullptr && !!*colourImage;
    for (SInt32 y = 0; y <= h - 2; ++y) {
        Report(progress, y, h);
        const float* row = waves.Row(y);
        const float* below = waves.Row(y + 1);
        const EnginePixel* colours =
            hasImage && y < colourImage->Height() ? colourImage->LineStart(y) : nullptr;
        for (SInt32 x = 0; x <= w - 2; ++x) {
            double sx = (double(row[x]) - row[x + 1]) * k;
            double sy = (double(row[x]) - below[x]) * k;
            CausticVertex& v = current[size_t(x)];
            v.valid = false;
            v.x = v.y = 0;
            if (std::fabs(sx) < 1000.0 && std::fabs(sy) < 1000.0) {
                sx = Bent(sx, e, power);
                sy = Bent(sy, e, power);
                const float fx = float((sx * floorDistance + x) * areaScale - cx);
                const float fy = float((sy * floorDistance + y) * areaScale - cy);
                // Beyond the 16.16 range a vertex is as unusable as a steep one.
                if (std::fabs(fx) <= kMaxReach && std::fabs(fy) <= kMaxReach) {
                    v.x = To16(fx);
                    v.y = To16(fy);
                    v.valid = true;
                }
            }
            const EnginePixel c = colours != nullptr && x < colourImage->Width()
                                      ? colours[x]
                                      : (hasImage ? EnginePixel() : colour);
            v.alpha = float(c.alpha) * light;
            v.red = float(c.red) * light;
            v.green = float(c.green) * light;
            v.blue = float(c.blue) * light;
            if (x > 0 && y > 0)
                renderer.AddQuad(previous[size_t(x - 1)], previous[size_t(x)],
                                 current[size_t(x - 1)], current[size_t(x)]);
        }
        std::swap(previous, current);
    }
}

} // namespace caustics

ZKT_END_NAMESPACE
