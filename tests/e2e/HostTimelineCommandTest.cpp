// zkt-host's timeline from the command line: a render at any host time,
// the layers' own time step, the clip outside which layers have no pixels
// and the log of every check-out.
#include "HostCommandLine.h"
#include "PngImage.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using zkthost::PngFrame;
using zkthost::RunHostCommandLine;

struct HostRun {
    int code;
    std::string out;
    std::string err;
};

HostRun Host(const std::string& folder, std::vector<std::string> args) {
    args.insert(args.begin(), {"--plugins", folder});
    std::ostringstream out, err;
    const int code = RunHostCommandLine(args, out, err);
    return HostRun{code, out.str(), err.str()};
}

std::string Input(const ScratchFolder& scratch, const std::string& name = "in.png") {
    std::vector<PF_Pixel> pixels(4, PF_Pixel{255, 10, 20, 30});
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

TEST(HostTimelineCommand, RendersOneFrameAtAnyHostTime) {
    ScratchFolder scratch;
    const std::string in = Input(scratch);
    // The probe paints its time (0 to 1 of the clip) x 200 in green and the
    // clip's frames in blue.
    const struct {
        const char* time;
        uint8_t green, frames;
    } cases[] = {{"250", 50, 10}, {"999", 200, 10}, {"0", 0, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        const HostRun run = Host(ZKT_TEST_PLUGIN_DIR,
                                 {"render", "ZKT Time Probe", "-i", in, "-o", scratch / "t.png",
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
        const HostRun run = Host(ZKT_TEST_PLUGIN_DIR, {"render", "ZKT Time Probe", "-i", in, "-o",
                                                       scratch / "b.png", "--time", bad});
        EXPECT_EQ(2, run.code) << bad;
        EXPECT_NE(std::string::npos, run.err.find("--time takes a whole number")) << bad;
    }
    const HostRun both =
        Host(ZKT_TEST_PLUGIN_DIR, {"render", "ZKT Time Probe", "-i", in, "-o", scratch / "b.png",
                                   "--time", "5", "--frames", "1"});
    EXPECT_EQ(2, both.code);
    for (const char* bad : {"0", "-100", "x"}) {
        const HostRun run =
            Host(ZKT_TEST_PLUGIN_DIR, {"render", "ZKT Time Probe", "-i", in, "-o",
                                       scratch / "b.png", "--local-time-step", bad});
        EXPECT_EQ(2, run.code) << bad;
    }
}

TEST(HostTimelineCommand, TheLogNamesEveryCheckoutWithItsFrameAndPixels) {
    ScratchFolder scratch;
    const std::string in = Input(scratch);
    const std::vector<std::string> base = {
        "render", "ZKT Temporal Blur", "-i", in, "-o", scratch / "o.png", "--bpc",
        "8",      "--log-checkouts"};
    // Frame 50 of 100: the seven frames 47 to 53, each checked in again.
    std::vector<std::string> args = base;
    args.insert(args.end(), {"--time", "5050", "--duration", "100"});
    HostRun run = Host(ZKT_DELIVERABLE_DIR, args);
    ASSERT_EQ(0, run.code) << run.err;
    std::vector<std::string> want;
    for (int f = 47; f <= 53; ++f)
        want.push_back("check-out param 0 time " + std::to_string(f * 100) + " frame " +
                       std::to_string(f) + " pixels");
    EXPECT_EQ(want, Checkouts(run.out));
    EXPECT_NE(std::string::npos, run.out.find("check-in param 0 time 5300 frame 53 pixels"));

    // The layers' own step twice the step: field time doubles the window,
    // and the frames are the layer's own.
    args = base;
    args.insert(args.end(), {"--time", "5000", "--duration", "100", "--local-time-step", "200"});
    run = Host(ZKT_DELIVERABLE_DIR, args);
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
    run = Host(ZKT_DELIVERABLE_DIR, args);
    EXPECT_EQ(1, run.code);
    EXPECT_EQ(std::vector<std::string>{"check-out param 0 time -100 frame -1 none"},
              Checkouts(run.out));
    EXPECT_NE(std::string::npos, run.err.find("516")) << run.err;
}

TEST(HostTimelineCommand, ASequenceHasPixelsOnlyForItsFiles) {
    ScratchFolder scratch;
    Input(scratch, "s0001.png");
    Input(scratch, "s0002.png");
    Input(scratch, "s0004.png");
    const HostRun run =
        Host(ZKT_DELIVERABLE_DIR,
             {"render", "ZKT Temporal Blur", "-i", scratch / "s####.png", "-o", scratch / "o.png",
              "--bpc", "8", "--log-checkouts", "--time", "200", "--duration", "10", "--set",
              "Amount (Frames)=1", "--set", "Blur Falloff=100"});
    EXPECT_EQ(1, run.code);
    const std::vector<std::string> lines = Checkouts(run.out);
    ASSERT_FALSE(lines.empty()) << run.out << run.err;
    EXPECT_EQ("check-out param 0 time 0 frame 0 none", lines[0]);
}

} // namespace
