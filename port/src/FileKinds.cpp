// The notes of the files a reader skips, for the host to tell.
#include "zktport/FileKinds.h"

#include "CopyOut.h"

#include "zktport/NumberSettings.h"

#include <deque>
#include <mutex>
#include <string>

namespace {

// What zkt_tell_skipped_file noted and the host has not taken.
std::mutex gSkippedLock;

// Allocated once and never deleted, so it outlives static destruction. Hold gSkippedLock while
// touching it.
std::deque<std::string>& Skipped() {
    static auto* skipped = new std::deque<std::string>;
    return *skipped;
}

} // namespace

extern "C" int zkt_tell_skipped_file(const char* what, const char* path, const char* kind,
                                     const char* without) {
    const std::string file = path ? path : "";
    // Only the path enters the key; another `what` or `kind` for the same file makes no new
    // telling.
    if (!zkt_first_telling(("skipped file " + file).c_str()))
        return 0;
    const std::string words = std::string(what ? what : "the file") + " " + file +
                              " is not read: it is " + (kind ? kind : "no file") +
                              ", not a regular file" + (without ? std::string("; ") + without : "");
    std::lock_guard<std::mutex> hold(gSkippedLock);
    Skipped().push_back(words);
    return 1;
}

// Hands over the oldest note and returns its full length, 0 when none waits. The note leaves the
// queue whatever size is, so pass a buffer that is large enough.
extern "C" size_t zkt_take_skipped_file(char* out, size_t size) {
    std::lock_guard<std::mutex> hold(gSkippedLock);
    if (Skipped().empty())
        return 0;
    const std::string words = Skipped().front();
    Skipped().pop_front();
    zktport::CopyOut(words, out, size);
    return words.size();
}
