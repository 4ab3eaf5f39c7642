// The path library's drawable object. Here only its drawing destination.
#pragma once

#include "BlitDevice.h"

ZKT_BEGIN_NAMESPACE

class LPath {
public:
    using TBlitDevice = BlitDevice;
};

ZKT_END_NAMESPACE
