// A file read or written as a whole or by pieces through a system file
// handle.
#pragma once

#include "ZktConfig.h"
#include "platform/Handles.h"
#include "zktport/MacTypes.h"
#include "zktport/WinTypes.h"

ZKT_BEGIN_NAMESPACE

class FileDescriptor;

// What FileDescriptor::Open hands the path to.
class FileOpen {
public:
    // 0 reading, any other value writing.
    enum OpenType : UInt8 { kReadAccess = 0, kWriteAccess = 1 };
    // The invalid handle value.
    static const HANDLE kInvalidRefNum;

    FileOpen() : fFileHandle(kInvalidRefNum), fOpenType(kReadAccess) {}
    virtual ~FileOpen() {}
    // The base opens nothing.
    virtual bool Open(const unsigned char*) { return IsOpen(); }

    bool IsOpen() const { return fFileHandle != kInvalidRefNum; }
    HANDLE GetFileHandle() const { return fFileHandle; }

protected:
    HANDLE fFileHandle;
    UInt8 fOpenType;
};

class FileData : public FileOpen {
public:
    enum SeekType { kFromStart = 0, kFromCurrent = 1, kFromEnd = 2 };

    // Opens the file at once (reading: it must exist, others may read too;
    // writing: created or emptied, not shared). Type and creator are not
    // used.
    FileData(FileDescriptor& file, OpenType type, UInt32 fileType, UInt32 creator);
    ~FileData() override;
    FileData(const FileData&) = delete;
    FileData& operator=(const FileData&) = delete;

    bool Open(const unsigned char* path) override;
    void Close();

    // The file's size; 0 when no file is open or it cannot be read.
    SInt32 Measure();
    // 0; -23 when no file is open; -39 when the position did not move.
    OSErr Skip(SInt32 n);
    OSErr Seek(SInt32 n, SeekType from);
    // The position, or -23 when no file is open.
    SInt32 Tell();
    // 0 when exactly n bytes moved, -36 otherwise, -23 when no file is open,
    // -50 for a negative count or a missing buffer.
    OSErr Read(void* buffer, SInt32 n);
    OSErr Write(const void* buffer, SInt32 n);

    // A new block of the file's size filled from the current position (the
    // rest zero); null when no file is open, it is empty or the block cannot
    // be had. The caller owns it.
    HandleStruct* GetContent();
    // Writes the whole block at the current position; 0 (also for null),
    // -23 when no file is open, -36 when fewer bytes were written.
    OSErr SetContent(HandleStruct* data);
};

ZKT_END_NAMESPACE
