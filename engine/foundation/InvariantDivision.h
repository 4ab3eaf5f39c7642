// Unsigned 32-bit quotients by a divisor that stays the same over many of
// them: one 64-bit reciprocal, rounded up, then a multiply-high each. The
// rounded-up reciprocal is off by less than one part in 2^64 / d, which
// times any dividend below 2^32 stays below the step to the next quotient,
// so every quotient is the division's own.
#pragma once

#include "ZktConfig.h"

#include <cstdint>

ZKT_BEGIN_NAMESPACE

class InvariantDivisor {
public:
    // d > 0.
    explicit InvariantDivisor(uint32_t d = 1)
        : fDivisor(d), fReciprocal(d > 1 ? ~uint64_t(0) / d + 1 : 0) {}

    uint32_t Divisor() const { return fDivisor; }

    // n / d rounded down.
    uint32_t Divide(uint32_t n) const {
        if (fDivisor <= 1)
            return n;
        return uint32_t((static_cast<unsigned __int128>(fReciprocal) * n) >> 64);
    }

private:
    uint32_t fDivisor;
    uint64_t fReciprocal; // ceil(2^64 / d)
};

ZKT_END_NAMESPACE
