// The exact integer quotient of two whole numbers held in doubles, through a
// reciprocal: below 2^52 the product with the reciprocal is off by less
// than one, and one correction step makes it exact. Faster than a 64-bit
// division, and the same steps vectorise lane by lane.
#pragma once

#include "ZktConfig.h"

#include <cmath>

ZKT_BEGIN_NAMESPACE

namespace exactdiv {

// s / d rounded down, or toward zero with kTruncate; d > 0, inverse = 1 / d,
// |s| < 2^52 and the quotient within 32 bits. In floats the same steps are
// exact for whole numbers with d >= 256 and |s| + d <= 2^24: the estimate
// is then within 2^-6 of s / d, and q d and s - q d are whole numbers a
// float holds.
template <bool kTruncate, class Real> inline Real Quotient(Real s, Real d, Real inverse) {
    const Real zero(0), one(1);
    Real q = std::trunc(s * inverse);
    Real r = s - q * d;
    if (r < zero) {
        q -= one;
        r += d;
    } else if (r >= d) {
        q += one;
        r -= d;
    }
    if (kTruncate && s < zero && r != zero)
        q += one;
    return q;
}

} // namespace exactdiv

ZKT_END_NAMESPACE
