// The names a load asks the loader's audit library by, and the lines of
// what the start hands it, as the audit library reads them: whatever they
// hold (a plug-in's needed library is any name), nothing is read or
// written past a name's end or a path's room, and what reads as a load's
// name is made again from its descriptor and path.
#include "LoaderAuditNames.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace zktport::audit;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const char* name = text.c_str();
    int fd = -1;
    char path[kNameBytes];
    if (ReadLoadName(name, fd, path)) {
        char again[kNameBytes], back[kNameBytes];
        int fdBack = -1;
        if (LoadName(fd, path, again) == 0 || !ReadLoadName(again, fdBack, back) || fdBack != fd ||
            std::strcmp(back, path) != 0)
            std::abort();
        char loaderName[kNameBytes], named[kNameBytes];
        if (NamesFor("/proc/self/fd", fd, path, loaderName, named) &&
            std::strlen(loaderName) != std::strlen(named))
            std::abort();
    }
    for (const char* at = name; *at;) {
        const char* was = at;
        ReadHandedLine(at, fd, path);
        if (at <= was || at > name + std::strlen(name) || std::strlen(path) >= kNameBytes)
            std::abort();
    }
    return 0;
}
