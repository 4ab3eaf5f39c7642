// A declared parameter starts at its default, whatever value field the
// plug-in left beside it, as a host starts every new instance.
#pragma once

#include "zkthost/EffectInterface.h"

#include <cstdint>

namespace zkthost {

// Sets def's value from its default; a point's default, in percent of the
// layer, becomes layer pixels.
void StartAtDefault(PF_ParamDef& def, int32_t layerWidth, int32_t layerHeight);

} // namespace zkthost
