// The settings files and presets as the user keeps them, through zkt-host
// and the real plug-ins: the user options, a registry file and a preset
// saved from Match Grain's header row, each as a link, a private, a
// read-only or a hard-linked file, a device or a FIFO, are written where
// and as the user keeps them or refused in words; a change of the options
// or of a registry file keeps the user's own lines and bytes in the file's
// encoding; a render leaves the settings as they were.
#include "HostCommandRun.h"
#include "HostInputFrame.h"
#include "HostProcess.h"
#include "RegistryHome.h"
#include "ScratchFolder.h"
#include "Utf16Text.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

HostRun Host(std::vector<std::string> args) {
    return HostIn(ZKT_DELIVERABLE_DIR, std::move(args));
}

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void Write(const std::string& path, const std::string& bytes, mode_t mode = 0644) {
    std::ofstream(path, std::ios::binary) << bytes;
    ASSERT_EQ(0, chmod(path.c_str(), mode));
}

mode_t Mode(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

HostRun Toggle() {
    return Host({"dialog", "ZKT Glint", "--reply", "dialog=2001:toggle", "--reply", "dialog=1"});
}

const std::string kOff = "3 1\n4 268435456\n5 0\n";
const std::string kOn = "3 1\n4 268435456\n5 3\n";

// An options file without a mark that is no text zkt-host reads (UTF-32,
// UTF-16 cut by a byte, zero bytes) is named in words and left as it is:
// the render draws the card, as the options cannot be read, and the
// dialog's choice is not kept.
TEST(SettingsFiles, AnOptionsFileThatIsNoTextIsLeftAsItIs) {
    RegistryHome home;
    const std::string options = home.path() + "/VornakFX ZKT.ini";
    const std::string in = home.path() + "/in.png";
    std::string error;
    ASSERT_TRUE(hostinput::WriteFrame(in, 8, 6, error)) << error;
    auto utf32 = [](const std::string& ascii, bool little) {
        std::string out;
        for (char c : ascii)
            out += little ? std::string(1, c) + std::string(3, '\0')
                          : std::string(3, '\0') + std::string(1, c);
        return out;
    };
    const struct {
        const char* name;
        std::string file;
        std::string words;
    } cases[] = {
        {"UTF-32 LE", utf32("5 0\n", true), "it is UTF-32 text"},
        {"UTF-32 BE", utf32("5 0\n", false), "it is UTF-32 text"},
        {"UTF-16 LE cut by a byte", Utf16("5 0\n1 7\n", true).substr(0, 15),
         "it is UTF-16 text of an odd number of bytes"},
        {"UTF-16 BE cut by a byte", Utf16("5 0\n1 7\n", false).substr(0, 15),
         "it is UTF-16 text of an odd number of bytes"},
        {"a zero byte", std::string("5 0\0\n", 5), "it holds zero bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write(options, c.file);
        HostRun run = Host({"render", "ZKT Glint", "-i", in, "-o", home.path() + "/out.png"});
        EXPECT_EQ(3, run.code) << run.err;
        EXPECT_EQ("", Contains(run.err, "zkt-host: the OpenGL options cannot be added to the user "
                                        "options: " +
                                            options + " cannot be read: " + c.words));
        EXPECT_EQ("", Contains(run.err, "; it is left as it is\n"));
        run = Toggle();
        EXPECT_EQ(1, run.code);
        EXPECT_EQ("", Contains(run.err, "the choice made in the options dialog is not kept: "
                                        "cannot write " +
                                            options + ": " + c.words));
        EXPECT_EQ(c.file, Read(options));
    }
}

// Every option line of a text file is read or told: UTF-16 without a mark
// whose comment holds a character beyond the BMP (a surrogate pair) or a
// lone surrogate is read as UTF-16, and a line whose value is text is named
// as it is not read. Each file switches OpenGL off, so the card says the
// options were read.
TEST(SettingsFiles, EveryOptionLineIsReadOrTold) {
    RegistryHome home;
    const std::string options = home.path() + "/VornakFX ZKT.ini";
    const std::string in = home.path() + "/in.png";
    std::string error;
    ASSERT_TRUE(hostinput::WriteFrame(in, 8, 6, error)) << error;
    auto units = [](const std::vector<unsigned>& comment, const std::string& ascii, bool little) {
        std::string out;
        auto unit = [&](unsigned u) {
            out += little ? std::string{char(u & 0xFF), char(u >> 8)}
                          : std::string{char(u >> 8), char(u & 0xFF)};
        };
        for (unsigned u : comment)
            unit(u);
        for (char c : ascii)
            unit(static_cast<unsigned char>(c));
        return out;
    };
    const std::string lines = "\r\n3 1\r\n4 268435456\r\n5 0\r\n";
    const struct {
        const char* name;
        std::string file;
        std::string told; // a warning; empty for none
    } cases[] = {
        {"U+1F600, UTF-16 LE", units({'#', ' ', 0xD83D, 0xDE00, ' ', 'o', 'k'}, lines, true), ""},
        {"U+1F600, UTF-16 BE", units({'#', ' ', 0xD83D, 0xDE00}, lines, false), ""},
        {"a lone surrogate, UTF-16 LE", units({'#', ' ', 0xD800, ' ', 'x'}, lines, true), ""},
        {"U+0100 and U+3000, UTF-16 BE", units({'#', 0x100, 0x3000}, lines, false), ""},
        {"a value of text", "5 three\n" + kOff,
         "zkt-host: frame 0: warning: the user options " + options +
             " hold the line \"5 three\", whose value is no number; option 5 is not read\n"},
        // Shown as any file's text is: a terminal's CSI (U+009B) as its bytes.
        {"a value of text that steers a terminal",
         "5 \xC2\x9B"
         "2J\n" +
             kOff,
         "zkt-host: frame 0: warning: the user options " + options +
             " hold the line \"5 \\xC2\\x9B2J\", whose value is no number; option 5 is not "
             "read\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write(options, c.file);
        const HostRun run = Host({"render", "ZKT Glint", "-i", in, "-o", home.path() + "/out.png"});
        EXPECT_EQ(3, run.code) << run.err;
        EXPECT_EQ("", Contains(run.err, "the OpenGL filters are switched off in the user options"));
        EXPECT_EQ(std::string::npos, run.err.find("cannot be read")) << run.err;
        if (!c.told.empty()) {
            EXPECT_EQ("", Contains(run.err, c.told));
        }
        EXPECT_EQ(c.file, Read(options));
    }
}

// The dialog's change over the user's own lines changes the option's line
// alone, in the file's line ends.
TEST(SettingsFiles, TheDialogKeepsTheUsersLines) {
    RegistryHome home;
    const std::string options = home.path() + "/VornakFX ZKT.ini";
    const std::string before = "# my settings\r\n7 1\r\n12 abc\r\n";
    const std::string after = "3 1\r\n4 268435456\r\nzz top\r\n";
    Write(options, before + "5 0\r\n" + after);
    const HostRun run = Toggle();
    EXPECT_EQ(0, run.code) << run.err;
    EXPECT_EQ("dialog: status 0\noption 5: 0 -> 3\n", run.out);
    EXPECT_EQ(before + "5 3\r\n" + after, Read(options));
}

// The options file where the user keeps it: through a link to a private
// file, a dangling link, and refused in words (the dialog's choice not
// kept, exit 1) as read-only, of two names, a FIFO or a device.
TEST(SettingsFiles, TheOptionsFileIsWrittenAsTheUserKeepsIt) {
    RegistryHome home;
    const std::string options = home.path() + "/VornakFX ZKT.ini";
    const std::string mine = home.path() + "/dotfiles";
    fs::create_directories(mine);

    Write(mine + "/opts.ini", kOff, 0600);
    ASSERT_EQ(0, symlink("dotfiles/opts.ini", options.c_str()));
    HostRun run = Toggle();
    EXPECT_EQ(0, run.code) << run.err;
    EXPECT_TRUE(fs::is_symlink(options));
    EXPECT_EQ(kOn, Read(mine + "/opts.ini"));
    EXPECT_EQ(0600u, Mode(mine + "/opts.ini"));

    // A dangling link: the file it names is made, with the fresh options.
    fs::remove(options);
    ASSERT_EQ(0, symlink((mine + "/new.ini").c_str(), options.c_str()));
    run = Host({"list"});
    EXPECT_EQ(0, run.code) << run.err;
    EXPECT_TRUE(fs::is_symlink(options));
    EXPECT_EQ(kOn, Read(mine + "/new.ini"));

    const struct {
        const char* name;
        std::function<void()> make;
        std::string words;
    } refused[] = {
        {"read-only", [&] { Write(options, kOff, 0444); }, "it is read-only: its mode is 0444"},
        {"two names",
         [&] {
             Write(options, kOff);
             ASSERT_EQ(0, link(options.c_str(), (mine + "/other.ini").c_str()));
         },
         "it has 2 names (hard links)"},
        {"a FIFO", [&] { ASSERT_EQ(0, mkfifo(options.c_str(), 0644)); },
         "it is a FIFO, not a regular file"},
        {"a device", [&] { ASSERT_EQ(0, symlink("/dev/zero", options.c_str())); },
         "a device, not a regular file"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        fs::remove(options);
        fs::remove(mine + "/other.ini");
        c.make();
        run = Toggle();
        EXPECT_EQ(1, run.code);
        EXPECT_EQ("", Contains(run.err, "zkt-host: the choice made in the options dialog is not "
                                        "kept: cannot write " +
                                            options + ": "))
            << run.err;
        EXPECT_EQ("", Contains(run.err, c.words));
        if (fs::is_regular_file(options)) {
            EXPECT_EQ(kOff, Read(options));
        }
        if (fs::exists(mine + "/other.ini")) {
            EXPECT_EQ(2u, fs::hard_link_count(options));
        }
        // Every command goes on, none waits on a FIFO.
        EXPECT_EQ(0, Host({"list"}).code);
    }
}

// A registry file kept in the user's own place: an event that writes a key
// writes through the link, keeps the mode and the user's note.
TEST(SettingsFiles, ARegistryFileIsWrittenThroughItsLink) {
    RegistryHome home;
    const std::string registry = home.path() + "/registry";
    const std::string mine = home.path() + "/mine.reg";
    fs::create_directories(registry);
    const std::string text =
        "# ZKT settings store\n# my note\n[Software\\Mine]\n\"Key\"=sz:\"value\"\n";
    Write(mine, text, 0600);
    ASSERT_EQ(0, symlink("../mine.reg", (registry + "/HKEY_CLASSES_ROOT.reg").c_str()));
    // The save dialog keeps its folder in the store.
    const HostRun run =
        Host({"event", "ZKT Glow", "--reply", "file-dialog=1:p.zkp", "--click", "1@30,22"});
    EXPECT_EQ(0, run.code) << run.err;
    EXPECT_TRUE(fs::is_symlink(registry + "/HKEY_CLASSES_ROOT.reg"));
    const std::string written = Read(mine);
    EXPECT_EQ(0u, written.find(text)) << written;
    EXPECT_EQ("", Contains(written, "[Vornak.FX\\DefaultSettingsPath]"));
    EXPECT_EQ(0600u, Mode(mine));
}

// A preset saved over a file of its name (Match Grain's header row):
// through a link into a shared folder, a dangling link, a private file; a
// read-only file, one of two names, a device and a FIFO are left as they
// are (what the save then says is the preset code's).
TEST(SettingsFiles, APresetIsSavedAsTheUserKeepsIt) {
    RegistryHome home;
    const std::string folder = home.path() + "/ZKT Presets 3.0 AE/ZKT Match Grain";
    const std::string preset = folder + "/mine.zkp";
    const std::string shared = home.path() + "/shared";
    fs::create_directories(shared);
    // Yes to the question whether to replace the file there.
    auto save = [] {
        return Host({"event", "ZKT Match Grain", "--reply", "file-dialog=1:mine.zkp", "--reply",
                     "message-box=6", "--click", "1@30,22"});
    };
    HostRun run = save();
    ASSERT_EQ(0, run.code) << run.err;
    const std::string saved = Read(preset);
    ASSERT_FALSE(saved.empty());
    const std::string older = saved + "an older save";

    const struct {
        const char* name;
        std::function<void()> make;
        std::string file; // the file the save writes
        mode_t mode;      // 0: a new file's
    } written[] = {
        {"a link into a shared folder",
         [&] {
             Write(shared + "/mine.zkp", older, 0600);
             ASSERT_EQ(0, symlink((shared + "/mine.zkp").c_str(), preset.c_str()));
         },
         shared + "/mine.zkp", 0600},
        {"a dangling link",
         [&] { ASSERT_EQ(0, symlink((shared + "/new.zkp").c_str(), preset.c_str())); },
         shared + "/new.zkp", 0},
        {"a private file", [&] { Write(preset, older, 0600); }, preset, 0600},
    };
    for (const auto& c : written) {
        SCOPED_TRACE(c.name);
        fs::remove(preset);
        c.make();
        run = save();
        EXPECT_EQ(0, run.code) << run.err;
        EXPECT_EQ(saved, Read(c.file));
        if (c.mode) {
            EXPECT_EQ(c.mode, Mode(c.file));
        }
        EXPECT_EQ(c.file != preset, fs::is_symlink(preset));
    }

    const struct {
        const char* name;
        std::function<void()> make;
    } kept[] = {
        {"read-only", [&] { Write(preset, older, 0444); }},
        {"two names",
         [&] {
             Write(preset, older);
             ASSERT_EQ(0, link(preset.c_str(), (shared + "/other.zkp").c_str()));
         }},
        {"a device", [&] { ASSERT_EQ(0, symlink("/dev/zero", preset.c_str())); }},
        {"a FIFO", [&] { ASSERT_EQ(0, mkfifo(preset.c_str(), 0644)); }},
    };
    for (const auto& c : kept) {
        SCOPED_TRACE(c.name);
        fs::remove(preset);
        fs::remove(shared + "/other.zkp");
        c.make();
        save();
        if (fs::is_regular_file(preset)) {
            EXPECT_EQ(older, Read(preset));
        }
        if (fs::exists(shared + "/other.zkp")) {
            EXPECT_EQ(2u, fs::hard_link_count(preset));
        }
    }
    EXPECT_TRUE(fs::is_fifo(preset));
}

// The dialog's change keeps every byte of the user's that it does not
// replace: a comment in Latin-1, a file that began as the byte FE alone, a
// lone surrogate in UTF-16; only the option's line changes.
TEST(SettingsFiles, TheDialogKeepsTheUsersBytes) {
    RegistryHome home;
    const std::string options = home.path() + "/VornakFX ZKT.ini";
    const std::string latin1 = "# caf\xE9 cr\xE8me\n7 1\n";
    const std::string mark = "\xFF\xFE";
    const std::string lone = std::string("#\0 \0\x00\xD8\n\0", 8); // "# " U+D800 LF
    const struct {
        const char* name;
        std::string file, changed;
    } cases[] = {
        {"Latin-1", latin1 + kOff, latin1 + kOn},
        {"the byte FE", "\xFE\n" + kOff, "\xFE\n" + kOn},
        {"a lone surrogate in UTF-16", mark + lone + Utf16(kOff, true),
         mark + lone + Utf16(kOn, true)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write(options, c.file);
        const HostRun run = Toggle();
        EXPECT_EQ(0, run.code) << run.err;
        EXPECT_EQ("dialog: status 0\noption 5: 0 -> 3\n", run.out);
        EXPECT_EQ(c.changed, Read(options));
    }
    // The byte alone: the fresh options follow it, and it stays.
    Write(options, "\xFE");
    EXPECT_EQ(0, Host({"list"}).code);
    EXPECT_EQ("\xFE\n" + kOn, Read(options));
}

// The OpenGL options a file lacks go where an effect adds an option: before
// the first line of a greater key (so that a file in key order stays so),
// else last; the user's comments and other lines stay as they stand.
TEST(SettingsFiles, TheOpenGLOptionsGoBeforeTheFirstGreaterKey) {
    RegistryHome home;
    const std::string options = home.path() + "/VornakFX ZKT.ini";
    const std::string comment = "# studio caf\xC3\xA9 settings\n";
    const std::string mark = "\xFF\xFE";
    const std::string lone = std::string("#\0 \0\x00\xD8\n\0", 8); // "# " U+D800 LF
    const struct {
        const char* name;
        std::string file, seeded;
    } cases[] = {
        {"a comment, then 5 3", comment + "5 3\n", comment + kOn},
        {"a greater key first", "10 1\r\n5 0\r\n", "3 1\r\n4 268435456\r\n10 1\r\n5 0\r\n"},
        {"a greater key after 3", "3 1\n9 9\n# mine\n", "3 1\n4 268435456\n5 3\n9 9\n# mine\n"},
        {"keys out of order", "5 0\n3 1\n", "4 268435456\n5 0\n3 1\n"},
        {"one before, one last", "# mine\n4 0", "# mine\n3 1\n4 0\n5 3\n"},
        {"UTF-16 with a lone surrogate", mark + lone + Utf16("5 0\n", true),
         mark + lone + Utf16("3 1\n4 268435456\n5 0\n", true)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write(options, c.file);
        const HostRun run = Host({"list"});
        EXPECT_EQ(0, run.code) << run.err;
        EXPECT_EQ(c.seeded, Read(options));
    }
}

// A registry file saved as a registry export is, UTF-16 with its mark, is
// read and the folder the save dialog keeps is added in its encoding and
// line end; a file that is no text is named and left as it is.
TEST(SettingsFiles, ARegistryFileIsReadAndWrittenInItsOwnEncoding) {
    RegistryHome home;
    const std::string registry = home.path() + "/registry";
    const std::string machine = registry + "/HKEY_LOCAL_MACHINE.reg";
    const std::string classes = registry + "/HKEY_CLASSES_ROOT.reg";
    fs::create_directories(registry);
    const std::string lines = "# my note\r\n[Vornak.FX\\Mine]\r\n@=sz:\"mine\"\r\n";
    // The folder the save dialog keeps, a new key at the end.
    const std::string seeded = "[Vornak.FX\\DefaultSettingsPath]\r\n@=sz:\"" + home.path() +
                               "/ZKT Presets 3.0 AE/ZKT Twirl/\"\r\n";
    const struct {
        const char* name;
        std::string file, written;
    } cases[] = {
        {"UTF-16 LE", "\xFF\xFE" + Utf16(lines, true), "\xFF\xFE" + Utf16(lines + seeded, true)},
        {"UTF-16 BE", "\xFE\xFF" + Utf16(lines, false), "\xFE\xFF" + Utf16(lines + seeded, false)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write(classes, c.file);
        const HostRun run =
            Host({"event", "ZKT Twirl", "--reply", "file-dialog=1:p.zkp", "--click", "1@30,22"});
        EXPECT_EQ(0, run.code) << run.err;
        EXPECT_EQ("", run.err);
        EXPECT_EQ(c.written, Read(classes));
        fs::remove(home.path() + "/ZKT Presets 3.0 AE/ZKT Twirl/p.zkp");
    }
    const std::string utf32("\xFF\xFE\0\0#\0\0\0\n\0\0\0", 12);
    Write(classes, utf32);
    const HostRun run =
        Host({"event", "ZKT Twirl", "--reply", "file-dialog=1:q.zkp", "--click", "1@30,22"});
    EXPECT_EQ(0, run.code) << run.err;
    EXPECT_EQ("zkt-host: warning: a change to the settings store is not kept: cannot write " +
                  classes + ": it is UTF-32 text; it is left as it is\n",
              run.err);
    EXPECT_EQ(utf32, Read(classes));
    Write(machine, utf32);
    // A command that only reads it names it too: its values are not used.
    const std::string in = home.path() + "/in.png";
    std::string error;
    ASSERT_TRUE(hostinput::WriteFrame(in, 8, 6, error)) << error;
    const HostRun render = Host({"render", "ZKT Twirl", "-i", in, "-o", home.path() + "/o.png"});
    EXPECT_EQ(0, render.code) << render.err;
    EXPECT_EQ("zkt-host: warning: the settings store's " + machine +
                  " cannot be read: it is UTF-32 text; its values are not used, and it is left as "
                  "it is\n",
              render.err);
    EXPECT_EQ(utf32, Read(machine));
}

// A registry write that is refused is told once per file, as a warning:
// the click the user asked for is done (exit 0), only what zkt-host would
// remember is not kept; the file is left as it was.
TEST(SettingsFiles, ARefusedRegistryWriteIsToldOncePerFile) {
    ScratchFolder scratch;
    const std::string home = scratch / "home";
    const std::string registry = home + "/registry";
    // The save dialog keeps its folder there.
    const std::string machine = registry + "/HKEY_CLASSES_ROOT.reg";
    // Long enough that its replacement passes a 1024-byte file-size limit.
    const std::string note = "# " + std::string(1200, 'n') + "\n";
    const struct {
        const char* name;
        std::function<void()> make;
        std::string reason;
        rlim_t limit;
    } refused[] = {
        {"read-only", [&] { Write(machine, note, 0444); }, "it is read-only: its mode is 0444", 0},
        {"two names",
         [&] {
             Write(machine, note);
             ASSERT_EQ(0, link(machine.c_str(), (home + "/other.reg").c_str()));
         },
         "it has 2 names (hard links), which a new file in its place would part; keep it under "
         "one name (a symbolic link may give it another)",
         0},
        {"a loop of links",
         [&] {
             ASSERT_EQ(0, symlink("loop.reg", machine.c_str()));
             ASSERT_EQ(0, symlink("HKEY_CLASSES_ROOT.reg", (registry + "/loop.reg").c_str()));
         },
         std::strerror(ELOOP), 0},
        {"a link into a folder that is not there",
         [&] { ASSERT_EQ(0, symlink((home + "/gone/mine.reg").c_str(), machine.c_str())); },
         "it is a link to " + home + "/gone/mine.reg, whose folder " + home + "/gone/ is not there",
         0},
        {"a full disk", [&] { Write(machine, note); }, std::strerror(EFBIG), 1024},
        {"a FIFO", [&] { ASSERT_EQ(0, mkfifo(machine.c_str(), 0644)); },
         "it is a FIFO, not a regular file", 0},
        {"registry/ a file",
         [&] {
             fs::remove_all(registry);
             Write(registry, note);
         },
         "its folder " + registry + " cannot be made: " + std::strerror(ENOTDIR), 0},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        fs::remove_all(home);
        fs::create_directories(registry);
        Write(home + "/VornakFX ZKT.ini", kOn);
        c.make();
        const HostProcessEnd end =
            RunHostProcess(ZKT_TEST_HOST,
                           {"--plugins", ZKT_DELIVERABLE_DIR, "event", "ZKT Twirl", "--reply",
                            "file-dialog=1:p.zkp", "--click", "1@30,22", "--reply",
                            "file-dialog=1:q.zkp", "--click", "1@30,22"},
                           {"ZKT_HOME=" + home}, scratch / "out.txt", scratch / "err.txt", c.limit);
        EXPECT_EQ(0, end.code) << end.err;
        EXPECT_EQ("", Contains(Read(scratch / "out.txt"), "renamed 1 \"q.zkp\""));
        // Told once, though two saves keep the folder.
        const std::string told = "zkt-host: warning: a change to the settings store is not "
                                 "kept: cannot write " +
                                 machine + ": " + c.reason + "\n";
        EXPECT_EQ(told, end.err);
        std::error_code loop;
        if (fs::is_regular_file(machine, loop)) {
            EXPECT_EQ(note, Read(machine));
        }
        if (fs::is_regular_file(registry, loop)) {
            EXPECT_EQ(note, Read(registry));
        }
    }
}

// Another program's change of a registry file between a save's read of it
// and its rename over it stays: the save, held with its new file written,
// meets the file renamed over (sed -i), changed in place within its
// stamps' tick, added to (>>), removed, and cut by an editor that writes it
// in place, the rest written only once the save read it cut. The save
// reads the file again and makes its change there; no temporary stays.
TEST(SettingsFiles, AnotherProgramsChangeOfARegistryFileDuringAWriteStays) {
    ScratchFolder scratch;
    const std::string home = scratch / "home";
    const std::string registry = home + "/registry";
    const std::string file = registry + "/HKEY_CLASSES_ROOT.reg";
    const std::string head = "Windows Registry Editor Version 5.00\r\n\r\n";
    std::string pad;
    for (int i = 0; i < 2000; ++i)
        pad += "[HKEY_CLASSES_ROOT\\Pad\\K" + std::to_string(10000 + i) + "]\r\n\"v\"=\"value " +
               std::to_string(i) + "\"\r\n\r\n";
    const std::string before = head + pad + "[HKEY_CLASSES_ROOT\\User.Key]\r\n\"Mine\"=\"u0\"\r\n";
    const std::string mine = head + pad + "[HKEY_CLASSES_ROOT\\User.Key]\r\n\"Mine\"=\"u1\"\r\n";
    const std::string added = "[HKEY_CLASSES_ROOT\\User.Two]\r\n\"Two\"=\"2\"\r\n";
    // The folder the save dialog keeps, as a section of the export.
    const std::string memory = "[HKEY_CLASSES_ROOT\\Vornak.FX\\DefaultSettingsPath]\r\n@=\"" +
                               home + "/ZKT Presets 3.0 AE/ZKT Glow/\"\r\n";
    enum How { kRenamed, kInPlace, kAppended, kRemoved, kCut };
    const struct {
        const char* name;
        How how;
        std::string after; // the file once the save is done
    } cases[] = {
        {"renamed over it", kRenamed, mine + memory},
        {"in place at once", kInPlace, mine + memory},
        {"added to", kAppended, before + added + memory},
        {"removed", kRemoved,
         "# ZKT settings store\n[Vornak.FX\\DefaultSettingsPath]\n@=sz:\"" + home +
             "/ZKT Presets 3.0 AE/ZKT Glow/\"\n"},
        {"cut, then written", kCut, mine + memory},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(home);
        fs::create_directories(registry);
        Write(home + "/VornakFX ZKT.ini", kOn);
        Write(file, before);
        HeldWrite held("HKEY_CLASSES_ROOT.reg", scratch / "hold");
        const pid_t save = StartHostProcess(
            ZKT_TEST_HOST,
            {"--plugins", ZKT_DELIVERABLE_DIR, "event", "ZKT Glow", "--reply",
             "file-dialog=1:p.zkp", "--click", "1@30,22"},
            {"ZKT_HOME=" + home, held.Env()}, scratch / "out.txt", scratch / "err.txt");
        ASSERT_TRUE(held.WaitHeld(save)) << Read(scratch / "err.txt");
        int editor = -1;
        switch (c.how) {
        case kRenamed:
            Write(file + ".sed", mine);
            ASSERT_EQ(0, rename((file + ".sed").c_str(), file.c_str()));
            break;
        case kInPlace:
            Write(file, mine);
            break;
        case kAppended:
            std::ofstream(file, std::ios::binary | std::ios::app) << added;
            break;
        case kRemoved:
            ASSERT_EQ(0, unlink(file.c_str()));
            break;
        case kCut:
            editor = open(file.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
            ASSERT_LE(0, editor);
            ASSERT_EQ(ssize_t(mine.size() / 2), write(editor, mine.data(), mine.size() / 2));
            break;
        }
        held.Release();
        if (editor >= 0) {
            // The save reads the file cut meanwhile.
            usleep(20 * 1000);
            const size_t rest = mine.size() - mine.size() / 2;
            EXPECT_EQ(ssize_t(rest), write(editor, mine.data() + mine.size() / 2, rest));
            close(editor);
        }
        const HostProcessEnd end = FinishHostProcess(save, scratch / "err.txt");
        EXPECT_EQ(0, end.code) << end.err;
        EXPECT_EQ("", end.err);
        EXPECT_EQ("", Contains(Read(scratch / "out.txt"), "renamed 1 \"p.zkp\""));
        const std::string after = Read(file);
        EXPECT_TRUE(after == c.after)
            << after.size() << " bytes, not " << c.after.size() << ", ending "
            << after.substr(after.size() - std::min<size_t>(after.size(), 300));
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(registry))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        EXPECT_EQ((std::vector<std::string>{".lock", "HKEY_CLASSES_ROOT.reg"}), names);
    }
}

// A lock file that is no regular file (a FIFO, a link to one, a folder, a
// dangling link, a loop of links) makes no command wait: the settings
// store's is told and the store read without it, a change to the store not
// kept; the user options' is told by the seeding of the OpenGL options and
// by the dialog, whose choice is not kept. The lock file stays as it was,
// and nothing is written.
TEST(SettingsFiles, ALockFileThatIsNoRegularFileIsToldAndNeverWaitedOn) {
    ScratchFolder scratch;
    const std::string home = scratch / "home";
    const std::string registry = home + "/registry";
    const std::string machine = registry + "/HKEY_LOCAL_MACHINE.reg";
    const std::string options = home + "/VornakFX ZKT.ini";
    const std::string in = scratch / "in.png";
    std::string error;
    ASSERT_TRUE(hostinput::WriteFrame(in, 8, 6, error)) << error;
    ASSERT_EQ(0, mkfifo((scratch / "fifo").c_str(), 0644));
    const struct {
        const char* kind;
        std::function<void(const std::string&)> make;
    } kinds[] = {
        {"a FIFO", [](const std::string& lock) { ASSERT_EQ(0, mkfifo(lock.c_str(), 0644)); }},
        {"a link to a FIFO",
         [&](const std::string& lock) { fs::create_symlink(scratch / "fifo", lock); }},
        {"a folder", [](const std::string& lock) { fs::create_directory(lock); }},
        {"a dangling link to gone/x",
         [](const std::string& lock) { fs::create_symlink("gone/x", lock); }},
        {"a loop of links",
         [](const std::string& lock) {
             fs::create_symlink(lock + ".b", lock);
             fs::create_symlink(lock, lock + ".b");
         }},
    };
    const std::vector<std::vector<std::string>> commands = {
        {"render", "ZKT Twirl", "-i", in, "-o", scratch / "out.png"},
        {"params", "ZKT Twirl"},
        // The save dialog keeps its folder in the store.
        {"event", "ZKT Twirl", "--reply", "file-dialog=1:p.zkp", "--click", "1@30,22"},
    };
    auto run = [&](std::vector<std::string> words) {
        words.insert(words.begin(), {"--plugins", ZKT_DELIVERABLE_DIR});
        return RunHostProcess(ZKT_TEST_HOST, words, {"ZKT_HOME=" + home}, scratch / "out.txt",
                              scratch / "err.txt");
    };
    auto fresh = [&](const std::string& lock, const std::function<void(const std::string&)>& make,
                     bool seeded) {
        fs::remove_all(home);
        fs::create_directories(registry);
        if (seeded)
            Write(options, kOn);
        make(lock);
    };
    const std::string classes = registry + "/HKEY_CLASSES_ROOT.reg";
    const std::string storeLock = registry + "/.lock";
    const std::string optionsLock = options + ".lock";
    for (const auto& k : kinds) {
        const std::string notRegular = std::string(" is ") + k.kind + ", not a regular file";
        const struct {
            std::string lock;
            bool seeded;        // the options file holds the OpenGL options
            std::string told;   // by every command
            std::string event;  // by event too, whose help writes the store
            std::string unmade; // the file left unwritten
        } locks[] = {
            {storeLock, true,
             "the settings store's lock file " + storeLock + " is not read: it" + notRegular +
                 "; the settings store is read without it\n",
             "zkt-host: warning: a change to the settings store is not kept: cannot write " +
                 classes + ": its lock file " + storeLock + notRegular + "\n",
             classes},
            {optionsLock, false,
             "zkt-host: the OpenGL options cannot be added to the user options: its lock file " +
                 optionsLock + notRegular + "; " + options + " is left as it is\n",
             "", options},
        };
        for (const auto& l : locks)
            for (const auto& command : commands) {
                SCOPED_TRACE(std::string(k.kind) + ": " + l.lock + ", " + command[0]);
                fresh(l.lock, k.make, l.seeded);
                const HostProcessEnd end = run(command);
                EXPECT_EQ(0, end.code) << end.err;
                EXPECT_EQ("", Contains(end.err, l.told));
                if (command[0] == "event") {
                    EXPECT_EQ("", Contains(end.err, l.event));
                }
                EXPECT_FALSE(fs::exists(l.unmade));
            }
        SCOPED_TRACE(std::string(k.kind) + ": the options' lock, dialog");
        fresh(optionsLock, k.make, true);
        const HostProcessEnd end =
            run({"dialog", "ZKT Glint", "--reply", "dialog=2001:toggle", "--reply", "dialog=1"});
        EXPECT_EQ(1, end.code) << end.err;
        EXPECT_EQ("", Contains(end.err, "zkt-host: the choice made in the options dialog is not "
                                        "kept: cannot write " +
                                            optionsLock + ": it is " + k.kind +
                                            ", not a regular file\n"));
        EXPECT_EQ(kOn, Read(options));
        std::error_code ec;
        EXPECT_EQ(std::string(k.kind) == "a folder", fs::is_directory(optionsLock, ec));
        EXPECT_EQ(std::string(k.kind).find("FIFO") != std::string::npos,
                  fs::is_fifo(optionsLock, ec));
        EXPECT_EQ(std::string(k.kind).find("link") != std::string::npos,
                  fs::is_symlink(optionsLock, ec));
    }
}

// Every file, folder and link below folder, with its kind, mode, bytes'
// hash or target, a line each.
std::string Tree(const std::string& folder) {
    std::vector<std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const fs::file_status status = entry.symlink_status();
        std::ostringstream line;
        line << fs::relative(entry.path(), folder).string() << " " << int(status.type()) << " "
             << int(status.permissions()) << " ";
        if (fs::is_symlink(status))
            line << fs::read_symlink(entry.path()).string();
        else if (fs::is_regular_file(status))
            line << std::hash<std::string>()(Read(entry.path().string()));
        entries.push_back(line.str());
    }
    std::sort(entries.begin(), entries.end());
    std::string tree;
    for (const std::string& entry : entries)
        tree += entry + "\n";
    return tree;
}

// A render (with --preset too) changes nothing in the settings folder nor
// in the preset tree (also one kept in a synced folder through a link):
// neither the remembered preset folder nor an effect's folder for its
// dialogs nor a lock file; nor is anything left in the temporary folder.
TEST(SettingsFiles, ARenderLeavesTheSettingsAsTheyWere) {
    ScratchFolder scratch;
    const std::string synced = scratch.MakeFolder("synced");
    const std::string temporary = scratch.MakeFolder("tmp");
    const std::string in = scratch / "in.png";
    std::string error;
    ASSERT_TRUE(hostinput::WriteFrame(in, 8, 6, error)) << error;
    const char* oldTemporary = std::getenv("TMPDIR");
    const std::string keptTemporary = oldTemporary ? oldTemporary : "";
    for (const bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "a synced preset tree" : "the preset tree in ZKT_HOME");
        RegistryHome home;
        // A long one, as a user's may be.
        setenv("TMPDIR", temporary.c_str(), 1);
        const std::string tree = home.path() + "/ZKT Presets 3.0 AE";
        if (linked) {
            ASSERT_EQ(0, symlink(synced.c_str(), tree.c_str()));
        }
        HostRun run = Host({"event", "ZKT Levels Gamma", "--set", "Gamma=1.8", "--reply",
                            "file-dialog=1:lg.zkp", "--click", "1@30,22"});
        ASSERT_EQ(0, run.code) << run.err;
        const std::string preset = tree + "/ZKT Levels Gamma/lg.zkp";
        const std::string elsewhere = scratch / "lg.zkp";
        fs::copy_file(preset, elsewhere, fs::copy_options::overwrite_existing);
        // A settings folder made by hand has no lock files: a render needs
        // none when it changes nothing.
        fs::remove(home.path() + "/VornakFX ZKT.ini.lock");
        fs::remove(home.path() + "/registry/.lock");
        const std::string settings = Tree(home.path());
        const std::string presets = Tree(synced);
        const struct {
            const char* effect;
            std::string preset;
            int code;
        } renders[] = {
            {"ZKT Levels Gamma", preset, 0},
            {"ZKT Levels Gamma", elsewhere, 0},
            {"ZKT Twirl", preset, 0}, // another effect's preset: its chooser's part
            {"ZKT Glow", elsewhere, 0},
            {"ZKT Cube", preset, 1}, // no chooser: nothing of it applies, refused
            {"ZKT Glint", "", 0},    // OpenGL, which writes its state back
        };
        for (const auto& r : renders) {
            SCOPED_TRACE(std::string(r.effect) + " " + r.preset);
            std::vector<std::string> words = {"render", r.effect, "-i",
                                              in,       "-o",     scratch / "out.png"};
            if (!r.preset.empty())
                words.insert(words.end(), {"--preset", r.preset});
            run = Host(words);
            EXPECT_EQ(r.code, run.code) << run.err;
            EXPECT_EQ(settings, Tree(home.path()));
            EXPECT_EQ(presets, Tree(synced));
            EXPECT_TRUE(fs::is_empty(temporary));
        }
        if (oldTemporary)
            setenv("TMPDIR", keptTemporary.c_str(), 1);
        else
            unsetenv("TMPDIR");
    }
}

} // namespace
