#include "StopSignals.h"

#include "EffectInstance.h"

#include "zktport/SettingsFile.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iterator>
#include <utility>

#include <poll.h>
#include <unistd.h>

namespace zkthost {

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The other signals whose default ends the process, the real-time ones
// too: each ends it as the system would, the temporaries being written
// removed first. SIGXFSZ is ignored from the start (a write past the
// file-size limit fails with its reason), and a fault (SIGSEGV, SIGBUS,
// SIGILL, SIGFPE, SIGTRAP, SIGSYS, SIGABRT) is left to the system, the
// debugger and the sanitizers: the process that met it is no longer one to
// trust with removing files.
constexpr int kEndingSignals[] = {SIGQUIT,   SIGUSR1, SIGUSR2, SIGPIPE,   SIGALRM, SIGXCPU,
                                  SIGVTALRM, SIGPROF, SIGPOLL, SIGSTKFLT, SIGPWR};
// Whether SIGALRM ends the process, as it does unless it was started
// ignored: a render's bound, which takes it, then ends the process by it.
std::atomic<bool> gAlarmEnds{false};

// Written by the handler, so it must be lock-free.
std::atomic<int> gCaught{0};
static_assert(std::atomic<int>::is_always_lock_free);

struct sigaction gPrevious[std::size(kStopSignals)];
bool gInstalled[std::size(kStopSignals)];

// SIGPIPE as it was before the first stop signal set it aside.
struct sigaction gPipePrevious;
std::atomic<bool> gPipeSetAside{false};
static_assert(std::atomic<bool>::is_always_lock_free);

// The bound: SIGALRM, set by the first signal caught.
struct sigaction gAlarmPrevious;
std::atomic<bool> gBoundSet{false};

// What the handlers read of the run, set before they are installed.
StoppedRun gRun;
std::atomic<bool> gRunTells{false}; // the run tells its own end from here
std::atomic<bool> gCatching{false}; // a run catches the three (else they end the process)
std::atomic<bool> gEnding{false};   // a stop is ending the process
std::atomic<bool> gLineOpen{false};
// Frames of the run renamed into place, in order.
std::atomic<int64_t> gWritten{0};
static_assert(std::atomic<int64_t>::is_always_lock_free);

// The frame writer's temporary file. The writer moves it from none to
// making and on to held, from held to renaming and back to none; a stop
// that ends the process claims it from none or held, waiting out a making
// or a renaming, which take the writer a moment, so that a temporary is
// always found and a frame renamed into place is always counted.
enum TemporaryState : int { kNone, kMaking, kHeld, kRenaming, kClaimed };
std::atomic<int> gTemporary{kNone};
char gTemporaryPath[4097];

// The writer's step from one state to the next, unless a stop has claimed
// the temporary meanwhile.
void Leave(int from, int to) {
    gTemporary.compare_exchange_strong(from, to);
}

// Async-signal-safe from here to the handlers.

// Removes the temporary, if any, and keeps any writer from another.
void ClaimTemporary() {
    constexpr int kMostWaits = 2000; // of a millisecond each
    for (int waited = 0;; ++waited) {
        int state = gTemporary.load();
        if (state == kClaimed)
            return;
        const bool moving = state == kMaking || state == kRenaming;
        if (moving && waited < kMostWaits) {
            const timespec millisecond = {0, 1000000};
            nanosleep(&millisecond, nullptr);
            continue;
        }
        if (gTemporary.compare_exchange_strong(state, kClaimed)) {
            if (state == kHeld || state == kRenaming)
                unlink(gTemporaryPath);
            return;
        }
    }
}

struct LineBuffer {
    char* text;
    size_t size;
    size_t used = 0;
    void Put(const char* s) {
        while (*s && used + 1 < size)
            text[used++] = *s++;
        text[used] = '\0';
    }
    void Put(int64_t v) {
        char digits[24];
        size_t n = 0;
        const bool negative = v < 0;
        uint64_t u = negative ? 0 - uint64_t(v) : uint64_t(v);
        do {
            digits[n++] = char('0' + u % 10);
            u /= 10;
        } while (u);
        if (negative)
            Put("-");
        char number[24];
        for (size_t i = 0; i < n; ++i)
            number[i] = digits[n - 1 - i];
        number[n] = '\0';
        Put(number);
    }
};

size_t TellWrittenAndLeft(char* text, size_t size, const StoppedRun& run, int64_t written) {
    LineBuffer line{text, size};
    if (size == 0)
        return 0;
    text[0] = '\0';
    if (written == 0) {
        line.Put("; no frame written");
    } else if (written == 1) {
        line.Put("; frame ");
        line.Put(run.first);
        line.Put(" written, complete");
    } else {
        line.Put("; frames ");
        line.Put(run.first);
        line.Put("-");
        line.Put(run.first + written - 1);
        line.Put(" written, each complete");
    }
    const int64_t next = run.first + written;
    if (next <= run.last && run.atTime) {
        line.Put("; to finish: --time ");
        line.Put(int64_t(run.hostTime));
    } else if (next <= run.last) {
        line.Put("; to finish: --frames ");
        line.Put(next);
        if (next < run.last) {
            line.Put("-");
            line.Put(run.last);
        }
    }
    return line.used;
}

// The run's last line, as it would tell it, where stderr takes it without
// waiting long (a pipe no one reads does not).
void TellStop(int signal) {
    char text[512];
    LineBuffer line{text, sizeof text};
    if (gLineOpen)
        line.Put("\n");
    line.Put("zkt-host: interrupted by ");
    line.Put(StopSignalName(signal));
    line.used += TellWrittenAndLeft(text + line.used, sizeof text - line.used - 1, gRun, gWritten);
    line.Put("\n");
    pollfd err = {STDERR_FILENO, POLLOUT, 0};
    if (poll(&err, 1, 200) != 1 || !(err.revents & POLLOUT))
        return;
    for (size_t done = 0; done < line.used;) {
        const ssize_t n = write(STDERR_FILENO, text + done, line.used - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += size_t(n);
    }
}

// Ends the process by the signal, as the system would, the settings files'
// and presets' temporaries being written removed first.
[[noreturn]] void EndBy(int signal) {
    zkt_settings_remove_temporaries();
    struct sigaction dfl = {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(signal, &dfl, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(signal);
    _exit(128 + signal);
}

// Ends the process by the signal: the frame in progress abandoned, its
// temporary removed, the last line told unless the run tells its own.
[[noreturn]] void EndNow(int signal) {
    if (gEnding.exchange(true))
        EndBy(signal);
    ClaimTemporary();
    if (gRun.tell && !gRunTells)
        TellStop(signal);
    EndBy(signal);
}

void OnStopSignal(int signal) {
    // Outside a run there is nothing to finish or tell: the signal ends the
    // process as the system would, also where it was started ignored.
    if (!gCatching)
        EndBy(signal);
    const int interrupted = errno;
    int none = 0;
    // The Ctrl-C that stops the run also ends a `| tee` its messages go
    // through: a write into that closed pipe must fail and no more, so that
    // the process still ends by the signal caught and a script stops there.
    if (!gCaught.compare_exchange_strong(none, signal))
        EndNow(signal);
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    gPipeSetAside = sigaction(SIGPIPE, &ignore, &gPipePrevious) == 0;
    RequestUserAbort();
    if (gBoundSet)
        alarm(kStopBoundSeconds);
    errno = interrupted;
}

// An ending signal: the frame in progress abandoned, its temporary
// removed, then the settings files' and presets'.
void OnEndingSignal(int signal) {
    if (gEnding.exchange(true))
        EndBy(signal);
    ClaimTemporary();
    EndBy(signal);
}

void OnBound(int) {
    if (const int signal = gCaught)
        EndNow(signal);
    // No stop set it: a SIGALRM from outside the run.
    if (gAlarmEnds)
        OnEndingSignal(SIGALRM);
}

// Puts the handler in, previous taking what was there. SIGHUP ignored from
// the start is nohup's wish and stays so; a shell starts a script's
// background job with SIGINT ignored, yet a Ctrl-C or a kill -INT meant for
// the render must still stop it.
// Any other ending signal started ignored stays so too: a SIGPIPE ignored
// then fails a write into a closed pipe instead.
bool Catch(int signal, struct sigaction& previous, void (*handler)(int) = OnStopSignal) {
    if (sigaction(signal, nullptr, &previous) != 0 ||
        ((signal == SIGHUP || handler != OnStopSignal) && previous.sa_handler == SIG_IGN))
        return false;
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return sigaction(signal, &action, nullptr) == 0;
}

} // namespace

StopSignals::StopSignals(const StoppedRun& run) {
    if (gPipeSetAside.exchange(false))
        sigaction(SIGPIPE, &gPipePrevious, nullptr);
    gCaught = 0;
    gRun = run;
    gRunTells = false;
    gEnding = false;
    gLineOpen = false;
    gWritten = 0;
    gTemporary = kNone;
    struct sigaction bound = {};
    bound.sa_handler = OnBound;
    sigemptyset(&bound.sa_mask);
    bound.sa_flags = SA_RESTART;
    gBoundSet = sigaction(SIGALRM, &bound, &gAlarmPrevious) == 0;
    for (size_t i = 0; i < std::size(kStopSignals); ++i)
        gInstalled[i] = Catch(kStopSignals[i], gPrevious[i]);
    gCatching = true;
}

void StopSignals::EndCatching() {
    gRunTells = true;
    gCatching = false;
    for (size_t i = 0; i < std::size(kStopSignals); ++i)
        if (std::exchange(gInstalled[i], false))
            sigaction(kStopSignals[i], &gPrevious[i], nullptr);
}

StopSignals::~StopSignals() {
    EndCatching();
    if (gBoundSet.exchange(false)) {
        alarm(0);
        sigaction(SIGALRM, &gAlarmPrevious, nullptr);
    }
}

bool StopSignals::Stopped() const {
    return UserAbortRequested();
}

int StopSignals::MakeTemporary(std::string& pattern) {
    // One write at a time: a temporary still held is a finished write's.
    int none = kNone, held = kHeld;
    if (!gTemporary.compare_exchange_strong(none, kMaking) &&
        !gTemporary.compare_exchange_strong(held, kMaking)) {
        errno = ECANCELED;
        return -1;
    }
    if (pattern.size() >= sizeof gTemporaryPath) {
        Leave(kMaking, kNone);
        errno = ENAMETOOLONG;
        return -1;
    }
    const int fd = mkstemp(pattern.data());
    const int error = errno;
    if (fd >= 0)
        std::memcpy(gTemporaryPath, pattern.c_str(), pattern.size() + 1);
    Leave(kMaking, fd >= 0 ? kHeld : kNone);
    errno = error;
    return fd;
}

bool StopSignals::Rename(const std::string& temporary, const std::string& path) {
    int held = kHeld;
    if (!gTemporary.compare_exchange_strong(held, kRenaming)) {
        errno = ECANCELED;
        return false;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        Leave(kRenaming, kHeld);
        errno = error;
        return false;
    }
    ++gWritten;
    Leave(kRenaming, kNone);
    return true;
}

void StopSignals::GiveUp(const std::string&) {
    Leave(kHeld, kNone);
}

void CatchStopSignals() {
    for (int signal : kStopSignals) {
        struct sigaction was;
        Catch(signal, was);
    }
    struct sigaction was;
    for (int signal : kEndingSignals) {
        const bool caught = Catch(signal, was, OnEndingSignal);
        if (signal == SIGALRM)
            gAlarmEnds = caught;
    }
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
        Catch(signal, was, OnEndingSignal);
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

void KeepStopSignalsOff() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : kStopSignals)
        sigaddset(&set, signal);
    // SIGPIPE stays: a write of the thread's own into a closed pipe ends
    // the process there.
    for (int signal : kEndingSignals)
        if (signal != SIGPIPE)
            sigaddset(&set, signal);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
        sigaddset(&set, signal);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void NoteOpenProgressLine(bool open) {
    gLineOpen = open;
}

std::string WrittenAndLeft(const StoppedRun& run, int64_t written) {
    char text[256];
    return std::string(text, TellWrittenAndLeft(text, sizeof text, run, written));
}

} // namespace zkthost
