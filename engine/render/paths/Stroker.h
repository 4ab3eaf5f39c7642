// Turns a path's centre line into the outline of its stroke, grows or
// shrinks a filled path, and cuts a path into dashes. Each operation answers
// a new FixedPath (free with operator delete), filled with the nonzero rule;
// an empty result is a path of no contours, never null.
#pragma once

#include "DashRecord.h"
#include "TPathBlock.h"
#include "UPenStyle.h"

ZKT_BEGIN_NAMESPACE

// The stroke of every contour of path with a pen width wide (16.16, > 0).
// undashedPath, when given, decides which side is outside; closed treats
// every contour as closed.
FixedPath* StrokePath(const FixedPath* path, const FixedPath* undashedPath, Fixed width,
                      const UPenStyle::Type& penStyle, bool closed);
// path grown by outset (16.16, > 0): stroke type 1 grows, 2 shrinks.
FixedPath* OutsetPath(const FixedPath* path, Fixed outset, const UPenStyle::Type& penStyle);
// The dashes of path as open contours; a pattern that cannot be walked
// (no lengths, or a total that gets nowhere) gives the path undashed.
FixedPath* DashPath(const FixedPath* path, bool closed, const DashRecord* dash);

ZKT_END_NAMESPACE
