// The rows of a process map's value-by-value passes: in bands on the
// queue of the host the map carries (SetContext), in order on this thread
// without one. Only for passes whose rows are independent of each other.
#pragma once

#include "ProcessMap.h"
#include "jobs/BandedRows.h"

ZKT_BEGIN_NAMESPACE

// row(r) for rows first .. end - 1.
template <class Row> void MapRows(const ProcessMap& map, SInt32 first, SInt32 end, Row&& row) {
    if (end <= first)
        return;
    BandedRows(map.GetContext(), end - first, 0, [&](SInt32 r) { row(first + r); });
}

ZKT_END_NAMESPACE
