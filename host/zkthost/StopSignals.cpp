#include "StopSignals.h"

#include "EffectInstance.h"

#include <atomic>
#include <csignal>
#include <iterator>

namespace zkthost {

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Written by the handler, so it must be lock-free.
std::atomic<int> gCaught{0};
static_assert(std::atomic<int>::is_always_lock_free);

struct sigaction gPrevious[std::size(kStopSignals)];
bool gInstalled[std::size(kStopSignals)];

// SIGPIPE as it was before the first stop signal set it aside.
struct sigaction gPipePrevious;
std::atomic<bool> gPipeSetAside{false};
static_assert(std::atomic<bool>::is_always_lock_free);

void OnStopSignal(int signal) {
    int none = 0;
    // The Ctrl-C that stops the run also ends a `| tee` its messages go
    // through: a write into that closed pipe must fail and no more, so that
    // the process still ends by the signal caught and a script stops there.
    if (gCaught.compare_exchange_strong(none, signal)) {
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        gPipeSetAside = sigaction(SIGPIPE, &ignore, &gPipePrevious) == 0;
    }
    RequestUserAbort();
}

} // namespace

StopSignals::StopSignals() {
    if (gPipeSetAside.exchange(false))
        sigaction(SIGPIPE, &gPipePrevious, nullptr);
    gCaught = 0;
    for (size_t i = 0; i < std::size(kStopSignals); ++i) {
        gInstalled[i] = false;
        if (sigaction(kStopSignals[i], nullptr, &gPrevious[i]) != 0 ||
            gPrevious[i].sa_handler == SIG_IGN)
            continue;
        struct sigaction action = {};
        action.sa_handler = OnStopSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        gInstalled[i] = sigaction(kStopSignals[i], &action, nullptr) == 0;
    }
}

StopSignals::~StopSignals() {
    for (size_t i = 0; i < std::size(kStopSignals); ++i)
        if (gInstalled[i])
            sigaction(kStopSignals[i], &gPrevious[i], nullptr);
}

int CaughtStopSignal() {
    return gCaught;
}

const char* StopSignalName(int signal) {
    switch (signal) {
    case SIGINT:
        return "SIGINT";
    case SIGTERM:
        return "SIGTERM";
    case SIGHUP:
        return "SIGHUP";
    default:
        return "a signal";
    }
}

} // namespace zkthost
