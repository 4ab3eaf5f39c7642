/*
 * Exercises Win32-style file calls on a POSIX system, using real files, links and folders made for
 * each test. Two helpers open handles in opposite ways, one for shared reading and one for
 * exclusive creating, and the tests combine them to provoke refusals; a third gathers a whole
 * search into a vector. Where an error code matters, GetLastError is read right after the failing
 * call, before another call can replace it. The current directory and the environment variables
 * belong to the whole process, so the first is set back by hand and the others are set through
 * scoped objects.
 */
#include "zktport/FileKinds.h"
#include "zktport/Files.h"
#include "zktport/LastError.h"
#include "zktport/Sync.h"

#include "RegistryHome.h"
#include "ScopedEnvironment.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace {

// Shares with other readers but not with writers, and OPEN_EXISTING means that a missing file is
// an error and is not created.
HANDLE OpenForReading(const std::string& path) {
    return CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                       FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
}

// CREATE_ALWAYS empties a file that already exists, and a share mode of 0 keeps every other open
// out while the handle lives. Read access is asked for as well, so that a test can read back
// through the same handle.
HANDLE CreateForWriting(const std::string& path) {
    return CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

TEST(Files, OpeningReportsWhatIsMissing) {
    ScratchFolder dir;
    EXPECT_EQ(INVALID_HANDLE_VALUE, OpenForReading(dir / "none.txt"));
    EXPECT_EQ(uint32_t(ERROR_FILE_NOT_FOUND), GetLastError());
    // A missing parent folder has a code of its own, so a caller can tell it from a missing file
    // in a folder that exists.
    EXPECT_EQ(INVALID_HANDLE_VALUE, OpenForReading(dir / "no/none.txt"));
    EXPECT_EQ(uint32_t(ERROR_PATH_NOT_FOUND), GetLastError());
    EXPECT_EQ(INVALID_HANDLE_VALUE, OpenForReading(dir.path())); // a folder is no file
    EXPECT_EQ(uint32_t(ERROR_ACCESS_DENIED), GetLastError());
    EXPECT_EQ(INVALID_HANDLE_VALUE, OpenForReading(""));
}

// Only regular files open: a FIFO is never waited on, for reading or for
// writing, a device (also through a link) never read. A regular file
// through a link still opens.
TEST(Files, WhatIsNoRegularFileIsRefusedWithoutWaiting) {
    ScratchFolder dir;
    const std::string fifo = dir / "pipe";
    // Nothing holds the other end of this FIFO, so a plain blocking open would wait here and hang
    // the test instead of failing it.
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0644));
    const std::string device = dir / "zero";
    ASSERT_EQ(0, symlink("/dev/zero", device.c_str()));
    const std::string file = dir.Write("file.txt", "text");
    const std::string link = dir / "link";
    // The target is relative and is resolved from the folder that holds the link, so it works
    // whatever the current directory is.
    ASSERT_EQ(0, symlink("file.txt", link.c_str()));
    for (const std::string& path : {fifo, device}) {
        SCOPED_TRACE(path);
        for (bool writing : {false, true}) {
            // Cleared first, so that the EINVAL seen below must come from this open and not from
            // an earlier call.
            errno = 0;
            EXPECT_EQ(INVALID_HANDLE_VALUE,
                      writing ? CreateForWriting(path) : OpenForReading(path));
            EXPECT_EQ(uint32_t(ERROR_ACCESS_DENIED), GetLastError());
            EXPECT_EQ(EINVAL, errno);
        }
        // The device is named through its link.
        EXPECT_STREQ(path == fifo ? "a FIFO" : "a link to a device", zkt_path_kind(path.c_str()));
    }
    EXPECT_EQ(INVALID_HANDLE_VALUE, OpenForReading(dir.path()));
    EXPECT_EQ(EISDIR, errno);
    EXPECT_STREQ("a folder", zkt_path_kind(dir.path().c_str()));
    // Null stands both for a regular file reached through a link and for a path that does not
    // exist, so a null kind is no proof that the file is there.
    EXPECT_EQ(nullptr, zkt_path_kind(link.c_str()));
    EXPECT_EQ(nullptr, zkt_path_kind((dir / "none").c_str()));
    HANDLE opened = OpenForReading(link);
    ASSERT_NE(INVALID_HANDLE_VALUE, opened);
    char buffer[8] = {};
    DWORD moved = 0;
    EXPECT_TRUE(ReadFile(opened, buffer, sizeof buffer, &moved, nullptr));
    EXPECT_EQ(4u, moved);
    CloseHandle(opened);
}

TEST(Files, ReadWriteSeekAndSize) {
    ScratchFolder dir;
    // Longer than the six bytes written later, so a missed truncation would leave an old tail that
    // the final comparison finds.
    const std::string path = dir.Write("a.bin", "old content that is long");
    HANDLE file = CreateForWriting(path);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    EXPECT_EQ(0u, GetFileSize(file, nullptr)); // truncated at once
    DWORD moved = 0;
    EXPECT_TRUE(WriteFile(file, "abcdef", 6, &moved, nullptr));
    EXPECT_EQ(6u, moved);
    EXPECT_EQ(6u, GetFileSize(file, nullptr));

    EXPECT_EQ(2u, SetFilePointer(file, 2, nullptr, FILE_BEGIN));
    EXPECT_EQ(3u, SetFilePointer(file, 1, nullptr, FILE_CURRENT));
    // From position 3, a move by -4 would land at -1. The call must refuse it and leave the
    // position alone, which the move by 0 then confirms.
    EXPECT_EQ(INVALID_SET_FILE_POINTER, SetFilePointer(file, -4, nullptr, FILE_CURRENT));
    EXPECT_EQ(uint32_t(ERROR_NEGATIVE_SEEK), GetLastError());
    EXPECT_EQ(3u, SetFilePointer(file, 0, nullptr, FILE_CURRENT)); // unmoved

    char buffer[8] = {};
    // Reading starts at 3 of 6 bytes, so 8 are asked for and 3 arrive. The buffer was zeroed,
    // which ends the text for the string comparison.
    EXPECT_TRUE(ReadFile(file, buffer, 8, &moved, nullptr)); // the end is no error
    EXPECT_EQ(3u, moved);
    EXPECT_STREQ("def", buffer);
    // An offset from the end is added to the size: 6 - 2 = 4.
    EXPECT_EQ(4u, SetFilePointer(file, -2, nullptr, FILE_END));

    EXPECT_TRUE(CloseHandle(file));
    // The stale handle is used on purpose. No other handle is opened in between, so its value
    // cannot have been given to a new file.
    EXPECT_FALSE(CloseHandle(file));
    EXPECT_FALSE(ReadFile(file, buffer, 1, &moved, nullptr));
    EXPECT_EQ(uint32_t(ERROR_INVALID_HANDLE), GetLastError());
    EXPECT_EQ("abcdef", ScratchFolder::Read(path));
}

TEST(Files, ReadersShareAndWritersExclude) {
    ScratchFolder dir;
    const std::string path = dir.Write("shared.txt", "keep");
    HANDLE first = OpenForReading(path);
    HANDLE second = OpenForReading(path);
    EXPECT_NE(INVALID_HANDLE_VALUE, first);
    EXPECT_NE(INVALID_HANDLE_VALUE, second);
    // This open wants write access and shares nothing, so it conflicts with both readers. The
    // refusal has to come before CREATE_ALWAYS takes effect, or the content would be lost.
    EXPECT_EQ(INVALID_HANDLE_VALUE, CreateForWriting(path));
    EXPECT_EQ(uint32_t(ERROR_SHARING_VIOLATION), GetLastError());
    EXPECT_EQ("keep", ScratchFolder::Read(path)); // the refused open truncated nothing
    CloseHandle(first);
    CloseHandle(second);

    HANDLE writer = CreateForWriting(path);
    ASSERT_NE(INVALID_HANDLE_VALUE, writer);
    // The writer shares nothing, so even a reader is kept out until the handle is closed; the open
    // after that shows the claim ends with it.
    EXPECT_EQ(INVALID_HANDLE_VALUE, OpenForReading(path));
    CloseHandle(writer);
    HANDLE again = OpenForReading(path);
    EXPECT_NE(INVALID_HANDLE_VALUE, again);
    CloseHandle(again);
}

// The name is held as a string of its own because the search writes each result into the same find
// data.
struct Listed {
    std::string name;
    DWORD attributes;
};

// Gives the matches in the order the search returns them. The first call already delivers a match,
// hence the loop that tests at its end; a search that cannot start gives an empty vector, whatever
// the reason.
std::vector<Listed> List(const std::string& pattern) {
    std::vector<Listed> all;
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA(pattern.c_str(), &data);
    if (search == INVALID_HANDLE_VALUE)
        return all;
    do
        all.push_back({data.cFileName, data.dwFileAttributes});
    while (FindNextFileA(search, &data));
    // Checked before FindClose, which might change the last error. It shows that the loop ended
    // because the matches ran out and not through a failure.
    EXPECT_EQ(uint32_t(ERROR_NO_MORE_FILES), GetLastError());
    EXPECT_TRUE(FindClose(search));
    return all;
}

TEST(Files, SearchesListDotsFirstThenNamesCaseBlind) {
    ScratchFolder dir;
    dir.Write("b.txt", "1");
    dir.Write("A.zkp", "22");
    dir.Write(".hidden", "");
    dir.MakeFolder("sub");
    const std::string locked = dir.Write("c.zkp", "");
    // Done after the file is written. With no write bit left, the file must be listed as
    // read-only.
    chmod(locked.c_str(), 0444);

    const std::vector<Listed> all = List(dir / "*");
    std::vector<std::string> names;
    for (const Listed& e : all)
        names.push_back(e.name);
    EXPECT_EQ((std::vector<std::string>{".", "..", ".hidden", "A.zkp", "b.txt", "c.zkp", "sub"}),
              names);
    // Guards the fixed indexes below, which rely on the order just checked: 2 is .hidden, 3 is
    // A.zkp, 5 is c.zkp and 6 is sub.
    ASSERT_EQ(7u, all.size());
    EXPECT_EQ(DWORD(FILE_ATTRIBUTE_DIRECTORY), all[0].attributes);
    EXPECT_EQ(DWORD(FILE_ATTRIBUTE_HIDDEN), all[2].attributes);
    EXPECT_EQ(DWORD(FILE_ATTRIBUTE_NORMAL), all[3].attributes);
    EXPECT_EQ(DWORD(FILE_ATTRIBUTE_READONLY), all[5].attributes);
    EXPECT_EQ(DWORD(FILE_ATTRIBUTE_DIRECTORY), all[6].attributes);

    // As on Windows, *.* also matches names without a dot, such as sub, so both patterns must list
    // the same names in the same order.
    EXPECT_EQ(names, [&] {
        std::vector<std::string> n;
        for (const Listed& e : List(dir / "*.*"))
            n.push_back(e.name);
        return n;
    }());
    // The pattern is in capitals while the files end in .zkp, so two matches prove that case is
    // ignored.
    const std::vector<Listed> zkp = List(dir / "*.ZKP");
    ASSERT_EQ(2u, zkp.size());
    EXPECT_EQ("A.zkp", zkp[0].name);
    const std::vector<Listed> one = List(dir / "b.txt");
    ASSERT_EQ(1u, one.size());
    EXPECT_EQ("b.txt", one[0].name);

    WIN32_FIND_DATAA data;
    // The folder exists but nothing matches, which reads as a missing file; a search in a missing
    // folder reads as a missing path.
    EXPECT_EQ(INVALID_HANDLE_VALUE, FindFirstFileA((dir / "*.none").c_str(), &data));
    EXPECT_EQ(uint32_t(ERROR_FILE_NOT_FOUND), GetLastError());
    EXPECT_EQ(INVALID_HANDLE_VALUE, FindFirstFileA((dir / "missing/*").c_str(), &data));
    EXPECT_EQ(uint32_t(ERROR_PATH_NOT_FOUND), GetLastError());
}

TEST(Files, SearchReportsSizeAndTimesAsFileTimes) {
    ScratchFolder dir;
    const std::string path = dir.Write("t.txt", "12345");
    struct timespec times[2] = {{1000000000, 500}, {1200000000, 0}}; // access, write
    // File times count steps of 100 nanoseconds from 1601, and 11644473600 is the number of
    // seconds from there to 1970. The 500 nanoseconds of the access time therefore become the 5
    // added below.
    ASSERT_EQ(0, utimensat(AT_FDCWD, path.c_str(), times, 0));
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA(path.c_str(), &data);
    ASSERT_NE(INVALID_HANDLE_VALUE, search);
    FindClose(search);
    EXPECT_EQ(5u, data.nFileSizeLow);
    // (seconds + 11644473600) * 10^7 + nanoseconds / 100
    const uint64_t access = (1000000000ULL + 11644473600ULL) * 10000000ULL + 5;
    const uint64_t write = (1200000000ULL + 11644473600ULL) * 10000000ULL;
    EXPECT_EQ(uint32_t(access), data.ftLastAccessTime.dwLowDateTime);
    // The count is wider than 32 bits and is split over two fields, so the upper half needs its
    // own check.
    EXPECT_EQ(uint32_t(access >> 32), data.ftLastAccessTime.dwHighDateTime);
    EXPECT_EQ(uint32_t(write), data.ftLastWriteTime.dwLowDateTime);
}

TEST(Files, AttributesFollowPermissionsAndNames) {
    ScratchFolder dir;
    const std::string path = dir.Write("f.txt", "");
    EXPECT_EQ(DWORD(FILE_ATTRIBUTE_NORMAL), GetFileAttributesA(path.c_str()));
    // Read-only is kept in the permissions: the write bits of owner, group and others, 0222
    // together, must all be gone. FILE_ATTRIBUTE_NORMAL gives write access back.
    EXPECT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
    struct stat st;
    stat(path.c_str(), &st);
    EXPECT_EQ(0u, st.st_mode & 0222u);
    EXPECT_EQ(DWORD(FILE_ATTRIBUTE_READONLY), GetFileAttributesA(path.c_str()));
    EXPECT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(DWORD(FILE_ATTRIBUTE_NORMAL), GetFileAttributesA(path.c_str()));

    // Hidden follows from the leading dot of the name alone; no attribute is set here.
    EXPECT_EQ(DWORD(FILE_ATTRIBUTE_HIDDEN), GetFileAttributesA(dir.Write(".profile", "").c_str()));
    EXPECT_EQ(DWORD(FILE_ATTRIBUTE_DIRECTORY), GetFileAttributesA((dir.path() + "/").c_str()));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((dir / "none").c_str()));
    EXPECT_EQ(uint32_t(ERROR_FILE_NOT_FOUND), GetLastError());
    EXPECT_FALSE(SetFileAttributesA((dir / "none").c_str(), 0));
}

TEST(Files, FoldersAndTheCurrentDirectory) {
    ScratchFolder dir;
    EXPECT_TRUE(CreateDirectoryA((dir / "x").c_str(), nullptr));
    EXPECT_FALSE(CreateDirectoryA((dir / "x").c_str(), nullptr));
    EXPECT_EQ(uint32_t(ERROR_ALREADY_EXISTS), GetLastError());
    EXPECT_FALSE(CreateDirectoryA((dir / "y/z").c_str(), nullptr));
    EXPECT_EQ(uint32_t(ERROR_PATH_NOT_FOUND), GetLastError());

    // Saved because the change below would otherwise last into the tests that run after this one.
    char before[4096];
    ASSERT_GT(GetCurrentDirectoryA(sizeof before, before), 0u);
    EXPECT_TRUE(SetCurrentDirectoryA((dir / "x").c_str()));
    char now[4096];
    GetCurrentDirectoryA(sizeof now, now);
    char expected[4096];
    // The current directory is reported with links resolved, so the expected path is resolved too,
    // in case the scratch folder lies behind a link.
    ASSERT_NE(nullptr, realpath((dir / "x").c_str(), expected));
    EXPECT_STREQ(expected, now);
    EXPECT_EQ(std::string(now).size() + 1, GetCurrentDirectoryA(3, now));
    EXPECT_FALSE(SetCurrentDirectoryA((dir / "missing").c_str()));
    EXPECT_TRUE(SetCurrentDirectoryA(before));
}

TEST(Files, FullPathsResolveWithoutTheDisk) {
    char cwd[4096];
    ASSERT_GT(GetCurrentDirectoryA(sizeof cwd, cwd), 0u);
    const std::string here = cwd;
    struct Case {
        std::string name;
        std::string full;
        const char* filePart; // null: none
    };
    // The paths are worked out as text, so the folders in them need not exist. A .. removes the
    // name before it, doubled slashes become one, and .. at the root stays there. A trailing slash
    // is kept and means that there is no file part.
    const Case cases[] = {
        {"/a/b/../c//d.txt", "/a/c/d.txt", "d.txt"},
        {"/a/./b/", "/a/b/", nullptr},
        {"/../..", "/", nullptr},
        {"name", here + "/name", "name"},
        {"./x/../y", here + "/y", "y"},
    };
    for (const Case& c : cases) {
        char out[4096];
        // Starts as a pointer that is not null, so a null afterwards shows that the call stored
        // it.
        char* part = reinterpret_cast<char*>(1);
        EXPECT_EQ(c.full.size(), GetFullPathNameA(c.name.c_str(), sizeof out, out, &part))
            << c.name;
        EXPECT_EQ(c.full, out) << c.name;
        if (c.filePart)
            EXPECT_STREQ(c.filePart, part) << c.name;
        else
            EXPECT_EQ(nullptr, part) << c.name;
    }
    char small[4];
    // A buffer that is too small yields the size needed with the final zero, 10 + 1 here, whereas
    // success yields the length without it.
    EXPECT_EQ(11u, GetFullPathNameA("/a/b/c.txt", sizeof small, small, nullptr));
    EXPECT_EQ(0u, GetFullPathNameA("", sizeof small, small, nullptr));
}

TEST(Files, DrivesAreTheConfiguredRootsButNeverTheFileSystemRoot) {
    ScratchFolder dir;
    // Colons part this into three roots: the scratch folder, // and the missing folder. The middle
    // one is the file system root and must be dropped; the others must end in exactly one slash.
    const std::string roots = dir.path() + "://:" + dir.path() + "/missing//";
    ScopedEnvironment drives("ZKT_DRIVES", roots.c_str());
    char out[4096];
    // Each root ends with a zero and one more zero ends the list. The returned length counts the
    // zeros after the roots but not the last one.
    const std::string expected = dir.path() + "/" + '\0' + dir.path() + "/missing/" + '\0';
    EXPECT_EQ(expected.size(), GetLogicalDriveStringsA(sizeof out, out));
    // Built with an explicit length, since a plain conversion would stop at the zero after the
    // first root.
    EXPECT_EQ(expected + '\0', std::string(out, expected.size() + 1));
    EXPECT_EQ(expected.size() + 1, GetLogicalDriveStringsA(4, out));
    EXPECT_EQ(UINT(DRIVE_FIXED), GetDriveTypeA((dir.path() + "/").c_str()));
    // A configured root is listed even if its folder is missing; only the drive type tells the
    // difference.
    EXPECT_EQ(UINT(DRIVE_NO_ROOT_DIR), GetDriveTypeA((dir / "missing/").c_str()));

    ScopedEnvironment none("ZKT_DRIVES", "");
    EXPECT_EQ(0u, GetLogicalDriveStringsA(sizeof out, out)); // nothing but the final zero
    EXPECT_EQ(0, out[0]);
}

TEST(Files, TheWindowsFolderIsTheSettingsFolder) {
    RegistryHome home;
    // The test does not create this folder itself. That it has the folder attribute after the call
    // shows that asking for the path also makes it.
    const std::string folder = home.path() + "/made";
    ScopedEnvironment env("ZKT_HOME", folder.c_str());
    char out[4096];
    // The buffer comes before the size here, the reverse of GetCurrentDirectoryA.
    EXPECT_EQ(folder.size(), GetWindowsDirectoryA(out, sizeof out));
    EXPECT_EQ(folder, out);
    EXPECT_EQ(DWORD(FILE_ATTRIBUTE_DIRECTORY), GetFileAttributesA(folder.c_str()));
    EXPECT_EQ(folder.size() + 1, GetWindowsDirectoryA(out, 3));
}

} // namespace
