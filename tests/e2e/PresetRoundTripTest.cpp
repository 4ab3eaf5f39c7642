// The preset round trip as a user makes it, through the real plug-in files
// and the host library: the header row's save button saves a preset (the
// save dialog answered by a scripted reply), the load button and the preset
// menu load it back and flag what changed, and a damaged file is refused
// with a message while nothing the user saved is lost.
#include "EffectEvents.h"
#include "EffectInstance.h"
#include "PluginModule.h"

#include "../support/HostCommandRun.h"
#include "../support/HostInputFrame.h"
#include "../support/RegistryHome.h"
#include "../support/ScopedEnvironment.h"
#include "../support/ScratchFolder.h"

#include "zktport/Dialogs.h"
#include "zktport/Registry.h"
#include "zktport/Replies.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using namespace zkthost;
namespace fs = std::filesystem;

namespace {

const std::string kDir = ZKT_TEST_PLUGIN_DIR;
const std::string kAex = kDir + "/ZKT Preset Probe.aex";
const std::string kAb8 = kDir + "/Lib/ZKT3BitDepthSupport/ZKT Preset Probe.ab8";

// Points of the header row's widgets (h, v in the row): the load and save
// buttons at (18, 5) and (18, 25), 16 x 14; the menu at (18, 45).
constexpr int16_t kLoadH = 10, kLoadV = 22;
constexpr int16_t kSaveH = 30, kSaveV = 22;
constexpr int16_t kMenuH = 60, kMenuV = 22;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

void SetValue(HKEY root, const char* key, const char* name, const std::string& value) {
    HKEY handle = nullptr;
    ASSERT_EQ(ERROR_SUCCESS,
              RegCreateKeyExA(root, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle, nullptr));
    RegSetValueExA(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>(value.size() + 1));
    RegCloseKey(handle);
}

// Big-endian fields of the expected file.
std::string Be32(uint32_t v) {
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}
std::string Record(uint32_t id, uint32_t choice, uint32_t value, std::string argb = "") {
    argb.resize(4, '\0');
    return Be32(id) + Be32(choice) + Be32(value) + Be32(0) + argb;
}

// The bytes as a copy that changes line ends leaves them (an FTP transfer
// in ASCII mode): each line feed a return and a line feed.
std::string Crlf(const std::string& bytes) {
    std::string out;
    for (char c : bytes)
        out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

class PresetRoundTrip : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        ASSERT_LT(home.path().size() + 3, 94u);
        SetValue(HKEY_LOCAL_MACHINE, "Software\\Vornak FX, Inc.\\Vornak Strata Ravarara 3.0\\",
                 "Presets", home.path() + "/P");
        SetValue(HKEY_CLASSES_ROOT, "Vornak.ZKT\\DefaultLibraryPath", nullptr, home.path() + "/L/");
        folder = home.path() + "/P/ZKT Presets 3.0 AE/ZKT Preset Probe/";
        menuFolder = home.path() + "/L/ZKT Presets 3.0 AE/ZKT Preset Probe/";
        zkt_ClearReplies(nullptr);
        module = std::make_unique<PluginModule>(GetParam());
        ASSERT_TRUE(module->Loaded()) << module->Error();
        instance = std::make_unique<EffectInstance>(module->Entry());
        ASSERT_EQ(0, instance->Send(PF_Cmd_GLOBAL_SETUP));
        ASSERT_EQ(0, instance->Send(PF_Cmd_PARAMS_SETUP));
        ASSERT_EQ(0, instance->Send(PF_Cmd_SEQUENCE_SETUP));
        ASSERT_EQ(6, instance->Params().Count());
    }
    void TearDown() override {
        if (instance) {
            instance->Send(PF_Cmd_SEQUENCE_SETDOWN);
            instance->Send(PF_Cmd_GLOBAL_SETDOWN);
        }
        instance.reset();
        module.reset();
        zkt_ClearReplies(nullptr);
    }
    PF_ParamDef& Param(int i) { return instance->Params().Definition(i); }
    // Clicks the header row; answers the release (or the press when the
    // plug-in asked for no release).
    EventAnswer ClickRow(int16_t h, int16_t v) {
        std::vector<EventAnswer> answers = Click(*instance, window, 1, h, v);
        EXPECT_EQ(2u, answers.size()) << "a button asks for its release";
        for (const EventAnswer& a : answers)
            EXPECT_EQ(0, a.status);
        return answers.back();
    }
    void SaveAs(const char* name) {
        zkt_PushReply(ZKT_REPLY_FILE_DIALOG, ZKT_FILE_DIALOG_OK, name);
        const EventAnswer saved = ClickRow(kSaveH, kSaveV);
        EXPECT_TRUE(saved.changed.empty());
        EXPECT_TRUE(saved.message.empty()) << saved.message;
        ASSERT_TRUE(fs::exists(folder + name));
        // The filter and default extension come from the plug-in's own
        // string table.
        ZktFileDialogSeen seen = {};
        ASSERT_EQ(1, zkt_last_file_dialog(&seen));
        EXPECT_EQ(1, seen.save);
        EXPECT_STREQ("ZKT Preset (*.zkp)|*.zkp|All Files (*.*)|*.*|", seen.filter);
        EXPECT_STREQ("zkp", seen.defaultExtension);
    }

    RegistryHome home;
    std::string folder;
    std::string menuFolder;
    std::unique_ptr<PluginModule> module;
    std::unique_ptr<EffectInstance> instance;
    EffectWindow window;
};

INSTANTIATE_TEST_SUITE_P(Builds, PresetRoundTrip, ::testing::Values(kAex, kAb8),
                         [](const auto& info) { return info.param == kAex ? "aex" : "ab8"; });

TEST_P(PresetRoundTrip, TheHeaderRowDrawsItsBanner) {
    EventRequest draw;
    draw.type = PF_Event_DRAW;
    draw.paramIndex = 1;
    const EventAnswer answer = SendEvent(*instance, window, draw);
    EXPECT_EQ(0, answer.status);
    EXPECT_NE(0, answer.extra.evt_out_flags & PF_EventOut_HANDLED);
    const std::vector<uint32_t> pixels = window.Pixels(window.RowFrame(*instance, 1));
    ASSERT_FALSE(pixels.empty());
    EXPECT_TRUE(
        std::any_of(pixels.begin(), pixels.end(), [](uint32_t p) { return (p & 0xFFFFFF) != 0; }));
}

TEST_P(PresetRoundTrip, SavedValuesLoadBackWithTheirChangeFlags) {
    Param(2).u.fd.value = 3 << 16;
    Param(3).u.pd.value = 2;
    Param(4).u.bd.value = 1;
    Param(5).u.cd.value = PF_Pixel{255, 200, 100, 50};
    SaveAs("mine.zkp");
    // The row is named after the file, and the file holds the four values
    // the row can save (the layer and the header row are not saved).
    EXPECT_STREQ("mine.zkp", Param(1).name);
    const std::string expected = std::string("\x00\x02", 2) +
                                 "\x07"
                                 "Current" +
                                 "\x10"
                                 "ZKT Preset Probe" +
                                 std::string(1, '\0') + Be32(4) + Record(2, 0, 3 << 16) +
                                 Record(3, 2, 0) + Record(4, 1, 0) +
                                 Record(5, 0, 0, "\xFF\xC8\x64\x32");
    const std::string saved = ReadAll(folder + "mine.zkp");
    EXPECT_EQ(expected, saved);

    Param(2).u.fd.value = 0;
    Param(3).u.pd.value = 3;
    zkt_PushReply(ZKT_REPLY_FILE_DIALOG, ZKT_FILE_DIALOG_OK, "mine.zkp");
    const EventAnswer loaded = ClickRow(kLoadH, kLoadV);
    EXPECT_TRUE(loaded.message.empty()) << loaded.message;
    // The two changed values and the colour, which always counts as changed.
    EXPECT_EQ((std::vector<int32_t>{2, 3, 5}), loaded.changed);
    EXPECT_EQ(3 << 16, Param(2).u.fd.value);
    EXPECT_EQ(2, Param(3).u.pd.value);
    EXPECT_EQ(1, Param(4).u.bd.value);
    EXPECT_EQ(saved, ReadAll(folder + "mine.zkp"));

    // A cancelled load changes nothing.
    Param(2).u.fd.value = 5 << 16;
    const EventAnswer cancelled = ClickRow(kLoadH, kLoadV);
    EXPECT_TRUE(cancelled.changed.empty());
    EXPECT_TRUE(cancelled.message.empty());
    EXPECT_EQ(5 << 16, Param(2).u.fd.value);
}

TEST_P(PresetRoundTrip, AFreshInstanceSavesEveryValueAtItsDefault) {
    SaveAs("fresh.zkp");
    // Amount 1.5, the first choice, the box off, and the declared tint.
    const std::string expected = std::string("\x00\x02", 2) +
                                 "\x07"
                                 "Current" +
                                 "\x10"
                                 "ZKT Preset Probe" +
                                 std::string(1, '\0') + Be32(4) + Record(2, 0, 3 << 15) +
                                 Record(3, 1, 0) + Record(4, 0, 0) +
                                 Record(5, 0, 0, "\xFF\x0A\x14\x1E");
    EXPECT_EQ(expected, ReadAll(folder + "fresh.zkp"));
}

TEST_P(PresetRoundTrip, ADamagedPresetIsRefusedAndNothingIsLost) {
    Param(2).u.fd.value = 4 << 16;
    SaveAs("mine.zkp");
    const std::string saved = ReadAll(folder + "mine.zkp");
    // Version 2, no preset name, the filter name, the flag byte.
    const std::string head = std::string("\x00\x02\x00", 3) +
                             "\x10"
                             "ZKT Preset Probe" +
                             std::string(1, '\0');
    const std::string cut = "the file ends before the preset does";
    const std::string past = ": it is damaged (a copy that changed its line ends does this)";
    const struct {
        const char* name;
        std::string bytes;
        std::string why;
    } damaged[] = {
        // The value 10 << 16 holds the file's one line feed.
        {"crlf.zkp", Crlf(head + Be32(1) + Record(2, 0, 10 << 16)),
         "it holds 1 byte past its last record" + past},
        {"tail.zkp", saved + "\r\n", "it holds 2 bytes past its last record" + past},
        {"cutname.zkp", saved.substr(0, 3 + 5), cut},
        // four records promised, one given
        {"short.zkp", head + Be32(4) + Record(2, 0, 9 << 16), cut},
        {"v4.zkp", std::string("\x00\x04", 2) + saved.substr(2),
         "it is no preset file (it begins with version 4, above 3)"},
        {"empty.zkp", "", "the file is empty"},
        {"noise.zkp", std::string("\x00\x03\xFF", 3) + "noise", cut},
        {"huge.zkp", head + Be32(0x7FFFFFFF), cut},
        // A PNG's signature read as a version: 0x8950.
        {"plate.zkp", std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16),
         "it is no preset file (it begins with version -30384, below 1)"},
    };
    Param(2).u.fd.value = 7 << 16;
    Param(3).u.pd.value = 3;
    for (const auto& d : damaged) {
        SCOPED_TRACE(d.name);
        WriteAll(folder + d.name, d.bytes);
        zkt_PushReply(ZKT_REPLY_FILE_DIALOG, ZKT_FILE_DIALOG_OK, d.name);
        const EventAnswer answer = ClickRow(kLoadH, kLoadV);
        // The file and what is wrong with it, as far as a message holds
        // (255 bytes).
        EXPECT_EQ(("Unable to read preset file. " + folder + d.name + ": " + d.why).substr(0, 255),
                  answer.message);
        EXPECT_TRUE(answer.changed.empty());
        EXPECT_EQ(7 << 16, Param(2).u.fd.value);
        EXPECT_EQ(3, Param(3).u.pd.value);
        EXPECT_EQ(d.bytes, ReadAll(folder + d.name));
        EXPECT_EQ(saved, ReadAll(folder + "mine.zkp"));
    }
}

TEST_P(PresetRoundTrip, TheMenuLoadsAPresetOfTheLibraryTree) {
    Param(2).u.fd.value = 6 << 16;
    SaveAs("mine.zkp");
    // The menu lists the tree below the library folder, made when missing.
    fs::create_directories(menuFolder);
    fs::copy_file(folder + "mine.zkp", menuFolder + "mine.zkp");
    Param(2).u.fd.value = 1 << 16;
    zkt_PushReply(ZKT_REPLY_POPUP_MENU, 1, nullptr);
    std::vector<EventAnswer> answers = Click(*instance, window, 1, kMenuH, kMenuV);
    ASSERT_FALSE(answers.empty());
    EXPECT_EQ(0, answers[0].status);
    EXPECT_EQ(0u, zkt_PendingReplies(ZKT_REPLY_POPUP_MENU));
    // The menu opens and loads on the press; the colour always counts.
    EXPECT_EQ((std::vector<int32_t>{2, 5}), answers[0].changed);
    EXPECT_EQ(6 << 16, Param(2).u.fd.value);
}

TEST(PresetCommandLine, TheEventCommandSavesThroughTheHeaderRow) {
    RegistryHome home;
    // The library tree (the preset menu's) stays out of the plug-in folder.
    SetValue(HKEY_CLASSES_ROOT, "Vornak.ZKT\\DefaultLibraryPath", nullptr, home.path() + "/L/");
    const std::string out = home.path() + "/out.txt";
    const std::string command = "ZKT_HOME='" + home.path() + "' '" ZKT_TEST_HOST "' --plugins '" +
                                kDir +
                                "' event 'ZKT Preset Probe' --reply file-dialog=1:cli.zkp "
                                "--click 1@30,22 > '" +
                                out + "' 2>&1";
    ASSERT_EQ(0, std::system(command.c_str())) << ReadAll(out);
    const std::string text = ReadAll(out);
    EXPECT_NE(std::string::npos, text.find("release 1@30,22: status 0; renamed 1 \"cli.zkp\""))
        << text;
    EXPECT_FALSE(fs::exists(kDir + "/ZKT Presets 3.0 AE"));
    // A first run puts the preset tree in the data folder, which ZKT_HOME names.
    EXPECT_TRUE(fs::exists(home.path() + "/ZKT Presets 3.0 AE/ZKT Preset Probe/cli.zkp")) << text;

    const std::string bad = "ZKT_HOME='" + home.path() + "' '" ZKT_TEST_HOST "' --plugins '" +
                            kDir + "' event 'ZKT Preset Probe' --click 1@x > '" + out + "' 2>&1";
    EXPECT_NE(0, std::system(bad.c_str()));
    EXPECT_NE(std::string::npos, ReadAll(out).find("--click takes INDEX@H,V"));
}

// render --preset loads the file through the header row before the first
// frame; a file it cannot load is refused before any, naming the file and
// why, and nothing is written.
TEST(PresetCommandLine, RenderLoadsAPresetOrRefusesItBeforeAnyFrame) {
    ScratchFolder scratch;
    const std::string in = scratch / "in.png", out = scratch / "out.png";
    std::string error;
    ASSERT_TRUE(hostinput::WriteFrame(in, 8, 6, error)) << error;
    const std::string mine = scratch / "mine.zkp";
    const HostRun saved =
        HostIn(kDir, {"event", "ZKT Preset Probe", "--set", "Amount=3", "--set", "Mode=Three",
                      "--reply", "file-dialog=1:" + mine, "--click", "1@30,22"});
    ASSERT_EQ(0, saved.code) << saved.err;
    const std::string bytes = ReadAll(mine);
    ASSERT_FALSE(bytes.empty());
    // The load's preset folders go to a temporary folder, gone again; a
    // TMPDIR set empty is one unset (/tmp).
    for (const std::string& tmp : {scratch.MakeFolder("tmp"), std::string()}) {
        SCOPED_TRACE("TMPDIR=" + tmp);
        const ScopedEnvironment tmpdir("TMPDIR", tmp.c_str());
        fs::remove(out);
        const HostRun loaded =
            HostIn(kDir, {"render", "ZKT Preset Probe", "-i", in, "-o", out, "--preset", mine});
        EXPECT_EQ(0, loaded.code) << loaded.err;
        EXPECT_TRUE(fs::exists(out));
        if (!tmp.empty()) {
            EXPECT_TRUE(fs::is_empty(tmp));
        }
    }
    {
        // A TMPDIR that cannot hold that folder (read-only, a file) is named.
        const std::string readOnly = scratch.MakeFolder("read-only-tmp");
        ASSERT_EQ(0, chmod(readOnly.c_str(), 0555));
        // Root writes a read-only folder; no one makes a folder in /proc.
        const std::string unwritable = access(readOnly.c_str(), W_OK) == 0 ? "/proc" : readOnly;
        for (const std::string& tmp : {unwritable, scratch.Write("tmp-file", "")}) {
            SCOPED_TRACE(tmp);
            const ScopedEnvironment tmpdir("TMPDIR", tmp.c_str());
            fs::remove(out);
            const HostRun refused =
                HostIn(kDir, {"render", "ZKT Preset Probe", "-i", in, "-o", out, "--preset", mine});
            EXPECT_EQ(1, refused.code) << refused.err;
            EXPECT_EQ("", Contains(refused.err, "zkt-host: cannot load --preset " + mine +
                                                    ": no private folder for the preset's "
                                                    "load can be made in " +
                                                    tmp + " (TMPDIR): "));
            EXPECT_EQ("",
                      Contains(refused.err, "; let TMPDIR name a folder that can be written\n"));
            EXPECT_FALSE(fs::exists(out));
        }
        chmod(readOnly.c_str(), 0755);
    }

    // Version 2, the preset and filter names, the flag byte.
    auto head = [](const std::string& filter, char shares) {
        return std::string("\x00\x02\x07", 3) + "Current" + char(filter.size()) + filter + shares;
    };
    ASSERT_EQ(0, mkfifo((scratch / "fifo.zkp").c_str(), 0600));
    ASSERT_TRUE(hostinput::WriteFrame(scratch / "plate.png", 8, 6, error)) << error;
    // The filter name's length byte damaged (after the version and
    // "Current"): the name runs on into the flag, the count and the records,
    // and the records then end early: the effect's own words, as its header
    // row's load says them, and no byte of the name shown.
    std::string damaged = bytes;
    ASSERT_EQ(16, damaged.at(10));
    damaged[10] = 40;
    const struct {
        std::string name;
        std::string bytes; // none: the entry is made above
        std::string reason;
    } cases[] = {
        {"missing.zkp", "", "no such file"},
        {"fifo.zkp", "", "it is no regular file (a device, a FIFO or a socket), not a preset file"},
        {"folder.zkp", "", "it is a folder, not a preset file"},
        {"empty.zkp", "", "the file is empty"},
        // Another effect's preset of which nothing applies (the probe has no
        // pixel chooser), in the effect's words; a light-ray preset loads
        // whole only into an effect that shares them.
        {"glow.zkp", head("ZKT Glow", 0) + Be32(0), "it holds the settings of ZKT Glow"},
        {"rays.zkp", head("ZKT Light Rays", 1) + Be32(0),
         "it holds the settings of ZKT Light Rays"},
        {"v4.zkp", std::string("\x00\x04", 2) + bytes.substr(2), "it is not a preset file"},
        {"plate.png", "", "it is not a preset file"},
        {"damaged.zkp", damaged, "the file ends before the preset does"},
        {"short.zkp", head("ZKT Preset Probe", 0) + Be32(4) + Record(2, 0, 9 << 16),
         "the file ends before the preset does"},
        // Cut inside the effect's name: in the words of the header row's load.
        {"cutname.zkp", bytes.substr(0, 3 + 7 + 5), "the file ends before the preset does"},
        {"crlf.zkp", Crlf(head("ZKT Preset Probe", 0) + Be32(1) + Record(2, 0, 10 << 16)),
         "it holds 1 byte past its last record: it is damaged (a copy that changed its line "
         "ends does this)"},
    };
    fs::create_directory(scratch / "folder.zkp");
    WriteAll(scratch / "empty.zkp", "");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.bytes.empty())
            WriteAll(scratch / c.name, c.bytes);
        fs::remove(out);
        const HostRun run = HostIn(kDir, {"render", "ZKT Preset Probe", "-i", in, "-o", out,
                                          "--preset", scratch / c.name, "--frames", "0"});
        EXPECT_EQ(1, run.code);
        EXPECT_EQ("zkt-host: cannot load --preset " + (scratch / c.name) + ": " + c.reason + "\n",
                  run.err);
        EXPECT_FALSE(fs::exists(out));
    }
    EXPECT_EQ(bytes, ReadAll(mine));
    const HostRun bare =
        HostIn(kDir, {"render", "ZKT Preset Probe", "-i", in, "-o", out, "--preset"});
    EXPECT_EQ(2, bare.code);
    EXPECT_EQ("zkt-host: --preset needs a value\n", bare.err);
}

// Every entry below the folder, relative to it.
std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        entries.push_back(fs::relative(entry.path(), folder).string());
    std::sort(entries.begin(), entries.end());
    return entries;
}

TEST(PresetCommandLine, PresetClicksLeaveAReadOnlyPluginFolderAndTheInstallTreeUntouched) {
    ScratchFolder scratch;
    const std::string plugins = scratch.MakeFolder("plugins");
    fs::copy_file(kAex, plugins + "/ZKT Preset Probe.aex");
    fs::create_directories(plugins + "/Lib/ZKT3BitDepthSupport");
    fs::copy_file(kAb8, plugins + "/Lib/ZKT3BitDepthSupport/ZKT Preset Probe.ab8");
    const std::vector<std::string> before = Entries(plugins);
    const fs::perms write =
        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    for (const std::string& entry : before)
        fs::permissions(plugins + "/" + entry, write, fs::perm_options::remove);
    fs::permissions(plugins, write, fs::perm_options::remove);
    const std::string cwd = scratch.MakeFolder("cwd");
    const std::string program = fs::path(ZKT_TEST_HOST).parent_path().string();
    const bool programHadTree = fs::exists(program + "/ZKT Presets 3.0 AE");

    // No ZKT_HOME: the settings and the data folder come from the XDG folders.
    const std::string out = scratch / "out.txt";
    const std::string command =
        "cd '" + cwd + "' && env -u ZKT_HOME XDG_CONFIG_HOME='" + (scratch / "config") +
        "' XDG_DATA_HOME='" + (scratch / "data") + "' HOME='" + (scratch / "home") + "' '" +
        ZKT_TEST_HOST + "' --plugins '" + plugins +
        "' event 'ZKT Preset Probe' --click 1@60,22 --reply file-dialog=1:cli.zkp "
        "--click 1@30,22 > '" +
        out + "' 2>&1";
    ASSERT_EQ(0, std::system(command.c_str())) << ReadAll(out);
    const std::string text = ReadAll(out);
    EXPECT_NE(std::string::npos, text.find("release 1@30,22: status 0; renamed 1 \"cli.zkp\""))
        << text;
    EXPECT_TRUE(fs::exists(scratch / "data/zkt/ZKT Presets 3.0 AE/ZKT Preset Probe/cli.zkp"))
        << text;
    EXPECT_EQ(before, Entries(plugins));
    EXPECT_TRUE(Entries(cwd).empty());
    EXPECT_FALSE(fs::exists(scratch / "home"));
    EXPECT_EQ(programHadTree, fs::exists(program + "/ZKT Presets 3.0 AE"));
}

} // namespace
