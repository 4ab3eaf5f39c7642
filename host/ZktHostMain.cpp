// zkt-host: a headless host that loads ZKT plug-ins and drives them.
#include "HostCommandLine.h"
#include "StopSignals.h"

#include <csignal>
#include <iostream>
#include <new>

namespace {

// A shell waiting for zkt-host takes an ordinary exit, 130 too, as a signal
// the child handled, and runs on; ending by the signal itself stops a
// script where zkt-host stopped.
void EndByCaughtSignal() {
    const int signal = zkthost::CaughtStopSignal();
    if (!signal)
        return;
    std::cout.flush();
    std::cerr.flush();
    std::signal(signal, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    std::raise(signal);
}

} // namespace

int main(int argc, char** argv) {
    // Past a file-size limit a write fails with its reason instead of
    // ending the process with a frame half written.
    std::signal(SIGXFSZ, SIG_IGN);
    int code = 1;
    try {
        std::vector<std::string> args(argv + 1, argv + argc);
        code = zkthost::RunHostCommandLine(args, std::cout, std::cerr);
    } catch (const std::bad_alloc&) {
        std::cerr << "\nzkt-host: out of memory\n";
    }
    EndByCaughtSignal();
    return code;
}
