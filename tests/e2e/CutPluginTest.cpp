// A plug-in folder half copied (an interrupted copy or sync): a plug-in
// file cut short, empty, damaged or no regular file is refused in words
// under every command and is no effect that list shows, and so is a plug-in
// whose engine beside it is, or the one LD_LIBRARY_PATH names, or whose
// engine is missing; a file that is no ELF file is refused as well, and
// hidden side files are no plug-ins; a 16-bit plug-in whose 8-bit twin is
// refused so renders with its own 16-bit code, as without a twin; an
// engine cut short is not loaded for a host wrapper. The loader would map a cut file past
// its end, and the first touch there would end zkt-host by SIGBUS; it would
// wait for ever in the open of a FIFO.
#include "HostInputFrame.h"
#include "HostProcess.h"
#include "MissingBuildFiles.h"
#include "ScratchFolder.h"
#include "SettledFiles.h"

#include <gtest/gtest.h>

#include <elf.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

const std::string kDir = ZKT_DELIVERABLE_DIR;

// zkt-host ARGS over the plug-ins of folder, in a process of its own (a
// crash ends only it), killed after a minute (a run that waits on a FIFO
// fails rather than hangs); the settings live in the scratch folder.
HostProcessEnd RunHost(const ScratchFolder& scratch, const std::string& folder,
                       const std::vector<std::string>& args, const std::string& libraryPath = "") {
    std::vector<std::string> words = {"-s", "KILL", "60", ZKT_TEST_HOST, "--plugins", folder};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<std::string> env = {"ZKT_HOME=" + (scratch / "home")};
    if (!libraryPath.empty())
        env.push_back("LD_LIBRARY_PATH=" + libraryPath);
    return RunHostProcess("/usr/bin/timeout", words, env, scratch / "out.txt", scratch / "err.txt");
}

// Each command that takes an effect, as a user runs it, also under both host
// wrappers.
std::vector<std::vector<std::string>> EveryCommand(const std::string& effect, const std::string& in,
                                                   const std::string& out) {
    return {
        {"params", effect},
        {"about", effect},
        {"render", effect, "-i", in, "-o", out},
        {"event", effect, "--draw", "1"},
        {"dialog", effect, "--reply", "dialog=1"},
        {"--wrapper", "fcp", "params", effect},
        {"--wrapper", "avx", "render", effect, "-i", in, "-o", out},
    };
}

// Puts what is no regular file at path: a FIFO, whose open would wait for
// ever, or a folder.
void MakeFifo(const std::string& path) {
    std::filesystem::remove_all(path);
    ASSERT_EQ(0, mkfifo(path.c_str(), 0644)) << path;
}
void MakeFolder(const std::string& path) {
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
}

// The module with one section's size raised so that it ends at end: a
// whole file whose section headers are damaged. Gives that section's
// number and name.
std::string DamagedSection(const std::string& whole, uint64_t end, size_t& index,
                           std::string& name) {
    Elf64_Ehdr eh;
    std::memcpy(&eh, whole.data(), sizeof eh);
    std::string file = whole;
    Elf64_Shdr names;
    std::memcpy(&names, whole.data() + eh.e_shoff + eh.e_shstrndx * sizeof names, sizeof names);
    for (index = 1; index < eh.e_shnum; ++index) {
        Elf64_Shdr sh;
        char* at = file.data() + eh.e_shoff + index * sizeof sh;
        std::memcpy(&sh, at, sizeof sh);
        if (sh.sh_type != SHT_PROGBITS)
            continue;
        name = whole.c_str() + names.sh_offset + sh.sh_name;
        sh.sh_size = end - sh.sh_offset;
        std::memcpy(at, &sh, sizeof sh);
        break;
    }
    return file;
}

std::string InputImage(const ScratchFolder& scratch) {
    std::string error;
    const std::string path = scratch / "in.png";
    EXPECT_TRUE(hostinput::WriteFrame(path, 8, 6, error)) << error;
    return path;
}

std::string Words(const std::string& file, size_t held, size_t gives) {
    return "zkt-host: " + file + " is cut short: it holds " + std::to_string(held) + " of the " +
           std::to_string(gives) + " bytes its headers give";
}

// The module cut inside its last segment, its section names and section
// header table put back after the cut: its resources still read, so a
// loader is what meets the cut.
std::string CutInsideItsSegments(const std::string& whole) {
    Elf64_Ehdr eh;
    std::memcpy(&eh, whole.data(), sizeof eh);
    size_t cut = 0;
    for (size_t i = 0; i < eh.e_phnum; ++i) {
        Elf64_Phdr ph;
        std::memcpy(&ph, whole.data() + eh.e_phoff + i * sizeof ph, sizeof ph);
        if (ph.p_type == PT_LOAD && ph.p_filesz > 0)
            cut = std::max<size_t>(cut, ph.p_offset + ph.p_filesz / 2);
    }
    std::vector<Elf64_Shdr> sections(eh.e_shnum);
    std::memcpy(sections.data(), whole.data() + eh.e_shoff, sections.size() * sizeof(Elf64_Shdr));
    Elf64_Shdr& names = sections[eh.e_shstrndx];
    std::string file = whole.substr(0, cut);
    const std::string nameBytes = whole.substr(names.sh_offset, names.sh_size);
    names.sh_offset = file.size();
    file += nameBytes;
    file.resize((file.size() + 7) / 8 * 8, '\0');
    eh.e_shoff = file.size();
    std::memcpy(file.data(), &eh, sizeof eh);
    file.append(reinterpret_cast<const char*>(sections.data()),
                sections.size() * sizeof(Elf64_Shdr));
    return file;
}

// Cut inside the ELF header (64 bytes), inside the program headers after it,
// in the first pages, some way in, and by its last byte: a linked file ends
// with its section header table, so past the ELF header its headers give
// the whole file. Empty; whole with a section's header damaged; a FIFO and
// a folder by the plug-in's name. Each command refuses it, exit 1; list
// names it on stderr and lists the whole plug-in beside it.
TEST(CutPlugin, ACutPluginFileIsRefusedInWordsUnderEveryCommand) {
    ScratchFolder scratch;
    const std::string in = InputImage(scratch);
    const std::string folder = scratch.MakeFolder("plugins");
    const std::string whole = ScratchFolder::Read(kDir + "/ZKT Glow.ab8");
    ASSERT_GT(whole.size(), 400000u);
    scratch.Write("plugins/ZKT Glow.ab8", whole);
    const std::string out = scratch / "o.png";
    const std::vector<std::vector<std::string>> commands = {
        {"params", "ZKT Cut"},
        {"about", "ZKT Cut"},
        {"render", "ZKT Cut", "-i", in, "-o", out},
        {"event", "ZKT Cut", "--draw", "1"},
        {"dialog", "ZKT Cut", "--reply", "dialog=1"},
    };
    const std::string path = folder + "/ZKT Cut.aex";
    const auto cut = [&](size_t at) {
        return [&, at] { scratch.Write("plugins/ZKT Cut.aex", whole.substr(0, at)); };
    };
    size_t section = 0;
    std::string name;
    const std::string damaged = DamagedSection(whole, whole.size() * 3, section, name);
    // Whole but for a section's header, its resources read: its effect's
    // name is declared twice, as a render by the name says.
    const std::string twice = "zkt-host: ZKT Glow names 2 plug-in files in " + folder +
                              ": ZKT Cut.aex and ZKT Glow.ab8; name one by its file\n";
    const struct {
        std::function<void()> make;
        std::string words;
        std::string listAlso = "";
    } cases[] = {
        {cut(40), Words("ZKT Cut.aex", 40, 64)},
        {cut(300), Words("ZKT Cut.aex", 300, whole.size())},
        {cut(5000), Words("ZKT Cut.aex", 5000, whole.size())},
        {cut(400000), Words("ZKT Cut.aex", 400000, whole.size())},
        {cut(whole.size() - 1), Words("ZKT Cut.aex", whole.size() - 1, whole.size())},
        {cut(0), "zkt-host: ZKT Cut.aex is empty"},
        {[&] { scratch.Write("plugins/ZKT Cut.aex", damaged); },
         "zkt-host: ZKT Cut.aex is damaged: its section " + std::to_string(section) + " (" + name +
             ") ends at byte " + std::to_string(whole.size() * 3) + ", past the " +
             std::to_string(whole.size()) + " bytes the file holds",
         twice},
        {[&] { MakeFifo(path); }, "zkt-host: ZKT Cut.aex is a FIFO, not a regular file"},
        {[&] { MakeFolder(path); }, "zkt-host: ZKT Cut.aex is a folder, not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words);
        c.make();
        SettleFiles(folder);
        const HostProcessEnd list = RunHost(scratch, folder, {"list"});
        EXPECT_EQ(1, list.code) << list.err;
        EXPECT_EQ(c.words + "; it cannot be loaded\n" + c.listAlso, list.err);
        const std::string listed = ScratchFolder::Read(scratch / "out.txt");
        EXPECT_EQ(0u, listed.find("ZKT Glow\t")) << listed;
        EXPECT_EQ(std::string::npos, listed.find("Cut")) << listed;
        for (const std::vector<std::string>& command : commands) {
            SCOPED_TRACE(command[0]);
            const HostProcessEnd run = RunHost(scratch, folder, command);
            EXPECT_EQ(1, run.code) << run.err;
            EXPECT_EQ(c.words + "\n", run.err);
            EXPECT_FALSE(std::filesystem::exists(out));
        }
        // Named by its path as well as by its name.
        const HostProcessEnd byPath = RunHost(scratch, folder, {"params", path});
        EXPECT_EQ(1, byPath.code) << byPath.err;
        EXPECT_EQ(c.words + "\n", byPath.err);
    }
}

// The engines a plug-in needs cut short, empty, damaged or a FIFO, where
// the loader takes them: beside it (its run path, $ORIGIN), and in a folder
// LD_LIBRARY_PATH names, which the loader searches first, with whole ones
// beside it. The 8-bit plug-in over the 8-bit engine, the 16-bit one over
// the 16-bit engine, each refused in words under every command, also under
// a host wrapper, before anything loads; list names both and lists the
// plug-in that needs no engine.
TEST(CutPlugin, AnEngineCutShortIsRefusedInWordsUnderEveryCommand) {
    ScratchFolder scratch;
    const std::string in = InputImage(scratch);
    const std::string plugins = scratch.MakeFolder("plugins");
    const std::string others = scratch.MakeFolder("others");
    for (const char* file : {"ZKT Glow.ab8", "ZKT Twirl.ab8", "ZKT Tritone.aex"})
        scratch.Write(std::string("plugins/") + file, ScratchFolder::Read(kDir + "/" + file));
    const std::string engine8 = ScratchFolder::Read(kDir + "/libzkt3engine8.so");
    const std::string engine16 = ScratchFolder::Read(kDir + "/libzkt3engine16.so");
    for (const bool byLibraryPath : {false, true}) {
        SCOPED_TRACE(byLibraryPath ? "by LD_LIBRARY_PATH" : "beside the plug-ins");
        const std::string folder = byLibraryPath ? others : plugins;
        const std::string dir = byLibraryPath ? "others/" : "plugins/";
        const std::string libraryPath = byLibraryPath ? "/nowhere:" + others : "";
        const std::string where = byLibraryPath ? " (in " + others + ", by LD_LIBRARY_PATH)" : "";
        if (byLibraryPath) {
            // Whole beside the plug-ins, in place of the FIFOs of the first round.
            for (const auto& [name, bytes] : {std::pair{"libzkt3engine8.so", &engine8},
                                              std::pair{"libzkt3engine16.so", &engine16}}) {
                std::filesystem::remove(plugins + "/" + name);
                scratch.Write(std::string("plugins/") + name, *bytes);
            }
        }
        const std::string out = scratch / "o.png";
        size_t section = 0;
        std::string name;
        const std::string damaged = DamagedSection(engine16, engine16.size() + 1, section, name);
        // In the file's place, whatever stood there (a FIFO of the round before).
        const auto put = [&](const std::string& file, const std::string& bytes) {
            std::filesystem::remove(folder + "/" + file);
            scratch.Write(dir + file, bytes);
        };
        const auto link = [&](const std::string& file) {
            std::filesystem::remove(folder + "/" + file);
            std::filesystem::create_symlink("gone/" + file, folder + "/" + file);
        };
        // e_machine, at byte 18: EM_AARCH64 (183).
        const auto aarch64 = [](std::string bytes) {
            return bytes.replace(18, 2, std::string("\xb7\x00", 2));
        };
        // A symbol's name changed in the engine's symbol names: the copy lacks
        // it, as an engine of another build lacks what the plug-in takes.
        const auto without = [](std::string bytes, const std::string& symbol) {
            const std::string name = symbol + '\0';
            for (size_t at; (at = bytes.find(name)) != std::string::npos;)
                bytes[at + name.size() - 2] = '_';
            return bytes;
        };
        const struct {
            std::function<void()> make;
            std::string twirl, tritone;
            // What the loader passes over where LD_LIBRARY_PATH names it,
            // taking the whole engine beside the plug-ins.
            bool passedOver;
            // Of another build: named with its folder, and what to do.
            bool anotherBuild = false;
        } cases[] = {
            {[&] {
                 scratch.Write(dir + "libzkt3engine8.so", engine8.substr(0, 3000000));
                 scratch.Write(dir + "libzkt3engine16.so", engine16.substr(0, 40));
             },
             "cut short: it holds 3000000 of the " + std::to_string(engine8.size()) +
                 " bytes its headers give",
             "cut short: it holds 40 of the 64 bytes its headers give", false},
            {[&] {
                 scratch.Write(dir + "libzkt3engine8.so", "");
                 scratch.Write(dir + "libzkt3engine16.so", damaged);
             },
             "empty",
             "damaged: its section " + std::to_string(section) + " (" + name + ") ends at byte " +
                 std::to_string(engine16.size() + 1) + ", past the " +
                 std::to_string(engine16.size()) + " bytes the file holds",
             false},
            {[&] {
                 MakeFifo(folder + "/libzkt3engine8.so");
                 MakeFifo(folder + "/libzkt3engine16.so");
             },
             "a FIFO, not a regular file", "a FIFO, not a regular file", false},
            {[&] {
                 link("libzkt3engine8.so");
                 link("libzkt3engine16.so");
             },
             "a dangling link to gone/libzkt3engine8.so",
             "a dangling link to gone/libzkt3engine16.so", true},
            {[&] {
                 put("libzkt3engine8.so", aarch64(engine8));
                 put("libzkt3engine16.so", aarch64(engine16));
             },
             "built for AArch64, not x86-64", "built for AArch64, not x86-64", true},
            {[&] {
                 put("libzkt3engine8.so", without(engine8, "_ZN3zkt4bpc810ShellLayerD1Ev"));
                 put("libzkt3engine16.so", without(engine16, "_ZN3zkt5bpc1610ShellLayerD1Ev"));
             },
             "of another build: it lacks zkt::bpc8::ShellLayer::~ShellLayer()",
             "of another build: it lacks zkt::bpc16::ShellLayer::~ShellLayer()", false, true},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.twirl);
            if (byLibraryPath && c.passedOver)
                continue;
            c.make();
            SettleFiles(scratch.path());
            const std::string tail = !c.anotherBuild
                                         ? where
                                         : (where.empty() ? " (in " + plugins + ")" : where) +
                                               ": an update may have been cut short: finish it, or "
                                               "install afresh";
            const std::string twirl =
                "zkt-host: ZKT Twirl.ab8 needs libzkt3engine8.so, which is " + c.twirl + tail;
            const std::string tritone =
                "zkt-host: ZKT Tritone.aex needs libzkt3engine16.so, which is " + c.tritone + tail;
            const HostProcessEnd list = RunHost(scratch, plugins, {"list"}, libraryPath);
            EXPECT_EQ(1, list.code) << list.err;
            EXPECT_EQ(tritone + "; it cannot be loaded\n" + twirl + "; it cannot be loaded\n",
                      list.err);
            EXPECT_EQ(0u,
                      ScratchFolder::Read(scratch / "out.txt").find("ZKT Glow\tZKT3 Effects\t"));
            for (const auto& [effect, words] :
                 {std::pair{"ZKT Twirl", twirl}, std::pair{"ZKT Tritone", tritone}}) {
                for (const std::vector<std::string>& command : EveryCommand(effect, in, out)) {
                    SCOPED_TRACE(command[0] + " " + command[1]);
                    const HostProcessEnd run = RunHost(scratch, plugins, command, libraryPath);
                    EXPECT_EQ(1, run.code) << run.err;
                    EXPECT_EQ(words + "\n", run.err);
                    EXPECT_FALSE(std::filesystem::exists(out));
                }
            }
        }
    }
}

// A copy of the plug-in folder that lacks an engine: the plug-ins that need
// it are refused in words naming it and the folder, under every command (the
// loader would find it nowhere: a plug-in's run path names only its own
// folder), whether or not LD_LIBRARY_PATH names folders; list names them and
// the twin the copy left out, and lists the plug-ins that need no engine.
TEST(CutPlugin, ACopiedFolderWithoutItsEngineIsRefusedInWordsUnderEveryCommand) {
    ScratchFolder scratch;
    const std::string in = InputImage(scratch);
    const std::string folder = scratch.MakeFolder("plugins");
    for (const char* file : {"ZKT Glow.ab8", "ZKT Twirl.ab8", "ZKT Tritone.aex",
                             "libzkt3engine16.so", "libzktport.so"})
        scratch.Write(std::string("plugins/") + file, ScratchFolder::Read(kDir + "/" + file));
    const std::string out = scratch / "o.png";
    const std::string words =
        "zkt-host: ZKT Twirl.ab8 needs libzkt3engine8.so, which is missing from " + folder;
    for (const std::string& libraryPath : {std::string(), scratch.MakeFolder("empty")}) {
        SCOPED_TRACE("LD_LIBRARY_PATH " + libraryPath);
        SettleFiles(scratch.path());
        const std::string said =
            words + (libraryPath.empty() ? "" : " and from LD_LIBRARY_PATH's folders");
        const HostProcessEnd list = RunHost(scratch, folder, {"list"}, libraryPath);
        EXPECT_EQ(1, list.code) << list.err;
        EXPECT_EQ("zkt-host: ZKT Tritone.ab8, the 8-bit twin of ZKT Tritone.aex, is missing from " +
                      folder +
                      "/Lib/ZKT3BitDepthSupport: the effect's 8-bit frames are rendered by its "
                      "16-bit code\n" +
                      said + "; it cannot be loaded\n",
                  list.err);
        const std::string listed = ScratchFolder::Read(scratch / "out.txt");
        EXPECT_NE(std::string::npos, listed.find("ZKT Glow\t")) << listed;
        EXPECT_NE(std::string::npos, listed.find("ZKT Tritone\t")) << listed;
        EXPECT_EQ(std::string::npos, listed.find("Twirl")) << listed;
        for (const std::vector<std::string>& command : EveryCommand("ZKT Twirl", in, out)) {
            SCOPED_TRACE(command[0] + " " + command[1]);
            const HostProcessEnd run = RunHost(scratch, folder, command, libraryPath);
            EXPECT_EQ(1, run.code) << run.err;
            EXPECT_EQ(said + "\n", run.err);
            EXPECT_FALSE(std::filesystem::exists(out));
        }
    }
    // The 16-bit plug-in beside it has its engine.
    const HostProcessEnd tritone =
        RunHost(scratch, folder, {"render", "ZKT Tritone", "-i", in, "-o", out});
    EXPECT_EQ(0, tritone.code) << tritone.err;
}

// A backup copy beside the plug-in declares the same effect: the name is
// refused in words naming the files, exit 2 as for a name of no effect,
// under every command that takes one; a file name picks one; list shows
// each with its file and names them in the same words, exit 1.
TEST(CutPlugin, TwoFilesOfOneEffectNameAreRefusedByNameAndPickedByFile) {
    ScratchFolder scratch;
    const std::string in = InputImage(scratch);
    const std::string folder = scratch.MakeFolder("plugins");
    const std::string glow = ScratchFolder::Read(kDir + "/ZKT Glow.ab8");
    scratch.Write("plugins/ZKT Glow.ab8", glow);
    scratch.Write("plugins/ZKT Glow old.ab8", glow);
    const std::string out = scratch / "o.png";
    const auto both = [&](const std::string& effect) {
        return "zkt-host: " + effect + " names 2 plug-in files in " + folder +
               ": ZKT Glow old.ab8 and ZKT Glow.ab8; name one by its file\n";
    };
    for (const std::vector<std::string>& command : std::vector<std::vector<std::string>>{
             {"params", "ZKT Glow"},
             {"about", "zkt glow"},
             {"render", "ZKT Glow", "-i", in, "-o", out},
             {"event", "ZKT Glow", "--draw", "1"},
             {"dialog", "ZKT Glow", "--reply", "dialog=1"},
         }) {
        SCOPED_TRACE(command[0]);
        const HostProcessEnd run = RunHost(scratch, folder, command);
        EXPECT_EQ(2, run.code) << run.err;
        EXPECT_EQ(both(command[1]), run.err);
        EXPECT_FALSE(std::filesystem::exists(out));
    }
    for (const char* file : {"ZKT Glow old.ab8", "ZKT Glow.ab8", "ZKT Glow old"}) {
        SCOPED_TRACE(file);
        const HostProcessEnd run = RunHost(scratch, folder, {"render", file, "-i", in, "-o", out});
        EXPECT_EQ(0, run.code) << run.err;
        EXPECT_TRUE(std::filesystem::remove(out));
    }
    const HostProcessEnd list = RunHost(scratch, folder, {"list"});
    EXPECT_EQ(1, list.code);
    EXPECT_EQ(both("ZKT Glow"), list.err);
    EXPECT_EQ("ZKT Glow\tZKT3 Effects\tZKT Glow old.ab8\nZKT Glow\tZKT3 Effects\tZKT Glow.ab8\n",
              ScratchFolder::Read(scratch / "out.txt"));
    scratch.Write("plugins/ZKT Glow 2.ab8", glow);
    const HostProcessEnd three = RunHost(scratch, folder, {"params", "ZKT Glow"});
    EXPECT_EQ(2, three.code);
    EXPECT_EQ("zkt-host: ZKT Glow names 3 plug-in files in " + folder +
                  ": ZKT Glow 2.ab8, ZKT Glow old.ab8 and ZKT Glow.ab8; name one by its file\n",
              three.err);
}

// What a copy from a Mac through a share (AppleDouble "._" files), a sync
// (hidden partial files) and a failed download (an error page under a
// plug-in's name) leave in the plug-in folder: hidden names are never
// listed, loaded or counted; a visible file that is no ELF file is refused
// by its first bytes under every command, and list names it and lists the
// plug-in beside it.
TEST(CutPlugin, SideFilesAreNoPlugins) {
    ScratchFolder scratch;
    const std::string in = InputImage(scratch);
    const std::string folder = scratch.MakeFolder("plugins");
    const std::string glow = ScratchFolder::Read(kDir + "/ZKT Glow.ab8");
    scratch.Write("plugins/ZKT Glow.ab8", glow);
    scratch.Write("plugins/._ZKT Glow.ab8", std::string("\0\5\26\7\0\2\0\0Mac OS X        ", 24));
    scratch.Write("plugins/.ZKT Glow.ab8.Xy12Zq", glow.substr(0, glow.size() / 2));
    scratch.Write("plugins/.ZKT Glow.ab8", glow);
    scratch.Write("plugins/ZKT Grain Pro.aex",
                  "<!DOCTYPE html>\n<html><body>404 Not Found</body></html>\n");
    SettleFiles(folder);
    const std::string page = "zkt-host: ZKT Grain Pro.aex is no plug-in: it holds no ELF header "
                             "(it begins \"<!DOCTYPE html\")";
    const HostProcessEnd list = RunHost(scratch, folder, {"list"});
    EXPECT_EQ(1, list.code) << list.err;
    EXPECT_EQ(page + "; it cannot be loaded\n", list.err);
    EXPECT_EQ("ZKT Glow\tZKT3 Effects\tZKT Glow.ab8\n", ScratchFolder::Read(scratch / "out.txt"));
    const std::string out = scratch / "o.png";
    for (const std::vector<std::string>& command : EveryCommand("ZKT Grain Pro", in, out)) {
        SCOPED_TRACE(command[0] + " " + command[1]);
        const HostProcessEnd run = RunHost(scratch, folder, command);
        EXPECT_EQ(1, run.code) << run.err;
        EXPECT_EQ(page + "\n", run.err);
        EXPECT_FALSE(std::filesystem::exists(out));
    }
    // One ZKT Glow, not three.
    const HostProcessEnd render =
        RunHost(scratch, folder, {"render", "ZKT Glow", "-i", in, "-o", out});
    EXPECT_EQ(0, render.code) << render.err;
    EXPECT_EQ("", render.err);
    // Hidden files alone are no plug-in.
    std::filesystem::remove(folder + "/ZKT Glow.ab8");
    std::filesystem::remove(folder + "/ZKT Grain Pro.aex");
    SettleFiles(folder);
    const HostProcessEnd none = RunHost(scratch, folder, {"list"});
    EXPECT_EQ(1, none.code);
    EXPECT_EQ("zkt-host: no plug-in in " + folder + ": it holds no .aex or .ab8 file\n", none.err);
}

// A folder of links into a store that is offline: a link by a plug-in's
// name that leads nowhere, or to itself, is named as what it is by list and
// --version, which exit 1 (--version naming as well each file of the build
// the folder lacks), and refused so by its name and by its path; the
// plug-in beside it is listed and runs.
TEST(CutPlugin, ALinkThatLeadsToNoPluginIsNamed) {
    ScratchFolder scratch;
    const std::string folder = scratch.MakeFolder("plugins");
    scratch.Write("plugins/ZKT Glow.ab8", ScratchFolder::Read(kDir + "/ZKT Glow.ab8"));
    std::filesystem::create_symlink("gone/ZKT Cut.aex", folder + "/ZKT Cut.aex");
    std::filesystem::create_symlink("ZKT Loop.ab8", folder + "/ZKT Loop.ab8");
    const std::string cut = "zkt-host: ZKT Cut.aex is a dangling link to gone/ZKT Cut.aex";
    const std::string loop = "zkt-host: ZKT Loop.ab8 is a loop of links";
    // Left so a while, not by an update running.
    SettleFiles(folder);
    const HostProcessEnd list = RunHost(scratch, folder, {"list"});
    EXPECT_EQ(1, list.code);
    EXPECT_EQ(cut + "; it cannot be loaded\n" + loop + "; it cannot be loaded\n", list.err);
    EXPECT_EQ("ZKT Glow\tZKT3 Effects\tZKT Glow.ab8\n", ScratchFolder::Read(scratch / "out.txt"));
    const HostProcessEnd version = RunHost(scratch, folder, {"--version"});
    EXPECT_EQ(1, version.code);
    EXPECT_EQ(MissingBuildFilesWords(kDir, folder) + cut + "\n" + loop + "\n", version.err);
    const struct {
        std::string effect;
        std::string said;
    } named[] = {
        {"ZKT Cut", cut},       {folder + "/ZKT Cut.aex", cut},
        {"ZKT Loop.ab8", loop}, {folder + "/ZKT Loop.ab8", loop},
        {"ZKT Glow", ""},
    };
    for (const auto& c : named) {
        SCOPED_TRACE(c.effect);
        const HostProcessEnd run = RunHost(scratch, folder, {"params", c.effect});
        EXPECT_EQ(c.said.empty() ? 0 : 1, run.code);
        EXPECT_EQ(c.said.empty() ? "" : c.said + "\n", run.err);
    }
}

// The twin cut short by a plain cut (its resources go with its section
// table, so it reads as no twin of the effect), cut inside its segments
// with its section table kept (its load is what is refused), a FIFO, and
// whole over an 8-bit engine beside the plug-ins missing, cut short or a
// FIFO: the effect warns that the 8-bit library is missing, naming the
// twin, tells why on a line of its own, and renders with its own code, the
// frame a folder without the twin gives.
TEST(CutPlugin, ATwinRefused) {
    ScratchFolder scratch;
    const std::string in = InputImage(scratch);
    const std::string folder = scratch.MakeFolder("plugins");
    for (const char* file : {"ZKT Bright-Contr.aex", "libzkt3engine16.so"})
        scratch.Write(std::string("plugins/") + file, ScratchFolder::Read(kDir + "/" + file));
    const std::string whole =
        ScratchFolder::Read(kDir + "/Lib/ZKT3BitDepthSupport/ZKT Bright-Contr.ab8");
    const std::string engine = ScratchFolder::Read(kDir + "/libzkt3engine8.so");
    const std::string twin = "Lib/ZKT3BitDepthSupport/ZKT Bright-Contr.ab8";
    const std::string out = scratch / "o.png";
    const std::vector<std::string> render = {
        "render", "ZKT Bright-Contr", "-i", in, "-o", out, "--bpc", "8", "--set", "Brightness=30"};
    SettleFiles(folder);
    const HostProcessEnd alone = RunHost(scratch, folder, render);
    ASSERT_EQ(0, alone.code) << alone.err;
    ASSERT_NE(std::string::npos, alone.err.find("8-bit optimization library is missing"));
    const std::string expected = ScratchFolder::Read(out);
    const std::string engineCut = "ZKT Bright-Contr.ab8 needs libzkt3engine8.so, which is ";
    const struct {
        std::function<void()> make;
        std::string why;
    } cases[] = {
        {[&] { scratch.Write("plugins/" + twin, whole.substr(0, whole.size() / 2)); },
         "ZKT Bright-Contr.ab8 is cut short: it holds " + std::to_string(whole.size() / 2) +
             " of the " + std::to_string(whole.size()) + " bytes its headers give"},
        {[&] { scratch.Write("plugins/" + twin, CutInsideItsSegments(whole)); },
         "ZKT Bright-Contr.ab8 is damaged: "},
        {[&] { MakeFifo(folder + "/" + twin); },
         "ZKT Bright-Contr.ab8 is a FIFO, not a regular file"},
        {[&] {
             std::filesystem::remove(folder + "/" + twin); // the FIFO
             scratch.Write("plugins/" + twin, whole);
         },
         engineCut + "missing from " + folder},
        {[&] { scratch.Write("plugins/libzkt3engine8.so", engine.substr(0, 100000)); },
         engineCut + "cut short: it holds 100000 of the " + std::to_string(engine.size()) +
             " bytes its headers give"},
        {[&] {
             scratch.Write("plugins/" + twin, whole);
             MakeFifo(folder + "/libzkt3engine8.so");
         },
         engineCut + "a FIFO, not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        c.make();
        SettleFiles(folder);
        std::filesystem::remove(out);
        const HostProcessEnd run = RunHost(scratch, folder, render);
        EXPECT_EQ(0, run.code) << run.err;
        EXPECT_NE(std::string::npos, run.err.find("8-bit optimization library is missing"))
            << run.err;
        EXPECT_NE(std::string::npos, run.err.find(folder + "/" + twin)) << run.err;
        // The reason on a line of its own after the warning, which keeps
        // its words whole.
        EXPECT_NE(std::string::npos,
                  run.err.find("(The plug-in will operate without the optimized code)\n"
                               "zkt-host: frame 0: warning: " +
                               c.why))
            << run.err;
        // All on zkt-host's own lines: no box of the load's beside the warning.
        for (size_t line = 0; line < run.err.size(); line = run.err.find('\n', line) + 1)
            EXPECT_EQ(0u, run.err.compare(line, 10, "zkt-host: ")) << run.err;
        EXPECT_EQ(expected, ScratchFolder::Read(out));
    }
}

// A 32-bit library of the engine's name in a folder LD_LIBRARY_PATH names
// (a multilib system's): the loader passes it over and takes the engine
// beside the plug-in, and so does the check.
TEST(CutPlugin, AnEngineOfAnotherClassOnLdLibraryPathIsPassedOver) {
    ScratchFolder scratch;
    const std::string folder = scratch.MakeFolder("plugins");
    const std::string others = scratch.MakeFolder("others");
    for (const char* file : {"ZKT Twirl.ab8", "libzkt3engine8.so"})
        scratch.Write(std::string("plugins/") + file, ScratchFolder::Read(kDir + "/" + file));
    // An ELF header's first bytes: class 1 (32 bits), little-endian, version 1.
    std::string elf32 = std::string(ELFMAG) + std::string{ELFCLASS32, ELFDATA2LSB, EV_CURRENT};
    elf32.resize(sizeof(Elf32_Ehdr), '\0');
    scratch.Write("others/libzkt3engine8.so", elf32);
    const HostProcessEnd run = RunHost(scratch, folder, {"params", "ZKT Twirl"}, others);
    EXPECT_EQ(0, run.code) << run.err;
    EXPECT_EQ("", run.err);
}

// zkt-host's own platform library cut short or a FIFO in a folder
// LD_LIBRARY_PATH names: it is loaded before zkt-host runs, so no check of
// its own could tell it; zkt-host takes the one of its plug-in folder
// first, whatever LD_LIBRARY_PATH says, and the plug-ins share it.
TEST(CutPlugin, ThePlatformLibraryOnLdLibraryPathIsPassedOver) {
    ScratchFolder scratch;
    const std::string others = scratch.MakeFolder("others");
    const std::string port = ScratchFolder::Read(kDir + "/libzktport.so");
    for (const bool fifo : {false, true}) {
        SCOPED_TRACE(fifo ? "a FIFO" : "cut short");
        if (fifo)
            MakeFifo(others + "/libzktport.so");
        else
            scratch.Write("others/libzktport.so", port.substr(0, 300000));
        const HostProcessEnd run = RunHost(scratch, kDir, {"params", "ZKT Twirl"}, others);
        EXPECT_EQ(0, run.code) << run.err;
        EXPECT_EQ("", run.err);
    }
}

// An engine that a host wrapper's flag is set in, cut short beside the
// plug-in: refused in words before it is loaded, exit 1.
TEST(CutPlugin, AnEngineCutShortIsNotLoadedForAHostWrapper) {
    ScratchFolder scratch;
    const std::string folder = scratch.MakeFolder("plugins");
    scratch.Write("plugins/ZKT Glow.ab8", ScratchFolder::Read(kDir + "/ZKT Glow.ab8"));
    const std::string engine = ScratchFolder::Read(kDir + "/libzkt3engine8.so");
    scratch.Write("plugins/libzkt3engine8.so", engine.substr(0, 100000));
    SettleFiles(folder);
    const HostProcessEnd run = RunHost(scratch, folder, {"--wrapper", "fcp", "params", "ZKT Glow"});
    EXPECT_EQ(1, run.code) << run.err;
    EXPECT_EQ(Words("libzkt3engine8.so", 100000, engine.size()) + "; it cannot be loaded\n",
              run.err);
}

} // namespace
