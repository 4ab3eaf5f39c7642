// A Z Space effect's persistent control IDs as runs of control indices:
// first and last index and the ID of the first; within a run the ID rises
// with the index.
#pragma once

#include "ZktConfig.h"
#include "zktport/MacTypes.h"

#include <array>
#include <cstddef>

ZKT_BEGIN_NAMESPACE

namespace zspaceids {

struct IDRun {
    SInt16 first, last, id;
};

template <size_t Count, size_t Runs>
constexpr std::array<SInt16, Count> ControlIDsFromRuns(const IDRun (&runs)[Runs]) {
    std::array<SInt16, Count> ids{};
    for (const IDRun& run : runs)
        for (SInt16 i = run.first; i <= run.last; ++i)
            ids[size_t(i)] = SInt16(run.id + (i - run.first));
    return ids;
}

// The runs follow one another from index 0 to the last control.
template <size_t Count, size_t Runs>
constexpr bool RunsCoverEveryIndexOnce(const IDRun (&runs)[Runs]) {
    SInt16 next = 0;
    for (const IDRun& run : runs) {
        if (run.first != next || run.last < run.first)
            return false;
        next = SInt16(run.last + 1);
    }
    return next == SInt16(Count);
}

} // namespace zspaceids

ZKT_END_NAMESPACE
