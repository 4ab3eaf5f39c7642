// 24.8 points for the resampler tests.
#pragma once

#include "foundation/Geometry2D.h"

namespace fixtest {

inline zkt::Fixed24Point Pt(SInt32 h, SInt32 v) {
    zkt::Fixed24Point p;
    p.h = h;
    p.v = v;
    return p;
}

} // namespace fixtest
