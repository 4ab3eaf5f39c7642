#include "image/ProcessMapRows.h"

#include "ScopedProcessorCount.h"
#include "TestHost.h"

#include <gtest/gtest.h>

using namespace zkt;

namespace {

bool Every(const ProcessMap& map, SInt32 value) {
    for (SInt32 y = 0; y < map.Height(); ++y)
        for (SInt32 x = 0; x < map.Width(); ++x)
            if (map[y][x] != value)
                return false;
    return true;
}

// Tall enough that the rows go in many bands; odd widths so that a band's
// run of values ends inside a row's stride if it were miscounted.
TEST(ProcessMapRows, FillsAndZerosReachEveryValueInBandsAndOnThisThread) {
    ScopedProcessorCount pin(4);
    TestHost queued;
    ASSERT_NE(nullptr, queued.GetBankQueue());
    for (Host* host : {static_cast<Host*>(&queued), static_cast<Host*>(nullptr)})
        for (SInt32 width : {1, 7, 130}) {
            SCOPED_TRACE(testing::Message() << (host ? "banded " : "serial ") << width);
            ProcessMap map(1001, width, false, true, kProcessMapLevels);
            FillMapRows(map, 1024, host);
            EXPECT_TRUE(Every(map, 1024));
            FillMapRows(map, -3, host);
            EXPECT_TRUE(Every(map, -3));
            ZeroMapRows(map, host);
            EXPECT_TRUE(Every(map, 0));
        }
}

} // namespace
