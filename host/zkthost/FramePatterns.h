// Frame files named by a pattern: "####" or "%04d" stand for the frame's
// number, and a sequence is the files its folder holds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zkthost {

// A frame's file name: "####" or "%04d" become the frame number.
std::string FramePath(const std::string& pattern, int32_t frame);

bool IsSequence(const std::string& pattern);

// The numbers of a sequence's files, from its folder, in order; none when
// the pattern is no sequence, numbers folders or names no file.
std::vector<int32_t> SequenceNumbers(const std::string& pattern);

// The numbers of a sequence's first and last files.
std::optional<std::pair<int32_t, int32_t>> SequenceSpan(const std::string& pattern);

} // namespace zkthost
