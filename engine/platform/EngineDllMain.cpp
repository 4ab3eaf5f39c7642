// The engine library's start-up (the module start-up object calls it after
// the engine's static initialisers). Kept in a file of its own so that a
// build that links the engine into a plug-in can leave it out.
#include "ResourceImp.h"

#include "zktport/Modules.h"

extern "C" BOOL DllMain(HINSTANCE module, DWORD reason, void*) {
    if (reason == DLL_PROCESS_ATTACH) {
        zkt::SetApplicationInstance(module);
        zkt::SetSharedResourceInstance(module);
        zkt::SetSharedApplicationInstance(module);
    } else if (reason == DLL_PROCESS_DETACH) {
        zkt::ForgetApplicationInstance(module);
    }
    return TRUE;
}
