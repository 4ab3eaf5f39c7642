// Presets and the host's parameters: taking a preset from the current
// values, applying one back, and the commands of the preset header rows.
#include "FilterShell.h"

#include "controls/AEControl.h"
#include "controls/AEPresetHeaderControl.h"
#include "controls/AEStandardControls.h"
#include "controls/ECWPopup.h"
#include "files/FileDescriptor.h"
#include "foundation/ArrayUtilities.h"
#include "platform/ProductKey.h"
#include "platform/StringUtilities.h"
#include "presets/CBasePresetSelector.h"
#include "presets/CDirectoryListMenuHandler.h"
#include "presets/PresetParameters.h"

#include "zktport/Alerts.h"
#include "zktport/DeviceContext.h"
#include "zktport/Shell.h"
#include "zktport/ShownText.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

// Moves settings between the host's parameters and the preset held in fPresetData, in both
// directions, and answers the buttons and menus of the preset header rows. A button or menu
// command first takes the current values into fPresetData, then a selector saves it, or a file is
// read over it and applied. Loads for a whole effect, a pixel chooser, a gradient or a list of IDs
// differ in which records they pick, and meet in CopyOnePresetParameterToAE, which writes the
// host's value and raises its change flag. Points travel as thousandths of the layer side, so a
// preset fits layers of other sizes.
ZKT_BEGIN_NAMESPACE

namespace {

// Parameter IDs with this value in their upper 16 bits are left out both when a preset is taken
// and when one is applied.
constexpr SInt32 kUnsavedGroup = 0x40;
constexpr SInt32 kGradientGroup = 0x63;
// Compared with the low 12 bits of a gradient ID: 0x630008 is passed over when a gradient is
// loaded.
constexpr SInt32 kGradientUnsavedIndex = 8;
constexpr SInt32 kOlderPixelChooserGroup = 0x61;
// An effect with this ID numbers its pixel chooser the current way.
constexpr SInt32 kCurrentPixelChooserProbe = 955;
constexpr int kShowNormal = 5;

// The group goes in the upper 16 bits and the index in the lower ones, so Older(4) is 0x610004.
constexpr SInt32 Older(SInt32 index) {
    return kOlderPixelChooserGroup << 16 | index;
}

// Shifting as unsigned keeps a negative ID from spreading its sign into the result.
// Group(0x610004) is 0x61, and a current pixel chooser ID such as 955 has group 0.
SInt32 Group(SInt32 id) {
    return static_cast<SInt32>(static_cast<UInt32>(id) >> 16);
}

struct IDPair {
    SInt32 from;
    SInt32 to;
};

// Both 958 and 959 lead to Older(10). A preset that holds both writes the same control twice, and
// the record later in its list stays.
const IDPair kCurrentToOlder[] = {
    {955, Older(4)},  {956, Older(5)},  {957, Older(7)},  {958, Older(10)}, {959, Older(10)},
    {960, Older(11)}, {961, Older(12)}, {962, Older(13)}, {963, Older(16)}, {965, Older(18)},
    {966, Older(19)}, {967, Older(20)}, {968, Older(21)}, {969, Older(22)}, {970, Older(23)},
    {971, Older(24)}, {972, Older(25)}, {981, Older(30)}, {982, Older(31)}, {985, Older(32)},
    {987, Older(34)}, {988, Older(29)}, {989, Older(35)}};

// Not the plain inverse of the table above: Older(5) and Older(6) share 956, Older(7) and Older(8)
// share 957, and 958 goes to Older(10) but comes back as 959. A change to one table has to be
// weighed against the other by hand.
const IDPair kOlderToCurrent[] = {
    {Older(4), 955},  {Older(5), 956},  {Older(6), 956},  {Older(7), 957},  {Older(8), 957},
    {Older(9), 958},  {Older(10), 959}, {Older(11), 960}, {Older(12), 961}, {Older(13), 962},
    {Older(16), 963}, {Older(18), 965}, {Older(19), 966}, {Older(20), 967}, {Older(21), 968},
    {Older(22), 969}, {Older(23), 970}, {Older(24), 971}, {Older(25), 972}, {Older(29), 988},
    {Older(30), 981}, {Older(31), 982}, {Older(32), 985}, {Older(34), 987}, {Older(35), 989}};

// The first matching row wins. An ID not in the table gives -1, which LoadPixelChooserPreset drops
// with its test for values of 0 and below.
template <size_t N> SInt32 MapID(const IDPair (&table)[N], SInt32 id) {
    for (const IDPair& pair : table)
        if (pair.from == id)
            return pair.to;
    return -1;
}

// Host 16.16 pixels to thousandths of the layer side, and back. A layer
// without extent has no position to keep: it stores and applies 0.
SInt32 PixelsToPreset(PF_Fixed pixels, SInt32 side) {
    if (side <= 0)
        return 0;
    // The narrowing to float is part of the saved value: far from 0 several neighbouring 16.16
    // points become one float and so one record. FirstSavingTo searches through this same
    // function, so a change here moves both directions together.
    const float p = static_cast<float>(pixels / 65536.0);
    // The result is 16.16 as well. At 960 pixels on a side of 1920 this is 0.5 of the side, 500
    // thousandths, stored as 500 * 65536 = 32768000.
    return TruncToInt(static_cast<double>(p) / side * 1000.0 * 65536.0 + 0.5);
}

// The least 16.16 value that saves to stored or above, one past the
// largest when none does. A save never falls as the point grows.
int64_t FirstSavingTo(int64_t stored, SInt32 side) {
    // The bounds are 64 bits wide because the end of the search lies one past the largest SInt32.
    // The middle stays below high, so it fits a PF_Fixed when it is cast.
    int64_t low = std::numeric_limits<SInt32>::min();
    int64_t high = int64_t(std::numeric_limits<SInt32>::max()) + 1;
    while (low < high) {
        const int64_t mid = low + (high - low) / 2;
        if (PixelsToPreset(static_cast<PF_Fixed>(mid), side) >= stored)
            high = mid;
        else
            low = mid + 1;
    }
    return low;
}

// C++ division cuts towards zero, which is wrong for points left of or above the origin: -3 / 2
// gives -1, and the correction makes it -2. The divisor must not be 0.
int64_t FloorDiv(int64_t a, int64_t b) {
    return a / b - (a % b != 0 && (a < 0) != (b < 0));
}

// Applying takes a point the record is the save of, so that the point
// saved comes back and saves again to the same record: the formula alone
// may land beside it. Of those points a whole pixel where there is one,
// else the one nearest the formula's; a record no point saves to (another
// host's) takes the formula's.
PF_Fixed PresetToPixels(SInt32 stored, SInt32 side) {
    if (side <= 0)
        return 0;
    // Undoes the save in floating point: 32768000 is 500 thousandths, and on a side of 1920 that
    // gives 960 pixels, or 960 * 65536 in 16.16.
    const double formula = stored / 65536.0 / 1000.0 * side * 65536.0;
    const int64_t first = FirstSavingTo(stored, side);
    // The points that save to this record end just before the first one that saves higher. The sum
    // is made in 64 bits so that the largest record does not overflow.
    const int64_t last = FirstSavingTo(int64_t(stored) + 1, side) - 1;
    // An empty range is common on small layers. With a side of 100 one step of the point moves the
    // record by about 10, so most record values lie between two points.
    if (first > last)
        return TruncToInt(formula + 0.5);
    // Negating before and after turns the floor into a ceiling: a first point of 65537, just over
    // one pixel, gives 2. If this passes wholeLast, no whole pixel lies in the range.
    const int64_t wholeFirst = -FloorDiv(-first, 65536);
    const int64_t wholeLast = FloorDiv(last, 65536);
    if (wholeFirst <= wholeLast) {
        // The formula's result is rounded to the nearest pixel, then held to the whole pixels that
        // save to this record, so rounding cannot carry it to a neighbouring record.
        const auto near = static_cast<int64_t>(std::floor(formula / 65536.0 + 0.5));
        return static_cast<PF_Fixed>(std::clamp(near, wholeFirst, wholeLast) * 65536);
    }
    const auto near = static_cast<int64_t>(std::floor(formula + 0.5));
    return static_cast<PF_Fixed>(std::clamp(near, first, last));
}

// What a load took otherwise than the file holds is told as a warning: the
// load goes on.
void WarnOfLoad(const std::string& text) {
    zkt_alert("Vornak FX", text.c_str(), kZktAlertIconWarning | kZktAlertHostMessage);
}

// A value the preset held outside its parameter, with the value taken.
void WarnHeldValue(const char* name, const std::string& note) {
    WarnOfLoad(std::string(name) + " in the preset: " + note);
}

// Whose preset a file is that is not this effect's: filter is its name.
std::string HoldsSettingsOf(const unsigned char* filter) {
    // Every byte of the name, a NUL too, which would end it as a C string.
    const std::string effect(reinterpret_cast<const char*>(filter + 1), filter[0]);
    return "it holds the settings of " +
           (effect.empty() ? std::string("another effect") : zktport::ShownText(effect));
}

// A null text becomes an empty Pascal string. The callers pass 256 bytes, room for the length byte
// and 255 characters.
void PString(const char* text, unsigned char* out) {
    C2PString(text ? text : "", out);
}

} // namespace

// Point controls are the one kind that can be refused. An ID without a control passes, since the
// cast of a null pointer is null too.
bool FilterShell::AllowParameterSaveToPreset(SInt32 paramID) {
    if (SavePointControlsToPreset())
        return true;
    return dynamic_cast<AEPointControl*>(GetParamControl(paramID)) == nullptr;
}

// Records are packed: k counts the slots filled and moves on when a control is saved, while a
// control left out adds to unsupported. The two counts together come to fControlCount, and the
// slots from k on hold no control of this take.
void FilterShell::CopyAEParametersToPreset() {
    const SInt32 controls = GetNumberOfParams();
    // A preset read from a file holds that file's records: refilled in
    // place it would drop values past its end, or save stale ones.
    if (!fPresetData || fPresetData->GetNumParams() != controls ||
        static_cast<SInt32>(fPresetData->GetControlList().size()) != controls)
        fPresetData = std::make_shared<PresetParameters>(controls, this);
    // Bound after the possible replacement above; a reference taken earlier would point into the
    // old preset.
    PresetParameters& preset = *fPresetData;

    unsigned char text[256];
    PString(GetFilterPresetName(), text);
    preset.SetFilterName(text);
    preset.SetSharesLightRaysPresets(SharesLightRaysPresets());
    PString("Current", text);
    preset.SetPresetName(text);
    // The effect adds its blocks afresh; blocks of an earlier take or of a
    // file read in would be saved before them and read back instead.
    preset.ClearPresetBlocks();
    SaveSpecialPresetBlocks();

    PrepareParams();
    const bool points = SavePointControlsToPreset();
    SInt32 k = 0;
    SInt32 unsupported = 0;
    for (SInt32 i = 0; i < fControlCount; ++i) {
        const SInt32 hostIndex = ResolveParamIndex(i);
        if (hostIndex == -1) {
            ++unsupported;
            continue;
        }
        const SInt32 id = MapControlID(static_cast<SInt16>(i));
        if (Group(id) == kUnsavedGroup) {
            ++unsupported;
            continue;
        }
        const PF_ParamDef* def =
            fParams && hostIndex < fRegisteredParamCount ? fParams[hostIndex] : nullptr;
        // Without a host definition there is no value to read, yet the control keeps its slot and
        // its ID.
        if (!def) {
            preset.SetPresetParamID(k++, id);
            continue;
        }
        // The setters write to slot k before its ID is set. When the type turns out not to be
        // saved, k stays and the next control uses the same slot.
        bool saved = true;
        switch (def->param_type) {
        case PF_Param_SLIDER:
            preset.SetSliderValue(k, def->u.sd.value);
            break;
        case PF_Param_FIX_SLIDER:
            preset.SetFixSliderValue(k, def->u.fd.value);
            break;
        case PF_Param_ANGLE:
            preset.SetAngleValue(k, def->u.ad.value);
            break;
        case PF_Param_CHECKBOX:
            preset.SetCheckboxValue(k, static_cast<char>(def->u.bd.value & 0xFF));
            break;
        case PF_Param_COLOR:
            preset.SetColorValue(k, def->u.cd.value);
            break;
        case PF_Param_POINT:
            if (points)
                preset.SetPointValue(k, PixelsToPreset(def->u.td.x_value, PointWidth()),
                                     PixelsToPreset(def->u.td.y_value, PointHeight()));
            saved = points;
            break;
        case PF_Param_POPUP:
            preset.SetPopupValue(k, def->u.pd.value);
            break;
        default: // layers, custom rows and the rest
            saved = false;
            break;
        }
        if (!saved) {
            ++unsupported;
            continue;
        }
        preset.SetPresetParamID(k++, id);
    }

    // The effect's own writer runs after the records are in place, so it finds the preset filled.
    if (AVXWritePresetFunction write = GetPCWritePresetFunction())
        write(GetAVXInstance(), &preset);
    preset.SetNumUnsupportedParams(unsupported);
}

// Saving and applying must both take the side from here. If they used different sizes, a point
// would not come back to where it was saved.
SInt32 FilterShell::PointWidth() const {
    return xIsRunningFCP || !fInData ? PixelWidth() : fInData->width;
}

SInt32 FilterShell::PointHeight() const {
    return xIsRunningFCP || !fInData ? PixelHeight() : fInData->height;
}

// The control is chosen by the caller and the record's own ID is not looked at. This lets a record
// land on another parameter, as the pixel chooser tables and the group offsets need.
void FilterShell::CopyOnePresetParameterToAE(SInt32 controlNumber, const aecontrol& saved) {
    const SInt32 hostIndex = ResolveParamIndex(controlNumber);
    // A control the host has no definition for is passed over silently; the callers still count
    // the record as applied.
    if (hostIndex < 0 || !fParams || hostIndex >= fRegisteredParamCount || !fParams[hostIndex])
        return;
    if (Group(MapControlID(static_cast<SInt16>(controlNumber))) == kUnsavedGroup)
        return;
    PF_ParamDef& def = *fParams[hostIndex];
    // Every load applies its records here, so each is held here.
    std::string note;
    const aecontrol record = HoldPresetRecord(def, saved, note);
    if (!note.empty())
        WarnHeldValue(def.name, note);
    // The flag is raised for a real change alone, so applying a preset equal to the current values
    // leaves these parameters unmarked.
    auto write = [&def](int32_t& field, SInt32 value) {
        if (field != value) {
            field = value;
            def.uu.change_flags |= PF_ChangeFlag_CHANGED_VALUE;
        }
    };
    switch (def.param_type) {
    case PF_Param_SLIDER:
        write(def.u.sd.value, record.value);
        break;
    case PF_Param_FIX_SLIDER:
        write(def.u.fd.value, record.value);
        break;
    case PF_Param_ANGLE:
        write(def.u.ad.value, record.value);
        break;
    case PF_Param_CHECKBOX:
        write(def.u.bd.value, record.choice);
        break;
    case PF_Param_POPUP:
        write(def.u.pd.value, record.choice);
        break;
    // Colours are written and flagged without a comparison, also when the preset holds the same
    // colour.
    case PF_Param_COLOR:
        def.u.cd.value = record.color;
        def.uu.change_flags |= PF_ChangeFlag_CHANGED_VALUE;
        break;
    case PF_Param_POINT: {
        const PF_Fixed x = PresetToPixels(record.value, PointWidth());
        const PF_Fixed y = PresetToPixels(record.pointY, PointHeight());
        // The coordinates are tested as a pair: a change in one writes both and raises the flag
        // once.
        if (x != def.u.td.x_value || y != def.u.td.y_value) {
            def.u.td.x_value = x;
            def.u.td.y_value = y;
            def.uu.change_flags |= PF_ChangeFlag_CHANGED_VALUE;
        }
        break;
    }
    default: // layers and custom rows are not touched
        break;
    }
}

// Both ends of the ID range are inclusive, and 0 at either end leaves that end open, so (0, 0)
// takes the whole preset. The result tells that a matching record was found, not that a value
// changed.
bool FilterShell::CopyPresetToAEParameters(SInt32 lowestID, SInt32 highestID) {
    if (!fPresetData)
        return false;
    // A copy, so the loop does not depend on what loading the blocks does to the preset.
    const std::vector<aecontrol> records = fPresetData->GetControlList();
    PrepareParams();
    // Blocks are loaded before the records, so where both reach the same parameter the record has
    // the last word.
    if (fPresetData->NumPresetBlocks() > 0)
        LoadSpecialPresetBlocks();
    bool applied = false;
    for (const aecontrol& record : records) {
        if (record.paramID <= 0)
            continue;
        const SInt32 control = GetControlNumber(record.paramID);
        // Drops control 0 along with IDs this effect does not have.
        if (control <= 0)
            continue;
        if (lowestID != 0 && record.paramID < lowestID)
            continue;
        if (highestID != 0 && record.paramID > highestID)
            continue;
        CopyOnePresetParameterToAE(control, record);
        applied = true;
    }
    return applied;
}

// Picks records by a list of IDs after taking offset away from theirs: with an offset of 100,
// record 105 is written to parameter 5 if 5 is in the list. Both IDs must exist in this effect.
// PrepareParams and the special blocks are left to the caller, which has already applied the whole
// preset once.
bool FilterShell::CopyPresetToAEParameters(const SInt32* ids, UInt32 idCount, SInt32 offset) {
    if (!fPresetData || !ids)
        return false;
    const std::vector<aecontrol> records = fPresetData->GetControlList();
    bool applied = false;
    for (const aecontrol& record : records) {
        if (record.paramID <= 0 || GetControlNumber(record.paramID) <= 0)
            continue;
        // Subtracted as unsigned because a signed overflow would be undefined.
        const SInt32 target =
            static_cast<SInt32>(static_cast<UInt32>(record.paramID) - static_cast<UInt32>(offset));
        if (std::find(ids, ids + idCount, target) == ids + idCount)
            continue;
        const SInt32 control = GetControlNumber(target);
        if (control < 0)
            continue;
        CopyOnePresetParameterToAE(control, record);
        applied = true;
    }
    return applied;
}

// Three outcomes: a preset of this effect, or one shared between light-ray effects, is applied
// whole; another effect's preset gives its pixel chooser settings; one without those is refused.
// fPresetData must already hold the file's contents.
bool FilterShell::ApplyEffectPreset(const std::string& path) {
    unsigned char own[256];
    unsigned char loaded[256];
    PString(GetFilterPresetName(), own);
    // The comparison also fills loaded, which the warnings below name the other effect by.
    const bool ownPreset = ComparePStr(fPresetData->GetFilterName(loaded), own);
    // Sharing needs both sides: the mark in the preset and this effect's own answer.
    if (ownPreset || (fPresetData->GetSharesLightRaysPresets() && SharesLightRaysPresets())) {
        CopyPresetToAEParameters(0, 0);
        // Taken whole from another light-ray effect: the user is told whose
        // settings these are.
        if (!ownPreset)
            WarnOfLoad(path + ": " + HoldsSettingsOf(loaded) +
                       ", which shares its presets with this effect");
        return true;
    }
    if (!LoadPixelChooserPreset()) {
        RefuseInapplicablePreset(path);
        return false;
    }
    // Another effect's preset: what it holds besides its pixel chooser's
    // settings is not taken, which a user would not see from the changes.
    WarnOfLoad(path + ": " + HoldsSettingsOf(loaded) +
               "; only its pixel chooser's settings are taken");
    return true;
}

// A type other than the two row types applies nothing and so ends in the refusal.
bool FilterShell::ApplyRowPreset(const std::string& path, AEPresetType type) {
    bool applied = false;
    if (type == kPixelChooserPresetType)
        applied = LoadPixelChooserPreset();
    else if (type == kGradientPresetType)
        applied = LoadGradientPreset();
    if (!applied)
        RefuseInapplicablePreset(path);
    return applied;
}

// The alert depends on the name: a preset of this very effect lacks the row's settings, while for
// another effect's preset the user is told whose it is.
void FilterShell::RefuseInapplicablePreset(const std::string& path) {
    unsigned char own[256];
    unsigned char loaded[256];
    PString(GetFilterPresetName(), own);
    fPresetData->GetFilterName(loaded);
    PostAlert(kIncompatiblePresetAlert,
              path + ": " +
                  (ComparePStr(loaded, own) ? std::string("it holds none of this row's settings")
                                            : HoldsSettingsOf(loaded)));
}

bool FilterShell::LoadGradientPreset() {
    if (!fPresetData)
        return false;
    bool applied = false;
    for (const aecontrol& record : fPresetData->GetControlList()) {
        // The mask looks at 12 bits of the index, so the skipped entry is recognised whatever bits
        // 12 to 15 hold.
        if (record.paramID <= 0 || Group(record.paramID) != kGradientGroup ||
            (record.paramID & 0xFFF) == kGradientUnsavedIndex)
            continue;
        const SInt32 control = GetControlNumber(record.paramID);
        if (control > 0) {
            CopyOnePresetParameterToAE(control, record);
            applied = true;
        }
    }
    return applied;
}

// Works in two passes, because a preset may number its pixel chooser either way. The first takes
// the records numbered as in this effect, the second translates the rest: with the current
// numbering a record of 0x610004 goes to 955, and in an older effect 955 goes to 0x610004.
bool FilterShell::LoadPixelChooserPreset() {
    if (!fPresetData)
        return false;
    const bool current = GetControlNumber(kCurrentPixelChooserProbe) != -1;
    bool applied = current ? CopyPresetToAEParameters(950, 1000)
                           : CopyPresetToAEParameters(Older(0), Older(35));
    for (const aecontrol& record : fPresetData->GetControlList()) {
        const SInt32 mapped = current ? MapID(kOlderToCurrent, record.paramID)
                                      : MapID(kCurrentToOlder, record.paramID);
        if (mapped <= 0)
            continue;
        const SInt32 control = GetControlNumber(mapped);
        if (control > 0) {
            CopyOnePresetParameterToAE(control, record);
            applied = true;
        }
    }
    if (AVXReadPresetFunction read = GetPCReadPresetFunction())
        applied = read(GetAVXInstance(), fPresetData.get()) || applied;
    return applied;
}

// A control can add two IDs, so out needs room for twice the number of controls in the range, both
// ends included. An ID of -1 means the control has none in that place.
SInt32 FilterShell::MakeParameterListFromControlRange(SInt32* out, int firstControl,
                                                      int lastControl) {
    SInt32 n = 0;
    if (!out)
        return 0;
    for (int i = firstControl; i <= lastControl; ++i) {
        AEControl* control = GetControl(i);
        if (!control)
            continue;
        if (control->GetParamID_1() != -1)
            out[n++] = control->GetParamID_1();
        if (control->GetParamID_2() != -1)
            out[n++] = control->GetParamID_2();
    }
    return n;
}

// The range runs in the order of the controls, not of the numbers: what lies between the two is
// listed whatever its ID. If either end is unknown or they are reversed, the list is empty.
SInt32 FilterShell::MakeParameterListFromParameterRange(SInt32* out, int firstID, int lastID) {
    const SInt32 first = GetControlNumber(firstID);
    const SInt32 last = GetControlNumber(lastID);
    if (first == -1 || last == -1 || last < first)
        return 0;
    return MakeParameterListFromControlRange(out, first, last);
}

bool FilterShell::SavePartialPreset(const SInt32* ids, UInt32 idCount) {
    if (!fPresetData)
        CopyAEParametersToPreset();
    // A preset kept from before is put back into the parameters first, so that the host shows what
    // is about to be saved.
    CopyPresetToAEParameters(0, 0);
    {
        CZKTPresetSelector selector(this);
        selector.SavePreset(fPresetData.get(), ids, idCount);
    }
    SetCustomSubDir(nullptr);
    return false;
}

// Loads the listed parameters from a file. When the file has none under those IDs, the records of
// the other groups are tried, moved by whole strides. The result tells that a file was read, also
// when it belonged to another filter and nothing was applied.
bool FilterShell::LoadPartialPreset(const SInt32* ids, UInt32 idCount, UInt32 groupIndex,
                                    UInt32 groupCount) {
    if (!fPresetData)
        CopyAEParametersToPreset();
    CopyPresetToAEParameters(0, 0);
    unsigned char remembered[256];
    // Taken before the selector reads a file into the same preset and replaces the name.
    fPresetData->GetFilterName(remembered);
    bool loaded = false;
    {
        CZKTPresetSelector selector(this);
        loaded = selector.LoadFromFile(fPresetData.get(), true);
    }
    unsigned char name[256];
    if (loaded && ComparePStr(fPresetData->GetFilterName(name), remembered)) {
        if (!CopyPresetToAEParameters(ids, idCount, 0) && groupCount != 0) {
            for (UInt32 i = 0; i < groupCount; ++i) {
                if (i == groupIndex)
                    continue;
                // With groupIndex 2 and i 0 the offset is minus two strides, so a record of group
                // 0 is moved up two strides to group 2. The loop goes on after a match, so among
                // several groups in the file the last one stays.
                const SInt32 offset = (static_cast<SInt32>(i) - static_cast<SInt32>(groupIndex)) *
                                      kPartialPresetStride;
                CopyPresetToAEParameters(ids, idCount, offset);
            }
        }
    }
    SetCustomSubDir(nullptr);
    return loaded;
}

// Runs a header row's button. The folder is set before the selector is made and cleared after it
// is gone, so a command added here must not return from the middle.
bool FilterShell::CustomControlEventFilter(PF_EventExtra& event, UInt16, bool* changed) {
    // The pressed button left its ID in the last continuation word.
    const auto command = static_cast<UInt16>(event.u.do_click.continue_refcon[3]);
    if (command == kPixelChooserLoad || command == kPixelChooserSave)
        SetCustomSubDir(CBasePresetSelector::kPixelChooserFolder);
    else if (command == kGradientLoad || command == kGradientSave)
        SetCustomSubDir(CBasePresetSelector::kGradientFolder);

    CopyAEParametersToPreset();
    bool result = false;
    {
        CZKTPresetSelector selector(this);
        // Outside AVX the selector is given the window behind the host's drawing context; if that
        // cannot be had, it goes on without one.
        if (!xIsRunningAVX) {
            void* dc = nullptr;
            if (GetCGrafData(event.cgraf_port, PF_CGrafData_DC, &dc) == 0 && dc)
                selector.SetWindowPtr(WindowFromDC(static_cast<HDC>(dc)));
        }
        // Stays valid through the commands because the loads write into this same object rather
        // than replace it.
        PresetParameters* preset = fPresetData.get();

        switch (command) {
        case kPresetLoad:
        case kPixelChooserLoad:
        case kGradientLoad: {
            // The name is remembered only for a preset that applies here.
            auto apply = [&](const std::string& path) {
                if (command == kPresetLoad)
                    return ApplyEffectPreset(path);
                return ApplyRowPreset(path, command == kPixelChooserLoad ? kPixelChooserPresetType
                                                                         : kGradientPresetType);
            };
            // A file that fails to read stops here, so nothing is applied from it.
            result = selector.LoadFromFile(preset, false) && apply(selector.GetChosenPath());
            if (result) {
                unsigned char name[256];
                CBasePresetSelector::FileName(FileDescriptor(selector.GetChosenPath().c_str()),
                                              name);
                // Key 0 stands for the buttons, while a choice from a menu is remembered under its
                // control's number.
                SetCurrentPresetName(0, name);
                // Set on success alone; the caller has to start it as false.
                if (changed)
                    *changed = true;
            }
            if (selector.GetError())
                PostAlert(kPresetReadAlert, selector.GetErrorDetail());
            break;
        }
        case kPresetSave:
            result = selector.SavePreset(preset, nullptr, 0);
            break;
        case kPixelChooserSave:
        case kGradientSave: {
            unsigned char category[256];
            PString(command == kPixelChooserSave ? CBasePresetSelector::kPixelChooserFolder
                                                 : CBasePresetSelector::kGradientFolder,
                    category);
            result = selector.SaveToFile(category, preset, nullptr, 0, false);
            break;
        }
        case kOpenWebSite:
            ShellExecuteA(nullptr, "open", kMakerWebSite, nullptr, nullptr, kShowNormal);
            break;
        case kOpenManual:
            LaunchHelpURL(GetFilterName());
            break;
        case kOpenPixelChooserManual:
            LaunchHelpURL(CBasePresetSelector::kPixelChooserFolder);
            break;
        case kOpenGradientManual:
            LaunchHelpURL(CBasePresetSelector::kGradientFolder);
            break;
        default:
            break;
        }
    }
    SetCustomSubDir(nullptr);
    return result;
}

// A negative item asks for the popup's current one. A control that is not a preset header row
// gives no menu, and LoadPresetFromMenu then loads nothing.
bool FilterShell::HandlePresetPopupEvent(PF_EventExtra&, ECWPopup* popup, bool* changed,
                                         SInt32 item) {
    if (!popup) {
        if (changed)
            *changed = false;
        return false;
    }
    const SInt32 number = popup->GetParamIndex();
    auto* row = dynamic_cast<BaseAEPresetHeaderControl*>(GetControl(number));
    const CDirectoryListMenuHandler* menu = row ? row->GetMenuHandler() : nullptr;
    if (item < 0)
        item = popup->GetCurrentItem();
    return LoadPresetFromMenu(menu, number, item, popup->GetPresetType(), changed);
}

// Items count from 1, and one without a file behind it loads nothing. The current values are taken
// into the preset in either case.
bool FilterShell::LoadPresetFromMenu(const CDirectoryListMenuHandler* menu, SInt32 controlNumber,
                                     SInt32 item, AEPresetType type, bool* changed) {
    CopyAEParametersToPreset();
    bool loaded = false;
    {
        CZKTPresetSelector selector(this); // makes the folder when it is missing
        if (menu && item > 0 && item <= menu->FileCount() && menu->FileOfItem(item)) {
            FileDescriptor file(*menu->FileOfItem(item));
            loaded = LoadPresetFile(&file, type);
            if (loaded) {
                unsigned char name[256];
                CBasePresetSelector::FileName(file, name);
                SetCurrentPresetName(static_cast<UInt32>(controlNumber), name);
            }
        }
    }
    if (changed)
        *changed = loaded;
    return loaded;
}

// Reads a file and applies it as its type asks. For a type not listed the preset is read into
// fPresetData and nothing is written to the host. A null file counts as a failed read, with no
// detail to show.
bool FilterShell::LoadPresetFile(FileDescriptor* file, AEPresetType type) {
    if (!fPresetData)
        CopyAEParametersToPreset();
    bool read = false;
    std::string path;
    std::string detail;
    if (file) {
        file->GetFullPathNameA(path);
        // A file that fails to read leaves the preset as it was.
        PresetParameters copy(*fPresetData);
        std::string why;
        read = ReadPresetFile(path, copy, &why, this);
        if (read)
            *fPresetData = copy;
        else
            detail = path + ": " + why;
    }
    if (!read) {
        PostAlert(kPresetReadAlert, detail);
        return false;
    }
    switch (type) {
    case kEffectPresetType:
        return ApplyEffectPreset(path);
    case kPixelChooserPresetType:
    case kGradientPresetType:
        return ApplyRowPreset(path, type);
    default:
        return true;
    }
}

void FilterShell::GetPresetName(UInt32 key, unsigned char* out) {
    GetCurrentPresetName(key, out);
}

// Opens the manual as folder, slash, name and ".pdf". If the registry gives no folder, or
// TellNoProductFolder reports against it, the address stays the web site.
void FilterShell::LaunchHelpURL(const char* name) const {
    char folder[256] = {0};
    // Where no manuals folder is known, the maker's site has them.
    const std::string site = std::string("the manual is opened at ") + kMakerWebSite;
    std::string address = kMakerWebSite;
    // The length of 255 leaves the last byte of the zeroed buffer as the end of the string.
    if (!CBasePresetSelector::GetDocumentationPathFromRegistry(folder, 255)) {
        TellUnreadProductValue("Documentation", 255, site);
    } else if (!TellNoProductFolder("Documentation", folder, site, false)) {
        address = folder;
        if (address.back() != '/')
            address += '/';
        address += std::string(name ? name : "") + ".pdf";
    }
    ShellExecuteA(nullptr, "open", address.c_str(), nullptr, nullptr, kShowNormal);
}

ZKT_END_NAMESPACE
