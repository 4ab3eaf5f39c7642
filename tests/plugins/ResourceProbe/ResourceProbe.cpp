// A plug-in built like a deliverable that carries resources and a DllMain.
// Selector 0 answers what DllMain saw of a value set by a static
// initialiser (the start-up must run after it), selector 1 the module
// handle DllMain was given, selector 2 how often it was called to attach.
#include "ZktConfig.h"

#include "zktport/Modules.h"

#include <cstdlib>

namespace {

// Set at load time by a dynamic initialiser, not by the compiler.
long gInitialised = std::strtol("23115", nullptr, 10);
long gSeenByDllMain = 0;
HINSTANCE gInstance = nullptr;
long gAttachCalls = 0;

} // namespace

BOOL DllMain(HINSTANCE module, DWORD reason, void*) {
    if (reason == DLL_PROCESS_ATTACH) {
        gSeenByDllMain = gInitialised;
        gInstance = module;
        ++gAttachCalls;
    }
    return TRUE;
}

ZKT_PLUGIN_ENTRY int ProbeEntry(int cmd, void* in, void* out, void* params, void* layer,
                                void* extra) ZKT_ENTRY_SYMBOL;

int ProbeEntry(int cmd, void* in, void* out, void* params, void* layer, void* extra) {
    (void)in;
    (void)params;
    (void)layer;
    (void)extra;
    if (!out)
        return -1;
    switch (cmd) {
    case 0:
        *static_cast<long*>(out) = gSeenByDllMain;
        return 0;
    case 1:
        *static_cast<HINSTANCE*>(out) = gInstance;
        return 0;
    case 2:
        *static_cast<long*>(out) = gAttachCalls;
        return 0;
    default:
        return -1;
    }
}
