// zkt-host: a headless host that loads ZKT plug-ins and drives them.
#include "HostCommandLine.h"

#include <csignal>
#include <iostream>
#include <new>

int main(int argc, char** argv) {
    // Past a file-size limit a write fails with its reason instead of
    // ending the process with a frame half written.
    std::signal(SIGXFSZ, SIG_IGN);
    try {
        std::vector<std::string> args(argv + 1, argv + argc);
        return zkthost::RunHostCommandLine(args, std::cout, std::cerr);
    } catch (const std::bad_alloc&) {
        std::cerr << "\nzkt-host: out of memory\n";
        return 1;
    }
}
