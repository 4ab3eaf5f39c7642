// zkt-host ended by INT, TERM or HUP, whatever moment of a render the
// signal lands in: no temporary file stays in the output folder, each
// frame's file is whole or as it was before, and the run says which frames
// it wrote and how to finish it, then ends by that signal, so that a script
// around it stops there.
#include "HostInputFrame.h"
#include "HostProcess.h"
#include "PngImage.h"
#include "ScratchFolder.h"
#include "StopSignals.h"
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
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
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

// Whether the process has mapped a plug-in: its render is loading the
// effect, or further on.
bool LoadsEffect(pid_t pid) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find(".aex") != std::string::npos || line.find(".ab8") != std::string::npos)
            return true;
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
    kRendering,     // once the effect loads, before any write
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
    // The three are caught from the start; the render has begun once the
    // effect loads.
    waitFor([&] { return Catches(child, kill.signal) && LoadsEffect(child); }, deadline);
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
            // Without the run's line the signal came once the effect was set
            // down: every frame is written.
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
            // The signal comes once zkt-host loads the effect: its render is on.
            using Clock = std::chrono::steady_clock;
            const auto deadline = Clock::now() + std::chrono::seconds(20);
            pid_t host = 0;
            while (Clock::now() < deadline && !(host && LoadsEffect(host))) {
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

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// zkt-host started with args, its settings in the scratch folder, stderr
// into errFd (a file or a pipe), stdout into outFd if given, the stop
// signals at their defaults.
// asBackgroundJob: started as a script's shell starts a background job,
// with SIGINT and SIGQUIT ignored.
pid_t StartHost(const ScratchFolder& scratch, std::vector<std::string> args, int errFd,
                const std::string& cpus = std::string(), bool asBackgroundJob = false,
                int outFd = -1) {
    args.insert(args.begin(), {ZKT_TEST_HOST, "--plugins", kDir});
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::string home = "ZKT_HOME=" + (scratch / "home");
    std::string workers = "ZKT_CPUS=" + cpus;
    std::vector<char*> envp = {home.data()};
    if (!cpus.empty())
        envp.push_back(workers.data());
    envp.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        dup2(errFd, 2);
        if (outFd >= 0)
            dup2(outFd, 1);
        DefaultStopSignals();
        if (asBackgroundJob) {
            signal(SIGINT, SIG_IGN);
            signal(SIGQUIT, SIG_IGN);
        }
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    return child;
}

// The child's wait status once it ends, or -1 when it has not ended by the
// deadline (then it is killed).
int WaitUntil(pid_t child, Clock::time_point deadline) {
    int status = 0;
    while (Clock::now() < deadline) {
        if (waitpid(child, &status, WNOHANG) == child)
            return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return -1;
}

std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Whether the process has the file open.
bool HasOpen(pid_t pid, const std::string& path) {
    std::error_code error;
    for (fs::directory_iterator fd("/proc/" + std::to_string(pid) + "/fd", error), end;
         !error && fd != end; fd.increment(error)) {
        std::error_code unread;
        if (fs::read_symlink(fd->path(), unread) == path)
            return true;
    }
    return false;
}

// Stops the child where it is (SIGSTOP cannot be caught), sends it the signal
// and lets it go on, so that the signal lands at that very moment; waits for
// its end. False when it had ended before it could be stopped.
bool SignalWhereItIs(pid_t child, int signal, int& status) {
    kill(child, SIGSTOP);
    if (waitpid(child, &status, WUNTRACED) != child || !WIFSTOPPED(status))
        return false;
    kill(child, signal);
    kill(child, SIGCONT);
    return waitpid(child, &status, 0) == child;
}

// A script's background job (SIGINT ignored) and a job of a terminal, given
// SIGINT or SIGTERM while a large first frame is read, before the effect is
// set up: the run ends by the signal, says so with its range and leaves no
// frame.
TEST(StopSignal, ASignalWhileTheFirstFrameIsReadEndsTheRunByIt) {
    ScratchFolder scratch;
    const std::string in = fs::canonical(LargeInput(scratch)).string();
    const std::string said = scratch / "said.txt";
    for (int signal : {SIGINT, SIGTERM})
        for (bool background : {true, false}) {
            SCOPED_TRACE(std::string(zkthost::StopSignalName(signal)) +
                         (background ? " to a background job" : ""));
            const std::string out = scratch / "out";
            fs::remove_all(out);
            fs::create_directories(out);
            const int fd = open(said.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const pid_t child =
                StartHost(scratch,
                          {"render", "ZKT Brightness-Contrast", "-i", in, "-o", out + "/o####.png",
                           "--frames", "1001-1002", "--bpc", "8"},
                          fd, std::string(), background);
            close(fd);
            ASSERT_GT(child, 0);
            const auto deadline = Clock::now() + std::chrono::seconds(20);
            while (Clock::now() < deadline && !HasOpen(child, in))
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            int status = 0;
            ASSERT_TRUE(SignalWhereItIs(child, signal, status))
                << "the run ended first: " << ScratchFolder::Read(said);
            const std::string text = ScratchFolder::Read(said);
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal)
                << "wait status " << status << ": " << text;
            const std::string last = LastLine(text);
            EXPECT_EQ(0u, last.rfind(std::string("zkt-host: interrupted by ") +
                                     zkthost::StopSignalName(signal)))
                << text;
            const std::string rest = "; no frame written; to finish: --frames 1001-1002";
            EXPECT_EQ(rest, last.substr(last.size() - std::min(last.size(), rest.size()))) << text;
            EXPECT_TRUE(Entries(out).empty()) << text;
        }
}

// Every command given a stop signal from the moment zkt-host catches it on,
// started as a script's background job (SIGINT ignored): a run caught before
// its end ends by the signal whatever it was doing (loading, setting up,
// rendering, answering), a render with its frames whole as its last line
// says, or none or all of them without one; only a run that had ended first
// exits as it would.
TEST(StopSignal, AnEarlySignalEndsEveryCommandByTheSignal) {
    ScratchFolder scratch;
    std::string error;
    const std::string in = scratch / "small.png";
    ASSERT_TRUE(hostinput::WriteFrame(in, 16, 12, error)) << error;
    const std::string out = scratch / "out", said = scratch / "said.txt";
    const std::string told = scratch / "told.txt";
    const std::string effect = "ZKT Brightness-Contrast";
    const std::vector<std::vector<std::string>> commands = {
        {"render", effect, "-i", in, "-o", out + "/o####.png", "--frames", "1-2"},
        {"params", effect},
        {"list"},
        {"about", effect},
        {"event", effect},
        {"dialog", effect},
    };
    const int delays[] = {0, 1, 2, 4, 8, 16, 32, 64}; // ms after zkt-host catches SIGINT
    for (const std::vector<std::string>& command : commands)
        for (int signal : {SIGINT, SIGTERM})
            for (int delay : delays) {
                SCOPED_TRACE(command[0] + ", " + zkthost::StopSignalName(signal) + " " +
                             std::to_string(delay) + " ms in");
                fs::remove_all(out);
                fs::create_directories(out);
                const int fd = open(said.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                const int outFd = open(told.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                const pid_t child = StartHost(scratch, command, fd, std::string(), true, outFd);
                close(fd);
                close(outFd);
                ASSERT_GT(child, 0);
                const auto deadline = Clock::now() + std::chrono::seconds(20);
                int status = 0;
                bool ended = false;
                while (Clock::now() < deadline && !Catches(child, SIGINT))
                    if ((ended = waitpid(child, &status, WNOHANG) == child))
                        break;
                // On a busy machine a quick command may end before this test
                // sees it catch the signal: it ended first.
                if (!ended)
                    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
                const bool caught = !ended && SignalWhereItIs(child, signal, status);
                const std::string text = ScratchFolder::Read(said);
                if (delay == 0 && !ended) {
                    EXPECT_TRUE(caught) << "the run ended at once: " << text;
                }
                if (caught) {
                    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal)
                        << "wait status " << status << ": " << text;
                } else {
                    EXPECT_TRUE(WIFEXITED(status)) << "wait status " << status << ": " << text;
                }
                if (command[0] != "render")
                    continue;
                const std::vector<std::string> frames = Entries(out);
                const std::string last = LastLine(text);
                const std::vector<std::string> whole = {"o0001.png", "o0002.png"};
                size_t written = whole.size();
                if (caught && last.rfind("zkt-host: interrupted by", 0) == 0) {
                    written = size_t(std::max(0, FramesWrittenBy(last, 1)));
                } else if (caught) {
                    EXPECT_TRUE(frames.empty() || frames == whole) << text;
                    written = frames.empty() ? 0 : whole.size();
                } else {
                    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
                }
                written = std::min(written, whole.size());
                EXPECT_EQ(std::vector<std::string>(whole.begin(), whole.begin() + written), frames)
                    << text;
            }
}

// A frame of the sequence, a neighbour frame an effect reads, a layer's
// file and the one input that are no regular file (a FIFO, a folder, a
// device, a socket) are refused in words before they are opened: the run
// never waits on them, the frames before are written and the last line
// says where to pick the run up.
TEST(StopSignal, AFrameOrLayerThatIsNoRegularFileIsRefusedInWordsWithoutWaiting) {
    ScratchFolder scratch;
    std::string error;
    const std::string seq = scratch.MakeFolder("seq"), lay = scratch.MakeFolder("lay");
    for (int frame : {1001, 1002, 1003, 1005}) {
        ASSERT_TRUE(
            hostinput::WriteFrame(seq + "/s" + std::to_string(frame) + ".png", 16, 12, error))
            << error;
        ASSERT_TRUE(
            hostinput::WriteFrame(lay + "/l" + std::to_string(frame) + ".png", 16, 12, error))
            << error;
    }
    const std::string fifo = scratch / "fifo.png", folder = scratch.MakeFolder("folder.png");
    const std::string device = scratch / "device.png", socketFile = scratch / "socket.png";
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0644));
    ASSERT_EQ(0, symlink("/dev/null", device.c_str()));
    {
        const int s = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socketFile.c_str(), sizeof address.sun_path - 1);
        ASSERT_EQ(0, bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address)) << socketFile;
        close(s);
    }
    const std::string plate = scratch / "plate.png";
    ASSERT_TRUE(hostinput::WriteFrame(plate, 16, 12, error)) << error;
    const struct Case {
        std::string what; // the name in the place of a file
        const char* kind;
        std::vector<std::string> render; // after "render"
        std::string said;                // the line that refuses it
        std::string last;                // the run's last line
    } cases[] = {
        {fifo,
         "a FIFO",
         {"ZKT Brightness-Contrast", "-i", seq + "/s####.png", "-o", "OUT/b####.png", "--frames",
          "1001-1005"},
         "zkt-host: frame 1004: ZKT Brightness-Contrast reads frame 1004: SEQ is a link to a FIFO, "
         "not a "
         "regular file",
         "zkt-host: stopped at frame 1004 (exit 1); frames 1001-1003 written, each complete; to "
         "finish: --frames 1004-1005"},
        {folder,
         "a folder",
         {"ZKT Brightness-Contrast", "-i", seq + "/s####.png", "-o", "OUT/b####.png", "--frames",
          "1003-1005"},
         "zkt-host: frame 1004: ZKT Brightness-Contrast reads frame 1004: SEQ is a link to a "
         "folder, not a "
         "regular file",
         "zkt-host: stopped at frame 1004 (exit 1); frame 1003 written, complete; to finish: "
         "--frames 1004-1005"},
        {device,
         "a device",
         {"ZKT Brightness-Contrast", "-i", seq + "/s####.png", "-o", "OUT/b####.png", "--frames",
          "1004"},
         "zkt-host: frame 1004: ZKT Brightness-Contrast reads frame 1004: SEQ is a link to a "
         "device, not a "
         "regular file",
         ""},
        {socketFile,
         "a socket",
         {"ZKT Brightness-Contrast", "-i", seq + "/s####.png", "-o", "OUT/b####.png", "--frames",
          "1004"},
         "zkt-host: frame 1004: ZKT Brightness-Contrast reads frame 1004: SEQ is a link to a "
         "socket, not a "
         "regular file",
         ""},
        // The neighbour that frame 1003 reads.
        {fifo,
         "a FIFO",
         {"ZKT Motion Blur", "-i", seq + "/s####.png", "-o", "OUT/m####.png", "--frames", "1003"},
         "zkt-host: frame 1003: ZKT Motion Blur reads frame 1004: SEQ is a link to a FIFO, not a "
         "regular "
         "file",
         ""},
        // A layer's sequence, and a layer of one file.
        {fifo,
         "a FIFO",
         {"ZKT Composite", "-i", seq + "/s####.png", "-o", "OUT/c####.png", "--frames", "1003-1004",
          "--bpc", "8", "--layer", "Mix Layer=" + lay + "/l####.png"},
         "zkt-host: frame 1004: ZKT Composite reads frame 1004 of layer Mix Layer: LAY is a link "
         "to a FIFO, "
         "not a regular file",
         "zkt-host: stopped at frame 1004 (exit 1); frame 1003 written, complete; to finish: "
         "--frames 1004"},
        {fifo,
         "a FIFO",
         {"ZKT Composite", "-i", plate, "-o", "OUT/c.png", "--bpc", "8", "--layer",
          "Mix Layer=" + fifo},
         "zkt-host: no image " + fifo + " for Mix Layer: " + fifo +
             " is a FIFO, not a regular file",
         ""},
        // The one input, a FIFO (no pipe is read from its start again) or a
        // device.
        {fifo,
         "a FIFO",
         {"ZKT Brightness-Contrast", "-i", fifo, "-o", "OUT/b.png"},
         "zkt-host: frame 0: ZKT Brightness-Contrast reads frame 0: " + fifo +
             " is a FIFO, not a regular file",
         ""},
        {"/dev/zero",
         "a device",
         {"ZKT Brightness-Contrast", "-i", "/dev/zero", "-o", "OUT/b.png"},
         "zkt-host: frame 0: ZKT Brightness-Contrast reads frame 0: /dev/zero is a device, not a "
         "regular file",
         ""},
    };
    const std::string said = scratch / "said.txt";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.render[0] + " over " + c.kind + ": " + c.said);
        const std::string out = scratch / "out";
        fs::remove_all(out);
        fs::create_directories(out);
        // The name that is no file stands where the sequences' frame 1004 is,
        // through a link, which the refusal names as one.
        const std::string seqFrame = seq + "/s1004.png", layFrame = lay + "/l1004.png";
        fs::remove(seqFrame);
        fs::remove(layFrame);
        const bool layer = c.said.find(" of layer ") != std::string::npos;
        if (c.what != "/dev/zero")
            fs::create_symlink(c.what, layer ? layFrame : seqFrame);
        if (layer) {
            ASSERT_TRUE(hostinput::WriteFrame(seqFrame, 16, 12, error)) << error;
        }
        std::vector<std::string> args = {"render"};
        for (std::string word : c.render) {
            if (word.rfind("OUT/", 0) == 0)
                word = out + word.substr(3);
            args.push_back(word);
        }
        auto named = [&](std::string line) {
            for (auto [from, to] :
                 {std::pair<std::string, std::string>{"SEQ", seqFrame}, {"LAY", layFrame}})
                if (size_t at = line.find(" " + from + " "); at != std::string::npos)
                    line.replace(at + 1, from.size(), to);
            return line;
        };
        const int fd = open(said.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const pid_t child = StartHost(scratch, args, fd);
        close(fd);
        ASSERT_GT(child, 0);
        const int status = WaitUntil(child, Clock::now() + std::chrono::seconds(10));
        const std::string text = ScratchFolder::Read(said);
        ASSERT_NE(-1, status) << "the run waited: " << text;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1)
            << "wait status " << status << ": " << text;
        EXPECT_NE(std::string::npos, text.find(named(c.said) + "\n")) << text;
        if (!c.last.empty()) {
            EXPECT_EQ(c.last, LastLine(text)) << text;
        }
        for (const std::string& entry : Entries(out))
            EXPECT_NE('.', entry[0]) << "a temporary file is left: " << entry;
        fs::remove(seqFrame);
        fs::remove(layFrame);
    }
}

// A frame that an effect takes long to draw: Film Damage's dirt at its
// densest and largest (some 15 s for a 320x240 frame on one worker, and for
// a 640x480 frame on four).
std::vector<std::string> LongFilmDamage(const std::string& in, const std::string& out) {
    return {"render", "ZKT Film Damage",
            "-i",     in,
            "-o",     out,
            "--set",  "Dirt Density=1000",
            "--set",  "Dirt Random Seed=10000",
            "--set",  "Min Dirt Radius=20",
            "--set",  "Max Dirt Radius=50",
            "--set",  "Dirt Complexity=300",
            "--set",  "Dirt Gradient=100"};
}

// A run sent its signals, 300 ms apart, once it is ready (catching them,
// and whatever more the test waits for) and 300 ms on.
struct SignalledRun {
    std::vector<int> signals;
    double within; // seconds from the last signal
    pid_t child = -1;
    std::function<bool()> ready = [] { return true; };
    Clock::time_point last = {};
    int status = -1; // -1: still running 20 s after the last signal
    double took = 0;
};

// The runs side by side, so that the waits for the bound overlap.
void SignalAll(std::vector<SignalledRun>& runs) {
    for (SignalledRun& run : runs) {
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        while (Clock::now() < deadline && !(LoadsEffect(run.child) && run.ready()))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    for (size_t k = 0; k < 2; ++k) {
        if (k)
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        for (SignalledRun& run : runs)
            if (k < run.signals.size()) {
                run.last = Clock::now();
                kill(run.child, run.signals[k]);
            }
    }
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    for (bool waiting = true; waiting && Clock::now() < deadline;) {
        waiting = false;
        for (SignalledRun& run : runs) {
            if (run.status != -1)
                continue;
            int status = 0;
            if (waitpid(run.child, &status, WNOHANG) == run.child) {
                run.status = status;
                run.took = SecondsSince(run.last);
            } else {
                waiting = true;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    for (SignalledRun& run : runs)
        if (run.status == -1) {
            kill(run.child, SIGKILL);
            waitpid(run.child, nullptr, 0);
        }
}

std::string Signals(const SignalledRun& run) {
    std::string names;
    for (int signal : run.signals)
        names += std::string(names.empty() ? "" : " then ") + zkthost::StopSignalName(signal);
    return names;
}

// SIGINT or SIGTERM into a render of an effect that takes long, once or
// twice: the run ends by the signal that ended it, the frame not written
// and its last line told. On one worker the effect asks for the abort
// often and stops at once; on four its bands run on, and the run ends
// within the bound from the first signal, or at once at the second. A
// script's background job, started with SIGINT ignored, stops alike.
TEST(StopSignal, ALongEffectEndsPromptlyWithinTheBoundOrAtTheSecondSignal) {
    ScratchFolder scratch;
    std::string error;
    // On one worker a 320x240 frame, whose particles each take a moment;
    // on four a 640x480 frame, so that the bands run on well past the bound.
    const std::string small = scratch / "small.png", large = scratch / "large.png";
    ASSERT_TRUE(hostinput::WriteFrame(small, 320, 240, error)) << error;
    ASSERT_TRUE(hostinput::WriteFrame(large, 640, 480, error)) << error;
    const double bound = zkthost::kStopBoundSeconds + 1.5;
    std::vector<SignalledRun> runs = {
        {{SIGINT}, 1.5},          {{SIGTERM}, 1.5},        {{SIGINT}, bound}, {{SIGTERM}, bound},
        {{SIGTERM, SIGINT}, 1.0}, {{SIGINT, SIGINT}, 1.0}, {{SIGINT}, 1.5},
    };
    const char* workers[] = {"1", "1", "4", "4", "4", "4", "1"};
    const bool background[] = {false, false, false, false, false, false, true};
    for (size_t i = 0; i < runs.size(); ++i) {
        const std::string out = scratch.MakeFolder("out" + std::to_string(i));
        const int fd = open((scratch / ("said" + std::to_string(i))).c_str(),
                            O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const std::string& in = workers[i] == std::string("1") ? small : large;
        runs[i].child =
            StartHost(scratch, LongFilmDamage(in, out + "/fd.png"), fd, workers[i], background[i]);
        close(fd);
        ASSERT_GT(runs[i].child, 0);
    }
    SignalAll(runs);
    for (size_t i = 0; i < runs.size(); ++i) {
        const SignalledRun& run = runs[i];
        const int ending = run.signals.back();
        SCOPED_TRACE(std::string("ZKT_CPUS=") + workers[i] + ", " + Signals(run) +
                     (background[i] ? ", a background job" : ""));
        const std::string text = ScratchFolder::Read(scratch / ("said" + std::to_string(i)));
        ASSERT_NE(-1, run.status) << "still running 20 s after the signal: " << text;
        EXPECT_LT(run.took, run.within) << text;
        EXPECT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == ending)
            << "wait status " << run.status << ": " << text;
        const std::string last = LastLine(text);
        EXPECT_EQ(0u, last.rfind(std::string("zkt-host: interrupted by ") +
                                 zkthost::StopSignalName(ending)))
            << text;
        EXPECT_NE(std::string::npos, last.find("; no frame written; to finish: --frames 0"))
            << text;
        EXPECT_TRUE(Entries(scratch / ("out" + std::to_string(i))).empty()) << text;
    }
}

// A run that waits on what it writes to stderr (a pipe no one reads, as
// `2>&1 | less` that the user leaves): a stop signal ends it by the signal
// within the bound, and a second one at once; its last line cannot be
// told there and is not waited for. The frame written before is whole and
// no temporary is left.
TEST(StopSignal, ARunWaitingOnAFullPipeEndsWithinTheBoundOrAtTheSecondSignal) {
    ScratchFolder scratch;
    std::string error;
    const std::string in = scratch / "small.png";
    ASSERT_TRUE(hostinput::WriteFrame(in, 16, 12, error)) << error;
    const double bound = zkthost::kStopBoundSeconds + 1.5;
    std::vector<SignalledRun> runs = {
        {{SIGINT}, bound},
        {{SIGTERM}, bound},
        {{SIGINT, SIGTERM}, 1.0},
        {{SIGTERM, SIGTERM}, 1.0},
    };
    std::vector<int> readEnds;
    for (size_t i = 0; i < runs.size(); ++i) {
        const std::string out = scratch.MakeFolder("out" + std::to_string(i));
        int channel[2];
        ASSERT_EQ(0, pipe(channel));
        // Full before the run starts: its first progress line waits.
        fcntl(channel[1], F_SETFL, O_NONBLOCK);
        const std::string filler(4096, 'x');
        while (write(channel[1], filler.data(), filler.size()) > 0) {
        }
        fcntl(channel[1], F_SETFL, 0);
        runs[i].child = StartHost(scratch,
                                  {"render", "ZKT Brightness-Contrast", "-i", in, "-o",
                                   out + "/o####.png", "--frames", "1-3"},
                                  channel[1]);
        close(channel[1]);
        readEnds.push_back(channel[0]);
        ASSERT_GT(runs[i].child, 0);
        // The first frame is told once it is whole.
        runs[i].ready = [first = out + "/o0001.png"] { return fs::exists(first); };
    }
    SignalAll(runs);
    for (int fd : readEnds)
        close(fd);
    for (size_t i = 0; i < runs.size(); ++i) {
        const SignalledRun& run = runs[i];
        const int ending = run.signals.back();
        SCOPED_TRACE(Signals(run));
        ASSERT_NE(-1, run.status) << "still running 20 s after the signal";
        EXPECT_LT(run.took, run.within);
        EXPECT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == ending)
            << "wait status " << run.status;
        const std::string out = scratch / ("out" + std::to_string(i));
        EXPECT_EQ(std::vector<std::string>{"o0001.png"}, Entries(out));
        PngFrame whole;
        EXPECT_TRUE(whole.Read(out + "/o0001.png", error)) << error;
    }
}

// Every signal whose default ends the process, while a preset save or a
// dialog's options write is held with its temporary written, before it
// takes the file's place: the process ends by the signal, the temporary
// removed and the file as it was, also where the file system has neither
// the exchange nor hard links. So too a new preset's save there, held with
// the name made where the preset is to be written: that file is removed
// as well, the name left free.
TEST(StopSignal, ASignalDuringASettingsWriteRemovesItsTemporary) {
    ScratchFolder scratch;
    const std::string home = scratch / "home";
    const std::string presets = home + "/ZKT Presets 3.0 AE/ZKT Twirl";
    const std::string options = "VornakFX ZKT.ini";
    auto save = [](const std::string& angle, const std::string& name = "keep.zkp") {
        return std::vector<std::string>{"--plugins", kDir,
                                        "event",     "ZKT Twirl",
                                        "--set",     "Twirl Angle=" + angle,
                                        "--reply",   "file-dialog=1:" + name,
                                        "--reply",   "message-box=6",
                                        "--click",   "1@30,22"};
    };
    const std::string out = scratch / "out.txt", err = scratch / "err.txt";
    ASSERT_EQ(0, RunHostProcess(ZKT_TEST_HOST, save("33"), {"ZKT_HOME=" + home}, out, err).code);
    fs::create_directories(home);
    std::ofstream(home + "/" + options) << "3 1\n4 268435456\n5 3\n";
    const struct {
        const char* what;
        std::vector<std::string> words;
        std::string folder, name;
        std::string hook = "ZKT_TEST_HOLD_WRITE", fileSystem = "";
    } writes[] = {
        {"a save over a preset", save("77"), presets, "keep.zkp"},
        {"an options dialog's write",
         {"--plugins", kDir, "dialog", "ZKT Glint", "--reply", "dialog=2001:toggle", "--reply",
          "dialog=1"},
         home,
         options},
        {"a save over a preset, no exchange nor links", save("77"), presets, "keep.zkp",
         "ZKT_TEST_HOLD_WRITE", "ZKT_TEST_NO_LINKS=1"},
        {"a new preset, its name made", save("77", "new.zkp"), presets, "new.zkp",
         "ZKT_TEST_HOLD_RESERVED", "ZKT_TEST_NO_LINKS=1"},
    };
    // Ctrl-C, a job's kill, a closed terminal, Ctrl-\, a farm's CPU limit,
    // a closed pipe and the others a script or a tool may send.
    const int signals[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT,   SIGUSR1, SIGUSR2,
                           SIGPIPE, SIGALRM, SIGXCPU, SIGVTALRM, SIGPROF, SIGRTMIN};
    // No core file of SIGQUIT or SIGXCPU in the working folder.
    rlimit core = {};
    getrlimit(RLIMIT_CORE, &core);
    const rlimit noCore = {0, core.rlim_max};
    setrlimit(RLIMIT_CORE, &noCore);
    for (int signal : signals)
        for (const auto& c : writes) {
            SCOPED_TRACE(std::string(c.what) + ", signal " + std::to_string(signal));
            const std::string file = c.folder + "/" + c.name;
            const bool made = fs::exists(file);
            const std::string before = ScratchFolder::Read(file);
            ASSERT_TRUE(!made || !before.empty());
            HeldWrite held(c.name, scratch / "hold", c.hook);
            std::vector<std::string> env = {"ZKT_HOME=" + home, held.Env()};
            if (!c.fileSystem.empty())
                env.push_back(c.fileSystem);
            const pid_t child = StartHostProcess(ZKT_TEST_HOST, c.words, env, out, err);
            ASSERT_TRUE(held.WaitHeld(child)) << ScratchFolder::Read(err);
            auto temporaries = [&] {
                std::vector<std::string> found;
                for (const std::string& name : Entries(c.folder))
                    if (name.rfind(c.name + ".tmp.", 0) == 0)
                        found.push_back(name);
                return found;
            };
            EXPECT_EQ(1u, temporaries().size());
            kill(child, signal);
            const HostProcessEnd end = FinishHostProcess(child, err);
            EXPECT_EQ(signal, end.signal) << "exit " << end.code << ": " << end.err;
            EXPECT_TRUE(temporaries().empty());
            EXPECT_EQ(made, fs::exists(file));
            EXPECT_EQ(before, ScratchFolder::Read(file));
        }
    setrlimit(RLIMIT_CORE, &core);
}

// A signal whose removal of a preset save's temporary does not return (as
// on a mount that stopped answering; the writer's hook has the removal
// wait on a FIFO no one opens): the process still ends by the signal, the
// temporary left and named as one a hard kill leaves, the file as it was.
// A new preset's save where the file system has no hard links, held with
// its name made, leaves that file too, named alike.
TEST(StopSignal, ASignalWhoseCleanUpWaitsStillEndsTheProcessNamingWhatIsLeft) {
    ScratchFolder scratch;
    const std::string home = scratch / "home";
    const std::string presets = home + "/ZKT Presets 3.0 AE/ZKT Twirl";
    auto save = [](const std::string& angle, const std::string& name = "keep.zkp") {
        return std::vector<std::string>{"--plugins", kDir,
                                        "event",     "ZKT Twirl",
                                        "--set",     "Twirl Angle=" + angle,
                                        "--reply",   "file-dialog=1:" + name,
                                        "--reply",   "message-box=6",
                                        "--click",   "1@30,22"};
    };
    const std::string out = scratch / "out.txt", err = scratch / "err.txt";
    ASSERT_EQ(0, RunHostProcess(ZKT_TEST_HOST, save("33"), {"ZKT_HOME=" + home}, out, err).code);
    const std::string hung = scratch / "hung";
    ASSERT_EQ(0, mkfifo(hung.c_str(), 0600));
    const struct {
        int signal;
        std::string name, hook, fileSystem;
    } cases[] = {
        {SIGTERM, "keep.zkp", "ZKT_TEST_HOLD_WRITE", ""},
        {SIGUSR1, "keep.zkp", "ZKT_TEST_HOLD_WRITE", ""},
        {SIGTERM, "new.zkp", "ZKT_TEST_HOLD_RESERVED", "ZKT_TEST_NO_LINKS=1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + ", signal " + std::to_string(c.signal));
        const std::string file = presets + "/" + c.name;
        const bool made = fs::exists(file);
        const std::string before = ScratchFolder::Read(file);
        HeldWrite held(c.name, scratch / "hold", c.hook);
        std::vector<std::string> env = {"ZKT_HOME=" + home, held.Env(),
                                        "ZKT_TEST_HUNG_REMOVAL=" + hung};
        if (!c.fileSystem.empty())
            env.push_back(c.fileSystem);
        const pid_t child = StartHostProcess(ZKT_TEST_HOST, save("77", c.name), env, out, err);
        ASSERT_TRUE(held.WaitHeld(child)) << ScratchFolder::Read(err);
        // What the save has in the folder now: its temporary, and a new
        // name's file being made.
        std::vector<std::string> left;
        for (const std::string& name : Entries(presets))
            if (name.rfind(c.name + ".tmp.", 0) == 0 || (!made && name == c.name))
                left.push_back(name);
        ASSERT_EQ(made ? 1u : 2u, left.size());
        kill(child, c.signal);
        int status = 0;
        for (int i = 0; i < 2000 && waitpid(child, &status, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (waitpid(child, &status, WNOHANG) == 0) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
            FAIL() << "still running 20 s after the signal";
        }
        const std::string said = ScratchFolder::Read(err);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal)
            << "wait status " << status << ": " << said;
        for (const std::string& name : left) {
            EXPECT_NE(std::string::npos,
                      said.find("zkt-host: its temporary file " + presets + "/" + name +
                                " may be left (its file system did not answer; it can be "
                                "deleted)\n"))
                << said;
            EXPECT_TRUE(fs::exists(presets + "/" + name));
            if (name != c.name)
                fs::remove(presets + "/" + name);
        }
        if (made)
            EXPECT_EQ(before, ScratchFolder::Read(file));
        else
            fs::remove(file);
    }
}

} // namespace
