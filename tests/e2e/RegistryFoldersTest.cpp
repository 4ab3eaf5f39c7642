// The folders the registry's values name, as the preset rows read them: a
// "Presets" value of up to 92 bytes is the preset tree's base, a
// "Documentation" value of up to 253 the manuals' folder; a longer one, or
// a number, names no folder and is told once with what is used instead;
// the translation dictionary's reader takes a text of any length.
#include "HostProcess.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

const std::string kDir = ZKT_DELIVERABLE_DIR;
const std::string kTree = "ZKT Presets 3.0 AE/ZKT Glow/";

std::string Registry(const std::string& presetsLine) {
    return "# ZKT settings store\n[Software\\Vornak FX, Inc.\\Vornak Strata Ravarara 3.0]\n" +
           presetsLine + "\n";
}

TEST(RegistryFolders, PresetsValues) {
    ScratchFolder scratch;
    const std::string home = scratch / "home";
    // Folders whose names are 92, 93 and 285 bytes long.
    const std::string base = home + "/";
    ASSERT_LT(base.size(), 80u) << base;
    const std::string at = base + std::string(92 - base.size(), 'a');
    const std::string past = base + std::string(93 - base.size(), 'b');
    const std::string longer =
        base + std::string(140, 'c') + "/" + std::string(285 - base.size() - 141, 'd');
    ASSERT_EQ(285u, longer.size());
    const struct {
        std::string line;
        std::string folder;        // where the preset goes
        std::string said;          // the warning; empty for none
        bool noDictionary = false; // the dictionary's reader cannot take it either
    } cases[] = {
        {"\"Presets\"=sz:\"" + at + "\"", at, ""},
        {"\"Presets\"=sz:\"" + past + "\"", home,
         "\"" + past + "\" is 93 bytes long, past the 92 of a folder it may name"},
        {"\"Presets\"=sz:\"" + longer + "\"", home,
         "\"" + longer + "\" is 285 bytes long, past the 92 of a folder it may name"},
        {"\"Presets\"=dword:0000000a", home, "is the number 10, not a folder's name", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.substr(0, 40));
        fs::remove_all(home);
        scratch.Write("home/registry/HKEY_LOCAL_MACHINE.reg", Registry(c.line));
        const HostProcessEnd end = RunHostProcess(
            ZKT_TEST_HOST,
            {"--plugins", kDir, "event", "ZKT Glow", "--reply", "file-dialog=1:one.zkp", "--click",
             "1@30,22", "--reply", "file-dialog=1:two.zkp", "--click", "1@30,22"},
            {"ZKT_HOME=" + home}, scratch / "out.txt", scratch / "err.txt");
        EXPECT_EQ(0, end.code) << end.err;
        EXPECT_TRUE(fs::is_regular_file(c.folder + "/" + kTree + "one.zkp")) << end.err;
        EXPECT_TRUE(fs::is_regular_file(c.folder + "/" + kTree + "two.zkp")) << end.err;
        if (c.said.empty()) {
            EXPECT_EQ("", end.err);
            continue;
        }
        const std::string warning = "Vornak FX: the registry's \"Presets\" value " + c.said +
                                    "; presets are kept in the data folder " + home + "\n";
        const size_t told = end.err.find(warning);
        EXPECT_NE(std::string::npos, told) << end.err;
        EXPECT_EQ(std::string::npos, end.err.find(warning, told + 1)) << end.err;
        const std::string unread = "Vornak FX: the registry's \"Presets\" value " + c.said +
                                   "; no translation dictionary is read\n";
        const size_t dictionary = end.err.find(unread);
        EXPECT_EQ(c.noDictionary, dictionary != std::string::npos) << end.err;
        if (c.noDictionary) {
            EXPECT_EQ(std::string::npos, end.err.find(unread, dictionary + 1)) << end.err;
        }
    }
    // A number's bytes never name a folder of the working directory.
    EXPECT_FALSE(fs::exists("\n"));
}

TEST(RegistryFolders, DocumentationValues) {
    ScratchFolder scratch;
    const std::string home = scratch / "home";
    const std::string folder = home + "/" + std::string(252 - home.size(), 'm');
    const std::string longer = folder + "n";
    const struct {
        std::string line;
        std::string opened;
        std::string said; // the warning; empty for none
    } cases[] = {
        {"\"Documentation\"=sz:\"" + folder + "\"", folder + "/ZKT Glow.pdf", ""},
        {"\"Documentation\"=sz:\"" + longer + "\"", "https://www.vornakfx.com/",
         "\"" + longer + "\" is 254 bytes long, past the 253 of a folder it may name"},
        {"\"Documentation\"=dword:00000007", "https://www.vornakfx.com/",
         "is the number 7, not a folder's name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.substr(0, 40));
        scratch.Write("home/registry/HKEY_LOCAL_MACHINE.reg", Registry(c.line));
        const HostProcessEnd end = RunHostProcess(
            ZKT_TEST_HOST,
            {"--plugins", kDir, "event", "ZKT Glow", "--click", "1@190,8", "--click", "1@190,8"},
            {"ZKT_HOME=" + home}, scratch / "out.txt", scratch / "err.txt");
        EXPECT_EQ(0, end.code) << end.err;
        const std::string out = ScratchFolder::Read(scratch / "out.txt");
        const std::string open = "shell open " + c.opened + "\n";
        const size_t first = out.find(open);
        EXPECT_NE(std::string::npos, first) << out;
        EXPECT_NE(std::string::npos, out.find(open, first + 1)) << out;
        if (c.said.empty()) {
            EXPECT_EQ("", end.err);
            continue;
        }
        const std::string warning = "Vornak FX: the registry's \"Documentation\" value " + c.said +
                                    "; the manual is opened at https://www.vornakfx.com/\n";
        const size_t told = end.err.find(warning);
        EXPECT_NE(std::string::npos, told) << end.err;
        EXPECT_EQ(std::string::npos, end.err.find(warning, told + 1)) << end.err;
    }
}

} // namespace
