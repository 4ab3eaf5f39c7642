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

// The words for a plug-in file cut short (an interrupted copy), which is
// never loaded: the loader would map it past its end; nothing for a whole
// file.
std::optional<std::string> CutShort(const std::string& path);

class PluginModule {
public:
    // Loads the file, unless it is cut short; Loaded() tells whether it
    // worked, Error() why not.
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

// The host-facing plug-ins of a folder (".aex", and ".ab8" files that sit
// in the folder itself), sorted by file name.
std::vector<std::string> ListPluginFiles(const std::string& folder);

} // namespace zkthost
