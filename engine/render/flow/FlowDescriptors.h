// The descriptor forms the dictionaries of the optical-flow effects are
// declared with: an option (popup, checkbox, layer or group marker) with its
// default; a slider declared with a master parameter (none) and one
// without; a point with its master parameter (the point itself is not kept).
#pragma once

#include "ZktConfig.h"
#include "foundation/Geometry2D.h"
#include "params/ParamDescriptor.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

namespace flowparams {

inline ParamDescriptor OptionEntry(UInt32 def, UInt8 type, bool animatable) {
    return ParamDescriptor(def, type, animatable);
}
inline ParamDescriptor LinkedSlider(float min, float max, float sliderMin, float sliderMax,
                                    float def) {
    return ParamDescriptor(min, max, sliderMin, sliderMax, def, 0, 0, 0, 0);
}
inline ParamDescriptor PlainSlider(float min, float max, float sliderMin, float sliderMax,
                                   float def) {
    return ParamDescriptor(min, max, sliderMin, sliderMax, def, 0, 0);
}
inline ParamDescriptor PointEntry(float x, float y) {
    return ParamDescriptor(4, 5, Vector2(x, y));
}

} // namespace flowparams

ZKT_END_NAMESPACE
