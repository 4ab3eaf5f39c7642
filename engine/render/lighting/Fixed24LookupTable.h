// A table of 32-bit values read at 24.8 positions with linear
// interpolation in 1/256 steps.
#pragma once

#include "ZktConfig.h"
#include "zktport/MacTypes.h"

#include <cstdint>

ZKT_BEGIN_NAMESPACE

struct Fixed24LookupTable {
    SInt32 lastIndex = 0;
    SInt32 entryCount = 0;
    bool ownsValues = false;
    SInt32 indexOffset = 0; // 24.8, added to a position before indexing
    SInt32* values = nullptr;

    // Positions are clamped to 0 .. lastIndex so that a reading never leaves
    // the table; the last entry repeats so that its neighbour exists.
    SInt32 Lookup(SInt32 t) const {
        int64_t p = int64_t(t) + indexOffset;
        if (p < 0)
            p = 0;
        const int64_t last = int64_t(lastIndex) * 256;
        if (p > last)
            p = last;
        const int64_t i = p >> 8;
        const int64_t f = p & 0xFF;
        const int64_t a = values[i];
        const int64_t b = values[i + 1 < entryCount ? i + 1 : i];
        return SInt32(a + (((b - a) * f) >> 8));
    }
};

ZKT_END_NAMESPACE
