// The host's handle callbacks as a stream writer reaches them, through the
// shell's input record.
#pragma once

#include "FilterShell.h"
#include "params/RPXStreamOutHandle.h"

ZKT_BEGIN_NAMESPACE

class ShellHandles : public RPXHandleCallbacks {
public:
    explicit ShellHandles(FilterShell& shell) : fShell(shell) {}
    RPXHandle NewHandle(int32_t size) override { return fShell.RPX_NewHandle(size); }
    void* LockHandle(RPXHandle h) override {
        PF_Handle handle = static_cast<PF_Handle>(h);
        return fShell.RPX_LockHandle(handle);
    }
    void UnlockHandle(RPXHandle h) override {
        PF_Handle handle = static_cast<PF_Handle>(h);
        fShell.RPX_UnlockHandle(handle);
    }
    void DisposeHandle(RPXHandle h) override {
        PF_Handle handle = static_cast<PF_Handle>(h);
        fShell.RPX_DisposeHandle(handle);
    }
    // 0 for null, or when the host has no size callback.
    int32_t GetHandleSize(RPXHandle h) override {
        const PF_InData* in = fShell.GetInData();
        const PF_UtilCallbacks* utils = in ? in->utils : nullptr;
        if (!h || !utils || !utils->host_get_handle_size)
            return 0;
        return utils->host_get_handle_size(static_cast<PF_Handle>(h));
    }

private:
    FilterShell& fShell;
};

ZKT_END_NAMESPACE
