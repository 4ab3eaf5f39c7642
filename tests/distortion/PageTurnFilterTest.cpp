// Page Turn's class on a shell made by hand: its control numbering and a
// control that cannot be made.
#include "PageTurnFilter.h"
#include "RefusedAllocations.h"
#include "WipeShell.h"

#include "controls/AEStandardControls.h"

#include <gtest/gtest.h>

using namespace zkt;
using PageTurnFilterNS::PageTurnFilter;

namespace {

TEST(PageTurnFilter, ControlNumbering) {
    WipeShell<PageTurnFilter> shell;
    PageTurnFilter& e = *shell.fEffect;
    EXPECT_EQ(10, e.GetNumberOfParams());
    for (SInt16 i = 0; i <= 8; ++i)
        EXPECT_EQ(i, e.MapControlID(i)) << i;
    EXPECT_EQ(10, e.MapControlID(9));
    for (SInt16 outside : {SInt16(10), SInt16(11), SInt16(-1), SInt16(-32768)})
        EXPECT_EQ(0, e.MapControlID(outside)) << outside;
    for (SInt32 i = 0; i < 10; ++i)
        EXPECT_NE(nullptr, e.GetControl(i)) << i;
}

// A control of the sliders' size cannot be made (the first of that size
// the set-up builds): the set-up ends with the memory error there, and no
// later control exists.
TEST(PageTurnFilter, RefusedControlEndsTheSetUp) {
    WipeShell<PageTurnFilter> shell;
    PageTurnFilter other;
    other.Initialize(PF_Cmd_RENDER, &shell.fIn, &shell.fOut, shell.fParams.data(), nullptr,
                     nullptr);
    {
        ScopedThrowingNewFailure fail(1, sizeof(AEFixSliderControl));
        other.PrepareParams();
        EXPECT_TRUE(ThrowingNewFailed());
    }
    EXPECT_EQ(-108, other.GetErrorStatus());
    EXPECT_NE(nullptr, other.GetControl(0));
    SInt32 first = 1;
    while (first < 10 && other.GetControl(first))
        ++first;
    EXPECT_LE(first, 2); // the header or "Offset"
    for (SInt32 i = first; i < 10; ++i)
        EXPECT_EQ(nullptr, other.GetControl(i)) << i;
}

} // namespace
