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
// |s| < 2^52 and the quotient within 32 bits.
template <bool kTruncate> inline double Quotient(double s, double d, double inverse) {
    double q = std::trunc(s * inverse);
    double r = s - q * d;
    if (r < 0.0) {
        q -= 1.0;
        r += d;
    } else if (r >= d) {
        q += 1.0;
        r -= d;
    }
    if (kTruncate && s < 0.0 && r != 0.0)
        q += 1.0;
    return q;
}

} // namespace exactdiv

ZKT_END_NAMESPACE
