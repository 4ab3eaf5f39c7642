// The path library's drawable object: a shared stored outline with the way
// it is drawn and the transform to device space. Drawing itself comes with
// the scan converter; here are the outline, its fill type and matrix, the
// rule that a change of what is drawn discards the cached drawing data, and
// the measurements effects take of the transformed outline.
#pragma once

#include "MatrixRecord.h"
#include "TFixedTexture.h"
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

    // What GetDistanceTo found nearest.
    struct THitTestResult {
        SInt32 contour;       // from 1
        SInt32 segment;       // from 1 within the contour; 0 for a one-point contour
        SInt32 param;         // 2.30 on that segment
        SInt32 reserved;      // left alone
        double distance;      // pixels
        double nextDistance;  // the next smaller distance seen, pixels
        SInt16 kind;          // kHitPoint, kHitLine or kHitQuad
        FixedPoint points[3]; // start, control or end, end; only the first for a point
    };
    enum : SInt16 { kHitPoint = 1, kHitLine = 2, kHitQuad = 3 };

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

    // Path space to device space; identity for a new path. Setting it does
    // not make the drawing data stale: the drawing compares matrices.
    const MatrixRecord& GetMatrix() const { return fMatrix; }
    void SetMatrix(const MatrixRecord* matrix) { fMatrix = *matrix; }

    // Measurement of the outline through the matrix, contours taken closed
    // unless the fill type is kPathFrameOpen. Lengths and distances are in
    // pixels; contour indices from 1, 0 meaning all contours in order.
    //
    // Length of one contour or of all; 0 past the contour count.
    double GetLength(SInt32 contour) const;
    // Positions and unit normals (2.30) at ascending distances along the
    // contour (or all of them), or at count evenly spaced distances when
    // distances is null. Either output may be null; distances past the end
    // leave their outputs unwritten.
    void GetPositionAt(SInt32 contour, SInt32 count, const double* distances, FixedPoint* positions,
                       FractPoint* normals) const;
    // The nearest point of the outline to point: offset := nearest - point
    // ((0x7FFFFFFF, 0x7FFFFFFF) for a path without points); the details go
    // to result when given.
    void GetDistanceTo(const FixedPoint* point, FixedPoint* offset, THitTestResult* result) const;

    // The fill record, owned; null draws the solid colour. Setting another
    // frees the old one.
    TFixedTexture* GetTexture() const { return fTexture; }
    void SetTexture(TFixedTexture* texture);

    // False until drawing data is built, and again after every change of
    // what is drawn.
    bool IsDisplayListValid() const { return fDisplayListValid; }

private:
    void Invalidate() { fDisplayListValid = false; }

    EPathFillType fFillType = kPathFillWinding;
    MatrixRecord fMatrix;
    TPathBlock* fBlock;
    TFixedTexture* fTexture = nullptr;
    bool fDisplayListValid = false;
};

ZKT_END_NAMESPACE
