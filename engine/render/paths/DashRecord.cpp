/*
 * Copies dash patterns as raw blocks sized by their count, and decides whether a pattern can be
 * walked.
 */
#include "DashRecord.h"

#include <cmath>
#include <cstring>
#include <new>

ZKT_BEGIN_NAMESPACE

DashRecord* CopyDashRecord(const DashRecord* dash) {
    if (!dash)
        return nullptr;
    const size_t size = DashRecordSize(dash->count);
    void* copy = ::operator new(size);
    std::memcpy(copy, dash, size);
    return static_cast<DashRecord*>(copy);
}

bool IsDashRecordUsable(const DashRecord* dash) {
    if (!dash || dash->count < 1)
        return false;
    double sum = 0, total = 0;
    for (SInt32 i = 0; i < dash->count; ++i) {
        sum += dash->lengths[i];
        total += DashLength(dash, i);
    }
    // A not-a-number length makes sum not-a-number, so sum > 0 fails even though total counted it
    // as 0.
    return sum > 0 && total >= 1.0 / 65536 && std::isfinite(dash->phase);
}

ZKT_END_NAMESPACE
