// The frame the texture renderers share: the effect's offset, mutation,
// scale and rotation map every destination pixel to a texture sample point,
// rows are visited frame line by frame line (one field when the host renders
// fields), the abort test is polled every ten frame lines on this thread (rows
// in bands on the job queue are not), and channel values in 0..1 become the
// build's channels by truncation.
#pragma once

#include "ZktConfig.h"
#include "foundation/ChannelMath.h"
#include "foundation/PixTypes.h"
#include "image/PixWorld.h"
#include "jobs/Host.h"
#include "jobs/LineGroup.h"
#include "render/BaseRenderer.h"
#include "zktport/MacTypes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

ZKT_BEGIN_NAMESPACE

class ParamDescription;
class RenderKey;

// Prepares a draw for fields: with field rendering (and fields not rendered
// as frames) two fields, the first line 1 for 'Fld2' video, and the frame
// twice the line count. Polls the abort test once, ignoring its answer.
void TextureAdjustForFieldRendering(Host* host, int& fieldCount, int& firstLine, long& lineCount);

// Rows 0 .. rows - 1 through rows(first, last) in bands on the host's job
// queue, the calling thread taking bands too, in runs of runLines where the
// frame is tall enough; the bands never poll the host. Rows that carry work
// over from the row above take longer runs, each run redoing one row.
class TextureRowBands : public LineGroup {
public:
    TextureRowBands(Host* host, SInt32 rows, SInt32 runLines = kRunLines);
    // Whether Run has a queue to run on.
    bool Queued() const { return fQueue != nullptr; }
    // False, with nothing run, without a host or its queue.
    template <class Rows> bool Run(Rows&& body) {
        return RunInBands([&body](SInt32, SInt32 first, SInt32 last) { body(first, last); });
    }
    // The band jobs Run starts (at least 1): the same with body(band, first,
    // last), band below that, so that each band may keep work memory of its
    // own, had before anything is drawn.
    SInt32 Bands() const { return std::max<SInt32>(GetNumSequences(), 1); }
    template <class Rows> bool RunInBands(Rows&& body) {
        if (fQueue == nullptr)
            return false;
        LineRuns runs = CutRuns(fRunLines);
        RunBands(fQueue, kNoAbortPolling, [&](SInt32 band, SInt32, SInt32) {
            for (SInt32 first, last; runs.Take(first, last);)
                body(band, first, last);
        });
        return true;
    }

private:
    BankQueue* fQueue;
    SInt32 fRunLines = 0;
};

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

    // Calls sample(X, Y, Px, Py) for every pixel drawn with the pixel's
    // rotated texture position (Px, Py) and its sample point at frequencies
    // fx, fy; sample returns the pixel. With the host's job queue the rows run
    // in bands on it, which never poll the host; sample is then called from
    // several threads at once.
    template <class Sample> void DrawFrame(float fx, float fy, Sample&& sample) const {
        DrawFrameRows(fx, fy, [&sample](const EnginePixel*, SInt32) {
            return [&sample](float x, float y, float px, float py) { return sample(x, y, px, py); };
        });
    }
    // The same with state of a row's own: makeRow(line, width) sees each
    // destination row before it is drawn and returns the row's sample.
    template <class MakeRow> void DrawFrameRows(float fx, float fy, MakeRow&& makeRow) const;
    // The same frame a run of a row at a time: span(out, x, y, count) draws
    // out[0 .. count - 1] from their sample points x[i], y[i] (those
    // DrawFrame gives). With the host's job queue the rows run in bands on
    // it, which never poll the host; span is then called from several
    // threads at once.
    template <class Span> void DrawFrameSpans(float fx, float fy, Span&& span) const;
    // The longest run DrawFrameSpans hands over.
    static constexpr SInt32 kSpanPixels = 256;

    static void StreamKey(BaseKeyFrame& keyFrame, RenderKey& key, const uint32_t* ids, int count);

private:
    // Where a draw's rows sample: set up once (polling the host once).
    struct Frame {
        SInt32 width = 0, rows = 0; // nothing to draw when either is 0
        long lineCount = 0;
        int fieldCount = 1, firstLine = 0, pollEvery = 10;
        float du = 0, dv = 0, c = 1, s = 0, u0 = 0, v0 = 0;
    };
    Frame SetUpFrame() const;
    // drawRow(row, v) for every row of the frame, with the row's v as the
    // serial walk adds it up: in bands on the host's job queue, or in order
    // here, polling the abort test, without one.
    template <class DrawRow> void ForEachRow(const Frame& f, DrawRow&& drawRow) const;

    PixWorld& fDestination;
};

template <class DrawRow> void TextureRenderer::ForEachRow(const Frame& f, DrawRow&& drawRow) const {
    if (f.rows == 0)
        return;
    Host* host = GetHost();
    if (TextureRowBands(host, f.rows).Run([&](SInt32 first, SInt32 last) {
            float v = f.v0;
            for (SInt32 row = 0; row < first; ++row)
                v += f.dv;
            for (SInt32 row = first; row <= last; ++row) {
                drawRow(row, v);
                v += f.dv;
            }
        }))
        return;
    float v = f.v0;
    SInt32 row = 0;
    for (long y = f.firstLine; row < f.rows; y += f.fieldCount, ++row) {
        if (host && y % f.pollEvery == 0 && host->ProgressReport(0, 0))
            return;
        drawRow(row, v);
        v += f.dv;
    }
}

template <class MakeRow>
void TextureRenderer::DrawFrameRows(float fx, float fy, MakeRow&& makeRow) const {
    const Frame f = SetUpFrame();
    ForEachRow(f, [&](SInt32 row, float v) {
        EnginePixel* out = fDestination.LineStart(row);
        auto sample = makeRow(static_cast<const EnginePixel*>(out), f.width);
        float u = f.u0;
        for (SInt32 x = 0; x < f.width; ++x) {
            const float px = f.c * u + f.s * v;
            const float py = -f.s * u + f.c * v;
            out[x] = sample(px * fx + 0.5f, py * fy + 0.5f, px, py);
            u += f.du;
        }
    });
}

template <class Span> void TextureRenderer::DrawFrameSpans(float fx, float fy, Span&& span) const {
    const Frame f = SetUpFrame();
    if (f.rows == 0)
        return;
    const auto drawRow = [&](SInt32 row, float v) {
        float xs[kSpanPixels], ys[kSpanPixels];
        EnginePixel* out = fDestination.LineStart(row);
        float u = f.u0;
        for (SInt32 x0 = 0; x0 < f.width; x0 += kSpanPixels) {
            const SInt32 n = std::min<SInt32>(kSpanPixels, f.width - x0);
            for (SInt32 i = 0; i < n; ++i) {
                const float px = f.c * u + f.s * v;
                const float py = -f.s * u + f.c * v;
                xs[i] = px * fx + 0.5f;
                ys[i] = py * fy + 0.5f;
                u += f.du;
            }
            span(out + x0, static_cast<const float*>(xs), static_cast<const float*>(ys), n);
        }
    };
    ForEachRow(f, drawRow);
}

ZKT_END_NAMESPACE
