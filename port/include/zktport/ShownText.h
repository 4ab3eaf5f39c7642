// A file's text (a preset's names, a registry value, a user options line)
// as words on a terminal show it.
#pragma once

#include <cstddef>
#include <string>

namespace zktport {

// The text with every byte that could steer a terminal or the reading order
// written as \xNN: bytes of no UTF-8 sequence (overlong forms, surrogates,
// past U+10FFFF), the C0 controls and DEL (NUL too, which would cut a C
// string), the C1 controls U+0080-U+009F (U+009B is a terminal's CSI) and
// the bidi controls U+202A-U+202E and U+2066-U+2069, each of their bytes.
std::string ShownText(const std::string& text);

// ShownText of the C string text into out, NUL-terminated, as much of it
// as size holds, never a shown sequence split; its length. It takes no
// memory, so that a signal's handler may call it.
size_t ShownTextInto(const char* text, char* out, size_t size);

} // namespace zktport
