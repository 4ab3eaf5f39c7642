// The path library's stored outline: contours of 16.16 points, each point
// on-curve or off-curve (a quadratic control point), held in a shared,
// reference-counted block.
//
// FixedContour: point count n, ceil(n/32) control-bit words (point i owns
// bit 31 - i % 32 of word i / 32; set = off-curve), then n points (x, y).
// FixedPath: a contour count, then the contours back to back.
#pragma once

#include "ZktConfig.h"
#include "foundation/Geometry2D.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

// Variable-length records: only the leading count is declared.
struct FixedContour {
    SInt32 pointCount;
};

struct FixedPath {
    SInt32 contourCount;
};

// Byte size of a contour of n points: 4 + 4 ceil(n/32) + 8n, or 4 for none.
SInt32 FixedContourSize(SInt32 pointCount);
// Byte size of a stored path (4 + its contours' sizes).
SInt32 FixedPathSize(const FixedPath* path);

struct TPathBlock {
    SInt32 byteSize; // of the FixedPath that follows
    SInt32 refCount;

    FixedPath* Path() { return reinterpret_cast<FixedPath*>(this + 1); }
    const FixedPath* Path() const { return reinterpret_cast<const FixedPath*>(this + 1); }
};

static_assert(sizeof(TPathBlock) == 8, "the path follows the two words");

// A block for a path of byteSize bytes (at least 4), reference count 1,
// holding an empty path. Throws std::bad_alloc when memory is short.
TPathBlock* NewPathBlock(SInt32 byteSize);
// Adds an owner.
TPathBlock* SharePathBlock(TPathBlock* block);
// Drops an owner; the last one frees the block. Nothing for null.
void ReleasePathBlock(TPathBlock* block);

ZKT_END_NAMESPACE
