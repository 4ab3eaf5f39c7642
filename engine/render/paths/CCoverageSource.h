// Anti-aliased coverage handed out as runs of pixels of one value, line by
// line, inside a clip rectangle and for one video field.
#pragma once

#include "UBlit.h"
#include "foundation/Geometry2D.h"

ZKT_BEGIN_NAMESPACE

// count pixels from (x, y) of one coverage, 1..0x10000 (a whole pixel).
struct TCoverageSpan {
    SInt32 x;
    SInt32 y;
    SInt32 coverage;
};

class CCoverageSource {
public:
    virtual ~CCoverageSource() = default;
    // Starts the sequence over the rectangle [left, right) x [top, bottom).
    virtual void Begin(SInt16 top, SInt16 left, SInt16 bottom, SInt16 right,
                       ERenderField field) = 0;
    // The next run: its pixel count, 0 once the sequence has ended. Spans
    // come in line order, left to right, never of coverage 0.
    virtual SInt32 NextSpan(TCoverageSpan& span) = 0;
    virtual FixedRect GetBounds() const = 0;
};

ZKT_END_NAMESPACE
