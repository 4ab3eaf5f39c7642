// The host's memory for plug-ins: handles made, locked and freed through
// the plug-in interface's handle callbacks, and the pixels of worlds the
// host makes. An optional byte budget refuses what would go beyond it, as a
// host short of memory would.
#pragma once

#include "zkthost/EffectInterface.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace zkthost {

class HostMemory {
public:
    // The process's host memory (one host per process).
    static HostMemory& Instance();

    // The most the host spends on one image it reads when no budget is set:
    // Linux overcommits, so a file's claimed size is held to this before
    // anything is allocated for it.
    static constexpr uint64_t kLargestImage = uint64_t(2) << 30;

    PF_Handle NewHandle(int32_t size);
    // Null for null or for a handle this host did not make.
    void* Lock(PF_Handle handle);
    void Unlock(PF_Handle handle);
    void Dispose(PF_Handle handle);
    // 0 for null or for a handle this host did not make.
    int32_t Size(PF_Handle handle) const;
    bool IsHandle(PF_Handle handle) const;

    // Zero-filled pixel memory; null when the budget refuses it.
    void* NewPixels(size_t bytes);
    // As NewPixels for a caller that writes every pixel before it reads
    // any: a large block may come back holding a freed world's bytes.
    void* NewPixelsToOverwrite(size_t bytes);
    void DisposePixels(void* pixels, size_t bytes);

    // Bytes in use; a budget below that refuses every new allocation. A
    // negative budget means none.
    size_t BytesInUse() const { return fInUse; }
    void SetBudget(int64_t bytes) { fBudget = bytes; }
    int64_t GetBudget() const { return fBudget; }
    size_t LiveHandles() const { return fLiveHandles; }
    // New handles of more than bytes are refused, as by a host short of
    // memory; pixels are not limited (-1: no limit).
    void RefuseHandlesAbove(int64_t bytes) { fHandleLimit = bytes; }
    // Locks not yet matched by an unlock, over all live handles.
    int64_t OpenLocks() const { return fOpenLocks; }
    // Calls with a handle this host never made (or already freed).
    size_t ForeignHandleCalls() const { return fForeignCalls; }

private:
    bool Allows(size_t bytes) const;

    // Read by the threads that read frames ahead.
    std::atomic<size_t> fInUse = 0;
    std::atomic<int64_t> fBudget = -1;
    int64_t fHandleLimit = -1;
    size_t fLiveHandles = 0;
    int64_t fOpenLocks = 0;
    mutable size_t fForeignCalls = 0;
};

} // namespace zkthost
