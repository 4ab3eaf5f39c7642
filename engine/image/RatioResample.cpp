/*
 * Resamples an image across its width by area weights, at the same height or at half of it, where
 * row pairs are averaged. The constructor picks the mode from the sizes and builds a table of
 * source columns and weights per destination column. The row methods then only read that state, so
 * rows can run in any order and on several threads. Resample hands them to AspectResampleProcess,
 * whose bands take runs of rows until none is left. Sizes outside the handled ratios make the
 * object unusable, and Resample then leaves the destination untouched.
 */
#include "RatioResample.h"

#include "RatioResampleAvx2.h"
#include "RatioResampleSse2.h"
#include "jobs/BankQueue.h"

#include <algorithm>

ZKT_BEGIN_NAMESPACE

namespace {

using Channel = decltype(EnginePixel::alpha);

// Lets the loops index a pixel as four channels; this relies on alpha, red, green and blue lying
// next to each other in that order.
inline const Channel* Channels(const EnginePixel& p) {
    return &p.alpha;
}

#if defined(__GNUC__) && defined(__x86_64__) && ZKT_IS_16BIT
bool HalveAvx2() {
    // The processor is asked once; a function static is initialised safely even when several bands
    // arrive here first.
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
}
#endif

// The weighted sum of n taps of one row (or of two rows' sums), per
// channel, shifted right; the weights add up to 256, so every sum stays
// within 32 bits.
template <int kTaps, bool kOpaque, bool kPairs>
inline void Taps(EnginePixel& out, const EnginePixel* s, const EnginePixel* u, const SInt32* w) {
    // Weights of 256 need a shift by 8; a pair adds two rows under the same weights, so one more
    // bit is shifted out.
    constexpr int kShift = kPairs ? 9 : 8;
    UInt32 acc[4] = {0, 0, 0, 0};
    for (int t = 0; t < kTaps; ++t) {
        const UInt32 wt = UInt32(w[t]);
        const Channel* a = Channels(s[t]);
        const Channel* b = kPairs ? Channels(u[t]) : nullptr;
        for (int c = kOpaque ? 1 : 0; c < 4; ++c)
            acc[c] += wt * (kPairs ? UInt32(a[c]) + b[c] : UInt32(a[c]));
    }
    out.alpha = kOpaque ? Channel(kEngineChannelMax) : Channel(acc[0] >> kShift);
    out.red = Channel(acc[1] >> kShift);
    out.green = Channel(acc[2] >> kShift);
    out.blue = Channel(acc[3] >> kShift);
}

// Turns the run-time tap count (1 to 4 from the column table) into a template argument, so the
// inner loops have fixed lengths.
template <bool kOpaque, bool kPairs>
inline void TapsOf(EnginePixel& out, const EnginePixel* s, const EnginePixel* u, SInt32 count,
                   const SInt32* w) {
    switch (count) {
    case 1:
        Taps<1, kOpaque, kPairs>(out, s, u, w);
        break;
    case 2:
        Taps<2, kOpaque, kPairs>(out, s, u, w);
        break;
    case 3:
        Taps<3, kOpaque, kPairs>(out, s, u, w);
        break;
    default:
        Taps<4, kOpaque, kPairs>(out, s, u, w);
        break;
    }
}

inline EnginePixel Opaque(EnginePixel p, bool opaque) {
    if (opaque)
        p.alpha = Channel(kEngineChannelMax);
    return p;
}

} // namespace

AspectResample::AspectResample(Host* host, const PixWorld& source, const PixWorld& destination,
                               bool opaque)
    : HostDependent(host), fSource(&source), fDestination(&destination), fOpaque(opaque ? 1 : 0) {
    const SInt32 sw = source.Width();
    const SInt32 sh = source.Height();
    const SInt32 dw = destination.Width();
    const SInt32 dh = destination.Height();
    fDestWidth = dw;
    fLastSourceColumn = sw - 1;
    fUpsampling = dw >= sw ? 1 : 0;

    // Images without pixels have nothing to resample.
    if (!source.Valid() || !destination.Valid() || sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0)
        fMode = kNotUsable;
    else if (sh == dh && sw < 3 * dw)
        fMode = kSameHeight;
    else if (sh == 2 * dh && sw == 2 * dw)
        fMode = kHalveBoth;
    else if (sh == 2 * dh && sw < 3 * dw)
        fMode = kHalveHeight;
    else
        fMode = kNotUsable;

    // An upper bound on the columns a span touches; the value 2 marks a row that is not narrowed,
    // which ResampleLine treats specially at its right end.
    if (dw >= sw)
        fTaps = 2;
    else if (sw / 2 < dw)
        fTaps = 3;
    else
        fTaps = 4;

    fUsable = fMode != kNotUsable ? 1 : 0;
    if (!fUsable)
        return;
    // Without a host the weighted form is used. The column table is needed either way, since the
    // nearest form reads its first column.
    fNearest = host != nullptr && host->GetQuality() == 1;
    BuildColumnTables(sw);
}

AspectResample::~AspectResample() = default;

SInt32 AspectResample::GetDestinationRows() const {
    return fDestination->Height();
}

// Destination column i covers the source span from sw i / dw to sw (i + 1) / dw, and each touched
// column weighs by its share of it. For 5 columns into 2, the first span is 0 to 2.5 with weights
// 102, 102 and 52, the second 2.5 to 5 with 51, 102 and 103. The last weight takes what truncation
// left over, so the sum is exactly 256.
void AspectResample::BuildColumnTables(SInt32 sourceWidth) {
    const SInt32 dw = fDestWidth;
    fColumns.reset(new ColumnTaps[size_t(dw)]);

    const float sw = float(sourceWidth);
    const float fdw = float(dw);
    for (SInt32 i = 0; i < dw; ++i) {
        const float n = sw * float(i) / fdw;
        const float p = sw * float(i + 1) / fdw;
        const SInt32 first = SInt32(n);
        // The small step back keeps a span that ends on a column boundary from taking in the next
        // column: an end of 2.0 gives column 1.
        SInt32 last = SInt32(p - 0.00001f);
        // In single precision p - 0.00001 is p itself from 256 on, so the
        // last column's span can end one column past the row: keep every
        // tap inside it.
        last = std::clamp(last, first, std::min(fLastSourceColumn, first + 3));

        SInt32 w[4] = {0, 0, 0, 0};
        if (last == first) {
            w[0] = 256;
        } else {
            const float width = p - n;
            w[0] = SInt32((float(first + 1) - n) * 256.0f / width);
            switch (last - first) {
            case 1:
                w[1] = 256 - w[0];
                break;
            case 2:
                w[1] = SInt32(256.0f / width);
                w[2] = 256 - w[1] - w[0];
                break;
            default:
                w[1] = SInt32(256.0f / width);
                // A wholly covered third column weighs no more than the second, and the rest goes
                // to the fourth: the span 2.9 to 5.8 gives 8, 88, 88 and 72.
                w[2] = std::min(256 - w[1] - w[0], w[1]);
                w[3] = 256 - w[2] - w[1] - w[0];
                break;
            }
        }
        ColumnTaps& column = fColumns[i];
        column.first = first;
        column.count = 4;
        // Trailing taps of weight zero are dropped, so the sums do not read pixels that add
        // nothing; one tap is always kept.
        while (column.count > 1 && w[column.count - 1] == 0)
            --column.count;
        for (SInt32 t = 0; t < 4; ++t)
            column.weight[t] = w[t];
    }
}

void AspectResample::ResampleRow(SInt32 row) const {
    switch (fMode) {
    case kSameHeight:
        ResampleLine(row);
        break;
    case kHalveBoth:
        ResampleLineHalf(row);
        break;
    case kHalveHeight:
        ResampleLineHalfHeight(row);
        break;
    default:
        break;
    }
}

// Every weighted sum below equals the two-tap form s1 + (w0 (s0 - s1) >> 8)
// and the copy of s0 for a full weight, because the weights add up to 256.
void AspectResample::ResampleLine(SInt32 row) const {
    const EnginePixel* s = fSource->LineStart(row);
    EnginePixel* d = fDestination->LineStart(row);
    const SInt32 dw = fDestWidth;
    const bool opaque = fOpaque != 0;
    const ColumnTaps* columns = fColumns.get();
    if (fNearest) {
        for (SInt32 i = 0; i < dw; ++i)
            d[i] = Opaque(s[columns[i].first], opaque);
        return;
    }
    if (opaque)
        for (SInt32 i = 0; i < dw; ++i)
            TapsOf<true, false>(d[i], s + columns[i].first, nullptr, columns[i].count,
                                columns[i].weight);
    else
        for (SInt32 i = 0; i < dw; ++i)
            TapsOf<false, false>(d[i], s + columns[i].first, nullptr, columns[i].count,
                                 columns[i].weight);
    // When the row is not narrowed, the last span is at most one column wide and ends at the row's
    // edge, so it is the last source column alone; copying it keeps rounding of the span's start
    // from mixing in its neighbour.
    if (fTaps == 2)
        d[dw - 1] = Opaque(s[fLastSourceColumn], opaque);
}

void AspectResample::ResampleLineHalf(SInt32 row) const {
    const EnginePixel* a = fSource->LineStart(2 * row);
    const EnginePixel* b = fSource->LineStart(2 * row + 1);
    EnginePixel* d = fDestination->LineStart(row);
    const SInt32 dw = fDestWidth;
    const bool opaque = fOpaque != 0;
    if (fNearest) {
        for (SInt32 i = 0; i < dw; ++i)
            d[i] = Opaque(a[2 * i], opaque);
        return;
    }
    // The loops share i: each takes whole groups and leaves the rest to the next. With 16-bit
    // channels and AVX2, a width of 7 goes as 4, 2 and 1.
    SInt32 i = 0;
#if defined(__SSE2__)
#if ZKT_IS_16BIT
#if defined(__GNUC__) && defined(__x86_64__)
    if (HalveAvx2())
        for (; i + 4 <= dw; i += 4)
            avx2::HalveFour(a + 2 * i, b + 2 * i, d + i, opaque);
#endif
    for (; i + 2 <= dw; i += 2)
        sse2::HalveTwo(a + 2 * i, b + 2 * i, d + i, opaque);
#else
    for (; i + 4 <= dw; i += 4)
        sse2::HalveFour(a + 2 * i, b + 2 * i, d + i, opaque);
#endif
#endif
    for (; i < dw; ++i) {
        const Channel* p = Channels(a[2 * i]);
        const Channel* q = Channels(a[2 * i + 1]);
        const Channel* u = Channels(b[2 * i]);
        const Channel* v = Channels(b[2 * i + 1]);
        // The mean of the 2 by 2 block is cut, not rounded: 1, 2, 2 and 2 give 1.
        UInt32 sum[4];
        for (int c = 0; c < 4; ++c)
            sum[c] = (UInt32(p[c]) + q[c] + u[c] + v[c]) >> 2;
        EnginePixel& out = d[i];
        out.alpha = opaque ? Channel(kEngineChannelMax) : Channel(sum[0]);
        out.red = Channel(sum[1]);
        out.green = Channel(sum[2]);
        out.blue = Channel(sum[3]);
    }
}

void AspectResample::ResampleLineHalfHeight(SInt32 row) const {
    const EnginePixel* a = fSource->LineStart(2 * row);
    const EnginePixel* b = fSource->LineStart(2 * row + 1);
    EnginePixel* d = fDestination->LineStart(row);
    const SInt32 dw = fDestWidth;
    const bool opaque = fOpaque != 0;
    const ColumnTaps* columns = fColumns.get();
    if (fNearest) {
        for (SInt32 i = 0; i < dw; ++i)
            d[i] = Opaque(a[columns[i].first], opaque);
        return;
    }
    // Both rows are summed before the single shift, so precision is lost once: 10 over 13 at full
    // weight gives 5888 >> 9 = 11.
    for (SInt32 i = 0; i < dw; ++i) {
        const SInt32 first = columns[i].first;
        if (opaque)
            TapsOf<true, true>(d[i], a + first, b + first, columns[i].count, columns[i].weight);
        else
            TapsOf<false, true>(d[i], a + first, b + first, columns[i].count, columns[i].weight);
    }
}

void AspectResample::Resample() {
    if (!fUsable)
        return;
    // A group count of 0 lets the process choose the number of bands from the queue.
    AspectResampleProcess process(GetHost(), *this, GetDestinationRows(), 0);
    process.Run();
}

AspectResampleProcess::AspectResampleProcess(Host* host, const AspectResample& resampler,
                                             SInt32 rowCount, SInt32 groupCount)
    : LineGroup(host), fResampler(resampler) {
    fQueue = host != nullptr ? host->GetBankQueue() : nullptr;
    // The calling thread counts as one more worker. Without a queue there is a single band, and
    // short images keep the default run length.
    if (groupCount == 0) {
        groupCount = fQueue != nullptr ? WholeRoundBands(fQueue->GetWorkerCount() + 1) : 1;
        if (fQueue != nullptr && rowCount >= kMinLinesForRuns)
            fRunRows = kRunLines;
    }
    groupCount = std::min<SInt32>(groupCount, kMaxSequences);
    LineGroupSetup(rowCount, groupCount, 0);
    // The calling thread would only wait: it takes bands too.
    SetCallerRunsBands(true);
}

void AspectResampleProcess::Run() {
    // All bands draw from this one set of runs, whatever band they were started as, so a band that
    // finishes early takes more rows.
    LineRuns runs = CutRuns(fRunRows);
    RunBands(fQueue, kNoAbortPolling, [this, &runs](SInt32, SInt32, SInt32) {
        for (SInt32 first, last; runs.Take(first, last);)
            ResampleRows(first, last);
    });
}

void AspectResampleProcess::ResampleRows(SInt32 first, SInt32 last) const {
    // The last row is inclusive.
    for (SInt32 row = first; row <= last; ++row)
        fResampler.ResampleRow(row);
}

ZKT_END_NAMESPACE
