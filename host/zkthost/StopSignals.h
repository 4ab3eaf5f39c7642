// The signals that end a render early: Ctrl-C (INT), a farm's or timeout's
// kill (TERM) and a closed terminal (HUP). The handler notes the
// signal and asks for a user abort; the render loop and the frame writer
// look at that note, so every frame is whole or not there. From the first
// signal caught on, a closed pipe (a `| tee` the same Ctrl-C ended) fails a
// write instead of ending the process, which then ends by the signal caught.
#pragma once

namespace zkthost {

class StopSignals {
public:
    // Catches the three, except one the process was started ignoring (under
    // nohup, or as a background job), which stays ignored. Forgets any
    // signal an earlier render caught, and puts SIGPIPE back as it was
    // before that signal.
    StopSignals();
    // Puts back what was there.
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;
};

// The first stop signal caught since the last StopSignals was made; 0 if none.
int CaughtStopSignal();
// "SIGINT", "SIGTERM" or "SIGHUP".
const char* StopSignalName(int signal);

} // namespace zkthost
