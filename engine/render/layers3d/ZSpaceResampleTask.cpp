#include "ZSpaceResampleTask.h"

#include "MultiPlane.h"
#include "ZSpaceLayer.h"
#include "jobs/Host.h"

#include <algorithm>

ZKT_BEGIN_NAMESPACE

void ZSpaceResampleTask::Setup(MultiPlane& scene) {
    fScene = &scene;
    fHost = scene.GetHost();
    fLayerCount = scene.GetLayerCount();
    const size_t n = size_t(fLayerCount);
    fProcessed.reset(new LayersProcessedList(fLayerCount));
    fMappers.reset(new RectangleMapper[std::max<size_t>(n, 1)]);
    fCoincidentLayers = scene.GetCoincidentShapeFlag();
    const SInt32 width = scene.GetDestWidth();
    fCorners.reset(new ZSpaceResampleBuffer(width));
    fLayerBuffers.reset(new ZSpaceResampleLayerBuffer[std::max<size_t>(n, 1)]);
    const bool highQuality = fHost != nullptr && fHost->GetQuality() == 2;
    for (SInt32 i = 0; i < fLayerCount; ++i) {
        ZSpaceLayer* layer = scene.GetLayer(i);
        if (layer->fRectangleMapperFlag)
            layer->SetupRectangleMapper(fMappers[size_t(i)]);
        fLayerBuffers[size_t(i)].Init(width, highQuality, layer);
    }
}

void ZSpaceResampleTask::PrepareFirstLightLimits() {
    if (GetFirstLine() < fScene->GetDestHeight())
        PrepareLightLimits(GetFirstLine());
}

void ZSpaceResampleTask::PrepareLightLimits(SInt32 line) {
    for (SInt32 i = 0; i < fLayerCount; ++i)
        fScene->GetLayer(i)->InitLineLightLimits(line, fLayerBuffers[size_t(i)],
                                                 fMappers[size_t(i)]);
}

void ZSpaceResampleTask::ReadLightLimits(SInt32 line) {
    for (SInt32 i = 0; i < fLayerCount; ++i)
        fScene->GetLayer(i)->ReadLineLightSpan(line, fLayerBuffers[size_t(i)]);
}

void ZSpaceResampleTask::ResampleLayerLines(SInt32 line) {
    for (SInt32 i = 0; i < fLayerCount; ++i) {
        ZSpaceLayer* layer = fScene->GetLayer(i);
        if (layer->fShadowOnly) {
            ZSpaceResampleLayerBuffer& b = fLayerBuffers[size_t(i)];
            std::fill(b.nextCoverage, b.nextCoverage + fCorners->cornerCount, UInt8(0));
        } else {
            layer->ResampleLine(line, *this);
        }
    }
}

void ZSpaceResampleTask::RotateLines() {
    fCorners->RotateLines();
    for (SInt32 i = 0; i < fLayerCount; ++i)
        fLayerBuffers[size_t(i)].RotateLines();
}

void ZSpaceResampleTask::Process() {
    fCancelled = false;
    const SInt32 first = GetFirstLine(), last = GetLastLine();
    const SInt32 height = fScene->GetDestHeight();
    if (first > last)
        return;
    ReadLightLimits(first);
    ResampleLayerLines(first);
    RotateLines();
    for (SInt32 y = first; y <= last; ++y) {
        if (y % 32 == 0 && fCancelFlag != nullptr && fCancelFlag->load()) {
            fCancelled = true;
            return;
        }
        // The next band's first line is its own: its limits are only read.
        if (y + 1 < height) {
            if (y == last)
                ReadLightLimits(y + 1);
            else
                PrepareLightLimits(y + 1);
        }
        ResampleLayerLines(y + 1);
        RotateLines();
    }
}

ZKT_END_NAMESPACE
