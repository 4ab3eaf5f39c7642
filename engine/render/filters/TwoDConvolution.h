// Two-dimensional convolution of an image with a small rectangular kernel:
// the line-shaped kernels of directional blurs, and 3 x 3 kernels run into
// images or summed into process maps.
//
// Tap (i, j) weighs the source pixel (y + i + dy, x + j + dx) for the output
// pixel (y, x). Near the image edges every output divides by the weight of
// the taps whose source pixel lies inside the image. Sums are kept in 64
// bits, and a kernel whose absolute tap sum leaves 31 bits is refused (not
// valid), so no sum or product can wrap.
#pragma once

#include "Convolution.h"
#include "foundation/Geometry2D.h"
#include "jobs/HostDependent.h"

#include <functional>
#include <vector>

ZKT_BEGIN_NAMESPACE

class PixWorld;
class ProcessMap;

// The channel of the single-map 3 x 3 operation.
enum TwoDConvolutionChannel : SInt32 {
    eTwoDChannelAlpha = 0,
    eTwoDChannelLuminance = 1,
    eTwoDChannelRed = 2,
    eTwoDChannelGreen = 3,
    eTwoDChannelBlue = 4
};

// The maps filled by the four-map 3 x 3 operation.
enum TwoDConvolutionMapMode : SInt32 {
    eTwoDMapsColours = 0,         // maps 0, 1, 2: red, green, blue
    eTwoDMapsColoursAndAlpha = 1, // maps 0..3: red, green, blue, alpha
    eTwoDMapsColoursToo = 2,      // as 0
    eTwoDMapsAlpha = 3            // map 3: alpha
};

class TwoDConvolution : public HostDependent, public Convolution {
public:
    // A 3 x 3 kernel (taps in row order) summed from one channel of an
    // image into output; value is kept for the owner.
    TwoDConvolution(Host* host, const SInt32 taps[9], SInt32 value, const PixWorld& image,
                    ProcessMap* output, SInt32 channel);
    // A 3 x 3 kernel summed from several channels into four maps.
    TwoDConvolution(Host* host, const SInt32 taps[9], const PixWorld& image, ProcessMap** outputs,
                    SInt32 mapMode);
    // The one-dimensional kernel laid along angle (radians); halfHeight
    // halves the vertical reach (fields), shift moves the kernel half its
    // size back along the line. Without useArea the area is the image.
    TwoDConvolution(Host* host, ConvolutionKernel* kernel, float angle, bool halfHeight,
                    const PixWorld& image, bool shift, bool useArea, ShortRect area,
                    ConvolutionAlphaQuality quality);
    ~TwoDConvolution() override;
    TwoDConvolution(const TwoDConvolution&) = delete;
    TwoDConvolution& operator=(const TwoDConvolution&) = delete;

    void SetHost(Host* host) override { HostDependent::SetHost(host); }

    bool IsValid() const { return fValid != 0; }

    // Every operation answers true when the user aborted. Images and maps
    // of another size than the image given at construction are left alone.

    // The area rows of source convolved into destination, in bands; area
    // rows keep the source outside the area columns.
    bool ConvolveImage(const PixWorld& source, const PixWorld& destination);
    // The 3 x 3 kernel on one channel of source, into the output map.
    bool ConvolveImageToMap(const PixWorld& source);
    // The 3 x 3 kernel on a map (values shifted right by 2 with quarter
    // input), into the output map.
    bool ConvolveProcessMap(const ProcessMap& source, bool quarterInput);
    // The 3 x 3 kernel on several channels, into the four maps, in bands;
    // thenRow(y), where given, runs once for every area row y after the maps'
    // row y is written, in the band that wrote it (in bands after, where
    // nothing is written). It may touch only row y of the maps.
    bool ConvolveImageToChannelMaps(const PixWorld& source,
                                    const std::function<void(SInt32)>& thenRow = {});
    // True when ConvolveImageToChannelMaps of source writes every value of
    // each of the four maps given (clearing each row before its edges).
    bool WritesEveryChannelMapValue(const PixWorld& source) const;

    SInt32 Rows() const { return fRows; }
    SInt32 Columns() const { return fColumns; }
    SInt32 Tap(SInt32 i, SInt32 j) const { return fTaps[size_t(i * fColumns + j)]; }
    SInt32 TapCount() const { return SInt32(fTapWeights.size()); }
    SInt32 Dy() const { return fDy; }
    SInt32 Dx() const { return fDx; }
    SInt32 VerticalOffset() const { return fVerticalOffset; }
    SInt32 HorizontalOffset() const { return fHorizontalOffset; }
    SInt32 KeptValue() const { return fKeptValue; }
    const ShortRect& Area() const { return fArea; }

private:
    friend class TwoDConvolutionProcess;

    // The division for output (y, x): interior, the edge tables, or, where
    // the kernel is cut on two sides, the taps inside worked out here.
    struct RowScales;
    RowScales ScalesForRow(SInt32 y) const;
    const convolution::Scale& ScaleAt(const RowScales& row, SInt32 x,
                                      convolution::Scale& spot) const;
    // The division by the weight of taps rows [i0, i1) x columns [j0, j1).
    convolution::Scale ScaleFor(SInt64 divisor) const;
    SInt64 TapSum(SInt32 i0, SInt32 i1, SInt32 j0, SInt32 j1) const;
    void SetThreeByThree(const SInt32 taps[9]);
    void MakeLineKernel(const ConvolutionKernel& kernel, float angle, bool halfHeight, bool shift);
    void Finish();

    void ConvolveRow(const PixWorld& source, const PixWorld& destination, SInt32 y,
                     convolution::Totals* sums) const;
    void MixRow(const convolution::Totals* sums, EnginePixel* out, SInt32 y) const;
    // One 3 x 3 output row of a channel (0 alpha, 1 luminance, 2..4 red,
    // green, blue) or of the source map.
    void BoxRow(const PixWorld* source, const ProcessMap* map, SInt32 channel, SInt32 y,
                SInt32* out, SInt64* lines) const;
    void BoxLine(SInt32 y) const;
    bool RunBoxRows(const PixWorld* source, const ProcessMap* map);
    bool FitsImage(const PixWorld& w) const;
    bool FitsMap(const ProcessMap* map) const;

    UInt8 fValid = 1;
    SInt32 fWidth = 0;
    SInt32 fHeight = 0;
    float fAngle = 0.0f;
    SInt32 fKeptValue = 0;
    UInt8 fHalfHeight = 0;
    SInt32 fColumns = 0;
    SInt32 fRows = 0;
    SInt32 fHalfRows = 0;
    SInt32 fHalfColumns = 0;
    std::vector<SInt32> fTaps; // rows x columns, row by row
    SInt32 fVerticalOffset = 0;
    SInt32 fHorizontalOffset = 0;
    SInt32 fDy = 0;
    SInt32 fDx = 0;
    SInt32 fTopCount = 0;
    SInt32 fBottomCount = 0;
    SInt32 fLeftCount = 0;
    SInt32 fRightCount = 0;
    std::vector<convolution::Scale> fTopScales, fBottomScales, fLeftScales, fRightScales;
    convolution::Scale fInsideScale{};
    // The non-zero taps.
    std::vector<SInt32> fTapRows, fTapColumns, fTapWeights;
    // Sums of taps rows [0, i) x columns [0, j), (rows + 1) x (columns + 1).
    std::vector<SInt64> fTapSums;
    UInt8 fUseArea = 0;
    ShortRect fArea;
    ProcessMap* fOutputMap = nullptr;
    SInt32 fChannel = -1;
    ProcessMap** fOutputMaps = nullptr;
    SInt32 fMapMode = -1;
    UInt8 fQuarterInput = 0;
};

ZKT_END_NAMESPACE
