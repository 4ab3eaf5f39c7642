// The inner loops of the process-map box filter, scalar. Sums are kept as
// doubles: every sum is a whole number below 2^51 (a 32-bit value times a
// window weight below 2^20), so adding is exact, and a quotient estimated
// through the reciprocal is corrected to the exact one. The vector kernels
// (ProcessMapBoxSse2.h, ProcessMapBoxAvx2.h, ProcessMapBoxAvx512.h) do the
// same lane by lane and must give the same values.
#pragma once

#include "ZktConfig.h"
#include "foundation/ExactQuotient.h"
#include "zktport/MacTypes.h"

#include <cmath>

ZKT_BEGIN_NAMESPACE

namespace boxfilter {

// The four taps of one column step: sums[k] += weight[j] * row[j][k]. A tap
// of weight 0 still needs a readable row.
struct ColumnTaps {
    const SInt32* row[4];
    double weight[4];
};

using exactdiv::Quotient;

// sums[k] += weight * row[k] for k in 0 .. n-1, in doubles or, on the
// narrow road below, in floats.
template <class Real>
inline void ColumnAdd(Real* sums, const SInt32* row, Real weight, SInt32 n, SInt32 from = 0) {
    for (SInt32 k = from; k < n; ++k)
        sums[k] += weight * Real(row[k]);
}

// One output row of the column pass: each column's running sum takes its
// four taps, then out[k] = sums[k] / divisor.
template <bool kTruncate, class Real>
inline void ColumnStep(Real* sums, const ColumnTaps& taps, double divisor, SInt32* out, SInt32 n,
                       SInt32 from = 0) {
    const Real d = Real(divisor), inverse = Real(1) / d;
    const Real w0 = Real(taps.weight[0]), w1 = Real(taps.weight[1]), w2 = Real(taps.weight[2]),
               w3 = Real(taps.weight[3]);
    for (SInt32 k = from; k < n; ++k) {
        const Real s = sums[k] + w0 * Real(taps.row[0][k]) + w1 * Real(taps.row[1][k]) +
                       w2 * Real(taps.row[2][k]) + w3 * Real(taps.row[3][k]);
        sums[k] = s;
        out[k] = SInt32(Quotient<kTruncate>(s, d, inverse));
    }
}

// The row's prefix sums P[i + 1] = s[0] + ... + s[i], P[from] already set:
// whole numbers below 2^53 for any row of under 2^22 values, so summed
// exactly in any order.
inline void Prefix(const SInt32* s, double* P, SInt32 n, SInt32 from = 0) {
    double running = P[from];
    for (SInt32 i = from; i < n; ++i) {
        running += double(s[i]);
        P[i + 1] = running;
    }
}

// The middle of a row, x in x0 .. x1-1, whose window lies inside the row:
// out[x] = floor((256 (P[x+R] - P[x-R+1]) + b (s[x-R] + s[x+R])) / e), P
// being the row's prefix sums (P[i] = s[0] + ... + s[i-1]).
inline void RowMiddle(const double* prefix, const SInt32* s, SInt32 R, double b, double e,
                      SInt32* out, SInt32 x0, SInt32 x1) {
    const double inverse = 1.0 / e;
    for (SInt32 x = x0; x < x1; ++x) {
        const double sum =
            256.0 * (prefix[x + R] - prefix[x - R + 1]) + b * (double(s[x - R]) + double(s[x + R]));
        out[x] = SInt32(Quotient<false>(sum, e, inverse));
    }
}

// The narrow road: while every value of a line lies within V and the
// window weight w keeps (w + 1024) (V + 1) <= 2^24, each sum, each partial
// sum of a step's four taps and each product of the quotient's correction
// is a whole number of at most 2^24, held exactly by a float; the kernels
// below then give what the double ones give, twice as many at a time. Row
// prefix sums are kept as 32-bit integers that may wrap: a window's
// difference of two of them is exact modulo 2^32 and fits in 31 bits.
constexpr double kFloatExact = 16777216.0;

inline bool FitsFloat(UInt32 magnitude, double weight) {
    return (weight + 1024.0) * (double(magnitude) + 1.0) <= kFloatExact;
}

// The largest |s[k]| of a line, as a 32-bit unsigned (|INT32_MIN| fits).
inline UInt32 Magnitude(const SInt32* s, SInt32 n, SInt32 from = 0, UInt32 start = 0) {
    UInt32 m = start;
    for (SInt32 k = from; k < n; ++k) {
        const UInt32 a = s[k] < 0 ? 0u - UInt32(s[k]) : UInt32(s[k]);
        m = a > m ? a : m;
    }
    return m;
}

// P[i + 1] = s[0] + ... + s[i] modulo 2^32, P[from] already set.
inline void PrefixWrapped(const SInt32* s, UInt32* P, SInt32 n, SInt32 from = 0) {
    UInt32 running = P[from];
    for (SInt32 i = from; i < n; ++i) {
        running += UInt32(s[i]);
        P[i + 1] = running;
    }
}

// The window's inner sum P[hi] - P[lo], whose true value fits in 31 bits.
inline SInt32 WrappedDifference(UInt32 hi, UInt32 lo) {
    const UInt32 d = hi - lo;
    return d < 0x80000000u ? SInt32(d) : -SInt32(0u - d);
}

inline void RowMiddleFloat(const UInt32* prefix, const SInt32* s, SInt32 R, float b, float e,
                           SInt32* out, SInt32 x0, SInt32 x1) {
    const float inverse = 1.0f / e;
    for (SInt32 x = x0; x < x1; ++x) {
        const float inner = float(WrappedDifference(prefix[x + R], prefix[x - R + 1]));
        const float sum = 256.0f * inner + b * (float(s[x - R]) + float(s[x + R]));
        out[x] = SInt32(Quotient<false>(sum, e, inverse));
    }
}

} // namespace boxfilter

ZKT_END_NAMESPACE
