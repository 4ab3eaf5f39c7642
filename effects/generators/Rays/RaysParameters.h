// The parameters of "ZKT Rays": the dictionary entries of filter 70 and
// the static table of its 111 controls.
#pragma once

#include "ZktConfig.h"
#include "controls/AEParamInfo.h"
#include "params/ParamDescription.h"

ZKT_BEGIN_NAMESPACE

namespace rays {

enum : SInt32 { kRaysFilterID = 70, kRaysParamRowCount = 111 };

// Stores every descriptor that the dictionary does not hold yet; existing
// ones are kept.
void InitRaysParameterMap(ParamDescription& description);

// Row i describes control i.
const AEParamInfo* RaysParamRows();

} // namespace rays

ZKT_END_NAMESPACE
