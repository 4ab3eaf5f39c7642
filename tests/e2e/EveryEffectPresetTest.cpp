// Every effect of the plug-in folder, through its real files at both
// depths: settings moved off their defaults are saved through the header
// row, loaded into a fresh instance and saved again byte for byte, and a
// frame rendered from the preset (render --preset) is the frame rendered
// with the same settings given as --sets. A look that event makes at a
// shot's size (--size) renders on the shot as its --sets do.
#include "EffectEvents.h"
#include "EffectInstance.h"
#include "ParamSettings.h"
#include "PluginModule.h"

#include "../support/FrameFiles.h"
#include "../support/HostCommandRun.h"
#include "../support/HostInputFrame.h"
#include "../support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace zkthost;
namespace fs = std::filesystem;

namespace {

const std::string kFolder = ZKT_DELIVERABLE_DIR;
constexpr int32_t kWidth = 32, kHeight = 24;
constexpr int kGroups = 8;
// A frame late enough in its clip for the time effects' history (the
// temporal blur reads up to 60 frames back).
const std::string kFrame = "60";

struct Effect {
    std::string name;
    std::vector<std::string> builds; // the listed file, then its 8-bit twin
};

// Every kGroups-th effect of the folder's list from the group's index, so
// that the groups run side by side.
std::vector<Effect> EffectsOfGroup(int group) {
    const HostRun list = HostIn(kFolder, {"list"});
    EXPECT_EQ(0, list.code) << list.err;
    std::vector<Effect> effects;
    int i = 0;
    for (const std::string& line : Lines(list.out)) {
        if (i++ % kGroups != group)
            continue;
        const size_t tab = line.find('\t');
        const std::string file = line.substr(line.rfind('\t') + 1);
        Effect effect{line.substr(0, tab), {kFolder + "/" + file}};
        const std::string twin =
            kFolder + "/Lib/ZKT3BitDepthSupport/" + fs::path(file).stem().string() + ".ab8";
        if (fs::path(file).extension() == ".aex" && fs::exists(twin))
            effect.builds.push_back(twin);
        effects.push_back(effect);
    }
    EXPECT_FALSE(effects.empty());
    return effects;
}

std::string Lower(std::string text) {
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A value's text in --set's form, off the parameter's default: a number
// inside the slider's range, another popup item, the box flipped, another
// colour, a point at whole pixels that a preset's thousandths of the
// 32 x 24 layer hold exactly. Empty for a kind a preset does not hold.
std::string OffDefault(const PF_ParamDef& def) {
    char text[64] = {0};
    switch (def.param_type) {
    case PF_Param_SLIDER: {
        const PF_SliderDef& s = def.u.sd;
        int32_t v = s.slider_min + (s.slider_max - s.slider_min) / 2;
        if (v == s.dephault)
            v = s.dephault == s.slider_min ? s.slider_max : s.slider_min;
        std::snprintf(text, sizeof text, "%d", v);
        break;
    }
    case PF_Param_FIX_SLIDER: {
        const PF_FixedSliderDef& s = def.u.fd;
        const int digits = std::clamp<int>(s.precision, 0, 4);
        auto say = [digits](double v) {
            char number[64];
            std::snprintf(number, sizeof number, "%.*f", digits, v);
            return std::string(number);
        };
        const double low = s.slider_min / 65536.0, high = s.slider_max / 65536.0;
        const std::string dephault = say(s.dephault / 65536.0);
        for (const std::string& v : {say((low + high) / 2), say(low), say(high)})
            if (v != dephault)
                return v;
        return std::string();
    }
    case PF_Param_ANGLE:
        std::snprintf(text, sizeof text, "%d", def.u.ad.dephault == (45 << 16) ? 90 : 45);
        break;
    case PF_Param_CHECKBOX:
        return def.u.bd.dephault ? "0" : "1";
    case PF_Param_POPUP:
        if (def.u.pd.num_choices < 2)
            return std::string();
        return def.u.pd.dephault == 1 ? "2" : "1";
    case PF_Param_COLOR:
        return def.u.cd.dephault.red == 200 ? "40,90,160" : "200,100,50";
    case PF_Param_POINT:
        // Defaults are in percent of the layer: (8, 6) is 25%, 25%.
        return def.u.td.x_dephault == (25 << 16) && def.u.td.y_dephault == (25 << 16) ? "24,18"
                                                                                      : "8,6";
    default:
        return std::string();
    }
    return text;
}

// One --set per parameter a preset holds (not of the unsaved group 0x40),
// named by a name no other parameter has.
struct Setting {
    int32_t index;
    int32_t id;
    int32_t type;
    std::string assignment;
};

std::vector<Setting> SettingsOffDefault(const ParamTimeline& params) {
    std::map<std::string, int> names;
    for (int32_t i = 0; i < params.Count(); ++i)
        ++names[Lower(params.Definition(i).name)];
    std::vector<Setting> settings;
    for (int32_t i = 2; i < params.Count(); ++i) {
        const PF_ParamDef& def = params.Definition(i);
        const std::string value = OffDefault(def);
        if (value.empty() || !def.name[0] || names[Lower(def.name)] > 1 ||
            uint32_t(def.uu.id) >> 16 == 0x40)
            continue;
        settings.push_back({i, def.uu.id, def.param_type, std::string(def.name) + "=" + value});
    }
    return settings;
}

// Where each record of a preset file starts, by its parameter ID (version,
// two names, from version 2 the flag, in version 3 its blocks, the count,
// 20-byte records: ID, choice, value, point Y, colour).
std::map<int32_t, size_t> RecordStarts(const std::string& bytes) {
    std::map<int32_t, size_t> ids;
    auto be32 = [&](size_t at) {
        return int32_t(uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
                       uint32_t(uint8_t(bytes[at + 2])) << 8 | uint8_t(bytes[at + 3]));
    };
    if (bytes.size() < 4)
        return ids;
    const int version = uint8_t(bytes[0]) << 8 | uint8_t(bytes[1]);
    size_t at = 2;
    for (int name = 0; name < 2 && at < bytes.size(); ++name)
        at += 1 + uint8_t(bytes[at]);
    if (version >= 2)
        ++at;
    while (version >= 3 && at + 8 <= bytes.size()) {
        const int32_t tag = be32(at), size = be32(at + 4);
        at += 8;
        if (tag == 0)
            break;
        at += size_t(size);
    }
    if (at + 4 > bytes.size())
        return ids;
    const int32_t count = be32(at);
    at += 4;
    for (int32_t k = 0; k < count && at + 20 <= bytes.size(); ++k, at += 20)
        ids.emplace(be32(at), at);
    return ids;
}

// Whether two definitions hold the same value of their kind.
bool SameValue(const PF_ParamDef& a, const PF_ParamDef& b) {
    switch (a.param_type) {
    case PF_Param_SLIDER:
        return a.u.sd.value == b.u.sd.value;
    case PF_Param_FIX_SLIDER:
        return a.u.fd.value == b.u.fd.value;
    case PF_Param_ANGLE:
        return a.u.ad.value == b.u.ad.value;
    case PF_Param_CHECKBOX:
        return a.u.bd.value == b.u.bd.value;
    case PF_Param_POPUP:
        return a.u.pd.value == b.u.pd.value;
    case PF_Param_COLOR:
        return std::memcmp(&a.u.cd.value, &b.u.cd.value, sizeof a.u.cd.value) == 0;
    case PF_Param_POINT:
        return a.u.td.x_value == b.u.td.x_value && a.u.td.y_value == b.u.td.y_value;
    default:
        return true;
    }
}

// One build's instance at the test's layer size, set up.
class Instance {
public:
    Instance(const PluginModule& module, bool deep) : fInstance(module.Entry(), Options(deep)) {
        fReady = fInstance.Send(PF_Cmd_GLOBAL_SETUP) == 0 &&
                 fInstance.Send(PF_Cmd_PARAMS_SETUP) == 0 &&
                 fInstance.Send(PF_Cmd_SEQUENCE_SETUP) == 0;
    }
    ~Instance() {
        fInstance.Send(PF_Cmd_SEQUENCE_SETDOWN);
        fInstance.Send(PF_Cmd_GLOBAL_SETDOWN);
    }
    bool Ready() const { return fReady; }
    EffectInstance& operator*() { return fInstance; }
    EffectInstance* operator->() { return &fInstance; }
    // Presses the header row's button with its dialog answered by path.
    ::testing::AssertionResult Press(PresetButton button, const std::string& path) {
        EventAnswer answer;
        std::string problem;
        // A save makes a file of its own: one there would be asked about.
        if (button == PresetButton::kSave)
            fs::remove(path);
        if (PressPresetButton(fInstance, fWindow, button, path, answer, problem))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << problem;
    }

private:
    static HostOptions Options(bool deep) {
        HostOptions options;
        options.width = kWidth;
        options.height = kHeight;
        options.deep = deep;
        return options;
    }
    EffectInstance fInstance;
    EffectWindow fWindow;
    bool fReady = false;
};

// The round trip of each build and the renders of one effect.
void CheckEffect(const Effect& effect, const ScratchFolder& scratch, const std::string& in) {
    std::vector<std::string> sets;
    std::string saved; // the first build's preset, which the renders load
    for (const std::string& build : effect.builds) {
        SCOPED_TRACE(fs::path(build).filename().string());
        const PluginModule module(build);
        ASSERT_TRUE(module.Loaded()) << module.Error();
        const bool deep = fs::path(build).extension() == ".aex";
        Instance first(module, deep);
        ASSERT_TRUE(first.Ready());
        std::vector<Setting> settings = SettingsOffDefault(first->Params());
        std::vector<std::string> assignments;
        for (const Setting& s : settings)
            assignments.push_back(s.assignment);
        std::ostringstream said;
        PF_Err status = 0;
        ASSERT_TRUE(ApplyParamSettings(*first, assignments, said, status)) << said.str();
        ASSERT_EQ(0, status) << said.str();
        const std::string a = scratch / "a.zkp", b = scratch / "b.zkp";
        ASSERT_TRUE(first.Press(PresetButton::kSave, a));
        // The preset holds every value set, but for points where the
        // effect saves none.
        const std::map<int32_t, size_t> ids = RecordStarts(Bytes(a));
        std::vector<Setting> held;
        for (const Setting& s : settings) {
            if (ids.count(s.id))
                held.push_back(s);
            else
                EXPECT_EQ(PF_Param_POINT, s.type) << s.assignment << " is not saved";
        }

        Instance fresh(module, deep);
        ASSERT_TRUE(fresh.Ready());
        ASSERT_TRUE(fresh.Press(PresetButton::kLoad, a));
        for (const Setting& s : held)
            EXPECT_TRUE(
                SameValue(first->Params().Definition(s.index), fresh->Params().Definition(s.index)))
                << s.assignment << " is not restored";
        ASSERT_TRUE(fresh.Press(PresetButton::kSave, b));
        EXPECT_EQ(Bytes(a), Bytes(b));
        if (saved.empty()) {
            saved = scratch / "held.zkp";
            fs::copy_file(a, saved, fs::copy_options::overwrite_existing);
            for (const Setting& s : held)
                sets.insert(sets.end(), {"--set", s.assignment});
        }
    }

    // The listed file renders at both depths where it has a 16-bit form.
    const bool twoDepths = fs::path(effect.builds.front()).extension() == ".aex";
    for (const char* bpc : {"8", "16"}) {
        if (!twoDepths && std::string(bpc) == "16")
            continue;
        SCOPED_TRACE(std::string("at ") + bpc + " bits");
        std::vector<std::string> given = {
            "render", effect.name, "-i",       in,    "-o", scratch / "set.png",
            "--bpc",  bpc,         "--frames", kFrame};
        given.insert(given.end(), sets.begin(), sets.end());
        const HostRun bySet = HostIn(kFolder, given);
        const HostRun byPreset =
            HostIn(kFolder, {"render", effect.name, "-i", in, "-o", scratch / "preset.png", "--bpc",
                             bpc, "--preset", saved, "--frames", kFrame});
        // 3: an OpenGL effect drew its "Filter Disabled" card, which it
        // does from either.
        EXPECT_TRUE(bySet.code == 0 || bySet.code == 3) << bySet.err;
        EXPECT_EQ(bySet.code, byPreset.code) << bySet.err << byPreset.err;
        EXPECT_EQ(Bytes(scratch / "set.png"), Bytes(scratch / "preset.png"));
        fs::remove(scratch / "set.png");
        fs::remove(scratch / "preset.png");
    }
    fs::remove(saved);
}

class EveryEffectPreset : public ::testing::TestWithParam<int> {};

INSTANTIATE_TEST_SUITE_P(Effects, EveryEffectPreset, ::testing::Range(0, kGroups));

TEST_P(EveryEffectPreset, RoundTripsByteForByteAndRendersAsItsSettings) {
    const ScratchFolder scratch;
    AnswerPresetSettings();
    const std::string in = scratch / "in.png";
    std::string error;
    ASSERT_TRUE(hostinput::WriteFrame(in, kWidth, kHeight, error)) << error;
    for (const Effect& effect : EffectsOfGroup(GetParam())) {
        SCOPED_TRACE(effect.name);
        CheckEffect(effect, scratch, in);
    }
}

} // namespace

namespace {

// The light-ray effects share their presets (the effects' own rule): one
// saved from Puffy renders in Ring as its settings given as --sets do, and
// the load says whose settings they are; another effect takes only its
// pixel chooser's part, as its header row's load does, and says so.
TEST(SharedPresets, ALightRayPresetLoadsWholeIntoAnotherLightRayEffectOnly) {
    const ScratchFolder scratch;
    const std::string in = scratch / "in.png", preset = scratch / "puffy.zkp";
    std::string error;
    ASSERT_TRUE(hostinput::WriteFrame(in, kWidth, kHeight, error)) << error;
    const std::vector<std::string> chooser = {"--set",   "Pixel Chooser=2", "--set",
                                              "Shape=3", "--set",           "Region Blend=50"};
    std::vector<std::string> sets = {"--set", "Intensity=300", "--set", "Ray Length=120"};
    sets.insert(sets.end(), chooser.begin(), chooser.end());
    std::vector<std::string> save = {
        "event", "ZKT Rays Puffy", "--reply", "file-dialog=1:" + preset, "--click", "1@30,22"};
    save.insert(save.begin() + 2, sets.begin(), sets.end());
    const HostRun saved = HostIn(kFolder, save);
    ASSERT_EQ(0, saved.code) << saved.err;
    const struct {
        const char* effect;
        std::vector<std::string> taken; // the --sets the preset renders as
        std::string told;
    } loads[] = {
        {"ZKT Rays Ring", sets, ", which shares its presets with this effect"},
        {"ZKT Glow", chooser, "; only its pixel chooser's settings are taken"},
    };
    for (const auto& load : loads) {
        SCOPED_TRACE(load.effect);
        std::vector<std::string> given = {"render", load.effect, "-i", in, "-o", scratch / "s.png"};
        given.insert(given.end(), load.taken.begin(), load.taken.end());
        const HostRun bySet = HostIn(kFolder, given);
        const HostRun byPreset = HostIn(kFolder, {"render", load.effect, "-i", in, "-o",
                                                  scratch / "p.png", "--preset", preset});
        ASSERT_EQ(0, bySet.code) << bySet.err;
        ASSERT_EQ(0, byPreset.code) << byPreset.err;
        EXPECT_EQ("zkt-host: warning: " + preset + ": it holds the settings of ZKT Rays Puffy" +
                      load.told + "\n",
                  byPreset.err);
        EXPECT_EQ(Bytes(scratch / "s.png"), Bytes(scratch / "p.png"));
    }
}

} // namespace

namespace {

// A preset keeps each point in thousandths of the layer it was saved on,
// and a whole pixel saved there comes back as itself, so that the look
// applies its points where the --sets put them.
struct Shot {
    const char* size;
    int32_t width, height;
    const char* bpc; // the depth its look renders at
};
// Each shot at one depth, so that both builds load a look, at half the
// renders (the frames are large).
constexpr Shot kShots[] = {{"1280x720", 1280, 720, "8"}, {"1920x1080", 1920, 1080, "16"}};

// event EFFECT [--size SIZE] --sets... saving the look to path through the
// header row's save button.
HostRun MakeLook(const std::string& effect, const char* size, const std::vector<std::string>& sets,
                 const std::string& path) {
    std::vector<std::string> words = {"event", effect};
    if (size)
        words.insert(words.end(), {"--size", size});
    for (const std::string& set : sets)
        words.insert(words.end(), {"--set", set});
    words.insert(words.end(), {"--reply", "file-dialog=1:" + path, "--click", "1@30,22"});
    return HostIn(kFolder, words);
}

// The shot's frame in scratch, and a look made at its size.
std::string ShotFrame(const ScratchFolder& scratch, const Shot& shot) {
    const std::string in = scratch / "shot.png";
    std::string error;
    EXPECT_TRUE(hostinput::WriteFrame(in, shot.width, shot.height, error)) << error;
    return in;
}
::testing::AssertionResult MakeShotLook(const ScratchFolder& scratch, const Shot& shot,
                                        const char* effect, const std::vector<std::string>& sets,
                                        std::string& path) {
    path = scratch / "look.zkp";
    fs::remove(path);
    const HostRun made = MakeLook(effect, shot.size, sets, path);
    if (made.code != 0)
        return ::testing::AssertionFailure() << "event exit " << made.code << ": " << made.err;
    return ::testing::AssertionSuccess();
}

// The look at path rendered on the shot in, and its --sets: whether the
// frames are one. wrapper comes before the command, options after it.
::testing::AssertionResult RendersAsItsSets(const std::string& effect,
                                            const std::vector<std::string>& sets,
                                            const std::string& path, const std::string& in,
                                            const ScratchFolder& scratch, const char* bpc,
                                            const std::vector<std::string>& wrapper = {},
                                            const std::vector<std::string>& options = {}) {
    auto render = [&](const std::string& out, const std::vector<std::string>& what) {
        std::vector<std::string> words = wrapper;
        words.insert(words.end(), {"render", effect, "-i", in, "-o", out, "--bpc", bpc});
        words.insert(words.end(), options.begin(), options.end());
        words.insert(words.end(), what.begin(), what.end());
        return HostIn(kFolder, words);
    };
    std::vector<std::string> given;
    for (const std::string& set : sets)
        given.insert(given.end(), {"--set", set});
    const HostRun bySet = render(scratch / "set.png", given);
    const HostRun byPreset = render(scratch / "preset.png", {"--preset", path});
    if (bySet.code != 0 || byPreset.code != 0)
        return ::testing::AssertionFailure() << "exit " << bySet.code << " and " << byPreset.code
                                             << ": " << bySet.err << byPreset.err;
    // Not the frames' bytes in a failure: a diff of frames this large takes
    // more memory than a machine has.
    if (Bytes(scratch / "set.png") != Bytes(scratch / "preset.png"))
        return ::testing::AssertionFailure() << "the look renders otherwise than its --sets";
    return ::testing::AssertionSuccess();
}

TEST(ShotLooks, ALookMadeAtTheShotsSizeRendersThereAsItsSets) {
    const ScratchFolder scratch;
    const struct {
        const char* effect;
        std::vector<std::string> sets;
    } looks[] = {
        {"ZKT Chroma Key", {"Crop Top-Left=51,54", "Crop Bot-Right=900,540"}},
        // The oval of the pixel chooser.
        {"ZKT Hue-Sat-Lightness",
         {"Lightness=-60", "Pixel Chooser=On", "Shape=Inside Oval", "Point 1=600,270",
          "Point 2=900,540"}},
        {"ZKT Radial Wipe", {"Center=600,270"}},
        {"ZKT Twirl", {"Twirl Center=900,540"}},
    };
    for (const Shot& shot : kShots) {
        SCOPED_TRACE(shot.size);
        const std::string in = ShotFrame(scratch, shot);
        for (const auto& look : looks) {
            SCOPED_TRACE(look.effect);
            std::string preset;
            ASSERT_TRUE(MakeShotLook(scratch, shot, look.effect, look.sets, preset));
            EXPECT_TRUE(RendersAsItsSets(look.effect, look.sets, preset, in, scratch, shot.bpc));
        }
    }
}

// Crop and region corners at whole pixels that lie between two values the
// thousandths hold (211 and 602 of 720, 535 and 1498 of 1920, 109 and 1000
// of 1080), whose looks render as their --sets at both depths, under a
// draft and under each host wrapper. DVE Basic's look sets Source Opaque
// on, as Avid's wrapper starts it: a look holds every value, defaults too.
TEST(ShotLooks, ACropOrRegionLookRendersAsItsSetsUnderADraftAndTheWrappers) {
    const ScratchFolder scratch;
    const struct {
        const char* effect;
        std::vector<std::string> sets[2]; // at each shot's size
    } looks[] = {
        {"ZKT DVE Basic",
         {{"Source Opaque=1", "Crop Top-Left=400,211", "Crop Bot-Right=900,602"},
          {"Source Opaque=1", "Crop Top-Left=535,109", "Crop Bot-Right=1498,1000"}}},
        {"ZKT Linear Color Key",
         {{"Region Top-Left=400,211", "Region Bot-Right=900,602"},
          {"Region Top-Left=535,109", "Region Bot-Right=1498,1000"}}},
    };
    const struct Way {
        std::vector<std::string> wrapper, options;
        bool shotsDepth; // at the shot's depth, else at the other
    } ways[] = {
        {{}, {}, true},
        {{}, {}, false},
        {{}, {"--downsample", "2"}, true},
        {{"--wrapper", "avx"}, {}, false},
        {{"--wrapper", "fcp"}, {}, true},
    };
    for (size_t s = 0; s < std::size(kShots); ++s) {
        const Shot& shot = kShots[s];
        SCOPED_TRACE(shot.size);
        const std::string in = ShotFrame(scratch, shot);
        for (const auto& look : looks) {
            SCOPED_TRACE(look.effect);
            std::string preset;
            ASSERT_TRUE(MakeShotLook(scratch, shot, look.effect, look.sets[s], preset));
            for (const Way& way : ways) {
                const char* bpc = way.shotsDepth == (std::string(shot.bpc) == "8") ? "8" : "16";
                SCOPED_TRACE((way.wrapper.empty() ? "" : way.wrapper[1] + " ") +
                             (way.options.empty() ? "" : "draft ") + bpc + " bits");
                EXPECT_TRUE(RendersAsItsSets(look.effect, look.sets[s], preset, in, scratch, bpc,
                                             way.wrapper, way.options));
            }
        }
    }
}

// A look loaded and saved again at its own size with no edit writes the
// bytes it loaded, for whole pixels and for points between them: the load
// takes a point that saves to the record the file holds.
TEST(ShotLooks, ALookLoadedAndSavedAgainKeepsItsBytes) {
    const ScratchFolder scratch;
    for (const Shot& shot : kShots) {
        SCOPED_TRACE(shot.size);
        const std::string a = scratch / "a.zkp", b = scratch / "b.zkp";
        fs::remove(a);
        fs::remove(b);
        const HostRun made = MakeLook(
            "ZKT DVE Basic", shot.size,
            {"Crop Top-Left=859,541", "Crop Bot-Right=1001.3,700.71", "Position XY=211.5,109.25"},
            a);
        ASSERT_EQ(0, made.code) << made.err;
        const HostRun again =
            HostIn(kFolder,
                   {"event", "ZKT DVE Basic", "--size", shot.size, "--reply", "file-dialog=1:" + a,
                    "--click", "1@10,22", "--reply", "file-dialog=1:" + b, "--click", "1@30,22"});
        ASSERT_EQ(0, again.code) << again.err;
        EXPECT_EQ("", Contains(again.out, "changed 20 \"Crop Top-Left\""));
        EXPECT_EQ(Bytes(a), Bytes(b));
    }
}

// The record's 16.16 X and Y at its start.
std::pair<int32_t, int32_t> PointOf(const std::string& bytes, size_t start) {
    auto be32 = [&](size_t at) {
        return int32_t(uint32_t(uint8_t(bytes.at(at))) << 24 |
                       uint32_t(uint8_t(bytes.at(at + 1))) << 16 |
                       uint32_t(uint8_t(bytes.at(at + 2))) << 8 | uint8_t(bytes.at(at + 3)));
    };
    return {be32(start + 8), be32(start + 12)};
}

// Without --size the layer is 320 x 240, as before: the point is kept in
// thousandths of it (51 of 320 across is 159.375, 54 of 240 down 225), and
// so is the default point (100%, 100%: 1000) of every size. Only the points'
// records differ between the sizes.
TEST(ShotLooks, APointIsKeptInThousandthsOfTheLayerEventRunsOn) {
    const ScratchFolder scratch;
    const Shot layers[] = {{nullptr, 320, 240, "8"}, kShots[0], kShots[1], {"7x5", 7, 5, "8"}};
    const int32_t topLeft = 17, bottomRight = 18; // Crop Top-Left, Crop Bot-Right
    // Saving: stored X = x / W x 1000, in 16.16, rounded.
    auto thousandths = [](double pixels, int32_t side) {
        return int32_t(std::floor(pixels / side * 1000.0 * 65536.0 + 0.5));
    };
    std::string unsized;
    for (const Shot& layer : layers) {
        SCOPED_TRACE(layer.size ? layer.size : "no --size");
        const std::string preset = scratch / (std::string(layer.size ? layer.size : "") + ".zkp");
        const HostRun made =
            MakeLook("ZKT Chroma Key", layer.size, {"Crop Top-Left=51,54"}, preset);
        ASSERT_EQ(0, made.code) << made.err;
        const std::string bytes = Bytes(preset);
        const std::map<int32_t, size_t> records = RecordStarts(bytes);
        ASSERT_EQ(1u, records.count(topLeft));
        ASSERT_EQ(1u, records.count(bottomRight));
        EXPECT_EQ(std::make_pair(thousandths(51, layer.width), thousandths(54, layer.height)),
                  PointOf(bytes, records.at(topLeft)));
        EXPECT_EQ(std::make_pair(1000 << 16, 1000 << 16), PointOf(bytes, records.at(bottomRight)));
        if (!layer.size) {
            unsized = bytes;
            continue;
        }
        // The file saved without --size, but for the point's X and Y.
        std::string expected = unsized;
        const size_t at = records.at(topLeft) + 8;
        expected.replace(at, 8, bytes.substr(at, 8));
        EXPECT_EQ(expected, bytes);
    }
}

// A size no layer can have is refused before any event: exit 2, no event
// told, nothing saved.
TEST(ShotLooks, ASizeNoLayerCanHaveIsRefusedBeforeAnyEvent) {
    const ScratchFolder scratch;
    const std::string form = "zkt-host: --size takes WxH in whole pixels (e.g. 1280x720), not ";
    const std::string side = ": each side must be 1 to 30000 pixels\n";
    const struct {
        std::vector<std::string> size; // the words
        std::string said;
    } cases[] = {
        {{"--size", "0x0"}, "zkt-host: --size 0x0" + side},
        {{"--size", "-5x3"}, form + "-5x3\n"},
        {{"--size", "1280"}, form + "1280\n"},
        {{"--size", "12x"}, form + "12x\n"},
        {{"--size", "x720"}, form + "x720\n"},
        {{"--size", "wide"}, form + "wide\n"},
        {{"--size", "1280 x 720"}, form + "1280 x 720\n"},
        {{"--size", "70000x70000"}, "zkt-host: --size 70000x70000" + side},
        {{"--size", "30001x720"}, "zkt-host: --size 30001x720" + side},
        {{"--size", "1280x99999999999999999999"},
         "zkt-host: --size 1280x99999999999999999999" + side},
        {{"--size", "1280x720", "--size", "1920x1080"},
         "zkt-host: --size is given twice (1280x720 and 1920x1080); give it once\n"},
        {{"--size"}, "zkt-host: --size needs a value\n"},
    };
    const std::string preset = scratch / "look.zkp";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        std::vector<std::string> words = {
            "event",   "ZKT Chroma Key",          "--set",   "Crop Top-Left=51,54",
            "--reply", "file-dialog=1:" + preset, "--click", "1@30,22"};
        words.insert(words.end(), c.size.begin(), c.size.end());
        const HostRun run = HostIn(kFolder, words);
        EXPECT_EQ(2, run.code);
        EXPECT_EQ(c.said, run.err);
        EXPECT_EQ("", run.out);
        EXPECT_FALSE(fs::exists(preset));
    }
    // The sides' bounds are sizes a layer can have.
    for (const char* size : {"1x1", "30000x30000"}) {
        SCOPED_TRACE(size);
        fs::remove(preset);
        const HostRun made = MakeLook("ZKT Chroma Key", size, {"Crop Top-Left=51,54"}, preset);
        EXPECT_EQ(0, made.code) << made.err;
        EXPECT_TRUE(fs::exists(preset));
    }
    const HostRun help = HostIn(kFolder, {"--help"});
    EXPECT_EQ("", Contains(help.out, "event ... --size WxH  the layer the instance runs on "
                                     "(default 320x240"));
}

} // namespace
