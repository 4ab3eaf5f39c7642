// Values taken from a fuzz input in turn; past its end every value is zero.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace fuzz {

struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    template <typename T> T Take() {
        T v{};
        if (at + sizeof v <= size)
            std::memcpy(&v, data + at, sizeof v);
        at += sizeof v;
        return v;
    }
};

} // namespace fuzz
