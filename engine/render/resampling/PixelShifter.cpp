/*
 * Displaces the pixels of an image in place, either by swapping pixel pairs or by sorting pixels
 * towards displaced targets. Shift is the entry: the sorted bias hands a copy of the image to
 * ShiftAlgorithm2, while the other biases fill the member fields with the clipped region, ranges
 * and seed, and then run IterateSwapping. That picks a visiting order, and each visited pixel goes
 * through a probability gate, a random offset by shift type, a reflection at the region's edges
 * and a swap. The swap methods rely on the fields Shift has set and on one shared random sequence,
 * so adding, dropping or reordering draws changes the result for a given seed.
 */
#include "PixelShifter.h"

#include "foundation/FloatToInt.h"
#include "foundation/RandomOrder.h"
#include "foundation/WaveTable.h"
#include "render/chooser/PixelChooser.h"
#include "zktport/CRandom.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>

ZKT_BEGIN_NAMESPACE

namespace {

constexpr double kRandMax = 32767.0;

// Chooser map values run 0..1024; the gate compares a draw with them on the
// draw's scale, so a full value always passes.
constexpr SInt32 kChooserToDraw = 32;

// Saturates instead of wrapping: 3000000000 becomes 2147483647.
inline SInt32 Clamp64(SInt64 v) {
    return SInt32(std::clamp<SInt64>(v, INT32_MIN, INT32_MAX));
}

// One pixel of the sorted shift. The target is only a sort key and may lie outside the image; the
// origin says which source pixel to fetch, and its 16 bits hold coordinates up to 32767.
struct ShiftEntry {
    SInt32 targetX;
    SInt32 targetY;
    SInt16 originX;
    SInt16 originY;
};

} // namespace

PixelShifter::PixelShifter(Host* host, ShortRect region, PixelChooser* chooser)
    : HostDependent(host), fRegion(region), fChooser(chooser) {}

// Returns true when there is nothing to do and also after a memory alert; false comes only from
// ShiftAlgorithm2, for a type beyond kShiftRadial. The sorted bias tests probability for zero but
// otherwise ignores it, along with the region and the chooser.
bool PixelShifter::Shift(const PixWorld& image, double probability, double distance, double angle,
                         ShortPoint centre, ShiftType type, ShiftBiasType bias, SInt32 seed) {
    if (distance == 0 || probability == 0)
        return true;
    if (bias == kShiftSorted) {
        // The sorted shift writes lines of the image while later lines may still need the old
        // pixels from them, so it reads from a copy.
        PixWorld copy(image.Box());
        if (!copy.Valid()) {
            PostMemoryAlert();
            return true;
        }
        copy.Duplicate(image);
        return ShiftAlgorithm2(copy, image, distance, angle, centre, type, seed);
    }
    fSwapThreshold = TruncToSInt32(probability * kRandMax);
    fLeft = std::max<SInt32>(fRegion.left, 0);
    fTop = std::max<SInt32>(fRegion.top, 0);
    // Right and bottom are inclusive: a region reaching 200 on an image 100 wide gives fRight 99.
    fRight = std::min<SInt32>(fRegion.right, image.Width()) - 1;
    fBottom = std::min<SInt32>(fRegion.bottom, image.Height()) - 1;
    fWidth = fRight - fLeft + 1;
    fHeight = fBottom - fTop + 1;
    fBias = bias;
    fDistance = distance;
    fCentre = centre;
    fShiftType = type;
    if (fWidth <= 0 || fHeight <= 0 || !image.Valid())
        return true;

    // A null active chooser makes the gate skip the chooser's draw. The map is built here, before
    // any swap reads it.
    fActiveChooser = nullptr;
    if (fChooser != nullptr && !fChooser->GetChooseAll()) {
        if (fChooser->GetChooseNone())
            return true;
        fChooser->MakePixelChooserMap(false, nullptr);
        fActiveChooser = fChooser;
    }

    // Doubled edges serve the reflections: with fRight 99, x = 103 comes back as 198 - 103 = 95.
    // They are 64-bit, like the coordinates they are subtracted from.
    fLeft2 = 2 * SInt64(fLeft);
    fTop2 = 2 * SInt64(fTop);
    fRight2 = 2 * SInt64(fRight);
    fBottom2 = 2 * SInt64(fBottom);
    zkt_srand(unsigned(seed));
    fSeed = seed;

    // Offsets run over a span centred on zero. Width 100 and distance 0.5 give range 50 and half
    // range 25, so a draw of 0 moves by -25 and a draw of 16384 by 0. The vertical span comes from
    // the width too.
    fRange = TruncToSInt32(double(fWidth) * distance);
    fHalfRange = fRange / 2;
    fHorizontalScale = fRange / kRandMax;
    fVerticalHalfRange = fHalfRange;
    fVerticalScale = fHorizontalScale;
    fSine = std::sin(angle);
    fCosine = std::cos(angle);
    // With field rendering vertical offsets double. RadialSwap does not use fSine, so it doubles
    // its own vertical component.
    if (GetFieldRendering()) {
        fVerticalHalfRange = Clamp64(2 * SInt64(fHalfRange));
        fVerticalScale *= 2;
        fSine *= 2;
    }
    IterateSwapping(type, image);
    return true;
}

void PixelShifter::IterateSwapping(ShiftType type, const PixWorld& image) {
    if (fBias == kShiftShuffled) {
        RandomOrder order(fWidth, fHeight, fSeed);
        if (!order.Valid()) {
            PostMemoryAlert();
            return;
        }
        // The order yields indices into the region, row by row, and a negative one ends it; the
        // region's left and top are added back.
        for (SInt32 i = order.Next(); i >= 0; i = order.Next())
            SwapPixels(type, fLeft + i % fWidth, fTop + i / fWidth, image);
        return;
    }
    ConvergingOrder(fLeft, fTop, fRight, fBottom, fCentre.h, fCentre.v,
                    [&](SInt32 x, SInt32 y) { SwapPixels(type, x, y, image); });
}

// Visits the region from the far sides in towards the point (h, v): a far band, then rings, then a
// core symmetric about the point. Some pixels are visited more than once, so the visitor must
// accept repeats. A region under 3 pixels in either direction gets no visits.
void PixelShifter::ConvergingOrder(SInt32 L, SInt32 T, SInt32 R, SInt32 B, SInt32 h, SInt32 v,
                                   const std::function<void(SInt32, SInt32)>& visit) {
    const SInt32 W = R - L + 1, H = B - T + 1;
    if (W < 3 || H < 3)
        return;
    const SInt32 px = std::min(std::max(std::clamp(h, L, R), 1), R - 1);
    const SInt32 py = std::min(std::max(std::clamp(v, T, B), 1), B - 1);
    const SInt32 midX = (L + R + 1) / 2, midY = (T + B + 1) / 2;
    const bool left = px < midX, upper = py < midY;
    const SInt32 nx = std::min(px - L, R - px), ny = std::min(py - T, B - py);
    // X2 and Y2 mirror the nearer edges through the point. With columns 0 to 9, rows 0 to 11 and
    // the point (3, 2), the core is columns 0 to 6 and rows 0 to 4, Wr is 4 and Hr is 8. So c = 4
    // far rows, 11 to 8, go first, and S = 4 rings follow.
    const SInt32 X2 = left ? px + nx : px - nx;
    const SInt32 Y2 = upper ? py + ny : py - ny;
    const SInt32 Wr = W - 2 * nx, Hr = H - 2 * ny;
    const SInt32 c = std::abs(Wr - Hr), S = std::min(Wr, Hr);

    // Far band: the rows (or columns) beyond the band symmetric about the
    // point, from the outside in.
    if (Hr > Wr) {
        for (SInt32 j = 0; j < c; ++j) {
            const SInt32 row = upper ? B - j : T + j;
            for (SInt32 i = 0; L + i < midX; ++i) {
                visit(L + i, row);
                visit(R - i, row);
            }
        }
    } else {
        for (SInt32 j = 0; j < c; ++j) {
            const SInt32 column = left ? R - j : L + j;
            for (SInt32 i = 0; T + i < midY; ++i) {
                visit(column, T + i);
                visit(column, B - i);
            }
        }
    }

    // Rings: one far row and one far column at a time, from both ends in.
    const SInt32 dx = left ? -1 : 1, dy = upper ? -1 : 1;
    const SInt32 XN = left ? L : R, YN = upper ? T : B;
    SInt32 XF = left ? R : L, YF = upper ? B : T;
    // The rings start just inside the far band: in the example above YF moves from 11 to 7.
    if (Hr > Wr)
        YF += c * dy;
    else
        XF += c * dx;
    for (SInt32 s = 0; s < S; ++s) {
        SInt32 a = XF, b = XN;
        const SInt32 m = (XF + XN + 1) / 2;
        // The two ends walk towards each other and stop before the middle, which the two visits
        // after the loop take. From 9 and 0, m is 5: the loop visits 9 to 6 and 0 to 3, then 5 and
        // 4 follow. The guard bounds the walk by the width.
        for (SInt32 guard = W; a != m && guard > 0; --guard) {
            visit(a, YF);
            visit(b, YF);
            a += dx;
            b -= dx;
        }
        visit(a, YF);
        visit(b, YF);
        a = YF;
        b = YN;
        const SInt32 n = (YF + YN + 1) / 2;
        for (SInt32 guard = H; a != n && guard > 0; --guard) {
            visit(XF, a);
            visit(XF, b);
            a += dy;
            b -= dy;
        }
        visit(XF, a);
        visit(XF, b);
        YF += dy;
        XF += dx;
    }

    // Core: the band symmetric about the point, four mirrored visits a step.
    const SInt32 x1 = left ? L : X2, x2 = left ? X2 : R;
    const SInt32 y1 = upper ? T : Y2, y2 = upper ? Y2 : B;
    // Both pairs of indices meet at the point, so its row and column get mirrored visits that
    // coincide.
    for (SInt32 y = y1, yr = y2; y <= py; ++y, --yr)
        for (SInt32 x = x1, xr = x2; x <= px; ++x, --xr) {
            visit(x, y);
            visit(x, yr);
            visit(xr, y);
            visit(xr, yr);
        }
}

// The chooser draws first, and a pixel it rejects uses up no second draw. The strict comparison
// lets nothing pass at threshold 0.
bool PixelShifter::PassesGate(SInt32 column, SInt32 row) {
    if (fActiveChooser != nullptr &&
        zkt_rand() > kChooserToDraw * fActiveChooser->GetMapValue(row, column))
        return false;
    return zkt_rand() < fSwapThreshold;
}

void PixelShifter::SwapPixels(ShiftType type, SInt32 column, SInt32 row, const PixWorld& image) {
    if (type == kShiftRandom)
        RandomSwap(column, row, image);
    else if (type == kShiftDirectional)
        DirectionalSwap(column, row, image);
    else
        RadialSwap(column, row, image);
}

void PixelShifter::RandomSwap(SInt32 column, SInt32 row, const PixWorld& image) {
    if (!PassesGate(column, row))
        return;
    const SInt64 dx = SInt64(TruncToSInt32(zkt_rand() * fHorizontalScale)) - fHalfRange;
    const SInt64 dy = SInt64(TruncToSInt32(zkt_rand() * fVerticalScale)) - fVerticalHalfRange;
    // Each axis reflects on its own here. One reflection may not be enough for a long offset;
    // Exchange clamps what is left outside.
    SInt64 x = column + dx, y = row + dy;
    if (x > fRight)
        x = fRight2 - x;
    if (x < fLeft)
        x = fLeft2 - x;
    if (y > fBottom)
        y = fBottom2 - y;
    if (y < fTop)
        y = fTop2 - y;
    Exchange(column, row, x, y, image);
}

void PixelShifter::DirectionalSwap(SInt32 column, SInt32 row, const PixWorld& image) {
    if (!PassesGate(column, row))
        return;
    const double e = zkt_rand() * fHorizontalScale - fHalfRange;
    SInt64 x = column + SInt64(TruncToSInt32(e * fCosine));
    SInt64 y = row + SInt64(TruncToSInt32(e * fSine));
    ReflectThroughCorner(x, y);
    Exchange(column, row, x, y, image);
}

void PixelShifter::RadialSwap(SInt32 column, SInt32 row, const PixWorld& image) {
    if (!PassesGate(column, row))
        return;
    const double vx = double(column) - fCentre.h;
    double vy = double(row) - fCentre.v;
    if (GetFieldRendering())
        vy *= 2;
    // The floor keeps the division defined at the centre itself, where vx and vy are 0 and the
    // pixel gets no offset.
    const double r = std::max(std::sqrt(vx * vx + vy * vy), 1e-5);
    const double e = zkt_rand() * fHorizontalScale - fHalfRange;
    SInt64 x = column + SInt64(TruncToSInt32(e * vx / r));
    SInt64 y = row + SInt64(TruncToSInt32(e * vy / r));
    ReflectThroughCorner(x, y);
    Exchange(column, row, x, y, image);
}

// Turns the point about a corner, changing both coordinates at once. With fRight 99 and fBottom
// 49, (102, 52) becomes (96, 46). Each test sees the values left by the ones before, so their
// order matters, and the result still needs the clamp in Exchange.
void PixelShifter::ReflectThroughCorner(SInt64& x, SInt64& y) const {
    if (x > fRight) {
        x = fRight2 - x;
        y = fBottom2 - y;
    }
    if (x < fLeft) {
        x = fLeft2 - x;
        y = fTop2 - y;
    }
    if (y > fBottom) {
        x = fRight2 - x;
        y = fBottom2 - y;
    }
    if (y < fTop) {
        x = fLeft2 - x;
        y = fTop2 - y;
    }
}

// Swaps within the image itself, so the region keeps the same set of pixels and later visits may
// move a pixel again.
void PixelShifter::Exchange(SInt32 column, SInt32 row, SInt64 x, SInt64 y,
                            const PixWorld& image) const {
    x = std::clamp<SInt64>(x, fLeft, fRight);
    y = std::clamp<SInt64>(y, fTop, fBottom);
    std::swap(image.LineStart(row)[column], image.LineStart(SInt32(y))[x]);
}

// Gives each pixel a displaced target, sorts every row by target x and then every column by target
// y, and fills each slot from the origin of the entry that ends there. Sorting only reorders
// entries, so each source pixel lands exactly once.
bool PixelShifter::ShiftAlgorithm2(const PixWorld& source, const PixWorld& destination,
                                   double distance, double angle, ShortPoint centre, ShiftType type,
                                   SInt32 seed) {
    const SInt32 W = std::min(source.Width(), destination.Width());
    const SInt32 H = std::min(source.Height(), destination.Height());
    if (W <= 0 || H <= 0 || !source.Valid() || !destination.Valid())
        return true;
    const double reach = 0.4 * std::max(W, H);
    const size_t count = size_t(W) * size_t(H);
    std::unique_ptr<ShiftEntry[]> table(new (std::nothrow) ShiftEntry[count]);
    if (!table) {
        PostMemoryAlert();
        return true;
    }
    for (SInt32 y = 0; y < H; ++y)
        for (SInt32 x = 0; x < W; ++x)
            table[size_t(y) * size_t(W) + size_t(x)] = {x, y, SInt16(x), SInt16(y)};

    zkt_srand(unsigned(seed));
    MakeWavetable(gSineWaveTable, kSineWave, false);
    if (type > kShiftRadial)
        return false;

    const double cosine = std::cos(angle), sine = std::sin(angle);
    for (size_t i = 0; i < count; ++i) {
        ShiftEntry& e = table[i];
        // d clamped to 32 bits, so that d x c (16.16) fits 64 bits.
        const SInt64 d = TruncToSInt32(zkt_rand() * distance * reach / kRandMax);
        SInt64 tx = e.originX, ty = e.originY;
        if (type == kShiftRandom) {
            SInt32 s = 0, c = 0;
            RandomAngleFixed(s, c);
            // The shift drops the 16 fraction bits and rounds down, where the truncations in the
            // other branches round towards zero: d = 3 and c = -0x8000 give -2.
            tx += (d * c) >> 16;
            ty += (d * s) >> 16;
        } else if (type == kShiftDirectional) {
            tx += TruncToSInt32(double(d) * cosine);
            ty += TruncToSInt32(double(d) * sine);
        } else {
            const double vx = double(e.originX) - centre.h, vy = double(e.originY) - centre.v;
            const double r = std::max(std::sqrt(vx * vx + vy * vy), 1e-5);
            tx += TruncToSInt32(double(d) * vx / r);
            ty += TruncToSInt32(double(d) * vy / r);
        }
        e.targetX = Clamp64(tx);
        e.targetY = Clamp64(ty);
    }

    std::unique_ptr<ShiftEntry[]> columns(new (std::nothrow) ShiftEntry[count]);
    if (!columns) {
        // The image is written back from its copy unchanged.
        PostMemoryAlert();
    } else {
        // Stable sorts, so that equal targets keep one order on every library.
        auto byX = [](const ShiftEntry& a, const ShiftEntry& b) { return a.targetX < b.targetX; };
        auto byY = [](const ShiftEntry& a, const ShiftEntry& b) { return a.targetY < b.targetY; };
        for (SInt32 y = 0; y < H; ++y) {
            // Target x values 5, 1, 1 put origins 1, 2, 0 in the row's three slots.
            ShiftEntry* row = table.get() + size_t(y) * size_t(W);
            std::stable_sort(row, row + W, byX);
        }
        // Transposed so that each column is contiguous for its sort, then transposed back below.
        for (SInt32 x = 0; x < W; ++x)
            for (SInt32 y = 0; y < H; ++y)
                columns[size_t(x) * size_t(H) + size_t(y)] = table[size_t(y) * size_t(W) + x];
        for (SInt32 x = 0; x < W; ++x) {
            ShiftEntry* column = columns.get() + size_t(x) * size_t(H);
            std::stable_sort(column, column + H, byY);
        }
        for (SInt32 x = 0; x < W; ++x)
            for (SInt32 y = 0; y < H; ++y)
                table[size_t(y) * size_t(W) + x] = columns[size_t(x) * size_t(H) + size_t(y)];
    }
    for (SInt32 y = 0; y < H; ++y) {
        EnginePixel* out = destination.LineStart(y);
        const ShiftEntry* row = table.get() + size_t(y) * size_t(W);
        for (SInt32 x = 0; x < W; ++x)
            out[x] = source.LineStart(row[x].originY)[row[x].originX];
    }
    return true;
}

ZKT_END_NAMESPACE
