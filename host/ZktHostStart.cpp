// zkt-host as users run it: checks the host program and the libraries of
// ours it needs as the module check does a plug-in's, then runs it in this
// same process. The loader maps the program's libraries before any code of
// it runs: a copy of libzktport.so cut short by an interrupted copy would
// end it by SIGBUS, a FIFO in its place stall it, without a word. This
// start links none of them, so a half-copied install is told in words.
#include "LibrarySearch.h"
#include "LoadedFiles.h"
#include "ModuleCheck.h"

#include "zktport/FileKinds.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

namespace {

// A stop signal ends the process by the signal from its first moment, as
// the program does until its own handlers are in (which catch SIGINT and
// SIGTERM whatever they were). A script's background job starts with
// SIGINT ignored: back at the default, neither is lost on the way there.
// SIGHUP ignored is nohup's wish and stays so, for the program too.
void StopSignalsEndTheProcess(int, char**, char**) {
    for (const int signal : {SIGINT, SIGTERM}) {
        struct sigaction was;
        if (sigaction(signal, nullptr, &was) != 0 || was.sa_handler != SIG_IGN)
            continue;
        struct sigaction fallback = {};
        fallback.sa_handler = SIG_DFL;
        sigemptyset(&fallback.sa_mask);
        sigaction(signal, &fallback, nullptr);
    }
}
[[gnu::used, gnu::section(".preinit_array")]] void (*kEarly)(int, char**,
                                                             char**) = StopSignalsEndTheProcess;

void Tell(const std::string& words) {
    const std::string line = "zkt-host: " + words + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

// The entries of a list with ':' between them; an empty one stays.
std::vector<std::string> Entries(const std::string& list) {
    std::vector<std::string> entries;
    for (size_t begin = 0; begin <= list.size();) {
        const size_t end = std::min(list.find(':', begin), list.size());
        entries.push_back(list.substr(begin, end - begin));
        begin = end + 1;
    }
    return entries;
}

// The path, whole, with its links followed as far as this user may follow
// them, the rest as given: where a folder on the way is closed, the way the
// system took to run this start still tells which file it was run by.
std::string ResolvedAsFarAsItCan(const std::string& path) {
    std::string head = zktport::WholePath(path), rest;
    char real[PATH_MAX];
    while (!head.empty() && head != "/") {
        if (realpath(head.c_str(), real))
            return zktport::NormalFolder(std::string(real) + rest);
        const size_t slash = head.rfind('/');
        rest = head.substr(slash) + rest;
        head = slash == 0 ? "/" : head.substr(0, slash);
    }
    return head + rest;
}

// The folder of the path this start was run by, when that path leads to
// its file, as it was given: a link's own folder (P/bin of P/bin ->
// ../store/bin-14.0), for a bare name the PATH entry that finds it; empty
// when none does.
std::string StartedFolder(const char* argv0, const std::string& own) {
    struct stat self, st;
    // Its own file by the system's link where a folder on its way is closed
    // to this user (root installed it under umask 077).
    if (!argv0 || !*argv0 || (stat(own.c_str(), &self) != 0 && stat("/proc/self/exe", &self) != 0))
        return std::string();
    const auto leadsHere = [&](const std::string& file) {
        if (stat(file.c_str(), &st) == 0)
            return st.st_dev == self.st_dev && st.st_ino == self.st_ino;
        return errno == EACCES && ResolvedAsFarAsItCan(file) == own;
    };
    const std::string name = argv0;
    if (name.find('/') != std::string::npos)
        return leadsHere(name) ? zktport::FolderOfFile(name) : std::string();
    const char* path = std::getenv("PATH");
    for (const std::string& entry : Entries(path ? path : "")) {
        const std::string folder = entry.empty() ? "." : entry;
        if (leadsHere(folder + "/" + name))
            return folder;
    }
    return std::string();
}

// A relative folder from the shell's working folder as it names it (PWD),
// which may lie behind a link as well (P/bin of cd P/bin; ./zkt-host): the
// folders beside it are the link's neighbours. As it is where PWD is stale.
std::string FromShell(const std::string& folder) {
    struct stat shell, here;
    const char* pwd = std::getenv("PWD");
    if (folder.empty() || folder[0] == '/' || !pwd || *pwd != '/' || stat(pwd, &shell) != 0 ||
        stat(".", &here) != 0 || shell.st_dev != here.st_dev || shell.st_ino != here.st_ino)
        return folder;
    return zktport::NormalFolder(std::string(pwd) + "/" + folder);
}

// A folder the program may lie in: the one every later file of the command
// is taken from, and the one the words name (as the start was run).
struct ProgramFolder {
    std::string folder;
    std::string shown;
};

// The folders the program may lie in, in order, from ZKT_HOST_PROGRAM_FOLDERS
// (relative to a folder this start lies in): first from the folder it was
// run by, then from its own file's, each once. Each is the real folder it
// leads to as the start looks (P/current/lib/zkt's P/versions/14.0/lib/zkt),
// where every later file of the command is taken from: a link moved
// meanwhile leaves the command on the build it started on.
std::vector<ProgramFolder> ProgramFolders(const std::vector<std::string>& starts) {
    std::vector<ProgramFolder> folders;
    const auto whole = [](const std::string& folder) {
        return zktport::NormalFolder(zktport::WholePath(folder));
    };
    for (const std::string& here : starts)
        for (const std::string& entry : Entries(ZKT_HOST_PROGRAM_FOLDERS)) {
            const std::string shown = zktport::ShownFolder(here + "/" + entry);
            const std::string folder = zktport::OneFolder(FromShell(shown), shown);
            // One folder by two ways (relative and whole) is named once.
            if (std::none_of(folders.begin(), folders.end(), [&](const ProgramFolder& f) {
                    return whole(f.folder) == whole(folder);
                }))
                folders.push_back({folder, shown});
        }
    return folders;
}

// The first of files that is there (a link that leads nowhere too); empty
// where none is.
std::string FirstThere(const std::vector<std::string>& files) {
    struct stat st;
    for (const std::string& file : files)
        if (lstat(file.c_str(), &st) == 0)
            return file;
    return std::string();
}

// The program's file in the first folder whose program is of this start's
// build: a link to the start beside an older install's folder runs its own
// install. Where none is, the first that holds one by its name (a FIFO too,
// for the check to refuse), and in others the folders of the programs of
// other builds; empty, with the words, when no folder holds one.
std::string FindProgram(const std::vector<std::string>& starts, std::string& words,
                        std::vector<std::string>& others) {
    const std::vector<ProgramFolder> folders = ProgramFolders(starts);
    const std::string ours = zktport::OwnBuildIdentity();
    std::string first;
    std::vector<std::string> there;
    for (const auto& [folder, shown] : folders) {
        const std::string file = folder + "/" ZKT_HOST_PROGRAM;
        struct stat st;
        // One this user may not reach is there for the check to say so.
        if (lstat(file.c_str(), &st) == 0 || errno == EACCES) {
            // Its build read only from a regular file, also behind a link.
            const std::string build = stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode)
                                          ? zktport::BuildIdentityOf(file)
                                          : std::string();
            if (build == ours)
                return file;
            if (first.empty())
                first = file;
            if (!build.empty())
                others.push_back(shown);
            continue;
        }
        if (stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            there.push_back(shown);
    }
    if (!first.empty())
        return first;
    // Named missing from the folders that are there; from each when none is.
    // The start alone may lie where no install is: not said to be left so
    // by an update.
    std::vector<std::string> lookedAt, all;
    for (const auto& [folder, shown] : folders) {
        lookedAt.push_back(folder + "/" ZKT_HOST_PROGRAM);
        all.push_back(shown);
    }
    words =
        ZKT_HOST_PROGRAM " " +
        zktport::MissingWords([&lookedAt] { return FirstThere(lookedAt); }, lookedAt,
                              " from " + zktport::JoinedWords(there.empty() ? all : there), false);
    // The install's own folders removed by a reinstall (rm -rf P/lib/zkt
    // before its tar x): the nearest folder still there was written lately.
    if (zktport::InstallChangeOf(words) == zktport::InstallChange::kNone &&
        std::any_of(folders.begin(), folders.end(),
                    [](const ProgramFolder& f) { return zktport::FoldersWrittenLately(f.folder); }))
        words += zktport::kUpdateRunningAdvice;
    return std::string();
}

// The engines beside the program, which its plug-ins load, and the
// loader's audit library, checked as the program is: cut short, empty,
// missing, of another build or not fitting libzktport ("libzkt3engine8.so
// needs libzktport.so, which is of another build: ..."), told before
// anything runs, --version too; empty when all may load. load: the
// libraries the program takes, loaded before them.
std::string EngineProblem(const std::string& program, const zktport::ModuleCheck& programCheck,
                          const std::vector<std::string>& load) {
    const std::string folder = zktport::FolderOfFile(program);
    zktport::ModuleCheck check = programCheck;
    check.name.clear();
    check.run = false;
    check.loaded = load;
    for (const std::string& name : Entries(ZKT_HOST_ENGINES ":" ZKT_HOST_AUDIT_LIBRARY)) {
        const std::string file = folder + "/" + name;
        std::vector<std::string> engineLoad;
        // The audit library takes nothing of the project's: it is held to
        // its build and its name.
        check.ownLibrary = name == ZKT_HOST_AUDIT_LIBRARY ? name : std::string();
        const std::string problem = zktport::ModuleProblem(file.c_str(), engineLoad, check);
        if (!problem.empty())
            return problem;
        struct stat st;
        if (lstat(file.c_str(), &st) != 0)
            return name + " " +
                   zktport::MissingWords([&file] { return FirstThere({file}); }, {file},
                                         " from " + zktport::ShownFolder(folder), true);
    }
    return std::string();
}

// What the words of a file of another build than this start's end with:
// where the start's own file has been replaced since it was run, an update
// ran as it started (however old the times it gave its files back), and
// another run takes the new build whole.
const char* AdviceBesideTheStart(const std::string& own, const std::vector<std::string>& files) {
    struct stat running, named;
    if (stat("/proc/self/exe", &running) == 0 &&
        (stat(own.c_str(), &named) != 0 || named.st_dev != running.st_dev ||
         named.st_ino != running.st_ino))
        return zktport::kUpdateRunningAdvice;
    return zktport::AnotherBuildAdvice(files);
}

int Start(char** argv) {
    const std::string own = zktport::OwnProgramFile();
    if (own.empty()) {
        Tell(std::string("cannot find its own file (/proc/self/exe): ") + std::strerror(errno));
        return 1;
    }
    const std::string started = StartedFolder(argv[0], own);
    std::vector<std::string> starts;
    if (!started.empty())
        starts.push_back(started);
    starts.push_back(zktport::FolderOfFile(own));
    std::string words;
    std::vector<std::string> others;
    const std::string program = FindProgram(starts, words, others);
    if (program.empty()) {
        Tell(words);
        return 1;
    }
    // The loader searches for the program's libraries by its run path and
    // its $ORIGIN, not this start's.
    zktport::SearchForProgram(program);
    // The program's libraries and engines must be of its build, and so
    // must this start; one that bears none is held to the start's.
    const std::string build = zktport::BuildIdentityOf(program);
    zktport::ModuleCheck check;
    check.name = "zkt-host";
    check.nameFolders = true;
    check.run = true;
    check.build = build.empty() ? zktport::OwnBuildIdentity() : build;
    check.buildOf = build.empty() ? own : program;
    check.install = true;
    std::vector<std::string> load;
    zktport::CheckedFiles checked;
    check.checked = &checked;
    std::string problem;
    // The program alone of another build (copied in over an install): it is
    // the file named, not the library beside it.
    const std::string ours = zktport::OwnBuildIdentity();
    const std::string port = zktport::LibraryFileFor(program.c_str(), ZKT_HOST_PLATFORM_LIBRARY);
    if (!build.empty() && build != ours && !port.empty() && zktport::BuildIdentityOf(port) == ours)
        problem = ZKT_HOST_PROGRAM " is of another build than zkt-host and " +
                  std::string(ZKT_HOST_PLATFORM_LIBRARY) + " (in " +
                  zktport::ShownFolder(zktport::FolderOfFile(program)) + ")" +
                  AdviceBesideTheStart(own, {program, port, own});
    if (problem.empty())
        problem = zktport::ModuleProblem(program.c_str(), load, check);
    if (problem.empty())
        problem = EngineProblem(program, check, load);
    // Each program it looked for is of another build: named by their folders
    // where there are more than one.
    if (problem.empty() && check.build != ours) {
        const std::string start = zktport::ShownFolder(starts[0]);
        problem = "zkt-host is of another build than " ZKT_HOST_PROGRAM +
                  (others.size() > 1 ? " in each of " + zktport::JoinedWords(others) +
                                           " (zkt-host in " + start + ")"
                                     : " (in " + start + ")") +
                  AdviceBesideTheStart(own, {own, program});
    }
    if (!problem.empty()) {
        Tell(problem);
        return 1;
    }
    // The system maps the program and the loader its libraries from the
    // files the check read, each held open since, not from the files their
    // names lead to by then: an update in place writes new files under the
    // names, which the loader would map while they are being written.
    std::vector<std::string> files = load;
    files.push_back(zktport::FolderOfFile(program) + "/" ZKT_HOST_AUDIT_LIBRARY);
    files.push_back(program);
    // The libraries' descriptors stay open for the loader.
    std::vector<int> fds;
    if (!zktport::OpenCheckedFiles(files, checked, zktport::OpenFor::kNextProgram,
                                   zktport::OpenFor::kRun, fds, problem)) {
        Tell(problem);
        return 1;
    }
    // Each checked library goes from its open file, or the program is not
    // run; the audit library names them as the loader maps them.
    std::vector<std::pair<int, std::string>> loads;
    for (size_t i = 0; i < load.size(); ++i)
        loads.emplace_back(fds[i], load[i]);
    if (const std::string why = zktport::HandOnLoads(loads, fds[load.size()], files[load.size()]);
        !why.empty()) {
        Tell("cannot run " ZKT_HOST_PROGRAM " on the files checked: " + why);
        return 1;
    }
    // The same process, its arguments, environment, descriptors and signal
    // dispositions handed on as they are; the program closes the libraries'
    // descriptors and takes back the environment as it was.
    fexecve(fds.back(), argv, environ);
    const int error = errno;
    // A zip round trip drops the run bit: said as the mode it left; a mode
    // that lets only others run it, with its owner.
    struct stat st;
    if (error == EACCES && stat(program.c_str(), &st) == 0) {
        const std::string in = " (in " + zktport::ShownFolder(zktport::FolderOfFile(program)) + ")";
        // tar x writes it 0700 until it is whole, cpio -idmu and install
        // 0600: a mode of its bytes' writing, not an admin's.
        const zktport::FileStamp* stamp = zktport::CheckedStamp(checked, program);
        const char* advice =
            !stamp || zktport::BeingWritten(program, *stamp, zktport::Writes::kOfBytes)
                ? zktport::kUpdateRunningAdvice
                : "";
        if ((st.st_mode & 0111) == 0)
            Tell(ZKT_HOST_PROGRAM " cannot be run: its mode is " + zktport::ModeText(st.st_mode) +
                 ": it is not executable" + in + advice);
        else
            Tell(ZKT_HOST_PROGRAM " cannot be run by this user (" + zktport::UserName(geteuid()) +
                 "): it " + zktport::OwnerAndMode(st) + in + advice);
        return 1;
    }
    // Open for writing: in place, under renders' feet.
    if (error == ETXTBSY) {
        Tell(zktport::BeingWrittenWords(program));
        return 1;
    }
    Tell("cannot run " + program + ": " + std::strerror(error));
    return 1;
}

} // namespace

int main(int, char** argv) {
    // Whatever goes wrong is said in one line, never by the runtime's abort.
    try {
        return Start(argv);
    } catch (const std::exception& error) {
        Tell(std::string("cannot start: ") + error.what());
    } catch (...) {
        Tell("cannot start");
    }
    return 1;
}
