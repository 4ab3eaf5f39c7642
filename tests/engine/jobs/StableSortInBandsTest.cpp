#include "jobs/StableSortInBands.h"

#include "ScopedProcessorCount.h"
#include "TestHost.h"
#include "image/PixWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace zkt;

namespace {

struct Keyed {
    float key;
    SInt32 index;
    bool operator==(const Keyed& o) const {
        return index == o.index && (key == o.key || (std::isnan(key) && std::isnan(o.key)));
    }
};

// Few distinct keys, so most elements tie, and some keys that are no number.
std::vector<Keyed> Keys(size_t n) {
    std::vector<Keyed> v(n);
    UInt32 state = 2024;
    for (size_t i = 0; i < n; ++i) {
        state = state * 1103515245u + 12345u;
        const UInt32 r = (state >> 16) % 41;
        v[i] = Keyed{r == 40 ? NAN : float(r % 13) - 6.0f, SInt32(i)};
    }
    return v;
}

bool NanFirstAscending(const Keyed& a, const Keyed& b) {
    const bool na = std::isnan(a.key), nb = std::isnan(b.key);
    if (na || nb)
        return na && !nb;
    return a.key < b.key;
}

// Ties keep the input's order, whatever the worker count and however the
// runs fall: the same order as one stable sort on one thread.
TEST(StableSortInBands, GivesTheOneThreadStableOrder) {
    for (int processors : {1, 3, 4, 8})
        for (size_t n : {size_t(0), size_t(1), kLeastBandedSort - 1, kLeastBandedSort,
                         size_t(10007), size_t(50000)}) {
            SCOPED_TRACE(testing::Message() << processors << " processors, " << n << " elements");
            ScopedProcessorCount pin(processors);
            TestHost host;
            PixWorld destination(8, 8);
            host.SetDestination(destination);
            std::vector<Keyed> expected = Keys(n);
            std::stable_sort(expected.begin(), expected.end(), NanFirstAscending);
            std::vector<Keyed> sorted = Keys(n);
            StableSortInBands(&host, sorted, NanFirstAscending);
            EXPECT_TRUE(sorted == expected);
        }
}

} // namespace
