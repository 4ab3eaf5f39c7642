/*
 * Reads and writes a file through one system handle, reporting failures as classic Mac error
 * codes. The constructor stores the access type and passes itself to the descriptor, which calls
 * back Open with a length-prefixed path. The other operations work at the handle's current
 * position and first check that it is open. The destructor closes it.
 */
#include "FileData.h"

#include "FileDescriptor.h"

#include "zktport/Files.h"
#include "zktport/LastError.h"
#include "zktport/Sync.h"

#include <climits>
#include <string>

ZKT_BEGIN_NAMESPACE

namespace {

const OSErr kNotOpen = notOpenErr;
const OSErr kIOError = ioErr;
const OSErr kNotMoved = eofErr;
const OSErr kBadArgument = paramErr;

// Bytes a handle holds: its block, or the resource it is attached to.
SInt32 DataSize(const HandleStruct* handle) {
    if (!handle || !handle->data)
        return 0;
    return handle->resource ? handle->size : GetHandleStructSize(handle);
}

} // namespace

const HANDLE FileOpen::kInvalidRefNum = INVALID_HANDLE_VALUE;

FileData::FileData(FileDescriptor& file, OpenType type, UInt32, UInt32) {
    // The type must be set before the call, since Open chooses access, sharing and creation by it.
    // A failure shows only in IsOpen.
    fOpenType = type;
    file.Open(*this);
}

FileData::~FileData() {
    Close();
}

bool FileData::Open(const unsigned char* path) {
    // Closing first keeps a second Open from leaking the old handle; a null path therefore still
    // closes the file.
    Close();
    if (!path)
        return false;
    const std::string text(reinterpret_cast<const char*>(path + 1), path[0]);
    const DWORD flags = FILE_FLAG_SEQUENTIAL_SCAN | FILE_ATTRIBUTE_NORMAL;
    if (fOpenType == kReadAccess)
        fFileHandle = CreateFileA(text.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, flags, nullptr);
    else
        fFileHandle = CreateFileA(text.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  CREATE_ALWAYS, flags, nullptr);
    return IsOpen();
}

void FileData::Close() {
    if (IsOpen())
        CloseHandle(fFileHandle);
    fFileHandle = kInvalidRefNum;
}

SInt32 FileData::Measure() {
    if (!IsOpen())
        return 0;
    DWORD high = 0;
    const DWORD low = GetFileSize(fFileHandle, &high);
    // The low word 0xFFFFFFFF may be a real size, hence the look at the last error. Sizes above
    // 2147483647 do not fit the signed result and give 0.
    if ((low == INVALID_FILE_SIZE && GetLastError() != ERROR_SUCCESS) || high != 0 ||
        low > static_cast<DWORD>(INT32_MAX))
        return 0;
    return static_cast<SInt32>(low);
}

OSErr FileData::Skip(SInt32 n) {
    return Seek(n, kFromCurrent);
}

OSErr FileData::Seek(SInt32 n, SeekType from) {
    if (!IsOpen())
        return kNotOpen;
    const DWORD method = from == kFromStart ? FILE_BEGIN
                         : from == kFromEnd ? FILE_END
                                            : FILE_CURRENT;
    const DWORD result = SetFilePointer(fFileHandle, n, nullptr, method);
    // The failure value can also be a valid low word of a position, so the last error decides.
    if (result == INVALID_SET_FILE_POINTER && GetLastError() != ERROR_SUCCESS)
        return kNotMoved;
    return 0;
}

SInt32 FileData::Tell() {
    if (!IsOpen())
        return kNotOpen;
    LONG high = 0;
    const DWORD low = SetFilePointer(fFileHandle, 0, &high, FILE_CURRENT);
    return static_cast<SInt32>(low);
}

OSErr FileData::Read(void* buffer, SInt32 n) {
    if (!IsOpen())
        return kNotOpen;
    if (n < 0 || (!buffer && n > 0))
        return kBadArgument;
    DWORD moved = 0;
    // A short read is an error too: asking for 10 bytes with 6 left returns -36, yet those 6 are
    // in the buffer and the position has moved.
    if (!ReadFile(fFileHandle, buffer, static_cast<DWORD>(n), &moved, nullptr) ||
        moved != static_cast<DWORD>(n))
        return kIOError;
    return 0;
}

OSErr FileData::Write(const void* buffer, SInt32 n) {
    if (!IsOpen())
        return kNotOpen;
    if (n < 0 || (!buffer && n > 0))
        return kBadArgument;
    DWORD moved = 0;
    if (!WriteFile(fFileHandle, buffer, static_cast<DWORD>(n), &moved, nullptr) ||
        moved != static_cast<DWORD>(n))
        return kIOError;
    return 0;
}

HandleStruct* FileData::GetContent() {
    if (!IsOpen())
        return nullptr;
    const SInt32 size = Measure();
    if (size <= 0)
        return nullptr;
    HandleStruct* content = NewHandleStruct(size);
    if (!content || !content->data) {
        DisposeHandleStruct(content);
        return nullptr;
    }
    // The block has the whole file's size whatever the position: at position 40 of 100 bytes only
    // 60 are read into it.
    DWORD moved = 0;
    ReadFile(fFileHandle, content->data, static_cast<DWORD>(size), &moved, nullptr);
    return content;
}

OSErr FileData::SetContent(HandleStruct* data) {
    if (!IsOpen())
        return kNotOpen;
    // An empty block writes nothing and succeeds, but only once the file is known to be open.
    const SInt32 size = DataSize(data);
    if (size <= 0)
        return 0;
    return Write(data->data, size) == 0 ? 0 : kIOError;
}

ZKT_END_NAMESPACE
