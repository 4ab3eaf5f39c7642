// The last line of a zkt-host render that a cancel or a stop signal ended,
// read as a wrapper script would read it.
#pragma once

#include <cstdio>
#include <string>

// The last line of what a run printed (progress lines end in '\r').
inline std::string LastLine(const std::string& said) {
    std::string last, line;
    for (char c : said) {
        if (c != '\n' && c != '\r') {
            line += c;
            continue;
        }
        if (!line.empty())
            last = line;
        line.clear();
    }
    return line.empty() ? last : line;
}

// How many of the run's first frames (from first) the line says were
// written: "no frame written", "frame F written, complete" or "frames F-L
// written, each complete" after its first "; "; -1 when it says none of
// these.
inline int FramesWrittenBy(const std::string& line, int first) {
    const size_t semi = line.find("; ");
    if (semi == std::string::npos)
        return -1;
    const std::string rest = line.substr(semi + 2);
    if (rest.rfind("no frame written", 0) == 0)
        return 0;
    if (rest.rfind("frame " + std::to_string(first) + " written, complete", 0) == 0)
        return 1;
    const std::string some = "frames " + std::to_string(first) + "-";
    int last = 0;
    char tail[32] = {};
    if (rest.rfind(some, 0) == 0 &&
        std::sscanf(rest.c_str() + some.size(), "%d written, each %31[a-z]", &last, tail) == 2 &&
        std::string(tail) == "complete")
        return last - first + 1;
    return -1;
}

// The option that finishes a run of frames first-last of which the first
// written are on disk: "; to finish: --frames A-B" ("--frames B" for one),
// empty when every frame is written.
inline std::string FinishingOption(int first, int last, int written) {
    const int next = first + written;
    if (next > last)
        return std::string();
    return "; to finish: --frames " + std::to_string(next) +
           (next < last ? "-" + std::to_string(last) : std::string());
}
