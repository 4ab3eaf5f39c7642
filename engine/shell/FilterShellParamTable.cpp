// The effect's parameter table made into controls: one control per row,
// chosen by the row's dictionary type.
#include "FilterShell.h"
#include "controls/AECustomControl.h"
#include "controls/AEParamInfo.h"
#include "controls/AEPathControl.h"
#include "controls/AEPresetHeaderControl.h"
#include "controls/AEStandardControls.h"
#include "controls/AETrackerControls.h"
#include "controls/ECWPaneControl.h"
#include "params/ParamDescriptionOwner.h"

// Walks the effect's parameter table once, makes one control for each row and registers it with
// the shell under consecutive indexes. The row's id gives its type through the dictionary, and the
// type picks the control's class. Flags and slider precision travel through class-wide defaults in
// AEControl, so they must be set before a control is made, and they stay as the last row left
// them. A row that yields no control still takes up its index, or the rows after it would no
// longer match the host's parameters.
ZKT_BEGIN_NAMESPACE

namespace {

// The four flag bits a table row may switch in the class-wide defaults.
constexpr SInt32 kTrackedFlags[] = {PF_ParamFlag_START_COLLAPSED, PF_ParamFlag_CANNOT_TIME_VARY,
                                    PF_ParamFlag_CANNOT_INTERP, PF_ParamFlag_SUPERVISE};

// Turns a null from the table into an empty string, so that a row may leave its text out.
const char* Text(const char* text) {
    return text ? text : "";
}

// The pane row of the effects that show one: seven widgets over a picture,
// reporting changes to the control of parameter 600.
AEControl* MakePaneRow(FilterShell* shell, SInt32 index) {
    // A negative number means that parameter 600 has no control, and 0 is passed instead.
    const SInt32 master = shell->GetControlNumber(600);
    auto* pane = new ECWPaneControl(index, "", 5087, master < 0 ? 0 : master, kPixSepNormal);
    pane->AddInertButton(1, shell, ShortPoint{5, 4}, 5096, 5097);
    pane->AddPixWorld(7, shell, ShortPoint{5, 28}, 20, 40);
    pane->AddInertButton(2, shell, ShortPoint{5, 72}, 5098, 5099);
    pane->AddButton(3, shell, ShortPoint{5, 96}, 5088, 5089);
    pane->AddButton(4, shell, ShortPoint{5, 120}, 5090, 5091);
    pane->AddButton(5, shell, ShortPoint{5, 144}, 5092, 5093);
    pane->AddButton(6, shell, ShortPoint{5, 168}, 5094, 5095);
    return pane;
}

} // namespace

// Row i gets index first + i, so with first 1 the third row is index 3. Rows must be added in
// order, because SetControl refuses an index out of turn. A null table or a count of zero changes
// nothing, not even the flag defaults.
void FilterShell::InitParamObjectArray(AEParamInfo* rows, SInt32 first, SInt32 count) {
    if (!rows || count <= 0)
        return;
    AEControl::SetDefaultParamFlags(AEControl::GetDefaultParamFlags() |
                                    PF_ParamFlag_START_COLLAPSED);
    // Mirrors the collapse bit just set in the defaults, so that each row can be compared with the
    // state the row before it left.
    SInt32 running = PF_ParamFlag_START_COLLAPSED;
    ParamDescriptionOwner owner;
    for (SInt32 i = 0; i < count; ++i) {
        const AEParamInfo& row = rows[i];
        const SInt32 index = first + i;
        const SInt32 id = row.GetParamID();
        const auto uid = static_cast<uint32_t>(id);
        // Entered before the control is made, so the id leads to its index even for a row whose
        // control fails.
        fParamIDMap.emplace(id, index);
        for (SInt32 bit : kTrackedFlags) {
            // Only bits that differ from the previous row are touched. If the collapse bit is on
            // and three rows in a row lack it, the first clears it and the other two change
            // nothing.
            if ((row.fFlags & bit) == (running & bit))
                continue;
            const SInt32 defaults = AEControl::GetDefaultParamFlags();
            AEControl::SetDefaultParamFlags((row.fFlags & bit) ? defaults | bit : defaults & ~bit);
            running = (running & ~bit) | (row.fFlags & bit);
        }

        const char* name = Text(row.fName);
        // The pane row is recognised by its id alone and does not go through the dictionary; the
        // same constant then serves as its case label.
        const SInt32 type = id == kPaneRowParamID ? kPaneRowParamID : owner.GetParameterType(uid);
        AEControl* control = nullptr;
        switch (type) {
        case 1: {
            auto* angle = new AEAngleControl(index, name, id, nullptr, 0);
            // Without a default in the table, the control keeps the one it was made with. Colours
            // and sliders follow the same rule.
            if (row.fDefaultGiven)
                angle->SetDefault(row.fDefault.GetFloat());
            control = angle;
            break;
        }
        case 2:
            // A point takes two ids, its own and the next one up, so the id after a point's must
            // not be given to another parameter.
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
            // Three types share the check box; 31 and 34 each switch on one argument. The default
            // is reduced to 0 or 1, so a stored 5 counts as on.
            control = new AECheckboxControl(index, name, Text(row.fPopupText),
                                            owner.GetDefaultValue(uid).GetLong() != 0 ? 1 : 0, id,
                                            0, type == 31 ? 1 : 0, type == 34);
            break;
        case 18:
            // The dictionary counts choices from 0 and the popup from 1, so a default of 0 selects
            // the first item. The row's count is the number of items.
            control =
                new AEPopupControl(index, name, row.fPopupText, static_cast<SInt16>(row.fCount),
                                   owner.GetDefaultValue(uid).GetLong() + 1, id, false);
            break;
        case 19:
            control = new AELayerControl(index, name,
                                         row.fDefaultGiven ? row.fDefault.GetLong() : 0, false);
            break;
        case 20:
            // The dictionary's default value and master number go where type 2 passes its id and
            // the next one.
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
            // An unchanged next index shows that nothing was registered for this row, so an empty
            // place is entered for it.
            if (fNextControlIndex == index)
                SetControl(index, nullptr);
            // Skips the registration at the end of the loop, which would otherwise enter this
            // index a second time.
            continue;
        }
        case 30:
            // Like type 2, the tracker point uses its own id and the next.
            control = new AETrackerPointControl(index, name, id, id + 1);
            break;
        case 32:
            control = new AEDynamicPopupControl(index, name, 1);
            break;
        case 33:
            control = new VKFOnlyLayerControl(index);
            break;
        case kPaneRowParamID:
            control = MakePaneRow(this, index);
            break;
        case 22:
            control = new AEPathControl(index, name, id);
            break;
        case 25:
            // The count is no number of items here; it goes to the control as an extra argument,
            // and the row's flags are passed directly as well.
            control = new AEPartialPresetControl(index, name, static_cast<SInt16>(row.fFlags),
                                                 kPixSepNormal, static_cast<UInt16>(row.fCount));
            break;
        case 26:
            control = new AEPixelChooserPresetControl(index, name, static_cast<SInt16>(row.fFlags),
                                                      kPixSepNormal);
            break;
        case 27:
            control = new AEDynamicPixMapSeparatorControl(
                index, name, static_cast<SInt16>(row.fFlags), kPixSepNormal);
            break;
        case 29:
            control = new AEGradientPresetControl(index, name, static_cast<SInt16>(row.fFlags),
                                                  kPixSepNormal);
            break;
        default: {
            // For a slider the row's count is its precision. The constructor is not given it, so
            // the class-wide default has to be set first.
            AEControl::SetDefaultPrecision(static_cast<UInt16>(static_cast<SInt16>(row.fCount)));
            auto* slider = new AEFixSliderControl(index, name, id, 1, nullptr, nullptr, 0);
            // Type 35 is an ordinary slider apart from this flag; every type without a case of its
            // own also becomes a slider.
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
