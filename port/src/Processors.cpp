#include "zktport/Processors.h"

#include "zktport/Alerts.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

int32_t Clamp(long n) {
    if (n < 1)
        return 1;
    if (n > ZKT_MAX_PROCESSORS)
        return ZKT_MAX_PROCESSORS;
    return static_cast<int32_t>(n);
}

int32_t MachineCount() {
    return Clamp(sysconf(_SC_NPROCESSORS_ONLN));
}

// A setting that is no count is told, once a process (it is read on every
// call), with what is used instead.
void WarnUnusable(const char* text) {
    static std::atomic<bool> told{false};
    if (told.exchange(true))
        return;
    const std::string words = std::string("ZKT_CPUS is \"") + text +
                              "\", not a whole number of at least 1; the machine's " +
                              std::to_string(MachineCount()) + " processors are used";
    zkt_alert("Vornak FX", words.c_str(),
              kZktAlertBeep | kZktAlertIconWarning | kZktAlertHostMessage);
}

// The pinned count, or 0 when ZKT_CPUS is unset or not a positive number.
long PinnedCount() {
    const char* text = std::getenv("ZKT_CPUS");
    if (text == nullptr || *text == '\0')
        return 0;
    char* end = nullptr;
    errno = 0;
    long n = std::strtol(text, &end, 10);
    if (*end != '\0' || n < 1) {
        WarnUnusable(text);
        return 0;
    }
    if (errno == ERANGE)
        return ZKT_MAX_PROCESSORS;
    return n;
}

} // namespace

extern "C" int32_t zkt_count_processors(void) {
    long pinned = PinnedCount();
    if (pinned > 0)
        return Clamp(pinned);
    return MachineCount();
}
