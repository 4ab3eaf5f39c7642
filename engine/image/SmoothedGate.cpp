/*
 * Fills a table that gates low indices to 0 and stretches the rest linearly towards the count.
 */
#include "SmoothedGate.h"

#include "foundation/FloatToInt.h"
#include "foundation/LException.h"
#include "platform/Handles.h"

#include <cstdint>

ZKT_BEGIN_NAMESPACE

SmoothedGate::SmoothedGate(SInt32 count, float amount) {
    if (count <= 0)
        return;
    // Multiplied in 64 bits, as the byte size passes INT32_MAX from 536870912 entries on.
    if (int64_t(count) * int64_t(sizeof(SInt32)) > INT32_MAX)
        throw LException(memFullErr);
    fTable = static_cast<SInt32*>(NewPtr(count * SInt32(sizeof(SInt32))));
    if (fTable == nullptr)
        throw LException(memFullErr);
    fCount = count;
    const float levels = float(count);
    const float threshold = (100.0f - amount) * levels / 100.0f;
    for (SInt32 i = 0; i < count; ++i) {
        const float x = float(i);
        // A count of 200 and an amount of 50 put the threshold at 100, so index 150 gives 200 * 50
        // / 100 = 100.
        fTable[i] =
            threshold > x ? 0 : TruncToSInt32(levels * (x - threshold) / (levels - threshold));
    }
}

SmoothedGate::~SmoothedGate() {
    DisposePtr(fTable);
}

ZKT_END_NAMESPACE
