// zkt-host's commands, for the program and for tests that run it in-process.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace zkthost {

// Runs one command line (without the program name); answers the exit code.
int RunHostCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace zkthost
