/*
 * Copies the default into the value field of the union member that param_type selects, as the
 * members share their storage. Only a point is scaled, by the layer's size; types without a case
 * stay as they are.
 */
#include "ParamDefaults.h"

#include <cmath>

namespace zkthost {

namespace {

// Percentage and result are both 16.16 fixed point: 50% (3276800) of 1920 gives 62914560, which is
// 960 pixels. The double keeps the product from overflowing 32 bits.
PF_Fixed PercentOf(PF_Fixed percent, int32_t side) {
    return static_cast<PF_Fixed>(std::llround(double(percent) * side / 100.0));
}

} // namespace

void StartAtDefault(PF_ParamDef& def, int32_t layerWidth, int32_t layerHeight) {
    PF_ParamDefUnion& u = def.u;
    switch (def.param_type) {
    case PF_Param_SLIDER:
        u.sd.value = u.sd.dephault;
        break;
    case PF_Param_FIX_SLIDER:
        u.fd.value = u.fd.dephault;
        break;
    case PF_Param_FLOAT_SLIDER:
        u.fs.value = u.fs.dephault;
        break;
    case PF_Param_ANGLE:
        u.ad.value = u.ad.dephault;
        break;
    case PF_Param_CHECKBOX:
        u.bd.value = u.bd.dephault;
        break;
    case PF_Param_COLOR:
        u.cd.value = u.cd.dephault;
        break;
    case PF_Param_POINT:
        u.td.x_value = PercentOf(u.td.x_dephault, layerWidth);
        u.td.y_value = PercentOf(u.td.y_dephault, layerHeight);
        break;
    case PF_Param_POPUP:
        u.pd.value = u.pd.dephault;
        break;
    case PF_Param_PATH:
        u.path_d.path_id = 0; // no mask chosen
        break;
    default:
        break;
    }
}

} // namespace zkthost
