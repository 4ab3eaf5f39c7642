// The user options file as zkt-host's dialog command reads it.
#include "EffectEvents.h"

#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    zkthost::ParseUserOptions(in);
    return 0;
}
