#include "zktport/LastError.h"
#include "zktport/Menus.h"
#include "zktport/Replies.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string ItemText(HMENU menu, unsigned item, unsigned flags = MF_BYPOSITION) {
    char text[64];
    GetMenuStringA(menu, item, text, sizeof text, flags);
    return text;
}

class Menus : public ::testing::Test {
protected:
    void SetUp() override {
        zkt_ClearReplies(nullptr);
        bar = CreateMenu();
        popup = CreatePopupMenu();
        ASSERT_TRUE(InsertMenuA(bar, 0, MF_BYPOSITION | MF_POPUP,
                                reinterpret_cast<uintptr_t>(popup), "Filter Set"));
    }
    void TearDown() override {
        DestroyMenu(bar);
        zkt_ClearReplies(nullptr);
    }
    HMENU bar = nullptr;
    HMENU popup = nullptr;
};

TEST_F(Menus, ItemsInsertByPositionAndByCommand) {
    InsertMenuA(popup, 0, MF_BYPOSITION | MF_STRING, 10, "Ten");
    InsertMenuA(popup, 99, MF_BYPOSITION | MF_STRING, 30, "Thirty");
    InsertMenuA(popup, 1, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
    InsertMenuA(popup, 30, MF_BYCOMMAND | MF_STRING, 20, "Twenty"); // before item 30

    ASSERT_EQ(4, GetMenuItemCount(popup));
    EXPECT_EQ("Ten", ItemText(popup, 0));
    EXPECT_EQ(0u, GetMenuItemID(popup, 1));
    EXPECT_EQ(static_cast<unsigned>(MF_SEPARATOR), GetMenuState(popup, 1, MF_BYPOSITION));
    EXPECT_EQ("Twenty", ItemText(popup, 2));
    EXPECT_EQ(30u, GetMenuItemID(popup, 3));
    EXPECT_EQ("Thirty", ItemText(bar, 30, MF_BYCOMMAND)); // found in the submenu

    EXPECT_EQ(1, GetMenuItemCount(bar));
    EXPECT_EQ(popup, GetSubMenu(bar, 0));
    EXPECT_EQ(static_cast<unsigned>(-1), GetMenuItemID(bar, 0));
    EXPECT_EQ(nullptr, GetSubMenu(popup, 0));
    EXPECT_EQ(nullptr, GetSubMenu(bar, 1));
}

TEST_F(Menus, DestroyingTheBarDestroysItsSubmenus) {
    HMENU other = CreateMenu();
    DestroyMenu(bar);
    SetLastError(0);
    EXPECT_EQ(-1, GetMenuItemCount(popup));
    EXPECT_EQ(static_cast<uint32_t>(ERROR_INVALID_MENU_HANDLE), GetLastError());
    EXPECT_EQ(0, InsertMenuA(popup, 0, MF_BYPOSITION, 1, "x"));
    EXPECT_EQ(0, DestroyMenu(popup));
    bar = other;
}

TEST_F(Menus, TrackingAnswersScriptedCommandsThenDismisses) {
    InsertMenuA(popup, 0, MF_BYPOSITION, 7, "Seven");
    zkt_PushReply(ZKT_REPLY_POPUP_MENU, 7, nullptr);
    const unsigned flags = TPM_RETURNCMD | TPM_RIGHTBUTTON;
    EXPECT_EQ(7, TrackPopupMenu(popup, flags, 120, 45, 0, nullptr, nullptr));
    const ZktPopupTrack track = zkt_LastPopupTrack();
    EXPECT_EQ(popup, track.menu);
    EXPECT_EQ(flags, track.flags);
    EXPECT_EQ(120, track.x);
    EXPECT_EQ(45, track.y);
    EXPECT_EQ(0, TrackPopupMenu(popup, flags, 0, 0, 0, nullptr, nullptr));
}

TEST_F(Menus, TrackingNoMenuConsumesNoReply) {
    zkt_PushReply(ZKT_REPLY_POPUP_MENU, 7, nullptr);
    const uint32_t calls = zkt_LastPopupTrack().count;
    EXPECT_EQ(0, TrackPopupMenu(nullptr, TPM_RETURNCMD, 0, 0, 0, nullptr, nullptr));
    EXPECT_EQ(calls, zkt_LastPopupTrack().count);
    EXPECT_EQ(1u, zkt_PendingReplies(ZKT_REPLY_POPUP_MENU));
}

} // namespace
