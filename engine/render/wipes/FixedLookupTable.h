// The interpolating 24.8 table the wipes read their distance profiles and
// square roots through. The record does not own its entries. It lives in
// its own namespace beside the engine's arc-tangent tables of the same name.
#pragma once

#include "ZktConfig.h"
#include "zktport/MacTypes.h"

#include <cstdint>

ZKT_BEGIN_NAMESPACE

namespace wipes {

struct FixedLookupTable {
    SInt32 count = 0; // entries addressed by lookups
    SInt32 size = 0;  // entries allocated: count + 2
    UInt8 flag = 0;   // 0 distance table, 1 square-root table
    SInt32 reserved = 0;
    SInt32* table = nullptr;

    // position is a 24.8 index: entry position >> 8 toward the next one by
    // the low byte. The caller keeps position within the entries.
    SInt32 LookUp(SInt32 position) const {
        const SInt32 i = position >> 8;
        const int64_t p = table[i], q = table[i + 1];
        return SInt32(p + (((q - p) * (position & 0xFF)) >> 8));
    }
};

} // namespace wipes

ZKT_END_NAMESPACE
