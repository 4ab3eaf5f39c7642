#include "zktport/LastError.h"

#include <cstdio>

namespace {

thread_local uint32_t tLastError = ERROR_SUCCESS;

const char* KnownText(uint32_t code) {
    switch (code) {
    case ERROR_SUCCESS:
        return "The operation completed successfully.";
    case ERROR_FILE_NOT_FOUND:
        return "The system cannot find the file specified.";
    case ERROR_PATH_NOT_FOUND:
        return "The system cannot find the path specified.";
    case ERROR_ACCESS_DENIED:
        return "Access is denied.";
    case ERROR_INVALID_HANDLE:
        return "The handle is invalid.";
    case ERROR_NOT_ENOUGH_MEMORY:
        return "Not enough memory resources are available to process this command.";
    case ERROR_OUTOFMEMORY:
        return "Not enough storage is available to complete this operation.";
    case ERROR_INVALID_PARAMETER:
        return "The parameter is incorrect.";
    case ERROR_INVALID_ADDRESS:
        return "Attempt to access invalid address.";
    case ERROR_INVALID_MENU_HANDLE:
        return "Invalid menu handle.";
    default:
        return nullptr;
    }
}

} // namespace

extern "C" uint32_t GetLastError(void) { return tLastError; }

extern "C" void SetLastError(uint32_t error) { tLastError = error; }

extern "C" size_t zkt_format_system_message(uint32_t code, char* buffer, size_t size) {
    const char* text = KnownText(code);
    int n = text ? std::snprintf(buffer, size, "%s", text)
                 : std::snprintf(buffer, size, "Unknown error %u.", code);
    return n < 0 ? 0 : size_t(n);
}
