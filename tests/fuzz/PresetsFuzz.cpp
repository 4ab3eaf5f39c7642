// Preset files and browse items: a preset file read whole, and the same
// bytes read as one browse item's record.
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
