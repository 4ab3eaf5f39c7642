// Small operations on stored paths: contour lookup and copy, point
// mapping and orientation.
#pragma once

#include "foundation/MatrixRecord.h"
#include "TPathBlock.h"

ZKT_BEGIN_NAMESPACE

// Contour i (from 1); null outside 1..contour count.
const FixedContour* FindContour(const FixedPath* path, SInt32 i);
FixedContour* FindContour(FixedPath* path, SInt32 i);
// The byte size of contour i, copied into out when given; 0 when there is
// no contour i.
SInt32 CopyContour(const FixedPath* path, SInt32 i, FixedContour* out);
// Maps every point of the path in place.
void MapPathPoints(FixedPath* path, const MatrixRecord* matrix);
// Orientation decided at the topmost point: +1 clockwise on a raster whose
// y axis points down, -1 counter-clockwise, 0 undecided.
int PathWinding(const FixedPath* path);

ZKT_END_NAMESPACE
