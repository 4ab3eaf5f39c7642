/*
 * Serves the contours of a stored path one at a time, each as a new walker that is given the
 * address of the matrix copy held here.
 */
#include "PathWalker.h"

#include "PathUtilities.h"

ZKT_BEGIN_NAMESPACE

PathWalker::PathWalker(const FixedPath* path, const MatrixRecord* matrix, bool closed)
    : fPath(path), fClosed(closed) {
    if (matrix)
        fMatrix = *matrix;
    else
        MatrixSetIdentity(&fMatrix);
}

SInt32 PathWalker::Count() const {
    return fPath && fPath->contourCount > 0 ? fPath->contourCount : 0;
}

ContourWalker* PathWalker::Contour(SInt32 i) const {
    const FixedContour* contour = FindContour(fPath, i);
    return contour ? new ContourWalker(contour, &fMatrix, fClosed, fFlag) : nullptr;
}

ZKT_END_NAMESPACE
