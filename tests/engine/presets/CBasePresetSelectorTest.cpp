// Preset folders below the registry's base folder, and loading and saving
// through the (scripted) file dialogs.
#include "presets/CBasePresetSelector.h"

#include "files/FileDialogRequest.h"
#include "params/StreamOutHandle.h"
#include "platform/ResourceImp.h"
#include "platform/StringUtilities.h"
#include "shell/FilterShell.h"

#include "AlertCapture.h"
#include "DialogRecords.h"
#include "RegistryHome.h"

#include "zktport/DeviceContext.h"
#include "zktport/Dialogs.h"
#include "zktport/Registry.h"
#include "zktport/Replies.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using namespace zkt;
namespace fs = std::filesystem;

namespace {

constexpr const char* kKey = "Software\\Vornak FX, Inc.\\Vornak Strata Ravarara 3.0\\";

// Stores the terminator as part of the value, so the length the selector compares with its limit
// is one more than the text. Call it before building a selector, whose constructor already uses
// the folder. A failed ASSERT leaves only this helper, not the test that called it.
void SetPresetsValue(const std::string& value) {
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0,
                                             KEY_ALL_ACCESS, nullptr, &key, nullptr));
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(key, "Presets", 0, REG_SZ,
                                            reinterpret_cast<const BYTE*>(value.c_str()),
                                            static_cast<DWORD>(value.size() + 1)));
    RegCloseKey(key);
}

class GlowEffect : public FilterShell {
public:
    // Names the effect's own preset folder, and is also the header text the name test starts from.
    const char* GetFilterName() const override { return "ZKT Glow"; }
    SInt16 GetNumberOfParams() const override { return 2; }
    SInt32 About(char*) const override { return 0; }
    UInt32 GetMyVersion() const override { return 0; }
    SInt32 GetMyOutFlags() const override { return 0; }
    void InitParamObjects() override {}
};

// Binary mode keeps line ends as they are stored, which the damaged-file cases depend on. A file
// that cannot be opened reads as an empty string.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces any existing content. The temporary stream is closed at the end of the statement, so
// the bytes can be read by the next one.
void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// One record with parameter ID 3. Tests pass different values so they can tell a preset that was
// loaded from one left alone. The filter name carries its length byte, 8, in front.
PresetParameters OneSlider(SInt32 value) {
    PresetParameters p(1, nullptr);
    p.SetFilterName(reinterpret_cast<const unsigned char*>("\x08ZKT Glow"));
    p.SetPresetParamID(0, 3);
    p.SetSliderValue(0, value);
    return p;
}

class PresetSelector : public ::testing::Test {
protected:
    void SetUp() override {
        // Replies and remembered dialog folders outlive a single test. They are cleared before and
        // after each one, so that a leftover reply cannot answer another test's dialog and a
        // remembered folder cannot change where it opens.
        zkt_ClearReplies(nullptr);
        ResetFileDialogFolders();
        SetResourceInstance(nullptr); // the filter texts of this program
        SetPresetsValue(home.path() + "/Suite");
        folder = home.path() + "/Suite/ZKT Presets 3.0 AE/ZKT Glow/";
    }
    void TearDown() override {
        zkt_ClearReplies(nullptr);
        ResetFileDialogFolders();
    }

    RegistryHome home;
    GlowEffect shell;
    std::string folder;
};

TEST_F(PresetSelector, TheEffectsFolderIsCreatedBelowTheRegistrysBase) {
    EXPECT_FALSE(fs::exists(folder));
    CZKTPresetSelector selector(&shell);
    EXPECT_EQ(folder, FullPath(selector.Folder()));
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(0, selector.GetNumberOfPresets());

    // Of these four entries two count: the extension is compared without regard to case, and a
    // directory is no preset even with the right ending.
    WriteAll(folder + "a.zkp", "x");
    WriteAll(folder + "B.ZKP", "x");
    WriteAll(folder + "c.txt", "x");
    fs::create_directories(folder + "sub.zkp");
    // A second selector is built because the first one made its list while the folder was still
    // empty.
    CZKTPresetSelector again(&shell);
    EXPECT_EQ(2, again.GetNumberOfPresets());

    FileDescriptor out;
    // Works without a selector and for any effect name, and creates the folder just as the
    // constructor does.
    ASSERT_TRUE(CBasePresetSelector::FindPresetFolder(out, "ZKT Gradient"));
    EXPECT_EQ(home.path() + "/Suite/ZKT Presets 3.0 AE/ZKT Gradient/", FullPath(out));
    EXPECT_TRUE(fs::is_directory(FullPath(out)));
}

TEST_F(PresetSelector, ABaseValueMustBeShorterThanTheLimit) {
    // 93 bytes with the terminator are taken, 94 are not.
    std::string base = home.path() + "/";
    // Fills the path up to 92 characters, 93 bytes with the terminator. The temporary home must be
    // shorter than that, or the subtraction would wrap around.
    std::string v93 = base + std::string(92 - base.size(), 'a');
    std::string v94 = v93 + "b";
    ASSERT_EQ(92u, v93.size());
    SetPresetsValue(v93);
    EXPECT_EQ(v93 + "/", CBasePresetSelector::BaseFolder());
    // Without a usable value the tree is the user's data, never the
    // program's folder.
    SetPresetsValue(v94);
    EXPECT_EQ(home.path() + "/", CBasePresetSelector::BaseFolder());

    // The stored value is far longer than these eight bytes. It is refused as a whole, and the
    // text already in the buffer must survive instead of being cut or cleared.
    char buffer[8] = "keep";
    EXPECT_FALSE(CBasePresetSelector::GetPresetPathFromRegistry(buffer, sizeof buffer));
    EXPECT_STREQ("keep", buffer);
}

TEST_F(PresetSelector, SavedFilesHoldThePresetAndLoadBack) {
    CZKTPresetSelector selector(&shell);
    PresetParameters preset = OneSlider(0x50000);
    // The scripted user gives a bare name, which lands in the folder the dialog opened in.
    zkt_PushReply(ZKT_REPLY_FILE_DIALOG, ZKT_FILE_DIALOG_OK, "mine.zkp");
    ASSERT_TRUE(selector.SavePreset(&preset, nullptr, 0));
    // The save dialog proposes "Current" in the effect's folder, with the
    // preset filter of string 42030 and its default extension.
    ZktFileDialogSeen seen = LastDialog();
    EXPECT_EQ(1, seen.save);
    EXPECT_STREQ("ZKT Preset (*.zkp)|*.zkp|All Files (*.*)|*.*|", seen.filter);
    EXPECT_STREQ("zkp", seen.defaultExtension);
    EXPECT_STREQ("Current", seen.fileName);
    // The dialog has to open in the effect's folder, not in the process's current directory; the
    // bare reply above is found there again.
    EXPECT_EQ(folder, seen.initialDir);
    EXPECT_EQ(0u, seen.filterIndex);
    // The confirmed folder is remembered for the next dialog and in the store.
    EXPECT_EQ(folder, FileDialogFolder(kPresetFileType));
    EXPECT_EQ(folder, ClassesDefault("Vornak.FX\\DefaultSettingsPath"));
    // The parts add up to 37 bytes. The filter name takes 9 of them, a length byte and the eight
    // letters of "ZKT Glow", and the record takes 20.
    std::string bytes = ReadAll(folder + "mine.zkp");
    // version 2, empty preset name, filter name, flag, one record.
    EXPECT_EQ(2u + 1 + 9 + 1 + 4 + 20, bytes.size());
    EXPECT_EQ(std::string("\x00\x02\x00\x08ZKT Glow\x00", 13), bytes.substr(0, 13));
    // Only the saved file may be in the folder, so a save must not leave a temporary file beside
    // it.
    EXPECT_EQ(1u, std::distance(fs::directory_iterator(folder), fs::directory_iterator()));

    // Starts without any record, so the value found below can only have come from the file.
    PresetParameters loaded(0, nullptr);
    // This reply is a full path, where the save used a bare name; both forms must lead to the same
    // file.
    zkt_PushReply(ZKT_REPLY_FILE_DIALOG, ZKT_FILE_DIALOG_OK, (folder + "mine.zkp").c_str());
    ASSERT_TRUE(selector.LoadFromFile(&loaded, true));
    EXPECT_FALSE(selector.GetError());
    seen = LastDialog();
    EXPECT_EQ(0, seen.save);
    EXPECT_STREQ("ZKT Preset (*.zkp)|*.zkp|All Files (*.*)|*.*|", seen.filter);
    EXPECT_STREQ("", seen.fileName);
    EXPECT_EQ(folder, seen.initialDir);
    aecontrol r;
    ASSERT_TRUE(loaded.GetParamValue(3, r));
    EXPECT_EQ(0x50000, r.value);
}

TEST_F(PresetSelector, CancelledAndDamagedLoadsChangeNothing) {
    CZKTPresetSelector selector(&shell);
    PresetParameters preset = OneSlider(7);

    // Cancelling and failing both return false. GetError is what tells them apart, and it stays
    // false for a cancel.
    EXPECT_FALSE(selector.LoadFromFile(&preset, true)); // no reply: cancelled
    EXPECT_FALSE(selector.GetError());

    // The version comes first, high byte before low: this file says 4, where a saved preset says
    // 2.
    WriteAll(folder + "v4.zkp", std::string("\x00\x04\x00\x00\x00", 5));
    zkt_PushReply(ZKT_REPLY_FILE_DIALOG, ZKT_FILE_DIALOG_OK, "v4.zkp");
    EXPECT_FALSE(selector.LoadFromFile(&preset, true));
    EXPECT_TRUE(selector.GetError());
    aecontrol r;
    // The caller's preset must still hold its 7 after the refusal, so the loader may not fill it
    // before the file has proved good.
    ASSERT_TRUE(preset.GetParamValue(3, r));
    EXPECT_EQ(7, r.value);

    zkt_PushReply(ZKT_REPLY_FILE_DIALOG, ZKT_FILE_DIALOG_OK, "missing.zkp");
    EXPECT_FALSE(selector.LoadFromFile(&preset, true));
    EXPECT_TRUE(selector.GetError());

    // Far too large to be a preset: refused before it is read into memory.
    WriteAll(folder + "big.zkp", "");
    // One byte more than 64 * 1,048,576 = 67,108,864.
    fs::resize_file(folder + "big.zkp", (64u << 20) + 1);
    zkt_PushReply(ZKT_REPLY_FILE_DIALOG, ZKT_FILE_DIALOG_OK, "big.zkp");
    EXPECT_FALSE(selector.LoadFromFile(&preset, true));
    EXPECT_TRUE(selector.GetError());
    ASSERT_TRUE(preset.GetParamValue(3, r));
    EXPECT_EQ(7, r.value);
}

// A preset file is read whole or not at all: one with bytes after its last
// record (an editor's line end, a transfer's CRLF) is as damaged as one cut
// short in it; both are refused with their reason and leave the preset as
// it was, and reading never writes the file.
TEST_F(PresetSelector, APresetFileIsReadWholeOrNotAtAll) {
    CZKTPresetSelector selector(&shell);
    // The saved value differs from the 7 used in the loop, so each case shows which of the two
    // presets it ended up with.
    PresetParameters preset = OneSlider(0x50000);
    zkt_PushReply(ZKT_REPLY_FILE_DIALOG, ZKT_FILE_DIALOG_OK, "mine.zkp");
    ASSERT_TRUE(selector.SavePreset(&preset, nullptr, 0));
    const std::string saved = ReadAll(folder + "mine.zkp");
    const std::string damaged = ": it is damaged (a copy that changed its line ends does this)";
    // Each case is a change to the same saved bytes. The message counts the surplus, with "byte"
    // for one and "bytes" for more; the torn case loses 3 of the 20 bytes of its only record and
    // gets a different reason.
    const struct {
        const char* name;
        std::string bytes;
        std::string why; // empty: read
    } cases[] = {
        {"as saved", saved, ""},
        {"a line end after it", saved + "\n", "it holds 1 byte past its last record" + damaged},
        {"CRLF after it", saved + "\r\n", "it holds 2 bytes past its last record" + damaged},
        {"blanks after it", saved + "  \t", "it holds 3 bytes past its last record" + damaged},
        {"the last record torn", saved.substr(0, saved.size() - 3),
         "the file ends before the preset does"},
    };
    for (const auto& c : cases) {
        // Adds the case's name to each failure message, as the expectations are shared by all of
        // them.
        SCOPED_TRACE(c.name);
        const std::string path = folder + "edited.zkp";
        WriteAll(path, c.bytes);
        // Starts from 7 in every round, so a reader that stored part of a damaged file before
        // refusing it would be caught.
        PresetParameters loaded = OneSlider(7);
        std::string why;
        EXPECT_EQ(c.why.empty(), ReadPresetFile(path, loaded, &why));
        EXPECT_EQ(c.why, why);
        aecontrol r;
        ASSERT_TRUE(loaded.GetParamValue(3, r));
        EXPECT_EQ(c.why.empty() ? 0x50000 : 7, r.value);
        EXPECT_EQ(c.bytes, ReadAll(path));
    }
}

// A selector whose preset cannot be made into bytes.
class FailingSelector : public CZKTPresetSelector {
public:
    using CZKTPresetSelector::CZKTPresetSelector;

protected:
    // Hands over a real block and still reports an error. A save that looked only at the block
    // would write its four bytes over the existing file.
    int16_t SerializePreset(PresetParameters&, const SInt32*, UInt32,
                            HandleStruct*& block) override {
        block = NewHandleStruct(4);
        return memFullErr;
    }
};

TEST_F(PresetSelector, AFailedSaveKeepsTheExistingFile) {
    FailingSelector selector(&shell);
    // The chosen file already exists, so its content shows whether it was opened or truncated
    // before the preset had been turned into bytes.
    WriteAll(folder + "old.zkp", "precious");
    PresetParameters preset = OneSlider(1);
    AlertCapture alerts;
    zkt_PushReply(ZKT_REPLY_FILE_DIALOG, ZKT_FILE_DIALOG_OK, "old.zkp");
    EXPECT_FALSE(selector.SavePreset(&preset, nullptr, 0));
    EXPECT_EQ("precious", ReadAll(folder + "old.zkp"));
    EXPECT_EQ(1u, alerts.alerts().size());

    // A file that cannot be written is refused before anything happens.
    CZKTPresetSelector plain(&shell);
    // A directory with the chosen name stands in the way, which makes the target impossible to
    // write.
    fs::create_directories(folder + "taken.zkp");
    zkt_PushReply(ZKT_REPLY_FILE_DIALOG, ZKT_FILE_DIALOG_OK, "taken.zkp");
    EXPECT_FALSE(plain.SavePreset(&preset, nullptr, 0));
    // The capture keeps counting across both halves of the test, so this is one box for each
    // failed save.
    EXPECT_EQ(2u, alerts.alerts().size());
    EXPECT_TRUE(fs::is_directory(folder + "taken.zkp"));
}

TEST_F(PresetSelector, TheSavedNameShowsInTheHeaderRow) {
    PF_ParamDef layer = {}, header = {};
    // The name goes into the second parameter, the header row; the first one is the layer.
    PF_ParamDef* params[] = {&layer, &header};
    std::strcpy(header.name, "ZKT Glow");
    shell.WeakInit(PF_Cmd_EVENT, nullptr, nullptr, params, nullptr, nullptr);
    // 36 letters and the 4 of the extension make 40 characters, more than the header's name can
    // hold.
    const std::string forty = std::string(36, 'n') + ".zkp";
    PresetParameters preset = OneSlider(1);
    // The order matters. With the flag set the header must keep "ZKT Glow", which can only be seen
    // before the other round overwrites it with the first 31 characters of the file name.
    for (bool maker : {true, false}) {
        xIsRunningVKF = maker;
        CZKTPresetSelector selector(&shell);
        zkt_PushReply(ZKT_REPLY_FILE_DIALOG, ZKT_FILE_DIALOG_OK, forty.c_str());
        if (!maker) // the second save replaces the first
            zkt_PushReply(ZKT_REPLY_MESSAGE_BOX, IDYES, nullptr);
        EXPECT_TRUE(selector.SavePreset(&preset, nullptr, 0));
        EXPECT_STREQ(maker ? "ZKT Glow" : forty.substr(0, 31).c_str(), header.name);
    }
    // The flag is global, so it is put back for the tests that follow.
    xIsRunningVKF = false;
    // A cut never splits a character: the two bytes of "\xC3\xA9" at 31 and 32 go.
    CZKTPresetSelector selector(&shell);
    const std::string accented = std::string(30, 'n') + "\xC3\xA9.zkp";
    zkt_PushReply(ZKT_REPLY_FILE_DIALOG, ZKT_FILE_DIALOG_OK, accented.c_str());
    // The header still holds 31 letters from the loop, so the 30 expected below prove that it was
    // written again.
    EXPECT_TRUE(selector.SavePreset(&preset, nullptr, 0));
    EXPECT_EQ(std::string(30, 'n'), header.name);
}

TEST_F(PresetSelector, OnlyAnEnabledWindowOwnsTheSaveDialog) {
    HWND window = zkt_create_window(4, 4);
    PresetParameters preset = OneSlider(1);
    // The window is disabled in the second round. The save dialog then goes without an owner,
    // while the open dialog keeps the window in both rounds.
    for (bool enabled : {true, false}) {
        EnableWindow(window, enabled);
        CZKTPresetSelector selector(&shell);
        selector.SetWindowPtr(window);
        EXPECT_FALSE(selector.SavePreset(&preset, nullptr, 0)); // cancelled
        // A cancelled dialog is recorded like a confirmed one, so the owner can be checked without
        // any reply or file.
        EXPECT_EQ(enabled ? window : nullptr, LastDialog().owner) << enabled;
        // The open dialog takes the window as it is.
        EXPECT_FALSE(selector.LoadFromFile(&preset, true));
        EXPECT_FALSE(selector.GetError());
        EXPECT_EQ(window, LastDialog().owner) << enabled;
    }
    DestroyWindow(window);
}

TEST_F(PresetSelector, PresetQuerySaveNameAsksOnACopyOfTheFolder) {
    CZKTPresetSelector selector(&shell);
    FSSpec file{};
    // A value the call would not leave behind on success, so it shows whether the caller's file
    // was touched.
    file.vRefNum = 7;
    // The proposal is a full path, but the dialog shows only its last part as the file name.
    const std::string proposed = folder + "look.zkp";
    unsigned char name[256];
    C2PString(proposed, name);
    EXPECT_FALSE(selector.PresetQuerySaveName(nullptr, name, file, -23506, kPresetFileType, 0));
    EXPECT_EQ(7, file.vRefNum); // cancelled: untouched
    EXPECT_STREQ("look.zkp", LastDialog().fileName);

    zkt_PushReply(ZKT_REPLY_FILE_DIALOG, ZKT_FILE_DIALOG_OK, "other.zkp");
    EXPECT_TRUE(selector.PresetQuerySaveName(nullptr, name, file, -23506, kPresetFileType, 0));
    EXPECT_EQ(0, file.vRefNum);
    const SInt32 parent = file.parID; // packed: no reference to it
    EXPECT_EQ(0, parent);
    std::string chosen;
    // On success the whole path travels in the name field, with the volume and parent numbers set
    // to zero.
    P2CString(file.name, chosen);
    EXPECT_EQ(folder + "other.zkp", chosen);
    EXPECT_EQ(folder, FullPath(selector.Folder()));
    EXPECT_FALSE(fs::exists(folder + "other.zkp")); // asking writes nothing
}

TEST_F(PresetSelector, AFolderThatCannotBeMadeListsNothing) {
    // The base lies below a plain file.
    WriteAll(home.path() + "/plain", "x");
    // No directory can be created below a plain file, so making the preset folder has to fail here
    // even for a user with every permission.
    SetPresetsValue(home.path() + "/plain/Suite");
    AlertCapture alerts;
    CZKTPresetSelector selector(&shell);
    // The constructor reports the failure in boxes and still leaves a usable selector with an
    // empty list, rather than throwing.
    EXPECT_EQ(0, selector.GetNumberOfPresets());
    ASSERT_FALSE(alerts.alerts().empty());
    EXPECT_EQ("Failed to Create Directory", alerts.alerts().front().caption);
    // The folder boxes come first, then the read error.
    EXPECT_NE("Failed to Create Directory", alerts.alerts().back().caption);
}

TEST(PresetNames, ProposalsAndPresetFileTests) {
    // A leading "ZKT " is dropped only with its space, so "ZKTGlow.zkp" stays whole. Characters
    // that file names may not hold each become one underscore: in "a:b*?<>\"\\" the colon and the
    // last six are replaced, giving "a_b______". Where the text starts with a letter that is also
    // a hex digit, the length byte is a literal of its own, or the escape would swallow that
    // letter.
    struct {
        const char* current;
        const char* proposed;
    } names[] = {{"\x0cZKT Glow.zkp", "Glow.zkp"},
                 {"\x0bZKTGlow.zkp", "ZKTGlow.zkp"},
                 {"\x07"
                  "A/B.zkp",
                  "A_B.zkp"},
                 {"\x09"
                  "a:b*?<>\"\\",
                  "a_b______"},
                 {"\x04ZKT ", ""},
                 {"\x07"
                  "Current",
                  "Current"}};
    for (const auto& n : names) {
        unsigned char out[256];
        CBasePresetSelector::ProposedSaveName(reinterpret_cast<const unsigned char*>(n.current),
                                              out);
        std::string text;
        P2CString(out, text);
        EXPECT_EQ(n.proposed, text);
    }

    // The extension must be the last part of the name, in upper or lower case; a descriptor
    // without a path is no preset file.
    EXPECT_TRUE(CBasePresetSelector::IsPresetFile(FileDescriptor("/p/x.ZKP")));
    EXPECT_FALSE(CBasePresetSelector::IsPresetFile(FileDescriptor("/p/x.zkp.bak")));
    EXPECT_FALSE(CBasePresetSelector::IsPresetFile(FileDescriptor()));
    EXPECT_TRUE(
        CBasePresetSelector::IsValidName(reinterpret_cast<const unsigned char*>("\x05x.ZKP")));
    // The name test is looser than the file test above: it accepts "x.zkp.bak", which IsPresetFile
    // refuses.
    EXPECT_TRUE(
        CBasePresetSelector::IsValidName(reinterpret_cast<const unsigned char*>("\x09x.zkp.bak")));
}

} // namespace
