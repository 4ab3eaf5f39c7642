#include "zktport/LastError.h"

namespace {
thread_local uint32_t tLastError = ERROR_SUCCESS;
}

extern "C" uint32_t GetLastError(void) {
    return tLastError;
}

extern "C" void SetLastError(uint32_t error) {
    tLastError = error;
}
