// The two pixel depths a host world can have and the conversion between
// them: 16-bit channels have full scale 0x8000.
#pragma once

#include <cstdint>

namespace zkthost {

inline uint16_t Channel8To16(uint8_t v) {
    return v == 255 ? 0x8000 : static_cast<uint16_t>((v * 257) >> 1);
}

inline uint8_t Channel16To8(uint16_t v) {
    return v >= 0x8000 ? 255 : static_cast<uint8_t>(v >> 7);
}

} // namespace zkthost
