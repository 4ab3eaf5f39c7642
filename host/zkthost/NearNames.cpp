/*
 * Picks the names with the smallest edit distance to a mistyped word and puts them as a question.
 * Distances are measured on lowered text, while the suggestion keeps the spelling of the name as
 * given.
 */
#include "NearNames.h"

#include "CommandValues.h"

#include <algorithm>
#include <cstddef>

namespace zkthost {

namespace {

// Insertions, deletions and substitutions between a and b.
size_t EditDistance(const std::string& a, const std::string& b) {
    // One row of the edit table is enough: row[j] is the cost of turning the letters of a taken so
    // far into the first j of b, and diagonal keeps the cell of the previous row that the last
    // write replaced.
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
        }
    }
    return row[b.size()];
}

} // namespace

std::string DidYouMean(const std::string& wanted, const std::vector<std::string>& names) {
    const std::string typed = LowerText(wanted);
    // A third of the word may be mistyped, one letter of a short one.
    const size_t reach = std::max<size_t>(1, typed.size() / 3);
    // Starting at reach drops names further off but keeps a name exactly that far. For "raduis"
    // reach is 2, and "radius" is two substitutions away.
    size_t best = reach;
    std::vector<std::string> nearest;
    for (const std::string& name : names) {
        if (name.empty())
            continue;
        const size_t d = EditDistance(typed, LowerText(name));
        if (d > best)
            continue;
        if (d < best)
            nearest.clear();
        best = d;
        const bool seen = std::any_of(nearest.begin(), nearest.end(), [&](const std::string& n) {
            return LowerText(n) == LowerText(name);
        });
        if (!seen)
            nearest.push_back(name);
    }
    if (nearest.empty())
        return std::string();
    // A handful at most: more is no suggestion.
    if (nearest.size() > 3)
        nearest.resize(3);
    std::string text = "; did you mean ";
    // Three names read "A, B or C".
    for (size_t k = 0; k < nearest.size(); ++k)
        text += (k == 0 ? "" : k + 1 == nearest.size() ? " or " : ", ") + nearest[k];
    return text + "?";
}

} // namespace zkthost
