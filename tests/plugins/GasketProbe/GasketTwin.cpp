// Broken stand-ins for the gasket probe's 8-bit build, each with the
// probe's PiPL: a main that answers the version handshake with an older
// version (GASKET_TWIN_STALE), a main that passes the handshake and then
// throws out of every call (GASKET_TWIN_THROWS), a module the loader cannot
// load because a library it needs is nowhere to be found
// (GASKET_TWIN_UNLOADABLE), or no main at all. GASKET_TWIN_DEPENDENCY
// builds that missing library.
#define GASKET_EXPORT extern "C" __attribute__((visibility("default")))

#if GASKET_TWIN_DEPENDENCY
GASKET_EXPORT int gasket_twin_dependency() {
    return 0;
}
#elif GASKET_TWIN_STALE
GASKET_EXPORT int TwinEntry(int cmd, void*, void*, void*, void*, void*) __asm__("main");
int TwinEntry(int cmd, void*, void*, void*, void*, void*) {
    return cmd == -1 ? 2 : 0;
}
#elif GASKET_TWIN_THROWS
GASKET_EXPORT int TwinEntry(int cmd, void*, void*, void*, void*, void*) __asm__("main");
int TwinEntry(int cmd, void*, void*, void*, void*, void*) {
    if (cmd == -1)
        return 3;
    throw 7;
}
#elif GASKET_TWIN_UNLOADABLE
GASKET_EXPORT int gasket_twin_dependency();
GASKET_EXPORT int TwinEntry(int, void*, void*, void*, void*, void*) __asm__("main");
int TwinEntry(int, void*, void*, void*, void*, void*) {
    return gasket_twin_dependency() == 0 ? 3 : 0;
}
#else
GASKET_EXPORT int gasket_twin_without_main() {
    return 0;
}
#endif
