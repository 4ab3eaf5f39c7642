// One preset: a named snapshot of an effect's parameter values, with tagged
// data blocks for state that is no host parameter, and its ".zkp" file form.
#pragma once

#include "ZktConfig.h"
#include "params/Stream.h"
#include "platform/Handles.h"

#include "zkthost/EffectInterface.h"
#include "zktport/MacTypes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

ZKT_BEGIN_NAMESPACE

class FilterShell;

// One saved parameter, 20 bytes in the file.
struct aecontrol {
    SInt32 paramID = 0;
    SInt32 choice = 0; // popup choice; checkbox state
    SInt32 value = 0;  // slider, fixed slider, angle (16.16), point X
    SInt32 pointY = 0;
    PF_Pixel color = {0, 0, 0, 0};
    // The number the file holds for the choice where the load read another
    // from it (the chooser's Shape, by its low byte): a warning names it.
    std::optional<SInt32> fileChoice;
};

// A tagged data block; owns its bytes.
class PresetBlock {
public:
    PresetBlock(SInt32 tag, HandleStruct* data) : fTag(tag), fData(data) {}
    PresetBlock(const PresetBlock& other);
    PresetBlock& operator=(const PresetBlock& other);
    PresetBlock(PresetBlock&& other) noexcept : fTag(other.fTag), fData(other.fData) {
        other.fData = nullptr;
    }
    PresetBlock& operator=(PresetBlock&& other) noexcept;
    ~PresetBlock();

    SInt32 Tag() const { return fTag; }
    HandleStruct* Data() const { return fData; }
    SInt32 Size() const { return GetHandleStructSize(fData); }

private:
    SInt32 fTag;
    HandleStruct* fData;
};

class PresetParameters {
public:
    static const SInt16 kVersion;
    // Alert entry shown when a block's memory cannot be had.
    static constexpr SInt16 kMemoryAllocationAlert = 74;

    PresetParameters(SInt32 count, FilterShell* shell);
    PresetParameters(const PresetParameters&) = default;
    PresetParameters& operator=(const PresetParameters&) = default;
    virtual ~PresetParameters() = default;

    static SInt32 GetPresetVersion() { return kVersion; }
    SInt16 GetVersion() const { return kVersion; }

    void SetPresetName(const unsigned char* name);
    unsigned char* GetPresetName(unsigned char* out) const;
    void SetFilterName(const unsigned char* name);
    unsigned char* GetFilterName(unsigned char* out) const;

    SInt32 GetNumParams() const { return fNumParams; }
    void SetNumUnsupportedParams(SInt32 n) { fNumUnsupported = n; }
    SInt32 GetNumUnsupportedParams() const { return fNumUnsupported; }
    void SetSharesLightRaysPresets(bool shares) { fSharesLightRays = shares; }
    bool GetSharesLightRaysPresets() const { return fSharesLightRays; }

    std::vector<aecontrol> GetControlList() const { return fControls; }
    SInt32 GetParamIndex(SInt32 id) const;
    bool GetParamValue(SInt32 id, aecontrol& out) const;
    SInt32 AddNewParam(SInt32 id);
    void SetPresetParamID(SInt32 index, SInt32 id);
    SInt32 GetPresetParamID(SInt32 index) const;

    void SetSliderValue(SInt32 index, SInt32 v);
    void SetFixSliderValue(SInt32 index, SInt32 v);
    void SetAngleValue(SInt32 index, SInt32 v);
    void SetCheckboxValue(SInt32 index, char c);
    void SetPopupValue(SInt32 index, SInt32 v);
    void SetPointValue(SInt32 index, SInt32 x, SInt32 y);
    void SetColorValue(SInt32 index, PF_Pixel color);

    void AddNewBlock(SInt32 tag, HandleStruct* data);
    void ClearPresetBlocks() { fBlocks.clear(); }
    SInt32 NumPresetBlocks() const { return static_cast<SInt32>(fBlocks.size()); }
    SInt32 GetBlockTag(SInt32 index) const;
    void GetBlockHandle(SInt32 index, HandleStruct*& out) const;

    // Both report through the stream's status.
    void Read(Stream& stream);
    void Write(Stream& stream, const SInt32* ids = nullptr, UInt32 idCount = 0);

private:
    aecontrol* Record(SInt32 index);
    SInt32 ChoiceToFile(const aecontrol& record) const;
    SInt32 ChoiceFromFile(SInt32 id, SInt32 stored) const;
    void WriteRecord(Stream& stream, const aecontrol& record) const;
    void ReadBody(Stream& stream);

    Str255 fPresetName = {0};
    Str255 fFilterName = {0};
    SInt32 fNumParams;
    SInt32 fNumUnsupported = 0;
    bool fSharesLightRays = false;
    std::vector<aecontrol> fControls;
    std::vector<PresetBlock> fBlocks;
    FilterShell* fShell;
};

// A record held to the parameter it is applied to, as a user's typed value
// is: a slider's, fixed slider's or angle's value within its valid range
// (where it declares one), a checkbox's 0 or 1, a popup's one of its items.
// A record from a file may hold any number, and the effects trust their
// parameters' ranges for sizes and shifts. Answers the record with what is
// taken; note says what was outside and what was taken ("-32768 is outside
// its range 0 to 100; taken as 0"), empty when the record applies as it is.
aecontrol HoldPresetRecord(const PF_ParamDef& def, const aecontrol& record, std::string& note);

ZKT_END_NAMESPACE
