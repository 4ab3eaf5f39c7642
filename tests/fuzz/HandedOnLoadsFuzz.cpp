// What zkt-host's start hands its program in the environment (the
// libraries it had the loader map from the files it checked, the preload
// it was given, the folders it resolved and the loader's audit library
// with the audit list it was given), as the program reads it first thing:
// whatever it holds, no descriptor but a library's the loader mapped is
// closed, the variables are gone after and the preload and audit list are
// the ones it names or none.
#include "LoadedFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The environment holds no NUL: the loads up to the first, the folders
    // up to the next, the audit library after.
    const char* text = reinterpret_cast<const char*>(data);
    size_t at = 0;
    const auto next = [&] {
        const std::string part =
            at < size ? std::string(text + at, strnlen(text + at, size - at)) : std::string();
        at = std::min(size, at + part.size() + 1);
        return part;
    };
    const std::string told = next();
    const std::string folders = next();
    const std::string audit = next();
    const int probe = open("/dev/null", O_RDONLY | O_CLOEXEC);
    bool wasOpen[3];
    for (int fd = 0; fd < 3; ++fd)
        wasOpen[fd] = fcntl(fd, F_GETFD) != -1;
    setenv("LD_PRELOAD", "/nowhere/libprobe.so", 1);
    setenv("LD_AUDIT", "/nowhere/libaudit.so", 1);
    setenv("ZKT_START_LOADS", told.c_str(), 1);
    setenv("ZKT_START_FOLDERS", folders.c_str(), 1);
    setenv("ZKT_START_AUDIT", audit.c_str(), 1);
    zktport::AdoptHandedOnLoads();
    if (std::getenv("ZKT_START_FOLDERS"))
        std::abort();
    // None of them is a library's the loader mapped.
    for (int fd = 0; fd < 3; ++fd)
        if (wasOpen[fd] && fcntl(fd, F_GETFD) == -1)
            std::abort();
    if (probe >= 0 && fcntl(probe, F_GETFD) == -1)
        std::abort();
    if (std::getenv("ZKT_START_LOADS") || std::getenv("ZKT_START_AUDIT"))
        std::abort();
    // Each variable as the first line of its text names it, or none.
    for (const auto& [variable, text] :
         {std::pair{"LD_PRELOAD", &told}, std::pair{"LD_AUDIT", &audit}}) {
        const char* value = std::getenv(variable);
        const std::string first = text->substr(0, text->find('\n'));
        if (first == "-" ? value != nullptr
                         : first.rfind('=', 0) == 0 && (!value || first.substr(1) != value))
            std::abort();
    }
    close(probe);
    unsetenv("LD_PRELOAD");
    unsetenv("LD_AUDIT");
    return 0;
}
