// The render core: sample analysis when due, grain synthesis through the
// frame-sized transform, the three views and the mix with the source.
#include "MatchGrain.h"

#include "FFT2DBands.h"
#include "foundation/CongruentialJump.h"
#include "foundation/FloatToInt.h"
#include "image/BlendFrames.h"
#include "jobs/BandedRows.h"
#include "platform/AlertBox.h"
#include "shell/AEHost.h"
#include "shell/ShellLayer.h"

#include <algorithm>
#include <cmath>
#include <limits>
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
        SynthesizeGrain(destRows, rgb, filter, size, matchContrast, contrast, seed);
        const int32_t width = std::min(mDestWidth, sourceRows.width);
        const int32_t height = std::min(mDestHeight, sourceRows.height);
        // The grain is opaque; the final output then takes the source's
        // alpha, which leaves the fill only where the source does not reach.
        if (view != kFinalOutput || width < destRows.width || height < destRows.height)
            BandedRows(GetHost(), destRows.height, 0, [&](int32_t y) {
                EnginePixel* row = destRows.Row(y);
                for (int32_t x = 0; x < destRows.width; ++x)
                    row[x].alpha = EngineChannel(kChannelMax);
            });
        if (view == kFinalOutput) {
            BandedRows(GetHost(), height, 0, [&](int32_t y) {
                const EnginePixel* s = sourceRows.Row(y);
                EnginePixel* d = destRows.Row(y);
                for (int32_t x = 0; x < width; ++x) {
                    d[x].alpha = s[x].alpha;
                    for (SInt32 c = 1; c <= 3; ++c) {
                        EnginePixel& dp = d[x];
                        EnginePixel sp = s[x];
                        ColourChannel(dp, c) =
                            EngineChannel(Clamp(SInt32(ColourChannel(sp, c)) +
                                                    SInt32(ColourChannel(dp, c)) - kGrainOffset,
                                                0, kChannelMax));
                    }
                }
            });
        }
    }
    BlendFrames(destination, source, 1.0f - mix, GetHost());
}

void MatchGrain::SynthesizeGrain(const WorldRows& destination, bool rgb, float filter, float size,
                                 bool matchContrast, float contrast, SInt32 seed) {
    const GrainRecord* stored = Records();
    GrainRecord local[3];
    for (int c = 0; c < 3; ++c)
        local[c].CopyFrom(stored[c]);
    fGrainFFT.SetSize(destination.width, destination.height, 0, 0);
    if (rgb) {
        for (SInt32 c = 1; c <= 3; ++c) {
            SynthesizeGrainPlane(local[c - 1], filter, size,
                                 SInt32(uint32_t(seed) * 1234u + uint32_t(c)));
            WriteGrainChannels(destination, c, c, matchContrast, contrast);
        }
    } else {
        local[0].Scale(0.30f);
        local[1].Scale(0.59f);
        local[2].Scale(0.11f);
        local[0].Add(local[1]);
        local[0].Add(local[2]);
        SynthesizeGrainPlane(local[0], filter, size, seed);
        // One plane for the three channels.
        WriteGrainChannels(destination, 1, 3, matchContrast, contrast);
    }
}

void MatchGrain::SynthesizeGrainPlane(GrainRecord& record, float filter, float size, SInt32 seed) {
    record.ApplyFilter(filter);
    const uint32_t random = uint32_t(GetTickCount()) + uint32_t(seed);
    const FFT2D::ComplexBuffer2D& spectrum = fGrainFFT.GetComplexBuffer();
    // The stream runs cell by cell, two draws a cell: each row draws its
    // part from its own place in it. The sums take the values in the
    // stream's order; drawn again from the seed, they need not wait for the
    // rows and run as one job beside them.
    const uint64_t rowDraws = 2 * uint64_t(spectrum.columns);
    const float* levels = GrainLevels();
    auto drawRow = [&spectrum, random, rowDraws, levels](int32_t y) {
        CRandStream state(JumpAhead(random, uint64_t(y) * rowDraws));
        fftwf_complex* row = spectrum.data + size_t(y) * size_t(spectrum.columns);
        for (int32_t x = 0; x < spectrum.columns; ++x) {
            row[x][0] = levels[state.Next()];
            row[x][1] = levels[state.Next()];
        }
    };
    float sumRe = 0.0f, sumIm = 0.0f;
    const bool queued = QueuedBands(GetHost(), spectrum.rows + 1, [&](SInt32 first, SInt32 last) {
        if (first == 0) {
            // The real and the imaginary draws as two streams of every
            // second step, so that neither waits for the other's step.
            constexpr CongruentialStep kTwo = Steps(kCRandStep, 2);
            uint32_t stateRe = JumpAhead(random, 1), stateIm = JumpAhead(random, 2);
            const int64_t count = int64_t(spectrum.rows) * spectrum.columns;
            float re = 0.0f, im = 0.0f;
            for (int64_t i = 0; i < count; ++i) {
                re += levels[DrawOf(stateRe)];
                im += levels[DrawOf(stateIm)];
                stateRe = stateRe * kTwo.multiplier + kTwo.increment;
                stateIm = stateIm * kTwo.multiplier + kTwo.increment;
            }
            sumRe = re;
            sumIm = im;
            first = 1;
        }
        for (SInt32 y = first; y <= last; ++y)
            drawRow(y - 1);
    });
    if (!queued) {
        for (int32_t y = 0; y < spectrum.rows; ++y) {
            drawRow(y);
            const fftwf_complex* row = spectrum.data + size_t(y) * size_t(spectrum.columns);
            for (int32_t x = 0; x < spectrum.columns; ++x) {
                sumRe += row[x][0];
                sumIm += row[x][1];
            }
        }
    }
    spectrum.data[0][0] = 0.0f;
    spectrum.data[0][1] = 0.0f;
    const int64_t cells = int64_t(spectrum.rows) * spectrum.columns;
    // A 1 x 1 frame has one cell: no mean to take.
    const float meanRe = cells > 1 ? sumRe / float(cells - 1) : 0.0f;
    const float meanIm = cells > 1 ? sumIm / float(cells - 1) : 0.0f;
    record.SetScale(fGrainFFT.GetWidth(), fGrainFFT.GetHeight(), size);
    // Each cell's amplitude is its own.
    BandedRows(GetHost(), spectrum.rows, 0, [&spectrum, &record, meanRe, meanIm](int32_t y) {
        fftwf_complex* row = spectrum.data + size_t(y) * size_t(spectrum.columns);
        for (int32_t x = 0; x < spectrum.columns; ++x) {
            const float a = record.AmplitudeAt(x, y);
            row[x][0] = (row[x][0] - meanRe) * a;
            row[x][1] = (row[x][1] - meanIm) * a;
        }
    });
    spectrum.data[0][0] = 0.0f;
    spectrum.data[0][1] = 0.0f;
    TransformInBands(fGrainFFT, true, GetHost());
}

void MatchGrain::WriteGrainChannels(const WorldRows& destination, SInt32 firstChannel,
                                    SInt32 lastChannel, bool matchContrast, float contrast) {
    float maximum = 0.0f, minimum = 0.0f, mean = 0.0f;
    MinMaxMeanInBands(fGrainFFT, maximum, minimum, mean, GetHost());
    maximum -= mean;
    minimum -= mean;
    float factor = 1.2f;
    if (!matchContrast) {
        const float range = maximum - minimum;
        factor = range > 0.0f ? contrast * kChannelFull / range : 0.0f;
        if (!std::isfinite(factor))
            factor = 0.0f;
    }
    const FFT2D::RealBuffer2D& plane = fGrainFFT.GetRealBuffer();
    const int32_t height = std::min(plane.rows, destination.height);
    const int32_t width = std::min(plane.columns, destination.width);
    // The channels' places in a pixel, found once.
    EnginePixel probe;
    size_t offsets[3] = {};
    const SInt32 channels = lastChannel - firstChannel + 1;
    for (SInt32 c = 0; c < channels; ++c)
        offsets[c] = size_t(reinterpret_cast<const char*>(&ColourChannel(probe, firstChannel + c)) -
                            reinterpret_cast<const char*>(&probe));
    // The row's settings by value, so that the loop keeps them in registers.
    BandedRows(GetHost(), height, 0,
               [&plane, &destination, offsets, channels, width, mean, factor](int32_t y) {
                   const float* values = plane.data + size_t(y) * size_t(plane.columns);
                   char* row = reinterpret_cast<char*>(destination.Row(y));
                   for (int32_t x = 0; x < width; ++x) {
                       const float v = (values[x] - mean) * factor + float(kGrainOffset);
                       // A NaN sample writes the offset. Clamped first, the value
                       // truncates as it would after the conversion.
                       const SInt32 level = std::isnan(v)
                                                ? kGrainOffset
                                                : SInt32(std::min(std::max(v, 0.0f), kChannelFull));
                       char* pixel = row + size_t(x) * sizeof(EnginePixel);
                       for (SInt32 c = 0; c < channels; ++c)
                           *reinterpret_cast<EngineChannel*>(pixel + offsets[c]) =
                               EngineChannel(level);
                   }
               });
}

void MatchGrain::ReadSampleChannel(const WorldRows& sample, const ShortRect& layerRect,
                                   SInt32 channel) {
    LoadBoxChannel(fSampleFFT.GetRealBuffer(), sample, layerRect.top, layerRect.left, channel);
}

ZKT_END_NAMESPACE
