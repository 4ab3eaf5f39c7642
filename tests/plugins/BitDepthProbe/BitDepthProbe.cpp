// A plug-in built like a deliverable that answers which engine it runs on:
// command 0 the engine's channel depth, command 1 the bytes per pixel of an
// image that engine makes.
#include "foundation/EngineInfo.h"
#include "image/PixWorld.h"

ZKT_PLUGIN_ENTRY int ProbeEntry(int cmd, void* in, void* out, void* params, void* layer,
                                void* extra) ZKT_ENTRY_SYMBOL;

int ProbeEntry(int cmd, void* in, void* out, void* params, void* layer, void* extra) {
    (void)in;
    (void)params;
    (void)layer;
    (void)extra;
    if (cmd == 0 && out) {
        *static_cast<long*>(out) = zkt::EngineChannelDepth();
        return 0;
    }
    if (cmd == 1 && out) {
        zkt::PixWorld world(2, 2);
        if (!world.Valid())
            return -108;
        *static_cast<long*>(out) = world.GetImage()->GetBitDepth() / 8;
        return 0;
    }
    return -1;
}
