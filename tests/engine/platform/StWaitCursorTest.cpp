/*
 * Checks how nested wait cursor objects share the one current cursor. The first argument decides
 * whether an object shows the wait cursor and the last whether it puts the old one back. Ending an
 * inner object changes nothing while an outer one is alive; the outer one's own setting then
 * decides.
 */
#include "platform/StWaitCursor.h"

#include "zktport/Cursors.h"

#include <gtest/gtest.h>

namespace {

using namespace zkt;

class WaitCursor : public ::testing::Test {
protected:
    // The current cursor outlives a test, and some tests end with the wait cursor showing, so it
    // is set to the arrow before and after.
    void SetUp() override { SetCursor(arrow); }
    void TearDown() override { SetCursor(arrow); }
    HCURSOR arrow = zkt_SystemCursor(IDC_ARROW);
    HCURSOR wait = zkt_SystemCursor(IDC_WAIT);
};

TEST_F(WaitCursor, NestedObjectsRestoreOnlyWhenTheOuterEnds) {
    {
        StWaitCursor outer(true, 0, 0, true);
        EXPECT_EQ(wait, GetCursor());
        {
            StWaitCursor inner(true, 0, 0, true);
            EXPECT_EQ(wait, GetCursor());
        }
        EXPECT_EQ(wait, GetCursor());
    }
    EXPECT_EQ(arrow, GetCursor());
}

TEST_F(WaitCursor, ObjectsThatShowNothingStillNest) {
    {
        StWaitCursor outer(false, 0, 0, false);
        EXPECT_EQ(arrow, GetCursor());
        {
            StWaitCursor inner(true, 0, 0, true);
            EXPECT_EQ(wait, GetCursor());
        }
        EXPECT_EQ(wait, GetCursor()); // the outer one still counts
    }
    EXPECT_EQ(wait, GetCursor()); // and it does not restore
}

TEST_F(WaitCursor, WithoutRestoreTheWaitCursorStays) {
    { StWaitCursor wait(true, 0, 0, false); }
    EXPECT_EQ(wait, GetCursor());
}

} // namespace
