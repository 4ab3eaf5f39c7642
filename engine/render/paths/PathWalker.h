// Hands out a ContourWalker for each contour of a stored path, all through
// the same transform.
#pragma once

#include "ContourWalker.h"

ZKT_BEGIN_NAMESPACE

class PathWalker {
public:
    // Borrows the path; copies the matrix (identity for null).
    PathWalker(const FixedPath* path, const MatrixRecord* matrix, bool closed);

    SInt32 Count() const;
    // A new walker of contour i (from 1) that the caller deletes; null when
    // i is outside 1..Count().
    ContourWalker* Contour(SInt32 i) const;

private:
    const FixedPath* fPath;
    MatrixRecord fMatrix;
    bool fClosed;
    UInt8 fFlag = 0;
};

ZKT_END_NAMESPACE
