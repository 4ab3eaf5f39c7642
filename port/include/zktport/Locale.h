// The user's language and the system's code page. The ANSI code page is
// UTF-8. The interface language comes from LC_ALL, else LC_MESSAGES, else
// LANG (the first one set and not empty), read on every call: its language
// code ("fr" of "fr_CH.UTF-8") as a Windows language ID with the default
// sublanguage; "C", "POSIX", no setting and codes without a Windows number
// here give US English (0x0409).
#pragma once

#include "zktport/WinTypes.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef uint16_t WCHAR; // a UTF-16 code unit
typedef uint16_t LANGID;

enum { CP_ACP = 0, CP_UTF8 = 65001 };
enum { WC_ERR_INVALID_CHARS = 0x80 };

#define PRIMARYLANGID(id) ((uint16_t)(id)&0x3FF)
#define SUBLANGID(id) ((uint16_t)(id) >> 10)
#define MAKELANGID(primary, sub) ((uint16_t)((((uint16_t)(sub)) << 10) | (uint16_t)(primary)))

enum {
    LANG_NEUTRAL = 0x00,
    LANG_CHINESE = 0x04,
    LANG_GERMAN = 0x07,
    LANG_ENGLISH = 0x09,
    LANG_SPANISH = 0x0A,
    LANG_FRENCH = 0x0C,
    LANG_ITALIAN = 0x10,
    LANG_JAPANESE = 0x11,
    LANG_KOREAN = 0x12
};
enum { SUBLANG_DEFAULT = 0x01 };

LANGID GetUserDefaultUILanguage(void);

// CP_UTF8.
UINT GetACP(void);

// UTF-16 (count units, or up to and including a zero unit for -1) into
// code page CP_ACP or CP_UTF8 (others: ERROR_INVALID_PARAMETER). Answers
// the bytes written, or the bytes needed when size is 0; 0 with
// ERROR_INSUFFICIENT_BUFFER when size bytes do not hold the result, and 0
// with ERROR_NO_UNICODE_TRANSLATION for an unpaired surrogate, whatever the
// flags. defaultChar and usedDefault must be null.
int WideCharToMultiByte(UINT codePage, DWORD flags, const WCHAR* text, int count, char* out,
                        int size, const char* defaultChar, BOOL* usedDefault);

#ifdef __cplusplus
}
#endif
