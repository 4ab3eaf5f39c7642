/*
 * Resamples an image row by row for three size relations: equal height, both sides halved, or
 * height halved with a free width. The constructor picks the mode and builds, per destination
 * column, a first source column, up to four weights and a tap count. ResampleRow then only reads
 * these tables and writes its own destination row, so rows can be done in any order. Resample
 * splits the rows into bands and runs them through the host's queue when there is one. For other
 * sizes both calls do nothing.
 */
#include "AspectResample.h"

#include "BankQueue.h"
#include "NothrowArray.h"

#include <algorithm>

ZKT_BEGIN_NAMESPACE

namespace {

using Channel = decltype(EnginePixel::alpha);

// Weighted sum of n taps of one row, per channel, shifted right by `shift`.
// Channel sums stay within 32 bits: the weights add up to 256.
template <bool kOpaque>
inline void WeightedTaps(EnginePixel& out, const EnginePixel* s, const SInt32* w, SInt32 n,
                         SInt32 shift) {
    // 32 bits suffice even in the 16-bit build: 0x8000 times a total weight of 256 is 2^23.
    UInt32 a = 0, r = 0, g = 0, b = 0;
    for (SInt32 t = 0; t < n; ++t) {
        const UInt32 wt = UInt32(w[t]);
        if (!kOpaque)
            a += wt * s[t].alpha;
        r += wt * s[t].red;
        g += wt * s[t].green;
        b += wt * s[t].blue;
    }
    out.alpha = kOpaque ? Channel(kEngineChannelMax) : Channel(a >> shift);
    out.red = Channel(r >> shift);
    out.green = Channel(g >> shift);
    out.blue = Channel(b >> shift);
}

// The same over the sums of two rows.
template <bool kOpaque>
inline void WeightedTapPairs(EnginePixel& out, const EnginePixel* s, const EnginePixel* u,
                             const SInt32* w, SInt32 n) {
    UInt32 a = 0, r = 0, g = 0, b = 0;
    for (SInt32 t = 0; t < n; ++t) {
        const UInt32 wt = UInt32(w[t]);
        if (!kOpaque)
            a += wt * (UInt32(s[t].alpha) + u[t].alpha);
        r += wt * (UInt32(s[t].red) + u[t].red);
        g += wt * (UInt32(s[t].green) + u[t].green);
        b += wt * (UInt32(s[t].blue) + u[t].blue);
    }
    // Eight bits undo the weights and one halves the sum of the two rows: 100 over 50 at weight
    // 256 gives 38400 >> 9 = 75.
    out.alpha = kOpaque ? Channel(kEngineChannelMax) : Channel(a >> 9);
    out.red = Channel(r >> 9);
    out.green = Channel(g >> 9);
    out.blue = Channel(b >> 9);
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

    // The modes with a free width require sw < 3 * dw, so a destination column spans fewer than
    // three source columns and touches at most four, the number of weights stored.
    if (dw >= sw)
        fTaps = 2;
    else if (sw / 2 < dw)
        fTaps = 3;
    else
        fTaps = 4;

    fUsable = fMode != kNotUsable ? 1 : 0;
    // Leaves before the tables are built, since their arithmetic divides by the destination width.
    if (!fUsable)
        return;
    // Quality 1 takes a single source pixel instead of averaging.
    fNearest = host != nullptr && host->GetQuality() == 1;
    BuildColumnTables(sw);
}

AspectResample::~AspectResample() = default;

SInt32 AspectResample::GetDestinationRows() const {
    return fDestination->Height();
}

void AspectResample::BuildColumnTables(SInt32 sourceWidth) {
    const SInt32 dw = fDestWidth;
    fFirstColumn.reset(new SInt32[dw]);
    for (auto& w : fWeights)
        w.reset(new SInt32[dw]);
    fTapCount.reset(new UInt8[dw]);

    const float sw = float(sourceWidth);
    const float fdw = float(dw);
    for (SInt32 i = 0; i < dw; ++i) {
        // Destination column i covers the source from n to p. The small amount taken off p keeps a
        // span ending exactly on a column edge, such as 3.0, from reaching into the next column.
        const float n = sw * float(i) / fdw;
        const float p = sw * float(i + 1) / fdw;
        const SInt32 first = SInt32(n);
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
            // Each weight is the share of the span lying in its column, and the last one takes the
            // remainder so that truncation never changes the total of 256. From 150 to 100
            // columns, column 1 spans 1.5 to 3.0: w[0] is 85 and w[1] is 171.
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
                // Column 2 is covered completely, so it gets no more than w[1], and the rest goes
                // to the last tap. From 280 to 100 columns, column 1 spans 2.8 to 5.6 and gets 18,
                // 91, 91 and 56.
                w[2] = std::min(256 - w[1] - w[0], w[1]);
                w[3] = 256 - w[2] - w[1] - w[0];
                break;
            }
        }
        fFirstColumn[i] = first;
        SInt32 taps = 4;
        // Weights past the last covered column are 0, so the trimmed count keeps the row loops
        // from reading beyond it. At least one tap remains.
        while (taps > 1 && w[taps - 1] == 0)
            --taps;
        fTapCount[i] = UInt8(taps);
        for (SInt32 t = 0; t < 4; ++t)
            fWeights[t][i] = w[t];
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
    if (fNearest) {
        for (SInt32 i = 0; i < dw; ++i)
            d[i] = Opaque(s[fFirstColumn[i]], opaque);
        return;
    }
    SInt32 w[4];
    for (SInt32 i = 0; i < dw; ++i) {
        // The weights are stored in one array per tap, so a column's four are gathered here for
        // the sum.
        for (SInt32 t = 0; t < 4; ++t)
            w[t] = fWeights[t][i];
        const EnginePixel* taps = s + fFirstColumn[i];
        if (opaque)
            WeightedTaps<true>(d[i], taps, w, fTapCount[i], 8);
        else
            WeightedTaps<false>(d[i], taps, w, fTapCount[i], 8);
    }
    // At equal or greater width the last column is set to the last source pixel, whatever the
    // weights gave.
    if (fTaps == 2)
        d[dw - 1] = Opaque(s[fLastSourceColumn], opaque);
}

void AspectResample::ResampleLineHalf(SInt32 row) const {
    // The mode demands exactly twice the rows and columns, so the second row and the pixel at 2 *
    // i + 1 exist. The column tables are not used here.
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
    for (SInt32 i = 0; i < dw; ++i) {
        const EnginePixel& p = a[2 * i];
        const EnginePixel& q = a[2 * i + 1];
        const EnginePixel& u = b[2 * i];
        const EnginePixel& v = b[2 * i + 1];
        EnginePixel& out = d[i];
        // The sum of four is truncated, not rounded: 10, 11, 11 and 11 give 43 >> 2 = 10.
        out.alpha = opaque ? Channel(kEngineChannelMax)
                           : Channel((UInt32(p.alpha) + q.alpha + u.alpha + v.alpha) >> 2);
        out.red = Channel((UInt32(p.red) + q.red + u.red + v.red) >> 2);
        out.green = Channel((UInt32(p.green) + q.green + u.green + v.green) >> 2);
        out.blue = Channel((UInt32(p.blue) + q.blue + u.blue + v.blue) >> 2);
    }
}

void AspectResample::ResampleLineHalfHeight(SInt32 row) const {
    const EnginePixel* a = fSource->LineStart(2 * row);
    const EnginePixel* b = fSource->LineStart(2 * row + 1);
    EnginePixel* d = fDestination->LineStart(row);
    const SInt32 dw = fDestWidth;
    const bool opaque = fOpaque != 0;
    // The nearest form reads the upper row of the pair only.
    if (fNearest) {
        for (SInt32 i = 0; i < dw; ++i)
            d[i] = Opaque(a[fFirstColumn[i]], opaque);
        return;
    }
    SInt32 w[4];
    for (SInt32 i = 0; i < dw; ++i) {
        for (SInt32 t = 0; t < 4; ++t)
            w[t] = fWeights[t][i];
        const SInt32 first = fFirstColumn[i];
        if (opaque)
            WeightedTapPairs<true>(d[i], a + first, b + first, w, fTapCount[i]);
        else
            WeightedTapPairs<false>(d[i], a + first, b + first, w, fTapCount[i]);
    }
}

void AspectResample::Resample() {
    if (!fUsable)
        return;
    AspectResampleProcess process(GetHost(), *this, GetDestinationRows(), 0);
    process.Run();
}

AspectResampleProcess::AspectResampleProcess(Host* host, const AspectResample& resampler,
                                             SInt32 rowCount, SInt32 groupCount)
    : LineGroup(host), fResampler(resampler) {
    fQueue = host != nullptr ? host->GetBankQueue() : nullptr;
    // A count of 0, as Resample passes, asks for the default: two bands per processor with a
    // queue, a single one without.
    if (groupCount == 0)
        groupCount = fQueue != nullptr ? 2 * CountProcessors() : 1;
    groupCount = std::min<SInt32>(groupCount, kMaxSequences);
    LineGroupSetup(rowCount, groupCount, 0);
}

void AspectResampleProcess::Run() {
    const SInt32 count = GetNumSequences();
    if (count <= 0)
        return;
    NothrowArray<AspectResampleLineSequence> jobs{size_t(count)};
    if (!jobs.Get()) {
        // Without room for the jobs the rows are done here, in one band.
        AspectResampleLineSequence all;
        all.Set(GetHost(), false, &fResampler);
        // From the first band's first line to the last band's last, this covers every row.
        all.SetLines(GetFirstLine(0), GetLastLine(count - 1));
        all.Process();
        return;
    }
    for (SInt32 i = 0; i < count; ++i)
        jobs[i].Set(GetHost(), fQueue != nullptr, &fResampler);
    // The jobs are freed when Run returns and point to the resampler, so this relies on
    // RunSequences having finished with them by then.
    RunSequences(fQueue, jobs.Get());
}

void AspectResampleLineSequence::Process() {
    // The last line is inclusive; a band whose last line lies before its first does nothing.
    for (SInt32 row = fFirstLine; row <= fLastLine; ++row)
        fResampler->ResampleRow(row);
}

ZKT_END_NAMESPACE
