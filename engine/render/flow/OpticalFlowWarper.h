// One frame pair and the motion field between them, kept as two 16.16
// process maps (and a foreground field when two masks are given). The
// field is estimated only while it is not valid; a subclass replaces
// ComputeFlow with an estimate of its own.
#pragma once

#include "ZktConfig.h"
#include "foundation/PixTypes.h"
#include "image/Float32Map.h"
#include "image/ProcessMap.h"
#include "params/StreamInPointer.h"
#include "zktport/MacTypes.h"

#include <memory>

ZKT_BEGIN_NAMESPACE

class BigEndian;
class Host;
class KeyFrame;
class OpticalFlowEstimator;
class PixWorld;
class Stream;

// The full value of a prepared mask, in both builds.
constexpr SInt32 kFlowMaskFull = 0x1000000;

class OpticalFlowWarper {
public:
    // A single mask counts as none. Frames, destination, masks, keyframe
    // and host belong to the caller.
    OpticalFlowWarper(Host* host, KeyFrame* keyFrame, PixWorld* firstFrame, PixWorld* secondFrame,
                      PixWorld* destination, ProcessMap* firstMask, ProcessMap* secondMask);
    virtual ~OpticalFlowWarper();
    OpticalFlowWarper(const OpticalFlowWarper&) = delete;
    OpticalFlowWarper& operator=(const OpticalFlowWarper&) = delete;

    // true: the estimate was aborted or failed (or would not fit in
    // memory); false: done, not needed, or frames not valid.
    virtual bool ComputeFlow(bool reverse);

    bool FlowNeedsUpdate() const;
    void SetFlowNeedsUpdate(bool b) { flowNeedsUpdate = b; }
    ProcessMap* GetFlowX() const { return flowX; }
    ProcessMap* GetFlowY() const { return flowY; }
    ProcessMap* GetForegroundFlowX() const { return fgFlowX; }
    ProcessMap* GetForegroundFlowY() const { return fgFlowY; }

    void WriteFlow(Stream* out) const;
    void ReadFlow(StreamInPointer<BigEndian>* in);

    // Both frames moved along the field to time t (0: frame A, 1: frame B)
    // into their own outputs, all four of the field's size. Under reverse
    // the field runs from B to A. false: the outputs were left as they were
    // (no field, or images of other sizes).
    bool WarpFramePair(const PixWorld& frameA, const PixWorld& warpedA, const PixWorld& frameB,
                       const PixWorld& warpedB, float t, bool reverse) const;
    // WarpFramePair a row at a time, for a caller that uses each warped row
    // at once: PreparePairWarp checks the frames (valid false: no field, or
    // frames of another size) and WarpPairRow writes row y of both warped
    // frames, the field's width each.
    struct PairWarp {
        bool valid = false;
        bool copies = false; // frames under three pixels: the frames' rows
        SInt32 kA = 0, kB = 0, width = 0;
        SInt16 minX = 0, maxX = 0, minY = 0, maxY = 0;
    };
    PairWarp PreparePairWarp(const PixWorld& frameA, const PixWorld& frameB, float t,
                             bool reverse) const;
    void WarpPairRow(const PairWarp& warp, const PixWorld& frameA, const PixWorld& frameB, SInt32 y,
                     EnginePixel* outA, EnginePixel* outB) const;
    // The pixel at a 16.16 position; the position and its right and lower
    // neighbours lie inside the image.
    static EnginePixel SampleBilinear(const PixWorld& source, SInt32 x, SInt32 y);

    // The field drawn as lines over the destination: red for the main
    // field, blue for the foreground field.
    void CompositeMotionVectors(const PixWorld& destination) const;
    void CompositeForegroundVectors(const PixWorld& destination) const;
    void DrawMotionVectors(const PixWorld& layer, SInt16 spacing, float scale) const;
    void DrawForegroundVectors(const PixWorld& layer, SInt16 spacing, float scale) const;
    // The grid step of "Display Density" over a destination of that width.
    static SInt16 VectorSpacing(SInt32 width, float density);

    // What a frame's float map is multiplied by as it is extracted, so that
    // the estimator sees luminance times alpha on the 0..255 scale in both
    // builds.
#if ZKT_IS_16BIT
    // The estimator's constants are on the 0..255 scale.
    static constexpr float kEightBitScale = 255.0f / 32768.0f;
#else
    static constexpr float kEightBitScale = 1.0f;
#endif
    // 0 stays 0, every positive value becomes kFlowMaskFull.
    static void PrepareMask(ProcessMap& mask);

protected:
    struct Settings {
        SInt16 startLevel = 1;
        float contrastScale = 0.99f;
        float stepLimit = 0;
        float noiseTerm = 0;
    };
    // Both frames as the estimator's maps (0..255 in both builds); a is
    // the estimate's first image, the second frame under reverse.
    struct FrameMaps {
        std::unique_ptr<Float32Map> first;
        std::unique_ptr<Float32Map> second;
        Float32Map* a = nullptr;
        Float32Map* b = nullptr;
    };
    // false when either map cannot be had or the kept field is valid.
    bool PrepareFrameMaps(bool reverse, FrameMaps& maps) const;
    // Runs a configured estimator and converts its field into x and y;
    // true: aborted or failed, the maps then keep what they hold.
    static bool EstimateInto(OpticalFlowEstimator& estimator, ProcessMap* x, ProcessMap* y);
    // Estimates A towards B into x and y; true: aborted or failed.
    bool RunEstimator(Float32Map* a, Float32Map* b, ProcessMap* estimateMask, UInt8 maskMode,
                      const Settings& settings, ProcessMap* x, ProcessMap* y);
    float ParamFloat(UInt32 id) const;
    void CompositeVectors(const PixWorld& destination, const ProcessMap* x, const ProcessMap* y,
                          bool foreground) const;
    void DrawVectors(const PixWorld& layer, SInt16 spacing, float scale, const ProcessMap* x,
                     const ProcessMap* y, EnginePixel colour) const;
    SInt32 ParamLong(UInt32 id) const;

    PixWorld* firstFrame = nullptr;
    PixWorld* secondFrame = nullptr;
    PixWorld* destination = nullptr;
    ProcessMap* flowX = nullptr;
    ProcessMap* flowY = nullptr;
    ProcessMap* fgFlowX = nullptr;
    ProcessMap* fgFlowY = nullptr;
    bool flowNeedsUpdate = true;
    SInt16 frameWidth = 0;
    SInt16 frameHeight = 0;
    SInt32 sampleLeft = 0;
    SInt32 sampleTop = 0;
    SInt32 sampleRight = 0;
    SInt32 sampleBottom = 0;
    ProcessMap* firstMask = nullptr;
    ProcessMap* secondMask = nullptr;
    KeyFrame* keyFrame = nullptr;
    Host* host = nullptr;
};

ZKT_END_NAMESPACE
