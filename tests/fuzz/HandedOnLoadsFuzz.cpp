// What zkt-host's start hands its program in the environment (the
// libraries it had the loader map from the files it checked, the preload
// it was given and the folders it resolved), as the program reads it first
// thing: whatever it holds, no descriptor but a library's the loader
// mapped is closed, the variables are gone after and the preload is the
// one it names or none.
#include "LoadedFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The environment holds no NUL: the loads up to the first, the folders
    // up to the next.
    const char* text = reinterpret_cast<const char*>(data);
    const std::string told = size ? std::string(text, strnlen(text, size)) : std::string();
    const size_t rest = told.size() < size ? told.size() + 1 : size;
    const std::string folders =
        rest < size ? std::string(text + rest, strnlen(text + rest, size - rest)) : std::string();
    const int probe = open("/dev/null", O_RDONLY | O_CLOEXEC);
    bool wasOpen[3];
    for (int fd = 0; fd < 3; ++fd)
        wasOpen[fd] = fcntl(fd, F_GETFD) != -1;
    setenv("LD_PRELOAD", "/nowhere/libprobe.so", 1);
    setenv("ZKT_START_LOADS", told.c_str(), 1);
    setenv("ZKT_START_FOLDERS", folders.c_str(), 1);
    zktport::AdoptHandedOnLoads();
    if (std::getenv("ZKT_START_FOLDERS"))
        std::abort();
    // None of them is a library's the loader mapped.
    for (int fd = 0; fd < 3; ++fd)
        if (wasOpen[fd] && fcntl(fd, F_GETFD) == -1)
            std::abort();
    if (probe >= 0 && fcntl(probe, F_GETFD) == -1)
        std::abort();
    if (std::getenv("ZKT_START_LOADS"))
        std::abort();
    const char* preload = std::getenv("LD_PRELOAD");
    const std::string first = told.substr(0, told.find('\n'));
    if (first == "-" ? preload != nullptr
                     : first.rfind('=', 0) == 0 && (!preload || first.substr(1) != preload))
        std::abort();
    close(probe);
    unsetenv("LD_PRELOAD");
    return 0;
}
