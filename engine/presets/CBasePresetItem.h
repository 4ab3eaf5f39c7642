// One entry of a preset selector's browse list and its stream form.
#pragma once

#include "PresetParameters.h"
#include "ZktConfig.h"

#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

class FilterShell;
class Stream;

// Base of a list entry. Category, name and time stamp go to the stream; the shell pointer and the
// selection flag do not, so a newly built item starts unselected.
class CBasePresetItem {
public:
    static constexpr SInt16 kItemVersion = 1;
    // The item version read last, by any item.
    static SInt16 sLastItemVersion;

    explicit CBasePresetItem(FilterShell* shell);
    CBasePresetItem(const unsigned char* category, const unsigned char* name, FilterShell* shell);
    virtual ~CBasePresetItem() = default;

    virtual void Changed() {}
    virtual void Changed(SInt32) {}
    virtual void ReadFromStream(Stream& stream);
    virtual void WriteToStream(Stream& stream);
    virtual void Refresh() {}
    // Ignored at this level; CZKTPresetItem overrides it to store the name.
    virtual void SetName(const unsigned char*) {}

    // Points into the item itself, so the pointer lasts no longer than the item and a later
    // SetName can change the text behind it.
    const unsigned char* GetName() const { return fName; }
    const unsigned char* GetCategory() const { return fCategory; }
    UInt32 GetTimeStamp() const { return fTimeStamp; }
    bool IsSelected() const { return fSelected; }
    void SetSelected(bool selected) { fSelected = selected; }

protected:
    Str255 fCategory = {0};
    Str255 fName = {0};
    FilterShell* fShell;
    // Seconds from std::time, set at construction and replaced by the stored value when the item
    // is read.
    UInt32 fTimeStamp;
    bool fSelected = false;
};

class CZKTPresetItem : public CBasePresetItem {
public:
    // Numbers only the derived part of the record, separately from kItemVersion; a higher number
    // in the stream is refused.
    static constexpr SInt16 kPresetItemVersion = 1;
    static constexpr SInt16 kIncompatibleAlert = 71;

    // Reads one item record when the stream is still good.
    CZKTPresetItem(Stream& stream, FilterShell* shell);
    CZKTPresetItem(const PresetParameters& preset, const unsigned char* name,
                   const unsigned char* category, FilterShell* shell);

    void ReadFromStream(Stream& stream) override;
    void WriteToStream(Stream& stream) override;
    void SetName(const unsigned char* name) override;
    // Gives access to the member itself, so edits made through it are what WriteToStream later
    // saves.
    virtual PresetParameters* GetPresetParameters() { return &fPreset; }

private:
    PresetParameters fPreset;
};

ZKT_END_NAMESPACE
