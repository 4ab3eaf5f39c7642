// zkt-host as installed (`cmake --install` of the build into a scratch
// prefix) and copied as a farm machine gets it. Whole, it renders as the
// build does, from the plug-in folder its program lies in, also behind a
// link to a versioned folder. With its platform library cut short by an
// interrupted copy, empty, a FIFO, missing, a dangling link, built for
// another machine or of another build, every command says so in words and
// exits 1: the loader would end it by SIGBUS before any of its code ran,
// wait for ever in the FIFO's open, or fail when a function is first
// called. Under a
// host wrapper the flag reaches the engines the plug-in runs on, also
// where LD_LIBRARY_PATH or LD_PRELOAD lends it another folder's.
#include "HostInputFrame.h"
#include "HostProcess.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <link.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kBuild = ZKT_BUILD_DIR;
const std::string kBuiltPlugins = ZKT_DELIVERABLE_DIR;

// What LD_PRELOAD must name before a library of the build's: under
// AddressSanitizer its runtime, which refuses to run unless it comes first.
std::string PreloadedFirst() {
    std::string runtime;
#if defined(__SANITIZE_ADDRESS__)
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* found) {
            const std::string name = info->dlpi_name ? info->dlpi_name : "";
            if (name.find("/libasan.so") == std::string::npos)
                return 0;
            *static_cast<std::string*>(found) = name + ":";
            return 1;
        },
        &runtime);
#endif
    return runtime;
}

// The build installed under prefix, as a user installs it.
void Install(const ScratchFolder& scratch, const std::string& prefix) {
    const HostProcessEnd end =
        RunHostProcess(ZKT_CMAKE_COMMAND, {"--install", kBuild, "--prefix", prefix}, {},
                       scratch / "install.txt", scratch / "install-err.txt");
    ASSERT_EQ(0, end.code) << end.err;
}

// A copy of the install, its files linked, not copied (one is replaced).
void CopyInstall(const std::string& from, const std::string& to) {
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::create_hard_links);
}

// host ARGS in a process of its own, killed after a minute (a run that
// waits on a FIFO fails rather than hangs); the settings in the scratch
// folder, env added.
HostProcessEnd RunInstalled(const ScratchFolder& scratch, const std::string& host,
                            const std::vector<std::string>& args, std::vector<std::string> env = {},
                            const std::string& out = "out.txt") {
    std::vector<std::string> words = {"-s", "KILL", "60", host};
    words.insert(words.end(), args.begin(), args.end());
    env.push_back("ZKT_HOME=" + (scratch / "home"));
    return RunHostProcess("/usr/bin/timeout", words, env, scratch / out, scratch / "err.txt");
}

std::string InputImage(const ScratchFolder& scratch) {
    std::string error;
    const std::string path = scratch / "in.png";
    EXPECT_TRUE(hostinput::WriteFrame(path, 10, 8, error)) << error;
    return path;
}

// The install's plug-in folder holds its own engines and platform library
// beside the program; the build's plug-in folder renders the same effects.
TEST(Install, AWholeInstallRendersAsTheBuildFromThePluginFolderBesideIt) {
    ScratchFolder scratch;
    const std::string prefix = scratch / "inst";
    Install(scratch, prefix);
    const std::string copy = scratch / "farm";
    CopyInstall(prefix, copy);
    for (const char* file : {"bin/zkt-host", "lib/zkt/zkt-host.bin", "lib/zkt/libzktport.so",
                             "lib/zkt/libzkt3engine8.so", "lib/zkt/ZKT Twirl.ab8"})
        EXPECT_TRUE(fs::is_regular_file(copy + "/" + file)) << file;
    const std::string in = InputImage(scratch);
    const std::string built = kBuild + "/bin/zkt-host";
    struct Case {
        std::vector<std::string> args;
        bool frame;
    };
    const std::vector<Case> cases = {
        {{"--version"}, false},
        {{"list"}, false},
        {{"params", "ZKT Tritone"}, false},
        {{"render", "ZKT Twirl", "-i", in, "-o", "OUT", "--set", "Twirl Angle=90"}, true},
        {{"render", "ZKT Tritone", "--bpc", "8", "-i", in, "-o", "OUT"}, true},
        {{"render", "ZKT Tritone", "--bpc", "16", "-i", in, "-o", "OUT"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
        std::vector<std::string> installed = c.args, build = c.args;
        for (std::string& word : installed)
            if (word == "OUT")
                word = scratch / "installed.png";
        for (std::string& word : build)
            if (word == "OUT")
                word = scratch / "built.png";
        // The install finds its plug-in folder itself, the build is given its own.
        build.insert(build.begin(), {"--plugins", kBuiltPlugins});
        const HostProcessEnd ran =
            RunInstalled(scratch, copy + "/bin/zkt-host", installed, {}, "i.txt");
        ASSERT_EQ(0, ran.code) << ran.err;
        const HostProcessEnd reference = RunInstalled(scratch, built, build, {}, "b.txt");
        ASSERT_EQ(0, reference.code) << reference.err;
        // params names the plug-in's file: the install's own folder.
        std::string said = ScratchFolder::Read(scratch / "b.txt");
        for (size_t at; (at = said.find(kBuiltPlugins + "/")) != std::string::npos;)
            said.replace(at, kBuiltPlugins.size(), copy + "/lib/zkt");
        EXPECT_EQ(said, ScratchFolder::Read(scratch / "i.txt"));
        if (c.frame) {
            const std::string frame = ScratchFolder::Read(scratch / "installed.png");
            EXPECT_FALSE(frame.empty());
            EXPECT_EQ(ScratchFolder::Read(scratch / "built.png"), frame);
        }
    }
}

// A farm keeps its releases in versioned folders behind a link: the
// program takes the folder it lies in for its plug-in folder, whatever its
// name and the link that leads to it, and never the working folder, even
// where that is another plug-in folder. A plug-in folder without plug-ins
// is told so by every command, list too.
TEST(Install, ThePluginFolderIsTheProgramsOwnWhateverLeadsToIt) {
    ScratchFolder scratch;
    const std::string prefix = scratch / "inst";
    Install(scratch, prefix);
    scratch.MakeFolder("v/lib");
    scratch.MakeFolder("store");
    CopyInstall(prefix + "/bin", scratch / "v/bin");
    CopyInstall(prefix + "/lib/zkt", scratch / "store/zkt-13.0");
    fs::create_symlink("../../store/zkt-13.0", scratch / "v/lib/zkt");
    const std::string host = scratch / "v/bin/zkt-host";
    const std::string own = fs::canonical(scratch / "store/zkt-13.0").string();
    const std::string in = InputImage(scratch);
    const std::string built = kBuild + "/bin/zkt-host";
    // Run from a folder of the test's choosing: the working folder is no
    // plug-in folder of the program's.
    const auto runIn = [&](const std::string& folder, const std::vector<std::string>& args,
                           const std::string& out) {
        std::vector<std::string> words = {"-C", folder, "/usr/bin/timeout", "-s", "KILL", "60"};
        words.push_back(host);
        words.insert(words.end(), args.begin(), args.end());
        return RunHostProcess("/usr/bin/env", words, {"ZKT_HOME=" + (scratch / "home")},
                              scratch / out, scratch / "err.txt");
    };
    const HostProcessEnd reference =
        RunInstalled(scratch, built, {"--plugins", kBuiltPlugins, "list"}, {}, "b.txt");
    ASSERT_EQ(0, reference.code) << reference.err;
    for (const std::string& folder : {scratch.path(), kBuiltPlugins, scratch.MakeFolder("empty")}) {
        SCOPED_TRACE(folder);
        const HostProcessEnd list = runIn(folder, {"list"}, "i.txt");
        EXPECT_EQ(0, list.code) << list.err;
        EXPECT_EQ(ScratchFolder::Read(scratch / "b.txt"), ScratchFolder::Read(scratch / "i.txt"));
        // params names the plug-in's file: in the program's own folder.
        const HostProcessEnd params = runIn(folder, {"params", "ZKT Twirl"}, "p.txt");
        EXPECT_EQ(0, params.code) << params.err;
        EXPECT_NE(std::string::npos,
                  ScratchFolder::Read(scratch / "p.txt").find("\n" + own + "/ZKT Twirl.ab8\n"))
            << ScratchFolder::Read(scratch / "p.txt");
        const HostProcessEnd render =
            runIn(folder, {"render", "ZKT Twirl", "-i", in, "-o", scratch / "v.png"}, "r.txt");
        EXPECT_EQ(0, render.code) << render.err;
    }
    ASSERT_EQ(0, RunInstalled(scratch, built,
                              {"--plugins", kBuiltPlugins, "render", "ZKT Twirl", "-i", in, "-o",
                               scratch / "built.png"})
                     .code);
    EXPECT_EQ(ScratchFolder::Read(scratch / "built.png"), ScratchFolder::Read(scratch / "v.png"));

    const std::string empty = scratch / "empty";
    const std::string none =
        "zkt-host: no plug-in in " + empty + ": it holds no .aex or .ab8 file\n";
    const std::string noEffect =
        "zkt-host: no effect ZKT Twirl in " + empty + ": it holds no .aex or .ab8 file\n";
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> env;
        int code;
        std::string said;
    } cases[] = {
        {{"--plugins", empty, "list"}, {}, 1, none},
        {{"list"}, {"ZKT_PLUGIN_DIR=" + empty}, 1, none},
        {{"--json", "list", empty}, {}, 1, none},
        {{"--plugins", empty, "params", "ZKT Twirl"}, {}, 2, noEffect},
        {{"--plugins", empty, "about", "ZKT Twirl"}, {}, 2, noEffect},
        {{"--plugins", empty, "render", "ZKT Twirl", "-i", in, "-o", scratch / "e.png"},
         {},
         2,
         noEffect},
        {{"event", "ZKT Twirl", "--draw", "1"}, {"ZKT_PLUGIN_DIR=" + empty}, 2, noEffect},
        {{"--plugins", empty, "dialog", "ZKT Twirl"}, {}, 2, noEffect},
    };
    for (const auto& c : cases) {
        std::string line;
        for (const std::string& word : c.args)
            line += word + " ";
        SCOPED_TRACE(line);
        const HostProcessEnd run = RunInstalled(scratch, host, c.args, c.env);
        EXPECT_EQ(c.code, run.code) << run.err;
        EXPECT_EQ(c.said, run.err);
        EXPECT_EQ("", ScratchFolder::Read(scratch / "out.txt"));
    }
    EXPECT_FALSE(fs::exists(scratch / "e.png"));
}

// Each state a half-done copy leaves a file of the install in, under every
// command, --version and --help too: refused in words naming the file,
// what is wrong with it and its folder, exit 1, nothing on stdout.
TEST(Install, AHalfCopiedInstallIsToldInWordsUnderEveryCommand) {
    ScratchFolder scratch;
    const std::string prefix = scratch / "inst";
    Install(scratch, prefix);
    const std::string in = InputImage(scratch);
    const std::string port = ScratchFolder::Read(prefix + "/lib/zkt/libzktport.so");
    const std::string program = ScratchFolder::Read(prefix + "/lib/zkt/zkt-host.bin");
    ASSERT_GT(port.size(), 300000u);
    enum class State {
        kCut,
        kEmpty,
        kFifo,
        kMissing,
        kDangling,
        kLoop,
        kAarch64,
        kOtherBuild,
        kOtherEngineBuild,
        kNotExecutable
    };
    struct Case {
        const char* name;
        const char* file;
        State state;
        std::string words; // after "zkt-host: ", before " (in FOLDER)" where a folder is named
        bool folderAfter;
    };
    // A whole module's headers reach its last byte: the section header table
    // is the last thing a linker writes.
    const std::vector<Case> cases = {
        {"platform library cut", "libzktport.so", State::kCut,
         "zkt-host needs libzktport.so, which is cut short: it holds 300000 of the " +
             std::to_string(port.size()) + " bytes its headers give",
         true},
        {"platform library empty", "libzktport.so", State::kEmpty,
         "zkt-host needs libzktport.so, which is empty", true},
        {"platform library a FIFO", "libzktport.so", State::kFifo,
         "zkt-host needs libzktport.so, which is a FIFO, not a regular file", true},
        {"platform library missing", "libzktport.so", State::kMissing,
         "zkt-host needs libzktport.so, which is missing from", false},
        {"program cut", "zkt-host.bin", State::kCut,
         "zkt-host.bin is cut short: it holds 300000 of the " + std::to_string(program.size()) +
             " bytes its headers give",
         true},
        {"program missing", "zkt-host.bin", State::kMissing, "zkt-host.bin is missing from", false},
        // What the loader passes over is said as what it is, not as missing.
        {"platform library a dangling link", "libzktport.so", State::kDangling,
         "zkt-host needs libzktport.so, which is a dangling link to gone/libzktport.so", true},
        {"platform library a loop of links", "libzktport.so", State::kLoop,
         "zkt-host needs libzktport.so, which is a loop of links", true},
        {"platform library built for AArch64", "libzktport.so", State::kAarch64,
         "zkt-host needs libzktport.so, which is built for AArch64, not x86-64", true},
        // An update cut off before the library: an older build's lacks
        // functions the program and the engines call, which the loader
        // would bind only when first called.
        {"platform library of another build than the program", "libzktport.so", State::kOtherBuild,
         "zkt-host needs libzktport.so, which is of another build: it lacks "
         "zkt_registry_answer_unset",
         true},
        {"platform library of another build than the engines", "libzktport.so",
         State::kOtherEngineBuild,
         "libzkt3engine16.so needs libzktport.so, which is of another build: it lacks "
         "zkt_write_chosen_file",
         true},
        // A zip round trip drops the run bit.
        {"program without its run bit", "zkt-host.bin", State::kNotExecutable,
         "zkt-host.bin cannot be run: its mode is 0644: it is not executable", true},
    };
    const std::vector<std::vector<std::string>> commands = {
        {"--version"},
        {"--help"},
        {"list"},
        {"render", "ZKT Twirl", "-i", in, "-o", scratch / "out.png"},
        {"--wrapper", "fcp", "params", "ZKT Twirl"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string copy = scratch / ("farm" + std::to_string(n++));
        CopyInstall(prefix, copy);
        const std::string folder = copy + "/lib/zkt";
        const std::string file = folder + "/" + c.file;
        fs::remove(file);
        const std::string whole = c.file == std::string("libzktport.so") ? port : program;
        const std::string relative = file.substr(scratch.path().size() + 1);
        if (c.state == State::kCut) {
            scratch.Write(relative, whole.substr(0, 300000));
        } else if (c.state == State::kEmpty) {
            scratch.Write(relative, "");
        } else if (c.state == State::kFifo) {
            ASSERT_EQ(0, mkfifo(file.c_str(), 0644));
        } else if (c.state == State::kDangling) {
            fs::create_symlink("gone/libzktport.so", file);
        } else if (c.state == State::kLoop) {
            fs::create_symlink("libzktport.so", file);
        } else if (c.state == State::kAarch64) {
            // e_machine, at byte 18: EM_AARCH64 (183).
            std::string other = whole;
            other.replace(18, 2, std::string("\xb7\x00", 2));
            scratch.Write(relative, other);
        } else if (c.state == State::kOtherBuild || c.state == State::kOtherEngineBuild) {
            // The function's name in the library's symbol names changed:
            // the copy gives no such function, as commit 0cb9b7c3's build
            // gives neither.
            const std::string name =
                std::string(c.state == State::kOtherBuild ? "zkt_registry_answer_unset"
                                                          : "zkt_write_chosen_file") +
                '\0';
            std::string older = whole;
            size_t renamed = 0;
            for (size_t at; (at = older.find(name)) != std::string::npos; ++renamed)
                older[at + name.size() - 2] = '_';
            ASSERT_GT(renamed, 0u);
            scratch.Write(relative, older);
        } else if (c.state == State::kNotExecutable) {
            scratch.Write(relative, whole);
            fs::permissions(file, fs::perms(0644));
        }
        const std::string words =
            "zkt-host: " + c.words + (c.folderAfter ? " (in " + folder + ")" : " " + folder) + "\n";
        for (const std::vector<std::string>& command : commands) {
            SCOPED_TRACE(command[0]);
            const HostProcessEnd run = RunInstalled(scratch, copy + "/bin/zkt-host", command);
            EXPECT_EQ(1, run.code) << run.err;
            EXPECT_EQ(words, run.err);
            EXPECT_EQ("", ScratchFolder::Read(scratch / "out.txt"));
            EXPECT_FALSE(fs::exists(scratch / "out.png"));
        }
    }
}

// A farm's login script points LD_LIBRARY_PATH at the main install's
// folder, or LD_PRELOAD at one of its engines, while --plugins names a
// copy: the plug-in runs on the lent engines, and the wrapper's flag is set
// in those very engines, one copy of each. params and about read as without
// the lent engines, and the render ends with its frame.
TEST(Install, UnderAWrapperTheFlagReachesTheEnginesThePluginRunsOn) {
    ScratchFolder scratch;
    const std::string prefix = scratch / "inst";
    Install(scratch, prefix);
    const std::string host = prefix + "/bin/zkt-host";
    const std::string plugins = prefix + "/lib/zkt";
    const std::string in = InputImage(scratch);
    const std::vector<std::string> lent = {
        "LD_LIBRARY_PATH=" + kBuiltPlugins,
        "LD_PRELOAD=" + PreloadedFirst() + kBuiltPlugins + "/libzkt3engine8.so",
    };
    for (const char* wrapper : {"fcp", "avx"}) {
        for (const std::vector<std::string>& command :
             {std::vector<std::string>{"params", "ZKT Twirl"},
              {"about", "ZKT Twirl"},
              {"params", "ZKT Tritone"},
              {"render", "ZKT Twirl", "-i", in, "-o", "OUT", "--set", "Twirl Angle=90"}}) {
            SCOPED_TRACE(std::string(wrapper) + " " + command[0] + " " + command[1]);
            std::vector<std::string> args = {"--plugins", plugins, "--wrapper", wrapper};
            args.insert(args.end(), command.begin(), command.end());
            std::vector<std::string> own = args;
            for (std::string& word : own)
                if (word == "OUT")
                    word = scratch / "own.png";
            const HostProcessEnd plain = RunInstalled(scratch, host, own, {}, "plain.txt");
            ASSERT_EQ(0, plain.code) << plain.err;
            for (const std::string& variable : lent) {
                SCOPED_TRACE(variable);
                std::vector<std::string> theirs = args;
                for (std::string& word : theirs)
                    if (word == "OUT")
                        word = scratch / "lent.png";
                const HostProcessEnd run =
                    RunInstalled(scratch, host, theirs, {variable}, "lent.txt");
                EXPECT_EQ(0, run.code) << run.err;
                EXPECT_EQ(plain.err, run.err);
                EXPECT_EQ(ScratchFolder::Read(scratch / "plain.txt"),
                          ScratchFolder::Read(scratch / "lent.txt"));
                if (command[0] == "render") {
                    EXPECT_EQ(ScratchFolder::Read(scratch / "own.png"),
                              ScratchFolder::Read(scratch / "lent.png"));
                }
            }
        }
    }
    // The flag acts: Final Cut's slider ranges are not those without a wrapper.
    ASSERT_EQ(0, RunInstalled(scratch, host, {"--plugins", plugins, "params", "ZKT Twirl"}, {},
                              "none.txt")
                     .code);
    ASSERT_EQ(0, RunInstalled(scratch, host,
                              {"--plugins", plugins, "--wrapper", "fcp", "params", "ZKT Twirl"},
                              {"LD_LIBRARY_PATH=" + kBuiltPlugins}, "fcp.txt")
                     .code);
    EXPECT_NE(ScratchFolder::Read(scratch / "none.txt"), ScratchFolder::Read(scratch / "fcp.txt"));
}

} // namespace
