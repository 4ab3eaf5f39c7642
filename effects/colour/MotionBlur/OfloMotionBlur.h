// The Motion Blur smear object: the optical-flow warper of one frame pair
// with the magnitude maps and settings the smear reads, and its own motion
// estimate of the main and (under both masks) the foreground field.
#pragma once

#include "OpticalFlow/OpticalFlowWarper.h"
#include "ZktConfig.h"

ZKT_BEGIN_NAMESPACE

namespace MotionBlurFilterNS {
class MotionBlurFilter;
}

class OfloMotionBlur : public OpticalFlowWarper {
public:
    // What one estimate passes to the estimator.
    struct FlowSettings {
        SInt16 levelCount = 1;
        SInt16 finestLevel = 0;
        float velocityLimit = 0;
        float fgVelocityLimit = 0;
    };

    // Frames, output, masks and effect are borrowed. A failed allocation
    // releases what was made and passes on.
    OfloMotionBlur(MotionBlurFilterNS::MotionBlurFilter* effect, PixWorld* first, PixWorld* second,
                   PixWorld* output, ProcessMap* mask1, ProcessMap* mask2, bool fgSmear, bool smear,
                   float fgFalloff, float falloff);
    ~OfloMotionBlur() override;

    // true when the last estimate it ran stopped early (or would not fit
    // in memory); under reverse the frames swap places.
    bool ComputeFlow(bool reverse) override;
    void ReleaseMaps();

    // The pyramid depth of the output's size and the finest estimated
    // level, L - 3 held within 0 to 3.
    static SInt16 FinestLevel(SInt16 levelCount);
    FlowSettings GetFlowSettings() const;

    // trunc(v x 256) as the main or foreground magnitude threshold.
    void SetThreshold(float v);
    void SetFGThreshold(float v);
    // FloatToFixed24 of the fraction as the minimum smear weight; answers it.
    SInt32 SetForegroundMinWeight(float fraction);
    SInt32 SetBackgroundMinWeight(float fraction);

    ProcessMap* GetMagnitudeMap() const { return magnitudeMap; }
    ProcessMap* GetFGMagnitudeMap() const { return fgMagnitudeMap; }
    bool GetSmear() const { return smear; }
    bool GetFGSmear() const { return fgSmear; }
    float GetFalloff() const { return falloff; }
    float GetFGFalloff() const { return fgFalloff; }
    SInt32 GetThreshold() const { return threshold; }
    SInt32 GetFGThreshold() const { return fgThreshold; }
    SInt32 GetForegroundMinWeight() const { return fgMinWeight; }
    SInt32 GetBackgroundMinWeight() const { return bgMinWeight; }
    SInt32 GetProgressTotal() const { return progressTotal; }
    SInt32 GetProgressCount() const { return progressCount; }

protected:
    // One estimator run of a into x and y; true: stopped early or refused.
    bool EstimateWith(Float32Map* a, Float32Map* b, ProcessMap* mask, UInt8 maskMode, SInt16 finest,
                      float velocityLimit, ProcessMap* x, ProcessMap* y);

    ProcessMap* magnitudeMap = nullptr;
    ProcessMap* fgMagnitudeMap = nullptr;
    bool fgSmear = false;
    bool smear = false;
    float fgFalloff = 0;
    float falloff = 0;
    SInt32 threshold = 0;
    SInt32 fgThreshold = 0;
    SInt32 fgMinWeight = 0;
    SInt32 bgMinWeight = 0;
    MotionBlurFilterNS::MotionBlurFilter* effect = nullptr;
    SInt32 progressTotal = 1000;
    SInt32 progressCount = 1;
};

ZKT_END_NAMESPACE
