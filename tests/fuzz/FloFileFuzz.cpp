// The ".flo" motion-field reader of the flow benchmark on arbitrary bytes.
#include "FloFile.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    flofile::Field field;
    if (flofile::Parse(data, size, field)) {
        // A parsed field holds exactly one (u, v) per pixel.
        if (field.u.size() != size_t(field.width) * size_t(field.height) ||
            field.v.size() != field.u.size())
            std::abort();
    } else if (field.width != 0 || !field.u.empty()) {
        std::abort();
    }
    return 0;
}
