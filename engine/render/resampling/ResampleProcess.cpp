#include "ResampleProcess.h"

#include "PolygonBlur.h"

#include <algorithm>

ZKT_BEGIN_NAMESPACE

ResampleTask::~ResampleTask() = default;

void ResampleTask::SetUp(ResampleProcess* process) {
    fProcess = process;
    fLightCount = process->fLightCount;
    const PixWorld& dest = *process->GetDestPixWorld();
    fResampler.reset(new MotionBlurResample(
        process->GetHost(), *process->GetSrcPixWorld(), process->fHeight, process->fWidth,
        process->fBinarySplit, process->fNumSnapShots, process->fMotionBlurResampleType,
        process->fPolygons, process->fCropRect, 0.0f, nullptr, fLightCount, process->fCamera,
        process->fLayerTransparency, process->fDistortionData, &dest));
}

void ResampleTask::ResampleLines(SInt32 first, SInt32 last) {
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
    fLineUsed.assign(size_t(std::max<SInt32>(fHeight, 0)), 0);
    fLineStart.assign(fLineUsed.size(), 0);
    fLineEnd.assign(fLineUsed.size(), 0);
}

ResampleProcess::~ResampleProcess() = default;

void ResampleProcess::SetBounds(ShortRect bounds) {
    for (SInt32 i = 0; i < fHeight; ++i) {
        const bool used =
            bounds.top <= i && i <= bounds.bottom && bounds.right >= 0 && bounds.left <= fWidth;
        fLineUsed[size_t(i)] = used ? 1 : 0;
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
