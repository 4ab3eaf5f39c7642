// The inner loops of the process-map box filter, scalar. Sums are kept as
// doubles: every sum is a whole number below 2^51 (a 32-bit value times a
// window weight below 2^20), so adding is exact, and a quotient estimated
// through the reciprocal is corrected to the exact one. The vector kernels
// (ProcessMapBoxSse2.h, ProcessMapBoxAvx2.h) do the same lane by lane and
// must give the same values.
#pragma once

#include "ZktConfig.h"
#include "foundation/ExactQuotient.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

namespace boxfilter {

// The four taps of one column step: sums[k] += weight[j] * row[j][k]. A tap
// of weight 0 still needs a readable row.
struct ColumnTaps {
    const SInt32* row[4];
    double weight[4];
};

using exactdiv::Quotient;

// sums[k] += weight * row[k] for k in 0 .. n-1.
inline void ColumnAdd(double* sums, const SInt32* row, double weight, SInt32 n, SInt32 from = 0) {
    for (SInt32 k = from; k < n; ++k)
        sums[k] += weight * double(row[k]);
}

// One output row of the column pass: each column's running sum takes its
// four taps, then out[k] = sums[k] / divisor.
template <bool kTruncate>
inline void ColumnStep(double* sums, const ColumnTaps& taps, double divisor, SInt32* out, SInt32 n,
                       SInt32 from = 0) {
    const double inverse = 1.0 / divisor;
    for (SInt32 k = from; k < n; ++k) {
        const double s = sums[k] + taps.weight[0] * double(taps.row[0][k]) +
                         taps.weight[1] * double(taps.row[1][k]) +
                         taps.weight[2] * double(taps.row[2][k]) +
                         taps.weight[3] * double(taps.row[3][k]);
        sums[k] = s;
        out[k] = SInt32(Quotient<kTruncate>(s, divisor, inverse));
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

} // namespace boxfilter

ZKT_END_NAMESPACE
