/*
 * Runs the cylinder's two line passes and holds the support methods that the pixel pass calls.
 * Geometry lines fill the distortion map and Resample reads it, so the geometry pass has to be
 * finished first. Both passes make one job per band and feed it short runs of lines. For each line
 * the pixel pass samples the source over the line's span, scales the span's end pixels by their
 * edge coverage, lights the span and, when compositing, blends it over the destination.
 */
#include "CylinderPasses.h"

#include "CylinderMath.h"

#include "foundation/ChannelMath.h"
#include "image/PixWorld.h"
#include "image/PolygonCoverage.h"
#include "jobs/Host.h"

#include <algorithm>
#include <cstdint>

ZKT_BEGIN_NAMESPACE

namespace {

// The body that runs jobs[band] over each run of lines its band takes (the
// cylinder covers the frame's lines unevenly, so they go in short runs);
// one band's runs follow each other on its thread, so what a job keeps
// stays its own.
template <class SequenceJob> auto RunsOf(SequenceJob* jobs) {
    return [jobs](SInt32 band, SInt32 first, SInt32 last) {
        SequenceJob& job = jobs[band];
        job.SetLines(first, last);
        job.Process();
    };
}

} // namespace

void ScaleAlphaByCoverage(EnginePixel* pixel, UInt32 coverage) {
    if (coverage == UInt32(kCylinderCoverageFull))
        return;
    pixel->alpha = EngineChannel(channelmath::MulDivFull(pixel->alpha, coverage));
}

// When compositing, nothing is cleared: the line buffer keeps old pixels outside the span, and the
// resample job blends only from start to end, so they never reach the destination.
void CylinderSupport::ClearPixels(EnginePixel* pixels, long count) const {
    if (fComposite || count <= 0)
        return;
    std::fill(pixels, pixels + count, EnginePixel::Transparent);
}

PointLightLevels* CylinderSupport::LightStart(long line) const {
    return fActiveLightLevels ? fActiveLightLevels + line * fMapWidth : nullptr;
}

void CylinderSupport::SampleNearest(Fixed24Point point, EnginePixel* out) const {
    // Rounds 24.8 to a whole pixel by adding half of 256 first: 383 gives 1, 384 gives 2. The sum
    // is made in 64 bits, so a coordinate near the 32-bit limit cannot overflow.
    const std::int64_t row = (std::int64_t(point.v) + 128) / 256;
    const std::int64_t column = (std::int64_t(point.h) + 128) / 256;
    if (fFilterUtil && column >= fCropBoxLeft && column < fCropBoxRight && row >= fCropBoxTop &&
        row < fCropBoxBottom && row < fFilterUtil->Height() && column < fFilterUtil->Width() &&
        fFilterUtil->Valid())
        *out = fFilterUtil->Pixel(SInt32(row), SInt32(column));
    else
        *out = EnginePixel::Transparent;
}

void CylinderSupport::Resample(const PixWorld& destination) {
    if (fAborted || !fSource)
        return;
    const PixWorld source(*fSource);
    // Only a caller without the driver gets here without a sampler.
    std::unique_ptr<FilterUtil> own;
    FilterUtil* util = fFilterUtil;
    if (!util) {
        own = std::make_unique<FilterUtil>(
            source, UInt8(fFieldRendering),
            fBestQuality ? kFilterQualityNone : kFilterQualityNearest, false);
        // The process keeps only a raw pointer to the sampler; own is declared before it and is
        // therefore destroyed after it.
        util = own.get();
    }
    // fBestQuality is passed as the wrapped flag: it selects the distortion resampler, while other
    // renders call SampleNearest for each pixel.
    CylinderResampleProcess process(GetHost(), destination, source, fMap.get(), util, fBestQuality,
                                    this);
    process.Process();
}

CylinderGeometryProcess::CylinderGeometryProcess(Host* host, CylinderSupport* support)
    : LineGroup(host), fSupport(support) {}

void CylinderGeometryProcess::Process() {
    BankQueue* queue = GetBankQueue();
    const bool doingMP = queue != nullptr;
    LineGroupSetup(SInt32(fSupport->MapHeight()), doingMP ? kCylinderBandsWithQueue : 1, 0);
    const SInt32 n = GetNumSequences();
    std::unique_ptr<CylinderGeometryLineSequence[]> jobs(new CylinderGeometryLineSequence[n]);
    for (SInt32 i = 0; i < n; ++i)
        jobs[i].Setup(fSupport, doingMP);
    RunBandsInRuns(queue, kNoAbortPolling, kRunLines, RunsOf(jobs.get()));
}

void CylinderGeometryLineSequence::Setup(CylinderSupport* support, bool doingMP) {
    fSupport = support;
    fDoingMP = doingMP;
}

void CylinderGeometryLineSequence::Process() {
    FixedDistortionMap* map = fSupport->GetMap();
    const float tumble = fSupport->GetTumble();
    for (SInt32 y = fFirstLine; y <= fLastLine; ++y) {
        // Tumbled lines are decided one by one through the map; untumbled lines share a single
        // answer for the whole frame.
        if (tumble != 0 || tumble != tumble) {
            if (map->LineComputed(y))
                fSupport->MakeTumbleLine(y, fDoingMP);
        } else if (fSupport->ColumnsVisible()) {
            fSupport->MakeUntumbleLine(y, fDoingMP);
        }
    }
}

CylinderResampleProcess::CylinderResampleProcess(Host* host, const PixWorld& destination,
                                                 const PixWorld& source, FixedDistortionMap* map,
                                                 FilterUtil* util, bool wrapped,
                                                 CylinderSupport* support)
    : FilterProcess(host, destination, source), fMap(map), fUtil(util), fWrapped(wrapped),
      fSupport(support) {}

void CylinderResampleProcess::Process() {
    const SInt32 n = GetNumSequences();
    std::unique_ptr<CylinderResampleLineSequence[]> jobs(new CylinderResampleLineSequence[n]);
    for (SInt32 i = 0; i < n; ++i) {
        // Setup has to come before Initialize, which reads the source rectangle, the wrap mode and
        // the light state through fSupport.
        jobs[i].Setup(fMap, fUtil, fWrapped, fSupport);
        jobs[i].Initialize(this);
    }
    RunBandsInRuns(BandQueue(), kNoAbortPolling, kRunLines, RunsOf(jobs.get()));
}

void CylinderResampleLineSequence::Setup(FixedDistortionMap* map, FilterUtil* util, bool wrapped,
                                         CylinderSupport* support) {
    fMap = map;
    fUtil = util;
    fWrapped = wrapped;
    fSupport = support;
    // Only compositing needs a buffer: the finished line must exist apart from the destination
    // pixels it is blended with. Each job owns its buffer, so bands do not share one.
    if (support->Composites()) {
        fLineBufferLength = std::max(support->DestWidth(), 0L);
        fLineBuffer.reset(new EnginePixel[size_t(fLineBufferLength)]);
    }
}

void CylinderResampleLineSequence::Initialize(FilterProcess* process) {
    fProcess = process;
    fHost = process->GetHost();
    fDestWidth = process->GetDestPixWorld()->Width();
    fDestWidthPlus1 = fDestWidth + 1;
    fDoingMP = process->DoingMP();
    fResampler = std::make_unique<WrappedDistortionResample>(
        fHost, *process->GetSrcPixWorld(), fSupport->SourceRect(), fSupport->WrapMode(),
        fSupport->ValidityTest(), *process->GetDestPixWorld(), false);
    // Lit without per-point levels: one zeroed line serves every map line. The size is at least 1,
    // so a negative width cannot reach the allocation.
    if (fSupport->Lit() && fSupport->LightStart(0) == nullptr)
        fAmbientLevels.reset(new PointLightLevels[size_t(std::max(fDestWidthPlus1, 1L))]());
}

void CylinderResampleLineSequence::Process() {
    const PixWorld& destination = *fProcess->GetDestPixWorld();
    // A band receives several runs, so after a cancel the runs still to come end here.
    if (fFirstLine > fLastLine || fMap->IsCanceled())
        return;
    PixLine row = destination.Line(fFirstLine);
    // Pixels past the map's last column or the line buffer have no source.
    long width = std::min<long>(fDestWidth, fMap->MapWidth() - 1);
    const bool composite = fSupport->Composites();
    if (composite)
        width = std::min(width, fLineBufferLength);
    width = std::max(width, 0L);
    const UInt32 opacity = fSupport->Opacity();
    const LineLighter* lighter = fSupport->Lit() ? fSupport->GetLineLighter() : nullptr;
    for (SInt32 y = fFirstLine; y <= fLastLine; ++y, ++row) {
        if (!fDoingMP && (y & 63) == 0 && fHost && fHost->ProgressReport(0, 0)) {
            fMap->Cancel();
            return;
        }
        EnginePixel* out = composite ? fLineBuffer.get() : static_cast<EnginePixel*>(row);
        // The resampler reads map line y and the line below it, so the map's last line cannot be
        // drawn by itself. The map is made one line taller than its image for this.
        if (y + 1 >= fMap->MapHeight() || !fMap->LineUsed(y)) {
            fSupport->ClearPixels(out, width);
            continue;
        }
        // Clamping start first and end against start keeps 0 <= start <= end <= width, so none of
        // the lengths below is negative. With width 100, a span of -5 to 120 becomes 0 to 100.
        const long start = std::clamp<long>(fMap->GetLineStart(y), 0, width);
        const long end = std::clamp<long>(fMap->GetLineEnd(y), start, width);
        fSupport->ClearPixels(out, start);
        if (fWrapped) {
            if (start < end)
                fResampler->ResampleLine(y, start, end, fMap->LineStart(y), fMap->LineStart(y + 1),
                                         out);
        } else {
            for (long x = start; x < end; ++x)
                fSupport->SampleNearest(*fMap->MapPoint(long(y), x), &out[x]);
        }
        fSupport->ClearPixels(out + end, width - end);
        if (start == end)
            continue;
        // A column of -1 means no edge on that side. The coverage goes to the span's first or last
        // pixel, whatever the column number is. In a span one pixel wide both apply, so two half
        // coverages leave about a quarter of the alpha.
        if (fUtil->GetQuality() != kFilterQualityNearest) {
            if (fMap->LeftEdgeColumn(y) != -1)
                ScaleAlphaByCoverage(&out[start], UInt32(fMap->LeftEdgeCoverage(y)));
            if (fMap->RightEdgeColumn(y) != -1)
                ScaleAlphaByCoverage(&out[end - 1], UInt32(fMap->RightEdgeCoverage(y)));
        }
        // Lighting comes before the blend, so it changes the cylinder's pixels and not the
        // destination behind them.
        if (lighter) {
            const PointLightLevels* levels = fSupport->LightStart(y);
            lighter->LightLine(out, levels ? levels : fAmbientLevels.get(), start, end);
        }
        if (composite) {
            EnginePixel* dst = row;
            for (long x = start; x < end; ++x) {
                // Opacity from 255 up skips the scaling, since the shift divides by 256 and would
                // darken even a full value. Below that, opacity 128 turns an alpha of 200 into
                // 25600 >> 8 = 100.
                if (opacity >= 255) {
                    CompositePixelOver(dst[x], out[x]);
                } else {
                    EnginePixel src = out[x];
                    src.alpha = EngineChannel((opacity * UInt32(src.alpha)) >> 8);
                    CompositePixelOver(dst[x], src);
                }
            }
        }
    }
}

ZKT_END_NAMESPACE
