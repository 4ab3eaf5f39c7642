/*
 * Runs the popup menu helpers against scripted choices. The helpers are given the bar and work on
 * its first submenu, and the chosen command is turned into a position counted from 1, with 0 for
 * no choice. A menu without such a submenu leads to an error box and a neutral answer.
 */
#include "platform/MenusImp.h"

#include "AlertCapture.h"
#include "zktport/Menus.h"
#include "zktport/Replies.h"

#include <gtest/gtest.h>

namespace {

using namespace zkt;

// A bar whose first submenu holds: command 0 (a separator), 5, 8, 5 again.
class PopupMenus : public ::testing::Test {
protected:
    void SetUp() override {
        zkt_ClearReplies(nullptr);
        bar = CreateMenu();
        popup = CreatePopupMenu();
        InsertMenuA(bar, 0, MF_BYPOSITION | MF_POPUP, reinterpret_cast<uintptr_t>(popup),
                    "Filter Set");
        InsertMenuA(popup, 0, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
        InsertMenuA(popup, 1, MF_BYPOSITION, 5, "Five");
        InsertMenuA(popup, 2, MF_BYPOSITION, 8, "Eight");
        InsertMenuA(popup, 3, MF_BYPOSITION, 5, "Five again");
    }
    void TearDown() override {
        // Only the bar is disposed of, as the popup is attached to it as a submenu.
        DisposePopupMenu(bar);
        zkt_ClearReplies(nullptr);
    }
    int Choose(int command) {
        zkt_PushReply(ZKT_REPLY_POPUP_MENU, command, nullptr);
        return TrackPopupMenuAt(bar, 40, 300, 2, nullptr);
    }
    HMENU bar = nullptr;
    HMENU popup = nullptr;
};

TEST_F(PopupMenus, CountsTheFirstSubmenu) {
    EXPECT_EQ(4, CountPopupMenuItems(bar));
}

TEST_F(PopupMenus, ChosenCommandBecomesItsFirstPosition) {
    // Command 5 stands at positions 2 and 4, and the first one is the answer.
    EXPECT_EQ(2, Choose(5));
    EXPECT_EQ(3, Choose(8));
    EXPECT_EQ(0, Choose(77)); // no item has that command
}

TEST_F(PopupMenus, DismissalAnswersZeroDespiteTheSeparator) {
    EXPECT_EQ(0, TrackPopupMenuAt(bar, 0, 0, 0, nullptr)); // no scripted reply
    // The separator at position 1 also has command 0, so a plain search would answer 1 for a
    // dismissed menu.
    EXPECT_EQ(0, Choose(0));
}

TEST_F(PopupMenus, ShowsThePopupAtLeftTopWithReturnCommandFlags) {
    Choose(8);
    const ZktPopupTrack track = zkt_LastPopupTrack();
    EXPECT_EQ(popup, track.menu);
    // The call takes top before left: 40 is y and 300 is x.
    EXPECT_EQ(300, track.x);
    EXPECT_EQ(40, track.y);
    EXPECT_EQ(static_cast<unsigned>(TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON), track.flags);
}

// The error box shows and the call goes on with no menu.
TEST_F(PopupMenus, MenuWithoutFirstSubmenuShowsTheSystemErrorBox) {
    AlertCapture capture;
    EXPECT_EQ(-1, CountPopupMenuItems(popup));
    EXPECT_EQ(-1, CountPopupMenuItems(nullptr));
    zkt_PushReply(ZKT_REPLY_POPUP_MENU, 5, nullptr);
    EXPECT_EQ(0, TrackPopupMenuAt(popup, 0, 0, 0, nullptr));
    ASSERT_EQ(3u, capture.alerts().size());
    for (const CapturedAlert& alert : capture.alerts()) {
        EXPECT_EQ("VKF API Error", alert.caption);
        // The first line of the text is skipped and only the lines after it are compared.
        EXPECT_EQ("\nMenusImp\n45", alert.text.substr(alert.text.find('\n')));
    }
}

} // namespace
