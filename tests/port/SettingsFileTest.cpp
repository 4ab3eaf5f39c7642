#include "zktport/SettingsFile.h"

#include "RegistryHome.h"
#include "ScratchFolder.h"
#include "Utf16Text.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

bool Replace(const std::string& path, const std::string& text) {
    return zkt_settings_replace(path.c_str(), text.data(), text.size()) != 0;
}

size_t Entries(const std::string& folder) {
    return size_t(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

// Runs body in a child process; answers its exit status.
template <class Body> int InChild(Body body) {
    const pid_t pid = fork();
    if (pid == 0)
        _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

std::string LE(const std::string& ascii) {
    return Utf16(ascii, true);
}
std::string BE(const std::string& ascii) {
    return Utf16(ascii, false);
}
const std::string kMarkLE = "\xFF\xFE";
const std::string kMarkBE = "\xFE\xFF";
const std::string kMark8 = "\xEF\xBB\xBF";

TEST(SettingsFile, ReplaceWritesOnlyWhatChanged) {
    ScratchFolder scratch;
    const std::string path = scratch / "options.ini";
    ASSERT_TRUE(Replace(path, "5 3\n"));
    EXPECT_EQ("5 3\n", ScratchFolder::Read(path));
    struct stat before;
    ASSERT_EQ(0, stat(path.c_str(), &before));
    // The same bytes leave the very file in place.
    ASSERT_TRUE(Replace(path, "5 3\n"));
    struct stat after;
    ASSERT_EQ(0, stat(path.c_str(), &after));
    EXPECT_EQ(before.st_ino, after.st_ino);
    ASSERT_TRUE(Replace(path, ""));
    EXPECT_EQ("", ScratchFolder::Read(path));
    EXPECT_EQ(1u, Entries(scratch.path()));
}

TEST(SettingsFile, AFailedReplaceKeepsTheOldFile) {
    ScratchFolder scratch;
    const std::string path = scratch / "options.ini";
    ASSERT_TRUE(Replace(path, "5 3\n"));
    // A full disk: the file-size limit stops the write of the temporary.
    EXPECT_EQ(0, InChild([&] {
                  std::signal(SIGXFSZ, SIG_IGN);
                  const rlimit limit = {8, 8};
                  setrlimit(RLIMIT_FSIZE, &limit);
                  const std::string big(100, '7');
                  return !Replace(path, big) && errno == EFBIG ? 0 : 1;
              }));
    EXPECT_EQ("5 3\n", ScratchFolder::Read(path));
    EXPECT_EQ(1u, Entries(scratch.path())) << "no temporary is left";
    // A folder in the file's place cannot be replaced; the host learns of
    // it once.
    const std::string folder = scratch.MakeFolder("taken");
    zkt_take_settings_failure(nullptr, 0, nullptr, 0);
    EXPECT_FALSE(Replace(folder, "1\n"));
    EXPECT_TRUE(fs::is_directory(folder));
    char failed[4096];
    char reason[256];
    ASSERT_EQ(1, zkt_take_settings_failure(failed, sizeof failed, reason, sizeof reason));
    EXPECT_EQ(folder, failed);
    EXPECT_STREQ("it is a folder, not a regular file", reason);
    EXPECT_EQ(0, zkt_take_settings_failure(failed, sizeof failed, reason, sizeof reason));
}

mode_t Mode(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The words the last failed write left, or "" when none failed.
std::string TakeReason(const std::string& path) {
    char failed[4096];
    char reason[1024];
    if (!zkt_take_settings_failure(failed, sizeof failed, reason, sizeof reason))
        return "";
    EXPECT_EQ(path, failed);
    return reason;
}

// A settings file that is a link, private, read-only, of several names or
// no file at all: a replacement writes where and as the user keeps it, or
// refuses in words and leaves everything as it was.
TEST(SettingsFile, AReplaceWritesWhereAndAsTheUserKeepsTheFile) {
    ScratchFolder scratch;
    const std::string home = scratch / "home";
    const std::string mine = scratch / "mine"; // the user's own folder
    const std::string path = home + "/options.ini";
    auto fresh = [&] {
        fs::remove_all(home);
        fs::remove_all(mine);
        fs::create_directories(home);
        fs::create_directories(mine);
    };
    auto write = [](const std::string& file, mode_t mode) {
        ASSERT_TRUE(Replace(file, "old\n"));
        ASSERT_EQ(0, chmod(file.c_str(), mode));
    };

    // A link to the user's private file: the file behind it is replaced,
    // the link stays, and so does the mode.
    fresh();
    write(mine + "/opts.ini", 0600);
    ASSERT_EQ(0, symlink("../mine/opts.ini", path.c_str()));
    ASSERT_TRUE(Replace(path, "5 3\n"));
    EXPECT_TRUE(fs::is_symlink(path));
    EXPECT_EQ("5 3\n", ScratchFolder::Read(mine + "/opts.ini"));
    EXPECT_EQ(0600u, Mode(mine + "/opts.ini"));
    EXPECT_EQ(1u, Entries(mine)) << "no temporary is left";
    EXPECT_EQ(1u, Entries(home));
    // A chain of links, one of them absolute.
    ASSERT_EQ(0, rename(path.c_str(), (home + "/second").c_str()));
    ASSERT_EQ(0, symlink("second", path.c_str()));
    ASSERT_TRUE(Replace(path, "5 0\n"));
    EXPECT_TRUE(fs::is_symlink(path) && fs::is_symlink(home + "/second"));
    EXPECT_EQ("5 0\n", ScratchFolder::Read(mine + "/opts.ini"));
    // A private file stays private.
    fresh();
    write(path, 0600);
    ASSERT_TRUE(Replace(path, "5 3\n"));
    EXPECT_EQ("5 3\n", ScratchFolder::Read(path));
    EXPECT_EQ(0600u, Mode(path));
    // A dangling link makes the file it names where that folder is...
    fresh();
    ASSERT_EQ(0, symlink((mine + "/new.ini").c_str(), path.c_str()));
    ASSERT_TRUE(Replace(path, "5 3\n"));
    EXPECT_TRUE(fs::is_symlink(path));
    EXPECT_EQ("5 3\n", ScratchFolder::Read(mine + "/new.ini"));
    // ... and the bytes a read-only file holds already need no write.
    ASSERT_EQ(0, chmod((mine + "/new.ini").c_str(), 0444));
    EXPECT_TRUE(Replace(path, "5 3\n"));

    const struct {
        const char* name;
        std::function<void()> make;
        int error;
        std::string words;
    } refused[] = {
        {"a read-only file", [&] { write(path, 0444); }, EACCES,
         "it is read-only: its mode is 0444"},
        {"a read-only file behind a link",
         [&] {
             write(mine + "/opts.ini", 0440);
             ASSERT_EQ(0, symlink((mine + "/opts.ini").c_str(), path.c_str()));
         },
         EACCES, "it is a link to " + mine + "/opts.ini, and that is read-only: its mode is 0440"},
        {"a file of two names",
         [&] {
             write(path, 0644);
             ASSERT_EQ(0, link(path.c_str(), (mine + "/other.ini").c_str()));
         },
         EMLINK, "it has 2 names (hard links), which a new file in its place would part"},
        {"a dangling link into a folder that is not there",
         [&] { ASSERT_EQ(0, symlink((mine + "/gone/new.ini").c_str(), path.c_str())); }, ENOENT,
         "it is a link to " + mine + "/gone/new.ini, whose folder " + mine + "/gone/ is not there"},
        {"a loop of links",
         [&] {
             ASSERT_EQ(0, symlink("loop", path.c_str()));
             ASSERT_EQ(0, symlink("options.ini", (home + "/loop").c_str()));
         },
         ELOOP, std::strerror(ELOOP)},
        {"a FIFO", [&] { ASSERT_EQ(0, mkfifo(path.c_str(), 0644)); }, EINVAL,
         "it is a FIFO, not a regular file"},
        {"a link to a device", [&] { ASSERT_EQ(0, symlink("/dev/zero", path.c_str())); }, EINVAL,
         "it is a link to /dev/zero, and that is a device, not a regular file"},
        {"a folder", [&] { fs::create_directories(path); }, EISDIR,
         "it is a folder, not a regular file"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        fresh();
        c.make();
        const size_t entries = Entries(home) + Entries(mine);
        zkt_take_settings_failure(nullptr, 0, nullptr, 0);
        errno = 0;
        EXPECT_FALSE(Replace(path, "5 3\n"));
        EXPECT_EQ(c.error, errno);
        EXPECT_EQ(0u, TakeReason(path).find(c.words)) << c.words;
        EXPECT_EQ(entries, Entries(home) + Entries(mine)) << "nothing is made or left";
        std::error_code loop;
        if (fs::is_regular_file(path, loop)) {
            EXPECT_EQ("old\n", ScratchFolder::Read(path));
        }
        // The two names stay one file.
        if (fs::exists(mine + "/other.ini")) {
            EXPECT_EQ(2u, fs::hard_link_count(path));
        }
    }
}

// Another writer's new file has two names for a moment (linked to its
// name, then its temporary unlinked): a replace that meets it then waits
// for the moment to pass rather than refuse the file as one of two names.
TEST(SettingsFile, AFileOfTwoNamesForAMomentIsReplaced) {
    ScratchFolder scratch;
    const std::string path = scratch / "options.ini";
    const std::string temp = scratch / "options.ini.tmp.1.0";
    ASSERT_TRUE(Replace(path, "old\n"));
    ASSERT_EQ(0, link(path.c_str(), temp.c_str()));
    std::thread other([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        unlink(temp.c_str());
    });
    const bool replaced = Replace(path, "new\n");
    other.join();
    EXPECT_TRUE(replaced) << TakeReason(path);
    EXPECT_EQ("new\n", ScratchFolder::Read(path));
}

// A name that is no regular file is never opened for reading: a FIFO would
// wait for a writer for ever and a device never ends. The user options in
// its place are said to be unreadable, and are left as they are.
TEST(SettingsFile, OnlyRegularFilesAreRead) {
    RegistryHome home;
    const std::string path = home.path() + "/" ZKT_USER_OPTIONS_FILE;
    const struct {
        const char* name;
        std::function<void()> make;
        int error;
        std::string words;
    } cases[] = {
        {"a FIFO", [&] { ASSERT_EQ(0, mkfifo(path.c_str(), 0644)); }, EINVAL,
         "it is a FIFO, not a regular file"},
        {"a link to a device", [&] { ASSERT_EQ(0, symlink("/dev/zero", path.c_str())); }, EINVAL,
         "it is a link to a device, not a regular file"},
        {"a folder", [&] { fs::create_directories(path); }, EISDIR,
         "it is a folder, not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(path);
        c.make();
        size_t length = 0;
        ZktTextForm form;
        errno = 0;
        EXPECT_EQ(nullptr, zkt_read_settings_text(path.c_str(), &length, &form));
        EXPECT_EQ(c.error, errno);
        char why[1024];
        EXPECT_EQ(0, zkt_seed_user_options(why, sizeof why));
        EXPECT_EQ(path + " cannot be read: " + c.words + "; it is left as it is", why);
        EXPECT_EQ(0, zkt_user_options_usable(why, sizeof why));
        EXPECT_EQ("let " + path + " be a text file (it cannot be read: " + c.words + ")", why);
    }
    // A read-only file is read, but cannot keep a change.
    fs::remove_all(path);
    ASSERT_TRUE(Replace(path, "5 0\n"));
    ASSERT_EQ(0, chmod(path.c_str(), 0444));
    size_t length = 0;
    ZktTextForm form;
    char* text = zkt_read_settings_text(path.c_str(), &length, &form);
    ASSERT_NE(nullptr, text);
    EXPECT_STREQ("5 0\n", text);
    std::free(text);
    char why[1024];
    EXPECT_EQ(0, zkt_user_options_usable(why, sizeof why));
    EXPECT_EQ("let " + path + " be written (it is read-only: its mode is 0444)", std::string(why));
    EXPECT_EQ(0, zkt_seed_user_options(why, sizeof why));
    EXPECT_EQ("cannot write " + path + ": it is read-only: its mode is 0444", std::string(why));
    EXPECT_EQ("5 0\n", ScratchFolder::Read(path));
}

// The engine's rewrite keeps the file's encoding and marks, and leaves a
// file that is no text alone.
TEST(SettingsFile, ARewriteKeepsTheFilesEncoding) {
    ScratchFolder scratch;
    const std::string path = scratch / "options.ini";
    const struct {
        std::string file;
        std::string rewritten;
    } cases[] = {
        {"", "5 3\n7 1\n"},
        {kMark8 + kMark8 + "5 0\r\n", kMark8 + kMark8 + "5 3\n7 1\n"},
        {kMarkLE + LE("5 0\r\n"), kMarkLE + LE("5 3\n7 1\n")},
        {kMarkBE + BE("5 0\n"), kMarkBE + BE("5 3\n7 1\n")},
        {LE("5 0\n"), LE("5 3\n7 1\n")},
    };
    const std::string text = "5 3\n7 1\n";
    for (const auto& c : cases) {
        ASSERT_TRUE(Replace(path, c.file));
        EXPECT_EQ(1, zkt_rewrite_settings_text(path.c_str(), text.data(), text.size()));
        EXPECT_EQ(c.rewritten, ScratchFolder::Read(path));
    }
    const std::string odd = kMarkLE + LE("5 0") + "\n";
    ASSERT_TRUE(Replace(path, odd));
    zkt_take_settings_failure(nullptr, 0, nullptr, 0);
    EXPECT_EQ(0, zkt_rewrite_settings_text(path.c_str(), text.data(), text.size()));
    EXPECT_EQ(EILSEQ, errno);
    EXPECT_EQ(odd, ScratchFolder::Read(path));
    char failed[4096];
    char reason[256];
    ASSERT_EQ(1, zkt_take_settings_failure(failed, sizeof failed, reason, sizeof reason));
    EXPECT_EQ(path, failed);
    EXPECT_NE(nullptr, std::strstr(reason, "odd number of bytes")) << reason;
}

// Processes that read, change and write one file under the lock lose no
// change, and a reader never sees it half written.
TEST(SettingsFile, ConcurrentWritersUnderTheLockLoseNothing) {
    ScratchFolder scratch;
    const std::string path = scratch / "count.ini";
    const std::string lockPath = path + ".lock";
    ASSERT_TRUE(Replace(path, "0\n"));
    const int kWriters = 4, kRounds = 40;
    pid_t reader = fork();
    if (reader == 0) {
        // Until the writers are done: every look at the file finds a whole
        // number and its line end.
        for (int i = 0; i < 4000; ++i) {
            const std::string text = ScratchFolder::Read(path);
            if (text.empty() || text.back() != '\n' || std::atoi(text.c_str()) < 0)
                _exit(1);
            if (std::atoi(text.c_str()) == kWriters * kRounds)
                break;
        }
        _exit(0);
    }
    pid_t writers[kWriters];
    for (pid_t& writer : writers) {
        writer = fork();
        if (writer == 0) {
            for (int round = 0; round < kRounds; ++round) {
                ZktSettingsLock lock(lockPath.c_str(), true);
                const int n = std::atoi(ScratchFolder::Read(path).c_str());
                if (!Replace(path, std::to_string(n + 1) + "\n"))
                    _exit(1);
            }
            _exit(0);
        }
    }
    for (pid_t writer : writers) {
        int status = 0;
        waitpid(writer, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    int status = 0;
    waitpid(reader, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the reader saw a cut file";
    EXPECT_EQ(std::to_string(kWriters * kRounds) + "\n", ScratchFolder::Read(path));
    EXPECT_EQ(2u, Entries(scratch.path())) << "the file and its lock file only";
}

// Both readers take a file's text through this decoding.
TEST(SettingsFile, TextIsReadInTheEncodingsEditorsSave) {
    const struct {
        const char* name;
        std::string bytes;
        std::string text;
        int encoding;
        size_t marks;
        int lineEnd;
    } cases[] = {
        {"ASCII", "5 0\n", "5 0\n", ZKT_TEXT_UTF8, 0, ZKT_LINE_END_LF},
        {"empty", "", "", ZKT_TEXT_UTF8, 0, ZKT_LINE_END_LF},
        {"a UTF-8 mark", kMark8 + "5 0\r\n", "5 0\r\n", ZKT_TEXT_UTF8, 3, ZKT_LINE_END_CRLF},
        {"two files' marks", kMark8 + kMark8 + "5 0\r", "5 0\r", ZKT_TEXT_UTF8, 6, ZKT_LINE_END_CR},
        {"UTF-16 LE", kMarkLE + LE("5 0\r\n"), "5 0\r\n", ZKT_TEXT_UTF16LE, 2, ZKT_LINE_END_CRLF},
        {"UTF-16 BE", kMarkBE + BE("5 0\n"), "5 0\n", ZKT_TEXT_UTF16BE, 2, ZKT_LINE_END_LF},
        {"UTF-16 LE without a mark", LE("5 0\r\n3 1"), "5 0\r\n3 1", ZKT_TEXT_UTF16LE, 0,
         ZKT_LINE_END_CRLF},
        {"UTF-16 BE without a mark", BE("5 0"), "5 0", ZKT_TEXT_UTF16BE, 0, ZKT_LINE_END_LF},
        // Units the other way round are characters all the same: U+1F600
        // (a pair whose low half ends in a zero byte), a lone surrogate.
        {"UTF-16 LE without a mark, beyond the BMP",
         LE("# ") + std::string("\x3D\xD8\x00\xDE", 4) + LE(" ok\n5 0"),
         "# \xF0\x9F\x98\x80 ok\n5 0", ZKT_TEXT_UTF16LE, 0, ZKT_LINE_END_LF},
        {"UTF-16 BE without a mark, a lone surrogate",
         BE("# ") + std::string("\xD8\x00", 2) + BE("\n5 0"), "# \xED\xA0\x80\n5 0",
         ZKT_TEXT_UTF16BE, 0, ZKT_LINE_END_LF},
        {"a mark alone", kMarkLE, "", ZKT_TEXT_UTF16LE, 2, ZKT_LINE_END_LF},
        // U+00E9 and U+1F600 (a surrogate pair), then lone surrogates,
        // which keep their three bytes.
        {"beyond ASCII", kMarkLE + std::string("\xE9\x00\x3D\xD8\x00\xDE\x00\xDC\x00\xD8", 10),
         "\xC3\xA9\xF0\x9F\x98\x80\xED\xB0\x80\xED\xA0\x80", ZKT_TEXT_UTF16LE, 2, ZKT_LINE_END_LF},
        // Bytes of no UTF-8 sequence (Latin-1, a lone FE) are kept.
        {"Latin-1", "# caf\xE9\n\xFE", "# caf\xE9\n\xFE", ZKT_TEXT_UTF8, 0, ZKT_LINE_END_LF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ZktTextForm form;
        const size_t length =
            zkt_decode_settings_text(c.bytes.data(), c.bytes.size(), &form, nullptr, 0);
        ASSERT_EQ(c.text.size(), length);
        std::string text(length, '?');
        zkt_decode_settings_text(c.bytes.data(), c.bytes.size(), &form, text.data(), text.size());
        EXPECT_EQ(c.text, text);
        EXPECT_EQ(c.encoding, form.encoding);
        EXPECT_EQ(c.marks, form.marks);
        EXPECT_EQ(c.lineEnd, form.lineEnd);
        EXPECT_EQ(nullptr, form.unreadable);
        // Written back in the same form, the text gives the same bytes.
        const size_t size =
            zkt_encode_settings_text(&form, text.data(), text.size(), 1, nullptr, 0);
        std::string bytes(size, '?');
        zkt_encode_settings_text(&form, text.data(), text.size(), 1, bytes.data(), bytes.size());
        // (A CR comes back as the line end.)
        if (c.text.find('\r') == std::string::npos) {
            EXPECT_EQ(c.bytes, bytes);
        }
    }
    const struct {
        std::string bytes;
        const char* said;
    } unreadable[] = {
        {"\xFF\xFE" + std::string("\0\0"
                                  "5\0\0\0",
                                  6),
         "UTF-32"},
        {std::string("\0\0\xFE\xFF\0\0\0"
                     "5",
                     8),
         "UTF-32"},
        {kMarkLE + LE("5 0") + "\n", "odd number of bytes"},
        // Without a mark, told by where the zero bytes fall.
        {std::string("5\0\0\0 \0\0\0"
                     "0\0\0\0\n\0\0\0",
                     16),
         "it is UTF-32 text"},
        {std::string("\0\0\0"
                     "5\0\0\0 \0\0\0"
                     "0",
                     12),
         "it is UTF-32 text"},
        // A copy that lost its last byte.
        {LE("5 0\n1 7\n").substr(0, 15), "odd number of bytes"},
        {BE("5 0\n1 7\n").substr(0, 15), "odd number of bytes"},
        {std::string("5\0\0\0 \0\0", 7), "it is UTF-32 text"},
        // Zero bytes that are no UTF-16: no UTF-8 text holds them.
        {std::string("5 0\0"
                     "7 1",
                     7),
         "it holds zero bytes"},
        {std::string("5 \0\0"
                     "7 1\n\0",
                     8),
         "it holds zero bytes"},
        {kMark8 + std::string("5 0\0", 4), "it holds zero bytes"},
    };
    for (const auto& c : unreadable) {
        ZktTextForm form;
        EXPECT_EQ(ZKT_TEXT_UNREADABLE,
                  zkt_decode_settings_text(c.bytes.data(), c.bytes.size(), &form, nullptr, 0));
        ASSERT_NE(nullptr, form.unreadable);
        EXPECT_NE(nullptr, std::strstr(form.unreadable, c.said)) << form.unreadable;
    }
}

TEST(SettingsFile, SeedingAddsTheAbsentOpenGLOptions) {
    const std::string fresh = "3 1\n4 268435456\n5 3\n";
    EXPECT_EQ(fresh, zkt_fresh_user_options());
    const struct {
        const char* name;
        std::string file; // "-": no file
        std::string seeded;
    } cases[] = {
        {"no file", "-", fresh},
        {"empty", "", fresh},
        {"another option", "7 1\n", fresh + "7 1\n"},
        {"OpenGL off", "5 0\n", "3 1\n4 268435456\n5 0\n"},
        {"the user's own values", "3 1\n4 0\n5 0\n", "3 1\n4 0\n5 0\n"},
        // Every line that scans is the user's, however it ends.
        {"no final line end", "3 1\n4 268435456\n5 0", "3 1\n4 268435456\n5 0"},
        {"CRLF", "3 1\r\n4 268435456\r\n5 0\r\n", "3 1\r\n4 268435456\r\n5 0\r\n"},
        {"CR", "5 0\r3 1\r4 9\r", "5 0\r3 1\r4 9\r"},
        {"trailing blanks", "5 0  \n3 1\t", "4 268435456\n5 0  \n3 1\t"},
        {"torn value", "3 1\n4 2684", "3 1\n4 2684\n5 3\n"},
        {"torn key", "5 0\n4", "3 1\n4 268435456\n5 0\n4"},
        // The lines added go before the first line of a greater key, else last,
        // in the file's encoding and line end.
        {"CRLF, options added", "5 0\r\n", "3 1\r\n4 268435456\r\n5 0\r\n"},
        {"CR, options added", "5 0\r", "3 1\r4 268435456\r5 0\r"},
        {"UTF-16 LE", kMarkLE + LE("5 0\r\n"), kMarkLE + LE("3 1\r\n4 268435456\r\n5 0\r\n")},
        {"UTF-16 BE", kMarkBE + BE("5 0\n"), kMarkBE + BE("3 1\n4 268435456\n5 0\n")},
        {"UTF-16 LE without a mark", LE("5 0\r\n"), LE("3 1\r\n4 268435456\r\n5 0\r\n")},
        {"UTF-16 without a last line end", kMarkBE + BE("7 1"), kMarkBE + BE(fresh + "7 1")},
        {"UTF-16 holding every option", kMarkLE + LE("3 1\n4 0\n5 0"),
         kMarkLE + LE("3 1\n4 0\n5 0")},
        {"two UTF-8 marks", kMark8 + kMark8 + "5 0\n", kMark8 + kMark8 + "3 1\n4 268435456\n5 0\n"},
    };
    for (const auto& c : cases) {
        RegistryHome home;
        const std::string path = home.path() + "/" ZKT_USER_OPTIONS_FILE;
        if (c.file != "-") {
            ASSERT_TRUE(Replace(path, c.file));
        }
        ASSERT_EQ(1, zkt_seed_user_options(nullptr, 0));
        EXPECT_EQ(c.seeded, ScratchFolder::Read(path)) << c.name;
    }
    // A settings folder that does not exist yet is made.
    RegistryHome home;
    fs::remove_all(home.path());
    EXPECT_EQ(1, zkt_seed_user_options(nullptr, 0));
    EXPECT_EQ(fresh, ScratchFolder::Read(home.path() + "/" ZKT_USER_OPTIONS_FILE));
}

// Where the options cannot be added, the words name the folder or file and
// the reason, and a file that is no text is left as it is.
TEST(SettingsFile, SeedingThatCannotAddSaysWhy) {
    RegistryHome home;
    const std::string path = home.path() + "/" ZKT_USER_OPTIONS_FILE;
    char why[1024];
    const std::string odd = kMarkLE + LE("5 0") + "\n";
    for (const std::string& file : {"\xFF\xFE" + std::string("\0\0"
                                                             "5\0\0\0",
                                                             6),
                                    LE("5 0\n").substr(0, 7),
                                    std::string("5 0\0"
                                                "7 1",
                                                7),
                                    odd}) {
        ASSERT_TRUE(Replace(path, file));
        EXPECT_EQ(0, zkt_seed_user_options(why, sizeof why));
        EXPECT_EQ(0u, std::string(why).find(path + " cannot be read: ")) << why;
        EXPECT_EQ(file, ScratchFolder::Read(path));
    }
    EXPECT_EQ(0, zkt_user_options_usable(why, sizeof why));
    EXPECT_EQ("save " + path +
                  " as UTF-8 or UTF-16 text (it cannot be read: it is UTF-16 text of " +
                  "an odd number of bytes, its last character cut in half)",
              why);
    ASSERT_TRUE(Replace(path, "5 0\n"));
    EXPECT_EQ(1, zkt_user_options_usable(why, sizeof why));
    EXPECT_STREQ("", why);

    // A file where the folder should be.
    const std::string file = home.path() + "/not-a-folder";
    ASSERT_TRUE(Replace(file, "x\n"));
    setenv("ZKT_HOME", file.c_str(), 1);
    const std::string unmade =
        "the settings folder " + file + " cannot be made: " + std::strerror(ENOTDIR);
    EXPECT_EQ(0, zkt_seed_user_options(why, sizeof why));
    EXPECT_EQ(unmade, why);
    EXPECT_EQ(0, zkt_user_options_usable(why, sizeof why));
    EXPECT_EQ("let ZKT_HOME name a folder that can be written (" + unmade + ")", why);
    const std::string below = file + "/zkt";
    setenv("ZKT_HOME", below.c_str(), 1);
    EXPECT_EQ(0, zkt_seed_user_options(why, sizeof why));
    EXPECT_EQ("the settings folder " + below + " cannot be made: " + std::strerror(ENOTDIR), why);
    EXPECT_EQ("x\n", ScratchFolder::Read(file));

    // A folder the user cannot write (permission bits do not stop root).
    if (geteuid() != 0) {
        const std::string locked = home.path() + "/locked";
        ASSERT_EQ(0, mkdir(locked.c_str(), 0500));
        setenv("ZKT_HOME", locked.c_str(), 1);
        EXPECT_EQ(0, zkt_seed_user_options(why, sizeof why));
        EXPECT_EQ("cannot write " + locked + "/" ZKT_USER_OPTIONS_FILE ": " + std::strerror(EACCES),
                  why);
        EXPECT_EQ(0, zkt_user_options_usable(why, sizeof why));
        EXPECT_EQ("let ZKT_HOME name a folder that can be written (the settings folder " + locked +
                      " cannot be written: " + std::strerror(EACCES) + ")",
                  why);
    }
}

} // namespace
