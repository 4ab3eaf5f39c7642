// The first fields of a preset file, as zkt-host reads them to tell whose
// preset a file is.
#include "PresetFiles.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zkthost::PresetNames names;
    if (!zkthost::ParsePresetNames(data, size, names))
        return 0;
    // The words for a preset of another effect never carry bytes that are
    // no text.
    zkthost::PresetNames own;
    own.filter = "ZKT Twirl";
    const std::string problem = zkthost::ForeignPresetProblem(names, own);
    for (char c : problem)
        if (static_cast<unsigned char>(c) < 0x20)
            __builtin_trap();
    return 0;
}
