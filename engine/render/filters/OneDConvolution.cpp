/*
 * Convolves images, integer maps and alpha maps along rows or columns with a one-dimensional
 * kernel. The base class multiplies tap by tap, while the stepped class splits the kernel into
 * nested boxes whose running sums slide along the line, so its cost follows the number of steps
 * and not the number of taps. A pass first stores its scale and flags, which the bands then only
 * read, and after that its lines are shared out. Blocks of lines go side by side in 32-bit lanes
 * where the value limit allows it, and other lines go singly with 64-bit weighted totals. Near a
 * line's ends the divisor covers just the taps that fall inside.
 */
#include "OneDConvolution.h"

#include "SteppedLaneKernels.h"

#include "foundation/ProcessorFeatures.h"
#include "foundation/ThreadVector.h"
#include "image/AlphaMap.h"
#include "image/PixelLanesAvx2.h"
#include "image/PixWorld.h"
#include "image/ProcessMap.h"
#include "jobs/BankQueue.h"
#include "jobs/LensFlareTestParms.h"
#include "jobs/LineGroup.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <typeinfo>

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

ZKT_BEGIN_NAMESPACE

using convolution::Scale;
using convolution::SumValue;
using convolution::Totals;

namespace {

// Bands polled every 32 lines when they run on the calling thread.
constexpr SInt32 kBandPollLines = 32;
// Serial map passes report every 64 lines.
constexpr SInt32 kSerialPollLines = 64;
// Limits the image passes; the map passes ask for as many bands as there are processors.
constexpr SInt32 kMaxImageBands = 16;

// Add, Sub and AddScaled are overloaded for pixel totals, 32-bit lanes and plain 64-bit map
// values, so that StepLine can be written once as a template for all of them.
inline void Add(Totals& a, const Totals& b) {
    a.alpha += b.alpha;
    a.red += b.red;
    a.green += b.green;
    a.blue += b.blue;
}
inline void Sub(Totals& a, const Totals& b) {
    a.alpha -= b.alpha;
    a.red -= b.red;
    a.green -= b.green;
    a.blue -= b.blue;
}
inline void AddScaled(Totals& a, const Totals& b, SInt64 w) {
    a.alpha += w * b.alpha;
    a.red += w * b.red;
    a.green += w * b.green;
    a.blue += w * b.blue;
}
// Running sums of pixels: they stay within a line's length times full
// scale, so 32 bits hold them; only the weighted totals need 64.
struct Lanes {
    SInt32 alpha = 0, red = 0, green = 0, blue = 0;
};
inline void Add(Lanes& a, const Lanes& b) {
    a.alpha += b.alpha;
    a.red += b.red;
    a.green += b.green;
    a.blue += b.blue;
}
inline void Sub(Lanes& a, const Lanes& b) {
    a.alpha -= b.alpha;
    a.red -= b.red;
    a.green -= b.green;
    a.blue -= b.blue;
}
inline void AddScaled(Totals& a, const Lanes& b, SInt64 w) {
    a.alpha += w * b.alpha;
    a.red += w * b.red;
    a.green += w * b.green;
    a.blue += w * b.blue;
}
inline void Add(SInt64& a, SInt64 b) {
    a += b;
}
inline void Sub(SInt64& a, SInt64 b) {
    a -= b;
}
// Map values may use all 32 bits: a total that would leave 64 bits saturates.
inline void AddScaled(SInt64& a, SInt64 b, SInt64 w) {
    // A sum overflows only when both operands have the same sign, and the product's sign follows
    // from w and b, so one test picks the right limit for either failure. A zero operand gives a
    // zero product and cannot get here.
    SInt64 product;
    if (__builtin_mul_overflow(w, b, &product) || __builtin_add_overflow(a, product, &a))
        a = (w < 0) == (b < 0) ? std::numeric_limits<SInt64>::max()
                               : std::numeric_limits<SInt64>::min();
}

// Only the colours come from the pixel; its alpha does not enter the sums of an opaque pass.
Totals OpaqueValue(const EnginePixel& p) {
    Totals t;
    t.red = SumValue(p.red);
    t.green = SumValue(p.green);
    t.blue = SumValue(p.blue);
    return t;
}

// What each pixel adds to the sums of its pass.
void LineValues(const EnginePixel* line, SInt32 n, bool alphaWeighted, Totals* values) {
    for (SInt32 i = 0; i < n; ++i)
        values[i] = alphaWeighted ? AlphaWeightedValue(line[i]) : OpaqueValue(line[i]);
}
// The same values as above, narrowed to 32 bits for the running sums of StepLine.
void LineValues(const EnginePixel* line, SInt32 n, bool alphaWeighted, Lanes* values) {
    for (SInt32 i = 0; i < n; ++i) {
        const Totals t = alphaWeighted ? AlphaWeightedValue(line[i]) : OpaqueValue(line[i]);
        values[i] = {SInt32(t.alpha), SInt32(t.red), SInt32(t.green), SInt32(t.blue)};
    }
}

SInt32 SaturateToInt32(SInt64 v) {
    return SInt32(std::clamp<SInt64>(v, std::numeric_limits<SInt32>::min(),
                                     std::numeric_limits<SInt32>::max()));
}

// A weight of taps as a divisor: its magnitude, 0 counting as 1.
UInt32 TapDivisor(SInt64 weight) {
    SInt32 w = SaturateToInt32(weight);
    return UInt32(MakeDivisorNonZero(&w));
}

// Lines first .. end - 1 in bands: on the queue, or on this thread polling
// every 32 lines. True when a band stopped on the user's abort.
class OneDBands : public HostBands {
public:
    using HostBands::HostBands;
    template <class Body> bool Run(Body&& body) const {
        return HostBands::Run(kBandPollLines, body).aborted;
    }
    template <class Body> bool RunInRuns(SInt32 runLines, Body&& body) {
        return HostBands::RunInRuns(kBandPollLines, runLines, body).aborted;
    }
};

} // namespace

// Prepares what the ends of a line need, so that ScaleAt is mostly a table lookup. A null or empty
// kernel leaves fTapSums empty while the object still counts as valid; the convolving methods take
// the empty table as the sign to write nothing.
OneDConvolution::OneDConvolution(Host* host, ConvolutionKernel* kernel, ShortRect area)
    : HostDependent(host), fKernel(kernel), fArea(area) {
    fValid = 1;
    const SInt32 n = kernel != nullptr ? kernel->UsedLength() : 0;
    if (n == 0)
        return;
    // A kernel whose taps sum to zero or less divides by 1.
    fDivisor = UInt32(std::max<SInt32>(kernel->sum, 1));
    fWide = kernel->allPositive;
    ComputeInsideFactor(kernel->sum, convolution::kValueBits);

    // Entry j is the sum of the taps before j, so taps lo to hi add up to entry hi + 1 minus entry
    // lo. Taps 1 2 1 give 0 1 3 4, and the last two taps sum to 4 - 1 = 3.
    fTapSums.assign(size_t(n) + 1, 0);
    for (SInt32 j = 0; j < n; ++j)
        fTapSums[size_t(j) + 1] = fTapSums[size_t(j)] + kernel->elements[j];
    // The leading count is also the index of the tap that lies on the output position, so the
    // offset moves the kernel along the line. Five taps with extent 3 give 2 and 2 at offset 0,
    // and 1 and 3 at offset 1.
    fLeadingCount = std::clamp<SInt32>(kernel->extent - kernel->offset - 1, 0, n - 1);
    fTrailingCount = std::clamp<SInt32>(kernel->extent + kernel->offset - 1, 0, n - 1);

    auto fill = [&](SInt32 count, std::vector<SInt32>& rounding, std::vector<SInt32>& factor,
                    std::vector<UInt32>& divisor, std::vector<UInt8>& useFactor, bool leading) {
        // Each table has count + 1 entries, one per distance from the line's end. The use flags
        // stay 0, so a position looked up here is divided by its own divisor and the factors are
        // not used for it.
        rounding.assign(size_t(count) + 1, 0);
        factor.assign(size_t(count) + 1, 0);
        divisor.assign(size_t(count) + 1, 1);
        useFactor.assign(size_t(count) + 1, 0);
        // With taps 1 2 1 and extent 2 the count is 1. At the first pixel the leading sum is 4 - 1
        // = 3, the taps 2 and 1; at the last pixel the trailing sum is entry 2, also 3. A flat
        // line therefore keeps its value up to both ends.
        for (SInt32 p = 0; p < count; ++p) {
            // The taps that fall inside the line p positions from its end.
            const SInt64 inside = leading ? fTapSums[size_t(n)] - fTapSums[size_t(count - p)]
                                          : fTapSums[size_t(n - count + p)];
            divisor[size_t(p)] = TapDivisor(inside);
        }
        // Position count holds the whole kernel.
        divisor[size_t(count)] = fDivisor;
        factor[size_t(count)] = SInt32(fFactor);
        rounding[size_t(count)] = fRounding;
    };
    fill(fLeadingCount, fLeadingRounding, fLeadingFactor, fLeadingDivisor, fLeadingUseFactor, true);
    fill(fTrailingCount, fTrailingRounding, fTrailingFactor, fTrailingDivisor, fTrailingUseFactor,
         false);
}

OneDConvolution::~OneDConvolution() = default;

// Gives the scale for position p of a line of n. Interior positions share one scale, positions
// near one end use the tables, and a line shorter than the kernel's reach has its tap sum worked
// out on the spot.
Scale OneDConvolution::ScaleAt(SInt32 p, SInt32 n) const {
    if (IsInterior(p, n))
        return InsideScale();
    const bool leading = p <= fLeadingCount;
    const bool trailing = n - 1 - p <= fTrailingCount;
    if (leading && trailing) {
        // The kernel reaches past both ends: only the taps inside count.
        const SInt32 taps = SInt32(fTapSums.size()) - 1;
        // For taps 1 2 1 on a line of one pixel, lo and hi are both 1 and the sum is 3 - 1 = 2.
        // The total there is twice the pixel, so dividing by 2 gives the pixel back. If no tap
        // falls inside, the sum is 0 and TapDivisor makes it 1.
        const SInt32 lo = std::max<SInt32>(0, fLeadingCount - p);
        const SInt32 hi = std::min<SInt32>(taps - 1, n - 1 - p + fLeadingCount);
        const SInt64 inside = hi >= lo ? fTapSums[size_t(hi) + 1] - fTapSums[size_t(lo)] : 0;
        return {0, 0, TapDivisor(inside), false, fShift};
    }
    // The tables are indexed by the distance from the nearer end, so the trailing index counts
    // backwards from the last pixel.
    const size_t i = size_t(leading ? p : n - 1 - p);
    if (leading)
        return {UInt32(fLeadingFactor[i]), fLeadingRounding[i], fLeadingDivisor[i],
                fLeadingUseFactor[i] != 0, fShift};
    return {UInt32(fTrailingFactor[i]), fTrailingRounding[i], fTrailingDivisor[i],
            fTrailingUseFactor[i] != 0, fShift};
}

// Limits the area to the n positions along a line, as a half-open range. Positions of a column run
// down the image, so columns take top and bottom. The end is never below the first, so an area
// outside the line gives an empty range.
void OneDConvolution::AreaRange(bool columns, SInt32 n, SInt32* first, SInt32* end) const {
    *first = std::clamp<SInt32>(columns ? fArea.top : fArea.left, 0, n);
    *end = std::clamp<SInt32>(columns ? fArea.bottom : fArea.right, *first, n);
}

// The direct form: at every position each tap inside the line is multiplied, which costs positions
// times taps. The line is copied into values before anything is written, so out may be the line
// itself.
void OneDConvolution::ConvolveLine(const EnginePixel* line, SInt32 n, SInt32 first, SInt32 end,
                                   EnginePixel* out) const {
    const bool alphaWeighted = fAlphaQuality == eAlphaWeighted;
    std::vector<Totals> values(static_cast<size_t>(n));
    LineValues(line, n, alphaWeighted, values.data());
    const SInt32 taps = SInt32(fTapSums.size()) - 1;
    const SInt32* k = fKernel->elements;
    for (SInt32 p = first; p < end; ++p) {
        // Tap j reads pixel p - fLeadingCount + j, and these limits keep that index inside the
        // line. With a leading count of 2, position 0 starts at tap 2, which reads pixel 0.
        const SInt32 lo = std::max<SInt32>(0, fLeadingCount - p);
        const SInt32 hi = std::min<SInt32>(taps - 1, n - 1 - p + fLeadingCount);
        Totals total;
        for (SInt32 j = lo; j <= hi; ++j)
            AddScaled(total, values[size_t(p - fLeadingCount + j)], k[j]);
        EnginePixel& o = out[p];
        if (alphaWeighted)
            MixBetterAlpha(total, ScaleAt(p, n), o);
        else
            MixOpaque(total, ScaleAt(p, n), o);
    }
}

void OneDConvolution::ConvolveRow(const PixWorld& source, const PixWorld& destination, SInt32 row) {
    if (fTapSums.empty() || row < 0 || row >= source.Height() || row >= destination.Height())
        return;
    // The whole source row feeds the sums even where the destination is narrower; only the written
    // range is cut to both widths.
    const SInt32 n = source.Width();
    SInt32 first, end;
    AreaRange(false, std::min<SInt32>(n, destination.Width()), &first, &end);
    ConvolveLine(source.LineStart(row), n, first, end, destination.LineStart(row));
}

// The buffer needs room for source.Height() pixels and is overwritten with the column. As the
// column is copied first, source and destination may be the same image.
void OneDConvolution::ConvolveColumn(const PixWorld& source, const PixWorld& destination,
                                     SInt32 column, EnginePixel* buffer) {
    if (fTapSums.empty() || column < 0 || column >= source.Width() || column >= destination.Width())
        return;
    const SInt32 n = source.Height();
    for (SInt32 y = 0; y < n; ++y)
        buffer[y] = source.Pixel(y, column);
    SInt32 first, end;
    AreaRange(true, std::min<SInt32>(n, destination.Height()), &first, &end);
    if (first >= end)
        return;
    // Rows are written through their own addresses (storage may be bottom-up).
    std::vector<EnginePixel> out(static_cast<size_t>(n));
    ConvolveLine(buffer, n, first, end, out.data());
    for (SInt32 y = first; y < end; ++y)
        *destination.PixelPtr(y, column) = out[size_t(y)];
}

// Hands the area's rows to bands; last is inclusive. Rows outside the images need no test here
// because ConvolveRow ignores them. True means the user aborted and some rows may be unwritten.
bool OneDConvolution::ProcessRows(const PixWorld& source, const PixWorld& destination) {
    const OneDBands bands(GetHost(), fArea.top, fArea.bottom, kMaxImageBands);
    return bands.Run([&](SInt32, SInt32 first, SInt32 last) {
        for (SInt32 y = first; y <= last; ++y)
            ConvolveRow(source, destination, y);
    });
}

void OneDConvolution::ProcessColumns(const PixWorld& source, const PixWorld& destination) {
    const OneDBands bands(GetHost(), fArea.left, fArea.right, kMaxImageBands);
    bands.Run([&](SInt32, SInt32 first, SInt32 last) {
        // Made inside the band, since bands may run at the same time and must not share a column
        // buffer. A negative height counts as 0.
        std::vector<EnginePixel> buffer(size_t(std::max<SInt32>(source.Height(), 0)));
        for (SInt32 x = first; x <= last; ++x)
            ConvolveColumn(source, destination, x, buffer.data());
    });
}

// Turns the kernel into boxes and works out how large a value may be before 32-bit sums could
// overflow. Only the first half of the taps up to the centre is read; the second half is taken to
// mirror it, so the kernel has to be symmetrical.
SteppedConvolution::SteppedConvolution(Host* host, ConvolutionKernel& kernel, ShortRect area,
                                       ConvolutionAlphaQuality quality, UInt8 option,
                                       intptr_t pixelSkipValue, UInt8 mapSkipFlag, float curveValue,
                                       SInt32 curveCentre)
    : OneDConvolution(host, &kernel, area), fStepWeights(kMaxSteps), fStepStarts(kMaxSteps),
      fStepEnds(kMaxSteps), fOption(option), fPixelSkipValue(pixelSkipValue),
      fMapSkipFlag(mapSkipFlag) {
    fAlphaQuality = quality;
    // Every run prepares the factor for its own value bits; none is left
    // cleared by the image preparation of the base.
    fUseFactor = 1;
    const SInt32 n = kernel.UsedLength();
    // Each tap opens at most one box, so limiting the extent to kMaxSteps keeps the step count
    // within the three vectors.
    const SInt32 extent = std::clamp<SInt32>(kernel.extent, 0, std::min<SInt32>(n, kMaxSteps));
    // Nested centred boxes: each change of the taps towards the centre
    // opens a box from that tap to its mirror.
    SInt32 previous = 0;
    // Taps 1 3 3 3 1 with extent 3 give two boxes: weight 1 over taps 0 to 4, and weight 2 over
    // taps 1 to 3. The third tap equals the second and opens none. Adding the boxes gives 1 + 2 =
    // 3 in the middle, as in the kernel.
    for (SInt32 i = 0; i < extent; ++i) {
        if (kernel.elements[i] == previous)
            continue;
        // The weight is the change from the tap before, so it is negative where the taps fall
        // towards the centre.
        fStepWeights[size_t(fStepCount)] =
            SaturateToInt32(SInt64(kernel.elements[i]) - SInt64(previous));
        fStepStarts[size_t(fStepCount)] = i;
        fStepEnds[size_t(fStepCount)] = n - 1 - i;
        ++fStepCount;
        previous = kernel.elements[i];
    }
    // A box holds one value past its length while it moves along.
    SInt64 reach = 0;
    // For the boxes of 1 3 3 3 1 the reach is 1 x 6 + 2 x 4... counted with one extra value each,
    // that is 1 x 6 + 2 x 4 = 14, and the limit becomes 2147483647 / 14 = 153391689. Input up to
    // that magnitude keeps each box and each weighted total within 32 bits.
    for (SInt32 i = 0; i < fStepCount; ++i)
        reach += std::abs(SInt64(fStepWeights[size_t(i)])) *
                 (SInt64(fStepEnds[size_t(i)]) - fStepStarts[size_t(i)] + 2);
    const SInt64 lane = std::numeric_limits<SInt32>::max();
    fLaneLimit = reach > 0 ? lane / reach : lane;
    // Options 0, 1 and 5 ignore the pass flag. With other options a non-zero flag means the pass
    // does not write the whole area, which WritesWholeImageArea reports.
    fOptionSkipsPass = !(option == 0 || option == 1 || option == 5);
    fLimited = pixelSkipValue == 0 && mapSkipFlag == 0;
    // The map row methods test fCurvePresent and return without writing when it is set; the map
    // column methods do not test it.
    if (curveValue != 0.0f) {
        MakeCubicCurveTable(curveValue, curveCentre, kCurveEntries, fCurveTable);
        fCurvePresent = 1;
    }
}

namespace {

// Scratch lines of one thread, kept between lines.
template <class Value> ThreadVector<Value>& Scratch(int which) {
    // StepLine keeps its padded line in slot 0 and its running totals in slot 1. The references
    // last until the next StepLine of the same value type on this thread, so a mix callback must
    // not start one.
    thread_local ThreadVector<Value> lines[2];
    return lines[which];
}

} // namespace

// Running step sums along one line of values padded with zeros (positions
// outside the line add nothing); mix(p, total) for p in first .. end - 1.
template <class Value, class Total, class Mix>
void SteppedConvolution::StepLine(const Value* line, SInt32 n, SInt32 first, SInt32 end,
                                  Mix&& mix) const {
    // Without steps mix is not called at all, so the output keeps what it held before.
    if (first >= end || fStepCount == 0)
        return;
    const SInt32 taps = SInt32(fTapSums.size()) - 1;
    // The sums reach back to one position before the first window and ahead by the taps past the
    // last pixel. One zero more than the taps on either side covers both, so the loop below needs
    // no bounds tests.
    const SInt32 pad = taps + 1;
    ThreadVector<Value>& padded = Scratch<Value>(0);
    padded.resize(size_t(n) + 2 * size_t(pad));
    std::fill(padded.begin(), padded.begin() + pad, Value{});
    std::copy(line, line + n, padded.begin() + pad);
    std::fill(padded.begin() + pad + n, padded.end(), Value{});
    const Value* at = padded.data() + pad;
    const SInt32 lead = fLeadingCount;
    const SInt32* starts = fStepStarts.data();
    const SInt32* ends = fStepEnds.data();
    const SInt32* weights = fStepWeights.data();

    // The sums before the first position, from running totals over the
    // whole kernel's reach there.
    const SInt32 base = first - 1 - lead;
    ThreadVector<Value>& running = Scratch<Value>(1);
    running.resize(size_t(taps) + 1);
    running[0] = Value{};
    // One prefix total over the kernel's reach serves all the boxes, so the start costs taps plus
    // steps and not the summed length of the boxes.
    for (SInt32 j = 0; j < taps; ++j) {
        running[size_t(j) + 1] = running[size_t(j)];
        Add(running[size_t(j) + 1], at[base + j]);
    }
    // A third kept buffer, holding one running sum per box. It has its own store because both
    // scratch slots are in use here.
    thread_local ThreadVector<Value> sumsStore;
    sumsStore.resize(size_t(fStepCount));
    Value* sums = sumsStore.data();
    for (SInt32 s = 0; s < fStepCount; ++s) {
        sums[s] = running[size_t(ends[s]) + 1];
        Sub(sums[s], running[size_t(starts[s])]);
    }
    for (SInt32 p = first; p < end; ++p) {
        Total total{};
        const Value* window = at + (p - lead);
        for (SInt32 s = 0; s < fStepCount; ++s) {
            Add(sums[s], window[ends[s]]);
            Sub(sums[s], window[starts[s] - 1]);
            AddScaled(total, sums[s], weights[s]);
        }
        // The total handed over is not yet divided; the callback applies the scale for its
        // position.
        mix(p, total);
    }
}

namespace {

// Scale::Apply of a total within 32 bits: its product with the factor plus
// the rounding never leaves 64 bits, so the multiply form always holds.
inline SInt64 ApplyToLane(const Scale& scale, SInt32 total) {
    return scale.useFactor ? (SInt64(total) * SInt64(scale.factor) + scale.rounding) >> scale.shift
                           : scale.Divide(total);
}

// Negating as unsigned gives 2147483648 for the smallest SInt32, where a signed negation would
// overflow.
UInt32 Magnitude(SInt32 v) {
    return v < 0 ? UInt32(0) - UInt32(v) : UInt32(v);
}

// v / d for 0 <= v < 2^31 as a multiply and a shift: with l = ceil(log2 d)
// and m = ceil(2^(31 + l) / d), m d - 2^(31 + l) < d <= 2^l, which keeps
// every quotient exact (Granlund and Montgomery); v m stays below 2^63.
struct LaneDivider {
    // For d = 3, l is 2, the shift is 33 and m is 2863311531. Then 7 x m shifted right by 33 gives
    // 2, the same as 7 / 3.
    UInt64 m = 1;
    int shift = 0;
    explicit LaneDivider(UInt32 d) {
        d = d == 0 ? 1 : d;
        int l = 0;
        while ((UInt64(1) << l) < d)
            ++l;
        shift = 31 + l;
        // Adding d - 1 before the division rounds the quotient up, which the proof above relies
        // on.
        m = ((UInt64(1) << shift) + d - 1) / d;
    }
    // Scale::Divide of a total within 32 bits: truncated toward zero.
    SInt64 Divide(SInt32 v) const {
        // The magnitude is divided and the sign put back afterwards, so -7 / 3 gives -2 as integer
        // division does; shifting a negative number directly would round down to -3.
        const SInt64 q = SInt64((UInt64(Magnitude(v)) * m) >> shift);
        return v < 0 ? -q : q;
    }
};

#if defined(__GNUC__) && defined(__x86_64__)
// The inside scale of sixteen lane totals with AVX2, as ApplyToLane and
// LaneDivider give it: the products in 64-bit lanes (a factor below 2^31,
// a divider's multiplier below 2^32), the shifts signed where the scalar
// ones are, the factor's results saturated to 32 bits.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace avx2 {

// AVX2 has no arithmetic right shift for 64-bit lanes. The logical shift leaves zeros at the top,
// and the sign mask shifted left by 64 - shift fills those bits with ones for negative values. For
// -8 and a shift of 1 the result is -4.
inline __m256i ShiftRightSigned64(__m256i v, int shift) {
    const __m256i sign = _mm256_cmpgt_epi64(_mm256_setzero_si256(), v);
    return _mm256_or_si256(_mm256_srl_epi64(v, _mm_cvtsi32_si128(shift)),
                           _mm256_sll_epi64(sign, _mm_cvtsi32_si128(64 - shift)));
}

// The low halves of the even and the odd 64-bit results as eight lanes.
inline __m256i Interleave(__m256i even, __m256i odd) {
    // The mask 0xAA takes each second 32-bit lane from the shifted odd results. The upper halves
    // of both inputs are dropped, so the results must already fit in 32 bits.
    return _mm256_blend_epi32(even, _mm256_slli_epi64(odd, 32), 0xAA);
}

struct LaneFinish {
    bool byFactor;
    __m256i factor, rounding, multiplier;
    int shift;

    // The vector multiplies read only the low 32 bits of each 64-bit lane, signed for the factor
    // and unsigned for the divider. A larger multiplier would silently lose its top bits, so
    // callers have to check this before using the vector form.
    static bool Fits(const Scale& scale, const LaneDivider& divider) {
        return scale.useFactor ? scale.factor <= UInt32(std::numeric_limits<SInt32>::max())
                               : divider.m <= UInt64(UINT32_MAX);
    }
    LaneFinish(const Scale& scale, const LaneDivider& divider)
        : byFactor(scale.useFactor), factor(_mm256_set1_epi64x(SInt64(scale.factor))),
          rounding(_mm256_set1_epi64x(scale.rounding)),
          multiplier(_mm256_set1_epi64x(SInt64(divider.m))),
          shift(scale.useFactor ? scale.shift : divider.shift) {}

    __m256i Eight(__m256i t) const {
        // The multiplies take the low half of each 64-bit lane, so the odd totals are moved down
        // and handled in a second round.
        const __m256i odd = _mm256_srli_epi64(t, 32);
        if (byFactor) {
            const __m256i low = _mm256_set1_epi64x(std::numeric_limits<SInt32>::min());
            const __m256i high = _mm256_set1_epi64x(std::numeric_limits<SInt32>::max());
            auto apply = [&](__m256i v) {
                __m256i r = ShiftRightSigned64(
                    _mm256_add_epi64(_mm256_mul_epi32(v, factor), rounding), shift);
                // The results are still 64 bits wide here; they have to be limited to the SInt32
                // range before Interleave drops the upper halves.
                r = _mm256_blendv_epi8(r, high, _mm256_cmpgt_epi64(r, high));
                return _mm256_blendv_epi8(r, low, _mm256_cmpgt_epi64(low, r));
            };
            return Interleave(apply(t), apply(odd));
        }
        // The divider works on magnitudes. The smallest SInt32 stays 0x80000000 under the absolute
        // value, which the unsigned multiply reads correctly as 2147483648.
        const __m256i magnitude = _mm256_abs_epi32(t);
        const __m128i count = _mm_cvtsi32_si128(shift);
        const __m256i even = _mm256_srl_epi64(_mm256_mul_epu32(magnitude, multiplier), count);
        const __m256i high =
            _mm256_srl_epi64(_mm256_mul_epu32(_mm256_srli_epi64(magnitude, 32), multiplier), count);
        // Negates the quotients whose total was negative, so that they truncate toward zero like
        // LaneDivider::Divide.
        return _mm256_sign_epi32(Interleave(even, high), t);
    }
    void Sixteen(const SInt32* total, SInt32* out) const {
        for (int i = 0; i < 16; i += 8)
            _mm256_storeu_si256(
                reinterpret_cast<__m256i*>(out + i),
                Eight(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(total + i))));
    }
};

// MixBetterAlpha of eight pixels' totals (alpha, red, green, blue after one
// another) by the inside scale: false, leaving out alone, unless every total
// lies in 0 .. 2^31 - 1 and every colour below 2^22 once totals from 2^24
// lose their eight bits. There each colour of a translucent pixel is
// floor(colour x full / alpha) in both of MixBetterAlpha's forms: a double
// quotient of a numerator below 2^41, cut to an integer, is that floor.
inline bool BetterAlphaEight(const LaneFinish& finish, const SInt32* total, EnginePixel* out) {
    // Each load holds two pixels of four totals, so four loads make up the eight pixels.
    auto load = [&](int i) {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(total + 8 * i));
    };
    const __m256i x0 = load(0), x1 = load(1), x2 = load(2), x3 = load(3);
    // Lanes of pixels 0 2 4 6 1 3 5 7.
    const __m256i l01 = _mm256_unpacklo_epi32(x0, x1), h01 = _mm256_unpackhi_epi32(x0, x1);
    const __m256i l23 = _mm256_unpacklo_epi32(x2, x3), h23 = _mm256_unpackhi_epi32(x2, x3);
    // The first unpack leaves alpha 0, alpha 2, red 0, red 2 in the low half of l01, and the same
    // for pixels 4 and 6 in l23. Joining 64-bit halves then collects one channel per register.
    const __m256i A = _mm256_unpacklo_epi64(l01, l23), R = _mm256_unpackhi_epi64(l01, l23);
    const __m256i G = _mm256_unpacklo_epi64(h01, h23), B = _mm256_unpackhi_epi64(h01, h23);
    const __m256i zero = _mm256_setzero_si256();
    // The sign bit of the combined value is set if any total is negative, so one mask tests all 32
    // of them.
    if (_mm256_movemask_ps(_mm256_castsi256_ps(
            _mm256_or_si256(_mm256_or_si256(A, R), _mm256_or_si256(G, B)))) != 0)
        return false;
    const __m256i big = _mm256_cmpgt_epi32(A, _mm256_set1_epi32((1 << 24) - 1));
    // Alpha and colours of a pixel are shifted together, decided by its alpha alone, so that their
    // ratio is kept apart from the dropped bits.
    auto cut = [&](__m256i v) { return pixellanes::avx2::Select(big, _mm256_srli_epi32(v, 8), v); };
    const __m256i a = cut(A), r = cut(R), g = cut(G), b = cut(B);
    const __m256i limit = _mm256_set1_epi32((1 << 22) - 1);
    if (_mm256_movemask_epi8(_mm256_or_si256(
            _mm256_or_si256(_mm256_cmpgt_epi32(r, limit), _mm256_cmpgt_epi32(g, limit)),
            _mm256_cmpgt_epi32(b, limit))) != 0)
        return false;
#if ZKT_IS_16BIT
    // Kept within the sum's full scale, then onto the channel's.
    auto channel = [&](__m256i v) {
        return _mm256_slli_epi32(_mm256_min_epi32(v, _mm256_set1_epi32(convolution::kFull)), 5);
    };
#else
    auto channel = [&](__m256i v) { return _mm256_and_si256(v, _mm256_set1_epi32(0xFF)); };
#endif
    const __m256i alpha = channel(finish.Eight(A));
    // Where the scaled alpha comes out full, the colours further down are scaled directly like the
    // alpha and not divided by it.
    const __m256i opaque = _mm256_cmpeq_epi32(alpha, _mm256_set1_epi32(convolution::kFullChannel));
    const __m256d scale = _mm256_set1_pd(double(convolution::kFull));
    const __m256d a0 = _mm256_cvtepi32_pd(_mm256_castsi256_si128(a));
    const __m256d a1 = _mm256_cvtepi32_pd(_mm256_extracti128_si256(a, 1));
    auto unpremultiplied = [&](__m256i c) {
        // Four doubles fill a register, so each group of eight colours is divided in two halves
        // and joined again.
        auto half = [&](__m128i h, __m256d d) {
            __m256d q = _mm256_div_pd(_mm256_mul_pd(_mm256_cvtepi32_pd(h), scale), d);
#if ZKT_IS_16BIT
            q = _mm256_min_pd(q, scale);
#endif
            return _mm256_cvttpd_epi32(q);
        };
        return channel(_mm256_setr_m128i(half(_mm256_castsi256_si128(c), a0),
                                         half(_mm256_extracti128_si256(c, 1), a1)));
    };
    pixellanes::avx2::Channels o = {alpha, unpremultiplied(r), unpremultiplied(g),
                                    unpremultiplied(b)};
    o.r = pixellanes::avx2::Select(opaque, channel(finish.Eight(R)), o.r);
    o.g = pixellanes::avx2::Select(opaque, channel(finish.Eight(G)), o.g);
    o.b = pixellanes::avx2::Select(opaque, channel(finish.Eight(B)), o.b);
    // A pixel with no alpha becomes entirely zero. This also discards the quotients its lanes got
    // from dividing by zero, so the division needs no test of its own. A non-zero alpha cannot
    // reach zero through the cut, as only values from 2^24 up are shifted.
    o = pixellanes::avx2::Select(_mm256_cmpeq_epi32(A, zero),
                                 pixellanes::avx2::Channels{zero, zero, zero, zero}, o);
    // Back into pixel order.
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    o = {_mm256_permutevar8x32_epi32(o.a, order), _mm256_permutevar8x32_epi32(o.r, order),
         _mm256_permutevar8x32_epi32(o.g, order), _mm256_permutevar8x32_epi32(o.b, order)};
    pixellanes::avx2::Store(out, o);
    return true;
}

} // namespace avx2

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif

// The totals of pixel k of a block's lanes (alpha, red, green, blue).
inline Totals LaneTotals(const SInt32* total, SInt32 k) {
    // Each pixel takes four neighbouring lanes, so pixel 3 starts at lane 12.
    const SInt32* t = total + k * 4;
    Totals sum;
    sum.alpha = t[0];
    sum.red = t[1];
    sum.green = t[2];
    sum.blue = t[3];
    return sum;
}

// How far ahead a block of columns asks for its rows.
constexpr SInt32 kPrefetchRows = 16;

// The fastest form of a position of the lanes this processor has.
template <int kLanes> auto LaneStep() {
    using Step = void (*)(const steppedlanes::Plan&, SInt32*, const SInt32*, SInt32*);
#if defined(__GNUC__) && defined(__x86_64__)
    // The processor is asked once for each lane count; later calls use the stored answer.
    static const bool avx2 = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    if (avx2)
        return Step(steppedlanes::avx2::Step<kLanes>);
#endif
#if defined(__SSE2__)
    return Step(steppedlanes::sse2::Step<kLanes>);
#else
    return Step(steppedlanes::StepScalar<kLanes>);
#endif
}

// A buffer of n positions of lanes with pad positions of zeros on either
// side; the positions themselves are left for the caller to fill.
SInt32* PaddedLanes(ThreadVector<SInt32>& buffer, SInt32 n, SInt32 pad, SInt32 lanes) {
    // The result points at position 0, so callers may read from -pad up to n + pad - 1. The edges
    // are cleared on every call because the kept buffer still holds values of earlier lines,
    // possibly of another length.
    const size_t edge = size_t(pad) * size_t(lanes);
    buffer.resize(size_t(n) * size_t(lanes) + 2 * edge);
    std::fill(buffer.begin(), buffer.begin() + ptrdiff_t(edge), 0);
    std::fill(buffer.end() - ptrdiff_t(edge), buffer.end(), 0);
    return buffer.data() + edge;
}

} // namespace

// StepLine over kLanes lines side by side: lanes + i * kLanes holds the
// lanes of position i, zeros outside the lines, as far as the kernel reaches
// past first and end. Every box and total fits in 32 bits (the caller has
// checked the values against fLaneLimit), where they equal the 64-bit sums.
template <int kLanes, class Out>
void SteppedConvolution::StepLanes(const SInt32* lanes, SInt32 first, SInt32 end, Out&& out) const {
    const SInt32 lead = fLeadingCount;
    const steppedlanes::Plan plan{fStepStarts.data(), fStepEnds.data(), fStepWeights.data(),
                                  fStepCount};
    // Chosen once before the loop, so the positions pay only for an indirect call.
    const auto step = LaneStep<kLanes>();
    thread_local ThreadVector<SInt32> store;
    // The store is kept between calls, so the sums are set to zero before the first boxes are
    // added up.
    store.assign(size_t(fStepCount) * kLanes, 0);
    SInt32* sums = store.data();
    const SInt32 base = first - 1 - lead;
    // As in StepLine, the sums are those of the position before first, and the first step moves
    // them on to it.
    for (SInt32 s = 0; s < fStepCount; ++s) {
        SInt32* sum = sums + size_t(s) * kLanes;
        for (SInt32 i = base + plan.starts[s]; i <= base + plan.ends[s]; ++i) {
            const SInt32* v = lanes + ptrdiff_t(i) * kLanes;
            for (int l = 0; l < kLanes; ++l)
                sum[l] += v[l];
        }
    }
    alignas(64) SInt32 total[kLanes];
    for (SInt32 p = first; p < end; ++p) {
        step(plan, sums, lanes + ptrdiff_t(p - lead) * kLanes, total);
        // The same total array is filled again for the next position, so out has to use the values
        // before it returns.
        out(p, static_cast<const SInt32*>(total));
    }
}

// Convolves up to kLaneBlock map lines side by side. False means that a value was too large for
// 32-bit sums and that nothing has been written, so the caller can do the block again with 64-bit
// sums. True also covers blocks with nothing to do.
bool SteppedConvolution::MapLanes(const ProcessMap& source, ProcessMap& destination, SInt32 line,
                                  SInt32 count, bool columns) const {
    constexpr SInt32 kBlock = kLaneBlock;
    if (SkipsMaps() || fTapSums.empty() || (!columns && fCurvePresent))
        return true;
    SInt32 n, first, end;
    if (columns) {
        // A block starting left of the maps is skipped whole, as the column
        // blocks always were.
        count = std::min(count, std::min(source.Width(), destination.Width()) - line);
        if (line < 0 || count <= 0)
            return true;
        n = source.Height();
        AreaRange(true, std::min<SInt32>(n, destination.Height()), &first, &end);
    } else {
        n = source.Width();
        AreaRange(false, std::min<SInt32>(n, destination.Width()), &first, &end);
    }
    if (first >= end || fStepCount == 0)
        return true;
    // Rows outside either map are left alone, as line by line.
    bool used[kBlock] = {};
    for (SInt32 k = 0; k < count; ++k) {
        const SInt32 row = line + k;
        used[k] = columns || (row >= 0 && row < source.Height() && row < destination.Height());
    }
    // One more than the taps, the same padding as in StepLine. The lines of the block are all
    // copied before the first output is written, so source and destination may be the same map.
    const SInt32 pad = SInt32(fTapSums.size());
    thread_local ThreadVector<SInt32> buffer;
    SInt32* lanes = PaddedLanes(buffer, n, pad, kBlock);
    UInt32 largest = 0;
    if (columns) {
        for (SInt32 y = 0; y < n; ++y) {
            const SInt32* row = source.MapLineStart(y) + line;
            // The block's next rows lie a whole map row apart each: asked
            // for ahead, they are there when the copy reaches them.
            if (y + kPrefetchRows < n)
                __builtin_prefetch(source.MapLineStart(y + kPrefetchRows) + line);
            SInt32* to = lanes + size_t(y) * kBlock;
            for (SInt32 k = 0; k < count; ++k) {
                to[k] = row[k];
                largest = std::max(largest, Magnitude(row[k]));
            }
            // Lanes without a column would otherwise keep values of an earlier block, which the
            // limit check below has not seen.
            std::fill(to + count, to + kBlock, 0);
        }
    } else {
        // A lane without a line reads a row of zeros.
        thread_local ThreadVector<SInt32> zeros;
        const SInt32* from[kBlock];
        for (SInt32 k = 0; k < kBlock; ++k) {
            if (k < count && used[k]) {
                from[k] = source.MapLineStart(line + k);
                continue;
            }
            zeros.assign(size_t(n), 0);
            from[k] = zeros.data();
        }
        for (SInt32 x = 0; x < n; ++x) {
            SInt32* to = lanes + size_t(x) * kBlock;
            for (SInt32 k = 0; k < kBlock; ++k) {
                to[k] = from[k][x];
                largest = std::max(largest, Magnitude(to[k]));
            }
        }
    }
    // The check uses the largest magnitude actually found in this block, so one block of large
    // values goes the slow way without affecting the others.
    if (SInt64(largest) > fLaneLimit)
        return false;
    SInt32* rows[kBlock] = {};
    for (SInt32 k = 0; k < count; ++k)
        if (!columns && used[k])
            rows[k] = destination.MapLineStart(line + k);
    const Scale inside = InsideScale();
    // A position of sixteen totals divided by the same number is cheaper with a multiply and a
    // shift than with sixteen divisions.
    const LaneDivider divider(inside.divisor);
#if defined(__GNUC__) && defined(__x86_64__)
    static_assert(kBlock == 16, "the vector finish takes sixteen lanes");
    const bool vector = ProcessorHasAvx2() && avx2::LaneFinish::Fits(inside, divider);
    // Made only where the processor can run it.
    std::optional<avx2::LaneFinish> finish;
    if (vector)
        finish.emplace(inside, divider);
#endif
    SInt32 values[kBlock];
    bool streamed = false;
    StepLanes<kBlock>(lanes, first, end, [&](SInt32 p, const SInt32* total) {
        // Near the ends the scale changes with each position, so those go through the plain form.
        // The interior shares one scale, which can be prepared once for the vector, factor or
        // divider form; all three give the same values.
        if (!IsInterior(p, n)) {
            const Scale scale = ScaleAt(p, n);
            for (SInt32 k = 0; k < count; ++k)
                values[k] = SaturateToInt32(ApplyToLane(scale, total[k]));
#if defined(__GNUC__) && defined(__x86_64__)
        } else if (vector) {
            finish->Sixteen(total, values);
#endif
        } else if (inside.useFactor) {
            for (SInt32 k = 0; k < count; ++k)
                values[k] = SaturateToInt32(ApplyToLane(inside, total[k]));
        } else {
            for (SInt32 k = 0; k < count; ++k)
                values[k] = SaturateToInt32(divider.Divide(total[k]));
        }
        if (columns) {
            SInt32* to = destination.MapLineStart(p) + line;
#if defined(__SSE2__)
            // On several workers a whole aligned block goes past the caches:
            // each of its lines would otherwise be read in first, a row apart
            // each time, and the workers' walks down their columns wait on
            // those reads together. One worker keeps it cached for the next
            // pass.
            if (fStreamColumns && count == kBlock && (reinterpret_cast<uintptr_t>(to) & 15) == 0) {
                for (SInt32 k = 0; k < kBlock; k += 4)
                    _mm_stream_si128(reinterpret_cast<__m128i*>(to + k),
                                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(values + k)));
                streamed = true;
                return;
            }
#endif
            std::copy(values, values + count, to);
            return;
        }
        for (SInt32 k = 0; k < count; ++k)
            if (used[k])
                rows[k][p] = values[k];
    });
#if defined(__SSE2__)
    // Streamed stores are weakly ordered. The fence makes them visible before this thread goes on
    // to signal that its lines are done.
    if (streamed)
        _mm_sfence();
#endif
    return true;
}

// Tests for exactly this class, since a derived one may write its lines differently. The flag
// comes as an argument because fPassFlag is only stored when a pass begins.
bool SteppedConvolution::WritesWholeImageArea(intptr_t passFlag) const {
    return typeid(*this) == typeid(SteppedConvolution) && fPixelSkipValue == 0 &&
           !(fOptionSkipsPass && passFlag) && fStepCount > 0;
}

// Pixel values are bounded by convolution::kFull, so one comparison settles the whole pass, where
// map values have to be searched block by block.
bool SteppedConvolution::ImageFitsLanes() const {
    // A pass derived from this one may make its lines its own way.
    return typeid(*this) == typeid(SteppedConvolution) && SInt64(convolution::kFull) <= fLaneLimit;
}

bool SteppedConvolution::ImageLanes(const PixWorld& source, const PixWorld& destination,
                                    SInt32 line, SInt32 count, bool columns) const {
    constexpr SInt32 kBlock = kLaneBlock;
    // A pixel takes four lanes: alpha, red, green and blue.
    constexpr int kLanes = 4 * kBlock;
    if (SkipsPixels())
        return true;
    SInt32 n, first, end;
    if (columns) {
        // Columns left of the maps are skipped, as one by one.
        if (line < 0) {
            // Here only the columns left of the image are dropped: a block of 16 starting at -3
            // becomes 13 columns starting at 0.
            count += line;
            line = 0;
        }
        count = std::min(count, std::min(source.Width(), destination.Width()) - line);
        if (count <= 0)
            return true;
        n = source.Height();
        AreaRange(true, std::min<SInt32>(n, destination.Height()), &first, &end);
    } else {
        n = source.Width();
        AreaRange(false, std::min<SInt32>(n, destination.Width()), &first, &end);
    }
    if (first >= end || fStepCount == 0)
        return true;
    bool used[kBlock] = {};
    for (SInt32 k = 0; k < count; ++k) {
        const SInt32 row = line + k;
        used[k] = columns || (row >= 0 && row < source.Height() && row < destination.Height());
    }
    const bool alphaWeighted = fAlphaQuality == eAlphaWeighted;
    // Writes what one pixel adds to the sums, in the lane order LaneTotals reads back.
    const auto put = [alphaWeighted](const EnginePixel& p, SInt32* to) {
        const Totals t = alphaWeighted ? AlphaWeightedValue(p) : OpaqueValue(p);
        to[0] = SInt32(t.alpha);
        to[1] = SInt32(t.red);
        to[2] = SInt32(t.green);
        to[3] = SInt32(t.blue);
    };
    const SInt32 pad = SInt32(fTapSums.size());
    thread_local ThreadVector<SInt32> buffer;
    SInt32* lanes = PaddedLanes(buffer, n, pad, kLanes);
    if (columns) {
        for (SInt32 y = 0; y < n; ++y) {
            const EnginePixel* row = source.LineStart(y) + line;
            if (y + kPrefetchRows < n) {
                const EnginePixel* ahead = source.LineStart(y + kPrefetchRows) + line;
                // The block's pixels may lie across two cache lines, so both its first and its
                // last pixel are asked for.
                __builtin_prefetch(ahead);
                __builtin_prefetch(ahead + kBlock - 1);
            }
            SInt32* to = lanes + size_t(y) * kLanes;
            for (SInt32 k = 0; k < count; ++k)
                put(row[k], to + size_t(k) * 4);
            // Clears the lanes right of the last column, which would otherwise hold pixels of an
            // earlier block.
            std::fill(to + size_t(count) * 4, to + kLanes, 0);
        }
    } else {
        // A lane without a line reads a row of clear pixels, which add 0.
        thread_local ThreadVector<EnginePixel> clear;
        const EnginePixel* from[kBlock];
        for (SInt32 k = 0; k < kBlock; ++k) {
            if (k < count && used[k]) {
                from[k] = source.LineStart(line + k);
                continue;
            }
            clear.assign(size_t(n), EnginePixel(0, 0, 0, 0));
            from[k] = clear.data();
        }
        for (SInt32 x = 0; x < n; ++x) {
            SInt32* to = lanes + size_t(x) * kLanes;
            for (SInt32 k = 0; k < kBlock; ++k)
                put(from[k][x], to + size_t(k) * 4);
        }
    }
    EnginePixel* rows[kBlock] = {};
    for (SInt32 k = 0; k < count; ++k)
        if (!columns && used[k])
            rows[k] = destination.LineStart(line + k);
    const Scale inside = InsideScale();
#if defined(__GNUC__) && defined(__x86_64__)
    const LaneDivider divider(inside.divisor);
    // BetterAlphaEight does only the alpha-weighted mix, so opaque passes stay with the plain
    // loop.
    const bool vector =
        alphaWeighted && ProcessorHasAvx2() && avx2::LaneFinish::Fits(inside, divider);
    // Made only where the processor can run it.
    std::optional<avx2::LaneFinish> finish;
    if (vector)
        finish.emplace(inside, divider);
#endif
    StepLanes<kLanes>(lanes, first, end, [&](SInt32 p, const SInt32* total) {
        const Scale scale = IsInterior(p, n) ? inside : ScaleAt(p, n);
        EnginePixel* across = columns ? destination.LineStart(p) + line : nullptr;
#if defined(__GNUC__) && defined(__x86_64__)
        if (vector && IsInterior(p, n)) {
            // The vector form makes all the pixels of a block, including lanes without a line, so
            // the result goes to a local array first and only the lanes in use are copied out.
            // When eight pixels fall outside the vector form's range, just those eight are mixed
            // one at a time.
            EnginePixel mixed[kBlock];
            for (SInt32 k0 = 0; k0 < kBlock; k0 += 8)
                if (!avx2::BetterAlphaEight(*finish, total + k0 * 4, mixed + k0))
                    for (SInt32 k = k0; k < k0 + 8; ++k)
                        MixBetterAlpha(LaneTotals(total, k), scale, mixed[k]);
            for (SInt32 k = 0; k < count; ++k)
                if (used[k])
                    (columns ? across[k] : rows[k][p]) = mixed[k];
            return;
        }
#endif
        // The plain form, for the line ends, for opaque passes and for processors without the
        // vector form.
        for (SInt32 k = 0; k < count; ++k) {
            if (!used[k])
                continue;
            const Totals sum = LaneTotals(total, k);
            EnginePixel& out = columns ? across[k] : rows[k][p];
            if (alphaWeighted)
                MixBetterAlpha(sum, scale, out);
            else
                MixOpaque(sum, scale, out);
        }
    });
    return true;
}

// Whole blocks of lines taken in turn by the bands and the calling thread: a
// block costs the same however few of its lanes hold a line, so blocks cut by
// a band's end would be paid in full.
bool SteppedConvolution::ProcessImageLanes(const PixWorld& source, const PixWorld& destination,
                                           bool columns) {
    OneDBands bands(GetHost(), columns ? fArea.left : fArea.top,
                    columns ? fArea.right : fArea.bottom, kMaxImageBands);
    return bands.RunInRuns(kLaneBlock, [&](SInt32, SInt32 first, SInt32 last) {
        // last is inclusive, so the final block of a run may hold fewer lines than kLaneBlock.
        for (SInt32 line = first; line <= last; line += kLaneBlock)
            ImageLanes(source, destination, line, std::min<SInt32>(kLaneBlock, last - line + 1),
                       columns);
    });
}

// Convolves one line by itself. The running sums are 32-bit lanes while the weighted totals are
// 64-bit, so it also serves kernels whose weights are too large for ImageLanes. The pixels are
// copied into values first, so out may be the line itself.
void SteppedConvolution::ImageLine(const EnginePixel* line, SInt32 n, SInt32 first, SInt32 end,
                                   EnginePixel* out) const {
    const bool alphaWeighted = fAlphaQuality == eAlphaWeighted;
    thread_local ThreadVector<Lanes> values;
    values.resize(size_t(n));
    LineValues(line, n, alphaWeighted, values.data());
    const Scale inside = InsideScale();
    StepLine<Lanes, Totals>(values.data(), n, first, end, [&](SInt32 p, const Totals& total) {
        const Scale s = IsInterior(p, n) ? inside : ScaleAt(p, n);
        if (alphaWeighted)
            MixBetterAlpha(total, s, out[p]);
        else
            MixOpaque(total, s, out[p]);
    });
}

void SteppedConvolution::ConvolveRow(const PixWorld& source, const PixWorld& destination,
                                     SInt32 row) {
    // A kernel without taps needs no test here: it has no steps, so StepLine returns before
    // writing.
    if (SkipsPixels() || row < 0 || row >= source.Height() || row >= destination.Height())
        return;
    const SInt32 n = source.Width();
    SInt32 first, end;
    AreaRange(false, std::min<SInt32>(n, destination.Width()), &first, &end);
    ImageLine(source.LineStart(row), n, first, end, destination.LineStart(row));
}

void SteppedConvolution::ConvolveColumn(const PixWorld& source, const PixWorld& destination,
                                        SInt32 column, EnginePixel* buffer) {
    if (SkipsPixels() || column < 0 || column >= source.Width() || column >= destination.Width())
        return;
    const SInt32 n = source.Height();
    // The buffer needs room for source.Height() pixels and gives ImageLine a contiguous line to
    // read.
    for (SInt32 y = 0; y < n; ++y)
        buffer[y] = source.Pixel(y, column);
    SInt32 first, end;
    AreaRange(true, std::min<SInt32>(n, destination.Height()), &first, &end);
    if (first >= end)
        return;
    std::vector<EnginePixel> out(static_cast<size_t>(n));
    ImageLine(buffer, n, first, end, out.data());
    for (SInt32 y = first; y < end; ++y)
        *destination.PixelPtr(y, column) = out[size_t(y)];
}

// Passes of every step count run whole: only the user stops them.
bool SteppedConvolution::ConvolveImageRows(const PixWorld& source, const PixWorld& destination,
                                           intptr_t passFlag) {
    // A map pass may have left a factor made for other value bits, so it is made again for pixels.
    // This and the flag have to be set before the bands start, as their threads read both.
    ComputeInsideFactor(fKernel->sum, convolution::kValueBits);
    fPassFlag = passFlag;
    if (ImageFitsLanes())
        return ProcessImageLanes(source, destination, false);
    return ProcessRows(source, destination);
}

void SteppedConvolution::ConvolveImageColumns(const PixWorld& source, const PixWorld& destination,
                                              intptr_t passFlag) {
    ComputeInsideFactor(fKernel->sum, convolution::kValueBits);
    fPassFlag = passFlag;
    // Columns choose between lanes and single lines by the same test as rows, so both directions
    // of a blur take the same way.
    if (ImageFitsLanes())
        ProcessImageLanes(source, destination, true);
    else
        ProcessColumns(source, destination);
}

namespace {

// Scales a 64-bit total and limits it to what a map entry can hold.
void MapLineOut(SInt32* out, SInt32 p, SInt64 total, const Scale& scale) {
    out[p] = SaturateToInt32(scale.Apply(total));
}

} // namespace

// One map row with 64-bit sums. It serves the rows of blocks that MapLanes turned down, and the
// serial pass.
void SteppedConvolution::ConvolveMapRow(const ProcessMap& source, ProcessMap& destination,
                                        SInt32 row) const {
    if (fCurvePresent || SkipsMaps() || fTapSums.empty() || row < 0 || row >= source.Height() ||
        row >= destination.Height())
        return;
    const SInt32 n = source.Width();
    // Widened into a copy, so the row can be written back into the same map.
    std::vector<SInt64> values(source.MapLineStart(row), source.MapLineStart(row) + n);
    SInt32 first, end;
    AreaRange(false, std::min<SInt32>(n, destination.Width()), &first, &end);
    SInt32* out = destination.MapLineStart(row);
    const Scale inside = InsideScale();
    StepLine<SInt64, SInt64>(values.data(), n, first, end, [&](SInt32 p, SInt64 total) {
        MapLineOut(out, p, total, IsInterior(p, n) ? inside : ScaleAt(p, n));
    });
}

// One map column with 64-bit sums, used by the serial pass. The buffer needs room for
// source.Height() values and is left holding the source column.
void SteppedConvolution::ConvolveMapColumn(const ProcessMap& source, ProcessMap& destination,
                                           SInt32 column, SInt32* buffer) const {
    if (SkipsMaps() || fTapSums.empty() || column < 0 || column >= source.Width() ||
        column >= destination.Width())
        return;
    const SInt32 n = source.Height();
    std::vector<SInt64> values(static_cast<size_t>(n));
    for (SInt32 y = 0; y < n; ++y)
        values[size_t(y)] = buffer[y] = source.MapValue(y, column);
    SInt32 first, end;
    AreaRange(true, std::min<SInt32>(n, destination.Height()), &first, &end);
    std::vector<SInt32> out(static_cast<size_t>(n));
    const Scale inside = InsideScale();
    StepLine<SInt64, SInt64>(values.data(), n, first, end, [&](SInt32 p, SInt64 total) {
        MapLineOut(out.data(), p, total, IsInterior(p, n) ? inside : ScaleAt(p, n));
    });
    for (SInt32 y = first; y < end; ++y)
        destination.SetMapValue(y, column, out[size_t(y)]);
}

// Columns one by one walk the map across its rows, a cache line per value;
// a block of them reads and writes a run of each row instead.
void SteppedConvolution::ConvolveMapColumnBlock(const ProcessMap& source, ProcessMap& destination,
                                                SInt32 column, SInt32 count) const {
    count = std::min(count, std::min(source.Width(), destination.Width()) - column);
    if (SkipsMaps() || fTapSums.empty() || column < 0 || count <= 0)
        return;
    const SInt32 n = source.Height();
    SInt32 first, end;
    AreaRange(true, std::min<SInt32>(n, destination.Height()), &first, &end);
    // A kernel without steps writes nothing, as along rows: the kept block
    // would otherwise hand out an earlier call's values.
    if (first >= end || fStepCount == 0)
        return;
    thread_local ThreadVector<SInt64> values;
    thread_local ThreadVector<SInt32> out;
    const size_t stride = size_t(n);
    // The columns are stored one after another, so row y of column k is at k x n + y. StepLine
    // then reads each column as a contiguous line.
    values.resize(stride * size_t(count));
    out.resize(stride * size_t(count));
    for (SInt32 y = 0; y < n; ++y) {
        const SInt32* row = source.MapLineStart(y) + column;
        for (SInt32 k = 0; k < count; ++k)
            values[size_t(k) * stride + size_t(y)] = row[k];
    }
    const Scale inside = InsideScale();
    for (SInt32 k = 0; k < count; ++k) {
        SInt32* o = out.data() + size_t(k) * stride;
        StepLine<SInt64, SInt64>(
            values.data() + size_t(k) * stride, n, first, end, [&](SInt32 p, SInt64 total) {
                MapLineOut(o, p, total, IsInterior(p, n) ? inside : ScaleAt(p, n));
            });
    }
    // Written back row by row, so each map row is visited once for the whole block.
    for (SInt32 y = first; y < end; ++y) {
        SInt32* row = destination.MapLineStart(y) + column;
        for (SInt32 k = 0; k < count; ++k)
            row[k] = out[size_t(k) * stride + size_t(y)];
    }
}

// Sets everything the workers read during a map pass and gives back the range of lines, so it has
// to finish before any band starts.
void SteppedConvolution::PrepareMapPass(const ProcessMap& source, intptr_t passFlag, int valueBits,
                                        bool columns, bool severalWorkers, SInt32* first,
                                        SInt32* end) {
    ComputeInsideFactor(fKernel->sum, valueBits);
    fMapValueBits = valueBits;
    // An area that stops one line short of the map is taken to its edge: with height 100, a bottom
    // of 99 becomes 100. The change stays in fArea for later passes, and the line range below is
    // read after it.
    if (fArea.bottom == source.Height() - 1)
        fArea.bottom = SInt16(source.Height());
    if (fArea.right == source.Width() - 1)
        fArea.right = SInt16(source.Width());
    fPassFlag = passFlag;
    // Read by MapLanes, which streams column output past the caches only when several workers
    // share the pass.
    fStreamColumns = columns && severalWorkers;
    *first = columns ? fArea.left : fArea.top;
    *end = columns ? fArea.right : fArea.bottom;
}

// to is inclusive, and the last block may be short. This runs in several bands at once, so it
// changes no members.
void SteppedConvolution::MapPassLines(const ProcessMap& source, ProcessMap& destination,
                                      bool columns, SInt32 from, SInt32 to) const {
    // Blocks whose values could leave 32-bit sums go line by line.
    for (SInt32 line = from; line <= to; line += kLaneBlock) {
        const SInt32 count = std::min<SInt32>(kLaneBlock, to - line + 1);
        if (MapLanes(source, destination, line, count, columns))
            continue;
        if (columns) {
            ConvolveMapColumnBlock(source, destination, line, count);
            continue;
        }
        for (SInt32 row = line; row < line + count; ++row)
            ConvolveMapRow(source, destination, row);
    }
}

// Runs one map pass over the area and returns true if the user aborted, in which case some lines
// may be unwritten.
bool SteppedConvolution::RunMapPass(const ProcessMap& source, ProcessMap& destination,
                                    intptr_t passFlag, int valueBits, bool columns) {
    Host* host = GetHost();
    SInt32 first = 0, end = 0;
    // A small trial set of bands shows whether work for this host goes onto the queue. The answer
    // is needed before the real bands exist, because PrepareMapPass decides on streaming first.
    const bool queued = gLensFlareTestParms[0] != 1 && HostBands(host, 0, 2, 2).Queued();
    PrepareMapPass(source, passFlag, valueBits, columns, queued && CountProcessors() > 1, &first,
                   &end);
    // With this value the pass runs on the calling thread, one line at a time with 64-bit sums,
    // and one column buffer is enough for all lines.
    if (gLensFlareTestParms[0] == 1) {
        std::vector<SInt32> buffer(size_t(std::max<SInt32>(source.Height(), 0)));
        for (SInt32 line = first; line < end; ++line) {
            if (columns)
                ConvolveMapColumn(source, destination, line, buffer.data());
            else
                ConvolveMapRow(source, destination, line);
            // Reports at line numbers that are multiples of 64, counted from the map's edge and
            // not from the area's, while the progress itself is counted from first.
            if (line % kSerialPollLines == 0 && host != nullptr &&
                host->ProgressReport(line - first, end - first))
                return true;
        }
    } else {
        const OneDBands bands(host, first, end, CountProcessors());
        const bool aborted = bands.Run([&](SInt32, SInt32 from, SInt32 to) {
            MapPassLines(source, destination, columns, from, to);
        });
        if (aborted)
            return true;
    }
    // Asks once more after the last line, so an abort near the end is still returned as true
    // although the lines are done. Without a host the answer is false.
    return host != nullptr && host->ProgressReport(0, 0);
}

bool SteppedConvolution::ConvolveMapRows(const ProcessMap& source, ProcessMap& destination,
                                         intptr_t passFlag, int valueBits) {
    return RunMapPass(source, destination, passFlag, valueBits, false);
}

bool SteppedConvolution::ConvolveMapColumns(const ProcessMap& source, ProcessMap& destination,
                                            intptr_t passFlag, int valueBits) {
    return RunMapPass(source, destination, passFlag, valueBits, true);
}

// Convolves one line of an alpha map through the 64-bit form of StepLine. Rows and columns share
// the code and differ only in which index runs along the line.
void SteppedConvolution::AlphaMapLine(const AlphaMap& source, AlphaMap& destination, SInt32 line,
                                      bool columns) const {
    const SInt32 n = columns ? source.height : source.width;
    const SInt32 across = columns ? source.width : source.height;
    if (fTapSums.empty() || line < 0 || line >= across ||
        line >= (columns ? destination.width : destination.height))
        return;
    std::vector<SInt64> values(static_cast<size_t>(n));
    for (SInt32 i = 0; i < n; ++i)
        values[size_t(i)] = columns ? source.rows[i][line] : source.rows[line][i];
    SInt32 first, end;
    AreaRange(columns, std::min<SInt32>(n, columns ? destination.height : destination.width),
              &first, &end);
    const SInt64 full = convolution::kFullChannel;
    StepLine<SInt64, SInt64>(values.data(), n, first, end, [&](SInt32 p, SInt64 total) {
        // Without per-position edges the full divisor applies everywhere, so positions outside
        // count as zero and the ends fade. For taps 1 2 1 on a flat line of 100 the first total is
        // 300: divided by 4 it gives 75, and divided by its own 3 it gives 100.
        const UInt32 divisor =
            IsInterior(p, n) || !fPerPositionEdges ? fDivisor : ScaleAt(p, n).divisor;
        // Negative taps can take the quotient below zero or above full, so it is limited before it
        // is narrowed to the map's value type.
        const auto v = AlphaMap::Value(std::clamp<SInt64>(total / SInt64(divisor), 0, full));
        if (columns)
            destination.rows[p][line] = v;
        else
            destination.rows[line][p] = v;
    });
}

// Runs on the calling thread without bands. Both members are set before the first line because
// AlphaMapLine reads the edge choice, and a flag from an earlier pass should not remain. True
// means the user aborted at one of the reports.
bool SteppedConvolution::RunAlphaMapPass(const AlphaMap& source, AlphaMap& destination,
                                         bool perPositionEdges, bool columns) {
    fPerPositionEdges = perPositionEdges;
    fPassFlag = 0;
    const SInt32 first = columns ? fArea.left : fArea.top;
    const SInt32 end = columns ? fArea.right : fArea.bottom;
    Host* host = GetHost();
    for (SInt32 line = first; line < end; ++line) {
        AlphaMapLine(source, destination, line, columns);
        if (line % kSerialPollLines == 0 && host != nullptr &&
            host->ProgressReport(line - first, end - first))
            return true;
    }
    return false;
}

bool SteppedConvolution::ConvolveAlphaMapRows(const AlphaMap& source, AlphaMap& destination,
                                              bool perPositionEdges) {
    return RunAlphaMapPass(source, destination, perPositionEdges, false);
}

bool SteppedConvolution::ConvolveAlphaMapColumns(const AlphaMap& source, AlphaMap& destination,
                                                 bool perPositionEdges) {
    return RunAlphaMapPass(source, destination, perPositionEdges, true);
}

ZKT_END_NAMESPACE
