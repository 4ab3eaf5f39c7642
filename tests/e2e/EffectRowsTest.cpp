// Every preset row of every effect, clicked where a user clicks it,
// through the real plug-in files and zkt-host's event command: the save
// button writes the preset into the row's folder, the load button and the
// preset menu bring back the settings the preset holds (saved again, the
// file is the same), the menu offers nothing beyond the folder's presets,
// and the help and link buttons ask the shell to open the row's manual and
// the maker's site. The rows are read from each build's parameter list.
#include "EffectRender.h"
#include "HostProcess.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kTree = "ZKT Presets 3.0 AE/";
const std::string kSite = "https://www.vornakfx.com/";

// A widget of a preset row: its top left (v, h) in the row and the size of
// its resting picture; clicked at its middle.
struct Widget {
    int v, h, height, width;
    std::string At(int row) const {
        return std::to_string(row) + "@" + std::to_string(h + width / 2) + "," +
               std::to_string(v + height / 2);
    }
};
constexpr Widget kLoad{18, 5, 14, 16};
constexpr Widget kSave{18, 25, 14, 16};
constexpr Widget kMenu{18, 45, 14, 125};
constexpr Widget kHelp{3, 176, 12, 32};
constexpr Widget kLink{3, 213, 12, 80};

// The one effect whose own name (its preset folder and manual) is not the
// name its plug-in registers.
const std::map<std::string, std::string> kOwnNames = {
    {"ZKT Lens Flare Adv", "ZKT Lens Flare Advanced"}};

// One parameter of zkt-host's JSON list, the fields read here.
struct Param {
    int index = 0;
    std::string name, type, defaultText, sliderMinText, sliderMaxText;
    uint32_t id = 0, uiFlags = 0;
    int choices = 0;
    bool disabled = false;
};

// The value of key in one JSON object: a number's text, or a string
// unescaped; empty when absent.
std::string Field(const std::string& object, const std::string& key) {
    const std::string tag = "\"" + key + "\": ";
    const size_t at = object.find(tag);
    if (at == std::string::npos)
        return std::string();
    size_t i = at + tag.size();
    if (i < object.size() && object[i] == '"') {
        std::string text;
        for (++i; i < object.size() && object[i] != '"'; ++i) {
            if (object[i] == '\\' && i + 1 < object.size())
                ++i;
            text += object[i];
        }
        return text;
    }
    const size_t end = object.find_first_of(",}", i);
    return object.substr(i, end == std::string::npos ? std::string::npos : end - i);
}

std::vector<Param> ParseParams(const std::string& json) {
    std::vector<Param> params;
    const std::string start = "{\"index\": ";
    for (size_t at = json.find(start); at != std::string::npos;) {
        const size_t next = json.find(start, at + 1);
        const std::string object = json.substr(at, next == std::string::npos ? next : next - at);
        Param p;
        p.index = std::atoi(Field(object, "index").c_str());
        p.name = Field(object, "name");
        p.type = Field(object, "type");
        p.defaultText = Field(object, "default");
        p.sliderMinText = Field(object, "slider_min");
        p.sliderMaxText = Field(object, "slider_max");
        p.id = static_cast<uint32_t>(std::strtoul(Field(object, "id").c_str(), nullptr, 10));
        p.uiFlags =
            static_cast<uint32_t>(std::strtoul(Field(object, "ui_flags").c_str(), nullptr, 10));
        p.disabled = Field(object, "disabled") == "true";
        const size_t list = object.find("\"choices\": [");
        if (list != std::string::npos)
            p.choices = int(std::count(object.begin() + list,
                                       object.begin() + object.find(']', list), ',')) +
                        1;
        params.push_back(p);
        at = next;
    }
    return params;
}

// The preset rows: the effect's header (row 1), the pixel chooser's header
// (ID 0x61:2, 951 in the current numbering) and the gradient's preset row
// (0x63:0x3E8). Each loads the parameters of its scope.
enum class Kind { kEffect, kChooser, kGradient };

bool InScope(Kind kind, uint32_t id) {
    switch (kind) {
    case Kind::kChooser:
        return (id >= 950 && id <= 1000) || id >> 16 == 0x61;
    case Kind::kGradient:
        return id >> 16 == 0x63 && (id & 0xFFFF) != 8;
    default:
        return id >> 16 != 0x40;
    }
}

struct Row {
    int index = 0;
    Kind kind = Kind::kEffect;
    // The slider set off its default before the save: zkt-host's name for
    // it (NAME#N), its index, the value saved and its default.
    std::string setting, value, defaultValue;
    int settingIndex = -1;
};

// The parameter's name as --set takes it: the N-th of that name.
std::string SetName(const std::vector<Param>& params, const Param& p) {
    auto lower = [](std::string s) {
        std::transform(s.begin(), s.end(), s.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        return s;
    };
    int nth = 0;
    for (const Param& q : params)
        if (q.index >= 1 && q.index <= p.index && q.type != "group start" &&
            q.type != "group end" && lower(q.name) == lower(p.name))
            ++nth;
    return p.name + "#" + std::to_string(nth);
}

// A value off the parameter's default and the default, in --set's form;
// false for a parameter that cannot be set so.
bool OffDefault(const Param& p, std::string& value, std::string& defaultValue) {
    if (p.type == "slider") {
        const double d = std::atof(p.defaultText.c_str());
        const std::string& far = std::fabs(std::atof(p.sliderMaxText.c_str()) - d) > 1e-3
                                     ? p.sliderMaxText
                                     : p.sliderMinText;
        value = far;
        defaultValue = p.defaultText;
        return std::fabs(std::atof(far.c_str()) - d) > 1e-3;
    }
    if (p.type == "popup" && p.choices >= 2) {
        defaultValue = std::to_string(std::atoi(p.defaultText.c_str()));
        value = defaultValue == "1" ? "2" : "1";
        return true;
    }
    if (p.type == "checkbox") {
        defaultValue = p.defaultText == "on" ? "1" : "0";
        value = p.defaultText == "on" ? "0" : "1";
        return true;
    }
    if (p.type == "colour" && p.defaultText.size() == 7) {
        const unsigned long rgb = std::strtoul(p.defaultText.c_str() + 1, nullptr, 16);
        auto form = [](unsigned long c) {
            return std::to_string(c >> 16 & 255) + "," + std::to_string(c >> 8 & 255) + "," +
                   std::to_string(c & 255);
        };
        defaultValue = form(rgb);
        value = form(~rgb & 0xFFFFFF);
        return true;
    }
    return false;
}

std::vector<Row> PresetRows(const std::vector<Param>& params, std::string& error) {
    std::vector<Row> rows;
    for (const Param& p : params) {
        if (p.type != "no data" || !(p.uiFlags & PF_PUI_CONTROL))
            continue;
        Row row;
        row.index = p.index;
        if (p.index == 1)
            row.kind = Kind::kEffect;
        else if (p.id == 951 || p.id == 0x610002)
            row.kind = Kind::kChooser;
        else if (p.id == 0x6303E8)
            row.kind = Kind::kGradient;
        else
            continue;
        // A slider where the scope has one, else a popup, a checkbox, a colour.
        for (const char* type : {"slider", "popup", "checkbox", "colour"}) {
            for (const Param& q : params)
                if (q.index >= 2 && q.type == type && !q.disabled && InScope(row.kind, q.id) &&
                    OffDefault(q, row.value, row.defaultValue)) {
                    row.setting = SetName(params, q);
                    row.settingIndex = q.index;
                    break;
                }
            if (row.settingIndex >= 0)
                break;
        }
        if (row.settingIndex < 0)
            error += "row " + std::to_string(p.index) + " has nothing of its scope to set; ";
        rows.push_back(row);
    }
    return rows;
}

// The records of a preset file (big-endian: version, two names, the flag,
// from version 3 the blocks up to tag 0, then the count and 20 bytes a
// record), each as its parameter ID and its 16 bytes; the bytes before
// them as the head. False for a file that does not read so.
struct PresetFile {
    std::string head;
    std::vector<std::pair<uint32_t, std::string>> records;
};

uint32_t Be32(const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 |
           uint32_t(uint8_t(b[at + 2])) << 8 | uint8_t(b[at + 3]);
}

bool ReadPreset(const std::string& b, PresetFile& out) {
    size_t at = 2;
    for (int name = 0; name < 2; ++name) {
        if (at >= b.size())
            return false;
        at += 1 + uint8_t(b[at]);
    }
    at += 1;
    if (b.size() >= 2 && (uint8_t(b[0]) << 8 | uint8_t(b[1])) >= 3)
        for (;;) {
            if (at + 8 > b.size())
                return false;
            const uint32_t tag = Be32(b, at), size = Be32(b, at + 4);
            at += 8 + (tag ? size : 0);
            if (!tag)
                break;
        }
    if (at + 4 > b.size())
        return false;
    const uint32_t count = Be32(b, at);
    out.head = b.substr(0, at + 4);
    at += 4;
    if (b.size() != at + size_t(count) * 20)
        return false;
    for (uint32_t i = 0; i < count; ++i, at += 20)
        out.records.emplace_back(Be32(b, at), b.substr(at + 4, 16));
    return true;
}

// Empty when the preset saved again holds what the first held, byte for
// byte: a point applied from its record saves to that record again.
std::string SameSettings(const std::string& first, const std::string& again) {
    if (first == again)
        return std::string();
    PresetFile a, b;
    if (!ReadPreset(first, a) || !ReadPreset(again, b))
        return "a preset does not read; ";
    if (a.head != b.head || a.records.size() != b.records.size())
        return "the presets' heads differ; ";
    std::string e;
    for (size_t i = 0; i < a.records.size(); ++i)
        if (b.records[i] != a.records[i])
            e += "record of ID " + std::to_string(a.records[i].first) + " differs; ";
    return e;
}

struct Build {
    std::string effect, file, label;
};

// The steps of one row, in order: what each click printed (the click's
// line and its release's).
enum Step { kSaved, kLoaded, kResaved, kMenuLoaded, kMenuResaved, kMenuPast, kHelped, kLinked };
constexpr int kSteps = 8;

void AddRowEvents(const Row& r, std::vector<std::string>& args) {
    const std::string tag = "r" + std::to_string(r.index);
    const std::string set = r.setting + "=";
    auto add = [&](std::initializer_list<std::string> words) { args.insert(args.end(), words); };
    add({"--set", set + r.value, "--reply", "file-dialog=1:" + tag + "a.zkp", "--click",
         kSave.At(r.index)});
    add({"--set", set + r.defaultValue, "--reply", "file-dialog=1:" + tag + "a.zkp", "--click",
         kLoad.At(r.index)});
    add({"--reply", "file-dialog=1:" + tag + "l.zkp", "--click", kSave.At(r.index)});
    add({"--set", set + r.defaultValue, "--reply", "popup-menu=1", "--click", kMenu.At(r.index)});
    add({"--reply", "file-dialog=1:" + tag + "m.zkp", "--click", kSave.At(r.index)});
    // The folder now holds three presets and a note that is no preset.
    add({"--set", set + r.defaultValue, "--reply", "popup-menu=4", "--click", kMenu.At(r.index)});
    add({"--click", kHelp.At(r.index)});
    add({"--click", kLink.At(r.index)});
}

// Each click's printed lines, in order.
std::vector<std::string> ClickAnswers(const std::string& out) {
    std::vector<std::string> answers;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("click ", 0) == 0)
            answers.push_back(line);
        else if (line.rfind("release ", 0) == 0 && !answers.empty())
            answers.back() += "\n" + line;
    }
    return answers;
}

std::string Has(const std::string& text, const std::string& part, bool wanted = true) {
    if ((text.find(part) != std::string::npos) == wanted)
        return std::string();
    return (wanted ? "no \"" : "unexpected \"") + part + "\" in: " + text + "; ";
}

// Runs one build's rows; answers what went wrong, empty when nothing did.
std::string DriveRows(const Build& b, const std::string& home) {
    // The manuals' folder that `event` seeds where it is there.
    fs::create_directories(home + "/Documentation");
    const std::string listed = home + "/params.json";
    HostProcessEnd end = RunHostProcess(ZKT_TEST_HOST, {"--json", "params", b.file},
                                        {"ZKT_HOME=" + home}, listed, home + "/err.txt");
    if (end.code != 0)
        return "params exit " + std::to_string(end.code) + ": " + end.err;
    std::string error;
    const std::vector<Param> params = ParseParams(ScratchFolder::Read(listed));
    const std::vector<Row> rows = PresetRows(params, error);
    if (rows.empty() || rows.front().index != 1)
        error += "no header row; ";
    if (!error.empty())
        return error;

    const auto own = kOwnNames.find(b.effect);
    const std::string name = own == kOwnNames.end() ? b.effect : own->second;
    auto folderOf = [&](Kind k) {
        return k == Kind::kChooser    ? std::string("ZKT Pixel Chooser")
               : k == Kind::kGradient ? std::string("ZKT Gradient")
                                      : name;
    };
    std::vector<std::string> args = {"--plugins", effectrender::kFolder, "event", b.file};
    for (const Row& r : rows) {
        const std::string folder = home + "/" + kTree + folderOf(r.kind);
        fs::create_directories(folder);
        std::ofstream(folder + "/note.txt") << "not a preset\n";
        AddRowEvents(r, args);
    }
    const std::string printed = home + "/event.txt";
    end = RunHostProcess(ZKT_TEST_HOST, args, {"ZKT_HOME=" + home}, printed, home + "/err.txt");
    const std::string out = ScratchFolder::Read(printed);
    if (end.code != 0)
        return "event exit " + std::to_string(end.code) + ": " + end.err + out;
    const std::vector<std::string> answers = ClickAnswers(out);
    if (answers.size() != rows.size() * kSteps)
        return "clicks answered: " + std::to_string(answers.size()) + " in: " + out;

    for (size_t k = 0; k < rows.size(); ++k) {
        const Row& r = rows[k];
        const std::string* step = &answers[k * kSteps];
        const std::string folder = home + "/" + kTree + folderOf(r.kind) + "/";
        const std::string tag = "r" + std::to_string(r.index);
        const std::string changed = "changed " + std::to_string(r.settingIndex) + " \"";
        const std::string saved = ScratchFolder::Read(folder + tag + "a.zkp");
        std::string e;
        if (saved.empty())
            e += "nothing saved in " + folder + "; ";
        e += Has(step[kLoaded], changed);
        e += SameSettings(saved, ScratchFolder::Read(folder + tag + "l.zkp"));
        e += Has(step[kMenuLoaded], changed);
        e += SameSettings(saved, ScratchFolder::Read(folder + tag + "m.zkp"));
        e += Has(step[kMenuPast], "changed", false);
        const std::string manual = folderOf(r.kind);
        e += Has(step[kHelped], "; shell open " + home + "/Documentation/" + manual + ".pdf");
        e += Has(step[kLinked], "; shell open " + kSite);
        if (!e.empty())
            error += "row " + std::to_string(r.index) + " (" + r.setting + "): " + e;
    }
    // Nothing was written anywhere but the rows' folders.
    for (const auto& entry : fs::recursive_directory_iterator(home + "/" + kTree))
        if (entry.is_regular_file() && entry.path().extension() == ".zkp") {
            const std::string sub = entry.path().parent_path().filename().string();
            bool known = false;
            for (const Row& r : rows)
                known = known || folderOf(r.kind) == sub;
            if (!known)
                error += "a preset in " + entry.path().string() + "; ";
        }
    return error;
}

// Every effect zkt-host lists, through its host-facing file and, where it
// has one, its 8-bit twin.
std::vector<Build> Builds(const ScratchFolder& scratch) {
    const std::string listed = scratch / "list.txt";
    const HostProcessEnd end =
        RunHostProcess(ZKT_TEST_HOST, {"list", effectrender::kFolder},
                       {"ZKT_HOME=" + (scratch / "list")}, listed, scratch / "list-err.txt");
    EXPECT_EQ(0, end.code) << end.err;
    std::vector<Build> builds;
    std::istringstream lines(ScratchFolder::Read(listed));
    for (std::string line; std::getline(lines, line);) {
        const size_t first = line.find('\t');
        const size_t last = line.rfind('\t');
        if (first == std::string::npos || last == first)
            continue;
        const std::string effect = line.substr(0, first);
        const std::string file = line.substr(last + 1);
        builds.push_back({effect, effectrender::kFolder + "/" + file, effect + " (" + file + ")"});
        const fs::path path(file);
        const std::string twin =
            effectrender::kFolder + "/Lib/ZKT3BitDepthSupport/" + path.stem().string() + ".ab8";
        if (path.extension() == ".aex" && fs::exists(twin))
            builds.push_back({effect, twin, effect + " (" + path.stem().string() + ".ab8)"});
    }
    return builds;
}

TEST(EffectRows, DoTheirCommands) {
    ScratchFolder scratch;
    const std::vector<Build> builds = Builds(scratch);
    ASSERT_FALSE(builds.empty());
    std::vector<std::string> errors(builds.size());
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i; (i = next++) < builds.size();)
            errors[i] = DriveRows(builds[i], scratch / ("h" + std::to_string(i)));
    };
    const unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < n; ++t)
        workers.emplace_back(work);
    for (std::thread& t : workers)
        t.join();
    for (size_t i = 0; i < builds.size(); ++i)
        EXPECT_EQ("", errors[i]) << builds[i].label;
}

} // namespace
