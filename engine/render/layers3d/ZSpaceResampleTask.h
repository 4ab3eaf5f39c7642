// One band of a Z-space scene's destination lines: per line every layer
// resamples its next corner row into the task's buffers, the front layer
// is found at every pixel corner, and each pixel is shaded, or resolved by
// sub-sampling where layers meet, and composited back to front.
#pragma once

#include "LayersProcessedList.h"
#include "RectangleMapper.h"
#include "ZSpaceResampleBuffers.h"
#include "jobs/LineSequence.h"

#include <atomic>
#include <memory>

ZKT_BEGIN_NAMESPACE

class Host;
class MultiPlane;

class ZSpaceResampleTask : public LineSequence {
public:
    ZSpaceResampleTask() = default;
    ~ZSpaceResampleTask() override = default;
    ZSpaceResampleTask(const ZSpaceResampleTask&) = delete;
    ZSpaceResampleTask& operator=(const ZSpaceResampleTask&) = delete;

    // The per-task objects; throws std::bad_alloc when memory runs out.
    void Setup(MultiPlane& scene);
    // The lights' limits of the band's first line, on the calling thread
    // before any band runs: a band only reads those of the next band.
    void PrepareFirstLightLimits();
    void Process() override;

    // Set on the calling thread when the host reports a cancel; the band
    // reads it at every 32nd line and ends after its last complete line.
    void SetCancelFlag(const std::atomic<bool>* flag) { fCancelFlag = flag; }
    bool WasCancelled() const { return fCancelled; }

    MultiPlane* GetScene() const { return fScene; }
    ZSpaceResampleBuffer& GetCornerBuffer() const { return *fCorners; }
    ZSpaceResampleLayerBuffer& GetLayerBuffer(SInt32 layer) const { return fLayerBuffers[layer]; }
    RectangleMapper& GetMapper(SInt32 layer) const { return fMappers[layer]; }

private:
    void PrepareLightLimits(SInt32 line);
    void ReadLightLimits(SInt32 line);
    void ResampleLayerLines(SInt32 line);
    void RotateLines();

    MultiPlane* fScene = nullptr;
    Host* fHost = nullptr;
    std::unique_ptr<LayersProcessedList> fProcessed;
    bool fCancelled = false;
    const std::atomic<bool>* fCancelFlag = nullptr;
    std::unique_ptr<RectangleMapper[]> fMappers;
    bool fCoincidentLayers = false;
    std::unique_ptr<ZSpaceResampleBuffer> fCorners;
    std::unique_ptr<ZSpaceResampleLayerBuffer[]> fLayerBuffers;
    SInt32 fLayerCount = 0;
};

ZKT_END_NAMESPACE
