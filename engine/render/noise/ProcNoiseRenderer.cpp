/*
 * Fills a float map, a channel process map or a caller's line with summed octaves of Noise3
 * sampled on a grid. For maps, the entry points clear both target pointers, work out the grid in
 * CommonInits, set one target and let RenderBands share out the rows. RenderLine then picks the
 * target by whichever pointer is set. The bands only read the grid members and the target pointer,
 * so these must be in place before the bands start, and one object can serve only one map render
 * at a time. Line renders run on the calling thread with a grid of their own.
 */
#include "ProcNoiseRenderer.h"

#include "GradientNoise.h"
#include "foundation/FloatToInt.h"
#include "image/ChannelProcessMap.h"
#include "image/Float32Map.h"
#include "jobs/Host.h"
#include "jobs/LensFlareTestParms.h"
#include "jobs/LineGroup.h"
#include "params/KeyFrame.h"
#include "platform/ProcessTimer.h"

#include <algorithm>
#include <cmath>
#include <memory>

ZKT_BEGIN_NAMESPACE

namespace {

// Stands in for the keyframe of renderers made without one; never read.
BaseKeyFrame& KeyFrameOrEmpty(KeyFrame* keyFrame) {
    if (keyFrame != nullptr)
        return *keyFrame;
    // The base class takes a keyframe reference, so one shared instance, built on first use,
    // serves every renderer made without a keyframe.
    static KeyFrame empty(nullptr);
    return empty;
}

// Abort tests every 32 rows when the bands run on this thread.
constexpr SInt32 kPollRows = 32;

class ProcNoiseRenderProcess : public LineGroup {
public:
    explicit ProcNoiseRenderProcess(Host* host) : LineGroup(host) {}

    template <class Body> void Run(SInt32 rows, Body&& body) {
        BankQueue* queue = GetHost() != nullptr ? GetHost()->GetBankQueue() : nullptr;
        // Two bands per processor, within the 32 a group holds, taking
        // short runs, the calling thread too: a worker that starts late
        // holds no band up.
        LineGroupSetup(rows, queue != nullptr ? BandsPerProcessor(2) : 1, 0);
        RunBandsInRuns(queue, kPollRows, kRunLines, body);
    }
};

// trunc(v x 65536 + 0.5) >> 6: 1.0 becomes 1024.
inline SInt32 ToChannelLevel(float v) {
    const SInt32 fixed = RoundHalfUpToSInt32(double(v) * 65536.0);
    return fixed >> 6;
}

} // namespace

ProcNoiseRenderer::ProcNoiseRenderer(Host* host, KeyFrame* keyFrame,
                                     const ProcNoiseDataBlock& block)
    : BaseRenderer(host, KeyFrameOrEmpty(keyFrame)), fBlock(block) {
    InitNoiseTables();
    if (host != nullptr) {
        // The field flags are read once here; a later change in the host does not reach this
        // renderer.
        fFieldRendering = host->GetFieldRendering();
        fIsField2 = host->IsField2();
    }
}

ProcNoiseRenderer& ProcNoiseRenderer::operator=(const ProcNoiseRenderer& other) {
    if (this == &other)
        return *this;
    fBlock = other.fBlock;
    fFieldRendering = other.fFieldRendering;
    fIsField2 = other.fIsField2;
    fFloatMap = other.fFloatMap;
    fProcessMap = other.fProcessMap;
    fYStart = other.fYStart;
    fYStep = other.fYStep;
    fXStep = other.fXStep;
    fNormaliser = other.fNormaliser;
    fXExtent = other.fXExtent;
    fRowLength = other.fRowLength;
    return *this;
}

// Three octaves give 1 / (1 + 1/2 + 1/4), about 0.571. Only the smooth mode uses the result, and
// zero octaves leave it at 1.
void ProcNoiseRenderer::SetNormaliser() {
    fNormaliser = 1.0f;
    if (fBlock.octaves >= 2) {
        float sum = 1.0f;
        for (UInt32 k = 1; k < fBlock.octaves; ++k)
            sum += 1.0f / float(2.0 * k);
        fNormaliser = 1.0f / sum;
    }
}

void ProcNoiseRenderer::CommonInits(SInt32 rows, SInt32 columns) {
    fRowLength = UInt32(std::max<SInt32>(columns, 0));
    fXExtent = 1000.0f / fBlock.horizontalScale;
    fXStep = fXExtent / float(columns);
    if (GetHost() != nullptr)
        fXStep /= GetHost()->GetPixelAspect();
    // A field holds half the frame's rows, so the extent covers twice the rows and each step skips
    // the other field's line. In the example above the step becomes 0.1 and the start -5, or -4.95
    // for field 2.
    const float frameRows = fFieldRendering ? 2.0f * float(rows) : float(rows);
    const float yExtent = 1000.0f * frameRows / float(columns) / fBlock.verticalScale;
    fYStep = yExtent / float(rows);
    fYStart = -yExtent / 2.0f;
    if (fFieldRendering && fIsField2)
        fYStart += fYStep / 2.0f;
    SetNormaliser();
}

float ProcNoiseRenderer::OctaveSum(float x, float y) const {
    float f = 1.0f, a = 1.0f, sum = 0.0f;
    // The offsets go in before the frequency is applied, so a pan moves the octaves together as
    // one pattern.
    const float px = x + fBlock.horizontalOffset, py = y - fBlock.verticalOffset;
    for (UInt32 k = 0; k < fBlock.octaves; ++k) {
        const float n = Noise3(f * px, f * py, f * fBlock.depth);
        // Smooth maps noise of -1..1 to 0..1 and is normalised at the end. The other modes fold
        // the noise at zero and cap the sum at 1 instead.
        if (fBlock.mode == ProcNoiseDataBlock::kSmooth)
            sum += a * (n + 1.0f) * 0.5f;
        else
            sum += a * std::fabs(n);
        f *= 2.0f;
        a *= 0.5f;
    }
    return fBlock.mode == ProcNoiseDataBlock::kSmooth ? sum * fNormaliser : std::min(sum, 1.0f);
}

float ProcNoiseRenderer::MapValue(float x, float y) const {
    // Gives what OctaveSum would for a single octave, without the loop.
    if (fBlock.octaves == 1 && fBlock.mode == ProcNoiseDataBlock::kTurbulent)
        return std::min(
            std::fabs(Noise3(x + fBlock.horizontalOffset, y - fBlock.verticalOffset, fBlock.depth)),
            1.0f);
    return OctaveSum(x, y);
}

void ProcNoiseRenderer::RenderFloatMapLine(SInt32 row) {
    float* out = fFloatMap->MapLineStart(row);
    const bool invert = fBlock.mode == ProcNoiseDataBlock::kInvertedTurbulent;
    // y comes from the row number and x restarts on each row, so a row's values do not depend on
    // which band draws it or in what order.
    const float y = float(row) * fYStep + fYStart;
    float x = -fXExtent / 2.0f;
    for (UInt32 i = 0; i < fRowLength; ++i, x += fXStep) {
        const float v = MapValue(x, y);
        out[i] = invert ? 1.0f - v : v;
    }
}

void ProcNoiseRenderer::RenderProcessMapLine(SInt32 row) {
    SInt32* out = fProcessMap->MapLineStart(row);
    const bool invert = fBlock.mode == ProcNoiseDataBlock::kInvertedTurbulent ||
                        fBlock.mode == ProcNoiseDataBlock::kTurbulentInvertedInMaps;
    const float y = float(row) * fYStep + fYStart;
    float x = -fXExtent / 2.0f;
    for (UInt32 i = 0; i < fRowLength; ++i, x += fXStep) {
        const float v = MapValue(x, y);
        out[i] = ToChannelLevel(invert ? 1.0f - v : v);
    }
}

void ProcNoiseRenderer::RenderLine(SInt32 row) {
    if (fFloatMap != nullptr)
        RenderFloatMapLine(row);
    else if (fProcessMap != nullptr)
        RenderProcessMapLine(row);
}

void ProcNoiseRenderer::RenderBands(SInt32 rows) {
    ProcNoiseRenderProcess process(GetHost());
    // Both first and last belong to the run. The callers clear the map pointer straight after this
    // returns, so Run must not come back while rows are still being drawn.
    process.Run(rows, [this](SInt32, SInt32 first, SInt32 last) {
        for (SInt32 row = first; row <= last; ++row)
            RenderLine(row);
    });
}

void ProcNoiseRenderer::RenderToFloatMap(Float32Map* map) {
    std::unique_ptr<ProcessTimer> timer;
    if (gLensFlareTestParms[kStepTimingParm] == 2)
        timer.reset(new ProcessTimer("ProcNoiseRenderer::RenderToFloatMap"));
    fFloatMap = nullptr;
    fProcessMap = nullptr;
    if (map == nullptr || map->Height() <= 0 || map->Width() <= 0 || !map->Valid())
        return;
    CommonInits(map->Height(), map->Width());
    fFloatMap = map;
    RenderBands(map->Height());
    fFloatMap = nullptr;
}

void ProcNoiseRenderer::RenderToProcessMap(ChannelProcessMap* map) {
    std::unique_ptr<ProcessTimer> timer;
    if (gLensFlareTestParms[kStepTimingParm] == 2)
        timer.reset(new ProcessTimer("ProcNoiseRenderer::RenderToProcessMap"));
    fFloatMap = nullptr;
    fProcessMap = nullptr;
    if (map == nullptr || map->Height() <= 0 || map->Width() <= 0 || !map->IsValid())
        return;
    CommonInits(map->Height(), map->Width());
    fProcessMap = map;
    RenderBands(map->Height());
    fProcessMap = nullptr;
}

void ProcNoiseRenderer::RenderNormalizedLine(float* out, UInt32 count, bool signedRange) {
    if (out == nullptr || count == 0)
        return;
    const float xExtent = 1000.0f / fBlock.horizontalScale;
    const float xStep = xExtent / float(count);
    // This is the y that CommonInits would give row 0 of a map one row high without fields. The
    // grid stays in locals, so of the members only fNormaliser changes.
    const float y = -(1000.0f / (float(count) * fBlock.verticalScale)) / 2.0f;
    SetNormaliser();
    const bool invert = fBlock.mode == ProcNoiseDataBlock::kInvertedTurbulent;
    float x = -xExtent / 2.0f;
    for (UInt32 i = 0; i < count; ++i, x += xStep) {
        const float v = OctaveSum(x, y);
        out[i] = invert ? 1.0f - v : v;
    }
    const auto range = std::minmax_element(out, out + count);
    const float lo = *range.first, hi = *range.second;
    // A flat line would divide by zero below, so it leaves here, without the signed stretch too.
    if (!(hi > lo))
        return;
    for (UInt32 i = 0; i < count; ++i) {
        // With lo 0.2 and hi 0.6, a value of 0.3 becomes 0.25, or -0.5 in the signed range.
        float v = (out[i] - lo) / (hi - lo);
        out[i] = signedRange ? 2.0f * v - 1.0f : v;
    }
}

void ProcNoiseRenderer::RenderNormalizedMirroredLine(float* out, UInt32 count) {
    if (out == nullptr || count == 0)
        return;
    // For a count of 5, half is 2: out[4] copies out[0], out[3] copies out[1], and the middle
    // out[2] takes out[1]. A count of 1 has no half to draw and yields 0.
    const UInt32 half = count / 2;
    RenderNormalizedLine(out, half, false);
    for (UInt32 j = 0; j < half; ++j)
        out[count - 1 - j] = out[j];
    if (count % 2 != 0)
        out[half] = half > 0 ? out[half - 1] : 0.0f;
}

ZKT_END_NAMESPACE
