// The rows of a process map's value-by-value passes: in bands on the
// queue of the host the map carries (SetContext), in order on this thread
// without one. Only for passes whose rows are independent of each other.
#pragma once

#include "ProcessMap.h"
#include "jobs/BandedRows.h"

#include <algorithm>
#include <cstring>

ZKT_BEGIN_NAMESPACE

// row(r) for rows first .. end - 1.
template <class Row> void MapRows(const ProcessMap& map, SInt32 first, SInt32 end, Row&& row) {
    if (end <= first)
        return;
    BandedRows(map.GetContext(), end - first, 0, [&](SInt32 r) { row(first + r); });
}

// Every value 0, in bands of rows on host's queue where it has one (the
// first touch of a frame-sized map's pages is most of the cost), else as
// Set(0) does.
inline void ZeroMapRows(ProcessMap& map, Host* host) {
    // The rows lie one after another.
    const size_t width = size_t(std::max(map.Width(), 0));
    if (map[0] == nullptr || !QueuedBands(host, map.Height(), [&](SInt32 first, SInt32 last) {
            std::memset(map[first], 0, size_t(last - first + 1) * width * sizeof(SInt32));
        }))
        map.Set(0);
}

// Every value the given one, as Set(value) leaves it, in bands of rows on
// host's queue where it has one.
inline void FillMapRows(ProcessMap& map, SInt32 value, Host* host) {
    const size_t width = size_t(std::max(map.Width(), 0));
    if (map[0] == nullptr || !QueuedBands(host, map.Height(), [&](SInt32 first, SInt32 last) {
            SInt32* from = map[first];
            std::fill(from, from + size_t(last - first + 1) * width, value);
        }))
        map.Set(value);
}

ZKT_END_NAMESPACE
