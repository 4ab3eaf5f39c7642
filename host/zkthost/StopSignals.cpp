#include "StopSignals.h"

#include "EffectInstance.h"

#include "zktport/SettingsFile.h"
#include "zktport/ShownText.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iterator>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <semaphore.h>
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
// Made and removed through its folder's descriptor, as the writer does.
int gTemporaryFolder = -1;
char gTemporaryName[256];
// While a stop removes it.
std::atomic<bool> gTemporaryRemoving{false};

// The clean-up's watch: a thread of its own, every signal blocked there,
// that a handler wakes as it starts ending the process. A clean-up that
// has not ended the process within kCleanUpSeconds (a removal waiting on
// a mount that stopped answering) is given up: the watch tells the run's
// last line if it is due and not told yet, names the temporaries left,
// and ends the process by the signal, which ends the file system's wait
// too.
constexpr int kCleanUpSeconds = 1;
sem_t gCleanUpStarted;
std::atomic<bool> gWatching{false};
std::atomic<int> gEndingBy{0};
std::atomic<bool> gLineDue{false};
std::atomic<bool> gLineTold{false};

// The writer's step from one state to the next, unless a stop has claimed
// the temporary meanwhile.
void Leave(int from, int to) {
    gTemporary.compare_exchange_strong(from, to);
}

// Async-signal-safe from here to the handlers.

// The watch wakes at the first clean-up, for the signal it ends by.
void BeginCleanUp(int signal) {
    int none = 0;
    if (gEndingBy.compare_exchange_strong(none, signal) && gWatching)
        sem_post(&gCleanUpStarted);
}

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
            if (state == kHeld || state == kRenaming) {
                gTemporaryRemoving = true;
                unlinkat(gTemporaryFolder, gTemporaryName, 0);
                gTemporaryRemoving = false;
            }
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
    // A name, shown as a terminal takes it.
    void PutShown(const char* s) {
        if (used + 1 < size)
            used += zktport::ShownTextInto(s, text + used, size - used);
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

// Writes the line where stderr takes it without waiting long (a pipe no
// one reads does not).
void Say(const LineBuffer& line) {
    pollfd err = {STDERR_FILENO, POLLOUT, 0};
    if (poll(&err, 1, 200) != 1 || !(err.revents & POLLOUT))
        return;
    for (size_t done = 0; done < line.used;) {
        const ssize_t n = write(STDERR_FILENO, line.text + done, line.used - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += size_t(n);
    }
}

// The run's last line, as it would tell it.
void TellStop(int signal) {
    if (gLineTold.exchange(true))
        return;
    char text[512];
    LineBuffer line{text, sizeof text};
    if (gLineOpen)
        line.Put("\n");
    line.Put("zkt-host: interrupted by ");
    line.Put(StopSignalName(signal));
    line.used += TellWrittenAndLeft(text + line.used, sizeof text - line.used - 1, gRun, gWritten);
    line.Put("\n");
    Say(line);
}

// Ends the process by the signal, as the system would, the settings files'
// and presets' temporaries being written removed first.
[[noreturn]] void RaiseDefault(int signal);

[[noreturn]] void EndBy(int signal) {
    BeginCleanUp(signal);
    zkt_settings_remove_temporaries();
    RaiseDefault(signal);
}

// Ends the process by the signal's default action.
[[noreturn]] void RaiseDefault(int signal) {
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
    gLineDue = gRun.tell && !gRunTells;
    BeginCleanUp(signal);
    ClaimTemporary();
    if (gLineDue)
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
    // The clean-up's watch keeps its own second of the bound.
    if (gBoundSet)
        alarm(kStopBoundSeconds - kCleanUpSeconds);
    errno = interrupted;
}

// An ending signal: the frame in progress abandoned, its temporary
// removed, then the settings files' and presets'.
void OnEndingSignal(int signal) {
    if (gEnding.exchange(true))
        EndBy(signal);
    BeginCleanUp(signal);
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

// Names a temporary the clean-up could not remove.
void TellLeft(const char* folder, const char* name) {
    char text[4096 + 512];
    LineBuffer line{text, sizeof text};
    line.Put("zkt-host: its temporary file ");
    if (folder) {
        line.PutShown(folder);
        line.Put("/");
    }
    line.PutShown(name);
    line.Put(" may be left (its file system did not answer; it can be deleted)\n");
    Say(line);
}

void TellSettingsLeft(const char* path) {
    TellLeft(nullptr, path);
}

void* Watch(void*) {
    while (sem_wait(&gCleanUpStarted) != 0) {
    }
    timespec deadline;
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += kCleanUpSeconds;
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) != 0) {
    }
    // The process is still here: the clean-up waits.
    const int signal = gEndingBy;
    if (gLineDue)
        TellStop(signal);
    const int state = gTemporary.load();
    if (gTemporaryRemoving || state == kMaking || state == kHeld || state == kRenaming) {
        // Where the folder is now, asking the kernel only, not the file system.
        char link[64], folder[4097];
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", gTemporaryFolder);
        const ssize_t n = readlink(link, folder, sizeof folder - 1);
        folder[n > 0 ? n : 0] = '\0';
        TellLeft(n > 0 ? folder : nullptr, gTemporaryName);
    }
    zkt_settings_temporaries_left(TellSettingsLeft);
    RaiseDefault(signal);
}

// Whether the signal's handler is one of these.
bool Handled(int signal) {
    struct sigaction now;
    if (sigaction(signal, nullptr, &now) != 0 || (now.sa_flags & SA_SIGINFO))
        return false;
    return now.sa_handler == OnStopSignal || now.sa_handler == OnEndingSignal ||
           now.sa_handler == OnBound;
}

// The signals a thread of the run's own never takes: the thread that
// takes them may wait in a file system that does not answer (a FUSE mount
// whose daemon stopped), where only a fatal signal ends its wait and no
// handler runs. One still pending at two looks a quarter of a second
// apart is taken here and handled as the handler would, a stop signal of
// a run as its bound would: the run cannot end itself.
void* Take(void*) {
    constexpr long kLook = 250000000; // ns
    sigset_t before;
    sigemptyset(&before);
    for (;;) {
        const timespec look = {0, kLook};
        nanosleep(&look, nullptr);
        sigset_t now;
        if (sigpending(&now) != 0)
            continue;
        for (int signal = 1; signal < NSIG; ++signal) {
            if (!sigismember(&now, signal) || !sigismember(&before, signal) || !Handled(signal))
                continue;
            sigset_t one;
            sigemptyset(&one);
            sigaddset(&one, signal);
            const timespec none = {0, 0};
            if (sigtimedwait(&one, nullptr, &none) != signal)
                continue;
            const bool stop = std::find(std::begin(kStopSignals), std::end(kStopSignals), signal) !=
                              std::end(kStopSignals);
            if (stop && gCatching) {
                int first = 0;
                gCaught.compare_exchange_strong(first, signal);
                EndNow(signal);
            }
            struct sigaction handler;
            sigaction(signal, nullptr, &handler);
            handler.sa_handler(signal);
        }
        before = now;
    }
}

} // namespace

void WatchCleanUp() {
    if (gWatching || sem_init(&gCleanUpStarted, 0, 0) != 0)
        return;
    sigset_t all, was;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &was);
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 256 * 1024);
    for (void* (*run)(void*) : {Watch, Take}) {
        pthread_t thread;
        if (pthread_create(&thread, &attr, run, nullptr) == 0) {
            pthread_detach(thread);
            gWatching = gWatching || run == Watch;
        }
    }
    pthread_attr_destroy(&attr);
    pthread_sigmask(SIG_SETMASK, &was, nullptr);
}

StopSignals::StopSignals(const StoppedRun& run) {
    if (gPipeSetAside.exchange(false))
        sigaction(SIGPIPE, &gPipePrevious, nullptr);
    gCaught = 0;
    gRun = run;
    gRunTells = false;
    gEnding = false;
    gLineOpen = false;
    gWritten = 0;
    gLineDue = false;
    gLineTold = false;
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

int StopSignals::MakeTemporary(int folder, std::string& name) {
    // One write at a time: a temporary still held is a finished write's.
    int none = kNone, held = kHeld;
    if (!gTemporary.compare_exchange_strong(none, kMaking) &&
        !gTemporary.compare_exchange_strong(held, kMaking)) {
        errno = ECANCELED;
        return -1;
    }
    if (name.size() >= sizeof gTemporaryName) {
        Leave(kMaking, kNone);
        errno = ENAMETOOLONG;
        return -1;
    }
    // The pattern names it while it is made, for a watch that finds it so.
    gTemporaryFolder = folder;
    std::memcpy(gTemporaryName, name.c_str(), name.size() + 1);
    const int fd = MakeTemporaryIn(folder, name);
    const int error = errno;
    if (fd >= 0)
        std::memcpy(gTemporaryName, name.c_str(), name.size() + 1);
    Leave(kMaking, fd >= 0 ? kHeld : kNone);
    errno = error;
    return fd;
}

bool StopSignals::Rename(int folder, const std::string& temporary, const std::string& path) {
    int held = kHeld;
    if (!gTemporary.compare_exchange_strong(held, kRenaming)) {
        errno = ECANCELED;
        return false;
    }
    if (renameat(folder, temporary.c_str(), AT_FDCWD, path.c_str()) != 0) {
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
