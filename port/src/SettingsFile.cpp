#include "zktport/SettingsFile.h"

#include "CopyOut.h"
#include "SettingsFolder.h"
#include "SettingsIo.h"
#include "TestHolds.h"
#include "Utf8.h"

#include "zktport/FileKinds.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

// A file by its identity.
struct FileIdentity {
    dev_t device;
    ino_t inode;
};

bool Fail(int error, const std::string& words, std::string& why) {
    why = words;
    errno = error;
    return false;
}

bool Fail(int error, std::string& why) {
    return Fail(error, std::strerror(error), why);
}

// Refuses what is no regular file: false with errno and why.
bool IsFile(const struct stat& st, std::string& why) {
    const char* kind = zkt_file_kind(st.st_mode);
    return !kind || Fail(S_ISDIR(st.st_mode) ? EISDIR : EINVAL,
                         std::string("it is ") + kind + ", not a regular file", why);
}

// Opens the regular file at path for reading without waiting on it: a
// FIFO put in its place after the look is refused as well. -1 with errno
// and why; ENOENT for a missing file.
int OpenFile(const std::string& path, std::string& why) {
    const int fd = zkt_open_regular_file(path.c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (fd >= 0)
        return fd;
    const int error = errno;
    if (error == EISDIR || error == EINVAL)
        Fail(error, "it " + zktport::NoRegularFile(path), why);
    else
        Fail(error, why);
    return -1;
}

bool ReadFrom(int fd, std::string& out) {
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0)
            out.append(buffer, size_t(n));
    return n == 0;
}

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        data += n;
        size -= size_t(n);
    }
    return true;
}

// The key of a "key value" line, as the engine scans it; false for a line
// that holds no option.
bool LineKey(const std::string& line, long long& key) {
    const char* p = line.c_str();
    char* end = nullptr;
    // The low 32 bits, as the engine keeps them.
    key = static_cast<uint32_t>(std::strtoll(p, &end, 10));
    if (end == p)
        return false;
    p = end;
    std::strtoll(p, &end, 10);
    return end != p;
}

// The last failed write, for the host to tell.
struct Failure {
    std::mutex lock;
    bool pending = false;
    std::string path;
    std::string reason;
};

Failure& TheFailure() {
    static auto* failure = new Failure;
    return *failure;
}

void NoteFailure(const std::string& path, const std::string& reason) {
    Failure& failure = TheFailure();
    std::lock_guard<std::mutex> hold(failure.lock);
    failure.pending = true;
    failure.path = path;
    failure.reason = reason;
}

const unsigned char kUtf8Mark[] = {0xEF, 0xBB, 0xBF};

// The bytes of a run of marks of n bytes each at the start of data.
size_t MarkRun(const unsigned char* data, size_t size, const unsigned char* mark, size_t n) {
    size_t at = 0;
    while (size - at >= n && std::memcmp(data + at, mark, n) == 0)
        at += n;
    return at;
}

// Text without a mark in units of width bytes (2: UTF-16, 4: UTF-32), told
// by where its zero bytes fall: in most whole units every byte but the
// first (little-endian) or the last (big-endian) is zero, as in ASCII text.
// A unit the other way round is a character all the same (U+0100, U+3000,
// a surrogate of an emoji). ZKT_TEXT_UTF16LE for little, ZKT_TEXT_UTF16BE
// for big, 0 for neither.
int UnmarkedUnits(const unsigned char* data, size_t size, size_t width) {
    size_t little = 0;
    size_t big = 0;
    const size_t units = size / width;
    for (size_t at = 0; at < units * width; at += width) {
        const unsigned char* unit = data + at;
        bool restZero = true;
        for (size_t i = 1; i + 1 < width; ++i)
            restZero = restZero && unit[i] == 0;
        if (restZero && unit[0] != 0 && unit[width - 1] == 0)
            ++little;
        else if (restZero && unit[0] == 0 && unit[width - 1] != 0)
            ++big;
    }
    if (little * 2 > units)
        return ZKT_TEXT_UTF16LE;
    if (big * 2 > units)
        return ZKT_TEXT_UTF16BE;
    return 0;
}

void AppendUtf8(std::string& out, unsigned long c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// The next code point of UTF-8 text; U+FFFD for a byte that starts no
// sequence, so that any bytes encode.
unsigned long NextUtf8(const unsigned char* text, size_t size, size_t& at) {
    unsigned long c = 0xFFFD;
    const size_t length =
        zktport::Utf8Sequence(reinterpret_cast<const char*>(text) + at, size - at, c);
    at += length ? length : 1;
    return length ? c : 0xFFFD;
}

bool Decode(const unsigned char* data, size_t size, ZktTextForm& form, std::string& text) {
    form = ZktTextForm{ZKT_TEXT_UTF8, 0, ZKT_LINE_END_LF, nullptr};
    text.clear();
    static const char* const kUtf32 = "it is UTF-32 text";
    if (size >= 4 && ((data[0] == 0xFF && data[1] == 0xFE && data[2] == 0 && data[3] == 0) ||
                      (data[0] == 0 && data[1] == 0 && data[2] == 0xFE && data[3] == 0xFF))) {
        form.unreadable = kUtf32;
        return false;
    }
    static const unsigned char le[] = {0xFF, 0xFE};
    static const unsigned char be[] = {0xFE, 0xFF};
    if ((form.marks = MarkRun(data, size, le, 2)) > 0) {
        form.encoding = ZKT_TEXT_UTF16LE;
    } else if ((form.marks = MarkRun(data, size, be, 2)) > 0) {
        form.encoding = ZKT_TEXT_UTF16BE;
    } else if ((form.marks = MarkRun(data, size, kUtf8Mark, 3)) == 0 && size > 0 &&
               std::memchr(data, 0, size)) {
        // Zero bytes, which no UTF-8 text holds: UTF-32 or UTF-16, told by
        // where they fall, or no text.
        if (UnmarkedUnits(data, size, 4) != 0) {
            form.unreadable = kUtf32;
            return false;
        }
        form.encoding = UnmarkedUnits(data, size, 2);
    }
    if (form.encoding == ZKT_TEXT_UTF8 && size > form.marks &&
        std::memchr(data + form.marks, 0, size - form.marks)) {
        form.unreadable = "it holds zero bytes, as no UTF-8 text does, and it is no UTF-16 text";
        return false;
    }
    if (form.encoding == ZKT_TEXT_UTF8) {
        text.assign(reinterpret_cast<const char*>(data) + form.marks, size - form.marks);
    } else {
        text.reserve((size - form.marks) / 2);
        if ((size - form.marks) % 2 != 0) {
            form.unreadable = "it is UTF-16 text of an odd number of bytes, its last character "
                              "cut in half";
            return false;
        }
        const bool little = form.encoding == ZKT_TEXT_UTF16LE;
        auto unit = [&](size_t at) {
            return little ? unsigned(data[at] | (data[at + 1] << 8))
                          : unsigned((data[at] << 8) | data[at + 1]);
        };
        for (size_t at = form.marks; at < size; at += 2) {
            unsigned long c = unit(at);
            if (c >= 0xD800 && c < 0xDC00 && at + 3 < size && unit(at + 2) >= 0xDC00 &&
                unit(at + 2) < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (unit(at + 2) - 0xDC00);
                at += 2;
            }
            // A lone surrogate keeps its three bytes, which no UTF-8 text
            // holds, so that a rewrite gives it back.
            AppendUtf8(text, c);
        }
    }
    const size_t end = text.find_first_of("\r\n");
    if (end != std::string::npos && text[end] == '\r')
        form.lineEnd =
            end + 1 < text.size() && text[end + 1] == '\n' ? ZKT_LINE_END_CRLF : ZKT_LINE_END_CR;
    return true;
}

std::string Encode(const ZktTextForm& form, const std::string& text, bool withMarks) {
    std::string out;
    auto unit = [&](unsigned c) {
        if (form.encoding == ZKT_TEXT_UTF16LE) {
            out += char(c & 0xFF);
            out += char(c >> 8);
        } else {
            out += char(c >> 8);
            out += char(c & 0xFF);
        }
    };
    if (withMarks && form.encoding == ZKT_TEXT_UTF8)
        for (size_t i = 0; i + 3 <= form.marks; i += 3)
            out.append(reinterpret_cast<const char*>(kUtf8Mark), 3);
    else if (withMarks)
        for (size_t i = 0; i + 2 <= form.marks; i += 2)
            unit(0xFEFF);
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (size_t at = 0; at < text.size();) {
        // UTF-8 keeps its bytes as they are, those of no sequence too (a
        // Latin-1 comment), so that a rewrite changes only what it changes.
        const unsigned long c =
            form.encoding == ZKT_TEXT_UTF8 ? bytes[at++] : NextUtf8(bytes, text.size(), at);
        if (c == 0x0A && form.lineEnd != ZKT_LINE_END_LF) {
            if (form.encoding == ZKT_TEXT_UTF8)
                out += '\r';
            else
                unit('\r');
            if (form.lineEnd == ZKT_LINE_END_CR)
                continue;
        }
        if (form.encoding == ZKT_TEXT_UTF8) {
            out += char(c);
        } else if (c >= 0x10000) {
            unit(unsigned(0xD800 + ((c - 0x10000) >> 10)));
            unit(unsigned(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            unit(unsigned(c));
        }
    }
    return out;
}

// The file's bytes and its text; false with errno and why (EILSEQ: no
// text, as form.unreadable says).
bool ReadText(const char* path, std::string& bytes, std::string& text, ZktTextForm& form,
              std::string& why) {
    form = ZktTextForm{ZKT_TEXT_UTF8, 0, ZKT_LINE_END_LF, nullptr};
    return zktport::ReadSettingsFile(path, bytes, why) &&
           zktport::DecodeSettingsText(bytes, text, form, why);
}

// The lines of the fresh options that no line of text holds.
std::string AbsentFreshOptions(const std::string& text) {
    // Lines end where the engine's reader ends them, zero bytes included.
    const std::string lineEnds("\r\n\0", 3);
    bool held[3] = {false, false, false};
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of(lineEnds, start);
        if (end == std::string::npos)
            end = text.size();
        long long key = 0;
        if (LineKey(text.substr(start, end - start), key) && key >= 3 && key <= 5)
            held[key - 3] = true;
        start = end + 1;
    }
    const std::string fresh = zkt_fresh_user_options();
    std::string absent;
    start = 0;
    for (int i = 0; i < 3; ++i) {
        const size_t end = fresh.find('\n', start) + 1;
        if (!held[i])
            absent += fresh.substr(start, end - start);
        start = end;
    }
    return absent;
}

// The file's bytes with the absent options (AbsentFreshOptions' lines, in
// key order) put in as the engine adds an option: each before the first
// line of a greater key, so that a file in key order stays so, the rest
// last, a last line without its line end getting one first. The lines
// added are in the file's encoding and line end; every line of the file
// stays as it stands.
std::string WithFreshOptions(const std::string& text, const ZktTextForm& form,
                             const std::string& absent) {
    ZktTextForm asItEnds = form;
    asItEnds.lineEnd = ZKT_LINE_END_LF;
    std::string out = Encode(asItEnds, std::string(), true);
    const std::string lineEnds("\r\n\0", 3);
    size_t next = 0;
    size_t copied = 0;
    for (size_t start = 0; start < text.size() && next < absent.size();) {
        size_t end = text.find_first_of(lineEnds, start);
        if (end == std::string::npos)
            end = text.size();
        long long key = 0;
        if (LineKey(text.substr(start, end - start), key)) {
            size_t put = next;
            long long added = 0;
            while (put < absent.size() && LineKey(absent.substr(put), added) && added < key)
                put = absent.find('\n', put) + 1;
            if (put > next) {
                out += Encode(asItEnds, text.substr(copied, start - copied), false) +
                       Encode(form, absent.substr(next, put - next), false);
                copied = start;
                next = put;
            }
        }
        start = end + 1;
    }
    std::string rest = absent.substr(next);
    if (!rest.empty() && !text.empty() && lineEnds.find(text.back()) == std::string::npos)
        rest = "\n" + rest;
    return out + Encode(asItEnds, text.substr(copied), false) + Encode(form, rest, false);
}

// Makes the settings folder when needed; false with the folder and the
// system's reason in why.
bool MakeSettingsFolder(const std::string& folder, std::string& why) {
    if (zktport::MakeFolders(folder))
        return true;
    why = "the settings folder " + folder + " cannot be made: " + std::strerror(errno);
    return false;
}

// The file a write of a name replaces: the name's own, or the one its
// symbolic links lead to, which a dangling link names before it exists.
struct Target {
    std::string path;
    bool exists = false;
    struct stat st = {};
};

// The folder part of path with its last slash; empty for a bare name.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Follows path's symbolic links to the file they lead to. False with
// errno and why: a loop of links, a dangling link whose folder is not
// there.
bool Resolve(const std::string& path, Target& target, std::string& why) {
    target.path = path;
    for (int links = 0;; ++links) {
        if (lstat(target.path.c_str(), &target.st) != 0) {
            if (errno != ENOENT)
                return Fail(errno, why);
            target.exists = false;
            if (links == 0)
                return true;
            // A dangling link: the file it names is made, where its folder is.
            const std::string folder = FolderOf(target.path);
            struct stat st;
            if (stat(folder.empty() ? "." : folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
                return true;
            return Fail(ENOENT,
                        "it is a link to " + target.path + ", whose folder " +
                            (folder.empty() ? "." : folder) + " is not there",
                        why);
        }
        if (!S_ISLNK(target.st.st_mode)) {
            target.exists = true;
            return true;
        }
        if (links == 40) // the system's own limit
            return Fail(ELOOP, why);
        std::string link(256, '\0');
        ssize_t n;
        while ((n = readlink(target.path.c_str(), link.data(), link.size())) >=
               ssize_t(link.size()))
            link.resize(link.size() * 2);
        if (n <= 0)
            return Fail(n < 0 ? errno : ENOENT, why);
        link.resize(size_t(n));
        target.path = link[0] == '/' ? link : FolderOf(target.path) + link;
    }
}

// Test hooks: ZKT_TEST_NO_EXCHANGE=1 has the writer meet every file system
// as one without the exchange of two names (NFS), ZKT_TEST_NO_LINKS=1 as
// one without hard links, the exclusive rename or the exchange (a cloud
// drive's FUSE mount: rclone, s3fs), answering as they do,
// ZKT_TEST_STALE_LINKS=1 as one whose first look at a file counts a link
// more than the file system has (a FUSE mount's kernel keeps a count a
// moment: bindfs), and ZKT_TEST_LOST_RENAMES=1 as one that answers a
// rename over a name done yet leaves an empty file there (rclone at its
// default cache mode, over a name made a moment before), for the ways it
// takes there.
struct Emulated {
    bool noExchange = false;
    bool noLinks = false;
    bool staleLinks = false;
    bool lostRenames = false;
};

const Emulated& TheEmulated() {
    static const Emulated emulated = [] {
        auto set = [](const char* name) {
            const char* value = std::getenv(name);
            return value && std::strcmp(value, "1") == 0;
        };
        Emulated e;
        e.noLinks = set("ZKT_TEST_NO_LINKS");
        e.noExchange = e.noLinks || set("ZKT_TEST_NO_EXCHANGE");
        e.staleLinks = set("ZKT_TEST_STALE_LINKS");
        e.lostRenames = set("ZKT_TEST_LOST_RENAMES");
        return e;
    }();
    return emulated;
}

// Whether the file there may be replaced: a regular file whose owner may
// write it, by its mode bits (root may write any file, yet a file the user
// made read-only stays so), and that has one name only, as a file put in
// its place would part its names and a write in place could be read half
// done. False with errno and why.
bool FileReplaceable(const Target& target, std::string& why) {
    const struct stat& st = target.st;
    if (!IsFile(st, why))
        return false;
    if (!(st.st_mode & S_IWUSR))
        return Fail(EACCES, "it is read-only: its mode is " + zktport::ModeText(st.st_mode), why);
    if (faccessat(AT_FDCWD, target.path.c_str(), W_OK, AT_EACCESS) != 0) {
        const int error = errno;
        if (error != EACCES || st.st_uid == geteuid())
            return Fail(error, why);
        return Fail(error,
                    "it belongs to " + zktport::UserName(st.st_uid) +
                        ", and this user may not write it",
                    why);
    }
    nlink_t links = st.st_nlink + (TheEmulated().staleLinks ? 1 : 0);
    // A FUSE file system's count may be the kernel's of a moment ago (bindfs
    // keeps the count a link and an unlink of the writer's own left for a
    // second): the file system is asked again.
    // Another writer's new file has two names for a moment too (linked to
    // its name, then its temporary unlinked), so the count is asked a few
    // times over a fifth of a second before the file is taken for one of
    // two names.
    for (int asked = 0; links > 1 && asked < 10; ++asked) {
        if (asked > 0)
            usleep(20000);
        struct statx now;
        if (statx(AT_FDCWD, target.path.c_str(), AT_SYMLINK_NOFOLLOW | AT_STATX_FORCE_SYNC,
                  STATX_NLINK, &now) != 0 ||
            !(now.stx_mask & STATX_NLINK))
            break;
        links = now.stx_nlink;
    }
    if (links > 1)
        return Fail(EMLINK,
                    "it has " + std::to_string(links) +
                        " names (hard links), which a new file in its place would part; keep it "
                        "under one name (a symbolic link may give it another)",
                    why);
    return true;
}

// Whether the target of path may be replaced, or made: a file that may be
// replaced, or none, in a folder that the process may write, as the new
// file arrives there. False with errno and why.
bool Replaceable(const Target& target, const std::string& path, std::string& why) {
    bool ok = !target.exists || FileReplaceable(target, why);
    // A folder that is not there fails the write in the system's words.
    std::string folder = FolderOf(target.path);
    if (folder.size() > 1)
        folder.pop_back();
    if (folder.empty())
        folder = ".";
    struct stat in;
    if (ok && stat(folder.c_str(), &in) == 0 && S_ISDIR(in.st_mode) &&
        faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
        const int error = errno;
        ok = Fail(error, "its folder " + folder + " cannot be written: " + std::strerror(error),
                  why);
    }
    if (!ok && target.path != path) {
        const int error = errno;
        why = "it is a link to " + target.path +
              (why.compare(0, 3, "it ") == 0 ? ", and that " + why.substr(3) : ": " + why);
        errno = error;
    }
    return ok;
}

// Whether the regular file at path holds exactly size bytes of data.
bool Holds(const std::string& path, const char* data, size_t size) {
    std::string why;
    const int fd = OpenFile(path, why);
    if (fd < 0)
        return false;
    std::string old;
    const bool read = ReadFrom(fd, old);
    close(fd);
    return read && old.size() == size && std::memcmp(old.data(), data, size) == 0;
}

// The temporaries being written now, for a stop signal's handler to
// remove: a slot is taken (free -> filling), its path copied, then held
// while the temporary may be there, and freed once it is renamed or
// removed. Fixed buffers and lock-free flags only, as the handler may run
// at any moment in any thread.
// A temporary exchanged with the file it replaces holds that file for a
// moment, which may be another's that came meanwhile: swapping, it is no
// temporary to remove. A made slot holds a new file being written where it
// was made (see WriteNew), removed only while it is that file, no longer
// than it is to be. A held one being removed is removing, then removed.
constexpr int kFree = 0, kFilling = 1, kHeld = 2, kSwapping = 3, kMade = 4, kRemoving = 5,
              kRemoved = 6;
struct TemporarySlot {
    std::atomic<int> state{kFree};
    char path[4097];
    dev_t device = 0; // a made file's
    ino_t inode = 0;
    off_t size = 0;
};
static_assert(std::atomic<int>::is_always_lock_free);
TemporarySlot gTemporaries[8];

// Test hook: ZKT_TEST_HUNG_REMOVAL=FIFO has a stop signal's removal of a
// temporary wait first on FIFO (opened for reading, which waits for a
// writer), as one waits on a mount that stopped answering. Read before any
// temporary is listed, as the handler may not read the environment.
char gHungRemoval[4097];

void ReadHungRemoval() {
    static const bool read = [] {
        const char* value = std::getenv("ZKT_TEST_HUNG_REMOVAL");
        if (value && std::strlen(value) < sizeof gHungRemoval)
            std::strcpy(gHungRemoval, value);
        return true;
    }();
    (void)read;
}

// The slot that holds temp; null when every slot is taken (the temporary
// is then written unlisted) or the path is longer than any slot.
TemporarySlot* HoldTemporary(const std::string& temp, int as = kHeld,
                             const struct stat* made = nullptr, size_t size = 0) {
    if (temp.size() >= sizeof gTemporaries[0].path)
        return nullptr;
    ReadHungRemoval();
    for (TemporarySlot& slot : gTemporaries) {
        int free = kFree;
        if (!slot.state.compare_exchange_strong(free, kFilling))
            continue;
        std::memcpy(slot.path, temp.c_str(), temp.size() + 1);
        if (made) {
            slot.device = made->st_dev;
            slot.inode = made->st_ino;
            slot.size = off_t(size);
        }
        slot.state = as;
        return &slot;
    }
    return nullptr;
}

void FreeTemporary(TemporarySlot* slot) {
    if (slot)
        slot->state = kFree;
}

// Test hooks: ZKT_TEST_HOLD_WRITE="NAME:FIFO" holds the process's first
// write of a file named NAME once its temporary is written and closed,
// before it takes the file's place, and ZKT_TEST_HOLD_RESERVED alike once
// a new name is made, before it is written there (see WriteNew); so that a
// test shows what a second writer or a stop signal meets there.
void HoldForTest(const std::string& target, bool reserved = false) {
    zktport::HoldForTest(reserved ? "ZKT_TEST_HOLD_RESERVED" : "ZKT_TEST_HOLD_WRITE", target);
}

bool Refused(int error) {
    errno = error;
    return false;
}

bool Exchange(const std::string& a, const std::string& b) {
    if (TheEmulated().noExchange)
        return Refused(EINVAL);
    return renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0;
}

bool RenameNoReplace(const std::string& a, const std::string& b) {
    if (TheEmulated().noLinks)
        return Refused(access(b.c_str(), F_OK) == 0 ? EEXIST : EINVAL);
    return renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_NOREPLACE) == 0;
}

bool RenameOver(const std::string& a, const std::string& b) {
    return std::rename(a.c_str(), b.c_str()) == 0 &&
           (!TheEmulated().lostRenames || truncate(b.c_str(), 0) == 0);
}

bool Link(const std::string& a, const std::string& b) {
    if (TheEmulated().noLinks)
        return Refused(EIO);
    return link(a.c_str(), b.c_str()) == 0;
}

// Whether error is a file system's answer that it has not the call asked
// (a rename's flag, a hard link) rather than the call's failure: FUSE file
// systems answer EINVAL, ENOSYS or EIO (rclone, s3fs), others ENOTSUP or
// EPERM. Where it is a failure, the way taken instead meets it too.
bool Lacks(int error) {
    return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP ||
           error == EPERM || error == EIO;
}

bool IsAt(const std::string& path, const FileIdentity& file) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && st.st_dev == file.device && st.st_ino == file.inode;
}

// Files up to this size are told by their bytes; a larger one, which no
// preset or settings file is, by its identity, size and time of change.
constexpr off_t kLookBytes = 1 << 20;

// Makes path only where no file is (EEXIST, why empty) and writes the
// bytes there, listed meanwhile for a stop signal, which removes it. A
// file made and not written whole is removed. False with errno and why.
bool WriteNew(const std::string& path, const char* data, size_t size, std::string& why,
              bool holdForTest = false) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno == EEXIST ? false : Fail(errno, why);
    struct stat st = {};
    const bool known = fstat(fd, &st) == 0;
    TemporarySlot* slot = known ? HoldTemporary(path, kMade, &st, size) : nullptr;
    if (holdForTest)
        HoldForTest(path, true);
    bool ok = WriteAll(fd, data, size) && fsync(fd) == 0;
    int error = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (!ok && known && IsAt(path, FileIdentity{st.st_dev, st.st_ino}))
        unlink(path.c_str());
    FreeTemporary(slot);
    return ok || Fail(error, why);
}

// A file system with neither the exclusive rename nor hard links (a cloud
// drive's FUSE mount) still makes a file exclusively: the new file is made
// at the name only where none is and written there, which such a mount
// keeps, where it may lose a rename over a name made a moment before. For
// that moment the name holds the file cut. temp is removed once it is
// whole. False with errno and why.
bool ArriveWritten(const std::string& temp, const std::string& target, const char* data,
                   size_t size, std::string& why) {
    if (WriteNew(target, data, size, why, true)) {
        unlink(temp.c_str());
        return true;
    }
    const int error = errno;
    if (error != EEXIST)
        why += " (its file system has neither hard links nor a rename that keeps a name taken, "
               "so the new file is written where it is made)";
    errno = error;
    return false;
}

// Puts temp, which holds the bytes, in target's place: over the file
// there, or, for a new file, only where no file of that name came
// meanwhile (EEXIST), so that of two writers making one name the second
// finds the first's file. False with errno, and why where the words are
// more than the system's.
bool Arrive(const std::string& temp, const std::string& target, bool onlyNew, const char* data,
            size_t size, std::string& why) {
    if (!onlyNew)
        return RenameOver(temp, target);
    if (RenameNoReplace(temp, target))
        return true;
    // A file system without the exclusive rename still refuses a link
    // onto a name that is there.
    if (!Lacks(errno))
        return false;
    if (Link(temp, target)) {
        unlink(temp.c_str());
        return true;
    }
    if (!Lacks(errno))
        return false;
    return ArriveWritten(temp, target, data, size, why);
}

// Arrive over the file whose look (zktport::LookAt) is only, and over no
// other that took its place (EEXIST), so that a file that came is kept
// whole: the two names are exchanged at once and the file that came out
// is looked at; where it is another, the exchange is undone. Where the
// file is gone, temp arrives as a new file. mine is temp's identity; slot
// lists temp for a stop signal. A file kept where it cannot be put back
// is named (EBUSY), and temp, which holds it, unlisted.
bool ArriveOver(const std::string& temp, const std::string& target, const std::string& only,
                const char* data, size_t size, const FileIdentity& mine, TemporarySlot* slot,
                std::string& why) {
    if (slot)
        slot->state = kSwapping;
    const bool exchanged = Exchange(temp, target);
    const int error = errno;
    std::string seen;
    if (exchanged) {
        if (zktport::LookAt(temp, seen) && seen == only) {
            unlink(temp.c_str());
            if (slot)
                slot->state = kHeld;
            return true;
        }
        Exchange(temp, target);
        // Yet another file came between the two exchanges: temp holds it.
        if (!IsAt(temp, mine))
            return Fail(EBUSY,
                        "another file was moved onto it while it was saved, and yet another "
                        "after that; the later is kept as " +
                            temp,
                        why);
        if (slot)
            slot->state = kHeld;
        return Fail(EEXIST, why);
    }
    if (slot)
        slot->state = kHeld;
    if (error == ENOENT)
        return Arrive(temp, target, true, data, size, why);
    if (!Lacks(error))
        return Fail(error, why);
    // A file system without the exchange (NFS, a cloud drive's FUSE mount)
    // has the file there looked at and the new one renamed over it: one
    // rename, which such a mount keeps. A file moved onto the name in the
    // moment between is replaced.
    if (!zktport::LookAt(target, seen))
        return errno == ENOENT ? Arrive(temp, target, true, data, size, why) : Fail(errno, why);
    if (seen != only)
        return Fail(EEXIST, why);
    return RenameOver(temp, target) || Fail(errno, why);
}

// zkt_settings_replace, or zkt_settings_create where onlyNew, with the
// words of a failure in why. Given only, the look of the file that may be
// replaced (empty for none), another file at the name is EEXIST; where no
// file is there, the new one is made. Given still, it is asked last before
// the new file takes the name: false replaces nothing (EAGAIN).
bool ReplaceFile(const char* path, const char* data, size_t size, bool onlyNew, std::string& why,
                 const std::string* only = nullptr, const std::function<bool()>* still = nullptr) {
    Target target;
    if (!Resolve(path, target, why))
        return false;
    if (only && !target.exists)
        onlyNew = true;
    if (onlyNew && target.exists)
        return Fail(EEXIST, why);
    // A file that holds the bytes already is left alone, whatever it is.
    if (target.exists && S_ISREG(target.st.st_mode) && size_t(target.st.st_size) == size &&
        Holds(target.path, data, size))
        return true;
    if (!Replaceable(target, path, why))
        return false;
    // A file that could be replaced and was not asked about is asked about.
    if (only && only->empty() && target.exists)
        return Fail(EEXIST, why);
    // The temporary lies beside the file a link leads to, so that the
    // rename replaces that file and the link stays.
    static std::atomic<unsigned> counter{0};
    const std::string temp = target.path + ".tmp." + std::to_string(getpid()) + "." +
                             std::to_string(counter.fetch_add(1));
    TemporarySlot* slot = HoldTemporary(temp);
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int error = errno;
        FreeTemporary(slot);
        return Fail(error, why);
    }
    bool ok = true;
    if (target.exists) {
        // The file keeps its owner where the process may give it away
        // (root; elsewhere another user's file becomes the process's, as
        // any replacement makes it), then its mode, which a change of owner
        // would clear the set-ID bits of.
        struct stat made;
        if (fstat(fd, &made) == 0 &&
            (made.st_uid != target.st.st_uid || made.st_gid != target.st.st_gid))
            ok = fchown(fd, target.st.st_uid, target.st.st_gid) == 0 || errno == EPERM;
        ok = ok && fchmod(fd, target.st.st_mode & 07777) == 0;
    }
    ok = ok && WriteAll(fd, data, size) && fsync(fd) == 0;
    struct stat written = {};
    ok = ok && fstat(fd, &written) == 0;
    const FileIdentity mine{written.st_dev, written.st_ino};
    int error = ok ? 0 : errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok)
        HoldForTest(target.path);
    if (ok && still && !(*still)()) {
        ok = false;
        error = EAGAIN;
    }
    std::string arriveWhy;
    if (ok &&
        !(only && !onlyNew ? ArriveOver(temp, target.path, *only, data, size, mine, slot, arriveWhy)
                           : Arrive(temp, target.path, onlyNew, data, size, arriveWhy))) {
        ok = false;
        error = errno;
    }
    if (ok) {
        FreeTemporary(slot);
        return true;
    }
    why = arriveWhy.empty() ? std::strerror(error) : arriveWhy;
    // A file that came and is kept in the temporary's place stays; the
    // temporary is removed already otherwise.
    if (error == EBUSY && !arriveWhy.empty()) {
        FreeTemporary(slot);
        errno = error;
        return false;
    }
    if (unlink(temp.c_str()) != 0)
        why += "; the temporary " + temp + " is left (it may be deleted)";
    FreeTemporary(slot);
    errno = error;
    return false;
}

// Whether path reads back the bytes; where it does not, what it reads, in
// what.
bool ReadsBack(const std::string& path, const char* data, size_t size, std::string& what) {
    std::string why;
    const int fd = OpenFile(path, why);
    if (fd < 0) {
        what = errno == ENOENT ? "it is not there" : "it cannot be read back: " + why;
        return false;
    }
    std::string back;
    const bool read = ReadFrom(fd, back);
    const int error = errno;
    close(fd);
    if (!read)
        what = std::string("it cannot be read back: ") + std::strerror(error);
    else if (back.size() == size && std::memcmp(back.data(), data, size) == 0)
        return true;
    else if (back.empty())
        what = "it reads back empty";
    else
        what = "it reads back " + std::to_string(back.size()) + " bytes that are not those saved";
    return false;
}

// ReplaceFile, a failure noted for the host.
bool Replace(const char* path, const char* data, size_t size, bool onlyNew, std::string& why,
             const std::string* only = nullptr) {
    if (ReplaceFile(path, data, size, onlyNew, why, only))
        return true;
    const int error = errno;
    // A name taken is the caller's to ask about, no failure.
    if (error == EEXIST && (onlyNew || only))
        return false;
    NoteFailure(path, why);
    errno = error;
    return false;
}

} // namespace

namespace zktport {

bool ReadSettingsFile(const std::string& path, std::string& out, std::string& why,
                      struct stat* read) {
    out.clear();
    if (read)
        *read = {};
    const int fd = OpenFile(path, why);
    if (fd < 0)
        return errno == ENOENT;
    struct stat st;
    if (fstat(fd, &st) == 0 && st.st_size > 0)
        out.reserve(size_t(st.st_size));
    bool ok = ReadFrom(fd, out) || Fail(errno, why);
    // Looked at once read, so that a change while it was read shows.
    if (ok && read && fstat(fd, read) != 0)
        *read = {};
    const int error = errno;
    close(fd);
    errno = error;
    return ok;
}

bool DecodeSettingsText(const std::string& bytes, std::string& text, ZktTextForm& form,
                        std::string& why) {
    if (Decode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), form, text))
        return true;
    why = form.unreadable;
    errno = EILSEQ;
    return false;
}

bool SettingsReplaceable(const std::string& path, std::string& why) {
    Target target;
    return Resolve(path, target, why) && Replaceable(target, path, why);
}

bool ReadSettingsText(const std::string& path, std::string& bytes, std::string& text,
                      ZktTextForm& form, std::string& why) {
    return ReadText(path.c_str(), bytes, text, form, why);
}

std::string EncodeSettingsText(const ZktTextForm& form, const std::string& text) {
    // The lines end as the text ends them.
    ZktTextForm asItEnds = form;
    asItEnds.lineEnd = ZKT_LINE_END_LF;
    return Encode(asItEnds, text, true);
}

bool LookAt(const std::string& path, std::string& look) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return false;
    look = "#" + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + ":" +
           std::to_string(st.st_size) + ":" + std::to_string(st.st_mtim.tv_sec) + "." +
           std::to_string(st.st_mtim.tv_nsec);
    if (!S_ISREG(st.st_mode) || st.st_size > kLookBytes)
        return true;
    std::string why;
    const int fd = OpenFile(path, why);
    if (fd < 0)
        return errno != ENOENT;
    std::string bytes;
    if (ReadFrom(fd, bytes) && off_t(bytes.size()) <= kLookBytes)
        look = "=" + bytes;
    close(fd);
    return true;
}

bool ReplaceOnly(const std::string& path, const void* data, size_t size, const std::string& only) {
    const char* bytes = static_cast<const char*>(data);
    std::string why;
    if (!Replace(path.c_str(), bytes, size, false, why, &only))
        return false;
    // A mount may answer a write done that it then loses (rclone at its
    // default cache mode): the save is told made only once it reads back.
    std::string what;
    if (ReadsBack(path, bytes, size, what))
        return true;
    why = "its file system answered the save done, yet " + what;
    Target target;
    std::string unresolved;
    const std::string beside = (Resolve(path, target, unresolved) ? target.path : path) +
                               ".saved." + std::to_string(getpid()) + ".";
    static std::atomic<unsigned> counter{0};
    std::string kept;
    std::string keptWhy;
    for (int tries = 0; tries < 100; ++tries) {
        const std::string name = beside + std::to_string(counter.fetch_add(1));
        if (!WriteNew(name, bytes, size, keptWhy)) {
            if (errno == EEXIST && keptWhy.empty())
                continue;
            keptWhy = name + ": " + keptWhy;
        } else if (ReadsBack(name, bytes, size, keptWhy)) {
            kept = name;
        } else {
            keptWhy = name + ": " + keptWhy;
        }
        break;
    }
    if (kept.empty() && keptWhy.empty())
        keptWhy = std::strerror(EEXIST);
    why += only.empty() ? ": " : ": the file the yes was for is replaced, and ";
    why += kept.empty() ? "what was saved could not be kept beside it either (" + keptWhy + ")"
                        : "what was saved is kept as " + kept;
    NoteFailure(path, why);
    errno = EIO;
    return false;
}

bool ReplaceSettingsFile(const std::string& path, const std::string& bytes, std::string& why) {
    return ReplaceFile(path.c_str(), bytes.data(), bytes.size(), false, why);
}

bool ReplaceSettingsFileIf(const std::string& path, const std::string& bytes, std::string& why,
                           const std::function<bool()>& still) {
    return ReplaceFile(path.c_str(), bytes.data(), bytes.size(), false, why, nullptr, &still);
}

} // namespace zktport

namespace {

std::mutex gLockWordsLock;

// The words of each lock file refused, by its path; under gLockWordsLock.
std::map<std::string, std::string>& LockWords() {
    static auto* words = new std::map<std::string, std::string>;
    return *words;
}

using zktport::BrokenLinkKind;

// Why the lock file at path, which is there, cannot be opened (error):
// the words after its name.
std::string LockRefusal(const std::string& path, int error) {
    if (error == EISDIR || error == EINVAL)
        return zktport::NoRegularFile(path);
    const std::string broken = BrokenLinkKind(path, error);
    if (!broken.empty())
        return "is " + broken + ", not a regular file";
    return std::string("cannot be opened: ") + std::strerror(error);
}

} // namespace

std::string zktport::LockFileRefusal(const std::string& lockPath) {
    std::lock_guard<std::mutex> hold(gLockWordsLock);
    const auto words = LockWords().find(lockPath);
    return words != LockWords().end() ? words->second : zktport::NoRegularFile(lockPath);
}

std::string zktport::LockFileKind(const std::string& lockPath) {
    const char* kind = zkt_path_kind(lockPath.c_str());
    if (kind)
        return kind;
    struct stat st;
    return stat(lockPath.c_str(), &st) == 0 ? std::string() : BrokenLinkKind(lockPath, errno);
}

extern "C" int zkt_settings_lock(const char* lockPath, int exclusive) {
    if (!lockPath)
        return -1;
    // A reader makes no lock file: every change is a rename, which no
    // reader sees half done. Opened as every settings file is, so that a
    // FIFO or a device in its place never waits.
    const int fd = zkt_open_regular_file(
        lockPath, exclusive ? O_RDWR | O_CREAT | O_CLOEXEC : O_RDONLY | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int error = errno;
        struct stat there;
        // Where none is there and none can be made, the folder takes no
        // file, and the write that follows fails in its own words. One that
        // is there and cannot be opened (a FIFO, a folder, a link to no
        // file, a file of no write permission) locks nothing: a writer
        // writes nothing, a reader reads without it.
        const bool refused = error == EISDIR || error == EINVAL ||
                             !BrokenLinkKind(lockPath, error).empty() ||
                             (exclusive && lstat(lockPath, &there) == 0);
        if (!refused)
            return -1;
        const std::string words = LockRefusal(lockPath, error);
        {
            std::lock_guard<std::mutex> hold(gLockWordsLock);
            LockWords()[lockPath] = words;
        }
        // No change is written without the lock: the host is told why.
        if (exclusive)
            NoteFailure(lockPath, "it " + words);
        errno = error;
        return ZKT_SETTINGS_LOCK_REFUSED;
    }
    while (flock(fd, exclusive ? LOCK_EX : LOCK_SH) != 0)
        if (errno != EINTR) {
            close(fd);
            return -1;
        }
    return fd;
}

extern "C" void zkt_settings_unlock(int lock) {
    if (lock >= 0)
        close(lock);
}

extern "C" int zkt_settings_replace(const char* path, const void* data, size_t size) {
    if (!path || (size && !data)) {
        errno = EINVAL;
        return 0;
    }
    std::string why;
    return Replace(path, static_cast<const char*>(data), size, false, why) ? 1 : 0;
}

extern "C" int zkt_settings_create(const char* path, const void* data, size_t size) {
    if (!path || (size && !data)) {
        errno = EINVAL;
        return 0;
    }
    std::string why;
    return Replace(path, static_cast<const char*>(data), size, true, why) ? 1 : 0;
}

extern "C" int zkt_settings_target(const char* path, char* target, size_t* targetSize, char* why,
                                   size_t* whySize) {
    Target found;
    std::string words;
    if (!path) {
        errno = EINVAL;
        return 0;
    }
    const bool ok = Resolve(path, found, words) && Replaceable(found, path, words);
    const int error = errno;
    auto copy = [](const std::string& text, char* out, size_t* size) {
        if (!size)
            return;
        if (out && *size)
            zktport::CopyOut(text, out, *size);
        *size = text.size();
    };
    copy(ok ? found.path : std::string(), target, targetSize);
    copy(ok ? std::string() : words, why, whySize);
    errno = error;
    return ok ? 1 : 0;
}

extern "C" void zkt_settings_remove_temporaries(void) {
    for (TemporarySlot& slot : gTemporaries) {
        int state = slot.state.load();
        if (state == kMade) {
            // Only while the name still holds the file being made there.
            struct stat st;
            if (lstat(slot.path, &st) == 0 && st.st_dev == slot.device && st.st_ino == slot.inode &&
                st.st_size <= slot.size)
                unlink(slot.path);
            continue;
        }
        if (state != kHeld || !slot.state.compare_exchange_strong(state, kRemoving))
            continue;
        if (gHungRemoval[0])
            close(open(gHungRemoval, O_RDONLY | O_CLOEXEC));
        unlink(slot.path);
        state = kRemoving;
        slot.state.compare_exchange_strong(state, kRemoved);
    }
}

extern "C" void zkt_settings_temporaries_left(void (*each)(const char* path)) {
    for (TemporarySlot& slot : gTemporaries) {
        const int state = slot.state.load();
        if (state == kHeld || state == kSwapping || state == kRemoving || state == kMade)
            each(slot.path);
    }
}

extern "C" const char* zkt_fresh_user_options(void) {
    return "3 1\n4 268435456\n5 3\n";
}

extern "C" size_t zkt_decode_settings_text(const void* data, size_t size, ZktTextForm* form,
                                           char* out, size_t outSize) {
    ZktTextForm found;
    std::string text;
    const bool ok = Decode(static_cast<const unsigned char*>(data), data ? size : 0, found, text);
    if (form)
        *form = found;
    if (!ok)
        return ZKT_TEXT_UNREADABLE;
    if (out)
        std::memcpy(out, text.data(), text.size() < outSize ? text.size() : outSize);
    return text.size();
}

extern "C" size_t zkt_encode_settings_text(const ZktTextForm* form, const char* text, size_t size,
                                           int withMarks, void* out, size_t outSize) {
    const ZktTextForm plain = {ZKT_TEXT_UTF8, 0, ZKT_LINE_END_LF, nullptr};
    const std::string bytes = Encode(
        form ? *form : plain, text ? std::string(text, size) : std::string(), withMarks != 0);
    if (out)
        std::memcpy(out, bytes.data(), bytes.size() < outSize ? bytes.size() : outSize);
    return bytes.size();
}

extern "C" char* zkt_read_settings_text(const char* path, size_t* length, ZktTextForm* form) {
    ZktTextForm found;
    std::string bytes;
    std::string text;
    std::string why;
    if (!path) {
        errno = EINVAL;
        return nullptr;
    }
    const bool ok = ReadText(path, bytes, text, found, why);
    const int error = errno;
    if (form)
        *form = found;
    if (!ok) {
        errno = error;
        return nullptr;
    }
    char* out = static_cast<char*>(std::malloc(text.size() + 1));
    if (!out) {
        errno = ENOMEM;
        return nullptr;
    }
    std::memcpy(out, text.data(), text.size());
    out[text.size()] = 0;
    if (length)
        *length = text.size();
    return out;
}

extern "C" int zkt_rewrite_settings_text(const char* path, const char* text, size_t size) {
    if (!path || (size && !text)) {
        errno = EINVAL;
        return 0;
    }
    ZktTextForm form;
    std::string bytes;
    std::string old;
    std::string why;
    if (!ReadText(path, bytes, old, form, why)) {
        const int error = errno;
        NoteFailure(path, why);
        errno = error;
        return 0;
    }
    const std::string encoded = zktport::EncodeSettingsText(form, std::string(text, size));
    return Replace(path, encoded.data(), encoded.size(), false, why) ? 1 : 0;
}

extern "C" int zkt_take_settings_failure(char* path, size_t pathSize, char* reason,
                                         size_t reasonSize) {
    Failure& failure = TheFailure();
    std::lock_guard<std::mutex> hold(failure.lock);
    if (!failure.pending)
        return 0;
    failure.pending = false;
    zktport::CopyOut(failure.path, path, pathSize);
    zktport::CopyOut(failure.reason, reason, reasonSize);
    return 1;
}

extern "C" int zkt_user_options_usable(char* remedy, size_t remedySize) {
    zktport::CopyOut(std::string(), remedy, remedySize);
    const std::string folder = zktport::SettingsFolder();
    std::string problem;
    if (folder.empty())
        problem = "no settings folder can be named: neither ZKT_HOME, XDG_CONFIG_HOME nor a home "
                  "folder is set";
    else if (MakeSettingsFolder(folder, problem) && access(folder.c_str(), W_OK) != 0)
        problem = "the settings folder " + folder + " cannot be written: " + std::strerror(errno);
    if (!problem.empty()) {
        zktport::CopyOut("let ZKT_HOME name a folder that can be written (" + problem + ")", remedy,
                         remedySize);
        return 0;
    }
    const std::string path = folder + "/" ZKT_USER_OPTIONS_FILE;
    std::string bytes;
    std::string text;
    ZktTextForm form;
    std::string why;
    if (!ReadText(path.c_str(), bytes, text, form, why))
        problem = (errno == EILSEQ ? "save " + path + " as UTF-8 or UTF-16 text"
                                   : "let " + path + " be a text file") +
                  " (it cannot be read: " + why + ")";
    else if (!zktport::SettingsReplaceable(path, why))
        problem = "let " + path + " be written (" + why + ")";
    zktport::CopyOut(problem, remedy, remedySize);
    return problem.empty() ? 1 : 0;
}

extern "C" int zkt_seed_user_options(char* why, size_t whySize) {
    zktport::CopyOut(std::string(), why, whySize);
    const std::string folder = zktport::SettingsFolder();
    if (folder.empty())
        return 1;
    std::string unmade;
    if (!MakeSettingsFolder(folder, unmade)) {
        zktport::CopyOut(unmade, why, whySize);
        return 0;
    }
    const std::string path = folder + "/" ZKT_USER_OPTIONS_FILE;
    std::string bytes;
    std::string text;
    ZktTextForm form;
    std::string reason;
    // A file that holds the options already needs no lock, nor a lock file.
    if (ReadText(path.c_str(), bytes, text, form, reason) && AbsentFreshOptions(text).empty())
        return 1;
    const std::string lockPath = path + ".lock";
    ZktSettingsLock lock(lockPath.c_str(), true);
    if (lock.Refused()) {
        zktport::CopyOut("its lock file " + lockPath + " " + zktport::LockFileRefusal(lockPath) +
                             "; " + path + " is left as it is",
                         why, whySize);
        return 0;
    }
    if (!ReadText(path.c_str(), bytes, text, form, reason)) {
        zktport::CopyOut(path + " cannot be read: " + reason + "; it is left as it is", why,
                         whySize);
        return 0;
    }
    const std::string added = AbsentFreshOptions(text);
    if (added.empty())
        return 1;
    const std::string seeded = WithFreshOptions(text, form, added);
    if (!Replace(path.c_str(), seeded.data(), seeded.size(), false, reason)) {
        zktport::CopyOut("cannot write " + path + ": " + reason, why, whySize);
        return 0;
    }
    return 1;
}
