// The process-wide tables the lights read, filled once whichever light is
// built first.
#pragma once

#include "ZktConfig.h"

ZKT_BEGIN_NAMESPACE

// The sine wave table, the 24.8 and 16.16 arc tangents in degrees and the
// arc cosine.
void InitLightingTables();

ZKT_END_NAMESPACE
