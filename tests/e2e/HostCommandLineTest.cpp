// zkt-host's command line as a user meets it: what it accepts, what it
// refuses before anything renders, and what it says.
#include "HostCommandLine.h"
#include "HostCommandRun.h"
#include "PngImage.h"
#include "ScratchFolder.h"
#include "StoppedRunLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using zkthost::PngFrame;
using zkthost::RunHostCommandLine;

const std::string kDir = ZKT_TEST_PLUGIN_DIR;
const std::string kEffect = "ZKT Render Probe";

HostRun Host(std::vector<std::string> args) {
    return HostIn(kDir, std::move(args));
}

std::string InputImage(const ScratchFolder& scratch, const std::string& name = "in.png") {
    std::vector<PF_Pixel> pixels(4, PF_Pixel{255, 1, 2, 3});
    PF_LayerDef in = {};
    in.width = 2;
    in.height = 2;
    in.rowbytes = 8;
    in.data = pixels.data();
    std::string error;
    const std::string path = scratch / name;
    EXPECT_TRUE(PngFrame::Write(path, in, error)) << error;
    return path;
}

bool IsEmptyFolder(const std::string& folder) {
    return fs::is_directory(folder) && fs::directory_iterator(folder) == fs::directory_iterator();
}

TEST(HostCommandLine, FrameRangesOutsideTheAcceptedFormsOrTheHostTimeAreRefused) {
    ScratchFolder scratch;
    const std::string in = InputImage(scratch);
    const std::string out = scratch / "out####.png";
    struct Case {
        const char* frames;
        const char* said;
    } cases[] = {
        {"0-", "--frames takes N or A-B"},
        {"-3", "--frames takes N or A-B"},
        {"4-2", "--frames takes N or A-B"},
        {"1.5", "--frames takes N or A-B"},
        // Once looped for ever: the frame counter wrapped past its end.
        {"2147483646-2147483647", "beyond the host's 32-bit time; frames go up to 21474835"},
        {"21474836", "beyond the host's 32-bit time"},
    };
    for (const Case& c : cases) {
        const HostRun run = Host({"render", kEffect, "-i", in, "-o", out, "--frames", c.frames});
        EXPECT_EQ(2, run.code) << c.frames;
        EXPECT_EQ("", Contains(run.err, c.said)) << c.frames;
    }
    EXPECT_FALSE(fs::exists(scratch / "out0000.png"));
    // The last frame whose time fits renders.
    const HostRun last =
        Host({"render", kEffect, "-i", in, "-o", scratch / "last.png", "--frames", "21474835"});
    EXPECT_EQ(0, last.code) << last.err;
    EXPECT_TRUE(fs::exists(scratch / "last.png"));
}

TEST(HostCommandLine, KeyframesBeyondTheHostTimeAreRefused) {
    ScratchFolder scratch;
    const std::string in = InputImage(scratch);
    // 30000000 * 100 once wrapped to a negative time.
    const HostRun run = Host(
        {"render", kEffect, "-i", in, "-o", scratch / "out.png", "--set", "Amount=1@0,2@30000000"});
    EXPECT_EQ(2, run.code);
    EXPECT_EQ("", Contains(run.err, "keyframe 2@30000000 for Amount: the frame's time does not "
                                    "fit the host's 32-bit time"));
    EXPECT_FALSE(fs::exists(scratch / "out.png"));
    const HostRun fits = Host(
        {"render", kEffect, "-i", in, "-o", scratch / "out.png", "--set", "Amount=1@0,2@21474836"});
    EXPECT_EQ(0, fits.code) << fits.err;
}

TEST(HostCommandLine, NonFiniteValuesAreRefusedNamingTheParameter) {
    ScratchFolder scratch;
    const std::string in = InputImage(scratch);
    for (const char* set : {"Mode=nan", "Amount=nan", "Amount=inf", "Amount=1e309", "Angle=-inf",
                            "Angle=1e309", "Invert=nan", "Amount=nan@3"}) {
        const HostRun run =
            Host({"render", kEffect, "-i", in, "-o", scratch / "out.png", "--set", set});
        EXPECT_EQ(2, run.code) << set;
        const std::string name = std::string(set).substr(0, std::string(set).find('='));
        EXPECT_EQ("", Contains(run.err, " for " + name + ": ")) << set;
    }
    EXPECT_FALSE(fs::exists(scratch / "out.png"));
}

TEST(HostCommandLine, SliderValuesOutsideTheRangeAreClampedAndSaidSo) {
    ScratchFolder scratch;
    const std::string in = InputImage(scratch);
    const HostRun run =
        Host({"render", kEffect, "-i", in, "-o", scratch / "out.png", "--set", "Amount=150"});
    EXPECT_EQ(0, run.code) << run.err;
    // The declared -10 is 16.16 of v * 65536 + 0.5 truncated: -9.99998.
    EXPECT_EQ("", Contains(run.err, "zkt-host: warning: Amount: 150 is outside its range "
                                    "-9.99998 to 10; taken as 10\n"));
    const HostRun inside =
        Host({"render", kEffect, "-i", in, "-o", scratch / "out.png", "--set", "Amount=7"});
    EXPECT_EQ(0, inside.code) << inside.err;
    EXPECT_EQ("", inside.err);
}

TEST(HostCommandLine, AFolderAsInputOrOutputIsRefusedBeforeRendering) {
    ScratchFolder scratch;
    const std::string in = InputImage(scratch);
    const std::string folder = scratch.MakeFolder("frames");
    const HostRun reading = Host({"render", kEffect, "-i", folder, "-o", scratch / "out.png"});
    EXPECT_EQ(2, reading.code);
    EXPECT_EQ("", Contains(reading.err, "-i " + folder + " is a folder"));
    const HostRun writing = Host({"render", kEffect, "-i", in, "-o", folder});
    EXPECT_EQ(2, writing.code);
    EXPECT_EQ("", Contains(writing.err, "-o " + folder + " is a folder"));
    const HostRun slash = Host({"render", kEffect, "-i", in, "-o", scratch / "new/"});
    EXPECT_EQ(2, slash.code);
    EXPECT_EQ("", Contains(slash.err, "is a folder"));
    EXPECT_TRUE(IsEmptyFolder(folder));
    EXPECT_FALSE(fs::exists(scratch / "out.png"));
}

TEST(HostCommandLine, ParamsAndTheUsageShowTheFormOfEachValue) {
    const HostRun params = Host({"params", kEffect});
    ASSERT_EQ(0, params.code) << params.err;
    for (const char* line :
         {"1. Amount: slider, -9.99998 to 10 (slider -1.49998 to 5), default 1.5; "
          "--set a number; id 1, precision 2, ",
          "; --set an item number (from 1) or an item name; id 2, ",
          "3. Invert: checkbox, default on; --set 0 or 1; id 3, ", "; --set a number of degrees; ",
          "5. Tint: colour, default #0A141E; --set R,G,B (0 to 255 each); id 5, "})
        EXPECT_EQ("", Contains(params.out, line));
    EXPECT_EQ("", Contains(params.out, "0. Input layer: layer, default this layer; "));

    const HostRun json = Host({"--json", "params", kEffect});
    ASSERT_EQ(0, json.code) << json.err;
    EXPECT_EQ("", Contains(json.out, "\"default\": \"#0A141E\", \"set\": \"R,G,B (0 to 255 "
                                     "each)\", \"id\": 5, "));

    const HostRun help = Host({"--help"});
    EXPECT_EQ(0, help.code);
    for (const char* form : {"a number", "0 or 1", "R,G,B", "X,Y", "an item number (from 1)",
                             "or an item name", "--frames N|A-B"})
        EXPECT_EQ("", Contains(help.out, form));
}

// The identity a host keeps of each parameter and of the effect, against
// what the Render Probe declares: its controls' IDs are their indexes, the
// Amount slider shows two decimals, and its PiPL names it.
TEST(HostCommandLine, ParamsShowTheHostIdentities) {
    const HostRun text = Host({"params", kEffect});
    ASSERT_EQ(0, text.code) << text.err;
    EXPECT_EQ("", Contains(text.out, "match name ZKT3RenderProb, version 3.0.1 (0x00180E01), "
                                     "global out flags 0x04008013\n"));
    EXPECT_EQ("", Contains(text.out, "--set a number; id 1, precision 2, flags 0x"));
    EXPECT_EQ("", Contains(text.out, "2. Mode: popup"));
    const HostRun json = Host({"--json", "params", kEffect});
    ASSERT_EQ(0, json.code) << json.err;
    EXPECT_EQ("", Contains(json.out, "\"match_name\": \"ZKT3RenderProb\", \"version\": \"3.0.1\", "
                                     "\"version_code\": 1576449, \"global_out_flags\": 67141651"));
    EXPECT_EQ("", Contains(json.out, "\"set\": \"a number\", \"id\": 1, \"precision\": 2, "));
    EXPECT_EQ("", Contains(json.out, "\"name\": \"Mode\", "));
    EXPECT_EQ("", Contains(json.out, "\"id\": 2, \"flags\": "));
}

// What the Time Probe paints: the host's total in frames, its time x 200,
// and the clip's length in frames as the input record gives it.
TEST(HostCommandLine, TheClipsDurationReachesTheEffectAndTheEngineHost) {
    ScratchFolder scratch;
    const std::string in = InputImage(scratch);
    struct Case {
        std::vector<std::string> options;
        int frame;
        uint8_t total, time, frames;
    } cases[] = {
        {{"--frames", "0"}, 0, 1, 0, 1},     // up to the end of the last frame
        {{"--frames", "3-4"}, 4, 5, 160, 5}, // the last of several
        {{"--frames", "5", "--duration", "20"}, 5, 20, 50, 20},
        {{"--frames", "3", "--duration", "0"}, 3, 30, 20, 0}, // the host's own 30
        {{"--frames", "9", "--duration", "4"}, 9, 4, 200, 4}, // past the end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.back());
        std::vector<std::string> args = {"render", "ZKT Time Probe",      "-i",    in,
                                         "-o",     scratch / "t####.png", "--bpc", "8"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const HostRun run = Host(args);
        ASSERT_EQ(0, run.code) << run.err;
        PngFrame out;
        std::string error;
        char name[16];
        std::snprintf(name, sizeof name, "t%04d.png", c.frame);
        ASSERT_TRUE(out.Read(scratch / name, error)) << error;
        const PF_Pixel p = static_cast<const PF_Pixel*>(out.World(false)->data)[0];
        EXPECT_EQ(c.total, p.red);
        EXPECT_EQ(c.time, p.green);
        EXPECT_EQ(c.frames, p.blue);
    }
    for (const char* bad : {"-1", "x", "2.5", "21474837"}) {
        const HostRun run = Host(
            {"render", "ZKT Time Probe", "-i", in, "-o", scratch / "b.png", "--duration", bad});
        EXPECT_EQ(2, run.code) << bad;
        EXPECT_EQ("", Contains(run.err, "--duration takes whole frames")) << bad;
    }
}

TEST(HostCommandLine, APluginWithoutParametersSaysSo) {
    const HostRun run = Host({"params", "ZKT BitDepthProbe"});
    EXPECT_EQ(1, run.code);
    EXPECT_EQ("zkt-host: ZKT BitDepthProbe declares no parameters (its parameter set-up answered "
              "-1)\n",
              run.err);
}

// What in a plug-in folder an install does not put there: a test module,
// a file of another kind beside the plug-ins, twins and libraries, a folder
// of its own. The preset folder a user's library folder set here makes
// (its preset menu makes "ZKT Presets 3.0 AE" below it) is the user's, and
// may hold anything but a module.
std::vector<std::string> NotShipped(const fs::path& folder) {
    const std::string presets = "ZKT Presets 3.0 AE";
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        const fs::path where = entry.path().lexically_relative(folder);
        const std::string kind = entry.path().extension().string();
        const bool plugIn = kind == ".aex" || kind == ".ab8" || kind == ".so";
        bool shipped;
        if (*where.begin() == presets) {
            char magic[4] = {};
            std::ifstream(entry.path(), std::ios::binary).read(magic, 4);
            shipped = entry.is_directory() || (!plugIn && std::memcmp(magic, "\177ELF", 4) != 0);
        } else if (entry.is_directory()) {
            shipped = where == "Lib" || where == "Lib/ZKT3BitDepthSupport";
        } else {
            shipped = plugIn || name == "zkt-host.bin";
        }
        if (!shipped || name.find("Probe") != std::string::npos)
            found.push_back(where.string());
    }
    std::sort(found.begin(), found.end());
    return found;
}

TEST(HostCommandLine, TheDeliverablesFolderHoldsNoTestPlugin) {
    std::ostringstream out, err;
    ASSERT_EQ(0, RunHostCommandLine({"list", ZKT_DELIVERABLE_DIR}, out, err)) << err.str();
    EXPECT_EQ(std::string::npos, out.str().find("Probe")) << out.str();
    // It holds what an install ships and nothing else: the plug-ins, their
    // twins, the engines, the platform library and the host program beside
    // it; no test module.
    EXPECT_EQ(std::vector<std::string>(), NotShipped(ZKT_DELIVERABLE_DIR));
    // The tests' own folder has them, twins below it as in a delivery.
    EXPECT_TRUE(fs::exists(kDir + "/ZKT Render Probe.aex"));
    EXPECT_TRUE(fs::exists(kDir + "/Lib/ZKT3BitDepthSupport/ZKT Render Probe.ab8"));

    // Judged by what each entry is, also where a user's presets lie there.
    const std::string module = ScratchFolder::Read(kDir + "/ZKT Render Probe.aex");
    const struct {
        const char* file;
        bool module;
        bool shipped;
    } cases[] = {
        {"ZKT Presets 3.0 AE/ZKT Glow/mine.zkp", false, true},
        {"ZKT Presets 3.0 AE/ZKT Glow/readme", false, true},
        {"ZKT Render Probe.aex", true, false},
        {"Lib/ZKT3BitDepthSupport/ZKT Render Probe.ab8", true, false},
        {"notes.txt", false, false},
        {"Lib/ZKT3BitDepthSupport/old/ZKT Twirl.ab8", true, false},
        {"ZKT Presets 3.0 AE/ZKT Glow/ZKT Twirl.aex", true, false},
        {"ZKT Presets 3.0 AE/ZKT Glow/renamed", true, false},
    };
    for (const auto& c : cases) {
        ScratchFolder scratch;
        scratch.Write("ZKT Twirl.ab8", module);
        scratch.Write(c.file, c.module ? module : "12");
        const std::vector<std::string> found = NotShipped(scratch.path());
        EXPECT_EQ(c.shipped, found.empty()) << c.file;
    }
}

// The timeline: a render at any host time, the layers' own time step, the
// clip outside which layers have no pixels and the log of every check-out.
// The log's check-outs of the input layer, in order (the pixel chooser's
// matte layer is checked out too, at the current time).
std::vector<std::string> Checkouts(const std::string& log) {
    std::vector<std::string> lines;
    std::istringstream s(log);
    for (std::string line; std::getline(s, line);)
        if (line.rfind("check-out param 0 ", 0) == 0)
            lines.push_back(line);
    return lines;
}

TEST(HostCommandLine, RendersOneFrameAtAnyHostTime) {
    ScratchFolder scratch;
    const std::string in = InputImage(scratch);
    // The probe paints its time (0 to 1 of the clip) x 200 in green and the
    // clip's frames in blue.
    const struct {
        const char* time;
        uint8_t green, frames;
    } cases[] = {{"250", 50, 10}, {"999", 200, 10}, {"0", 0, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        const HostRun run = Host({"render", "ZKT Time Probe", "-i", in, "-o", scratch / "t.png",
                                  "--bpc", "8", "--time", c.time, "--duration", "10"});
        ASSERT_EQ(0, run.code) << run.err;
        PngFrame out;
        std::string error;
        ASSERT_TRUE(out.Read(scratch / "t.png", error)) << error;
        const PF_Pixel p = static_cast<const PF_Pixel*>(out.World(false)->data)[0];
        EXPECT_EQ(c.green, p.green);
        EXPECT_EQ(c.frames, p.blue);
    }
    for (const char* bad : {"x", "2.5", "2147483648", "-2147483649", ""}) {
        const HostRun run =
            Host({"render", "ZKT Time Probe", "-i", in, "-o", scratch / "b.png", "--time", bad});
        EXPECT_EQ(2, run.code) << bad;
        EXPECT_NE(std::string::npos, run.err.find("--time takes a whole number")) << bad;
    }
    const HostRun both = Host({"render", "ZKT Time Probe", "-i", in, "-o", scratch / "b.png",
                               "--time", "5", "--frames", "1"});
    EXPECT_EQ(2, both.code);
    for (const char* bad : {"0", "-100", "x"}) {
        const HostRun run = Host({"render", "ZKT Time Probe", "-i", in, "-o", scratch / "b.png",
                                  "--local-time-step", bad});
        EXPECT_EQ(2, run.code) << bad;
    }
}

TEST(HostCommandLine, TheLogNamesEveryCheckoutWithItsFrameAndPixels) {
    ScratchFolder scratch;
    const std::string in = InputImage(scratch);
    // An 8-bit input: 8 bits unless told.
    const std::vector<std::string> base = {"render",          "ZKT Temporal Blur", "-i", in, "-o",
                                           scratch / "o.png", "--log-checkouts"};
    // Frame 50 of 100: the seven frames 47 to 53, each checked in again, at
    // both depths.
    std::vector<std::string> want;
    for (int f = 47; f <= 53; ++f)
        want.push_back("check-out param 0 time " + std::to_string(f * 100) + " frame " +
                       std::to_string(f) + " pixels");
    std::vector<std::string> args;
    HostRun run;
    for (const char* bpc : {"8", "16"}) {
        args = base;
        args.insert(args.end(), {"--time", "5050", "--duration", "100", "--bpc", bpc});
        run = HostIn(ZKT_DELIVERABLE_DIR, args);
        ASSERT_EQ(0, run.code) << run.err;
        EXPECT_EQ(want, Checkouts(run.out)) << bpc;
        EXPECT_NE(std::string::npos, run.out.find("check-in param 0 time 5300 frame 53 pixels"));
    }

    // The layers' own step twice the step: field time doubles the window,
    // and the frames are the layer's own.
    args = base;
    args.insert(args.end(), {"--time", "5000", "--duration", "100", "--local-time-step", "200"});
    run = HostIn(ZKT_DELIVERABLE_DIR, args);
    ASSERT_EQ(0, run.code) << run.err;
    want.clear();
    for (int f = 44; f <= 56; f += 2)
        want.push_back("check-out param 0 time " + std::to_string(f * 100) + " frame " +
                       std::to_string(f / 2) + " pixels");
    EXPECT_EQ(want, Checkouts(run.out));

    // Before the clip there are no pixels: a window of separation 2 around
    // frame -1 starts there, meets a layer without pixels and ends the
    // render.
    args = base;
    args.insert(args.end(), {"--time", "100", "--duration", "10", "--set", "Frame Offset=-2",
                             "--set", "Frame Separation=2", "--set", "Amount (Frames)=4"});
    run = HostIn(ZKT_DELIVERABLE_DIR, args);
    EXPECT_EQ(1, run.code);
    EXPECT_EQ(std::vector<std::string>{"check-out param 0 time -100 frame -1 none"},
              Checkouts(run.out));
    EXPECT_NE(std::string::npos, run.err.find("516")) << run.err;
}

TEST(HostCommandLine, TheSequencersStepAndTailCheckOutTheirLayers) {
    ScratchFolder scratch;
    const std::string in = InputImage(scratch);
    // Frame 23: step 2 (its own layer) at its frame 3 under step 1's tail,
    // frame 33 of the input; the step layers are parameters 6 and 17.
    for (const char* bpc : {"8", "16"}) {
        const HostRun run = HostIn(ZKT_DELIVERABLE_DIR, {"render",
                                                         "ZKT Sequencer",
                                                         "-i",
                                                         in,
                                                         "-o",
                                                         scratch / "o.png",
                                                         "--bpc",
                                                         bpc,
                                                         "--log-checkouts",
                                                         "--time",
                                                         "2300",
                                                         "--duration",
                                                         "100",
                                                         "--layer",
                                                         "Layer Step 2=" + in,
                                                         "--set",
                                                         "Composite Curve=Off",
                                                         "--set",
                                                         "Steps Used=2",
                                                         "--set",
                                                         "Start Frame Step 1=10",
                                                         "--set",
                                                         "Length Step 1=20",
                                                         "--set",
                                                         "Overlap Step 1=10"});
        ASSERT_EQ(0, run.code) << run.err;
        std::vector<std::string> layers;
        std::istringstream log(run.out);
        for (std::string line; std::getline(log, line);)
            if (line.rfind("check-out param 6 ", 0) == 0 ||
                line.rfind("check-out param 17 ", 0) == 0)
                layers.push_back(line);
        EXPECT_EQ((std::vector<std::string>{"check-out param 17 time 300 frame 3 pixels",
                                            "check-out param 6 time 3300 frame 33 pixels"}),
                  layers)
            << bpc;
    }
}

TEST(HostCommandLine, TimeDisplacementReadsItsMapLayerThenItsWindow) {
    ScratchFolder scratch;
    const std::string in = InputImage(scratch);
    const std::string map = InputImage(scratch, "map.png");
    // Frame 10 at the defaults: the map at the current frame, then frames
    // 9, 10 and 11, at both depths.
    for (const char* bpc : {"8", "16"}) {
        const HostRun run = HostIn(ZKT_DELIVERABLE_DIR,
                                   {"render", "ZKT Time Displacement", "-i", in, "-o",
                                    scratch / "o.png", "--bpc", bpc, "--layer", "Map Layer=" + map,
                                    "--log-checkouts", "--time", "1000", "--duration", "30"});
        ASSERT_EQ(0, run.code) << run.err;
        EXPECT_NE(std::string::npos, run.out.find("check-out param 2 time 1000 frame 10 pixels"))
            << run.out;
        const std::vector<std::string> want = {"check-out param 0 time 900 frame 9 pixels",
                                               "check-out param 0 time 1000 frame 10 pixels",
                                               "check-out param 0 time 1100 frame 11 pixels"};
        EXPECT_EQ(want, Checkouts(run.out)) << bpc;
    }
}

// The trail effects check out their source layer (the effect's own by
// default) at the current frame, then at each trail's, oldest last.
TEST(HostCommandLine, TrailEffectsCheckOutEachTrailsFrame) {
    ScratchFolder scratch;
    const std::string in = InputImage(scratch);
    for (const char* effect : {"ZKT Trails", "ZKT Trails Basic"})
        for (const char* bpc : {"8", "16"}) {
            const HostRun run = HostIn(
                ZKT_DELIVERABLE_DIR, {"render", effect, "-i", in, "-o", scratch / "o.png", "--bpc",
                                      bpc, "--log-checkouts", "--time", "1000", "--duration", "30",
                                      "--set", "Frame Separation=3", "--set", "Trail Count=3"});
            ASSERT_EQ(0, run.code) << run.err;
            std::vector<std::string> lines;
            std::istringstream log(run.out);
            for (std::string line; std::getline(log, line);)
                if (line.rfind("check-out param 2 ", 0) == 0)
                    lines.push_back(line);
            const std::vector<std::string> want = {"check-out param 2 time 1000 frame 10 pixels",
                                                   "check-out param 2 time 700 frame 7 pixels",
                                                   "check-out param 2 time 400 frame 4 pixels",
                                                   "check-out param 2 time 100 frame 1 pixels"};
            EXPECT_EQ(want, lines) << effect << " " << bpc;
        }
}

TEST(HostCommandLine, ASequenceHasPixelsOnlyForItsFiles) {
    ScratchFolder scratch;
    InputImage(scratch, "s0001.png");
    InputImage(scratch, "s0002.png");
    InputImage(scratch, "s0004.png");
    const HostRun run =
        HostIn(ZKT_DELIVERABLE_DIR,
               {"render", "ZKT Temporal Blur", "-i", scratch / "s####.png", "-o", scratch / "o.png",
                "--bpc", "8", "--log-checkouts", "--time", "100", "--duration", "10", "--set",
                "Amount (Frames)=1", "--set", "Blur Falloff=100"});
    EXPECT_EQ(1, run.code);
    // The clip starts at its first file, s0001, at time 0.
    const std::vector<std::string> lines = Checkouts(run.out);
    ASSERT_EQ(3u, lines.size()) << run.out << run.err;
    EXPECT_EQ("check-out param 0 time 0 frame 1 pixels", lines[0]);
    EXPECT_EQ("check-out param 0 time 200 frame 3 none", lines[2]);
}

} // namespace

TEST(HostCommandLine, MakerHostMarksTheRecordsOfRenderParamsAndEvent) {
    ScratchFolder scratch;
    const std::string in = InputImage(scratch);
    // The standalone probe keeps green under the maker's host; its output
    // grows by two columns and one row on every side.
    const struct {
        bool maker;
        uint8_t green;
    } cases[] = {{false, 253}, {true, 2}};
    for (const auto& c : cases) {
        // The 8-bit twin learns of the maker's host only in its first
        // RENDER, after its object was made: the 16-bit build shows it.
        for (const char* bpc : {"8", "16"}) {
            if (c.maker && bpc[0] == '8')
                continue;
            SCOPED_TRACE(std::string(c.maker ? "maker's host, " : "") + bpc);
            std::vector<std::string> args = {"render", "ZKT Standalone Probe", "-i",    in,
                                             "-o",     scratch / "m.png",      "--bpc", bpc};
            if (c.maker)
                args.insert(args.begin() + 2, "--maker-host");
            const HostRun run = Host(args);
            ASSERT_EQ(0, run.code) << run.err;
            PngFrame out;
            std::string error;
            ASSERT_TRUE(out.Read(scratch / "m.png", error)) << error;
            const PF_LayerDef* world = out.World(false);
            ASSERT_EQ(6, world->width);
            const PF_Pixel p = static_cast<const PF_Pixel*>(world->data)[world->width + 2];
            // A 16-bit frame, taken to 8 bits, may stray by one.
            EXPECT_NEAR(254, p.red, 1);
            EXPECT_NEAR(c.green, p.green, 1);
            EXPECT_NEAR(252, p.blue, 1);
        }
    }
    EXPECT_EQ(0, Host({"params", "ZKT Standalone Probe", "--maker-host"}).code);
    EXPECT_EQ(0,
              Host({"params", "ZKT Standalone Probe", "--set", "Mode=Keep", "--maker-host"}).code);
    EXPECT_EQ(0,
              Host({"event", "ZKT Standalone Probe", "--maker-host", "--set", "Mode=Keep"}).code);
}

TEST(HostCommandLine, StaticAndSharedEnginePluginsLoadSideBySide) {
    const HostRun list = Host({"list"});
    ASSERT_EQ(0, list.code) << list.err;
    EXPECT_EQ("", Contains(list.out, "ZKT Standalone Probe"));
    EXPECT_EQ("", Contains(list.out, "ZKT Standalone Shared Probe"));
    EXPECT_EQ("", Contains(list.out, "ZKT Render Probe"));
    // One process renders through both kinds, each with its own engine's
    // statics, in turn and again.
    ScratchFolder scratch;
    const std::string in = InputImage(scratch);
    for (int round = 0; round < 2; ++round)
        for (const char* effect : {"ZKT Standalone Probe", "ZKT Standalone Shared Probe"})
            for (const char* bpc : {"8", "16"}) {
                SCOPED_TRACE(std::string(effect) + " " + bpc);
                const HostRun run =
                    Host({"render", effect, "-i", in, "-o", scratch / "s.png", "--bpc", bpc});
                ASSERT_EQ(0, run.code) << run.err;
                PngFrame out;
                std::string error;
                ASSERT_TRUE(out.Read(scratch / "s.png", error)) << error;
                const PF_LayerDef* world = out.World(false);
                const PF_Pixel p = static_cast<const PF_Pixel*>(world->data)[world->width + 2];
                EXPECT_NEAR(254, p.red, 1);
                EXPECT_NEAR(253, p.green, 1);
                EXPECT_NEAR(252, p.blue, 1);
            }
}

TEST(HostCommandLine, RendersCancelAfterProgressReportsAndFlattenBetweenFrames) {
    ScratchFolder scratch;
    // Large enough for the estimate to report rows.
    std::vector<PF_Pixel> pixels(40 * 32);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = PF_Pixel{255, uint8_t(i * 7), uint8_t(i / 40 * 9), 90};
    PF_LayerDef image = {};
    image.width = 40;
    image.height = 32;
    image.rowbytes = 160;
    image.data = pixels.data();
    std::string error;
    const std::string in = scratch / "flow.png";
    ASSERT_TRUE(PngFrame::Write(in, image, error)) << error;
    const std::vector<std::string> base = {"render",   "ZKT OpticalFlow",
                                           "-i",       in,
                                           "-o",       scratch / "o####.png",
                                           "--frames", "0-2",
                                           "--set",    "Velocity=50",
                                           "--set",    "Input Frame Rate=30",
                                           "--set",    "Optical Flow Quality=Best"};
    std::vector<std::string> args = base;
    args.insert(args.end(), {"--flatten-at", "1"});
    HostRun run = HostIn(ZKT_DELIVERABLE_DIR, args);
    EXPECT_EQ(0, run.code) << run.err;
    // Frame 1 lies half way between two source frames: its estimate's first
    // report is cancelled.
    args = base;
    args.insert(args.end(), {"--abort-after", "0"});
    run = HostIn(ZKT_DELIVERABLE_DIR, args);
    EXPECT_EQ(1, run.code);
    EXPECT_EQ("", Contains(run.err, "517"));
    // Whichever report the cancel comes at, the last line names the frames
    // written, exactly those on disk, and the option that finishes the run.
    int cutShort = 0;
    for (const char* reports : {"0", "1", "2", "3", "4", "6", "8", "12"}) {
        SCOPED_TRACE(reports);
        for (int f = 0; f < 3; ++f)
            fs::remove(scratch / ("o000" + std::to_string(f) + ".png"));
        args = base;
        args.insert(args.end(), {"--abort-after", reports});
        run = HostIn(ZKT_DELIVERABLE_DIR, args);
        if (run.code == 0) {
            EXPECT_EQ(std::string::npos, run.err.find("cancelled")) << run.err;
            continue;
        }
        EXPECT_EQ(1, run.code) << run.err;
        const std::string last = LastLine(run.err);
        EXPECT_EQ(0u, last.rfind("zkt-host: cancelled", 0)) << run.err;
        const int written = FramesWrittenBy(last, 0);
        ASSERT_GE(written, 0) << run.err;
        ASSERT_LT(written, 3) << run.err;
        const std::string finish = FinishingOption(0, 2, written);
        EXPECT_EQ(finish, last.substr(last.size() - std::min(last.size(), finish.size())));
        for (int f = 0; f < 3; ++f) {
            PngFrame frame;
            std::string why;
            EXPECT_EQ(f < written, frame.Read(scratch / ("o000" + std::to_string(f) + ".png"), why))
                << f << ": " << why;
        }
        cutShort += written;
    }
    // Some cancels came after a frame was written.
    EXPECT_GT(cutShort, 0);
    for (const char* option : {"--flatten-at", "--abort-after"})
        for (const char* value : {"x", "-1", "1-2"}) {
            args = base;
            args.insert(args.end(), {option, value});
            EXPECT_EQ(2, HostIn(ZKT_DELIVERABLE_DIR, args).code) << option << " " << value;
        }
}

// "ZKT Comet" from the command line at both depths on a 90-frame clip: the
// start colour source is checked out at the current frame and the midpoint
// and end sources brought to its size; "Opacity Boost" -100 gives the
// input's pixels, the defaults a comet over them.
TEST(HostCommandLine, CometRendersOverItsClipWithItsColourSources) {
    ScratchFolder scratch;
    std::vector<PF_Pixel> pixels(16 * 12, PF_Pixel{255, 30, 40, 50});
    PF_LayerDef image = {};
    image.width = 16;
    image.height = 12;
    image.rowbytes = 16 * 4;
    image.data = pixels.data();
    std::string error;
    const std::string in = scratch / "in.png";
    ASSERT_TRUE(PngFrame::Write(in, image, error)) << error;
    const std::string colours = InputImage(scratch, "colours.png");
    for (const char* bpc : {"8", "16"}) {
        SCOPED_TRACE(bpc);
        auto render = [&](const std::string& out, std::vector<std::string> more) {
            std::vector<std::string> args = {"render",
                                             "ZKT Comet",
                                             "-i",
                                             in,
                                             "-o",
                                             scratch / out,
                                             "--bpc",
                                             bpc,
                                             "--time",
                                             "1000",
                                             "--duration",
                                             "90",
                                             "--layer",
                                             "Start Color Source=" + colours,
                                             "--layer",
                                             "End Color Source=" + colours,
                                             "--log-checkouts"};
            args.insert(args.end(), more.begin(), more.end());
            return HostIn(ZKT_DELIVERABLE_DIR, args);
        };
        const HostRun drawn = render("drawn.png", {});
        ASSERT_EQ(0, drawn.code) << drawn.err;
        EXPECT_EQ("", Contains(drawn.out, "check-out param 25 time 1000 frame 10 pixels"));
        EXPECT_EQ("", Contains(drawn.out, "check-out param 34 time 1000 frame 10 pixels"));
        const HostRun clear = render("clear.png", {"--set", "Opacity Boost=-100"});
        ASSERT_EQ(0, clear.code) << clear.err;
        PngFrame a, b;
        ASSERT_TRUE(a.Read(scratch / "drawn.png", error)) << error;
        ASSERT_TRUE(b.Read(scratch / "clear.png", error)) << error;
        const bool deep = std::string(bpc) == "16";
        const PF_LayerDef* d = a.World(deep);
        const PF_LayerDef* c = b.World(deep);
        ASSERT_TRUE(d && c);
        bool differs = false;
        for (int32_t y = 0; y < 12; ++y)
            for (int32_t x = 0; x < 16; ++x) {
                if (deep) {
                    const auto& p =
                        static_cast<const PF_Pixel16*>(c->data)[y * c->rowbytes / 8 + x];
                    EXPECT_EQ(30 * 257 >> 1, p.red);
                    EXPECT_EQ(50 * 257 >> 1, p.blue);
                    differs |=
                        std::memcmp(
                            &p, &static_cast<const PF_Pixel16*>(d->data)[y * d->rowbytes / 8 + x],
                            sizeof p) != 0;
                } else {
                    const auto& p = static_cast<const PF_Pixel*>(c->data)[y * c->rowbytes / 4 + x];
                    EXPECT_EQ(30, p.red);
                    EXPECT_EQ(50, p.blue);
                    differs |=
                        std::memcmp(&p,
                                    &static_cast<const PF_Pixel*>(d->data)[y * d->rowbytes / 4 + x],
                                    sizeof p) != 0;
                }
            }
        EXPECT_TRUE(differs);
    }
}

// "ZKT Particle System" over a sequence of frames at both depths, with a
// custom shape: frame 0 holds no particle, frame 3 some.
TEST(HostCommandLine, TheParticleSystemRendersASequenceAtBothDepths) {
    const ScratchFolder scratch;
    std::vector<PF_Pixel> pixels(16 * 12, PF_Pixel{255, 200, 90, 30});
    PF_LayerDef image = {};
    image.width = 16;
    image.height = 12;
    image.rowbytes = 64;
    image.data = pixels.data();
    std::string error;
    const std::string in = scratch / "ground.png";
    ASSERT_TRUE(PngFrame::Write(in, image, error)) << error;
    for (const char* bpc : {"8", "16"}) {
        SCOPED_TRACE(bpc);
        const std::string out = scratch / (std::string("p") + bpc + "_####.png");
        const HostRun run = HostIn(ZKT_DELIVERABLE_DIR,
                                   {"render", "ZKT Particle System", "-i", in, "-o", out,
                                    "--frames", "0-3", "--bpc", bpc, "--set", "Birth Rate=20",
                                    "--set", "Start Size=100", "--layer", "Custom Shape=" + in});
        ASSERT_EQ(0, run.code) << run.err;
        for (int frame : {0, 3}) {
            PngFrame png;
            const std::string file =
                scratch / (std::string("p") + bpc + "_000" + std::to_string(frame) + ".png");
            ASSERT_TRUE(png.Read(file, error)) << error;
            const PF_LayerDef* world = png.World(false);
            int drawn = 0;
            for (int32_t y = 0; y < world->height; ++y)
                for (int32_t x = 0; x < world->width; ++x)
                    drawn += reinterpret_cast<const PF_Pixel*>(
                                 static_cast<const char*>(world->data) + y * world->rowbytes)[x]
                                 .alpha != 0;
            if (frame == 0)
                EXPECT_EQ(0, drawn);
            else
                EXPECT_GT(drawn, 0);
        }
    }
}

namespace {

// A render that ends without its picture (an error alert, an error status,
// a cancel the effect's view path hears) fails naming the frame and why,
// and writes no file for it; an earlier file of the name stays.
TEST(HostCommandLine, ARenderWithoutItsPictureFailsNamingTheFrameAndWritesNothing) {
    ScratchFolder scratch;
    const std::string in = InputImage(scratch);
    const struct Case {
        const char* what;
        const char* effect;
        std::vector<std::string> more;
        const char* budget; // ZKT_PARTICLE_BYTES, or null
        const char* said;
    } cases[] = {
        {"over the particle budget",
         "ZKT Particle System",
         {"--set", "Birth Rate=20"},
         "64",
         "; the particle memory budget is 64 bytes (ZKT_PARTICLE_BYTES sets it)"},
        {"a lifespan past the slot limit",
         "ZKT Sparks",
         {"--set", "Time Scale=0", "--set", "Spark Lifespan=300"},
         nullptr,
         "frame 0: render failed with status -108: the lifespan at this time scale needs "},
        {"Z-Blur's summed tables past 1 GiB (very wide pixels)",
         "ZKT Z-Blur",
         {"--set", "Max Blur=400", "--aspect", "1000/1", "--layer", "Z Layer=" + in},
         nullptr,
         "frame 0: render failed with status -108: the blur's summed tables for the 2 x 2 "
         "frame widened by 400000 and 400 pixels on every side would take "},
        {"a cancel in the chooser's view",
         "ZKT Film Grain",
         {"--set", "Pixel Chooser=View Chosen Pixels", "--abort-after", "1"},
         nullptr,
         "; no frame written; to finish: --frames 0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* bpc : {"8", "16"}) {
            SCOPED_TRACE(bpc);
            if (std::string(c.effect) == "ZKT Film Grain" && std::string(bpc) == "16")
                continue; // an 8-bit effect
            const std::string out = scratch / "out.png";
            std::ofstream(out) << "an earlier frame";
            std::vector<std::string> args = {"render", c.effect, "-i", in, "-o", out, "--bpc", bpc};
            args.insert(args.end(), c.more.begin(), c.more.end());
            if (c.budget)
                setenv("ZKT_PARTICLE_BYTES", c.budget, 1);
            const HostRun run = HostIn(ZKT_DELIVERABLE_DIR, args);
            unsetenv("ZKT_PARTICLE_BYTES");
            EXPECT_EQ(1, run.code) << run.err;
            EXPECT_EQ("", Contains(run.err, c.said));
            std::ifstream kept(out);
            EXPECT_EQ("an earlier frame", std::string(std::istreambuf_iterator<char>(kept), {}));
        }
    }
}

// The order of the --sets does not matter across a rename: "Hue" given
// before the view that calls a slider "Hue" reaches that slider, as it does
// given after it or under the slider's own name.
TEST(HostCommandLine, ANameGivenBeforeTheViewThatCarriesItReachesTheSameControl) {
    ScratchFolder scratch;
    const std::string in = InputImage(scratch);
    const std::vector<std::vector<std::string>> orders = {
        {"--set", "Hue=30", "--set", "View=Tweak Swatches"},
        {"--set", "View=Tweak Swatches", "--set", "Hue=30"},
        {"--set", "View=Tweak Swatches", "--set", "Tweak Red/Hue=30"},
    };
    // Color Palette has no 16-bit form.
    for (const char* bpc : {"8"}) {
        SCOPED_TRACE(bpc);
        std::vector<std::string> bytes;
        for (size_t k = 0; k < orders.size(); ++k) {
            const std::string out = scratch / ("cp" + std::to_string(k) + ".png");
            std::vector<std::string> args = {
                "render", "ZKT Color Palette", "-i", in, "-o", out, "--bpc", bpc};
            args.insert(args.end(), orders[k].begin(), orders[k].end());
            const HostRun run = HostIn(ZKT_DELIVERABLE_DIR, args);
            ASSERT_EQ(0, run.code) << run.err;
            EXPECT_EQ(std::string::npos, run.err.find("disabled")) << run.err;
            std::ifstream file(out, std::ios::binary);
            bytes.emplace_back(std::istreambuf_iterator<char>(file),
                               std::istreambuf_iterator<char>());
        }
        EXPECT_EQ(bytes[2], bytes[0]);
        EXPECT_EQ(bytes[2], bytes[1]);
    }
}

// event's --sets between two events are one list, under render's rule:
// Pixel Chooser's From given before the Type that renames the region's and
// the matte's controls reaches the From that Type shows, in either order,
// so a look saved from event's --sets renders as render's same --sets.
TEST(HostCommandLine, EventsSetsAreOneListAsRendersAre) {
    ScratchFolder scratch;
    const std::string in = InputImage(scratch);
    const std::vector<std::vector<std::string>> orders = {
        {"--set", "From=74", "--set", "Type=3"},
        {"--set", "Type=3", "--set", "From=74"},
    };
    auto render = [&](const std::string& name, const std::vector<std::string>& more) {
        std::vector<std::string> args = {"render", "ZKT Pixel Chooser", "-i", in,
                                         "-o",     scratch / name};
        args.insert(args.end(), more.begin(), more.end());
        const HostRun run = HostIn(ZKT_DELIVERABLE_DIR, args);
        EXPECT_EQ(0, run.code) << run.err;
        return ScratchFolder::Read(scratch / name);
    };
    const std::string bySets = render("sets.png", orders[0]);
    ASSERT_FALSE(bySets.empty());
    EXPECT_EQ(bySets, render("sets2.png", orders[1]));
    std::vector<std::string> looks;
    for (size_t k = 0; k < orders.size(); ++k) {
        SCOPED_TRACE(k);
        const std::string look = scratch / ("pc" + std::to_string(k) + ".zkp");
        std::vector<std::string> args = {"event", "ZKT Pixel Chooser"};
        args.insert(args.end(), orders[k].begin(), orders[k].end());
        args.insert(args.end(), {"--reply", "file-dialog=1:" + look, "--click", "1@30,22"});
        const HostRun saved = HostIn(ZKT_DELIVERABLE_DIR, args);
        ASSERT_EQ(0, saved.code) << saved.err;
        looks.push_back(ScratchFolder::Read(look));
        EXPECT_EQ(bySets, render("look.png", {"--preset", look}));
    }
    EXPECT_EQ(looks[0], looks[1]);
}

// An alert after which the effect still delivers its picture is a warning:
// the Particle System's custom shape past the budget ("682") draws the
// particles with their built-in shapes, and the frame is written.
TEST(HostCommandLine, AFallbackAlertWarnsAndTheFrameIsWritten) {
    ScratchFolder scratch;
    const std::string in = InputImage(scratch);
    std::vector<PF_Pixel> pixels(100 * 100, PF_Pixel{255, 200, 90, 30});
    PF_LayerDef shape = {};
    shape.width = shape.height = 100;
    shape.rowbytes = 400;
    shape.data = pixels.data();
    std::string error;
    const std::string shapeFile = scratch / "shape.png";
    ASSERT_TRUE(PngFrame::Write(shapeFile, shape, error)) << error;
    // Room for the history, not for one copy of the shape (40,000 bytes at
    // 8 bits, 80,000 at 16).
    for (const char* bpc : {"8", "16"}) {
        SCOPED_TRACE(bpc);
        const std::string out = scratch / (std::string("f") + bpc + ".png");
        setenv("ZKT_PARTICLE_BYTES", "20000", 1);
        const HostRun run =
            HostIn(ZKT_DELIVERABLE_DIR, {"render", "ZKT Particle System", "-i", in, "-o", out,
                                         "--bpc", bpc, "--layer", "Custom Shape=" + shapeFile});
        unsetenv("ZKT_PARTICLE_BYTES");
        EXPECT_EQ(0, run.code) << run.err;
        EXPECT_EQ("", Contains(run.err, "zkt-host: frame 0: warning: 682: a custom shape frame "
                                        "would take "));
        EXPECT_EQ(std::string::npos, run.err.find("reported an error")) << run.err;
        EXPECT_TRUE(fs::exists(out));
    }
}

// A frame missing inside a run is named with its file; the progress line
// ends before the message and counts only frames written.
TEST(HostCommandLine, AMissingFrameInsideARunIsNamedAndTheProgressCountsOnlyFramesWritten) {
    ScratchFolder scratch;
    for (const char* name : {"s0000.png", "s0001.png", "s0003.png"})
        InputImage(scratch, name);
    for (const char* frames : {"0-3", "1-2", "2"}) {
        SCOPED_TRACE(frames);
        const HostRun run = Host({"render", kEffect, "-i", scratch / "s####.png", "-o",
                                  scratch / "o####.png", "--frames", frames});
        EXPECT_EQ(1, run.code);
        EXPECT_EQ("", Contains(run.err, "zkt-host: frame 2: no input image " +
                                            (scratch / "s0002.png") + "\n"));
        EXPECT_EQ(std::string::npos, run.err.find("of 4zkt-host")) << run.err;
        EXPECT_EQ(std::string::npos, run.err.find("(3 of 4)")) << run.err;
        EXPECT_FALSE(fs::exists(scratch / "o0002.png"));
    }
    EXPECT_TRUE(fs::exists(scratch / "o0001.png"));
    // Past the last file as well, saying the range the files give.
    const HostRun past = Host({"render", kEffect, "-i", scratch / "s####.png", "-o",
                               scratch / "o####.png", "--frames", "3-4"});
    EXPECT_EQ(1, past.code);
    EXPECT_EQ("", Contains(past.err, "zkt-host: frame 3 rendered (1 of 2)\nzkt-host: frame 4: no "
                                     "input image " +
                                         (scratch / "s0004.png") + "; the sequence runs 0-3\n"));
}

// Usage errors exit 2, the unknown effect too; a frame that cannot be
// created says the system's reason.
TEST(HostCommandLine, UsageErrorsExitTwoAndAnUncreatableFileSaysWhy) {
    ScratchFolder scratch;
    const std::string in = InputImage(scratch);
    const struct {
        std::vector<std::string> args;
        int code;
        std::string said;
    } cases[] = {
        {{"render", "ZKT No Such Effect", "-i", in, "-o", scratch / "o.png"}, 2, "no effect "},
        {{"params", "ZKT No Such Effect"}, 2, "no effect "},
        {{"render", kEffect, "-i", in, "-o", scratch / "o.png", "--set", "Invert=2"},
         2,
         "bad value 2 for Invert: 0 or 1 expected"},
        {{"render", kEffect, "-i", in, "-o", scratch / "nodir/o.png"},
         1,
         "zkt-host: frame 0: cannot create " + (scratch / "nodir/o.png") +
             ": No such file or directory\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[1]);
        const HostRun run = Host(c.args);
        EXPECT_EQ(c.code, run.code) << run.err;
        EXPECT_EQ("", Contains(run.err, c.said));
    }
    const HostRun version = Host({"--version"});
    EXPECT_EQ(0, version.code);
    EXPECT_EQ("", Contains(version.out, "zkt-host 3."));
}

// An option or a parameter given twice would take the last silently: each
// is refused naming both, exit 2, before anything renders, whatever names
// or NAME#N spellings the --sets give the parameter. Keyframes of one
// parameter at other frames combine, as in one --set.
TEST(HostCommandLine, WhatIsGivenTwiceIsRefusedNamingBoth) {
    ScratchFolder scratch;
    const std::string in = InputImage(scratch);
    const std::string out = scratch / "o####.png";
    auto render = [&](std::vector<std::string> sets) {
        std::vector<std::string> args = {"render", kEffect, "-i", in, "-o", out, "--frames", "0-1"};
        for (const std::string& set : sets)
            args.insert(args.end(), {"--set", set});
        return args;
    };
    const std::string once = "; give each parameter once (keyframes of one parameter may come "
                             "in several --sets, at other frames)\n";
    const struct {
        std::vector<std::string> args;
        std::string said;
    } cases[] = {
        {{"--plugins", scratch.path(), "list"},
         "zkt-host: --plugins is given twice (" + kDir + " and " + scratch.path() +
             "); give it once\n"},
        {{"--wrapper", "fcp", "--wrapper", "avx", "params", kEffect},
         "zkt-host: --wrapper is given twice (fcp and avx); give it once\n"},
        {{"--app", "FXTC", "--app", "AEFX", "list"},
         "zkt-host: --app is given twice (FXTC and AEFX); give it once\n"},
        {render({"Amount=1", "Amount=2"}),
         "zkt-host: --set Amount=1 and --set Amount=2 both set Amount" + once},
        {render({"Mode=2", "Invert=0", "mode#1=Three"}),
         "zkt-host: --set Mode=2 and --set mode#1=Three both set Mode" + once},
        {render({"Amount=1", "Amount=2@1"}),
         "zkt-host: --set Amount=1 and --set Amount=2@1 both set Amount" + once},
        {render({"Amount=2@1", "Amount=1"}),
         "zkt-host: --set Amount=2@1 and --set Amount=1 both set Amount" + once},
        {render({"Amount=1@0,2@1", "Amount=3@1"}),
         "zkt-host: --set Amount=1@0,2@1 and --set Amount=3@1 both key Amount at frame 1; give "
         "each keyframe once\n"},
        {render({"Amount=1@1,2@1"}),
         "zkt-host: --set Amount=1@1,2@1 keys Amount at frame 1 twice; give each keyframe "
         "once\n"},
        {{"params", kEffect, "--set", "Angle=10", "--set", "ANGLE=20"},
         "zkt-host: --set Angle=10 and --set ANGLE=20 both set Angle" + once},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        const HostRun run = Host(c.args);
        EXPECT_EQ(2, run.code);
        EXPECT_EQ(c.said, run.err);
        EXPECT_EQ("", run.out);
        EXPECT_FALSE(fs::exists(scratch / "o0000.png"));
    }
    // The frames a real effect renders from keyframes in two --sets.
    auto frames = [&](const std::vector<std::string>& sets) {
        std::vector<std::string> args = render(sets);
        args[1] = "ZKT Brightness-Contrast";
        const HostRun run = HostIn(ZKT_DELIVERABLE_DIR, args);
        EXPECT_EQ(0, run.code) << run.err;
        return std::make_pair(ScratchFolder::Read(scratch / "o0000.png"),
                              ScratchFolder::Read(scratch / "o0001.png"));
    };
    const auto two = frames({"Brightness=0@0", "Channels=Red", "brightness=60@1"});
    EXPECT_NE(two.first, two.second);
    EXPECT_EQ(frames({"Brightness=0@0,60@1", "Channels=Red"}), two);
}

// On a full disk (a file-size limit, SIGXFSZ ignored as zkt-host does) the
// first frame fails naming itself and the reason, and the files a render
// before left stay as they were.
TEST(HostCommandLine, AFrameThatCannotBeWrittenWholeFailsAndKeepsTheEarlierFile) {
    ScratchFolder scratch;
    std::vector<PF_Pixel> pixels(64 * 64);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = PF_Pixel{255, uint8_t(i * 7), uint8_t(i * 13 >> 2), uint8_t(i)};
    PF_LayerDef image = {};
    image.width = image.height = 64;
    image.rowbytes = 256;
    image.data = pixels.data();
    std::string error;
    const std::string in = scratch / "in.png";
    ASSERT_TRUE(PngFrame::Write(in, image, error)) << error;
    const std::string old = "an earlier frame";
    for (const char* name : {"o0000.png", "o0001.png"})
        std::ofstream(scratch / name) << old;
    const pid_t child = fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        // What the libraries would print on their own comes here.
        if (!std::freopen((scratch / "stderr.txt").c_str(), "w", stderr))
            _exit(99);
        const rlimit cap{2048, 2048};
        setrlimit(RLIMIT_FSIZE, &cap);
        std::ostringstream out, err;
        const int code = RunHostCommandLine({"--plugins", kDir, "render", kEffect, "-i", in, "-o",
                                             scratch / "o####.png", "--frames", "0-1"},
                                            out, err);
        std::ofstream(scratch / "said.txt") << err.str();
        _exit(code);
    }
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(1, WEXITSTATUS(status));
    std::ifstream said(scratch / "said.txt");
    const std::string text(std::istreambuf_iterator<char>(said), {});
    EXPECT_EQ("", Contains(text, "zkt-host: frame 0: cannot write " + (scratch / "o0000.png") +
                                     ": File too large\n"));
    EXPECT_EQ(std::string::npos, text.find("rendered frame")) << text;
    // The library's own words go into that line, not before it.
    std::ifstream raw(scratch / "stderr.txt");
    EXPECT_EQ("", std::string(std::istreambuf_iterator<char>(raw), {}));
    for (const char* name : {"o0000.png", "o0001.png"}) {
        std::ifstream kept(scratch / name);
        EXPECT_EQ(old, std::string(std::istreambuf_iterator<char>(kept), {})) << name;
    }
}

} // namespace

namespace {

// Ctrl-C in the middle of a run: the frame it lands in is not written, the
// run says where it stopped and exits 130; every frame before it is whole.
TEST(HostCommandLine, CtrlCEndsTheRunWith130AndKeepsTheFramesBeforeItWhole) {
    ScratchFolder scratch;
    const std::string in = InputImage(scratch);
    const pid_t child = fork();
    if (child == 0) {
        // zkt-host leaves an ignored Ctrl-C ignored, as a test run in the
        // background has it.
        std::signal(SIGINT, SIG_DFL);
        // The interrupt comes once the first frame is out.
        std::thread user([&scratch] {
            while (!fs::exists(scratch / "o0000.png"))
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            kill(getpid(), SIGINT);
        });
        std::ostringstream out, err;
        const int code = RunHostCommandLine({"--plugins", kDir, "render", kEffect, "-i", in, "-o",
                                             scratch / "o####.png", "--frames", "0-5000"},
                                            out, err);
        user.join();
        std::ofstream(scratch / "said.txt") << err.str();
        _exit(code);
    }
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(130, WEXITSTATUS(status));
    std::ifstream said(scratch / "said.txt");
    const std::string text(std::istreambuf_iterator<char>(said), {});
    // The last line names the frames written, exactly those on disk, and
    // the option that finishes the run.
    const std::string last = LastLine(text);
    EXPECT_EQ(0u, last.rfind("zkt-host: interrupted by SIGINT", 0)) << text;
    const int written = FramesWrittenBy(last, 0);
    ASSERT_GT(written, 0) << text;
    const std::string finish = FinishingOption(0, 5000, written);
    EXPECT_EQ(finish, last.substr(last.size() - std::min(last.size(), finish.size()))) << text;
    int frames = 0;
    for (const auto& entry : fs::directory_iterator(scratch.path())) {
        const std::string name = entry.path().filename().string();
        EXPECT_NE(0u, name.rfind(".o", 0)) << "a temporary file is left: " << name;
        if (name.rfind("o", 0) != 0)
            continue;
        EXPECT_LT(std::stoi(name.substr(1)), written) << name;
        ++frames;
        PngFrame frame;
        std::string error;
        EXPECT_TRUE(frame.Read(entry.path().string(), error)) << error;
    }
    EXPECT_EQ(written, frames);
}

} // namespace

namespace {

// The event and dialog commands refuse what no dialog could take, and an
// effect without an options dialog says so.
TEST(HostCommandLine, RepliesNoDialogCanTakeAreRefused) {
    for (const char* command : {"event", "dialog"}) {
        SCOPED_TRACE(command);
        const HostRun run = Host({command, kEffect, "--reply", "file-dialg=1:x.zkp"});
        EXPECT_EQ(2, run.code);
        EXPECT_EQ("zkt-host: no reply channel file-dialg; did you mean file-dialog?\n", run.err);
    }
    const HostRun run = Host({"dialog", kEffect, "--reply", "dialog=1"});
    EXPECT_EQ(1, run.code);
    EXPECT_EQ("zkt-host: " + kEffect + " has no options dialog\n", run.err);
    EXPECT_EQ("", run.out);
}

} // namespace
