// The render core: a sample analysis when due, the filter pass through the
// frame-sized transform per colour channel, detail restoration, the three
// views and the mix with the source.
#include "DeGrain.h"

#include "FFT2DBands.h"
#include "GrainRect.h"
#include "image/BlendFrames.h"
#include "jobs/BandedRows.h"
#include "jobs/BankQueue.h"
#include "shell/AEHost.h"
#include "shell/ShellLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

ZKT_BEGIN_NAMESPACE

namespace {

#if ZKT_BPC == 16
// Channel values are divided by kFull on the way into the transform and multiplied by it on the
// way out. kMid is the grey that stands for no difference in the removed grain view.
constexpr float kFull = 32768.0f;
constexpr SInt32 kMid = 0x4000;
#else
constexpr float kFull = 255.0f;
constexpr SInt32 kMid = 127;
#endif
constexpr SInt32 kFullInt = SInt32(kFull);

} // namespace

// Reads the parameters, lets the Setup step override some, and analyses the sample box if that is
// due. It then copies the three profiles into work and either draws the sample view or filters the
// frame channel by channel. The profiles in the record change only through the analysis;
// everything done for this frame's settings happens on the copies.
void DeGrain::RenderCore(const PixWorld& source, PixWorld& destination) {
    // A host that gave no record gets one, as a new instance would.
    if (!FetchSequenceData() && HasSequenceDataAvailable())
        FetchOrCreate();
    SetupValues stored;
    stored.view = GetPopupOption(SInt32(kViewID));
    const float viewContrast = GetPercentParam(kViewContrastID);
    const SInt32 setup = GetPopupOption(SInt32(kSetupID));
    stored.lockSample = GetBoolParam(kLockSampleID);
    const SInt32 sampleFrame = GetRoundedParam(SInt32(kSampleFrameID));
    float sampleSize = GetFloatParam(kSampleSizeID);
    const Vector2 center = GetDPointParam(kSampleCenterID);
    const float strength = GetPercentParam(kFilterStrengthID);
    stored.hiPass = GetPercentParam(kHiPassID);
    stored.edgePadding = GetRoundedParam(SInt32(kEdgePaddingID));
    stored.threshold = GetFloatParam(kThresholdID);
    const float mix = GetPercentParam(kMixID);

    const float downsample = std::min(mDownsampleX, mDownsampleY);
    if (downsample < 0.99f)
        WarnLowResolutionOnce();
    // The result would be the source alone, so all work is skipped. A pending sample request stays
    // pending, because needsSample is not touched.
    if (mix > 0.9995f) {
        destination.Duplicate(source);
        return;
    }
    const SetupValues used = ApplySetup(setup, stored);
    const SInt32 mode = used.view;
    const int32_t width = destination.Width();
    const int32_t height = destination.Height();
    const int32_t pad = std::max<int32_t>(0, used.edgePadding);
    const int32_t padX = PaddingFor(width, pad);
    const int32_t padY = PaddingFor(height, pad);
    const bool fullResolution = mDownsampleX == 1.0f && mDownsampleY == 1.0f;
    // The size is given in full resolution pixels, so the box shrinks with a reduced frame and
    // still covers the same part of the picture.
    sampleSize *= downsample;

    const WorldRows sourceRows(source);
    const WorldRows destRows(destination);
    mProgress.checkAbort();
    ShellLayer sample;
    // Locking holds back a pending request without dropping it; the analysis runs once the lock is
    // off.
    const bool wantsSample = seq && seq->needsSample && !used.lockSample;
    if (mode == kSampleLayerView || wantsSample) {
        // At the absolute frame, not relative to the current time.
        sample.Setup(this, GetControlNumber(SInt32(kSampleLayerID)), SInt16(height), SInt16(width),
                     float(sampleFrame), false);
    }
    const bool sampleOut = sample.IsCheckedOut();
    ShortRect box;
    if (sampleOut && (mode == kSampleLayerView || wantsSample)) {
        const PixWorld& layer = sample.GetPixWorld();
        const WorldRows sampleRows(layer);
        // The layer may differ in size from the frame. It is centred on the frame, and the box is
        // cut to the part the layer covers, still in frame coordinates.
        const ShortRect placed = grainrect::CenterRect(
            grainrect::Make(layer.Width(), layer.Height()), grainrect::Make(width, height));
        const SInt16 side = SInt16(int32_t(sampleSize));
        const ShortRect square =
            grainrect::CenteredAt(grainrect::Make(side, side), grainrect::FromVector2(center));
        box = grainrect::Sect(square, placed);
        // Moves the box from frame to layer coordinates. With a layer 1200 high in a frame of
        // 1080, box.top 500 becomes 500 + 60 = 560.
        const int32_t top = box.top + (int32_t(layer.Height()) - height) / 2;
        const int32_t left = box.left + (int32_t(layer.Width()) - width) / 2;
        mProgress.checkAbort();
        // needsSample is not tested here, so the sample view analyses again on every unlocked full
        // resolution render. Reduced frames are left out because their pixel spacing would shift
        // the grain to other frequencies.
        if (seq && box.Width() >= kMinSample && box.Height() >= kMinSample && fullResolution &&
            !used.lockSample) {
            sampleFFT.SetSize(box.Width(), box.Height(), 0, 0);
            for (SInt32 j = 1; j <= 3; ++j) {
                LoadSampleChannel(sampleRows, top, left, j);
                mProgress.checkAbort();
                sampleFFT.Forward();
                mProgress.checkAbort();
                DeGrainSample& profile = seq->samples[j - 1];
                // Must precede Analyze, which sorts cells into bins with the scales set here.
                profile.SetTransformSize(box.Width(), box.Height(), 1.0f);
                profile.Analyze(sampleFFT);
            }
            // Cleared only once all three channels are done, so an analysis that ends early is
            // still due next time.
            seq->needsSample = 0;
        }
    }

    // work must be refilled for each render: ApplyHiPass and then ComputeGain overwrite the
    // profiles in place. Without a record the default profile is used.
    for (int i = 0; i < 3; ++i) {
        if (seq)
            work[i] = seq->samples[i];
        else
            work[i].Reset();
        work[i].ApplyHiPass(used.hiPass);
    }

    if (mode == kSampleLayerView) {
        // The last argument is true under the size and resolution limits that also rule out an
        // analysis.
        if (sampleOut)
            DrawSampleView(destination, sample.GetPixWorld(), box,
                           !fullResolution || box.Width() < kMinSample ||
                               box.Height() < kMinSample);
        else
            destination.Fill(EnginePixel::Black);
    } else {
        // Without a record the transform lives for this call only.
        FFT2D local;
        FFT2D& transform = seq ? seq->FilterFFT() : local;
        transform.SetSize(width, height, padX, padY);
        // The helpers below reach the transform through this member, so it has to be set before
        // MakeBinTable and hold until the loop ends.
        filterFFT = &transform;
        // The bins depend only on the transform's size, so one table serves all three channels.
        MakeBinTable();
        // The channels share one transform buffer, so each must be stored before the next is
        // loaded.
        for (SInt32 j = 1; j <= 3; ++j) {
            LoadPaddedChannel(sourceRows, j);
            mProgress.checkAbort();
            Transform(false);
            mProgress.checkAbort();
            FilterChannel(strength, j);
            mProgress.checkAbort();
            Transform(true);
            mProgress.checkAbort();
            StoreChannel(destRows, j);
            mProgress.checkAbort();
        }
        // Cleared because the transform may be the local one, which ends with this block.
        filterFFT = nullptr;
        // Runs before the removed grain view so that the view shows what is really lost after
        // restoration. It also relies on work holding gains by now, not grain profiles.
        RestoreDetail(destRows, sourceRows, used.threshold);
        if (mode == kRemovedGrain) {
            ShowRemovedGrain(destRows, sourceRows, viewContrast);
            // StoreChannel writes only channels 1 to 3, so alpha is set here: full for the
            // difference view, the source's own for the final picture.
            destination.SetAlpha(EngineChannel(kFullInt));
        } else {
            destination.DuplicateAlpha(source);
        }
    }
    mProgress.checkAbort();
    // The weight is the share of the filtered picture: a mix of 0.25 passes 0.75.
    BlendFrames(destination, source, 1.0f - mix, GetHost());
}

// Expects top and left in layer coordinates and the size of sampleFFT already set.
void DeGrain::LoadSampleChannel(const WorldRows& sample, int32_t top, int32_t left, SInt32 j) {
    LoadBoxChannel(sampleFFT.GetRealBuffer(), sample, top, left, j);
}

// Centres the frame in the larger plane and fills the border by repeating the edge pixels, which
// avoids a hard step at the frame's edge. With width 1920 and padX 64, px is 32: columns 0 to 31
// read source column 0, and column 1983 asks for 1951 and gets 1919.
void DeGrain::LoadPaddedChannel(const WorldRows& source, SInt32 j) {
    const FFT2D::RealBuffer2D& plane = filterFFT->GetRealBuffer();
    const int32_t px = filterFFT->GetPadX() / 2;
    const int32_t py = filterFFT->GetPadY() / 2;
    const float scale = 1.0f / kFull;
    BandedRows(GetHost(), plane.rows, 0, [&](SInt32 r) {
        float* values = plane.data + size_t(r) * size_t(plane.columns);
        EnginePixel* row = source.Row(std::clamp<SInt32>(r - py, 0, source.height - 1));
        for (int32_t c = 0; c < plane.columns; ++c)
            values[c] =
                float(ColourChannel(row[std::clamp<SInt32>(c - px, 0, source.width - 1)], j)) *
                scale;
    });
}

void DeGrain::Transform(bool inverse) {
    TransformInBands(*filterFFT, inverse, GetHost());
}

// Works out the radius of each cell once and keeps the bin as a byte; the value kBins marks cells
// past the last bin. It also sizes magnitudes, which FilterChannel fills, so it has to run before
// that.
void DeGrain::MakeBinTable() {
    const FFT2D::ComplexBuffer2D& spectrum = filterFFT->GetComplexBuffer();
    const size_t columns = size_t(spectrum.columns);
    bins.resize(columns * size_t(spectrum.rows));
    magnitudes.resize(bins.size());
    DeGrainSample geometry;
    geometry.SetTransformSize(filterFFT->GetWidth(), filterFFT->GetHeight(), 1.0f);
    BandedRows(GetHost(), spectrum.rows, 0, [&](SInt32 r) {
        uint8_t* out = bins.data() + size_t(r) * columns;
        for (int32_t c = 0; c < spectrum.columns; ++c)
            out[c] = uint8_t(geometry.Bin(c, r));
    });
}

// On entry work[j - 1] holds the grain profile, on return the gain per bin. The frame's own mean
// magnitude per bin is measured first and compared with the grain, then each cell is multiplied by
// the gain of its bin.
void DeGrain::FilterChannel(float strength, SInt32 j) {
    DeGrainSample& w = work[j - 1];
    const int32_t tw = filterFFT->GetWidth();
    const int32_t th = filterFFT->GetHeight();
    w.SetTransformSize(tw, th, 1.0f);
    const FFT2D::ComplexBuffer2D& spectrum = filterFFT->GetComplexBuffer();
    const size_t columns = size_t(spectrum.columns);
    // The magnitudes in bands; their sums per bin in one raster order.
    BandedRows(GetHost(), spectrum.rows, 0, [&](SInt32 r) {
        const fftwf_complex* row = spectrum.data + size_t(r) * columns;
        float* out = magnitudes.data() + size_t(r) * columns;
        for (size_t c = 0; c < columns; ++c)
            out[c] = DeGrainSample::Magnitude(row[c]);
    });
    DeGrainSample frame;
    frame.SetTransformSize(tw, th, 1.0f);
    // The sums per bin in groups of bins, one for each thread that takes
    // bands, each bin's in raster order.
    BankQueue* queue = GetHost() != nullptr ? GetHost()->GetBankQueue() : nullptr;
    // Each bin is summed by one group alone, so the float sums do not depend on how many threads
    // take part.
    HostBands groups(GetHost(), 0, DeGrainSample::kBins,
                     queue != nullptr ? queue->GetWorkerCount() + 1 : 1);
    if (groups.Queued()) {
        groups.CallerRunsBands();
        frame.AnalyzeBinnedInGroups(*filterFFT, bins.data(), magnitudes.data(), [&](auto&& sums) {
            groups.Run(kNoAbortPolling,
                       [&](SInt32, SInt32 first, SInt32 last) { sums(first, last); });
        });
    } else {
        frame.AnalyzeBinned(*filterFFT, bins.data(), magnitudes.data());
    }
    // The strength becomes a multiple of the measured grain: 0.2, that is 20 percent, treats twice
    // the profile as grain.
    w.ComputeGain(frame.profile, strength * 10.0f);
    BandedRows(GetHost(), spectrum.rows, 0, [&](SInt32 r) {
        fftwf_complex* row = spectrum.data + size_t(r) * columns;
        const uint8_t* rowBins = bins.data() + size_t(r) * columns;
        for (size_t c = 0; c < columns; ++c) {
            // Grain has no mean: the zero frequency keeps its level.
            const float gain = r == 0 && c == 0 ? 1.0f : w.At(rowBins[c]);
            // Both parts get the same real factor, so the phase, and with it the position of
            // detail, is kept.
            row[c][0] *= gain;
            row[c][1] *= gain;
        }
    });
}

// Reads from px and py onward to leave out the border that LoadPaddedChannel added. Filtering can
// overshoot, so values are limited before the integer conversion, where an excess would wrap
// around.
void DeGrain::StoreChannel(const WorldRows& destination, SInt32 j) {
    const FFT2D::RealBuffer2D& plane = filterFFT->GetRealBuffer();
    const int32_t px = filterFFT->GetPadX() / 2;
    const int32_t py = filterFFT->GetPadY() / 2;
    BandedRows(GetHost(), destination.height, 0, [&](SInt32 r) {
        const float* values = plane.data + size_t(r + py) * size_t(plane.columns) + px;
        EnginePixel* row = destination.Row(r);
        for (int32_t c = 0; c < destination.width; ++c) {
            const float v = std::round(values[c] * kFull);
            // NaN is written as 0.
            const float limited = v > 0.0f ? std::min(v, kFull) : 0.0f;
            ColourChannel(row[c], j) = EngineChannel(SInt32(limited));
        }
    });
}

// Pixels that changed little keep the filtered value, those that changed a lot return to the
// source, and those between the limits are blended. At threshold 0 both limits are 0, so every
// pixel whose colour differs is put back.
void DeGrain::RestoreDetail(const WorldRows& destination, const WorldRows& source,
                            float threshold) {
    if (threshold >= 100.0f)
        return;
    // After ComputeGain the sum of a profile is the sum of its gains. The channel that was
    // filtered least sets the limits for all three.
    float s = 0.0f;
    for (const DeGrainSample& w : work)
        s = std::max(s, w.Sum());
    const DetailLimits limits = DetailLimits::For(threshold, s, kFull);
    const int32_t width = std::min(destination.width, source.width);
    const int32_t height = std::min(destination.height, source.height);
    BandedRows(GetHost(), height, 0, [&](SInt32 y) {
        EnginePixel* dRow = destination.Row(y);
        const EnginePixel* sRow = source.Row(y);
        for (int32_t x = 0; x < width; ++x) {
            EnginePixel& dp = dRow[x];
            EnginePixel sp = sRow[x];
            int64_t m = 0;
            // The largest channel difference decides for the whole pixel, so the three channels
            // are blended by the same weight.
            for (SInt32 j = 1; j <= 3; ++j)
                m = std::max<int64_t>(
                    m, std::abs(SInt32(ColourChannel(dp, j)) - SInt32(ColourChannel(sp, j))));
            if (m > limits.hi) {
                // This copies alpha as well, which does no harm because RenderCore sets alpha
                // afterwards.
                dp = sp;
            } else if (m > limits.lo) {
                // The weight runs from 0 to 32768, hence the shift by 15. In 8 bits with dv 100,
                // sv 120 and a 10707, 20 * 10707 >> 15 adds 6, giving 106.
                const int64_t a = limits.Weight(m);
                for (SInt32 j = 1; j <= 3; ++j) {
                    const int64_t dv = ColourChannel(dp, j);
                    const int64_t sv = ColourChannel(sp, j);
                    ColourChannel(dp, j) = EngineChannel(dv + (((sv - dv) * a) >> 15));
                }
            }
        }
    });
}

// Shows filtered minus source, enlarged around kMid, so a bright speck that was removed appears
// dark. In 8 bits with contrast 0.5, g is 20 and a difference of -3 gives -60 + 127 = 67. Contrast
// below 0.025 truncates g to 0 and leaves flat grey.
void DeGrain::ShowRemovedGrain(const WorldRows& destination, const WorldRows& source,
                               float contrast) {
    const SInt32 g = SInt32(contrast * 40.0f);
    const int32_t width = std::min(destination.width, source.width);
    const int32_t height = std::min(destination.height, source.height);
    BandedRows(GetHost(), height, 0, [&](SInt32 y) {
        EnginePixel* dRow = destination.Row(y);
        const EnginePixel* sRow = source.Row(y);
        for (int32_t x = 0; x < width; ++x) {
            EnginePixel sp = sRow[x];
            for (SInt32 j = 1; j <= 3; ++j) {
                EngineChannel& dc = ColourChannel(dRow[x], j);
                dc = EngineChannel(std::clamp<SInt32>(
                    (SInt32(dc) - SInt32(ColourChannel(sp, j))) * g + kMid, 0, kFullInt));
            }
        }
    });
}

ZKT_END_NAMESPACE
