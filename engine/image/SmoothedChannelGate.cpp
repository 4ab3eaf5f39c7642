/*
 * Fills a lookup table that gates low channel levels and stretches those between the threshold and
 * the top level.
 */
#include "SmoothedChannelGate.h"

#include "foundation/FloatToInt.h"
#include "foundation/LException.h"

#include <new>

ZKT_BEGIN_NAMESPACE

SmoothedChannelGate::SmoothedChannelGate(SInt32 levels, float threshold) {
    fTable = new (std::nothrow) Entry[kEntries];
    if (fTable == nullptr)
        throw LException(memFullErr);
    const float top = float(levels);
    const float start = (100.0f - threshold) * top / 100.0f;
    for (SInt32 i = 0; i < kEntries; ++i) {
        const float x = float(i);
        SInt32 v;
        // With 255 levels and threshold 60, start is 102 and level 178 gives 126. At threshold 0
        // start equals levels, so the division by zero is never reached.
        if (x < start)
            v = 0;
        else if (i >= levels)
            v = i;
        else
            v = TruncToSInt32(top * (x - start) / (top - start));
        fTable[i] = Entry(v);
    }
}

SmoothedChannelGate::~SmoothedChannelGate() {
    delete[] fTable;
}

ZKT_END_NAMESPACE
