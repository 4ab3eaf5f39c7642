// Reads the bytes of a memory handle it does not own.
#pragma once

#include "StreamInPointer.h"
#include "ZktConfig.h"
#include "platform/Handles.h"

ZKT_BEGIN_NAMESPACE

template <class Endian> class StreamInHandle : public StreamInPointer<Endian> {
public:
    // The handle is locked before its data pointer is taken and stays locked for the stream's
    // life, so the block can't move under the reader. A null handle leaves an empty stream.
    explicit StreamInHandle(HandleStruct* handle) : fHandle(handle) {
        if (fHandle) {
            HLock(fHandle);
            this->Cover(fHandle->data, GetHandleStructSize(fHandle));
        }
    }
    ~StreamInHandle() override {
        if (fHandle)
            HUnlock(fHandle);
    }
    // A copy would unlock the handle a second time.
    StreamInHandle(const StreamInHandle&) = delete;
    StreamInHandle& operator=(const StreamInHandle&) = delete;

private:
    HandleStruct* fHandle;
};

ZKT_END_NAMESPACE
