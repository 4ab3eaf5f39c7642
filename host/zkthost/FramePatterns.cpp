#include "FramePatterns.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

namespace zkthost {

namespace fs = std::filesystem;

std::string FramePath(const std::string& pattern, int32_t frame) {
    char number[32];
    const size_t hashes = pattern.find('#');
    if (hashes != std::string::npos) {
        size_t end = hashes;
        while (end < pattern.size() && pattern[end] == '#')
            ++end;
        std::snprintf(number, sizeof number, "%0*d", int(end - hashes), frame);
        return pattern.substr(0, hashes) + number + pattern.substr(end);
    }
    const size_t percent = pattern.find('%');
    if (percent != std::string::npos && percent + 1 < pattern.size()) {
        size_t end = percent + 1;
        while (end < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[end])))
            ++end;
        if (end < pattern.size() && pattern[end] == 'd') {
            const std::string format = pattern.substr(percent, end - percent + 1);
            std::snprintf(number, sizeof number, format.c_str(), frame);
            return pattern.substr(0, percent) + number + pattern.substr(end + 1);
        }
    }
    return pattern;
}

bool IsSequence(const std::string& pattern) {
    return FramePath(pattern, 0) != pattern;
}

// The numbers of a sequence's files, from its folder, in order; none when
// the pattern is no sequence, numbers folders or names no file.
std::vector<int32_t> SequenceNumbers(const std::string& pattern) {
    std::vector<int32_t> numbers;
    if (!IsSequence(pattern))
        return numbers;
    const fs::path zero = FramePath(pattern, 0);
    if (zero.parent_path() != fs::path(FramePath(pattern, 1)).parent_path())
        return numbers;
    const std::string name = fs::path(pattern).filename().string();
    size_t at = name.find('#');
    if (at == std::string::npos)
        at = name.find('%');
    const std::string zeroName = zero.filename().string();
    if (at == std::string::npos || at > zeroName.size())
        return numbers;
    const std::string prefix = name.substr(0, at);
    size_t digits = at;
    while (digits < zeroName.size() && std::isdigit(static_cast<unsigned char>(zeroName[digits])))
        ++digits;
    const std::string suffix = zeroName.substr(digits);
    std::error_code ec;
    const fs::path folder = zero.parent_path().empty() ? fs::path(".") : zero.parent_path();
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string file = it->path().filename().string();
        if (file.size() <= prefix.size() + suffix.size() || file.rfind(prefix, 0) != 0 ||
            file.compare(file.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        const std::string number =
            file.substr(prefix.size(), file.size() - prefix.size() - suffix.size());
        if (number.size() > 9 || !std::all_of(number.begin(), number.end(),
                                              [](unsigned char c) { return std::isdigit(c) != 0; }))
            continue;
        const int32_t n = std::stoi(number);
        // The pattern's own padding: "0012" is no frame of "%d".
        if (fs::path(FramePath(name, n)).filename() != file)
            continue;
        numbers.push_back(n);
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

// The numbers of a sequence's first and last files.
std::optional<std::pair<int32_t, int32_t>> SequenceSpan(const std::string& pattern) {
    const std::vector<int32_t> numbers = SequenceNumbers(pattern);
    if (numbers.empty())
        return std::nullopt;
    return std::make_pair(numbers.front(), numbers.back());
}

} // namespace zkthost
