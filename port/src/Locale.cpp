/*
 * Answers Windows language and text calls from POSIX means: the user's language comes from the
 * environment, the code page is always UTF-8, and UTF-16 text becomes UTF-8 through iconv. The
 * conversion checks its arguments, then the surrogate pairs, and converts into a buffer of its
 * own. It copies out a result only when all of it fits, so a failed call leaves the caller's
 * buffer as it was.
 */
#include "zktport/Locale.h"

#include "zktport/LastError.h"

#include <iconv.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct LanguageCode {
    const char* code;
    uint16_t primary;
};

const LanguageCode kLanguages[] = {
    {"zh", LANG_CHINESE}, {"de", LANG_GERMAN},  {"en", LANG_ENGLISH},  {"es", LANG_SPANISH},
    {"fr", LANG_FRENCH},  {"it", LANG_ITALIAN}, {"ja", LANG_JAPANESE}, {"ko", LANG_KOREAN},
};

const char* LocaleSetting() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // An empty variable counts as unset, and the next name is tried.
        if (value && *value)
            return value;
    }
    return nullptr;
}

bool IsHighSurrogate(WCHAR u) {
    return u >= 0xD800 && u <= 0xDBFF;
}

bool IsLowSurrogate(WCHAR u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}

} // namespace

extern "C" LANGID GetUserDefaultUILanguage(void) {
    const LANGID english = MAKELANGID(LANG_ENGLISH, SUBLANG_DEFAULT);
    const char* setting = LocaleSetting();
    if (!setting)
        return english;
    // The language code runs up to '_', '.' or '@'.
    std::string code = setting;
    // Without a separator the whole setting stays: "de_DE.UTF-8" gives "de", while "C" is lowered
    // to "c", matches no entry and ends as English.
    code = code.substr(0, code.find_first_of("_.@"));
    for (char& c : code)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    for (const LanguageCode& l : kLanguages)
        if (code == l.code)
            return MAKELANGID(l.primary, SUBLANG_DEFAULT);
    return english;
}

extern "C" UINT GetACP(void) {
    return CP_UTF8;
}

extern "C" int WideCharToMultiByte(UINT codePage, DWORD, const WCHAR* text, int count, char* out,
                                   int size, const char* defaultChar, BOOL* usedDefault) {
    // A count of -1 means zero-terminated text. An empty count is an error, not an empty result.
    if ((codePage != CP_ACP && codePage != CP_UTF8) || !text || count == 0 || count < -1 ||
        size < 0 || (size > 0 && !out) || defaultChar || usedDefault) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    size_t units = 0;
    if (count == -1) {
        while (text[units])
            ++units;
        ++units; // the zero unit is converted too
    } else {
        units = static_cast<size_t>(count);
    }
    // iconv reports unpaired surrogates inconsistently; refuse them first.
    for (size_t i = 0; i < units; ++i) {
        if (IsHighSurrogate(text[i])) {
            // D83D followed by DE00 passes as a pair; D83D as the last unit is refused.
            if (i + 1 >= units || !IsLowSurrogate(text[i + 1])) {
                SetLastError(ERROR_NO_UNICODE_TRANSLATION);
                return 0;
            }
            ++i;
        } else if (IsLowSurrogate(text[i])) {
            SetLastError(ERROR_NO_UNICODE_TRANSLATION);
            return 0;
        }
    }
    std::vector<char> input(units * 2);
    for (size_t i = 0; i < units; ++i) {
        // The low byte goes first whatever the host's byte order, to match the "UTF-16LE" named to
        // iconv.
        input[2 * i] = static_cast<char>(text[i] & 0xFF);
        input[2 * i + 1] = static_cast<char>(text[i] >> 8);
    }
    iconv_t cd = iconv_open("UTF-8", "UTF-16LE");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // At most three bytes per unit (a pair of units makes four).
    std::vector<char> converted(units * 3 + 1);
    char* in = input.data();
    size_t inLeft = input.size();
    char* outPtr = converted.data();
    size_t outLeft = converted.size();
    const size_t result = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (result == static_cast<size_t>(-1) || inLeft != 0) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return 0;
    }
    const size_t bytes = converted.size() - outLeft;
    // Size 0 asks for the length. With count -1 it includes the terminator: "ab" gives 3.
    if (size == 0)
        return static_cast<int>(bytes);
    if (bytes > static_cast<size_t>(size)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(out, converted.data(), bytes);
    return static_cast<int>(bytes);
}
