// The resolver of pixels where layers meet, cross or coincide: it collects
// the layers that cover the pixel, shades each once, cuts the pixel into
// N x N sub-samples, takes the nearest layer at each (peeling the ones
// behind through translucent ones) and averages the sub-samples.
#pragma once

#include "ZSpaceLayerData.h"
#include "foundation/PixTypes.h"

#include <memory>
#include <vector>

ZKT_BEGIN_NAMESPACE

class LayeredComposite;
class LayersProcessedList;
class MultiPlane;
class ZSpaceLayer;
class ZSpaceResampleLayerBuffer;
class ZSpaceResampleTask;

class ResampleMixedPoint {
public:
    // Throws std::bad_alloc when memory runs out.
    ResampleMixedPoint(MultiPlane& scene, ZSpaceResampleTask& task);
    virtual ~ResampleMixedPoint() = default;
    ResampleMixedPoint(const ResampleMixedPoint&) = delete;
    ResampleMixedPoint& operator=(const ResampleMixedPoint&) = delete;

    // No depth limit at a corner yet.
    static constexpr float kNoLimit = -1e20f;

    void Begin(SInt32 line, SInt32 column);
    void AddFirstCornerLayer(ZSpaceLayer* layer);
    // True when the layer was added as a new covering layer.
    bool AddCornerLayer(ZSpaceLayer* layer);
    void AddLayer(ZSpaceLayer* layer, ZSpaceResampleLayerBuffer& buffer);
    // Covering or a corner layer that does not cover.
    bool Contains(const ZSpaceLayer* layer) const;
    bool IsCoincidentWithMember(const ZSpaceLayer* layer) const;
    bool GetSingleLayer(ZSpaceLayer*& out) const;
    bool HasCompositeModes() const;
    void MarkProcessed(LayersProcessedList& processed) const;
    // The pixel's colour: over the colour pixel holds, or (without
    // background) the covering layers alone, these then taken as processed.
    void Resolve(EnginePixel& pixel, bool overBackground);

    SInt32 GetCoveringCount() const { return fCount; }
    SInt32 GetLayerCount() const { return fLayerCount; }
    // Per corner: top left, top right, bottom left, bottom right.
    float GetDepthLimit(SInt32 corner) const { return fDepthLimit[corner]; }
    SInt32 GetSubsampleCount() const { return fN; }

private:
    struct Fragment {
        EnginePixel colour;
        const LayeredComposite* compositor = nullptr;
    };

    // The layer's depth at sub-sample row j, column k of the pixel.
    float DepthAt(SInt32 slot, SInt32 j, SInt32 k) const;
    // The nearest slot at the sub-sample among those not used; -1 for none.
    SInt32 NearestSlot(SInt32 j, SInt32 k, bool skipUsed) const;
    void ShadeLayer(SInt32 slot, EnginePixel& out);
    // visit(nearest slot) for every sub-sample that some slot covers.
    template <class Visit> void ForEachSubsample(Visit visit);
    void CompositeSubsamples(EnginePixel& pixel);
    void MixSubsamples(EnginePixel& pixel);

    MultiPlane* fScene;
    ZSpaceResampleTask* fTask;
    SInt32 fLine = 0, fColumn = 0;
    SInt32 fLayerCount;
    SInt32 fCount = 0;
    std::vector<ZSpaceLayer*> fCovering;
    std::vector<ZSpaceLayer*> fOutside;
    std::vector<EnginePixel> fColours;
    std::vector<float> fCornerDepths; // four per slot
    std::vector<UInt8> fInSet;        // per layer index
    std::vector<UInt8> fUsed;         // per slot
    std::vector<UInt8> fCoincidence;  // [j * n + i]: slot j's layer coincides with slot i's, lower
    std::vector<Fragment> fFragments;
    std::vector<float> fRamp;
    float fDepthLimit[4] = {kNoLimit, kNoLimit, kNoLimit, kNoLimit};
    SInt32 fN;
    SInt32 fExponent;
    bool fCoincidentMode;
};

ZKT_END_NAMESPACE
