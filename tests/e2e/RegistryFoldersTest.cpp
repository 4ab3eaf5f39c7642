// The folders the registry's values name, as the preset rows read them: a
// "Presets" value of up to 92 bytes is the preset tree's base, a
// "Documentation" value of up to 253 the manuals' folder; a longer one, an
// empty one, a number, or one that names a file, a device or a FIFO (a
// missing manuals' folder too) names no folder and is told once with what
// is used instead; the translation dictionary's reader takes a text of any
// length.
#include "HostProcess.h"
#include "ScratchFolder.h"
#include "HostInputFrame.h"
#include "Utf16Text.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kDir = ZKT_DELIVERABLE_DIR;
const std::string kTree = "ZKT Presets 3.0 AE/ZKT Glow/";
const std::string kRelative =
    "is a relative path, naming a folder below whatever folder a command is run in";

// The hex(1): bytes of a text, UTF-16 of ASCII with its terminator, as a
// registry export writes a text in bytes.
std::string TextBytes(const std::string& text) {
    std::string bytes;
    char hex[8];
    for (unsigned char c : text) {
        std::snprintf(hex, sizeof hex, "%02x,00,", c);
        bytes += hex;
    }
    return bytes + "00,00";
}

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
    const std::string fifo = scratch / "fifo";
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0644));
    const std::string file = scratch.Write("file", "");
    const struct {
        std::string line;
        std::string folder;        // where the preset goes
        std::string said;          // the warning; empty for none
        bool noDictionary = false; // the dictionary's reader cannot take it either
    } cases[] = {
        {"\"Presets\"=sz:\"" + at + "\"", at, ""},
        // As users and registry exports write it.
        {"\"Presets\"=\"" + at + "\"", at, ""},
        {"\"Presets\" = sz:\"" + at + "\"", at, ""},
        {"\t\"Presets\"\t=\t\"" + at + "\"", at, ""},
        {"\"Presets\"=hex(1):" + TextBytes(at), at, ""},
        {"\"Presets\"=sz:\"" + past + "\"", home,
         "\"" + past + "\" is 93 bytes long, past the 92 of a folder it may name"},
        {"\"Presets\"=sz:\"" + longer + "\"", home,
         "\"" + longer + "\" is 285 bytes long, past the 92 of a folder it may name"},
        {"\"Presets\"=dword:0000000a", home, "is the number 10, not a folder's name", true},
        {"\"Presets\"=sz:\"\"", home, "is empty, naming no folder", true},
        {"\"Presets\"=sz:\"/dev/null\"", home, "\"/dev/null\" is a device, not a folder"},
        {"\"Presets\"=sz:\"" + fifo + "\"", home, "\"" + fifo + "\" is a FIFO, not a folder"},
        {"\"Presets\"=sz:\"" + file + "\"", home, "\"" + file + "\" is a file, not a folder"},
        // A relative path would make the tree below each working folder.
        {"\"Presets\"=sz:\".\"", home, "\".\" " + kRelative},
        {"\"Presets\"=sz:\"   \"", home, "\"   \" " + kRelative},
        {"\"Presets\"=sz:\"C:\\\\Presets\\\\x\"", home, "\"C:\\Presets\\x\" " + kRelative},
        {"\"Presets\"=sz:\"~/pp\"", home, "\"~/pp\" " + kRelative},
        // A value's text as words show it: a control of a terminal (U+009B)
        // or of the reading order (U+2066) as its bytes.
        {"\"Presets\"=sz:\"p\xC2\x9B[2Jp\xE2\x81\xA6\"", home,
         "\"p\\xC2\\x9B[2Jp\\xE2\\x81\\xA6\" " + kRelative},
        // Other types, as the system's registry files write them.
        {"\"Presets\"=hex(2):43,00,3a,00,5c,00,50,00,00,00", home,
         "is of type 2 (REG_EXPAND_SZ, hex(2) in the store), not a folder's name", true},
        {"\"Presets\"=hex(7):43,00,00,00,\\\n  00,00", home,
         "is of type 7 (REG_MULTI_SZ, hex(7) in the store), not a folder's name", true},
        {"\"Presets\"=hex:2f,74,6d,70", home,
         "is of type 3 (REG_BINARY, hex in the store), not a folder's name", true},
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
        // The user's value stays the one line it was.
        EXPECT_EQ(Registry(c.line), ScratchFolder::Read(home + "/registry/HKEY_LOCAL_MACHINE.reg"));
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
    EXPECT_FALSE(fs::exists("ZKT Presets 3.0 AE"));
}

TEST(RegistryFolders, DocumentationValues) {
    ScratchFolder scratch;
    const std::string home = scratch / "home";
    const std::string folder = home + "/" + std::string(252 - home.size(), 'm');
    fs::create_directories(folder);
    const std::string longer = folder + "n";
    const std::string fifo = scratch / "fifo";
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0644));
    const std::string gone = home + "/gone";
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
        {"\"Documentation\"=sz:\"\"", "https://www.vornakfx.com/", "is empty, naming no folder"},
        {"\"Documentation\"=sz:\"/dev/null\"", "https://www.vornakfx.com/",
         "\"/dev/null\" is a device, not a folder"},
        {"\"Documentation\"=sz:\"" + fifo + "\"", "https://www.vornakfx.com/",
         "\"" + fifo + "\" is a FIFO, not a folder"},
        {"\"Documentation\"=sz:\"" + gone + "\"", "https://www.vornakfx.com/",
         "\"" + gone + "\" names a folder that is not there"},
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

// A library folder value of another type than text is taken as unset (the
// preset menu lists the data folder's tree) and told once as the "Presets"
// value's are.
TEST(RegistryFolders, LibraryPathValuesOfOtherTypes) {
    ScratchFolder scratch;
    const std::string home = scratch / "home";
    const struct {
        std::string line;
        std::string said;
    } cases[] = {
        {"@=dword:00000001", "is the number 1, not a folder's name"},
        {"@=hex(2):2f,00,74,00,00,00",
         "is of type 2 (REG_EXPAND_SZ, hex(2) in the store), not a folder's name"},
        {"@=hex(7):2f,00,00,00,00,00",
         "is of type 7 (REG_MULTI_SZ, hex(7) in the store), not a folder's name"},
        {"@=hex:2f,74", "is of type 3 (REG_BINARY, hex in the store), not a folder's name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        fs::remove_all(home);
        const std::string store =
            "# ZKT settings store\n[Vornak.ZKT\\DefaultLibraryPath]\n" + c.line + "\n";
        scratch.Write("home/registry/HKEY_CLASSES_ROOT.reg", store);
        const HostProcessEnd end =
            RunHostProcess(ZKT_TEST_HOST,
                           {"--plugins", kDir, "event", "ZKT Glow", "--reply", "popup-menu=1",
                            "--click", "1@60,22", "--reply", "popup-menu=1", "--click", "1@60,22"},
                           {"ZKT_HOME=" + home}, scratch / "out.txt", scratch / "err.txt");
        EXPECT_EQ(0, end.code) << end.err;
        EXPECT_EQ("Vornak FX: the registry's \"DefaultLibraryPath\" value " + c.said +
                      "; it is taken as unset\n",
                  end.err);
        EXPECT_TRUE(fs::is_directory(home + "/ZKT Presets 3.0 AE")) << end.err;
        EXPECT_EQ(store, ScratchFolder::Read(home + "/registry/HKEY_CLASSES_ROOT.reg"));
    }
}

// A whole registry export (UTF-16 with its mark, its first line, CRLF, a
// section naming its hive, SOFTWARE in capitals) is read as the values it
// holds; a line that is no value the store reads is named once, with its
// number, and the save goes to the data folder. Both files stay as they
// were.
TEST(RegistryFolders, AnExportAndALineTheStoreDoesNotRead) {
    ScratchFolder scratch;
    const std::string home = scratch / "home";
    const std::string mine = scratch.MakeFolder("mine");
    const std::string machine = home + "/registry/HKEY_LOCAL_MACHINE.reg";
    const std::string exported = Utf16("Windows Registry Editor Version 5.00\r\n\r\n"
                                       "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Vornak FX, Inc.\\Vornak "
                                       "Strata Ravarara 3.0]\r\n\"Presets\"=\"" +
                                           mine + "\"\r\n",
                                       true);
    const struct {
        std::string file;
        std::string folder; // where the preset goes
        std::string said;   // the whole of stderr
    } cases[] = {
        {"\xFF\xFE" + exported, mine, ""},
        {Registry("\"Presets\"=zz:\"" + mine + "\""), home,
         "zkt-host: warning: the settings store's " + machine +
             ", line 3, is not a value it reads: \"Presets\"=zz:\"" + mine +
             "\"; it is left as it is\n"},
        {Registry("\"Presets\"=zz:\"\xE2\x80\xAB" + mine + "\""), home,
         "zkt-host: warning: the settings store's " + machine +
             ", line 3, is not a value it reads: \"Presets\"=zz:\"\\xE2\\x80\\xAB" + mine +
             "\"; it is left as it is\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        fs::remove_all(home);
        scratch.Write("home/registry/HKEY_LOCAL_MACHINE.reg", c.file);
        const HostProcessEnd end =
            RunHostProcess(ZKT_TEST_HOST,
                           {"--plugins", kDir, "event", "ZKT Glow", "--reply",
                            "file-dialog=1:one.zkp", "--click", "1@30,22"},
                           {"ZKT_HOME=" + home}, scratch / "out.txt", scratch / "err.txt");
        EXPECT_EQ(0, end.code) << end.err;
        EXPECT_TRUE(fs::is_regular_file(c.folder + "/" + kTree + "one.zkp")) << end.err;
        EXPECT_EQ(c.said, end.err);
        EXPECT_EQ(c.file, ScratchFolder::Read(machine));
    }
}

// zkt-host's own folders follow each run's ZKT_HOME, taken from the working
// folder where it is relative, and are never stored: a save from another
// working folder, or into a copy of the settings folder, lands in the
// ZKT_HOME of its run.
TEST(RegistryFolders, ZktHomesOwnFoldersFollowEachRun) {
    ScratchFolder scratch;
    fs::create_directories(scratch / "a");
    fs::create_directories(scratch / "b");
    const std::string home = scratch / "a/home";
    auto save = [&](const std::string& folder, const std::string& zktHome,
                    const std::string& name) {
        // The shell runs zkt-host in the working folder given.
        const HostProcessEnd end = RunHostProcess(
            "/bin/sh",
            {"-c", "cd \"$0\" && exec \"$@\"", folder, ZKT_TEST_HOST, "--plugins", kDir, "event",
             "ZKT Twirl", "--reply", "file-dialog=1:" + name, "--click", "1@30,22"},
            {"ZKT_HOME=" + zktHome}, scratch / "out.txt", scratch / "err.txt");
        EXPECT_EQ(0, end.code) << end.err;
        EXPECT_EQ("", end.err);
    };
    const std::string tree = "/ZKT Presets 3.0 AE/ZKT Twirl/";
    save(scratch / "a", "home", "mine.zkp");
    save(scratch / "b", home, "second.zkp");
    EXPECT_TRUE(fs::is_regular_file(home + tree + "mine.zkp"));
    EXPECT_TRUE(fs::is_regular_file(home + tree + "second.zkp"));
    fs::copy(home, scratch / "copy", fs::copy_options::recursive);
    save(scratch / "b", scratch / "copy", "x.zkp");
    EXPECT_TRUE(fs::is_regular_file(scratch / ("copy" + tree + "x.zkp")));
    EXPECT_FALSE(fs::exists(home + tree + "x.zkp"));
    EXPECT_FALSE(fs::exists(scratch / "b/home"));
    // Nothing of the data folder is kept in the store.
    const std::string store = ScratchFolder::Read(scratch / "copy/registry/HKEY_LOCAL_MACHINE.reg");
    EXPECT_EQ(std::string::npos, store.find("Presets")) << store;
}

// A data folder whose preset folder is longer than the 255 bytes a path
// holds is refused in words, and nothing is saved elsewhere (an ancestor,
// a folder of a cut name); a render's private preset tree and copy in a
// TMPDIR as long take their preset whole.
TEST(RegistryFolders, LongDataFoldersAndTemporaryFolders) {
    ScratchFolder scratch;
    const std::string deep = scratch / (std::string(200, 'z') + "/" + std::string(150, 'y'));
    fs::create_directories(deep);
    const HostProcessEnd end =
        RunHostProcess(ZKT_TEST_HOST,
                       {"--plugins", kDir, "event", "ZKT Glow", "--reply", "file-dialog=1:p.zkp",
                        "--click", "1@30,22"},
                       {"ZKT_HOME=" + deep}, scratch / "out.txt", scratch / "err.txt");
    const std::string folder = deep + "/" + kTree;
    EXPECT_NE(std::string::npos,
              end.err.find("The preset folder " + folder + " is " + std::to_string(folder.size()) +
                           " bytes long, and a path holds at most 255: no preset is saved or "
                           "loaded there. Let the data folder (ZKT_HOME, or XDG_DATA_HOME where "
                           "ZKT_HOME is unset) have a shorter path."))
        << end.err;
    for (const auto& entry : fs::recursive_directory_iterator(scratch.path()))
        EXPECT_NE(".zkp", entry.path().extension()) << entry.path();
    EXPECT_FALSE(fs::exists(deep + "/ZKT Presets 3.0 AE"));

    const std::string home = scratch / "home";
    const HostProcessEnd saved =
        RunHostProcess(ZKT_TEST_HOST,
                       {"--plugins", kDir, "event", "ZKT Glow", "--set", "Glow Radius=30",
                        "--reply", "file-dialog=1:g.zkp", "--click", "1@30,22"},
                       {"ZKT_HOME=" + home}, scratch / "out.txt", scratch / "err.txt");
    ASSERT_EQ(0, saved.code) << saved.err;
    const std::string temporary = scratch / (std::string(200, 't') + "/" + std::string(100, 'u'));
    fs::create_directories(temporary);
    const std::string in = scratch / "in.png";
    std::string error;
    ASSERT_TRUE(hostinput::WriteFrame(in, 8, 6, error)) << error;
    const HostProcessEnd render = RunHostProcess(
        ZKT_TEST_HOST,
        {"--plugins", kDir, "render", "ZKT Glow", "-i", in, "-o", scratch / "out.png", "--preset",
         home + "/" + kTree + "g.zkp"},
        {"ZKT_HOME=" + home, "TMPDIR=" + temporary}, scratch / "out.txt", scratch / "err.txt");
    EXPECT_EQ(0, render.code) << render.err;
    EXPECT_TRUE(fs::is_regular_file(scratch / "out.png"));
    EXPECT_TRUE(fs::is_empty(temporary));
}

// A ZKT_HOME that no folder can have (a path past the system's 4095 bytes,
// or a name in it past 255) is named and every command refused, exit 2:
// nothing is saved elsewhere, the working directory above all.
TEST(RegistryFolders, AZktHomeNoFolderCanHaveIsRefused) {
    ScratchFolder scratch;
    const std::string deep = scratch / std::string(5000, 'z');
    const std::string wide = scratch / ("a/" + std::string(300, 'w'));
    const struct {
        std::string home;
        std::string said;
    } cases[] = {
        {deep,
         "ZKT_HOME is " + std::to_string(deep.size()) + " bytes long, past the 4095 of a path"},
        {wide, "ZKT_HOME holds a name of 300 bytes, past the 255 of a file's name"},
    };
    const std::vector<std::vector<std::string>> commands = {
        {"event", "ZKT Glow", "--reply", "file-dialog=1:p.zkp", "--click", "1@30,22"},
        {"event", "ZKT Glow", "--click", "1@190,8"},
        {"params", "ZKT Glow"},
    };
    for (const auto& c : cases) {
        for (const auto& command : commands) {
            SCOPED_TRACE(command.back());
            std::vector<std::string> args = {"--plugins", kDir};
            args.insert(args.end(), command.begin(), command.end());
            const HostProcessEnd end = RunHostProcess(ZKT_TEST_HOST, args, {"ZKT_HOME=" + c.home},
                                                      scratch / "out.txt", scratch / "err.txt");
            EXPECT_EQ(2, end.code) << end.err;
            EXPECT_EQ("zkt-host: no folder of settings and presets can be made: " + c.said +
                          "; let it name a shorter folder\n",
                      end.err);
            EXPECT_EQ("", ScratchFolder::Read(scratch / "out.txt"));
        }
    }
    EXPECT_FALSE(fs::exists("ZKT Presets 3.0 AE"));
    EXPECT_FALSE(fs::exists(scratch / "a"));
    // A relative ZKT_HOME from a working folder that was removed names no
    // folder at all: said once.
    const HostProcessEnd gone =
        RunHostProcess("/bin/sh",
                       {"-c", "mkdir -p \"$0\" && cd \"$0\" && rmdir \"$0\" && exec \"$@\"",
                        scratch / "gone", ZKT_TEST_HOST, "--plugins", kDir, "event", "ZKT Glow",
                        "--reply", "file-dialog=1:p.zkp", "--click", "1@30,22"},
                       {"ZKT_HOME=h"}, scratch / "out.txt", scratch / "err.txt");
    EXPECT_EQ(2, gone.code) << gone.err;
    EXPECT_EQ("zkt-host: no folder of settings and presets can be made: ZKT_HOME names the "
              "relative folder \"h\", and the working folder it is taken from is gone (it was "
              "removed); run the command in a folder that is there, or let it name an absolute "
              "folder\n",
              gone.err);
}

// The folders the environment names, as they are: a ZKT_HOME or
// XDG_DATA_HOME that begins with "~" (quoted, so no shell expanded it) is
// the folder "~" below the working folder, used and named; a ZKT_HOME that
// is a link to a file is named as such, and zkt-host's own preset folder,
// the data folder, is told as its default, no value of the user's.
TEST(RegistryFolders, TheFoldersTheEnvironmentNamesAreToldAsTheyAre) {
    ScratchFolder scratch;
    const std::string work = scratch.MakeFolder("work");
    const struct {
        std::vector<std::string> env;
        std::string tree; // where the preset goes, below the working folder
        std::string said;
    } cases[] = {
        {{"ZKT_HOME=~/zh"},
         "~/zh/",
         "ZKT_HOME \"~/zh\" begins with \"~\", which no shell expanded (it was quoted): it names "
         "the folder " +
             work +
             "/~/zh, below the working folder, not one in the home folder; write it "
             "unquoted, or with $HOME"},
        {{"XDG_DATA_HOME=~", "XDG_CONFIG_HOME=" + scratch / "config", "HOME=" + scratch / "home"},
         "~/zkt/",
         "XDG_DATA_HOME \"~\" begins with \"~\", which no shell expanded (it was quoted): it "
         "names the folder " +
             work +
             "/~/zkt, below the working folder, not one in the home folder; write it "
             "unquoted, or with $HOME"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.env[0]);
        std::vector<std::string> args = {"-c",        "cd \"$0\" && exec \"$@\"",
                                         work,        ZKT_TEST_HOST,
                                         "--plugins", kDir,
                                         "event",     "ZKT Glow",
                                         "--reply",   "file-dialog=1:p.zkp",
                                         "--click",   "1@30,22"};
        const HostProcessEnd end =
            RunHostProcess("/bin/sh", args, c.env, scratch / "out.txt", scratch / "err.txt");
        EXPECT_EQ(0, end.code) << end.err;
        EXPECT_EQ("zkt-host: warning: " + c.said + "\n", end.err);
        EXPECT_TRUE(fs::is_regular_file(work + "/" + c.tree + kTree + "p.zkp")) << end.err;
        fs::remove_all(work + "/~");
    }
    const std::string file = scratch.Write("afile", "x");
    const std::string link = scratch / "link";
    fs::create_symlink(file, link);
    const HostProcessEnd end =
        RunHostProcess(ZKT_TEST_HOST,
                       {"--plugins", kDir, "event", "ZKT Glow", "--reply", "file-dialog=1:p.zkp",
                        "--click", "1@30,22"},
                       {"ZKT_HOME=" + link}, scratch / "out.txt", scratch / "err.txt");
    EXPECT_EQ(1, end.code) << end.err;
    EXPECT_NE(std::string::npos,
              end.err.find("Failed to Create Directory: " + link + " is a link to " + file +
                           ", which is a file, not a folder\n"))
        << end.err;
    EXPECT_NE(std::string::npos,
              end.err.find("Vornak FX: zkt-host's default preset folder (the data folder, as the "
                           "registry's \"Presets\" value is unset) \"" +
                           link +
                           "\" is a file, not a folder; no preset is saved or loaded there\n"))
        << end.err;
    EXPECT_EQ(std::string::npos, end.err.find("which is missing")) << end.err;
    EXPECT_EQ("x", ScratchFolder::Read(file));
}

} // namespace
