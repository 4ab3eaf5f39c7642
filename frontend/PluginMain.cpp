// The one symbol a plug-in exports, the host's entry point, and the
// module's start-up.
#include "Gasket8Bit.h"
#include "PluginEntry.h"

#include "zktport/Modules.h"

namespace {

#if ZKT_IS_16BIT
// The 16-bit build's gasket to its 8-bit twin lives as long as the module.
zkt::PluginGasket8Bit gGasket;
zkt::Gasket8Bit* const kGasket = &gGasket;
#else
zkt::Gasket8Bit* const kGasket = nullptr;
#endif

// A plug-in that carries its own engine copy (built with
// ZKT_STANDALONE_FRAME) holds one effect under the filter ID 1 and switches
// no resource instance: its engine reads every resource from this module,
// recorded by DllMain.
#if ZKT_STANDALONE_FRAME
constexpr SInt32 kFrameFilterID = zkt::kStandaloneFilterID;
constexpr bool kSwitchesResources = false;
#else
const SInt32& kFrameFilterID = zkt::gPluginFilterID;
constexpr bool kSwitchesResources = true;
#endif

} // namespace

ZKT_PLUGIN_ENTRY PF_Err PluginEntryPoint(int32_t cmd, PF_InData* in_data, PF_OutData* out_data,
                                         PF_ParamDef* params[], PF_LayerDef* output,
                                         void* extra) ZKT_ENTRY_SYMBOL;

PF_Err PluginEntryPoint(int32_t cmd, PF_InData* in_data, PF_OutData* out_data,
                        PF_ParamDef* params[], PF_LayerDef* output, void* extra) {
    const zkt::PluginCall call{cmd, in_data, out_data, params, output, extra};
    return zkt::RunPluginCall(call, zkt::InstantiateFilter, kFrameFilterID, kGasket,
                              kSwitchesResources);
}

BOOL DllMain(HINSTANCE module, DWORD reason, void*) {
    return zkt::AttachPluginModule(module, reason, !kSwitchesResources);
}
