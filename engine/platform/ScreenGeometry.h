// Rectangle intersection and the mouse position, Mac style.
#pragma once

#include "ZktConfig.h"
#include "foundation/Geometry2D.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

// out = the overlap of a and b as computed (an empty overlap is not reset to
// zero); true when it is not empty. out may be a or b.
bool SectRect(const Rect* a, const Rect* b, Rect* out);

// The cursor position in screen coordinates, vertical first.
void GetMousePoint(ShortPoint* out);

ZKT_END_NAMESPACE
