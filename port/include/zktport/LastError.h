// The calling thread's last system error, as the system services of this
// library set it on failure. Successful calls leave it as it was.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    ERROR_SUCCESS = 0,
    ERROR_INVALID_HANDLE = 6,
    ERROR_NOT_ENOUGH_MEMORY = 8,
    ERROR_INVALID_PARAMETER = 87,
    ERROR_INVALID_MENU_HANDLE = 1401
};

uint32_t GetLastError(void);
void SetLastError(uint32_t error);

#ifdef __cplusplus
}
#endif
