/*
 * Holds a grid of 24.8 source positions with the span of columns in use on each line, and pulls
 * displaced points back towards home, which for line r and column c is (r * 256, c * 256).
 * DistortionEdgePin keeps one weight table per axis and multiplies the two for each point, while
 * PinPoint and the pixel chooser scale by an amount per point. The points are allocated by the
 * constructor or later by AllocatePointsInBands, and a line must be marked used before the passes
 * touch it. fFieldsPending records that row positions still have to be halved, which Pin does
 * before it measures displacements.
 */
#include "DistortionMap.h"

#include "foundation/LException.h"
#include "image/ProcessMap.h"
#include "jobs/BandedRows.h"
#include "platform/Handles.h"
#include "zktport/VirtualMemory.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

ZKT_BEGIN_NAMESPACE

namespace {

const SInt32 kAssertCode = ZKT_FOURCC('a', 's', 'r', 't');

// The weight of the pin ramp at distance x from the pinned line.
struct PinRamp {
    // J is the width of the pinned zone, N the 80 percent of it that rises linearly with slope R,
    // and Q the factor of the parabola that rounds off the rest. For count 100 and fraction 0.2, J
    // = 10, N = 8, R = 1/9 and Q = 1/36.
    float J, N, R, Q;

    explicit PinRamp(long count, float fraction) {
        J = float(count) * fraction * 0.5f;
        N = 0.8f * J;
        const float D = J - N;
        R = J > 0.0f ? 2.0f / (D + 2.0f * N) : 0.0f;
        Q = J > 0.0f ? 1.0f / (2.0f * N * D + D * D) : 0.0f;
    }

    SInt32 operator()(float x) const {
        // A zone of no width has only pinned lines.
        if (x < 0.0f || !(J > 0.0f))
            return 0;
        // Both pieces meet at N with equal value and slope. In the example above, x = 8 gives 8/9
        // from the line and 1 - 4/36 = 8/9 from the parabola, which reaches 1 at x = 10.
        const float y = x < N ? R * x : 1.0f - Q * (J - x) * (J - x);
        const float w = y * 65536.0f + 0.5f;
        // Written as a negated test so that a NaN also ends up as 0 and is not cast to an integer.
        if (!(w > 0.0f))
            return 0;
        // The cap at 65535 lets Weight multiply two of these in 32 unsigned bits.
        if (w >= 65535.0f)
            return 65535;
        return SInt32(w);
    }
};

// Moves d towards 0 by weight/4096 at 1/16 pixel precision.
inline SInt32 WeighDisplacement(std::int64_t d, UInt32 weight) {
    // The weight is at most 4095, so even an unpinned point loses a trace: 2560 becomes 160 * 4095
    // >> 8 = 2559.
    return SInt32((((d >> 4) * std::int64_t(weight)) >> 8));
}

// |x| scaled by k/4096 with the sign restored.
SInt32 ScaleByPinFactor(std::int64_t x, std::int64_t k) {
    // Working on the magnitude makes both signs round towards zero. With k = 2048, 101 gives 50
    // and -101 gives -50, where a plain shift would give -51.
    const bool negative = x < 0;
    const std::int64_t m = negative ? -x : x;
    std::int64_t s;
    // Small values keep all their bits, while middle ones drop the lowest four first: 1030 with k
    // = 2048 becomes 64 * 2048 >> 8 = 512, not 515.
    if (m < 1024)
        s = (m * k) >> 12;
    else if (m < 16384)
        s = ((m >> 4) * k) >> 8;
    else
        s = std::int64_t(double(m) * double(k) / 4096.0);
    return SInt32(negative ? -s : s);
}

// The trailing parentheses zero the elements. A count of 0 or less still yields a valid pointer
// for delete[].
template <class T> T* NewArray(long count) {
    return new T[std::size_t(std::max(count, 0L))]();
}

} // namespace

// ---------------------------------------------------------------------------

DistortionEdgePin::DistortionEdgePin(PinMode mode, long height, long width, float fraction) {
    height = std::max(height, 0L);
    width = std::max(width, 0L);
    // One entry more than the size, because weights are stored for positions 0 to height
    // inclusive.
    fRowWeights = NewArray<SInt32>(height + 1);
    fColumnWeights = NewArray<SInt32>(width + 1);
    fRowCount = height;
    fColumnCount = width;
    // An axis that the mode does not mention keeps kOneDPinNone, which fills its table with 65535
    // and leaves the other axis to decide.
    OneDPinMode columns = kOneDPinNone, rows = kOneDPinNone;
    switch (mode) {
    case kPinNone:
        break;
    case kPinAllEdges:
        columns = rows = kOneDPinBothEnds;
        break;
    case kPinCentreLines:
        columns = rows = kOneDPinCentre;
        break;
    case kPinLeftEdge:
        columns = kOneDPinStart;
        break;
    case kPinTopEdge:
        rows = kOneDPinStart;
        break;
    case kPinRightEdge:
        columns = kOneDPinEnd;
        break;
    case kPinBottomEdge:
        rows = kOneDPinEnd;
        break;
    case kPinLeftAndRight:
        columns = kOneDPinBothEnds;
        break;
    case kPinTopAndBottom:
        rows = kOneDPinBothEnds;
        break;
    default:
        break; // no axis table: the weights of no pin
    }
    MakeFixedPinArray(columns, width, fColumnWeights, fraction);
    MakeFixedPinArray(rows, height, fRowWeights, fraction);
}

DistortionEdgePin::~DistortionEdgePin() {
    delete[] fRowWeights;
    delete[] fColumnWeights;
}

void DistortionEdgePin::MakeFixedPinArray(OneDPinMode mode, long count, SInt32* weights,
                                          float fraction) {
    if (count < 0)
        return;
    const PinRamp ramp(count, fraction);
    // The pinned phase covers at least one entry, so the edge itself is held however small the
    // fraction. With count 4, fraction 0 and both ends pinned, the table is 0, 65535, 65535, 0, 0.
    const float S = ramp.J <= 1.0f ? 1.0f : ramp.J;
    const float fcount = float(count);
    // Shared by the phases: each fill resumes where the one before it stopped, so their order
    // matters.
    long j = 0;
    // Every phase also stops at the last entry: a zone wider than the axis
    // must not write past it.
    auto fill = [&](auto more, auto weight) {
        for (; j <= count && more(float(j)); ++j)
            weights[j] = weight(float(j));
    };
    auto unpinned = [](float) { return SInt32(65535); };
    auto always = [](float) { return true; };
    switch (mode) {
    case kOneDPinNone:
        fill(always, unpinned);
        break;
    // For count 100 and J = 10, entries 0 to 9 rise, 10 to 89 are unpinned and 90 to 100 fall back
    // to 0.
    case kOneDPinBothEnds:
        fill([&](float x) { return x < S; }, ramp);
        fill([&](float x) { return x < fcount - S; }, unpinned);
        fill(always, [&](float x) { return ramp(fcount - x); });
        break;
    case kOneDPinCentre: {
        // Integer division puts the centre of an odd count on the lower line, 2 for a count of 5.
        // The weight falls to 0 there and rises again behind it.
        const float K = float(count / 2);
        fill([&](float x) { return x < K - S; }, unpinned);
        fill([&](float x) { return x < K; }, [&](float x) { return ramp(K - x); });
        fill([&](float x) { return x < K + S; }, [&](float x) { return ramp(x - K); });
        fill(always, unpinned);
        break;
    }
    case kOneDPinStart:
        fill([&](float x) { return x < S; }, ramp);
        fill(always, unpinned);
        break;
    case kOneDPinEnd:
        fill([&](float x) { return x < fcount - S; }, unpinned);
        fill(always, [&](float x) { return ramp(fcount - x); });
        break;
    default:
        break;
    }
}

UInt32 DistortionEdgePin::Weight(long line, long column) const {
    // A map larger than the pin reads the last weights.
    line = std::clamp(line, 0L, fRowCount);
    column = std::clamp(column, 0L, fColumnCount);
    // Two 16-bit weights give 32 bits, and the shift leaves 12, a range of 0 to 4095. A half
    // weight of 32768 against an unpinned 65535 gives 2047.
    return (UInt32(fColumnWeights[column]) * UInt32(fRowWeights[line])) >> 20;
}

void DistortionEdgePin::FixedPin(long line, long column, Fixed24Point& p) const {
    const UInt32 w = Weight(line, column);
    // Home is computed in 64 bits, so neither it nor the difference to the point can overflow. A
    // weight of 0 puts the point exactly on home.
    const std::int64_t v0 = std::int64_t(line) * 256, h0 = std::int64_t(column) * 256;
    p.v = SInt32(v0 + WeighDisplacement(p.v - v0, w));
    p.h = SInt32(h0 + WeighDisplacement(p.h - h0, w));
}

// The level fades by the same weight as the displacement, so both vanish together at a pinned
// edge.
void DistortionEdgePin::FixedPin(long line, long column, Fixed24Point& p, long* level) const {
    *level = long((std::int64_t(*level) * Weight(line, column)) >> 12);
    FixedPin(line, column, p);
}

void PinPoint(long line, long column, Fixed24Point& point, long amount) {
    if (amount == 0)
        return;
    // The amount runs opposite to a pin weight: 0 leaves the point alone and 4096 sends it home.
    // An amount of 1024 gives k = 3072 and shrinks a displacement of 512 to 384.
    const std::int64_t k = 4096 - std::int64_t(amount);
    const std::int64_t v0 = std::int64_t(line) * 256, h0 = std::int64_t(column) * 256;
    point.v = SInt32(v0 + ScaleByPinFactor(point.v - v0, k));
    point.h = SInt32(h0 + ScaleByPinFactor(point.h - h0, k));
}

// ---------------------------------------------------------------------------

FixedDistortionMap::FixedDistortionMap(bool fieldRendered, long width, long height,
                                       bool withLineGroupA, bool withLineGroupB,
                                       FilterQuality quality, bool hasAlpha, bool allocatePoints)
    : fQuality(quality) {
    if (width < 0 || height < 0 || width > std::numeric_limits<SInt32>::max() ||
        height > std::numeric_limits<SInt32>::max())
        throw LException(kAssertCode);
    fHeight = SInt32(height);
    fWidth = SInt32(width);
    fFieldsPending = fFieldRendered = fieldRendered;
    fHasAlpha = hasAlpha;
    const std::int64_t count = std::int64_t(width) * height;
    if (allocatePoints) {
        // Computed in 64 bits, because NewPointer is given a signed 32-bit size and a larger one
        // has to be refused before the cast.
        const std::int64_t bytes = count * std::int64_t(sizeof(Fixed24Point));
        if (bytes > std::numeric_limits<SInt32>::max())
            throw LException(kAssertCode);
        fPoints = static_cast<Fixed24Point*>(NewPointer(SInt32(bytes)));
        // A null pointer is accepted for a map without points, where zero bytes were asked for.
        if (!fPoints && bytes > 0)
            throw LException(kAssertCode);
    }
    try {
        fLineStart = NewArray<SInt32>(height);
        fLineEnd = NewArray<SInt32>(height);
        fLineUsed = NewArray<bool>(height);
        fComputeStart = NewArray<SInt32>(height);
        fComputeEnd = NewArray<SInt32>(height);
        fLineComputed = NewArray<bool>(height);
        if (allocatePoints) {
            fRowPoints = NewArray<Fixed24Point*>(height);
            for (long r = 0; r < height; ++r)
                fRowPoints[r] = fPoints + r * width;
        }
        if (withLineGroupA)
            for (auto& a : fLineGroupA)
                a = NewArray<SInt32>(height);
        if (withLineGroupB)
            for (auto& a : fLineGroupB)
                a = NewArray<SInt32>(height);
        if (hasAlpha) {
            fAlphaLineA = NewArray<SInt32>(height);
            fAlphaLineB = NewArray<SInt32>(height);
            fAlpha = NewArray<EngineChannel>(long(count));
        }
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so what was
        // allocated so far is freed here.
        Release();
        throw;
    }
    fValid = true;
}

FixedDistortionMap::~FixedDistortionMap() {
    Release();
}

void FixedDistortionMap::AllocatePointsInBands(Host* host) {
    // A map that already has points keeps them, which makes a repeated call harmless.
    if (fPoints)
        return;
    const size_t rowBytes = size_t(fWidth) * sizeof(Fixed24Point);
    const std::int64_t bytes = std::int64_t(rowBytes) * fHeight;
    if (bytes > std::numeric_limits<SInt32>::max())
        throw LException(kAssertCode);
    // Asks for at least one byte, as VirtualAlloc fails for a size of zero and an empty map would
    // then be taken for a failed allocation.
    auto* points = static_cast<Fixed24Point*>(
        zkt_virtual_alloc_to_overwrite(size_t(std::max<std::int64_t>(bytes, 1))));
    if (!points)
        throw LException(kAssertCode);
    // The row table is built before a member changes, so a failure leaves the map as it was once
    // the pages are returned.
    Fixed24Point** rows = nullptr;
    try {
        rows = NewArray<Fixed24Point*>(fHeight);
    } catch (...) {
        VirtualFree(points, 0, MEM_RELEASE);
        throw;
    }
    fPoints = points;
    // Tells Release to return the block with VirtualFree, not DisposePtr.
    fPointPages = true;
    delete[] fRowPoints;
    fRowPoints = rows;
    for (SInt32 r = 0; r < fHeight; ++r)
        fRowPoints[r] = fPoints + size_t(r) * size_t(fWidth);
    ZeroRowsInBands(host, fPoints, fHeight, rowBytes);
}

// Each pointer is cleared after it is freed, so a second call finds nothing left to free.
void FixedDistortionMap::Release() {
    if (fPoints && fPointPages)
        VirtualFree(fPoints, 0, MEM_RELEASE);
    else if (fPoints)
        DisposePtr(fPoints);
    fPoints = nullptr;
    fPointPages = false;
    delete[] fRowPoints;
    fRowPoints = nullptr;
    for (SInt32** a :
         {&fLineStart, &fLineEnd, &fComputeStart, &fComputeEnd, &fAlphaLineA, &fAlphaLineB}) {
        delete[] * a;
        *a = nullptr;
    }
    for (auto& a : fLineGroupA) {
        delete[] a;
        a = nullptr;
    }
    for (auto& a : fLineGroupB) {
        delete[] a;
        a = nullptr;
    }
    delete[] fLineUsed;
    fLineUsed = nullptr;
    delete[] fLineComputed;
    fLineComputed = nullptr;
    delete[] fAlpha;
    fAlpha = nullptr;
}

// Here end is the last column in use, not one past it. The line is not checked, while the span may
// exceed the map, since most later passes clamp it.
void FixedDistortionMap::SetLineBounds(long line, long start, long end) {
    fLineStart[line] = SInt32(start);
    fLineEnd[line] = SInt32(end);
    fLineUsed[line] = true;
}

// Can only narrow the span. Limiting 10..50 to 60..100 leaves 60..50, which the loops treat as
// empty although the line stays marked used.
void FixedDistortionMap::LimitLineBounds(long line, long low, long high) {
    fLineStart[line] = SInt32(std::max<long>(fLineStart[line], low));
    fLineEnd[line] = SInt32(std::min<long>(fLineEnd[line], high));
}

void FixedDistortionMap::CopyBounds(const bool* used, const SInt32* starts, const SInt32* ends,
                                    long count) {
    count = std::clamp(count, 0L, long(fHeight));
    std::copy(used, used + count, fLineUsed);
    std::copy(starts, starts + count, fLineStart);
    std::copy(ends, ends + count, fLineEnd);
}

void FixedDistortionMap::CopyLineAbove(long line) {
    if (line <= 0 || line >= fHeight)
        return;
    fLineUsed[line] = fLineUsed[line - 1];
    fLineStart[line] = fLineStart[line - 1];
    fLineEnd[line] = fLineEnd[line - 1];
    // Without points the bounds are still copied.
    if (!fPoints)
        return;
    const long start = std::max<long>(fLineStart[line], 0);
    const long end = std::min<long>(fLineEnd[line], fWidth - 1L);
    if (end < start)
        return;
    // The extra 1 is needed because end is inclusive while std::copy stops before its end.
    std::copy(LineStart(line - 1) + start, LineStart(line - 1) + end + 1, LineStart(line) + start);
}

void FixedDistortionMap::SetComputed(long line, long start, long end) {
    fLineComputed[line] = true;
    fComputeStart[line] = SInt32(start);
    fComputeEnd[line] = SInt32(end);
}

void FixedDistortionMap::Pin(PinMode, const DistortionEdgePin& pin, LightMap*) {
    if (IsCanceled() || !fPoints)
        return;
    for (long r = 0; r < fHeight && !IsCanceled(); ++r) {
        if (!fLineUsed[r])
            continue;
        const long start = fLineStart[r], end = fLineEnd[r];
        if (start < 0 || end >= fWidth)
            return; // a span outside the map ends the pinning here
        Fixed24Point* p = LineStart(r);
        for (long c = start; c <= end; ++c) {
            // Field positions count rows at double scale. They have to be halved first, as the pin
            // compares them with a home of 256 per line.
            if (fFieldsPending)
                p[c].v >>= 1;
            pin.FixedPin(r, c, p[c]);
        }
    }
    fFieldsPending = false;
}

void FixedDistortionMap::Pin(PinMode, const DistortionEdgePin& pin, LightMap*, Host* host) {
    if (IsCanceled() || !fPoints)
        return;
    SInt32 rows = 0;
    // Finds the row at which the serial form would stop. Bands run independently and could not
    // stop each other, so the limit is set beforehand.
    while (rows < fHeight &&
           !(fLineUsed[rows] && (fLineStart[rows] < 0 || fLineEnd[rows] >= fWidth)))
        ++rows;
    // Read once before the bands start, so that all rows see the same value.
    const bool halve = fFieldsPending;
    BandedRows(host, rows, 0, [&](SInt32 r) {
        if (!fLineUsed[r] || IsCanceled())
            return;
        Fixed24Point* p = LineStart(r);
        for (long c = fLineStart[r]; c <= fLineEnd[r]; ++c) {
            if (halve)
                p[c].v >>= 1;
            pin.FixedPin(r, c, p[c]);
        }
    });
    // Cleared only if no bad span cut the work short, as in the serial form, which returns early
    // in that case.
    if (rows == fHeight)
        fFieldsPending = false;
}

namespace {

// Here a is in 1/1024 steps: 1024 keeps the point, 0 sends it home, and 256 turns a displacement
// of 512 into 128.
inline void Attenuate(long line, long column, Fixed24Point& p, SInt32 a) {
    const std::int64_t v0 = std::int64_t(line) * 256, h0 = std::int64_t(column) * 256;
    if (a == 1024)
        return;
    if (a == 0) {
        p.v = SInt32(v0);
        p.h = SInt32(h0);
        return;
    }
    p.v = SInt32(v0 + (((p.v - v0) * a) >> 10));
    p.h = SInt32(h0 + (((p.h - h0) * a) >> 10));
}

} // namespace

void FixedDistortionMap::ApplyPixelChooser(long line, const SInt32* blends,
                                           const SInt32* nextBlends, PixelChooser*) {
    if (line < 0 || line >= fHeight || !fLineUsed[line] || !fPoints)
        return;
    const long start = std::max<long>(fLineStart[line], 0);
    const long end = std::min<long>(fLineEnd[line], fWidth - 1L);
    const bool reachesEnd = end == fWidth - 1L;
    // The last map column has no neighbour to its right, so it is left out of the four-value loop
    // and averaged below from its two values. Reading blends[c + 1] there would go past column
    // fWidth - 1.
    const long last = reachesEnd ? end - 1 : end;
    Fixed24Point* p = LineStart(line);
    // The blend of a point is the mean of the four values around it: 1024 and 0 on both lines give
    // 512, half the displacement.
    for (long c = start; c <= last; ++c)
        Attenuate(line, c, p[c],
                  (blends[c] + blends[c + 1] + nextBlends[c] + nextBlends[c + 1]) >> 2);
    if (reachesEnd && end >= start)
        Attenuate(line, end, p[end], (blends[end] + nextBlends[end]) >> 1);
}

void FixedDistortionMap::ApplyPinMap(long line, const ProcessMap* pinMap) {
    if (!pinMap || line < 0 || line >= fHeight || !fPoints)
        return;
    // Both the pin map and this map must use the line; otherwise its points stay as they are.
    if (!pinMap->GetLineUsed(SInt32(line)) || !fLineUsed[line])
        return;
    const long start = std::max<long>(fLineStart[line], 0);
    const long end = std::min<long>(fLineEnd[line], fWidth - 1L);
    Fixed24Point* p = LineStart(line);
    for (long c = start; c <= end; ++c)
        PinPoint(line, c, p[c], pinMap->MapValue(SInt32(line), SInt32(c)));
}

// Visits the points of used lines with spans clamped to the map, so a span that sticks out is
// shortened here, not skipped.
template <class Step> void FixedDistortionMap::ForEachSpanPoint(Step step) {
    if (!fPoints)
        return;
    for (long r = 0; r < fHeight; ++r) {
        if (!fLineUsed[r])
            continue;
        const long start = std::max<long>(fLineStart[r], 0);
        const long end = std::min<long>(fLineEnd[r], fWidth - 1L);
        Fixed24Point* p = LineStart(r);
        for (long c = start; c <= end; ++c)
            step(p[c]);
    }
}

void FixedDistortionMap::CorrectFields() {
    // After a complete Pin the flag is clear and nothing happens, since Pin has already halved the
    // rows.
    if (fFieldsPending)
        ForEachSpanPoint([](Fixed24Point& p) { p.v >>= 1; });
}

void FixedDistortionMap::UncorrectFields() {
    // Tests the permanent flag, because Pin clears the pending one. The bit lost in halving does
    // not return: 5 becomes 2 and then 4.
    if (fFieldRendered)
        ForEachSpanPoint([](Fixed24Point& p) { p.v = SInt32(std::int64_t(p.v) * 2); });
}

ZKT_END_NAMESPACE
