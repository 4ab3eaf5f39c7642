// "ZKT Match Grain": measures the grain of a square sample of a layer as
// three radial spectrum signatures and lays grain of the same character over
// its source. The measured grain outlives the effect object (one per host
// call) in a block of the instance's sequence data.
#pragma once

#include "FFT2D.h"
#include "GrainRecord.h"
#include "GrainRect.h"
#include "SFilterShell.h"
#include "SampleView.h"
#include "foundation/Geometry2D.h"

#include <cstddef>
#include <cstdint>
#include <functional>

ZKT_BEGIN_NAMESPACE

// The grain block: the same bytes in both builds, since the 16-bit build
// hands it to its 8-bit twin.
struct GrainSequenceData {
    static constexpr int32_t kVersion = 1;
    static constexpr int32_t kSize = 6488;

    int32_t version;
    int32_t size;
    GrainRecord records[3]; // red, green, blue
    unsigned char grainName[256];
    unsigned char needsAnalysis;
    unsigned char paramState[16]; // the host's state record, byte for byte
    unsigned char padding[3];

    // A fresh block: flat records, empty name, analysis due.
    GrainSequenceData();
    bool IsValid() const { return version == kVersion && size == kSize; }
};

static_assert(sizeof(GrainSequenceData) == 6488, "the grain block is 6488 bytes");
static_assert(offsetof(GrainSequenceData, records) == 8, "records follow version and size");
static_assert(offsetof(GrainSequenceData, grainName) == 8 + 3 * 2068, "name follows records");
static_assert(offsetof(GrainSequenceData, needsAnalysis) == 6468, "flag follows the name");
static_assert(offsetof(GrainSequenceData, paramState) == 6469, "state follows the flag");

class MatchGrain : public SFilterShell {
public:
    enum : UInt32 {
        kGrainPresetsID = 813,
        kViewID = 851,
        kGrainID = 852,
        kMatchContrastID = 812,
        kGrainContrastID = 802,
        kGrainSizeID = 803,
        kGrainFilterID = 810,
        kLockSampleID = 815,
        kSampleGroupID = 816,
        kSampleLayerID = 801,
        kSampleFrameID = 814,
        kSampleSizeID = 804,
        kSampleCenterID = 805,
        kSampleCenterYID = 806,
        kSampleGroupEndID = 817,
        kRandomSeedID = 811,
        kMixID = 520
    };
    enum View : SInt32 { kFinalOutput = 0, kSampleLayerView = 1, kGeneratedGrain = 2 };
    static constexpr SInt32 kRowCount = 47;
    static constexpr UInt32 kPresetMagic = 0x67727367; // "grsg"
    static constexpr SInt32 kPresetTag = 1;

    MatchGrain();
    ~MatchGrain() override;

    SInt32 HandleAECustomInit(SInt32 controlIndex, AEParamInfo& row) override;
    bool HasSequenceData() override { return true; }
    bool HasMotionTracker() const override { return false; }
    void SequenceSetup() override;
    void SequenceSetdown() override;
    void Read(Stream& stream) override;
    void Write(Stream& stream) override;
    bool CustomControlEventFilter(PF_EventExtra& event, UInt16 command, bool* changed) override;
    AvxFieldRndrOption GetFieldRenderDefaultValue() const override { return 3; }
    AVXFieldRndrMenuChoices GetFieldRenderPopupContent() const override { return 0; }
    void SaveSpecialPresetBlocks() override;
    void LoadSpecialPresetBlocks() override;
    std::string WhyPresetBlocksRefused(PresetParameters& preset) override;
    void RenderCore(const PixWorld& source, PixWorld& destination) override;
    void SuperviseEffectControls(PF_ParamDef* params, const PF_ParamUtilsSuite1* suite) override;
    // Answered for the host; nothing here asks it.
    virtual SInt32 GetEffectNumber() const { return 134; }

    // The block in the host's sequence data, or none; create makes one when
    // there is no valid block.
    GrainSequenceData* GetGrainData(bool create);
    void GetGrainName(unsigned char* out);
    void SetGrainName(const unsigned char* name);
    void WriteGrainRecords(Stream& out);
    void ReadGrainRecords(Stream& in);
    void LockSample();
    // A grain preset file's body from and to the block's records; a body
    // that is refused is said in why.
    bool ReadGrainFile(Stream& in, std::string& why);
    void WriteGrainFile(Stream& out);

    // Work on the destination's rows in the grain's last passes: beside the
    // last plane's sum, once every plane before the last has written the
    // row; after the last plane has written it.
    struct GrainRowWork {
        std::function<void(int32_t)> besideLastSum;
        std::function<void(int32_t)> afterLastPlane;
    };
    // The grain planes' channels of the destination, and rowWork's.
    void SynthesizeGrain(const WorldRows& destination, bool rgb, float filter, float size,
                         bool matchContrast, float contrast, SInt32 seed,
                         const GrainRowWork& rowWork);
    void ReadSampleChannel(const WorldRows& sample, const ShortRect& layerRect, SInt32 channel);
    bool HasParamChanged(UInt32 paramID, const PF_ParamUtilsSuite1* suite);

    const FFT2D& GrainTransform() const { return fGrainFFT; }

private:
    void InitParameterMap(ParamDescription& d);
    // The records in use: the block's, or flat defaults without one.
    const GrainRecord* Records();

    FFT2D fSampleFFT;
    FFT2D fGrainFFT;
    GrainSequenceData* fGrainData = nullptr;
};

void ThrowIfError(long error);

ZKT_END_NAMESPACE
