// zkt-host's commands, for the program and for tests that run it in-process.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace zkthost {

// The commands and options, as --help prints them.
const char* HostUsage();

// Runs one command line (without the program name); answers the exit code.
int RunHostCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace zkthost
