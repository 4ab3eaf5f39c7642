// What zkt-host reads, writes and says under every host form: a failure is
// one under each wrapper and keeps its words, a refused frame names the
// limit it met, only PNG goes in and out, and a mistyped name is answered
// with the names nearest it.
#include "HostCommandRun.h"

#include "AlertCapture.h"
#include "HostInputFrame.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
const std::string kDeliverables = ZKT_DELIVERABLE_DIR;

HostRun Host(std::vector<std::string> args) {
    return HostIn(kDeliverables, std::move(args));
}

std::string Image(const ScratchFolder& scratch, const std::string& name, int32_t width,
                  int32_t height) {
    std::string error;
    const std::string path = scratch / name;
    EXPECT_TRUE(hostinput::WriteFrame(path, width, height, error)) << error;
    return path;
}

const char* const kWrappers[] = {nullptr, "fcp", "avx"};

std::vector<std::string> Wrapped(const char* wrapper, std::vector<std::string> args) {
    if (wrapper)
        args.insert(args.begin(), {"--wrapper", wrapper});
    return args;
}

// An error alert fails the frame whatever the wrapper: no file, exit 1, and
// the effect's words in zkt-host's one line, with no raw box before it.
TEST(HostForms, AnErrorAlertFailsTheFrameUnderEveryWrapper) {
    ScratchFolder scratch;
    const std::string in = Image(scratch, "in.png", 64, 64);
    for (const char* wrapper : kWrappers) {
        SCOPED_TRACE(wrapper ? wrapper : "no wrapper");
        const std::string out = scratch / "ps####.png";
        setenv("ZKT_PARTICLE_BYTES", "100000", 1);
        AlertCapture raw;
        const HostRun run = Host(Wrapped(
            wrapper, {"render", "ZKT Particle System", "-i", in, "-o", out, "--frames", "10"}));
        unsetenv("ZKT_PARTICLE_BYTES");
        EXPECT_EQ(1, run.code) << run.err;
        EXPECT_EQ("", Contains(run.err, "zkt-host: frame 10: the effect reported an error (674: "
                                        "the particles would take "));
        EXPECT_EQ("", Contains(run.err, "the particle memory budget is 100000 bytes"));
        EXPECT_FALSE(fs::exists(scratch / "ps0010.png"));
        for (const CapturedAlert& alert : raw.alerts())
            EXPECT_EQ(0u, alert.flags & kZktAlertIconStop) << alert.caption << ": " << alert.text;
    }
}

// A refusal keeps its reason under Avid's wrapper, where the effect's
// messages come as alerts, as it does without one.
TEST(HostForms, ARefusalKeepsItsWordsUnderAvidsWrapper) {
    ScratchFolder scratch;
    const std::string in = Image(scratch, "in.png", 23, 11);
    for (const char* wrapper : {static_cast<const char*>(nullptr), "avx"}) {
        SCOPED_TRACE(wrapper ? wrapper : "no wrapper");
        const HostRun run = Host(Wrapped(
            wrapper, {"render", "ZKT Multi Shadow", "-i", in, "-o", scratch / "ms.png", "--bpc",
                      "16", "--set", "Master Softness=1000", "--set", "Shadow 3 Softness=1000"}));
        EXPECT_EQ(1, run.code) << run.err;
        EXPECT_EQ("", Contains(run.err, "zkt-host: frame 0: frame set-up failed with status -108: "
                                        "The shadows would make the frame more than 16383 pixels "
                                        "across"));
        EXPECT_EQ(std::string::npos, run.err.find("No resource string")) << run.err;
        EXPECT_FALSE(fs::exists(scratch / "ms.png"));
    }
}

// Every effect on a frame one pixel wider than the engine's images either
// renders or refuses naming the limit it met, never "an unspecified error".
// The effects are cut into slices that the test shards share.
class EveryEffectOnAWideFrame : public ::testing::TestWithParam<int> {};

constexpr int kSlices = 4;

TEST_P(EveryEffectOnAWideFrame, RendersOrNamesItsLimit) {
    ScratchFolder scratch;
    const std::string in = Image(scratch, "wide.png", 16384, 2);
    const HostRun list = Host({"list"});
    ASSERT_EQ(0, list.code) << list.err;
    std::istringstream lines(list.out);
    std::string line;
    int index = 0, tried = 0;
    while (std::getline(lines, line)) {
        if (index++ % kSlices != GetParam())
            continue;
        const std::string effect = line.substr(0, line.find('\t'));
        for (const char* bpc : {"8", "16"}) {
            SCOPED_TRACE(effect + " at " + bpc + " bits");
            const std::string out = scratch / "out.png";
            fs::remove(out);
            const HostRun run = Host({"render", effect, "-i", in, "-o", out, "--bpc", bpc});
            ++tried;
            // 3: an OpenGL effect's "Filter Disabled" card is a picture too.
            if (run.code == 0 || run.code == 3) {
                EXPECT_TRUE(fs::exists(out));
                continue;
            }
            EXPECT_EQ(1, run.code) << run.err;
            EXPECT_FALSE(fs::exists(out));
            EXPECT_EQ(std::string::npos, run.err.find("unspecified")) << run.err;
            // The refusal's words follow its status and carry the limit.
            const size_t words = run.err.find("failed with status -108: ");
            ASSERT_NE(std::string::npos, words) << run.err;
            EXPECT_NE(std::string::npos, run.err.find_first_of("0123456789", words + 25))
                << run.err;
        }
    }
    EXPECT_GT(tried, 0);
}

INSTANTIATE_TEST_SUITE_P(Slices, EveryEffectOnAWideFrame, ::testing::Range(0, kSlices));

// Only PNG is written and read: another output name is refused before
// anything renders, and another image format is named as such.
TEST(HostForms, OnlyPngGoesInAndOut) {
    ScratchFolder scratch;
    const std::string in = Image(scratch, "in.png", 2, 2);
    for (const char* name : {"out.exr", "out.tif", "out.jpg", "o####.TIFF", "out"}) {
        SCOPED_TRACE(name);
        const HostRun run =
            Host({"render", "ZKT Bright-Contr.aex", "-i", in, "-o", scratch / name});
        EXPECT_EQ(2, run.code) << run.err;
        EXPECT_EQ("", Contains(run.err, "only PNG is written"));
        EXPECT_TRUE(fs::exists(scratch / "in.png"));
        EXPECT_EQ(1, std::distance(fs::directory_iterator(scratch.path()), {}));
    }
    // Upper case is the same name.
    EXPECT_EQ(0, Host({"render", "ZKT Bright-Contr.aex", "-i", in, "-o", scratch / "o.PNG"}).code);
    const struct {
        const char* name;
        std::string bytes;
        const char* said;
    } inputs[] = {
        {"photo.jpg", std::string("\xFF\xD8\xFF\xE0\0\x10JFIF", 10),
         "is a JPEG file; only PNG is read"},
        {"scan.tif", std::string("II*\0\x08\0\0\0", 8), "is a TIFF file; only PNG is read"},
        {"scan-mm.png", std::string("MM\0*\0\0\0\x08", 8), "is a TIFF file; only PNG is read"},
        // A PNG cut short is a broken PNG, not another format.
        {"cut.png", std::string("\x89PNG\r\n\x1a\n\0\0", 10), "cannot decode "},
    };
    for (const auto& c : inputs) {
        SCOPED_TRACE(c.name);
        const std::string path = scratch.Write(c.name, c.bytes);
        const HostRun run =
            Host({"render", "ZKT Bright-Contr.aex", "-i", path, "-o", scratch / "x.png"});
        EXPECT_EQ(1, run.code) << run.err;
        EXPECT_EQ("", Contains(run.err, c.said));
        EXPECT_FALSE(fs::exists(scratch / "x.png"));
    }
}

// An output that would overwrite a file the run reads (the input file, a
// file of the input sequence, a layer's file, by any spelling of its path
// or a link) is refused before anything renders, saying which; the files
// stay as they were.
TEST(HostForms, AnOutputOntoAFileTheRunReadsIsRefused) {
    ScratchFolder scratch;
    const std::string plate = Image(scratch, "plate.png", 4, 3);
    const std::string bg = Image(scratch, "bg.png", 4, 3);
    for (int f = 1; f <= 3; ++f) {
        Image(scratch, "s000" + std::to_string(f) + ".png", 4, 3);
        Image(scratch, "l000" + std::to_string(f) + ".png", 4, 3);
    }
    fs::create_directories(scratch / "sub");
    fs::create_symlink(plate, scratch / "link.png");
    fs::create_hard_link(scratch / "s0002.png", scratch / "h0002.png");
    const std::string wipe = "ZKT Linear Wipe";
    const struct {
        std::vector<std::string> args;
        std::string said;
    } cases[] = {
        {{"ZKT Bright-Contr.aex", "-i", plate, "-o", plate},
         "-o " + plate + " is the input file " + plate},
        {{"ZKT Bright-Contr.aex", "-i", plate, "-o", scratch / "sub/../plate.png"},
         "-o " + scratch / "sub/../plate.png" + " is the input file " + plate},
        {{"ZKT Bright-Contr.aex", "-i", plate, "-o", scratch / "link.png"},
         "-o " + scratch / "link.png" + " is the input file " + plate},
        {{"ZKT Bright-Contr.aex", "-i", scratch / "s####.png", "-o", scratch / "./s%04d.png",
          "--frames", "1-3"},
         "-o " + scratch / "./s0001.png" + " is the input sequence's file " +
             scratch / "s0001.png"},
        // A frame of the run over a file of the sequence, not the frame's own.
        {{"ZKT Bright-Contr.aex", "-i", scratch / "s####.png", "-o", scratch / "h####.png",
          "--frames", "1-3"},
         "-o " + scratch / "h0002.png" + " is the input sequence's file " + scratch / "s0002.png"},
        {{wipe, "-i", plate, "-o", scratch / "./bg.png", "--layer", "Background=" + bg},
         "-o " + scratch / "./bg.png" + " is layer Background's file " + bg},
        {{wipe, "-i", scratch / "s####.png", "-o", scratch / "sub/../l####.png", "--frames", "3",
          "--layer", "Background=" + scratch / "l####.png"},
         "-o " + scratch / "sub/../l0003.png" + " is layer Background's file " +
             scratch / "l0003.png"},
    };
    std::vector<std::pair<std::string, std::string>> before;
    for (const auto& entry : fs::directory_iterator(scratch.path()))
        if (entry.is_regular_file())
            before.emplace_back(entry.path().string(), ScratchFolder::Read(entry.path().string()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        std::vector<std::string> args = {"render"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const HostRun run = Host(args);
        EXPECT_EQ(2, run.code) << run.err;
        EXPECT_EQ("zkt-host: " + c.said + "; nothing is written\n", run.err);
        for (const auto& [path, bytes] : before)
            EXPECT_EQ(bytes, ScratchFolder::Read(path)) << path;
    }
    // Another file of the same name elsewhere is no file the run reads.
    EXPECT_EQ(0,
              Host({"render", "ZKT Bright-Contr.aex", "-i", plate, "-o", scratch / "sub/plate.png"})
                  .code);
}

// A name that is not there is answered with the names nearest it; list's
// file names name their effect wherever an effect is named.
TEST(HostForms, MistypedNamesAreAnsweredWithTheNearestAndFileNamesAreTaken) {
    ScratchFolder scratch;
    const std::string in = Image(scratch, "in.png", 2, 2);
    const struct {
        std::vector<std::string> args;
        const char* said;
    } refused[] = {
        {{"render", "ZKT Bright-Contr.aex", "-i", in, "-o", scratch / "o.png", "--set",
          "Brightnes=10"},
         "the effect has no parameter Brightnes; did you mean Brightness?"},
        {{"params", "ZKT Brightness-Contrst"}, "; did you mean ZKT Brightness-Contrast?"},
        {{"render", "Glwo", "-i", in, "-o", scratch / "o.png"}, "; did you mean ZKT Glow?"},
        {{"about", "ZKT Bright-Contr.aexx"}, "; did you mean ZKT Bright-Contr.aex?"},
        {{"event", "ZKT Brightness-Contrst", "--draw", "1"},
         "; did you mean ZKT Brightness-Contrast?"},
        {{"render", "ZKT Bright-Contr.aex", "-i", in, "-o", scratch / "o.png", "--frmes", "0"},
         "unknown render argument --frmes; did you mean --frames?"},
        {{"render", "ZKT Bright-Contr.aex", "-i", in, "-o", scratch / "o.png", "--layers",
          "Mix=" + in},
         "unknown render argument --layers; did you mean --layer?"},
        {{"--wraper", "avx", "list"}, "unknown option --wraper; did you mean --wrapper?"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.said);
        const HostRun run = Host(c.args);
        EXPECT_EQ(2, run.code) << run.err;
        EXPECT_EQ("", Contains(run.err, c.said));
    }
    // Nothing near: no guess.
    const HostRun far = Host({"params", "Quantum Flux Capacitor"});
    EXPECT_EQ(2, far.code);
    EXPECT_EQ(std::string::npos, far.err.find("did you mean")) << far.err;
    // The file name as list prints it, in any case.
    for (const char* name : {"ZKT Bright-Contr.aex", "zkt bright-contr.AEX"}) {
        SCOPED_TRACE(name);
        const HostRun params = Host({"params", name});
        EXPECT_EQ(0, params.code) << params.err;
        EXPECT_EQ("", Contains(params.out, "Brightness"));
        EXPECT_EQ(0, Host({"render", name, "-i", in, "-o", scratch / "b.png"}).code);
    }
}

} // namespace
