// zkt-host as installed (`cmake --install` of the build into a scratch
// prefix) and copied as a farm machine gets it. Whole, it renders as the
// build does, from the plug-in folder its program lies in, also behind a
// link to a versioned folder. With its platform library cut short by an
// interrupted copy, empty, a FIFO, missing, a dangling link, built for
// another machine or of another build, or an engine so, every command says
// so in words and exits 1: the loader would end it by SIGBUS before any of
// its code ran, wait for ever in the FIFO's open, or fail when a function
// is first called. Files of two builds side by side, as an update cut
// short leaves them, are refused in words; two whole builds side by side
// each run as themselves. Under a host wrapper the flag reaches the engines
// the plug-in runs on, also where LD_LIBRARY_PATH or LD_PRELOAD lends it
// another folder's.
#include "HostInputFrame.h"
#include "HostProcess.h"
#include "InstalledBuild.h"
#include "MissingBuildFiles.h"
#include "ScratchFolder.h"
#include "SettledFiles.h"

#include <gtest/gtest.h>

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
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

// A copy of the install, its files linked, not copied (one is replaced).
void CopyInstall(const std::string& from, const std::string& to) {
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::create_hard_links);
}

// A copy of the install of its own for each case of a table (farm0,
// farm1, ...), n the cases before.
std::string NextCopy(const ScratchFolder& scratch, const std::string& prefix, int& n) {
    const std::string copy = scratch / ("farm" + std::to_string(n++));
    CopyInstall(prefix, copy);
    return copy;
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

// host ARGS in a process of its own, held at the file named name by the
// test hold hook while act runs, then let go to its end (in end); false,
// act not run, where it ended before it was held. The settings in the
// scratch folder.
bool RunHeldAt(const ScratchFolder& scratch, const std::string& host,
               const std::vector<std::string>& args, const std::string& name, const char* hook,
               const std::function<void()>& act, HostProcessEnd& end) {
    HeldWrite held(name, scratch / "hold", hook);
    const pid_t child = StartHostProcess(host, args, {held.Env(), "ZKT_HOME=" + (scratch / "home")},
                                         scratch / "out.txt", scratch / "err.txt");
    const bool wasHeld = held.WaitHeld(child);
    if (wasHeld)
        act();
    held.Release();
    end = FinishHostProcess(child, scratch / "err.txt");
    return wasHeld;
}

// The offset and size of a module's build identity (its "zkt_build"
// section, or the section named so) and of that section's name; sizes 0
// when it has none.
struct IdentityBytes {
    size_t at = 0, size = 0, nameAt = 0;
};
IdentityBytes IdentityOf(const std::string& file, const char* section = "zkt_build") {
    IdentityBytes found;
    Elf64_Ehdr eh;
    if (file.size() < sizeof eh)
        return found;
    std::memcpy(&eh, file.data(), sizeof eh);
    Elf64_Shdr names;
    std::memcpy(&names, file.data() + eh.e_shoff + eh.e_shstrndx * sizeof names, sizeof names);
    for (size_t i = 1; i < eh.e_shnum; ++i) {
        Elf64_Shdr sh;
        std::memcpy(&sh, file.data() + eh.e_shoff + i * sizeof sh, sizeof sh);
        if (std::strcmp(file.c_str() + names.sh_offset + sh.sh_name, section) == 0)
            return {sh.sh_offset, sh.sh_size, names.sh_offset + sh.sh_name};
    }
    return found;
}

// Where the module's build note, which its program headers lead to, holds
// its identity: after the note's name "ZKT", the identity its "zkt_build"
// section holds too.
size_t NoteIdentityAt(const std::string& file) {
    const IdentityBytes identity = IdentityOf(file);
    const size_t name =
        identity.size > 1
            ? file.find(std::string("ZKT\0", 4) + file.substr(identity.at, identity.size - 1))
            : std::string::npos;
    EXPECT_NE(std::string::npos, name) << "no build note";
    return name == std::string::npos ? name : name + 4;
}

// The bytes as the build leaves a file it links: sealed by zkt-seal.
std::string Sealed(const std::string& bytes) {
    char name[] = "/tmp/zkt-sealed-XXXXXX";
    const int fd = mkstemp(name);
    EXPECT_LE(0, fd);
    if (fd < 0)
        return bytes;
    close(fd);
    std::ofstream(name, std::ios::binary) << bytes;
    const std::string err = std::string(name) + ".err";
    const HostProcessEnd sealed = RunHostProcess(ZKT_SEAL_TOOL, {name}, {}, "/dev/null", err);
    EXPECT_EQ(0, sealed.code) << sealed.err;
    const std::string file = ScratchFolder::Read(name);
    std::remove(name);
    std::remove(err.c_str());
    return file;
}

// The file as another build gives it: its build identity changed (each
// file of the build the same way), as the sources of the next release
// give another, and sealed as that build seals it.
std::string OfAnotherBuild(std::string file) {
    const IdentityBytes identity = IdentityOf(file);
    EXPECT_GT(identity.size, 1u);
    const size_t note = NoteIdentityAt(file);
    for (size_t i = 0; i + 1 < identity.size; ++i) {
        char& c = file[identity.at + i];
        c = c == 'a' ? 'b' : 'a';
        if (note != std::string::npos)
            file[note + i] = c;
    }
    return Sealed(file);
}

// The file as a build before build identities gives it: it bears none, in
// its note nor in its section.
std::string WithoutIdentity(std::string file) {
    const IdentityBytes identity = IdentityOf(file);
    EXPECT_GT(identity.size, 1u);
    if (const size_t note = NoteIdentityAt(file); note != std::string::npos)
        file[note - 2] = 'X';
    file[identity.nameAt + 4] = 'x';
    return file;
}

// The file with its run path taken out, as `chrpath -d` takes it: the
// entries of the dynamic section after it move up one.
std::string WithoutRunPath(std::string file) {
    Elf64_Ehdr eh;
    std::memcpy(&eh, file.data(), sizeof eh);
    for (size_t i = 1; i < eh.e_shnum; ++i) {
        Elf64_Shdr sh;
        std::memcpy(&sh, file.data() + eh.e_shoff + i * sizeof sh, sizeof sh);
        if (sh.sh_type != SHT_DYNAMIC)
            continue;
        const size_t count = sh.sh_size / sizeof(Elf64_Dyn);
        for (size_t at = 0; at < count; ++at) {
            Elf64_Dyn entry;
            std::memcpy(&entry, file.data() + sh.sh_offset + at * sizeof entry, sizeof entry);
            if (entry.d_tag != DT_RUNPATH && entry.d_tag != DT_RPATH)
                continue;
            char* first = file.data() + sh.sh_offset + at * sizeof entry;
            std::memmove(first, first + sizeof entry, (count - at - 1) * sizeof entry);
            std::memset(file.data() + sh.sh_offset + (count - 1) * sizeof entry, 0, sizeof entry);
            return file;
        }
    }
    ADD_FAILURE() << "no run path";
    return file;
}

const std::string kUpdate = ": an update may have been cut short: finish it, or install afresh";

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

namespace {

// The words of a render of ZKT Tritone at 8 bits through its twin, its
// frame's path to follow, from the build installed at prefix, whose own
// frame is written to reference.
std::vector<std::string> TritoneAt8Bits(const ScratchFolder& scratch, const std::string& prefix,
                                        const std::string& reference) {
    Install(scratch, prefix);
    const std::vector<std::string> render = {"render", "ZKT Tritone",       "--bpc", "8",
                                             "-i",     InputImage(scratch), "-o"};
    std::vector<std::string> words = render;
    words.push_back(reference);
    EXPECT_EQ(0, RunInstalled(scratch, prefix + "/bin/zkt-host", words).code);
    return render;
}

} // namespace

// An update in place (cmake --install, install, tar x) takes each file's
// name from it and writes a new file under the name. A file that a command
// loads, replaced so once the check has read it and before it is opened
// for the loader (a test hold there), is refused in words, exit 1; a twin
// or its engine so refuses the 8-bit render in the load's words, and no
// frame is written: the 16-bit code's frames would not be the install's.
// So does a twin of another build put in place while the plug-in loads,
// and a twin or its engine taken away then, as `rm -rf` before a `tar x`
// does: once the folders have settled (an hour on), the 16-bit
// code renders the 8-bit frames with its warning. Replaced once opened, by
// a copy cut short as one being written is, the loader maps the file the
// check read, and the frame is the build's.
TEST(Install, AFileReplacedUnderItsNameAfterTheCheckIsRefusedOrLoadedAsChecked) {
    ScratchFolder scratch;
    const std::string prefix = scratch / "inst";
    const std::string reference = scratch / "reference.png";
    std::vector<std::string> render;
    ASSERT_NO_FATAL_FAILURE(render = TritoneAt8Bits(scratch, prefix, reference));
    std::vector<std::string> words;
    const std::string twin = "Lib/ZKT3BitDepthSupport/ZKT Tritone.ab8";
    struct Case {
        std::string file;        // in lib/zkt
        bool twin;               // loaded by the gasket at the first frame
        std::string held = "";   // the file held at, where not the one replaced
        bool otherBuild = false; // replaced whole by another build's
        bool removed = false;    // taken away, nothing put in its place
        bool settled = false;    // the install and the removal an hour old
    };
    const Case cases[] = {
        {"zkt-host.bin", false},
        {"libzktport.so", false},
        {"ZKT Tritone.aex", false},
        {"libzkt3engine16.so", false},
        {twin, true},
        {"libzkt3engine8.so", true},
        {"libzkt3engine8.so", true, "ZKT Tritone.ab8"},
        {twin, true, "ZKT Tritone.aex", true},
        {twin, true, "ZKT Tritone.aex", false, true},
        {"libzkt3engine8.so", true, "ZKT Tritone.aex", false, true},
        // The engine the start checked is never gone an hour: its removal
        // is an update's (above).
        {twin, true, "ZKT Tritone.aex", false, true, true},
    };
    int n = 0;
    for (const Case& c : cases)
        for (const char* hook : {"ZKT_TEST_HOLD_CHECKED", "ZKT_TEST_HOLD_OPENED"}) {
            const bool opened = std::string(hook) == "ZKT_TEST_HOLD_OPENED";
            SCOPED_TRACE(c.file + " held at " + (c.held.empty() ? "itself" : c.held) + ", " + hook +
                         (c.removed ? ", removed" : "") + (c.settled ? ", settled" : ""));
            const std::string copy = NextCopy(scratch, prefix, n);
            const std::string file = copy + "/lib/zkt/" + c.file;
            const std::string folder = file.substr(0, file.rfind('/'));
            const std::string name = file.substr(file.rfind('/') + 1);
            const std::string whole = ScratchFolder::Read(file);
            ASSERT_FALSE(whole.empty());
            // Taken away an hour ago: no change time is set back, and the
            // render runs as an hour on.
            if (c.settled) {
                ASSERT_EQ(0, unlink(file.c_str()));
                SettleFiles(copy);
            }
            HeldWrite held(c.held.empty() ? name : c.held, scratch / "hold", hook);
            const std::string frame = scratch / ("frame" + std::to_string(n) + ".png");
            words = render;
            words.push_back(frame);
            const pid_t child = StartHostProcess(copy + "/bin/zkt-host", words,
                                                 {held.Env(), "ZKT_HOME=" + (scratch / "home")},
                                                 scratch / "out.txt", scratch / "err.txt");
            ASSERT_TRUE(held.WaitHeld(child)) << ScratchFolder::Read(scratch / "err.txt");
            if (!c.settled) {
                ASSERT_EQ(0, unlink(file.c_str()));
            }
            const std::string bytes = c.otherBuild ? OfAnotherBuild(whole)
                                      : opened     ? whole.substr(0, whole.size() / 2)
                                                   : whole;
            if (!c.removed) {
                std::ofstream(file, std::ios::binary)
                    .write(bytes.data(), std::streamsize(bytes.size()));
                fs::permissions(file, fs::perms(0755));
            }
            held.Release();
            const HostProcessEnd end = FinishHostProcess(child, scratch / "err.txt");
            ASSERT_EQ(0, end.signal) << end.err;
            const std::string tritone = copy + "/lib/zkt/" + twin;
            const std::string byTwin =
                c.file == twin ? "" : "ZKT Tritone.ab8 needs " + name + ", which ";
            if (c.settled) {
                // The 16-bit code's frame, not the twin's, with the warning (in
                // the message's 256 bytes, which the long path fills) and why.
                EXPECT_EQ(0, end.code) << end.err;
                EXPECT_EQ(0u,
                          end.err.rfind("zkt-host: frame 0: warning: 8-bit optimization "
                                        "library is missing" +
                                            std::string(byTwin.empty() ? " or incompatible" : "") +
                                            ": \"" + tritone + "\" (The plug-in",
                                        0))
                    << end.err;
                const std::string why = byTwin.empty() ? ""
                                                       : "zkt-host: frame 0: warning: " + byTwin +
                                                             "is missing from " + folder + "\n";
                EXPECT_EQ(why, end.err.substr(end.err.find('\n') + 1));
                EXPECT_FALSE(ScratchFolder::Read(frame).empty());
                EXPECT_NE(ScratchFolder::Read(reference), ScratchFolder::Read(frame));
                continue;
            }
            if (c.removed) {
                EXPECT_EQ(1, end.code);
                EXPECT_EQ("zkt-host: frame 0: " + (byTwin.empty() ? name + " " : byTwin) +
                              "is missing from " + folder +
                              ": an update may be running: run again once it has ended\n",
                          end.err);
                EXPECT_FALSE(fs::exists(frame));
                continue;
            }
            if (opened && !c.otherBuild) {
                EXPECT_EQ(0, end.code) << end.err;
                EXPECT_EQ(ScratchFolder::Read(reference), ScratchFolder::Read(frame));
                EXPECT_EQ("", end.err);
                continue;
            }
            // Swapped in just now: an update that runs.
            const std::string said = name +
                                     (c.otherBuild ? " is of another build than zkt-host.bin (in "
                                                   : " changed as it was being loaded (in ") +
                                     folder +
                                     "): an update may be running: run again once it has ended";
            EXPECT_EQ(1, end.code);
            EXPECT_EQ("zkt-host: " + std::string(c.twin ? "frame 0: " : "") + said + "\n", end.err);
            EXPECT_FALSE(fs::exists(frame));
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

    // Empty a while, as a folder the user named by mistake: no reinstall's.
    const std::string empty = scratch / "empty";
    SettleFiles(empty);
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
    const std::string engine16 = ScratchFolder::Read(prefix + "/lib/zkt/libzkt3engine16.so");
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
        kNotExecutable,
        kNoRunPath
    };
    struct Case {
        const char* name;
        const char* file;
        State state;
        std::string words; // after "zkt-host: ", before " (in FOLDER)" where a folder is named
        bool folderAfter;
        std::string after = ""; // after the folder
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
         "zkt-host needs libzktport.so, which is missing from", false, kUpdate},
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
         true, kUpdate},
        {"platform library of another build than the engines", "libzktport.so",
         State::kOtherEngineBuild,
         "libzkt3engine16.so needs libzktport.so, which is of another build: it lacks "
         "zkt_write_chosen_file",
         true, kUpdate},
        // The engines the plug-ins load, told before anything runs: a farm's
        // health check that runs --version fails on a broken machine.
        {"engine cut", "libzkt3engine16.so", State::kCut,
         "libzkt3engine16.so is cut short: it holds 300000 of the " +
             std::to_string(engine16.size()) + " bytes its headers give",
         true},
        {"engine empty", "libzkt3engine8.so", State::kEmpty, "libzkt3engine8.so is empty", true},
        {"engine missing", "libzkt3engine8.so", State::kMissing,
         "libzkt3engine8.so is missing from", false, kUpdate},
        // A zip round trip drops the run bit.
        {"program without its run bit", "zkt-host.bin", State::kNotExecutable,
         "zkt-host.bin cannot be run: its mode is 0644: it is not executable", true},
        // A packager strips run paths: the library beside it is out of reach.
        {"program without its run path", "zkt-host.bin", State::kNoRunPath,
         "zkt-host needs libzktport.so, which lies beside zkt-host.bin in", false,
         ", but zkt-host.bin finds no run path to that folder: it has no run path, and "
         "LD_LIBRARY_PATH is not set"},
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
        const std::string copy = NextCopy(scratch, prefix, n);
        const std::string folder = copy + "/lib/zkt";
        const std::string file = folder + "/" + c.file;
        fs::remove(file);
        const std::string whole = c.file == std::string("libzktport.so")        ? port
                                  : c.file == std::string("libzkt3engine16.so") ? engine16
                                                                                : program;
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
        } else if (c.state == State::kNoRunPath) {
            scratch.Write(relative, WithoutRunPath(whole));
            fs::permissions(file, fs::perms(0755));
        }
        SettleFiles(copy);
        const std::string words = "zkt-host: " + c.words +
                                  (c.folderAfter ? " (in " + folder + ")" : " " + folder) +
                                  c.after + "\n";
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

// An install of a few effects: the start, the program, its libraries, the
// engines, an 8-bit plug-in and a 16-bit one with its twin, as links to the
// files of from (one is replaced, never written through).
const std::vector<std::string> kFewFiles = {"bin/zkt-host",
                                            "lib/zkt/zkt-host.bin",
                                            "lib/zkt/libzktport.so",
                                            "lib/zkt/libzktaudit.so",
                                            "lib/zkt/libzkt3engine8.so",
                                            "lib/zkt/libzkt3engine16.so",
                                            "lib/zkt/ZKT Twirl.ab8",
                                            "lib/zkt/ZKT Tritone.aex",
                                            "lib/zkt/Lib/ZKT3BitDepthSupport/ZKT Tritone.ab8"};
void FewEffects(const std::string& from, const std::string& to) {
    for (const std::string& file : kFewFiles) {
        fs::create_directories(fs::path(to + "/" + file).parent_path());
        fs::create_hard_link(from + "/" + file, to + "/" + file);
    }
}

// The same install as another build gives it: every file of its own.
void FewEffectsOfAnotherBuild(const std::string& from, const std::string& to) {
    for (const std::string& file : kFewFiles) {
        fs::create_directories(fs::path(to + "/" + file).parent_path());
        const std::string bytes = OfAnotherBuild(ScratchFolder::Read(from + "/" + file));
        std::ofstream(to + "/" + file, std::ios::binary) << bytes;
        fs::permissions(to + "/" + file, fs::perms(0755));
    }
}

// Files of two builds side by side, as an update cut short leaves them
// (rsync writes bin/ and the plug-ins first, cmake --install the libraries,
// the program and the start first), or one file of another build copied
// in: the start refuses a program, platform library or engine of another
// build than the program, and itself, under every command, --version and
// --help too; the program refuses each plug-in and twin of another build
// (list names each and lists the others, --version names each) and runs
// the other effects. A file of a build before build identities bears none,
// refused so.
TEST(Install, FilesOfTwoBuildsSideBySideAreRefusedInWords) {
    ScratchFolder scratch;
    const std::string prefix = scratch / "inst";
    Install(scratch, prefix);
    const std::string in = InputImage(scratch);
    const std::string twin = "lib/zkt/Lib/ZKT3BitDepthSupport/ZKT Tritone.ab8";
    const std::string refused = "; it cannot be loaded";
    struct Case {
        const char* name;
        std::vector<std::string> other, none; // files of another build, of none
        std::string start;                    // the start refuses every command so
        std::string list, twirl, tritone;     // list's words, the effects' (none: they run)
    };
    // The folders are the farm's: F for its plug-in folder, T for the twins'.
    const std::vector<Case> cases = {
        {"an rsync update stopped after the plug-ins",
         {"bin/zkt-host", "lib/zkt/ZKT Twirl.ab8", "lib/zkt/ZKT Tritone.aex", twin},
         {},
         "zkt-host is of another build than zkt-host.bin (in B)" + kUpdate,
         "",
         "",
         ""},
        {"a cmake --install update stopped after the start",
         {"lib/zkt/libzktport.so", "lib/zkt/libzktaudit.so", "lib/zkt/libzkt3engine8.so",
          "lib/zkt/libzkt3engine16.so", "lib/zkt/zkt-host.bin", "bin/zkt-host"},
         {},
         "",
         "ZKT Tritone.aex is of another build than zkt-host.bin (in F)" + kUpdate + refused +
             "\nzkt-host: ZKT Twirl.ab8 is of another build than zkt-host.bin (in F)" + kUpdate +
             refused,
         "ZKT Twirl.ab8 is of another build than zkt-host.bin (in F)" + kUpdate,
         "ZKT Tritone.aex is of another build than zkt-host.bin (in F)" + kUpdate},
        {"the program alone",
         {"lib/zkt/zkt-host.bin"},
         {},
         "zkt-host.bin is of another build than zkt-host and libzktport.so (in F)" + kUpdate,
         "",
         "",
         ""},
        {"the platform library alone",
         {"lib/zkt/libzktport.so"},
         {},
         "zkt-host needs libzktport.so, which is of another build than zkt-host.bin (in F)" +
             kUpdate,
         "",
         "",
         ""},
        {"an engine alone",
         {"lib/zkt/libzkt3engine8.so"},
         {},
         "libzkt3engine8.so is of another build than zkt-host.bin (in F)" + kUpdate,
         "",
         "",
         ""},
        {"an engine of a build before build identities",
         {},
         {"lib/zkt/libzkt3engine16.so"},
         "libzkt3engine16.so bears no build identity, unlike zkt-host.bin (in F)" + kUpdate,
         "",
         "",
         ""},
        {"the start alone",
         {"bin/zkt-host"},
         {},
         "zkt-host is of another build than zkt-host.bin (in B)" + kUpdate,
         "",
         "",
         ""},
        {"a plug-in alone",
         {"lib/zkt/ZKT Twirl.ab8"},
         {},
         "",
         "ZKT Twirl.ab8 is of another build than zkt-host.bin (in F)" + kUpdate + refused,
         "ZKT Twirl.ab8 is of another build than zkt-host.bin (in F)" + kUpdate,
         ""},
        {"a twin alone",
         {twin},
         {},
         "",
         "ZKT Tritone.ab8 is of another build than zkt-host.bin (in T)" + kUpdate + refused,
         "",
         "ZKT Tritone.ab8 is of another build than zkt-host.bin (in T)" + kUpdate},
        {"a plug-in of a build before build identities",
         {},
         {"lib/zkt/ZKT Twirl.ab8"},
         "",
         "ZKT Twirl.ab8 bears no build identity, unlike zkt-host.bin (in F)" + kUpdate + refused,
         "ZKT Twirl.ab8 bears no build identity, unlike zkt-host.bin (in F)" + kUpdate,
         ""},
    };
    const std::vector<std::string> twirl = {"params", "ZKT Twirl"};
    const std::vector<std::string> tritone = {"render", "ZKT Tritone",      "--bpc", "8", "-i", in,
                                              "-o",     scratch / "out.png"};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string copy = scratch / ("farm" + std::to_string(n++));
        FewEffects(prefix, copy);
        for (const auto& [files, change] :
             {std::pair{&c.other, &OfAnotherBuild}, std::pair{&c.none, &WithoutIdentity}})
            for (const std::string& file : *files) {
                const std::string bytes = change(ScratchFolder::Read(copy + "/" + file));
                fs::remove(copy + "/" + file);
                scratch.Write(copy.substr(scratch.path().size() + 1) + "/" + file, bytes);
                fs::permissions(copy + "/" + file, fs::perms(0755));
            }
        SettleFiles(copy);
        // The words with the farm's folders.
        const auto named = [&](std::string words) {
            for (const auto& [mark, folder] :
                 {std::pair{"(in B)", copy + "/bin"}, std::pair{"(in F)", copy + "/lib/zkt"},
                  std::pair{"(in T)", copy + "/lib/zkt/Lib/ZKT3BitDepthSupport"}})
                for (size_t at; (at = words.find(mark)) != std::string::npos;)
                    words.replace(at, std::strlen(mark), "(in " + folder + ")");
            return words.empty() ? words : "zkt-host: " + words + "\n";
        };
        const std::string host = copy + "/bin/zkt-host";
        // --version, a farm's health check, names what list refuses for its build.
        std::string version = c.list;
        for (size_t at; (at = version.find(refused)) != std::string::npos;)
            version.erase(at, refused.size());
        // It names the files of the build this install of a few lacks too.
        const std::string missing = MissingBuildFilesWords(prefix + "/lib/zkt", copy + "/lib/zkt");
        const struct {
            std::vector<std::string> command;
            std::string words;
        } runs[] = {
            {{"--version"}, missing + named(version)},
            {{"--help"}, ""},
            {{"list"}, named(c.list)},
            {twirl, named(c.twirl)},
            {tritone, named(c.tritone)},
        };
        for (const auto& run : runs) {
            SCOPED_TRACE(run.command[0]);
            fs::remove(scratch / "out.png");
            const HostProcessEnd end = RunInstalled(scratch, host, run.command);
            const std::string words = c.start.empty() ? run.words : named(c.start);
            EXPECT_EQ(words.empty() ? 0 : 1, end.code) << end.err;
            EXPECT_EQ(words, end.err);
            const std::string out = ScratchFolder::Read(scratch / "out.txt");
            if (!c.start.empty()) {
                EXPECT_EQ("", out);
            } else if (run.command[0] == "list") {
                // The effects whose files are of the program's build are listed.
                EXPECT_EQ(c.twirl.empty(), out.find("ZKT Twirl\t") != std::string::npos) << out;
                EXPECT_EQ(c.tritone.empty(), out.find("ZKT Tritone\t") != std::string::npos) << out;
            }
            if (run.command == tritone) {
                EXPECT_EQ(words.empty(), fs::exists(scratch / "out.png"));
            }
        }
    }
}

// A farm versions bin/ as well as the plug-in folder, each release in a
// folder of its own and links to one: P/bin/zkt-host uses P/lib/zkt, run
// by its path or by its name on PATH, and two builds side by side each run
// as themselves; links that lead to two builds are refused.
TEST(Install, TwoBuildsInVersionedFoldersEachRunAsThemselves) {
    ScratchFolder scratch;
    const std::string prefix = scratch / "inst";
    Install(scratch, prefix);
    const std::string in = InputImage(scratch);
    FewEffects(prefix, scratch / "v14");
    FewEffects(prefix, scratch / "v15");
    for (const std::string& file : kFewFiles) {
        const std::string path = scratch / ("v15/" + file);
        const std::string bytes = OfAnotherBuild(ScratchFolder::Read(path));
        fs::remove(path);
        scratch.Write("v15/" + file, bytes);
        fs::permissions(path, fs::perms(0755));
    }
    scratch.MakeFolder("store");
    scratch.MakeFolder("P/lib");
    for (const char* version : {"14.0", "15.0"}) {
        const std::string from = scratch / (version[1] == '4' ? "v14" : "v15");
        fs::rename(from + "/bin", scratch / ("store/bin-" + std::string(version)));
        fs::rename(from + "/lib/zkt", scratch / ("store/zkt-" + std::string(version)));
    }
    const std::string bin = scratch / "P/bin", zkt = scratch / "P/lib/zkt";
    const auto point = [&](const char* binVersion, const char* zktVersion) {
        fs::remove(bin);
        fs::remove(zkt);
        fs::create_symlink("../store/bin-" + std::string(binVersion), bin);
        fs::create_symlink("../../store/zkt-" + std::string(zktVersion), zkt);
    };
    const std::vector<std::string> render = {"render", "ZKT Twirl", "-i", in, "-o", "OUT"};
    std::string frame;
    for (const char* version : {"14.0", "15.0"}) {
        SCOPED_TRACE(version);
        point(version, version);
        const std::string own = fs::canonical(zkt).string();
        for (const bool byName : {false, true}) {
            SCOPED_TRACE(byName ? "by its name on PATH" : "by its path");
            const auto run = [&](std::vector<std::string> args, const std::string& out) {
                for (std::string& word : args)
                    if (word == "OUT")
                        word = scratch / "v.png";
                if (!byName)
                    return RunInstalled(scratch, bin + "/zkt-host", args, {}, out);
                args.insert(args.begin(), {"PATH=/nowhere:" + bin + ":/usr/bin", "zkt-host"});
                return RunInstalled(scratch, "/usr/bin/env", args, {}, out);
            };
            const HostProcessEnd list = run({"list"}, "list.txt");
            EXPECT_EQ(0, list.code) << list.err;
            EXPECT_NE(std::string::npos,
                      ScratchFolder::Read(scratch / "list.txt").find("ZKT Twirl\t"));
            const HostProcessEnd params = run({"params", "ZKT Tritone"}, "p.txt");
            EXPECT_EQ(0, params.code) << params.err;
            EXPECT_NE(
                std::string::npos,
                ScratchFolder::Read(scratch / "p.txt").find("\n" + own + "/ZKT Tritone.aex\n"))
                << ScratchFolder::Read(scratch / "p.txt");
            fs::remove(scratch / "v.png");
            const HostProcessEnd rendered = run(render, "r.txt");
            EXPECT_EQ(0, rendered.code) << rendered.err;
            if (frame.empty())
                frame = ScratchFolder::Read(scratch / "v.png");
            EXPECT_FALSE(frame.empty());
            EXPECT_EQ(frame, ScratchFolder::Read(scratch / "v.png"));
        }
    }
    // One link moved and not the other: the start of one release over the
    // program of the other.
    point("15.0", "14.0");
    SettleFiles(scratch.path());
    const HostProcessEnd mixed = RunInstalled(scratch, bin + "/zkt-host", {"--version"});
    EXPECT_EQ(1, mixed.code);
    EXPECT_EQ("zkt-host: zkt-host is of another build than zkt-host.bin (in " + bin + ")" +
                  kUpdate + "\n",
              mixed.err);
}

// The versioned folder's link moved to another build (ln -s, then mv -T
// over the link) as a render through it starts, held once each file of
// its start and of its loads is checked and once it is opened for the
// loader: the command runs wholly on the build it started on, its twin
// and its engine too, and renders the build's frame without a warning.
// A command that starts after the move runs wholly on the other.
TEST(Install, ARenderRunsOnTheBuildItStartedOnWhileTheLinkMoves) {
    ScratchFolder scratch;
    const std::string prefix = scratch / "inst";
    Install(scratch, prefix);
    const std::string in = InputImage(scratch);
    FewEffects(prefix, scratch / "V/versions/14.0");
    FewEffectsOfAnotherBuild(prefix, scratch / "V/versions/15.0");
    const std::string current = scratch / "V/current";
    const auto point = [&](const std::string& version) {
        const std::string next = current + ".new";
        fs::remove(next);
        fs::create_symlink("versions/" + version, next);
        fs::rename(next, current);
    };
    point("14.0");
    const std::vector<std::string> render = {"render", "ZKT Tritone", "--bpc", "8", "-i", in, "-o"};
    std::vector<std::string> words = render;
    words.push_back(scratch / "reference.png");
    ASSERT_EQ(0, RunInstalled(scratch, prefix + "/bin/zkt-host", words).code);
    const std::string reference = ScratchFolder::Read(scratch / "reference.png");
    ASSERT_FALSE(reference.empty());
    const char* const files[] = {"zkt-host.bin",       "libzktport.so",   "ZKT Tritone.aex",
                                 "libzkt3engine16.so", "ZKT Tritone.ab8", "libzkt3engine8.so"};
    int n = 0;
    for (const char* file : files)
        for (const char* hook : {"ZKT_TEST_HOLD_CHECKED", "ZKT_TEST_HOLD_OPENED"}) {
            SCOPED_TRACE(std::string(file) + ", " + hook);
            const bool back = n % 2 == 1;
            HeldWrite held(file, scratch / "hold", hook);
            const std::string frame = scratch / ("frame" + std::to_string(n++) + ".png");
            words = render;
            words.push_back(frame);
            const pid_t child = StartHostProcess(current + "/bin/zkt-host", words,
                                                 {held.Env(), "ZKT_HOME=" + (scratch / "home")},
                                                 scratch / "out.txt", scratch / "err.txt");
            ASSERT_TRUE(held.WaitHeld(child)) << ScratchFolder::Read(scratch / "err.txt");
            point(back ? "14.0" : "15.0");
            held.Release();
            const HostProcessEnd end = FinishHostProcess(child, scratch / "err.txt");
            EXPECT_EQ(0, end.code) << end.err;
            EXPECT_EQ(std::string::npos, end.err.find("warning")) << end.err;
            EXPECT_EQ(reference, ScratchFolder::Read(frame));
        }
    // The next command takes the build the link leads to now, as a whole.
    point("15.0");
    const HostProcessEnd params =
        RunInstalled(scratch, current + "/bin/zkt-host", {"params", "ZKT Tritone"}, {}, "p.txt");
    EXPECT_EQ(0, params.code) << params.err;
    EXPECT_NE(std::string::npos,
              ScratchFolder::Read(scratch / "p.txt")
                  .find("\n" + fs::canonical(current).string() + "/lib/zkt/ZKT Tritone.aex\n"));
}

// A plug-in folder given by a link to a real folder deep enough that the
// twins' real paths pass the 255 bytes a plug-in holds of a path: the
// effects render through their twins as from the install, --version
// passes, and a twin missing is named below the folder as given. A link
// on the way that an update has just moved to another build (as it moves
// between the start's run and its look) is told as an update that may be
// running; once settled, as another install's folder.
TEST(Install, ALinkOnTheWayChangesNoFrameOrWord) {
    ScratchFolder scratch;
    const std::string prefix = scratch / "inst";
    Install(scratch, prefix);
    const std::string in = InputImage(scratch);
    const std::string host = prefix + "/bin/zkt-host";
    const std::vector<std::string> render = {"render", "ZKT Tritone", "--bpc", "8", "-i", in, "-o"};
    auto words = render;
    words.push_back(scratch / "reference.png");
    ASSERT_EQ(0, RunInstalled(scratch, host, words).code);
    const std::string reference = ScratchFolder::Read(scratch / "reference.png");
    ASSERT_FALSE(reference.empty());
    const std::string deep = scratch / (std::string(110, 'd') + "/" + std::string(110, 'e'));
    fs::create_directories(deep);
    CopyInstall(prefix + "/lib/zkt", deep + "/zkt");
    const std::string link = scratch / "zl";
    fs::create_symlink(deep + "/zkt", link);
    const std::string twins = link + "/Lib/ZKT3BitDepthSupport";
    ASSERT_LT(255u, (deep + "/zkt/Lib/ZKT3BitDepthSupport/ZKT Tritone.ab8").size());
    const std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> ways = {
        {{"--plugins", link}, {}}, {{}, {"ZKT_PLUGIN_DIR=" + link}}};
    for (const auto& [args, env] : ways) {
        SCOPED_TRACE(args.empty() ? "ZKT_PLUGIN_DIR" : "--plugins");
        words = args;
        words.insert(words.end(), render.begin(), render.end());
        words.push_back(scratch / "deep.png");
        const HostProcessEnd rendered = RunInstalled(scratch, host, words, env);
        EXPECT_EQ(0, rendered.code) << rendered.err;
        EXPECT_EQ("", rendered.err);
        EXPECT_EQ(reference, ScratchFolder::Read(scratch / "deep.png"));
        words = args;
        words.push_back("--version");
        const HostProcessEnd version = RunInstalled(scratch, host, words, env);
        EXPECT_EQ(0, version.code) << version.err;
    }
    fs::remove(deep + "/zkt/Lib/ZKT3BitDepthSupport/ZKT Tritone.ab8");
    SettleFiles(scratch.path());
    const std::string missing =
        "zkt-host: ZKT Tritone.ab8, the 8-bit twin of ZKT Tritone.aex, is missing from " + twins +
        ": the effect's 8-bit frames are rendered by its 16-bit code\n";
    for (const char* command : {"list", "--version"}) {
        SCOPED_TRACE(command);
        const HostProcessEnd end = RunInstalled(scratch, host, {"--plugins", link, command});
        EXPECT_EQ(1, end.code);
        EXPECT_NE(std::string::npos, end.err.find(missing)) << end.err;
        EXPECT_EQ(std::string::npos, end.err.find(deep)) << end.err;
    }
    words = {"--plugins", link};
    words.insert(words.end(), render.begin(), render.end());
    words.push_back(scratch / "fallback.png");
    const HostProcessEnd fallback = RunInstalled(scratch, host, words);
    EXPECT_EQ(0, fallback.code) << fallback.err;
    EXPECT_NE(std::string::npos,
              fallback.err.find("is missing or incompatible: \"" + twins + "/ZKT Tritone.ab8\""))
        << fallback.err;
    EXPECT_EQ(std::string::npos, fallback.err.find(deep)) << fallback.err;

    // The versioned folder's link moved to another build as the command of
    // the build before started.
    fs::create_directories(scratch / "V/versions");
    CopyInstall(prefix, scratch / "V/versions/14.0");
    FewEffectsOfAnotherBuild(prefix, scratch / "V/versions/15.0");
    SettleFiles(scratch / "V");
    fs::create_symlink("versions/15.0", scratch / "V/current.new");
    fs::rename(scratch / "V/current.new", scratch / "V/current");
    const std::string current = scratch / "V/current/lib/zkt";
    const std::string refused =
        "zkt-host: ZKT Tritone.aex is of another build than this zkt-host (in " + current + ")";
    for (const bool settled : {false, true}) {
        SCOPED_TRACE(settled ? "settled" : "just moved");
        if (settled)
            SettleFiles(scratch / "V");
        const std::string advice =
            settled ? "" : ": an update may be running: run again once it has ended";
        const std::vector<std::vector<std::string>> named = {
            {"--plugins", current, "params", "ZKT Tritone"},
            {"params", current + "/ZKT Tritone.aex"}};
        for (const std::vector<std::string>& args : named) {
            SCOPED_TRACE(args[1]);
            const HostProcessEnd end =
                RunInstalled(scratch, scratch / "V/versions/14.0/bin/zkt-host", args);
            EXPECT_EQ(1, end.code);
            EXPECT_EQ(refused + advice + "\n", end.err);
        }
    }
}

// An admin moved from --prefix /usr/local to versioned folders and linked
// the start: /usr/local/bin/zkt-host -> /opt/zkt/15/bin/zkt-host, with the
// older install's /usr/local/lib/zkt still there. The start runs the
// program of its own build, by its path and by its name on PATH, and
// refuses only where every folder it looked in holds another build's,
// naming them. A plug-in folder named by --plugins or ZKT_PLUGIN_DIR that
// holds another build is told so, not as an update cut short; one that
// LD_LIBRARY_PATH names fails --version as it fails list.
TEST(Install, ALinkToTheStartBesideAnotherInstallRunsItsOwn) {
    ScratchFolder scratch;
    const std::string prefix = scratch / "inst";
    Install(scratch, prefix);
    FewEffects(prefix, scratch / "opt/15");
    FewEffectsOfAnotherBuild(prefix, scratch / "older");
    scratch.MakeFolder("usr/local/lib");
    fs::rename(scratch / "older/lib/zkt", scratch / "usr/local/lib/zkt");
    const std::string bin = scratch.MakeFolder("usr/local/bin");
    fs::create_symlink(scratch / "opt/15/bin/zkt-host", bin + "/zkt-host");
    const std::string own = scratch / "opt/15/lib/zkt", older = scratch / "usr/local/lib/zkt";
    SettleFiles(scratch.path());
    // --version names the files of the build its install of a few lacks:
    // in its own folder.
    const std::string missing = MissingBuildFilesWords(prefix + "/lib/zkt", own);
    for (const bool byName : {false, true}) {
        SCOPED_TRACE(byName ? "by its name on PATH" : "by its path");
        const auto run = [&](std::vector<std::string> args) {
            if (!byName)
                return RunInstalled(scratch, bin + "/zkt-host", args);
            args.insert(args.begin(), {"PATH=" + bin + ":/usr/bin:/bin", "zkt-host"});
            return RunInstalled(scratch, "/usr/bin/env", args);
        };
        for (const std::vector<std::string>& command :
             {std::vector<std::string>{"--version"}, {"list"}, {"params", "ZKT Tritone"}}) {
            SCOPED_TRACE(command[0]);
            const HostProcessEnd end = run(command);
            const bool version = command[0] == "--version";
            EXPECT_EQ(version ? 1 : 0, end.code) << end.err;
            EXPECT_EQ(version ? missing : "", end.err);
        }
        EXPECT_NE(std::string::npos,
                  ScratchFolder::Read(scratch / "out.txt").find("\n" + own + "/ZKT Tritone.aex\n"));
    }

    const std::string host = bin + "/zkt-host";
    const std::string another = " is of another build than this zkt-host (in " + older + ")";
    const std::string listed = "zkt-host: ZKT Tritone.aex" + another +
                               "; it cannot be loaded\nzkt-host: ZKT Twirl.ab8" + another +
                               "; it cannot be loaded\n";
    const std::string lent = " which is of another build than zkt-host.bin (in " + older +
                             ", by LD_LIBRARY_PATH)" + kUpdate;
    const std::string tritoneLent = "zkt-host: ZKT Tritone.aex needs libzkt3engine16.so," + lent;
    const std::string twirlLent = "zkt-host: ZKT Twirl.ab8 needs libzkt3engine8.so," + lent;
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> env;
        std::string said;
    } refused[] = {
        {{"--plugins", older, "list"}, {}, listed},
        {{"list"}, {"ZKT_PLUGIN_DIR=" + older}, listed},
        {{"--plugins", older, "params", "ZKT Twirl"},
         {},
         "zkt-host: ZKT Twirl.ab8" + another + "\n"},
        {{"list"},
         {"LD_LIBRARY_PATH=" + older},
         tritoneLent + "; it cannot be loaded\n" + twirlLent + "; it cannot be loaded\n"},
        // --version checks what every command's start does.
        {{"--version"},
         {"LD_LIBRARY_PATH=" + older},
         missing + tritoneLent + "\n" + twirlLent + "\n"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.args[0] + " " + c.args.back() + (c.env.empty() ? "" : " " + c.env[0]));
        const HostProcessEnd end = RunInstalled(scratch, host, c.args, c.env);
        EXPECT_EQ(1, end.code) << end.err;
        EXPECT_EQ(c.said, end.err);
    }

    // This start over an install of another build, beside the older one:
    // no folder it looks in holds a program of its build.
    FewEffectsOfAnotherBuild(prefix, scratch / "opt/16");
    fs::remove(scratch / "opt/16/bin/zkt-host");
    fs::create_hard_link(prefix + "/bin/zkt-host", scratch / "opt/16/bin/zkt-host");
    fs::create_symlink(scratch / "opt/16/bin/zkt-host", bin + "/zkt-host-16");
    SettleFiles(scratch.path());
    const HostProcessEnd none = RunInstalled(scratch, bin + "/zkt-host-16", {"--version"});
    EXPECT_EQ(1, none.code);
    EXPECT_EQ("zkt-host: zkt-host is of another build than zkt-host.bin in each of " + older +
                  " and " + (scratch / "opt/16/lib/zkt") + " (zkt-host in " + bin + ")" + kUpdate +
                  "\n",
              none.err);
    EXPECT_EQ("", ScratchFolder::Read(scratch / "out.txt"));
}

// An interrupted cmake --install leaves a twin missing, cut short or empty:
// the effect renders its 8-bit frames with its 16-bit code, frames unlike
// its install's, so --version and list name the twin and exit 1; list
// still lists the effect, and the render still falls back, warning.
TEST(Install, ATwinMissingOrCutFailsTheHealthCheck) {
    ScratchFolder scratch;
    const std::string prefix = scratch / "inst";
    Install(scratch, prefix);
    const std::string in = InputImage(scratch);
    const std::string twin = "lib/zkt/Lib/ZKT3BitDepthSupport/ZKT Tritone.ab8";
    const std::string whole = ScratchFolder::Read(prefix + "/" + twin);
    ASSERT_GT(whole.size(), 150000u);
    const std::string after = ": the effect's 8-bit frames are rendered by its 16-bit code";
    const struct {
        const char* name;
        std::string bytes; // what is left of it
        bool missing;
        std::string words; // after the twin's name, with T for its folder
    } cases[] = {
        {"missing", "", true, "is missing from T"},
        {"cut short", whole.substr(0, 150000), false,
         "is cut short: it holds 150000 of the " + std::to_string(whole.size()) +
             " bytes its headers give (in T)"},
        {"empty", "", false, "is empty (in T)"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string copy = scratch / ("farm" + std::to_string(n++));
        FewEffects(prefix, copy);
        fs::remove(copy + "/" + twin);
        if (!c.missing)
            std::ofstream(copy + "/" + twin, std::ios::binary) << c.bytes;
        SettleFiles(copy);
        std::string words = c.words;
        words.replace(words.find('T'), 1, copy + "/lib/zkt/Lib/ZKT3BitDepthSupport");
        const std::string said =
            "zkt-host: ZKT Tritone.ab8, the 8-bit twin of ZKT Tritone.aex, " + words + after + "\n";
        const std::string host = copy + "/bin/zkt-host";
        const std::string missing = MissingBuildFilesWords(prefix + "/lib/zkt", copy + "/lib/zkt");
        for (const char* command : {"--version", "list"}) {
            SCOPED_TRACE(command);
            const HostProcessEnd end = RunInstalled(scratch, host, {command});
            EXPECT_EQ(1, end.code);
            EXPECT_EQ((command[0] == '-' ? missing : "") + said, end.err);
        }
        const std::string out = ScratchFolder::Read(scratch / "out.txt");
        EXPECT_NE(std::string::npos, out.find("ZKT Tritone\t")) << out;
        EXPECT_NE(std::string::npos, out.find("ZKT Twirl\t")) << out;
        fs::remove(scratch / "t.png");
        const HostProcessEnd render = RunInstalled(
            scratch, host,
            {"render", "ZKT Tritone", "--bpc", "8", "-i", in, "-o", scratch / "t.png"});
        EXPECT_EQ(0, render.code) << render.err;
        EXPECT_NE(std::string::npos, render.err.find("8-bit optimization library is missing"))
            << render.err;
        EXPECT_TRUE(fs::exists(scratch / "t.png"));
    }
}

// The file with NUL bytes over [from, to) of it.
std::string WithNulBytes(std::string file, size_t from, size_t to) {
    std::fill(file.begin() + ptrdiff_t(std::min(from, file.size())),
              file.begin() + ptrdiff_t(std::min(to, file.size())), '\0');
    return file;
}

// Where the middle page of a module's code lies in the file.
size_t MiddleOfItsCode(const std::string& file) {
    Elf64_Ehdr eh;
    std::memcpy(&eh, file.data(), sizeof eh);
    for (size_t i = 0; i < eh.e_phnum; ++i) {
        Elf64_Phdr ph;
        std::memcpy(&ph, file.data() + eh.e_phoff + i * sizeof ph, sizeof ph);
        if (ph.p_type == PT_LOAD && (ph.p_flags & PF_X))
            return (ph.p_offset + ph.p_filesz / 2) & ~size_t(4095);
    }
    ADD_FAILURE() << "no code";
    return 0;
}

// The file with NUL bytes for its section header table, as sstrip leaves
// none: the loader reads none.
std::string WithoutSectionHeaders(const std::string& file) {
    Elf64_Ehdr eh;
    std::memcpy(&eh, file.data(), sizeof eh);
    return WithNulBytes(file, eh.e_shoff, eh.e_shoff + size_t(eh.e_shnum) * eh.e_shentsize);
}

// A file of full length whose bytes are not its build's: a copy that sets
// a file's length before it writes its bytes, cut short, leaves NUL bytes
// over its tail; damage leaves them in its code; a file linked but never
// sealed holds no seal. Every command that would load it names it before
// the loader maps it, exit 1, never a signal: a plug-in, an engine and the
// platform library (the start refuses every command), a twin (--version
// and list name it; its effect renders its 8-bit frames with its 16-bit
// code, warning). With NUL bytes for its section header table a file
// still tells its build by the note its program headers lead to: of this
// build it loads, its loaded bytes whole; of another build it is refused,
// and so is one of a build before the note, which needs the project's
// libraries.
TEST(Install, AFileWhoseBytesAreNotItsBuildsIsNamedUnderEveryCommand) {
    ScratchFolder scratch;
    const std::string prefix = scratch / "inst";
    Install(scratch, prefix);
    const std::string in = InputImage(scratch);
    const std::string damaged =
        " is damaged: its bytes are not those of its build (a copy cut short?)";
    const std::string again = ": copy it again, or install afresh";
    const std::string other = " is of another build than zkt-host.bin";
    const std::string none = " bears no build identity, unlike zkt-host.bin";
    const std::string twin = "Lib/ZKT3BitDepthSupport/ZKT Tritone.ab8";
    // kStarted: a library the start checks before every command.
    enum class Kind { kPlugin, kTwin, kStarted };
    struct File {
        std::string path;   // in the plug-in folder
        const char* effect; // whose commands load it
        Kind kind;
        // The words, {F} and {T} for the copy's folders.
        std::string damaged, another, older;
    };
    const std::vector<File> files = {
        {"ZKT Twirl.ab8", "ZKT Twirl", Kind::kPlugin,
         "ZKT Twirl.ab8" + damaged + " (in {F})" + again,
         "ZKT Twirl.ab8" + other + " (in {F})" + kUpdate,
         "ZKT Twirl.ab8" + none + " (in {F})" + kUpdate},
        {twin, "ZKT Tritone", Kind::kTwin,
         "ZKT Tritone.ab8, the 8-bit twin of ZKT Tritone.aex," + damaged + " (in {T})" + again +
             ": the effect's 8-bit frames are rendered by its 16-bit code",
         "ZKT Tritone.ab8" + other + " (in {T})" + kUpdate,
         "ZKT Tritone.ab8" + none + " (in {T})" + kUpdate},
        {"libzkt3engine8.so", "ZKT Twirl", Kind::kStarted,
         "libzkt3engine8.so" + damaged + " (in {F})" + again,
         "libzkt3engine8.so" + other + " (in {F})" + kUpdate,
         "libzkt3engine8.so" + none + " (in {F})" + kUpdate},
        {"libzktport.so", "ZKT Twirl", Kind::kStarted,
         "zkt-host needs libzktport.so, which" + damaged + " (in {F})" + again,
         "zkt-host needs libzktport.so, which" + other + " (in {F})" + kUpdate,
         "zkt-host needs libzktport.so, which" + none + " (in {F})" + kUpdate},
    };
    enum class Said { kDamaged, kNothing, kAnotherBuild, kNoIdentity };
    const struct {
        const char* name;
        std::function<std::string(const std::string&)> change;
        Said said;
    } damages[] = {
        {"its second half NUL bytes",
         [](const std::string& f) { return WithNulBytes(f, f.size() / 2, f.size()); },
         Said::kDamaged},
        {"4 KiB of NUL bytes in its code",
         [](const std::string& f) {
             const size_t at = MiddleOfItsCode(f);
             return WithNulBytes(f, at, at + 4096);
         },
         Said::kDamaged},
        // The seal's version follows the identity's 32 characters.
        {"its seal's version NUL bytes",
         [](const std::string& f) {
             const size_t at = NoteIdentityAt(f) + 32;
             return WithNulBytes(f, at, at + 4);
         },
         Said::kDamaged},
        {"its section header table NUL bytes", WithoutSectionHeaders, Said::kNothing},
        {"of another build, its section header table NUL bytes",
         [](const std::string& f) { return WithoutSectionHeaders(OfAnotherBuild(f)); },
         Said::kAnotherBuild},
        // Its symbols do not read: it needs one of the project's libraries.
        {"of a build before the note, its section header table NUL bytes",
         [](const std::string& f) { return WithoutSectionHeaders(WithoutIdentity(f)); },
         Said::kNoIdentity},
    };
    const std::string out = scratch / "o.png";
    int n = 0;
    for (const File& file : files) {
        const std::string whole = ScratchFolder::Read(prefix + "/lib/zkt/" + file.path);
        for (const auto& damage : damages) {
            SCOPED_TRACE(file.path + ", " + damage.name);
            const std::string copy = NextCopy(scratch, prefix, n);
            const std::string folder = copy + "/lib/zkt";
            const std::string twins = folder + "/Lib/ZKT3BitDepthSupport";
            fs::remove(folder + "/" + file.path);
            scratch.Write(folder.substr(scratch.path().size() + 1) + "/" + file.path,
                          damage.change(whole));
            fs::permissions(folder + "/" + file.path, fs::perms(0755));
            SettleFiles(copy);
            std::string words = damage.said == Said::kDamaged        ? file.damaged
                                : damage.said == Said::kAnotherBuild ? file.another
                                : damage.said == Said::kNoIdentity   ? file.older
                                                                     : "";
            for (const auto& [mark, path] : {std::pair{"{F}", folder}, std::pair{"{T}", twins}})
                if (const size_t at = words.find(mark); at != std::string::npos)
                    words.replace(at, 3, path);
            const std::string line = words.empty() ? "" : "zkt-host: " + words + "\n";
            // A twin the effect does without; a plug-in list does not list.
            const bool without = file.kind == Kind::kTwin && damage.said == Said::kDamaged;
            const bool unlisted = file.kind != Kind::kStarted && !without && !words.empty();
            // The effect's warning words say whether the twin's resources
            // read; the check's reason follows on a line of its own.
            const std::string warned = "zkt-host: frame 0: warning: ZKT Tritone.ab8" + damaged +
                                       " (in " + twins + ")" + again + "\n";
            const struct {
                std::vector<std::string> command;
                int code;
                std::string said;
            } runs[] = {
                {{"--version"}, line.empty() ? 0 : 1, line},
                {{"list"},
                 line.empty() ? 0 : 1,
                 unlisted ? "zkt-host: " + words + "; it cannot be loaded\n" : line},
                {{"params", file.effect}, line.empty() || without ? 0 : 1, without ? "" : line},
                {{"render", file.effect, "--bpc", "8", "-i", in, "-o", out},
                 line.empty() || without ? 0 : 1,
                 without ? warned : line},
            };
            for (const auto& run : runs) {
                SCOPED_TRACE(run.command[0]);
                fs::remove(out);
                const HostProcessEnd end =
                    RunInstalled(scratch, copy + "/bin/zkt-host", run.command);
                EXPECT_EQ(0, end.signal);
                EXPECT_EQ(run.code, end.code);
                if (run.said == warned) {
                    EXPECT_EQ(0u, end.err.find("zkt-host: frame 0: warning: 8-bit optimization "
                                               "library is missing"))
                        << end.err;
                    EXPECT_EQ(1, std::count(end.err.begin(), end.err.end(), '\n') -
                                     std::count(warned.begin(), warned.end(), '\n'));
                    EXPECT_NE(std::string::npos, end.err.find("\n" + warned)) << end.err;
                } else {
                    EXPECT_EQ(run.said, end.err);
                }
                if (run.command[0] == "render") {
                    EXPECT_EQ(run.code == 0, fs::exists(out));
                }
            }
        }
    }
}

// A second file of one effect in the plug-in folder (a browser's second
// download, a sync tool's conflict copy, a file manager's copy): every
// command that names the effect refuses it, exit 2, naming both files, so
// --version and list name them in the same words, exit 1; list lists each
// by its file.
TEST(Install, ASecondFileOfOneEffectFailsTheHealthCheck) {
    ScratchFolder scratch;
    const std::string prefix = scratch / "inst";
    Install(scratch, prefix);
    const std::string in = InputImage(scratch);
    const struct {
        const char* copy;
        const char* of;
        const char* effect;
        std::string files;  // as the words name them
        std::string before; // what --version and list say first, {T} for the twins' folder
    } cases[] = {
        {"ZKT Twirl (1).ab8", "ZKT Twirl.ab8", "ZKT Twirl", "ZKT Twirl (1).ab8 and ZKT Twirl.ab8",
         ""},
        {"ZKT Twirl.sync-conflict-20270102-101010-ABCDEFG.ab8", "ZKT Twirl.ab8", "ZKT Twirl",
         "ZKT Twirl.ab8 and ZKT Twirl.sync-conflict-20270102-101010-ABCDEFG.ab8", ""},
        // The copy has no twin of its own.
        {"ZKT Tritone copy.aex", "ZKT Tritone.aex", "ZKT Tritone",
         "ZKT Tritone copy.aex and ZKT Tritone.aex",
         "zkt-host: ZKT Tritone copy.ab8, the 8-bit twin of ZKT Tritone copy.aex, is missing from "
         "{T}: the effect's 8-bit frames are rendered by its 16-bit code\n"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.copy);
        const std::string copy = NextCopy(scratch, prefix, n);
        const std::string folder = copy + "/lib/zkt";
        fs::copy_file(folder + "/" + c.of, folder + "/" + c.copy);
        // Made a while ago: a twin missing from a folder just written is an
        // update's.
        SettleFiles(copy);
        std::string before = c.before;
        if (const size_t at = before.find("{T}"); at != std::string::npos)
            before.replace(at, 3, folder + "/Lib/ZKT3BitDepthSupport");
        const std::string names = "zkt-host: " + std::string(c.effect) +
                                  " names 2 plug-in files in " + folder + ": " + c.files +
                                  "; name one by its file\n";
        const std::string host = copy + "/bin/zkt-host";
        for (const char* command : {"--version", "list"}) {
            SCOPED_TRACE(command);
            const HostProcessEnd end = RunInstalled(scratch, host, {command});
            EXPECT_EQ(1, end.code);
            EXPECT_EQ(before + names, end.err);
        }
        const std::string listed = ScratchFolder::Read(scratch / "out.txt");
        EXPECT_NE(std::string::npos, listed.find("\t" + std::string(c.copy) + "\n")) << listed;
        EXPECT_NE(std::string::npos, listed.find("\t" + std::string(c.of) + "\n")) << listed;
        const HostProcessEnd render = RunInstalled(
            scratch, host, {"render", c.effect, "--bpc", "8", "-i", in, "-o", scratch / "o.png"});
        EXPECT_EQ(2, render.code);
        EXPECT_EQ(names, render.err);
        EXPECT_FALSE(fs::exists(scratch / "o.png"));
    }
}

// Packagers strip an install's files, take out or set their run paths,
// stage it below DESTDIR or carry it in a tarball: each such install
// passes --version and renders as its build, the twins too. The tools
// rewrite the ELF header's section fields, the dynamic section and the
// tables before the code, and leave the bytes the seal holds where the
// program headers lead. A row whose tool the machine lacks is skipped,
// said so.
TEST(Install, AnInstallAsPackagersMakeItPassesAndRendersAsItsBuild) {
    ScratchFolder scratch;
    const std::string prefix = scratch / "inst";
    Install(scratch, prefix);
    const std::string in = InputImage(scratch);
    const std::vector<std::vector<std::string>> renders = {
        {"render", "ZKT Twirl", "-i", in, "-o", "OUT", "--set", "Twirl Angle=90"},
        {"render", "ZKT Tritone", "--bpc", "8", "-i", in, "-o", "OUT"},
        {"render", "ZKT Tritone", "--bpc", "16", "-i", in, "-o", "OUT"},
    };
    const auto framed = [&](std::vector<std::string> command, const std::string& frame) {
        std::replace(command.begin(), command.end(), std::string("OUT"), frame);
        return command;
    };
    std::vector<std::string> frames;
    for (const std::vector<std::string>& render : renders) {
        std::vector<std::string> command = framed(render, scratch / "built.png");
        command.insert(command.begin(), {"--plugins", kBuiltPlugins});
        ASSERT_EQ(0, RunInstalled(scratch, kBuild + "/bin/zkt-host", command).code);
        frames.push_back(ScratchFolder::Read(scratch / "built.png"));
    }
    const std::string modules = "find \"$1\" -type f \\( -name '*.so' -o -name '*.aex' -o -name "
                                "'*.ab8' -o -name zkt-host.bin \\)";
    const std::string each =
        "for f in \"$1\"/lib/zkt/*.so \"$1\"/lib/zkt/*.aex \"$1\"/lib/zkt/*.ab8";
    const struct {
        const char* name;
        const char* tool;         // that the row needs
        std::string script;       // run on the copy, $1, or on a staging folder for DESTDIR
        bool libraryPath = false; // the run paths gone, LD_LIBRARY_PATH names the folder
    } cases[] = {
        {"cmake --install --strip", ZKT_CMAKE_COMMAND,
         "rm -rf \"$1\" && \"$2\" --install \"$3\" --prefix \"$1\" --strip >/dev/null"},
        {"strip", "/usr/bin/strip", modules + " -exec strip {} +"},
        {"strip --strip-unneeded", "/usr/bin/strip",
         modules + " -exec strip --strip-unneeded {} +"},
        {"objcopy --strip-debug", "/usr/bin/objcopy",
         modules + " -exec objcopy --strip-debug {} \\;"},
        {"chrpath -d", "/usr/bin/chrpath", modules + " -exec chrpath -d {} \\; >/dev/null", true},
        {"patchelf --set-rpath", "/usr/bin/patchelf",
         each + "; do patchelf --set-rpath '$ORIGIN:/opt/zkt/lib' \"$f\" || exit 1; done; " +
             "for f in \"$1\"/lib/zkt/Lib/ZKT3BitDepthSupport/*.ab8; do patchelf --set-rpath "
             "'$ORIGIN/../..:/opt/zkt/lib' \"$f\" || exit 1; done; patchelf --force-rpath "
             "--set-rpath '$ORIGIN:/opt/zkt/lib' \"$1\"/lib/zkt/zkt-host.bin"},
        {"DESTDIR", ZKT_CMAKE_COMMAND,
         "rm -rf \"$1\" && DESTDIR=\"$1.staged\" \"$2\" --install \"$3\" --prefix /opt/zkt "
         ">/dev/null && mv \"$1.staged/opt/zkt\" \"$1\""},
        {"tar", "/bin/tar",
         "tar -C \"$1\" -cf \"$1.tar\" . && rm -rf \"$1\" && mkdir \"$1\" && tar -C \"$1\" -xf "
         "\"$1.tar\""},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (access(c.tool, X_OK) != 0) {
            std::printf("skipped %s: no %s on this machine\n", c.name, c.tool);
            continue;
        }
        // A copy of its own: chrpath and patchelf write the files in place.
        const std::string copy = scratch / ("packaged" + std::to_string(n++));
        fs::copy(prefix, copy, fs::copy_options::recursive);
        const HostProcessEnd made =
            RunHostProcess("/bin/sh", {"-c", c.script, "sh", copy, ZKT_CMAKE_COMMAND, kBuild},
                           {"PATH=/usr/bin:/bin"}, scratch / "made.txt", scratch / "made-err.txt");
        ASSERT_EQ(0, made.code) << made.err;
        std::vector<std::string> env;
        if (c.libraryPath)
            env.push_back("LD_LIBRARY_PATH=" + copy + "/lib/zkt");
        const std::string host = copy + "/bin/zkt-host";
        const HostProcessEnd version = RunInstalled(scratch, host, {"--version"}, env);
        EXPECT_EQ(0, version.code);
        EXPECT_EQ("", version.err);
        for (size_t i = 0; i < renders.size(); ++i) {
            SCOPED_TRACE(renders[i][1] + " " + renders[i][3]);
            fs::remove(scratch / "packaged.png");
            const HostProcessEnd render =
                RunInstalled(scratch, host, framed(renders[i], scratch / "packaged.png"), env);
            EXPECT_EQ(0, render.code) << render.err;
            EXPECT_EQ("", render.err);
            EXPECT_EQ(frames[i], ScratchFolder::Read(scratch / "packaged.png"));
        }
    }
}

// The user's library folder (Vornak.ZKT\DefaultLibraryPath) names another
// install's folder, and this install's twin is missing: the twins the
// effect takes are another build's, so the 8-bit render fails, exit 1, no
// frame written, in words on one line that the folder the user set holds
// another build, and a range ends with what finishes it.
TEST(Install, ATwinOfAnotherBuildInTheUsersLibraryFolderIsToldSo) {
    ScratchFolder scratch;
    const std::string prefix = scratch / "inst";
    Install(scratch, prefix);
    const std::string in = InputImage(scratch);
    FewEffects(prefix, scratch / "farm");
    fs::remove(scratch / "farm/lib/zkt/Lib/ZKT3BitDepthSupport/ZKT Tritone.ab8");
    FewEffectsOfAnotherBuild(prefix, scratch / "other");
    const std::string library = scratch / "other/lib/zkt";
    scratch.Write("home/registry/HKEY_CLASSES_ROOT.reg",
                  "# ZKT settings store\n[Vornak.ZKT\\DefaultLibraryPath]\n@=sz:\"" + library +
                      "\"\n");
    SettleFiles(scratch.path());
    const HostProcessEnd render = RunInstalled(scratch, scratch / "farm/bin/zkt-host",
                                               {"render", "ZKT Tritone", "--bpc", "8", "-i", in,
                                                "-o", scratch / "t####.png", "--frames", "0-2"});
    EXPECT_EQ(1, render.code) << render.err;
    const std::string twins = library + "/Lib/ZKT3BitDepthSupport";
    EXPECT_EQ("zkt-host: frame 0: ZKT Tritone.ab8 is of another build than zkt-host.bin (in " +
                  twins +
                  "): the library folder set in the registry (Vornak.ZKT\\DefaultLibraryPath), " +
                  library +
                  ", holds another build\n"
                  "zkt-host: stopped at frame 0 (exit 1); no frame written; to finish: --frames "
                  "0-2\n",
              render.err);
    for (const char* frame : {"t0000.png", "t0001.png", "t0002.png"})
        EXPECT_FALSE(fs::exists(scratch / frame)) << frame;
}

// An install that holds fewer files than its build: a first cmake
// --install stopped before its last plug-ins, a plug-in deleted, or
// renamed with a space after its name (which a listing shows as its own).
// The program carries the list of the files its install puts in the
// plug-in folder for the effects, so --version names each that is not
// there, exit 1; list lists what is there.
TEST(Install, TheHealthCheckNamesEachFileOfItsBuildThatIsNotThere) {
    ScratchFolder scratch;
    const std::string prefix = scratch / "inst";
    Install(scratch, prefix);
    const std::string whole = prefix + "/lib/zkt";
    // The list is what cmake --install writes: each file of the folder but
    // the program, its platform library and the loader's audit library,
    // which the start checks.
    const std::string program = ScratchFolder::Read(whole + "/zkt-host.bin");
    const IdentityBytes list = IdentityOf(program, "zkt_files");
    std::vector<std::string> listed, installed;
    for (size_t at = list.at; at < list.at + list.size && program[at] != '\0';
         at += listed.back().size() + 1)
        listed.emplace_back(program.c_str() + at);
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(whole))
        if (entry.is_regular_file() && entry.path().filename() != "zkt-host.bin" &&
            entry.path().filename() != "libzktport.so" &&
            entry.path().filename() != "libzktaudit.so")
            installed.push_back(fs::relative(entry.path(), whole).string());
    std::sort(listed.begin(), listed.end());
    std::sort(installed.begin(), installed.end());
    EXPECT_EQ(installed, listed);

    const struct {
        const char* name;
        std::function<void(const std::string& folder)> change;
        std::string words; // {F} for the copy's plug-in folder; none: its files' words
    } cases[] = {
        {"whole", [](const std::string&) {}, ""},
        {"a plug-in deleted",
         [](const std::string& folder) { fs::remove(folder + "/ZKT Twirl.ab8"); },
         "zkt-host: ZKT Twirl.ab8, a file of this build, is missing from {F}\n"},
        {"a plug-in renamed with a space after its name",
         [](const std::string& folder) {
             fs::rename(folder + "/ZKT Twirl.ab8", folder + "/ZKT Twirl.ab8 ");
         },
         "zkt-host: ZKT Twirl.ab8, a file of this build, is missing from {F}: "
         "\"ZKT Twirl.ab8 \" is there, its name padded with white space\n"},
        // The name there is shown as the words show every name.
        {"a plug-in renamed with a line end after its name",
         [](const std::string& folder) {
             fs::rename(folder + "/ZKT Twirl.ab8", folder + "/ZKT Twirl.ab8\n");
         },
         "zkt-host: ZKT Twirl.ab8, a file of this build, is missing from {F}: "
         "\"ZKT Twirl.ab8\\x0A\" is there, its name padded with white space\n"},
        // It writes the libraries, the program and the start first.
        {"a first install stopped before the plug-ins after M",
         [](const std::string& folder) {
             for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
                 if (entry.path().filename().string() > "ZKT M" &&
                     entry.path().filename().string().rfind("ZKT ", 0) == 0)
                     fs::remove(entry.path());
         },
         "none"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string copy = NextCopy(scratch, prefix, n);
        const std::string folder = copy + "/lib/zkt";
        c.change(folder);
        // Left so a while: amid an update each is told as its (below).
        SettleFiles(copy);
        std::string words = c.words == "none" ? MissingBuildFilesWords(whole, folder) : c.words;
        if (const size_t at = words.find("{F}"); at != std::string::npos)
            words.replace(at, 3, folder);
        const HostProcessEnd version = RunInstalled(scratch, copy + "/bin/zkt-host", {"--version"});
        EXPECT_EQ(words.empty() ? 0 : 1, version.code);
        EXPECT_EQ(words, version.err);
        EXPECT_EQ("zkt-host 3.0\n", ScratchFolder::Read(scratch / "out.txt"));
        const HostProcessEnd listing = RunInstalled(scratch, copy + "/bin/zkt-host", {"list"});
        EXPECT_EQ(0, listing.code);
        EXPECT_EQ("", listing.err);
        EXPECT_EQ(words.empty(), ScratchFolder::Read(scratch / "out.txt").find("ZKT Twirl\t") !=
                                     std::string::npos);
    }
}

// A plug-in file of the build missing from the plug-in folder (an update
// took it away, or stopped before it), named on the command line by its
// file, its path or its effect's name, is no usage error: every command
// that takes an effect says it is a file of this build and what to do,
// exit 1, and never suggests the name itself. One renamed with a space
// after its name is named so. A name that no file of the build has is
// still a usage error, exit 2.
TEST(Install, APluginFileOfTheBuildNamedButMissingIsToldSo) {
    ScratchFolder scratch;
    const std::string prefix = scratch / "inst";
    Install(scratch, prefix);
    const std::string in = InputImage(scratch);
    // An install of a few effects lacks ZKT Temporal Blur.aex, and the
    // rename below takes ZKT Twirl.ab8's name.
    const std::string copy = scratch / "farm";
    FewEffects(prefix, copy);
    const std::string folder = copy + "/lib/zkt";
    fs::rename(folder + "/ZKT Twirl.ab8", folder + "/ZKT Twirl.ab8 ");
    SettleFiles(copy);
    const std::string blur = "zkt-host: ZKT Temporal Blur.aex, a file of this build, is missing "
                             "from " +
                             folder + kUpdate + "\n";
    const std::string twirl = "zkt-host: ZKT Twirl.ab8, a file of this build, is missing from " +
                              folder +
                              ": \"ZKT Twirl.ab8 \" is there, its name padded with white "
                              "space\n";
    const std::string out = scratch / "o.png";
    const struct {
        std::vector<std::string> args;
        std::string said; // none: a usage error
    } cases[] = {
        {{"render", "ZKT Temporal Blur.aex", "-i", in, "-o", out}, blur},
        {{"render", "ZKT Temporal Blur", "-i", in, "-o", out}, blur},
        {{"params", "temporal blur"}, blur},
        {{"params", folder + "/ZKT Temporal Blur.aex"}, blur},
        {{"about", "ZKT Temporal Blur"}, blur},
        {{"event", "ZKT Temporal Blur", "--draw", "1"}, blur},
        {{"dialog", "ZKT Temporal Blur.aex", "--reply", "dialog=1"}, blur},
        {{"params", "ZKT Twirl"}, twirl},
        {{"params", "ZKT Temporal Blurs"}, ""},
        {{"render", "ZKT Temporal Blur.ab8", "-i", in, "-o", out}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        const HostProcessEnd run = RunInstalled(scratch, copy + "/bin/zkt-host", c.args);
        EXPECT_EQ(c.said.empty() ? 2 : 1, run.code) << run.err;
        if (c.said.empty()) {
            EXPECT_EQ(0u, run.err.find("zkt-host: no effect " + c.args[1] + " in " + folder))
                << run.err;
            EXPECT_EQ(std::string::npos, run.err.find("a file of this build")) << run.err;
        } else {
            EXPECT_EQ(c.said, run.err);
        }
        EXPECT_EQ("", ScratchFolder::Read(scratch / "out.txt"));
        EXPECT_FALSE(fs::exists(out));
    }
    // Its folder written just now: an update that runs has taken it away.
    ASSERT_EQ(0, utimensat(AT_FDCWD, folder.c_str(), nullptr, 0));
    const HostProcessEnd fresh =
        RunInstalled(scratch, copy + "/bin/zkt-host", {"params", "ZKT Temporal Blur"});
    EXPECT_EQ(1, fresh.code);
    EXPECT_EQ("zkt-host: ZKT Temporal Blur.aex, a file of this build, is missing from " + folder +
                  ": an update may be running: run again once it has ended\n",
              fresh.err);
}

// Why this test cannot act as the user nobody (it takes root, setpriv and
// every folder above the scratch folder open to others); empty where it can.
std::string NoOtherUser(const ScratchFolder& scratch) {
    if (geteuid() != 0 || access("/usr/bin/setpriv", X_OK) != 0)
        return "acting as another user takes root and /usr/bin/setpriv";
    for (fs::path up = scratch.path(); up != up.root_path(); up = up.parent_path()) {
        struct stat st;
        if (stat(up.c_str(), &st) != 0 || !(st.st_mode & S_IXOTH))
            return "nobody cannot reach " + up.string();
    }
    return std::string();
}

// setpriv's arguments that run a command as the user nobody.
const std::vector<std::string> kAsNobody = {"--reuid=65534", "--regid=65534", "--clear-groups"};

// host ARGS as the user nobody, its settings and frames in folders it may
// write.
HostProcessEnd RunAsNobody(const ScratchFolder& scratch, const std::string& host,
                           std::vector<std::string> args) {
    for (const char* folder : {"home", "frames"}) {
        fs::create_directories(scratch / folder);
        fs::permissions(scratch / folder, fs::perms::all);
    }
    args.insert(args.begin(), host);
    args.insert(args.begin(), kAsNobody.begin(), kAsNobody.end());
    return RunInstalled(scratch, "/usr/bin/setpriv", args);
}

// A farm renders as another user than the admin who installed it: a
// plug-in, a twin or an engine that user may not read (install -m600, a
// copy made under umask 077), or the twins' folder closed to it. --version
// and list name what it may not read or reach by owner and mode, never as
// missing, and so does the command that takes it; its twin's frames are
// the 16-bit code's, as without it. An engine so, the plug-in folder
// closed or a program it may not run is refused by the start under every
// command; a program it may run but not read runs.
TEST(Install, WhatItsUserMayNotReadIsNamedByOwnerAndMode) {
    ScratchFolder scratch;
    if (const std::string why = NoOtherUser(scratch); !why.empty())
        GTEST_SKIP() << why;
    const std::string prefix = scratch / "inst";
    Install(scratch, prefix);
    const std::string in = InputImage(scratch);
    const std::string twins = prefix + "/lib/zkt/Lib/ZKT3BitDepthSupport";
    std::vector<std::string> deep; // the plug-ins with a twin
    for (const fs::directory_entry& entry : fs::directory_iterator(twins))
        deep.push_back(entry.path().stem().string());
    // In the order of their plug-ins' files.
    std::sort(deep.begin(), deep.end(),
              [](const std::string& a, const std::string& b) { return a + ".aex" < b + ".aex"; });
    const std::string after = ": the effect's 8-bit frames are rendered by its 16-bit code";
    const std::string user =
        "cannot be read by this user (nobody): it belongs to root and its mode is ";
    const std::string missing =
        "zkt-host: frame 0: warning: 8-bit optimization library is missing "
        "or incompatible: \"{T}/ZKT Tritone.ab8\" (The plug-in will operate "
        "without the optimized code)\nzkt-host: frame 0: warning: ";
    const std::vector<std::string> twirl = {"render", "ZKT Twirl", "-i", in, "-o", "OUT"};
    const std::vector<std::string> tritone = {"render", "ZKT Tritone", "--bpc", "8", "-i",
                                              in,       "-o",          "OUT"};
    struct Case {
        const char* name;
        std::string file; // in the plug-in folder; none: whole
        fs::perms mode;
        std::string version, list; // {F}, {T} for the copy's folders
        std::vector<std::string> command;
        int code;
        std::string said;
    };
    std::string closed;
    for (const std::string& stem : deep)
        closed +=
            "zkt-host: " + stem + ".ab8, the 8-bit twin of " + stem +
            ".aex, cannot be reached by this user (nobody): the folder {F}/Lib belongs to root "
            "and its mode is 0700" +
            after + "\n";
    const std::string engine = "zkt-host: libzkt3engine8.so " + user + "0600 (in {F})\n";
    const std::string program = "zkt-host: zkt-host.bin cannot be reached by this user (nobody): "
                                "the folder {F} belongs to root and its mode is 0700\n";
    const std::string run = "zkt-host: zkt-host.bin cannot be run by this user (nobody): it "
                            "belongs to root and its mode is 0700 (in {F})\n";
    const std::vector<Case> cases = {
        {"whole", "", fs::perms::none, "", "", tritone, 0, ""},
        {"a plug-in", "ZKT Twirl.ab8", fs::perms(0600),
         "zkt-host: ZKT Twirl.ab8 " + user + "0600\n",
         "zkt-host: ZKT Twirl.ab8 " + user + "0600; it cannot be loaded\n", twirl, 1,
         "zkt-host: ZKT Twirl.ab8 " + user + "0600\n"},
        {"a twin", "Lib/ZKT3BitDepthSupport/ZKT Tritone.ab8", fs::perms(0600),
         "zkt-host: ZKT Tritone.ab8, the 8-bit twin of ZKT Tritone.aex, " + user + "0600 (in {T})" +
             after + "\n",
         "same", tritone, 0, missing + "ZKT Tritone.ab8 " + user + "0600\n"},
        {"the twins' folder", "Lib", fs::perms(0700), closed, "same", tritone, 0,
         missing + "ZKT Tritone.ab8 cannot be reached by this user (nobody): the folder {F}/Lib "
                   "belongs to "
                   "root and its mode is 0700\n"},
        {"an engine", "libzkt3engine8.so", fs::perms(0600), engine, engine, twirl, 1, engine},
        {"the plug-in folder", ".", fs::perms(0700), program, program, twirl, 1, program},
        // It runs a program it may not read.
        {"the program", "zkt-host.bin", fs::perms(0700), run, run, twirl, 1, run},
        {"the program run only", "zkt-host.bin", fs::perms(0711), "", "", twirl, 0, ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string copy = NextCopy(scratch, prefix, n);
        const std::string folder = copy + "/lib/zkt";
        if (!c.file.empty()) {
            // The copy's own file, not one linked to the install's.
            const std::string file = folder + "/" + c.file;
            if (fs::is_regular_file(file)) {
                fs::copy_file(file, file + ".own");
                fs::rename(file + ".own", file);
            }
            fs::permissions(file, c.mode);
        }
        SettleFiles(copy);
        const auto named = [&](std::string words) {
            for (const auto& [mark, path] :
                 {std::pair{"{T}", folder + "/Lib/ZKT3BitDepthSupport"}, std::pair{"{F}", folder}})
                for (size_t at = 0; (at = words.find(mark, at)) != std::string::npos;
                     at += path.size())
                    words.replace(at, 3, path);
            return words;
        };
        const std::string host = copy + "/bin/zkt-host";
        const HostProcessEnd version = RunAsNobody(scratch, host, {"--version"});
        EXPECT_EQ(c.version.empty() ? 0 : 1, version.code);
        EXPECT_EQ(named(c.version), version.err);
        const HostProcessEnd listing = RunAsNobody(scratch, host, {"list"});
        const std::string list = c.list == "same" ? c.version : c.list;
        EXPECT_EQ(list.empty() ? 0 : 1, listing.code);
        EXPECT_EQ(named(list), listing.err);
        std::vector<std::string> command = c.command;
        std::replace(command.begin(), command.end(), std::string("OUT"), scratch / "frames/o.png");
        fs::remove(scratch / "frames/o.png");
        const HostProcessEnd run = RunAsNobody(scratch, host, command);
        EXPECT_EQ(c.code, run.code);
        EXPECT_EQ(named(c.said), run.err);
        EXPECT_EQ(c.code == 0, fs::exists(scratch / "frames/o.png"));
    }
}

// An update in place (cmake --install, install, tar x) writes the files of
// the install one after another, each under its name, and its writer may
// be another user's, whom nothing shows; while it runs, the files it wrote
// and their folder are fresh. A file refused for what it holds (cut short
// and written on after a pause, or at the 0600 these write it at before
// they set its mode), one of another build beside fresh files, and one
// missing from a fresh folder, or missing and there a moment later, are
// each said with an update that may be running, exit 1; once the file is
// whole, the install runs.
TEST(Install, RefusalsWhileAnUpdateMayRunSaySo) {
    ScratchFolder scratch;
    const std::string prefix = scratch / "inst";
    Install(scratch, prefix);
    const std::string running = ": an update may be running: run again once it has ended";
    const std::string nobody = NoOtherUser(scratch);
    struct Case {
        const char* name;
        const char* file; // in lib/zkt
        std::function<void(const std::string& path, const std::string& whole)> change;
        std::string words; // {F} for the copy's plug-in folder
        bool asNobody = false;
        bool heldMissing = false; // put back whole once the start found it missing
    };
    const auto write = [](const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
        fs::permissions(path, fs::perms(0755));
    };
    const std::vector<Case> cases = {
        {"an engine cut short", "libzkt3engine8.so",
         [&](const std::string& path, const std::string& whole) {
             write(path, whole.substr(0, 1000000));
         },
         "libzkt3engine8.so is being written (in {F})" + running},
        {"an engine of another build", "libzkt3engine8.so",
         [&](const std::string& path, const std::string& whole) {
             write(path, OfAnotherBuild(whole));
         },
         "libzkt3engine8.so is of another build than zkt-host.bin (in {F})" + running},
        // tar and rsync give a folder its time back as they leave it: only
        // the one below, where they write now, is fresh.
        {"an engine of another build, the twins' folder being written", "libzkt3engine8.so",
         [&](const std::string& path, const std::string& whole) {
             write(path, OfAnotherBuild(whole));
             const std::string zkt = path.substr(0, path.rfind('/'));
             SettleFiles(zkt.substr(0, zkt.rfind("/lib/zkt")));
             utimensat(AT_FDCWD, (zkt + "/Lib/ZKT3BitDepthSupport").c_str(), nullptr, 0);
         },
         "libzkt3engine8.so is of another build than zkt-host.bin (in {F})" + running},
        {"a plug-in of another build", "ZKT Twirl.ab8",
         [&](const std::string& path, const std::string& whole) {
             write(path, OfAnotherBuild(whole));
         },
         "ZKT Twirl.ab8 is of another build than zkt-host.bin (in {F})" + running},
        {"an engine at 0600, read by another user", "libzkt3engine8.so",
         [&](const std::string& path, const std::string& whole) {
             write(path, whole);
             fs::permissions(path, fs::perms(0600));
         },
         "libzkt3engine8.so is being written (in {F})" + running, true},
        {"an engine missing", "libzkt3engine8.so", [](const std::string&, const std::string&) {},
         "libzkt3engine8.so is missing from {F}" + running},
        {"the platform library missing", "libzktport.so",
         [](const std::string&, const std::string&) {},
         "zkt-host needs libzktport.so, which is missing from {F}" + running},
        // The render refuses its 8-bit frames in these words too.
        {"a twin cut short", "Lib/ZKT3BitDepthSupport/ZKT Tritone.ab8",
         [&](const std::string& path, const std::string& whole) {
             write(path, whole.substr(0, whole.size() / 2));
         },
         "ZKT Tritone.ab8, the 8-bit twin of ZKT Tritone.aex, is being written (in "
         "{F}/Lib/ZKT3BitDepthSupport)" +
             running},
        {"a twin missing", "Lib/ZKT3BitDepthSupport/ZKT Tritone.ab8",
         [](const std::string&, const std::string&) {},
         "ZKT Tritone.ab8, the 8-bit twin of ZKT Tritone.aex, is missing from "
         "{F}/Lib/ZKT3BitDepthSupport" +
             running},
        {"an engine missing, there a moment later", "libzkt3engine8.so",
         [](const std::string&, const std::string&) {},
         "libzkt3engine8.so is being written (in {F})" + running, false, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.asNobody && !nobody.empty()) {
            std::printf("skipped %s: %s\n", c.name, nobody.c_str());
            continue;
        }
        const std::string copy = NextCopy(scratch, prefix, n);
        const std::string folder = copy + "/lib/zkt";
        const std::string path = folder + "/" + c.file;
        const std::string whole = ScratchFolder::Read(path);
        ASSERT_FALSE(whole.empty());
        fs::remove(path);
        c.change(path, whole);
        // The folder settled: what comes within the moment tells.
        if (c.heldMissing)
            SettleFiles(copy);
        const std::string host = copy + "/bin/zkt-host";
        std::string words = "zkt-host: " + c.words + "\n";
        words.replace(words.find("{F}"), 3, folder);
        HostProcessEnd end;
        if (c.heldMissing) {
            HeldWrite held(c.file, scratch / "hold", "ZKT_TEST_HOLD_MISSING");
            const pid_t child = StartHostProcess(host, {"--version"},
                                                 {held.Env(), "ZKT_HOME=" + (scratch / "home")},
                                                 scratch / "out.txt", scratch / "err.txt");
            ASSERT_TRUE(held.WaitHeld(child)) << ScratchFolder::Read(scratch / "err.txt");
            write(path, whole);
            held.Release();
            end = FinishHostProcess(child, scratch / "err.txt");
        } else {
            end = c.asNobody ? RunAsNobody(scratch, host, {"--version"})
                             : RunInstalled(scratch, host, {"--version"});
        }
        EXPECT_EQ(1, end.code);
        EXPECT_EQ(words, end.err);
        // The update ended.
        fs::remove(path);
        write(path, whole);
        const HostProcessEnd after = c.asNobody ? RunAsNobody(scratch, host, {"--version"})
                                                : RunInstalled(scratch, host, {"--version"});
        EXPECT_EQ(0, after.code) << after.err;
    }
}

// A plug-in folder on a share mounted noexec, from which the loader maps no
// code: --version and list name the folder and the option once, exit 1;
// a render names them for its plug-in. The mount is made in a mount
// namespace of the test's own, by root only.
TEST(Install, APluginFolderOnANoexecMountIsNamed) {
    if (geteuid() != 0 || access("/usr/bin/unshare", X_OK) != 0)
        GTEST_SKIP() << "a mount takes root and /usr/bin/unshare";
    ScratchFolder scratch;
    const std::string prefix = scratch / "inst";
    Install(scratch, prefix);
    const std::string in = InputImage(scratch);
    const std::string share = scratch.MakeFolder("share");
    // The install's plug-in folder shown at share, mounted noexec, for the
    // command alone.
    const auto run = [&](const std::vector<std::string>& args) {
        std::vector<std::string> words = {
            "-m",
            "--propagation",
            "private",
            "sh",
            "-c",
            "mount --bind \"$1\" \"$2\" && mount -o remount,bind,noexec \"$2\" && shift 2 && "
            "exec \"$@\"",
            "sh",
            prefix + "/lib/zkt",
            share,
            prefix + "/bin/zkt-host"};
        words.insert(words.end(), args.begin(), args.end());
        return RunInstalled(scratch, "/usr/bin/unshare", words, {"ZKT_PLUGIN_DIR=" + share});
    };
    if (const HostProcessEnd probe = run({"--help"}); probe.code != 0)
        GTEST_SKIP() << "no noexec mount can be made here: " << probe.err;
    const std::string folder = "zkt-host: the plug-in folder " + share +
                               " lies on a file system mounted noexec, from which no plug-in can "
                               "be loaded\n";
    for (const char* command : {"--version", "list"}) {
        SCOPED_TRACE(command);
        const HostProcessEnd end = run({command});
        EXPECT_EQ(1, end.code);
        EXPECT_EQ(folder, end.err);
    }
    const HostProcessEnd render = run({"render", "ZKT Twirl", "-i", in, "-o", scratch / "o.png"});
    EXPECT_EQ(1, render.code);
    EXPECT_EQ("zkt-host: ZKT Twirl.ab8 lies on a file system mounted noexec, from which it "
              "cannot be loaded\n",
              render.err);
}

// The twins where the 16-bit plug-ins look for them. Below a deep install
// prefix a twin's path may pass the 255 bytes a plug-in holds of it: the
// plug-in renders the 8-bit frames itself, warning that its library is
// missing, so --version and list name each twin so out of reach, exit 1;
// at 255 bytes the plug-in takes its twin and both pass. Where the user
// set a library folder (Vornak.ZKT\DefaultLibraryPath) the plug-ins look
// below it: at this install's folder every twin is taken; at a folder
// that holds a twin of another build and no other, that twin is named
// with the folder, and every other as missing there.
TEST(Install, TheHealthCheckLooksForTwinsWhereThePluginsLook) {
    ScratchFolder scratch;
    const std::string prefix = scratch / "inst";
    Install(scratch, prefix);
    const std::string in = InputImage(scratch);
    std::vector<std::string> deep; // the plug-ins with a twin
    for (const fs::directory_entry& entry :
         fs::directory_iterator(prefix + "/lib/zkt/Lib/ZKT3BitDepthSupport"))
        deep.push_back(entry.path().stem().string());
    // In the order of their plug-ins' files.
    std::sort(deep.begin(), deep.end(),
              [](const std::string& a, const std::string& b) { return a + ".aex" < b + ".aex"; });
    size_t longest = 0;
    for (const std::string& stem : deep)
        longest = std::max(longest, stem.size());
    const std::string effect = *std::find_if(
        deep.begin(), deep.end(), [&](const std::string& s) { return s.size() == longest; });
    const std::string twinFolder = "/lib/zkt/Lib/ZKT3BitDepthSupport";
    const std::string after = ": the effect's 8-bit frames are rendered by its 16-bit code\n";
    const std::string base = scratch / "deep/";
    for (const size_t bytes : {size_t(255), size_t(256)}) {
        SCOPED_TRACE(std::to_string(bytes) + " bytes");
        // The longest twin's path is bytes long.
        const size_t pad = bytes - base.size() - twinFolder.size() - 1 - longest - 4;
        ASSERT_LT(pad, 250u) << base;
        const std::string copy = base + std::string(pad, 'p');
        fs::create_directories(base);
        CopyInstall(prefix, copy);
        ASSERT_EQ(bytes, (copy + twinFolder + "/" + effect + ".ab8").size());
        std::string words;
        for (const std::string& stem : deep)
            if (stem.size() == longest)
                words += "zkt-host: " + stem + ".ab8, the 8-bit twin of " + stem +
                         ".aex, is out of its plug-in's reach: its path is 256 bytes long, and a "
                         "plug-in holds 255 bytes of the path to its twin (in " +
                         copy + twinFolder + ")" + after;
        if (bytes == 255)
            words.clear();
        for (const char* command : {"--version", "list"}) {
            SCOPED_TRACE(command);
            const HostProcessEnd end = RunInstalled(scratch, copy + "/bin/zkt-host", {command});
            EXPECT_EQ(words.empty() ? 0 : 1, end.code);
            EXPECT_EQ(words, end.err);
        }
        // The render agrees: the twin is taken, or its code's frames are the 16-bit's.
        const HostProcessEnd render =
            RunInstalled(scratch, copy + "/bin/zkt-host",
                         {"render", effect, "--bpc", "8", "-i", in, "-o", scratch / "d.png"});
        EXPECT_EQ(0, render.code) << render.err;
        EXPECT_EQ(bytes > 255,
                  render.err.find("8-bit optimization library is missing") != std::string::npos)
            << render.err;
    }

    const std::string farm = scratch / "farm";
    CopyInstall(prefix, farm);
    const std::string other = scratch.MakeFolder("other/lib/zkt/Lib/ZKT3BitDepthSupport");
    scratch.Write("other/lib/zkt/Lib/ZKT3BitDepthSupport/ZKT Tritone.ab8",
                  OfAnotherBuild(ScratchFolder::Read(
                      prefix + "/lib/zkt/Lib/ZKT3BitDepthSupport/ZKT Tritone.ab8")));
    const std::string library = scratch / "other/lib/zkt";
    SettleFiles(scratch.path());
    std::string words;
    for (const std::string& stem : deep)
        words += "zkt-host: " + stem + ".ab8, the 8-bit twin of " + stem + ".aex, " +
                 (stem == "ZKT Tritone" ? "is of another build than zkt-host.bin (in " + other +
                                              "): the library folder set in the registry "
                                              "(Vornak.ZKT\\DefaultLibraryPath), " +
                                              library +
                                              ", holds another build: the effect renders no "
                                              "8-bit frame\n"
                                        : "is missing from " + other +
                                              ", below the library folder set in the registry "
                                              "(Vornak.ZKT\\DefaultLibraryPath)" +
                                              after);
    for (const auto& [folder, said] :
         {std::pair{farm + "/lib/zkt", std::string()}, std::pair{library, words}}) {
        SCOPED_TRACE(folder);
        scratch.Write("home/registry/HKEY_CLASSES_ROOT.reg",
                      "# ZKT settings store\n[Vornak.ZKT\\DefaultLibraryPath]\n@=sz:\"" + folder +
                          "\"\n");
        for (const char* command : {"--version", "list"}) {
            SCOPED_TRACE(command);
            const HostProcessEnd end = RunInstalled(scratch, farm + "/bin/zkt-host", {command});
            EXPECT_EQ(said.empty() ? 0 : 1, end.code);
            EXPECT_EQ(said, end.err);
        }
    }
}

// --version checks the folder every command would use: --plugins, before
// or after it, else ZKT_PLUGIN_DIR, else the program's own, in list's
// words where it is none or holds no plug-in. Whatever else follows it is
// refused as every command refuses an unknown argument, exit 2, nothing
// printed.
TEST(Install, VersionChecksTheFolderEveryCommandUsesAndTakesNothingElse) {
    ScratchFolder scratch;
    const std::string prefix = scratch / "inst";
    Install(scratch, prefix);
    const std::string lacking = scratch / "lacking";
    CopyInstall(prefix + "/lib/zkt", lacking);
    fs::remove(lacking + "/ZKT Twirl.ab8");
    const std::string gone = scratch / "not-mounted", empty = scratch.MakeFolder("empty");
    // As they have been a while.
    SettleFiles(scratch.path());
    const std::string none = "zkt-host: no plug-in folder " + gone + "\n";
    const std::string twirl =
        "zkt-host: ZKT Twirl.ab8, a file of this build, is missing from " + lacking + "\n";
    const struct {
        std::vector<std::string> args;
        std::string env;
        int code;
        std::string said;
    } cases[] = {
        {{"--plugins", gone, "--version"}, "", 1, none},
        {{"--version", "--plugins", gone}, "", 1, none},
        {{"--version"}, "ZKT_PLUGIN_DIR=" + gone, 1, none},
        {{"--version"},
         "ZKT_PLUGIN_DIR=" + empty,
         1,
         "zkt-host: no plug-in in " + empty + ": it holds no .aex or .ab8 file\n"},
        {{"--plugins", lacking, "--version"}, "", 1, twirl},
        {{"--version", "--plugins", lacking}, "", 1, twirl},
        {{"--version"}, "ZKT_PLUGIN_DIR=" + lacking, 1, twirl},
        {{"--version", "--plugins", prefix + "/lib/zkt"}, "ZKT_PLUGIN_DIR=" + lacking, 0, ""},
        {{"--version"}, "", 0, ""},
        {{"--version", "--bogus"}, "", 2, "zkt-host: unknown option --bogus\n"},
        {{"--version", "extra", "words"},
         "",
         2,
         "zkt-host: --version takes no argument, not extra\n"},
        {{"list", "--version"}, "", 2, "zkt-host: --version takes no argument, not list\n"},
    };
    for (const auto& c : cases) {
        std::string line = c.env;
        for (const std::string& word : c.args)
            line += " " + word;
        SCOPED_TRACE(line);
        const HostProcessEnd end = RunInstalled(scratch, prefix + "/bin/zkt-host", c.args,
                                                c.env.empty() ? std::vector<std::string>{}
                                                              : std::vector<std::string>{c.env});
        EXPECT_EQ(c.code, end.code);
        EXPECT_EQ(c.said, end.err);
        EXPECT_EQ(c.code == 2 ? "" : "zkt-host 3.0\n", ScratchFolder::Read(scratch / "out.txt"));
    }
}

} // namespace

// A start run by a relative path from a tool's subprocess, cron or a farm
// daemon, with PWD unset or naming another folder: it hands the program
// the files it checked as it does by a whole path. Its platform library
// written anew under its name and cut short once the start has opened it,
// as `tar x` leaves it for a moment, the render maps the file checked and
// ends with the build's frame.
TEST(Install, ARelativeStartWithoutItsPwdRunsOnTheFilesItChecked) {
    ScratchFolder scratch;
    const std::string prefix = scratch / "inst";
    Install(scratch, prefix);
    const std::string in = InputImage(scratch);
    const std::string reference = scratch / "reference.png";
    ASSERT_EQ(0, RunInstalled(scratch, prefix + "/bin/zkt-host",
                              {"render", "ZKT Tritone", "--bpc", "8", "-i", in, "-o", reference})
                     .code);
    const std::string whole = ScratchFolder::Read(prefix + "/lib/zkt/libzktport.so");
    int n = 0;
    for (const char* pwd : {"", "PWD=/", "PWD=/tmp"})
        for (const char* start : {"bin/zkt-host", "./bin/../bin/zkt-host"}) {
            const std::string copy = NextCopy(scratch, prefix, n);
            const std::string relative = fs::path(copy).filename().string() + "/" + start;
            SCOPED_TRACE(relative + (*pwd ? std::string(" with ") + pwd : " without PWD"));
            HeldWrite held("libzktport.so", scratch / "hold", "ZKT_TEST_HOLD_OPENED");
            const std::string frame = scratch / ("frame" + std::to_string(n) + ".png");
            std::vector<std::string> env = {held.Env(), "ZKT_HOME=" + (scratch / "home")};
            if (*pwd)
                env.push_back(pwd);
            const pid_t child =
                StartHostProcess("/usr/bin/env",
                                 {"-C", scratch.path(), relative, "render", "ZKT Tritone", "--bpc",
                                  "8", "-i", in, "-o", frame},
                                 env, scratch / "out.txt", scratch / "err.txt");
            ASSERT_TRUE(held.WaitHeld(child)) << ScratchFolder::Read(scratch / "err.txt");
            const std::string library = copy + "/lib/zkt/libzktport.so";
            ASSERT_EQ(0, unlink(library.c_str()));
            std::ofstream(library, std::ios::binary)
                .write(whole.data(), std::streamsize(whole.size() / 2));
            held.Release();
            const HostProcessEnd end = FinishHostProcess(child, scratch / "err.txt");
            EXPECT_EQ(0, end.signal) << end.err;
            EXPECT_EQ(0, end.code) << end.err;
            EXPECT_EQ("", end.err);
            EXPECT_EQ(ScratchFolder::Read(reference), ScratchFolder::Read(frame));
        }
}

// An admin's clean reinstall of a settled install (rm -rf, then tar x)
// while a render starts: the twin's engine is taken away as the plug-in
// loads, and once the render has found it missing the folders it lay in go
// whole. The folder the engine was looked for in is gone, and the nearest
// one still there was written just now: an update's, refused in its words,
// exit 1, no frame; never the 16-bit code's frames with exit 0.
TEST(Install, ATwinsEngineAndItsFoldersRemovedAsARenderLooksAreAnUpdates) {
    ScratchFolder scratch;
    const std::string prefix = scratch / "inst";
    Install(scratch, prefix);
    const std::string in = InputImage(scratch);
    int n = 0;
    for (const char* removed : {"lib/zkt", "lib", ""}) {
        SCOPED_TRACE(std::string("removed: ") + (*removed ? removed : "the whole install"));
        const std::string copy = NextCopy(scratch, prefix, n);
        SettleFiles(copy);
        HeldWrite opened("ZKT Tritone.aex", scratch / "opened", "ZKT_TEST_HOLD_OPENED");
        HeldWrite missing("libzkt3engine8.so", scratch / "missing", "ZKT_TEST_HOLD_MISSING");
        const std::string frame = scratch / ("frame" + std::to_string(n) + ".png");
        const pid_t child = StartHostProcess(
            copy + "/bin/zkt-host", {"render", "ZKT Tritone", "--bpc", "8", "-i", in, "-o", frame},
            {opened.Env(), missing.Env(), "ZKT_HOME=" + (scratch / "home")}, scratch / "out.txt",
            scratch / "err.txt");
        ASSERT_TRUE(opened.WaitHeld(child)) << ScratchFolder::Read(scratch / "err.txt");
        ASSERT_EQ(0, unlink((copy + "/lib/zkt/libzkt3engine8.so").c_str()));
        opened.Release();
        ASSERT_TRUE(missing.WaitHeld(child)) << ScratchFolder::Read(scratch / "err.txt");
        fs::remove_all(copy + "/" + removed);
        missing.Release();
        const HostProcessEnd end = FinishHostProcess(child, scratch / "err.txt");
        EXPECT_EQ(0, end.signal) << end.err;
        EXPECT_EQ(1, end.code) << end.err;
        EXPECT_EQ("zkt-host: frame 0: ZKT Tritone.ab8 needs libzkt3engine8.so, which is missing "
                  "from " +
                      copy + "/lib/zkt: an update may be running: run again once it has ended\n",
                  end.err);
        EXPECT_FALSE(fs::exists(frame));
    }
}

// Another library copied where the loader's audit library lies (one of the
// install's own, or glibc's tracer) would run in every command: refused
// as a file of another build is, under a render and --version alike,
// naming the file, what it is and its folder; exit 1, no frame.
TEST(Install, AnotherLibraryInTheAuditLibrarysPlaceIsRefusedInWords) {
    ScratchFolder scratch;
    const std::string prefix = scratch / "inst";
    Install(scratch, prefix);
    const std::string in = InputImage(scratch);
    const std::string zkt = prefix + "/lib/zkt/";
    struct Case {
        std::string name, bytes, words;
    };
    std::vector<Case> cases = {
        {"the platform library", ScratchFolder::Read(zkt + "libzktport.so"),
         "is another library (libzktport.so)"},
        {"an engine", ScratchFolder::Read(zkt + "libzkt3engine8.so"),
         "is another library (libzkt3engine8.so)"},
        {"the audit library of a build before build identities",
         WithoutIdentity(ScratchFolder::Read(zkt + "libzktaudit.so")),
         "bears no build identity, unlike zkt-host.bin"},
    };
    for (const char* tracer : {"/usr/lib/x86_64-linux-gnu/audit/sotruss-lib.so",
                               "/usr/lib/aarch64-linux-gnu/audit/sotruss-lib.so"})
        if (fs::exists(tracer))
            cases.push_back({"glibc's sotruss", ScratchFolder::Read(tracer),
                             "bears no build identity, unlike zkt-host.bin"});
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string copy = NextCopy(scratch, prefix, n);
        const std::string audit = copy + "/lib/zkt/libzktaudit.so";
        ASSERT_EQ(0, unlink(audit.c_str()));
        std::ofstream(audit, std::ios::binary)
            .write(c.bytes.data(), std::streamsize(c.bytes.size()));
        SettleFiles(copy);
        const std::string frame = scratch / ("frame" + std::to_string(n) + ".png");
        for (const std::vector<std::string>& command :
             {std::vector<std::string>{"render", "ZKT Tritone", "--bpc", "8", "-i", in, "-o",
                                       frame},
              std::vector<std::string>{"--version"}}) {
            SCOPED_TRACE(command[0]);
            const HostProcessEnd end = RunInstalled(scratch, copy + "/bin/zkt-host", command);
            EXPECT_EQ(1, end.code) << end.err;
            EXPECT_EQ("zkt-host: libzktaudit.so " + c.words + " (in " + copy + "/lib/zkt)" +
                          kUpdate + "\n",
                      end.err);
            EXPECT_EQ("", ScratchFolder::Read(scratch / "out.txt"));
            EXPECT_FALSE(fs::exists(frame));
        }
    }
}

// The program's own plug-in folder removed whole as the program starts (a
// reinstall's rm -rf before its tar x): an update's, exit 1, in its words,
// under a render and list alike; no frame.
TEST(Install, ThePluginFolderRemovedAsTheProgramStartsIsAnUpdates) {
    ScratchFolder scratch;
    const std::string prefix = scratch / "inst";
    Install(scratch, prefix);
    const std::string in = InputImage(scratch);
    const std::string frame = scratch / "frame.png";
    int n = 0;
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"render", "ZKT Tritone", "--bpc", "8", "-i", in, "-o", frame},
          std::vector<std::string>{"list"}}) {
        SCOPED_TRACE(command[0]);
        const std::string copy = NextCopy(scratch, prefix, n);
        SettleFiles(copy);
        HostProcessEnd end;
        ASSERT_TRUE(RunHeldAt(
            scratch, copy + "/bin/zkt-host", command, "zkt-host.bin", "ZKT_TEST_HOLD_OPENED",
            [&] { fs::remove_all(copy + "/lib/zkt"); }, end))
            << end.err;
        EXPECT_EQ(1, end.code) << end.err;
        EXPECT_EQ("zkt-host: no plug-in folder " + copy +
                      "/lib/zkt: an update may be running: run again once it has ended\n",
                  end.err);
        EXPECT_FALSE(fs::exists(frame));
    }
}

namespace {

const std::string kRunning = ": an update may be running: run again once it has ended";

// The modification and access times of path (a link's own) an hour back,
// as rsync -a, tar x, cpio -m and unzip give a file or folder they make
// the source's; its change time stays the moment of the call.
void SourceTimes(const std::string& path) {
    ASSERT_TRUE(TimesAnHourBack(path)) << path;
}

// The words with each {F} the folder.
std::string InFolder(std::string words, const std::string& folder) {
    for (size_t at; (at = words.find("{F}")) != std::string::npos;)
        words.replace(at, 3, folder);
    return words;
}

// The file written anew under its name, 0600 until it is whole, as tar x
// and install write it when root runs them.
void WriteAnew0600(const std::string& file) {
    const std::string bytes = ScratchFolder::Read(file);
    ASSERT_EQ(0, unlink(file.c_str()));
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_LE(0, fd);
    ASSERT_EQ(ssize_t(bytes.size()), write(fd, bytes.data(), bytes.size()));
    close(fd);
}

// The command refused in words: exit 1, by no signal, the words alone and
// no frame written.
void ExpectRefused(const HostProcessEnd& end, const std::string& words, const std::string& frame) {
    EXPECT_EQ(0, end.signal) << end.err;
    EXPECT_EQ(1, end.code) << end.err;
    EXPECT_EQ(words + "\n", end.err);
    EXPECT_FALSE(fs::exists(frame));
}

} // namespace

// An update by a tool that gives what it makes the source's old times
// (rsync -a makes a folder and sets its time back before it fills it; tar x
// sets a file's time once written) meets a render of a settled install as
// the plug-in loads: the render tells the update by the change times no
// tool sets back, refuses in an update's words, exit 1, and writes no
// frame; never the 16-bit code's frames with exit 0.
TEST(Install, AnUpdatesWritesAreToldByTheirChangeTimeWhateverTimesTheyBear) {
    ScratchFolder scratch;
    const std::string prefix = scratch / "inst";
    Install(scratch, prefix);
    const std::string in = InputImage(scratch);
    const std::string twins = "/lib/zkt/Lib/ZKT3BitDepthSupport";
    const struct {
        const char* name;
        std::function<void(const std::string& copy)> update;
        std::string words; // {F}: the copy
    } cases[] = {
        {"the twins' folders made again, still empty, with the source's times",
         [&](const std::string& copy) {
             fs::remove_all(copy + "/lib/zkt/Lib");
             fs::create_directories(copy + twins);
             for (const char* folder :
                  {"/lib/zkt/Lib/ZKT3BitDepthSupport", "/lib/zkt/Lib", "/lib/zkt"})
                 SourceTimes(copy + folder);
         },
         "zkt-host: frame 0: ZKT Tritone.ab8 is missing from {F}" + twins + kRunning},
        {"the twin written anew, cut short, with the source's time",
         [&](const std::string& copy) {
             const std::string twin = copy + twins + "/ZKT Tritone.ab8";
             const std::string whole = ScratchFolder::Read(twin);
             ASSERT_EQ(0, unlink(twin.c_str()));
             std::ofstream(twin, std::ios::binary)
                 .write(whole.data(), std::streamsize(whole.size() / 2));
             SourceTimes(twin);
             SourceTimes(copy + twins);
         },
         "zkt-host: frame 0: ZKT Tritone.ab8 is being written (in {F}" + twins + ")" + kRunning},
        {"the twin's engine taken away, its folder's time set back",
         [&](const std::string& copy) {
             ASSERT_EQ(0, unlink((copy + "/lib/zkt/libzkt3engine8.so").c_str()));
             SourceTimes(copy + "/lib/zkt");
         },
         "zkt-host: frame 0: ZKT Tritone.ab8 needs libzkt3engine8.so, which is missing from "
         "{F}/lib/zkt" +
             kRunning},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string copy = NextCopy(scratch, prefix, n);
        SettleFiles(copy);
        const std::string frame = scratch / ("frame" + std::to_string(n) + ".png");
        HostProcessEnd end;
        ASSERT_TRUE(RunHeldAt(
            scratch, copy + "/bin/zkt-host",
            {"render", "ZKT Tritone", "--bpc", "8", "-i", in, "-o", frame}, "ZKT Tritone.aex",
            "ZKT_TEST_HOLD_OPENED", [&] { c.update(copy); }, end))
            << end.err;
        ExpectRefused(end, InFolder(c.words, copy), frame);
    }
}

// The install at prefix, and the input image it answers, with the input,
// the settings and the frames' folders open to the farm's render user.
std::string InstallForTheFarmUser(const ScratchFolder& scratch, const std::string& prefix) {
    Install(scratch, prefix);
    const std::string in = InputImage(scratch);
    fs::permissions(in, fs::perms(0644));
    for (const char* folder : {"home", "frames"}) {
        fs::create_directories(scratch / folder);
        fs::permissions(scratch / folder, fs::perms::all);
    }
    return in;
}

// tar x and install, run by root, write each file 0600 until it is whole,
// and tar makes each folder 0700 until it has filled it. A farm's render
// user meets such a file after the render checked it, or such a folder
// just made: an update's, exit 1, no frame, for a twin, its engine and the
// platform library alike, never the 16-bit code's frames. (A file or
// folder closed to it and settled is told by owner and mode, above.)
TEST(Install, WhatAnUpdateByRootWritesIsAnUpdatesForTheFarmUser) {
    ScratchFolder scratch;
    if (const std::string why = NoOtherUser(scratch); !why.empty())
        GTEST_SKIP() << why;
    const std::string prefix = scratch / "inst";
    const std::string in = InstallForTheFarmUser(scratch, prefix);
    const struct {
        const char* file;  // in lib/zkt; written anew 0600 once checked
        std::string words; // {F}: the copy's lib/zkt
    } cases[] = {
        {"Lib/ZKT3BitDepthSupport/ZKT Tritone.ab8",
         "zkt-host: frame 0: ZKT Tritone.ab8 changed as it was being loaded (in "
         "{F}/Lib/ZKT3BitDepthSupport)" +
             kRunning},
        {"libzkt3engine8.so",
         "zkt-host: frame 0: libzkt3engine8.so changed as it was being loaded (in {F})" + kRunning},
        {"libzktport.so",
         "zkt-host: libzktport.so changed as it was being loaded (in {F})" + kRunning},
        // The plug-in folder made 0700 a moment ago.
        {"", "zkt-host: zkt-host.bin cannot be reached by this user (nobody): the folder {F} "
             "belongs to root and its mode is 0700" +
                 kRunning},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(*c.file ? c.file : "lib/zkt 0700");
        const std::string copy = NextCopy(scratch, prefix, n);
        const std::string folder = copy + "/lib/zkt";
        SettleFiles(copy);
        const std::string name = fs::path(c.file).filename().string();
        HeldWrite checked(*c.file ? name : "none", scratch / "checked", "ZKT_TEST_HOLD_CHECKED");
        fs::permissions(scratch / "checked", fs::perms(0666));
        // Made 0700 and being filled, as tar x fills it.
        if (!*c.file) {
            fs::permissions(folder, fs::perms(0700));
            std::ofstream(folder + "/filling").close();
            fs::remove(folder + "/filling");
        }
        const std::string frame = scratch / ("frames/frame" + std::to_string(n) + ".png");
        const pid_t child = StartHostProcess("/usr/bin/setpriv",
                                             {"--reuid=65534", "--regid=65534", "--clear-groups",
                                              copy + "/bin/zkt-host", "render", "ZKT Tritone",
                                              "--bpc", "8", "-i", in, "-o", frame},
                                             {checked.Env(), "ZKT_HOME=" + (scratch / "home")},
                                             scratch / "out.txt", scratch / "err.txt");
        if (*c.file) {
            ASSERT_TRUE(checked.WaitHeld(child)) << ScratchFolder::Read(scratch / "err.txt");
            WriteAnew0600(folder + "/" + c.file);
            checked.Release();
        }
        ExpectRefused(FinishHostProcess(child, scratch / "err.txt"), InFolder(c.words, folder),
                      frame);
    }
}

// The start's own program and the folders above the plug-in folder as an
// update leaves them while it writes: zkt-host.bin written anew 0700 until
// it is whole (tar x by root), or 0600 (cpio -idmu, install), and P/lib
// made 0700 before P/lib/zkt in it (tar x of a whole install). A command
// started meanwhile is an update's, exit 1, no frame, the folder named as
// the start was run; once settled, the owner's and mode's words alone.
TEST(Install, TheProgramAndTheFoldersAboveItAsAnUpdateWritesThemAreAnUpdates) {
    ScratchFolder scratch;
    const std::string nobody = NoOtherUser(scratch);
    const std::string prefix = scratch / "inst";
    const std::string in = InstallForTheFarmUser(scratch, prefix);
    const std::vector<std::string> asNobody = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534",
                                               "--clear-groups"};
    const struct {
        const char* name;
        bool byNobody;
        std::function<void(const std::string&)> write; // the copy
        std::string words;                             // {F}: the copy as run
    } cases[] = {
        {"the program written 0700", true,
         [](const std::string& copy) {
             WriteAnew0600(copy + "/lib/zkt/zkt-host.bin");
             fs::permissions(copy + "/lib/zkt/zkt-host.bin", fs::perms(0700));
         },
         "zkt-host: zkt-host.bin cannot be run by this user (nobody): it belongs to root and its "
         "mode is 0700 (in {F}/lib/zkt)"},
        {"the program written 0600", false,
         [](const std::string& copy) { WriteAnew0600(copy + "/lib/zkt/zkt-host.bin"); },
         "zkt-host: zkt-host.bin cannot be run: its mode is 0600: it is not executable (in "
         "{F}/lib/zkt)"},
        {"lib made 0700", true,
         [](const std::string& copy) {
             fs::remove_all(copy + "/lib");
             fs::create_directory(copy + "/lib");
             fs::permissions(copy + "/lib", fs::perms(0700));
         },
         "zkt-host: zkt-host.bin cannot be reached by this user (nobody): the folder {F}/lib "
         "belongs to root and its mode is 0700"},
    };
    int n = 0;
    for (const auto& c : cases)
        for (const bool settled : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (settled ? ", settled" : ", a moment ago"));
            // Acting as the farm user takes root and setpriv.
            if (c.byNobody && !nobody.empty())
                continue;
            const std::string copy = NextCopy(scratch, prefix, n);
            SettleFiles(copy);
            c.write(copy);
            if (settled)
                SettleFiles(copy);
            const std::string relative = fs::path(copy).filename().string();
            const std::string frame = scratch / ("frames/frame" + std::to_string(n) + ".png");
            const std::string words = InFolder(c.words, relative) + (settled ? "" : kRunning);
            for (const std::vector<std::string>& command :
                 {std::vector<std::string>{"--version"},
                  std::vector<std::string>{"render", "ZKT Twirl", "-i", in, "-o", frame}}) {
                // Run by a relative path, the shell's PWD the scratch folder.
                std::vector<std::string> args = c.byNobody ? asNobody : std::vector<std::string>{};
                args.insert(args.end(), {"/usr/bin/env", "-C", scratch.path(),
                                         "PWD=" + scratch.path(), relative + "/bin/zkt-host"});
                args.insert(args.end(), command.begin(), command.end());
                const std::string run = args.front();
                args.erase(args.begin());
                ExpectRefused(RunInstalled(scratch, run, args), words, frame);
            }
        }
}

// Root installed under umask 077, or an admin closed a folder: a folder on
// the start's way that the farm user may not enter, at each level of the
// install, however the start is given (whole, relative, through a link,
// from inside the install). Every command is refused in words naming that
// folder as the start was run, exit 1; never an abort. A closed bin/
// stops nothing the system lets run: the program lies in lib/zkt.
TEST(Install, AFolderOnTheWayClosedToTheFarmUserIsToldHoweverTheStartIsGiven) {
    ScratchFolder scratch;
    if (const std::string why = NoOtherUser(scratch); !why.empty())
        GTEST_SKIP() << why;
    const std::string prefix = scratch / "inst";
    const std::string in = InstallForTheFarmUser(scratch, prefix);
    const std::string copy = scratch / "farm";
    CopyInstall(prefix, copy);
    const std::string link = scratch / "L";
    fs::create_directory_symlink("farm", link);
    SettleFiles(copy);
    const struct {
        const char* name;
        std::string from; // the working folder
        std::string start;
        std::string root; // the install's root as this start names it; empty: run inside it
    } starts[] = {
        {"whole", scratch.path(), copy + "/bin/zkt-host", copy},
        {"relative", scratch.path(), "farm/bin/zkt-host", "farm"},
        {"through a link", scratch.path(), "./L/bin/zkt-host", "L"},
        {"inside the install", copy, "bin/zkt-host", ""},
        {"inside bin", copy + "/bin", "./zkt-host", ".."},
        {"inside lib", copy + "/lib", "../bin/zkt-host", ".."},
    };
    const struct {
        const char* folder; // below the install's root
        bool closes;
    } levels[] = {{"", true}, {"bin", false}, {"lib", true}, {"lib/zkt", true}};
    for (const auto& level : levels)
        for (const fs::perms mode : {fs::perms(0700), fs::perms(0750)}) {
            const std::string closed = copy + (*level.folder ? "/" : "") + level.folder;
            fs::permissions(closed, mode);
            for (const auto& start : starts) {
                SCOPED_TRACE(std::string(*level.folder ? level.folder : "the root") + " " +
                             (mode == fs::perms(0700) ? "0700" : "0750") + ", " + start.name);
                // Inside the folder closed, no name as given leads to it.
                const std::string shown =
                    start.root.empty() ? (*level.folder ? std::string(level.folder) : copy)
                                       : start.root + (*level.folder ? "/" : "") + level.folder;
                const std::string words =
                    "zkt-host: zkt-host.bin cannot be reached by this user (nobody): the folder " +
                    shown + " belongs to root and its mode is " +
                    (mode == fs::perms(0700) ? "0700" : "0750");
                const std::string frame = scratch / "frames/frame.png";
                for (const std::vector<std::string>& command :
                     {std::vector<std::string>{"--version"},
                      std::vector<std::string>{"render", "ZKT Twirl", "-i", in, "-o", frame}}) {
                    // The working folder entered as root, as a farm's job does.
                    std::vector<std::string> args = {"-C", start.from, "PWD=" + start.from,
                                                     "/usr/bin/setpriv"};
                    args.insert(args.end(), kAsNobody.begin(), kAsNobody.end());
                    args.push_back(start.start);
                    args.insert(args.end(), command.begin(), command.end());
                    const HostProcessEnd end = RunInstalled(scratch, "/usr/bin/env", args);
                    if (level.closes) {
                        ExpectRefused(end, words, frame);
                    } else {
                        EXPECT_EQ(0, end.code) << end.err;
                        EXPECT_EQ(command.size() > 1, fs::exists(frame)) << end.err;
                    }
                    fs::remove(frame);
                }
            }
            fs::permissions(closed, fs::perms(0755));
        }
}

// cp over a module truncates the file the render holds open for the
// loader, then writes it again. Met cut short there, the loader refuses it:
// an update's, exit 1, no frame, for a twin, its engine, a plug-in and its
// engine alike, never the 16-bit code's frames with their warning. Written
// whole again before the load, the frame is the build's.
TEST(Install, AModuleWrittenInPlaceOnceOpenedIsAnUpdatesWhereTheLoaderRefusesIt) {
    ScratchFolder scratch;
    const std::string prefix = scratch / "inst";
    const std::string reference = scratch / "reference.png";
    std::vector<std::string> render;
    ASSERT_NO_FATAL_FAILURE(render = TritoneAt8Bits(scratch, prefix, reference));
    std::vector<std::string> words;
    const struct {
        const char* file; // in lib/zkt
        bool atAFrame;    // loaded by the gasket at the first frame
    } cases[] = {
        {"Lib/ZKT3BitDepthSupport/ZKT Tritone.ab8", true},
        {"libzkt3engine8.so", true},
        {"ZKT Tritone.aex", false},
        {"libzkt3engine16.so", false},
    };
    int n = 0;
    for (const auto& c : cases)
        for (const bool writtenAgain : {false, true}) {
            SCOPED_TRACE(std::string(c.file) + (writtenAgain ? ", written again" : ", cut short"));
            const std::string copy = NextCopy(scratch, prefix, n);
            const std::string file = copy + "/lib/zkt/" + c.file;
            const std::string folder = file.substr(0, file.rfind('/'));
            const std::string name = file.substr(file.rfind('/') + 1);
            const std::string whole = ScratchFolder::Read(file);
            // A file of its own, not the install's linked.
            ASSERT_EQ(0, unlink(file.c_str()));
            std::ofstream(file, std::ios::binary)
                .write(whole.data(), std::streamsize(whole.size()));
            fs::permissions(file, fs::perms(0755));
            SettleFiles(copy);
            const std::string frame = scratch / ("frame" + std::to_string(n) + ".png");
            words = render;
            words.push_back(frame);
            HostProcessEnd end;
            ASSERT_TRUE(RunHeldAt(
                scratch, copy + "/bin/zkt-host", words, name, "ZKT_TEST_HOLD_OPENED",
                [&] {
                    // In place: the same file, as cp writes it.
                    std::ofstream out(file, std::ios::binary | std::ios::trunc);
                    if (writtenAgain)
                        out.write(whole.data(), std::streamsize(whole.size()));
                },
                end))
                << end.err;
            ASSERT_EQ(0, end.signal) << end.err;
            if (writtenAgain) {
                EXPECT_EQ(0, end.code) << end.err;
                EXPECT_EQ("", end.err);
                EXPECT_EQ(ScratchFolder::Read(reference), ScratchFolder::Read(frame));
                continue;
            }
            ExpectRefused(end,
                          "zkt-host: " + std::string(c.atAFrame ? "frame 0: " : "") + name +
                              " changed as it was being loaded (in " + folder + ")" + kRunning,
                          frame);
        }
}

// tar x makes each folder 0700 until it has filled it: a reinstall's rm
// -rf and tar x of the plug-in folder, of the versioned folder above bin/
// and lib/, or of the twins' folder, under a farm user's command that has
// started (its program opened). Met a moment ago, the folder is an
// update's, exit 1, not exit 2 "no effect" nor a twin missing; settled,
// the owner's and mode's words alone.
TEST(Install, AFolderMade0700UnderAStartedCommandIsAnUpdates) {
    ScratchFolder scratch;
    if (const std::string why = NoOtherUser(scratch); !why.empty())
        GTEST_SKIP() << why;
    const std::string prefix = scratch / "inst";
    const std::string in = InstallForTheFarmUser(scratch, prefix);
    const std::string frame = scratch / "frames/frame.png";
    const std::string twins = "/lib/zkt/Lib/ZKT3BitDepthSupport";
    const struct {
        const char* name;
        const char* closed; // below the copy
        bool versioned;     // the copy is P/3.0, run through P/current
        std::vector<std::string> command;
        std::string words;        // {F}: the copy
        int settledCode = 2;      // where the folder was made an hour ago
        std::string settled = ""; // the words then, where not words
    } cases[] = {
        {"the plug-in folder, a render",
         "/lib/zkt",
         false,
         {"render", "ZKT Twirl", "-i", in, "-o", frame},
         "zkt-host: no effect ZKT Twirl in {F}/lib/zkt: the folder cannot be read by this user "
         "(nobody): it belongs to root and its mode is 0700"},
        {"the plug-in folder, list",
         "/lib/zkt",
         false,
         {"list"},
         "zkt-host: the plug-in folder {F}/lib/zkt cannot be read by this user (nobody): it "
         "belongs "
         "to root and its mode is 0700",
         1},
        {"the versioned folder, a render",
         "",
         true,
         {"render", "ZKT Twirl", "-i", in, "-o", frame},
         "zkt-host: the plug-in folder {F}/lib/zkt cannot be reached by this user (nobody): the "
         "folder {F} belongs to root and its mode is 0700"},
        // Closed settled, as an admin closes it, the twin is out of reach:
        // the 16-bit code's frame with the warning and why, never missing.
        {"the twins' folder, a render",
         twins.c_str(),
         false,
         {"render", "ZKT Tritone", "--bpc", "8", "-i", in, "-o", frame},
         "zkt-host: frame 0: ZKT Tritone.ab8 cannot be reached by this user (nobody): the folder "
         "{F}" +
             twins + " belongs to root and its mode is 0700",
         0,
         "zkt-host: frame 0: warning: 8-bit optimization library is missing or incompatible: "
         "\"{F}" +
             twins +
             "/ZKT Tritone.ab8\" (The plug-in will operate without the optimized code)\n"
             "zkt-host: frame 0: warning: ZKT Tritone.ab8 cannot be reached by this user "
             "(nobody): the folder {F}" +
             twins + " belongs to root and its mode is 0700"},
    };
    int n = 0;
    for (const auto& c : cases)
        for (const bool settled : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (settled ? ", settled" : ", a moment ago"));
            const std::string root = scratch / ("farm" + std::to_string(n++));
            const std::string copy = c.versioned ? root + "/3.0" : root;
            fs::create_directories(root);
            CopyInstall(prefix, copy);
            const std::string run =
                c.versioned ? root + "/current/bin/zkt-host" : copy + "/bin/zkt-host";
            if (c.versioned)
                fs::create_directory_symlink("3.0", root + "/current");
            SettleFiles(root);
            const std::string closed = copy + c.closed;
            HeldWrite opened("zkt-host.bin", scratch / "opened", "ZKT_TEST_HOLD_OPENED");
            fs::permissions(scratch / "opened", fs::perms(0666));
            std::vector<std::string> args = kAsNobody;
            args.push_back(run);
            args.insert(args.end(), c.command.begin(), c.command.end());
            const pid_t child = StartHostProcess("/usr/bin/setpriv", args,
                                                 {opened.Env(), "ZKT_HOME=" + (scratch / "home")},
                                                 scratch / "out.txt", scratch / "err.txt");
            ASSERT_TRUE(opened.WaitHeld(child)) << ScratchFolder::Read(scratch / "err.txt");
            fs::remove_all(closed);
            fs::create_directory(closed);
            fs::permissions(closed, fs::perms(0700));
            if (settled)
                SettleFiles(root);
            opened.Release();
            const HostProcessEnd end = FinishHostProcess(child, scratch / "err.txt");
            const std::string words = InFolder(c.words, copy);
            if (settled) {
                EXPECT_EQ(0, end.signal) << end.err;
                EXPECT_EQ(c.settledCode, end.code) << end.err;
                EXPECT_EQ((c.settled.empty() ? words : InFolder(c.settled, copy)) + "\n", end.err);
                EXPECT_EQ(c.settledCode == 0, fs::exists(frame));
                fs::remove(frame);
            } else {
                ExpectRefused(end, words + kRunning, frame);
            }
            fs::permissions(closed, fs::perms(0755));
        }
}

// tar x takes a file's name from it and makes it anew: the check's first
// look finds it missing, and what it reads next is the new file, still
// empty. Dated by the look that found it so, it is being written, an
// update's, exit 1; never "is empty" in a settled install's words.
TEST(Install, AFileThatCameBetweenTheChecksLooksIsBeingWritten) {
    ScratchFolder scratch;
    const std::string prefix = scratch / "inst";
    Install(scratch, prefix);
    int n = 0;
    for (const char* name : {"libzkt3engine8.so", "libzktaudit.so"}) {
        SCOPED_TRACE(name);
        const std::string copy = NextCopy(scratch, prefix, n);
        const std::string file = copy + "/lib/zkt/" + name;
        ASSERT_EQ(0, unlink(file.c_str()));
        SettleFiles(copy);
        HostProcessEnd end;
        ASSERT_TRUE(RunHeldAt(
            scratch, copy + "/bin/zkt-host", {"--version"}, name, "ZKT_TEST_HOLD_LOOKED",
            [&] { std::ofstream(file, std::ios::binary).close(); }, end))
            << end.err;
        EXPECT_EQ(0, end.signal) << end.err;
        EXPECT_EQ(1, end.code) << end.err;
        EXPECT_EQ("zkt-host: " + std::string(name) + " is being written (in " + copy + "/lib/zkt)" +
                      kRunning + "\n",
                  end.err);
    }
}

// A plug-in folder that holds no plug-in and was written a moment ago (a
// reinstall's tar x has made it again and not yet filled it, or its rm
// -rf emptied it): an update's, exit 1 under every command, not a usage
// error; settled, the same folder keeps the usage error's words, exit 2.
TEST(Install, AnEmptyPluginFolderWrittenLatelyIsAnUpdates) {
    ScratchFolder scratch;
    const std::string prefix = scratch / "inst";
    Install(scratch, prefix);
    const std::string in = InputImage(scratch);
    const std::string frame = scratch / "frame.png";
    // The program's own, made again empty as a render starts.
    {
        const std::string copy = scratch / "remade";
        CopyInstall(prefix, copy);
        SettleFiles(copy);
        HostProcessEnd end;
        ASSERT_TRUE(RunHeldAt(
            scratch, copy + "/bin/zkt-host",
            {"render", "ZKT Temporal Blur", "--bpc", "8", "-i", in, "-o", frame}, "zkt-host.bin",
            "ZKT_TEST_HOLD_OPENED",
            [&] {
                fs::remove_all(copy + "/lib/zkt");
                fs::create_directory(copy + "/lib/zkt");
            },
            end))
            << end.err;
        ExpectRefused(end,
                      "zkt-host: no effect ZKT Temporal Blur in " + copy +
                          "/lib/zkt: it holds no .aex or .ab8 file" + kRunning,
                      frame);
    }
    // One the user names, emptied a moment ago and then settled.
    const std::string emptied = scratch.MakeFolder("emptied");
    for (const bool settled : {false, true}) {
        SCOPED_TRACE(settled ? "settled" : "emptied a moment ago");
        if (settled) {
            SettleFiles(emptied);
        } else {
            scratch.Write("emptied/ZKT Twirl.aex", "");
            fs::remove(emptied + "/ZKT Twirl.aex");
        }
        const std::string advice = settled ? "" : kRunning;
        const struct {
            std::vector<std::string> args;
            int code;
            std::string said;
        } cases[] = {
            {{"list"}, 1, "zkt-host: no plug-in in " + emptied + ": it holds no .aex or .ab8 file"},
            {{"--version"},
             1,
             "zkt-host: no plug-in in " + emptied + ": it holds no .aex or .ab8 file"},
            {{"render", "ZKT Twirl", "-i", in, "-o", frame},
             settled ? 2 : 1,
             "zkt-host: no effect ZKT Twirl in " + emptied + ": it holds no .aex or .ab8 file"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.args[0]);
            std::vector<std::string> args = {"--plugins", emptied};
            args.insert(args.end(), c.args.begin(), c.args.end());
            const HostProcessEnd end = RunInstalled(scratch, prefix + "/bin/zkt-host", args);
            EXPECT_EQ(c.code, end.code) << end.err;
            EXPECT_EQ(c.said + advice + "\n", end.err);
            EXPECT_FALSE(fs::exists(frame));
        }
    }
}

// A relative plug-in folder with `..` after a link (cur -> a/real/x, so
// cur/../plugins is a/real/plugins) is the folder the system opens, given
// by --plugins, ZKT_PLUGIN_DIR or as a plug-in's path: its plug-ins render
// as the build's, not those of the plugins folder beside cur, and the
// words name it as given.
TEST(Install, DotDotAfterALinkIsTheFolderTheSystemOpens) {
    ScratchFolder scratch;
    const std::string prefix = scratch / "inst";
    Install(scratch, prefix);
    const std::string in = InputImage(scratch);
    const std::string reference = scratch / "reference.png";
    const std::string host = prefix + "/bin/zkt-host";
    ASSERT_EQ(0, RunInstalled(scratch, host,
                              {"render", "ZKT Tritone", "--bpc", "8", "-i", in, "-o", reference})
                     .code);
    const std::string dl = scratch.MakeFolder("dl");
    fs::create_directories(dl + "/a/real/x");
    CopyInstall(prefix + "/lib/zkt", dl + "/a/real/plugins");
    // Beside cur, another folder of plug-ins, which lacks their engines.
    fs::create_directories(dl + "/plugins");
    fs::copy_file(prefix + "/lib/zkt/ZKT Tritone.aex", dl + "/plugins/ZKT Tritone.aex");
    fs::create_directory_symlink("a/real/x", dl + "/cur");
    fs::remove(dl + "/a/real/plugins/ZKT Twirl.ab8");
    SettleFiles(dl);
    const std::string frame = scratch / "frame.png";
    const std::vector<std::string> render = {"render", "ZKT Tritone", "--bpc", "8", "-i",
                                             in,       "-o",          frame};
    const struct {
        std::vector<std::string> args;
        std::string env;
    } cases[] = {
        {{"--plugins", "cur/../plugins", "render", "ZKT Tritone"}, ""},
        {{"render", "ZKT Tritone"}, "ZKT_PLUGIN_DIR=cur/../plugins"},
        {{"render", "cur/../plugins/ZKT Tritone.aex"}, ""},
        {{"--plugins", "./cur/../plugins/", "render", "ZKT Tritone"}, ""},
    };
    for (const auto& c : cases) {
        std::string line = c.env;
        for (const std::string& word : c.args)
            line += " " + word;
        SCOPED_TRACE(line);
        fs::remove(frame);
        std::vector<std::string> args = {"-C", dl, host};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.insert(args.end(), {"--bpc", "8", "-i", in, "-o", frame});
        const HostProcessEnd end = RunInstalled(scratch, "/usr/bin/env", args,
                                                c.env.empty() ? std::vector<std::string>{}
                                                              : std::vector<std::string>{c.env});
        EXPECT_EQ(0, end.code) << end.err;
        EXPECT_EQ("", end.err);
        EXPECT_EQ(ScratchFolder::Read(reference), ScratchFolder::Read(frame));
    }
    // The health check of that folder names it as given.
    const HostProcessEnd version = RunInstalled(
        scratch, "/usr/bin/env", {"-C", dl, host, "--plugins", "cur/../plugins", "--version"});
    EXPECT_EQ(1, version.code);
    EXPECT_EQ("zkt-host: ZKT Twirl.ab8, a file of this build, is missing from cur/../plugins\n",
              version.err);
}

// The words of a start and a health check: a missing audit library is
// told missing; the start run by a relative path names the install's
// folders as given, each once; --version amid an update says so of each
// file of the build it finds missing.
TEST(Install, TheWordsNameWhatIsMissingAsItIsAndTheFoldersAsGiven) {
    ScratchFolder scratch;
    const std::string prefix = scratch / "inst";
    Install(scratch, prefix);
    int n = 0;
    const struct {
        const char* removed; // from lib/zkt; empty: lib/zkt itself
        bool settled;
        std::string words; // {F}: the copy as the start is run by; {W}: whole
    } cases[] = {
        {"libzktaudit.so", true, "zkt-host: libzktaudit.so is missing from {F}/lib/zkt" + kUpdate},
        {"libzktaudit.so", false,
         "zkt-host: libzktaudit.so is missing from {F}/lib/zkt" + kRunning},
        {"zkt-host.bin", true, "zkt-host: zkt-host.bin is missing from {F}/lib/zkt"},
        {"zkt-host.bin", false, "zkt-host: zkt-host.bin is missing from {F}/lib/zkt" + kRunning},
        // The whole folder, as a reinstall's rm -rf leaves it: each way to
        // the program's folder once.
        {"", false, "zkt-host: zkt-host.bin is missing from {F}/zkt and {F}/lib/zkt" + kRunning},
        {"ZKT Twirl.ab8", false,
         "zkt-host: ZKT Twirl.ab8, a file of this build, is missing from {W}/lib/zkt" + kRunning},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.removed) + (c.settled ? ", settled" : ", a moment ago"));
        const std::string copy = NextCopy(scratch, prefix, n);
        if (c.settled)
            SettleFiles(copy);
        ASSERT_TRUE(*c.removed ? fs::remove(copy + "/lib/zkt/" + c.removed)
                               : fs::remove_all(copy + "/lib/zkt") > 0);
        if (c.settled)
            SettleFiles(copy);
        const std::string relative = fs::path(copy).filename().string();
        // Run by a relative path, the shell's PWD the scratch folder.
        const HostProcessEnd end =
            RunInstalled(scratch, "/usr/bin/env",
                         {"-C", scratch.path(), relative + "/bin/zkt-host", "--version"},
                         {"PWD=" + scratch.path()});
        EXPECT_EQ(1, end.code);
        std::string words = InFolder(c.words, relative);
        if (const size_t at = words.find("{W}"); at != std::string::npos)
            words.replace(at, 3, copy);
        EXPECT_EQ(words + "\n", end.err);
    }
}
