// The open, save and save-settings dialogs, the drive search and the
// QuickTime loader behind the queries of FileDescriptor, run headless from
// scripted replies.
#include "files/FileDescriptor.h"
#include "files/FileDialogRequest.h"
#include "files/FileExtensions.h"
#include "foundation/LException.h"
#include "platform/FileSearchDlg.h"
#include "platform/LArray.h"
#include "platform/QuickTimeGlue.h"
#include "platform/ResourceImp.h"

#include "AlertCapture.h"
#include "DialogRecords.h"
#include "ProbePaths.h"
#include "RegistryHome.h"
#include "ScopedEnvironment.h"
#include "ScratchFolder.h"

#include "zktport/DeviceContext.h"
#include "zktport/Dialogs.h"
#include "zktport/Messages.h"
#include "zktport/Modules.h"
#include "zktport/Registry.h"
#include "zktport/Replies.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace zkt;

namespace {

// The scripted replies, the remembered folders and the resource instance outlive a single test, so
// they are reset on both sides of the body. A reply left over from one test would otherwise answer
// the first dialog of the next.
class FileQueries : public ::testing::Test {
protected:
    void SetUp() override {
        zkt_ClearReplies(nullptr);
        ResetFileDialogFolders();
        SetResourceInstance(nullptr);
    }
    void TearDown() override {
        zkt_ClearReplies(nullptr);
        ResetFileDialogFolders();
        SetResourceInstance(nullptr);
    }
    // Queues one answer for a file dialog. Answers are used up in the order they were pushed, and
    // a dialog that finds none ends as cancelled. ASSERT_EQ returns from this helper alone, so
    // after a failed push the calling test still goes on.
    void Reply(int action, const std::string& text = "") {
        ASSERT_EQ(1, zkt_PushReply(ZKT_REPLY_FILE_DIALOG, action, text.c_str()));
    }
    RegistryHome home;
};

TEST_F(FileQueries, TheProposedPathSetsTheFolderEvenWhenCancelled) {
    FileDescriptor d("/presets/Glow/My look.zkp");
    // No reply is queued, so this dialog is cancelled. The descriptor's path is split after its
    // last slash: "/presets/Glow/" becomes the starting folder and "My look.zkp" the proposed
    // name.
    EXPECT_FALSE(d.QueryOpenName(nullptr, FileExtensions::AEPresets, kPresetFileType));
    const ZktFileDialogSeen seen = LastDialog();
    EXPECT_EQ(0, seen.save);
    EXPECT_STREQ("My look.zkp", seen.fileName);
    EXPECT_STREQ("/presets/Glow/", seen.initialDir);
    EXPECT_STREQ("ZKT Preset (*.zkp)|*.zkp|All Files (*.*)|*.*|", seen.filter);
    EXPECT_STREQ("zkp", seen.defaultExtension);
    EXPECT_EQ(0u, seen.filterIndex);
    EXPECT_EQ(DWORD(OFN_FILEMUSTEXIST), seen.flags & OFN_FILEMUSTEXIST);
    // The folder memory was set from the proposed path although the query returned false. The
    // registry value follows confirmed choices, so nothing has been stored yet.
    EXPECT_EQ("/presets/Glow/", FileDialogFolder(kPresetFileType));
    EXPECT_EQ("/presets/Glow/My look.zkp", FullPath(d));
    EXPECT_EQ("(none)", ClassesDefault("Vornak.FX\\DefaultSettingsPath"));
    EXPECT_TRUE(FileDialogFolderPending(kMediaFileType)); // the other memory
}

TEST_F(FileQueries, AConfirmedChoiceIsRememberedAndStored) {
    FileDescriptor d;
    Reply(ZKT_FILE_DIALOG_OK, "/chosen/folder/grain.zgs");
    EXPECT_TRUE(
        d.QueryOpenName(nullptr, FileExtensions::AEGrainSigPresets, kGrainSigPresetFileType));
    EXPECT_EQ("/chosen/folder/grain.zgs", FullPath(d));
    EXPECT_STREQ("Grain Preset (*.zgs)|*.zgs|All Files (*.*)|*.*|", LastDialog().filter);
    // The folder is the confirmed path up to and including its last slash. It was chosen for a
    // grain preset, yet the preset query below starts from it, so both kinds share one memory.
    EXPECT_EQ("/chosen/folder/", FileDialogFolder(kGrainSigPresetFileType));
    EXPECT_EQ("/chosen/folder/", ClassesDefault("Vornak.FX\\DefaultSettingsPath"));

    // The next dialog of a settings kind starts there.
    FileDescriptor next;
    EXPECT_FALSE(next.QueryOpenName(nullptr, FileExtensions::AEPresets, kPresetFileType));
    EXPECT_STREQ("/chosen/folder/", LastDialog().initialDir);

    // Media dialogs keep their own memory and value.
    Reply(ZKT_FILE_DIALOG_OK, "/media/clip.mov");
    EXPECT_TRUE(next.QueryOpenNamePreview(nullptr, FileExtensions::Movies, kMediaFileType, 1));
    EXPECT_EQ(1u, LastDialog().filterIndex);
    EXPECT_STREQ("Movies (*.mov)|*.mov|", LastDialog().filter);
    EXPECT_EQ("/media/clip.mov", FullPath(next));
    EXPECT_EQ("/media/", ClassesDefault("Vornak.FX\\DefaultMediaPath"));
    EXPECT_EQ("/chosen/folder/", FileDialogFolder(kPresetFileType));
}

TEST_F(FileQueries, AnUnsetMemoryStartsFromTheSettingsFolder) {
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS,
              RegCreateKeyExA(HKEY_CLASSES_ROOT, "Vornak.ZKT\\DefaultSettingsPath", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr));
    const char folder[] = "/settings/start/";
    RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(folder), sizeof folder);
    RegCloseKey(key);
    unsigned char expected[256];
    FileDescriptor::GetSettingsPath(expected); // cached for the process once found
    FileDescriptor d;
    EXPECT_FALSE(d.QueryOpenName(nullptr, FileExtensions::AEPresets, kPresetFileType));
    // The settings path is a Pascal string: its length is in expected[0] and its text starts at
    // expected + 1. The test compares with what GetSettingsPath returned, not with
    // "/settings/start/", because an earlier lookup in the same process may already have fixed
    // another folder.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(expected + 1), expected[0]),
              LastDialog().initialDir);
    EXPECT_FALSE(FileDialogFolderPending(kPresetFileType));
    // Media dialogs start from the (always empty) media folder.
    EXPECT_FALSE(d.QueryOpenNamePreview(nullptr, FileExtensions::Movies, kMediaFileType, 0));
    EXPECT_STREQ("", LastDialog().initialDir);
}

TEST_F(FileQueries, TheSaveDialogProposesTheNameAndKeepsItWhenCancelled) {
    FileDescriptor d("/stale.zkp");
    // A Pascal string: the length byte 0x0D is 13, five characters for "/out/" and eight for "My
    // a.zkp". A changed path needs a new length byte.
    const unsigned char proposed[] = "\x0D/out/My a.zkp";
    // The proposal takes the place of the path already in the descriptor, so "/stale.zkp" does not
    // reach the dialog. The string ID 42030 is above the SInt16 maximum of 32767 and becomes
    // -23506 in the cast.
    EXPECT_FALSE(
        d.QuerySaveName(nullptr, 0, proposed, static_cast<SInt16>(42030), kPresetFileType, 0));
    const ZktFileDialogSeen seen = LastDialog();
    EXPECT_EQ(1, seen.save);
    EXPECT_STREQ("My a.zkp", seen.fileName);
    EXPECT_STREQ("/out/", seen.initialDir);
    EXPECT_EQ(DWORD(OFN_OVERWRITEPROMPT), seen.flags & (OFN_OVERWRITEPROMPT | OFN_FILEMUSTEXIST));
    // A false result does not mean an untouched descriptor: it now holds the proposed path.
    EXPECT_EQ("/out/My a.zkp", FullPath(d));

    Reply(ZKT_FILE_DIALOG_OK, "/saved/b.zkp");
    EXPECT_TRUE(
        d.QuerySaveName(nullptr, 0, proposed, static_cast<SInt16>(42030), kPresetFileType, 0));
    EXPECT_EQ("/saved/b.zkp", FullPath(d));
}

TEST_F(FileQueries, SeveralFilesComeBackInTheDialogsOrder) {
    std::vector<std::string> list{"stale"};
    HandleStruct* path = FileDescriptor::NewPathBlock("/old/x.mov");
    FileDialogSpec request;
    request.filterID = 144;
    // A multiple choice arrives as the folder followed by the bare names, separated by "|" in the
    // script. Each name is joined to the folder with exactly one slash: "/m" and "a.mov" give
    // "/m/a.mov", and "/m/" with "d.mov" below does not give two.
    Reply(ZKT_FILE_DIALOG_OK, "/m|a.mov|b.mov|c.mov");
    EXPECT_TRUE(RunOpenFileDialog(request, path, &list, false));
    EXPECT_EQ((std::vector<std::string>{"/m/a.mov", "/m/b.mov", "/m/c.mov"}), list);
    EXPECT_EQ(nullptr, path); // the descriptor is left empty
    EXPECT_EQ("/m", FileDialogFolder(kMediaFileType));
    EXPECT_EQ(DWORD(OFN_ALLOWMULTISELECT), LastDialog().flags & OFN_ALLOWMULTISELECT);

    Reply(ZKT_FILE_DIALOG_OK, "/m/|d.mov|e.mov");
    EXPECT_TRUE(RunOpenFileDialog(request, path, &list, false));
    EXPECT_EQ((std::vector<std::string>{"/m/d.mov", "/m/e.mov"}), list);
    // A single choice is a full path with no separator and yields a list of one.
    Reply(ZKT_FILE_DIALOG_OK, "/n/one.mov");
    EXPECT_TRUE(RunOpenFileDialog(request, path, &list, false));
    EXPECT_EQ((std::vector<std::string>{"/n/one.mov"}), list);
    EXPECT_FALSE(RunOpenFileDialog(request, path, &list, false)); // cancelled
    EXPECT_EQ((std::vector<std::string>{"/n/one.mov"}), list);
}

TEST_F(FileQueries, TheMultipleSelectionQueryNeedsQuickTime) {
    Reply(ZKT_FILE_DIALOG_OK, "/m|a.mov|b.mov");
    AlertCapture alerts;
    FileDescriptor d("/x");
    // 0x1 is a marker that is not dereferenced. Finding it unchanged shows that a failed query
    // does not write to the list pointer, so after false the pointer is no result.
    LArray* list = reinterpret_cast<LArray*>(0x1);
    EXPECT_FALSE(d.QueryOpenMultiPreview(nullptr, 0, FileExtensions::Movies, &list));
    EXPECT_EQ(reinterpret_cast<LArray*>(0x1), list);
    EXPECT_EQ(1u, zkt_PendingReplies(ZKT_REPLY_FILE_DIALOG)); // no dialog was shown
    EXPECT_TRUE(alerts.alerts().empty());                     // a missing library is no warning
}

TEST_F(FileQueries, TheSaveSettingsDialogSetsTheFlagFromItsCheckBox) {
    HWND owner = zkt_create_window(4, 4);
    FileDescriptor d("/old/settings.zks");
    // The click has to be queued before the OK, since the OK ends the dialog. The second query
    // below has no click and leaves the flag false.
    Reply(ZKT_FILE_DIALOG_CLICK, "1009");
    Reply(ZKT_FILE_DIALOG_OK, "/kept/new.zks");
    EXPECT_TRUE(d.QuerySaveSetting(owner, 0, nullptr, kPresetFileType, ""));
    EXPECT_TRUE(d.GetSaveSetting());
    EXPECT_EQ("/kept/new.zks", FullPath(d));
    ZktFileDialogSeen seen = LastDialog();
    EXPECT_STREQ("FILESAVESETTING", seen.templateName);
    EXPECT_EQ(2u, seen.filterIndex);
    EXPECT_STREQ("Settings (*.zks)|*.zks|", seen.filter);
    EXPECT_STREQ("settings.zks", seen.fileName);
    EXPECT_STREQ("/old/", seen.initialDir);
    EXPECT_EQ(owner, seen.owner);
    EXPECT_FALSE(seen.ownerEnabled); // disabled while shown
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ("/kept/", ClassesDefault("Vornak.FX\\DefaultSettingsPath"));

    // A starting folder of the caller's leaves memory and store alone; a
    // new query clears the flag first.
    Reply(ZKT_FILE_DIALOG_OK, "/elsewhere/other.zks");
    EXPECT_TRUE(d.QuerySaveSetting(owner, 0, nullptr, kPresetFileType, "/given/"));
    EXPECT_FALSE(d.GetSaveSetting());
    EXPECT_STREQ("/given/", LastDialog().initialDir);
    EXPECT_EQ("/kept/", FileDialogFolder(kPresetFileType));
    EXPECT_EQ("/kept/", ClassesDefault("Vornak.FX\\DefaultSettingsPath"));
    DestroyWindow(owner);
}

TEST_F(FileQueries, WithoutItsTemplateTheSaveSettingsDialogFails) {
    // This module has no FILESAVESETTING template for the dialog to find. Loaded as a data file,
    // it can be searched for resources without its code being run.
    HMODULE plugin = LoadLibraryExA(ResourceProbeAb8().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(nullptr, plugin);
    SetResourceInstance(plugin);
    FileDescriptor d("/old/settings.zks");
    Reply(ZKT_FILE_DIALOG_OK, "/kept/new.zks");
    EXPECT_FALSE(d.QuerySaveSetting(nullptr, 0, nullptr, kPresetFileType, nullptr));
    // Failure and cancelling both return false; CommDlgExtendedError tells them apart. The queued
    // OK must not take effect, so the path stays as it was.
    EXPECT_EQ(DWORD(CDERR_FINDRESFAILURE), CommDlgExtendedError());
    EXPECT_EQ("/old/settings.zks", FullPath(d));
    // The instance is cleared before the module is freed, so that no later resource lookup uses a
    // dead handle.
    SetResourceInstance(nullptr);
    FreeLibrary(plugin);
}

// Builds a small tree and presents three paths as drives. "missing" does not exist, "first" has no
// target.zkp and "second" has two, so a search must survive a bad root, go on to the next drive
// and choose between matches.
class DriveSearch : public ::testing::Test {
protected:
    void SetUp() override {
        zkt_ClearReplies(nullptr);
        SetResourceInstance(nullptr);
        dir.MakeFolder("first/empty/deeper");
        dir.Write("first/other.zkp", "");
        dir.Write("second/a/b/target.zkp", "");
        dir.Write("second/z/target.zkp", "");
        roots = dir.path() + "/missing:" + dir.path() + "/first:" + dir.path() + "/second";
        drives = std::make_unique<ScopedEnvironment>("ZKT_DRIVES", roots.c_str());
    }
    void TearDown() override {
        zkt_ClearReplies(nullptr);
        SetResourceInstance(nullptr);
    }
    ScratchFolder dir;
    std::string roots;
    std::unique_ptr<ScopedEnvironment> drives;
};

TEST_F(DriveSearch, FindsTheFileOnALaterDrive) {
    FileDescriptor d("/lost/target.zkp");
    AlertCapture alerts;
    // The old folder "/lost/" need not exist; the file name is what is searched for.
    // second/z/target.zkp lies one level higher, but "a" comes before "z" and is searched to its
    // bottom first.
    EXPECT_TRUE(d.Search(nullptr, false));
    EXPECT_EQ(dir / "second/a/b/target.zkp", FullPath(d)); // depth-first, in name order
    EXPECT_TRUE(alerts.alerts().empty());

    FileDescriptor none("/lost/none.zkp");
    EXPECT_FALSE(none.Search(nullptr, false));
    EXPECT_EQ("/lost/none.zkp", FullPath(none));
    // A folder of that name is found as well.
    FileDescriptor folder("/x/deeper");
    EXPECT_TRUE(folder.Search(nullptr, false));
    EXPECT_EQ(dir / "first/empty/deeper", FullPath(folder));
}

TEST_F(DriveSearch, TheWindowsCancelStopsAtOnce) {
    zkt_PushReply(ZKT_REPLY_DIALOG_COMMAND, IDCANCEL, nullptr);
    FileDescriptor d("/lost/target.zkp");
    EXPECT_FALSE(d.Search(nullptr, false));
    EXPECT_EQ("/lost/target.zkp", FullPath(d));
    // Zero pending shows that the search took the cancel itself, so none is left to stop the next
    // search.
    EXPECT_EQ(0u, zkt_PendingReplies(ZKT_REPLY_DIALOG_COMMAND));
    EXPECT_TRUE(d.Search(nullptr, false)); // the next search starts afresh
}

TEST_F(DriveSearch, AQuitMessageCancelsAndIsPostedAgain) {
    PostQuitMessage(5);
    FileDescriptor d("/lost/target.zkp");
    // The search meets the quit request while it runs. It must post it again, or the application's
    // own message loop would not learn that it should end.
    EXPECT_FALSE(d.Search(nullptr, false));
    MSG msg;
    // PM_REMOVE also takes the message off the queue, where it would cancel a later search. Its
    // wParam is the exit code 5 given above.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(UINT(WM_QUIT), msg.message);
    EXPECT_EQ(WPARAM(5), msg.wParam);
}

TEST_F(DriveSearch, WithoutItsWindowTheSearchIsShownAndStillRuns) {
    HMODULE plugin = LoadLibraryExA(ResourceProbeAb8().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(nullptr, plugin);
    SetResourceInstance(plugin);
    AlertCapture alerts;
    // No window takes the click: it stays queued.
    zkt_PushReply(ZKT_REPLY_DIALOG_COMMAND, IDCANCEL, nullptr);
    std::string folder;
    EXPECT_TRUE(FileSearchDialog(nullptr, "target.zkp", folder));
    EXPECT_EQ(dir / "second/a/b/", folder);
    ASSERT_EQ(1u, alerts.alerts().size());
    EXPECT_EQ("VKF API Error", alerts.alerts()[0].caption);
    EXPECT_NE(std::string::npos, alerts.alerts()[0].text.find("\nFileSearchDlg\n145"));
    EXPECT_EQ(1u, zkt_PendingReplies(ZKT_REPLY_DIALOG_COMMAND));
    SetResourceInstance(nullptr);
    FreeLibrary(plugin);
}

// The text is not a printf format. In "100% sure" the percent sign would start a conversion, and a
// file named "%n%s" must come out as typed: "%s and %s" becomes "%n%s and %s", with neither the
// inserted name nor the second placeholder expanded.
TEST(FileSearchText, TheNameReplacesTheFirstPlaceholderOnly) {
    struct Case {
        const char* text;
        const char* name;
        const char* shown;
    };
    const Case cases[] = {
        {"100% sure: looking for %s", "a.zkp", "100% sure: looking for a.zkp"},
        {"%s and %s", "%n%s", "%n%s and %s"},
        {"no placeholder %d", "a", "no placeholder %d"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.shown, FileSearchText(c.text, c.name));
}

TEST(QuickTime, TheLoaderReportsTheLibraryMissing) {
    AlertCapture alerts;
    // The second attempt checks that a failed load is reported again and not taken for a finished
    // one.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            LoadQuickTime(true);
            ADD_FAILURE() << "QuickTime loaded";
        } catch (const LException& e) {
            EXPECT_EQ(-4, e.GetErrorCode());
        }
    }
    EXPECT_FALSE(IsQuickTimeLoaded());
    EXPECT_TRUE(alerts.alerts().empty());
    EXPECT_EQ(158, kQuickTimeEntryCount);
    EXPECT_STREQ("InitializeQTML", kQuickTimeEntryNames[0]);
    EXPECT_STREQ("GetMediaSampleReference", kQuickTimeEntryNames[157]);
    // Without the library the call returns 0 and leaves the world pointer alone, so 0 does not
    // prove that a world was made.
    void* world = reinterpret_cast<void*>(0x1234);
    const Rect bounds{0, 0, 2, 2};
    char pixels[16];
    EXPECT_EQ(0, QTNewGWorldFromPtr(&world, 32, &bounds, nullptr, nullptr, 0, pixels, 8));
    EXPECT_EQ(reinterpret_cast<void*>(0x1234), world);
}

} // namespace
