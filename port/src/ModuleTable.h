// The process-wide table of known modules: loaded modules that registered
// their resources at start-up or were loaded through LoadLibraryA, and
// files opened as data.
#pragma once

#include "ResourceTable.h"

#include "zktport/WinTypes.h"

#include <memory>
#include <string>
#include <vector>

namespace zktport {

struct ModuleRecord {
    bool dataFile = false;
    bool attached = false;      // registered by the module's start-up
    std::string path;           // of a data file
    std::vector<uint8_t> owned; // a data file's resource section
    ResourceTable resources;
    std::vector<void*> loads; // loader handles held by LoadLibraryA
};

// The record of module (null stands for the executable), or null when the
// table does not know it.
std::shared_ptr<ModuleRecord> FindModule(HMODULE module);

// True when module is a data file handle or the base of a loaded module.
bool IsModuleHandle(HMODULE module);

HMODULE ExecutableHandle();

} // namespace zktport
