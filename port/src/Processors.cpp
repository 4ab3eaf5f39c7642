#include "zktport/Processors.h"

#include <cerrno>
#include <cstdlib>
#include <unistd.h>

namespace {

int32_t Clamp(long n) {
    if (n < 1)
        return 1;
    if (n > ZKT_MAX_PROCESSORS)
        return ZKT_MAX_PROCESSORS;
    return static_cast<int32_t>(n);
}

// The pinned count, or 0 when ZKT_CPUS is unset or not a positive number.
long PinnedCount() {
    const char* text = std::getenv("ZKT_CPUS");
    if (text == nullptr || *text == '\0')
        return 0;
    char* end = nullptr;
    errno = 0;
    long n = std::strtol(text, &end, 10);
    if (*end != '\0' || n < 1)
        return 0;
    if (errno == ERANGE)
        return ZKT_MAX_PROCESSORS;
    return n;
}

} // namespace

extern "C" int32_t zkt_count_processors(void) {
    long pinned = PinnedCount();
    if (pinned > 0)
        return Clamp(pinned);
    return Clamp(sysconf(_SC_NPROCESSORS_ONLN));
}
