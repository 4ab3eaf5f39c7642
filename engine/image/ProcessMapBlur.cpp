// The fractional-radius box filter of process maps and their fixed
// five- and three-tap filters.
#include "ProcessMap.h"

#include "KeptScratch.h"
#include "ProcessMapBlurProcess.h"
#include "ProcessMapBoxAvx2.h"
#include "ProcessMapBoxAvx512.h"
#include "ProcessMapBoxKernels.h"
#include "ProcessMapBoxSse2.h"
#include "ProcessMapMath.h"
#include "foundation/LException.h"
#include "foundation/ThreadVector.h"
#include "jobs/BankQueue.h"
#include "jobs/Host.h"
#include "jobs/LensFlareTestParms.h"
#include "platform/ProcessTimer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <vector>

ZKT_BEGIN_NAMESPACE

using namespace processmap;
using namespace boxfilter;

namespace {

// The box window of a line of n samples: weight 256 at x-R+1 .. x+R-1
// and b at x-R and x+R; the ends renormalised by the taps inside the line.
// Every output is the exact quotient of the window sum by its weight,
// rounded down in the middle and toward zero at the ends; the sums are held
// in doubles (exact, see ProcessMapBoxKernels.h), so 16-bit levels and 16.16
// values pass as well as 8-bit ones, and a constant line stays constant at
// any radius. Where a line's values are small enough for the window, the
// same sums are held in floats, as exactly and twice as many at a time, and
// where they are too large for floats but not for 32-bit integers, in
// those (ProcessMapBoxKernels.h).

// The vector kernels this processor runs; the narrow road's (floats and
// wrapped 32-bit prefix sums) and the integer road's only where the
// processor has AVX2 or AVX-512.
struct BoxKernels {
    void (*columnAdd)(double*, const SInt32*, double, SInt32);
    void (*columnStep)(double*, const ColumnTaps&, double, SInt32*, SInt32);
    void (*columnStepTruncated)(double*, const ColumnTaps&, double, SInt32*, SInt32);
    void (*rowMiddle)(const double*, const SInt32*, SInt32, double, double, SInt32*, SInt32,
                      SInt32);
    void (*prefix)(const SInt32*, double*, SInt32);
    void (*columnAddFloat)(float*, const SInt32*, float, SInt32);
    void (*columnStepFloat)(float*, const ColumnTaps&, double, SInt32*, SInt32);
    void (*columnStepFloatTruncated)(float*, const ColumnTaps&, double, SInt32*, SInt32);
    void (*rowMiddleFloat)(const UInt32*, const SInt32*, SInt32, float, float, SInt32*, SInt32,
                           SInt32);
    void (*columnAddInteger)(UInt32*, const SInt32*, UInt32, SInt32);
    void (*columnStepInteger)(UInt32*, const IntegerTaps&, SInt32*, SInt32);
    void (*columnStepIntegerTruncated)(UInt32*, const IntegerTaps&, SInt32*, SInt32);
    void (*rowMiddleInteger)(const UInt32*, const SInt32*, SInt32, UInt32, UInt32, SInt32, SInt32*,
                             SInt32, SInt32);
    UInt32 (*prefixWrappedMagnitude)(const SInt32*, UInt32*, SInt32);
    void (*rowEndsWrapped)(const UInt32*, const SInt32*, SInt32, SInt32, double, const double*,
                           const double*, SInt32*);
    void (*rowEndsDouble)(const double*, const SInt32*, SInt32, SInt32, double, const double*,
                          const double*, SInt32*);
};

BoxKernels PickBoxKernels() {
#if defined(__GNUC__) && defined(__x86_64__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f"))
        return {avx512::ColumnAdd,
                avx512::ColumnStep<false>,
                avx512::ColumnStep<true>,
                avx512::RowMiddle,
                avx512::Prefix,
                avx512::ColumnAddFloat,
                avx512::ColumnStepFloat<false>,
                avx512::ColumnStepFloat<true>,
                avx512::RowMiddleFloat,
                avx2::ColumnAddInteger,
                avx2::ColumnStepInteger<false>,
                avx2::ColumnStepInteger<true>,
                avx2::RowMiddleInteger,
                avx2::PrefixWrappedMagnitude,
                avx2::RowEnds<UInt32>,
                avx2::RowEnds<double>};
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"))
        return {avx2::ColumnAdd,
                avx2::ColumnStep<false>,
                avx2::ColumnStep<true>,
                avx2::RowMiddle,
                avx2::Prefix,
                avx2::ColumnAddFloat,
                avx2::ColumnStepFloat<false>,
                avx2::ColumnStepFloat<true>,
                avx2::RowMiddleFloat,
                avx2::ColumnAddInteger,
                avx2::ColumnStepInteger<false>,
                avx2::ColumnStepInteger<true>,
                avx2::RowMiddleInteger,
                avx2::PrefixWrappedMagnitude,
                avx2::RowEnds<UInt32>,
                avx2::RowEnds<double>};
#endif
    return {sse2::ColumnAdd,
            sse2::ColumnStep<false>,
            sse2::ColumnStep<true>,
            sse2::RowMiddle,
            sse2::Prefix,
            nullptr,
            nullptr,
            nullptr,
            nullptr,
            nullptr,
            nullptr,
            nullptr,
            nullptr,
            nullptr,
            nullptr,
            nullptr};
}
// Picked on first use, so that no static initialiser meets them unset.
const BoxKernels& Kernels() {
    static const BoxKernels kernels = PickBoxKernels();
    return kernels;
}

// The window's half-width R on a line of n samples (0: the line is copied),
// and the weights of its outer and full taps.
struct BoxWindow {
    SInt32 R;
    double b, g, e;
};

BoxWindow MakeBoxWindow(SInt32 n, SInt32 count, SInt32 fraction) {
    // The window must fit the line; a window of less than one sample is the
    // identity.
    const SInt32 R = std::min(count, (n - 1) / 2);
    const SInt32 b = std::clamp<SInt32>(fraction, 0, 255);
    return {R < 1 ? 0 : R, double(b), double(256 - b), 256.0 * (2.0 * R - 1.0) + 2.0 * b};
}

// One row, through its prefix sums: the middle and the ends, whose windows
// are cut by the row, by the vector kernels. Gives the largest magnitude of
// the row's values, which bounds the outputs' too (each is rounded from a
// mean of them), or UINT32_MAX where the processor has no narrow road.
UInt32 BoxRow(const SInt32* s, SInt32* out, SInt32 n, SInt32 count, SInt32 fraction) {
    const BoxKernels& kernels = Kernels();
    thread_local ThreadVector<double> prefixes;
    thread_local ThreadVector<UInt32> wrappedPrefixes;
    // The narrow roads' prefix sums come with the magnitude, in one pass.
    UInt32 magnitude = 0xFFFFFFFFu;
    UInt32* Q = nullptr;
    if (kernels.prefixWrappedMagnitude != nullptr) {
        wrappedPrefixes.resize(size_t(n) + 1);
        Q = wrappedPrefixes.data();
        Q[0] = 0;
        magnitude = kernels.prefixWrappedMagnitude(s, Q, n);
    }
    const BoxWindow w = MakeBoxWindow(n, count, fraction);
    if (w.R == 0) {
        std::memcpy(out, s, size_t(n) * sizeof(SInt32));
        return magnitude;
    }
    const bool narrow = Q != nullptr && FitsFloat(magnitude, w.e);
    const double scale = IntegerScale(SInt32(w.b));
    const bool integer = !narrow && Q != nullptr && kernels.rowMiddleInteger != nullptr &&
                         FitsInteger(magnitude, w.e, scale);
    const bool wrapped = narrow || integer;
    double* P = nullptr;
    if (!wrapped) {
        prefixes.resize(size_t(n) + 1);
        P = prefixes.data();
        P[0] = 0.0;
    }
    const SInt32 R = w.R;
    // The end windows' weights 256 (m + R) + b, m = 0 .. R - 1 outputs from
    // the nearer end, and the full weight at m = R, with their reciprocals,
    // kept while the window stays the same.
    thread_local struct {
        SInt32 R = -1;
        double b = -1.0;
        ThreadVector<double> weight, inverse;
    } ends;
    if (ends.R != R || ends.b != w.b) {
        ends.weight.resize(size_t(R) + 1);
        ends.inverse.resize(size_t(R) + 1);
        for (SInt32 m = 0; m <= R; ++m) {
            ends.weight[size_t(m)] = m < R ? 256.0 * (m + R) + w.b : w.e;
            ends.inverse[size_t(m)] = 1.0 / ends.weight[size_t(m)];
        }
        ends.R = R;
        ends.b = w.b;
    }
    if (wrapped) {
        if (narrow)
            kernels.rowMiddleFloat(Q, s, R, float(w.b), float(w.e), out, R + 1, n - R);
        else
            kernels.rowMiddleInteger(Q, s, R, UInt32(256.0 / scale), UInt32(w.b / scale),
                                     SInt32(w.e / scale), out, R + 1, n - R);
        if (kernels.rowEndsWrapped != nullptr)
            kernels.rowEndsWrapped(Q, s, n, R, w.b, ends.weight.data(), ends.inverse.data(), out);
        else
            RowEnds(Q, s, n, R, w.b, ends.weight.data(), ends.inverse.data(), out);
    } else {
        // The prefix sums are made a block at a time just ahead of the
        // middle outputs that read them, so that they are read back from
        // the nearest cache. Output x reads P up to x + R.
        constexpr SInt32 kBlock = 512;
        SInt32 made = std::min(n, 2 * R + 1);
        kernels.prefix(s, P, made);
        for (SInt32 x = R + 1; x < n - R;) {
            const SInt32 stop = std::min(x + kBlock, n - R);
            kernels.prefix(s + made, P + made, stop + R - made);
            made = stop + R;
            kernels.rowMiddle(P, s, R, w.b, w.e, out, x, stop);
            x = stop;
        }
        kernels.prefix(s + made, P + made, n - made);
        if (kernels.rowEndsDouble != nullptr)
            kernels.rowEndsDouble(P, s, n, R, w.b, ends.weight.data(), ends.inverse.data(), out);
        else
            RowEnds(P, s, n, R, w.b, ends.weight.data(), ends.inverse.data(), out);
    }
    // Output R, the first whole window, still rounds toward zero as the
    // ends do; both its end taps lie inside.
    const double inner = wrapped ? InnerSum(Q, 2 * R, 1) : InnerSum(P, 2 * R, 1);
    const double sum = 256.0 * inner + w.b * (double(s[0]) + double(s[2 * R]));
    out[R] = SInt32(Quotient<true>(sum, w.e, ends.inverse[size_t(R)]));
    return magnitude;
}

// Neighbouring columns of `lanes` values walked a row at a time, each
// column's running sum as a line of its own would have it; row(i) gives
// input row i (asked for in rising order, never more than 2R + 1 rows
// behind the latest), outRow(i) where output row i goes. Only output rows
// from .. to are made: a later start sums its first window afresh, which the
// exact sums make equal to the running sum of a walk from the top.
// magnitude(i), asked for after row(i), bounds input row i's values: a walk
// keeps its sums in floats, or else 32-bit integers, while every row so far
// fits them, and carries them over into a wider road, exactly, at the first
// that does not.
template <class Rows, class OutRows, class Magnitudes>
void BoxColumns(Rows&& row, OutRows&& outRow, Magnitudes&& magnitude, SInt32 n, SInt32 lanes,
                SInt32 count, SInt32 fraction, SInt32 from = 0, SInt32 to = -1) {
    if (to < 0 || to > n - 1)
        to = n - 1;
    from = std::max<SInt32>(from, 0);
    if (from > to)
        return;
    const BoxWindow w = MakeBoxWindow(n, count, fraction);
    if (w.R == 0) {
        for (SInt32 i = from; i <= to; ++i)
            std::memmove(outRow(i), row(i), size_t(lanes) * sizeof(SInt32));
        return;
    }
    const BoxKernels& kernels = Kernels();
    const SInt32 R = w.R;
    const double scale = IntegerScale(SInt32(w.b));
    // The roads from the narrowest; a walk only ever moves to a wider one.
    enum Road { kFloats, kIntegers, kDoubles };
    auto roadFor = [&](UInt32 m) {
        if (kernels.columnStepFloat != nullptr && FitsFloat(m, w.e))
            return kFloats;
        if (kernels.columnStepInteger != nullptr && FitsInteger(m, w.e, scale))
            return kIntegers;
        return kDoubles;
    };
    thread_local ThreadVector<double> sums;
    thread_local ThreadVector<float> floatSums;
    thread_local ThreadVector<UInt32> integerSums;
    // A later start takes the road of its first window's widest row.
    Road road = kDoubles;
    SInt32 admitted = 0; // input rows whose bound was checked
    if (from == 0) {
        row(0);
        road = roadFor(magnitude(0));
    } else {
        const SInt32 y = from - 1, lo = std::max<SInt32>(y - R, 0), hi = std::min(y + R, n - 1);
        UInt32 widest = 0;
        for (SInt32 i = lo; i <= hi; ++i) {
            row(i);
            widest = std::max(widest, magnitude(i));
        }
        road = roadFor(widest);
        admitted = hi;
    }
    double* S = nullptr;
    float* F = nullptr;
    UInt32* I = nullptr;
    if (road == kFloats) {
        floatSums.assign(size_t(lanes), 0.0f);
        F = floatSums.data();
    } else if (road == kIntegers) {
        integerSums.assign(size_t(lanes), 0u);
        I = integerSums.data();
    } else {
        sums.assign(size_t(lanes), 0.0);
        S = sums.data();
    }
    // Rows up to i are about to join the sums; the sums so far are whole
    // multiples of the scale, exact on every road.
    auto admit = [&](SInt32 i) {
        for (i = std::min(i, n - 1); road != kDoubles && admitted < i;) {
            row(++admitted);
            const Road next = roadFor(magnitude(admitted));
            if (next <= road)
                continue;
            if (next == kIntegers) {
                integerSums.resize(size_t(lanes));
                I = integerSums.data();
                for (SInt32 k = 0; k < lanes; ++k)
                    I[k] = UInt32(SInt32(double(F[k]) / scale));
            } else {
                sums.resize(size_t(lanes));
                S = sums.data();
                if (road == kFloats)
                    for (SInt32 k = 0; k < lanes; ++k)
                        S[k] = double(F[k]);
                else
                    for (SInt32 k = 0; k < lanes; ++k)
                        S[k] = double(SInt32(I[k])) * scale;
            }
            road = next;
        }
    };
    auto add = [&](const SInt32* r, double weight) {
        if (road == kFloats)
            kernels.columnAddFloat(F, r, float(weight), lanes);
        else if (road == kIntegers)
            kernels.columnAddInteger(I, r, UInt32(SInt32(weight / scale)), lanes);
        else
            kernels.columnAdd(S, r, weight, lanes);
    };
    auto step = [&](bool truncated, const ColumnTaps& taps, double divisor, SInt32* out) {
        if (road == kFloats)
            (truncated ? kernels.columnStepFloatTruncated
                       : kernels.columnStepFloat)(F, taps, divisor, out, lanes);
        else if (road == kIntegers)
            (truncated ? kernels.columnStepIntegerTruncated : kernels.columnStepInteger)(
                I, ScaledTaps(taps, divisor, scale), out, lanes);
        else
            (truncated ? kernels.columnStepTruncated : kernels.columnStep)(S, taps, divisor, out,
                                                                           lanes);
    };
    double W = 256.0 * R + w.b;
    SInt32 x = from;
    if (from == 0) {
        admit(R);
        for (SInt32 i = 0; i < R; ++i)
            add(row(i), 256.0);
        const SInt32* first = row(R);
        step(true, {{first, first, first, first}, {w.b, 0, 0, 0}}, W, outRow(0));
        x = 1;
    } else {
        // The window of output row from - 1, cut by the line's ends.
        const SInt32 y = from - 1, lo = std::max<SInt32>(y - R, 0), hi = std::min(y + R, n - 1);
        for (SInt32 i = lo; i <= hi; ++i) {
            const double weight = i == y - R || i == y + R ? w.b : 256.0;
            if (weight != 0.0)
                add(row(i), weight);
        }
        if (y < R)
            W = 256.0 * (R + y) + w.b;
    }
    for (; x <= R && x <= to; ++x) {
        admit(x + R);
        W += x == R ? w.b : 256.0;
        const ColumnTaps taps{{row(x + R - 1), row(x + R), row(0), row(0)},
                              {w.g, w.b, x == R ? -w.g : 0.0, 0.0}};
        step(true, taps, W, outRow(x));
    }
    for (; x <= n - R - 1 && x <= to; ++x) {
        admit(x + R);
        const ColumnTaps taps{{row(x + R - 1), row(x + R), row(x - R - 1), row(x - R)},
                              {w.g, w.b, -w.b, -w.g}};
        step(false, taps, w.e, outRow(x));
    }
    double divisor = w.e - w.b - 256.0 * (x - (n - R));
    for (; x <= to; ++x) {
        const SInt32* back = row(x - R);
        const ColumnTaps taps{{row(n - 1), row(x - R - 1), back, back},
                              {x == n - R ? w.g : 0.0, -w.b, -w.g, 0.0}};
        step(true, taps, divisor, outRow(x));
        divisor -= 256.0;
    }
}

// Bounds of rows (null: not known, and the walk keeps doubles).
struct RowBounds {
    const UInt32* bounds;
    UInt32 operator()(SInt32 i) const { return bounds != nullptr ? bounds[i] : 0xFFFFFFFFu; }
};

// The row pass's bounds while they are kept for all n rows.
RowBounds BoundsOf(const std::vector<UInt32>& magnitudes, SInt32 n) {
    return {magnitudes.size() == size_t(n) ? magnitudes.data() : nullptr};
}

// The 16.16 binomial weights of the five-tap blur.
const SInt32 kBinomial[5] = {PyramidWeight(0.0625), PyramidWeight(0.25), PyramidWeight(0.375),
                             PyramidWeight(0.25), PyramidWeight(0.0625)};

// The box filter's scratch block, kept from frame to frame.
class TempBlock {
public:
    TempBlock(SInt32*& slot, SInt32 count) : fScratch(size_t(count) * sizeof(SInt32)), fSlot(slot) {
        if (fScratch.Data() == nullptr)
            throw LException(memFullErr);
        fSlot = static_cast<SInt32*>(fScratch.Data());
    }
    ~TempBlock() { fSlot = nullptr; }
    TempBlock(const TempBlock&) = delete;
    TempBlock& operator=(const TempBlock&) = delete;

private:
    KeptScratch fScratch;
    SInt32*& fSlot;
};

} // namespace

void ProcessMap::BlurMap(float radius, Host* host, bool boxFilter, SInt32 maxValue) {
    // No radius, or a meaningless one, leaves the map as it is.
    if (!(radius > 0.0f))
        return;
    if (host != nullptr)
        fContext = host;
    if (!boxFilter) {
        BlurMapToMap(radius, radius, host, this, maxValue);
        return;
    }
    if (fMap == nullptr || ValueCount() == 0)
        return;
    // Any window wider than the map is cut to it, so a huge radius only
    // needs to stay countable.
    radius = std::min(radius, 1.0e6f);
    const SInt32 h = SInt32(radius);
    const SInt32 hf = SInt32((radius - float(h)) * 256.0f);
    const float v = fFieldRendering ? radius * 0.5f : radius;
    const SInt32 vv = SInt32(v);
    const SInt32 vf = SInt32((v - float(vv)) * 256.0f);
    const bool banded = gLensFlareTestParms[0] == 0 && fContext != nullptr;
    if (gLensFlareTestParms[kStepTimingParm] != kTimeBoxBlurPasses) {
        // Without a queue both passes run here: fused, the host asked for
        // aborts as the passes would ask it.
        if (!banded) {
            FusedBoxBlur(h + 1, hf, vv + 1, vf, nullptr);
            return;
        }
        if (fContext->GetBankQueue() == nullptr) {
            FusedBoxBlur(h + 1, hf, vv + 1, vf, fContext);
            return;
        }
        if (FusedBoxBlurBands(h + 1, hf, vv + 1, vf))
            return;
    }
    TempBlock temp(fTempMap, ValueCount());
    // The row pass bounds each row it makes, for the column pass's roads;
    // the bounds are forgotten with the scratch.
    struct Bounds {
        std::vector<UInt32>& bounds;
        ~Bounds() { bounds.clear(); }
    } bounds{fRowMagnitudes};
    fRowMagnitudes.assign(size_t(fHeight), 0xFFFFFFFFu);
    HorizontalConvolution(h + 1, hf);
    VerticalConvolution(vv + 1, vf);
}

void ProcessMap::FusedBoxBlur(SInt32 hCount, SInt32 hFraction, SInt32 vCount, SInt32 vFraction,
                              Host* pollHost) {
    // On one thread the row pass feeds the column pass through a ring of
    // rows just deep enough for the column window, so the map is read and
    // written once; every value is what the two whole passes give. An
    // output row is written only after its own input row was read.
    //
    // With a host to ask, the two passes' abort checks keep their number:
    // one before every 32nd row of the row pass, whose abort leaves the
    // later rows unfiltered as the pass would, and the column pass's one per
    // 32 columns, spread evenly over the output rows, whose abort leaves the
    // rows not yet written as they were.
    const SInt32 cut = std::min(fWidth, fHeight) / 2 - 1;
    hCount = std::min(hCount, cut);
    vCount = std::min(vCount, cut);
    const SInt32 R = MakeBoxWindow(fHeight, vCount, vFraction).R;
    const SInt32 depth = std::min(2 * R + 2, fHeight);
    TempBlock ring(fTempMap, depth * fWidth);
    SInt32 ready = 0; // input rows through the row pass so far
    std::vector<UInt32> magnitudes(size_t(fHeight), 0);
    constexpr SInt32 kPoll = ProcessMapBlurProcess::kAbortCheckLines;
    bool rowsStopped = false;
    auto row = [&](SInt32 i) -> const SInt32* {
        for (; ready <= i; ++ready) {
            const SInt32* s = fRowTable[ready];
            SInt32* t = TempMapLineStart(ready % depth);
            if (pollHost != nullptr && !rowsStopped && ready % kPoll == 0)
                rowsStopped = pollHost->ProgressReport(0, 0);
            if (rowsStopped) {
                std::memcpy(t, s, size_t(fWidth) * sizeof(SInt32));
                magnitudes[size_t(ready)] = Magnitude(s, fWidth);
            } else {
                magnitudes[size_t(ready)] = BoxRow(s, t, fWidth, hCount, hFraction);
            }
        }
        return TempMapLineStart(i % depth);
    };
    struct Stopped {};
    const SInt64 columnChecks = pollHost != nullptr ? (fWidth + kPoll - 1) / kPoll : 0;
    SInt64 checked = 0;
    auto outRow = [&](SInt32 i) {
        for (; checked < columnChecks && checked * fHeight / columnChecks <= i; ++checked)
            if (pollHost->ProgressReport(0, 0))
                throw Stopped();
        return fRowTable[i];
    };
    auto magnitude = [&](SInt32 i) { return magnitudes[size_t(i)]; };
    try {
        BoxColumns(row, outRow, magnitude, fHeight, fWidth, vCount, vFraction);
    } catch (const Stopped&) {
    }
}

bool ProcessMap::FusedBoxBlurBands(SInt32 hCount, SInt32 hFraction, SInt32 vCount,
                                   SInt32 vFraction) {
    // Bands of output rows on the queue, each fused as on one thread. A
    // band's column windows reach R + 1 rows above it and R below, into
    // rows its neighbours overwrite: those are copied aside first, by every
    // band for itself, and only then does any band write. The rows a band
    // reaches beyond its own are filtered again there, so bands stay at
    // least two windows tall, or the two whole passes run instead.
    const SInt32 cut = std::min(fWidth, fHeight) / 2 - 1;
    hCount = std::min(hCount, cut);
    vCount = std::min(vCount, cut);
    const SInt32 R = MakeBoxWindow(fHeight, vCount, vFraction).R;
    const SInt64 reach = 2 * SInt64(R) + 1;
    SInt32 groups = LineGroup::BandsPerProcessor(ProcessMapBlurProcess::kBandsPerProcessor);
    while (groups > 1 && 2 * reach * groups > fHeight)
        --groups;
    if (groups < 2)
        return false;
    HostBands bands(fContext, 0, fHeight, groups);
    if (!bands.Queued())
        return false;
    const SInt32 W = fWidth, H = fHeight;
    const size_t rowValues = size_t(W);
    // Band b's rows above it, then those below it, as they were: at most
    // 2R + 1 rows a band, in a block kept from frame to frame.
    const size_t slot = size_t(reach) * rowValues;
    KeptScratch asideBlock(size_t(groups) * slot * sizeof(SInt32));
    if (asideBlock.Data() == nullptr)
        throw LException(memFullErr);
    SInt32* const aside = static_cast<SInt32*>(asideBlock.Data());
    auto above = [&](SInt32 first) { return std::max<SInt32>(first - R - 1, 0); };
    auto below = [&](SInt32 last) { return std::min(last + R, H - 1); };
    bands.Run(kNoAbortPolling, [&](SInt32 band, SInt32 first, SInt32 last) {
        const SInt32 lo = above(first), hi = below(last);
        SInt32* to = aside + size_t(band) * slot;
        for (SInt32 i = lo; i <= hi; ++i) {
            if (i == first)
                i = last + 1;
            if (i > hi)
                break;
            std::memcpy(to, fRowTable[i], rowValues * sizeof(SInt32));
            to += rowValues;
        }
    });
    bands.Run(kNoAbortPolling, [&](SInt32 band, SInt32 first, SInt32 last) {
        const SInt32 lo = above(first), hi = below(last);
        const SInt32* kept = aside + size_t(band) * slot;
        auto source = [&](SInt32 i) -> const SInt32* {
            if (i < first)
                return kept + size_t(i - lo) * rowValues;
            if (i > last)
                return kept + size_t((first - lo) + (i - last - 1)) * rowValues;
            return fRowTable[i];
        };
        const SInt32 depth = std::min<SInt32>(SInt32(reach) + 1, hi - lo + 1);
        thread_local ThreadVector<SInt32> ring;
        thread_local ThreadVector<UInt32> magnitudes;
        ring.resize(size_t(depth) * rowValues);
        magnitudes.resize(size_t(hi - lo + 1));
        SInt32* rowsRing = ring.data();
        UInt32* bounds = magnitudes.data();
        SInt32 ready = lo;
        auto row = [&](SInt32 i) -> const SInt32* {
            for (; ready <= i; ++ready)
                bounds[ready - lo] =
                    BoxRow(source(ready), rowsRing + size_t(ready % depth) * rowValues, W, hCount,
                           hFraction);
            return rowsRing + size_t(i % depth) * rowValues;
        };
        auto outRow = [&](SInt32 i) { return fRowTable[i]; };
        auto magnitude = [&](SInt32 i) { return bounds[i - lo]; };
        BoxColumns(row, outRow, magnitude, H, W, vCount, vFraction, first, last);
    });
    return true;
}

void ProcessMap::HorizontalConvolution(SInt32 count, SInt32 fraction) {
    BoxConvolution(true, count, fraction);
}

void ProcessMap::VerticalConvolution(SInt32 count, SInt32 fraction) {
    BoxConvolution(false, count, fraction);
}

void ProcessMap::BoxConvolution(bool rows, SInt32 count, SInt32 fraction) {
    std::optional<ProcessTimer> timer;
    if (gLensFlareTestParms[kStepTimingParm] == kTimeBoxBlurPasses)
        timer.emplace(rows ? "ProcessMap::HorizontalConvolution"
                           : "ProcessMap::VerticalConvolution");
    if (fTempMap == nullptr || fMap == nullptr)
        return;
    count = std::min(count, std::min(fWidth, fHeight) / 2 - 1);
    if (gLensFlareTestParms[0] == 0 && fContext != nullptr) {
        BankQueue* queue = fContext->GetBankQueue();
        const SInt32 groups =
            queue != nullptr
                ? LineGroup::BandsPerProcessor(ProcessMapBlurProcess::kBandsPerProcessor)
                : 1;
        // On the queue the column pass is cut into bands of rows too, each
        // walking whole rows in memory order; on this thread it walks bands
        // of columns, whose abort checks would otherwise restart windows.
        const SInt32 lines = rows || queue != nullptr ? fHeight : fWidth;
        ProcessMapBlurProcess process(fContext, this, queue != nullptr, rows, count, fraction);
        process.LineGroupSetup(lines, groups, 0);
        process.Process();
        // Rows the horizontal pass left undone still reach the vertical pass
        // as they were, never as stale scratch.
        if (process.IsAborted() && rows)
            CopyRowsToTemp(process.StoppedAt());
        return;
    }
    if (rows) {
        for (SInt32 line = 0; line < fHeight; ++line)
            RowConvolution(count, fraction, line);
    } else {
        ColumnConvolutions(count, fraction, 0, fWidth - 1);
    }
}

void ProcessMap::CopyRowsToTemp(SInt32 firstRow) {
    for (SInt32 row = std::max<SInt32>(firstRow, 0); row < fHeight; ++row)
        std::memcpy(TempMapLineStart(row), fRowTable[row], size_t(fWidth) * sizeof(SInt32));
}

void ProcessMap::RowConvolution(SInt32 count, SInt32 fraction, SInt32 row) {
    if (fTempMap == nullptr || row < 0 || row >= fHeight)
        return;
    const UInt32 magnitude = BoxRow(fRowTable[row], TempMapLineStart(row), fWidth, count, fraction);
    if (fRowMagnitudes.size() == size_t(fHeight))
        fRowMagnitudes[size_t(row)] = magnitude;
}

void ProcessMap::ColumnConvolution(SInt32 count, SInt32 fraction, SInt32 column) {
    ColumnConvolutions(count, fraction, column, column);
}

void ProcessMap::ColumnConvolutions(SInt32 count, SInt32 fraction, SInt32 first, SInt32 last) {
    if (fTempMap == nullptr)
        return;
    first = std::max<SInt32>(first, 0);
    last = std::min(last, fWidth - 1);
    if (first > last)
        return;
    const std::ptrdiff_t step = fWidth;
    const SInt32* in = fTempMap + first;
    SInt32* out = fMap + first;
    BoxColumns([=](SInt32 i) { return in + i * step; }, [=](SInt32 i) { return out + i * step; },
               BoundsOf(fRowMagnitudes, fHeight), fHeight, last - first + 1, count, fraction);
}

void ProcessMap::ColumnConvolutionRows(SInt32 count, SInt32 fraction, SInt32 first, SInt32 last) {
    if (fTempMap == nullptr)
        return;
    first = std::max<SInt32>(first, 0);
    last = std::min(last, fHeight - 1);
    if (first > last)
        return;
    const std::ptrdiff_t step = fWidth;
    const SInt32* in = fTempMap;
    SInt32* out = fMap;
    BoxColumns([=](SInt32 i) { return in + i * step; }, [=](SInt32 i) { return out + i * step; },
               BoundsOf(fRowMagnitudes, fHeight), fHeight, fWidth, count, fraction, first, last);
}

void ProcessMap::BlurFixedMap(ProcessMap* dst) const {
    if (dst == nullptr || fMap == nullptr || dst->fMap == nullptr)
        return;
    ProcessMap temp(fHeight, fWidth, fFieldRendering, true, fDataType);
    const SInt32 W = fWidth, H = fHeight;
    for (SInt32 y = 0; y < H; ++y) {
        const SInt32* s = fRowTable[y];
        SInt32* t = temp.fRowTable[y];
        // Taps outside the row are left out; inside all five exist.
        auto edge = [&](SInt32 x) {
            UInt32 sum = 0;
            for (SInt32 i = 0; i < 5; ++i) {
                const SInt32 c = x + i - 2;
                if (c >= 0 && c < W)
                    sum += UInt32(FixMul(kBinomial[i], s[c]));
            }
            t[x] = SInt32(sum);
        };
        const SInt32 inner = std::min<SInt32>(2, W);
        for (SInt32 x = 0; x < inner; ++x)
            edge(x);
        for (SInt32 x = 2; x < W - 2; ++x)
            t[x] = SInt32(
                UInt32(FixMul(kBinomial[0], s[x - 2])) + UInt32(FixMul(kBinomial[1], s[x - 1])) +
                UInt32(FixMul(kBinomial[2], s[x])) + UInt32(FixMul(kBinomial[3], s[x + 1])) +
                UInt32(FixMul(kBinomial[4], s[x + 2])));
        for (SInt32 x = std::max(W - 2, inner); x < W; ++x)
            edge(x);
    }
    // Cleared only now, so that dst may be this map.
    dst->Set(0);
    const SInt32 rows = std::min(H, dst->fHeight), columns = std::min(W, dst->fWidth);
    const SInt32* taps[5];
    for (SInt32 y = 0; y < rows; ++y) {
        SInt32* d = dst->fRowTable[y];
        SInt32 weights[5];
        SInt32 n = 0;
        for (SInt32 i = 0; i < 5; ++i) {
            const SInt32 r = y + i - 2;
            if (r >= 0 && r < H) {
                taps[n] = temp.fRowTable[r];
                weights[n++] = kBinomial[i];
            }
        }
        for (SInt32 x = 0; x < columns; ++x) {
            UInt32 sum = 0;
            for (SInt32 i = 0; i < n; ++i)
                sum += UInt32(FixMul(weights[i], taps[i][x]));
            d[x] = SInt32(sum);
        }
    }
}

void ProcessMap::FilterMap(ProcessMap* dst, const float* hKernel, const float* vKernel) const {
    if (dst == nullptr || hKernel == nullptr || vKernel == nullptr || fMap == nullptr ||
        dst->fMap == nullptr)
        return;
    // Nearest 16.16 weights, ties to even.
    SInt32 h[3], v[3];
    for (SInt32 j = 0; j < 3; ++j) {
        h[j] = SInt32(std::nearbyint(double(hKernel[j]) * 65536.0));
        v[j] = SInt32(std::nearbyint(double(vKernel[j]) * 65536.0));
    }
    ProcessMap temp(fHeight, fWidth, fDataType);
    for (SInt32 y = 0; y < fHeight; ++y) {
        const SInt32* s = fRowTable[y];
        SInt32* t = temp.fRowTable[y];
        for (SInt32 x = 0; x < fWidth; ++x) {
            UInt32 sum = 0;
            for (SInt32 j = 0; j < 3; ++j) {
                const SInt32 c = x + j - 1;
                if (c >= 0 && c < fWidth)
                    sum += UInt32(FixMul(h[j], s[c]));
            }
            t[x] = SInt32(sum);
        }
    }
    const SInt32 rows = std::min(fHeight, dst->fHeight), columns = std::min(fWidth, dst->fWidth);
    for (SInt32 y = 0; y < rows; ++y) {
        SInt32* d = dst->fRowTable[y];
        for (SInt32 x = 0; x < columns; ++x) {
            UInt32 sum = UInt32(d[x]);
            for (SInt32 j = 0; j < 3; ++j) {
                const SInt32 r = y + j - 1;
                if (r >= 0 && r < fHeight)
                    sum += UInt32(FixMul(v[j], temp.fRowTable[r][x]));
            }
            d[x] = SInt32(sum);
        }
    }
}

ZKT_END_NAMESPACE
