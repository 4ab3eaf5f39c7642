// The render core: sample analysis when due, grain synthesis through the
// frame-sized transform, the three views and the mix with the source.
#include "MatchGrain.h"

#include "FFT2DBands.h"
#include "foundation/CongruentialJump.h"
#include "foundation/FloatToInt.h"
#include "image/BlendFrames.h"
#include "jobs/BandedRows.h"
#include "jobs/LineGroup.h"
#include "platform/AlertBox.h"
#include "shell/AEHost.h"
#include "shell/ShellLayer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

ZKT_BEGIN_NAMESPACE

namespace {

#if ZKT_BPC == 16
constexpr float kChannelFull = 32768.0f;
constexpr SInt32 kGrainOffset = 16384;
#else
constexpr float kChannelFull = 255.0f;
constexpr SInt32 kGrainOffset = 127; // one below the half level
#endif
constexpr SInt32 kChannelMax = SInt32(kChannelFull);
constexpr SInt32 kMinSample = 32;

// The grain's random stream, seeded once per plane and drawn in order; its
// state lives with the plane's synthesis, so the module keeps no per-thread
// state. A draw's level at full scale, looked up by its value.
const float* GrainLevels() {
    static const std::vector<float> levels = [] {
        std::vector<float> table(32768);
        for (size_t n = 0; n < table.size(); ++n)
            table[n] = float(double(n) / 32767.0 * 2.0 - 1.0) * kChannelFull;
        return table;
    }();
    return levels.data();
}

int DrawOf(uint32_t state) {
    return int((state >> 16) & 0x7FFF);
}

SInt32 Clamp(SInt32 value, SInt32 low, SInt32 high) {
    return value < low ? low : value > high ? high : value;
}

} // namespace

void MatchGrain::RenderCore(const PixWorld& source, PixWorld& destination) {
    GetGrainData(false);
    const SInt32 view = GetPopupOption(SInt32(kViewID));
    const bool rgb = GetPopupOption(SInt32(kGrainID)) == 1;
    const bool matchContrast = GetBoolParam(kMatchContrastID);
    const float contrast = GetPercentParam(kGrainContrastID);
    const float size = GetPercentParam(kGrainSizeID);
    const float filter = GetPercentParam(kGrainFilterID);
    float sampleSize = GetFloatParam(kSampleSizeID);
    const Vector2 center = GetDPointParam(kSampleCenterID);
    const SInt32 sampleFrame = GetRoundedParam(SInt32(kSampleFrameID));
    const SInt32 seed = GetRoundedParam(SInt32(kRandomSeedID));
    const bool lockSample = GetBoolParam(kLockSampleID);
    const float mix = GetPercentParam(kMixID);

    const float downsample = std::min(mDownsampleX, mDownsampleY);
    sampleSize *= downsample;
    if (downsample < 0.99f)
        WarnLowResolutionOnce();

    if (mix > 0.9995f) {
        destination.Duplicate(source);
        return;
    }

    const WorldRows sourceRows(source);
    const WorldRows destRows(destination);
    const bool reduced = !(mDownsampleX == 1.0f && mDownsampleY == 1.0f);
    const bool needsAnalysis = fGrainData && fGrainData->needsAnalysis;

    ShellLayer sample;
    bool sampleOut = false;
    ShortRect sampleRect;
    if (view == kSampleLayerView || (needsAnalysis && !reduced)) {
        sample.Setup(this, GetControlNumber(SInt32(kSampleLayerID)), SInt16(destination.Height()),
                     SInt16(destination.Width()), float(sampleFrame), false);
        sampleOut = sample.IsCheckedOut();
    }
    if (sampleOut && (view == kSampleLayerView || needsAnalysis)) {
        const PixWorld& layer = sample.GetPixWorld();
        const WorldRows sampleRows(layer);
        const ShortRect frame = grainrect::Make(mDestWidth, mDestHeight);
        const ShortRect placed =
            grainrect::CenterRect(grainrect::Make(layer.Width(), layer.Height()), frame);
        const SInt16 side = grainrect::Saturate16(TruncToSInt32(sampleSize));
        const ShortRect square =
            grainrect::CenteredAt(grainrect::Make(side, side), grainrect::FromVector2(center));
        sampleRect = grainrect::Sect(square, placed);
        const ShortRect layerRect =
            grainrect::Offset(sampleRect, (int32_t(layer.Width()) - mDestWidth) / 2,
                              (int32_t(layer.Height()) - mDestHeight) / 2);
        mProgress.checkAbort();
        const bool usable = sampleRect.Width() >= kMinSample && sampleRect.Height() >= kMinSample;
        if (usable && !lockSample && !reduced && needsAnalysis) {
            fSampleFFT.SetSize(sampleRect.Width(), sampleRect.Height(), 0, 0);
            for (SInt32 c = 1; c <= 3; ++c) {
                ReadSampleChannel(sampleRows, layerRect, c);
                mProgress.checkAbort();
                fSampleFFT.Forward();
                mProgress.checkAbort();
                GrainRecord& record = fGrainData->records[c - 1];
                record.SetScale(fSampleFFT.GetWidth(), fSampleFFT.GetHeight(), 1.0f);
                record.Measure(fSampleFFT);
            }
            fGrainData->needsAnalysis = 0;
        }
    }

    if (view == kSampleLayerView) {
        if (sampleOut)
            DrawSampleView(destination, sample.GetPixWorld(), sampleRect,
                           reduced || sampleRect.Width() < kMinSample ||
                               sampleRect.Height() < kMinSample);
        else
            destination.Fill(EnginePixel::Black);
    } else {
        const int32_t width = std::min(mDestWidth, sourceRows.width);
        const int32_t height = std::min(mDestHeight, sourceRows.height);
        // The grain is opaque; the final output then takes the source's
        // alpha, which leaves the fill only where the source does not reach.
        const bool fill =
            view != kFinalOutput || width < destRows.width || height < destRows.height;
        // The final output's rows, and their mix with the source, made in
        // the grain's last passes while its rows are in cache: the channels
        // of the planes before the last beside the last one's sum, and its
        // own as it is written. A channel's output needs only its grain and
        // the source's pixel, the final output's alpha being the source's.
        const float weight = 1.0f - mix;
        const FrameBlend blend(weight);
        const bool mixes = FrameBlend::Mixes(weight);
        const bool inLastPlanes =
            view == kFinalOutput && !fill && width == destination.Width() &&
            height == destination.Height() &&
            (!(weight < 0.999f) || (mixes && source.Valid() && destination.Valid() &&
                                    width <= source.Width() && height <= source.Height()));
        // Channels first..last of row y's final output, mixed with the
        // source when mixing.
        auto finalChannels = [&](int32_t y, SInt32 first, SInt32 last, bool withAlpha,
                                 bool mixing) {
            const EnginePixel* s = sourceRows.Row(y);
            EnginePixel* d = destRows.Row(y);
            FrameBlend::Divider divide;
            for (int32_t x = 0; x < width; ++x) {
                EnginePixel sp = s[x];
                const UInt32 sourceAlpha = sp.alpha;
                const UInt32 alpha = mixing ? blend.Alpha(sourceAlpha, sourceAlpha) : sourceAlpha;
                for (SInt32 c = first; c <= last; ++c) {
                    const SInt32 sc = SInt32(ColourChannel(sp, c));
                    const UInt32 grained = UInt32(
                        Clamp(sc + SInt32(ColourChannel(d[x], c)) - kGrainOffset, 0, kChannelMax));
                    ColourChannel(d[x], c) =
                        EngineChannel(mixing ? blend.Channel(grained, sourceAlpha, UInt32(sc),
                                                             sourceAlpha, alpha, divide)
                                             : grained);
                }
                if (withAlpha)
                    d[x].alpha = EngineChannel(alpha);
            }
        };
        GrainRowWork rowWork;
        if (inLastPlanes) {
            const SInt32 lastFirst = rgb ? 3 : 1;
            if (rgb)
                rowWork.besideLastSum = [&](int32_t y) { finalChannels(y, 1, 2, true, mixes); };
            rowWork.afterLastPlane = [&, lastFirst](int32_t y) {
                finalChannels(y, lastFirst, 3, !rgb, mixes);
            };
        }
        SynthesizeGrain(destRows, rgb, filter, size, matchContrast, contrast, seed, rowWork);
        if (inLastPlanes)
            return;
        if (fill)
            BandedRows(GetHost(), destRows.height, 0, [&](int32_t y) {
                EnginePixel* row = destRows.Row(y);
                for (int32_t x = 0; x < destRows.width; ++x)
                    row[x].alpha = EngineChannel(kChannelMax);
            });
        if (view == kFinalOutput)
            BandedRows(GetHost(), height, 0,
                       [&](int32_t y) { finalChannels(y, 1, 3, true, false); });
    }
    BlendFrames(destination, source, 1.0f - mix, GetHost());
}

namespace {

// One pass of the grain's pipeline: side jobs (sums that must keep their
// order), each taken whole and first, then runs; the host's threads take
// them in turn until none is left, so a long side job runs beside the runs
// rather than holding up a pass of its own. Without a queue all run here in
// that order.
template <class Side, class Run>
void RunPass(Host* host, int32_t sides, Side&& side, int32_t runs, Run&& run) {
    const int32_t total = sides + runs;
    if (total <= 0)
        return;
    std::atomic<int32_t> next{0};
    auto take = [&](SInt32, SInt32) {
        for (int32_t i = next.fetch_add(1, std::memory_order_relaxed); i < total;
             i = next.fetch_add(1, std::memory_order_relaxed)) {
            if (i < sides)
                side(i);
            else
                run(i - sides);
        }
    };
    if (!QueuedBands(host, LineGroup::kMaxSequences * LineGroup::kMinSequenceLines, take))
        take(0, 0);
}

constexpr int32_t kRunRows = 8;

int32_t RowRuns(int32_t rows) {
    return (rows + kRunRows - 1) / kRunRows;
}

template <class Line> void LinesOfRun(int32_t run, int32_t rows, Line&& line) {
    const int32_t last = std::min(rows, (run + 1) * kRunRows);
    for (int32_t y = run * kRunRows; y < last; ++y)
        line(y);
}

// One plane of grain on its way through the passes.
struct GrainPlane {
    GrainRecord record;
    uint32_t random = 0;
    SInt32 firstChannel = 1, lastChannel = 3;
    float meanRe = 0.0f, meanIm = 0.0f; // of the draws
    float sum = 0.0f;                   // of the transformed plane
};

// The sums of the plane's draws, in the stream's order: the real and the
// imaginary draws as two streams of every second step, so that neither
// waits for the other's step. The stream runs cell by cell, two draws a
// cell; the mean leaves out the first cell, which is cleared.
void MeanOfDraws(GrainPlane& plane, int64_t cells) {
    const float* levels = GrainLevels();
    constexpr CongruentialStep kTwo = Steps(kCRandStep, 2);
    uint32_t stateRe = JumpAhead(plane.random, 1), stateIm = JumpAhead(plane.random, 2);
    float re = 0.0f, im = 0.0f;
    for (int64_t i = 0; i < cells; ++i) {
        re += levels[DrawOf(stateRe)];
        im += levels[DrawOf(stateIm)];
        stateRe = stateRe * kTwo.multiplier + kTwo.increment;
        stateIm = stateIm * kTwo.multiplier + kTwo.increment;
    }
    // A 1 x 1 frame has one cell: no mean to take.
    plane.meanRe = cells > 1 ? re / float(cells - 1) : 0.0f;
    plane.meanIm = cells > 1 ? im / float(cells - 1) : 0.0f;
}

// Each cell's amplitude bin, the same for every plane of one size: rows
// past the middle take the bins of their mirror rows, kept once.
class CellBins {
public:
    CellBins(const GrainRecord& scaled, int32_t columns)
        : fScaled(scaled), fColumns(columns),
          fBins(new uint16_t[size_t(std::max(scaled.halfRows, 0)) * size_t(columns)]) {}
    int32_t Rows() const { return fScaled.halfRows; }
    void FindRow(int32_t row) {
        uint16_t* bins = fBins.get() + size_t(row) * size_t(fColumns);
        for (int32_t x = 0; x < fColumns; ++x)
            bins[x] = uint16_t(fScaled.BinIndex(x, row));
    }
    // Row y's bins, as BinIndex folds it.
    const uint16_t* Row(int32_t y) const {
        const int32_t row = y >= fScaled.halfRows ? fScaled.rows - y : y;
        return fBins.get() + size_t(row) * size_t(fColumns);
    }

private:
    const GrainRecord& fScaled;
    int32_t fColumns;
    std::unique_ptr<uint16_t[]> fBins;
};

// Row y of the spectrum: each cell's draws, less their mean, at the cell's
// own amplitude; each row draws its part from its own place in the stream.
void DrawSpectrumRow(const FFT2D::ComplexBuffer2D& spectrum, const GrainPlane& plane,
                     const CellBins& bins, int32_t y) {
    const float* levels = GrainLevels();
    const float meanRe = plane.meanRe, meanIm = plane.meanIm;
    const float* amplitude = plane.record.amplitude;
    const uint16_t* bin = bins.Row(y);
    CRandStream state(JumpAhead(plane.random, uint64_t(y) * 2 * uint64_t(spectrum.columns)));
    fftwf_complex* row = spectrum.data + size_t(y) * size_t(spectrum.columns);
    for (int32_t x = 0; x < spectrum.columns; ++x) {
        const float re = levels[state.Next()];
        const float im = levels[state.Next()];
        const float a = bin[x] < GrainRecord::kBins ? amplitude[bin[x]] : plane.record.zeroBin;
        row[x][0] = (re - meanRe) * a;
        row[x][1] = (im - meanIm) * a;
    }
    if (y == 0) {
        row[0][0] = 0.0f;
        row[0][1] = 0.0f;
    }
}

// The plane's channels of the destination's rows from the transformed
// plane's values.
struct GrainWriter {
    size_t offsets[3] = {};
    SInt32 channels = 0;
    int32_t width = 0;
    int32_t height = 0;
    float mean = 0.0f;
    float factor = 0.0f;

    GrainWriter(const FFT2D& t, const RowExtremes& extremes, const GrainPlane& plane,
                const WorldRows& destination, bool matchContrast, float contrast) {
        float maximum = 0.0f, minimum = 0.0f;
        extremes.Join(t, plane.sum, maximum, minimum, mean);
        maximum -= mean;
        minimum -= mean;
        factor = 1.2f;
        if (!matchContrast) {
            const float range = maximum - minimum;
            factor = range > 0.0f ? contrast * kChannelFull / range : 0.0f;
            if (!std::isfinite(factor))
                factor = 0.0f;
        }
        height = std::min(t.GetRealBuffer().rows, destination.height);
        width = std::min(t.GetRealBuffer().columns, destination.width);
        // The channels' places in a pixel, found once.
        EnginePixel probe;
        channels = plane.lastChannel - plane.firstChannel + 1;
        for (SInt32 c = 0; c < channels; ++c)
            offsets[c] = size_t(
                reinterpret_cast<const char*>(&ColourChannel(probe, plane.firstChannel + c)) -
                reinterpret_cast<const char*>(&probe));
    }

    void Row(const FFT2D::RealBuffer2D& values, const WorldRows& destination, int32_t y) const {
        // The settings by value, so that the loop keeps them in registers.
        const float mean = this->mean, factor = this->factor;
        const SInt32 channels = this->channels;
        const size_t offsets[3] = {this->offsets[0], this->offsets[1], this->offsets[2]};
        const float* v = values.data + size_t(y) * size_t(values.columns);
        char* row = reinterpret_cast<char*>(destination.Row(y));
        for (int32_t x = 0; x < width; ++x) {
            const float level = (v[x] - mean) * factor + float(kGrainOffset);
            // A NaN sample writes the offset. Clamped first, the value
            // truncates as it would after the conversion.
            const SInt32 out = std::isnan(level)
                                   ? kGrainOffset
                                   : SInt32(std::min(std::max(level, 0.0f), kChannelFull));
            char* pixel = row + size_t(x) * sizeof(EnginePixel);
            for (SInt32 c = 0; c < channels; ++c)
                *reinterpret_cast<EngineChannel*>(pixel + offsets[c]) = EngineChannel(out);
        }
    }
};

} // namespace

void MatchGrain::SynthesizeGrain(const WorldRows& destination, bool rgb, float filter, float size,
                                 bool matchContrast, float contrast, SInt32 seed,
                                 const GrainRowWork& rowWork) {
    const GrainRecord* stored = Records();
    GrainPlane planes[3];
    for (int c = 0; c < 3; ++c)
        planes[c].record.CopyFrom(stored[c]);
    int32_t count = 3;
    if (rgb) {
        for (SInt32 c = 1; c <= 3; ++c) {
            planes[c - 1].firstChannel = planes[c - 1].lastChannel = c;
            planes[c - 1].random =
                uint32_t(GetTickCount()) + (uint32_t(seed) * 1234u + uint32_t(c));
        }
    } else {
        planes[0].record.Scale(0.30f);
        planes[1].record.Scale(0.59f);
        planes[2].record.Scale(0.11f);
        planes[0].record.Add(planes[1].record);
        planes[0].record.Add(planes[2].record);
        // One plane for the three channels.
        planes[0].random = uint32_t(GetTickCount()) + uint32_t(seed);
        count = 1;
    }
    fGrainFFT.SetSize(destination.width, destination.height, 0, 0);
    FFT2D& t = fGrainFFT;
    for (int32_t p = 0; p < count; ++p) {
        planes[p].record.ApplyFilter(filter);
        planes[p].record.SetScale(t.GetWidth(), t.GetHeight(), size);
    }
    const FFT2D::ComplexBuffer2D& spectrum = t.GetComplexBuffer();
    const FFT2D::RealBuffer2D& values = t.GetRealBuffer();
    const int64_t cells = int64_t(spectrum.rows) * spectrum.columns;
    Host* host = GetHost();
    // The transform's passes in chunks where FFTW gives the very plans for
    // them; otherwise the whole-frame plan between the passes.
    const bool chunked = t.PrepareChunks();
    RowExtremes extremes(values.rows);
    const int32_t spectrumRuns = RowRuns(spectrum.rows);
    const int32_t valueRuns = RowRuns(values.rows);
    const int32_t columnChunks = chunked ? t.ColumnChunks() : 0;
    const int32_t rowChunks = chunked ? t.RowChunks() : 0;
    auto none = [](int32_t) {};

    // Every plane's draws are known from its seed: their sums first, side
    // by side, beside the cells' bins, which every plane's scales share.
    CellBins bins(planes[0].record, spectrum.columns);
    RunPass(
        host, count, [&](int32_t p) { MeanOfDraws(planes[p], cells); }, bins.Rows(),
        [&](int32_t row) { bins.FindRow(row); });
    // A plane's spectrum and its column pass share the frame with the
    // previous plane's values: the sum of those beside the spectrum's rows,
    // their writing beside the column pass. The row pass then overwrites
    // them.
    for (int32_t p = 0; p <= count; ++p) {
        const bool next = p < count;
        // Beside the last plane's sum, the rows' work that needs only the
        // planes before it.
        const int32_t besideRuns = next                    ? spectrumRuns
                                   : rowWork.besideLastSum ? RowRuns(destination.height)
                                                           : 0;
        RunPass(
            host, p > 0 ? 1 : 0, [&](int32_t) { planes[p - 1].sum = RowExtremes::Sum(values); },
            besideRuns,
            [&](int32_t run) {
                if (next)
                    LinesOfRun(run, spectrum.rows,
                               [&](int32_t y) { DrawSpectrumRow(spectrum, planes[p], bins, y); });
                else
                    LinesOfRun(run, destination.height, rowWork.besideLastSum);
            });
        if (p > 0) {
            const GrainWriter writer(t, extremes, planes[p - 1], destination, matchContrast,
                                     contrast);
            const int32_t writeRuns = RowRuns(writer.height);
            const int32_t columns = next ? columnChunks : 0;
            RunPass(host, 0, none, columns + writeRuns, [&](int32_t i) {
                if (i < columns)
                    t.InverseColumnChunk(i);
                else
                    LinesOfRun(i - columns, writer.height, [&](int32_t y) {
                        writer.Row(values, destination, y);
                        if (!next && rowWork.afterLastPlane)
                            rowWork.afterLastPlane(y);
                    });
            });
        } else if (chunked) {
            RunPass(host, 0, none, columnChunks, [&](int32_t i) { t.InverseColumnChunk(i); });
        }
        if (!next)
            break;
        if (chunked) {
            // Each chunk of rows scaled and its extremes found while in cache.
            RunPass(host, 0, none, rowChunks, [&](int32_t i) {
                t.InverseRowChunk(i);
                const int32_t first = i * FFT2D::kChunkRows;
                const int32_t last =
                    i == rowChunks - 1 ? values.rows - 1 : first + FFT2D::kChunkRows - 1;
                t.ScaleRows(true, first, last);
                for (int32_t y = first; y <= last; ++y)
                    extremes.Row(values, y);
            });
        } else {
            t.Inverse();
            RunPass(host, 0, none, valueRuns, [&](int32_t run) {
                LinesOfRun(run, values.rows, [&](int32_t y) { extremes.Row(values, y); });
            });
        }
    }
}

void MatchGrain::ReadSampleChannel(const WorldRows& sample, const ShortRect& layerRect,
                                   SInt32 channel) {
    LoadBoxChannel(fSampleFFT.GetRealBuffer(), sample, layerRect.top, layerRect.left, channel);
}

ZKT_END_NAMESPACE
