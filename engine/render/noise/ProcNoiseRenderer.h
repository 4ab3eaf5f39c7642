// Octaves of the gradient noise over a regular grid: into a float map, into
// a channel process map (1024 = full), or into a caller's line normalised to
// 0..1 (optionally mirrored about its centre, or stretched to -1..1). Map
// renders run in bands of rows on the host's job queue when there is one.
#pragma once

#include "ZktConfig.h"
#include "render/BaseRenderer.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

class ChannelProcessMap;
class Float32Map;
class KeyFrame;

struct ProcNoiseDataBlock {
    enum : UInt8 {
        kSmooth = 0,
        kTurbulent = 1,
        kInvertedTurbulent = 2,
        kTurbulentInvertedInMaps = 3 // turbulent, inverted only in process maps
    };

    float verticalOffset = 0;       // subtracted from the vertical coordinate
    float horizontalOffset = 0;     // added to the horizontal coordinate
    float depth = 0;                // the third coordinate
    float horizontalScale = 100.0f; // the width spans 1000 / scale lattice units
    float verticalScale = 100.0f;   // a height of one width spans 1000 / scale
    UInt32 octaves = 1;
    UInt8 mode = kSmooth;
};

class ProcNoiseRenderer : public BaseRenderer {
public:
    // Host and keyframe may be null: the line renders need neither. Builds
    // the noise tables on this thread, before any job can ask for them.
    ProcNoiseRenderer(Host* host, KeyFrame* keyFrame, const ProcNoiseDataBlock& block);
    ProcNoiseRenderer(const ProcNoiseRenderer&) = default;
    // Host and keyframe stay.
    ProcNoiseRenderer& operator=(const ProcNoiseRenderer& other);
    ~ProcNoiseRenderer() override = default;

    // Every row of the map, banded; without a host, on this thread with no
    // abort test.
    void RenderToFloatMap(Float32Map* map);
    void RenderToProcessMap(ChannelProcessMap* map);

    // One row of the map the running render was given.
    void RenderLine(SInt32 row);
    void RenderFloatMapLine(SInt32 row);
    void RenderProcessMapLine(SInt32 row);

    // count values normalised to 0..1 (-1..1 when signedRange); a line of
    // equal values stays as computed.
    void RenderNormalizedLine(float* out, UInt32 count, bool signedRange);
    // The first half normalised, the second its mirror image; the middle of
    // an odd count takes its neighbour's value.
    void RenderNormalizedMirroredLine(float* out, UInt32 count);

    // The grid of the last map render or line.
    float GetXStep() const { return fXStep; }
    float GetYStep() const { return fYStep; }
    float GetYStart() const { return fYStart; }
    float GetXExtent() const { return fXExtent; }
    float GetNormaliser() const { return fNormaliser; }

private:
    void CommonInits(SInt32 rows, SInt32 columns);
    // 1 / (1 + 1/2 + 1/4 + 1/6 + ...) over the octaves, 1 below two.
    void SetNormaliser();
    float OctaveSum(float x, float y) const;
    // The value of one map pixel before any inversion.
    float MapValue(float x, float y) const;
    void RenderBands(SInt32 rows);

    ProcNoiseDataBlock fBlock;
    bool fFieldRendering = false;
    bool fIsField2 = false;
    Float32Map* fFloatMap = nullptr;
    ChannelProcessMap* fProcessMap = nullptr;
    float fYStart = 0;
    float fYStep = 0;
    float fXStep = 0;
    float fNormaliser = 1.0f;
    float fXExtent = 0;
    UInt32 fRowLength = 0;
};

ZKT_END_NAMESPACE
