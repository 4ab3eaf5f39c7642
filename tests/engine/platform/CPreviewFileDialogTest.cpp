// The file dialog record and the hooks, run by the headless file dialog
// from scripted replies.
#include "platform/CPreviewFileDialog.h"
#include "platform/FileSearchDlg.h"
#include "platform/QuickTimeGlue.h"
#include "platform/ResourceImp.h"

#include "AlertCapture.h"
#include "ProbePaths.h"
#include "ScratchFolder.h"

#include "zktport/Alerts.h"
#include "zktport/Modules.h"
#include "zktport/Replies.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zkt;

namespace {

// The scripted replies are shared state outside the fixture. They are cleared before and after
// each test, so a reply that one test leaves unused cannot answer a dialog of the next.
class FileDialogs : public ::testing::Test {
protected:
    void SetUp() override { zkt_ClearReplies(nullptr); }
    void TearDown() override { zkt_ClearReplies(nullptr); }
    // Queues one answer for the file dialog, and a dialog takes the queued answers in order. With
    // nothing queued, the dialog counts as cancelled.
    void Reply(int action, const std::string& text = "") {
        ASSERT_EQ(1, zkt_PushReply(ZKT_REPLY_FILE_DIALOG, action, text.c_str()));
    }
};

TEST_F(FileDialogs, TheRecordIsFilledForTheSystemDialog) {
    // The constructor changes this string in place and the record points into it, so the string
    // must outlive the dialog and must not be reassigned while the dialog is in use.
    std::string filter = "Presets|*.zkp|All files|*.*|";
    // The handle is a made-up number that is only compared. The constructor copies it, which is
    // why the instance can be reset before the record is checked.
    SetResourceInstance(reinterpret_cast<HINSTANCE>(0x5000));
    CPreviewFileDialog open(false, "My look.zkp", std::string("zkp"), filter, nullptr, true, false,
                            2);
    SetResourceInstance(nullptr);
    // Every bar became a zero byte; the string's own terminator ends the list.
    EXPECT_EQ(std::string("Presets\0*.zkp\0All files\0*.*\0", 28), filter);
    const OPENFILENAMEA& r = open.Record();
    EXPECT_EQ(sizeof(OPENFILENAMEA), r.lStructSize);
    EXPECT_EQ(filter.c_str(), r.lpstrFilter);
    EXPECT_EQ(reinterpret_cast<HINSTANCE>(0x5000), r.hInstance);
    EXPECT_EQ(2u, r.nFilterIndex);
    EXPECT_STREQ("My look.zkp", r.lpstrFile);
    EXPECT_EQ(2600u, r.nMaxFile);
    EXPECT_STREQ("zkp", r.lpstrDefExt); // the temporary is gone, the copy stays
    // The record carries the address of its own dialog object, so a hook that is given the record
    // can get back to the object.
    EXPECT_EQ(reinterpret_cast<LPARAM>(&open), r.lCustData);
    // An existing file is demanded of the open form only, since a save may name a new one. The
    // overwrite prompt is set in both forms.
    EXPECT_EQ(DWORD(OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT |
                    OFN_FILEMUSTEXIST),
              r.Flags);
    EXPECT_TRUE(open.IsOpen());
    EXPECT_TRUE(open.Option());

    std::string noFilter;
    // The seventh argument, true here, adds multiple selection together with the hook, because the
    // hook is what enlarges the name buffer for long selections.
    CPreviewFileDialog save(true, "", "", noFilter, nullptr, false, true, 0);
    EXPECT_FALSE(save.IsOpen());
    EXPECT_EQ(DWORD(OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT |
                    OFN_ALLOWMULTISELECT | OFN_ENABLEHOOK),
              save.Record().Flags);
    EXPECT_EQ(reinterpret_cast<LPOFNHOOKPROC>(PreviewFileDialogHook), save.Record().lpfnHook);

    // The name buffer has 2600 bytes, so a name of 3000 characters is cut to 2599 and the last
    // byte stays free for the terminator.
    const std::string tooLong(3000, 'n');
    CPreviewFileDialog cut(false, tooLong, "", noFilter, nullptr, false, false, 0);
    EXPECT_EQ(2599u, std::string(cut.Record().lpstrFile).size());
}

TEST_F(FileDialogs, RunAnswersOneForAChoiceAndTwoOtherwise) {
    std::string filter = "All|*.*|";
    CPreviewFileDialog dialog(false, "", "", filter, nullptr, false, false, 0);
    EXPECT_EQ(2, dialog.Run()); // no reply: cancelled
    Reply(ZKT_FILE_DIALOG_OK, "/presets/Glow/My look.zkp");
    EXPECT_EQ(1, dialog.Run());
    EXPECT_STREQ("/presets/Glow/My look.zkp", dialog.Record().lpstrFile);
    // The offset is where the file name starts: "/presets/" has 9 characters and "Glow/" has 5, so
    // the name begins at 14.
    EXPECT_EQ(14, dialog.Record().nFileOffset);
    Reply(ZKT_FILE_DIALOG_CANCEL);
    EXPECT_EQ(2, dialog.Run());
}

// The save form's flags have the system prompt before it replaces a file:
// without a yes the dialog is cancelled and the file stays; the open form
// takes an existing file unasked.
TEST_F(FileDialogs, ASaveOverAnExistingFileAsksFirst) {
    ScratchFolder scratch;
    const std::string file = scratch.Write("My look.zkp", "mine");
    std::string filter = "All|*.*|";
    CPreviewFileDialog save(true, "", "", filter, nullptr, false, false, 0);
    CPreviewFileDialog open(false, "", "", filter, nullptr, false, false, 0);
    AlertCapture alerts;
    // No message box reply is queued here, so the prompt gets no yes and Run answers 2 as for a
    // cancel.
    Reply(ZKT_FILE_DIALOG_OK, file);
    EXPECT_EQ(2, save.Run());
    ASSERT_EQ(1u, alerts.alerts().size());
    EXPECT_EQ(file + " already exists. Do you want to replace it?", alerts.alerts()[0].text);
    char kept[4096] = "";
    // The path of the file that was left in place is handed out once. The last check of this test
    // gets 0, because neither the confirmed save nor the open adds another.
    EXPECT_EQ(1, zkt_take_kept_file(kept, sizeof kept, nullptr));
    EXPECT_EQ(file, kept);
    Reply(ZKT_FILE_DIALOG_OK, file);
    // The two kinds of reply are told apart: this one answers the overwrite prompt, the one before
    // it the file dialog.
    ASSERT_EQ(1, zkt_PushReply(ZKT_REPLY_MESSAGE_BOX, IDYES, nullptr));
    EXPECT_EQ(1, save.Run());
    EXPECT_EQ(file, save.Record().lpstrFile);
    EXPECT_EQ(2u, alerts.alerts().size());
    Reply(ZKT_FILE_DIALOG_OK, file);
    EXPECT_EQ(1, open.Run());
    EXPECT_EQ(2u, alerts.alerts().size());
    // Even the confirmed save leaves the contents alone, since the dialog only picks a name and
    // writes nothing.
    EXPECT_EQ("mine", ScratchFolder::Read(file));
    EXPECT_EQ(0, zkt_take_kept_file(nullptr, 0, nullptr));
}

TEST_F(FileDialogs, LongSelectionsGrowTheBuffer) {
    std::string filter = "All|*.*|";
    CPreviewFileDialog dialog(false, "", "", filter, nullptr, false, true, 0);
    char* original = dialog.Record().lpstrFile;
    Reply(ZKT_FILE_DIALOG_SELECT, std::string(500, 's')); // 2548 bytes fit 2600
    // A selection needs its length plus 2048 bytes: 1000 + 2048 = 3048 is more than 2600, so the
    // hook replaces the buffer and updates the record.
    Reply(ZKT_FILE_DIALOG_SELECT, std::string(1000, 's'));
    Reply(ZKT_FILE_DIALOG_CANCEL);
    EXPECT_EQ(2, dialog.Run());
    EXPECT_EQ(&dialog, RememberedPreviewDialog());
    EXPECT_EQ(3048u, dialog.Record().nMaxFile);
    EXPECT_NE(original, dialog.Record().lpstrFile);

    // A shorter selection keeps the block; a longer one replaces it.
    Reply(ZKT_FILE_DIALOG_SELECT, std::string(900, 's'));
    // The bars become zero bytes. The selection counts 2 + 1 + 1499 + 1 + 1 = 1504 characters,
    // while the 900 before it needed 2948 and fitted the 3048 already there.
    Reply(ZKT_FILE_DIALOG_OK, "/f|" + std::string(1499, 'a') + "|b");
    EXPECT_EQ(1, dialog.Run());
    EXPECT_EQ(3552u, dialog.Record().nMaxFile); // 1504 characters + 2048
    const char* file = dialog.Record().lpstrFile;
    EXPECT_STREQ("/f", file);
    // A multiple selection is a folder followed by names, each ended by a zero byte. "/f" and its
    // terminator take 3 bytes and the long name takes 1500, so "b" starts at 1503 and a second
    // zero byte ends the list.
    EXPECT_EQ(std::string(1499, 'a'), file + 3);
    EXPECT_STREQ("b", file + 3 + 1500);
    EXPECT_EQ(0, file[3 + 1500 + 2]);
}

// Runs the save-settings hook and records what it answered and how the
// check box stood after each message.
struct Observed {
    std::vector<uintptr_t> answers;
    std::vector<UINT> boxes;
};
// The hook is a plain function and the record's custom data already holds the settings object, so
// the observations go through this global. It must be set before a dialog runs the hook.
Observed* gObserved = nullptr;

// The real hook runs first, so the box is read in the state the message left it in.
uintptr_t ObservingHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    const uintptr_t answer = PreviewSettingDialogHook(dialog, message, wParam, lParam);
    gObserved->answers.push_back(answer);
    gObserved->boxes.push_back(IsDlgButtonChecked(dialog, 1009));
    return answer;
}

TEST_F(FileDialogs, TheSaveSettingsCheckBoxFollowsTheFlag) {
    bool flag = true;
    CPreviewSettingFileDialog settings(&flag);
    Observed observed;
    gObserved = &observed;
    char name[260] = "";
    OPENFILENAMEA record{};
    record.lStructSize = sizeof record;
    record.lpstrFile = name;
    record.nMaxFile = sizeof name;
    record.Flags = OFN_EXPLORER | OFN_ENABLEHOOK;
    record.lCustData = reinterpret_cast<LPARAM>(&settings);
    record.lpfnHook = ObservingHook;
    Reply(ZKT_FILE_DIALOG_CLICK, "1009");
    Reply(ZKT_FILE_DIALOG_CLICK, "1009");
    Reply(ZKT_FILE_DIALOG_CLICK, "1009");
    Reply(ZKT_FILE_DIALOG_CLICK, "1010"); // another control: not handled
    Reply(ZKT_FILE_DIALOG_OK, "/settings/a.zkp");
    EXPECT_TRUE(GetSaveFileNameA(&record));
    EXPECT_EQ(&settings, RememberedSettingDialog());
    // Initialisation, ready, three clicks of the box, the other click, the
    // selection of the answer.
    EXPECT_EQ((std::vector<uintptr_t>{0, 0, 1, 1, 1, 0, 0}), observed.answers);
    // The flag's true reaches the box at the ready message, not at initialisation. Three clicks
    // then give 0, 1, 0, and the flag ends as false with the box.
    EXPECT_EQ((std::vector<UINT>{0, 1, 0, 1, 0, 0, 0}), observed.boxes);
    EXPECT_FALSE(flag);
    // The remembered settings object is still used after the dialog has closed, so it and the flag
    // it points to must still exist here.
    EXPECT_TRUE(SetDialogCheckFlag(true));
    EXPECT_TRUE(flag);
    EXPECT_TRUE(GetDialogCheckFlag());
    gObserved = nullptr;

    // The template of the save-settings dialog is in no plug-in: it fails.
    HMODULE plugin = LoadLibraryExA(ResourceProbeAb8().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(nullptr, plugin);
    record.hInstance = plugin;
    // The observer pointer is already null, so this part relies on the missing template failing
    // the call before the hook gets a message.
    record.Flags |= OFN_ENABLETEMPLATE;
    record.lpTemplateName = "FILESAVESETTING";
    EXPECT_FALSE(GetSaveFileNameA(&record));
    EXPECT_EQ(DWORD(CDERR_FINDRESFAILURE), CommDlgExtendedError());
    FreeLibrary(plugin);
}

TEST(FileSearchDlg, CancelSetsTheSearchFlag) {
    gFileSearchCancelled = false;
    EXPECT_EQ(TRUE, FileSearchDlgProc(nullptr, WM_INITDIALOG, 0, 0));
    EXPECT_EQ(0, FileSearchDlgProc(nullptr, WM_COMMAND, MAKEWPARAM(1, BN_CLICKED), 0));
    EXPECT_FALSE(gFileSearchCancelled);
    // The cancel number counts only in a command message. The same number in a notification leaves
    // the flag alone.
    EXPECT_EQ(0, FileSearchDlgProc(nullptr, WM_NOTIFY, IDCANCEL, 0));
    EXPECT_FALSE(gFileSearchCancelled);
    EXPECT_EQ(0, FileSearchDlgProc(nullptr, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0));
    EXPECT_TRUE(gFileSearchCancelled);
}

TEST(QuickTimeGlue, WithoutQuickTimeNoWorldIsMade) {
    void* world = reinterpret_cast<void*>(0x1234);
    const Rect bounds{0, 0, 10, 10};
    char pixels[400];
    // The answer is 0 although no world is made, so the caller's pointer, left as it was, is what
    // shows it. Ten rows of 40 bytes match the 400 bytes of pixels.
    EXPECT_EQ(0, QTNewGWorldFromPtr(&world, 32, &bounds, nullptr, nullptr, 0, pixels, 40));
    EXPECT_EQ(reinterpret_cast<void*>(0x1234), world);
}

} // namespace
