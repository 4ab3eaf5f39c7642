// A preset that cannot be saved or read, as a user meets it through
// zkt-host and Match Grain's header row: the alert names the file and the
// reason, the event exits 1, the header keeps its name and the settings
// stay as they were. A preset whose values lie past their parameters'
// ends loads held to them, with a warning for each.
#include "EffectInstance.h"
#include "HostProcess.h"
#include "PluginModule.h"
#include "ScratchFolder.h"

#include "../support/HostInputFrame.h"
#include "../support/TextCount.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const std::string kDir = ZKT_DELIVERABLE_DIR;
const std::string kEffect = "ZKT Match Grain";
// The header row's load and save buttons.
const std::string kLoad = "1@10,22";
const std::string kSave = "1@30,22";

// The two ways a row loads a preset: its button, answered by the file
// dialog, and its menu's first item; row is the row's "N@" of a click.
struct RowLoad {
    const char* load;
    std::vector<std::string> words;
};
std::vector<RowLoad> RowLoads(const std::string& path, const std::string& row = "1@") {
    return {{"the button", {"--reply", "file-dialog=1:" + path, "--click", row + "10,22"}},
            {"the menu", {"--reply", "popup-menu=1", "--click", row + "60,22"}}};
}

struct EventRun {
    int code = -1;
    std::string out;
    std::string err;
};

class PresetFailure : public ::testing::Test {
protected:
    std::string Folder() const { return scratch / ("home/ZKT Presets 3.0 AE/" + kEffect + "/"); }
    // event EFFECT with the file dialog answered by name, then actions.
    EventRun Event(const std::string& name, std::vector<std::string> actions, rlim_t limit = 0) {
        std::vector<std::string> words = {"--plugins", kDir, "event", kEffect};
        for (const std::string& set : sets)
            words.insert(words.end(), {"--set", set});
        words.insert(words.end(), {"--reply", "file-dialog=1:" + name});
        words.insert(words.end(), actions.begin(), actions.end());
        const HostProcessEnd end =
            RunHostProcess(ZKT_TEST_HOST, words, {"ZKT_HOME=" + (scratch / "home")},
                           scratch / "out.txt", scratch / "err.txt", limit);
        std::ifstream out(scratch / "out.txt", std::ios::binary);
        return {end.code, std::string(std::istreambuf_iterator<char>(out), {}), end.err};
    }
    EventRun Save(const std::string& name, rlim_t limit = 0) {
        return Event(name, {"--click", kSave}, limit);
    }
    EventRun Load(const std::string& name) { return Event(name, {"--click", kLoad}); }

    ScratchFolder scratch;
    std::vector<std::string> sets;
};

TEST_F(PresetFailure, ASaveThatFailsSaysWhereAndWhyAndKeepsTheHeadersName) {
    // A first save makes the folder and shows a save that works.
    const EventRun first = Save("first.zkp");
    ASSERT_EQ(0, first.code) << first.err;
    EXPECT_NE(std::string::npos, first.out.find("renamed 1 \"first.zkp\"")) << first.out;
    ASSERT_TRUE(fs::is_regular_file(Folder() + "first.zkp"));

    fs::create_directories(Folder() + "taken.zkp");
    const std::string locked = scratch.MakeFolder("locked");
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    const std::string longName = std::string(260, 'y') + ".zkp";
    const std::string unwritable = "Unable to write preset file. ";
    const struct {
        const char* what;
        std::string name;
        std::string said;
        std::string file; // must not exist afterwards
        rlim_t limit;
    } cases[] = {
        {"a folder that is not there", "a/b.zkp",
         unwritable + Folder() + "a/b.zkp: No such file or directory\n", Folder() + "a/b.zkp", 0},
        {"a name that is a folder", "taken.zkp",
         unwritable + Folder() + "taken.zkp: Is a directory\n", "", 0},
        {"a read-only folder", locked + "/x.zkp",
         unwritable + locked + "/x.zkp: its folder " + locked +
             " cannot be written: Permission denied\n",
         locked + "/x.zkp", 0},
        // A preset is some kilobytes; what the host writes besides is less
        // than one.
        {"a full device", "full.zkp", unwritable + Folder() + "full.zkp: File too large\n",
         Folder() + "full.zkp", 1024},
        {"a path no descriptor holds", longName,
         "The chosen path is " + std::to_string(Folder().size() + longName.size()) +
             " bytes long, and a path holds at most 255: " + Folder() + longName + "\n",
         Folder() + longName, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.name.rfind(locked, 0) == 0 && geteuid() == 0)
            continue; // the superuser writes into any folder
        const EventRun run = Save(c.name, c.limit);
        EXPECT_EQ(1, run.code) << run.out << run.err;
        // The alert beeps.
        EXPECT_EQ("\aVornak Strata Ravarara Error: " + c.said, run.err);
        EXPECT_EQ(std::string::npos, run.out.find("renamed")) << run.out;
        std::error_code unnamed;
        if (!c.file.empty()) {
            EXPECT_FALSE(fs::exists(c.file, unnamed));
        }
    }
    EXPECT_TRUE(fs::is_directory(Folder() + "taken.zkp"));
}

TEST_F(PresetFailure, TwoLongNamesAreRefusedAndNeitherIsCut) {
    const std::string stem(240, 'y');
    EXPECT_EQ(1, Save(stem + "_take1.zkp").code);
    EXPECT_EQ(1, Save(stem + "_take2.zkp").code);
    ASSERT_TRUE(fs::is_directory(Folder()));
    EXPECT_TRUE(fs::is_empty(Folder()));
}

TEST_F(PresetFailure, ADanglingLinkOfThePresetFolderIsTold) {
    fs::create_directories(scratch / "home/ZKT Presets 3.0 AE");
    fs::create_directory_symlink(scratch / "nowhere", Folder().substr(0, Folder().size() - 1));
    const EventRun run = Save("x.zkp");
    EXPECT_EQ(1, run.code) << run.out;
    EXPECT_NE(std::string::npos, run.err.find("Error reading preset file. " + Folder() +
                                              ": the folder is missing and cannot be made\n"))
        << run.err;
    EXPECT_NE(std::string::npos, run.err.find("Unable to write preset file. " + Folder() +
                                              "x.zkp: No such file or directory\n"))
        << run.err;
    EXPECT_EQ(std::string::npos, run.out.find("renamed")) << run.out;
    EXPECT_FALSE(fs::exists(scratch / "nowhere"));
}

// Big-endian fields of a hand-made preset.
std::string Be(uint32_t v, int bytes = 4) {
    std::string out;
    for (int i = bytes - 1; i >= 0; --i)
        out += char(v >> (8 * i));
    return out;
}

TEST_F(PresetFailure, ARefusedLoadSaysWhyAndKeepsTheSettings) {
    sets = {"Grain Size=150"};
    ASSERT_EQ(0, Save("good.zkp").code);
    std::ifstream in(Folder() + "good.zkp", std::ios::binary);
    const std::string good(std::istreambuf_iterator<char>(in), {});
    ASSERT_GT(good.size(), 40u);
    // Version 2, the names "Current" and "ZKT Glow", no flag, one record of
    // ID 2 (Glow's): nothing of it is Match Grain's.
    const std::string glow = Be(2, 2) + "\x07" + "Current" + "\x08" + "ZKT Glow" +
                             std::string(1, '\0') + Be(1) + Be(2) + Be(0) + Be(5 << 16) + Be(0) +
                             Be(0);
    std::string noise;
    for (uint32_t x = 12345, i = 0; i < 3000; ++i)
        noise += char((x = x * 1103515245u + 12345u) >> 24);
    noise[0] = '\x41'; // a version far above 3
    scratch.Write("home/ZKT Presets 3.0 AE/" + kEffect + "/glow.zkp", glow);
    scratch.Write("home/ZKT Presets 3.0 AE/" + kEffect + "/empty.zkp", "");
    scratch.Write("home/ZKT Presets 3.0 AE/" + kEffect + "/cut.zkp", good.substr(0, 30));
    scratch.Write("home/ZKT Presets 3.0 AE/" + kEffect + "/tail.zkp", good + "\r\n");
    scratch.Write("home/ZKT Presets 3.0 AE/" + kEffect + "/noise.zkp", noise);
    scratch.Write("home/ZKT Presets 3.0 AE/" + kEffect + "/text.zkp", "hello preset\n");
    fs::create_directories(Folder() + "dir.zkp");

    sets = {"Grain Size=60"};
    const std::string unreadable = "Unable to read preset file. ";
    const struct {
        const char* name;
        std::string said;
    } cases[] = {
        {"glow.zkp", "This preset file is incompatible with the current filter. " + Folder() +
                         "glow.zkp: it holds the settings of ZKT Glow"},
        {"empty.zkp", unreadable + Folder() + "empty.zkp: the file is empty"},
        {"cut.zkp", unreadable + Folder() + "cut.zkp: the file ends before the preset does"},
        // Its grain block read whole, then a return and a line feed.
        {"tail.zkp", unreadable + Folder() +
                         "tail.zkp: it holds 2 bytes past its last record: it is damaged (a "
                         "copy that changed its line ends does this)"},
        {"noise.zkp", unreadable + Folder() + "noise.zkp: it is no preset file (it begins with " +
                          "version " + std::to_string(int16_t(0x4100 | uint8_t(noise[1]))) +
                          ", above 3)"},
        {"text.zkp", unreadable + Folder() +
                         "text.zkp: it is no preset file (it begins with version 26725, above 3)"},
        {"dir.zkp", unreadable + Folder() + "dir.zkp: Is a directory"},
        {"missing.zkp", unreadable + Folder() + "missing.zkp: No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const EventRun run = Load(c.name);
        EXPECT_EQ(1, run.code) << run.err;
        EXPECT_EQ("click " + kLoad + ": status 0\nrelease " + kLoad + ": status 0; message \"" +
                      c.said + "\"\n",
                  run.out);
    }
    // The good preset still loads and changes the size back.
    const EventRun loaded = Load("good.zkp");
    EXPECT_EQ(0, loaded.code) << loaded.err;
    EXPECT_NE(std::string::npos, loaded.out.find("changed 7 \"Grain Size\"")) << loaded.out;
}

TEST_F(PresetFailure, ABackslashIsACharacterOfTheName) {
    const EventRun run = Save("back\\slash.zkp");
    EXPECT_EQ(0, run.code) << run.err;
    EXPECT_NE(std::string::npos, run.out.find("renamed 1 \"back\\slash.zkp\"")) << run.out;
    EXPECT_TRUE(fs::is_regular_file(Folder() + "back\\slash.zkp"));
}

// The "Grain Presets" row's buttons sit where the header's do.
TEST_F(PresetFailure, AGrainPresetThatCannotBeSavedOrReadIsTold) {
    const std::string load = "2@10,22";
    const std::string save = "2@30,22";
    ASSERT_EQ(0, Event("good.zgs", {"--click", save}).code);
    ASSERT_TRUE(fs::is_regular_file(Folder() + "good.zgs"));
    scratch.Write("home/ZKT Presets 3.0 AE/" + kEffect + "/text.zgs", "hello grain\n");
    // A grain file is 8096 bytes: its data, then zeros.
    const std::string grain = ScratchFolder::Read(Folder() + "good.zgs");
    ASSERT_EQ(8096u, grain.size());
    scratch.Write("home/ZKT Presets 3.0 AE/" + kEffect + "/tail.zgs", grain + "\r\n");
    fs::create_directories(Folder() + "dir.zgs");
    const std::string unreadable = "\aVornak Strata Ravarara Error: Error reading preset file. ";
    const std::string unwritable = "\aVornak Strata Ravarara Error: Unable to write preset file. ";
    const struct {
        const char* name;
        std::string click;
        std::string said;
        rlim_t limit;
    } cases[] = {
        {"text.zgs", load, unreadable + Folder() + "text.zgs: it holds no grain preset\n", 0},
        {"tail.zgs", load,
         unreadable + Folder() +
             "tail.zgs: it holds 2 bytes past the 8096 bytes of a grain preset: it is damaged (a "
             "copy that changed its line ends does this)\n",
         0},
        {"dir.zgs", load, unreadable + Folder() + "dir.zgs: Is a directory\n", 0},
        {"missing.zgs", load, unreadable + Folder() + "missing.zgs: No such file or directory\n",
         0},
        {"dir.zgs", save, unwritable + Folder() + "dir.zgs: Is a directory\n", 0},
        // A grain file is 8096 bytes.
        {"full.zgs", save, unwritable + Folder() + "full.zgs: File too large\n", 1024},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.click);
        const EventRun run = Event(c.name, {"--click", c.click}, c.limit);
        EXPECT_EQ(1, run.code) << run.out;
        EXPECT_EQ(c.said, run.err);
    }
    EXPECT_EQ(0, Event("good.zgs", {"--click", load}).code);
}

// A preset edited or damaged by hand, through every load a user has: its
// values past their parameters' ends are held to them, each told as a
// warning, and the effect renders what a re-save of the held values
// renders.
constexpr int32_t kPastLast = -1;

struct PastTheEnds {
    const char* effect;
    int32_t value;    // every slider's and ranged angle's record
    int32_t choice;   // every popup's record; kPastLast for one past its last item
    std::string told; // one warning, from the parameter's range in `params`
};

int32_t Be32At(const std::string& bytes, size_t at) {
    return int32_t(uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
                   uint32_t(uint8_t(bytes[at + 2])) << 8 | uint8_t(bytes[at + 3]));
}

void PutBe32(std::string& bytes, size_t at, int32_t v) {
    bytes.replace(at, 4, Be(uint32_t(v)));
}

// Where a version 2 preset's records begin (after the version, two names
// and the flag, the count), with their number.
size_t RecordsAt(const std::string& bytes, int32_t& count) {
    size_t at = 2;
    at += 1 + uint8_t(bytes.at(at));
    at += 1 + uint8_t(bytes.at(at));
    at += 1;
    count = Be32At(bytes, at);
    return at + 4;
}

// The effect's parameter definitions by ID, as it declares them.
std::map<int32_t, PF_ParamDef> Definitions(const std::string& file) {
    std::map<int32_t, PF_ParamDef> defs;
    const zkthost::PluginModule module(file);
    EXPECT_TRUE(module.Loaded()) << module.Error();
    if (!module.Loaded())
        return defs;
    zkthost::EffectInstance instance(module.Entry());
    if (instance.Send(PF_Cmd_GLOBAL_SETUP) == 0 && instance.Send(PF_Cmd_PARAMS_SETUP) == 0)
        for (int32_t i = 0; i < instance.Params().Count(); ++i)
            defs[instance.Params().Definition(i).uu.id] = instance.Params().Definition(i);
    instance.Send(PF_Cmd_GLOBAL_SETDOWN);
    return defs;
}

int32_t Within(int32_t v, int32_t lo, int32_t hi) {
    return std::min(std::max(v, lo), hi);
}

// zkt-host run with the test's own settings folder, as a user runs it.
template <class Base> class HostRuns : public Base {
protected:
    EventRun Host(std::vector<std::string> words) {
        words.insert(words.begin(), {"--plugins", kDir});
        const HostProcessEnd end =
            RunHostProcess(ZKT_TEST_HOST, words, {"ZKT_HOME=" + (scratch / "home")},
                           scratch / "out.txt", scratch / "err.txt");
        return {end.code, ScratchFolder::Read(scratch / "out.txt"), end.err};
    }
    std::string EffectFile(const std::string& effect) {
        for (const std::string& line : Lines(Host({"list"}).out))
            if (line.rfind(effect + "\t", 0) == 0)
                return kDir + "/" + line.substr(line.rfind('\t') + 1);
        return std::string();
    }
    static std::vector<std::string> Lines(const std::string& text) {
        std::vector<std::string> lines;
        for (size_t at = 0, end; at < text.size(); at = end + 1) {
            end = std::min(text.find('\n', at), text.size());
            lines.push_back(text.substr(at, end - at));
        }
        return lines;
    }

    // The folder of the preset tree a save through a row wrote name into
    // (the file taken away again), with the file's bytes in bytes.
    std::string SavedFolder(const std::string& name, std::string& bytes) {
        std::string folder;
        for (const auto& entry : fs::recursive_directory_iterator(scratch / "home"))
            if (entry.path().filename() == name)
                folder = entry.path().parent_path().string() + "/";
        if (folder.empty())
            return folder;
        bytes = ScratchFolder::Read(folder + name);
        fs::remove(folder + name);
        return folder;
    }

    ScratchFolder scratch;
};

class HeldPresetValues : public HostRuns<::testing::TestWithParam<PastTheEnds>> {};

TEST_P(HeldPresetValues, EveryLoadHoldsThemAndSaysSo) {
    const PastTheEnds& c = GetParam();
    const std::string file = EffectFile(c.effect);
    ASSERT_FALSE(file.empty()) << c.effect;
    const std::map<int32_t, PF_ParamDef> defs = Definitions(file);

    // The effect's own preset, saved into its folder of the preset tree.
    ASSERT_EQ(0,
              Host({"event", c.effect, "--reply", "file-dialog=1:own.zkp", "--click", kSave}).code);
    std::string own;
    const std::string folder = SavedFolder("own.zkp", own);
    ASSERT_FALSE(folder.empty());

    // Its records pushed past their ends, and what holding them gives.
    std::string bad = own, held = own;
    std::vector<std::string> names; // of the parameters held
    int32_t count = 0;
    const size_t first = RecordsAt(own, count);
    ASSERT_EQ(own.size(), first + 20 * size_t(count));
    for (int32_t k = 0; k < count; ++k) {
        const size_t at = first + 20 * size_t(k);
        const int32_t id = Be32At(own, at);
        const auto def = defs.find(id);
        // The pixel chooser's region popup is saved as its region type,
        // which the effect maps back to an item itself.
        if (def == defs.end() || id == 955 || id == 0x610004)
            continue;
        const PF_ParamDef& d = def->second;
        int32_t lo = 0, hi = 0;
        size_t field = at + 8; // the value; a popup's and a checkbox's choice at + 4
        int32_t v = c.value;
        switch (d.param_type) {
        case PF_Param_SLIDER:
            lo = d.u.sd.valid_min, hi = d.u.sd.valid_max;
            break;
        case PF_Param_FIX_SLIDER:
            lo = d.u.fd.valid_min, hi = d.u.fd.valid_max;
            break;
        case PF_Param_ANGLE:
            lo = d.u.ad.valid_min, hi = d.u.ad.valid_max;
            if (lo == 0 && hi == 0)
                continue; // no range declared: any angle is one
            break;
        case PF_Param_POPUP:
            lo = 1, hi = d.u.pd.num_choices, field = at + 4;
            v = c.choice == kPastLast ? hi + 1 : c.choice;
            break;
        case PF_Param_CHECKBOX:
            lo = 0, hi = 1, field = at + 4, v = 2;
            break;
        default:
            continue;
        }
        PutBe32(bad, field, v);
        PutBe32(held, field, d.param_type == PF_Param_CHECKBOX ? 1 : Within(v, lo, hi));
        names.push_back(d.name);
    }
    ASSERT_FALSE(names.empty());
    const std::string path = scratch.Write("bad.zkp", bad);
    // One line for each parameter held, twins of one name too.
    auto warnedOfEach = [&](const std::string& err, const std::string& prefix) {
        for (const std::string& name : names)
            EXPECT_EQ(size_t(std::count(names.begin(), names.end(), name)),
                      Count(err, prefix + name + " in the preset: "))
                << name << " in:\n"
                << err;
        EXPECT_EQ(names.size(), Count(err, " in the preset: ")) << err;
        EXPECT_NE(std::string::npos, err.find(prefix + c.told + "\n")) << err;
    };

    // The header row's load, then a save of what it applied.
    const EventRun header =
        Host({"event", c.effect, "--reply", "file-dialog=1:" + path, "--click", kLoad, "--reply",
              "file-dialog=1:" + (scratch / "a.zkp"), "--click", kSave});
    EXPECT_EQ(0, header.code) << header.out << header.err;
    warnedOfEach(header.err, "Vornak FX: ");
    EXPECT_EQ(held, ScratchFolder::Read(scratch / "a.zkp"));

    // The header row's menu, its one entry the damaged preset.
    std::ofstream(folder + "bad.zkp", std::ios::binary) << bad;
    const EventRun menu =
        Host({"event", c.effect, "--reply", "popup-menu=1", "--click", "1@60,22", "--reply",
              "file-dialog=1:" + (scratch / "m.zkp"), "--click", kSave});
    EXPECT_EQ(0, menu.code) << menu.out << menu.err;
    warnedOfEach(menu.err, "Vornak FX: ");
    EXPECT_EQ(held, ScratchFolder::Read(scratch / "m.zkp"));

    // render --preset, on a small frame, renders the held values.
    const std::string in = scratch / "in.png";
    std::string error;
    ASSERT_TRUE(hostinput::WriteFrame(in, 32, 24, error)) << error;
    const std::string heldPath = scratch.Write("held.zkp", held);
    const EventRun fromBad = Host(
        {"render", c.effect, "-i", in, "-o", scratch / "bad.png", "--bpc", "8", "--preset", path});
    EXPECT_EQ(0, fromBad.code) << fromBad.err;
    warnedOfEach(fromBad.err, "zkt-host: warning: ");
    const EventRun fromHeld = Host({"render", c.effect, "-i", in, "-o", scratch / "held.png",
                                    "--bpc", "8", "--preset", heldPath});
    EXPECT_EQ(0, fromHeld.code) << fromHeld.err;
    EXPECT_EQ(std::string::npos, fromHeld.err.find("in the preset")) << fromHeld.err;
    EXPECT_FALSE(ScratchFolder::Read(scratch / "bad.png").empty());
    EXPECT_EQ(ScratchFolder::Read(scratch / "held.png"), ScratchFolder::Read(scratch / "bad.png"));
}

// Cube's lights shift by their amounts; Brick's sizes its maps by its
// scales: neither may see a value past its parameter's range.
INSTANTIATE_TEST_SUITE_P(
    Effects, HeldPresetValues,
    ::testing::Values(
        PastTheEnds{"ZKT Cube", INT32_MIN, 0,
                    "Opacity in the preset: -32768 is outside its range 0 to 100; taken as 0"},
        PastTheEnds{"ZKT Brick", INT32_MAX, 99,
                    "Light Type in the preset: 99 is outside its items 1 to 3; taken as 3"},
        PastTheEnds{"ZKT Twirl", INT32_MAX, kPastLast,
                    "Twirl Style in the preset: 5 is outside its items 1 to 4; taken as 4"},
        // Two "Scale X" sliders, two "Lock to X Scale" boxes: each is told.
        PastTheEnds{"ZKT Steel Plate", INT32_MAX, kPastLast,
                    "Scale X in the preset: 32768 is outside its range 1 to 5000; taken as 5000"}),
    [](const ::testing::TestParamInfo<PastTheEnds>& info) {
        std::string name = info.param.effect + 4;
        name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
        return name;
    });

// The pixel chooser's Shape is saved as its region type, and read back by
// the low byte of its record as the chooser maps the type to its items:
// without the special point type 11 is Distance to Point (6), and types 12
// and above are All (1), so that a preset loads into a chooser whose items
// differ. A type mapped outside the items (low byte 0) is held to them as
// every popup's value is, and told once, naming the number the file holds.
// Alike by every load of the header row and of the chooser's own row, their
// menus, and render --preset.
struct ShapeRead {
    const char* effect;
    int chooserRow; // the pixel chooser's row, as params lists it
    int32_t shapeID;
    int32_t stored;
    int32_t taken;    // the item, which a save writes as its type again
    std::string told; // empty: nothing is held
};

class ChooserShapes : public HostRuns<::testing::Test> {};

TEST_F(ChooserShapes, AShapeIsReadAsItsRegionTypeByEveryLoad) {
    const ShapeRead cases[] = {
        // Color Balance's chooser has ten items and no special point.
        {"ZKT Color Balance", 9, 955, 11, 6, ""},
        {"ZKT Color Balance", 9, 955, 267, 6, ""}, // low byte 11
        {"ZKT Color Balance", 9, 955, 99, 1, ""},
        {"ZKT Color Balance", 9, 955, -1, 1, ""}, // low byte 255
        {"ZKT Color Balance", 9, 955, 0, 1,
         "Shape in the preset: 0 is outside its items 1 to 10; taken as 1"},
        // Low byte 0: the number the file holds is told.
        {"ZKT Color Balance", 9, 955, 256, 1,
         "Shape in the preset: 256 is outside its items 1 to 10; taken as 1"},
        {"ZKT Color Balance", 9, 955, -256, 1,
         "Shape in the preset: -256 is outside its items 1 to 10; taken as 1"},
        // Twirl's chooser has the special point, its eleventh item.
        {"ZKT Twirl", 23, 0x610004, 11, 11, ""},
        {"ZKT Twirl", 23, 0x610004, 267, 11, ""},
        {"ZKT Twirl", 23, 0x610004, 12, 1, ""},
    };
    const std::string in = scratch / "in.png";
    std::string error;
    ASSERT_TRUE(hostinput::WriteFrame(in, 32, 24, error)) << error;
    for (const ShapeRead& c : cases) {
        SCOPED_TRACE(std::string(c.effect) + " " + std::to_string(c.stored));
        for (const int row : {1, c.chooserRow}) {
            SCOPED_TRACE("row " + std::to_string(row));
            const std::string at = std::to_string(row) + "@";
            // Saved at its third item, so that every load is a change.
            ASSERT_EQ(0, Host({"event", c.effect, "--set", "Shape=3", "--reply",
                               "file-dialog=1:own.zkp", "--click", at + "30,22"})
                             .code);
            std::string own;
            const std::string folder = SavedFolder("own.zkp", own);
            ASSERT_FALSE(folder.empty());
            ASSERT_EQ(2, own.at(1)) << "a preset of version 2, without blocks";
            int32_t count = 0;
            size_t shape = 0;
            for (size_t k = 0, first = RecordsAt(own, count); k < size_t(count); ++k)
                if (Be32At(own, first + 20 * k) == c.shapeID)
                    shape = first + 20 * k + 4;
            ASSERT_NE(0u, shape);
            ASSERT_EQ(3, Be32At(own, shape));
            std::string bad = own, held = own;
            PutBe32(bad, shape, c.stored);
            PutBe32(held, shape, c.taken);
            const std::string path = scratch.Write("bad.zkp", bad);
            std::ofstream(folder + "bad.zkp", std::ios::binary) << bad;

            const std::vector<RowLoad> loads = RowLoads(path, at);
            for (const auto& load : loads) {
                SCOPED_TRACE(load.load);
                std::vector<std::string> words = {"event", c.effect};
                words.insert(words.end(), load.words.begin(), load.words.end());
                words.insert(words.end(), {"--reply", "file-dialog=1:" + (scratch / "check.zkp"),
                                           "--click", at + "30,22"});
                fs::remove(scratch / "check.zkp");
                const EventRun run = Host(words);
                EXPECT_EQ(0, run.code) << run.out << run.err;
                EXPECT_EQ(c.told.empty() ? 0u : 1u, Count(run.err, " in the preset: ")) << run.err;
                EXPECT_EQ(c.told.empty() ? 0u : 1u, Count(run.err, "Vornak FX: " + c.told + "\n"))
                    << run.err;
                EXPECT_EQ(held, ScratchFolder::Read(scratch / "check.zkp"));
            }
            fs::remove(folder + "bad.zkp");
            if (row != 1)
                continue;
            // render --preset renders what the held item renders.
            const std::string heldPath = scratch.Write("held.zkp", held);
            const EventRun fromBad = Host({"render", c.effect, "-i", in, "-o", scratch / "bad.png",
                                           "--bpc", "8", "--preset", path});
            EXPECT_EQ(0, fromBad.code) << fromBad.err;
            EXPECT_EQ(c.told.empty() ? "" : "zkt-host: warning: " + c.told + "\n", fromBad.err);
            const EventRun fromHeld =
                Host({"render", c.effect, "-i", in, "-o", scratch / "held.png", "--bpc", "8",
                      "--preset", heldPath});
            EXPECT_EQ(0, fromHeld.code) << fromHeld.err;
            EXPECT_FALSE(ScratchFolder::Read(scratch / "bad.png").empty());
            EXPECT_EQ(ScratchFolder::Read(scratch / "held.png"),
                      ScratchFolder::Read(scratch / "bad.png"));
        }
    }
}

// Another effect's preset in the effect's own folder: its menu refuses it
// as the load button does, in the same words, exit 1, the settings as
// they were (no value of it is the effect's).
class ForeignPresets : public HostRuns<::testing::Test> {
protected:
    // The event of start, then load's words, then a save of the settings
    // by the header to saved.
    EventRun LoadThenSave(std::vector<std::string> start, const std::vector<std::string>& load,
                          const std::string& saved) {
        start.insert(start.end(), load.begin(), load.end());
        start.insert(start.end(), {"--reply", "file-dialog=1:" + saved, "--click", kSave});
        return Host(start);
    }

    // Each of a row's loads of path (row: its "N@") after start is refused
    // in the header's words for effect's preset: exit 1, nothing changed,
    // the settings saved after it those of own.
    void ExpectEveryLoadRefused(const std::vector<std::string>& start, const std::string& path,
                                const std::string& row, const std::string& effect,
                                const std::string& own) {
        ExpectEveryLoadSaying(start, path, row,
                              "message \"This preset file is incompatible with the current "
                              "filter. " +
                                  path + ": it holds the settings of " + effect + "\"",
                              own);
    }
    // The same in the words said.
    void ExpectEveryLoadSaying(const std::vector<std::string>& start, const std::string& path,
                               const std::string& row, const std::string& said,
                               const std::string& own) {
        for (const RowLoad& load : RowLoads(path, row)) {
            SCOPED_TRACE(load.load);
            fs::remove(scratch / "after.zkp");
            const EventRun refused = LoadThenSave(start, load.words, scratch / "after.zkp");
            EXPECT_EQ(1, refused.code) << refused.out << refused.err;
            EXPECT_EQ(1u, Count(refused.out, said)) << refused.out;
            EXPECT_EQ(std::string::npos, refused.out.find("; changed ")) << refused.out;
            EXPECT_EQ(own, ScratchFolder::Read(scratch / "after.zkp"));
        }
    }
};

TEST_F(ForeignPresets, TheMenuRefusesOneAsTheLoadButtonDoes) {
    ASSERT_EQ(0, Host({"event", "ZKT Spotlight", "--set", "Intensity=80", "--set",
                       "Ambient Light=45", "--reply", "file-dialog=1:sp.zkp", "--click", kSave})
                     .code);
    std::string spotlight;
    ASSERT_FALSE(SavedFolder("sp.zkp", spotlight).empty());
    const std::vector<std::string> tritone = {"event", "ZKT Tritone", "--set", "Repeats=3"};
    ASSERT_EQ(0, LoadThenSave(tritone, {}, "own.zkp").code);
    std::string own;
    const std::string folder = SavedFolder("own.zkp", own);
    ASSERT_FALSE(folder.empty());
    const std::string path = scratch.Write("home/ZKT Presets 3.0 AE/ZKT Tritone/sp.zkp", spotlight);
    ASSERT_EQ(folder + "sp.zkp", path);
    ExpectEveryLoadRefused(tritone, path, "1@", "ZKT Spotlight", own);
}

// The effect's own preset with bytes past its last record (a copy that
// made its line feeds returns and line feeds, or added a byte): refused as
// damaged by the header's button and menu, a chooser row's button and menu
// and render --preset, naming how many bytes follow; nothing of it taken.
TEST_F(ForeignPresets, ADamagedOneIsRefused) {
    const std::vector<std::string> tritone = {"event", "ZKT Tritone", "--set", "Repeats=3"};
    ASSERT_EQ(0, LoadThenSave({"event", "ZKT Tritone", "--set", "Shape=4", "--set", "Midpoint=100"},
                              {}, "look.zkp")
                     .code);
    std::string look;
    ASSERT_FALSE(SavedFolder("look.zkp", look).empty());
    ASSERT_EQ(0, LoadThenSave(tritone, {}, "own.zkp").code);
    std::string own;
    ASSERT_FALSE(SavedFolder("own.zkp", own).empty());
    const std::string in = scratch / "in.png";
    std::string error;
    ASSERT_TRUE(hostinput::WriteFrame(in, 16, 12, error)) << error;
    const struct {
        const char* name;
        std::string bytes;
        std::string past;
    } damaged[] = {
        {"nul.zkp", look + std::string(1, '\0'), "1 byte"},
        {"crlf.zkp", look + "\r\n\r\n", "4 bytes"},
    };
    // The header row, then the pixel chooser's (Tritone's row 14), each
    // loading from its own folder.
    for (const std::string row : {"1@", "14@"}) {
        SCOPED_TRACE(row);
        ASSERT_EQ(0, Host({"event", "ZKT Tritone", "--reply", "file-dialog=1:row.zkp", "--click",
                           row + "30,22"})
                         .code);
        std::string saved;
        const std::string folder = SavedFolder("row.zkp", saved);
        ASSERT_FALSE(folder.empty());
        for (const auto& d : damaged) {
            SCOPED_TRACE(d.name);
            const std::string path = folder + d.name;
            std::ofstream(path, std::ios::binary) << d.bytes;
            const std::string why = "it holds " + d.past +
                                    " past its last record: it is damaged (a copy that changed "
                                    "its line ends does this)";
            ExpectEveryLoadSaying(
                tritone, path, row,
                "message \"Unable to read preset file. " + path + ": " + why + "\"", own);
            const EventRun render = Host(
                {"render", "ZKT Tritone", "-i", in, "-o", scratch / "p.png", "--preset", path});
            EXPECT_EQ(1, render.code);
            EXPECT_EQ("zkt-host: cannot load --preset " + path + ": " + why + "\n", render.err);
            EXPECT_FALSE(fs::exists(scratch / "p.png"));
            fs::remove(path);
        }
    }
}

// A chooser's row and a gradient's row given another effect's preset that
// holds nothing for them (Cube has neither): refused as the header refuses
// one, in the same words, by the button and by the menu, exit 1, the
// settings as they were.
TEST_F(ForeignPresets, ARowRefusesOneThatHoldsNothingForIt) {
    ASSERT_EQ(0, Host({"event", "ZKT Cube", "--set", "Position Z=2", "--reply",
                       "file-dialog=1:c.zkp", "--click", kSave})
                     .code);
    std::string cube;
    ASSERT_FALSE(SavedFolder("c.zkp", cube).empty());
    const struct {
        const char* effect;
        int row;
        std::string set;
    } rows[] = {
        {"ZKT Brightness-Contrast", 8, "Region Blend=40"},
        {"ZKT Colorize", 3, "Input=3"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.effect);
        const std::string at = std::to_string(r.row) + "@";
        const std::vector<std::string> start = {"event", r.effect, "--set", r.set};
        // The row's own folder, from a save through it.
        ASSERT_EQ(0, Host({"event", r.effect, "--reply", "file-dialog=1:row.zkp", "--click",
                           at + "30,22"})
                         .code);
        std::string row;
        const std::string folder = SavedFolder("row.zkp", row);
        ASSERT_FALSE(folder.empty());
        ASSERT_EQ(0, LoadThenSave(start, {}, "own.zkp").code);
        std::string own;
        ASSERT_FALSE(SavedFolder("own.zkp", own).empty());
        const std::string path = folder + "c.zkp";
        std::ofstream(path, std::ios::binary) << cube;
        ExpectEveryLoadRefused(start, path, at, "ZKT Cube", own);
        fs::remove(path);
    }
}

// Another effect's preset (a Twirl preset whose effect name is changed)
// loaded through the header, by its button, its menu or render --preset,
// applies its pixel chooser's part only, and the load says so, naming the
// effect (a byte of no UTF-8, a control of a terminal or of the reading
// order, a NUL as \xNN): Twirl Angle stays as it was.
TEST_F(ForeignPresets, OnlyTheChoosersPartOfOneIsTakenAndThatIsSaid) {
    const std::vector<std::string> chooser = {"--set", "Shape=3", "--set", "Region Blend=50"};
    const std::vector<std::string> twirlEvent = {"event", "ZKT Twirl"};
    std::vector<std::string> all = chooser;
    all.insert(all.end(), {"--set", "Twirl Angle=45"});
    ASSERT_EQ(0, LoadThenSave(twirlEvent, all, "t.zkp").code);
    std::string twirl;
    const std::string folder = SavedFolder("t.zkp", twirl);
    ASSERT_FALSE(folder.empty());
    ASSERT_EQ(0, LoadThenSave(twirlEvent, chooser, "chooser.zkp").code);
    std::string taken;
    ASSERT_FALSE(SavedFolder("chooser.zkp", taken).empty());
    const std::string in = scratch / "in.png";
    std::string error;
    ASSERT_TRUE(hostinput::WriteFrame(in, 32, 24, error)) << error;
    std::vector<std::string> bySets = {"render", "ZKT Twirl", "-i", in, "-o", scratch / "s.png"};
    bySets.insert(bySets.end(), chooser.begin(), chooser.end());
    ASSERT_EQ(0, Host(bySets).code);
    // The effect's name, "ZKT Twirl" after its length byte, given as another.
    const size_t name = 2 + 1 + uint8_t(twirl.at(2));
    ASSERT_EQ("ZKT Twirl", twirl.substr(name + 1, 9));
    const struct {
        std::string name;
        std::string shown;
    } names[] = {
        {"ZKT Uwirl", "ZKT Uwirl"},
        {"ZKT \x9Awirl", "ZKT \\x9Awirl"},
        {"ZKT Tw\xC2\x9Birl", "ZKT Tw\\xC2\\x9Birl"},          // U+009B, a terminal's CSI
        {"ZKT \xE2\x80\xAElriwT", "ZKT \\xE2\\x80\\xAElriwT"}, // U+202E, right to left
        {std::string("ZKT Twirl\0", 10), "ZKT Twirl\\x00"},
    };
    for (const auto& n : names) {
        SCOPED_TRACE(n.shown);
        std::string foreign = twirl;
        foreign.replace(name, 1 + 9, char(n.name.size()) + n.name);
        const std::string path = folder + "foreign.zkp";
        std::ofstream(path, std::ios::binary) << foreign;
        const std::string said = path + ": it holds the settings of " + n.shown +
                                 "; only its pixel chooser's settings are taken\n";
        for (const RowLoad& load : RowLoads(path)) {
            SCOPED_TRACE(load.load);
            fs::remove(scratch / "after.zkp");
            const EventRun run = LoadThenSave(twirlEvent, load.words, scratch / "after.zkp");
            EXPECT_EQ(0, run.code) << run.out << run.err;
            EXPECT_EQ(1u, Count(run.err, "Vornak FX: " + said)) << run.err;
            EXPECT_NE(std::string::npos, run.out.find("changed 27 \"Shape\"")) << run.out;
            EXPECT_NE(std::string::npos, run.out.find("changed 34 \"Region Blend\"")) << run.out;
            EXPECT_EQ(std::string::npos, run.out.find("Twirl Angle")) << run.out;
            EXPECT_EQ(taken, ScratchFolder::Read(scratch / "after.zkp"));
        }
        const EventRun render =
            Host({"render", "ZKT Twirl", "-i", in, "-o", scratch / "p.png", "--preset", path});
        EXPECT_EQ(0, render.code) << render.err;
        EXPECT_EQ("zkt-host: warning: " + said, render.err);
        EXPECT_EQ(ScratchFolder::Read(scratch / "s.png"), ScratchFolder::Read(scratch / "p.png"));
    }
}

} // namespace
