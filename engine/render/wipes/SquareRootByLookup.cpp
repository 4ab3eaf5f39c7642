/*
 * Tabulates 24.8 square roots at even steps over a range of squared distances, or leaves the
 * record without a table when the range is too long.
 */
#include "SquareRootByLookup.h"

#include "foundation/FixedSqrt.h"
#include "foundation/FloatToInt.h"

#include <algorithm>
#include <cmath>

ZKT_BEGIN_NAMESPACE

SquareRootByLookup::SquareRootByLookup(float minimum, float maximum) {
    constexpr int step = kShift + 8;
    // Held in 64 bits: squared 24.8 distances pass 2^31 beyond 2896 pixels.
    // Ends far beyond any table are held where their difference still fits.
    static constexpr int64_t kLimit = INT64_MAX / 1024;
    const auto bounded = [](float v) { return std::clamp(TruncToSInt64(v), -kLimit, kLimit); };
    // Nothing below 64 square pixels, a distance of 8, is covered.
    fMinimum = std::max<int64_t>(bounded(minimum) * 256, int64_t(256) << kShift);
    int64_t top = bounded(maximum);
    // A fractional maximum rounds up: 100.25 becomes 101.
    if (maximum > 0 && std::fmod(maximum, 1.0f) != 0)
        ++top;
    fMaximum = top * 256;
    const int64_t count = std::max<int64_t>(((fMaximum - fMinimum) >> step) + 1, 1);
    fRecord.flag = 1;
    if (count > kMaxEntries)
        return;
    // Two extra entries carry the table past fMaximum.
    fEntries.resize(size_t(count + 2));
    for (int64_t i = 0; i < count + 2; ++i)
        fEntries[size_t(i)] = SInt32(FixedSqrt64(uint64_t(fMinimum + (i << step))));
    fRecord.count = SInt32(count);
    fRecord.size = SInt32(count + 2);
    fRecord.table = fEntries.data();
}

ZKT_END_NAMESPACE
