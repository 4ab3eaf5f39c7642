// The module check: whether a module file may be loaded, read from the file
// and from the files the loader would take for the libraries it needs,
// without loading or running any of them. libzktport checks every module
// it loads so; zkt-host checks its own program so before it runs it, where
// libzktport itself is one of the files checked.
#pragma once

#include "LoadedFiles.h"

#include <functional>
#include <string>
#include <vector>

namespace zktport {

struct ModuleCheck {
    // What the words call the module when they tell what it needs; its
    // file name when empty.
    std::string name;
    // Whether the words name the folder of each file refused: a program's
    // libraries lie where its user does not look; a plug-in's lie beside it,
    // and only a folder of LD_LIBRARY_PATH is named.
    bool nameFolders = false;
    // Whether the module is a program to be run, which the system maps
    // without this user's reading it, rather than a library to be loaded.
    bool run = false;
    // The build identity the module and the libraries of the project's it
    // takes must bear, and the path of the file the words name for it ("is
    // of another build than zkt-host.bin"): when empty, the build of the
    // file the check is linked into, named as the process's program where
    // that is of the same build.
    std::string build;
    std::string buildOf;
    // Whether the files checked are an install's, which only an update
    // lays: one missing is said as left so by an update cut short.
    bool install = false;
    // Files of libraries loaded before the module, which the loader takes
    // by their names as it takes those loaded already: the program's, for
    // the engines its plug-ins load, checked before it runs.
    std::vector<std::string> loaded;
    // Where set, takes the module's file and each of load's, with its stamp
    // as the check first looked at it, so that the load holds them to it.
    CheckedFiles* checked = nullptr;
    // Where set, the module is the install's library of that name, which
    // must bear the build identity and give itself that name, though it
    // takes no symbol of the project's (the loader's audit library): any
    // other library copied in its place would run in every command.
    std::string ownLibrary;
    // Whether the files are checked for the process this one is to become
    // (the program run again), where nothing is loaded yet: the libraries
    // this one has loaded are taken from their files too.
    bool nextProcess = false;
};

// The build identity the file bears: its build note's (ElfNote.h), read by
// its program headers as the loader reads the file, else, in a file of a
// build before the note, its "zkt_build" section's; empty when it bears
// none or cannot be read.
std::string BuildIdentityOf(const std::string& path);

// The build identity of the file the check is linked into.
std::string OwnBuildIdentity();

// What the words of a file of another build end with.
extern const char* const kAnotherBuildAdvice;

// What the words of a refusal of another build end with, files being
// those it involves: that an update may be running where one may be
// writing them (UpdateMayBeWriting), else kAnotherBuildAdvice.
const char* AnotherBuildAdvice(const std::vector<std::string>& files);

// The words that follow the name of a file a check found missing at each
// of lookedAt: looked for again after a moment by find (its path then,
// empty where it is still missing), "is being written (in FOLDER)" where
// it came meanwhile; else "is missing" and where, ending with that an
// update may be running where a folder looked in was written lately, or,
// where install says the file is an install's, that one may have been
// cut short. The test hook ZKT_TEST_HOLD_MISSING ("NAME:FIFO", TestHolds.h)
// holds the process before it looks again.
std::string MissingWords(const std::function<std::string()>& find,
                         const std::vector<std::string>& lookedAt, const std::string& where,
                         bool install);

// What a refusal's words say of the install, by the advice they end with:
// that it is being changed (kUpdateRunningAdvice: a file being written, or
// changed as it was being loaded), that it is mixed (kAnotherBuildAdvice:
// a file of another build, as an update cut short leaves it), or neither.
enum class InstallChange { kNone, kRunning, kCutShort };

// The change words tell, and where in them its advice begins (words.size()
// for kNone).
InstallChange InstallChangeOf(const std::string& words, size_t* adviceAt = nullptr);

// The words for a file of the install found missing: where it is there at
// a second look (ThereWithinAMoment), that it is being written; else
// missing, what the caller says of it, followed by that an update may be
// running where its folder was written lately (WrittenLately), else by
// what to do of an update cut short; empty where missing is.
std::string MissingFileWords(const std::string& path, const std::string& missing);

// The words for a plug-in's twin found missing at twin, the twins lying
// below the folder base: where it is there at a second look, that it is
// being written; else, where the twin's folder, base or a folder below it
// was written lately (FoldersWrittenLately), as an update removes them
// before it lays the new ones, that it is missing and that an update may
// be running; empty where it stays missing from settled folders, which the
// plug-in renders without, and where base is empty.
std::string MissingTwinWords(const std::string& twin, const std::string& base);

// Why the module file at path may not be loaded, in words that begin with
// its file name (zkt_module_file_problem of Modules.h tells which); empty
// when nothing stops the load. A module or a library it needs that bears the
// check's build but whose bytes the loader maps are not those its build
// sealed is damaged (cut short after its length was set, NUL bytes in its
// code). A module of another build than the check's
// (or that bears no build identity and takes symbols of the project's
// libraries) is refused, named with its folder, and so is a library of the
// project's of another build that it needs. load takes the files of the libraries it
// needs that the loader would read, each after those it needs: loaded so
// before the module, the loader takes them by their names and maps no
// other file.
std::string ModuleProblem(const char* path, std::vector<std::string>& load,
                          const ModuleCheck& check = {});

// Why the module file at path is of another build than the check's, or
// bears no build identity where it takes symbols of the project's
// libraries, in words that begin with its file name and end with what to
// do; empty when it fits, and for a file refused for what it holds or that
// is missing.
std::string ModuleBuildProblem(const char* path, const ModuleCheck& check = {});

// Why the file library, which a load of the module at path takes for the
// library name, does not fit the module, in words that follow its name:
// it lacks symbols of the project's that the module takes from it, or
// gives them no version, as a build of other sources does ("is of another
// build: it lacks zkt_x and 2 other symbols"); empty when it fits.
std::string LibraryMisfit(const std::string& path, const std::string& name,
                          const std::string& library);

// The file of the library name as a load of the module at path takes it:
// the library of that file name loaded already, else the first file the
// loader would not pass over in its search for the module; empty when the
// system's own places would give it or nothing would.
std::string LibraryFileFor(const char* path, const std::string& name);

// The folder a file's path names it in: "." for a bare name, "/" for a
// file of the root.
std::string FolderOfFile(const std::string& file);

// The words as a list: "a", "a and b", "a, b and c".
std::string JoinedWords(const std::vector<std::string>& words);

// A folder as the check's words name it: without "." and ".." steps and
// trailing slashes, and as given where the command resolved it
// (OneFolder).
std::string ShownFolder(const std::string& folder);

// The address of the first loadable segment of the loaded object whose
// file name (whole path when wholePath) is name, and its path in file when
// file is not null; null when no such object is loaded.
const void* LoadedObject(const char* name, bool wholePath, std::string* file = nullptr);

} // namespace zktport
