// One band of a Z-space scene's destination lines: per line every layer
// resamples its next corner row into the task's buffers, the front layer
// is found at every pixel corner, and each pixel is shaded, or resolved by
// sub-sampling where layers meet, and composited back to front.
#pragma once

#include "LayersProcessedList.h"
#include "RectangleMapper.h"
#include "ZSpaceResampleBuffers.h"
#include "jobs/LineSequence.h"

#include <memory>
#include <vector>

ZKT_BEGIN_NAMESPACE

class Host;
class LayeredComposite;
class MultiPlane;
class ResampleMixedPoint;
class ZSpaceLayer;

// One contribution to a pixel, composited back to front.
struct PixelFragment {
    EnginePixel colour = EnginePixel::Black;
    const LayeredComposite* composite = nullptr; // null: the plain over rule
    ResampleMixedPoint* mixedPoint = nullptr;    // deferred fragments only
    bool deferred = false;
};

class ZSpaceResampleTask : public LineSequence {
public:
    ZSpaceResampleTask();
    ZSpaceResampleTask(const ZSpaceResampleTask&) = delete;
    ZSpaceResampleTask& operator=(const ZSpaceResampleTask&) = delete;

    // The per-task objects; throws std::bad_alloc when memory runs out.
    void Setup(MultiPlane& scene);
    ~ZSpaceResampleTask() override;
    // The lights' limits of the band's first line, on the calling thread
    // before any band runs: a band only reads those of the next band.
    void PrepareFirstLightLimits();
    // The whole band.
    void Process() override;
    // The band in runs: StartBand, then its lines in order.
    void StartBand();
    void RenderLines(SInt32 from, SInt32 to);

    MultiPlane* GetScene() const { return fScene; }
    ZSpaceResampleBuffer& GetCornerBuffer() const { return *fCorners; }
    ZSpaceResampleLayerBuffer& GetLayerBuffer(SInt32 layer) const { return fLayerBuffers[layer]; }
    RectangleMapper& GetMapper(SInt32 layer) const { return fMappers[layer]; }
    LayersProcessedList& GetProcessed() const { return *fProcessed; }

private:
    void PrepareLightLimits(SInt32 line);
    void ReadLightLimits(SInt32 line);
    void ResampleLayerLines(SInt32 line);
    void RotateLines();
    void RenderLine(SInt32 line);
    void RenderSpan(SInt32 line, SInt32 first, SInt32 end, EnginePixel* destination);
    // The layer's pixel, lights included.
    void Shade(ZSpaceLayer* layer, SInt32 line, SInt32 column, EnginePixel& out);
    void Peel(SInt32 line, SInt32 column, EnginePixel& destination, ZSpaceLayer* const* corners);
    void SelectPeelCorners(SInt32 column, ZSpaceLayer* const* corners);
    void ExtendMixedPoint(SInt32 column);
    bool AddNextCornerLayer(SInt32 column);
    ZSpaceLayer* NearestLayerAtCorner(const ZSpaceLayer* corner, bool top, SInt32 cornerColumn,
                                      SInt32 column, const ResampleMixedPoint* exclude) const;
    void Append(const EnginePixel& colour, const LayeredComposite* composite);
    void AppendDeferred(ResampleMixedPoint* point);
    void CompositeFragments(EnginePixel& destination);
    ResampleMixedPoint& Current() const { return *fMixedPoints[size_t(fCurrent)]; }

    MultiPlane* fScene = nullptr;
    Host* fHost = nullptr;
    std::unique_ptr<LayersProcessedList> fProcessed;
    std::unique_ptr<RectangleMapper[]> fMappers;
    std::vector<std::unique_ptr<ResampleMixedPoint>> fMixedPoints;
    SInt32 fCurrent = 0;
    std::vector<PixelFragment> fFragments;
    SInt32 fFragmentCount = 0;
    SInt32 fStackIndex = 0;
    ZSpaceLayer* fPeel[4] = {};
    bool fCoincidentLayers = false;
    std::unique_ptr<ZSpaceResampleBuffer> fCorners;
    std::unique_ptr<ZSpaceResampleLayerBuffer[]> fLayerBuffers;
    SInt32 fLayerCount = 0;
    SInt32 fWidth = 0;
};

ZKT_END_NAMESPACE
