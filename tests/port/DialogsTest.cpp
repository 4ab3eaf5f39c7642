/*
 * Checks Win32-style file dialogs, template dialogs and window calls with nobody at the screen.
 * Where a user would act, a test queues the action with zkt_PushReply under the kind of dialog it
 * is meant for, makes the call, then compares the result, the last error, the messages heard and
 * the replies still pending. The reply queue and the kept-file and refused-click records outlive a
 * single call, so tests that depend on them empty them first. Hooks and dialog procedures are
 * plain function pointers without state of their own; they write to globals that a test reads once
 * the dialog has run.
 */
#include "AlertCapture.h"
#include "ScratchFolder.h"

#include "zktport/DeviceContext.h"
#include "zktport/Dialogs.h"
#include "zktport/LastError.h"
#include "zktport/Messages.h"
#include "zktport/Replies.h"
#include "zktport/Resources.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Empties the reply queue on both sides of a test, so a reply left unconsumed cannot answer a
// dialog in the next one. The record starts zeroed and gets just the three fields an open or save
// call needs here; tests add folder, flags or hook on top.
class Dialogs : public ::testing::Test {
protected:
    void SetUp() override {
        zkt_ClearReplies(nullptr);
        fRecord.lStructSize = sizeof fRecord;
        fRecord.lpstrFile = fName;
        fRecord.nMaxFile = sizeof fName;
    }
    void TearDown() override { zkt_ClearReplies(nullptr); }
    // Kept to 16 bytes so that the tests can reach the limit with short paths: 15 characters and
    // the terminator.
    char fName[16] = "";
    OPENFILENAMEA fRecord{};
};

TEST_F(Dialogs, AnsweredFromTheScript) {
    EXPECT_FALSE(GetOpenFileNameA(&fRecord)); // nothing scripted: cancelled
    EXPECT_EQ(0u, CommDlgExtendedError());
    zkt_PushReply(ZKT_REPLY_FILE_DIALOG, ZKT_FILE_DIALOG_OK, "/a/b.txt");
    EXPECT_TRUE(GetOpenFileNameA(&fRecord));
    EXPECT_STREQ("/a/b.txt", fName);
    // Offsets count characters from the start of the path: in "/a/b.txt" the name's 'b' is at 3
    // and the 't' after the dot at 5.
    EXPECT_EQ(3, fRecord.nFileOffset);
    EXPECT_EQ(5, fRecord.nFileExtension);
    zkt_PushReply(ZKT_REPLY_FILE_DIALOG, ZKT_FILE_DIALOG_OK, "name");
    EXPECT_TRUE(GetSaveFileNameA(&fRecord));
    // With no initial folder set, the bare name comes back as typed, so it starts at 0. The
    // extension offset is 0 as well, which here means there is no extension.
    EXPECT_EQ(0, fRecord.nFileOffset);
    EXPECT_EQ(0, fRecord.nFileExtension);
}

TEST_F(Dialogs, ATypedNameIsInTheFolderShown) {
    fRecord.lpstrInitialDir = "/start";
    zkt_PushReply(ZKT_REPLY_FILE_DIALOG, ZKT_FILE_DIALOG_OK, "name.x");
    EXPECT_TRUE(GetSaveFileNameA(&fRecord));
    EXPECT_STREQ("/start/name.x", fName);
    // "/start/" takes 7 characters, so the name begins at 7, its dot is at 11 and the extension at
    // 12.
    EXPECT_EQ(7, fRecord.nFileOffset);
    EXPECT_EQ(12, fRecord.nFileExtension);
    // An absolute path is taken as it stands, although lpstrInitialDir is still "/start".
    zkt_PushReply(ZKT_REPLY_FILE_DIALOG, ZKT_FILE_DIALOG_OK, "/a/b.txt");
    EXPECT_TRUE(GetOpenFileNameA(&fRecord));
    EXPECT_STREQ("/a/b.txt", fName);
}

TEST_F(Dialogs, FailuresLeaveTheBufferAlone) {
    // The path has 21 characters and needs 22 bytes, more than the 16 on offer. The call must fail
    // and report why, without leaving a truncated path behind.
    zkt_PushReply(ZKT_REPLY_FILE_DIALOG, ZKT_FILE_DIALOG_OK, "/a/much/too/long/name");
    EXPECT_FALSE(GetOpenFileNameA(&fRecord));
    EXPECT_EQ(DWORD(FNERR_BUFFERTOOSMALL), CommDlgExtendedError());
    EXPECT_STREQ("", fName);
    // Exactly full: the 15 characters and the terminator fit.
    zkt_PushReply(ZKT_REPLY_FILE_DIALOG, ZKT_FILE_DIALOG_OK, "/fifteen/chars!");
    EXPECT_TRUE(GetOpenFileNameA(&fRecord));

    fRecord.lStructSize = 76; // the 32-bit size is not this system's
    // No reply is queued, so a cancelled dialog would return FALSE too; the extended error is what
    // shows that the structure size was refused.
    EXPECT_FALSE(GetOpenFileNameA(&fRecord));
    EXPECT_EQ(DWORD(CDERR_STRUCTSIZE), CommDlgExtendedError());
    EXPECT_FALSE(GetOpenFileNameA(nullptr));
}

// Starts at -1 so that a hook that was never called cannot pass for one that was told a length of
// 0.
LRESULT gSpecLength = -1;
std::string gSpec;

// Reads the typed selection whenever the dialog reports a change. The queries go to
// GetParent(dialog) because an Explorer-style hook receives a child window, while the CDM_
// messages belong to the file dialog above it.
uintptr_t SpecHook(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
    if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == CDN_SELCHANGE) {
        // Asking with no buffer yields just the length. As these tests expect it, the terminator
        // is not counted: "abc" gives 3.
        gSpecLength = SendMessageA(GetParent(dialog), CDM_GETSPEC, 0, 0);
        // Holds 7 characters and the terminator, and starts empty so that a refused copy shows up
        // as "".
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
    // A selection only notifies the hook and leaves the dialog open, so a further reply has to end
    // it. The second call below queues none, and the empty queue then counts as a cancel.
    zkt_PushReply(ZKT_REPLY_FILE_DIALOG, ZKT_FILE_DIALOG_CANCEL, nullptr);
    EXPECT_FALSE(GetOpenFileNameA(&fRecord));
    EXPECT_EQ(3, gSpecLength);
    EXPECT_EQ("abc", gSpec);
    // A selection that does not fit the hook's buffer is not copied.
    zkt_PushReply(ZKT_REPLY_FILE_DIALOG, ZKT_FILE_DIALOG_SELECT, "abcdefghij");
    EXPECT_FALSE(GetOpenFileNameA(&fRecord));
    // The full length is reported even though 10 characters cannot fit in the hook's 8 bytes; that
    // is how a caller learns what size it needs.
    EXPECT_EQ(10, gSpecLength);
    EXPECT_EQ("", gSpec);
    EXPECT_EQ(0u, zkt_PendingReplies(ZKT_REPLY_FILE_DIALOG));
}

// A save dialog that prompts before overwriting asks when the name it takes
// is a file that exists: yes takes the name; no, another answer or none
// cancels and tells which file was kept. A new name, a folder, FIFO or
// read-only file (the writer's to refuse), an open dialog and a save
// without the flag take the name unasked.
TEST(OverwritePrompt, ASaveOverAFileAsksFirst) {
    zkt_ClearReplies(nullptr);
    // Discards a kept-file record that an earlier save may have left, since taking it is what
    // clears it.
    zkt_take_kept_file(nullptr, 0, nullptr);
    ScratchFolder scratch;
    const std::string file = scratch.Write("shot.zkp", "mine");
    scratch.MakeFolder("folder.zkp");
    ASSERT_EQ(0, mkfifo((scratch / "pipe.zkp").c_str(), 0644));
    ASSERT_EQ(0, chmod(scratch.Write("ro.zkp", "theirs").c_str(), 0444));
    const DWORD prompt = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
    const DWORD plain = prompt & ~DWORD(OFN_OVERWRITEPROMPT);
    // Stands for no reply being queued. It has to differ from 0, which one case queues as a real
    // answer that is neither yes nor no.
    const int none = -1;
    const struct {
        const char* what;
        // A bare name is resolved against the scratch folder through lpstrInitialDir; one case
        // gives the full path instead and must lead to the same prompt.
        std::string typed;
        int answer;
        bool save;
        DWORD flags;
        bool asked;
        std::string chosen; // empty: cancelled
    } cases[] = {
        {"no answer", "shot.zkp", none, true, prompt, true, ""},
        {"no", "shot.zkp", IDNO, true, prompt, true, ""},
        {"an answer that is no yes", file, 0, true, prompt, true, ""},
        {"yes", "shot.zkp", IDYES, true, prompt, true, file},
        {"a new name", "new.zkp", none, true, prompt, false, scratch / "new.zkp"},
        {"a folder", "folder.zkp", none, true, prompt, false, scratch / "folder.zkp"},
        {"a FIFO", "pipe.zkp", none, true, prompt, false, scratch / "pipe.zkp"},
        // Read-only by its mode, for root too: a yes would only be refused.
        {"a read-only file", "ro.zkp", none, true, prompt, false, scratch / "ro.zkp"},
        {"an open dialog", "shot.zkp", none, false, prompt, false, file},
        {"a save without the flag", "shot.zkp", none, true, plain, false, file},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The filler shows that a cancelled save leaves the caller's buffer untouched: the name
        // must still read "before" afterwards.
        char name[4096] = "before";
        OPENFILENAMEA record{};
        record.lStructSize = sizeof record;
        record.lpstrFile = name;
        record.nMaxFile = sizeof name;
        record.lpstrInitialDir = scratch.path().c_str();
        record.Flags = c.flags;
        zkt_PushReply(ZKT_REPLY_FILE_DIALOG, ZKT_FILE_DIALOG_OK, c.typed.c_str());
        if (c.answer != none)
            zkt_PushReply(ZKT_REPLY_MESSAGE_BOX, c.answer, nullptr);
        AlertCapture alerts;
        const BOOL chosen = c.save ? GetSaveFileNameA(&record) : GetOpenFileNameA(&record);
        EXPECT_EQ(c.chosen.empty() ? FALSE : TRUE, chosen);
        // Declining the prompt counts as a cancel, not a failure, so the extended error stays 0.
        EXPECT_EQ(0u, CommDlgExtendedError());
        EXPECT_EQ(c.chosen.empty() ? "before" : c.chosen, std::string(name));
        if (c.asked) {
            // Has to be an ASSERT, because the lines after it index the first alert.
            ASSERT_EQ(1u, alerts.alerts().size());
            EXPECT_EQ("Confirm Save As", alerts.alerts()[0].caption);
            EXPECT_EQ(file + " already exists. Do you want to replace it?",
                      alerts.alerts()[0].text);
            EXPECT_EQ(uint32_t(kZktAlertIconWarning), alerts.alerts()[0].flags);
        } else {
            EXPECT_TRUE(alerts.alerts().empty());
        }
        char kept[4096] = "";
        int answered = -1;
        // A record exists just when the save was cancelled, and it names the file that was spared.
        EXPECT_EQ(c.chosen.empty() ? 1 : 0, zkt_take_kept_file(kept, sizeof kept, &answered));
        EXPECT_EQ(c.chosen.empty() ? file : "", std::string(kept));
        // Tells a refusal from silence: IDNO or 0 gives 1, no queued reply gives 0. It is also set
        // to 0 when there is nothing to take, which the starting value of -1 makes visible.
        EXPECT_EQ(c.chosen.empty() && c.answer != none ? 1 : 0, answered);
        EXPECT_EQ(0, zkt_take_kept_file(kept, sizeof kept, &answered)); // told once
        // An answer queued for the prompt must have been used up by it, or it would answer the
        // prompt of a later case.
        EXPECT_EQ(0u, zkt_PendingReplies(ZKT_REPLY_MESSAGE_BOX));
        // The dialog only chooses a name; even after a yes the file's content is still there, as
        // replacing it is left to the caller.
        EXPECT_EQ("mine", ScratchFolder::Read(file));
    }

    // The kept file's name is cut to the caller's buffer.
    OPENFILENAMEA record{};
    char name[4096] = "";
    record.lStructSize = sizeof record;
    record.lpstrFile = name;
    record.nMaxFile = sizeof name;
    record.Flags = prompt;
    zkt_PushReply(ZKT_REPLY_FILE_DIALOG, ZKT_FILE_DIALOG_OK, file.c_str());
    {
        // Captures the alert for the unanswered prompt, whose wording the loop has already
        // checked.
        AlertCapture quiet;
        EXPECT_FALSE(GetSaveFileNameA(&record));
    }
    // Six bytes take the first 5 characters and the terminator. The call still reports 1, and the
    // null third argument shows that the answered flag is optional.
    char cut[6];
    EXPECT_EQ(1, zkt_take_kept_file(cut, sizeof cut, nullptr));
    EXPECT_EQ(file.substr(0, 5), cut);
}

} // namespace

namespace {

// Keeps messages and their wParams in step, one entry in each vector per call of the procedure, so
// equal indexes describe the same message.
struct Seen {
    std::vector<UINT> messages;
    std::vector<WPARAM> wParams;
    LPARAM initParam = 0;
};
// RecordingProc dereferences this unchecked. It must be set before the dialog is created, which
// already sends WM_INITDIALOG, and may be cleared only after DestroyWindow, which sends
// WM_DESTROY.
Seen* gSeen = nullptr;

INT_PTR RecordingProc(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
    gSeen->messages.push_back(message);
    gSeen->wParams.push_back(wParam);
    if (message == WM_INITDIALOG)
        gSeen->initParam = lParam;
    // TRUE only for WM_INITDIALOG; other messages are recorded but reported as not handled.
    return message == WM_INITDIALOG;
}

TEST(ModelessDialogs, ItemsComeFromTheTemplate) {
    Seen seen;
    gSeen = &seen;
    HWND dialog = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(900), nullptr, RecordingProc, 77);
    ASSERT_NE(nullptr, dialog);
    // Creation has delivered WM_INITDIALOG, and nothing else, by the time it returns; the 77
    // passed above arrives as its lParam.
    EXPECT_EQ(std::vector<UINT>{WM_INITDIALOG}, seen.messages);
    EXPECT_EQ(77, seen.initParam);
    char text[64];
    EXPECT_EQ(16u, GetDlgItemTextA(dialog, 100, text, sizeof text));
    EXPECT_STREQ("Searching for %s", text);
    // The size includes the terminator, so 4 bytes yield "Sea" and the count returned is the 3
    // characters copied, not the full 16.
    EXPECT_EQ(3u, GetDlgItemTextA(dialog, 100, text, 4));
    EXPECT_STREQ("Sea", text);
    EXPECT_TRUE(SetDlgItemTextA(dialog, 100, "Searching for a.zkp"));
    GetDlgItemTextA(dialog, 100, text, sizeof text);
    EXPECT_STREQ("Searching for a.zkp", text);
    EXPECT_EQ(0u, GetDlgItemTextA(dialog, 101, text, sizeof text));
    EXPECT_EQ(uint32_t(ERROR_CONTROL_ID_NOT_FOUND), GetLastError());
    EXPECT_FALSE(SetDlgItemTextA(dialog, 101, "x"));

    EXPECT_FALSE(IsWindowVisible(dialog));
    // ShowWindow returns whether the window was visible before, so FALSE here is the expected
    // answer for a dialog that was still hidden.
    EXPECT_FALSE(ShowWindow(dialog, SW_SHOW));
    EXPECT_TRUE(IsWindowVisible(dialog));
    EXPECT_TRUE(UpdateWindow(dialog));
    EXPECT_TRUE(IsWindow(dialog));
    EXPECT_TRUE(DestroyWindow(dialog));
    EXPECT_EQ(UINT(WM_DESTROY), seen.messages.back());
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_FALSE(DestroyWindow(dialog));
    gSeen = nullptr;

    // The three templates separate the outcomes: 950 is not found, 901 is found but its data is
    // rejected, and 899 yields a window even though no procedure is given.
    EXPECT_EQ(nullptr, CreateDialogParamA(nullptr, MAKEINTRESOURCEA(950), nullptr, nullptr, 0));
    EXPECT_EQ(uint32_t(ERROR_RESOURCE_NAME_NOT_FOUND), GetLastError());
    EXPECT_EQ(nullptr, CreateDialogParamA(nullptr, MAKEINTRESOURCEA(901), nullptr, nullptr, 0));
    EXPECT_EQ(uint32_t(ERROR_INVALID_DATA), GetLastError());
    HWND empty = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(899), nullptr, nullptr, 0);
    EXPECT_NE(nullptr, empty);
    DestroyWindow(empty);
}

TEST(ModelessDialogs, ScriptedClicksArriveThroughTheQueue) {
    zkt_ClearReplies(nullptr);
    Seen seen;
    gSeen = &seen;
    HWND dialog = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(900), nullptr, RecordingProc, 0);
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, dialog, 0, 0, PM_REMOVE));
    zkt_PushReply(ZKT_REPLY_DIALOG_COMMAND, IDCANCEL, nullptr);
    // The scripted click becomes a WM_COMMAND when the queue is peeked. PM_NOREMOVE must leave it
    // in place, so that the next peek returns the same click and not an empty queue.
    ASSERT_TRUE(PeekMessageA(&msg, dialog, 0, 0, PM_NOREMOVE));
    ASSERT_TRUE(PeekMessageA(&msg, dialog, 0, 0, PM_REMOVE)); // still there
    EXPECT_EQ(dialog, msg.hwnd);
    EXPECT_EQ(UINT(WM_COMMAND), msg.message);
    EXPECT_EQ(MAKEWPARAM(IDCANCEL, BN_CLICKED), msg.wParam);
    // This call delivers the click to the procedure, so a message it accepts must not be
    // dispatched again.
    EXPECT_TRUE(IsDialogMessageA(dialog, &msg));
    EXPECT_EQ(UINT(WM_COMMAND), seen.messages.back());
    EXPECT_FALSE(PeekMessageA(&msg, dialog, 0, 0, PM_REMOVE));

    // A quit message reaches every filter; other windows' messages do not.
    PostMessageA(reinterpret_cast<HWND>(0x99), WM_USER, 0, 0);
    PostQuitMessage(3);
    // The quit message gets past the dialog's filter, while the WM_USER posted earlier for window
    // 0x99 stays hidden until the peek with a null filter below.
    ASSERT_TRUE(PeekMessageA(&msg, dialog, 0, 0, PM_REMOVE));
    EXPECT_EQ(UINT(WM_QUIT), msg.message);
    EXPECT_EQ(WPARAM(3), msg.wParam);
    EXPECT_FALSE(PeekMessageA(&msg, dialog, 0, 0, PM_REMOVE));
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(UINT(WM_USER), msg.message);
    EXPECT_FALSE(IsDialogMessageA(dialog, &msg));
    // Dispatching to a handle that names no window yields 0. By now the queue has been drained as
    // well, leaving no message behind for later tests.
    EXPECT_EQ(0, DispatchMessageA(&msg));
    DestroyWindow(dialog);
    gSeen = nullptr;
}

TEST(ModelessDialogs, WindowsCanBeDisabled) {
    HWND window = zkt_create_window(2, 2);
    EXPECT_TRUE(IsWindowEnabled(window));
    // The return value tells whether the window was disabled before the call, not whether the call
    // worked: FALSE now, TRUE when it is enabled again.
    EXPECT_FALSE(EnableWindow(window, FALSE));
    EXPECT_FALSE(IsWindowEnabled(window));
    EXPECT_TRUE(EnableWindow(window, TRUE)); // it was disabled
    EXPECT_TRUE(IsWindowEnabled(window));
    EXPECT_TRUE(DestroyWindow(window));
    EXPECT_FALSE(IsWindowEnabled(window));
}

// The options dialog's procedure, recording what it hears.
struct ModalSeen {
    std::vector<std::string> events;
    bool endOnCancel = true;
};
ModalSeen* gModal = nullptr;

// Logs each event together with the box's state at that moment, so a test can check the order of
// toggle and notification as well as the clicks themselves.
INT_PTR OptionsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        gModal->events.push_back("init " + std::to_string(lParam));
        // The box starts checked, which is why the first toggle in the tests is logged as "box 0".
        SendDlgItemMessageA(dialog, 2001, BM_SETCHECK, BST_CHECKED, 0);
        return TRUE;
    case WM_COMMAND:
        gModal->events.push_back(
            "click " + std::to_string(wParam) + " box " +
            std::to_string(SendDlgItemMessageA(dialog, 2001, BM_GETCHECK, 0, 0)));
        // Ends with ten times the control's id, so a result set here (10 or 20) cannot be confused
        // with the plain IDCANCEL, 2, that comes back when the procedure refuses to close.
        if (wParam == 1 || (wParam == 2 && gModal->endOnCancel))
            EndDialog(dialog, static_cast<INT_PTR>(wParam) * 10);
        return TRUE;
    case WM_DESTROY:
        gModal->events.push_back("destroy");
        return TRUE;
    default:
        return FALSE;
    }
}

TEST_F(Dialogs, AModalDialogRunsFromQueuedClicks) {
    struct Case {
        // Pairs of control id and reply text; ZKT_DIALOG_TOGGLE as the text flips the box, an
        // empty text is a plain click.
        std::vector<std::pair<int, const char*>> clicks;
        bool endOnCancel;
        INT_PTR result;
        std::vector<std::string> events;
    } cases[] = {
        // The box flips before the procedure hears of the click.
        {{{2001, ZKT_DIALOG_TOGGLE}, {2000, ""}, {1, ""}, {2000, ""}},
         true,
         10,
         {"init 5", "click 2001 box 0", "click 2000 box 0", "click 1 box 0", "destroy"}},
        // No reply left: a click on cancel.
        {{{2001, ZKT_DIALOG_TOGGLE}, {2001, ZKT_DIALOG_TOGGLE}},
         true,
         20,
         {"init 5", "click 2001 box 0", "click 2001 box 1", "click 2 box 1", "destroy"}},
        // A procedure that will not close on cancel does not hold the caller.
        {{}, false, IDCANCEL, {"init 5", "click 2 box 1", "destroy"}},
    };
    for (const Case& c : cases) {
        // Needed in each round: the first case closes on the click on 1 and leaves its last reply,
        // 2000, in the queue.
        zkt_ClearReplies(nullptr);
        for (const auto& click : c.clicks)
            zkt_PushReply(ZKT_REPLY_DIALOG, click.first, click.second);
        ModalSeen seen;
        seen.endOnCancel = c.endOnCancel;
        gModal = &seen;
        // The 5 is handed to WM_INITDIALOG as its lParam and is logged as "init 5".
        EXPECT_EQ(c.result,
                  DialogBoxParamA(nullptr, MAKEINTRESOURCEA(103), nullptr, OptionsProc, 5));
        EXPECT_EQ(c.events, seen.events);
        gModal = nullptr;
    }
    // The reply left over stays queued for the next dialog.
    zkt_ClearReplies(nullptr);
    zkt_PushReply(ZKT_REPLY_DIALOG, 1, nullptr);
    zkt_PushReply(ZKT_REPLY_DIALOG, 2000, nullptr);
    ModalSeen seen;
    gModal = &seen;
    EXPECT_EQ(10, DialogBoxParamA(nullptr, MAKEINTRESOURCEA(103), nullptr, OptionsProc, 0));
    EXPECT_EQ(1u, zkt_PendingReplies(ZKT_REPLY_DIALOG));
    gModal = nullptr;
}

// A host whose clicks are all for the dialog it opens has one that names
// no control refused before any is taken.
TEST_F(Dialogs, CheckedClicksMustNameTheDialogsControls) {
    zkt_ClearReplies(nullptr);
    zkt_take_refused_click(nullptr);
    // This switch stays on across dialogs, so it is turned off again at the end; other tests queue
    // clicks without the check.
    zkt_check_dialog_clicks(1);
    zkt_PushReply(ZKT_REPLY_DIALOG, 2001, ZKT_DIALOG_TOGGLE);
    // Queued behind a valid toggle on purpose. The whole queue is checked before the dialog
    // starts, so the procedure hears nothing, not even WM_INITDIALOG, and the valid reply is
    // dropped along with the bad one.
    zkt_PushReply(ZKT_REPLY_DIALOG, 99999, ZKT_DIALOG_TOGGLE);
    ModalSeen seen;
    gModal = &seen;
    // Cleared so that the error read afterwards must come from this call.
    SetLastError(0);
    EXPECT_EQ(-1, DialogBoxParamA(nullptr, MAKEINTRESOURCEA(103), nullptr, OptionsProc, 0));
    EXPECT_EQ(uint32_t(ERROR_CONTROL_ID_NOT_FOUND), GetLastError());
    EXPECT_TRUE(seen.events.empty());
    EXPECT_EQ(0u, zkt_PendingReplies(ZKT_REPLY_DIALOG));
    ZktRefusedClick refused;
    ASSERT_EQ(1, zkt_take_refused_click(&refused));
    EXPECT_EQ(99999, refused.id);
    // The record also lists the controls that could have been clicked, with their ids and texts,
    // so a host can tell its user what to use instead.
    ASSERT_EQ(3, refused.count);
    EXPECT_EQ(1, refused.ids[0]);
    EXPECT_STREQ("OK", refused.texts[0]);
    EXPECT_EQ(2001, refused.ids[2]);
    EXPECT_STREQ("Enable OpenGL Filters", refused.texts[2]);
    EXPECT_EQ(0, zkt_take_refused_click(&refused));
    // The system's commands reach any dialog.
    zkt_PushReply(ZKT_REPLY_DIALOG, 8, nullptr);
    zkt_PushReply(ZKT_REPLY_DIALOG, 2001, ZKT_DIALOG_TOGGLE);
    zkt_PushReply(ZKT_REPLY_DIALOG, 1, nullptr);
    EXPECT_EQ(10, DialogBoxParamA(nullptr, MAKEINTRESOURCEA(103), nullptr, OptionsProc, 0));
    // The click on 8 is a plain one and leaves the box at 1; the toggle then takes it to 0, and
    // the click on 1 ends the dialog with 10.
    EXPECT_EQ((std::vector<std::string>{"init 0", "click 8 box 1", "click 2001 box 0",
                                        "click 1 box 0", "destroy"}),
              seen.events);
    EXPECT_EQ(0, zkt_take_refused_click(&refused));
    zkt_check_dialog_clicks(0);
    gModal = nullptr;
}

// Failure to open is -1 here, unlike the null handle of the modeless call. Each expected error
// differs from the one before it, so a stale value could not pass even though the last error is
// reset only once.
TEST_F(Dialogs, AModalDialogWithoutTemplateOrProcedureFails) {
    SetLastError(0);
    EXPECT_EQ(-1, DialogBoxParamA(nullptr, MAKEINTRESOURCEA(950), nullptr, OptionsProc, 0));
    EXPECT_EQ(uint32_t(ERROR_RESOURCE_NAME_NOT_FOUND), GetLastError());
    EXPECT_EQ(-1, DialogBoxParamA(nullptr, MAKEINTRESOURCEA(103), nullptr, nullptr, 0));
    EXPECT_EQ(uint32_t(ERROR_INVALID_PARAMETER), GetLastError());
    EXPECT_EQ(-1, DialogBoxParamA(nullptr, MAKEINTRESOURCEA(901), nullptr, OptionsProc, 0));
    EXPECT_EQ(uint32_t(ERROR_INVALID_DATA), GetLastError());
    // Without a dialog both helpers fail quietly: FALSE from EndDialog and 0 from the item
    // message, the same value an unchecked box would give.
    EXPECT_FALSE(EndDialog(nullptr, 1));
    EXPECT_EQ(0, SendDlgItemMessageA(nullptr, 2001, BM_GETCHECK, 0, 0));
}

} // namespace
