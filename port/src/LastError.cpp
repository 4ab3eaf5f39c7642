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
    case ERROR_NO_MORE_FILES:
        return "There are no more files.";
    case ERROR_WRITE_FAULT:
        return "The system cannot write to the specified device.";
    case ERROR_READ_FAULT:
        return "The system cannot read from the specified device.";
    case ERROR_GEN_FAILURE:
        return "A device attached to the system is not functioning.";
    case ERROR_SHARING_VIOLATION:
        return "The process cannot access the file because it is being used by another process.";
    case ERROR_FILE_EXISTS:
        return "The file exists.";
    case ERROR_DISK_FULL:
        return "There is not enough space on the disk.";
    case ERROR_INVALID_NAME:
        return "The filename, directory name, or volume label syntax is incorrect.";
    case ERROR_NEGATIVE_SEEK:
        return "An attempt was made to move the file pointer before the beginning of the file.";
    case ERROR_ALREADY_EXISTS:
        return "Cannot create a file when that file already exists.";
    case ERROR_FILENAME_EXCED_RANGE:
        return "The filename or extension is too long.";
    case ERROR_DIRECTORY:
        return "The directory name is invalid.";
    case ERROR_NO_UNICODE_TRANSLATION:
        return "No mapping for the Unicode character exists in the target multi-byte code page.";
    case ERROR_CONTROL_ID_NOT_FOUND:
        return "Control ID not found.";
    case ERROR_INVALID_PARAMETER:
        return "The parameter is incorrect.";
    case ERROR_INVALID_ADDRESS:
        return "Attempt to access invalid address.";
    case ERROR_INVALID_MENU_HANDLE:
        return "Invalid menu handle.";
    case ERROR_INVALID_DATA:
        return "The data is invalid.";
    case ERROR_INSUFFICIENT_BUFFER:
        return "The buffer is too small for the data.";
    case ERROR_MOD_NOT_FOUND:
        return "The module could not be loaded.";
    case ERROR_PROC_NOT_FOUND:
        return "The module exports no such procedure.";
    case ERROR_BAD_EXE_FORMAT:
        return "The file is not a readable module.";
    case ERROR_MORE_DATA:
        return "More data is available than the buffer holds.";
    case ERROR_NO_MORE_ITEMS:
        return "No more items.";
    case ERROR_NOT_OWNER:
        return "The mutex is not owned by the calling thread.";
    case ERROR_TOO_MANY_POSTS:
        return "The semaphore cannot be released that far.";
    case ERROR_CANTWRITE:
        return "The settings store could not be written.";
    case ERROR_INVALID_WINDOW_HANDLE:
        return "Invalid window handle.";
    case ERROR_RESOURCE_DATA_NOT_FOUND:
        return "The module holds no resources.";
    case ERROR_RESOURCE_TYPE_NOT_FOUND:
        return "The module holds no resources of that type.";
    case ERROR_RESOURCE_NAME_NOT_FOUND:
        return "The module holds no resource of that name.";
    default:
        return nullptr;
    }
}

} // namespace

extern "C" uint32_t GetLastError(void) {
    return tLastError;
}

extern "C" void SetLastError(uint32_t error) {
    tLastError = error;
}

extern "C" size_t zkt_format_system_message(uint32_t code, char* buffer, size_t size) {
    const char* text = KnownText(code);
    int n = text ? std::snprintf(buffer, size, "%s", text)
                 : std::snprintf(buffer, size, "Unknown error %u.", code);
    return n < 0 ? 0 : size_t(n);
}
