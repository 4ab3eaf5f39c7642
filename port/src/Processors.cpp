/*
 * Answers how many processors to use: the count pinned in ZKT_CPUS, else the machine's online
 * count, held to 1 through ZKT_MAX_PROCESSORS. The setting is read anew on each call.
 */
#include "zktport/Processors.h"

#include "zktport/NumberSettings.h"

#include <string>
#include <unistd.h>

namespace {

int32_t Clamp(long n) {
    // sysconf gives -1 when it fails, which becomes 1 here.
    if (n < 1)
        return 1;
    if (n > ZKT_MAX_PROCESSORS)
        return ZKT_MAX_PROCESSORS;
    return static_cast<int32_t>(n);
}

int32_t MachineCount() {
    return Clamp(sysconf(_SC_NPROCESSORS_ONLN));
}

// The pinned count, or 0 when ZKT_CPUS is unset or not a positive number;
// a value not used as it stands is told.
long PinnedCount() {
    int64_t n = 0;
    const ZktCountReading reading = zkt_read_count_setting("ZKT_CPUS", ZKT_MAX_PROCESSORS, &n);
    if (reading == kZktCountNoCount || reading == kZktCountPastMost) {
        const std::string most = std::to_string(ZKT_MAX_PROCESSORS);
        const std::string used =
            reading == kZktCountPastMost
                ? most + " are used"
                : "the machine's " + std::to_string(MachineCount()) + " processors are used";
        zkt_warn_count_setting("ZKT_CPUS", reading,
                               ("more than the " + most + " processors it may pin").c_str(),
                               used.c_str());
    }
    // After a refused text n is still 0, which sends the caller to MachineCount; past the most, n
    // is already ZKT_MAX_PROCESSORS.
    return long(n);
}

} // namespace

extern "C" int32_t zkt_count_processors(void) {
    long pinned = PinnedCount();
    if (pinned > 0)
        return Clamp(pinned);
    return MachineCount();
}
