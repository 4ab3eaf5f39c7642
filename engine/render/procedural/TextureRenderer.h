// The frame the texture renderers share: the effect's offset, mutation,
// scale and rotation map every destination pixel to a texture sample point,
// rows are visited frame line by frame line (one field when the host renders
// fields), the abort test is polled every ten frame lines, and channel values
// in 0..1 become the build's channels by truncation.
#pragma once

#include "ZktConfig.h"
#include "foundation/ChannelMath.h"
#include "foundation/PixTypes.h"
#include "image/PixWorld.h"
#include "render/BaseRenderer.h"
#include "zktport/MacTypes.h"

#include <cmath>
#include <cstdint>

ZKT_BEGIN_NAMESPACE

class ParamDescription;
class RenderKey;

// Prepares a draw for fields: with field rendering (and fields not rendered
// as frames) two fields, the first line 1 for 'Fld2' video, and the frame
// twice the line count. Polls the abort test once, ignoring its answer.
void TextureAdjustForFieldRendering(Host* host, int& fieldCount, int& firstLine, long& lineCount);

class TextureRenderer : public BaseRenderer {
public:
    // The inputs every texture effect declares.
    static constexpr uint32_t kOffsetX = 0x07D10001;
    static constexpr uint32_t kOffsetY = 0x07D10002;
    static constexpr uint32_t kMutation = 0x07D10003;
    static constexpr uint32_t kScaleX = 0x07D10004;
    static constexpr uint32_t kScaleY = 0x07D10005;
    static constexpr uint32_t kRotation = 0x07D10006;

    TextureRenderer(Host* host, BaseKeyFrame& keyFrame, PixWorld& destination)
        : BaseRenderer(host, keyFrame), fDestination(destination) {}
    // The copy draws into the same world.
    TextureRenderer(const TextureRenderer&) = default;
    TextureRenderer& operator=(const TextureRenderer&) { return *this; }
    ~TextureRenderer() override = default;

    PixWorld& GetDestination() const { return fDestination; }

    // A channel value, 0..1, in the build's channel (truncated).
    static EngineChannel ToChannel(float v) { return EngineChannel(v * float(kEngineChannelMax)); }
    // A colour parameter's channels as 0..1.
    static float ChannelFraction(EngineChannel c) { return float(c) / float(kEngineChannelMax); }
    static float Clamp01(float v) { return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v; }

protected:
    // The mutation (the third noise coordinate), read with the frame.
    float Mutation() const { return GetParam(kMutation); }
    float ScaleX() const { return GetParam(kScaleX); }
    float ScaleY() const { return GetParam(kScaleY); }

    // Calls sample(X, Y, Px, Py) for every pixel drawn, in row order, with
    // the pixel's rotated texture position (Px, Py) and its sample point at
    // frequencies fx, fy; sample returns the pixel. beginRow(line, width)
    // sees each destination row before it is drawn.
    template <class BeginRow, class Sample>
    void DrawFrame(float fx, float fy, BeginRow&& beginRow, Sample&& sample) const;
    template <class Sample> void DrawFrame(float fx, float fy, Sample&& sample) const {
        DrawFrame(
            fx, fy, [](const EnginePixel*, SInt32) {}, sample);
    }

    static void StreamKey(BaseKeyFrame& keyFrame, RenderKey& key, const uint32_t* ids, int count);

private:
    PixWorld& fDestination;
};

template <class BeginRow, class Sample>
void TextureRenderer::DrawFrame(float fx, float fy, BeginRow&& beginRow, Sample&& sample) const {
    const float offsetX = GetParam(kOffsetX);
    const float offsetY = GetParam(kOffsetY);
    const float rotation = GetParam(kRotation);
    const bool hasImage = fDestination.BaseAddress() != nullptr;
    const SInt32 width = hasImage ? fDestination.Width() : 0;
    const SInt32 height = hasImage ? fDestination.Height() : 0;
    long lineCount = height;
    int fieldCount = 1;
    int firstLine = 0;
    Host* host = GetHost();
    TextureAdjustForFieldRendering(host, fieldCount, firstLine, lineCount);
    if (width <= 0 || lineCount <= 0)
        return;

    const float du = 1.0f / float(lineCount);
    const float dv = float(fieldCount) / float(lineCount);
    const float aspect = float(width) / float(lineCount);
    const float theta = rotation * float(M_PI) / 180.0f;
    const float c = std::cos(theta);
    const float s = std::sin(theta);
    const int pollEvery = 10 - firstLine;

    float v = -offsetY;
    SInt32 row = 0;
    for (long y = firstLine; y < lineCount && row < height; y += fieldCount, ++row) {
        if (host && y % pollEvery == 0 && host->ProgressReport(0, 0))
            return;
        EnginePixel* out = fDestination.LineStart(row);
        beginRow(static_cast<const EnginePixel*>(out), width);
        float u = -offsetX * aspect;
        for (SInt32 x = 0; x < width; ++x) {
            const float px = c * u + s * v;
            const float py = -s * u + c * v;
            out[x] = sample(px * fx + 0.5f, py * fy + 0.5f, px, py);
            u += du;
        }
        v += dv;
    }
}

ZKT_END_NAMESPACE
