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

// Both at once: P from s as PrefixWrapped makes it, and the magnitude.
inline UInt32 PrefixWrappedMagnitude(const SInt32* s, UInt32* P, SInt32 n, SInt32 from = 0,
                                     UInt32 start = 0) {
    PrefixWrapped(s, P, n, from);
    return Magnitude(s, n, from, start);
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

// The integer road, for lines beyond the floats' bound: every weight and
// divisor of a window shares the power of two `scale` that divides both 256
// and b (256 itself for b = 0), and divided by it a sum of whole samples of
// magnitude V is at most (e / scale) V. Where that stays below 2^31 the
// sums are held in 32-bit integers, which may wrap on the way, and the
// quotients are the same as in doubles.
inline double IntegerScale(SInt32 b) {
    SInt32 scale = 256;
    while (b % scale != 0)
        scale /= 2;
    return double(scale);
}

inline bool FitsInteger(UInt32 magnitude, double weight, double scale) {
    // The vector quotient's float estimate is within one of the quotient
    // while that is below 2^20, whatever the rounding mode.
    return magnitude < (1u << 20) && weight / scale < 536870912.0 &&
           (weight / scale) * (double(magnitude) + 1.0) <= 2147483648.0;
}

template <bool kTruncate> inline SInt32 IntegerQuotient(SInt32 s, SInt32 d) {
    SInt32 q = s / d;
    if (!kTruncate && s % d != 0 && s < 0)
        --q;
    return q;
}

// The taps of ColumnTaps, weights and divisor divided by the scale.
struct IntegerTaps {
    const SInt32* row[4];
    UInt32 weight[4];
    SInt32 divisor;
};

inline IntegerTaps ScaledTaps(const ColumnTaps& taps, double divisor, double scale) {
    IntegerTaps t{};
    for (int j = 0; j < 4; ++j) {
        t.row[j] = taps.row[j];
        t.weight[j] = UInt32(SInt32(taps.weight[j] / scale));
    }
    t.divisor = SInt32(divisor / scale);
    return t;
}

inline void ColumnAddInteger(UInt32* sums, const SInt32* row, UInt32 weight, SInt32 n,
                             SInt32 from = 0) {
    for (SInt32 k = from; k < n; ++k)
        sums[k] += weight * UInt32(row[k]);
}

template <bool kTruncate>
inline void ColumnStepInteger(UInt32* sums, const IntegerTaps& taps, SInt32* out, SInt32 n,
                              SInt32 from = 0) {
    for (SInt32 k = from; k < n; ++k) {
        const UInt32 s = sums[k] + taps.weight[0] * UInt32(taps.row[0][k]) +
                         taps.weight[1] * UInt32(taps.row[1][k]) +
                         taps.weight[2] * UInt32(taps.row[2][k]) +
                         taps.weight[3] * UInt32(taps.row[3][k]);
        sums[k] = s;
        out[k] = IntegerQuotient<kTruncate>(SInt32(s), taps.divisor);
    }
}

// RowMiddle on the wrapped prefix sums, the weights 256 and b and the
// divisor e divided by the scale.
inline void RowMiddleInteger(const UInt32* prefix, const SInt32* s, SInt32 R, UInt32 full,
                             UInt32 part, SInt32 e, SInt32* out, SInt32 x0, SInt32 x1) {
    for (SInt32 x = x0; x < x1; ++x) {
        const UInt32 sum = full * (prefix[x + R] - prefix[x - R + 1]) +
                           part * (UInt32(s[x - R]) + UInt32(s[x + R]));
        out[x] = IntegerQuotient<false>(SInt32(sum), e);
    }
}

// The ends of a row whose windows the row cuts, x = 0 .. R - 1 and
// n - R .. n - 1, from its prefix sums (doubles, or wrapped UInt32s): each
// sum 256 times the inner samples plus b times the one end tap inside,
// rounded toward zero by the weight 256 (m + R) + b, m the distance to the
// nearer end; weights[m] and inverses[m] hold those weights and their
// reciprocals. Output R, whose window takes both end taps, is left to the
// caller; only the outputs from m = from on are made (the vector forms'
// tails).
inline double InnerSum(const double* P, SInt32 hi, SInt32 lo) {
    return P[hi] - P[lo];
}

inline double InnerSum(const UInt32* P, SInt32 hi, SInt32 lo) {
    return double(WrappedDifference(P[hi], P[lo]));
}

template <class Prefix>
inline void RowEnds(const Prefix* P, const SInt32* s, SInt32 n, SInt32 R, double b,
                    const double* weights, const double* inverses, SInt32* out, SInt32 from = 0) {
    for (SInt32 m = from; m < R; ++m) {
        const double left = 256.0 * InnerSum(P, m + R, 0) + b * double(s[m + R]);
        out[m] = SInt32(Quotient<true>(left, weights[m], inverses[m]));
        const SInt32 x = n - 1 - m;
        const double right = 256.0 * InnerSum(P, n, x - R + 1) + b * double(s[x - R]);
        out[x] = SInt32(Quotient<true>(right, weights[m], inverses[m]));
    }
}

} // namespace boxfilter

ZKT_END_NAMESPACE
