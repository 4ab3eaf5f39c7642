// The signals that end a render early: Ctrl-C (INT), a farm's or timeout's
// kill (TERM) and a closed terminal (HUP). The handler notes the
// signal and asks for a user abort; the render loop and the frame writer
// look at that note, so every frame is whole or not there. From the first
// signal caught on, a closed pipe (a `| tee` the same Ctrl-C ended) fails a
// write instead of ending the process, which then ends by the signal caught.
//
// The first signal also sets a bound: a run that has not ended within
// kStopBoundSeconds of it (an effect that checks no abort for long, a write
// that waits on a pipe no one reads) is ended by that signal, its frame in
// progress abandoned, its temporary file removed and its last line told;
// the removal is given its last second, and where it does not return by
// then (a mount that stopped answering) the process ends all the same,
// naming the temporary left. A second signal ends the process at once the
// same way, by that signal.
#pragma once

#include "PngImage.h"

#include <cstdint>
#include <string>

namespace zkthost {

constexpr int kStopBoundSeconds = 3;

// What a run's last line says when a stop ends the process before the run
// can say it: the frames it renders, in order.
struct StoppedRun {
    int64_t first = 0, last = 0;
    bool atTime = false; // one frame at --time hostTime
    int32_t hostTime = 0;
    bool tell = false; // the line goes to stderr (the run's messages go there)
};

class StopSignals : public WriteStops {
public:
    // Catches the three, except SIGHUP the process was started ignoring
    // (under nohup), which stays ignored. Forgets any signal an earlier
    // render caught, and puts SIGPIPE back as it was before that signal.
    explicit StopSignals(const StoppedRun& run);
    // Puts back what was there; the bound ends with it.
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // The run tells its own end from here: the three end the process as the
    // system does, and the bound, once set, still holds until the run is
    // gone.
    void EndCatching();

    // The frame writes of the run, one at a time.
    bool Stopped() const override;
    int MakeTemporary(int folder, std::string& name) override;
    bool Rename(int folder, const std::string& name, const std::string& path) override;
    void GiveUp(const std::string& temporary) override;
};

// How a run's last line ends: the frames written of its first ones and the
// option that finishes it ("; frames 1001-1003 written, each complete; to
// finish: --frames 1004-1006").
std::string WrittenAndLeft(const StoppedRun& run, int64_t written);

// At the start of the process: from here SIGINT and SIGTERM, and SIGHUP
// unless it was started ignoring it, end the process by the signal at any
// moment outside a run, and a run catches them as above. Every other
// signal whose default ends the process (SIGQUIT, SIGUSR1, SIGPIPE,
// SIGXCPU, ...) but one it was started ignoring ends it so at any moment,
// the temporaries being written removed first.
void CatchStopSignals();
// Once the process runs its own code (a thread is made): from here an
// ending signal's removal of the temporaries that does not return within
// a second is given up and the process ends by the signal, the
// temporaries left named.
void WatchCleanUp();

// The first stop signal caught since the last StopSignals was made; 0 if none.
int CaughtStopSignal();
// "SIGINT", "SIGTERM" or "SIGHUP".
const char* StopSignalName(int signal);
// In a thread of the run's own (a frame's writer): no stop signal, nor
// any other that ends the process but SIGPIPE (of the thread's own write),
// is handled there, so that a stop never waits on the thread it interrupts.
void KeepStopSignalsOff();
// Whether a progress line is open on the terminal: a stop's last line
// then begins on a line of its own.
void NoteOpenProgressLine(bool open);

} // namespace zkthost
