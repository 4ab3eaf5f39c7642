#include "ShellPlatform.h"

#include <chrono>
#include <climits>
#include <unistd.h>

ZKT_BEGIN_NAMESPACE

namespace {
ModuleInstance gResourceInstance = nullptr;
ModuleInstance gApplicationInstance = nullptr;
} // namespace

void SetResourceInstance(ModuleInstance module) {
    gResourceInstance = module;
}

ModuleInstance GetResourceInstance() {
    return gResourceInstance;
}

void SetApplicationInstance(ModuleInstance module) {
    gApplicationInstance = module;
}

ModuleInstance GetApplicationInstance() {
    return gApplicationInstance;
}

// Module resources are not readable yet: every list and resource counts as
// missing, which the shell handles as an empty text and as the default
// option.
std::string ShellPlatform::IndString(SInt16, SInt16) {
    return std::string();
}

bool ShellPlatform::ResourceWord(OSType, SInt16, UInt32*) {
    return false;
}

std::string ShellPlatform::ProcessFileName() {
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path);
    if (n <= 0 || n >= static_cast<ssize_t>(sizeof path))
        return std::string();
    return std::string(path, static_cast<size_t>(n));
}

UInt32 ShellPlatform::Milliseconds() {
    using namespace std::chrono;
    auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    return static_cast<UInt32>(static_cast<uint64_t>(ms));
}

ZKT_END_NAMESPACE
