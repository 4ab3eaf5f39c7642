// zkt-host: a headless host that loads ZKT plug-ins and drives them.
#include "HostCommandLine.h"

#include <iostream>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return zkthost::RunHostCommandLine(args, std::cout, std::cerr);
}
