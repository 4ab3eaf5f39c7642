// A temporary host adapter for one handler of a shell command: it is the
// shell's host while the scope lasts and is destroyed, with its job queue,
// when the scope ends, also when the handler throws.
#pragma once

#include "AEHost.h"
#include "FilterShell.h"

#include <memory>

ZKT_BEGIN_NAMESPACE

class ShellHostScope {
public:
    // onlyWhenMissing: keep a host the shell already has.
    explicit ShellHostScope(FilterShell& shell, bool onlyWhenMissing = false)
        : fShell(shell), fPrevious(shell.GetHost()) {
        if (onlyWhenMissing && fPrevious)
            return;
        fHost = std::make_unique<AEHost>(&shell);
        shell.SetHost(fHost.get());
    }
    ~ShellHostScope() {
        if (fHost)
            fShell.SetHost(fPrevious);
    }
    ShellHostScope(const ShellHostScope&) = delete;
    ShellHostScope& operator=(const ShellHostScope&) = delete;

private:
    FilterShell& fShell;
    AEHost* fPrevious;
    std::unique_ptr<AEHost> fHost;
};

ZKT_END_NAMESPACE
