// The engine's per-pixel working map: one signed 32-bit value per pixel, a
// row table into one contiguous block, per-row used ranges, and the blurs,
// arithmetic and resampling that renderers chain between making a map from
// an image and writing it back.
#pragma once

#include "ConvolutionChannel.h"
#include "ProcessMapTypes.h"
#include "ZktConfig.h"
#include "foundation/Geometry2D.h"
#include "foundation/PixTypes.h"
#include "params/StreamInPointer.h"
#include "zktport/MacTypes.h"

#include <cstddef>
#include <vector>

ZKT_BEGIN_NAMESPACE

class Host;
class LumaMap;
class PixWorld;
class Stream;
class BigEndian;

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
    // The same map, its values zeroed in bands on the host's workers rather
    // than on the calling thread; the host does not become its context.
    ProcessMap(SInt32 height, SInt32 width, ProcessMapDataType type, Host* zeroingHost);
    // The same map with its values left as the block holds them, for a
    // caller that writes every value before it reads any.
    struct ToOverwrite {};
    ProcessMap(SInt32 height, SInt32 width, ProcessMapDataType type, ToOverwrite);
    // Without useWholeImage no row is marked used.
    ProcessMap(SInt32 height, SInt32 width, bool fieldRendering, bool useWholeImage,
               ProcessMapDataType type);
    // The same map with its values zero-filled in bands on the host's
    // workers (on this thread where it has no queue), not by the allocator.
    ProcessMap(SInt32 height, SInt32 width, bool fieldRendering, bool useWholeImage,
               ProcessMapDataType type, Host* host);
    // The same map with its values left as the block holds them.
    ProcessMap(SInt32 height, SInt32 width, bool fieldRendering, bool useWholeImage,
               ProcessMapDataType type, ToOverwrite);
    // The image's size (0 x 0 without pixels of this build), every row used,
    // filled from the channel; a 16.16 map holds the channel on 0..255
    // (0..256 in the 16-bit build).
    ProcessMap(const PixWorld& image, ProcessMapChannel channel, ProcessMapDataType type);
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
    // The same, in bands of rows on host's queue where it has one.
    void Set(SInt32 value, Host* host);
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
    // The same bytes, copied in bands on the host's queue where the stream
    // lets them be.
    void WriteMapDataInBands(Stream* stream, Host* host) const;
    void ReadMapData(StreamInPointer<BigEndian>* stream);
    // The same, the bytes copied in bands on the host's queue.
    void ReadMapDataInBands(StreamInPointer<BigEndian>* stream, Host* host);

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
    // The column pass's output rows first..last, every column at once.
    void ColumnConvolutionRows(SInt32 count, SInt32 fraction, SInt32 first, SInt32 last);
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
    // Bilinear at a 24.8 (row, column) position, cells outside the map 0;
    // for values below 0x10000 (unsigned) or 0x8000 in magnitude (signed).
    UInt32 MapValue(const Fixed24Point& p) const;
    SInt32 SignedMapValue(const Fixed24Point& p) const;
    // A downsampled map read at full-resolution coordinates (non-negative).
    SInt32 DownsampledMapValue(SInt32 row, SInt32 column) const;
    float MapValueBicubic(float row, float column) const;

    void ComputeSpatialDerivatives(ProcessMap* dx, ProcessMap* dy) const;
    void NudgeOneHalfUp();
    void NudgeOneHalfDown();

    // Making maps. Image rows and columns are counted from the top left;
    // reads and writes stay inside the image and the maps. Operations with
    // a second map work where both maps have values and do nothing without
    // it.

    // The used parts of the used rows from the image, map row y from image
    // row y - offset.v, shifted right by offset.h: the channel value, its
    // inverse (channels 0..5; the others are not written) or, with a shift,
    // the value shifted left.
    void MakeChannelMap(const PixWorld& image, ProcessMapChannel channel, bool invert, UInt32 shift,
                        LongPoint* offset);
    // The channel times the weight map >> (shift - 8) (>> (shift - 1) in the
    // 16-bit build); without weight the channel << 8 (<< 1). Everything
    // outside the image's area is cleared first when the sizes differ.
    void MakeChannelMap(const PixWorld& image, ProcessMapChannel channel, ProcessMap* weight,
                        LongPoint* offset, UInt32 shift);
    // 1 where the channel exceeds the threshold, else 0, in the used ranges.
    void ExtractFromChannel(const PixWorld& image, ConvolutionChannel channel, SInt32 threshold,
                            SInt32 unused);

    // Thresholds and binary maps. Extract, SubtractNonNegative and InvertCAP
    // work in the used ranges, the others on the whole map.
    void Extract(SInt32 threshold, SInt32 value);
    void SubtractNonNegative(SInt32 d);
    void MakeBinary(SInt32 value);
    // mix is held to 0..1.
    void MakeBinary(SInt32 value, ProcessMap* other, float mix);
    void Clip(SInt32 max);
    void Clip(SInt32 max, ProcessMap* dst) const;
    void InvertCAP();
    // Also hands dst this map's used rows and ranges.
    void InvertCAP(ProcessMap* dst) const;
    void ScaleAndThreshold(SInt32 scale, SInt32 offset, SignChoice sign, SInt32 threshold);
    // With a shadow map the gated values of both signs are split between the
    // two maps and their maxima raised into maxima[0] and maxima[1]; that
    // needs maxima. The 16-bit build brings channel-scaled values back to the
    // 8-bit scale; values already on it (eightBitInput) keep their scale.
    void ScaleAndThresholdWithShadow(SInt32 unused, SInt32 offset, SInt32 gateCount,
                                     ProcessMap* shadow, SInt32 gain, SInt32 shadowGain,
                                     float gateAmount, SInt32* maxima, bool eightBitInput = false);

    // Splits by sign: negative values go to the shadow (or depth) map.
    void BinaryShadowSplit(ProcessMap* shadow);
    void ShadowSplit(ProcessMap* shadow);
    void SubtractAndShadowSplit(ProcessMap* mask, ProcessMap* shadow);
    void SubtractAndBinaryShadowSplit(ProcessMap* mask, ProcessMap* shadow);
    void SubtractAndBinaryShadowSplit(ProcessMap* mask, ProcessMap* flag, ProcessMap* depth);

    // Distance codes -8..8 (held to that range) to a stroke profile rising
    // from inner to outer.
    void MakeInitStroke(SInt32 inner, SInt32 outer, float value);
    void MakeInitStroke(SInt32 inner, SInt32 outer, float value, ProcessMap* other, float mix);
    // A radial falloff around centre (y row, x column) with a peak of
    // amount * 256, combined with what the rows already hold (4096 full).
    void AddPointFalloff(Vector2& centre, float amount, float radius, float hardness);

    // Output to images. The images need pixels of this build; what is
    // written lies inside the image and the maps.

    // Opaque grey over the whole image.
    void TranslateTo(const PixWorld& image, SInt32 scale, bool flag) const;
    void TranslateProcessMapTo(const PixWorld& image, SInt32 scale, bool flag) const;
    void TranslateTo(LumaMap* luma, SInt32 scale) const;
    void TranslateBinaryTo(const PixWorld& image, EdgeViewMode mode) const;
    // The colour with the map as its alpha; opacity is a percentage.
    void TranslateToMaskedColor(const PixWorld& image, EnginePixel colour, bool flag, float opacity,
                                UInt32 shift) const;
    // The same, its rows in bands on host's queue where it has one.
    void TranslateToMaskedColor(const PixWorld& image, EnginePixel colour, bool flag, float opacity,
                                UInt32 shift, Host* host) const;

    // Alpha only; the colour channels are never touched. Results are held
    // to the channel range.
    void SetAlpha(const PixWorld& image) const;
    void SetAlpha(const PixWorld& image, const ShortRect& rect) const;
    void SetAlphaPreclipped(const PixWorld& image, const ShortRect& rect) const;
    void SubtractAndSetAlpha(ProcessMap* other, const PixWorld& image, const ShortRect& rect) const;
    void AddToAlpha(const PixWorld& image) const;
    void SubtractFromAlpha(const PixWorld& image, const ShortRect& rect) const;
    void SubtractAndSubtractFromAlpha(ProcessMap* other, const PixWorld& image,
                                      const ShortRect& rect) const;
    void SubtractAndAddToAlpha(ProcessMap* other, const PixWorld& image,
                               const ShortRect& rect) const;
    void MixAndSetAlpha(ProcessMap* other, const PixWorld& image, const ShortRect& rect) const;
    void ApplyToAlpha(const PixWorld& image, AlphaApplyMode mode, const ShortRect& rect) const;

    // second = first mixed toward second by the map (256, or 0x8000 in the
    // 16-bit build, keeps second); amount pulls the weights toward first.
    void MixPixMaps(const PixWorld& first, const PixWorld& second, SInt32 amount) const;
    // One line of map width pixels of a map row.
    void MixLine(EnginePixel* first, EnginePixel* second, SInt32 row, SInt32 amount) const;
    void MixLine(EnginePixel* first, EnginePixel* second, SInt32 row) const;
    // The colour behind the source with the map as its coverage, into dest.
    void CompositeColorBehind(const PixWorld& source, const PixWorld& dest, EnginePixel& colour,
                              const ShortRect& rect) const;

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
    // Bounds of the rows of the box blur's scratch, for its column pass; kept
    // only while the blur runs, as the scratch is.
    std::vector<UInt32> fRowMagnitudes;

private:
    void AllocateMapMem(SInt32 rows, SInt32 columns, bool toOverwrite = false);
    void CleanUp();
    void SetDimensions(SInt32 height, SInt32 width);
    void PointRowTable();
    void MarkAllRows(bool used);
    void Swap(ProcessMap& other);
    void BoxConvolution(bool rows, SInt32 count, SInt32 fraction);
    void FusedBoxBlur(SInt32 hCount, SInt32 hFraction, SInt32 vCount, SInt32 vFraction,
                      Host* pollHost);
    // The same in bands on the host's queue; false (nothing done) where
    // the map is too short for bands of the window or there is no queue.
    bool FusedBoxBlurBands(SInt32 hCount, SInt32 hFraction, SInt32 vCount, SInt32 vFraction);
    void CopyRowsToTemp(SInt32 firstRow);
    void AddPointFalloffLine(const Vector2& centre, SInt32 row, SInt32 slope, SInt32 radius,
                             SInt32 core, SInt32 column, SInt32 peak);
    void MixPixels(const EnginePixel* first, EnginePixel* second, SInt32 row, SInt32 amount,
                   SInt32 count) const;
};

ProcessMapChannel ConvertConvolutionChannel(ConvolutionChannel c);

// Red and blue channels from two maps over the whole image; green 0, opaque.
void ShowEdgeMaps(const ProcessMap& red, const ProcessMap& blue, const PixWorld& image,
                  SInt32 redScale, SInt32 blueScale);

// Colour channels from three maps through a gate; alpha from the maps' sum
// or from the source image.
void RGBMapsToPixMap(const ProcessMap& red, const ProcessMap& green, const ProcessMap& blue,
                     const PixWorld& source, const PixWorld& image, const float colour[3],
                     float intensity, bool invert, SInt32 gateLevels, bool alphaFromMaps,
                     float gateAmount);

ZKT_END_NAMESPACE
