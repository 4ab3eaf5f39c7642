// Two 3 x 3 fixed-point matrices (first two columns 16.16, the third 2.30)
// and three counters, all at the identity; kept by every motion estimator.
#pragma once

#include "ZktConfig.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

class MotionMatrix {
public:
    MotionMatrix();
    virtual ~MotionMatrix();

    SInt32 first[3][3];
    SInt32 second[3][3];
    SInt16 values[3];
};

ZKT_END_NAMESPACE
