#include "files/AEUserPrefs.h"

#include "AlertCapture.h"
#include "RegistryHome.h"
#include "ScratchFolder.h"
#include "Utf16Text.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <random>
#include <string>
#include <vector>

using namespace zkt;

namespace {

class UserOptions : public ::testing::Test {
protected:
    std::string Path() const { return home.path() + "/VornakFX ZKT.ini"; }
    void WriteFile(const std::string& text) const {
        std::ofstream(Path(), std::ios::binary) << text;
    }
    RegistryHome home;
};

TEST_F(UserOptions, WithoutAFileEveryKeyReadsItsDefault) {
    EXPECT_EQ(Path(), AEUserPrefs::OptionsFilePath());
    AEUserPrefs prefs;
    EXPECT_EQ(3u, prefs.GetUserPrefsOption(5));
    EXPECT_EQ(3u, prefs.GetOGLRenderState());
    EXPECT_EQ(0u, prefs.GetUserPrefsOption(7));
    EXPECT_EQ(0u, prefs.GetUserPrefsOption(3));
    EXPECT_EQ(0u, prefs.GetUserPrefsOption(0x03E7007F));
}

TEST_F(UserOptions, LinesAreReadAsTheyScan) {
    struct Case {
        const char* file;
        UInt32 key;
        UInt32 value;
    };
    const Case cases[] = {
        {"7 1\n", 7, 1},
        {"5 2\n5 9\n", 5, 2},         // the first line of a key counts
        {"5\n", 5, 3},                // one number: ignored
        {"five three\n", 5, 3},       // no numbers: ignored
        {"-1 4\r\n", 0xFFFFFFFFu, 4}, // a negative key is its unsigned twin
        {"4 -2\n", 4, 0xFFFFFFFEu},   // a negative value likewise
        {"  8\t12xyz\n", 8, 12},      // white space and trailing text
        {"9 4294967296\n", 9, 0},     // beyond 32 bits: the low bits
        {"3,1\n", 3, 0},              // a comma is no separator
    };
    for (const Case& c : cases) {
        WriteFile(c.file);
        AEUserPrefs prefs;
        EXPECT_EQ(c.value, prefs.GetUserPrefsOption(c.key)) << c.file;
    }
}

TEST_F(UserOptions, ALineLongerThan255CharactersIsTwoLines) {
    // 255 characters ending in "12 " and a second piece "34": neither part
    // alone, nor the whole, is read as "12 34".
    WriteFile(std::string(252, ' ') + "12 34 5\n");
    AEUserPrefs prefs;
    EXPECT_EQ(0u, prefs.GetUserPrefsOption(12));
    EXPECT_EQ(5u, prefs.GetUserPrefsOption(34));
}

TEST_F(UserOptions, ChangesKeepTheFileInKeyOrder) {
    WriteFile("3 1\n5 0\n");
    AEUserPrefs prefs;
    prefs.ReadPreferences();
    prefs.SetUserPrefsOption(4, 100);
    EXPECT_EQ("3 1\n4 100\n5 0\n", ScratchFolder::Read(Path()));

    // Keys are ordered as unsigned numbers and written signed.
    prefs.SetUserPrefsOption(0xFFFFFFFFu, 4);
    prefs.SetOGLRenderState(2);
    EXPECT_EQ("3 1\n4 100\n5 2\n-1 4\n", ScratchFolder::Read(Path()));
    // Setting reads the file first: another writer's change is kept.
    WriteFile("7 1\n");
    prefs.SetUserPrefsOption(3, 0);
    EXPECT_EQ("3 0\n4 100\n5 2\n7 1\n-1 4\n", ScratchFolder::Read(Path()));

    AEUserPrefs empty;
    empty.WritePreferences();
    EXPECT_EQ("", ScratchFolder::Read(Path()));
}

// A change touches only the lines of the options it changes: the user's
// comments and lines of no option stay where they stand, in the file's line
// ends, and the file reads as the object's options.
TEST_F(UserOptions, AChangeKeepsTheUsersOwnLines) {
    const std::string mine = "# my settings\r\n7 1\r\n12 abc\r\n";
    const std::string rest = "3 1\r\n4 268435456\r\nzz top\r\n";
    WriteFile(mine + "5 0\r\n" + rest);
    AEUserPrefs().SetOGLRenderState(3);
    EXPECT_EQ(mine + "5 3\r\n" + rest, ScratchFolder::Read(Path()));
    // A new option goes before the first line of a greater key, else last.
    AEUserPrefs().SetUserPrefsOption(6, 1);
    AEUserPrefs().SetUserPrefsOption(9, 2);
    EXPECT_EQ("# my settings\r\n6 1\r\n7 1\r\n12 abc\r\n5 3\r\n" + rest + "9 2\r\n",
              ScratchFolder::Read(Path()));

    const std::string x255(255, 'x');
    const std::string blanks(252, ' ');
    const struct {
        const char* name;
        std::string file, written;
    } cases[] = {
        // Only the line that counts changes.
        {"a key twice", "5 2\n5 9\n", "5 3\n5 9\n"},
        {"no last line end", "# mine\n5 0", "# mine\n5 3"},
        {"a new option after a last line without its end", "zz", "zz\n5 3\n"},
        {"CR", "# mine\r", "# mine\r5 3\r"},
        // A line of more than 255 characters is read in pieces: the option
        // in its second piece is changed there, one in its first piece gets
        // a line end so that the rest of the line is read as it was.
        {"an option in a second piece", x255 + "5 0\n", x255 + "5 3\n"},
        {"an option in a first piece", "5 0" + blanks + "12 34\n", "5 3\n12 34\n"},
    };
    for (const auto& c : cases) {
        WriteFile(c.file);
        AEUserPrefs().SetOGLRenderState(3);
        EXPECT_EQ(c.written, ScratchFolder::Read(Path())) << c.name;
        EXPECT_EQ(3u, AEUserPrefs().GetOGLRenderState()) << c.name;
    }
    EXPECT_EQ(34u, AEUserPrefs().GetUserPrefsOption(12));

    // An option the object no longer holds loses every line of it, so that
    // it reads as not set; the other lines stay.
    WriteFile("7 1\n");
    AEUserPrefs prefs;
    prefs.ReadPreferences();
    WriteFile("7 1\n# note\n5 2\n5 9");
    prefs.WritePreferences();
    EXPECT_EQ("7 1\n# note\n", ScratchFolder::Read(Path()));
}

// Every line that scans counts, however the file ends its lines; only a key
// that no line gives reads as not set.
TEST_F(UserOptions, EveryLineThatScansCounts) {
    const struct {
        const char* name;
        std::string file;
        UInt32 hardware, memory, state; // keys 3, 4 and 5
    } cases[] = {
        {"no final line end", "3 1\n4 268435456\n5 0", 1, 268435456, 0},
        {"CRLF", "3 1\r\n4 268435456\r\n5 0\r\n", 1, 268435456, 0},
        {"CR", "3 1\r4 268435456\r5 0", 1, 268435456, 0},
        {"trailing blanks", "3 1 \n4 268435456\t\n5 0   ", 1, 268435456, 0},
        {"torn value", "3 1\n5 0\n4 2684", 1, 2684, 0},
        {"torn key", "3 1\n5 0\n4", 1, 0, 0},
        {"torn blank", "5 0\n3 ", 0, 0, 0},
        // An editor's UTF-8 byte-order mark before the first line.
        {"byte-order mark", "\357\273\2775 0\n3 1\n", 1, 0, 0},
        {"byte-order mark alone", "\357\273\2775 0", 0, 0, 0},
        // Two files put together, each with its mark.
        {"two byte-order marks", "\357\273\277\357\273\2775 0\n3 1\n", 1, 0, 0},
        // What Windows editors save as "Unicode", either byte order.
        {"UTF-16 LE", "\xFF\xFE" + Utf16("3 1\r\n5 0\r\n", true), 1, 0, 0},
        {"UTF-16 BE", "\xFE\xFF" + Utf16("5 0\n4 7", false), 0, 7, 0},
        {"UTF-16 LE without a mark", Utf16("5 0\n3 1", true), 1, 0, 0},
        // No text: nothing is read and nothing written over it.
        {"UTF-32",
         std::string("\xFF\xFE\0\0"
                     "5\0\0\0",
                     8),
         0, 0, 3},
        {"UTF-32 LE without a mark",
         std::string("5\0\0\0 \0\0\0"
                     "0\0\0\0",
                     12),
         0, 0, 3},
        {"UTF-32 BE without a mark",
         std::string("\0\0\0"
                     "5\0\0\0 \0\0\0"
                     "0",
                     12),
         0, 0, 3},
        {"UTF-16 of an odd length without a mark", Utf16("5 0\n3 1", true).substr(0, 13), 0, 0, 3},
        {"a zero byte", std::string("5 0\0\n3 1", 8), 0, 0, 3},
    };
    for (const auto& c : cases) {
        WriteFile(c.file);
        AEUserPrefs prefs;
        EXPECT_EQ(c.hardware, prefs.GetUserPrefsOption(3)) << c.name;
        EXPECT_EQ(c.memory, prefs.GetUserPrefsOption(4)) << c.name;
        EXPECT_EQ(c.state, prefs.GetOGLRenderState()) << c.name;
        // What the file holds already is not written again.
        prefs.SetOGLRenderState(c.state);
        EXPECT_EQ(c.file, ScratchFolder::Read(Path())) << c.name;
    }
    // A change rewrites the line of its option alone.
    WriteFile("5 0\r\n3 1 \n4 2684");
    AEUserPrefs().SetOGLRenderState(3);
    EXPECT_EQ("5 3\r\n3 1 \n4 2684", ScratchFolder::Read(Path()));
    // ... in the file's own encoding, its lines added in its line end.
    WriteFile("\xFE\xFF" + Utf16("5 0\r\n3 1\r\n", false));
    AEUserPrefs().SetOGLRenderState(3);
    AEUserPrefs().SetUserPrefsOption(7, 1);
    EXPECT_EQ("\xFE\xFF" + Utf16("5 3\r\n3 1\r\n7 1\r\n", false), ScratchFolder::Read(Path()));
}

// A random options file of lines of every kind: the user's own lines of
// any bytes but a line end or a zero (Latin-1, lone surrogates in UTF-16),
// options of other keys, at most one line of key 5, mixed line ends, marks.
struct RandomOptionsFile {
    // Each line without its line end, its line end, and which is option 5.
    std::vector<std::string> lines; // as UTF-16 units (two bytes each) or bytes
    std::vector<std::string> ends;
    std::vector<int> keys; // 0 for the user's own lines
    int encoding = 0;      // 0: bytes, 1: UTF-16 LE, 2: UTF-16 BE
    std::string marks;

    std::string Unit(unsigned u) const {
        if (encoding == 0)
            return std::string(1, char(u));
        const char high = char(u >> 8), low = char(u & 0xFF);
        return encoding == 1 ? std::string{low, high} : std::string{high, low};
    }
    std::string Ascii(const std::string& text) const {
        std::string out;
        for (char c : text)
            out += Unit(static_cast<unsigned char>(c));
        return out;
    }
    std::string Bytes(size_t changed = SIZE_MAX, const std::string& line = std::string()) const {
        std::string out = marks;
        for (size_t i = 0; i < lines.size(); ++i)
            out += (i == changed ? Ascii(line) : lines[i]) + Ascii(ends[i]);
        return out;
    }
};

RandomOptionsFile MakeRandomOptionsFile(std::mt19937& random) {
    auto below = [&random](unsigned n) { return unsigned(random() % n); };
    RandomOptionsFile file;
    file.encoding = int(below(3));
    const char* const markRuns[] = {"", "\xEF\xBB\xBF", "\xEF\xBB\xBF\xEF\xBB\xBF"};
    file.marks = file.encoding == 0   ? markRuns[below(3)]
                 : file.encoding == 1 ? std::string("\xFF\xFE")
                                      : std::string("\xFE\xFF");
    const char* const ends[] = {"\n", "\r\n", "\r"};
    const std::string startsNoOption = "#;abcxyzXYZ[";
    const size_t count = below(9);
    const size_t five = below(unsigned(count) + 2); // past the end: none
    for (size_t i = 0; i < count; ++i) {
        std::string line;
        int key = 0;
        if (i == five) {
            key = 5;
            line = file.Ascii("5 " + std::to_string(below(4)) + (below(2) ? " # on" : ""));
        } else if (below(3) == 0) {
            key = int(1 + below(9));
            if (key == 5)
                key = 9;
            line = file.Ascii(std::to_string(key) + " " + std::to_string(int(random())));
        } else {
            // A first character no option starts with, then any but a line
            // end or a zero.
            line =
                file.Ascii(std::string(1, startsNoOption[below(unsigned(startsNoOption.size()))]));
            for (unsigned n = below(40); n > 0; --n) {
                unsigned u = file.encoding == 0 ? 1 + below(255) : 1 + below(0xFFFF);
                if (u == '\n' || u == '\r')
                    u = 0xE9;
                line += file.Unit(u);
            }
        }
        file.lines.push_back(line);
        file.keys.push_back(key);
        file.ends.push_back(i + 1 == count && below(3) == 0 ? "" : ends[below(3)]);
    }
    return file;
}

// The change of one option keeps every byte it does not replace, over many
// random files: only the line the option is read from changes; an option
// the file lacks goes before the first line of a greater key, else last,
// in the file's first line end.
TEST_F(UserOptions, AChangeKeepsEveryOtherByteOfRandomFiles) {
    std::mt19937 random(188);
    for (int round = 0; round < 500; ++round) {
        const RandomOptionsFile file = MakeRandomOptionsFile(random);
        const std::string before = file.Bytes();
        WriteFile(before);
        AEUserPrefs().SetOGLRenderState(7);

        std::string want;
        const auto five = std::find(file.keys.begin(), file.keys.end(), 5);
        if (five != file.keys.end()) {
            want = file.Bytes(size_t(five - file.keys.begin()), "5 7");
        } else {
            std::string lineEnd = "\n";
            for (const std::string& end : file.ends)
                if (!end.empty()) {
                    lineEnd = end;
                    break;
                }
            RandomOptionsFile added = file;
            const auto greater =
                std::find_if(file.keys.begin(), file.keys.end(), [](int key) { return key > 5; });
            const size_t at = size_t(greater - file.keys.begin());
            if (at == added.lines.size() && !added.ends.empty() && added.ends.back().empty())
                added.ends.back() = lineEnd;
            added.lines.insert(added.lines.begin() + ptrdiff_t(at), file.Ascii("5 7"));
            added.ends.insert(added.ends.begin() + ptrdiff_t(at), lineEnd);
            added.keys.insert(added.keys.begin() + ptrdiff_t(at), 5);
            want = added.Bytes();
        }
        ASSERT_EQ(want, ScratchFolder::Read(Path())) << "round " << round;
        EXPECT_EQ(7u, AEUserPrefs().GetOGLRenderState()) << "round " << round;
    }
}

TEST_F(UserOptions, AnUnchangedValueWritesNothing) {
    WriteFile("3 1\n5 3\n");
    struct stat before;
    ASSERT_EQ(0, stat(Path().c_str(), &before));
    AEUserPrefs().SetOGLRenderState(3);
    struct stat after;
    ASSERT_EQ(0, stat(Path().c_str(), &after));
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ("3 1\n5 3\n", ScratchFolder::Read(Path()));
}

// Processes that set options of one file at once keep every change and
// leave a whole file.
TEST_F(UserOptions, ConcurrentSettersKeepEveryOption) {
    WriteFile("3 1\n4 268435456\n5 3\n");
    const int kProcesses = 6;
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t pid = fork();
        if (pid == 0) {
            AEUserPrefs prefs;
            for (UInt32 round = 0; round < 30; ++round) {
                prefs.SetUserPrefsOption(100 + UInt32(p), round);
                // What every OpenGL render does: the state written back.
                prefs.SetOGLRenderState(prefs.GetOGLRenderState());
                if (prefs.GetUserPrefsOption(4) != 268435456u)
                    _exit(1);
            }
            _exit(0);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::string want = "3 1\n4 268435456\n5 3\n";
    for (int p = 0; p < kProcesses; ++p)
        want += std::to_string(100 + p) + " 29\n";
    EXPECT_EQ(want, ScratchFolder::Read(Path()));
}

TEST_F(UserOptions, EveryReadTakesTheFileAfresh) {
    AEUserPrefs prefs;
    EXPECT_EQ(0u, prefs.GetUserPrefsOption(7));
    WriteFile("7 1\n");
    EXPECT_EQ(1u, prefs.GetUserPrefsOption(7));
    StAEUserPrefs scoped;
    WriteFile("");
    EXPECT_EQ(0u, scoped.GetUserPrefs().GetUserPrefsOption(7));
}

TEST_F(UserOptions, AFileThatCannotBeWrittenKeepsTheChangeInTheObject) {
    // A folder in the file's place can be neither read nor written.
    ASSERT_EQ(0, mkdir(Path().c_str(), 0755));
    AEUserPrefs prefs;
    prefs.SetUserPrefsOption(7, 1);
    EXPECT_EQ(0u, AEUserPrefs().GetUserPrefsOption(7));
    ASSERT_EQ(0, rmdir(Path().c_str()));
    prefs.WritePreferences();
    EXPECT_EQ("7 1\n", ScratchFolder::Read(Path()));
}

TEST_F(UserOptions, TheHostInterfaceAnswers) {
    AEUserPrefs prefs;
    CVkfAppInterface& app = prefs;
    const ShortRect box = app.GetDestFrameBox();
    EXPECT_EQ(0, box.top);
    EXPECT_EQ(0, box.left);
    EXPECT_EQ(128, box.bottom);
    EXPECT_EQ(128, box.right);
    EXPECT_FALSE(app.GetFlipGLOffScreen());
    EXPECT_EQ(1, app.GetChannelOrder());
    const Pix32 colour = app.GetUserPrefsParamPix32(0x03E70080);
    EXPECT_EQ(255, colour.alpha);
    EXPECT_EQ(100, colour.red);
    EXPECT_EQ(100, colour.green);
    EXPECT_EQ(0, colour.blue);
    EXPECT_FALSE(app.CriticalHostRS3dEngine());
    EXPECT_TRUE(app.WeAreAPlugin());
    EXPECT_EQ(nullptr, app.GetVkfRenderTree());
    app.SetOGLRenderState(0);
    EXPECT_EQ(0u, app.GetOGLRenderState());
    EXPECT_EQ("5 0\n", ScratchFolder::Read(Path()));

    AlertCapture alerts;
    char text[] = "OpenGL failed";
    prefs.SetMessageSuppresion(true);
    app.ShowErrorMessage(text);
    EXPECT_TRUE(alerts.alerts().empty());
    prefs.SetMessageSuppresion(false);
    app.ShowErrorMessage(text);
    ASSERT_EQ(1u, alerts.alerts().size());
    EXPECT_EQ("Vornak FX", alerts.alerts()[0].caption);
    EXPECT_EQ("OpenGL failed", alerts.alerts()[0].text);
    EXPECT_EQ(uint32_t(kZktAlertIconWarning), alerts.alerts()[0].flags);
}

} // namespace
