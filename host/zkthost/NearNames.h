// The names nearest a mistyped one, for a "did you mean" beside a refusal.
#pragma once

#include <string>
#include <vector>

namespace zkthost {

// "; did you mean NAME?" (or "A or B?") for the names a few edits from
// wanted, without regard to case; empty when none is that near.
std::string DidYouMean(const std::string& wanted, const std::vector<std::string>& names);

} // namespace zkthost
