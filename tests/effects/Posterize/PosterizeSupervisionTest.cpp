// Posterize's lock groups seen from the host: green and blue of each group
// are greyed out while their lock is on and live while it is off.
#include "SupervisedEffect.h"

namespace {

TEST(PosterizeSupervision, LockedSlidersAreGreyedOut) {
    SupervisedEffect e("ZKT Posterize");
    // Red, green, blue of levels, bias and soften, and the scramble rows.
    const std::initializer_list<int> rows = {3, 4, 5, 7, 8, 9, 11, 12, 13, 17, 18, 19};
    e.Set("Random Seed=3");
    EXPECT_EQ("+--+--+--+++", e.Live(rows));
    e.Set("Lock Bias=0");
    EXPECT_EQ("+--++++--+++", e.Live(rows));
    e.Set("Lock Level Count=0");
    e.Set("Lock Soften=0");
    EXPECT_EQ("++++++++++++", e.Live(rows));
    e.Set("Lock Level Count=1");
    EXPECT_EQ("+--+++++++++", e.Live(rows));
}

} // namespace
