// The effect's parameter table made into controls: one control per row,
// chosen by the row's dictionary type.
#include "AEParamInfo.h"
#include "AEStandardControls.h"
#include "FilterShell.h"
#include "ParamDescriptionOwner.h"

#include <map>

ZKT_BEGIN_NAMESPACE

namespace {

std::map<SInt32, ParamRowBuilder>& RowBuilders() {
    static std::map<SInt32, ParamRowBuilder> builders;
    return builders;
}

// The four flag bits a table row may switch in the class-wide defaults.
constexpr SInt32 kTrackedFlags[] = {PF_ParamFlag_START_COLLAPSED, PF_ParamFlag_CANNOT_TIME_VARY,
                                    PF_ParamFlag_CANNOT_INTERP, PF_ParamFlag_SUPERVISE};

const char* Text(const char* text) {
    return text ? text : "";
}

} // namespace

void SetParamRowBuilder(SInt32 typeOrID, ParamRowBuilder builder) {
    if (builder)
        RowBuilders()[typeOrID] = builder;
    else
        RowBuilders().erase(typeOrID);
}

ParamRowBuilder GetParamRowBuilder(SInt32 typeOrID) {
    auto it = RowBuilders().find(typeOrID);
    return it == RowBuilders().end() ? nullptr : it->second;
}

void FilterShell::InitParamObjectArray(AEParamInfo* rows, SInt32 first, SInt32 count) {
    if (!rows || count <= 0)
        return;
    AEControl::SetDefaultParamFlags(AEControl::GetDefaultParamFlags() |
                                    PF_ParamFlag_START_COLLAPSED);
    SInt32 running = PF_ParamFlag_START_COLLAPSED;
    ParamDescriptionOwner owner;
    for (SInt32 i = 0; i < count; ++i) {
        const AEParamInfo& row = rows[i];
        const SInt32 index = first + i;
        const SInt32 id = row.GetParamID();
        const auto uid = static_cast<uint32_t>(id);
        fParamIDMap.emplace(id, index);
        for (SInt32 bit : kTrackedFlags) {
            if ((row.fFlags & bit) == (running & bit))
                continue;
            const SInt32 defaults = AEControl::GetDefaultParamFlags();
            AEControl::SetDefaultParamFlags((row.fFlags & bit) ? defaults | bit : defaults & ~bit);
            running = (running & ~bit) | (row.fFlags & bit);
        }

        const char* name = Text(row.fName);
        const SInt32 type = id == kPaneRowParamID ? kPaneRowParamID : owner.GetParameterType(uid);
        AEControl* control = nullptr;
        switch (type) {
        case 1: {
            auto* angle = new AEAngleControl(index, name, id, nullptr, 0);
            if (row.fDefaultGiven)
                angle->SetDefault(row.fDefault.GetFloat());
            control = angle;
            break;
        }
        case 2:
            control = new AEPointControl(
                index, name, id, id + 1, 1,
                GetControl(static_cast<SInt32>(owner.GetMasterParamNo(uid))), nullptr, 0);
            break;
        case 12: {
            auto* colour = new AEColorControl(index, name, id);
            if (row.fDefaultGiven)
                colour->SetDefault(row.fDefault.GetPix32());
            control = colour;
            break;
        }
        case 17:
        case 31:
        case 34:
            control = new AECheckboxControl(index, name, Text(row.fPopupText),
                                            owner.GetDefaultValue(uid).GetLong() != 0 ? 1 : 0, id,
                                            0, type == 31 ? 1 : 0, type == 34);
            break;
        case 18:
            control =
                new AEPopupControl(index, name, row.fPopupText, static_cast<SInt16>(row.fCount),
                                   owner.GetDefaultValue(uid).GetLong() + 1, id, false);
            break;
        case 19:
            control = new AELayerControl(index, name,
                                         row.fDefaultGiven ? row.fDefault.GetLong() : 0, false);
            break;
        case 20:
            control = new AEPointControl(index, name, owner.GetDefaultValue(uid).GetLong(),
                                         static_cast<SInt32>(owner.GetMasterParamNo(uid)), 1,
                                         nullptr, nullptr, 0);
            break;
        case 23:
            control = new AEGroupStartControl(index, name);
            break;
        case 24:
            control = new AEGroupEndControl(index);
            break;
        case 28: {
            // The effect registers the control itself. One it does not
            // make still takes its place, so that later rows keep their
            // indexes; the failure becomes the command's status.
            const SInt32 status = HandleAECustomInit(index, rows[i]);
            if (status != 0)
                SetErrorStatus(static_cast<SInt16>(status));
            if (fNextControlIndex == index)
                SetControl(index, nullptr);
            continue;
        }
        case 32:
            control = new AEDynamicPopupControl(index, name, 1);
            break;
        case 33:
            control = new VKFOnlyLayerControl(index);
            break;
        case kPaneRowParamID:
        case 22:
        case 25:
        case 26:
        case 27:
        case 29:
        case 30:
            if (ParamRowBuilder build = GetParamRowBuilder(type))
                control = build(*this, index, row);
            break;
        default: {
            AEControl::SetDefaultPrecision(static_cast<UInt16>(static_cast<SInt16>(row.fCount)));
            auto* slider = new AEFixSliderControl(index, name, id, 1, nullptr, nullptr, 0);
            slider->SetLastFlag(type == 35);
            if (row.fDefaultGiven)
                slider->SetDefault(row.fDefault.GetFloat());
            control = slider;
            break;
        }
        }
        // A control the list does not take (out of order, beyond the
        // count) would otherwise be lost.
        if (SetControl(index, control) != 0)
            delete control;
    }
}

ZKT_END_NAMESPACE
