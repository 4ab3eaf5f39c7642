// zkt-host's commands when what they write to stdout is lost: a full disk
// or a file-size limit fails the command in words, never as a success.
#include "HostInputFrame.h"
#include "HostProcess.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string kDir = ZKT_DELIVERABLE_DIR;

// zkt-host ARGS with stdout into out; the settings live in the scratch
// folder.
HostProcessEnd RunHost(const ScratchFolder& scratch, const std::vector<std::string>& args,
                       const std::string& out, rlim_t limit = 0) {
    std::vector<std::string> words = {"--plugins", kDir};
    words.insert(words.end(), args.begin(), args.end());
    return RunHostProcess(ZKT_TEST_HOST, words, {"ZKT_HOME=" + (scratch / "home")}, out,
                          scratch / "err.txt", limit);
}

std::string InputImage(const ScratchFolder& scratch) {
    std::string error;
    const std::string path = scratch / "in.png";
    EXPECT_TRUE(hostinput::WriteFlatFrame(path, 4, 4, PF_Pixel{255, 10, 120, 230}, error)) << error;
    return path;
}

// Each command that writes to stdout, into a full device: it fails, exit 1,
// saying so with the system's reason; into a file it succeeds and writes.
// A command that fails of its own keeps its code.
TEST(LostOutput, EachCommandIntoAFullDeviceFailsSayingWhy) {
    ScratchFolder scratch;
    const std::string in = InputImage(scratch);
    struct Case {
        std::vector<std::string> args;
        int code; // into a file
    };
    const Case cases[] = {
        {{"list"}, 0},
        {{"params", "ZKT Glow"}, 0},
        {{"--json", "params", "ZKT Glow"}, 0},
        {{"about", "ZKT Glow"}, 0},
        {{"event", "ZKT Glow", "--draw", "1"}, 0},
        {{"dialog", "ZKT Glint", "--reply", "dialog=1"}, 0},
        {{"--version"}, 0},
        {{"--help"}, 0},
        {{"render", "ZKT Brightness-Contrast", "-i", in, "-o", scratch / "o.png", "--bpc", "8",
          "--log-checkouts"},
         0},
        // Its first event is told, then a usage error ends it.
        {{"event", "ZKT Glow", "--draw", "1", "--draw", "99999"}, 2},
    };
    const std::string file = scratch / "out.txt";
    for (const Case& c : cases) {
        std::string name;
        for (const std::string& a : c.args)
            name += a + " ";
        SCOPED_TRACE(name);
        const HostProcessEnd written = RunHost(scratch, c.args, file);
        EXPECT_EQ(c.code, written.code) << written.err;
        EXPECT_NE("", ScratchFolder::Read(file));
        EXPECT_EQ(std::string::npos, written.err.find("cannot write the output")) << written.err;
        const HostProcessEnd full = RunHost(scratch, c.args, "/dev/full");
        EXPECT_EQ(c.code == 0 ? 1 : c.code, full.code) << full.err;
        EXPECT_NE(std::string::npos,
                  full.err.find("zkt-host: cannot write the output: No space left on device\n"))
            << full.err;
    }
}

// Writes that fail part-way, at a file-size limit: the cut JSON is no
// success.
TEST(LostOutput, AWriteThatFailsPartWayFailsTheCommand) {
    ScratchFolder scratch;
    const std::string json = scratch / "p.json";
    const std::vector<std::string> args = {"--json", "params", "ZKT Particle System"};
    const HostProcessEnd whole = RunHost(scratch, args, json);
    ASSERT_EQ(0, whole.code) << whole.err;
    const rlim_t limit = 8192;
    ASSERT_GT(ScratchFolder::Read(json).size(), 2 * limit);
    const HostProcessEnd cut = RunHost(scratch, args, json, limit);
    EXPECT_EQ(1, cut.code) << cut.err;
    EXPECT_EQ("zkt-host: cannot write the output: File too large\n", cut.err);
    EXPECT_EQ(limit, ScratchFolder::Read(json).size());
}

} // namespace
