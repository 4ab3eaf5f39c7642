/*
 * Averages an image down to a small map of blocks, lets those blocks be scattered, and paints the
 * map back at the size of the destination. The constructor does the averaging: BlockCount settles
 * the number of blocks and the scale for each direction, then MakeBlockMap fills fBlockMap. Shift
 * works in place on that map and uses the scales to turn source pixels into blocks, so it has to
 * run before DrawPixelated to show. A reduction that finds no memory clears fDrawable, after which
 * drawing returns false.
 */
#include "Pixelator.h"

#include "PixelShifter.h"
#include "ScaledResample.h"
#include "foundation/FloatToInt.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

ZKT_BEGIN_NAMESPACE

namespace {

constexpr double kLeastAmount = 1e-17;
constexpr double kMostBlocks = 300.0;
constexpr SInt32 kThird = 21845; // one third in 16.16

// Blocks along one side of the given length, and the scale from source
// pixels to blocks.
SInt32 BlockCount(SInt32 length, double amount, double& scale) {
    scale = 1;
    // Written as a negated comparison so that a NaN amount also keeps the full length.
    if (!(amount > kLeastAmount))
        return length;
    // With d = 300^amount the block count comes to 300 / d, whatever the length. A side of 600 at
    // amount 0.5 has d = 17.32, a scale of about 0.0289 and 17 blocks.
    const double d = std::max(std::pow(kMostBlocks, amount), 1.0);
    scale = 1.0 / ((double(length) / kMostBlocks) * d);
    // At amount 1 the product is one block, and the lower limit catches a rounding error that
    // would truncate it to 0.
    return std::max(TruncToSInt32(double(length) * scale), 1);
}

// From three channels to two: each end pulled a third toward the middle.
inline EngineChannel Third(SInt32 end, SInt32 middle) {
    // When three cells become two, each new cell covers one end and half of the middle, hence
    // weights of two thirds and one third. The shift rounds down: 0 pulled toward 300 gives 99,
    // 300 pulled toward 0 gives 200.
    return EngineChannel(end + (((middle - end) * kThird) >> 16));
}

inline EngineChannel Mean3(SInt32 a, SInt32 b, SInt32 c) {
    return EngineChannel(std::min((a + b + c) / 3, SInt32(kEngineChannelMax)));
}

EnginePixel ThirdPixel(const EnginePixel& end, const EnginePixel& middle) {
    EnginePixel p;
    p.alpha = Third(end.alpha, middle.alpha);
    p.red = Third(end.red, middle.red);
    p.green = Third(end.green, middle.green);
    p.blue = Third(end.blue, middle.blue);
    return p;
}

EnginePixel MeanPixel(const EnginePixel& a, const EnginePixel& b, const EnginePixel& c) {
    EnginePixel p;
    p.alpha = Mean3(a.alpha, b.alpha, c.alpha);
    p.red = Mean3(a.red, b.red, c.red);
    p.green = Mean3(a.green, b.green, c.green);
    p.blue = Mean3(a.blue, b.blue, c.blue);
    return p;
}

} // namespace

Pixelator::Pixelator(Host* host, const PixWorld& source, double horizontalAmount,
                     double verticalAmount)
    : HostDependent(host) {
    const SInt32 columns = BlockCount(source.Width(), horizontalAmount, fHorizontalScale);
    const SInt32 rows = BlockCount(source.Height(), verticalAmount, fVerticalScale);
    MakeBlockMap(source, horizontalAmount, verticalAmount, rows, columns);
}

void Pixelator::MakeBlockMap(const PixWorld& source, double horizontalAmount, double verticalAmount,
                             SInt32 rows, SInt32 columns) {
    fBlockMap.Size(ShortRect(0, 0, SInt16(std::max(rows, 3)), SInt16(std::max(columns, 3))));
    if (!fBlockMap.Valid()) {
        PostMemoryAlert();
        return;
    }
    if (!(horizontalAmount > kLeastAmount) && !(verticalAmount > kLeastAmount)) {
        fBlockMap.Duplicate(source);
        return;
    }
    try {
        ScaledResample resample(GetHost(), source, fBlockMap, 0, 0, float(fBlockMap.Width()),
                                float(fBlockMap.Height()), 0, 0, float(source.Width()),
                                float(source.Height()), false, false);
        if (resample.Valid())
            resample.ResampleInside();
        // Rows go first, and a failure there skips the columns, since the map can no longer be
        // drawn.
        if (rows < 3 && !ReduceRows(rows))
            return;
        if (columns < 3)
            ReduceColumns(columns);
    } catch (...) {
        PostMemoryAlert();
    }
}

// rows is 1 or 2: the three resampled rows become that many.
bool Pixelator::ReduceRows(SInt32 rows) {
    const SInt32 width = fBlockMap.Width();
    PixWorld reduced(width, rows);
    if (!reduced.Valid()) {
        PostMemoryAlert();
        fDrawable = false;
        return false;
    }
    const EnginePixel* r0 = fBlockMap.LineStart(0);
    const EnginePixel* r1 = fBlockMap.LineStart(1);
    const EnginePixel* r2 = fBlockMap.LineStart(2);
    for (SInt32 x = 0; x < width; ++x) {
        if (rows == 2) {
            reduced.LineStart(0)[x] = ThirdPixel(r0[x], r1[x]);
            reduced.LineStart(1)[x] = ThirdPixel(r2[x], r1[x]);
        } else {
            reduced.LineStart(0)[x] = MeanPixel(r0[x], r1[x], r2[x]);
        }
    }
    fBlockMap = reduced;
    return true;
}

bool Pixelator::ReduceColumns(SInt32 columns) {
    // The height comes from the map and not from the source, as ReduceRows may already have
    // shortened it.
    const SInt32 height = fBlockMap.Height();
    PixWorld reduced(columns, height);
    if (!reduced.Valid()) {
        PostMemoryAlert();
        fDrawable = false;
        return false;
    }
    for (SInt32 y = 0; y < height; ++y) {
        const EnginePixel* in = fBlockMap.LineStart(y);
        EnginePixel* out = reduced.LineStart(y);
        if (columns == 2) {
            out[0] = ThirdPixel(in[0], in[1]);
            out[1] = ThirdPixel(in[2], in[1]);
        } else {
            out[0] = MeanPixel(in[0], in[1], in[2]);
        }
    }
    fBlockMap = reduced;
    return true;
}

bool Pixelator::Shift(ShortRect region, bool sorted, double amount, SInt32 seed) {
    if (!(amount > 0))
        return true;
    auto scaled = [](double v, double scale) {
        return SInt16(std::clamp(TruncToSInt32(v * scale), -32768, 32767));
    };
    // The region moves from source pixels to blocks: at a scale of 0.0289 a right edge of 600
    // becomes 17.
    const ShortRect blocks(
        scaled(region.top, fVerticalScale), scaled(region.left, fHorizontalScale),
        scaled(region.bottom, fVerticalScale), scaled(region.right, fHorizontalScale));
    PixelShifter shifter(GetHost(), blocks, nullptr);
    // The converging order ends at this point; the random type itself takes no direction from it.
    const ShortPoint centre(SInt16((blocks.top + blocks.bottom + 1) / 2),
                            SInt16((blocks.left + blocks.right + 1) / 2));
    return shifter.Shift(fBlockMap, 1.0, amount, 0, centre, kShiftRandom,
                         sorted ? kShiftSorted : kShiftConverging, seed);
}

bool Pixelator::DrawPixelated(const PixWorld& destination) const {
    if (!fDrawable || !fBlockMap.Valid() || !destination.Valid())
        return false;
    const SInt32 width = destination.Width(), height = destination.Height();
    const SInt32 mapWidth = fBlockMap.Width(), mapHeight = fBlockMap.Height();
    // At least one entry is allocated even for an empty destination, and the nothrow form turns a
    // failure into an alert and a false result.
    std::unique_ptr<SInt32[]> column(new (std::nothrow) SInt32[size_t(std::max(width, 1))]);
    std::unique_ptr<SInt32[]> row(new (std::nothrow) SInt32[size_t(std::max(height, 1))]);
    if (!column || !row) {
        PostMemoryAlert();
        return false;
    }
    // Each destination column is assigned its map column once, ahead of the pixel loop. With 10
    // columns over 3 blocks, columns 0 to 3 read block 0, 4 to 6 block 1 and 7 to 9 block 2.
    for (SInt32 x = 0; x < width; ++x)
        column[size_t(x)] =
            std::clamp(SInt32(std::floor(double(x) * mapWidth / width)), 0, mapWidth - 1);
    for (SInt32 y = 0; y < height; ++y)
        row[size_t(y)] =
            std::clamp(SInt32(std::floor(double(y) * mapHeight / height)), 0, mapHeight - 1);
    for (SInt32 y = 0; y < height; ++y) {
        const EnginePixel* in = fBlockMap.LineStart(row[size_t(y)]);
        EnginePixel* out = destination.LineStart(y);
        for (SInt32 x = 0; x < width; ++x)
            out[x] = in[column[size_t(x)]];
    }
    return true;
}

ZKT_END_NAMESPACE
