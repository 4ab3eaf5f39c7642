// zkt-host as users run it: checks the host program and the libraries of
// ours it needs as the module check does a plug-in's, then runs it in this
// same process. The loader maps the program's libraries before any code of
// it runs: a copy of libzktport.so cut short by an interrupted copy would
// end it by SIGBUS, a FIFO in its place stall it, without a word. This
// start links none of them, so a half-copied install is told in words.
#include "LibrarySearch.h"
#include "ModuleCheck.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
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

std::string OwnFolder() {
    char buffer[4096];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return std::string();
    return zktport::FolderOfFile(std::string(buffer, static_cast<size_t>(n)));
}

// The folders the program may lie in, in order, from ZKT_HOST_PROGRAM_FOLDERS
// (relative to this program's own folder).
std::vector<std::string> ProgramFolders(const std::string& here) {
    std::vector<std::string> folders;
    const std::string list = ZKT_HOST_PROGRAM_FOLDERS;
    for (size_t begin = 0; begin <= list.size();) {
        const size_t end = std::min(list.find(':', begin), list.size());
        folders.push_back(zktport::ShownFolder(here + "/" + list.substr(begin, end - begin)));
        begin = end + 1;
    }
    return folders;
}

// The program's file in the first folder that holds one by its name (a
// FIFO too, for the check to refuse); empty, with the words, when none.
std::string FindProgram(const std::string& here, std::string& words) {
    const std::vector<std::string> folders = ProgramFolders(here);
    std::vector<std::string> there;
    for (const std::string& folder : folders) {
        const std::string file = folder + "/" ZKT_HOST_PROGRAM;
        struct stat st;
        if (lstat(file.c_str(), &st) == 0)
            return file;
        if (stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            there.push_back(folder);
    }
    // Named missing from the folders that are there; from each when none is.
    const std::vector<std::string>& named = there.empty() ? folders : there;
    words = ZKT_HOST_PROGRAM " is missing from " + zktport::JoinedWords(named);
    return std::string();
}

// The engines beside the program are loaded with the libraries of ours it
// takes: one that does not fit them ("libzkt3engine8.so needs
// libzktport.so, which is of another build: ...") is told before anything
// runs as well; empty when all fit.
std::string EngineMisfit(const std::string& program, const std::vector<std::string>& load) {
    const std::string folder = zktport::FolderOfFile(program);
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return std::string();
    std::vector<std::string> names;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() > 3 && name.compare(name.size() - 3, 3, ".so") == 0)
            names.push_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string file = folder + "/" + name;
        for (const std::string& library : load) {
            const std::string needed = library.substr(library.rfind('/') + 1);
            if (needed == name)
                continue;
            if (const std::string misfit = zktport::LibraryMisfit(file, needed, library);
                !misfit.empty())
                return name + " needs " + needed + ", which " + misfit + " (in " +
                       zktport::ShownFolder(zktport::FolderOfFile(library)) + ")";
        }
    }
    return std::string();
}

} // namespace

int main(int, char** argv) {
    const std::string here = OwnFolder();
    if (here.empty()) {
        Tell(std::string("cannot find its own file (/proc/self/exe): ") + std::strerror(errno));
        return 1;
    }
    std::string words;
    const std::string program = FindProgram(here, words);
    if (program.empty()) {
        Tell(words);
        return 1;
    }
    // The loader searches for the program's libraries by its run path and
    // its $ORIGIN, not this start's.
    zktport::SearchForProgram(program);
    zktport::ModuleCheck check;
    check.name = "zkt-host";
    check.nameFolders = true;
    std::vector<std::string> load;
    const std::string problem = zktport::ModuleProblem(program.c_str(), load, check);
    const std::string misfit = problem.empty() ? EngineMisfit(program, load) : std::string();
    if (!problem.empty() || !misfit.empty()) {
        Tell(problem.empty() ? misfit : problem);
        return 1;
    }
    // The same process, its arguments, environment, descriptors and signal
    // dispositions handed on as they are.
    execv(program.c_str(), argv);
    const int error = errno;
    // A zip round trip drops the run bit: said as the mode it left.
    struct stat st;
    if (error == EACCES && stat(program.c_str(), &st) == 0 && (st.st_mode & 0111) == 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        Tell(ZKT_HOST_PROGRAM " cannot be run: its mode is " + std::string(mode) +
             ": it is not executable (in " + zktport::ShownFolder(zktport::FolderOfFile(program)) +
             ")");
        return 1;
    }
    Tell("cannot run " + program + ": " + std::strerror(error));
    return 1;
}
