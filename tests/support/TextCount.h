// How many times a text stands in another, overlapping ones counted: how
// the tests tell that a warning is said once.
#pragma once

#include <cstddef>
#include <string>

inline size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}
