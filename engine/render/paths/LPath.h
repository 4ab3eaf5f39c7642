// The path library's drawable object: a shared stored outline with the way
// it is drawn. Drawing itself comes with the scan converter; here are the
// outline and its fill type, and the rule that a change of what is drawn
// discards the cached drawing data.
#pragma once

#include "TPathBlock.h"
#include "image/BlitDevice.h"

ZKT_BEGIN_NAMESPACE

// How the outline is drawn.
enum EPathFillType : UInt8 {
    kPathFillWinding = 0, // fill, nonzero winding
    kPathFillEvenOdd = 1, // fill, even-odd
    kPathFrameOpen = 2,   // frame of the contours drawn open
    kPathFrameClosed = 3  // frame of the contours drawn closed
};

class LPath {
public:
    using TBlitDevice = BlitDevice;

    // An empty path.
    LPath();
    // Shares the block (one more reference).
    explicit LPath(TPathBlock* block);
    ~LPath();
    // Copies would share the block and the style; nothing copies a path yet.
    LPath(const LPath&) = delete;
    LPath& operator=(const LPath&) = delete;

    EPathFillType GetFillType() const { return fFillType; }
    // A different type makes the cached drawing data stale.
    void SetFillType(EPathFillType type);

    SInt32 GetContourCount() const { return fBlock->Path()->contourCount; }
    const FixedPath* GetPathData() const { return fBlock->Path(); }
    TPathBlock* GetPathBlock() const { return fBlock; }
    // The path's byte size; copies the path when out is given.
    SInt32 GetPath(FixedPath* out) const;

    // False until drawing data is built, and again after every change of
    // what is drawn.
    bool IsDisplayListValid() const { return fDisplayListValid; }

private:
    void Invalidate() { fDisplayListValid = false; }

    EPathFillType fFillType = kPathFillWinding;
    TPathBlock* fBlock;
    bool fDisplayListValid = false;
};

ZKT_END_NAMESPACE
