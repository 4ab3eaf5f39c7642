// The entry frame of a plug-in that carries its own engine copy: the
// frontend's frame with the filter ID 1 (one effect per module) and no
// resource instance switched, since the engine copy reads every resource
// from this module, recorded by DllMain.
#include "Gasket8Bit.h"
#include "PluginEntry.h"
#include "StandaloneMain.h"

#include "zktport/Modules.h"

namespace {

#if ZKT_IS_16BIT
zkt::PluginGasket8Bit gGasket;
zkt::Gasket8Bit* const kGasket = &gGasket;
#else
zkt::Gasket8Bit* const kGasket = nullptr;
#endif

} // namespace

ZKT_PLUGIN_ENTRY PF_Err PluginEntryPoint(int32_t cmd, PF_InData* in_data, PF_OutData* out_data,
                                         PF_ParamDef* params[], PF_LayerDef* output,
                                         void* extra) ZKT_ENTRY_SYMBOL;

PF_Err PluginEntryPoint(int32_t cmd, PF_InData* in_data, PF_OutData* out_data,
                        PF_ParamDef* params[], PF_LayerDef* output, void* extra) {
    const zkt::PluginCall call{cmd, in_data, out_data, params, output, extra};
    return zkt::RunPluginCall(call, zkt::InstantiateFilter, zkt::kStandaloneFilterID, kGasket,
                              false);
}

BOOL DllMain(HINSTANCE module, DWORD reason, void*) {
    return zkt::AttachPluginModule(module, reason);
}
