// Geometry of the path library's two segment kinds, lines and quadratics:
// lengths, evaluation, normals, nearest points, extrema and splitting.
// Coordinates are 16.16, curve parameters 2.30, lengths and distances
// doubles in pixels.
#pragma once

#include "ContourWalker.h"

ZKT_BEGIN_NAMESPACE

// Sign of (p - prev) x (next - p), exact: +1, -1 or 0.
int CrossSign(const FixedPoint& prev, const FixedPoint& p, const FixedPoint& next);

// The nearest point of the line start..control to p: writes nearest - p
// into offset and answers its parameter (2.30).
SInt32 SegmentClosestPoint(const PathSegment& line, const FixedPoint* p, FixedPoint* offset);

ZKT_END_NAMESPACE
