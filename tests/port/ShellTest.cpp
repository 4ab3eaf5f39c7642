/*
 * Checks that ShellExecuteA leaves a request that can be read back by index, and that
 * SHBrowseForFolderA takes its answer from replies pushed beforehand. Requests and replies outlive
 * the call that made them, so each test empties its own store before it begins.
 */
#include "zktport/Files.h"
#include "zktport/Replies.h"
#include "zktport/Shell.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Shell, ExecuteIsRecordedNeverRun) {
    zkt_shell_clear_requests();
    HWND owner = reinterpret_cast<HWND>(0x10);
    // Success is a value above 32 disguised as a handle, hence the cast; a null file gives the
    // error code 2 instead.
    EXPECT_GT(reinterpret_cast<uintptr_t>(ShellExecuteA(owner, "explore", "/no/such/folder/",
                                                        nullptr, nullptr, SW_SHOWNORMAL)),
              32u);
    EXPECT_EQ(uintptr_t(2), reinterpret_cast<uintptr_t>(
                                ShellExecuteA(owner, "open", nullptr, "", "", SW_SHOWNORMAL)));
    // Two calls were made, but the one that failed left no request.
    ASSERT_EQ(1u, zkt_shell_request_count());
    ZktShellRequest r;
    ASSERT_EQ(1, zkt_shell_request(0, &r));
    EXPECT_EQ(owner, r.owner);
    EXPECT_STREQ("explore", r.verb);
    EXPECT_STREQ("/no/such/folder/", r.file);
    // The null parameters of the call read back as an empty string.
    EXPECT_STREQ("", r.parameters);
    EXPECT_EQ(SW_SHOWNORMAL, r.show);
    EXPECT_EQ(0, zkt_shell_request(1, &r));
    zkt_shell_clear_requests();
    EXPECT_EQ(0u, zkt_shell_request_count());
}

TEST(Shell, TheFolderBrowserAnswersFromTheScript) {
    zkt_ClearReplies(nullptr);
    char name[MAX_PATH] = "x";
    BROWSEINFOA info{};
    info.pszDisplayName = name;
    info.lpszTitle = "Choose the folder";
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    EXPECT_EQ(nullptr, SHBrowseForFolderA(&info)); // nothing scripted: cancelled
    char title[64];
    zkt_last_folder_dialog_title(title, sizeof title);
    EXPECT_STREQ("Choose the folder", title);

    zkt_PushReply(ZKT_REPLY_FOLDER_DIALOG, ZKT_FOLDER_DIALOG_OK, "/data/Presets/");
    LPITEMIDLIST chosen = SHBrowseForFolderA(&info);
    ASSERT_NE(nullptr, chosen);
    // The display name is the last folder of the path, found despite the trailing slash, which the
    // full path keeps.
    EXPECT_STREQ("Presets", name);
    char path[MAX_PATH];
    EXPECT_TRUE(SHGetPathFromIDListA(chosen, path));
    EXPECT_STREQ("/data/Presets/", path);
    CoTaskMemFree(chosen);

    zkt_PushReply(ZKT_REPLY_FOLDER_DIALOG, ZKT_FOLDER_DIALOG_CANCEL, "/data");
    EXPECT_EQ(nullptr, SHBrowseForFolderA(&info));
    // 300 characters cannot fit the 260 of MAX_PATH.
    zkt_PushReply(ZKT_REPLY_FOLDER_DIALOG, ZKT_FOLDER_DIALOG_OK, std::string(300, 'a').c_str());
    chosen = SHBrowseForFolderA(&info);
    EXPECT_FALSE(SHGetPathFromIDListA(chosen, path)); // too long for MAX_PATH
    CoTaskMemFree(chosen);
    EXPECT_FALSE(SHGetPathFromIDListA(nullptr, path));
}

} // namespace
