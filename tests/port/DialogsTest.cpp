#include "zktport/Dialogs.h"
#include "zktport/Replies.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class Dialogs : public ::testing::Test {
protected:
    void SetUp() override {
        zkt_ClearReplies(nullptr);
        fRecord.lStructSize = sizeof fRecord;
        fRecord.lpstrFile = fName;
        fRecord.nMaxFile = sizeof fName;
    }
    void TearDown() override { zkt_ClearReplies(nullptr); }
    char fName[16] = "";
    OPENFILENAMEA fRecord{};
};

TEST_F(Dialogs, AnsweredFromTheScript) {
    EXPECT_FALSE(GetOpenFileNameA(&fRecord)); // nothing scripted: cancelled
    EXPECT_EQ(0u, CommDlgExtendedError());
    zkt_PushReply(ZKT_REPLY_FILE_DIALOG, ZKT_FILE_DIALOG_OK, "/a/b.txt");
    EXPECT_TRUE(GetOpenFileNameA(&fRecord));
    EXPECT_STREQ("/a/b.txt", fName);
    EXPECT_EQ(3, fRecord.nFileOffset);
    EXPECT_EQ(5, fRecord.nFileExtension);
    zkt_PushReply(ZKT_REPLY_FILE_DIALOG, ZKT_FILE_DIALOG_OK, "name");
    EXPECT_TRUE(GetSaveFileNameA(&fRecord));
    EXPECT_EQ(0, fRecord.nFileOffset);
    EXPECT_EQ(0, fRecord.nFileExtension);
}

TEST_F(Dialogs, FailuresLeaveTheBufferAlone) {
    zkt_PushReply(ZKT_REPLY_FILE_DIALOG, ZKT_FILE_DIALOG_OK, "/a/much/too/long/name");
    EXPECT_FALSE(GetOpenFileNameA(&fRecord));
    EXPECT_EQ(DWORD(FNERR_BUFFERTOOSMALL), CommDlgExtendedError());
    EXPECT_STREQ("", fName);
    // Exactly full: the 15 characters and the terminator fit.
    zkt_PushReply(ZKT_REPLY_FILE_DIALOG, ZKT_FILE_DIALOG_OK, "/fifteen/chars!");
    EXPECT_TRUE(GetOpenFileNameA(&fRecord));

    fRecord.lStructSize = 76; // the 32-bit size is not this system's
    EXPECT_FALSE(GetOpenFileNameA(&fRecord));
    EXPECT_EQ(DWORD(CDERR_STRUCTSIZE), CommDlgExtendedError());
    EXPECT_FALSE(GetOpenFileNameA(nullptr));
}

LRESULT gSpecLength = -1;
std::string gSpec;

uintptr_t SpecHook(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
    if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == CDN_SELCHANGE) {
        gSpecLength = SendMessageA(GetParent(dialog), CDM_GETSPEC, 0, 0);
        char text[8] = "";
        SendMessageA(GetParent(dialog), CDM_GETSPEC, sizeof text, reinterpret_cast<LPARAM>(text));
        gSpec = text;
    }
    return 0;
}

TEST_F(Dialogs, HooksAskForTheTypedSelection) {
    fRecord.Flags = OFN_EXPLORER | OFN_ENABLEHOOK;
    fRecord.lpfnHook = SpecHook;
    zkt_PushReply(ZKT_REPLY_FILE_DIALOG, ZKT_FILE_DIALOG_SELECT, "abc");
    zkt_PushReply(ZKT_REPLY_FILE_DIALOG, ZKT_FILE_DIALOG_CANCEL, nullptr);
    EXPECT_FALSE(GetOpenFileNameA(&fRecord));
    EXPECT_EQ(3, gSpecLength);
    EXPECT_EQ("abc", gSpec);
    // A selection that does not fit the hook's buffer is not copied.
    zkt_PushReply(ZKT_REPLY_FILE_DIALOG, ZKT_FILE_DIALOG_SELECT, "abcdefghij");
    EXPECT_FALSE(GetOpenFileNameA(&fRecord));
    EXPECT_EQ(10, gSpecLength);
    EXPECT_EQ("", gSpec);
    EXPECT_EQ(0u, zkt_PendingReplies(ZKT_REPLY_FILE_DIALOG));
}

} // namespace
