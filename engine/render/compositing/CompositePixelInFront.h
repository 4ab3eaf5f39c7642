// One foreground pixel over one background pixel of straight alpha, by the
// foreground's own alpha.
#pragma once

#include "PixTypes.h"

ZKT_BEGIN_NAMESPACE

#if ZKT_IS_16BIT
using EnginePixelBase = Pix64Base;
#else
using EnginePixelBase = Pix32Base;
#endif

// The result may be either input.
void CompositePixelInFront(const EnginePixelBase* background, const EnginePixelBase* foreground,
                           EnginePixelBase* result);

ZKT_END_NAMESPACE
