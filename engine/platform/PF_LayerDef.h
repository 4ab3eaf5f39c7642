// The host's world record as the image layer reads it: size, row bytes,
// pixels and flags (bit 0 deep, bit 1 writeable).
#pragma once

#include "zkthost/EffectInterface.h"
