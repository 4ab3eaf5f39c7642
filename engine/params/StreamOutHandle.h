// Writes into a memory handle that grows as needed. The handle stays the
// caller's; when the writer ends it is cut to the bytes written.
#pragma once

#include "Stream.h"
#include "ZktConfig.h"
#include "platform/Handles.h"
#include "zktport/MacTypes.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

ZKT_BEGIN_NAMESPACE

template <class Endian> class StreamOutHandle : public Stream {
    static constexpr int16_t kMemFull = memFullErr;

public:
    StreamOutHandle(HandleStruct*& handle, int32_t growth)
        : fHandle(handle), fGrowth(std::max<int32_t>(growth, 0)) {
        if (!fHandle) {
            fHandle = NewHandleStruct(fGrowth);
            NoteResult(fHandle ? MemError() : kMemFull);
        }
        fCapacity = GetHandleStructSize(fHandle);
    }

    ~StreamOutHandle() override {
        if (fHandle && fPosition != fCapacity) {
            SetHandleStructSize(fHandle, fPosition);
            NoteResult(MemError());
            fCapacity = GetHandleStructSize(fHandle);
        }
    }
    StreamOutHandle(const StreamOutHandle&) = delete;
    StreamOutHandle& operator=(const StreamOutHandle&) = delete;

    // Grows as a write would, then moves without writing: the skipped bytes
    // keep what the handle held.
    int16_t Skip(int32_t n) override {
        if (int64_t(fPosition) + n < 0)
            return paramErr;
        int16_t status = n > 0 ? Grow(int64_t(fPosition) + n) : int16_t(noErr);
        fPosition = static_cast<int32_t>(std::min<int64_t>(fCapacity, int64_t(fPosition) + n));
        return status;
    }

    int16_t ReadBytes(void*, int32_t) override { return ioErr; }

    int16_t WriteBytes(const void* source, int32_t n) override {
        if (n < 0)
            return paramErr;
        int64_t need = int64_t(fPosition) + n;
        int16_t status = Grow(need);
        if (status != noErr)
            return status;
        if (n > 0)
            std::memcpy(fHandle->data + fPosition, source, static_cast<size_t>(n));
        fPosition += n;
        return noErr;
    }

    BaseEndian& GetEndian() override { return fEndian; }

    int32_t GetPosition() const { return fPosition; }
    int32_t GetCapacity() const { return fCapacity; }

private:
    // Makes room for need bytes: the larger of need and one growth step more.
    int16_t Grow(int64_t need) {
        if (need <= fCapacity)
            return noErr;
        int64_t size = std::max<int64_t>(need, int64_t(fCapacity) + fGrowth);
        if (!fHandle || size > INT32_MAX)
            return NoteResult(kMemFull);
        SetHandleStructSize(fHandle, static_cast<int32_t>(size));
        OSErr err = MemError();
        NoteResult(err);
        fCapacity = GetHandleStructSize(fHandle);
        if (fCapacity < need || !fHandle->data)
            return err != noErr ? err : kMemFull;
        return noErr;
    }

    HandleStruct*& fHandle;
    int32_t fCapacity = 0;
    int32_t fPosition = 0;
    int32_t fGrowth;
    Endian fEndian;
};

ZKT_END_NAMESPACE
