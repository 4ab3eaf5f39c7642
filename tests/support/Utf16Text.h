// ASCII text as an editor saves it in UTF-16, for the tests of the
// settings files' readers.
#pragma once

#include <string>

inline std::string Utf16(const std::string& ascii, bool little) {
    std::string out;
    for (char c : ascii) {
        out += little ? c : '\0';
        out += little ? '\0' : c;
    }
    return out;
}
