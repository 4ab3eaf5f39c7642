#pragma once

#include "ZktConfig.h"

ZKT_BEGIN_NAMESPACE

// Bits per channel of the engine this code was linked against.
long EngineChannelDepth();

ZKT_END_NAMESPACE
