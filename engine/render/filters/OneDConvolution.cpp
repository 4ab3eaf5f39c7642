#include "OneDConvolution.h"

#include "image/AlphaMap.h"
#include "image/PixWorld.h"
#include "image/ProcessMap.h"
#include "jobs/BankQueue.h"
#include "jobs/LensFlareTestParms.h"
#include "jobs/LineGroup.h"

#include <algorithm>
#include <limits>

ZKT_BEGIN_NAMESPACE

using convolution::Scale;
using convolution::SumValue;
using convolution::Totals;

namespace {

// Bands polled every 32 lines when they run on the calling thread.
constexpr SInt32 kBandPollLines = 32;
// Serial map passes report every 64 lines.
constexpr SInt32 kSerialPollLines = 64;
constexpr SInt32 kMaxImageBands = 16;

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
    SInt64 product;
    if (__builtin_mul_overflow(w, b, &product) || __builtin_add_overflow(a, product, &a))
        a = (w < 0) == (b < 0) ? std::numeric_limits<SInt64>::max()
                               : std::numeric_limits<SInt64>::min();
}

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
};

} // namespace

OneDConvolution::OneDConvolution(Host* host, ConvolutionKernel* kernel, ShortRect area)
    : HostDependent(host), fKernel(kernel), fArea(area) {
    fValid = 1;
    const SInt32 n = kernel != nullptr ? kernel->UsedLength() : 0;
    if (n == 0)
        return;
    fDivisor = UInt32(std::max<SInt32>(kernel->sum, 1));
    fWide = kernel->allPositive;
    ComputeInsideFactor(kernel->sum, convolution::kValueBits);

    fTapSums.assign(size_t(n) + 1, 0);
    for (SInt32 j = 0; j < n; ++j)
        fTapSums[size_t(j) + 1] = fTapSums[size_t(j)] + kernel->elements[j];
    fLeadingCount = std::clamp<SInt32>(kernel->extent - kernel->offset - 1, 0, n - 1);
    fTrailingCount = std::clamp<SInt32>(kernel->extent + kernel->offset - 1, 0, n - 1);

    auto fill = [&](SInt32 count, std::vector<SInt32>& rounding, std::vector<SInt32>& factor,
                    std::vector<UInt32>& divisor, std::vector<UInt8>& useFactor, bool leading) {
        rounding.assign(size_t(count) + 1, 0);
        factor.assign(size_t(count) + 1, 0);
        divisor.assign(size_t(count) + 1, 1);
        useFactor.assign(size_t(count) + 1, 0);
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

Scale OneDConvolution::ScaleAt(SInt32 p, SInt32 n) const {
    if (IsInterior(p, n))
        return InsideScale();
    const bool leading = p <= fLeadingCount;
    const bool trailing = n - 1 - p <= fTrailingCount;
    if (leading && trailing) {
        // The kernel reaches past both ends: only the taps inside count.
        const SInt32 taps = SInt32(fTapSums.size()) - 1;
        const SInt32 lo = std::max<SInt32>(0, fLeadingCount - p);
        const SInt32 hi = std::min<SInt32>(taps - 1, n - 1 - p + fLeadingCount);
        const SInt64 inside = hi >= lo ? fTapSums[size_t(hi) + 1] - fTapSums[size_t(lo)] : 0;
        return {0, 0, TapDivisor(inside), false, fShift};
    }
    const size_t i = size_t(leading ? p : n - 1 - p);
    if (leading)
        return {UInt32(fLeadingFactor[i]), fLeadingRounding[i], fLeadingDivisor[i],
                fLeadingUseFactor[i] != 0, fShift};
    return {UInt32(fTrailingFactor[i]), fTrailingRounding[i], fTrailingDivisor[i],
            fTrailingUseFactor[i] != 0, fShift};
}

void OneDConvolution::AreaRange(bool columns, SInt32 n, SInt32* first, SInt32* end) const {
    *first = std::clamp<SInt32>(columns ? fArea.top : fArea.left, 0, n);
    *end = std::clamp<SInt32>(columns ? fArea.bottom : fArea.right, *first, n);
}

void OneDConvolution::ConvolveLine(const EnginePixel* line, SInt32 n, SInt32 first, SInt32 end,
                                   EnginePixel* out) const {
    const bool alphaWeighted = fAlphaQuality == eAlphaWeighted;
    std::vector<Totals> values(static_cast<size_t>(n));
    LineValues(line, n, alphaWeighted, values.data());
    const SInt32 taps = SInt32(fTapSums.size()) - 1;
    const SInt32* k = fKernel->elements;
    for (SInt32 p = first; p < end; ++p) {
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
    const SInt32 n = source.Width();
    SInt32 first, end;
    AreaRange(false, std::min<SInt32>(n, destination.Width()), &first, &end);
    ConvolveLine(source.LineStart(row), n, first, end, destination.LineStart(row));
}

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
        std::vector<EnginePixel> buffer(size_t(std::max<SInt32>(source.Height(), 0)));
        for (SInt32 x = first; x <= last; ++x)
            ConvolveColumn(source, destination, x, buffer.data());
    });
}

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
    const SInt32 extent = std::clamp<SInt32>(kernel.extent, 0, std::min<SInt32>(n, kMaxSteps));
    // Nested centred boxes: each change of the taps towards the centre
    // opens a box from that tap to its mirror.
    SInt32 previous = 0;
    for (SInt32 i = 0; i < extent; ++i) {
        if (kernel.elements[i] == previous)
            continue;
        fStepWeights[size_t(fStepCount)] =
            SaturateToInt32(SInt64(kernel.elements[i]) - SInt64(previous));
        fStepStarts[size_t(fStepCount)] = i;
        fStepEnds[size_t(fStepCount)] = n - 1 - i;
        ++fStepCount;
        previous = kernel.elements[i];
    }
    fOptionSkipsPass = !(option == 0 || option == 1 || option == 5);
    fLimited = pixelSkipValue == 0 && mapSkipFlag == 0;
    if (curveValue != 0.0f) {
        MakeCubicCurveTable(curveValue, curveCentre, kCurveEntries, fCurveTable);
        fCurvePresent = 1;
    }
}

namespace {

// Scratch lines of one thread, kept between lines.
template <class Value> std::vector<Value>& Scratch(int which) {
    thread_local std::vector<Value> lines[2];
    return lines[which];
}

} // namespace

// Running step sums along one line of values padded with zeros (positions
// outside the line add nothing); mix(p, total) for p in first .. end - 1.
template <class Value, class Total, class Mix>
void SteppedConvolution::StepLine(const Value* line, SInt32 n, SInt32 first, SInt32 end,
                                  Mix&& mix) const {
    if (first >= end || fStepCount == 0)
        return;
    const SInt32 taps = SInt32(fTapSums.size()) - 1;
    const SInt32 pad = taps + 1;
    std::vector<Value>& padded = Scratch<Value>(0);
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
    std::vector<Value>& running = Scratch<Value>(1);
    running.resize(size_t(taps) + 1);
    running[0] = Value{};
    for (SInt32 j = 0; j < taps; ++j) {
        running[size_t(j) + 1] = running[size_t(j)];
        Add(running[size_t(j) + 1], at[base + j]);
    }
    thread_local std::vector<Value> sumsStore;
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
        mix(p, total);
    }
}

void SteppedConvolution::ImageLine(const EnginePixel* line, SInt32 n, SInt32 first, SInt32 end,
                                   EnginePixel* out) const {
    const bool alphaWeighted = fAlphaQuality == eAlphaWeighted;
    thread_local std::vector<Lanes> values;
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
    ComputeInsideFactor(fKernel->sum, convolution::kValueBits);
    fPassFlag = passFlag;
    return ProcessRows(source, destination);
}

void SteppedConvolution::ConvolveImageColumns(const PixWorld& source, const PixWorld& destination,
                                              intptr_t passFlag) {
    ComputeInsideFactor(fKernel->sum, convolution::kValueBits);
    fPassFlag = passFlag;
    ProcessColumns(source, destination);
}

namespace {

void MapLineOut(SInt32* out, SInt32 p, SInt64 total, const Scale& scale) {
    out[p] = SaturateToInt32(scale.Apply(total));
}

} // namespace

void SteppedConvolution::ConvolveMapRow(const ProcessMap& source, ProcessMap& destination,
                                        SInt32 row) const {
    if (fCurvePresent || SkipsMaps() || fTapSums.empty() || row < 0 || row >= source.Height() ||
        row >= destination.Height())
        return;
    const SInt32 n = source.Width();
    std::vector<SInt64> values(source.MapLineStart(row), source.MapLineStart(row) + n);
    SInt32 first, end;
    AreaRange(false, std::min<SInt32>(n, destination.Width()), &first, &end);
    SInt32* out = destination.MapLineStart(row);
    const Scale inside = InsideScale();
    StepLine<SInt64, SInt64>(values.data(), n, first, end, [&](SInt32 p, SInt64 total) {
        MapLineOut(out, p, total, IsInterior(p, n) ? inside : ScaleAt(p, n));
    });
}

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
    thread_local std::vector<SInt64> values;
    thread_local std::vector<SInt32> out;
    const size_t stride = size_t(n);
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
    for (SInt32 y = first; y < end; ++y) {
        SInt32* row = destination.MapLineStart(y) + column;
        for (SInt32 k = 0; k < count; ++k)
            row[k] = out[size_t(k) * stride + size_t(y)];
    }
}

namespace {
// Columns of a block: a cache line of map values.
constexpr SInt32 kColumnBlock = 16;
} // namespace

bool SteppedConvolution::RunMapPass(const ProcessMap& source, ProcessMap& destination,
                                    intptr_t passFlag, int valueBits, bool columns) {
    ComputeInsideFactor(fKernel->sum, valueBits);
    fMapValueBits = valueBits;
    if (fArea.bottom == source.Height() - 1)
        fArea.bottom = SInt16(source.Height());
    if (fArea.right == source.Width() - 1)
        fArea.right = SInt16(source.Width());
    fPassFlag = passFlag;
    const SInt32 first = columns ? fArea.left : fArea.top;
    const SInt32 end = columns ? fArea.right : fArea.bottom;
    Host* host = GetHost();
    if (gLensFlareTestParms[0] == 1) {
        std::vector<SInt32> buffer(size_t(std::max<SInt32>(source.Height(), 0)));
        for (SInt32 line = first; line < end; ++line) {
            if (columns)
                ConvolveMapColumn(source, destination, line, buffer.data());
            else
                ConvolveMapRow(source, destination, line);
            if (line % kSerialPollLines == 0 && host != nullptr &&
                host->ProgressReport(line - first, end - first))
                return true;
        }
    } else {
        const OneDBands bands(host, first, end, CountProcessors());
        const bool aborted = bands.Run([&](SInt32, SInt32 from, SInt32 to) {
            if (columns) {
                for (SInt32 line = from; line <= to; line += kColumnBlock)
                    ConvolveMapColumnBlock(source, destination, line,
                                           std::min(kColumnBlock, to - line + 1));
                return;
            }
            for (SInt32 line = from; line <= to; ++line)
                ConvolveMapRow(source, destination, line);
        });
        if (aborted)
            return true;
    }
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
        const UInt32 divisor =
            IsInterior(p, n) || !fPerPositionEdges ? fDivisor : ScaleAt(p, n).divisor;
        const auto v = AlphaMap::Value(std::clamp<SInt64>(total / SInt64(divisor), 0, full));
        if (columns)
            destination.rows[p][line] = v;
        else
            destination.rows[line][p] = v;
    });
}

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
