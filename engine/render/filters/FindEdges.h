// Edge finding: a 3 x 3 edge kernel lit from a direction and an elevation,
// run into process maps.
#pragma once

#include "ConvolutionLab.h"
#include "FindEdgesDataBlock.h"

#include <functional>

ZKT_BEGIN_NAMESPACE

class ProcessMap;

class FindEdges : public ConvolutionLab {
public:
    // Into four maps (mapMode as the four-map 3 x 3 convolution takes it).
    FindEdges(Host* host, const PixWorld& source, const PixWorld& destination,
              const FindEdgesDataBlock* data, ProcessMap** outputs, SInt32 mapMode);
    // Into one map, from the block's channel.
    FindEdges(Host* host, const PixWorld& source, const PixWorld& destination,
              const FindEdgesDataBlock* data, ProcessMap* output);

    // Each answers true when the user aborted.
    bool RenderEdges();
    // thenRow as TwoDConvolution::ConvolveImageToChannelMaps runs it.
    bool RenderEdgeLines(const std::function<void(SInt32)>& thenRow = {});
    // True when RenderEdgeLines writes every value of the maps given.
    bool WritesEveryEdgeLineValue() const;
    bool RenderProcessMap(ProcessMap* source, bool quarterInput);

    // The nine taps (row order) for a direction in degrees and an elevation
    // 0..1; fieldRendering sees the direction in a field of half height.
    static void MakeTaps(float direction, float elevation, bool fieldRendering, SInt32 taps[9]);

    const FindEdgesDataBlock& Data() const { return fData; }

private:
    FindEdgesDataBlock fData;
};

ZKT_END_NAMESPACE
