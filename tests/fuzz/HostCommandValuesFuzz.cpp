// The values a user types on zkt-host's command line: a --mask's vertices,
// a --size and --set values for each kind of parameter, a popup's item
// names among them. The first byte picks the kind.
#include "CommandValues.h"
#include "HostMaskPaths.h"

#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    zkthost::MaskPath mask;
    std::string error, note;
    zkthost::ParseMask(text, mask, error);
    int32_t width = 0, height = 0;
    zkthost::ParseLayerSize(text, width, height, error);

    static const int32_t kKinds[] = {PF_Param_POPUP, PF_Param_SLIDER,       PF_Param_FIX_SLIDER,
                                     PF_Param_ANGLE, PF_Param_FLOAT_SLIDER, PF_Param_CHECKBOX,
                                     PF_Param_COLOR, PF_Param_POINT};
    PF_ParamDef def;
    std::memset(&def, 0, sizeof def);
    def.param_type = kKinds[data[0] % (sizeof kKinds / sizeof kKinds[0])];
    std::strcpy(def.name, "Fuzzed");
    if (def.param_type == PF_Param_POPUP) {
        // Item names with a divider and a trailing space, and a count that
        // may run past the names.
        def.u.pd.num_choices = 1 + data[0] / 8 % 6;
        def.u.pd.namesptr = "Off|On|(-|Green |Blue";
    } else if (def.param_type == PF_Param_SLIDER) {
        def.u.sd.valid_min = -100;
        def.u.sd.valid_max = 100;
    }
    zkthost::SetParamValue(def, text, error, note);
    return 0;
}
