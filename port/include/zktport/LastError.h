// The calling thread's last system error, as the system services of this
// library set it on failure. Successful calls leave it as it was. Also the
// system's text for such a code.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    ERROR_SUCCESS = 0,
    ERROR_FILE_NOT_FOUND = 2,
    ERROR_PATH_NOT_FOUND = 3,
    ERROR_ACCESS_DENIED = 5,
    ERROR_INVALID_HANDLE = 6,
    ERROR_NOT_ENOUGH_MEMORY = 8,
    ERROR_OUTOFMEMORY = 14,
    ERROR_INVALID_PARAMETER = 87,
    ERROR_INVALID_ADDRESS = 487,
    ERROR_INVALID_MENU_HANDLE = 1401
};

uint32_t GetLastError(void);
void SetLastError(uint32_t error);

// Writes the text for code (always terminated when size > 0) and answers
// the length the full text has.
size_t zkt_format_system_message(uint32_t code, char* buffer, size_t size);

#ifdef __cplusplus
}
#endif
