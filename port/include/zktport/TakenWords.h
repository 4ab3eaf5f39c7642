// Words a call of the C interface copies out, taken from one call.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace zktport {

// The words copy (size_t copy(char* out, size_t size), answering their
// whole length and copying at most size - 1 bytes, terminated) gives at
// one look. Each look checks the files again, and an install being changed
// gives other words at the next: a length asked first would not be theirs.
template <class Copy> std::string TakenWords(Copy copy) {
    std::vector<char> words(4096);
    for (int look = 0;; ++look) {
        words[0] = 0;
        const size_t size = copy(words.data(), words.size());
        // Longer than the room: looked at again with room for them, a few
        // times at most while they keep growing.
        if (size < words.size() || look == 3)
            return words.data();
        words.resize(size + 1);
    }
}

} // namespace zktport
