// Preset files and browse items: a preset file read whole, its records held
// to parameters of every kind a preset applies, and the same bytes read as
// one browse item's record.
#include "FuzzScratch.h"

#include "files/FileDescriptor.h"
#include "platform/Handles.h"
#include "params/BigEndian.h"
#include "params/StreamInPointer.h"
#include "presets/CBasePresetItem.h"
#include "presets/CBasePresetSelector.h"
#include "presets/PresetParameters.h"

#include <string>

using namespace zkt;

namespace {

// One parameter of each kind a preset applies, with the ranges effects
// declare: held, each record must land inside.
void HoldToEveryKind(const aecontrol& record) {
    PF_ParamDef defs[6] = {};
    defs[0].param_type = PF_Param_SLIDER;
    defs[0].u.sd.valid_min = -100;
    defs[0].u.sd.valid_max = 100;
    defs[1].param_type = PF_Param_FIX_SLIDER;
    defs[1].u.fd.valid_min = 0;
    defs[1].u.fd.valid_max = 500 << 16;
    defs[2].param_type = PF_Param_ANGLE;
    defs[2].u.ad.valid_min = -3600 * 65536;
    defs[2].u.ad.valid_max = 3600 << 16;
    defs[3].param_type = PF_Param_POPUP;
    defs[3].u.pd.num_choices = 7;
    defs[4].param_type = PF_Param_CHECKBOX;
    defs[5].param_type = PF_Param_POINT;
    std::string note;
    const SInt32 values[] = {HoldPresetRecord(defs[0], record, note).value,
                             HoldPresetRecord(defs[1], record, note).value,
                             HoldPresetRecord(defs[2], record, note).value,
                             HoldPresetRecord(defs[3], record, note).choice,
                             HoldPresetRecord(defs[4], record, note).choice};
    if (values[0] < -100 || values[0] > 100 || values[1] < 0 || values[1] > (500 << 16) ||
        values[2] < -3600 * 65536 || values[2] > (3600 << 16) || values[3] < 1 || values[3] > 7 ||
        (values[4] != 0 && values[4] != 1))
        __builtin_trap();
    // A point holds whatever its fields hold.
    if (HoldPresetRecord(defs[5], record, note).value != record.value || !note.empty())
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::Home() + "/input.zkp";
    fuzz::WriteFile(path, data, size);
    PresetParameters preset(0, nullptr);
    // With the reason of a refusal, which reads the bytes' first version.
    std::string why;
    if (!ReadPresetFile(path, preset, &why) && why.empty())
        __builtin_trap();
    aecontrol record;
    for (SInt32 id = 0; id < 16; ++id)
        preset.GetParamValue(id, record);
    for (const aecontrol& read : preset.GetControlList())
        HoldToEveryKind(read);
    for (SInt32 i = 0; i < preset.NumPresetBlocks(); ++i) {
        HandleStruct* block = nullptr;
        preset.GetBlockHandle(i, block); // a copy of the caller's own
        DisposeHandleStruct(block);
    }

    StreamInPointer<BigEndian> stream(data, static_cast<int32_t>(size));
    CZKTPresetItem item(stream, nullptr);
    unsigned char name[256];
    item.GetPresetParameters()->GetPresetName(name);
    return 0;
}
