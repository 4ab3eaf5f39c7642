/*
 * Renders drifting clouds row by row: seven octaves of noise are summed, thresholded into a
 * coverage from 0 to 1 and composited according to the sky type. Render first turns the settings
 * into noise coordinates and thresholds that do not change during the frame. The rows then go to
 * parallel bands or, if those don't run, to a serial loop that polls the host. Both routes use the
 * same row function and must add up the same y positions, so that the picture doesn't depend on
 * the route. The object itself is not changed by rendering.
 */
#include "Clouds.h"

#include "TextureRenderer.h"
#include "foundation/ChannelMath.h"
#include "image/PixWorld.h"
#include "jobs/Host.h"
#include "render/noise/GradientNoise.h"

#include <algorithm>
#include <cmath>

ZKT_BEGIN_NAMESPACE

namespace {

const EnginePixel kOpaqueBlack(Pix32(255, 0, 0, 0));

// A scale of 0 would make the extents infinite.
float HeldScale(float scale) {
    return scale == 0.0f ? 0.001f : scale;
}

} // namespace

Clouds::Clouds()
    : fCloudColor(kOpaqueBlack), fSkyColor(kOpaqueBlack), fHorizonColor(kOpaqueBlack) {}

Clouds::Clouds(Stream&) : Clouds() {}

void Clouds::Render(const PixWorld& source, const PixWorld& destination,
                    const PixWorld& layer) const {
    InitNoiseTables();
    const bool hasImage = destination.BaseAddress() != nullptr;
    const SInt32 width = hasImage ? destination.Width() : 0;
    const SInt32 rows = hasImage ? destination.Height() : 0;
    SInt32 height = rows;
    SInt32 rowStep = 1, startRow = 0;
    float timeFactor = 1.0f;
    if (fHost) {
        (void)fHost->ProgressReport(0, 0);
        if (fHost->GetFieldRendering()) {
            timeFactor = 0.25f;
            if (!fHost->GetRenderFieldsAsFrames()) {
                // The destination holds one field, so the frame is twice as high and every second
                // frame row is drawn: 240 lines stand for 480 rows, beginning at row 0 or, for the
                // second field format, at row 1.
                rowStep = 2;
                height *= 2;
                startRow = fHost->GetVideoFormat() == ZKT_FOURCC('F', 'l', 'd', '2') ? 1 : 0;
            }
        }
    }
    if (width <= 0 || rows <= 0)
        return;

    const bool smooth = fCloudsType == kCloudsSmooth;
    const bool inverted = fCloudsType == kCloudsInverted;
    // The noise range over which coverage rises from 0 to 1. A smooth threshold of 0.75 gives 0 to
    // 2, cut to 0 to 1; for the other types 0.25 gives -0.5 to 0.5, cut to 0 to 0.5. A higher
    // threshold means fewer clouds.
    float lo = smooth ? 4.0f * fThreshold - 3.0f : 2.0f * fThreshold - 1.0f;
    float hi = lo + (smooth ? 2.0f : 1.0f);
    lo = std::max(lo, smooth ? -1.0f : 0.0f);
    hi = std::min(hi, 1.0f);

    // A time scale of 0 stands still.
    const float t = fTimeScale == 0.0f ? 0.0f : fCurrentTime / fTimeScale * timeFactor;
    const float z = fBillowRate / 10.0f * t;
    // Degrees to approximate radians. The offsets are negative because moving the sampling window
    // left makes the pattern drift right: direction 0, speed 2 and t = 1 shift the clouds by one
    // noise unit.
    const float a = fDirection * 0.0174f;
    const float dx = -std::cos(a) * fSpeed / 2.0f * t;
    const float dy = -std::sin(a) * fSpeed / 2.0f * t;
    const float xExtent = 1000.0f / HeldScale(fXScale);
    // Derived from the width as well, so that equal scales give equal noise steps on both axes. At
    // scale 100 an image of 200 by 100 spans 10 by 5 units.
    const float yExtent = (float(height) * 1000.0f / float(width)) / HeldScale(fYScale);
    const float x0 = -xExtent / 2.0f + dx;
    const float xStep = xExtent / float(width);
    const float yStep = float(rowStep) * yExtent / float(height);

    const float full = float(kEngineChannelMax);
    const float cloud[3] = {fCloudColor.red / full, fCloudColor.green / full,
                            fCloudColor.blue / full};
    const float sky[3] = {fSkyColor.red / full, fSkyColor.green / full, fSkyColor.blue / full};
    const float horizon[3] = {fHorizonColor.red / full, fHorizonColor.green / full,
                              fHorizonColor.blue / full};
    // The serial loop polls where r is a multiple of this. A field that starts at row 1 visits odd
    // rows only, which are not multiples of 10; with 9 it polls at rows 9, 27 and so on.
    const int pollEvery = 10 - startRow;
    // The seven octaves' frequencies and weights, as the sums multiply them up.
    enum { kOctaves = 7, kSpan = 256 };
    float frequency[kOctaves], weight[kOctaves];
    {
        float f = 1.0f, w = 1.0f;
        for (int k = 0; k < kOctaves; ++k, f *= 2.2f, w *= 0.6f) {
            frequency[k] = f;
            weight[k] = w;
        }
    }

    // Destination row line, frame row r, at noise row y.
    const auto drawRow = [&](SInt32 line, SInt32 r, float y) {
        float rowSky[3] = {sky[0], sky[1], sky[2]};
        if (fHorizonBoolean) {
            // Graded by frame row, not by destination line, so that two fields of one frame get
            // matching skies.
            const float f = float(r) / float(height);
            for (int i = 0; i < 3; ++i)
                rowSky[i] = sky[i] + f * (horizon[i] - sky[i]);
        }
        EnginePixel* out = destination.LineStart(line);
        // The source and the layer are touched just in the modes that need them.
        const EnginePixel* in = fSkyType == kSkySource ? source.LineStart(line) : nullptr;
        const EnginePixel* alphaRow = fLayerBoolean ? layer.LineStart(line) : nullptr;
        float xs[kSpan], ys[kSpan], sums[kSpan];
        std::fill(ys, ys + kSpan, y);
        // x runs on across the spans instead of restarting, so the noise has no seams every 256
        // pixels.
        float x = x0;
        for (SInt32 start = 0; start < width; start += kSpan) {
            const SInt32 n = std::min<SInt32>(kSpan, width - start);
            for (SInt32 i = 0; i < n; ++i, x += xStep)
                xs[i] = x;
            std::fill(sums, sums + n, 0.0f);
            AddNoise3Octaves(xs, ys, z, frequency, weight, kOctaves, !smooth, sums, n);
            // The coverage, in a loop of its own that vectorises: every
            // lane works the smooth step, the thresholds pick.
            for (SInt32 i = 0; i < n; ++i) {
                const float s = inverted ? 1.0f - sums[i] : sums[i];
                // When lo and hi meet, as at threshold 1, this divides by zero, but the result is
                // then not picked: a sum is either at most lo or above hi.
                const float u = (s - lo) / (hi - lo);
                const float step = (3.0f - 2.0f * u) * u * u;
                sums[i] = s <= lo ? 0.0f : s > hi ? 1.0f : step;
            }
            for (SInt32 i = 0; i < n; ++i) {
                const SInt32 col = start + i;
                float c = sums[i];
                if (alphaRow)
                    c = float(alphaRow[col].alpha) / full * c;
                switch (fSkyType) {
                case kSkySource: {
                    // Opacity weakens the blend here and the source's own alpha is kept. In the
                    // sky colour mode it becomes the alpha of the whole picture instead.
                    const float cc = c * fOpacity;
                    const EnginePixel p = in[col];
                    out[col] = EnginePixel(
                        p.alpha, EngineChannel(fCloudColor.red * cc + p.red * (1.0f - cc)),
                        EngineChannel(fCloudColor.green * cc + p.green * (1.0f - cc)),
                        EngineChannel(fCloudColor.blue * cc + p.blue * (1.0f - cc)));
                    break;
                }
                case kSkyColor:
                    out[col] =
                        EnginePixel(EngineChannel(fOpacity * full),
                                    EngineChannel((cloud[0] * c + rowSky[0] * (1.0f - c)) * full),
                                    EngineChannel((cloud[1] * c + rowSky[1] * (1.0f - c)) * full),
                                    EngineChannel((cloud[2] * c + rowSky[2] * (1.0f - c)) * full));
                    break;
                case kSkyAlpha: {
                    // The coverage goes into alpha and the colour is not multiplied by it.
                    const EngineChannel alpha = EngineChannel(c * full);
                    out[col] = EnginePixel(EngineChannel(float(alpha) * fOpacity), fCloudColor.red,
                                           fCloudColor.green, fCloudColor.blue);
                    break;
                }
                default:
                    break;
                }
            }
        }
    };

    // Rows startRow, startRow + rowStep ... below height, one a destination line.
    const SInt32 lines = std::clamp<SInt32>((height - startRow + rowStep - 1) / rowStep, 0, rows);
    const float y0 = -yExtent / 2.0f + dy;
    if (TextureRowBands(fHost, lines).Run([&](SInt32 first, SInt32 last) {
            // The rows' y as the serial walk adds it up.
            float y = y0;
            // Repeated addition, because first * yStep would round differently and the bands would
            // not line up with each other.
            for (SInt32 line = 0; line < first; ++line)
                y += yStep;
            for (SInt32 line = first; line <= last; ++line, y += yStep)
                drawRow(line, startRow + line * rowStep, y);
        }))
        return;
    float y = y0;
    SInt32 line = 0;
    for (SInt32 r = startRow; line < lines; r += rowStep, ++line, y += yStep) {
        // A nonzero report ends the render, and the lines below keep what the destination held.
        if (fHost && r % pollEvery == 0 && fHost->ProgressReport(0, 0))
            return;
        drawRow(line, r, y);
    }
}

ZKT_END_NAMESPACE
