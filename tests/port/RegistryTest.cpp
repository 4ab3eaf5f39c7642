// The file-backed settings store: both hives, default values, REG_SZ and
// DWORD values, sizes with the terminator, access and damaged files.
#include "zktport/Registry.h"
#include "zktport/Settings.h"

#include "RegistryHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

const BYTE* Bytes(const char* s) {
    return reinterpret_cast<const BYTE*>(s);
}

// The machine hive's file of home, holding bytes as they are.
std::string WriteStore(const RegistryHome& home, const std::string& bytes) {
    const std::string file = home.path() + "/registry/HKEY_LOCAL_MACHINE.reg";
    zkt_make_folders((home.path() + "/registry").c_str());
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
}

HKEY Create(HKEY root, const char* path, DWORD* disposition = nullptr) {
    HKEY key = nullptr;
    EXPECT_EQ(ERROR_SUCCESS, RegCreateKeyExA(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                             KEY_ALL_ACCESS, nullptr, &key, disposition));
    return key;
}

TEST(Registry, StringValuesReportTheirSizeWithTheTerminator) {
    RegistryHome home;
    HKEY key = Create(HKEY_LOCAL_MACHINE, "Software\\Test");
    // Stored without the terminator, read back with it.
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(key, "Presets", 0, REG_SZ, Bytes("/p/q"), 4));
    DWORD type = 0, size = 0;
    EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExA(key, "Presets", nullptr, &type, nullptr, &size));
    EXPECT_EQ(DWORD(REG_SZ), type);
    EXPECT_EQ(5u, size);

    char out[16] = "xxxxxxxxxxxxxxx";
    size = 4;
    EXPECT_EQ(ERROR_MORE_DATA, RegQueryValueExA(key, "Presets", nullptr, nullptr,
                                                reinterpret_cast<BYTE*>(out), &size));
    EXPECT_EQ(5u, size);
    EXPECT_EQ('x', out[0]); // nothing written
    size = sizeof out;
    EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExA(key, "presets", nullptr, nullptr,
                                              reinterpret_cast<BYTE*>(out), &size));
    EXPECT_STREQ("/p/q", out);
    EXPECT_EQ(5u, size);
    RegCloseKey(key);
}

TEST(Registry, DefaultAndDwordValuesAndBothHives) {
    RegistryHome home;
    HKEY classes = Create(HKEY_CLASSES_ROOT, "Vornak.ZKT\\DefaultLibraryPath");
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(classes, nullptr, 0, REG_SZ, Bytes("/lib/zkt"), 9));
    const DWORD number = 0x12345678;
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(classes, "Count", 0, REG_DWORD,
                                            reinterpret_cast<const BYTE*>(&number), 4));
    RegCloseKey(classes);

    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CLASSES_ROOT, "vornak.zkt\\defaultlibrarypath", 0,
                                           KEY_READ, &key));
    char text[32];
    DWORD size = sizeof text;
    EXPECT_EQ(ERROR_SUCCESS,
              RegQueryValueExA(key, "", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size));
    EXPECT_STREQ("/lib/zkt", text);
    DWORD read = 0, type = 0;
    size = sizeof read;
    EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExA(key, "Count", nullptr, &type,
                                              reinterpret_cast<BYTE*>(&read), &size));
    EXPECT_EQ(DWORD(REG_DWORD), type);
    EXPECT_EQ(number, read);
    EXPECT_EQ(4u, size);
    EXPECT_EQ(ERROR_FILE_NOT_FOUND,
              RegQueryValueExA(key, "Other", nullptr, nullptr, nullptr, nullptr));
    RegCloseKey(key);

    // The other hive does not hold it.
    EXPECT_EQ(ERROR_FILE_NOT_FOUND,
              RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Vornak.ZKT", 0, KEY_READ, &key));
}

TEST(Registry, KeysExistOnceCreatedParentsIncluded) {
    RegistryHome home;
    DWORD disposition = 0;
    HKEY key = Create(HKEY_LOCAL_MACHINE, "A\\B\\C\\", &disposition);
    EXPECT_EQ(DWORD(REG_CREATED_NEW_KEY), disposition);
    RegCloseKey(key);
    key = Create(HKEY_LOCAL_MACHINE, "a\\b\\c", &disposition);
    EXPECT_EQ(DWORD(REG_OPENED_EXISTING_KEY), disposition);
    RegCloseKey(key);

    HKEY parent = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, "A\\B", 0, KEY_READ, &parent));
    HKEY child = nullptr;
    EXPECT_EQ(ERROR_SUCCESS, RegOpenKeyExA(parent, "C", 0, KEY_READ, &child));
    RegCloseKey(child);
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegOpenKeyExA(parent, "D", 0, KEY_READ, &child));
    EXPECT_EQ(nullptr, child);
    RegCloseKey(parent);
    EXPECT_EQ(ERROR_INVALID_HANDLE, RegCloseKey(parent));
}

// The names of key's sub-keys, in the order they enumerate; each name's
// size as answered is its length.
std::vector<std::string> SubKeyNames(HKEY key) {
    std::vector<std::string> names;
    for (DWORD i = 0;; ++i) {
        char name[64];
        DWORD size = sizeof name;
        const LONG result = RegEnumKeyExA(key, i, name, &size, nullptr, nullptr, nullptr, nullptr);
        if (result == ERROR_NO_MORE_ITEMS)
            break;
        EXPECT_EQ(ERROR_SUCCESS, result);
        if (result != ERROR_SUCCESS)
            break;
        EXPECT_EQ(std::string(name).size(), size);
        names.push_back(name);
    }
    return names;
}

TEST(Registry, SubKeysEnumerateInOrder) {
    RegistryHome home;
    for (const char* path : {"R\\beta", "R\\Alpha\\x", "R\\gamma", "R\\ALPHA\\y"})
        RegCloseKey(Create(HKEY_LOCAL_MACHINE, path));
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, "R", 0, KEY_READ, &key));
    EXPECT_EQ((std::vector<std::string>{"Alpha", "beta", "gamma"}), SubKeyNames(key));
    char small[3];
    DWORD size = sizeof small;
    EXPECT_EQ(ERROR_MORE_DATA,
              RegEnumKeyExA(key, 0, small, &size, nullptr, nullptr, nullptr, nullptr));
    RegCloseKey(key);
}

TEST(Registry, AccessIsChecked) {
    RegistryHome home;
    RegCloseKey(Create(HKEY_LOCAL_MACHINE, "K"));
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, "K", 0, KEY_READ, &key));
    EXPECT_EQ(ERROR_ACCESS_DENIED, RegSetValueExA(key, "v", 0, REG_SZ, Bytes("x"), 2));
    RegCloseKey(key);
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, "K", 0, KEY_SET_VALUE, &key));
    EXPECT_EQ(ERROR_ACCESS_DENIED, RegQueryValueExA(key, "v", nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(ERROR_INVALID_PARAMETER, RegSetValueExA(key, "v", 0, 3, Bytes("x"), 1));
    EXPECT_EQ(ERROR_INVALID_PARAMETER, RegSetValueExA(key, "v", 0, REG_DWORD, Bytes("x"), 2));
    RegCloseKey(key);

    // A store that cannot be written opens for reading only.
    chmod((home.path() + "/registry").c_str(), 0555);
    if (access((home.path() + "/registry").c_str(), W_OK) == 0)
        GTEST_SKIP() << "running with rights that ignore file modes";
    EXPECT_EQ(ERROR_ACCESS_DENIED, RegOpenKeyExA(HKEY_LOCAL_MACHINE, "K", 0, KEY_WRITE, &key));
    EXPECT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, "K", 0, KEY_READ, &key));
    RegCloseKey(key);
}

TEST(Registry, DamagedLinesAreSkipped) {
    RegistryHome home;
    zkt_make_folders((home.path() + "/registry").c_str());
    std::ofstream(home.path() + "/registry/HKEY_LOCAL_MACHINE.reg")
        << "[Good]\n\"a\"=sz:\"kept\"\n\"b\"=sz:\"unterminated\n\"c\"=dword:12\n"
           "garbage line\n\"d\"=dword:0000000a\n[\n@=sz:\"no key\"\n";
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Good", 0, KEY_READ, &key));
    char text[16];
    DWORD size = sizeof text;
    EXPECT_EQ(ERROR_SUCCESS,
              RegQueryValueExA(key, "a", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size));
    EXPECT_STREQ("kept", text);
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegQueryValueExA(key, "b", nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegQueryValueExA(key, "c", nullptr, nullptr, nullptr, nullptr));
    DWORD d = 0;
    size = sizeof d;
    EXPECT_EQ(ERROR_SUCCESS,
              RegQueryValueExA(key, "d", nullptr, nullptr, reinterpret_cast<BYTE*>(&d), &size));
    EXPECT_EQ(10u, d);
    RegCloseKey(key);
}

// A hive file written by hand or by another tool: every line that scans
// counts, whatever its line ends and trailing blanks, the last one without
// its line end too; reading never rewrites it, and a change keeps them all.
TEST(Registry, EveryLineThatScansIsKept) {
    const struct {
        const char* name;
        std::string file;
    } cases[] = {
        {"no final line end", "[K]\n\"a\"=sz:\"kept\"\n\"n\"=dword:0000000a"},
        {"CRLF", "[K]\r\n\"a\"=sz:\"kept\"\r\n\"n\"=dword:0000000a\r\n"},
        {"CR", "[K]\r\"a\"=sz:\"kept\"\r\"n\"=dword:0000000a\r"},
        {"trailing blanks", "[K] \n\"a\"=sz:\"kept\"\t \n\"n\"=dword:0000000a  "},
        // "b" is cut off in its text: not set.
        {"torn last line", "[K]\n\"a\"=sz:\"kept\"\n\"n\"=dword:0000000a\n\"b\"=sz:\"cu"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RegistryHome home;
        const std::string file = WriteStore(home, c.file);
        auto expectValues = [&] {
            HKEY key = nullptr;
            ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, "K", 0, KEY_READ, &key));
            char text[16] = "";
            DWORD size = sizeof text;
            EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExA(key, "a", nullptr, nullptr,
                                                      reinterpret_cast<BYTE*>(text), &size));
            EXPECT_STREQ("kept", text);
            DWORD n = 0;
            size = sizeof n;
            EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExA(key, "n", nullptr, nullptr,
                                                      reinterpret_cast<BYTE*>(&n), &size));
            EXPECT_EQ(10u, n);
            EXPECT_EQ(ERROR_FILE_NOT_FOUND,
                      RegQueryValueExA(key, "b", nullptr, nullptr, nullptr, nullptr));
            RegCloseKey(key);
        };
        expectValues();
        std::ifstream in(file, std::ios::binary);
        EXPECT_EQ(c.file, std::string(std::istreambuf_iterator<char>(in), {}));
        // Another value set: the file is written anew with both kept.
        HKEY key = Create(HKEY_LOCAL_MACHINE, "K");
        ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(key, "c", 0, REG_SZ, Bytes("new"), 4));
        RegCloseKey(key);
        expectValues();
    }
}

std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A change writes only what changed: the user's comments, blank lines and
// lines that are no value stay where they stand, a changed value keeps its
// place, a new value follows its key's last line and a new key comes last,
// all in the file's line ends.
TEST(Registry, AChangeKeepsTheUsersLines) {
    RegistryHome home;
    const std::string file = home.path() + "/registry/HKEY_LOCAL_MACHINE.reg";
    zkt_make_folders((home.path() + "/registry").c_str());
    const std::string head = "# ZKT settings store\r\n# my note\r\n[Software\\Mine]\r\n";
    const std::string tail = "\r\n# about B\r\n[B]\r\nnot a value\r\n\"x\"=dword:0000000A\r\n";
    std::ofstream(file, std::ios::binary) << head << "\"Key\"=sz:\"value\"" << tail;
    HKEY key = Create(HKEY_LOCAL_MACHINE, "Software\\Mine");
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(key, "New", 0, REG_SZ, Bytes("n"), 2));
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(key, "key", 0, REG_SZ, Bytes("changed"), 8));
    RegCloseKey(key);
    key = Create(HKEY_LOCAL_MACHINE, "B");
    const DWORD ten = 10;
    // The same value written again leaves its line as the user wrote it.
    ASSERT_EQ(ERROR_SUCCESS,
              RegSetValueExA(key, "x", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&ten), 4));
    RegCloseKey(key);
    RegCloseKey(Create(HKEY_LOCAL_MACHINE, "C"));
    EXPECT_EQ(head + "\"key\"=sz:\"changed\"\r\n\"New\"=sz:\"n\"" + tail + "[C]\r\n",
              FileText(file));
}

// A hive file kept as the user keeps it: a link to a private file is
// written through, a read-only file or one of several names is read but
// never written, and a FIFO is never waited on.
TEST(Registry, TheFileIsWrittenWhereTheUserKeepsIt) {
    RegistryHome home;
    const std::string folder = home.path() + "/registry";
    const std::string file = folder + "/HKEY_LOCAL_MACHINE.reg";
    const std::string mine = home.path() + "/mine.reg";
    zkt_make_folders(folder.c_str());
    const std::string text = "[K]\n\"a\"=sz:\"kept\"\n";
    std::ofstream(mine, std::ios::binary) << text;
    chmod(mine.c_str(), 0600);
    ASSERT_EQ(0, symlink("../mine.reg", file.c_str()));
    HKEY key = Create(HKEY_LOCAL_MACHINE, "K");
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(key, "b", 0, REG_SZ, Bytes("new"), 4));
    RegCloseKey(key);
    EXPECT_EQ(text + "\"b\"=sz:\"new\"\n", FileText(mine));
    struct stat st;
    ASSERT_EQ(0, lstat(file.c_str(), &st));
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(0, stat(mine.c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 07777);

    for (const char* kept : {"read-only", "two names"}) {
        SCOPED_TRACE(kept);
        unlink(file.c_str());
        std::ofstream(file, std::ios::binary) << text;
        if (std::string(kept) == "read-only")
            chmod(file.c_str(), 0444);
        else
            ASSERT_EQ(0, link(file.c_str(), (home.path() + "/other.reg").c_str()));
        EXPECT_EQ(ERROR_ACCESS_DENIED, RegOpenKeyExA(HKEY_LOCAL_MACHINE, "K", 0, KEY_WRITE, &key));
        ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, "K", 0, KEY_READ, &key));
        char value[16] = "";
        DWORD size = sizeof value;
        EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExA(key, "a", nullptr, nullptr,
                                                  reinterpret_cast<BYTE*>(value), &size));
        EXPECT_STREQ("kept", value);
        RegCloseKey(key);
        EXPECT_EQ(text, FileText(file));
    }

    unlink(file.c_str());
    ASSERT_EQ(0, mkfifo(file.c_str(), 0644));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegOpenKeyExA(HKEY_LOCAL_MACHINE, "K", 0, KEY_READ, &key));
    EXPECT_NE(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, "K", 0, nullptr, 0, KEY_ALL_ACCESS,
                                             nullptr, &key, nullptr));
    ASSERT_EQ(0, lstat(file.c_str(), &st));
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST(Registry, TextsSurviveTheFileWhateverTheyHold) {
    RegistryHome home;
    HKEY key = Create(HKEY_LOCAL_MACHINE, "Odd");
    const std::string odd = "a \"quoted\" \\path\\\nline\ttab \xc3\xa9";
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(key, "x\"y", 0, REG_SZ, Bytes(odd.c_str()),
                                            static_cast<DWORD>(odd.size() + 1)));
    RegCloseKey(key);
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Odd", 0, KEY_READ, &key));
    char text[64];
    DWORD size = sizeof text;
    EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExA(key, "x\"y", nullptr, nullptr,
                                              reinterpret_cast<BYTE*>(text), &size));
    EXPECT_EQ(odd, text);
    RegCloseKey(key);
}

// Text as UTF-16 of either byte order, from UTF-8 of one- and two-byte
// characters.
std::string Utf16Of(const std::string& utf8, bool little) {
    std::string out;
    for (size_t i = 0; i < utf8.size(); ++i) {
        unsigned c = static_cast<unsigned char>(utf8[i]);
        if (c >= 0xC0)
            c = ((c & 0x1F) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F);
        out += little ? std::string{char(c & 0xFF), char(c >> 8)}
                      : std::string{char(c >> 8), char(c & 0xFF)};
    }
    return out;
}

std::string Query(HKEY root, const char* path, const char* name) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return "(no key)";
    char text[256] = "";
    DWORD size = sizeof text;
    const LONG got =
        RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size);
    RegCloseKey(key);
    return got == ERROR_SUCCESS ? std::string(text) : "(no value)";
}

// A hive file in the encodings the user options are read in (a registry
// export is UTF-16 with its mark) is read, and a change keeps its encoding,
// marks, line ends and every byte it does not change; a byte of a value
// that is no UTF-8 is written \xNN in UTF-16, as it is in UTF-8.
TEST(Registry, AFileIsReadAndWrittenInItsOwnEncoding) {
    const std::string lines = "# caf\xC3\xA9 note\r\n[K]\r\n\"a\"=sz:\"/my/caf\xC3\xA9\"\r\n";
    const std::string added = "\"b\"=sz:\"cr\\xe8me\"\r\n";
    const struct {
        const char* name;
        std::string file, written;
    } cases[] = {
        {"UTF-16 LE with its mark", "\xFF\xFE" + Utf16Of(lines, true),
         "\xFF\xFE" + Utf16Of(lines + added, true)},
        {"UTF-16 BE with its mark", "\xFE\xFF" + Utf16Of(lines, false),
         "\xFE\xFF" + Utf16Of(lines + added, false)},
        {"UTF-16 LE without one", Utf16Of(lines, true), Utf16Of(lines + added, true)},
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + lines,
         "\xEF\xBB\xBF" + lines + "\"b\"=sz:\"cr\xE8me\"\r\n"},
        {"Latin-1 in UTF-8", "# caf\xE9\n[K]\n\"a\"=sz:\"/my/caf\xC3\xA9\"\n",
         "# caf\xE9\n[K]\n\"a\"=sz:\"/my/caf\xC3\xA9\"\n\"b\"=sz:\"cr\xE8me\"\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RegistryHome home;
        const std::string file = WriteStore(home, c.file);
        EXPECT_EQ("/my/caf\xC3\xA9", Query(HKEY_LOCAL_MACHINE, "K", "a"));
        HKEY key = Create(HKEY_LOCAL_MACHINE, "K");
        ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(key, "b", 0, REG_SZ, Bytes("cr\xE8me"), 6));
        RegCloseKey(key);
        EXPECT_EQ(c.written, FileText(file));
        EXPECT_EQ("cr\xE8me", Query(HKEY_LOCAL_MACHINE, "K", "b"));
        EXPECT_EQ("/my/caf\xC3\xA9", Query(HKEY_LOCAL_MACHINE, "K", "a"));
    }
}

// What cannot be read or written is noted once per file, with the reason:
// a file that is no text (left as it is), a read-only file.
TEST(Registry, AChangeThatCannotBeWrittenIsNotedOncePerFile) {
    RegistryHome home;
    const std::string folder = home.path() + "/registry";
    const std::string machine = folder + "/HKEY_LOCAL_MACHINE.reg";
    const std::string classes = folder + "/HKEY_CLASSES_ROOT.reg";
    zkt_make_folders(folder.c_str());
    const std::string utf32("\xFF\xFE\0\0[\0\0\0K\0\0\0]\0\0\0", 16);
    std::ofstream(machine, std::ios::binary) << utf32;
    std::ofstream(classes, std::ios::binary) << "[K]\n";
    chmod(classes.c_str(), 0444);
    while (zkt_take_registry_failure(nullptr, 0, nullptr, 0, nullptr)) {
    }
    char file[4096];
    char reason[1024];
    int write = -1;
    // Read only: its values are not used.
    EXPECT_EQ("(no key)", Query(HKEY_LOCAL_MACHINE, "K", nullptr));
    ASSERT_EQ(1, zkt_take_registry_failure(file, sizeof file, reason, sizeof reason, &write));
    EXPECT_EQ(machine, file);
    EXPECT_STREQ("it is UTF-32 text", reason);
    EXPECT_EQ(0, write);
    for (int twice = 0; twice < 2; ++twice) {
        HKEY key = nullptr;
        EXPECT_NE(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, "K", 0, nullptr, 0,
                                                 KEY_ALL_ACCESS, nullptr, &key, nullptr));
        EXPECT_NE(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CLASSES_ROOT, "K", 0, nullptr, 0,
                                                 KEY_ALL_ACCESS, nullptr, &key, nullptr));
    }
    // A write's failure in place of the read's.
    ASSERT_EQ(1, zkt_take_registry_failure(file, sizeof file, reason, sizeof reason, &write));
    EXPECT_EQ(machine, file);
    EXPECT_STREQ("it is UTF-32 text; it is left as it is", reason);
    EXPECT_EQ(1, write);
    ASSERT_EQ(1, zkt_take_registry_failure(file, sizeof file, reason, sizeof reason, &write));
    EXPECT_EQ(classes, file);
    EXPECT_STREQ("it is read-only: its mode is 0444", reason);
    EXPECT_EQ(1, write);
    EXPECT_EQ(0, zkt_take_registry_failure(file, sizeof file, reason, sizeof reason, &write));
    EXPECT_EQ(utf32, FileText(machine));
    EXPECT_EQ("[K]\n", FileText(classes));
}

// Held changes are read back but never written, the folder and its lock
// file not made; ending a hold drops what was changed since it began.
TEST(Registry, HeldChangesAreReadButNeverWritten) {
    RegistryHome home;
    auto set = [](const char* value) {
        HKEY key = Create(HKEY_CLASSES_ROOT, "Vornak.FX\\DefaultSettingsPath");
        EXPECT_EQ(ERROR_SUCCESS, RegSetValueExA(key, nullptr, 0, REG_SZ, Bytes(value),
                                                DWORD(std::strlen(value) + 1)));
        RegCloseKey(key);
    };
    const char* const path = "Vornak.FX\\DefaultSettingsPath";
    zkt_registry_hold_changes(1);
    set("/held");
    EXPECT_EQ("/held", Query(HKEY_CLASSES_ROOT, path, nullptr));
    zkt_registry_hold_changes(1);
    set("/inner");
    EXPECT_EQ("/inner", Query(HKEY_CLASSES_ROOT, path, nullptr));
    zkt_registry_hold_changes(0);
    EXPECT_EQ("/held", Query(HKEY_CLASSES_ROOT, path, nullptr));
    EXPECT_FALSE(std::ifstream(home.path() + "/registry").good()) << "nothing is made";
    zkt_registry_hold_changes(0);
    EXPECT_EQ("(no key)", Query(HKEY_CLASSES_ROOT, path, nullptr));
    set("/written");
    EXPECT_EQ("/written", Query(HKEY_CLASSES_ROOT, path, nullptr));
    EXPECT_NE(std::string::npos,
              FileText(home.path() + "/registry/HKEY_CLASSES_ROOT.reg").find("@=sz:\"/written\""));
}

// Values of other types, as the system's registry files write them (one
// continued over two lines among them), are answered with their type and
// bytes, kept byte for byte by a change beside them, and a text set in
// their place replaces them where they stand, continuation and all.
TEST(Registry, ValuesOfOtherTypesAreAnsweredAndReplacedWhereTheyStand) {
    RegistryHome home;
    const std::string file = home.path() + "/registry/HKEY_LOCAL_MACHINE.reg";
    zkt_make_folders((home.path() + "/registry").c_str());
    const std::string head = "[K]\n\"e\"=hex(2):43,00,3a,00,00,00\n";
    const std::string multi = "\"m\"=hex(7):61,00,\\\n  62,00\n";
    const std::string tail = "\"b\"=hex:01,ff\n# mine\n";
    std::ofstream(file, std::ios::binary) << head << multi << tail;
    HKEY key = Create(HKEY_LOCAL_MACHINE, "K");
    const struct {
        const char* name;
        DWORD type;
        std::string bytes;
    } values[] = {
        {"e", REG_EXPAND_SZ, std::string("C\0:\0\0\0", 6)},
        {"m", REG_MULTI_SZ, std::string("a\0b\0", 4)},
        {"b", REG_BINARY, "\x01\xff"},
    };
    for (const auto& v : values) {
        SCOPED_TRACE(v.name);
        DWORD type = REG_NONE;
        DWORD size = 0;
        ASSERT_EQ(ERROR_SUCCESS, RegQueryValueExA(key, v.name, nullptr, &type, nullptr, &size));
        EXPECT_EQ(v.type, type);
        std::string bytes(size, '?');
        ASSERT_EQ(ERROR_SUCCESS, RegQueryValueExA(key, v.name, nullptr, &type,
                                                  reinterpret_cast<BYTE*>(bytes.data()), &size));
        EXPECT_EQ(v.bytes, bytes);
    }
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(key, "new", 0, REG_SZ, Bytes("n"), 2));
    EXPECT_EQ(head + multi + "\"b\"=hex:01,ff\n\"new\"=sz:\"n\"\n# mine\n", FileText(file));
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(key, "M", 0, REG_SZ, Bytes("/p"), 3));
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(key, "e", 0, REG_SZ, Bytes("/q"), 3));
    RegCloseKey(key);
    EXPECT_EQ("[K]\n\"e\"=sz:\"/q\"\n\"M\"=sz:\"/p\"\n\"b\"=hex:01,ff\n\"new\"=sz:\"n\"\n# mine\n",
              FileText(file));
    EXPECT_EQ("/p", Query(HKEY_LOCAL_MACHINE, "K", "m"));
}

// A host's answer for a value the store does not hold: read as if it were
// there (its key opens), never written, and the store's own value, once
// set, answered in its place.
TEST(Registry, AnUnsetValueTakesTheHostsAnswerWhichIsNeverWritten) {
    RegistryHome home;
    const char* const path = "Software\\Maker\\Product";
    zkt_registry_answer_unset(HKEY_LOCAL_MACHINE, path, "Presets", "/answered");
    EXPECT_EQ("/answered", Query(HKEY_LOCAL_MACHINE, path, "presets"));
    EXPECT_EQ("(no value)", Query(HKEY_LOCAL_MACHINE, path, "Other"));
    EXPECT_EQ("(no key)", Query(HKEY_CLASSES_ROOT, path, "Presets"));
    EXPECT_FALSE(std::ifstream(home.path() + "/registry").good()) << "nothing is made";
    HKEY key = Create(HKEY_LOCAL_MACHINE, path);
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(key, "Presets", 0, REG_SZ, Bytes("/mine"), 6));
    RegCloseKey(key);
    EXPECT_EQ("/mine", Query(HKEY_LOCAL_MACHINE, path, "Presets"));
    zkt_registry_answer_unset(HKEY_LOCAL_MACHINE, path, "Presets", nullptr);
    zkt_registry_answer_unset(HKEY_LOCAL_MACHINE, path, "Gone", "/x");
    zkt_registry_answer_unset(HKEY_LOCAL_MACHINE, path, "Gone", nullptr);
    EXPECT_EQ("(no value)", Query(HKEY_LOCAL_MACHINE, path, "Gone"));
    EXPECT_EQ("/mine", Query(HKEY_LOCAL_MACHINE, path, "Presets"));
}

std::string TakeUnreadLines() {
    std::string words;
    char line[4096];
    while (zkt_take_registry_unread_lines(line, sizeof line) > 0)
        words += std::string(line) + "\n";
    return words;
}

// Registry lines as users and exports write them are read as the values
// they are; a line that is no value, comment, blank or section is named
// once with its number and kept as it is. A change of the value replaces
// the user's line where it stands, its form and indent kept, and never
// sets a second value beside a line of its name that is not read.
TEST(Registry, LinesAsUsersAndExportsWriteThem) {
    const char* const kKey = "Software\\K";
    const std::string head = "# ZKT settings store\n[Software\\K]\n";
    const std::string export16 = "Windows Registry Editor Version 5.00\r\n\r\n; exported\r\n"
                                 "[HKEY_LOCAL_MACHINE\\SOFTWARE\\K]\r\n\"Presets\"=\"D\"\r\n";
    const struct {
        const char* name;
        std::string file;
        std::string read;    // what "Presets" of key K reads
        std::string unread;  // the words for lines not read
        std::string written; // the file once "Presets" is set to /new; empty: refused
    } cases[] = {
        {"an export's text", head + "\"Presets\"=\"D\"\n", "D", "",
         head + "\"Presets\"=\"/new\"\n"},
        {"blanks around =", head + "\"Presets\" = sz:\"D\"\n", "D", "",
         head + "\"Presets\"=sz:\"/new\"\n"},
        {"tabs around =", head + "\"Presets\"\t=\t\"D\"\n", "D", "",
         head + "\"Presets\"=\"/new\"\n"},
        {"a tab before", head + "\t\"Presets\"=sz:\"D\"\n", "D", "",
         head + "\t\"Presets\"=sz:\"/new\"\n"},
        {"hex(1) with its terminator", head + "  \"Presets\"=hex(1):44,00,3a,00,00,00\n", "D:", "",
         head + "  \"Presets\"=sz:\"/new\"\n"},
        {"hex(1) continued, no terminator", head + "\"Presets\"=hex(1):44,00,\\\n  3a,00\n",
         "D:", "", head + "\"Presets\"=sz:\"/new\"\n"},
        {"a regedit comment", head + "; mine\n\"Presets\"=\"D\"\n", "D", "",
         head + "; mine\n\"Presets\"=\"/new\"\n"},
        {"hex(1) of an odd number of bytes", head + "\"Presets\"=hex(1):44,00,3a\n", "(no value)",
         "line 3, is not a value it reads: \"Presets\"=hex(1):44,00,3a; it is left as it is", ""},
        {"a type it does not know", head + "\"Presets\"=zz:\"D\"\n", "(no value)",
         "line 3, is not a value it reads: \"Presets\"=zz:\"D\"; it is left as it is", ""},
        {"a trailing note", head + "\"Presets\"=sz:\"D\" ; note\n", "(no value)",
         "line 3, is not a value it reads: \"Presets\"=sz:\"D\" ; note; it is left as it is", ""},
        {"several lines", head + "\"Presets\"=\"D\"\nnot a value\n\"x\"=sz:\"cut\n[\n\"y\"=\"z\"\n",
         "D",
         "line 4, is not a value it reads: not a value (nor are its lines 5, 6); they are left as "
         "they are",
         head + "\"Presets\"=\"/new\"\nnot a value\n\"x\"=sz:\"cut\n[\n\"y\"=\"z\"\n"},
        {"another hive's section",
         head + "\"Presets\"=\"D\"\n[HKEY_CURRENT_USER\\K]\n\"a\"=\"b\"\n", "D",
         "line 4, is not a value it reads: [HKEY_CURRENT_USER\\K]; it is left as it is",
         head + "\"Presets\"=\"/new\"\n[HKEY_CURRENT_USER\\K]\n\"a\"=\"b\"\n"},
        // A new key in an export names its hive, so that the file still
        // imports; a new value takes the export's form.
        {"a whole regedit export", "\xFF\xFE" + Utf16Of(export16, true), "D", "",
         "\xFF\xFE" + Utf16Of("Windows Registry Editor Version 5.00\r\n\r\n; exported\r\n"
                              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\K]\r\n\"Presets\"=\"/new\"\r\n"
                              "\"Added\"=\"a\"\r\n[HKEY_LOCAL_MACHINE\\New]\r\n",
                              true)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RegistryHome home;
        const std::string file = WriteStore(home, c.file);
        TakeUnreadLines();
        EXPECT_EQ(c.read, Query(HKEY_LOCAL_MACHINE, kKey, "Presets"));
        EXPECT_EQ(c.unread.empty() ? "" : "the settings store's " + file + ", " + c.unread + "\n",
                  TakeUnreadLines());
        // Told once, however often the file is read.
        Query(HKEY_LOCAL_MACHINE, kKey, "Presets");
        EXPECT_EQ("", TakeUnreadLines());
        while (zkt_take_registry_failure(nullptr, 0, nullptr, 0, nullptr)) {
        }
        HKEY key = Create(HKEY_LOCAL_MACHINE, kKey);
        const LONG set = RegSetValueExA(key, "Presets", 0, REG_SZ, Bytes("/new"), 5);
        if (c.written.empty()) {
            EXPECT_EQ(ERROR_CANTWRITE, set);
            EXPECT_EQ(c.file, FileText(file));
            char failed[4096];
            char reason[1024];
            ASSERT_EQ(1, zkt_take_registry_failure(failed, sizeof failed, reason, sizeof reason,
                                                   nullptr));
            EXPECT_STREQ("its line 3 is a \"Presets\" value it does not read, and no second "
                         "value of that name is written beside it",
                         reason);
        } else {
            EXPECT_EQ(ERROR_SUCCESS, set);
            if (c.file[0] == '\xFF') {
                EXPECT_EQ(ERROR_SUCCESS, RegSetValueExA(key, "Added", 0, REG_SZ, Bytes("a"), 2));
                RegCloseKey(Create(HKEY_LOCAL_MACHINE, "New"));
            }
            EXPECT_EQ(c.written, FileText(file));
            EXPECT_EQ("/new", Query(HKEY_LOCAL_MACHINE, kKey, "Presets"));
        }
        RegCloseKey(key);
    }
}

// The store is read once and again where another writer changed its file:
// at once in place to the same size (a change within the stamps' tick),
// in place once its stamps are old (a tenth of a second), by a rename over
// it, by its removal, and where there was none; a copy that keeps the
// file's time of change too.
TEST(Registry, AFileChangedByAnotherWriterIsReadAgain) {
    const std::string one = "[K]\n\"a\"=sz:\"one\"\n";
    const std::string two = "[K]\n\"a\"=sz:\"two\"\n";
    enum How { kInPlace, kRenamed, kRemoved };
    const struct {
        const char* name;
        std::string before; // empty: no file
        How how;
        bool settled;   // read once its stamps are old
        bool stampKept; // its time of change put back, as cp -p and rsync -t do
        std::string after;
        std::string read; // what K's "a" reads after
    } cases[] = {
        {"in place at once", one, kInPlace, false, false, two, "two"},
        {"in place once old", one, kInPlace, true, false, two, "two"},
        {"in place once old, its stamp put back", one, kInPlace, true, true, two, "two"},
        {"renamed over it", one, kRenamed, false, false, two, "two"},
        {"removed", one, kRemoved, true, false, "", "(no key)"},
        {"made", "", kInPlace, false, false, two, "two"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RegistryHome home;
        const std::string file = home.path() + "/registry/HKEY_LOCAL_MACHINE.reg";
        zkt_make_folders((home.path() + "/registry").c_str());
        if (!c.before.empty())
            WriteStore(home, c.before);
        if (c.settled)
            usleep(150 * 1000);
        EXPECT_EQ(c.before.empty() ? "(no key)" : "one", Query(HKEY_LOCAL_MACHINE, "K", "a"));
        EXPECT_EQ(c.before.empty() ? "(no key)" : "one", Query(HKEY_LOCAL_MACHINE, "K", "a"));
        if (c.how == kRemoved) {
            ASSERT_EQ(0, unlink(file.c_str()));
        } else if (c.how == kRenamed) {
            std::ofstream(file + ".new", std::ios::binary) << c.after;
            ASSERT_EQ(0, rename((file + ".new").c_str(), file.c_str()));
        } else {
            struct stat before = {};
            stat(file.c_str(), &before);
            WriteStore(home, c.after);
            const timespec times[] = {before.st_atim, before.st_mtim};
            if (c.stampKept) {
                ASSERT_EQ(0, utimensat(AT_FDCWD, file.c_str(), times, 0));
            }
        }
        EXPECT_EQ(c.read, Query(HKEY_LOCAL_MACHINE, "K", "a"));
    }
}

// A registry export of a whole hive, 6,400 keys of six values each in
// UTF-16 with CRLF line ends: every key enumerates and reads, and a change
// replaces its line only, a new value after its key's last line.
TEST(Registry, AStoreOfThousandsOfKeysIsReadAndChangedInPlace) {
    constexpr int kKeys = 6400;
    const std::string product = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Product]\r\n\"Presets\"=\"/p\"\r\n";
    std::string keys;
    std::vector<std::string> names;
    for (int i = 0; i < kKeys; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "K%06d", i);
        names.push_back(name);
        keys += "[HKEY_LOCAL_MACHINE\\Other\\" + std::string(name) + "]\r\n";
        for (int j = 0; j < 6; ++j)
            keys += "\"N" + std::to_string(j) + "\"=\"" + name + "-" + std::to_string(j) + "\"\r\n";
        keys += "\r\n";
    }
    const std::string head = "Windows Registry Editor Version 5.00\r\n\r\n";
    RegistryHome home;
    const std::string file = WriteStore(home, "\xFF\xFE" + Utf16Of(head + keys + product, true));

    HKEY other = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Other", 0, KEY_READ, &other));
    EXPECT_EQ(names, SubKeyNames(other));
    RegCloseKey(other);
    for (int i : {0, 3217, kKeys - 1})
        EXPECT_EQ(names[i] + "-5", Query(HKEY_LOCAL_MACHINE, ("Other\\" + names[i]).c_str(), "n5"));

    HKEY key = Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Product");
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(key, "Presets", 0, REG_SZ, Bytes("/new"), 5));
    RegCloseKey(key);
    key = Create(HKEY_LOCAL_MACHINE, "Other\\K003217");
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(key, "Added", 0, REG_SZ, Bytes("a"), 2));
    RegCloseKey(key);
    std::string changed = keys;
    const std::string last = "\"N5\"=\"K003217-5\"\r\n";
    changed.insert(changed.find(last) + last.size(), "\"Added\"=\"a\"\r\n");
    const std::string newProduct =
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Product]\r\n\"Presets\"=\"/new\"\r\n";
    EXPECT_EQ("\xFF\xFE" + Utf16Of(head + changed + newProduct, true), FileText(file));
    EXPECT_EQ("/new", Query(HKEY_LOCAL_MACHINE, "SOFTWARE\\Product", "Presets"));
    EXPECT_EQ("a", Query(HKEY_LOCAL_MACHINE, "Other\\K003217", "Added"));
}

// Every plug-in and thread of the process shares the store: readers on
// threads beside a writer each read a value as it was written.
TEST(Registry, ThreadsShareTheStore) {
    RegistryHome home;
    WriteStore(home, "[K]\n\"a\"=sz:\"0\"\n");
    std::vector<std::thread> readers;
    std::atomic<bool> stop{false};
    std::atomic<int> unlike{0};
    for (int t = 0; t < 4; ++t)
        readers.emplace_back([&] {
            while (!stop) {
                const std::string read = Query(HKEY_LOCAL_MACHINE, "K", "a");
                if (read.empty() || read.find_first_not_of("0123456789") != std::string::npos)
                    ++unlike;
            }
        });
    HKEY key = Create(HKEY_LOCAL_MACHINE, "K");
    for (int i = 1; i <= 50; ++i) {
        const std::string text = std::to_string(i);
        EXPECT_EQ(ERROR_SUCCESS,
                  RegSetValueExA(key, "a", 0, REG_SZ, Bytes(text.c_str()), DWORD(text.size())));
    }
    RegCloseKey(key);
    stop = true;
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(0, unlike);
    EXPECT_EQ("50", Query(HKEY_LOCAL_MACHINE, "K", "a"));
}

TEST(Settings, FolderFollowsTheEnvironment) {
    const char* keep = std::getenv("ZKT_HOME");
    const std::string kept = keep ? keep : "";
    struct Case {
        const char* home;
        const char* xdg;
        const char* user;
        const char* folder;
    };
    const Case cases[] = {
        {"/s/zkt/", "/x", "/h", "/s/zkt"},
        {nullptr, "/x", "/h", "/x/zkt"},
        {"", "", "/h", "/h/.config/zkt"},
    };
    const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
    const std::string xdg = oldXdg ? oldXdg : "";
    const std::string user = std::getenv("HOME") ? std::getenv("HOME") : "";
    for (const Case& c : cases) {
        auto set = [](const char* name, const char* value) {
            if (value)
                setenv(name, value, 1);
            else
                unsetenv(name);
        };
        set("ZKT_HOME", c.home);
        set("XDG_CONFIG_HOME", c.xdg);
        set("HOME", c.user);
        char out[64];
        EXPECT_EQ(std::strlen(c.folder), zkt_settings_folder(out, sizeof out));
        EXPECT_STREQ(c.folder, out);
    }
    // A relative folder is taken from the working folder, its "." steps
    // dropped.
    char working[4096];
    ASSERT_NE(nullptr, getcwd(working, sizeof working));
    setenv("ZKT_HOME", "./rel/./h/.", 1);
    char whole[4200];
    zkt_settings_folder(whole, sizeof whole);
    EXPECT_EQ(std::string(working) + "/rel/h", whole);
    setenv("ZKT_HOME", "", 1);
    char tiny[4];
    EXPECT_EQ(14u, zkt_settings_folder(tiny, sizeof tiny));
    EXPECT_STREQ("/h/", tiny);
    setenv("HOME", user.c_str(), 1);
    if (oldXdg)
        setenv("XDG_CONFIG_HOME", xdg.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    if (keep)
        setenv("ZKT_HOME", kept.c_str(), 1);
    else
        unsetenv("ZKT_HOME");
}

} // namespace
