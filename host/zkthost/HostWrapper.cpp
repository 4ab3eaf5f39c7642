#include "HostWrapper.h"

#include "PluginModule.h"

#include "zktport/Modules.h"
#include "zktport/TakenWords.h"

#include <dlfcn.h>
#include <optional>
#include <vector>

namespace zkthost {

namespace {

struct EngineSetter {
    const char* file;
    const char* setter;
};
// Each engine exports one C setter for the wrapper's flags.
const EngineSetter kEngines[] = {{"libzkt3engine16.so", "zkt_engine16_set_host_wrapper"},
                                 {"libzkt3engine8.so", "zkt_engine8_set_host_wrapper"}};

// The engines a wrapper was applied to, held loaded, and their setters, to
// take it back.
struct AppliedEngine {
    void* handle;
    void (*setter)(int);
};
std::vector<AppliedEngine>& AppliedEngines() {
    static std::vector<AppliedEngine> engines;
    return engines;
}

// The engine file the plug-in runs on: the one loaded (the plug-in's own,
// or one LD_PRELOAD put in), else the file its load takes as the module
// check finds it (LD_LIBRARY_PATH's, else the one beside it), where a twin
// the plug-in loads later takes it too; empty when there is none.
std::string EngineFile(const std::string& pluginPath, const char* engine) {
    return zktport::TakenWords([&](char* out, size_t size) {
        return zkt_module_library_file(pluginPath.c_str(), engine, out, size);
    });
}

} // namespace

bool ParseHostWrapper(const std::string& word, HostWrapper& wrapper) {
    if (word == "fcp")
        wrapper = HostWrapper::kFinalCut;
    else if (word == "avx")
        wrapper = HostWrapper::kAvid;
    else
        return false;
    return true;
}

bool ApplyHostWrapper(HostWrapper wrapper, const std::string& pluginPath, std::string& error) {
    if (wrapper == HostWrapper::kNone)
        return true;
    int set = 0;
    for (const EngineSetter& engine : kEngines) {
        // The copy the plug-in runs on, one of each engine in the process.
        const std::string file = EngineFile(pluginPath, engine.file);
        if (file.empty())
            continue;
        if (const std::optional<std::string> problem = ModuleProblem(file)) {
            error = *problem + "; it cannot be loaded";
            return false;
        }
        // Kept open: the flag must outlive the plug-in's own unloads.
        void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_GLOBAL);
        if (!handle)
            continue;
        if (auto setter = reinterpret_cast<void (*)(int)>(dlsym(handle, engine.setter))) {
            setter(static_cast<int>(wrapper));
            AppliedEngines().push_back({handle, setter});
            ++set;
        } else {
            dlclose(handle);
        }
    }
    if (set == 0)
        error = "no engine beside " + pluginPath + " takes a host wrapper";
    return set > 0;
}

void ClearHostWrapper() {
    // Released, an engine goes with the last plug-in that holds it, and with
    // it every host flag its runs set: the next load starts as a fresh
    // process does.
    for (const AppliedEngine& engine : AppliedEngines()) {
        engine.setter(static_cast<int>(HostWrapper::kNone));
        dlclose(engine.handle);
    }
    AppliedEngines().clear();
}

} // namespace zkthost
