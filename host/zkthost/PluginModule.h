// A plug-in file as the host sees it: its PiPL, read from the file without
// running any of its code, and, once loaded, its entry point.
#pragma once

#include "PiplReader.h"
#include "zkthost/EffectInterface.h"

#include <optional>
#include <string>
#include <vector>

namespace zkthost {

// The plug-in's PiPL resource; nothing when the file has none that can be
// read.
std::optional<PiplInfo> ReadPluginPipl(const std::string& path);

// The words for a plug-in file that is never loaded (zkt_module_file_problem:
// a file cut short by an interrupted copy, an empty or damaged one, a FIFO,
// one that needs an engine refused so or missing, one that is no ELF file, one
// of another build than the program or whose 8-bit twin beside it is);
// nothing for a file that may load.
std::optional<std::string> ModuleProblem(const std::string& path);

// The words for a plug-in file, or its 8-bit twin beside it, of another
// build than the program; nothing where both are of its build.
std::optional<std::string> BuildProblem(const std::string& path);

// The words for a 16-bit plug-in's 8-bit twin where the plug-in looks for
// it (below libraryFolder, the library folder the user set, where it is
// not empty; else beside it) that is missing, that the module check
// refuses for what it holds (cut short, empty, no regular file, over an
// engine refused so, one this user may not read or reach, on a mount
// nothing is loaded from), of another build in the user's folder, or whose
// path is longer than a plug-in holds: the effect loads and renders its
// 8-bit frames with its own 16-bit code. Nothing for an 8-bit build (also
// one named .aex), for a twin that may load, and for one of another build
// beside it (BuildProblem). pipl is the plug-in's (ReadPluginPipl).
std::optional<std::string> TwinProblem(const std::string& path, const std::optional<PiplInfo>& pipl,
                                       const std::string& libraryFolder);

class PluginModule {
public:
    // Loads the file, unless ModuleProblem refuses it, the engines it needs
    // from the files the check read (zkt_module_open); Loaded() tells
    // whether it worked, Error() why not.
    explicit PluginModule(const std::string& path);
    // Unloads it (its statics end; a later load starts afresh).
    ~PluginModule();
    PluginModule(const PluginModule&) = delete;
    PluginModule& operator=(const PluginModule&) = delete;

    bool Loaded() const { return fEntry != nullptr; }
    const std::string& Error() const { return fError; }
    const std::string& Path() const { return fPath; }
    // The exported "main"; null when the file is not loaded.
    PF_EntryPoint Entry() const { return fEntry; }
    const std::optional<PiplInfo>& Pipl() const { return fPipl; }

private:
    std::string fPath;
    void* fHandle = nullptr;
    PF_EntryPoint fEntry = nullptr;
    std::string fError;
    std::optional<PiplInfo> fPipl;
};

// The folder the command takes the files of folder from: the real folder
// where a link lies on its way, resolved once (zkt_install_folder), so
// that a plug-in, its engine and its twin are of the build the command
// started on; folder itself where no link does.
std::string InstallFolder(const std::string& folder);

// The host-facing plug-ins of a folder (".aex", and ".ab8" files that sit
// in the folder itself, also those that are no regular file or links that
// lead to none, for the module check to refuse; no hidden name, one that
// begins with '.'), sorted by file name, in its InstallFolder.
std::vector<std::string> ListPluginFiles(const std::string& folder);

} // namespace zkthost
