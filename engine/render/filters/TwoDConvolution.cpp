/*
 * Convolves an image with a small grid of taps, either a line kernel drawn at an angle or nine
 * given values, into another image or into process maps. The constructors build the taps, and
 * Finish then derives the tap sums and edge scales that the later calls only read. For images,
 * ConvolveRow adds up the taps whose source lies inside the image, and MixRow divides each total
 * by the weight that took part. For maps, the rows are padded at the borders and the weighted sum
 * is stored undivided. Rows run in bands, so each band keeps its own buffers.
 */
#include "TwoDConvolution.h"

#include "foundation/FloatToInt.h"
#include "image/PixWorld.h"
#include "image/PixWorldRows.h"
#include "image/ProcessMap.h"
#include "jobs/BandedRows.h"
#include "jobs/LensFlareTestParms.h"
#include "render/resampling/FilterProcess.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>

ZKT_BEGIN_NAMESPACE

using convolution::Channel;
using convolution::kFull;
using convolution::kFullChannel;
using convolution::Scale;
using convolution::SumValue;
using convolution::Totals;

namespace {

// Polls of serial banded work, in lines.
constexpr SInt32 kBandPollLines = 8;
// Counted on the image row, so the serial loop in ConvolveImageToMap polls before row 0, then
// before row 64, and so on.
constexpr SInt32 kSerialPollLines = 64;

// The weighted alpha rule of the two-dimensional pass, in 64 bits: opaque
// pixels add w x channel, others their premultiplied colour. Selects rather
// than branches: alphas vary from pixel to pixel.
inline void AddAlphaWeighted(Totals& t, const EnginePixel& p, SInt64 w) {
    // Each product is shifted down before it is added, so the fraction is dropped per sample and
    // not once for the total.
    const SInt64 a = SumValue(p.alpha);
    const SInt64 weight = w * a;
    const bool opaque = a == kFull;
    t.alpha += weight;
#if ZKT_IS_16BIT
    const SInt64 scale = opaque ? w : weight, shift = opaque ? 0 : 10;
#else
    // 257 / 65536 stands in for 1 / 255: weight 1, alpha 128 and red 200 give 6579200 >> 16 = 100.
    // Alpha 255 on this path would turn 200 into 199, which is why opaque pixels take the plain
    // product.
    const SInt64 scale = opaque ? w : weight * 257, shift = opaque ? 0 : 16;
#endif
    t.red += (scale * SumValue(p.red)) >> shift;
    t.green += (scale * SumValue(p.green)) >> shift;
    t.blue += (scale * SumValue(p.blue)) >> shift;
}

// Leaves the alpha total at zero. ConvolveRow and MixRow test the same alpha quality, so totals
// gathered here are never divided by their alpha.
inline void AddOpaque(Totals& t, const EnginePixel& p, SInt64 w) {
    t.red += w * SumValue(p.red);
    t.green += w * SumValue(p.green);
    t.blue += w * SumValue(p.blue);
}

inline SInt32 Saturate32(SInt64 v) {
    return SInt32(std::clamp<SInt64>(v, std::numeric_limits<SInt32>::min(),
                                     std::numeric_limits<SInt32>::max()));
}

// The value a 3 x 3 operation reads from a pixel.
inline SInt64 ChannelValue(const EnginePixel& p, SInt32 channel) {
    switch (channel) {
    case eTwoDChannelAlpha:
        return p.alpha;
    case eTwoDChannelLuminance:
        // The three weights add up to 256, so the shift brings the result back into the channel's
        // own range. NarrowTaps relies on that when it bounds luminance like any other channel.
        return (77 * SInt64(p.red) + 150 * SInt64(p.green) + 29 * SInt64(p.blue)) >> 8;
    case eTwoDChannelRed:
        return p.red;
    case eTwoDChannelGreen:
        return p.green;
    default:
        return p.blue;
    }
}

// Whether every partial sum of a 3 x 3 row over image channels fits 32
// bits: then the row is summed in 32 bits, exactly as in 64.
bool NarrowTaps(const SInt32* k) {
    // Summed in 64 bits, and each tap is widened before it is negated, so the most negative 32-bit
    // tap does not overflow.
    SInt64 magnitude = 0;
    for (int i = 0; i < 9; ++i)
        magnitude += k[i] < 0 ? -SInt64(k[i]) : SInt64(k[i]);
    using Value = decltype(EnginePixel::alpha);
    // Bounding the absolute taps covers the partial sums in any order and with any signs. With
    // 8-bit channels the taps may add up to 8421504, as 255 x 8421504 = 2147483520 still fits.
    return magnitude * SInt64(std::numeric_limits<Value>::max()) <=
           SInt64(std::numeric_limits<SInt32>::max());
}

// One 3 x 3 output row of an image channel in 32 bits; lines holds three
// rows of width + 2.
void NarrowBoxRow(const PixWorld& source, const SInt32* k, SInt32 channel, SInt32 y, SInt32 width,
                  SInt32 height, SInt32* out, SInt32* lines) {
    // Each line has one spare value at both ends, and the + 1 below makes line[-1] and line[width]
    // valid. The width must be at least 1.
    const size_t stride = size_t(width) + 2;
    for (SInt32 i = 0; i < 3; ++i) {
        // Rows beyond the image repeat the nearest one: output row 0 reads source rows 0, 0 and 1.
        const SInt32 sy = std::clamp<SInt32>(y + i - 1, 0, height - 1);
        SInt32* line = lines + size_t(i) * stride + 1;
        const EnginePixel* pixels = source.LineStart(sy);
        for (SInt32 x = 0; x < width; ++x)
            line[x] = SInt32(ChannelValue(pixels[x], channel));
        line[-1] = line[0];
        line[width] = line[width - 1];
    }
    // These point at the left padding, so index x is the column before the output pixel, x + 1 its
    // own and x + 2 the one after. No saturation is needed, because callers come here only when
    // NarrowTaps holds.
    const SInt32* t0 = lines;
    const SInt32* t1 = lines + stride;
    const SInt32* t2 = lines + 2 * stride;
    for (SInt32 x = 0; x < width; ++x)
        out[x] = k[0] * t0[x] + k[1] * t0[x + 1] + k[2] * t0[x + 2] + k[3] * t1[x] +
                 k[4] * t1[x + 1] + k[5] * t1[x + 2] + k[6] * t2[x] + k[7] * t2[x + 1] +
                 k[8] * t2[x + 2];
}

} // namespace

// The area rows of an image convolved in bands.
class TwoDConvolutionProcess : public FilterProcess {
public:
    // Keeps a reference to the convolution, which must outlive the process. Only the area's rows
    // are handed out, numbered from area.top, and without multiprocessing they form a single band.
    TwoDConvolutionProcess(Host* host, const PixWorld& dest, const PixWorld& src,
                           const TwoDConvolution& convolution, const ShortRect& area)
        : FilterProcess(host, dest, src), fConvolution(convolution) {
        LineGroupSetup(area.bottom - area.top, DoingMP() ? kMaxBandsWithQueue : 1, area.top);
    }

    void Process() override { fAborted = Run(); }
    bool Aborted() const { return fAborted; }

    template <class Row> bool RunRows(Row&& row) {
        return RunBands(BandQueue(), kBandPollLines, row).aborted;
    }

private:
    bool Run();

    const TwoDConvolution& fConvolution;
    bool fAborted = false;
};

// The rows of the 3 x 3 map operations in bands.
class BoxConvolutionProcess : public LineGroup {
public:
    // A null host is allowed: with no queue to run on, all rows form one band.
    BoxConvolutionProcess(Host* host, SInt32 firstRow, SInt32 rowCount) : LineGroup(host) {
        fQueue = host != nullptr ? host->GetBankQueue() : nullptr;
        LineGroupSetup(rowCount, fQueue ? FilterProcess::kMaxBandsWithQueue : 1, firstRow);
    }

    template <class Row> bool RunRows(Row&& row) {
        return RunBands(fQueue, kBandPollLines, row).aborted;
    }

private:
    BankQueue* fQueue = nullptr;
};

// Worked out once per output row and shared by its pixels. The kernel rows taking part are i0 up
// to but not including i1.
struct TwoDConvolution::RowScales {
    SInt32 i0, i1;       // kernel rows whose source row is inside the image
    bool cut;            // i0 > 0 or i1 < rows
    const Scale* middle; // the table entry of the middle columns, when one fits
};

// The taps are copied, but the output map is only pointed to and must outlive this object.
// SetThreeByThree comes before Finish, which does nothing if the copy failed and cleared fValid.
TwoDConvolution::TwoDConvolution(Host* host, const SInt32 taps[9], SInt32 value,
                                 const PixWorld& image, ProcessMap* output, SInt32 channel)
    : HostDependent(host), fWidth(image.Width()), fHeight(image.Height()), fKeptValue(value),
      fArea(0, 0, SInt16(image.Height()), SInt16(image.Width())), fOutputMap(output),
      fChannel(channel) {
    fAlphaQuality = eAlphaOpaqueInOneD;
    SetThreeByThree(taps);
    Finish();
}

// Keeps the caller's array itself. It needs four entries, null where a map is not wanted, because
// the channel map calls look at all four whatever the mode.
TwoDConvolution::TwoDConvolution(Host* host, const SInt32 taps[9], const PixWorld& image,
                                 ProcessMap** outputs, SInt32 mapMode)
    : HostDependent(host), fWidth(image.Width()), fHeight(image.Height()),
      fArea(0, 0, SInt16(image.Height()), SInt16(image.Width())), fOutputMaps(outputs),
      fMapMode(mapMode) {
    fAlphaQuality = eAlphaOpaqueInOneD;
    SetThreeByThree(taps);
    Finish();
}

TwoDConvolution::TwoDConvolution(Host* host, ConvolutionKernel* kernel, float angle,
                                 bool halfHeight, const PixWorld& image, bool shift, bool useArea,
                                 ShortRect area, ConvolutionAlphaQuality quality)
    : HostDependent(host), fWidth(image.Width()), fHeight(image.Height()), fAngle(angle),
      fHalfHeight(halfHeight), fUseArea(useArea) {
    fAlphaQuality = quality;
    const ShortRect bounds(0, 0, SInt16(fHeight), SInt16(fWidth));
    fArea = bounds;
    // The clipped area can come out empty or inverted when it lies outside the image;
    // ConvolveImage checks for that before it runs.
    if (useArea) {
        fArea.top = std::max(area.top, bounds.top);
        fArea.left = std::max(area.left, bounds.left);
        fArea.bottom = std::min(area.bottom, bounds.bottom);
        fArea.right = std::min(area.right, bounds.right);
    }
    // An unusable kernel leaves the object invalid instead of failing here, and each convolving
    // call tests fValid first.
    if (kernel == nullptr || kernel->UsedLength() < 1) {
        fValid = 0;
        return;
    }
    try {
        MakeLineKernel(*kernel, angle, halfHeight, shift);
    } catch (const std::bad_alloc&) {
        fValid = 0;
        return;
    }
    Finish();
}

TwoDConvolution::~TwoDConvolution() = default;

void TwoDConvolution::SetThreeByThree(const SInt32 taps[9]) {
    fRows = fColumns = 3;
    fHalfRows = fHalfColumns = 1;
    try {
        fTaps.assign(taps, taps + 9);
    } catch (const std::bad_alloc&) {
        fValid = 0;
    }
}

// Draws the one-dimensional kernel as a line through a grid of taps. A used length of 9 at angle 0
// gives 10 + 1 = 11 columns and the minimum of 3 rows, before the limit set by the image size.
void TwoDConvolution::MakeLineKernel(const ConvolutionKernel& kernel, float angle, bool halfHeight,
                                     bool shift) {
    const SInt32 n = kernel.UsedLength();
    const float c = std::cos(angle), s = std::sin(angle);
    const float ac = std::fabs(c), as = std::fabs(s);
    const SInt32 columns0 = TruncToSInt32(float(n + 1) * ac);
    // The slope of the line in rows per column. Near the vertical the tangent would run away, so
    // the divisor is held at 0.001 and the slope stays finite.
    float d = ac <= 0.001f ? s / 0.001f : std::tan(angle);
    SInt32 rows0;
    if (halfHeight) {
        rows0 = TruncToSInt32(float(n + 1) * as / 2.0f);
        // With half-height rows one grid row spans two units, so the line climbs half as many rows
        // per column; sv below makes the same correction to the distance.
        d /= 2.0f;
    } else {
        rows0 = TruncToSInt32(float(n + 1) * as);
    }
    SInt32 rows = std::max<SInt32>(rows0, 2) + 1;
    if (rows % 2 == 0)
        ++rows;
    SInt32 columns = columns0 < 3 ? 3 : columns0 + 1;
    if (columns % 2 == 0)
        ++columns;
    // Less than half the image, so that no output is cut on two sides.
    fRows = std::max<SInt32>(1, std::min(rows, (fHeight - 1) / 2));
    // The limit can undo the odd size chosen above: a width of 9 allows at most 4 columns, with a
    // half of 2. Images under 3 pixels wide still get one column.
    fColumns = std::max<SInt32>(1, std::min(columns, (fWidth - 1) / 2));
    fHalfRows = fRows / 2;
    fHalfColumns = fColumns / 2;
    fTaps.assign(size_t(fRows) * size_t(fColumns), 0);

    const float sv = halfHeight ? 2.0f : 1.0f;
    const float centre = float(kernel.centre);
    // Projects a tap's offset from the grid centre onto the line's direction. Adding the kernel's
    // centre turns that distance into a position in the one-dimensional kernel.
    auto position = [&](SInt32 i, SInt32 j) {
        return float(i - fHalfRows) * sv * s + float(j - fHalfColumns) * c;
    };
    if (fColumns < fRows) {
        // Steep: one line column per row, weighed by the distance to it.
        for (SInt32 i = 0; i < fRows; ++i) {
            // The column where the line crosses row i. A zero slope would divide by zero, so it
            // uses the middle column.
            const float m =
                d == 0.0f ? float(fHalfColumns) : float(i - fHalfRows) / d + float(fHalfColumns);
            for (SInt32 j = 0; j < fColumns; ++j) {
                // Neighbouring columns share one element: with a crossing at 2.25, column 2 takes
                // three quarters of its value and column 3 one quarter, each truncated.
                const float e = std::fabs(float(j) - m);
                if (e < 1.0f)
                    fTaps[size_t(i * fColumns + j)] = TruncToSInt32(
                        float(kernel.InterpolatedElement(position(i, j) + centre)) * (1.0f - e));
            }
        }
    } else {
        // Shallow lines go column by column, and m is the row where the line crosses. Taps less
        // than one row away take the whole interpolated element, without the distance weighting of
        // the steep case.
        for (SInt32 j = 0; j < fColumns; ++j) {
            const float m = d * float(j - fHalfColumns) + float(fHalfRows);
            for (SInt32 i = 0; i < fRows; ++i)
                if (std::fabs(float(i) - m) < 1.0f)
                    fTaps[size_t(i * fColumns + j)] =
                        kernel.InterpolatedElement(position(i, j) + centre);
        }
    }
    if (shift) {
        // Slides the window a quarter of its size against the line's direction. With 11 rows and a
        // positive sine the offset is -2, so the window reaches 7 rows up and 3 down instead of 5
        // each way.
        fVerticalOffset = s > 0.0f ? -(fHalfRows / 2) : s < 0.0f ? fHalfRows / 2 : 0;
        fHorizontalOffset = c > 0.0f ? -(fHalfColumns / 2) : c < 0.0f ? fHalfColumns / 2 : 0;
    }
    // The output pixel's own source pixel always takes part.
    SInt32& own = fTaps[size_t((fHalfRows - fVerticalOffset) * fColumns +
                               (fHalfColumns - fHorizontalOffset))];
    if (own == 0)
        own = 1;
}

// Sum of the taps in rows i0 to i1 and columns j0 to j1, ends excluded, from four corners of a
// running-sum table. An empty range gives 0.
SInt64 TwoDConvolution::TapSum(SInt32 i0, SInt32 i1, SInt32 j0, SInt32 j1) const {
    if (i0 >= i1 || j0 >= j1)
        return 0;
    const size_t w = size_t(fColumns) + 1;
    return fTapSums[size_t(i1) * w + size_t(j1)] - fTapSums[size_t(i0) * w + size_t(j1)] -
           fTapSums[size_t(i1) * w + size_t(j0)] + fTapSums[size_t(i0) * w + size_t(j0)];
}

// Turns a division by the tap sum into a multiplication by a fixed-point reciprocal. The shift
// depends on fWide, so Finish must set that before it fills any table. The sign is dropped and a
// zero sum counts as 1.
Scale TwoDConvolution::ScaleFor(SInt64 divisor) const {
    divisor = divisor < 0 ? -divisor : divisor;
    if (divisor < 1)
        divisor = 1;
    const int shift = fWide ? 31 - convolution::kValueBits : 16;
    const SInt64 p = SInt64(1) << shift;
    // The truncated factor falls short by the remainder for each unit of divisor, at most
    // remainder x kFull over a full total; rounding makes up for that. With 16 bits and divisor 3
    // the factor is 21845 and the remainder 1. Once the correction reaches a whole unit, useFactor
    // turns false.
    const SInt64 factor = p / divisor;
    const SInt64 rounding = (p - factor * divisor) * kFull;
    return Scale{UInt32(factor), rounding, UInt32(divisor), rounding <= p - 1, shift};
}

void TwoDConvolution::Finish() {
    if (!fValid)
        return;
    // Offsets from an output pixel to the source pixel under the kernel's first row and column.
    // The counts below say how many output lines at each side have a window that leaves the image:
    // 5 unshifted rows give fDy = -2 and 2 lines at both top and bottom.
    fDy = fVerticalOffset - fHalfRows;
    fDx = fHorizontalOffset - fHalfColumns;
    fTopCount = std::max<SInt32>(0, -fDy);
    fBottomCount = std::max<SInt32>(0, fRows + fDy - 1);
    fLeftCount = std::max<SInt32>(0, -fDx);
    fRightCount = std::max<SInt32>(0, fColumns + fDx - 1);
    try {
        SInt64 total = 0, absolute = 0;
        bool negative = false;
        const size_t w = size_t(fColumns) + 1;
        fTapSums.assign(size_t(fRows + 1) * w, 0);
        for (SInt32 i = 0; i < fRows; ++i)
            for (SInt32 j = 0; j < fColumns; ++j) {
                const SInt32 t = Tap(i, j);
                total += t;
                absolute += std::llabs(SInt64(t));
                negative = negative || t < 0;
                // Each entry holds the sum of all taps above and to the left of it. The extra
                // first row and column stay zero, so TapSum needs no border cases.
                fTapSums[size_t(i + 1) * w + size_t(j + 1)] =
                    fTapSums[size_t(i) * w + size_t(j + 1)] +
                    fTapSums[size_t(i + 1) * w + size_t(j)] - fTapSums[size_t(i) * w + size_t(j)] +
                    t;
                // Only nonzero taps are listed, so ConvolveRow spends nothing on the empty parts
                // of a slanted line's grid.
                if (t != 0) {
                    fTapRows.push_back(i);
                    fTapColumns.push_back(j);
                    fTapWeights.push_back(t);
                }
            }
        // Beyond this the 64-bit sums of weighted channels could wrap.
        if (absolute > std::numeric_limits<SInt32>::max()) {
            fValid = 0;
            return;
        }
        // Must precede InsideScale and the tables, because ScaleFor picks its shift from it and
        // MixRow picks its clamping path.
        fWide = negative ? 0 : 1;
        fDivisor = UInt32(std::max<SInt64>(1, std::llabs(total)));
        ComputeInsideFactor(SInt32(total), convolution::kValueBits);
        fInsideScale = InsideScale();

        // Entry i serves output row i, which loses the kernel rows above the image. With 5 rows
        // and 2 cut lines, entry 0 sums rows 2 to 4 and entry 1 rows 1 to 4.
        fTopScales.resize(size_t(fTopCount));
        for (SInt32 i = 0; i < fTopCount; ++i)
            fTopScales[size_t(i)] = ScaleFor(TapSum(fTopCount - i, fRows, 0, fColumns));
        // Indexed by distance from the bottom edge: entry 0 is the last image row, which loses the
        // most kernel rows. The right-hand table counts from its edge in the same way.
        fBottomScales.resize(size_t(fBottomCount));
        for (SInt32 i = 0; i < fBottomCount; ++i)
            fBottomScales[size_t(i)] = ScaleFor(TapSum(0, fRows - fBottomCount + i, 0, fColumns));
        fLeftScales.resize(size_t(fLeftCount));
        for (SInt32 i = 0; i < fLeftCount; ++i)
            fLeftScales[size_t(i)] = ScaleFor(TapSum(0, fRows, fLeftCount - i, fColumns));
        fRightScales.resize(size_t(fRightCount));
        for (SInt32 i = 0; i < fRightCount; ++i)
            fRightScales[size_t(i)] = ScaleFor(TapSum(0, fRows, 0, fColumns - fRightCount + i));
    } catch (const std::bad_alloc&) {
        fValid = 0;
    }
}

// Finds which kernel rows fall inside the image for output row y. A row cut at both ends, such as
// three taps on a one-row image, has no table entry; middle stays null and MixRow computes the
// scale.
TwoDConvolution::RowScales TwoDConvolution::ScalesForRow(SInt32 y) const {
    RowScales r;
    r.i0 = std::max<SInt32>(0, -(y + fDy));
    r.i1 = std::min<SInt32>(fRows, fHeight - y - fDy);
    const bool topCut = r.i0 > 0, bottomCut = r.i1 < fRows;
    r.cut = topCut || bottomCut;
    r.middle = nullptr;
    if (!r.cut)
        r.middle = &fInsideScale;
    else if (topCut && !bottomCut && y < fTopCount)
        r.middle = &fTopScales[size_t(y)];
    else if (bottomCut && !topCut && fHeight - 1 - y < fBottomCount)
        r.middle = &fBottomScales[size_t(fHeight - 1 - y)];
    return r;
}

// Tables cover pixels cut at one side only. Corners and doubly cut pixels get a scale built in
// spot, so the returned reference may point there and lasts only until the next call with the same
// spot.
const Scale& TwoDConvolution::ScaleAt(const RowScales& row, SInt32 x, Scale& spot) const {
    const bool left = x < fLeftCount, right = x >= fWidth - fRightCount;
    if (!row.cut && left != right)
        return left ? fLeftScales[size_t(x)] : fRightScales[size_t(fWidth - 1 - x)];
    const SInt32 j0 = std::max<SInt32>(0, -(x + fDx));
    const SInt32 j1 = std::min<SInt32>(fColumns, fWidth - x - fDx);
    spot = ScaleFor(TapSum(row.i0, row.i1, j0, j1));
    return spot;
}

// Images must match the size exactly, while maps may be larger.
bool TwoDConvolution::FitsImage(const PixWorld& w) const {
    return pixrows::HasEnginePixels(w) && w.Width() == fWidth && w.Height() == fHeight;
}

bool TwoDConvolution::FitsMap(const ProcessMap* map) const {
    return map != nullptr && map->IsValid() && map->Width() >= fWidth && map->Height() >= fHeight;
}

// Sums is indexed by image column and needs the full image width, even for a narrower area. Source
// and destination must be different pixels, since later rows still read this source row.
void TwoDConvolution::ConvolveRow(const PixWorld& source, const PixWorld& destination, SInt32 y,
                                  Totals* sums) const {
    const SInt32 left = fArea.left, right = fArea.right;
    std::fill(sums + left, sums + right, Totals{});
    const bool opaque = fAlphaQuality == eAlphaOpaque;
    for (size_t k = 0; k < fTapWeights.size(); ++k) {
        const SInt32 sy = y + fTapRows[k] + fDy;
        if (sy < 0 || sy >= fHeight)
            continue;
        const SInt32 f = fTapColumns[k] + fDx;
        // Limits x so that x + f stays inside the image; with f = -2 the first column is at least
        // 2. The samples left out are matched by the smaller divisor MixRow picks.
        const SInt32 x0 = std::max<SInt32>(left, -f), x1 = std::min<SInt32>(right, fWidth - f);
        const EnginePixel* line = source.LineStart(sy);
        const SInt64 w = fTapWeights[k];
        if (opaque)
            for (SInt32 x = x0; x < x1; ++x)
                AddOpaque(sums[x], line[x + f], w);
        else
            for (SInt32 x = x0; x < x1; ++x)
                AddAlphaWeighted(sums[x], line[x + f], w);
    }
    const EnginePixel* from = source.LineStart(y);
    EnginePixel* out = destination.LineStart(y);
    // Pixels of this row outside the area are copied unchanged. Rows above and below the area are
    // not written at all.
    std::copy(from, from + left, out);
    std::copy(from + right, from + fWidth, out + right);
    MixRow(sums, out, y);
}

void TwoDConvolution::MixRow(const Totals* sums, EnginePixel* out, SInt32 y) const {
    const RowScales row = ScalesForRow(y);
    const bool opaque = fAlphaQuality == eAlphaOpaque;
    // Edge says that part of the window may lie outside the image, which is where a divisor can
    // differ from the whole kernel's.
    auto mix = [&](const Totals& s, const Scale& scale, bool edge, EnginePixel& p) {
        if (!fWide) {
            // Negative taps: clamped instead of wrapped, opaque alpha.
            p.alpha = kFullChannel;
            p.red = Channel(std::clamp<SInt64>(scale.Multiply(s.red), 0, kFull));
            p.green = Channel(std::clamp<SInt64>(scale.Multiply(s.green), 0, kFull));
            p.blue = Channel(std::clamp<SInt64>(scale.Multiply(s.blue), 0, kFull));
        } else if (opaque) {
            MixOpaque(s, scale, p);
        } else if (edge && !scale.useFactor) {
            // The reciprocal is too coarse for this divisor, so the division is done exactly. A
            // zero mean alpha gives an empty pixel, which also avoids dividing the colours by
            // nothing.
            const SInt64 a = s.alpha / SInt64(scale.divisor);
            if (a == 0) {
                p.alpha = p.red = p.green = p.blue = 0;
                return;
            }
            p.alpha = Channel(std::min(a, kFull));
            Totals t = s;
            SInt64 by = SInt64(scale.divisor);
            if (p.alpha != kFullChannel) {
                // Alpha and colours shrink together, so their ratio is nearly kept: alpha still
                // has at least 65536 left. This makes room for the multiplication by kFull.
                if (t.alpha >= (SInt64(1) << 24)) {
                    t.alpha >>= 8;
                    t.red >>= 8;
                    t.green >>= 8;
                    t.blue >>= 8;
                }
                // The colour totals are premultiplied, so dividing by the alpha total restores the
                // plain colour: 100 at alpha 128 gives 100 x 255 / 128 = 199 with 8-bit values.
                // Only upper limits are needed, as taps here are not negative.
                t.red *= kFull;
                t.green *= kFull;
                t.blue *= kFull;
                by = std::max<SInt64>(1, t.alpha);
            }
            p.red = Channel(std::min(t.red / by, kFull));
            p.green = Channel(std::min(t.green / by, kFull));
            p.blue = Channel(std::min(t.blue / by, kFull));
        } else {
            MixBetterAlpha(s, scale, p);
        }
    };

    const SInt32 left = fArea.left, right = fArea.right;
    const SInt32 midLo = fLeftCount, midHi = fWidth - fRightCount;
    Scale spot{};
    for (SInt32 x = left, end = std::min(right, midLo); x < end; ++x)
        mix(sums[x], ScaleAt(row, x, spot), true, out[x]);
    // All middle columns use every kernel column, so one scale serves them and only the kernel
    // rows can be cut.
    const Scale middle =
        row.middle != nullptr ? *row.middle : ScaleFor(TapSum(row.i0, row.i1, 0, fColumns));
    for (SInt32 x = std::max(left, midLo), end = std::min(right, midHi); x < end; ++x)
        mix(sums[x], middle, row.cut, out[x]);
    // Starting at the largest of the three bounds keeps narrow images from mixing a pixel twice:
    // at width 1 with three taps, midLo is 1 and midHi is 0, and the first loop has already done
    // column 0.
    for (SInt32 x = std::max({left, midLo, midHi}); x < right; ++x)
        mix(sums[x], ScaleAt(row, x, spot), true, out[x]);
}

bool TwoDConvolutionProcess::Run() {
    const PixWorld& source = *GetSrcPixWorld();
    const PixWorld& dest = *GetDestPixWorld();
    const TwoDConvolution& conv = fConvolution;
    return RunRows([&](SInt32, SInt32 first, SInt32 last) {
        // Allocated per band, since ConvolveRow overwrites the totals for each row. The last row
        // of a band is included.
        std::vector<Totals> sums(size_t(source.Width()));
        for (SInt32 y = first; y <= last; ++y)
            conv.ConvolveRow(source, dest, y, sums.data());
    });
}

// True means only that the run was aborted. False covers success as well as input that was turned
// down, in which case the destination is left as it was.
bool TwoDConvolution::ConvolveImage(const PixWorld& source, const PixWorld& destination) {
    if (!fValid || !FitsImage(source) || !FitsImage(destination) || fArea.bottom <= fArea.top ||
        fArea.right <= fArea.left)
        return false;
    // In place the bands would read rows that others have already written.
    PixWorld copy;
    const PixWorld* from = &source;
    if (source.BaseAddress() == destination.BaseAddress()) {
        copy = PixWorld(source.Box());
        if (!pixrows::HasEnginePixels(copy)) {
            PostMemoryAlert();
            return false;
        }
        copy.Duplicate(source);
        from = &copy;
    }
    TwoDConvolutionProcess process(GetHost(), destination, *from, *this, fArea);
    process.Process();
    return process.Aborted();
}

// Reads the map when there is one, otherwise the image channel. Lines needs three rows of the
// image width plus 2, and it is overwritten on each call.
void TwoDConvolution::BoxRow(const PixWorld* source, const ProcessMap* map, SInt32 channel,
                             SInt32 y, SInt32* out, SInt64* lines) const {
    const SInt32 w = fWidth;
    const size_t stride = size_t(w) + 2;
    for (SInt32 i = 0; i < 3; ++i) {
        const SInt32 sy = std::clamp<SInt32>(y + i - 1, 0, fHeight - 1);
        SInt64* line = lines + size_t(i) * stride + 1;
        if (map != nullptr) {
            const SInt32* values = map->MapLineStart(sy);
            for (SInt32 x = 0; x < w; ++x)
                line[x] = fQuarterInput ? SInt64(values[x] >> 2) : SInt64(values[x]);
            // Mirrored ends.
            line[-1] = w > 1 ? line[1] : line[0];
            line[w] = w > 1 ? line[w - 2] : line[0];
        } else {
            const EnginePixel* pixels = source->LineStart(sy);
            for (SInt32 x = 0; x < w; ++x)
                line[x] = ChannelValue(pixels[x], channel);
            line[-1] = line[0];
            line[w] = line[w - 1];
        }
    }
    const SInt64* t = nullptr;
    const SInt32* k = fTaps.data();
    for (SInt32 x = 0; x < w; ++x) {
        SInt64 sum = 0;
        for (SInt32 i = 0; i < 3; ++i) {
            t = lines + size_t(i) * stride + size_t(x);
            sum += k[i * 3] * t[0] + k[i * 3 + 1] * t[1] + k[i * 3 + 2] * t[2];
        }
        // The limit on the absolute taps in Finish keeps the 64-bit sum exact even for full 32-bit
        // map values; only the stored result is clamped.
        out[x] = Saturate32(sum);
    }
}

bool TwoDConvolution::RunBoxRows(const PixWorld* source, const ProcessMap* map) {
    BoxConvolutionProcess process(GetHost(), fArea.top, fArea.bottom - fArea.top);
    const bool channelOk =
        map != nullptr || (fChannel >= eTwoDChannelAlpha && fChannel <= eTwoDChannelBlue);
    // Map values can use all 32 bits, so the bound in NarrowTaps holds for image channels only.
    const bool narrow = map == nullptr && NarrowTaps(fTaps.data());
    // A row of the image's width writes every value of an output row as
    // wide; only a wider map's rows are cleared first.
    const bool rowWritten = channelOk && fOutputMap->Width() == fWidth;
    return process.RunRows([&](SInt32, SInt32 first, SInt32 last) {
        std::vector<SInt64> lines(narrow ? 0 : 3 * (size_t(fWidth) + 2));
        std::vector<SInt32> narrowLines(narrow ? 3 * (size_t(fWidth) + 2) : 0);
        for (SInt32 y = first; y <= last; ++y) {
            if (!rowWritten)
                fOutputMap->ClearLine(y);
            if (!channelOk)
                continue;
            if (narrow)
                NarrowBoxRow(*source, fTaps.data(), fChannel, y, fWidth, fHeight,
                             fOutputMap->MapLineStart(y), narrowLines.data());
            else
                BoxRow(source, map, fChannel, y, fOutputMap->MapLineStart(y), lines.data());
        }
    });
}

bool TwoDConvolution::ConvolveImageToMap(const PixWorld& source) {
    if (!fValid || fRows != 3 || fColumns != 3 || !FitsImage(source) || !FitsMap(fOutputMap))
        return false;
    // Both ways store the same values. The banded one may sum in 32 bits, while the serial one
    // below always uses 64 and can stop part way, leaving the later rows unwritten.
    if (gLensFlareTestParms[0] == 0)
        return RunBoxRows(&source, nullptr);
    const bool channelOk = fChannel >= eTwoDChannelAlpha && fChannel <= eTwoDChannelBlue;
    std::vector<SInt64> lines(3 * (size_t(fWidth) + 2));
    for (SInt32 y = fArea.top; y < fArea.bottom; ++y) {
        if (y % kSerialPollLines == 0 && GetHost() != nullptr && GetHost()->ProgressReport(0, 0))
            return true;
        fOutputMap->ClearLine(y);
        if (channelOk)
            BoxRow(&source, nullptr, fChannel, y, fOutputMap->MapLineStart(y), lines.data());
    }
    return false;
}

// The output may not be the source, because neighbouring rows still need the old values. The
// quarter flag is set before the bands start, as BoxRow reads it in each of them.
bool TwoDConvolution::ConvolveProcessMap(const ProcessMap& source, bool quarterInput) {
    if (!fValid || fRows != 3 || fColumns != 3 || !FitsMap(&source) || !FitsMap(fOutputMap) ||
        &source == fOutputMap)
        return false;
    fQuarterInput = quarterInput;
    return RunBoxRows(nullptr, &source);
}

// Tells whether an unaborted channel map run reaches all values of the maps given. Extra width is
// fine because those rows are cleared first, but rows below the image are never touched, so the
// heights must be equal.
bool TwoDConvolution::WritesEveryChannelMapValue(const PixWorld& source) const {
    if (!fValid || fRows != 3 || fColumns != 3 || !FitsImage(source) || fOutputMaps == nullptr ||
        fArea.top != 0 || fArea.bottom != fHeight)
        return false;
    for (SInt32 m = 0; m < 4; ++m) {
        const ProcessMap* map = fOutputMaps[m];
        if (map != nullptr && (!FitsMap(map) || map->Height() != fHeight))
            return false;
    }
    return true;
}

bool TwoDConvolution::ConvolveImageToChannelMaps(const PixWorld& source,
                                                 const std::function<void(SInt32)>& thenRow) {
    if (!fValid || fRows != 3 || fColumns != 3 || !FitsImage(source) || fOutputMaps == nullptr) {
        // The row callback still runs for each area row when nothing can be convolved, so work
        // hung on it is not lost. BandedRows counts from zero, hence the added top.
        if (thenRow && fArea.bottom > fArea.top)
            BandedRows(GetHost(), fArea.bottom - fArea.top, 0,
                       [&](SInt32 y) { thenRow(fArea.top + y); });
        return false;
    }
    // Channel and map of each filled map, by mode.
    struct Target {
        SInt32 channel, map;
    };
    static const Target kColours[] = {
        {eTwoDChannelRed, 0}, {eTwoDChannelGreen, 1}, {eTwoDChannelBlue, 2}};
    static const Target kAll[] = {{eTwoDChannelRed, 0},
                                  {eTwoDChannelGreen, 1},
                                  {eTwoDChannelBlue, 2},
                                  {eTwoDChannelAlpha, 3}};
    static const Target kAlpha[] = {{eTwoDChannelAlpha, 3}};
    const Target* targets = nullptr;
    size_t count = 0;
    switch (fMapMode) {
    case eTwoDMapsColours:
    case eTwoDMapsColoursToo:
        targets = kColours;
        count = 3;
        break;
    case eTwoDMapsColoursAndAlpha:
        targets = kAll;
        count = 4;
        break;
    case eTwoDMapsAlpha:
        targets = kAlpha;
        count = 1;
        break;
    default:
        break;
    }
    // The maps filled below as wide as the image have every value of their
    // rows written; only the others are cleared first.
    bool written[4] = {};
    // Maps the mode does not fill keep false here, so they are cleared, as are all usable maps
    // under an unknown mode.
    for (size_t t = 0; t < count; ++t) {
        const ProcessMap* map = fOutputMaps[targets[t].map];
        written[targets[t].map] = FitsMap(map) && map->Width() == fWidth;
    }
    // Each output row reads only source rows: the rows run in bands.
    BoxConvolutionProcess process(GetHost(), fArea.top, fArea.bottom - fArea.top);
    const bool narrow = NarrowTaps(fTaps.data());
    return process.RunRows([&](SInt32, SInt32 first, SInt32 last) {
        std::vector<SInt64> lines(narrow ? 0 : 3 * (size_t(fWidth) + 2));
        std::vector<SInt32> narrowLines(narrow ? 3 * (size_t(fWidth) + 2) : 0);
        for (SInt32 y = first; y <= last; ++y) {
            for (SInt32 m = 0; m < 4; ++m)
                if (!written[m] && FitsMap(fOutputMaps[m]))
                    fOutputMaps[m]->ClearLine(y);
            for (size_t t = 0; t < count; ++t) {
                ProcessMap* map = fOutputMaps[targets[t].map];
                if (!FitsMap(map))
                    continue;
                if (narrow)
                    NarrowBoxRow(source, fTaps.data(), targets[t].channel, y, fWidth, fHeight,
                                 map->MapLineStart(y), narrowLines.data());
                else
                    BoxRow(&source, nullptr, targets[t].channel, y, map->MapLineStart(y),
                           lines.data());
            }
            // Called once the row is finished in all maps. Neighbouring rows may belong to another
            // band and not be ready, and calls can overlap between bands, so the callback should
            // use row y alone.
            if (thenRow)
                thenRow(y);
        }
    });
}

ZKT_END_NAMESPACE
