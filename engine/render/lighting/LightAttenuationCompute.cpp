// The order in which the grid points of a light attenuation map are filled:
// the seed points nearest the light, the seed rows and columns through
// them, then the four quadrants, which only read their own points and the
// seeds and so run as four jobs without locks, or in tiles on the queue.
#include "LightAttenuationMap.h"

#include "image/ProcessMap.h"
#include "jobs/Host.h"
#include "jobs/LensFlareTestParms.h"
#include "jobs/LineGroup.h"
#include "jobs/WavefrontTiles.h"
#include "platform/ProcessTimer.h"
#include "render/lightrays/CarriedColors.h"

#include <algorithm>
#include <memory>

ZKT_BEGIN_NAMESPACE

using namespace lightatten;

namespace {

constexpr SInt32 kPollRows = 32;
constexpr SInt32 kQuadrants = 4;

// Finds the two grid lines that enclose the light. Position 3.4 gives 3 and 4, while 3.0 gives 3
// twice, which callers take as a single seed line. Positions outside the frame fall on its first
// or last line.
void SeedLines(float light, SInt32 size, SInt32& first, SInt32& second) {
    // A light that is not a number starts at the first line.
    if (!(light > 0)) {
        first = second = 0;
    } else if (light >= float(size)) {
        first = second = size;
    } else {
        first = SInt32(light);
        second = float(first) == light ? first : first + 1;
    }
}

// Turns a fraction into a rounded 16.16 weight from 0 to 0x10000, so 0.5 gives 32768. The negated
// test sends a NaN, such as 0 / 0 from the callers' divisions, to 0, which leaves all the weight
// on the point's own neighbour.
UInt32 ClampWeight(float v) {
    const float w = v * 65536.0f + 0.5f;
    return w >= 65536.0f ? 0x10000u : !(w > 0) ? 0u : UInt32(w);
}

// The four quadrants as four bands of the engine's job road: one band a
// quadrant, so whatever a quadrant throws reaches the caller after all four
// have ended.
class QuadrantBands : public LineGroup {
public:
    explicit QuadrantBands(Host* host) : LineGroup(host) {
        LineGroupSetup(kQuadrants * kMinSequenceLines, kQuadrants, 0);
    }
    void Run(BankQueue* queue, LightZoomTask* tasks) const {
        // The band number alone picks the quadrant; the line range that comes with it is ignored.
        RunBands(queue, kNoAbortPolling,
                 [tasks](SInt32 band, SInt32, SInt32) { tasks[band].Process(); });
    }
};

// The seed columns above the seed rows and those below, one band each, the
// calling thread taking one too.
class SeedColumnBands : public LineGroup {
public:
    explicit SeedColumnBands(Host* host) : LineGroup(host) {
        LineGroupSetup(2 * kMinSequenceLines, 2, 0);
        SetCallerRunsBands(true);
    }
    template <class Half> void Run(BankQueue* queue, Half&& half) const {
        RunBands(queue, kNoAbortPolling, [&](SInt32 band, SInt32, SInt32) { half(band); });
    }
};

} // namespace

// The numbering must agree with SpanOf: 0 and 1 lie above the light, 0 and 2 to its left.
void LightZoomTask::Process() {
    switch (fQuadrant) {
    case 0:
        fMap->ComputeTopLeftLines();
        break;
    case 1:
        fMap->ComputeTopRightLines();
        break;
    case 2:
        fMap->ComputeBotLeftLines();
        break;
    case 3:
        fMap->ComputeBotRightLines();
        break;
    default:
        break;
    }
}

void LightAttenuationMap::ComputeSeedColumns(SInt32& c0, SInt32& c1) const {
    SeedLines(fLightX, fWidth, c0, c1);
}

// True means that the host stopped the work, and the map may then be only partly filled.
bool LightAttenuationMap::ComputeMap() {
    Host* host = GetHost();
    fAborted = false;
    // A frame without pixels has no light to spread.
    if (fWidth <= 0 || fHeight <= 0)
        return host->ProgressReport(0, 0);
    MakeChannelMap();
    if (host->ProgressReport(0, 0))
        return true;
    // This view needs just the channel map, so no light is spread.
    if (GetOption(kColor) == kColorViewSource)
        return false;
    std::unique_ptr<ProcessTimer> timer;
    if (gLensFlareTestParms[kStepTimingParm] == 2)
        timer = std::make_unique<ProcessTimer>("ComputeMap Main code");

    ComputeFirstLines();
    // A nonzero test parameter selects a serial path that finishes whole rows one after another.
    if (gLensFlareTestParms[0] != 0) {
        ComputeLinesAboveLightSource();
        if (fAborted || host->ProgressReport(0, 0))
            return true;
        ComputeLinesBelowLightSource();
        if (fAborted || host->ProgressReport(0, 0))
            return true;
    } else {
        // Above and below only read the seed rows and their own side.
        auto seedColumns = [this](SInt32 half) {
            // Each half moves away from the light, because a row reads the one before it. The
            // halves write different rows and can run at the same time.
            if (half == 0)
                for (SInt32 row = fTopSeedRow - 1; row >= 0; --row)
                    ComputeScratchColumns(row, row + 1);
            else
                for (SInt32 row = fBottomSeedRow + 1; row <= fHeight; ++row)
                    ComputeScratchColumns(row, row - 1);
        };
        if (BankQueue* queue = host->GetBankQueue()) {
            // The columns must be complete before any quadrant starts, since the first column of a
            // quadrant takes its neighbour from a seed column.
            SeedColumnBands(host).Run(queue, seedColumns);
            ComputeQuadrantTiles(queue);
        } else {
            seedColumns(0);
            seedColumns(1);
            LightZoomTask tasks[kQuadrants] = {{this, 0}, {this, 1}, {this, 2}, {this, 3}};
            QuadrantBands(host).Run(nullptr, tasks);
        }
    }
    timer.reset();
    const bool stop = host->ProgressReport(0, 0);
    // An abort noticed inside a quadrant counts even if the host's last answer is no.
    return fAborted || stop;
}

void LightAttenuationMap::ComputeFirstLines() {
    SeedLines(fLightY, fHeight, fTopSeedRow, fBottomSeedRow);
    ComputeScratchLines();
}

void LightAttenuationMap::ComputeScratchPoint(SInt32 row, SInt32 col) {
    const float dist2 = Dist2(row, col);
    // A seed point has no predecessor, so its own raw intensity stands in for the incoming light.
    const SInt32 raw = std::min(ComputeRawIntensity(row, col), kFullLight);
    Attenuation(raw, raw, dist2, row, col); // only its view paint
    // The capped raw value goes into one map and the matted one into the other; later points read
    // the second as their incoming light.
    fIntensityMap->SetMapValue(row, col, raw);
    if (dist2 > fOuterBlend2)
        fMaskedMap->SetMapValue(row, col, 0);
    else
        StoreMattedIntensity(row, col, dist2, raw);
    if (fHasColor)
        ComputeRawSourcePixel(row, col);
}

void LightAttenuationMap::ComputeScratchLines() {
    SInt32 c0, c1;
    ComputeSeedColumns(c0, c1);
    // There are one, two or four seed points. A light at column 3.0 and row 5.5 has two: rows 5
    // and 6 in column 3.
    const bool twoRows = fTopSeedRow != fBottomSeedRow;
    ComputeScratchPoint(fTopSeedRow, c0);
    if (twoRows)
        ComputeScratchPoint(fBottomSeedRow, c0);
    if (c1 != c0) {
        ComputeScratchPoint(fTopSeedRow, c1);
        if (twoRows)
            ComputeScratchPoint(fBottomSeedRow, c1);
    }
    for (SInt32 col = c0 - 1; col >= 0; --col) {
        // The two rows advance together, column by column, because each point reads the previous
        // column of both. Finishing one row first would read points of the other that are not
        // filled yet.
        ComputeScratchLineIntensity(fTopSeedRow, fBottomSeedRow, col, col + 1);
        if (twoRows)
            ComputeScratchLineIntensity(fBottomSeedRow, fTopSeedRow, col, col + 1);
    }
    // The grid has one more column and one more row than the frame has pixels, hence the inclusive
    // end.
    for (SInt32 col = c1 + 1; col <= fWidth; ++col) {
        ComputeScratchLineIntensity(fTopSeedRow, fBottomSeedRow, col, col - 1);
        if (twoRows)
            ComputeScratchLineIntensity(fBottomSeedRow, fTopSeedRow, col, col - 1);
    }
}

// One point of a seed line or column: the ray crosses the previous line
// between the point's own neighbour there (p, weight 1 - w) and the other
// seed line's (q, weight w).
void LightAttenuationMap::ComputeSeedStep(SInt32 row, SInt32 col, SInt32 pRow, SInt32 pCol,
                                          SInt32 qRow, SInt32 qCol, UInt32 w) {
    const float dist2 = Dist2(row, col);
    const SInt32 raw = ComputeRawIntensity(row, col);
    const SInt32 P = fMaskedMap->MapValue(pRow, pCol);
    const SInt32 Q = fMaskedMap->MapValue(qRow, qCol);
    // Mixes the two earlier points by weight: P 1000, Q 2000 and w 0x4000 give 1250. The product
    // needs 64 bits, as a difference times a 16.16 weight can exceed 32.
    const SInt32 prev = SInt32(int64_t(P) + ((int64_t(Q - P) * w) >> 16));
    if (fHasColor) {
        const Pix64 a = fColorMap.Pixel(pRow, pCol);
        const Pix64 b = fColorMap.Pixel(qRow, qCol);
        // The colours are weighted by alpha as well as by position, so a transparent neighbour
        // adds no colour. With both alphas 255 and w 0x4000 the weights are 382 and 127.
        MixTwoPixelsWeighted(a, b, fColorMap.Pixel(row, col),
                             UInt32((uint64_t(a.alpha) * (0x10000u - w)) >> 15),
                             UInt32((uint64_t(b.alpha) * w) >> 15));
    }
    const SInt32 t = Attenuation(prev, raw, dist2, row, col);
    FinishPoint(row, col, dist2, prev, raw, t);
}

// A light off the frame can put the crossing beyond the other line; with
// one seed line both neighbours are the same point anyway.
void LightAttenuationMap::ComputeScratchLineIntensity(SInt32 row, SInt32 otherRow, SInt32 col,
                                                      SInt32 prevCol) {
    // The ratio is how far the ray shifts across the rows over one column step. For the seed
    // columns the two distances change places.
    ComputeSeedStep(row, col, row, prevCol, otherRow, prevCol, ClampWeight(fDY[row] / fDX[col]));
}

void LightAttenuationMap::ComputeScratchColumns(SInt32 row, SInt32 prevRow) {
    SInt32 c0, c1;
    ComputeSeedColumns(c0, c1);
    ComputeScratchColumnIntensity(row, prevRow, c0, c1);
    // Both points read only the previous row, so neither depends on the other.
    if (c1 != c0)
        ComputeScratchColumnIntensity(row, prevRow, c1, c0);
}

void LightAttenuationMap::ComputeScratchColumnIntensity(SInt32 row, SInt32 prevRow, SInt32 col,
                                                        SInt32 otherCol) {
    ComputeSeedStep(row, col, prevRow, col, prevRow, otherCol, ClampWeight(fDX[col] / fDY[row]));
}

void LightAttenuationMap::ComputeLineLeft(SInt32 row, SInt32 prevRow) {
    SInt32 c0, c1;
    ComputeSeedColumns(c0, c1);
    // Runs outward from the seed column and hands each point its neighbours on the side of the
    // light. With c0 at 0 there is nothing to do.
    for (SInt32 col = c0 - 1; col >= 0; --col)
        ComputeLinePoint(row, col, prevRow, col + 1);
}

void LightAttenuationMap::ComputeLineRight(SInt32 row, SInt32 prevRow) {
    SInt32 c0, c1;
    ComputeSeedColumns(c0, c1);
    for (SInt32 col = c1 + 1; col <= fWidth; ++col)
        ComputeLinePoint(row, col, prevRow, col - 1);
}

bool LightAttenuationMap::QuadrantStops(SInt32 row) {
    // The host is asked only at rows divisible by 32, to keep polling cheap, so a quadrant can go
    // on for up to 31 rows after an abort.
    if (row % kPollRows != 0)
        return false;
    // One quadrant's abort stops the others through this flag. Relaxed order is enough because no
    // other data is read on the strength of it.
    if (fAborted.load(std::memory_order_relaxed))
        return true;
    if (GetHost()->ProgressReport(0, 0)) {
        fAborted = true;
        return true;
    }
    return false;
}

void LightAttenuationMap::ComputeTopLeftLines() {
    for (SInt32 row = fTopSeedRow - 1; row >= 0; --row) {
        ComputeLineLeft(row, row + 1);
        if (QuadrantStops(row))
            return;
    }
}

void LightAttenuationMap::ComputeTopRightLines() {
    for (SInt32 row = fTopSeedRow - 1; row >= 0; --row) {
        ComputeLineRight(row, row + 1);
        if (QuadrantStops(row))
            return;
    }
}

void LightAttenuationMap::ComputeBotLeftLines() {
    for (SInt32 row = fBottomSeedRow + 1; row <= fHeight; ++row) {
        ComputeLineLeft(row, row - 1);
        if (QuadrantStops(row))
            return;
    }
}

void LightAttenuationMap::ComputeBotRightLines() {
    for (SInt32 row = fBottomSeedRow + 1; row <= fHeight; ++row) {
        ComputeLineRight(row, row - 1);
        if (QuadrantStops(row))
            return;
    }
}

// Describes a quadrant by its first row and column next to the seeds, its direction and its size.
// With height 10 and bottom seed row 6, the lower quadrants start at row 7 and have 4 rows, 7 to
// 10; with c0 at 3, the left ones take columns 2, 1 and 0.
LightAttenuationMap::QuadrantSpan LightAttenuationMap::SpanOf(UInt8 quadrant) const {
    SInt32 c0, c1;
    ComputeSeedColumns(c0, c1);
    QuadrantSpan q;
    const bool above = quadrant < 2;
    const bool left = quadrant == 0 || quadrant == 2;
    q.first = above ? fTopSeedRow - 1 : fBottomSeedRow + 1;
    q.step = above ? -1 : 1;
    q.rows = std::max(above ? fTopSeedRow : fHeight - fBottomSeedRow, 0);
    q.colFirst = left ? c0 - 1 : c1 + 1;
    q.colStep = left ? -1 : 1;
    q.columns = std::max(left ? c0 : fWidth - c1, 0);
    return q;
}

// Tile indices count away from the light and include both ends. With colFirst 2 and colStep -1, j0
// 0 and j1 2 cover columns 2 down to 0.
void LightAttenuationMap::ComputeTile(UInt8 quadrant, long i0, long i1, long j0, long j1) {
    const QuadrantSpan q = SpanOf(quadrant);
    const SInt32 c0 = q.colFirst + SInt32(j0) * q.colStep;
    const SInt32 c1 = q.colFirst + SInt32(j1) * q.colStep;
    for (SInt32 i = SInt32(i0); i <= SInt32(i1); ++i) {
        const SInt32 row = q.first + i * q.step;
        for (SInt32 col = c0;; col += q.colStep) {
            ComputeLinePoint(row, col, row - q.step, col - q.colStep);
            // The end is tested for equality after the work, since the step may be negative and
            // the last column belongs to the tile.
            if (col == c1)
                break;
        }
        // The strips next to the seed columns poll as the whole quadrants did.
        if (j0 == 0 && QuadrantStops(row))
            return;
    }
}

void LightAttenuationMap::ComputeQuadrantTiles(BankQueue* queue) {
    // The spans are worked out from the seed rows on demand, so those fields must not change while
    // tiles are running.
    WavefrontTiles::RunQuadrants(
        GetHost(), queue, [&](UInt8 quadrant) { return SpanOf(quadrant); },
        [&] { return fAborted.load(); },
        [&](const WavefrontTile& t) { ComputeTile(UInt8(t.region), t.i0, t.i1, t.j0, t.j1); });
}

void LightAttenuationMap::ComputeLine(SInt32 row, SInt32 prevRow) {
    // The seed columns come first because both sides of the row start from them.
    ComputeScratchColumns(row, prevRow);
    ComputeLineLeft(row, prevRow);
    ComputeLineRight(row, prevRow);
}

void LightAttenuationMap::ComputeLinesAboveLightSource() {
    for (SInt32 row = fTopSeedRow - 1; row >= 0; --row) {
        ComputeLine(row, fTopSeedRow);
        // The field moves along with the work, so it names the last finished row and ends at 0.
        // ComputeFirstLines sets it anew for the next map.
        fTopSeedRow = row;
        if (QuadrantStops(row))
            return;
    }
}

void LightAttenuationMap::ComputeLinesBelowLightSource() {
    for (SInt32 row = fBottomSeedRow + 1; row <= fHeight; ++row) {
        ComputeLine(row, fBottomSeedRow);
        // Moves downward in the same way and ends at fHeight, the last grid row.
        fBottomSeedRow = row;
        if (QuadrantStops(row))
            return;
    }
}

ZKT_END_NAMESPACE
