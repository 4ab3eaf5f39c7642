// What zkt-host says of a value it cannot take: the item a misspelt popup
// name was meant to be, the coordinate that is out of range, the mask
// vertex that is empty, the environment setting it goes on without, and
// the slips of a render's command line, each named with what it broke.
#include "FrameFiles.h"
#include "HostCommandRun.h"
#include "HostInputFrame.h"
#include "HostProcess.h"
#include "ScratchFolder.h"
#include "SettledFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

const std::string kProbes = ZKT_TEST_PLUGIN_DIR;
const std::string kDir = ZKT_DELIVERABLE_DIR;

std::string InputImage(const ScratchFolder& scratch) {
    std::string error;
    const std::string path = scratch / "in.png";
    EXPECT_TRUE(hostinput::WriteFlatFrame(path, 4, 4, PF_Pixel{255, 10, 120, 230}, error)) << error;
    return path;
}

// Trails' "Trails Before Start" has the items Off and On.
TEST(NamedRefusals, AMisspeltPopupItemGetsTheNearItemOrTheList) {
    ScratchFolder scratch;
    const std::string in = InputImage(scratch);
    const struct {
        const char* value;
        const char* said;
    } cases[] = {
        {"Of", "; did you mean Off?\n"},
        {"onn", "; did you mean On?\n"},
        {"Sometimes", "; the items are Off, On\n"},
        {"3", "an item number from 1 to 2 or an item name expected\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const HostRun run = HostIn(kDir, {"render", "ZKT Trails", "-i", in, "-o", scratch / "o.png",
                                          "--set", std::string("Trails Before Start=") + c.value});
        EXPECT_EQ(2, run.code) << run.err;
        EXPECT_EQ("", Contains(run.err, std::string("bad value ") + c.value +
                                            " for Trails Before Start: an item number from 1 "
                                            "to 2 or an item name expected"));
        EXPECT_EQ("", Contains(run.err, c.said));
    }
    const HostRun named = HostIn(kDir, {"render", "ZKT Trails", "-i", in, "-o", scratch / "o.png",
                                        "--set", "Trails Before Start=off"});
    EXPECT_EQ(0, named.code) << named.err;
}

// A point's H and V are 16-bit; an index past its range or none blames the
// index.
TEST(NamedRefusals, AnEventPointOutOfRangeIsBlamedNotItsIndex) {
    const struct {
        const char* action;
        const char* target;
        const char* said;
    } cases[] = {
        {"--click", "1@32768,0", "--click takes a point H,V of -32768 to 32767 each, not 32768,0"},
        {"--drag", "2@5,-32769", "--drag takes a point H,V of -32768 to 32767 each, not 5,-32769"},
        {"--release", "1@99999999999,1",
         "--release takes a point H,V of -32768 to 32767 each, not 99999999999,1"},
        {"--click", "0@1,1", "--click takes INDEX@H,V (INDEX from 1)"},
        {"--click", "99999999999@1,1", "--click takes INDEX@H,V (INDEX from 1)"},
        {"--draw", "0", "--draw takes a parameter INDEX (from 1)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        const HostRun run = HostIn(kProbes, {"event", "ZKT Render Probe", c.action, c.target});
        EXPECT_EQ(2, run.code) << run.err;
        EXPECT_EQ("zkt-host: " + std::string(c.said) + "\n", run.err);
    }
    // The ends of the range are points.
    const HostRun ends =
        HostIn(kProbes, {"event", "ZKT Render Probe", "--click", "1@32767,-32768"});
    EXPECT_EQ(std::string::npos, ends.err.find("takes")) << ends.err;
}

TEST(NamedRefusals, AMaskWithAnEmptyVertexSaysWhichAndWhy) {
    ScratchFolder scratch;
    const std::string in = InputImage(scratch);
    const struct {
        const char* mask;
        const char* said;
    } cases[] = {
        {"Mask=", "a mask needs at least one vertex (X,Y;X,Y;...), and it has none"},
        {"Mask=open:", "a mask needs at least one vertex (X,Y;X,Y;...), and it has none"},
        {"Mask=1,1;2,2;", "mask vertex 3 of 3 is empty (the mask ends with ';')"},
        {"Mask=;1,1", "mask vertex 1 of 2 is empty (the mask begins with ';')"},
        {"Mask=1,1;;2,2", "mask vertex 2 of 3 is empty (two ';' in a row)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask);
        const HostRun run = HostIn(kDir, {"render", "ZKT Brightness-Contrast", "-i", in, "-o",
                                          scratch / "o.png", "--mask", c.mask});
        EXPECT_EQ(2, run.code) << run.err;
        EXPECT_EQ("", Contains(run.err, std::string("zkt-host: ") + c.said));
    }
}

// ZKT_CPUS and ZKT_PARTICLE_BYTES that are no whole number of at least 1,
// or one past the most they take (past 32 and 64 bits too): one warning a
// process, naming the value and what is used, over a run of frames; the
// frames render. A value at the most is taken without a word.
TEST(NamedRefusals, AnUnusableEnvironmentSettingIsToldOnce) {
    ScratchFolder scratch;
    const std::string in = InputImage(scratch);
    const std::string machine = "; the machine's ";
    const std::string budget =
        "; the particle memory budget is a quarter of the machine's memory (at least 1 GiB), ";
    const std::string notCount = "not a whole number of at least 1";
    const std::string pastCpus = "more than the 1024 processors it may pin; 1024 are used";
    const std::string pastBytes =
        "more than 64 bits count; the particle memory budget is 9223372036854775807 bytes";
    const char* const cpus = "ZKT Brightness-Contrast";
    const char* const particles = "ZKT Particle System";
    const struct {
        const char* variable;
        const char* effect;
        const char* value;
        std::string said; // empty: no warning
    } settings[] = {
        {"ZKT_CPUS", cpus, "abc", notCount + machine},
        {"ZKT_CPUS", cpus, "0", notCount + machine},
        {"ZKT_CPUS", cpus, "-1", notCount + machine},
        {"ZKT_CPUS", cpus, "1025", pastCpus},
        {"ZKT_CPUS", cpus, "2147483648", pastCpus},
        {"ZKT_CPUS", cpus, "4294967297", pastCpus},
        {"ZKT_CPUS", cpus, "99999999999999999999", pastCpus},
        {"ZKT_CPUS", cpus, "1024", ""},
        {"ZKT_PARTICLE_BYTES", particles, "abc", notCount + budget},
        {"ZKT_PARTICLE_BYTES", particles, "0", notCount + budget},
        {"ZKT_PARTICLE_BYTES", particles, "-1", notCount + budget},
        {"ZKT_PARTICLE_BYTES", particles, "9223372036854775808", pastBytes},
        {"ZKT_PARTICLE_BYTES", particles, "99999999999999999999", pastBytes},
        {"ZKT_PARTICLE_BYTES", particles, "9223372036854775807", ""},
    };
    for (const auto& s : settings) {
        const std::string setting = std::string(s.variable) + "=" + s.value;
        SCOPED_TRACE(setting);
        const HostProcessEnd end = RunHostProcess(
            ZKT_TEST_HOST,
            {"--plugins", kDir, "render", s.effect, "-i", in, "-o", scratch / "o####.png",
             "--frames", "0-2", "--bpc", "8"},
            {"ZKT_HOME=" + (scratch / "home"), setting}, scratch / "out.txt", scratch / "err.txt");
        EXPECT_EQ(0, end.code) << end.err;
        if (s.said.empty()) {
            EXPECT_EQ(std::string::npos, end.err.find("warning: ")) << end.err;
            continue;
        }
        const std::string warning =
            std::string("warning: ") + s.variable + " is \"" + s.value + "\", " + s.said;
        const size_t at = end.err.find(warning);
        EXPECT_NE(std::string::npos, at) << end.err;
        EXPECT_EQ(std::string::npos, end.err.find(warning, at + 1)) << end.err;
    }
}

// A render's slips: an output pattern whose first file is a folder (or a
// later one a link to a folder), a flatten the run never reaches, an
// option or a layer given twice, a time step past its bound; and the
// warnings that name what they mean: a clamped keyframe, and each layer
// Final Cut's wrapper leaves empty as --layer takes it (Super Blend's
// groups each have a "Source").
TEST(NamedRefusals, ARendersSlipsAndWarningsNameWhatTheyMean) {
    ScratchFolder scratch;
    std::string error;
    for (int f = 0; f < 3; ++f)
        ASSERT_TRUE(hostinput::WriteFlatFrame(Numbered(scratch.path(), "s", f), 4, 4,
                                              PF_Pixel{255, uint8_t(40 * f), 120, 230}, error))
            << error;
    const std::string in = scratch / "s####.png";
    const std::string out = scratch / "o####.png";
    const std::string folder = scratch.MakeFolder("q0000.png");
    // A later frame's name that is a link to a folder is refused as the
    // first frame's folder is.
    const std::string linked = scratch / "r0001.png";
    std::filesystem::create_directory_symlink(folder, linked);
    const struct {
        const char* wrapper; // --wrapper, or none
        const char* effect;
        std::vector<std::string> args; // after -i IN
        int code;
        std::string said;
    } cases[] = {
        {"",
         "ZKT Glow",
         {"-o", scratch / "q####.png", "--frames", "0-1"},
         2,
         "zkt-host: frame 0: -o " + (scratch / "q####.png") + " names " + folder +
             ", which is a folder; nothing is written\n"},
        {"",
         "ZKT Glow",
         {"-o", scratch / "r####.png", "--frames", "0-1"},
         2,
         "zkt-host: frame 1: -o " + (scratch / "r####.png") + " names " + linked +
             ", which is a folder; nothing is written\n"},
        {"",
         "ZKT Glow",
         {"-o", out, "--frames", "0-1", "--flatten-at", "9"},
         2,
         "zkt-host: --flatten-at 9 is no frame the run renders (frames 0-1), so it would never "
         "flatten\n"},
        {"",
         "ZKT Glow",
         {"-o", out, "--frames", "0", "--frames", "1"},
         2,
         "zkt-host: --frames is given twice (0 and 1); give it once\n"},
        {"",
         "ZKT Motion Blur",
         {"-o", out, "--layer", "Source Layer=" + in, "--layer",
          "source layer=" + (scratch / "s0001.png")},
         2,
         "zkt-host: --layer Source Layer=" + in + " and --layer source layer=" +
             (scratch / "s0001.png") + " both give layer Source Layer; give each layer once\n"},
        {"",
         "ZKT Glow",
         {"-o", out, "--time-step", "1073741824"},
         2,
         "zkt-host: --time-step takes a whole number from 1 to 999999999, not 1073741824\n"},
        {"",
         "ZKT Glow",
         {"-o", out, "--local-time-step", "2147483647"},
         2,
         "zkt-host: --local-time-step takes a whole number from 1 to 999999999, not "
         "2147483647\n"},
        {"",
         "ZKT Brightness-Contrast",
         {"-o", out, "--frames", "0-2", "--set", "Contrast=0@0,300@2"},
         0,
         "zkt-host: warning: Contrast@2: 300 is outside its range -100 to 100; taken as 100\n"},
        {"fcp",
         "ZKT Super Blend",
         {"-o", out, "--frames", "0-2", "--layer", "Source#2=" + in},
         0,
         "so Source, Source#3, Source#4, Source#5, Source#6 showed no layer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        std::vector<std::string> args = {"render", c.effect, "-i", in};
        if (*c.wrapper)
            args.insert(args.begin(), {"--wrapper", c.wrapper});
        args.insert(args.end(), c.args.begin(), c.args.end());
        const HostRun run = HostIn(kDir, args);
        EXPECT_EQ(c.code, run.code) << run.err;
        EXPECT_EQ("", Contains(run.err, c.said));
        // A refusal writes nothing; the others render frames 0-2.
        for (int f = 0; f < 3; ++f) {
            EXPECT_EQ(c.code == 0, std::filesystem::exists(Numbered(scratch.path(), "o", f))) << f;
            std::filesystem::remove(Numbered(scratch.path(), "o", f));
        }
    }
}

// Whether text is UTF-8 throughout.
bool IsUtf8(const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const auto lead = static_cast<unsigned char>(text[i]);
        size_t more = 4;
        if (lead < 0x80)
            more = 0;
        else if (lead >= 0xC2 && lead < 0xE0)
            more = 1;
        else if (lead >= 0xE0 && lead < 0xF0)
            more = 2;
        else if (lead >= 0xF0 && lead < 0xF5)
            more = 3;
        if (more == 4 || text.size() - i <= more)
            return false;
        for (size_t k = 1; k <= more; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        i += more;
    }
    return true;
}

// A folder and a preset named so that they would steer a terminal (ESC's
// colour, U+202E's reversed line) or leave words of no UTF-8 (a Latin-1
// name, as an old zip leaves it) are shown as \xNN in a save's "renamed"
// line, its question and refusal, and render --preset's refusal; names
// of combining marks, emoji, right-to-left and CJK text stay as they are.
TEST(NamedRefusals, FileAndFolderNamesInTheWordsAreShownAsATerminalTakesThem) {
    ScratchFolder scratch;
    const std::string in = InputImage(scratch);
    const struct {
        const char* what;
        std::string name;
        std::string shown;
    } cases[] = {
        {"ESC", "\x1b[31mred", "\\x1B[31mred"},
        {"U+202E",
         "\xE2\x80\xAE"
         "evil",
         "\\xE2\\x80\\xAE"
         "evil"},
        {"Latin-1", "Pr\xE9set", "Pr\\xE9set"},
        {"a combining mark", "Cafe\xCC\x81", "Cafe\xCC\x81"},
        {"an emoji",
         "\xF0\x9F\x8E\xAC"
         "take",
         "\xF0\x9F\x8E\xAC"
         "take"},
        {"right-to-left", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D"},
        {"CJK", "\xE9\xA2\x84\xE8\xAE\xBE", "\xE9\xA2\x84\xE8\xAE\xBE"},
    };
    const std::string effect = "ZKT Emboss";
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string home = scratch / ("home" + std::to_string(n++));
        const std::string tree = home + "/ZKT Presets 3.0 AE/" + effect + "/";
        std::filesystem::create_directories(tree + c.name);
        const std::string preset = c.name + "/" + c.name + ".zkp";
        const std::string shownPreset = tree + c.shown + "/" + c.shown + ".zkp";
        auto run = [&](std::vector<std::string> args) {
            args.insert(args.begin(), {"--plugins", kDir});
            const HostProcessEnd end = RunHostProcess(ZKT_TEST_HOST, args, {"ZKT_HOME=" + home},
                                                      scratch / "out.txt", scratch / "err.txt");
            return std::make_pair(end, ScratchFolder::Read(scratch / "out.txt"));
        };
        const std::vector<std::string> save = {
            "event", effect, "--reply", "file-dialog=1:" + preset, "--click", "1@30,22"};
        const auto [made, madeOut] = run(save);
        EXPECT_EQ(0, made.code) << made.err;
        EXPECT_EQ("", Contains(madeOut, "; renamed 1 \"" + c.shown + ".zkp\"\n"));
        const auto [kept, keptOut] = run(save);
        EXPECT_EQ(1, kept.code) << kept.err;
        EXPECT_EQ("", Contains(kept.err, "Confirm Save As: " + shownPreset +
                                             " already exists. Do you want to replace it?\n"));
        EXPECT_EQ("", Contains(kept.err, "zkt-host: the save is not made: " + shownPreset +
                                             " already exists"));
        const auto [refused, refusedOut] = run({"render", effect, "-i", in, "-o", scratch / "o.png",
                                                "--preset", tree + c.name + "/missing.zkp"});
        EXPECT_EQ(1, refused.code) << refused.err;
        EXPECT_EQ("zkt-host: cannot load --preset " + tree + c.shown +
                      "/missing.zkp: no such file\n",
                  refused.err);
        // A plug-in folder that holds a file of that name which is no plug-in.
        const std::string folder = "plugins" + std::to_string(n);
        const std::string plugins = scratch.MakeFolder(folder);
        scratch.Write(folder + "/" + c.name + ".aex", "not a plug-in\n");
        SettleFiles(plugins);
        std::vector<std::string> listed;
        for (const char* command : {"list", "--version"}) {
            const HostProcessEnd end =
                RunHostProcess(ZKT_TEST_HOST, {"--plugins", plugins, command}, {"ZKT_HOME=" + home},
                               scratch / "out.txt", scratch / "err.txt");
            EXPECT_EQ(1, end.code) << end.err;
            EXPECT_EQ("", Contains(end.err, "zkt-host: " + c.shown +
                                                ".aex is no plug-in: it holds no ELF header"));
            listed.push_back(end.err);
        }
        for (const std::string& words : {made.err, madeOut, kept.err, keptOut, refused.err,
                                         refusedOut, listed[0], listed[1]}) {
            EXPECT_TRUE(IsUtf8(words)) << words;
            EXPECT_EQ(std::string::npos, words.find('\x1b')) << words;
            EXPECT_EQ(std::string::npos, words.find("\xE2\x80\xAE")) << words;
        }
    }
}

} // namespace
