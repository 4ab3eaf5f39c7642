// A dash pattern: path lengths in pixels, drawn and skipped in turn, after
// a phase skipped at the start. Stored as count * 8 + 16 bytes.
#pragma once

#include "ZktConfig.h"
#include "zktport/MacTypes.h"

#include <cstddef>

ZKT_BEGIN_NAMESPACE

struct DashRecord {
    double phase;
    SInt32 count;
    SInt32 reserved;
    double lengths[1]; // count entries; even ones drawn, odd ones gaps
};

static_assert(sizeof(DashRecord) == 24, "phase, count, 4 bytes, lengths");

// Byte size of a record of count lengths.
inline size_t DashRecordSize(SInt32 count) {
    return size_t(count > 0 ? count : 0) * 8 + 16;
}

// A new block (free with operator delete) holding a byte copy; null for null.
DashRecord* CopyDashRecord(const DashRecord* dash);

// Entry i's length; negative lengths and not-a-number count as 0.
inline double DashLength(const DashRecord* dash, SInt32 i) {
    const double v = dash->lengths[i];
    return v > 0 ? v : 0;
}

// Whether the pattern can be walked: at least one length, a positive sum,
// a total that moves along the path by at least one 16.16 unit, and a
// finite phase.
bool IsDashRecordUsable(const DashRecord* dash);

ZKT_END_NAMESPACE
