// Loading a module from the file the module check read. An update in
// place (cmake --install, install, tar x) takes a file's name from it and
// writes a new one under that name, so the loader, which opens the file by
// its name again, may map a file still being written, and touches past its
// end. Each file is held open from the check on and the loader is given
// that open file (/proc/self/fd/N); the object goes by the path it was
// checked at in the loader's list of objects, which debuggers and
// symbolizers read: given by the loader's audit library (port/audit) as
// the loader adds the object, where zkt-host's start handed it on, else
// once the object is mapped.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct link_map;

namespace zktport {

// Whether a file is as it was when looked at before: its bytes (changed)
// and its mode, owner and links (statusChanged, which no tool sets back).
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec changed = {};
    timespec statusChanged = {};
    bool operator==(const FileStamp& o) const {
        return device == o.device && inode == o.inode && size == o.size &&
               changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec &&
               statusChanged.tv_sec == o.statusChanged.tv_sec &&
               statusChanged.tv_nsec == o.statusChanged.tv_nsec;
    }
    bool operator!=(const FileStamp& o) const { return !(*this == o); }
};

FileStamp StampOf(const struct stat& st);
bool StampOf(const std::string& path, FileStamp& stamp);

// The files a check read, each with its stamp as the check first looked
// at it.
using CheckedFiles = std::vector<std::pair<std::string, FileStamp>>;

// The stamp the check took of path; null where it took none.
const FileStamp* CheckedStamp(const CheckedFiles& checked, const std::string& path);

// How near now a write to a file or to its folder must lie for an update
// to be taken as writing there still. The writer may be another user's,
// whom nothing shows; an update lays its files one after another, each in
// moments, and keeps their folder's time fresh as it goes.
constexpr int kRecentWriteSeconds = 5;

// How long a writer between two of its writes is waited for.
constexpr int kWriteMomentMs = 20;

// Waits the moment a writer takes between two of its writes.
void WaitAMoment();

// Which of a file's times tell a write. Its change time, which every write
// sets and no tool sets back (rsync -a, tar x, cpio -m and unzip give the
// files and folders they make the source's old modification time), tells
// any; but a file this user may not read was made so by a chmod, which sets
// it too, and is told by its modification time alone: an update writes a
// file's bytes 0600, and sets its mode a moment after its times.
enum class Writes { kAny, kOfBytes };

// Whether the file at path, its folder or a folder below that (the twins'
// below the plug-ins') was written within kRecentWriteSeconds of now; where
// its folder is gone from a folder the command took files from (OneFolder),
// the nearest folder above it that is there, as a reinstall removes them.
bool WrittenLately(const std::string& path, Writes writes = Writes::kAny);

// Whether the folder, a folder below it (the twins' below the plug-ins')
// or, where it is gone, the nearest folder above it that is there was
// written within kRecentWriteSeconds of now: removing entries writes the
// folder they are removed from.
bool FoldersWrittenLately(const std::string& folder);

// Whether the file at path is being written: it is no longer as stamped,
// it or its folder was written lately (by writes), or it changes within a
// moment. Asked only of a file refused for what it holds.
bool BeingWritten(const std::string& path, const FileStamp& stamp, Writes writes = Writes::kAny);

// Whether a file this user cannot reach (a folder on its way may not be
// entered) lies where an update is writing: its folder, or the nearest
// one there, was written lately, or changes within a moment (tar makes
// each folder 0700 until it has filled it).
bool ReachBeingWritten(const std::string& path);

// Whether an update may be writing any of files (those a refusal of
// another build involves): one of them or its folder was written lately,
// or one changes within a moment. Asked only where a check refuses.
bool UpdateMayBeWriting(const std::vector<std::string>& files);

// Whether a file found missing is there, or comes within the moment
// BeingWritten waits: an update is putting it in place.
bool ThereWithinAMoment(const std::string& path);

// What the words of a file that changed under the check end with.
extern const char* const kUpdateRunningAdvice;

// How OpenChecked opens a file: for the loader of this process, for the
// loader of the program run next (left open across exec), or to be run,
// which needs no right to read it (a program a user may only run).
enum class OpenFor { kLoader, kNextProgram, kRun };

// The file at path opened, where it is still the file the check stamped;
// -1 where it cannot be opened, with errno, ESTALE where it changed since.
int OpenChecked(const std::string& path, const FileStamp& stamp, OpenFor use = OpenFor::kLoader);

// The words of a file OpenChecked could not open, errno as it left it:
// for one that is no longer the one the check read, or gone, that an update
// may be running.
std::string ChangedWords(const std::string& file);

// The words of a file being written as the check read it.
std::string BeingWrittenWords(const std::string& file);

// Opens each of files as the check stamped it in checked, the last for
// lastUse and the others for use; the test hooks ZKT_TEST_HOLD_CHECKED and
// ZKT_TEST_HOLD_OPENED ("NAME:FIFO", TestHolds.h) hold the process before
// and after. The descriptors in files' order; false, with none open and
// words, where one cannot be had.
bool OpenCheckedFiles(const std::vector<std::string>& files, const CheckedFiles& checked,
                      OpenFor use, OpenFor lastUse, std::vector<int>& fds, std::string& words);

// The name under /proc/self/fd of an open file, which leads to this
// process's own descriptor in any PID namespace.
std::string LoaderName(int fd);

// The name the loader opens for a load by the audit library's name, of
// the path's length; empty where there is none.
std::string OpenedName(int fd, const std::string& path);

// Whether name leads to the regular file open as fd: no /proc that shows
// another process's files, or none, stands in for this one's.
bool LeadsToOwnFile(const std::string& name, int fd);

// A descriptor of fd's open file, checked at path, under whose name (set
// in name) the loader takes that file: the loader keeps each name it was
// given for the object it loaded under it, and a descriptor's number is
// taken again once closed. fd where its own name does, else a copy the
// caller closes; -1 where none can be had.
int LoaderDescriptor(int fd, const std::string& path, std::string& name);

// Whether the loader takes the library at path, opened as fd and loaded
// under its name, for the name modules need it by: it names itself by its
// file's name. Where its headers cannot be read for a reason of the
// system's (too many open files), false with that reason in unread.
bool LoadableByDescriptor(int fd, const std::string& path, std::string* unread = nullptr);

// Notes that the object the loader will map under loaderName is the file
// at path, before the loader runs its start-up code; Settle gives the
// object the loader mapped (map) that path as its name once it has, and
// tells a debugger; Forget drops a note no object took.
void NoteLoadedFile(const std::string& loaderName, const std::string& path);
void SettleLoadedFile(const std::string& loaderName, struct link_map* map);
void ForgetLoadedFile(const std::string& loaderName);

// The file a loaded object was checked at, for the loader's name of it:
// that name, but for an object still being loaded from an open file.
std::string LoadedFileOf(const char* loaderName);

// The folder a command takes an install's files from: the real folder
// folder leads to where a link lies on its way, resolved the first time
// the command asks and the same for the rest of it, so that a link moved
// meanwhile (the versioned folder's) changes nothing for a command that
// started, and a relative folder is made whole; folder itself where no
// link does on a whole path, or it leads to none (the check says so). Its
// ".." steps lead from where a link before them leads, as the system's
// open takes them. The words name it as given, or as as says where set
// (the start's folders, made whole from the shell's working folder).
std::string OneFolder(const std::string& folder, const std::string& as = std::string());

// The path made whole from the real working folder where it is relative
// (a PWD may be stale): the loader and debuggers take objects by whole
// names, and the audit library names only those. "." steps are dropped.
std::string WholePath(const std::string& path);

// The folder as the user gave it for a real folder OneFolder resolved, or
// for one below it, for the words; empty where none is.
std::string GivenFolderFor(const std::string& real);

// The path as given, where it lies in or on the way to real, a folder
// given as given that was made whole without following a link: the step
// of given it names, or given and the rest below; empty where it lies
// elsewhere (beside it, or above where given begins).
std::string GivenOnTheWay(const std::string& path, const std::string& given,
                          const std::string& real);

// The path a plug-in holds of a file in or below a folder OneFolder
// resolved, in the bytes it holds of a path: path where it fits; else the
// path through the folder as given (a short link to a deep folder) while
// that still leads to the folder resolved, so that the file taken is that
// folder's all the same; path where it does not.
std::string HeldPath(const std::string& path, size_t bytes);

// Whether a link on the way of folder was written lately, as an update
// moves the versioned folder's link: the folder may have led to another
// build as the command started.
bool LinkOnTheWayWrittenLately(const std::string& folder);

// A program that the loader is to map libraries into from open files
// (zkt-host's start, which runs its program in the same process): each of
// loads, a descriptor left open across exec and the path it was checked
// at, is preloaded (LD_PRELOAD), the loader's audit library open as
// auditFd, checked at auditPath, is its audit library (LD_AUDIT, before
// the user's own; none under valgrind, which takes the loader's memory of
// any audit namespace for the program's), and both are told to the
// program and the audit library in the environment. Empty where all is
// handed on; else why not (a library that names itself otherwise too),
// with nothing set.
std::string HandOnLoads(const std::vector<std::pair<int, std::string>>& loads, int auditFd = -1,
                        const std::string& auditPath = std::string());

// In the program run by other than the start (a debugger running it
// again), first thing: runs it again at once, in the same process, with
// its libraries and the loader's audit library handed on as the start
// hands them (HandOnLoads), checked as the start checks them, so that
// what it loads goes by its files from the first and the loader maps
// none by its name again. Returns where it runs so already, under
// valgrind, or where that cannot be.
void RunUnderAudit(char** argv, const std::string& library);

// In the program, first thing: the libraries the start handed on go by the
// paths they were checked at, their descriptors are closed, the folders
// the start resolved are the program's, the program's own loads are named
// by the audit library where it runs, and the environment is as the start
// was given it.
void AdoptHandedOnLoads();

} // namespace zktport
