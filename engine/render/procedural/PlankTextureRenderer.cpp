/*
 * Draws staggered wooden planks with rings, fine grain and gaps over a background. A pixel is the
 * mean of its four corners: cornerLine evaluates a line of W + 1 corners and writeRow joins two
 * neighbouring lines into a row, so inner lines serve the rows above and below them. Rows are
 * drawn in bands or, if that run returns false, by one loop from the top. Coverage softens the
 * plank edges, and detail too fine for the sample step fades to a flat tone.
 */
#include "PlankTextureRenderer.h"

#include "SmoothStep.h"

#include "jobs/Host.h"
#include "params/ParamDescription.h"
#include "render/noise/GradientNoise.h"

#include <algorithm>
#include <cmath>
#include <vector>

ZKT_BEGIN_NAMESPACE

namespace {

struct Corner {
    float r, g, b, a;
};

} // namespace

// The share of the stretch from f to f + footprint that lies on a plank, in cell units, with a gap
// of halfGap at each end of the cell. a is the part past the leading gap and b the part past the
// plank's end. With halfGap 0.1, footprint 0.2 and f 0.85, a is 1 and b is 0.75, leaving 0.25.
// footprint must be above 0.
float PlankTextureRenderer::Coverage(float footprint, float halfGap, float f) {
    if (footprint >= 1.0f)
        return 1.0f - 2.0f * halfGap;
    const float a = std::max(Clamp01((f - halfGap + footprint) / footprint),
                             std::max(0.0f, 1.0f - halfGap / footprint));
    const float b = std::min(Clamp01((f - (1.0f - halfGap) + footprint) / footprint),
                             2.0f * halfGap / footprint);
    return a - b;
}

void PlankTextureRenderer::DrawTexture() {
    InitNoiseTables();
    const auto fraction = [this](uint32_t id, float* rgb) {
        const EnginePixel p = GetParamColor(id);
        rgb[0] = ChannelFraction(p.red);
        rgb[1] = ChannelFraction(p.green);
        rgb[2] = ChannelFraction(p.blue);
    };
    float wood[3], grain[3], background[3];
    fraction(kWoodColor, wood);
    fraction(kGrainColor, grain);
    fraction(kBackgroundColor, background);
    const float offsetX = GetParam(kOffsetX);
    const float offsetY = GetParam(kOffsetY);
    const float positionMutation = Mutation();
    const float sx = ScaleX() * 0.01f;
    const float sy = ScaleY() * 0.01f;
    const float theta = GetParam(kRotation) * float(M_PI) / 180.0f;
    // Turns spacing into a ring count: 1 to 30 gives 30 down to 1. It must not reach 0, since the
    // ramp below divides by it.
    const float q = 31.0f - GetParam(kRingSpacing);
    const float strength = GetParam(kGrainStrength);
    const float f = 300.0f / GetParam(kNoiseScale);
    const float plankWidth = GetParam(kPlankWidth);
    const float plankLength = GetParam(kPlankLength);
    const float gap = GetParam(kDistanceApart) * 0.01f;
    const float colourVariation = GetParam(kColorVariation) * 0.5f;
    const float waviness = GetParam(kWaviness) * 0.05f;
    const float backgroundOpacity = GetParam(kBackgroundOpacity) * 0.01f;
    const float opacity = GetParam(kOpacity) * 0.01f;
    const float opacityVariationRaw = GetParam(kOpacityVariation);
    const float opacityVariation = opacityVariationRaw * 0.5f;
    const float alignment = GetParam(kAlignment) / 30.0f;
    const float alignRandomness = GetParam(kAlignRandomness) * 0.01f;
    const float randomVariance = GetParam(kRandomVariance) * 0.1f;
    const float textureMutation = GetParam(kTextureMutation);
    const bool useAlpha =
        !(backgroundOpacity >= 1.0f && opacity >= 1.0f && opacityVariationRaw <= 0.0f);

    PixWorld& dest = GetDestination();
    const bool hasImage = dest.BaseAddress() != nullptr;
    const SInt32 W = hasImage ? dest.Width() : 0;
    const SInt32 rows = hasImage ? dest.Height() : 0;
    long H = rows;
    int lineStep = 1, firstLine = 0;
    Host* host = GetHost();
    TextureAdjustForFieldRendering(host, lineStep, firstLine, H);
    if (W <= 0 || H <= 0)
        return;

    const float invH = 1.0f / float(H);
    const float c = std::cos(theta), s = std::sin(theta);
    // Cells per unit of length, a cell being a plank plus one gap: width 0.05 and gap 0.001 give
    // about 19.6. At width 0 the gap alone keeps the divisor above 0.
    const float Px = 1.0f / (plankWidth + gap);
    const float Py = 1.0f / (plankLength + gap);
    const float gx = gap * 0.5f * Px, gy = gap * 0.5f * Py;
    // The step between samples in cells, held above 0 because Coverage divides by it.
    const float px = Px * std::max(invH, 1e-7f);
    const float py = Py * std::max(float(lineStep) * invH, 1e-7f);
    const float m = std::max(px, py);
    const float ringFade = SmoothRamp(m, 1.0f / q, 8.0f / q);
    const float grainFade = SmoothRamp(m, 2.0f / f, 8.0f / f);
    const float shift = alignment * (plankLength + gap);
    const float u0 = -(float(W) / float(H)) * offsetX;
    // With firstLine 1 and a step of 2, y is odd and a period of 10 would never divide it; the
    // period becomes 9, which does.
    const int pollEvery = 10 - firstLine;

    // Corner line k (at v) into current[0 .. W]; row r averages corner
    // lines r and r + 1.
    const auto cornerLine = [&](float v, Corner* current) {
        for (SInt32 i = 0; i <= W; ++i) {
            const float u = u0 + float(i) * invH;
            const float ur = c * u + s * v;
            const float vr = -s * u + c * v;
            const float xc = (ur / sx + 0.5f) * Px;
            float yc = (vr / sy + 0.5f) * Py;
            const float cx = std::floor(xc);
            const float fx = xc - cx;
            // Within a draw this depends on the column number alone, so a column's planks slide
            // together.
            const float n = Noise3(randomVariance + 2.3f, cx + 0.5f, positionMutation) *
                            (alignRandomness * 10.0f);
            yc += n;
            // Staggers the odd columns. fmod gives -1 for odd negative ones, so the test is
            // against 0 and not 1.
            if (std::fmod(cx, 2.0f) != 0.0f)
                yc += shift;
            const float cy = std::floor(yc);
            const float fy = yc - cy;
            // The plank's number, which varies its tone, opacity and rings. It can repeat: column
            // 0, row 20 and column 1, row 0 both give 20.
            const float p = 20.0f * cx + cy;

            const float mask = Coverage(px, gx, fx) * Coverage(py, gy, fy);
            float shade;
            if (ringFade >= 0.999f) {
                // This is 0.65 * 0.75, the tone the blend below reaches once rings and grain have
                // both faded.
                shade = 0.4875f;
            } else {
                const float t = 0.0352361f * p + fy +
                                (Noise3(8.0f * fx, fy, textureMutation) + 1.0f) * waviness;
                // Noise of -1 to 1 becomes 0 to q, and dropping the whole part cuts it into as
                // many as q or so repeating rings. Subtracting p moves each numbered plank to
                // another part of the noise.
                float r = (Noise3(fx - p, t, textureMutation) + 1.0f) * q * 0.5f;
                r -= std::floor(r);
                const float r1 = SmoothRamp(r, 0.2f, 0.55f);
                const float r2 = SmoothRamp(r, 0.75f, 0.8f);
                // Before fading, shade runs from 0.3 to 1; 0.65 is the midpoint it fades to.
                shade = (0.7f * r1 * (1.0f - r2) + 0.3f) * (1.0f - ringFade) + 0.65f * ringFade;
                if (grainFade >= 0.999f) {
                    shade *= 0.75f;
                } else {
                    // For noise of -1 to 1, g runs from 1.3 down to 0.3. strength blends its
                    // square with 1, so at strength 0 the grain adds no pattern.
                    const float g = 1.3f - (Noise3(fx * f, fy * f, textureMutation) + 1.0f) * 0.5f;
                    shade *= (1.0f - grainFade) * (strength * g * g + (1.0f - strength)) +
                             0.75f * grainFade;
                }
            }
            const float variation =
                1.0f + Noise3(p + 0.5f, 2.3f, positionMutation) * colourVariation;
            float a = opacity;
            if (opacityVariationRaw > 0.0f)
                a = Clamp01(opacity *
                            (1.0f + Noise3(p + 1.5f, 20.3f, positionMutation) * opacityVariation));
            float colour[3];
            for (int k = 0; k < 3; ++k)
                colour[k] = Clamp01((grain[k] * shade + wood[k] * (1.0f - shade)) * variation);
            Corner& out = current[size_t(i)];
            // Stored as quarters, so adding four corners gives their mean.
            out.r = 0.25f * (colour[0] * mask + background[0] * (1.0f - mask));
            out.g = 0.25f * (colour[1] * mask + background[1] * (1.0f - mask));
            out.b = 0.25f * (colour[2] * mask + background[2] * (1.0f - mask));
            out.a = useAlpha ? 0.25f * (a * mask + backgroundOpacity * (1.0f - mask)) : 0.25f;
        }
    };
    const auto writeRow = [&](SInt32 row, const Corner* previous, const Corner* current) {
        EnginePixel* line = dest.LineStart(row);
        for (SInt32 x = 0; x < W; ++x) {
            const Corner& a0 = previous[size_t(x)];
            const Corner& a1 = previous[size_t(x) + 1];
            const Corner& b0 = current[size_t(x)];
            const Corner& b1 = current[size_t(x) + 1];
            const auto sum = [](float v0, float v1, float v2, float v3) {
                return ToChannel(std::min(v0 + v1 + v2 + v3, 1.0f));
            };
            line[x] = EnginePixel(sum(a0.a, a1.a, b0.a, b1.a), sum(a0.r, a1.r, b0.r, b1.r),
                                  sum(a0.g, a1.g, b0.g, b1.g), sum(a0.b, a1.b, b0.b, b1.b));
        }
    };
    const float vStep = float(lineStep) * invH;
    // Frame lines firstLine, firstLine + lineStep ... up to H are corner
    // lines; each row but the last corner line's is drawn.
    const long cornerLines = (H - firstLine) / lineStep + 1;
    // A row needs a corner line on either side: H = 480 at step 1 gives 481 lines and 480 rows.
    // rows caps the count at the image's own height.
    const SInt32 drawn = SInt32(std::clamp<long>(cornerLines - 1, 0, rows));
    // A run of rows starts from the corner line above its first row, which
    // the run above draws too: long runs keep that small.
    constexpr SInt32 kPlankRunLines = 32;
    if (drawn > 0 &&
        TextureRowBands(host, drawn, kPlankRunLines).Run([&](SInt32 first, SInt32 last) {
            std::vector<Corner> previous(size_t(W) + 1), current(size_t(W) + 1);
            float v = -offsetY;
            // Repeated addition, not first * vStep, so v rounds exactly as in the serial loop and
            // the bands join without a seam.
            for (SInt32 k = 0; k < first; ++k)
                v += vStep;
            cornerLine(v, previous.data());
            for (SInt32 row = first; row <= last; ++row) {
                v += vStep;
                cornerLine(v, current.data());
                writeRow(row, previous.data(), current.data());
                std::swap(previous, current);
            }
        }))
        return;
    // Reached when no band run completed the image; it starts again from the first row.
    std::vector<Corner> previous(size_t(W) + 1), current(size_t(W) + 1);
    float v = -offsetY;
    SInt32 row = 0;
    // y may reach H itself, since the last row needs the line below it. The first pass only fills
    // a corner line, as there is no line above it to pair with.
    for (long y = firstLine; y <= H; y += lineStep) {
        if (host && y % pollEvery == 0 && host->ProgressReport(0, 0))
            return;
        cornerLine(v, current.data());
        if (y > firstLine && row < rows) {
            writeRow(row, previous.data(), current.data());
            ++row;
        }
        std::swap(previous, current);
        v += vStep;
    }
}

void PlankTextureRenderer::BuildRenderKey(BaseKeyFrame& keyFrame, RenderKey& key) {
    // A parameter newly read by DrawTexture belongs here too, or changing it would not change the
    // key.
    static constexpr uint32_t kIds[] = {
        kOffsetX,        kOffsetY,         kMutation,          kScaleX,          kScaleY,
        kRotation,       kWoodColor,       kGrainColor,        kBackgroundColor, kRingSpacing,
        kGrainStrength,  kNoiseScale,      kPlankWidth,        kPlankLength,     kDistanceApart,
        kColorVariation, kWaviness,        kBackgroundOpacity, kOpacity,         kOpacityVariation,
        kAlignment,      kAlignRandomness, kRandomVariance,    kTextureMutation};
    StreamKey(keyFrame, key, kIds, int(sizeof kIds / sizeof kIds[0]));
}

void PlankTextureRenderer::InitParameterMap(ParamDescription& d, bool limited) {
    // The wood colour stands for the whole set: if it is present, nothing is added or overwritten.
    if (d.exists(kWoodColor))
        return;
    d[kWoodColor] = ParamDescriptor(Pix32(0, 176, 112, 64), 12, 0);
    d[kGrainColor] = ParamDescriptor(Pix32(0, 89, 56, 20), 12, 0);
    d[kBackgroundColor] = ParamDescriptor(Pix32(0, 13, 10, 4), 12, 0);
    d[kRingSpacing] = ParamDescriptor(1.0f, 30.0f, 15.0f, 0, 0);
    d[kGrainStrength] = ParamDescriptor(0.0f, 2.0f, 1.0f, 0, 0);
    d[kNoiseScale] = ParamDescriptor(1.0f, 100.0f, 50.0f, 0, 0);
    // limited raises the fourth number to match the second, here 5 instead of 0.5.
    d[kPlankWidth] = ParamDescriptor(0.0f, 5.0f, 0.01f, limited ? 5.0f : 0.5f, 0.05f, 0, 0);
    d[kPlankLength] = ParamDescriptor(0.75f, 10.0f, 0.0f, limited ? 10.0f : 2.0f, 0.75f, 0, 0);
    d[kDistanceApart] = ParamDescriptor(0.1f, 100.0f, 0.0f, limited ? 100.0f : 2.0f, 0.1f, 0, 0);
    d[kColorVariation] = ParamDescriptor(0.0f, 5.0f, 0.0f, limited ? 5.0f : 2.0f, 0.8f, 0, 0);
    d[kWaviness] = ParamDescriptor(0.0f, 2.0f, 0.8f, 0, 0);
    d[kBackgroundOpacity] = ParamDescriptor(0.0f, 100.0f, 100.0f, 0, 0);
    d[kOpacity] = ParamDescriptor(0.0f, 100.0f, 100.0f, 0, 0);
    d[kOpacityVariation] = ParamDescriptor(0.0f, 100.0f, 0.0f, 2.0f, 0.0f, 0, 0);
    d[kAlignment] = ParamDescriptor(-10000.0f, 10000.0f, -100.0f, 100.0f, 16.0f, 0, 0);
    d[kAlignRandomness] = ParamDescriptor(-1000.0f, 1000.0f, 0.0f, 100.0f, 50.0f, 0, 0);
    d[kRandomVariance] = ParamDescriptor(0.0f, 1000.0f, 0.0f, 30.0f, 0.0f, 0, 0);
    d[kTextureMutation] = ParamDescriptor(-1000.0f, 1000.0f, -10.0f, 10.0f, 1.0f, 0, 0);
}

ZKT_END_NAMESPACE
