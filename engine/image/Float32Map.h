// The engine's floating-point image map: one float per element in a single
// zero-filled block with a row table, an optional border (pad) and a
// downsampling shift that ties the map to an image 2^shift times larger.
// It carries luma, colour or alpha for motion estimation, noise fields and
// any other per-pixel float field, and converts to and from images and
// process maps.
#pragma once

#include "ProcessMap.h"
#include "ZktConfig.h"
#include "foundation/Geometry2D.h"
#include "params/StreamInPointer.h"
#include "zktport/MacTypes.h"

#include <cstddef>
#include <functional>

ZKT_BEGIN_NAMESPACE

class BigEndian;
class Host;
class PixWorld;
class Stream;

// What a map made from an image holds per pixel.
enum Float32MapChannel : UInt8 {
    kFloat32MapRed = 0,
    kFloat32MapGreen = 1,
    kFloat32MapBlue = 2,
    kFloat32MapAlpha = 3,
    kFloat32MapLuma = 4,
    kFloat32MapNothing = 5, // the map keeps its zeros
    kFloat32MapRedTimesAlpha = 6,
    kFloat32MapGreenTimesAlpha = 7,
    kFloat32MapBlueTimesAlpha = 8,
    kFloat32MapLumaTimesAlpha = 9
};

// Not copyable: CopyTo and ExtractSection copy values between maps. A map
// whose blocks could not be had is not valid (IsValid) and raises nothing.
class Float32Map {
public:
    // (height + pad) x (width + pad) elements, all 0.
    Float32Map(SInt32 height, SInt32 width, SInt32 pad, UInt32 shift, bool flag1, bool flag2);
    // The same with the host as the map's context.
    Float32Map(Host* host, SInt32 height, SInt32 width, SInt32 pad, UInt32 shift, bool flag1,
               bool flag2);
    // height x width elements left as the block holds them, for a caller
    // whose first pass writes every one it later reads.
    struct ToOverwrite {};
    Float32Map(Host* host, SInt32 height, SInt32 width, ToOverwrite);
    // height x width elements in the caller's block (values, left as they
    // are), which outlives the map and is not freed with it.
    Float32Map(Host* host, SInt32 height, SInt32 width, float* values);
    // The image's size (the pad is recorded, not added), filled from one
    // channel of every pixel; a host is the map's context.
    Float32Map(const PixWorld& world, Float32MapChannel channel, SInt32 pad, Host* host = nullptr);
    // The same with every value multiplied by scale (in single precision) as
    // it is extracted, not in a pass of its own.
    Float32Map(const PixWorld& world, Float32MapChannel channel, SInt32 pad, Host* host,
               float scale);
    ~Float32Map();
    Float32Map(const Float32Map&) = delete;
    Float32Map& operator=(const Float32Map&) = delete;

    void CleanUp();

    // A context whose host has a queue runs the whole-map passes marked
    // "banded" below in bands of rows on it, the same values as on one
    // thread; null, as made, keeps them on the calling thread.
    void SetContext(Host* host) { fContext = host; }
    Host* GetContext() const { return fContext; }

    SInt32 Height() const { return fRows; }
    SInt32 Width() const { return fCols; }
    SInt32 Pad() const { return fPad; }
    void SetPad(SInt16 pad) { fPad = pad; }
    ShortRect Box() const { return ShortRect(0, 0, SInt16(fRows), SInt16(fCols)); }
    UInt32 Shift() const { return fShift; }
    bool IsValid() const { return fValid; }
    bool Valid() const { return fRowTable != nullptr && fRows > 0 && fRowTable[0] != nullptr; }

    // Element access: rows 0..Height()-1, columns 0..Width()-1, unchecked.
    float* MapLineStart(SInt32 row) const { return fRowTable[row]; }
    float* operator[](int row) const {
        return fValues ? fValues + std::ptrdiff_t(row) * fCols : nullptr;
    }
    float* MapAddress(SInt32 row, SInt32 col) const { return fRowTable[row] + col; }
    float MapValue(SInt32 row, SInt32 col) const { return fRowTable[row][col]; }
    void SetMapValue(SInt32 row, SInt32 col, float v) { fRowTable[row][col] = v; }
    void AddMapValue(SInt32 row, SInt32 col, float v) { fRowTable[row][col] += v; }

    // Bilinear, 0 outside the map.
    float MapValue(float row, float col) const;
    float MapValue(Vector2 v) const { return MapValue(v.y, v.x); }
    // Bilinear at a 16.16 point, as 16.16; the taps are kept in the map.
    SInt32 MapValueFixed(FixedPoint p) const;
    // Bilinear at a 24.8 point in full-resolution image coordinates;
    // outside the map the nearest edge value.
    float MapValue(const Fixed24Point& p) const;
    // The value at full-resolution pixel (row, col).
    float DownsampledMapValue(SInt32 row, SInt32 col) const;
    // Cubic through 4 x 4 elements; 0 within two elements of the edge.
    float MapValueBicubic(float row, float col) const;

    // Banded.
    void Set(float v);
    void ClearLine(SInt32 row);
    // Elements from <= c < to of the row, kept in the row.
    void ClearLine(SInt32 row, SInt32 from, SInt32 to);
    // Into dst row by row; only what fits in dst. Banded.
    void CopyTo(Float32Map& dst) const;
    // This map becomes the section of src whose top-left corner is
    // (r.top, r.left); the maps may share memory. Only src's elements are
    // read: what lies beyond src is left alone.
    void ExtractSection(Float32Map* src, ShortRect r);

    // Channels of an image, map row r from image row r, over the part both
    // cover.
    void ExtractLuma(const PixWorld& world);
    void ExtractRed(const PixWorld& world);
    void ExtractGreen(const PixWorld& world);
    void ExtractBlue(const PixWorld& world);
    // HSL saturation times 1024.
    void ExtractSaturation(const PixWorld& world);

    // Opaque grey of value x full scale, truncated and clamped.
    void TranslateTo(const PixWorld& world);
    // Opaque grey of the low bits of the truncated value.
    void ConvertToPixMap(const PixWorld& world) const;
    // 16.16 values into pm, over the part both cover. Banded.
    void ConvertToProcessMap(ProcessMap& pm);
    // The same for rows first .. last only, on the calling thread.
    void ConvertRowsToProcessMap(ProcessMap& pm, SInt32 first, SInt32 last) const;
    // count values of one row to 16.16.
    static void ToFixedRow(const float* src, SInt32* dst, SInt32 count);

    // Over all elements (an empty map gives NaN), or over r clipped to the
    // map. The second is banded where every order of the sum is exact.
    float Mean() const;
    float Mean(ShortRect& r) const;
    float StdDev() const;
    // Both 0 for a map without elements.
    void MinMax(float& min, float& max) const;

    // Raw little-endian dump of all elements, pad included, no header. A
    // short stream leaves the map unchanged and its status in the stream.
    void WriteMapData(Stream* s) const;
    void ReadMapData(StreamInPointer<BigEndian>* s);

    // Pyramid steps, filters and derivatives.
    // Reduce: K5 low-pass and every second sample of every second row into
    // dst, with its border of Pad() elements filled; level 1 reads a source
    // without a border in front. Banded.
    void FilterAndSubsample(Float32Map* dst, SInt16 level, SInt32 unused);
    // Expand into dst (cleared first), scaled so that v becomes 2v. Banded.
    // A valid fixed map also gets dst's 16.16 values (ConvertToProcessMap),
    // each row while it is still in cache; without keepFloat it gets them
    // instead, and dst is left as it was. True when fixed was written.
    bool FilterAndUpSample(Float32Map* dst, ProcessMap* fixed = nullptr, bool keepFloat = true);
    // Separable 3-tap filter added into dst.
    void FilterMap(Float32Map* dst, float* hKernel, float* vKernel);
    // Separable K5 blur into dst (cleared first); taps beyond the map are
    // left out.
    void BlurFloatMap(Float32Map* dst);
    // Five-point central differences. Banded.
    void ComputeSpatialDerivatives(Float32Map* dx, Float32Map* dy);
    // The same as 16.16 into process maps of this map's size.
    void ComputeSpatialDerivatives(ProcessMap* dx, ProcessMap* dy);

protected:
    // Zeroes everything outside a box of box's size placed at offset.
    void ClearOutsideBox(const ShortRect& box, const LongPoint& offset);

private:
    // values: the caller's block instead of one of the map's own.
    void Init(SInt32 rows, SInt32 cols, SInt32 pad, UInt32 shift, bool flag1, bool flag2,
              bool zeroed = true, float* values = nullptr);
    // rows x cols zeros, or null.
    float* NewZeroedValues(SInt32 rows, SInt32 cols);
    // rows x cols values as the block holds them, or null.
    float* NewValuesToOverwrite(SInt32 rows, SInt32 cols);
    void MakeChannelMap(const PixWorld& world, Float32MapChannel channel, float scale = 1.0f);
    template <class Value> void ExtractChannel(const PixWorld& world, Value value);
    float Tap(SInt32 row, SInt32 col) const { return fRowTable[row][col]; }
    // band(first, last) over rows first .. end - 1: in bands on the
    // context's queue, the calling thread taking bands too, or as one band
    // on this thread.
    // A band takes at least valuesPerBand values (at least one band per
    // thread): each band posted and awaited costs the calling thread a few
    // microseconds, more than a small band's work.
    void Bands(SInt32 first, SInt32 end, const std::function<void(SInt32, SInt32)>& band,
               int64_t valuesPerBand = kFilterBandValues) const;
    // A filter's values per band, and a fill's or copy's, which also stays
    // on the calling thread below kCopiedInBandsValues.
    static constexpr int64_t kFilterBandValues = int64_t(1) << 12;
    static constexpr int64_t kCopyBandValues = int64_t(1) << 14;
    static constexpr int64_t kCopiedInBandsValues = int64_t(1) << 16;

    float* fValues = nullptr;
    SInt32 fRows = 0;
    SInt32 fCols = 0;
    SInt32 fPad = 0;
    float fMaxRow = 0.0f;
    float fMaxCol = 0.0f;
    SInt32 fLastRow = -1;
    SInt32 fLastCol = -1;
    bool fValid = false;
    float** fRowTable = nullptr;
    float fFractions[256] = {};
    UInt32 fShift = 0;
    SInt32 fShiftComplement = 8;
    bool fFlag1 = false; // recorded; no operation reads them
    bool fFlag2 = false;
    Host* fContext = nullptr; // not owned
    // fValues from the page mapper (zeroed in bands), not NewPtrClear: its
    // mapped size.
    size_t fMappedBytes = 0;
    bool fBorrowed = false;
};

ZKT_END_NAMESPACE
