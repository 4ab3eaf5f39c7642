// Linked into every plug-in and engine (never into libzktport): the
// module's start-up in the manner of a Win32 DLL. The build links this
// object after the module's own objects, so its constructor runs after the
// module's static initialisers.
#include "zktport/Modules.h"

#include <dlfcn.h>

extern "C" {
// The module's own resource section, when it has one.
extern const unsigned char __start_zkt_rsrc[] __attribute__((weak, visibility("hidden")));
extern const unsigned char __stop_zkt_rsrc[] __attribute__((weak, visibility("hidden")));

// The build asks for this symbol so that the object is always linked.
__attribute__((visibility("hidden"), used)) extern const int zkt_module_startup_anchor = 0;
}

// A module need not have a DllMain.
#pragma weak DllMain

namespace {

HMODULE gSelf = nullptr;

__attribute__((constructor)) void ModuleAttach() {
    Dl_info info;
    if (!dladdr(reinterpret_cast<void*>(&ModuleAttach), &info))
        return;
    gSelf = static_cast<HMODULE>(info.dli_fbase);
    zkt_module_attach(gSelf, __start_zkt_rsrc, __stop_zkt_rsrc);
    if (&DllMain)
        DllMain(gSelf, DLL_PROCESS_ATTACH, nullptr);
}

__attribute__((destructor)) void ModuleDetach() {
    if (!gSelf)
        return;
    if (&DllMain)
        DllMain(gSelf, DLL_PROCESS_DETACH, nullptr);
    zkt_module_detach(gSelf);
    gSelf = nullptr;
}

} // namespace
