// The vector box-filter kernels against their scalar forms, value for
// value, on random rows of odd widths and the whole 32-bit range; and the
// scalar quotient against integer division.
#include "image/ProcessMapBoxAvx2.h"
#include "image/ProcessMapBoxAvx512.h"
#include "image/ProcessMapBoxKernels.h"
#include "image/ProcessMapBoxSse2.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <vector>

using namespace zkt;
using namespace zkt::boxfilter;

namespace {

using Values = std::vector<SInt32>;

struct Kernels {
    const char* name;
    void (*add)(double*, const SInt32*, double, SInt32);
    void (*step)(double*, const ColumnTaps&, double, SInt32*, SInt32);
    void (*truncated)(double*, const ColumnTaps&, double, SInt32*, SInt32);
    void (*middle)(const double*, const SInt32*, SInt32, double, double, SInt32*, SInt32, SInt32);
    void (*prefix)(const SInt32*, double*, SInt32);
};

std::vector<Kernels> VectorKernels() {
    std::vector<Kernels> k;
#if defined(__SSE2__)
    k.push_back({"sse2", sse2::ColumnAdd, sse2::ColumnStep<false>, sse2::ColumnStep<true>,
                 sse2::RowMiddle, sse2::Prefix});
#endif
#if defined(__GNUC__) && defined(__x86_64__)
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"))
        k.push_back({"avx2", avx2::ColumnAdd, avx2::ColumnStep<false>, avx2::ColumnStep<true>,
                     avx2::RowMiddle, avx2::Prefix});
    if (__builtin_cpu_supports("avx512f"))
        k.push_back({"avx512", avx512::ColumnAdd, avx512::ColumnStep<false>,
                     avx512::ColumnStep<true>, avx512::RowMiddle, avx512::Prefix});
#endif
    return k;
}

Values RandomRow(std::mt19937& rng, SInt32 n, SInt32 range) {
    std::uniform_int_distribution<SInt32> d(range == INT32_MAX ? INT32_MIN : -range, range);
    Values v(static_cast<size_t>(n));
    for (SInt32& x : v)
        x = d(rng);
    return v;
}

TEST(ProcessMapBoxKernels, QuotientIsTheExactIntegerQuotient) {
    std::mt19937 rng(5);
    std::uniform_int_distribution<int64_t> divisors(1, 1 << 20);
    std::uniform_int_distribution<SInt32> quotients(INT32_MIN, INT32_MAX);
    for (int i = 0; i < 200000; ++i) {
        const int64_t d = divisors(rng);
        // Around whole multiples, where an estimate is most easily off.
        const int64_t base = int64_t(quotients(rng)) * d;
        const int64_t s = base + (i % 3 == 0 ? 0 : i % 3 == 1 ? -1 : (i % 7) - 3);
        if (s / d > INT32_MAX || s / d < INT32_MIN || s > (int64_t(1) << 51) ||
            s < -(int64_t(1) << 51))
            continue;
        const int64_t truncated = s / d;
        const int64_t floored = truncated - (s % d != 0 && s < 0 ? 1 : 0);
        ASSERT_EQ(double(truncated), Quotient<true>(double(s), double(d), 1.0 / double(d)))
            << s << " / " << d;
        ASSERT_EQ(double(floored), Quotient<false>(double(s), double(d), 1.0 / double(d)))
            << s << " / " << d;
    }
}

TEST(ProcessMapBoxKernels, VectorColumnPassesEqualTheScalarOne) {
    std::mt19937 rng(11);
    for (const Kernels& k : VectorKernels()) {
        for (const SInt32 n : {1, 3, 7, 33, 101}) {
            for (const SInt32 range : {255, 32768, 1 << 24, INT32_MAX}) {
                for (const bool whole : {false, true}) {
                    // Weights of a window of R = 2..600; sums stay within what a
                    // window of 32-bit values can reach. A window of whole
                    // samples (b = 0) takes the kernels' two-tap road.
                    const SInt32 R = 2 + SInt32(rng() % 600), b = whole ? 0 : SInt32(rng() % 256);
                    const double e = 256.0 * (2 * R - 1) + 2 * b;
                    const Values seed = RandomRow(rng, n, range);
                    std::vector<double> mine(size_t(n), 0.0), theirs(size_t(n), 0.0);
                    for (SInt32 i = 0; i < 3; ++i) {
                        k.add(mine.data(), seed.data(), 256.0, n);
                        ColumnAdd(theirs.data(), seed.data(), 256.0, n);
                    }
                    ASSERT_EQ(theirs, mine) << k.name;
                    for (SInt32 step = 0; step < 20; ++step) {
                        const Values r0 = RandomRow(rng, n, range), r1 = RandomRow(rng, n, range),
                                     r2 = RandomRow(rng, n, range), r3 = RandomRow(rng, n, range);
                        const double g = 256 - b;
                        const ColumnTaps taps{{r0.data(), r1.data(), r2.data(), r3.data()},
                                              {g, double(b), -double(b), -g}};
                        const double divisor = step % 2 ? e : e - b - 256.0 * (step % 5);
                        Values mineOut(static_cast<size_t>(n)), theirsOut(static_cast<size_t>(n));
                        if (step % 3 == 0) {
                            k.truncated(mine.data(), taps, divisor, mineOut.data(), n);
                            ColumnStep<true>(theirs.data(), taps, divisor, theirsOut.data(), n);
                        } else {
                            k.step(mine.data(), taps, divisor, mineOut.data(), n);
                            ColumnStep<false>(theirs.data(), taps, divisor, theirsOut.data(), n);
                        }
                        ASSERT_EQ(theirs, mine) << k.name << " " << n;
                        ASSERT_EQ(theirsOut, mineOut) << k.name << " " << n << " " << range;
                    }
                }
            }
        }
    }
}

TEST(ProcessMapBoxKernels, VectorRowMiddlesEqualTheScalarOne) {
    std::mt19937 rng(3);
    for (const Kernels& k : VectorKernels()) {
        for (const SInt32 n : {5, 9, 31, 257, 1001}) {
            for (const SInt32 range : {255, 32768, INT32_MAX}) {
                for (const bool whole : {false, true}) {
                    // A whole-sample window (b = 0) has no end taps.
                    const SInt32 R = 1 + SInt32(rng() % SInt32((n - 1) / 2));
                    const SInt32 b = whole ? 0 : SInt32(rng() % 256);
                    const double e = 256.0 * (2 * R - 1) + 2 * b;
                    const Values s = RandomRow(rng, n, range);
                    std::vector<double> prefix(size_t(n) + 1, 0.0);
                    int64_t running = 0;
                    for (SInt32 i = 0; i < n; ++i)
                        prefix[size_t(i) + 1] = double(running += s[size_t(i)]);
                    Values mine(size_t(n), 0), theirs(size_t(n), 0);
                    k.middle(prefix.data(), s.data(), R, b, e, mine.data(), R + 1, n - R);
                    RowMiddle(prefix.data(), s.data(), R, b, e, theirs.data(), R + 1, n - R);
                    ASSERT_EQ(theirs, mine) << k.name << " " << n << " R " << R << " b " << b;
                }
            }
        }
    }
}

TEST(ProcessMapBoxKernels, VectorPrefixSumsEqualTheScalarOnes) {
    std::mt19937 rng(17);
    for (const Kernels& k : VectorKernels()) {
        for (const SInt32 n : {1, 3, 7, 9, 15, 17, 33, 1001}) {
            for (const SInt32 range : {255, 32768, INT32_MAX}) {
                const Values s = RandomRow(rng, n, range);
                std::vector<double> mine(size_t(n) + 1, -1.0), theirs(size_t(n) + 1, -1.0);
                mine[0] = theirs[0] = 0.0;
                k.prefix(s.data(), mine.data(), n);
                int64_t running = 0;
                for (SInt32 i = 0; i < n; ++i)
                    theirs[size_t(i) + 1] = double(running += s[size_t(i)]);
                ASSERT_EQ(theirs, mine) << k.name << " " << n << " " << range;
            }
        }
    }
}

} // namespace
