// The first fields of a preset file, as zkt-host reads them to tell a
// preset file from other bytes: no input reads past its end.
#include "PresetFiles.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zkthost::PresetNames names;
    zkthost::ParsePresetNames(data, size, names);
    return 0;
}
