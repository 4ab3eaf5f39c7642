// The row filter of the triangle blur's fixed-point pass, scalar. The
// vector form (ChannelTriangleBlurAvx2.h) filters four rows at once and
// must give the same values.
#pragma once

#include "ZktConfig.h"
#include "zktport/MacTypes.h"

#include <algorithm>
#include <cstdint>

ZKT_BEGIN_NAMESPACE

namespace triangleblur {

inline int64_t Mul30(int64_t p, int64_t q) {
    return (p * q + (int64_t(1) << 29)) >> 30;
}

// One row of the fixed-point form: e is the row with its edge values
// repeated over -(2n + 1) <= i <= width - 1 + n; ef has room for the
// products mul(e[i], F), which are made as the values enter the window. The
// steps of the running sums are regrouped so that each sum takes one add
// per output; the integers are exact, so the order does not change a
// result.
inline void IntegerRow(const SInt32* e, int64_t* ef, SInt32 width, SInt32 n, int64_t fFixed,
                       int64_t invD, SInt32 lo, SInt32 hi, SInt32* out) {
    const int64_t s0 = e[0];
    const int64_t f0 = Mul30(s0, fFixed);
    std::fill(ef - (2 * n + 1), ef, f0); // the repeated left edge
    int64_t right = int64_t(n + 1) * s0; // the n + 1 values from x on
    int64_t left = int64_t(n) * s0;      // the n values before x
    int64_t t = int64_t(n + 1) * (n + 1) * s0 - int64_t(2 * n + 1) * f0;
    const SInt32* entering = e + n;    // a: x + n
    const SInt32* passing = e - 1;     // b: x - 1
    const SInt32* leaving = e - n - 1; // c: x - n - 1
    int64_t* enteringF = ef + n;
    const int64_t* leavingF = ef - n - 1;
    auto step = [&](SInt32 x) {
        const int64_t a = entering[x];
        const int64_t fa = Mul30(a, fFixed);
        enteringF[x] = fa;
        const int64_t b = passing[x];
        right += a - b;
        t += right - (left + b) + (leavingF[x] - fa);
        left += b - leaving[x];
    };
    for (SInt32 x = -n; x < 0; ++x)
        step(x);
    for (SInt32 x = 0; x < width; ++x) {
        step(x);
        out[x] = SInt32(std::clamp<int64_t>(Mul30(t, invD), lo, hi));
    }
}

} // namespace triangleblur

ZKT_END_NAMESPACE
