// The path library's drawable object: a shared stored outline with its
// style (fill rule or frame, pen, outset, dash, colour or texture, bitmap,
// transfer mode) and the transform to device space. The scan-converted
// outline is cached and rebuilt only when a change makes it stale.
#pragma once

#include "DashRecord.h"
#include "foundation/MatrixRecord.h"
#include "TFixedTexture.h"
#include "TPathBlock.h"
#include "UBlit.h"
#include "UPenStyle.h"
#include "image/BlitDevice.h"

#include <memory>

ZKT_BEGIN_NAMESPACE

// How the outline is drawn.
enum EPathFillType : UInt8 {
    kPathFillWinding = 0, // fill, nonzero winding
    kPathFillEvenOdd = 1, // fill, even-odd
    kPathFrameOpen = 2,   // frame of the contours drawn open
    kPathFrameClosed = 3  // frame of the contours drawn closed
};

class BaseBitmap;
class CCoverageSource;
class CDisplayList;
class CFillSource;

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
    // A new block holding a copy of the path.
    explicit LPath(const FixedPath* path);
    // Shares the block (one more reference); null makes an empty path.
    explicit LPath(TPathBlock* block);
    // The style, matrix and own copies of texture, dash and bitmap; the
    // block is shared; no drawing data.
    LPath(const LPath& other);
    LPath& operator=(const LPath& other);
    ~LPath();

    // Style. Changes that alter the drawn outline make the cached drawing
    // data stale; colours, texture, transfer mode and matrix do not.
    EPathFillType GetFillType() const { return fFillType; }
    void SetFillType(EPathFillType type);
    Fixed GetOutset() const { return fOutset; }
    // > 0 grows the outline, < 0 shrinks it; drawn without the dash.
    void SetOutset(Fixed outset);
    Fixed GetPen() const { return fPen; }
    void SetPen(Fixed pen);
    const UPenStyle::Type& GetPenStyle() const { return fPenStyle; }
    UInt8 GetCapType() const { return fPenStyle.cap; }
    void SetCapType(UInt8 cap);
    UInt8 GetJoinType() const { return fPenStyle.join; }
    void SetJoinType(UInt8 join);
    UInt8 GetStrokeType() const { return fPenStyle.strokeType; }
    void SetStrokeType(UInt8 type);
    // The miter limit and the nib's angle are one value.
    Fixed GetMiterLimit() const { return fPenStyle.limit; }
    void SetMiterLimit(Fixed limit);
    Fixed GetPenAngle() const { return fPenStyle.limit; }
    void SetPenAngle(Fixed angle);
    const DashRecord* GetDash() const { return fDash; }
    // Takes ownership; the old record is freed.
    void SetDash(DashRecord* dash);
    UBlit::ETransferMode GetTransferMode() const { return fTransferMode; }
    void SetTransferMode(UBlit::ETransferMode mode) { fTransferMode = mode; }
    TPackedColor GetColor() const { return fColor; }
    // Drawn in the colour from now on: the texture is freed.
    void SetSolidColor(TPackedColor color);
    TPackedColor GetOpColor() const { return fOpColor; }
    void SetOpColor(TPackedColor color) { fOpColor = color; }
    // The fill record, owned; null draws the solid colour. Setting another
    // frees the old one.
    TFixedTexture* GetTexture() const { return fTexture; }
    void SetTexture(TFixedTexture* texture);
    const BaseBitmap* GetBitmap() const { return fBitmap; }
    // Keeps a clone; the caller keeps its bitmap.
    void SetBitmap(const BaseBitmap* bitmap);

    // Path data.
    SInt32 GetContourCount() const { return fBlock->Path()->contourCount; }
    const FixedPath* GetPathData() const { return fBlock->Path(); }
    TPathBlock* GetPathBlock() const { return fBlock; }
    // The path's byte size; copies the path when out is given.
    SInt32 GetPath(FixedPath* out) const;
    // Contour index (from 1): its byte size, copied when out is given; 0
    // for other indices.
    SInt32 GetContour(SInt32 index, FixedContour* out) const;
    // Copies the path in, into a new block when this one is shared or of
    // another size; null empties the path.
    void SetPath(const FixedPath* path);
    void SetPathBlock(TPathBlock* block);
    // Maps the points of the shared block in place: other paths sharing it
    // see the new points but keep their drawing data until it goes stale.
    void MapPoints(const MatrixRecord* matrix);

    // Path space to device space; identity for a new path. Setting it does
    // not make the drawing data stale: the drawing compares matrices and
    // moves the cached outline when only the translation changed.
    const MatrixRecord& GetMatrix() const { return fMatrix; }
    void SetMatrix(const MatrixRecord* matrix) {
        if (matrix)
            fMatrix = *matrix;
    }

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

    // The drawn outline's bounds in device space (16.16); empty (left, top
    // 0x7FFFFFFF, right, bottom 0x80000000) when nothing is drawn.
    FixedRect* GetBounds(FixedRect* bounds) const;
    // Renders the path into the device for the field.
    void Draw(const TBlitDevice& device, ERenderField field) const;
    // The same, writing only the device rows given (a band's).
    void Draw(const TBlitDevice& device, ERenderField field, BlitRows rows) const;
    // Writes the coverage (0..0x10000) of every covered pixel into the
    // device as one 32-bit value a pixel; other pixels stay as they were.
    void Mask(const TBlitDevice& device, ERenderField field) const;
    // Discards the drawing data; true when there was some.
    bool Purge() const;
    static bool HasVelocityEngine() { return false; }

    // False until drawing data is built, and again after every change of
    // what is drawn.
    bool IsDisplayListValid() const { return fDisplayListValid; }
    // The cached drawing data, for inspection; null when none is held.
    const CDisplayList* GetDisplayList() const { return fDisplayList; }

private:
    void Invalidate() { fDisplayListValid = false; }
    bool IsFrame() const { return fFillType == kPathFrameOpen || fFillType == kPathFrameClosed; }
    void SetDefaults();
    void CopyStyle(const LPath& other);
    void ReleaseOwned();
    void CheckDisplayList() const;
    CDisplayList* BuildDisplayList(const FixedPath* path, const MatrixRecord* matrix,
                                   EPathFillType fillType) const;
    // The coverage of the drawn outline; area receives the display list of
    // the path's own area when a one-sided stroke needs it.
    CCoverageSource* MakeCoverage(std::unique_ptr<CDisplayList>& area) const;
    // The texture's fill source; null for an unknown kind.
    CFillSource* MakeFillSource() const;

    EPathFillType fFillType;
    Fixed fOutset;
    Fixed fPen;
    UPenStyle::Type fPenStyle;
    DashRecord* fDash = nullptr;
    UBlit::ETransferMode fTransferMode;
    TPackedColor fColor;
    TPackedColor fOpColor;
    TFixedTexture* fTexture = nullptr;
    BaseBitmap* fBitmap = nullptr;
    MatrixRecord fMatrix;
    mutable MatrixRecord fDisplayListMatrix;
    TPathBlock* fBlock;
    mutable CDisplayList* fDisplayList = nullptr;
    mutable bool fDisplayListValid = false;
};

ZKT_END_NAMESPACE
