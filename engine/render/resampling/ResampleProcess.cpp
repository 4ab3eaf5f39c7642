#include "ResampleProcess.h"

#include "PolygonBlur.h"

#include <algorithm>

ZKT_BEGIN_NAMESPACE

ResampleTask::~ResampleTask() = default;

void ResampleTask::SetUp(ResampleProcess* process) {
    fProcess = process;
    fHost = process->GetHost();
    fDoingMP = process->DoingMP();
    fLightCount = process->fLightCount;
    const PixWorld& dest = *process->GetDestPixWorld();
    const bool highQuality = fHost != nullptr && fHost->GetQuality() == 2;
    fLightBuffer.reset(new ResampleBuffer(process->fWidth, fLightCount, highQuality));
    if (process->fDoMotionBlur) {
        fSnapshotLines.reset(
            new MotionBlurResampleBuffer(process->fWidth + 1, process->fNumSnapShots));
        fAccumulator.reset(new MotionBlurPixelLine(process->fWidth));
    }
    fResampler.reset(new MotionBlurResample(
        process->GetHost(), *process->GetSrcPixWorld(), process->fHeight, process->fWidth,
        process->fBinarySplit, process->fNumSnapShots, process->fMotionBlurResampleType,
        process->fPolygons, process->fCropRect, 0.0f, nullptr, fLightCount, process->fCamera,
        process->fLayerTransparency, process->fDistortionData, &dest));
}

void ResampleTask::ResampleLines(SInt32 first, SInt32 last) {
    fFirstLine = first;
    fLastLine = last;
    const PixWorld& dest = *fProcess->GetDestPixWorld();
    for (SInt32 line = first; line <= last; ++line)
        if (fProcess->fIs2D)
            fResampler->ResampleSnapshotLine(line, dest.LineStart(line));
}

ResampleProcess::ResampleProcess(PolygonBlur& blur, const PixWorld& source,
                                 PolygonMatrix* snapshotMatrices)
    : FilterProcess(blur.GetHost(), *blur.GetResamplePixMap(), source),
      fSnapshotMatrices(snapshotMatrices) {
    const PixWorld& dest = *GetDestPixWorld();
    fFieldRendering = blur.GetHost() != nullptr && blur.GetHost()->GetFieldRendering();
    fWidth = dest.Width();
    fHeight = dest.Height();
    fDoMotionBlur = blur.GetDoMotionBlur();
    fBinarySplit = blur.GetBinarySplit();
    fNumSnapShots = blur.GetNumSnapShots();
    fMotionBlurResampleType = blur.GetMotionBlurResampleType();
    fIs2D = blur.Is2D();
    fShutterOpenPoly = blur.GetShutterOpenPoly();
    fCropRect = &blur.GetCropRect();
    fPolygons = blur.GetPolygonArray();
    fLightCount = 0;
    fLayerTransparency = blur.GetLayerTransparency();
    fDistortionData = &blur.GetDistortionData();
    fCamera = fDistortionData->camera;
    for (SInt32 j = 0; j < fNumSnapShots; ++j)
        fMaps[j].reset(new FixedDistortionMap(fFieldRendering, long(fWidth) + 1, long(fHeight) + 1,
                                              false, false, FilterQuality(0), false, false));
    fSourceRows.reset(new SourceRowTable(source));
    const size_t lines = size_t(std::max<SInt32>(fHeight, 0));
    fLineUsed.reset(new bool[lines]());
    fLineStart.assign(lines, 0);
    fLineEnd.assign(lines, 0);
}

ResampleProcess::~ResampleProcess() {
    CleanUp();
}

void ResampleProcess::CleanUp() {
    fLineUsed.reset();
    fLineStart.clear();
    fLineEnd.clear();
    fSourceRows.reset();
    for (auto& map : fMaps)
        map.reset();
}

void ResampleProcess::SetBounds(ShortRect bounds) {
    for (SInt32 i = 0; i < fHeight; ++i) {
        const bool used =
            bounds.top <= i && i <= bounds.bottom && bounds.right >= 0 && bounds.left <= fWidth;
        fLineUsed[size_t(i)] = used;
        if (used) {
            fLineStart[size_t(i)] = std::max<SInt32>(bounds.left, 0);
            fLineEnd[size_t(i)] = std::min<SInt32>(bounds.right, fWidth);
        }
    }
}

void ResampleProcess::Process() {
    fCanceled = false;
    const SInt32 count = GetNumSequences();
    // Perspective lines need a polygon matrix; only 2D renders draw here.
    if (count <= 0 || !fIs2D)
        return;
    std::unique_ptr<ResampleTask[]> tasks(new ResampleTask[size_t(count)]);
    for (SInt32 i = 0; i < count; ++i)
        tasks[i].SetUp(this);
    const BandsOutcome outcome =
        RunBands(BandQueue(), kAbortCheckLines, [&](SInt32 band, SInt32 first, SInt32 last) {
            ResampleBand(tasks[band], first, last);
        });
    fCanceled = outcome.aborted;
}

void ResampleProcess::ResampleBand(ResampleTask& task, SInt32 first, SInt32 last) {
    task.ResampleLines(first, last);
}

ZKT_END_NAMESPACE
