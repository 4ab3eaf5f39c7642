// zkt-host's command line run in the test's own process, with what it
// printed kept for the test.
#pragma once

#include "HostCommandLine.h"

#include <sstream>
#include <string>
#include <utility>
#include <vector>

struct HostRun {
    int code;
    std::string out;
    std::string err;
};

// zkt-host ARGS... with the plug-ins of folder.
inline HostRun HostIn(const std::string& folder, std::vector<std::string> args) {
    args.insert(args.begin(), {"--plugins", folder});
    std::ostringstream out, err;
    const int code = zkthost::RunHostCommandLine(args, out, err);
    return HostRun{code, out.str(), err.str()};
}

// Empty when text holds part, else what the failure says.
inline std::string Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos ? std::string() : "no \"" + part + "\" in: " + text;
}
