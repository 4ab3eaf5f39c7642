// PNG output: a frame is written whole or not at all. A write cut short by
// a full disk (here a file-size limit) fails naming the file and the
// system's reason, leaves no fragment and keeps the file an earlier render
// wrote under that name.
#include "PngImage.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace zkthost;
namespace fs = std::filesystem;

namespace {

std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Noise at 16 bits, so that the file is some tens of kilobytes.
struct Frame {
    explicit Frame(int32_t side, uint32_t seed) : pixels(size_t(side) * size_t(side)) {
        for (PF_Pixel16& p : pixels) {
            seed = seed * 1664525u + 1013904223u;
            p = PF_Pixel16{0x8000, uint16_t(seed >> 17), uint16_t(seed >> 9 & 0x7FFF), 7};
        }
        world.width = world.height = side;
        world.rowbytes = side * 8;
        world.world_flags = PF_WorldFlag_DEEP;
        world.data = pixels.data();
    }
    std::vector<PF_Pixel16> pixels;
    PF_LayerDef world = {};
};

// A write's stop asked of a function; its temporary made as without a run.
struct AskedStops : WriteStops {
    explicit AskedStops(bool (*ask)()) : ask(ask) {}
    bool Stopped() const override { return ask(); }
    bool (*ask)();
};

struct Outcome {
    bool written;
    std::string error;
};

// The write in a child process under a file-size limit (0: none), with
// SIGXFSZ ignored as zkt-host ignores it: the write fails with EFBIG. As
// uid, when given, which is how root meets a folder's permission bits.
Outcome WriteInChild(const std::string& path, const PF_LayerDef& world, rlim_t limit,
                     bool (*stopped)() = nullptr, uid_t uid = 0) {
    int channel[2];
    if (pipe(channel) != 0)
        return {true, "no pipe"};
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        std::signal(SIGXFSZ, SIG_IGN);
        if (limit) {
            const rlimit cap{limit, limit};
            setrlimit(RLIMIT_FSIZE, &cap);
        }
        if (uid && (setgid(uid) != 0 || setuid(uid) != 0))
            _exit(3);
        std::string error;
        AskedStops stops(stopped);
        const std::string answer =
            (PngFrame::Write(path, world, error, stopped ? &stops : nullptr) ? "1" : "0") + error;
        if (write(channel[1], answer.data(), answer.size()) < 0)
            _exit(2);
        _exit(0);
    }
    close(channel[1]);
    std::string answer;
    char buffer[512];
    for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;)
        answer.append(buffer, size_t(n));
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (answer.empty())
        return {true, "the child said nothing"};
    return {answer[0] == '1', answer.substr(1)};
}

TEST(PngOutput, AWriteCutShortKeepsTheEarlierFileAndLeavesNoFragment) {
    const fs::path folder = fs::path(::testing::TempDir()) / "zkt-png-output";
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string path = (folder / "frame.png").string();
    const Frame earlier(8, 1), frame(96, 2);
    std::string error;
    ASSERT_TRUE(PngFrame::Write(path, frame.world, error)) << error;
    const uintmax_t size = fs::file_size(path);
    ASSERT_GT(size, 4096u);
    ASSERT_TRUE(PngFrame::Write(path, earlier.world, error)) << error;
    const std::string kept = Bytes(path);
    // One block, and just under the whole file: the last bytes are the
    // ones only the flush and the close write out.
    for (const rlim_t limit : {rlim_t(1024), rlim_t(size - 1), rlim_t(size - 46)}) {
        SCOPED_TRACE(limit);
        const Outcome o = WriteInChild(path, frame.world, limit);
        EXPECT_FALSE(o.written);
        EXPECT_NE(std::string::npos, o.error.find("cannot write " + path + ": File too large"))
            << o.error;
        EXPECT_EQ(kept, Bytes(path));
        EXPECT_EQ(1, std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
    }
    // With room the new frame replaces the old one whole.
    const Outcome o = WriteInChild(path, frame.world, rlim_t(size));
    EXPECT_TRUE(o.written) << o.error;
    PngFrame read;
    ASSERT_TRUE(read.Read(path, error)) << error;
    EXPECT_EQ(96, read.Width());
    EXPECT_EQ(1, std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
    fs::remove_all(folder);
}

// How many times the writer has asked whether to stop, and at which ask
// the answer is yes (0: never).
int gStopAsks = 0;
int gStopAt = 0;
bool StopAtAsk() {
    return ++gStopAsks == gStopAt;
}

// A stop signal at any moment of a write: the write fails naming the file,
// leaves no temporary and keeps the earlier file.
TEST(PngOutput, AStopAtAnyMomentOfTheWriteKeepsTheEarlierFileAndLeavesNoFragment) {
    const fs::path folder = fs::path(::testing::TempDir()) / "zkt-png-stop";
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string path = (folder / "frame.png").string();
    const Frame earlier(8, 1), frame(96, 2);
    std::string error;
    ASSERT_TRUE(PngFrame::Write(path, earlier.world, error)) << error;
    const std::string kept = Bytes(path);
    gStopAsks = 0;
    gStopAt = 0;
    AskedStops stopAtAsk(StopAtAsk);
    ASSERT_TRUE(PngFrame::Write(path + ".full.png", frame.world, error, &stopAtAsk)) << error;
    fs::remove(path + ".full.png");
    const int asks = gStopAsks;
    ASSERT_GT(asks, 1);
    for (int at = 1; at <= asks; ++at) {
        SCOPED_TRACE(at);
        gStopAsks = 0;
        gStopAt = at;
        error.clear();
        EXPECT_FALSE(PngFrame::Write(path, frame.world, error, &stopAtAsk));
        EXPECT_EQ("stopped writing " + path + " at a signal; the frame is not written", error);
        EXPECT_EQ(kept, Bytes(path));
        EXPECT_EQ(1, std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
    }
    fs::remove_all(folder);
}

// The folder made read-only at the given ask of the writer; the write
// stops there when told to.
std::string gLockedFolder;
bool gStopWhenLocked = false;
bool LockAtAsk() {
    if (++gStopAsks != gStopAt)
        return false;
    chmod(gLockedFolder.c_str(), 0555);
    return gStopWhenLocked;
}

// Whether every folder above path lets others through.
bool OthersReach(fs::path path) {
    for (path = fs::absolute(path).parent_path(); !path.empty(); path = path.parent_path()) {
        struct stat st;
        if (stat(path.c_str(), &st) != 0 || !(st.st_mode & S_IXOTH))
            return false;
        if (path == path.root_path())
            return true;
    }
    return true;
}

// A failed write whose temporary cannot be removed, the folder made
// read-only during the write (a stop at the first row; the rename after the
// last ask): the failure names the file left, which is the folder's only
// new file, and the earlier file is kept.
TEST(PngOutput, ATemporaryThatCannotBeRemovedIsNamed) {
    const fs::path folder = fs::path(::testing::TempDir()) / "zkt-png-locked";
    fs::remove_all(folder);
    fs::create_directories(folder);
    // Root passes permission bits by: the writer runs as nobody then.
    const uid_t uid = geteuid() == 0 ? 65534 : 0;
    if (uid && !OthersReach(folder))
        GTEST_SKIP() << "nobody cannot reach " << folder;
    const std::string path = (folder / "frame.png").string();
    const Frame earlier(8, 1), frame(96, 2);
    std::string error;
    ASSERT_TRUE(PngFrame::Write(path, earlier.world, error)) << error;
    const std::string kept = Bytes(path);
    // The writer's own folder and file: a file it may not write is refused
    // before any temporary is made.
    if (uid) {
        ASSERT_EQ(0, chown(folder.c_str(), uid, uid));
        ASSERT_EQ(0, chown(path.c_str(), uid, uid));
    }
    gStopAsks = 0;
    gStopAt = 0;
    AskedStops stopAtAsk(StopAtAsk);
    ASSERT_TRUE(PngFrame::Write(path + ".full.png", frame.world, error, &stopAtAsk)) << error;
    fs::remove(path + ".full.png");
    const int asks = gStopAsks;
    gLockedFolder = folder.string();
    const struct {
        int at;
        bool stop;
        std::string said;
    } cases[] = {
        {2, true, "stopped writing " + path + " at a signal; the frame is not written"},
        {asks, false, "cannot write " + path + ": " + std::strerror(EACCES)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.at);
        gStopAsks = 0;
        gStopAt = c.at;
        gStopWhenLocked = c.stop;
        const Outcome o = WriteInChild(path, frame.world, 0, LockAtAsk, uid);
        chmod(folder.c_str(), 0755);
        EXPECT_FALSE(o.written);
        std::vector<std::string> added;
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path() != path)
                added.push_back(entry.path().string());
        ASSERT_EQ(1u, added.size()) << o.error;
        EXPECT_EQ(0u, fs::path(added[0]).filename().string().rfind(".frame.png.", 0));
        EXPECT_EQ(c.said + "; its temporary file " + added[0] +
                      " is left (it cannot be removed: " + std::strerror(EACCES) + ")",
                  o.error);
        EXPECT_EQ(kept, Bytes(path));
        fs::remove(added[0]);
    }
    fs::remove_all(folder);
}

// The folder moved away at the given ask of the writer (to FOLDER.old),
// made read-only there when asked; the write stops there when told to.
std::string gMovedFolder;
bool gLockWhenMoved = false;
bool MoveAtAsk() {
    if (++gStopAsks != gStopAt)
        return false;
    rename(gMovedFolder.c_str(), (gMovedFolder + ".old").c_str());
    if (gLockWhenMoved)
        chmod((gMovedFolder + ".old").c_str(), 0555);
    return gStopWhenLocked;
}

// A frame whose folder is moved away while it is written (a stop at the
// first row; the rename after the last ask, which finds no folder at the
// name): its temporary is removed where it is, in the moved folder, or,
// where that folder cannot be written, named there. The earlier file is
// kept, moved with its folder.
TEST(PngOutput, AFrameWhoseFolderIsMovedAwayRemovesItsTemporaryWhereItIs) {
    const fs::path folder = fs::path(::testing::TempDir()) / "zkt-png-moved";
    const fs::path moved = folder.string() + ".old";
    const uid_t uid = geteuid() == 0 ? 65534 : 0;
    const std::string path = (folder / "frame.png").string();
    const Frame earlier(8, 1), frame(96, 2);
    std::string error;
    gStopAsks = 0;
    gStopAt = 0;
    AskedStops stopAtAsk(StopAtAsk);
    fs::create_directories(folder);
    ASSERT_TRUE(PngFrame::Write(path, frame.world, error, &stopAtAsk)) << error;
    const int asks = gStopAsks;
    gMovedFolder = folder.string();
    const struct {
        int at;
        bool stop, locked;
        std::string said;
    } cases[] = {
        {2, true, false, "stopped writing " + path + " at a signal; the frame is not written"},
        {asks, false, false, "cannot write " + path + ": " + std::strerror(ENOENT)},
        {2, true, true, "stopped writing " + path + " at a signal; the frame is not written"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.at) + (c.locked ? ", locked" : ""));
        if (c.locked && uid && !OthersReach(folder)) {
            std::cout << "skipped: nobody cannot reach " << folder << "\n";
            continue;
        }
        fs::remove_all(folder);
        fs::remove_all(moved);
        fs::create_directories(folder);
        ASSERT_TRUE(PngFrame::Write(path, earlier.world, error)) << error;
        const std::string kept = Bytes(path);
        if (c.locked && uid) {
            ASSERT_EQ(0, chown(folder.c_str(), uid, uid));
            ASSERT_EQ(0, chown(path.c_str(), uid, uid));
        }
        gStopAsks = 0;
        gStopAt = c.at;
        gStopWhenLocked = c.stop;
        gLockWhenMoved = c.locked;
        const Outcome o = WriteInChild(path, frame.world, 0, MoveAtAsk, c.locked ? uid : 0);
        chmod(moved.c_str(), 0755);
        EXPECT_FALSE(o.written);
        EXPECT_FALSE(fs::exists(folder));
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(moved))
            if (entry.path().filename() != "frame.png")
                left.push_back(entry.path().string());
        if (c.locked) {
            ASSERT_EQ(1u, left.size()) << o.error;
            EXPECT_EQ(c.said + "; its temporary file " + left[0] +
                          " is left (it cannot be removed: " + std::strerror(EACCES) + ")",
                      o.error);
        } else {
            EXPECT_TRUE(left.empty()) << left[0];
            EXPECT_EQ(c.said, o.error);
        }
        EXPECT_EQ(kept, Bytes((moved / "frame.png").string()));
    }
    fs::remove_all(folder);
    fs::remove_all(moved);
}

TEST(PngOutput, AFolderThatIsNotThereIsNamedWithTheSystemsReason) {
    const Frame frame(4, 3);
    const std::string path = ::testing::TempDir() + "zkt-no-such-folder/out.png";
    std::string error;
    EXPECT_FALSE(PngFrame::Write(path, frame.world, error));
    EXPECT_EQ("cannot create " + path + ": No such file or directory", error);
}

} // namespace
