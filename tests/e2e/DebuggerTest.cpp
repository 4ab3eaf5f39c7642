// An installed render under a debugger, as a developer runs one: gdb reads
// each plug-in, twin and engine the render loaded by its file, with its
// symbols, whether it starts the render or attaches to one that runs, and
// the render goes on after gdb lets it go.
#include "HostInputFrame.h"
#include "HostProcess.h"
#include "InstalledBuild.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const char kGdb[] = "/usr/bin/gdb";

// What a render through the twin loads, each named in gdb's list of shared
// libraries by a path that leads to its file, its symbols read, and
// nothing by a descriptor.
void ExpectEachByItsFile(const std::string& listed, const std::string& zkt,
                         const std::vector<std::string>& files) {
    std::set<std::string> read;
    std::istringstream rows(listed);
    for (std::string row; std::getline(rows, row);) {
        const size_t yes = row.find(" Yes ");
        const size_t path = row.find('/', yes == std::string::npos ? row.size() : yes);
        std::error_code error;
        if (path != std::string::npos)
            read.insert(fs::weakly_canonical(row.substr(path), error).string());
    }
    for (const std::string& file : files)
        EXPECT_EQ(1u, read.count(fs::canonical(zkt + "/" + file).string())) << file << " in\n"
                                                                            << listed;
    EXPECT_EQ(std::string::npos, listed.find("/proc/")) << listed;
    EXPECT_EQ(std::string::npos, listed.find("Could not load shared library symbols")) << listed;
}

// What gdb said of a render let go after its breakpoint: no object seemed
// unloaded, by a descriptor's name or otherwise, no signal stopped it, and
// it ended with the build's frame.
void ExpectTheRenderWentOn(const std::string& said, const std::string& reference,
                           const std::string& frame) {
    EXPECT_EQ(std::string::npos, said.find("/proc/")) << said;
    EXPECT_EQ(std::string::npos, said.find("Temporarily disabling")) << said;
    EXPECT_EQ(std::string::npos, said.find("received signal")) << said;
    EXPECT_NE(std::string::npos, said.find("exited normally")) << said;
    EXPECT_EQ(ScratchFolder::Read(reference), ScratchFolder::Read(frame));
}

class Debugger : public ::testing::Test {
protected:
    void SetUp() override {
        if (access(kGdb, X_OK) != 0)
            GTEST_SKIP() << "no " << kGdb << " on this machine (./build.sh installs it)";
        Install(fScratch, fPrefix);
        if (HasFatalFailure())
            return;
        std::string error;
        ASSERT_TRUE(hostinput::WriteFrame(fScratch / "in.png", 10, 8, error)) << error;
    }

    std::vector<std::string> Render(const std::string& out) const {
        return {fPrefix + "/bin/zkt-host",
                "render",
                "ZKT Tritone",
                "--bpc",
                "8",
                "-i",
                fScratch / "in.png",
                "-o",
                out};
    }

    // gdb in batch mode, killed after a minute where it hangs; started from
    // folder, where one is given, with no PWD (as a tool's subprocess or
    // cron starts it) and env added.
    HostProcessEnd Gdb(std::vector<std::string> args, const std::string& folder = std::string(),
                       const std::vector<std::string>& added = {}) const {
        args.insert(args.begin(), {kGdb, "-nx", "-batch"});
        if (!folder.empty()) {
            args.insert(args.begin(), {"/usr/bin/env", "-C", folder, "-u", "PWD"});
            args.insert(args.begin() + 5, added.begin(), added.end());
        }
        args.insert(args.begin(), {"-s", "KILL", "60"});
        // A sanitizer's leak check cannot run under a debugger, and fails
        // the exit of a render that reaches its end.
        std::vector<std::string> env = Environment();
        env.push_back("ASAN_OPTIONS=detect_leaks=0");
        return RunHostProcess("/usr/bin/timeout", args, env, fScratch / "gdb.txt",
                              fScratch / "gdb-err.txt");
    }

    // The build's frame, rendered as a user runs it.
    std::string RenderReference() const {
        const std::string frame = fScratch / "ref.png";
        std::vector<std::string> args = Render(frame);
        const std::string start = args.front();
        args.erase(args.begin());
        const HostProcessEnd end =
            RunHostProcess(start, args, Environment(), fScratch / "out.txt", fScratch / "err.txt");
        EXPECT_EQ(0, end.code) << end.err;
        return frame;
    }

    std::vector<std::string> Environment() const {
        return {"ZKT_HOME=" + (fScratch / "home"), "PATH=/usr/bin:/bin", "HOME=" + fScratch.path()};
    }

    ScratchFolder fScratch;
    const std::string fPrefix = fScratch / "P";
};

// gdb starts the render, stops it where it writes its frame and lists the
// loaded objects there.
TEST_F(Debugger, RunToABreakpointReadsEachModuleByItsFile) {
    std::vector<std::string> args = {"-ex",   "set breakpoint pending on",
                                     "-ex",   "break png_write_row",
                                     "-ex",   "run",
                                     "-ex",   "info sharedlibrary",
                                     "-ex",   "kill",
                                     "--args"};
    for (const std::string& word : Render(fScratch / "g.png"))
        args.push_back(word);
    const HostProcessEnd end = Gdb(args);
    const std::string said = ScratchFolder::Read(fScratch / "gdb.txt");
    ASSERT_EQ(0, end.code) << said << end.err;
    EXPECT_NE(std::string::npos, said.find("Breakpoint 1, ")) << said;
    ExpectEachByItsFile(said, fPrefix + "/lib/zkt",
                        {"libzktport.so", "libzkt3engine16.so", "ZKT Tritone.aex",
                         "libzkt3engine8.so", "Lib/ZKT3BitDepthSupport/ZKT Tritone.ab8"});
}

// gdb attaches to a render held as it starts to load its twin, lists what
// it loaded, and lets it go on: the render ends with its frame.
TEST_F(Debugger, AttachedToARunningRenderReadsEachModuleByItsFile) {
    const std::string frame = fScratch / "a.png";
    HeldWrite held("ZKT Tritone.ab8", fScratch / "hold", "ZKT_TEST_HOLD_CHECKED");
    std::vector<std::string> env = Environment();
    env.push_back(held.Env());
    std::vector<std::string> render = Render(frame);
    const std::string start = render.front();
    render.erase(render.begin());
    const pid_t child =
        StartHostProcess(start, render, env, fScratch / "out.txt", fScratch / "err.txt");
    ASSERT_TRUE(held.WaitHeld(child)) << ScratchFolder::Read(fScratch / "err.txt");
    const HostProcessEnd end =
        Gdb({"-p", std::to_string(child), "-ex", "info sharedlibrary", "-ex", "detach"});
    const std::string said = ScratchFolder::Read(fScratch / "gdb.txt");
    EXPECT_EQ(0, end.code) << said << end.err;
    ExpectEachByItsFile(said, fPrefix + "/lib/zkt",
                        {"libzktport.so", "libzkt3engine16.so", "ZKT Tritone.aex"});
    held.Release();
    const HostProcessEnd rendered = FinishHostProcess(child, fScratch / "err.txt");
    EXPECT_EQ(0, rendered.code) << rendered.err;
    EXPECT_FALSE(ScratchFolder::Read(frame).empty());
}

// A developer's first steps in a plug-in: a breakpoint set before the
// render starts, in each checked object (libzktport, the start-up of the
// plug-in, its twin and the engines, each engine's render), hit, deleted, and the render
// let go to its end with the build's frame. Each object goes by its file
// from the first the debugger reads of it: none seems unloaded and loaded
// again (catch unload is silent until objects really go), and none of the
// debugger's own breakpoint bytes is taken for code. gdb's second run runs
// the program itself, without the start, which holds too.
TEST_F(Debugger, ABreakpointInACheckedObjectIsHitAndTheRenderGoesOnToItsFrame) {
    const std::string reference = RenderReference();
    const struct {
        const char* where;
        int runs;
    } cases[] = {
        {"zkt_module_open", 1},
        // Each plug-in's, twin's and engine's, as the loader starts it.
        {"DllMain", 1},
        {"zkt::bpc8::FilterShell::DoRender", 1},
        {"zkt::bpc16::FilterShell::Execute", 1},
        {"zkt_module_open", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.where) + (c.runs > 1 ? ", run again" : ""));
        const std::string frame = fScratch / "g.png";
        fs::remove(frame);
        std::vector<std::string> args = {"-ex", "set breakpoint pending on",
                                         "-ex", "break " + std::string(c.where),
                                         "-ex", "catch unload"};
        for (int run = 0; run < c.runs; ++run)
            args.insert(args.end(), {"-ex", "run"});
        args.insert(args.end(), {"-ex", "delete 1"});
        // On through the unloads at the render's end.
        for (int i = 0; i < 12; ++i)
            args.insert(args.end(), {"-ex", "continue"});
        args.push_back("--args");
        for (const std::string& word : Render(frame))
            args.push_back(word);
        // The continues past the end fail, and so gdb's exit: not killed.
        const HostProcessEnd end = Gdb(args);
        const std::string said = ScratchFolder::Read(fScratch / "gdb.txt");
        ASSERT_EQ(0, end.signal) << said << end.err;
        const size_t hit = said.find("hit Breakpoint 1");
        EXPECT_NE(std::string::npos, hit) << said;
        EXPECT_LT(hit, said.find("Inferior unloaded")) << said;
        EXPECT_EQ(std::string::npos, said.find("Inferior loaded")) << said;
        ExpectTheRenderWentOn(said, reference, frame);
    }
}

// A plug-in developer's own build, its plug-in folder given relatively from
// the working folder (by --plugins, ZKT_PLUGIN_DIR or the plug-in's path)
// with no PWD, as a tool's subprocess starts it: a breakpoint in the
// plug-in and in each engine, hit, deleted, and the render let go to its
// end with the build's frame. Each object goes by its whole path from the
// first the debugger reads of it, as the install's own do.
TEST_F(Debugger, ARelativePluginFolderIsDebuggedAsTheInstallsOwn) {
    const std::string reference = RenderReference();
    fs::create_directories(fScratch / "dev");
    fs::copy(fPrefix + "/lib/zkt", fScratch / "dev/plugins",
             fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    const struct {
        const char* way;
        std::vector<std::string> options, env;
        const char* effect;
    } ways[] = {
        {"--plugins dev/plugins", {"--plugins", "dev/plugins"}, {}, "ZKT Tritone"},
        {"--plugins ./dev/plugins/", {"--plugins", "./dev/plugins/"}, {}, "ZKT Tritone"},
        {"ZKT_PLUGIN_DIR=dev/plugins", {}, {"ZKT_PLUGIN_DIR=dev/plugins"}, "ZKT Tritone"},
        {"the plug-in's path", {}, {}, "dev/plugins/ZKT Tritone.aex"},
    };
    const char* const places[] = {"zkt::bpc16::InstantiateFilter",
                                  "zkt::bpc16::FilterShell::Execute",
                                  "zkt::bpc8::FilterShell::DoRender"};
    for (const auto& w : ways)
        for (const char* where : places) {
            SCOPED_TRACE(std::string(w.way) + ", break " + where);
            const std::string frame = fScratch / "g.png";
            fs::remove(frame);
            std::vector<std::string> args = {"-ex",    "set breakpoint pending on",
                                             "-ex",    "break " + std::string(where),
                                             "-ex",    "run",
                                             "-ex",    "info symbol $pc",
                                             "-ex",    "delete",
                                             "-ex",    "continue",
                                             "--args", fPrefix + "/bin/zkt-host"};
            args.insert(args.end(), w.options.begin(), w.options.end());
            args.insert(args.end(),
                        {"render", w.effect, "--bpc", "8", "-i", fScratch / "in.png", "-o", frame});
            const HostProcessEnd end = Gdb(args, fScratch.path(), w.env);
            const std::string said = ScratchFolder::Read(fScratch / "gdb.txt");
            ASSERT_EQ(0, end.code) << said << end.err;
            ASSERT_NE(std::string::npos, said.find("hit Breakpoint 1")) << said;
            // The object the breakpoint lies in, by its whole path.
            const size_t in = said.find(" in section ");
            ASSERT_NE(std::string::npos, in) << said;
            const std::string line = said.substr(in, said.find('\n', in) - in);
            EXPECT_NE(std::string::npos, line.find(" of " + fScratch / "dev/plugins/")) << line;
            ExpectTheRenderWentOn(said, reference, frame);
        }
}

// A developer's memcheck run of a render in a test script, children traced:
// by the start and by the program itself, valgrind reports nothing (glibc's
// freeing at exit, which valgrind asks for, included), and the render ends
// with the build's frame.
TEST_F(Debugger, MemcheckOfARenderReportsNoError) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "valgrind runs no program built with a sanitizer";
#endif
    const char kValgrind[] = "/usr/bin/valgrind";
    if (access(kValgrind, X_OK) != 0)
        GTEST_SKIP() << "no " << kValgrind << " on this machine (./build.sh installs it)";
    const std::string reference = RenderReference();
    for (const char* program : {"bin/zkt-host", "lib/zkt/zkt-host.bin"}) {
        SCOPED_TRACE(program);
        const std::string frame = fScratch / "v.png";
        fs::remove(frame);
        std::vector<std::string> args = {
            "-s", "KILL", "120", kValgrind, "-q", "--trace-children=yes", "--error-exitcode=9"};
        std::vector<std::string> render = Render(frame);
        render.front() = fPrefix + "/" + program;
        args.insert(args.end(), render.begin(), render.end());
        const HostProcessEnd end = RunHostProcess("/usr/bin/timeout", args, Environment(),
                                                  fScratch / "out.txt", fScratch / "err.txt");
        EXPECT_EQ(0, end.code) << end.err;
        EXPECT_EQ(std::string::npos, end.err.find("==")) << end.err;
        EXPECT_EQ(ScratchFolder::Read(reference), ScratchFolder::Read(frame));
    }
}

// A render that is PID 1 of a PID namespace whose /proc is another's, the
// outer namespace's (its own /proc, so that nothing outside it is touched):
// what the loader opens is this process's own descriptor, not the one its
// number in its own namespace names in that /proc, where the outer PID 1
// holds a FIFO at each descriptor a render uses.
TEST_F(Debugger, ARenderInAPidNamespaceUnderAnothersProcLoadsItsOwnFiles) {
    if (RunHostProcess("/usr/bin/unshare", {"-p", "-f", "--mount-proc", "/bin/true"}, Environment(),
                       fScratch / "out.txt", fScratch / "err.txt")
            .code != 0)
        GTEST_SKIP() << "no PID namespace may be made here: "
                     << ScratchFolder::Read(fScratch / "err.txt");
    const std::string reference = RenderReference(), frame = fScratch / "ns.png";
    ASSERT_EQ(0, mkfifo((fScratch / "fifo").c_str(), 0600));
    std::string inner = "timeout -s KILL 30 unshare -p -f";
    for (const std::string& word : Render(frame))
        inner += " '" + word + "'";
    const std::string outer =
        "for fd in $(seq 3 40); do eval \"exec $fd<>'" + fScratch / "fifo" + "'\"; done; " + inner;
    const HostProcessEnd end =
        RunHostProcess("/usr/bin/unshare", {"-p", "-f", "--mount-proc", "/bin/bash", "-c", outer},
                       Environment(), fScratch / "out.txt", fScratch / "err.txt");
    EXPECT_EQ(0, end.code) << end.err;
    EXPECT_EQ(ScratchFolder::Read(reference), ScratchFolder::Read(frame));
}

// An update (tar x) writes the twin as the plug-in reads its name, which
// fails on the bytes written so far, and has it whole by the check asked
// next, which finds nothing wrong. The twin changed between the two looks:
// the render is an update's, never the 16-bit code's frames. gdb stops the
// render at that check and writes the twin whole there.
TEST_F(Debugger, ATwinWrittenBetweenItsNameReadAndItsCheckIsAnUpdates) {
    const std::string twins = fPrefix + "/lib/zkt/Lib/ZKT3BitDepthSupport";
    const std::string twin = twins + "/ZKT Tritone.ab8";
    const std::string whole = fScratch / "whole.ab8";
    fs::copy_file(twin, whole);
    const std::string bytes = ScratchFolder::Read(whole);
    fs::remove(twin);
    std::ofstream(twin, std::ios::binary).write(bytes.data(), 4096);
    fs::permissions(twin, fs::perms(0755));
    const std::string frame = fScratch / "race.png";
    std::vector<std::string> args = {"-ex",   "set breakpoint pending on",
                                     "-ex",   "break zkt_module_file_problem",
                                     "-ex",   "run",
                                     "-ex",   "shell cp '" + whole + "' '" + twin + "'",
                                     "-ex",   "delete",
                                     "-ex",   "continue",
                                     "--args"};
    const std::vector<std::string> render = Render(frame);
    args.insert(args.end(), render.begin(), render.end());
    const HostProcessEnd end = Gdb(args);
    const std::string said = ScratchFolder::Read(fScratch / "gdb.txt");
    EXPECT_NE(std::string::npos, said.find("Breakpoint 1, ")) << said << end.err;
    EXPECT_NE(std::string::npos, said.find("exited with code 01")) << said << end.err;
    EXPECT_NE(
        std::string::npos,
        end.err.find("zkt-host: frame 0: ZKT Tritone.ab8 changed as it was being loaded (in " +
                     twins + "): an update may be running: run again once it has ended\n"))
        << end.err;
    EXPECT_EQ(std::string::npos, end.err.find("warning")) << end.err;
    EXPECT_FALSE(fs::exists(frame));
}

} // namespace
