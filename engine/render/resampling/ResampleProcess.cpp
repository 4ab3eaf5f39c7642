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
    fResampler.reset(new MotionBlurResample(
        fHost, *process->GetSrcPixWorld(), process->fHeight, process->fWidth, process->fBinarySplit,
        process->fNumSnapShots, process->fMotionBlurResampleType, process->fPolygons,
        process->fCropRect, 0.0f, nullptr, fLightCount, process->fCamera,
        process->fLayerTransparency, process->fDistortionData, &dest));
}

void ResampleTask::Process() {
    const PixWorld& dest = *fProcess->GetDestPixWorld();
    for (SInt32 line = fFirstLine; line <= fLastLine; ++line) {
        // Only a band on the calling thread may ask the host.
        if (!fDoingMP && line % 64 == 0 && fHost != nullptr && fHost->ProgressReport(0, 0)) {
            fAborted = true;
            return;
        }
        if (fProcess->fIs2D)
            fResampler->ResampleSnapshotLine(line, dest.LineStart(line));
    }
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
    BankQueue* queue = fDoingMP ? GetBankQueue() : nullptr;
    std::unique_ptr<ResampleTask[]> tasks(new ResampleTask[size_t(count)]);
    for (SInt32 i = 0; i < count; ++i)
        tasks[i].SetUp(this);
    RunSequences(queue, tasks.get());
    fCanceled = tasks[0].Aborted();
}

ZKT_END_NAMESPACE
