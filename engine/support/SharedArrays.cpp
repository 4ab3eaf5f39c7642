#include "SharedArrays.h"

ZKT_BEGIN_NAMESPACE

// Out of line so that the engine holds the one copy of the destructors.
farray::~farray() = default;
iarray::~iarray() = default;

ZKT_END_NAMESPACE
