// The Motion Blur smear object: the optical-flow warper of one frame pair
// with the magnitude maps and settings the smear reads, and its own motion
// estimate of the main and (under both masks) the foreground field.
#pragma once

#include "render/flow/OpticalFlowWarper.h"
#include "ZktConfig.h"

#include <vector>

ZKT_BEGIN_NAMESPACE

namespace MotionBlurFilterNS {
class MotionBlurFilter;
}

class FilterUtil;
class Host;

// a x b / 2^24: a 16.16 tap offset times a 16.16 step as 24.8.
SInt32 FixedMulTo24(SInt32 a, SInt32 b);
// Colours times alpha in place, and back (alpha 0 gives colour 0; an
// opaque pixel, or one whose alpha is past full scale, is left alone).
// Both in bands on host's queue where it has one.
void PremultiplyWorld(PixWorld& world, Host* host = nullptr);
void UnpremultiplyWorld(PixWorld& world, Host* host = nullptr);
// The reciprocal table of the un-premultiply: full x 65536 / a, rounded.
UInt32 UnpremultiplyReciprocal(SInt32 alpha);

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

    // Passes by tap count 0 to 5 (only 3, 4 and 5 are asked for).
    using PassCounts = SInt32[6];

    // The frame smeared along its own motion (amount > 0), sharpened where
    // it moves (< 0) or left as it is, into the destination.
    void BlurFrame(const PixWorld& source, float amount);
    // The main and the foreground layer, blended through the first mask.
    void BlurFrameWithForeground(const PixWorld& source, float fgAmount, float amount);
    // Motion lengths (24.8, multiples of 1/16 pixel) and the largest, in
    // bands on host's queue where it has one.
    static void BuildMagnitudeMap(const ProcessMap* x, const ProcessMap* y, ProcessMap* magnitude,
                                  SInt32* largest, Host* host = nullptr);
    // The sample count of a layer as pass counts: minimum factor and cap
    // of the pass, highQuality lifting the cap.
    static void PlanSamples(SInt32 largest, float amount, float minimumFactor, SInt32 cap,
                            bool highQuality, PassCounts& passes);
    // 64 per unit of the rounded negative amount.
    static SInt32 SharpenStrength(float amount);
    struct SmearStep {
        SInt32 taps;
        SInt32 step;
    };
    // The passes in their order (3, 4, 5, then 2 taps) with their steps.
    static std::vector<SmearStep> PlanPasses(SInt32 length, const PassCounts& passes);
    // Passes of 3, 4, 5 and 2 taps, each sampling the one before; the
    // source ends premultiplied, the destination straight.
    void Smear(PixWorld& source, PixWorld& destination, const ProcessMap* x, const ProcessMap* y,
               const ProcessMap* magnitude, SInt32 length, const PassCounts& passes,
               SInt32 threshold, float falloff, bool smearMode);
    // One smear of every pixel; the status of a stopping progress report.
    SInt32 SmearPass(const FilterUtil& sampler, const PixWorld& source, const PixWorld& destination,
                     const ProcessMap* x, const ProcessMap* y, const ProcessMap* magnitude,
                     const SInt32* offsets, SInt32 taps, SInt32 step, float falloff,
                     SInt32 threshold);
    // The tap weights of one pass, summing to one.
    static void TapWeights(SInt32 taps, SInt32 step, float falloff, float* weights);
    static void TapOffsets(SInt32 taps, bool smearMode, SInt32* offsets);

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
    void Sharpen(const PixWorld& source, const PixWorld& sharpened, const PixWorld& target,
                 const ProcessMap& magnitude, SInt32 threshold, float amount);
    // One layer's smear or sharpening of work into target (the
    // foreground pass's form, cap 12).
    void BlurLayer(const PixWorld& source, PixWorld& work, PixWorld& target, const ProcessMap* x,
                   const ProcessMap* y, ProcessMap* magnitude, SInt32 largest, float amount,
                   SInt32 layerThreshold, float layerFalloff, bool layerSmear);
    bool HighQuality() const;
    unsigned char FieldRendering() const;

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
