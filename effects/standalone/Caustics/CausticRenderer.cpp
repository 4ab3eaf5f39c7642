#include "CausticRenderer.h"

#include "jobs/BandedRows.h"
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

void CausticRenderer::WriteResult(Host* host) {
    const bool applyContrast = fContrast <= 0.99 || fContrast >= 1.01;
    const float exponent = float(fContrast - 1.0);
    const bool queued = QueuedBands(host, fHeight, [&](SInt32 first, SInt32 last) {
        for (SInt32 i = first; i <= last; ++i)
            WriteRow(i, applyContrast, exponent);
    });
    if (queued)
        return;
    for (SInt32 i = 0; i < fHeight; ++i) {
        Report(fProgress, i, fHeight);
        WriteRow(i, applyContrast, exponent);
    }
}

void CausticRenderer::WriteRow(SInt32 i, bool applyContrast, float exponent) {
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

ImmediateRenderer::ImmediateRenderer(const PixWorld& destination, ProgressReporter* progress,
                                     bool lowQuality, SInt32 density, double contrast)
    : CausticRenderer(destination, progress, lowQuality, density, contrast),
      fStep(caustics::To16(float(1.0 / double(fDensity)))),
      fWeight(float(SInt32((SInt64(fStep) * fStep + 0x8000) >> 16)) * (1.0f / 65536.0f)) {}

namespace {

// The light of a run of points: consecutive points on one pixel add up in
// registers, in the same additions and order as one by one in memory.
class PointSums {
public:
    PointSums(std::vector<float>& light, SInt32 width, SInt32 firstRow, SInt32 lastRow,
              const float* colour)
        : fLight(light.data()), fWidth(width), fFirst(firstRow),
          fLast(lastRow), fColour{colour[0], colour[1], colour[2], colour[3]} {}
    PointSums(const PointSums&) = delete;
    PointSums& operator=(const PointSums&) = delete;
    ~PointSums() { Release(); }

    void Add(SInt64 x, SInt64 y) {
        if (x < 0 || x >= fWidth || y < fFirst || y > fLast)
            return;
        float* p = fLight + (size_t(y) * size_t(fWidth) + size_t(x)) * 4;
        if (p != fHeld) {
            Release();
            fHeld = p;
            for (int k = 0; k < 4; ++k)
                fSum[k] = p[k];
        }
        for (int k = 0; k < 4; ++k)
            fSum[k] += fColour[k];
    }

private:
    void Release() {
        if (fHeld)
            for (int k = 0; k < 4; ++k)
                fHeld[k] = fSum[k];
        fHeld = nullptr;
    }

    float* fLight;
    SInt32 fWidth;
    SInt64 fFirst, fLast;
    float fColour[4];
    float* fHeld = nullptr;
    float fSum[4] = {};
};

} // namespace

void ImmediateRenderer::AddQuadInRows(const CausticVertex& ul, const CausticVertex& ur,
                                      const CausticVertex& ll, const CausticVertex& lr,
                                      SInt32 firstRow, SInt32 lastRow) {
    if (!ul.valid || !ur.valid || !ll.valid || !lr.valid)
        return;
    firstRow = std::max<SInt32>(firstRow, 0);
    lastRow = std::min<SInt32>(lastRow, fHeight - 1);
    if (fLowQuality) {
        const float c[4] = {ul.alpha, ul.red, ul.green, ul.blue};
        PointSums(fLight, fWidth, firstRow, lastRow, c).Add(PixelOf(ul.x), PixelOf(ul.y));
        return;
    }
    const float c[4] = {ul.alpha * fWeight, ul.red * fWeight, ul.green * fWeight,
                        ul.blue * fWeight};
    // Differences and steps in 64 bits: vertices may lie far apart.
    const SInt64 d0x = FixMul(SInt64(ll.x) - ul.x, fStep), d0y = FixMul(SInt64(ll.y) - ul.y, fStep);
    const SInt64 d1x = FixMul(SInt64(lr.x) - ur.x, fStep), d1y = FixMul(SInt64(lr.y) - ur.y, fStep);
    SInt64 px = ul.x, py = ul.y, qx = ur.x, qy = ur.y;
    PointSums sums(fLight, fWidth, firstRow, lastRow, c);
    for (SInt32 i = 0; i < fDensity; ++i) {
        const SInt64 ex = FixMul(qx - px, fStep), ey = FixMul(qy - py, fStep);
        SInt64 rx = px, ry = py;
        for (SInt32 j = 0; j < fDensity; ++j) {
            sums.Add(PixelOf(rx), PixelOf(ry));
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

void MakeLayerWaves(ChannelBuffer<float>& waves, const PixWorld& image, SInt32 channel,
                    Host* host) {
    const SInt32 w = std::min(waves.Width(), image.Width());
    const SInt32 h = std::min(waves.Height(), image.Height());
    BandedRows(host, h, 0, [&](SInt32 y) {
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
    });
}

void MakeFractalWaves(ChannelBuffer<float>& waves, double frequency, double detail, double x,
                      double y, double time, SInt32 seed, ProgressReporter* progress, Host* host) {
    const PerlinImprovedNoise noise(seed);
    const double s = frequency * 0.1;
    const double octaves = detail * 3.0 + 1.0;
    const SInt32 w = waves.Width(), h = waves.Height();
    auto row = [&](SInt32 j) {
        float* out = waves.Row(j);
        for (SInt32 i = 0; i < w; ++i)
            out[i] =
                float(noise.Fractal(i * s + x, j * s + y, time, octaves, 0.8, 2.0) * 0.5 + 0.5);
    };
    if (QueuedBands(host, h, [&](SInt32 first, SInt32 last) {
            for (SInt32 j = first; j <= last; ++j)
                row(j);
        }))
        return;
    for (SInt32 j = 0; j < h; ++j) {
        Report(progress, j, h);
        row(j);
    }
}

namespace {

inline double Bent(double s, double e, bool power) {
    if (!power)
        return 1.33 * s;
    return s >= 0.0 ? 1.33 * std::pow(s, e) : -1.33 * std::pow(-s, e);
}

} // namespace

namespace {

// The grid's vertices as RenderCaustics makes them: the ray through (x, y)
// bent by the slopes toward the right and lower neighbours.
class VertexMaker {
public:
    VertexMaker(const ChannelBuffer<float>& waves, const PixWorld* colourImage, EnginePixel colour,
                double height, double areaScale, double projection, double brightness,
                double wispiness)
        : fWaves(waves), fColourImage(colourImage), fColour(colour),
          fFloorDistance(projection * 100.0 + 1.0), fAreaScale(areaScale),
          fCx((waves.Width() * areaScale - waves.Width()) * 0.5),
          fCy((waves.Height() * areaScale - waves.Height()) * 0.5), fK(height * 500.0),
          fE(wispiness * 2.0 + 1.0), fPower(wispiness > 0.001), fLight(float(brightness)),
          fHasImage(colourImage != nullptr && !!*colourImage) {}

    // Where the ray of (x, y) lands; y + 1 must be a row of the waves.
    void Place(SInt32 x, SInt32 y, CausticVertex& v) const {
        const float* row = fWaves.Row(y);
        const float* below = fWaves.Row(y + 1);
        double sx = (double(row[x]) - row[x + 1]) * fK;
        double sy = (double(row[x]) - below[x]) * fK;
        v.valid = false;
        v.x = v.y = 0;
        if (std::fabs(sx) < 1000.0 && std::fabs(sy) < 1000.0) {
            sx = Bent(sx, fE, fPower);
            sy = Bent(sy, fE, fPower);
            const float fx = float((sx * fFloorDistance + x) * fAreaScale - fCx);
            const float fy = float((sy * fFloorDistance + y) * fAreaScale - fCy);
            // Beyond the 16.16 range a vertex is as unusable as a steep one.
            if (std::fabs(fx) <= kMaxReach && std::fabs(fy) <= kMaxReach) {
                v.x = To16(fx);
                v.y = To16(fy);
                v.valid = true;
            }
        }
    }
    // The light the cell of (x, y) carries.
    void Colour(SInt32 x, SInt32 y, CausticVertex& v) const {
        const EnginePixel* colours =
            fHasImage && y < fColourImage->Height() ? fColourImage->LineStart(y) : nullptr;
        const EnginePixel c = colours != nullptr && x < fColourImage->Width()
                                  ? colours[x]
                                  : (fHasImage ? EnginePixel() : fColour);
        v.alpha = float(c.alpha) * fLight;
        v.red = float(c.red) * fLight;
        v.green = float(c.green) * fLight;
        v.blue = float(c.blue) * fLight;
    }

private:
    const ChannelBuffer<float>& fWaves;
    const PixWorld* fColourImage;
    EnginePixel fColour;
    double fFloorDistance, fAreaScale, fCx, fCy, fK, fE;
    bool fPower;
    float fLight;
    bool fHasImage;
};

// A vertex's landing place, kept for the bands.
struct Landing {
    SInt32 x = 0, y = 0;
    bool valid = false;
};

void RenderSerially(CausticRenderer& renderer, const VertexMaker& maker, SInt32 w, SInt32 h,
                    ProgressReporter* progress) {
    std::vector<CausticVertex> previous(static_cast<size_t>(w)), current(static_cast<size_t>(w));
    for (SInt32 y = 0; y <= h - 2; ++y) {
        Report(progress, y, h);
        for (SInt32 x = 0; x <= w - 2; ++x) {
            CausticVertex& v = current[size_t(x)];
            maker.Place(x, y, v);
            maker.Colour(x, y, v);
            if (x > 0 && y > 0)
                renderer.AddQuad(previous[size_t(x - 1)], previous[size_t(x)],
                                 current[size_t(x - 1)], current[size_t(x)]);
        }
        std::swap(previous, current);
    }
}

// The vertices first, in bands of grid rows; then the light in bands of its
// rows, each band walking the cells in the serial order and skipping the
// grid rows whose light cannot reach it.
void RenderInBands(CausticRenderer& renderer, const VertexMaker& maker, SInt32 w, SInt32 h,
                   Host* host, ProgressReporter* progress) {
    const size_t columns = size_t(w);
    std::vector<Landing> landings(columns * size_t(h - 1));
    // The lowest and highest landing row (16.16) of each grid row.
    std::vector<SInt64> lowest(size_t(h - 1), INT64_MAX), highest(size_t(h - 1), INT64_MIN);
    BandedRows(host, h - 1, 0, [&](SInt32 y) {
        Landing* out = landings.data() + size_t(y) * columns;
        for (SInt32 x = 0; x <= w - 2; ++x) {
            CausticVertex v;
            maker.Place(x, y, v);
            out[x] = Landing{v.x, v.y, v.valid};
            if (v.valid) {
                lowest[size_t(y)] = std::min<SInt64>(lowest[size_t(y)], v.y);
                highest[size_t(y)] = std::max<SInt64>(highest[size_t(y)], v.y);
            }
        }
    });
    if (progress != nullptr)
        progress->checkAbort();
    // The points of a cell lie within its corners' span give or take a few
    // units of rounding; a pixel more each way is ample.
    auto firstRowOf = [](SInt64 v) { return PixelOf(v) - 1; };
    auto lastRowOf = [](SInt64 v) { return PixelOf(v) + 1; };
    auto vertex = [&](SInt32 x, SInt32 y) {
        CausticVertex v;
        const Landing& l = landings[size_t(y) * columns + size_t(x)];
        v.x = l.x;
        v.y = l.y;
        v.valid = l.valid;
        maker.Colour(x, y, v);
        return v;
    };
    HostBands bands(host, 0, renderer.Height(), LineGroup::kMaxSequences);
    bands.CallerRunsBands();
    bands.Run(kNoAbortPolling, [&](SInt32, SInt32 first, SInt32 last) {
        for (SInt32 y = 1; y <= h - 2; ++y) {
            const SInt64 low = std::min(lowest[size_t(y - 1)], lowest[size_t(y)]);
            const SInt64 high = std::max(highest[size_t(y - 1)], highest[size_t(y)]);
            if (low > high || lastRowOf(high) < first || firstRowOf(low) > last)
                continue;
            const Landing* above = landings.data() + size_t(y - 1) * columns;
            const Landing* here = landings.data() + size_t(y) * columns;
            for (SInt32 x = 1; x <= w - 2; ++x) {
                const SInt64 ys[4] = {above[x - 1].y, above[x].y, here[x - 1].y, here[x].y};
                if (!above[x - 1].valid || !above[x].valid || !here[x - 1].valid ||
                    !here[x].valid || lastRowOf(*std::max_element(ys, ys + 4)) < first ||
                    firstRowOf(*std::min_element(ys, ys + 4)) > last)
                    continue;
                renderer.AddQuadInRows(vertex(x - 1, y - 1), vertex(x, y - 1), vertex(x - 1, y),
                                       vertex(x, y), first, last);
            }
        }
    });
}

} // namespace

void RenderCaustics(CausticRenderer& renderer, const ChannelBuffer<float>& waves,
                    const PixWorld* colourImage, EnginePixel colour, double height,
                    double areaScale, double projection, double brightness, double wispiness,
                    ProgressReporter* progress, Host* host) {
    const SInt32 w = waves.Width(), h = waves.Height();
    if (w <= 0 || h - 1 <= 0)
        return;
    const VertexMaker maker(waves, colourImage, colour, height, areaScale, projection, brightness,
                            wispiness);
    if (HostBands(host, 0, 2, 2).Queued())
        RenderInBands(renderer, maker, w, h, host, progress);
    else
        RenderSerially(renderer, maker, w, h, progress);
}

} // namespace caustics

ZKT_END_NAMESPACE
