// Reads a memory block the stream does not own.
#pragma once

#include "Stream.h"
#include "ZktConfig.h"
#include "zktport/MacTypes.h"

#include <cstdint>
#include <cstring>

ZKT_BEGIN_NAMESPACE

template <class Endian> class StreamInPointer : public Stream {
public:
    StreamInPointer(const void* data, int32_t length) { Cover(data, length); }

    // Moves within the block; never before its start or past its end.
    int16_t Skip(int32_t n) override {
        int64_t to = int64_t(fPosition) + n;
        if (to > fLength)
            return eofErr;
        if (to < 0)
            return paramErr;
        fPosition = static_cast<int32_t>(to);
        return noErr;
    }

    // Copies nothing unless all n bytes remain.
    int16_t ReadBytes(void* destination, int32_t n) override {
        if (n < 0)
            return paramErr;
        if (n > fLength - fPosition)
            return eofErr;
        if (n > 0)
            std::memcpy(destination, fData + fPosition, static_cast<size_t>(n));
        fPosition += n;
        return noErr;
    }

    // ReadBytes with the copy left to copy(from), from the block's bytes at
    // the position (e.g. to copy them in bands).
    template <class Copy> int16_t ReadBytesWith(int32_t n, Copy&& copy) {
        if (n < 0)
            return paramErr;
        if (n > fLength - fPosition)
            return eofErr;
        if (n > 0)
            copy(fData + fPosition);
        fPosition += n;
        return noErr;
    }

    int16_t WriteBytes(const void*, int32_t) override { return ioErr; }
    BaseEndian& GetEndian() override { return fEndian; }
    int64_t BytesLeft() const override { return int64_t(fLength) - fPosition; }

    int32_t GetLength() const { return fLength; }
    int32_t GetPosition() const { return fPosition; }

protected:
    StreamInPointer() = default;
    void Cover(const void* data, int32_t length) {
        fData = static_cast<const uint8_t*>(data);
        fLength = (fData && length > 0) ? length : 0;
        fPosition = 0;
    }

private:
    const uint8_t* fData = nullptr;
    int32_t fLength = 0;
    int32_t fPosition = 0;
    Endian fEndian;
};

ZKT_END_NAMESPACE
