// A plug-in built like a deliverable that answers which engine it runs on.
#include "EngineInfo.h"

ZKT_PLUGIN_ENTRY int main(int cmd, void* in, void* out, void* params, void* layer, void* extra) {
    (void)in;
    (void)params;
    (void)layer;
    (void)extra;
    if (cmd == 0 && out) {
        *static_cast<long*>(out) = zkt::EngineChannelDepth();
        return 0;
    }
    return -1;
}
