// zkt-host ended by INT, TERM or HUP, whatever moment of a render the
// signal lands in: no temporary file stays in the output folder, each
// frame's file is whole or as it was before, and the run says which frames
// it wrote and how to finish it, then ends by that signal, so that a script
// around it stops there.
#include "HostInputFrame.h"
#include "PngImage.h"
#include "ScratchFolder.h"
#include "StoppedRunLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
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

// In a child before exec (async-signal-safe calls only): the stop signals
// at their default and none blocked, as a test run in the background must
// not hand its ignored signals on.
void DefaultStopSignals() {
    struct sigaction dfl = {};
    dfl.sa_handler = SIG_DFL;
    for (int s : {SIGINT, SIGTERM, SIGHUP})
        sigaction(s, &dfl, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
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

std::string OutName(int frame) {
    char name[32];
    std::snprintf(name, sizeof name, "o%04d.png", frame);
    return name;
}

enum class Moment {
    kRendering,     // once the handlers are in, before any write
    kBetweenFrames, // as the first frame's temporary appears (its render is over)
    kWriting,       // some way into the first frame's write (the next one renders)
    kMidRun,        // as the second frame's temporary appears
    kLastWrite,     // some way into the last frame's write
    kAfterLast,     // once the last frame's file is whole
};

struct Kill {
    int signal;
    Moment moment;
    bool earlier; // the output folder holds an earlier file of every frame's name
    bool time;    // one frame at --time 150 (frame 1) instead of --frames 1001-1003
};

struct Outcome {
    int status = 0;
    bool killed = false; // the run was still on at the moment
    std::string said;
};

Outcome RunAndKill(const ScratchFolder& scratch, const std::string& in, const std::string& outDir,
                   const Kill& kill, const std::vector<int>& frames) {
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
                                     "--bpc",
                                     "8"};
    if (kill.time)
        args.insert(args.end(), {"--time", "150"});
    else
        args.insert(args.end(), {"--frames", "1001-1003"});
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
        DefaultStopSignals();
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
    const std::string firstOut = OutName(frames.front()), lastOut = OutName(frames.back());
    switch (kill.moment) {
    case Moment::kRendering:
        break;
    case Moment::kBetweenFrames:
    case Moment::kWriting:
        waitFor([&] { return HasTemporary(outDir, firstOut); }, deadline);
        break;
    case Moment::kMidRun:
        waitFor([&] { return HasTemporary(outDir, OutName(frames[1])); }, deadline);
        break;
    case Moment::kLastWrite:
        waitFor([&] { return HasTemporary(outDir, lastOut); }, deadline);
        break;
    case Moment::kAfterLast:
        waitFor(
            [&] {
                std::error_code ec;
                return !HasTemporary(outDir, lastOut) &&
                       fs::file_size(outDir + "/" + lastOut, ec) > kEarlier.size() && !ec;
            },
            deadline);
        break;
    }
    if (kill.moment == Moment::kWriting || kill.moment == Moment::kLastWrite)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!ended) {
        ::kill(child, kill.signal);
        outcome.killed = true;
        EXPECT_EQ(child, waitpid(child, &outcome.status, 0));
    }
    outcome.said = ScratchFolder::Read(saidPath);
    return outcome;
}

// Each signal at each moment of a render, into an empty output folder and
// into one that holds earlier files of every frame's name: the run ends by
// the signal, and its last line names the frames written and
// the option that finishes the run. Exactly the frames before the one that
// option starts at are new and whole; from it on none is (an earlier file
// stays as it was); no temporary file is left.
TEST(StopSignal, AKilledRenderSaysWhereToPickItUpAndLeavesExactlyThoseFramesWhole) {
    ScratchFolder scratch;
    const std::string in = LargeInput(scratch);
    const std::string outDir = scratch.MakeFolder("out");
    const Kill kills[] = {
        {SIGTERM, Moment::kRendering, false, false},
        {SIGTERM, Moment::kBetweenFrames, false, false},
        {SIGTERM, Moment::kWriting, true, false},
        {SIGTERM, Moment::kMidRun, false, false},
        {SIGTERM, Moment::kLastWrite, true, false},
        {SIGTERM, Moment::kAfterLast, false, false},
        {SIGHUP, Moment::kBetweenFrames, true, false},
        {SIGHUP, Moment::kWriting, false, false},
        {SIGHUP, Moment::kLastWrite, false, false},
        {SIGHUP, Moment::kAfterLast, true, false},
        {SIGINT, Moment::kRendering, true, false},
        {SIGINT, Moment::kWriting, false, false},
        {SIGINT, Moment::kMidRun, true, false},
        {SIGINT, Moment::kLastWrite, false, false},
        {SIGTERM, Moment::kRendering, false, true},
        {SIGTERM, Moment::kWriting, false, true},
        {SIGINT, Moment::kWriting, true, true},
    };
    int stoppedWrites = 0, cutShort = 0;
    for (const Kill& kill : kills) {
        const std::string name =
            std::string(strsignal(kill.signal)) + " at moment " + std::to_string(int(kill.moment)) +
            (kill.earlier ? " over earlier files" : "") + (kill.time ? " at --time 150" : "");
        SCOPED_TRACE(name);
        const std::vector<int> frames =
            kill.time ? std::vector<int>{1} : std::vector<int>{1001, 1002, 1003};
        fs::remove_all(outDir);
        fs::create_directories(outDir);
        if (kill.earlier)
            for (int frame : frames)
                scratch.Write("out/" + OutName(frame), kEarlier);
        const Outcome o = RunAndKill(scratch, in, outDir, kill, frames);
        const std::string last = LastLine(o.said);
        int written = int(frames.size());
        // A run over before the last moments came (the signal may also
        // reach a process that has just ended) is a whole run.
        const bool over =
            kill.moment == Moment::kAfterLast && WIFEXITED(o.status) && WEXITSTATUS(o.status) == 0;
        if (!o.killed || over) {
            EXPECT_TRUE(kill.moment == Moment::kLastWrite || kill.moment == Moment::kAfterLast)
                << o.said;
            EXPECT_TRUE(WIFEXITED(o.status) && WEXITSTATUS(o.status) == 0) << o.said;
        } else {
            // Ended by the signal, as a program that does not catch it.
            ASSERT_TRUE(WIFSIGNALED(o.status) && WTERMSIG(o.status) == kill.signal)
                << "wait status " << o.status << ": " << o.said;
            const char* signalName = kill.signal == SIGTERM  ? "SIGTERM"
                                     : kill.signal == SIGHUP ? "SIGHUP"
                                                             : "SIGINT";
            // Without the run's line the signal came once the run had put
            // the handlers back: every frame is written.
            if (last.rfind(std::string("zkt-host: interrupted by ") + signalName, 0) == 0) {
                written = FramesWrittenBy(last, frames.front());
                ASSERT_GE(written, 0) << "the last line names no frames written: " << o.said;
                ASSERT_LE(written, int(frames.size())) << o.said;
                // The option that finishes the run ends the line.
                const std::string finish =
                    kill.time ? (written == 0 ? "; to finish: --time 150" : "")
                              : FinishingOption(frames.front(), frames.back(), written);
                EXPECT_EQ(finish, last.substr(last.size() - std::min(last.size(), finish.size())))
                    << o.said;
                if (finish.empty()) {
                    EXPECT_EQ(std::string::npos, last.find("to finish")) << o.said;
                }
                stoppedWrites += int(o.said.find("stopped writing") != std::string::npos);
                cutShort += int(written < int(frames.size()));
            } else {
                EXPECT_EQ(std::string::npos, o.said.find("interrupted by")) << o.said;
            }
        }
        std::set<std::string> entries;
        for (const auto& entry : fs::directory_iterator(outDir))
            entries.insert(entry.path().filename().string());
        for (const std::string& entry : entries)
            EXPECT_NE('.', entry[0]) << "a temporary file is left: " << entry;
        for (size_t k = 0; k < frames.size(); ++k) {
            const std::string frame = OutName(frames[k]);
            const std::string path = outDir + "/" + frame;
            if (int(k) >= written) {
                if (kill.earlier)
                    EXPECT_EQ(kEarlier, ScratchFolder::Read(path)) << frame << ": " << o.said;
                else
                    EXPECT_FALSE(entries.count(frame)) << frame << ": " << o.said;
                continue;
            }
            PngFrame whole;
            std::string error;
            EXPECT_TRUE(whole.Read(path, error)) << frame << ": " << error << ": " << o.said;
            EXPECT_EQ(kWidth, whole.Width()) << frame;
        }
    }
    // Some kills stopped a write, and some left frames of the run to finish.
    EXPECT_GT(stoppedWrites, 0);
    EXPECT_GT(cutShort, 0);
}

// zkt-host in the job, once it has started: the job itself after its exec,
// or a child of the script.
pid_t HostOf(pid_t job) {
    auto isHost = [](pid_t pid) {
        std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
        std::string name;
        return std::getline(comm, name) && name == "zkt-host";
    };
    if (isHost(job))
        return job;
    std::ifstream children("/proc/" + std::to_string(job) + "/task/" + std::to_string(job) +
                           "/children");
    for (pid_t pid = 0; children >> pid;)
        if (isHost(pid))
            return pid;
    return 0;
}

// Whether the process is there and not yet ended.
bool Running(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return false;
    const size_t paren = line.rfind(')');
    return paren != std::string::npos && paren + 2 < line.size() && line[paren + 2] != 'Z';
}

// bash SCRIPT started in a process group of its own, as a shell starts a
// job, its stdout into steps, with the stop signals and SIGPIPE at their
// defaults.
pid_t StartJob(const ScratchFolder& scratch, const std::string& script, const std::string& steps) {
    std::string home = "ZKT_HOME=" + (scratch / "home");
    std::string path = "PATH=/usr/bin:/bin";
    std::vector<char*> envp = {home.data(), path.data(), nullptr};
    std::string bash = "/bin/bash", file = script;
    std::vector<char*> argv = {bash.data(), file.data(), nullptr};
    const pid_t child = fork();
    if (child == 0) {
        setpgid(0, 0);
        const int fd = open(steps.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0)
            dup2(fd, 1);
        DefaultStopSignals();
        struct sigaction dfl = {};
        dfl.sa_handler = SIG_DFL;
        sigaction(SIGPIPE, &dfl, nullptr);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    if (child > 0)
        setpgid(child, child);
    return child;
}

// A bash script of two steps, a render and a line after it, started in a
// process group of its own as a shell starts a job, and the signal sent to
// the group, as a terminal sends Ctrl-C or a hang-up and a job queue its
// kill: the script stops after the render (its second step never runs),
// which ends by the signal, alone in such a job as well.
TEST(StopSignal, AScriptStopsAtTheRenderThatASignalStopped) {
    ScratchFolder scratch;
    const std::string in = LargeInput(scratch);
    const std::string outDir = scratch.MakeFolder("out");
    const std::string said = scratch / "said.txt", steps = scratch / "steps.txt";
    const std::string render = "'" ZKT_TEST_HOST "' --plugins '" + kDir +
                               "' render 'ZKT Brightness-Contrast' -i '" + in + "' -o '" + outDir +
                               "/o####.png' --bpc 8 --frames 1001-1100 2>'" + said + "'";
    const std::string script = scratch.Write("two-steps.sh", render + "\necho step 2 ran\n");
    const std::string alone = scratch.Write("alone.sh", "exec " + render + "\n");
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        for (const std::string& job : {script, alone}) {
            SCOPED_TRACE(std::string(strsignal(signal)) +
                         (job == script ? " to the script" : " to zkt-host"));
            const pid_t child = StartJob(scratch, job, steps);
            ASSERT_GT(child, 0);
            // The signal comes once zkt-host catches it: its render is on.
            using Clock = std::chrono::steady_clock;
            const auto deadline = Clock::now() + std::chrono::seconds(20);
            pid_t host = 0;
            while (Clock::now() < deadline && !(host && Catches(host, signal))) {
                host = HostOf(child);
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            ASSERT_NE(0, host) << "zkt-host never started";
            killpg(child, signal);
            int status = 0;
            ASSERT_EQ(child, waitpid(child, &status, 0));
            // The script may end before zkt-host has said its last line.
            while (Clock::now() < deadline && Running(host))
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            const std::string text = ScratchFolder::Read(said);
            EXPECT_EQ(0u, LastLine(text).rfind("zkt-host: interrupted by", 0)) << text;
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal)
                << "wait status " << status << ": " << text;
            EXPECT_EQ("", ScratchFolder::Read(steps));
        }
}

// A script whose render's messages or output go through a pipe to a tool
// that the same Ctrl-C ends (tee, cat, grep), SIGINT sent to its group as a
// terminal sends it once the render has told a frame: the render's last
// words meet a closed pipe, which fails them and no more; zkt-host ends by
// SIGINT and the script stops there (its second step never runs).
TEST(StopSignal, AScriptWhoseRenderGoesThroughAPipeStopsAtCtrlC) {
    ScratchFolder scratch;
    const std::string in = scratch / "small.png";
    std::string error;
    ASSERT_TRUE(hostinput::WriteFrame(in, 16, 12, error)) << error;
    const std::string outDir = scratch.MakeFolder("out");
    const std::string log = scratch / "log.txt", steps = scratch / "steps.txt";
    // Small frames, enough of them that the render is still on at the signal.
    const std::string render = "'" ZKT_TEST_HOST "' --plugins '" + kDir +
                               "' render 'ZKT Brightness-Contrast' -i '" + in + "' -o '" + outDir +
                               "/o####.png' --bpc 8 --frames 1-4000";
    const std::string pipes[] = {
        " 2>&1 | tee '" + log + "' > /dev/null",
        " 2>&1 | cat > '" + log + "'",
        " 2>&1 | grep --line-buffered zkt-host > '" + log + "'",
        // Only stdout piped: the check-outs logged there each frame.
        " --log-checkouts 2> '" + log + "' | cat > /dev/null",
    };
    for (const std::string& pipe : pipes) {
        SCOPED_TRACE(pipe);
        std::filesystem::remove(log);
        const std::string script = scratch.Write("piped.sh", render + pipe + "\necho step 2 ran\n");
        const pid_t job = StartJob(scratch, script, steps);
        ASSERT_GT(job, 0);
        using Clock = std::chrono::steady_clock;
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        while (Clock::now() < deadline &&
               ScratchFolder::Read(log).find(" rendered (") == std::string::npos)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        killpg(job, SIGINT);
        int status = 0;
        ASSERT_EQ(job, waitpid(job, &status, 0));
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT)
            << "wait status " << status << ": " << ScratchFolder::Read(log);
        EXPECT_EQ("", ScratchFolder::Read(steps));
    }
}

} // namespace
