// Writes into a host handle that grows as needed. Host handles cannot be
// resized in place: growing makes a new handle, copies the bytes written so
// far and disposes the old one. The handle stays the caller's; when the
// writer ends it is exactly as long as the bytes written.
#pragma once

#include "Stream.h"
#include "ZktConfig.h"
#include "zktport/MacTypes.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

ZKT_BEGIN_NAMESPACE

// A host handle: opaque, made and freed only through the host's callbacks.
using RPXHandle = void*;

// The host's handle callbacks, as the host adapter reaches them through the
// input record. Lock answers null for a null handle; the others do nothing
// for one.
class RPXHandleCallbacks {
public:
    virtual RPXHandle NewHandle(int32_t size) = 0;
    virtual void* LockHandle(RPXHandle h) = 0;
    virtual void UnlockHandle(RPXHandle h) = 0;
    virtual void DisposeHandle(RPXHandle h) = 0;
    virtual int32_t GetHandleSize(RPXHandle h) = 0;

protected:
    ~RPXHandleCallbacks() = default;
};

template <class Endian> class RPXStreamOutHandle : public Stream {
    static constexpr int16_t kMemFull = memFullErr;

public:
    RPXStreamOutHandle(RPXHandleCallbacks& host, RPXHandle& handle, int32_t growth)
        : fHost(host), fHandle(handle), fGrowth(std::max<int32_t>(growth, 0)) {
        if (!fHandle)
            fHandle = fHost.NewHandle(fGrowth);
        fCapacity = fHandle ? fHost.GetHandleSize(fHandle) : 0;
        if (fCapacity == 0 && fGrowth > 0)
            NoteResult(kMemFull);
    }

    ~RPXStreamOutHandle() override {
        if (fPosition != fCapacity)
            Reallocate(fPosition);
    }
    RPXStreamOutHandle(const RPXStreamOutHandle&) = delete;
    RPXStreamOutHandle& operator=(const RPXStreamOutHandle&) = delete;

    int16_t Skip(int32_t n) override {
        if (int64_t(fPosition) + n < 0)
            return paramErr;
        int16_t status = n > 0 ? Grow(int64_t(fPosition) + n) : int16_t(noErr);
        fPosition = static_cast<int32_t>(std::min<int64_t>(fCapacity, int64_t(fPosition) + n));
        return status;
    }

    int16_t ReadBytes(void*, int32_t) override { return -4; }

    int16_t WriteBytes(const void* source, int32_t n) override {
        if (n < 0)
            return paramErr;
        int16_t status = Grow(int64_t(fPosition) + n);
        if (status != noErr)
            return status;
        if (n > 0) {
            uint8_t* data = static_cast<uint8_t*>(fHost.LockHandle(fHandle));
            if (!data)
                return NoteResult(kMemFull);
            std::memcpy(data + fPosition, source, static_cast<size_t>(n));
            fHost.UnlockHandle(fHandle);
        }
        fPosition += n;
        return noErr;
    }

    BaseEndian& GetEndian() override { return fEndian; }

protected:
    void* BeginDirectWrite(int32_t n) override {
        if (n <= 0 || Grow(int64_t(fPosition) + n) != noErr)
            return nullptr;
        uint8_t* data = static_cast<uint8_t*>(fHost.LockHandle(fHandle));
        if (!data)
            return nullptr;
        return data + fPosition;
    }
    int16_t EndDirectWrite(int32_t n) override {
        fHost.UnlockHandle(fHandle);
        fPosition += n;
        return noErr;
    }

public:
    int32_t GetPosition() const { return fPosition; }
    int32_t GetCapacity() const { return fCapacity; }

private:
    int16_t Grow(int64_t need) {
        if (need <= fCapacity)
            return noErr;
        int64_t size = std::max<int64_t>(need, int64_t(fCapacity) + fGrowth);
        if (size > INT32_MAX || !Reallocate(static_cast<int32_t>(size)) || fCapacity < need)
            return NoteResult(kMemFull);
        return noErr;
    }

    // A new handle of the size holding the bytes written so far; the old
    // handle stays when the new one cannot be had.
    bool Reallocate(int32_t size) {
        RPXHandle fresh = fHost.NewHandle(size);
        if (!fresh || fHost.GetHandleSize(fresh) < size) {
            fHost.DisposeHandle(fresh);
            NoteResult(kMemFull);
            return false;
        }
        int32_t keep = std::min(fPosition, size);
        if (keep > 0) {
            const void* from = fHost.LockHandle(fHandle);
            void* to = fHost.LockHandle(fresh);
            if (from && to)
                std::memcpy(to, from, static_cast<size_t>(keep));
            fHost.UnlockHandle(fHandle);
            fHost.UnlockHandle(fresh);
        }
        fHost.DisposeHandle(fHandle);
        fHandle = fresh;
        fCapacity = fHost.GetHandleSize(fHandle);
        return true;
    }

    RPXHandleCallbacks& fHost;
    RPXHandle& fHandle;
    int32_t fCapacity = 0;
    int32_t fPosition = 0;
    int32_t fGrowth;
    Endian fEndian;
};

ZKT_END_NAMESPACE
