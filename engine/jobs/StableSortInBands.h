// A stable sort on the host's workers. A stable sort's result is fixed by the
// keys and the input's order alone, so the runs sorted in bands and then
// merged pairwise (the left run first on ties) give std::stable_sort's order.
#pragma once

#include "BankQueue.h"
#include "LineGroup.h"

#include <algorithm>
#include <atomic>
#include <vector>

ZKT_BEGIN_NAMESPACE

// Fewer elements than this sort on the calling thread: the bands would cost
// more than they save.
constexpr size_t kLeastBandedSort = 4096;

// Sorts v stably by less, which must be a strict weak order.
template <class T, class Less> void StableSortInBands(Host* host, std::vector<T>& v, Less less) {
    const size_t n = v.size();
    const SInt32 runCount = std::min<SInt32>(CountProcessors(), LineGroup::kMaxSequences);
    HostBands bands(host, 0, LineGroup::kMaxSequences * LineGroup::kMinSequenceLines,
                    LineGroup::kMaxSequences);
    if (n < kLeastBandedSort || runCount < 2 || !bands.Queued()) {
        std::stable_sort(v.begin(), v.end(), less);
        return;
    }
    bands.CallerRunsBands();
    // Every band takes jobs 0 .. count - 1 in turn until none is left.
    const auto inBands = [&](size_t count, auto job) {
        std::atomic<size_t> next{0};
        bands.Run(kNoAbortPolling, [&](SInt32, SInt32, SInt32) {
            for (size_t j = next++; j < count; j = next++)
                job(j);
        });
    };
    std::vector<size_t> bounds(size_t(runCount) + 1);
    for (size_t r = 0; r <= size_t(runCount); ++r)
        bounds[r] = n * r / size_t(runCount);
    inBands(size_t(runCount), [&](size_t r) {
        std::stable_sort(v.begin() + bounds[r], v.begin() + bounds[r + 1], less);
    });

    std::vector<T> spare(n);
    std::vector<T>* from = &v;
    std::vector<T>* to = &spare;
    while (bounds.size() > 2) {
        const size_t runs = bounds.size() - 1;
        inBands((runs + 1) / 2, [&](size_t pair) {
            const size_t a = bounds[2 * pair], b = bounds[std::min(2 * pair + 1, runs)],
                         c = bounds[std::min(2 * pair + 2, runs)];
            std::merge(from->begin() + a, from->begin() + b, from->begin() + b, from->begin() + c,
                       to->begin() + a, less);
        });
        std::vector<size_t> merged;
        for (size_t r = 0; r < runs; r += 2)
            merged.push_back(bounds[r]);
        merged.push_back(n);
        bounds.swap(merged);
        std::swap(from, to);
    }
    if (from != &v)
        v.swap(spare);
}

ZKT_END_NAMESPACE
