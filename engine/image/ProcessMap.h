// The engine's per-pixel working map: one signed 32-bit value per pixel, a
// row table into one contiguous block, per-row used ranges, and the blurs,
// arithmetic and resampling that renderers chain between making a map from
// an image and writing it back.
#pragma once

#include "Geometry2D.h"
#include "StreamInPointer.h"
#include "ZktConfig.h"
#include "zktport/MacTypes.h"

#include <cstddef>

ZKT_BEGIN_NAMESPACE

class Host;
class Stream;
class BigEndian;

// A 16.16 position, horizontal first.
struct FixedPoint {
    Fixed x = 0;
    Fixed y = 0;
};

// What the values mean; no operation reads it.
enum ProcessMapDataType : UInt8 {
    kProcessMapLevels = 0, // plain levels
    kProcessMapFixed = 1,  // 16.16 fixed point
    kProcessMapChannel = 2 // channel levels 0..1024
};

class ProcessMap {
public:
    // Empty: no memory, not valid.
    explicit ProcessMap(ProcessMapDataType type = kProcessMapLevels);
    // Every row used over its full width.
    ProcessMap(SInt32 height, SInt32 width, ProcessMapDataType type);
    // Without useWholeImage no row is marked used.
    ProcessMap(SInt32 height, SInt32 width, bool fieldRendering, bool useWholeImage,
               ProcessMapDataType type);
    // Copies are deep: each map owns its own blocks.
    ProcessMap(const ProcessMap& other);
    ProcessMap& operator=(const ProcessMap& other);
    virtual ~ProcessMap();

    // Sizes throw -50 when negative, -108 when the blocks cannot be had (the
    // map is then empty and not valid).
    void CreateMap(SInt32 height, SInt32 width);
    // Keeps the blocks (and their values) when they are large enough.
    void Size(ShortRect r);
    void Size(ShortRect r, bool fieldRendering, bool useWholeImage);

    void SetDownSample(UInt32 shift) {
        fDownSample = shift;
        fFractionShift = 8 - SInt32(shift);
    }
    void SetContext(Host* host) { fContext = host; }
    Host* GetContext() const { return fContext; }
    void SetPad(SInt16 pad) { fPad = pad; }
    SInt16 Pad() const { return fPad; }
    void SetFieldRendering(bool on) { fFieldRendering = on; }
    void SetUseWholeImage(bool on) { fUseWholeImage = on; }
    bool IsValid() const { return fValid; }
    ProcessMapDataType GetDataType() const { return fDataType; }

    SInt32 Height() const { return fHeight; }
    SInt32 Width() const { return fWidth; }
    ShortRect Box() const { return ShortRect(0, 0, SInt16(fHeight), SInt16(fWidth)); }

    // Element and row access: rows 0..height-1, columns 0..width-1, unchecked.
    SInt32 MapValue(SInt32 row, SInt32 column) const { return fRowTable[row][column]; }
    void SetMapValue(SInt32 row, SInt32 column, SInt32 value) { fRowTable[row][column] = value; }
    void AddMapValue(SInt32 row, SInt32 column, SInt32 delta) {
        SInt32& v = fRowTable[row][column];
        v = SInt32(UInt32(v) + UInt32(delta));
    }
    SInt32* MapAddress(SInt32 row, SInt32 column) const { return fRowTable[row] + column; }
    SInt32* MapLineStart(SInt32 row) const { return fRowTable[row]; }
    SInt32* operator[](int row) const { return fMap + std::ptrdiff_t(row) * fWidth; }
    void MapLineDown(SInt32*& p) const { p += fWidth; }
    SInt32* ColumnAddress(SInt32* p, SInt32 rows) const {
        return p + std::ptrdiff_t(rows) * fWidth;
    }
    SInt32 ColumnValue(const SInt32* p, SInt32 rows) const {
        return p[std::ptrdiff_t(rows) * fWidth];
    }

    bool GetLineUsed(SInt32 row) const { return fLineUsed[row]; }
    bool IsLineUsed(SInt32 row) const { return fLineUsed[row]; }
    void SetLineUsed(SInt32 row, bool used) { fLineUsed[row] = used; }
    SInt32 GetLineStart(SInt32 row) const { return fLineStart[row]; }
    SInt32 GetLineEnd(SInt32 row) const { return fLineEnd[row]; }
    void SetLineStart(SInt32 row, SInt32 column) { fLineStart[row] = column; }
    void SetLineEnd(SInt32 row, SInt32 column) { fLineEnd[row] = column; }
    void CopyLineRanges(bool* used, SInt32* starts, SInt32* ends) const;

    // Filling and copying.
    void Set(SInt32 value);
    void ClearLine(SInt32 row);
    void ClearLine(SInt32 row, SInt32 from, SInt32 to);
    void SetLine(SInt32 value, SInt32 row);
    void SetLine(SInt32 value, SInt32 row, SInt32 from, SInt32 to);
    // Width values of every row into dst, which is at least as large.
    void CopyTo(ProcessMap& dst) const;

    // Raw little-endian dump of the values, no header: the reader must know
    // the size. A short stream or a failed write leaves its status in the
    // stream and changes nothing.
    void WriteMapData(Stream* stream) const;
    void ReadMapData(StreamInPointer<BigEndian>* stream);

    // Blurs. Radii are in pixels; maxValue is the largest value the map holds.
    void BlurMap(float radius, Host* host, bool boxFilter, SInt32 maxValue);
    // dst has this map's size and may be this map.
    void BlurMapToMap(float hRadius, float vRadius, Host* host, ProcessMap* dst, SInt32 maxValue);
    // One line of the box filter: a row of the map into the temporary block,
    // or a column of the temporary block back into the map.
    void RowConvolution(SInt32 count, SInt32 fraction, SInt32 row);
    void ColumnConvolution(SInt32 count, SInt32 fraction, SInt32 column);
    // Columns first..last together, a row at a time.
    void ColumnConvolutions(SInt32 count, SInt32 fraction, SInt32 first, SInt32 last);
    // Five-tap binomial blur into dst.
    void BlurFixedMap(ProcessMap* dst) const;
    // Separable three-tap filter added into dst.
    void FilterMap(ProcessMap* dst, const float* hKernel, const float* vKernel) const;

    // Arithmetic; values wrap on overflow. Rectangles are clipped to the maps.
    void Add(SInt32 add, SInt32 min, SInt32 max, ShortRect& rect);
    void Add(SInt32 add);
    void Add(ProcessMap* m, SInt32 min, SInt32 max, ShortRect& rect);
    void Subtract(ProcessMap* m, SInt32 min, SInt32 max, ShortRect& rect);
    void Subtract(ProcessMap* m, ShortRect& rect);
    void Mix(ProcessMap* m, SInt32 w);
    void MixAndShift(ProcessMap* m, SInt32 w, SInt32 s);
    void MixWithThreshold(ProcessMap& reference, SInt32 d);
    void ShiftRight(SInt32 s);
    void ShiftLeft(SInt32 s);
    void CopyAndShiftLeft(ProcessMap* src, SInt32 s);
    void CopyShiftLeftAndClip(ProcessMap* src, SInt32 s, SInt32 max);
    void ShiftAndClip(UInt32 s, SInt32 max);
    void ScaleAndClip(UInt32 f, SInt32 max);
    void Scale(SInt32 f);
    void MultiplyFixedValue(SInt32 f);
    void ConvertFromFixedToFixed24(ProcessMap* dst) const;
    void ConvertFromFixed24ToFixed(ProcessMap* dst) const;
    void LevelsGamma(float black, float white, float gamma, ShortRect& rect);
    void ScalePixelChooserMap(float);

    // Statistics; 0 for a map without values.
    void MinMax(SInt32& min, SInt32& max) const;
    SInt32 Mean() const;
    SInt32 Mean(ShortRect& rect) const;
    SInt32 StdDev() const;

    // Pyramid steps: dst about half (reduce) or twice (expand) this size.
    void FilterAndSubsample(ProcessMap* dst, SInt16 mode, SInt32 border) const;
    void UpsampleScaled(ProcessMap* dst) const;
    void Upsample(ProcessMap* dst) const { UpsampleScaled(dst); }
    void Upsample(float, ProcessMap* dst) const { UpsampleScaled(dst); }
    void FilterAndUpSample(ProcessMap* dst) const;

    // Interpolated lookup at (row, column).
    SInt32 MapValue(const Vector2& position) const { return MapValue(position.y, position.x); }
    SInt32 MapValue(float row, float column) const;
    SInt32 MapValueFixed(float row, float column) const;
    SInt32 MapValueFixed(FixedPoint p) const;
    // The 2 x 2 cell must lie inside the map.
    SInt32 BiLinearInside(const Fixed24Point* p) const;
    SInt32 BiLinear(const Fixed24Point* p) const;
    // A downsampled map read at full-resolution coordinates (non-negative).
    SInt32 DownsampledMapValue(SInt32 row, SInt32 column) const;
    float MapValueBicubic(float row, float column) const;

    void ComputeSpatialDerivatives(ProcessMap* dx, ProcessMap* dy) const;
    void NudgeOneHalfUp();
    void NudgeOneHalfDown();

protected:
    bool GetFieldRendering() const { return fFieldRendering; }
    SInt32* GetMap() const { return fMap; }
    SInt32* TempMapLineStart(SInt32 row) const { return fTempMap + std::ptrdiff_t(row) * fWidth; }
    // Zeroes everything outside a box of box's size placed at offset.
    void ClearOutsideBox(const ShortRect& box, const LongPoint& offset);

    // The box filter's passes through the temporary block.
    void HorizontalConvolution(SInt32 count, SInt32 fraction);
    void VerticalConvolution(SInt32 count, SInt32 fraction);

    SInt32 ValueCount() const { return fHeight * fWidth; }

    SInt32* fTempMap = nullptr; // scratch of the box blur, only while it runs
    SInt32* fMap = nullptr;     // height x width values, row after row
    bool* fLineUsed = nullptr;
    SInt32* fLineStart = nullptr;
    SInt32* fLineEnd = nullptr;
    SInt32 fHeight = 0;
    SInt32 fWidth = 0;
    SInt32 fLastRow = -1;
    SInt32 fLastColumn = -1;
    SInt32 fHeight24 = 0;
    SInt32 fWidth24 = 0;
    SInt32 fLastRow24 = 0;
    SInt32 fLastColumn24 = 0;
    ProcessMapDataType fDataType = kProcessMapLevels;
    bool fFieldRendering = false; // one video field: vertical distances count double
    bool fValid = false;
    bool fUseWholeImage = true;
    SInt32** fRowTable = nullptr;
    SInt16 fPad = 0;          // border the pyramid expand skips
    Host* fContext = nullptr; // not owned
    UInt32 fDownSample = 0;   // the map is 2^shift times smaller than its image
    SInt32 fFractionShift = 8;

private:
    void AllocateMapMem(SInt32 rows, SInt32 columns);
    void CleanUp();
    void SetDimensions(SInt32 height, SInt32 width);
    void PointRowTable();
    void MarkAllRows(bool used);
    void Swap(ProcessMap& other);
    void BoxConvolution(bool rows, SInt32 count, SInt32 fraction);
    void CopyRowsToTemp(SInt32 firstRow);
};

ZKT_END_NAMESPACE
