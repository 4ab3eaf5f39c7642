// Maps destination pixels to source positions for a source rectangle that
// lands on the destination as an axis-aligned, quarter-turned or rotated
// rectangle. The map is affine, so one table per destination line and one
// per destination column give every pixel's source position by one
// addition per coordinate. Positions are 24.8 fixed point (and floats);
// corners are Vector2s, row first.
#pragma once

#include "foundation/Geometry2D.h"

#include <memory>

ZKT_BEGIN_NAMESPACE

class RectangleMapper {
public:
    static constexpr SInt32 kBoxAreaLimit = 7864320; // 120 source pixels, 24.8 x 24.8

    RectangleMapper();
    // Builds with line and pixel-centre tables. With box clamping every
    // sample box stays inside the crop; without shifting there is no fast
    // path for unscaled maps.
    RectangleMapper(const Vector2* corners, float cropLeft, float cropTop, float cropRight,
                    float cropBottom, SInt32 destHeight, SInt32 destWidth, bool best, bool boxClamp,
                    bool noShift);
    virtual ~RectangleMapper();
    // A copy shares the built tables, which no line changes, and keeps its
    // own current line: one copy per band.
    RectangleMapper(const RectangleMapper&) = default;
    RectangleMapper& operator=(const RectangleMapper&) = delete;

    void Build(const Vector2* corners, float cropLeft, float cropTop, float cropRight,
               float cropBottom, SInt32 destHeight, SInt32 destWidth, bool best, bool lineTables,
               bool centreTables);

    // The current line: its source row and column (24.8 and float).
    void MapPoint(SInt32 line, bool centre);
    // The current line's touched and inner spans.
    void SetupLine(SInt32 line);
    void SetLine(SInt32 line) {
        MapPoint(line, false);
        SetupLine(line);
    }
    // (row, column) of a destination position, without the pixel-centre offset.
    void MapFloatPoint(float line, float column, float out[2]) const;
    void GetDimensions(SInt32& width, SInt32& height, SInt32& area) const;

    // After SetLine: source row and column of pixel x of the line (24.8).
    SInt32 RowAt(SInt32 x) const { return fLineRow + fRowOffset[x]; }
    SInt32 ColumnAt(SInt32 x) const { return fLineColumn + fColumnOffset[x]; }

    // Per-column tables (destination width + 1 entries).
    const SInt32* ColumnOffsets() const { return fColumnOffset.get(); }
    const SInt32* ColumnBoxEnds() const { return fColumnBoxEnd.get(); }
    const SInt32* RowOffsets() const { return fRowOffset.get(); }
    // The same in float, for lighting.
    const float* ColumnOffsetsFloat() const { return fColumnOffsetF.get(); }
    const float* RowOffsetsFloat() const { return fRowOffsetF.get(); }
    // Offsets at pixel centres (24.8); null unless pixel-centre tables are built.
    const SInt32* CentreColumnOffsets() const { return fCentreColumnOffset.get(); }
    const SInt32* CentreRowOffsets() const { return fCentreRowOffset.get(); }

    // The current line.
    SInt32 LineRow() const { return fLineRow; }
    SInt32 LineRowBoxEnd() const { return fLineRowBoxEnd; }
    SInt32 LineColumn() const { return fLineColumn; }
    float LineRowFloat() const { return fLineRowF; }
    float LineColumnFloat() const { return fLineColumnF; }
    SInt32 SpanStart() const { return fSpanStart; }
    SInt32 SpanEnd() const { return fSpanEnd; }
    SInt32 InnerStart() const { return fInnerStart; }
    SInt32 InnerEnd() const { return fInnerEnd; }

    // Line tables (destination height + 1 entries); null unless built.
    const SInt32* LineRows() const { return fLineRows.get(); }
    const SInt32* LineColumns() const { return fLineColumns.get(); }
    const float* LineRowsFloat() const { return fLineRowsF.get(); }
    const float* LineColumnsFloat() const { return fLineColumnsF.get(); }
    // Lines at pixel centres (24.8), with pixel-centre tables.
    const SInt32* CentreLineRows() const { return fCentreLineRows.get(); }
    const SInt32* CentreLineColumns() const { return fCentreLineColumns.get(); }

    SInt32 GetQuadClass() const { return fQuadClass; }
    SInt32 GetMappingClass() const { return fMappingClass; }
    SInt32 GetShiftKind() const { return fShiftKind; }
    SInt32 GetWholeRowOffset() const { return fWholeRowOffset; }
    SInt32 GetWholeColumnOffset() const { return fWholeColumnOffset; }
    SInt32 GetFractionalRowOffset() const { return fFractionalRowOffset; }
    SInt32 GetFractionalColumnOffset() const { return fFractionalColumnOffset; }
    SInt32 GetRowWeight() const { return fRowWeight; }
    SInt32 GetColumnWeight() const { return fColumnWeight; }
    // Kind 4: both, row only, column only, neither (out of 256).
    const SInt32* GetBilinearWeights() const { return fBilinear; }
    float GetLineRowStep() const { return fLineRowStep; }
    float GetLineColumnStep() const { return fLineColumnStep; }
    float GetColumnRowStep() const { return fColumnRowStep; }
    float GetColumnColumnStep() const { return fColumnColumnStep; }

    void SetEmpty(bool empty) { fEmpty = empty; }

private:
    void BuildShift();

    std::shared_ptr<SInt32[]> fColumnOffset;
    std::shared_ptr<SInt32[]> fColumnBoxEnd;
    std::shared_ptr<SInt32[]> fRowOffset;
    std::shared_ptr<float[]> fColumnOffsetF;
    std::shared_ptr<float[]> fRowOffsetF;
    std::shared_ptr<SInt32[]> fCentreColumnOffset;
    std::shared_ptr<SInt32[]> fCentreRowOffset;
    float fBoxRowOffset = 0;
    float fBoxColumnOffset = 0;
    SInt32 fBoxHeight = 0;
    SInt32 fBoxWidth = 0;
    float fLineColumnStep = 0;
    float fLineRowStep = 0;
    SInt32 fWidth = 0;
    SInt32 fWidthPlusOne = 0;
    Vector2 fCorners[4];
    SInt32 fLineRow = 0;
    SInt32 fLineRowBoxEnd = 0;
    SInt32 fLineColumn = 0;
    float fLineRowF = 0;
    float fLineColumnF = 0;
    SInt32 fSpanStart = 0;
    SInt32 fSpanEnd = 0;
    SInt32 fInnerStart = 0;
    SInt32 fInnerEnd = 0;
    SInt32 fFirstColumn = 0;
    SInt32 fEndColumn = 0;
    SInt32 fFirstRow = 0;
    SInt32 fEndRow = 0;
    float fMinColumn = 0;
    float fMaxColumn = 0;
    float fMinRow = 0;
    float fMaxRow = 0;
    UInt8 fQuadClass = 0;
    UInt8 fRotated = 0;
    UInt8 fBest = 0;
    std::shared_ptr<SInt32[]> fLineColumns;
    std::shared_ptr<SInt32[]> fLineRows;
    std::shared_ptr<float[]> fLineColumnsF;
    std::shared_ptr<float[]> fLineRowsF;
    std::shared_ptr<SInt32[]> fCentreLineColumns;
    std::shared_ptr<SInt32[]> fCentreLineRows;
    UInt8 fEmpty = 0;
    UInt8 fShiftKind = 0;
    SInt32 fWholeColumnOffset = 0;
    SInt32 fFractionalRowOffset = 0;
    SInt32 fRowWeight = 0;
    SInt32 fWholeRowOffset = 0;
    SInt32 fFractionalColumnOffset = 0;
    SInt32 fColumnWeight = 0;
    UInt8 fVerticalFlip = 0;
    UInt8 fHorizontalFlip = 0;
    float fCropLeft = 0;
    float fCropTop = 0;
    float fCropRight = 0;
    float fCropBottom = 0;
    SInt32 fBilinear[4] = {0, 0, 0, 0};
    UInt8 fMappingClass = 0;
    UInt8 fBoxClamp = 0;
    UInt8 fNoShift = 0;
    SInt32 fHeight = 0;
    float fColumnColumnStep = 0;
    float fColumnRowStep = 0;
};

ZKT_END_NAMESPACE
