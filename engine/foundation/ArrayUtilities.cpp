/*
 * Smooths, rescales, quantises and mixes arrays, mostly in place, and fills small ramps and
 * tables. Most integer results are formed in double or 64 bits and narrowed last by TruncToInt or
 * Saturate, so large values stop at the 32-bit limits; the ScaleArray overload that takes a shift
 * wraps instead. The smoothing routines read from a copy of their input, so an entry already
 * written never feeds its neighbours. The free functions keep no state between calls and work
 * directly on the caller's arrays.
 */
#include "ArrayUtilities.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

ZKT_BEGIN_NAMESPACE

SInt32 TruncToInt(double v) {
    // Only a NaN differs from itself. It would pass both range tests below and reach a cast that
    // is undefined for it.
    if (!(v == v))
        return 0;
    if (v >= 2147483647.0)
        return std::numeric_limits<SInt32>::max();
    if (v <= -2147483648.0)
        return std::numeric_limits<SInt32>::min();
    return static_cast<SInt32>(v);
}

namespace {

SInt32 Saturate(int64_t v) {
    return static_cast<SInt32>(
        std::min<int64_t>(std::max<int64_t>(v, std::numeric_limits<SInt32>::min()),
                          std::numeric_limits<SInt32>::max()));
}

#if ZKT_IS_16BIT
const float kColorMax = 32768.0f;
#else
const float kColorMax = 255.0f;
#endif

} // namespace

void SmoothArray(SInt32* values, float amount, SInt32 count, bool wrap) {
    // The array holds count + 1 entries, and with wrap the last one is a second copy of entry 0.
    if (count < 1)
        return;
    amount = std::min(std::max(amount, 0.0f), 2.0f);
    if (amount > 1.0f && !wrap)
        return;
    const size_t n = static_cast<size_t>(count);
    std::vector<float> f(values, values + n + 1);

    if (amount <= 1.0f) {
        // The side weights share what the centre gives up: amount 0 gives c = 1 and no change,
        // amount 1 gives c = s = 1/3, a plain average of three.
        const double c = 1.0 - amount * 2.0 / 3.0;
        const double s = (1.0 - c) / 2.0;
        for (size_t i = 1; i < n; ++i)
            values[i] = TruncToInt(c * f[i] + s * (f[i - 1] + f[i + 1]));
        if (wrap) {
            // The left neighbour of entry 0 is n - 1, not n, because entry n repeats entry 0.
            values[0] = TruncToInt(c * f[0] + s * (f[1] + f[n - 1]));
            values[n] = values[0];
        } else {
            // An end has one neighbour, so its weights sum to c + s and are scaled back to 1. The
            // sum is cut before and after scaling: at amount 1, an end of 10 beside 12 gives 7.33,
            // cut to 7, then 10.5, cut to 10.
            const double renormalise = 1.0 / (c + s);
            values[0] = TruncToInt(TruncToInt(c * f[0] + s * f[1]) * renormalise);
            values[n] = TruncToInt(TruncToInt(c * f[n] + s * f[n - 1]) * renormalise);
        }
        return;
    }

    // Runs from k = 0 at amount 1, which matches the three-tap average, to k = middle = 0.2 at
    // amount 2, five equal taps.
    const double k = (amount - 1.0) * 0.2;
    const double middle = (1.0 - 2.0 * k) / 3.0;
    // The remainder of a negative index is negative, so count is added before the second one: with
    // count 5, index -2 reads entry 3. Index count reads entry 0, which keeps the two copies
    // equal.
    auto at = [&](long i) { return f[static_cast<size_t>(((i % count) + count) % count)]; };
    for (long i = 0; i <= count; ++i)
        values[i] =
            TruncToInt(k * at(i - 2) + k * at(i + 2) + middle * (at(i - 1) + at(i) + at(i + 1)));
}

void SmoothUnwrappedArray(float* values, float radius, SInt32 count) {
    if (count < 1)
        return;
    radius = std::min(radius, static_cast<float>(count / 2));
    // Written as a negation so that a NaN radius also returns here.
    if (!(radius >= 1.0f))
        return;
    // A radius of 2.5 gives n = 2 and p = 0.5: entries up to one step away count fully, and those
    // two steps away count half.
    const long n = static_cast<long>(radius);
    const double p = radius - static_cast<float>(n);
    const std::vector<float> x(values, values + count);

    // Running sum of the full-weight inputs |j - i| < n; the two inputs at
    // distance n weigh p, and inputs beyond the ends are left out of the
    // divisor as well.
    double inner = 0.0;
    long innerCount = 0;
    // Sets up the window for index 0, which has entries on its right side only.
    for (long j = 0; j < n && j < count; ++j) {
        inner += x[static_cast<size_t>(j)];
        ++innerCount;
    }
    for (long i = 0; i < count; ++i) {
        double sum = inner;
        double weight = static_cast<double>(innerCount);
        if (i - n >= 0) {
            sum += p * x[static_cast<size_t>(i - n)];
            weight += p;
        }
        if (i + n < count) {
            sum += p * x[static_cast<size_t>(i + n)];
            weight += p;
        }
        // The weight is at least 1, since the window always holds entry i itself.
        values[i] = static_cast<float>(sum / weight);
        // Slides the window to i + 1: entry i + n comes in and entry i - n + 1 drops out. Both
        // tests skip places outside the array, so innerCount stays the true number of entries
        // summed.
        if (i + n < count) {
            inner += x[static_cast<size_t>(i + n)];
            ++innerCount;
        }
        if (i - n + 1 >= 0) {
            inner -= x[static_cast<size_t>(i - n + 1)];
            --innerCount;
        }
    }
}

void SmoothUnwrappedColorArray(ColorArrayValue* values, float radius, SInt32 count) {
    if (count < 1)
        return;
    std::vector<float> f(values, values + count);
    SmoothUnwrappedArray(f.data(), radius, count);
    for (SInt32 i = 0; i < count; ++i) {
        // Clamped before the cast, which cuts the fraction and is undefined for values the channel
        // type cannot hold.
        const float v = std::min(std::max(f[static_cast<size_t>(i)], 0.0f), kColorMax);
        values[i] = static_cast<ColorArrayValue>(v);
    }
}

void QuantizeArray(SInt32* values, SInt32 count, SInt32 step) {
    if (step == 0)
        return;
    for (SInt32 i = 0; i < count; ++i) {
        // With step 5, 7 is 1.4 levels and becomes 5, while -8 is -1.6 levels and becomes -10.
        const double levels = std::round(static_cast<double>(values[i]) / step);
        values[i] = Saturate(static_cast<int64_t>(levels) * step);
    }
}

void ResampleArray(SInt32* values, SInt32 count, SInt32 step) {
    if (step < 1)
        return;
    // Step 25 gives k = 4 intervals. A step above 100 gives k = 0, which skips the division below
    // and turns every value into 0.
    const SInt32 k = 100 / step;
    if (count <= k)
        return;
    // A step of at least 1 keeps k at 100 or less, so index k always fits.
    SInt32 levels[101];
    levels[0] = 100;
    // Read exactly between entries at j x count / k: a rounded position
    // could put a level one below a whole value (6 read as 5.99...).
    for (SInt32 j = 1; j < k; ++j) {
        // With count 10 and k = 4, level 1 sits at 10 / 4: entry 2 with remainder 2, halfway to
        // entry 3.
        const int64_t scaled = static_cast<int64_t>(count) * j;
        const SInt32 i = static_cast<SInt32>(scaled / k);
        const int64_t remainder = scaled % k;
        const SInt32 next = i + 1 < count ? values[i + 1] : values[i];
        levels[j] = Saturate((static_cast<int64_t>(values[i]) * (k - remainder) +
                              static_cast<int64_t>(next) * remainder) /
                             k);
    }
    levels[k] = 0;
    // All levels are read before this loop overwrites the profile. A value takes the first level
    // whose midpoint to the next it exceeds: with levels 100, 60, 0 the midpoints are 80 and 30,
    // so 70 becomes 60 and 30 becomes 0.
    for (SInt32 i = 0; i < count; ++i) {
        SInt32 level = 0;
        for (SInt32 j = 0; j < k; ++j) {
            const int64_t midpoint = (static_cast<int64_t>(levels[j]) + levels[j + 1]) / 2;
            if (midpoint < values[i]) {
                level = levels[j];
                break;
            }
        }
        values[i] = level;
    }
}

void NormalizeArrayToMaximum(SInt32* values, SInt32 count, SInt32 target) {
    // Starting at 0 means an array without positive values leaves m at 0; it is then filled with
    // target rather than divided by zero.
    SInt32 m = 0;
    for (SInt32 i = 0; i < count; ++i)
        m = std::max(m, values[i]);
    for (SInt32 i = 0; i < count; ++i)
        values[i] = m < 1 ? target : Saturate(static_cast<int64_t>(target) * values[i] / m);
}

void ScaleArray(SInt32* values, const SInt32* factors, SInt32 count) {
    // The shift rounds down, not toward zero: -1 times 128 gives -128, and that shifted by 8 is
    // -1.
    for (SInt32 i = 0; i < count; ++i)
        values[i] = Saturate((static_cast<int64_t>(values[i]) * factors[i]) >> 8);
}

void ScaleArray(SInt32* values, const SInt32* factors, SInt32 count, UInt32 shift) {
    // Shifting a 32-bit value by 32 or more is undefined, so only the low five bits count.
    shift &= 31;
    // The product is unsigned because signed overflow is undefined; the cast back to signed makes
    // the shift carry the sign.
    for (SInt32 i = 0; i < count; ++i)
        values[i] =
            static_cast<SInt32>(static_cast<UInt32>(values[i]) * static_cast<UInt32>(factors[i])) >>
            shift;
}

void ComputeFixedReciprocal(UInt32 divisor, SInt32 range, UInt32 shift, SInt32* quotient,
                            UInt32* scaledRemainder, bool* exact) {
    shift &= 31;
    const UInt32 p = UInt32(1) << shift;
    if (divisor == 0) {
        *quotient = 0;
        *scaledRemainder = 0;
        *exact = false;
        return;
    }
    *quotient = static_cast<SInt32>(p / divisor);
    // Formed in 64 bits so that a large range cannot wrap into a small,
    // falsely exact remainder.
    const uint64_t remainder = uint64_t(p % divisor) * uint64_t(range < 0 ? 0 : range);
    *scaledRemainder = static_cast<UInt32>(remainder);
    // The remainder term only makes up for the truncated quotient while
    // it cannot carry a sum just below a multiple of the divisor over it
    // (the largest sum below the divisor is the worst case); past that,
    // divide.
    const uint64_t below = std::min<uint64_t>(divisor - 1, uint64_t(range < 0 ? 0 : range));
    // For divisor 3 and shift 8 the quotient is 85 and the remainder 1. Range 10 gives a worst
    // case of 2 * 85 + 10 = 180, below 256, so it is exact. Range 100 gives 270, and a sum of 2
    // would come out as 1.
    const uint64_t worst = below * uint64_t(*quotient) + remainder;
    // The flag is only ever cleared, so one flag can gather the outcome of several calls.
    if (remainder > p - 1 || worst > p - 1)
        *exact = false;
}

SInt32 InterpolateArrayValue(const SInt32* values, float position, SInt32 /*count*/) {
    const float p = std::fabs(position);
    const SInt32 i = static_cast<SInt32>(p);
    // A whole position returns without reading entry i + 1, so the last entry can be asked for.
    if (p == static_cast<float>(i))
        return values[i];
    // The interpolated value is cut once: cutting the step first would
    // round every falling pair up.
    const double difference = static_cast<double>(static_cast<int64_t>(values[i + 1]) - values[i]);
    // Halfway from 10 to 7 is 8.5, cut to 8; cutting the step of -1.5 first would give 9.
    const double value = static_cast<double>(values[i]) +
                         difference * static_cast<double>(p - static_cast<float>(i));
    return Saturate(static_cast<int64_t>(std::trunc(value)));
}

void ThinArray(SInt32* values, SInt32 count, SInt32 n) {
    if (n < 1)
        return;
    for (SInt32 i = 0; i < count - 1; ++i)
        if (i % n != 0)
            values[i] = 0;
}

void ThinArrayWithOffset(SInt32* values, SInt32 count, SInt32 n, SInt32 offset) {
    if (n < 1)
        return;
    // A multiple leaves remainder 0 on either side of the offset: with offset 5 and n = 3, indices
    // 2, 5 and 8 are kept.
    for (SInt32 i = 0; i < count; ++i)
        if ((static_cast<int64_t>(i) - offset) % n != 0)
            values[i] = 0;
}

void InterpolateArrays(const SInt32* a, const SInt32* b, SInt32* out, SInt32 count, float weight) {
    // The weight is not clamped, so one outside 0..1 extrapolates. Entries pass through float,
    // which holds whole numbers exactly only up to 2^24.
    for (SInt32 i = 0; i < count; ++i)
        out[i] = TruncToInt(weight * static_cast<float>(b[i]) +
                            (1.0f - weight) * static_cast<float>(a[i]));
}

void InterpolateArraysFixed(const SInt32* a, const SInt32* b, SInt32* out, int count, int weight) {
    // Weight 0 gives a and 256 gives b. Both inputs at an index are read before that index is
    // written, which is why out may be either of them.
    for (int i = 0; i < count; ++i)
        out[i] = Saturate(
            (static_cast<int64_t>(256 - weight) * a[i] + static_cast<int64_t>(weight) * b[i]) >> 8);
}

void ClampArrayToReference(SInt32* values, const SInt32* reference, SInt32 limit, SInt32 count) {
    for (SInt32 i = 0; i < count; ++i) {
        // Widened so that adding or subtracting the limit cannot overflow. With reference 100 and
        // limit 10, 85 becomes 90 and 120 becomes 110.
        const int64_t v = values[i];
        const int64_t r = reference[i];
        if (v + limit < r)
            values[i] = Saturate(r - limit);
        else if (r < v - limit)
            values[i] = Saturate(r + limit);
    }
}

void SeparateEqualValues(float* a, float* b, float step) {
    if (step == 0.0f)
        return;
    while (*a == *b) {
        *a += step;
        *b -= step;
        // A step smaller than the spacing of floats at this size is lost in the addition; doubling
        // makes it grow until it shows.
        step *= 2.0f;
    }
}

float TakeSmallestUnmarked(const float* values, unsigned char* marks, SInt32 count) {
    const float kNever = 1e20f;
    float smallest = kNever;
    SInt32 found = -1;
    for (SInt32 i = 0; i < count; ++i) {
        // The comparison with kNever also rejects NaN, and found < 0 lets a value of exactly 1e20
        // be taken. Since each call marks what it returns, repeated calls with the same marks hand
        // the values out in rising order.
        if (marks[i] == 0 && values[i] <= kNever && (found < 0 || values[i] < smallest)) {
            smallest = values[i];
            found = i;
        }
    }
    if (found >= 0)
        marks[found] = 1;
    return smallest;
}

void MakeLevelsGammaTable(float gamma, float black, float white, SInt32* table, bool invert) {
    // The floor keeps the exponent 1 / g finite for a zero or negative gamma.
    const float g = std::max(gamma, 0.01f);
    if (black == 0.0f && white == 255.0f && g == 1.0f) {
        for (SInt32 i = 0; i < 256; ++i)
            table[i] = invert ? 128 - i : i;
        return;
    }
    const SInt32 lo = TruncToInt(black);
    const SInt32 hi = TruncToInt(white);
    for (SInt32 i = 0; i < 256; ++i) {
        SInt32 entry;
        // Entries that reach the division below lie strictly between lo and hi, so white is above
        // black there. If white is not above black, the table becomes a hard step from 0 to 255.
        if (i <= lo) {
            entry = 0;
        } else if (i >= hi) {
            entry = 255;
        } else {
            const float x = (static_cast<float>(i) - black) / (white - black);
            // With black 0, white 255 and gamma 2, entry 64 gives 0.251, whose root 0.501 scales
            // to 127.75 and rounds to 128.
            const double v = std::pow(static_cast<double>(x), 1.0 / g) * 255.0 + 0.5;
            entry = v <= 0.0 || !(v == v) ? 0 : v >= 255.0 ? 255 : static_cast<SInt32>(v);
        }
        table[i] = invert ? 128 - entry : entry;
    }
}

void UnitRamp::FillUnitRamp(SInt32 n) {
    count = std::min<SInt32>(std::max<SInt32>(n, 0), 16);
    // Five entries give 0, 0.25, 0.5, 0.75 and 1; the test on count avoids dividing by zero for a
    // single one.
    for (SInt32 i = 0; i < count; ++i)
        values[i] = count > 1 ? static_cast<float>(i) / static_cast<float>(count - 1) : 0.0f;
}

void LineEndValues::SetLineEndValues(SInt32 a, SInt32 b, SInt32 c, SInt32 d) {
    values[0] = a;
    values[1] = b;
    values[2] = c;
    values[3] = d;
}

ClippedSawtooth::ClippedSawtooth(float xa, float ya, float xb, float yb) {
    // GetValue relies on the first point being the left one, so the points are swapped together
    // with their values.
    if (xb < xa) {
        std::swap(xa, xb);
        std::swap(ya, yb);
    }
    fX0 = TruncToInt(xa * 256.0f);
    fX1 = TruncToInt(xb * 256.0f);
    fDeltaX = Saturate(static_cast<int64_t>(fX1) - fX0);
    fY0 = TruncToInt(ya * 256.0f);
    fY1 = TruncToInt(yb * 256.0f);
    fDeltaY = TruncToInt((yb - ya) * 256.0f);
}

SInt32 ClippedSawtooth::GetValue(SInt32 x) const {
    if (x <= fX0)
        return fY0;
    if (x >= fX1)
        return fY1;
    // The two tests above leave only fX0 < x < fX1, so fDeltaX is not zero even when both points
    // share an x. From (0, 0) to (2, 10), x = 256 gives 256 * 2560 / 512 = 1280, which is 5.0.
    return Saturate(fY0 + (static_cast<int64_t>(x) - fX0) * fDeltaY / fDeltaX);
}

ZKT_END_NAMESPACE
