// zkt-host ended by INT, TERM or HUP, whatever moment of a render the
// signal lands in: no temporary file stays in the output folder, each
// frame's file is whole or as it was before, and the run says so and exits
// 128 + the signal's number.
#include "PngImage.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using zkthost::PngFrame;

const std::string kDir = ZKT_DELIVERABLE_DIR;
constexpr int32_t kWidth = 1600, kHeight = 1000;
const std::string kEarlier = "an earlier frame";

// Noise, which deflate cannot shorten: the write of a frame takes a while.
std::string LargeInput(const ScratchFolder& scratch) {
    std::vector<PF_Pixel> pixels(size_t(kWidth) * kHeight);
    uint32_t state = 12345;
    for (PF_Pixel& p : pixels) {
        state = state * 1664525u + 1013904223u;
        p = PF_Pixel{255, uint8_t(state >> 24), uint8_t(state >> 16), uint8_t(state >> 8)};
    }
    PF_LayerDef world = {};
    world.width = kWidth;
    world.height = kHeight;
    world.rowbytes = kWidth * 4;
    world.data = pixels.data();
    const std::string path = scratch / "in.png";
    std::string error;
    EXPECT_TRUE(PngFrame::Write(path, world, error)) << error;
    return path;
}

// Whether the process has a handler of its own for the signal yet.
bool Catches(pid_t pid, int signal) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("SigCgt:", 0) == 0)
            return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1;
    return false;
}

bool HasTemporary(const std::string& folder, const std::string& frame) {
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().rfind("." + frame + ".", 0) == 0)
            return true;
    return false;
}

enum class Moment {
    kRendering,       // once the handlers are in, before any write
    kFirstWrite,      // as frame 0's temporary appears (frame 1 renders meanwhile)
    kFirstWriteLater, // some way into frame 0's write
    kLastWrite,       // as frame 1's temporary appears
    kLastWriteLater,  // some way into frame 1's write, or just after it
};

struct Kill {
    int signal;
    Moment moment;
};

struct Outcome {
    int status = 0;
    std::set<std::string> writingAtKill; // the frames with a temporary just before
    std::string said;
};

Outcome RunAndKill(const ScratchFolder& scratch, const std::string& in, const std::string& outDir,
                   const Kill& kill) {
    const std::string saidPath = scratch / "said.txt";
    std::vector<std::string> args = {ZKT_TEST_HOST,
                                     "--plugins",
                                     kDir,
                                     "render",
                                     "ZKT Brightness-Contrast",
                                     "-i",
                                     in,
                                     "-o",
                                     outDir + "/o####.png",
                                     "--frames",
                                     "0-1",
                                     "--bpc",
                                     "8"};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // The child's settings live in the scratch folder.
    std::string home = "ZKT_HOME=" + (scratch / "home");
    std::vector<char*> envp = {home.data(), nullptr};
    const pid_t child = fork();
    if (child == 0) {
        // Only async-signal-safe calls between fork and exec.
        const int fd = open(saidPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0)
            dup2(fd, 2);
        // A test run in the background must not hand its ignored signals on.
        struct sigaction dfl = {};
        dfl.sa_handler = SIG_DFL;
        for (int s : {SIGINT, SIGTERM, SIGHUP})
            sigaction(s, &dfl, nullptr);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    Outcome outcome;
    if (child < 0) {
        ADD_FAILURE() << "fork failed";
        return outcome;
    }
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    bool ended = false; // before the kill: that is a failure the status shows
    auto waitFor = [&](auto ready, Clock::time_point until) {
        while (!ready() && Clock::now() < until) {
            if (waitpid(child, &outcome.status, WNOHANG) == child) {
                ended = true;
                return;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    };
    // The render has begun once Ctrl-C is caught; the other two are caught
    // from the same moment (a short wait, so a host that does not catch
    // them shows it).
    waitFor([&] { return Catches(child, SIGINT); }, deadline);
    waitFor([&] { return Catches(child, kill.signal); },
            Clock::now() + std::chrono::milliseconds(100));
    if (ended) {
        outcome.said = ScratchFolder::Read(saidPath);
        return outcome;
    }
    switch (kill.moment) {
    case Moment::kRendering:
        break;
    case Moment::kFirstWrite:
    case Moment::kFirstWriteLater:
        waitFor([&] { return HasTemporary(outDir, "o0000.png"); }, deadline);
        break;
    case Moment::kLastWrite:
    case Moment::kLastWriteLater:
        waitFor([&] { return HasTemporary(outDir, "o0001.png"); }, deadline);
        break;
    }
    if (kill.moment == Moment::kFirstWriteLater || kill.moment == Moment::kLastWriteLater)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    for (const char* frame : {"o0000.png", "o0001.png"})
        if (HasTemporary(outDir, frame))
            outcome.writingAtKill.insert(frame);
    if (!ended) {
        ::kill(child, kill.signal);
        EXPECT_EQ(child, waitpid(child, &outcome.status, 0));
    }
    outcome.said = ScratchFolder::Read(saidPath);
    return outcome;
}

TEST(StopSignal, AKilledRenderLeavesNoTemporaryAndEveryFrameWholeOrAsItWas) {
    ScratchFolder scratch;
    const std::string in = LargeInput(scratch);
    const std::string outDir = scratch.MakeFolder("out");
    // Each signal as a frame's write begins and late in the last one, and at
    // one further moment.
    const Kill kills[] = {
        {SIGTERM, Moment::kFirstWrite},    {SIGTERM, Moment::kLastWriteLater},
        {SIGTERM, Moment::kRendering},     {SIGHUP, Moment::kFirstWrite},
        {SIGHUP, Moment::kLastWriteLater}, {SIGHUP, Moment::kFirstWriteLater},
        {SIGINT, Moment::kFirstWrite},     {SIGINT, Moment::kLastWriteLater},
        {SIGINT, Moment::kLastWrite},
    };
    int keptDuringWrite = 0;
    for (const Kill& kill : kills) {
        const std::string name =
            std::string(strsignal(kill.signal)) + " at moment " + std::to_string(int(kill.moment));
        fs::remove_all(outDir);
        for (const char* frame : {"o0000.png", "o0001.png"})
            scratch.Write("out/" + std::string(frame), kEarlier);
        const Outcome o = RunAndKill(scratch, in, outDir, kill);
        // Once the run is over (both frames written) and has put the handlers
        // back, a signal ends the process as the system does.
        const bool afterTheRun = WIFSIGNALED(o.status) && WTERMSIG(o.status) == kill.signal &&
                                 o.said.find("rendered frame 2 of 2") != std::string::npos;
        if (!afterTheRun) {
            EXPECT_TRUE(WIFEXITED(o.status)) << name << ": " << o.said;
            if (WIFEXITED(o.status)) {
                EXPECT_EQ(128 + kill.signal, WEXITSTATUS(o.status)) << name << ": " << o.said;
            }
            const char* signalName = kill.signal == SIGTERM  ? "SIGTERM"
                                     : kill.signal == SIGHUP ? "SIGHUP"
                                                             : "SIGINT";
            EXPECT_NE(std::string::npos, o.said.find(std::string("by ") + signalName))
                << name << ": " << o.said;
        }
        std::vector<std::string> entries;
        for (const auto& entry : fs::directory_iterator(outDir))
            entries.push_back(entry.path().filename().string());
        std::sort(entries.begin(), entries.end());
        EXPECT_EQ((std::vector<std::string>{"o0000.png", "o0001.png"}), entries) << name;
        for (const char* frame : {"o0000.png", "o0001.png"}) {
            const std::string path = outDir + "/" + frame;
            if (ScratchFolder::Read(path) == kEarlier) {
                keptDuringWrite += int(o.writingAtKill.count(frame));
                continue;
            }
            PngFrame written;
            std::string error;
            EXPECT_TRUE(written.Read(path, error)) << name << ": " << frame << ": " << error;
            EXPECT_EQ(kWidth, written.Width()) << name << ": " << frame;
        }
    }
    // Some kills landed while a frame was being written and stopped it.
    EXPECT_GT(keptDuringWrite, 0);
}

} // namespace
