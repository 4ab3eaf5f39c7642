// A plug-in folder half copied (an interrupted copy or sync): a plug-in
// file cut short is refused in words under every command and is no effect
// that list shows; a 16-bit plug-in whose 8-bit twin is cut short renders
// with its own 16-bit code, as without a twin; an engine cut short is not
// loaded for a host wrapper. The loader would map such a file past its end,
// and the first touch there would end zkt-host by SIGBUS.
#include "HostInputFrame.h"
#include "HostProcess.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <elf.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const std::string kDir = ZKT_DELIVERABLE_DIR;

// zkt-host ARGS over the plug-ins of folder, in a process of its own (a
// crash ends only it); the settings live in the scratch folder.
HostProcessEnd RunHost(const ScratchFolder& scratch, const std::string& folder,
                       const std::vector<std::string>& args) {
    std::vector<std::string> words = {"--plugins", folder};
    words.insert(words.end(), args.begin(), args.end());
    return RunHostProcess(ZKT_TEST_HOST, words, {"ZKT_HOME=" + (scratch / "home")},
                          scratch / "out.txt", scratch / "err.txt");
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
// the whole file. Each command refuses it, exit 1; list names it on stderr
// and lists the whole plug-in beside it.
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
    const struct {
        size_t at;
        size_t gives;
    } cuts[] = {{40, 64},
                {300, whole.size()},
                {5000, whole.size()},
                {400000, whole.size()},
                {whole.size() - 1, whole.size()}};
    for (const auto& cut : cuts) {
        SCOPED_TRACE(cut.at);
        scratch.Write("plugins/ZKT Cut.aex", whole.substr(0, cut.at));
        const std::string words = Words("ZKT Cut.aex", cut.at, cut.gives);
        const HostProcessEnd list = RunHost(scratch, folder, {"list"});
        EXPECT_EQ(1, list.code) << list.err;
        EXPECT_EQ(words + "; it cannot be loaded\n", list.err);
        const std::string listed = ScratchFolder::Read(scratch / "out.txt");
        EXPECT_EQ(0u, listed.find("ZKT Glow\t")) << listed;
        EXPECT_EQ(std::string::npos, listed.find("Cut")) << listed;
        for (const std::vector<std::string>& command : commands) {
            SCOPED_TRACE(command[0]);
            const HostProcessEnd run = RunHost(scratch, folder, command);
            EXPECT_EQ(1, run.code) << run.err;
            EXPECT_EQ(words + "\n", run.err);
            EXPECT_FALSE(std::filesystem::exists(out));
        }
    }
}

// The twin cut short by a plain cut (its resources go with its section
// table, so it reads as no twin of the effect) and cut inside its segments
// with its section table kept (its load is what is refused): the effect
// warns that the 8-bit library is missing, names the twin and renders with
// its own code, the frame a folder without the twin gives.
TEST(CutPlugin, ASixteenBitPluginWhoseTwinIsCutShortRendersAsWithoutItsTwin) {
    ScratchFolder scratch;
    const std::string in = InputImage(scratch);
    const std::string folder = scratch.MakeFolder("plugins");
    scratch.Write("plugins/ZKT Bright-Contr.aex",
                  ScratchFolder::Read(kDir + "/ZKT Bright-Contr.aex"));
    const std::string whole =
        ScratchFolder::Read(kDir + "/Lib/ZKT3BitDepthSupport/ZKT Bright-Contr.ab8");
    const std::string twin = "Lib/ZKT3BitDepthSupport/ZKT Bright-Contr.ab8";
    const std::string out = scratch / "o.png";
    const std::vector<std::string> render = {
        "render", "ZKT Bright-Contr", "-i", in, "-o", out, "--bpc", "8", "--set", "Brightness=30"};
    const HostProcessEnd alone = RunHost(scratch, folder, render);
    ASSERT_EQ(0, alone.code) << alone.err;
    ASSERT_NE(std::string::npos, alone.err.find("8-bit optimization library is missing"));
    const std::string expected = ScratchFolder::Read(out);
    for (const std::string& cut :
         {whole.substr(0, whole.size() / 2), CutInsideItsSegments(whole)}) {
        SCOPED_TRACE(cut.size());
        scratch.Write("plugins/" + twin, cut);
        std::filesystem::remove(out);
        const HostProcessEnd run = RunHost(scratch, folder, render);
        EXPECT_EQ(0, run.code) << run.err;
        EXPECT_NE(std::string::npos, run.err.find("8-bit optimization library is missing"))
            << run.err;
        EXPECT_NE(std::string::npos, run.err.find(folder + "/" + twin)) << run.err;
        EXPECT_EQ(expected, ScratchFolder::Read(out));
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
    const HostProcessEnd run = RunHost(scratch, folder, {"--wrapper", "fcp", "params", "ZKT Glow"});
    EXPECT_EQ(1, run.code) << run.err;
    EXPECT_EQ(Words("libzkt3engine8.so", 100000, engine.size()) + "; it cannot be loaded\n",
              run.err);
}

} // namespace
