/*
 * Looks up its environment variables at each call, so a test steers the process from outside; with
 * them unset, both functions return at once.
 */
#include "TestHolds.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <set>

namespace zktport {

void HoldForTest(const char* variable, const std::string& file) {
    const char* value = std::getenv(variable);
    if (!value)
        return;
    const std::string words = value;
    const size_t colon = words.find(':');
    const size_t slash = file.rfind('/');
    // Only the last path component counts: "a.so:/tmp/f" matches the file "/lib/a.so".
    if (colon == std::string::npos || file.compare(slash == std::string::npos ? 0 : slash + 1,
                                                   std::string::npos, words, 0, colon) != 0)
        return;
    // Once a process for each variable.
    static std::mutex lock;
    static auto* held = new std::set<std::string>;
    {
        std::lock_guard<std::mutex> hold(lock);
        // Comes after the name match, so other files don't use up the one hold; the lock ends with
        // this block, before the open that may wait.
        if (!held->insert(variable).second)
            return;
    }
    const int fd = open(words.c_str() + colon + 1, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    char byte;
    while (read(fd, &byte, 1) > 0 || errno == EINTR) {
    }
    close(fd);
}

bool SettledForTest(const timespec& t) {
    const char* value = std::getenv("ZKT_TEST_SETTLED_AT");
    if (!value)
        return false;
    char* end = nullptr;
    const long long seconds = std::strtoll(value, &end, 10);
    // Digits after the dot are whole nanoseconds, not a fraction: "12.5" gives 12 s and 5 ns.
    const long nanoseconds = end && *end == '.' ? std::strtol(end + 1, nullptr, 10) : 0;
    return t.tv_sec < seconds || (t.tv_sec == seconds && t.tv_nsec <= nanoseconds);
}

} // namespace zktport
