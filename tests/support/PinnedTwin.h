// Holds an effect's 8-bit twin (and the 8-bit engine it needs) loaded for a
// whole test, as a host keeps its plug-ins: otherwise the gasket loads and
// unloads it for every render, and under the sanitizers each load leaves its
// shadow memory behind (gigabytes over many renders).
#pragma once

#include <dlfcn.h>

#include <filesystem>
#include <string>

class PinnedTwin {
public:
    PinnedTwin(const std::string& folder, const std::string& file) {
        const std::filesystem::path twin = std::filesystem::path(folder) / "Lib" /
                                           "ZKT3BitDepthSupport" /
                                           std::filesystem::path(file).replace_extension(".ab8");
        if (std::filesystem::path(file).extension() == ".aex" && std::filesystem::exists(twin))
            fHandle = dlopen(twin.c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    ~PinnedTwin() {
        if (fHandle)
            dlclose(fHandle);
    }
    PinnedTwin(const PinnedTwin&) = delete;
    PinnedTwin& operator=(const PinnedTwin&) = delete;

private:
    void* fHandle = nullptr;
};
