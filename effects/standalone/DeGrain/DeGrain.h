// "ZKT DeGrain": measures the grain of a square box of a layer as three
// radial spectrum profiles and removes grain of that character from every
// frame per frequency, then restores detail that changed too much. The
// profiles outlive the effect object (one per host call) in the instance's
// sequence record.
#pragma once

#include "DeGrainSample.h"
#include "DeGrainSequenceData.h"
#include "FFT2D.h"
#include "SFilterShell.h"
#include "SampleView.h"
#include "foundation/Geometry2D.h"

#include <cstdint>
#include <vector>

ZKT_BEGIN_NAMESPACE

class DeGrain : public SFilterShell {
public:
    enum : UInt32 {
        kViewID = 851,
        kViewContrastID = 801,
        kSetupID = 852,
        kLockSampleID = 811,
        kSampleGroupID = 812,
        kSampleLayerID = 802,
        kSampleSizeID = 803,
        kSampleCenterID = 804,
        kSampleCenterYID = 805,
        kSampleFrameID = 806,
        kSampleGroupEndID = 813,
        kFilterStrengthID = 807,
        kHiPassID = 808,
        kThresholdID = 809,
        kEdgePaddingID = 810,
        kMixID = 520
    };
    enum View : SInt32 { kFinalOutput = 0, kSampleLayerView = 1, kRemovedGrain = 2 };
    enum Setup : SInt32 {
        kNormal = 0,
        kSelectSample = 1,
        kBlurGrain = 2,
        kSuppressRipples = 3,
        kRestoreDetail = 4
    };
    static constexpr SInt32 kRowCount = 46;
    static constexpr SInt32 kMinSample = 16;

    // What a Setup step makes of the stored parameters.
    struct SetupValues {
        SInt32 view;
        bool lockSample;
        SInt32 edgePadding;
        float hiPass;
        float threshold;
    };
    static SetupValues ApplySetup(SInt32 setup, const SetupValues& stored);
    // Columns (or rows) added to a frame side so the transform is a
    // multiple of 4 at least pad larger.
    static int32_t PaddingFor(int32_t side, int32_t pad);

    DeGrain();
    ~DeGrain() override;

    bool HasSequenceData() override { return true; }
    bool HasMotionTracker() const override { return false; }
    void SequenceSetup() override;
    void SequenceSetdown() override;
    void Read(Stream& stream) override;
    void Write(Stream& stream) override;
    AvxFieldRndrOption GetFieldRenderDefaultValue() const override { return 3; }
    AVXFieldRndrMenuChoices GetFieldRenderPopupContent() const override { return 0; }
    void RenderCore(const PixWorld& source, PixWorld& destination) override;
    void SuperviseEffectControls(PF_ParamDef* params, const PF_ParamUtilsSuite1* suite) override;
    // Answered for the host; nothing here asks it.
    virtual SInt32 GetEffectNumber() const { return 128; }

    // The record in the host's sequence data, or null.
    DeGrainSequenceData* FetchSequenceData();

    void LoadSampleChannel(const WorldRows& sample, int32_t top, int32_t left, SInt32 j);
    void LoadPaddedChannel(const WorldRows& source, SInt32 j);
    void FilterChannel(float strength, SInt32 j);
    void StoreChannel(const WorldRows& destination, SInt32 j);
    void RestoreDetail(const WorldRows& destination, const WorldRows& source, float threshold);
    void ShowRemovedGrain(const WorldRows& destination, const WorldRows& source, float contrast);

    DeGrainSample work[3];

private:
    void InitParameterMap(ParamDescription& d);
    // The record, made and stored when the host kept none.
    DeGrainSequenceData* FetchOrCreate();
    bool HasParamChanged(UInt32 paramID, const PF_ParamUtilsSuite1* suite);

    // The filter transform's pass, in bands on the host's queue where it
    // can be cut into chunks.
    void Transform(bool inverse);
    // Each cell's radial bin of the filter transform's half spectrum.
    void MakeBinTable();

    FFT2D sampleFFT;
    DeGrainSequenceData* seq = nullptr;
    // The filter pass's transform while the pass runs: the record's.
    FFT2D* filterFFT = nullptr;
    std::vector<uint8_t> bins;
    std::vector<float> magnitudes;
};

ZKT_END_NAMESPACE
