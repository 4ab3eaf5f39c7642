/*
 * Draws one frame or field of procedural fire and smoke, pixel by pixel. Render first reworks the
 * settings in place in the object's own members, so they must be set afresh before another call.
 * With a layer it then prepares maps from the layer's alpha, which help decide where fire is
 * drawn. The row loop gets a flame value and colour for each drawn pixel, adds smoke if there is
 * any, and blends the result with the layer and the source as the options ask. The early returns
 * and the normal end all hand the maps to fFreeMaps.
 */
#include "Fire.h"

#include "foundation/ChannelMath.h"
#include "image/PixWorld.h"
#include "jobs/Host.h"
#include "render/noise/GradientNoise.h"

#include <algorithm>
#include <cmath>
#include <vector>

ZKT_BEGIN_NAMESPACE

namespace {

constexpr float kFull = float(kEngineChannelMax);
constexpr float kSmallest = 0.001f;

// A divisor of (nearly) 0 is held at a small value of its sign, so every
// quotient stays finite.
void Hold(float& v) {
    // The negated test also catches a NaN, which becomes 0.001; -0.0002 becomes -0.001.
    if (!(std::fabs(v) >= kSmallest))
        v = v < 0.0f ? -kSmallest : kSmallest;
}

EngineChannel Limit(float v) {
    // A NaN fails this comparison too and gives 0, so it does not reach the cast.
    if (!(v > 0.0f))
        return 0;
    return EngineChannel(std::min(v, kFull));
}

// The pixel of an image at (row, col), transparent black outside it.
struct Reader {
    // Held by reference, so the image must outlive the reader. An image without pixels counts as 0
    // by 0, and Line then answers null for any row.
    const PixWorld& world;
    int rows, cols;
    explicit Reader(const PixWorld& w)
        : world(w), rows(w.BaseAddress() ? int(w.Height()) : 0),
          cols(w.BaseAddress() ? int(w.Width()) : 0) {}
    const EnginePixel* Line(int row) const {
        return row >= 0 && row < rows ? world.LineStart(row) : nullptr;
    }
    static EnginePixel At(const EnginePixel* line, int col, int cols) {
        // Only the right edge is tested: the caller must not pass a negative column.
        if (!line || col >= cols)
            return EnginePixel(0, 0, 0, 0);
        return line[col];
    }
};

} // namespace

void Fire::Render(const PixWorld& source, const PixWorld& destination, const PixWorld& layer,
                  float flag) {
    InitNoiseTables();
    EnginePixel ramp[kRampSize];
    fSetUpColorMap(ramp);

    const Reader dst(destination), src(source), lay(layer);
    const int W = dst.cols;
    int H = dst.rows;
    float tf = 1.0f;
    lineStep = 1;
    firstLine = 0;
    if (host) {
        (void)host->ProgressReport(0, 0);
        const bool fields = host->GetFieldRendering();
        const bool asFrames = host->GetRenderFieldsAsFrames();
        if (fields && !asFrames) {
            // The destination holds one field, so H grows to the whole frame's height and r visits
            // every other frame row. With 240 field rows H is 480, and 'Fld2' draws frame rows 1,
            // 3, 5 into rows 0, 1, 2.
            lineStep = 2;
            firstLine = host->GetVideoFormat() == ZKT_FOURCC('F', 'l', 'd', '2') ? 1 : 0;
            H *= 2;
            tf = 0.5f;
        } else if (asFrames) {
            tf = 0.5f;
        }
    }

    Hold(timeScale);
    Hold(xScale);
    Hold(yScale);
    Hold(xTextureScale);
    Hold(yTextureScale);
    Hold(xSmokeTextureScale);
    Hold(ySmokeTextureScale);
    Hold(heightCutOff);
    Hold(bottomCutOff);

    // H is already the frame's height here, so a field gets the same step sizes as a full frame.
    // At 1920 by 1080 the diagonal is about 2203, giving a cell step near 25 and a flame size near
    // 76.
    const float diag = std::sqrt(float(W) * float(W) + float(H) * float(H));
    // The later steps test smokiness, so a zero here skips the smoke map, the smoke table and the
    // smoke value.
    if (appearanceType == kFireOnly)
        smokiness = 0.0f;
    // Small layers still step their scans.
    cellStep = std::max(1, int(fRound(diag * 0.0115f)));
    flameSize = std::max(1, int(fRound(diag * 0.0345f)));
    cutOffSize = std::max(1, int(float(flameSize) * yScale));
    // Both factors were held at 0.001 or more in size, so the product is at least 0.000001 and its
    // inverse square further down stays finite.
    heightCutOff *= yScale;
    smokeWidth = 1.0f;

    float expTable[kExpTableSize];
    fMakeExp(expTable);
    if (layerBoolean) {
        wiggleFreq *= 40.0f;
        wiggle *= 0.1f;
    } else {
        wiggleFreq *= 20.0f;
        wiggle *= 0.2f;
    }
    const float t = currentTime / timeScale * tf;
    // Turns an opacity of 0 to 1 into an exponent of 0 to 5 for the alpha formula in the row loop.
    // At a flame value of 1, an opacity of 0.5 becomes about 0.69 and covers about half; 1 becomes
    // 5 and covers 99.3 percent.
    opacity = float(-std::log(1.0 - (1.0 - std::exp(-5.0)) * double(opacity)));
    // Taken before flickerRate is divided by the flame's texture scale, since the smoke divides by
    // its own.
    smokeFlickerRate = flickerRate * 0.5f;
    flickerRate = flickerRate / yTextureScale;
    smokeFlickerRate = smokeFlickerRate / ySmokeTextureScale;

    float s = 0.0f, c = 1.0f;
    if (direction != 0.0f || wind != 0.0f) {
        const double rad = double(direction) * 0.017453289;
        s = float(std::sin(rad));
        c = float(std::cos(rad));
    }
    // The map is built with the wind's tilt added, while the pixels keep the plain direction.
    // Direction 0 with wind 1 turns the map by -45 degrees: s2 is about -0.707, c2 about 0.707.
    float s2 = s, c2 = c;
    if (layerBoolean && wind != 0.0f) {
        const double rad = double(direction) * 0.017453289 - std::atan(double(wind));
        s2 = float(std::sin(rad));
        c2 = float(std::cos(rad));
    }
    if (layerBoolean)
        fGetMapLayerBorders(H, W, layerTop, layerBottom, layerLeft, layerRight);

    float gust = 0.0f;
    if (wind != 0.0f || wiggle != 0.0f) {
        gust = (layerBoolean ? 0.8f : 1.0f) *
               fWind_gust(1.0f, 1.0f, t * windVariance * wind * 2.0f, 2.3f, 2.0f);
        // The gust changes wind before height is worked from it: wind 1 lifts a height of 0.2 to
        // 0.3, and 0.4 would be 0.6 but stops at 0.5.
        if (!layerBoolean) {
            wind = wind + windVariance * gust;
            height = std::min(0.5f, (std::fabs(wind) * 0.5f + 1.0f) * height);
        }
    }

    // fFreeMaps gets the row count the maps were set up with. It is also called when no layer was
    // used and no map was made.
    const int mapRows = H;
    float meanAlpha = 1.0f;
    try {
        if (layerBoolean) {
            if (smokiness != 0.0f)
                fInitializeSmokeMap(H, W);
            if (appearanceType != kSmokeOnly)
                fInitializeMap(H, W, 0, destination);
            int firstRow = -1;
            fCopyAlpha(layer, H, W, firstRow, meanAlpha);
            xFlameSize = int(float(flameSize) * xScale);
            yFlameSize = int(float(flameSize) * yScale);
            // How far the layer's first row lies below the flame's height, as a part of H. Row 300
            // of 400 with height 0.2 and positionY 0.5 gives 0.75 - 0.2 = 0.55.
            const float reach =
                H > 0 ? std::max(0.0f, float(firstRow) / float(H) - (height + positionY - 0.5f))
                      : 0.0f;
            int lastRow = 0;
            fMakeFireMap(W, H, layerTop, layerBottom, layerLeft, layerRight, lastRow, s2, c2, reach,
                         flag != 0.0f);
            if (aborted) {
                fFreeMaps(mapRows);
                return;
            }
        }
    } catch (...) {
        fFreeMaps(mapRows);
        throw;
    }

    const float flameSx = layerBoolean ? 0.24f : 0.04f;
    const float flameSy = layerBoolean ? 0.18f : 0.03f;
    const float smokeSx = layerBoolean ? (1.0f + 4.0f * std::fabs(wind)) * 0.01f : 0.008f;
    const float smokeSy = layerBoolean ? (1.0f + 15.0f * std::fabs(wind)) * 0.006f : 0.008f;
    const float phaseScale = layerBoolean ? 20.0f : 8.0f;
    const float flamePhase = t * flickerRate * phaseScale;
    const float smokePhase = t * smokeFlickerRate * phaseScale;
    const float speedPhase = speed * t * 0.8f / yTextureScale;
    smokeSpeed = speed * 0.5f;
    const float smokeSpeedPhase =
        smokeSpeed * t * (layerBoolean ? 0.8f : 0.23f) / ySmokeTextureScale;
    const float tanSmoke = float(std::tan(double(smokeAngle) * 3.14159265358979323846 / 180.0));

    if (host && host->ProgressReport(0, 0)) {
        fFreeMaps(mapRows);
        return;
    }

    smokeDetail = detail;
    const float flameH = 1.0f - 0.8f * detail;
    const float flameOctaves = 5.9f * detail + 0.1f;
    std::vector<float> flameTable(size_t(fOctaveTableSize(flameOctaves)));
    fGetfBmScaleFactor(flameH, 2.3f, flameOctaves, flameTable.data());
    const float smokeH = 1.0f - 0.8f * smokeDetail;
    // Rises much faster with detail than the flame's count: at 0.5 the smoke has about 5.9 octaves
    // against 3.05, before the 2 extra for a layer.
    const float smokeOctaves = float((1.0 - std::exp(-9.0 * double(smokeDetail))) * 5.9 + 0.1) +
                               (layerBoolean ? 2.0f : 0.0f);
    std::vector<float> smokeTable;
    if (smokiness != 0.0f) {
        smokeTable.resize(size_t(fOctaveTableSize(smokeOctaves)));
        fGetfBmScaleFactor(smokeH, 2.3f, smokeOctaves, smokeTable.data());
    }

    aspect = H > 0 ? float(W) / float(H) : 0.0f;
    heightFalloff = -1.0f / (heightCutOff * heightCutOff);
    bottomFalloffFree = -1.0f / (bottomCutOff * bottomCutOff);
    halfWidth = width * 0.5f;
    widthFalloff = -0.5f / (halfWidth * halfWidth);

    // Both coordinates are divided by the height, so a step across equals a step down and x runs
    // up to the aspect ratio.
    const float invH = H > 0 ? 1.0f / float(H) : 0.0f;
    int line = 0;
    // r is the row in the whole frame and indexes the maps; line is the row in the images. They
    // differ when fields are drawn.
    for (int r = firstLine; r < H && line < dst.rows; r += lineStep, ++line) {
        // Stopping leaves the rows from here on unwritten and still reaches the fFreeMaps below.
        if (host && host->ProgressReport(0, 0))
            break;
        EnginePixel* outRow = destination.LineStart(line);
        const EnginePixel* srcRow = useOriginalBlendBoolean ? src.Line(line) : nullptr;
        const EnginePixel* orgRow = layerBoolean ? lay.Line(line) : nullptr;
        for (int j = 0; j < W; ++j) {
            EnginePixel out(0, 0, 0, 0);
            // The test for kSmokeOnly must come before the map is read, because fInitializeMap is
            // not called in that mode.
            const bool drawn = !layerBoolean ||
                               (appearanceType != kSmokeOnly && fireWeightMap[r][j] > kUnplaced) ||
                               smokiness != 0.0f;
            const EnginePixel org =
                layerBoolean ? Reader::At(orgRow, j, lay.cols) : EnginePixel(0, 0, 0, 0);
            if (!drawn) {
                if (layerBoolean && useOriginBoolean)
                    out = org;
            } else {
                float ox, oy;
                fTransForm(float(j) * invH, float(r) * invH, positionX, positionY, ox, oy, 1.0f,
                           1.0f, s, c, flamePhase, gust, expTable);
                float value = 0.0f;
                fGetFireValueAndColor(ox, oy, flameSx, flameSy, speedPhase, flamePhase, 0.7f,
                                      flameOctaves, flameTable.data(), r, j, ramp, expTable, value,
                                      &out);
                if (smokiness == 0.0f) {
                    out.alpha = value <= 0.0f
                                    ? 0
                                    : Limit(kFull * (1.0f - fExp(-value * opacity, expTable)));
                } else {
                    const float smoke =
                        fGetSmokeValue(ox, oy, j, r, smokeSpeedPhase, smokePhase, tanSmoke, width,
                                       smokeSx, smokeSy, smokeTable.data(), smokeOctaves, gust);
                    fGetSmokeColor(value, smoke, expTable, &out);
                }
                const float alpha = float(out.alpha) / kFull;
                if (layerBoolean && useOriginBoolean) {
                    // A fully transparent layer pixel adds none of its colour. With alpha 0.5, red
                    // 200 over a layer red of 100 gives 150, but 100 if the layer's alpha is 0.
                    const float k = org.alpha == 0 ? 0.0f : 1.0f - alpha;
                    out.red = Limit(float(out.red) * alpha + float(org.red) * k);
                    out.green = Limit(float(out.green) * alpha + float(org.green) * k);
                    out.blue = Limit(float(out.blue) * alpha + float(org.blue) * k);
                    out.alpha = Limit(float(org.alpha) + float(out.alpha) * meanAlpha);
                } else {
                    out.alpha = Limit(float(out.alpha) * meanAlpha);
                }
            }
            if (useOriginalBlendBoolean) {
                const EnginePixel in = Reader::At(srcRow, j, src.cols);
                // Read before out.alpha is replaced by the source's alpha. Where nothing was drawn
                // it is 0 and the source pixel comes through unchanged.
                const float a2 = float(out.alpha) / kFull;
                out.alpha = in.alpha;
                out.red = Limit(float(out.red) * a2 + float(in.red) * (1.0f - a2));
                out.green = Limit(float(out.green) * a2 + float(in.green) * (1.0f - a2));
                out.blue = Limit(float(out.blue) * a2 + float(in.blue) * (1.0f - a2));
            }
            outRow[j] = out;
        }
    }
    fFreeMaps(mapRows);
}

ZKT_END_NAMESPACE
