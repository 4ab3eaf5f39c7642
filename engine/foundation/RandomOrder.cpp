/*
 * Supplies repeatable random draws and two ways to walk a grid of width x height elements.
 * SeedInitRandCache fills or keeps the thread's table and rewinds it; RandCache and RandFloatCache
 * share its read position. RandomOrder shuffles an array once, when built, and hands it out
 * through a cursor, while LineOrder stores no list and works out each cell from the last. Live
 * draws, angles and shuffles share the thread's one generator, so building a RandomOrder changes
 * what the others draw next.
 */
#include "RandomOrder.h"

#include "WaveTable.h"
#include "zktport/CRandom.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

ZKT_BEGIN_NAMESPACE

namespace {

constexpr int kCacheSize = 4096;
// Filling the table never changes the reference seed.
constexpr SInt32 kReferenceSeed = 57005;
constexpr float kUnitScale = 1.0f / 32767.0f;

struct RandTable {
    float values[kCacheSize];
    SInt32 position;
    bool filled;
};

// Zeros and unfilled on every thread's start.
thread_local RandTable tCache;

float NextCached() {
    RandTable& cache = tCache;
    // The position stays at the end once there, so each later call draws live until
    // SeedInitRandCache rewinds.
    if (cache.position >= kCacheSize)
        return static_cast<float>(zkt_rand());
    return cache.values[cache.position++];
}

// An order's array is one block; like the engine's other blocks it stays
// within 2^31 bytes, so that a huge grid is refused instead of left to the
// kernel's overcommit.
constexpr int64_t kMaxOrderBytes = std::numeric_limits<SInt32>::max();

SInt32* NewOrderArray(int64_t count) {
    if (count < 0 || count * int64_t(sizeof(SInt32)) > kMaxOrderBytes)
        return nullptr;
    // A count of 0 still gets one element, so that null stands for failure and an empty order can
    // be valid.
    return new (std::nothrow) SInt32[size_t(count) > 0 ? size_t(count) : 1];
}

// Sine table value at x in 1/256 degree.
SInt32 TableSine(SInt32 x) {
    constexpr SInt32 kTurn = 360 * 256;
    SInt32 i = x % kTurn;
    if (i < 0)
        i += kTurn;
    const SInt32 e = i >> 8, f = i & 255;
    const SInt32* t = gSineWaveTable.samples;
    // At 359 degrees this reads sample 360, which must repeat sample 0. An x of 128 gives e = 0
    // and f = 128, halfway between samples 0 and 1.
    return t[e] + ((t[e + 1] - t[e]) * f) / 256;
}

} // namespace

void SeedInitRandCache(SInt32 seed) {
    RandTable& cache = tCache;
    // Another seed refills the table, while the reference seed replays what it holds: 57005 after
    // seed 5 repeats seed 5's draws.
    if (seed != kReferenceSeed)
        cache.filled = false;
    if (!cache.filled) {
        zkt_srand(static_cast<unsigned int>(seed));
        for (float& v : cache.values)
            v = static_cast<float>(zkt_rand());
        cache.filled = true;
    }
    cache.position = 0;
}

float RandCache() {
    return NextCached();
}

float RandFloatCache(float lo, float hi) {
    const long double v = NextCached();
    return static_cast<float>(lo + (v * kUnitScale) * (static_cast<long double>(hi) - lo));
}

void RandomAngle(double& s, double& c) {
    const long double a = zkt_rand() * static_cast<long double>(6.28318530718) / 32767.0L;
    s = static_cast<double>(std::sin(a));
    c = static_cast<double>(std::cos(a));
}

void RandomAngleFixed(SInt32& s, SInt32& c) {
    // 23040 is 90 degrees in 1/256 degree and 8191 a quarter of the largest
    // draw, so u covers a full turn.
    const SInt32 u = zkt_rand() * 23040 / 8191;
    // The largest draw gives u = 92168, just past the 92160 of a full turn, which TableSine wraps
    // to 8. Cosine is the sine 90 degrees further on.
    s = TableSine(u);
    c = TableSine(u + 23040);
}

// RandomOrder

const float RandomOrder::fRandMax = 32767.0f;

RandomOrder::RandomOrder(SInt32 width, SInt32 height, SInt32 seed, SInt32, SInt32) {
    fSeed = seed;
    if (width < 0 || height < 0)
        return;
    const int64_t count = int64_t(width) * height;
    if (count > std::numeric_limits<SInt32>::max())
        return;
    fOrder = NewOrderArray(count);
    if (fOrder == nullptr)
        return;
    fCount = SInt32(count);
    fMaxIndex = static_cast<float>(fCount - 1);
    fValid = true;
    // Seeding after the allocation leaves the thread's generator alone when no order can be made.
    zkt_srand(static_cast<unsigned int>(seed));
    for (SInt32 i = 0; i < fCount; ++i)
        fOrder[i] = i;
    for (SInt32 i = 0; i < fCount; ++i)
        SwapRandom(i);
}

RandomOrder::RandomOrder(const RandomOrder* source) {
    if (source != nullptr)
        CopyFrom(*source);
}

RandomOrder::RandomOrder(const RandomOrder& source) {
    CopyFrom(source);
}

RandomOrder& RandomOrder::operator=(const RandomOrder& source) {
    // Without this test MakeEmpty would free the very array that is to be copied.
    if (this != &source) {
        MakeEmpty();
        CopyFrom(source);
    }
    return *this;
}

RandomOrder::~RandomOrder() {
    delete[] fOrder;
}

void RandomOrder::MakeEmpty() {
    delete[] fOrder;
    fOrder = nullptr;
    fIndex = 0;
    fCount = 0;
    fMaxIndex = -1;
    fValid = false;
}

// Expects an empty order.
void RandomOrder::CopyFrom(const RandomOrder& source) {
    fSeed = source.fSeed;
    if (!source.fValid)
        return;
    fOrder = NewOrderArray(source.fCount);
    if (fOrder == nullptr)
        return;
    std::memcpy(fOrder, source.fOrder, size_t(source.fCount) * sizeof(SInt32));
    fIndex = source.fIndex;
    fCount = source.fCount;
    fMaxIndex = source.fMaxIndex;
    fValid = true;
}

SInt32 RandomOrder::Next() {
    if (fIndex < 0 || fIndex >= fCount)
        return -1;
    return fOrder[fIndex++];
}

SInt32 RandomOrder::GetElement(SInt32 i) {
    if (i < 0 || i >= fCount)
        return -1;
    fIndex = i + 1;
    return fOrder[i];
}

void RandomOrder::ReverseOrder() {
    for (SInt32 i = 0; i < fCount / 2; ++i)
        std::swap(fOrder[i], fOrder[fCount - 1 - i]);
}

// Each position is exchanged with one drawn over the whole array: with 15-bit
// draws at most 32768 partners, spread evenly, can be reached.
void RandomOrder::SwapRandom(SInt32 i) {
    // Maps 0 .. 32767 onto 0 .. fMaxIndex, truncating: with 100 elements a draw of 16384 gives 49,
    // and only 32767 gives 99.
    const long double draw = zkt_rand();
    SInt32 j = static_cast<SInt32>(draw * fMaxIndex / fRandMax);
    // Above 2^24 elements fMaxIndex can round up past the last index.
    if (j > fCount - 1)
        j = fCount - 1;
    std::swap(fOrder[i], fOrder[j]);
}

// LineOrder

LineOrder::LineOrder(SInt32 width, SInt32 height, float angle) {
    // Cell coordinates are 16-bit.
    constexpr SInt32 kMaxSide = 32767;
    if (width < 0 || height < 0 || width > kMaxSide || height > kMaxSide)
        return;
    fPrimarySize = width;
    fSecondarySize = height;
    fTotal = width * height;
    fValid = true;

    // A quarter turn on from the sweep, this is the direction of the strips; si equals cos angle
    // and co equals -sin angle.
    const long double a = angle + static_cast<long double>(1.570796326795);
    long double co = std::cos(a);
    if (std::fabs(co) < 1e-17L)
        co = 1e-17L;
    long double si = std::sin(a);
    long double slope = std::fabs(si / co);
    // With a slope of at least 1, x is primary and y secondary. Otherwise the sides swap and the
    // slope is inverted, so that one primary step spans at least one secondary cell in both cases.
    fColumnsPrimary = slope >= 1;
    if (!fColumnsPrimary) {
        std::swap(fPrimarySize, fSecondarySize);
        if (slope < 1e-17L)
            slope = 1e-17L;
        slope = 1 / slope;
    } else if ((si > 0 && co > 0) || (si < 0 && co < 0)) {
        // Leaves si and co with opposite signs, so that co tells where x starts and si where y
        // does. Angle -0.1 has both positive; flipped, it starts at the left column and the bottom
        // row.
        si = -si;
        co = -co;
    }

    fStartSecondary = SInt16(si <= 0 ? fSecondarySize - 1 : 0);
    fStartPrimary = SInt16(co > 0 ? fPrimarySize - 1 : 0);
    fEndPrimary = fStartPrimary == 0 ? fPrimarySize - 1 : 0;
    fStepPrimary = fStartPrimary == 0 ? 1 : -1;
    fStepSecondary = fStartSecondary == 0 ? 1 : -1;

    // A slope beyond the integer range (or not a number) is a whole side.
    const long double rounded = slope + 0.5L;
    SInt32 run = rounded < 2147483648.0L ? static_cast<SInt32>(rounded) : fSecondarySize;
    if (run == 0)
        run = 1;
    run = std::min(run, fSecondarySize);
    // Within a strip each primary step goes run cells back against fStepSecondary. On primary
    // lines after the first, strips start from fRestart on, among the last run cells; the other
    // cells there already belong to earlier strips.
    if (fStepSecondary == 1) {
        fRun = -run;
        fRestart = std::max(0, fSecondarySize - run);
    } else {
        fRun = run;
        fRestart = run - 1;
    }
    Reset();
}

LineOrder::LineOrder(const LineOrder* source) {
    if (source != nullptr && source->fValid)
        *this = *source;
}

void LineOrder::Reset() {
    fEmitted = 0;
    fStripPrimary = fStartPrimary;
    fStripSecondary = fStartSecondary;
    fCurPrimary = fStartPrimary;
    fCurSecondary = fStartSecondary;
}

SInt32 LineOrder::Start() {
    Reset();
    return Next();
}

SInt32 LineOrder::Next() {
    // The step after the last element can leave the cursor outside the grid, so the count ends the
    // order.
    if (fEmitted >= fTotal)
        return -1;
    // y x width + x either way.
    const SInt32 element = fColumnsPrimary ? fCurSecondary * fPrimarySize + fCurPrimary
                                           : fCurPrimary * fSecondarySize + fCurSecondary;
    // On a grid 2 wide and 3 high, with x primary, y running down and a run of 2, fRun is -2 and
    // fRestart 1; the elements come as 0, 2, 4, 1, 3, 5.
    const SInt32 s = fCurSecondary + fRun;
    if (fCurPrimary != fEndPrimary && s >= 0 && s < fSecondarySize) {
        fCurSecondary = SInt16(s);
        fCurPrimary = SInt16(fCurPrimary + fStepPrimary);
    } else {
        fStripSecondary += fStepSecondary;
        if (fStripSecondary < 0 || fStripSecondary >= fSecondarySize) {
            fStripSecondary = fRestart;
            fStripPrimary += fStepPrimary;
        }
        fCurPrimary = SInt16(fStripPrimary);
        fCurSecondary = SInt16(fStripSecondary);
    }
    ++fEmitted;
    return element;
}

SInt32 LineOrder::GetElement(SInt32 n) {
    // Rewinds even when n is outside the order, unlike RandomOrder::GetElement.
    Reset();
    if (n < 0 || n >= fTotal)
        return -1;
    SInt32 element = -1;
    for (SInt32 k = 0; k <= n; ++k)
        element = Next();
    return element;
}

ZKT_END_NAMESPACE
