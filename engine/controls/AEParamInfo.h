// One row of an effect's static parameter table. Effect files build their
// table at load; the shell reads it to make one control per row.
#pragma once

#include "ZktConfig.h"
#include "params/ParameterValue.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

// The number of items of a '|'-separated popup text: 1 + the bars.
inline SInt32 NumMenuItems(const char* text) {
    SInt32 count = 1;
    if (text)
        for (const char* c = text; *c; ++c)
            count += *c == '|';
    return count;
}

struct AEParamInfo {
    // A row without its own default: popups pass NumMenuItems of their
    // text as count, other rows 0 and an empty text.
    AEParamInfo(SInt32 paramID, const char* name, SInt32 count, const char* popupText, SInt32 flags)
        : fParamID(paramID), fFlags(flags), fCount(count), fName(name), fPopupText(popupText) {}
    AEParamInfo(SInt32 paramID, const char* name, SInt32 count, SInt32 flags, bool defaultGiven,
                const ParameterValue& defaultValue)
        : fParamID(paramID), fFlags(flags), fCount(count), fName(name), fPopupText(nullptr),
          fDefaultGiven(defaultGiven), fDefault(defaultValue) {}

    // A slider linked to a master under a lock (a Scale Y that can follow
    // its Scale X); the shell builds it as any slider.
    AEParamInfo(SInt32 paramID, const char* name, bool defaultGiven, SInt32 master, SInt32 lock,
                SInt32 count, SInt32 flags, const ParameterValue& defaultValue)
        : fParamID(paramID), fSlot1(master), fSlot2(lock), fFlags(flags), fCount(count),
          fName(name), fPopupText(nullptr), fDefaultGiven(defaultGiven), fDefault(defaultValue) {}

    SInt32 GetParamID() const { return fParamID; }

    SInt32 fParamID;
    SInt32 fSlot1 = -1; // not read by the shell
    SInt32 fSlot2 = -1;
    // Host parameter flags; a preset header row keeps its picture number
    // in the low 16 bits.
    SInt32 fFlags;
    // Popup item count, slider precision, or a preset row's own value.
    SInt32 fCount;
    const char* fName;
    const char* fPopupText;
    bool fDefaultGiven = false;
    ParameterValue fDefault;
};

ZKT_END_NAMESPACE
