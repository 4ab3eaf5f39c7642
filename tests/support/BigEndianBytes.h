// Big-endian byte strings built by hand, to hold stream writers to their
// layouts, and the bytes a writer puts into a memory handle.
#pragma once

#include "params/BigEndian.h"
#include "params/StreamOutHandle.h"
#include "platform/Handles.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace betest {

struct Bytes {
    std::vector<uint8_t> b;

    Bytes& U8(unsigned v) {
        b.push_back(uint8_t(v));
        return *this;
    }
    Bytes& I16(int v) {
        const uint16_t u = uint16_t(v);
        return U8(u >> 8).U8(u & 0xFF);
    }
    Bytes& I32(int64_t v) {
        const uint32_t u = uint32_t(v);
        return U8(u >> 24).U8((u >> 16) & 0xFF).U8((u >> 8) & 0xFF).U8(u & 0xFF);
    }
    Bytes& F32(float f) {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        return I32(int64_t(u));
    }
    Bytes& Append(const std::vector<uint8_t>& more) {
        b.insert(b.end(), more.begin(), more.end());
        return *this;
    }
};

// What write puts into a fresh big-endian memory stream.
template <class Write> std::vector<uint8_t> Written(Write write) {
    zkt::HandleStruct* h = nullptr;
    {
        zkt::StreamOutHandle<zkt::BigEndian> out(h, 64);
        write(out);
    }
    const SInt32 size = zkt::GetHandleStructSize(h);
    std::vector<uint8_t> bytes(h->data, h->data + size);
    zkt::DisposeHandleStruct(h);
    return bytes;
}

} // namespace betest
