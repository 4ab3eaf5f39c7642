// The vector box-filter kernels against their scalar forms, value for
// value, on random rows of odd widths and the whole 32-bit range; and the
// scalar quotient against integer division.
#include "image/ProcessMapBoxAvx2.h"
#include "image/ProcessMapBoxAvx512.h"
#include "image/ProcessMapBoxKernels.h"
#include "image/ProcessMapBoxSse2.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

using namespace zkt;
using namespace zkt::boxfilter;

namespace {

using Values = std::vector<SInt32>;

// Holds one instruction set's kernels on doubles, so each test can run the same comparison over
// whatever VectorKernels returns. Entries are filled by position, and step and truncated share a
// signature, so a swapped pair would still compile and show up as failed comparisons.
struct Kernels {
    const char* name;
    void (*add)(double*, const SInt32*, double, SInt32);
    void (*step)(double*, const ColumnTaps&, double, SInt32*, SInt32);
    void (*truncated)(double*, const ColumnTaps&, double, SInt32*, SInt32);
    // Takes prefix sums, samples, R, the end weight b, the divisor, the output row and the first
    // and past-the-last column to write.
    void (*middle)(const double*, const SInt32*, SInt32, double, double, SInt32*, SInt32, SInt32);
    void (*prefix)(const SInt32*, double*, SInt32);
};

// Collects the kernels that this build contains and this processor can run. SSE2 is settled at
// compile time, while the wider sets are asked for at run time, since calling one on a processor
// without it would stop the program on an illegal instruction. With an empty list the loops over
// it have nothing to compare.
std::vector<Kernels> VectorKernels() {
    std::vector<Kernels> k;
#if defined(__SSE2__)
    k.push_back({"sse2", sse2::ColumnAdd, sse2::ColumnStep<false>, sse2::ColumnStep<true>,
                 sse2::RowMiddle, sse2::Prefix});
#endif
#if defined(__GNUC__) && defined(__x86_64__)
    // AVX2 and FMA are separate processor features, so both are asked for before any kernel of
    // this set is listed.
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"))
        k.push_back({"avx2", avx2::ColumnAdd, avx2::ColumnStep<false>, avx2::ColumnStep<true>,
                     avx2::RowMiddle, avx2::Prefix});
    if (__builtin_cpu_supports("avx512f"))
        k.push_back({"avx512", avx512::ColumnAdd, avx512::ColumnStep<false>,
                     avx512::ColumnStep<true>, avx512::RowMiddle, avx512::Prefix});
#endif
    return k;
}

// Draws n values evenly from -range..range.
Values RandomRow(std::mt19937& rng, SInt32 n, SInt32 range) {
    // Negating INT32_MAX gives -2147483647, one short of the lowest value, so the full range
    // starts from INT32_MIN explicitly.
    std::uniform_int_distribution<SInt32> d(range == INT32_MAX ? INT32_MIN : -range, range);
    // The cast is spelled out because Values v(size_t(n)) would declare a function taking a size_t
    // and not a vector.
    Values v(static_cast<size_t>(n));
    for (SInt32& x : v)
        x = d(rng);
    return v;
}

// Checks both rounding modes of the double quotient against 64-bit integer division. Quotient gets
// the reciprocal ready made, so what is tested is whether an estimate from a rounded reciprocal
// still ends on the exact integer.
TEST(ProcessMapBoxKernels, QuotientIsTheExactIntegerQuotient) {
    std::mt19937 rng(5);
    std::uniform_int_distribution<int64_t> divisors(1, 1 << 20);
    std::uniform_int_distribution<SInt32> quotients(INT32_MIN, INT32_MAX);
    for (int i = 0; i < 200000; ++i) {
        // A 32-bit quotient times a divisor of at most 2^20 stays within 2^51 in magnitude, far
        // inside int64_t and inside the whole numbers a double holds exactly.
        const int64_t d = divisors(rng);
        // Around whole multiples, where an estimate is most easily off.
        const int64_t base = int64_t(quotients(rng)) * d;
        // A third of the dividends are exact multiples, a third lie one below, and the rest are
        // off by -3..3. For i = 5 the remainder by 3 is 2, so the offset is 5 % 7 - 3 = 2.
        const int64_t s = base + (i % 3 == 0 ? 0 : i % 3 == 1 ? -1 : (i % 7) - 3);
        // The offset can push a case past the 32-bit quotient or the 2^51 sum that the test
        // covers. With d = 1 and a quotient of INT32_MIN, an offset of -1 does so, and the case is
        // dropped.
        if (s / d > INT32_MAX || s / d < INT32_MIN || s > (int64_t(1) << 51) ||
            s < -(int64_t(1) << 51))
            continue;
        const int64_t truncated = s / d;
        // Integer division rounds towards zero, so the floor is one lower just for a negative
        // dividend with a remainder: -7 / 2 gives -3 with remainder -1, and the floor is -4.
        const int64_t floored = truncated - (s % d != 0 && s < 0 ? 1 : 0);
        // The comparison is exact, without a tolerance, because a quotient off by one would be a
        // wrong pixel value.
        ASSERT_EQ(double(truncated), Quotient<true>(double(s), double(d), 1.0 / double(d)))
            << s << " / " << d;
        ASSERT_EQ(double(floored), Quotient<false>(double(s), double(d), 1.0 / double(d)))
            << s << " / " << d;
    }
}

// Keeps two sets of running column sums, one advanced by the vector kernel and one by the scalar
// form, and feeds both the same rows. As the sums carry over from step to step, a difference in
// any step is not washed out by the next.
TEST(ProcessMapBoxKernels, VectorColumnPassesEqualTheScalarOne) {
    std::mt19937 rng(11);
    for (const Kernels& k : VectorKernels()) {
        // Odd widths leave a remainder after blocks of 2, 4, 8 or 16 values, so the tail code runs
        // as well as the blocks. A width of 1 fills no block at all.
        for (const SInt32 n : {1, 3, 7, 33, 101}) {
            for (const SInt32 range : {255, 32768, 1 << 24, INT32_MAX}) {
                for (const bool whole : {false, true}) {
                    // Weights of a window of R = 2..600; sums stay within what a
                    // window of 32-bit values can reach. A window of whole
                    // samples (b = 0) takes the kernels' two-tap road.
                    const SInt32 R = 2 + SInt32(rng() % 600), b = whole ? 0 : SInt32(rng() % 256);
                    // The window has 2R - 1 whole samples of weight 256 and two end samples of
                    // weight b. For R = 2 and b = 10 that is 768 + 20 = 788.
                    const double e = 256.0 * (2 * R - 1) + 2 * b;
                    const Values seed = RandomRow(rng, n, range);
                    std::vector<double> mine(size_t(n), 0.0), theirs(size_t(n), 0.0);
                    for (SInt32 i = 0; i < 3; ++i) {
                        // Adding the same row three times also checks that the kernel adds to what
                        // the sums hold and does not overwrite them.
                        k.add(mine.data(), seed.data(), 256.0, n);
                        ColumnAdd(theirs.data(), seed.data(), 256.0, n);
                    }
                    ASSERT_EQ(theirs, mine) << k.name;
                    for (SInt32 step = 0; step < 20; ++step) {
                        const Values r0 = RandomRow(rng, n, range), r1 = RandomRow(rng, n, range),
                                     r2 = RandomRow(rng, n, range), r3 = RandomRow(rng, n, range);
                        const double g = 256 - b;
                        // Moving a window on by one sample raises its old end from b to 256 and
                        // brings the next sample in at b, while the far end loses its b and its
                        // neighbour falls from 256 to b. With b = 10 the taps are 246, 10, -10 and
                        // -246, which add up to 0, so the total weight does not change.
                        const ColumnTaps taps{{r0.data(), r1.data(), r2.data(), r3.data()},
                                              {g, double(b), -double(b), -g}};
                        // The divisor differs from step to step, so a kernel can't pass by keeping
                        // an earlier one: odd steps use e, step 2 uses e - b - 512 and step 10
                        // uses e - b.
                        const double divisor = step % 2 ? e : e - b - 256.0 * (step % 5);
                        Values mineOut(static_cast<size_t>(n)), theirsOut(static_cast<size_t>(n));
                        // Both rounding forms work on the same running sums in turn, so each has
                        // to leave them in the state the other expects.
                        if (step % 3 == 0) {
                            k.truncated(mine.data(), taps, divisor, mineOut.data(), n);
                            ColumnStep<true>(theirs.data(), taps, divisor, theirsOut.data(), n);
                        } else {
                            k.step(mine.data(), taps, divisor, mineOut.data(), n);
                            ColumnStep<false>(theirs.data(), taps, divisor, theirsOut.data(), n);
                        }
                        // The sums are compared before the outputs, so a failure tells whether the
                        // adding or the division went wrong.
                        ASSERT_EQ(theirs, mine) << k.name << " " << n;
                        ASSERT_EQ(theirsOut, mineOut) << k.name << " " << n << " " << range;
                    }
                }
            }
        }
    }
}

// Computes the columns whose window lies wholly inside the row, from the same prefix sums with
// both forms, and compares the complete output rows.
TEST(ProcessMapBoxKernels, VectorRowMiddlesEqualTheScalarOne) {
    std::mt19937 rng(3);
    for (const Kernels& k : VectorKernels()) {
        for (const SInt32 n : {5, 9, 31, 257, 1001}) {
            for (const SInt32 range : {255, 32768, INT32_MAX}) {
                for (const bool whole : {false, true}) {
                    // A whole-sample window (b = 0) has no end taps.
                    const SInt32 R = 1 + SInt32(rng() % SInt32((n - 1) / 2));
                    // Drawing b after R from one generator ties each case to the order of the
                    // draws, so an added or removed draw changes the cases that follow it.
                    const SInt32 b = whole ? 0 : SInt32(rng() % 256);
                    const double e = 256.0 * (2 * R - 1) + 2 * b;
                    const Values s = RandomRow(rng, n, range);
                    // Entry i holds the sum of the first i samples, hence n + 1 entries, and the
                    // samples from i up to j sum to prefix[j] - prefix[i].
                    std::vector<double> prefix(size_t(n) + 1, 0.0);
                    // Summed in 64-bit integers and then converted: 1001 values of up to 2^31 stay
                    // below 2^53, so the doubles are exact.
                    int64_t running = 0;
                    for (SInt32 i = 0; i < n; ++i)
                        prefix[size_t(i) + 1] = double(running += s[size_t(i)]);
                    Values mine(size_t(n), 0), theirs(size_t(n), 0);
                    // R is at most (n - 1) / 2, so R + 1 never passes n - R, though the range can
                    // be empty: n = 5 with R = 2 gives 3 to 3. Both outputs start as zeros, so a
                    // stray nonzero write outside the range shows in the comparison.
                    k.middle(prefix.data(), s.data(), R, b, e, mine.data(), R + 1, n - R);
                    RowMiddle(prefix.data(), s.data(), R, b, e, theirs.data(), R + 1, n - R);
                    ASSERT_EQ(theirs, mine) << k.name << " " << n << " R " << R << " b " << b;
                }
            }
        }
    }
}

// Checks the running sums of each vector kernel against a plain 64-bit integer loop, for lengths
// on both sides of 8 and 16.
TEST(ProcessMapBoxKernels, VectorPrefixSumsEqualTheScalarOnes) {
    std::mt19937 rng(17);
    for (const Kernels& k : VectorKernels()) {
        for (const SInt32 n : {1, 3, 7, 9, 15, 17, 33, 1001}) {
            for (const SInt32 range : {255, 32768, INT32_MAX}) {
                const Values s = RandomRow(rng, n, range);
                std::vector<double> mine(size_t(n) + 1, -1.0), theirs(size_t(n) + 1, -1.0);
                // Entry 0 is set by the caller. The remaining entries start at -1, so one that the
                // kernel skips differs from the expected sum unless that happens to be -1.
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

// The narrow road's kernels (floats, wrapped prefix sums), where the
// processor has them.
struct FloatKernels {
    const char* name;
    // The result is unsigned because the magnitude of INT32_MIN is 2^31, which a signed 32-bit
    // value can't hold.
    UInt32 (*magnitude)(const SInt32*, SInt32);
    void (*add)(float*, const SInt32*, float, SInt32);
    // The sums are floats but the divisor arrives as a double, and the taps are the same
    // ColumnTaps that the double kernels take, so one set of taps can drive both.
    void (*step)(float*, const ColumnTaps&, double, SInt32*, SInt32);
    void (*truncated)(float*, const ColumnTaps&, double, SInt32*, SInt32);
    // Works from prefix sums modulo 2^32: the difference of two entries is the true sum as long as
    // that sum fits in 32 signed bits.
    void (*middle)(const UInt32*, const SInt32*, SInt32, float, float, SInt32*, SInt32, SInt32);
    void (*prefix)(const SInt32*, UInt32*, SInt32);
};

// Lists the AVX2 and AVX-512 forms under the same run-time checks as VectorKernels. There is no
// SSE2 entry, so on a processor with neither set the list is empty and the tests that loop over it
// compare nothing.
std::vector<FloatKernels> VectorFloatKernels() {
    std::vector<FloatKernels> k;
#if defined(__GNUC__) && defined(__x86_64__)
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"))
        k.push_back({"avx2", avx2::Magnitude, avx2::ColumnAddFloat, avx2::ColumnStepFloat<false>,
                     avx2::ColumnStepFloat<true>, avx2::RowMiddleFloat, avx2::PrefixWrapped});
    if (__builtin_cpu_supports("avx512f"))
        k.push_back({"avx512", avx512::Magnitude, avx512::ColumnAddFloat,
                     avx512::ColumnStepFloat<false>, avx512::ColumnStepFloat<true>,
                     avx512::RowMiddleFloat, avx512::PrefixWrapped});
#endif
    return k;
}

// A random window R = 1..maxR, b = 0 or random, and the largest magnitude
// whose sums the floats still hold.
struct NarrowWindow {
    // R is the distance from the centre to the end samples, and b, in 0..255, is the weight of
    // those ends out of 256.
    SInt32 R, b;
    double e;
    // For R = 1 and b = 0, e is 256 and V is floor(16777216 / 1280) - 1 = 13106. For the widest
    // windows V falls to 0, and the rows are then all zeros.
    SInt32 V;
};

// Draws R, b and the values derived from them. maxR must be at least 1, since it is the divisor of
// the remainder.
NarrowWindow RandomNarrowWindow(std::mt19937& rng, SInt32 maxR, bool whole) {
    NarrowWindow w;
    w.R = 1 + SInt32(rng() % uint32_t(maxR));
    w.b = whole ? 0 : SInt32(rng() % 256);
    w.e = 256.0 * (2 * w.R - 1) + 2 * w.b;
    // Taking one off leaves room for the divisor too: (V + 1) * (e + 1024) is at most 2^24, so a
    // full window's sum V * e plus e stays within 2^24, the bound up to which the float quotient
    // is tested.
    w.V = SInt32(std::floor(16777216.0 / (w.e + 1024.0))) - 1;
    return w;
}

// Random values within V, the extremes among them.
Values NarrowRow(std::mt19937& rng, SInt32 n, SInt32 V) {
    Values v = RandomRow(rng, n, V);
    // Index 0 gets -V, index 5 gets V, index 10 gets -V and so on, so the bounds are met even when
    // the random draw misses them.
    for (size_t i = 0; i < v.size(); i += 5)
        v[i] = i % 2 ? V : -V;
    return v;
}

// A row's prefix sums: wrapped ones from far off zero, exact ones from zero.
struct RowPrefixes {
    // Has one entry more than the row, like the exact sums, so both are indexed alike.
    std::vector<UInt32> wrapped;
    std::vector<double> exact;
};

// Builds both kinds of prefix sums from one row, so the kernels on wrapped integers can be
// compared with the double form on the same samples.
RowPrefixes MakeRowPrefixes(const Values& s) {
    const SInt32 n = SInt32(s.size());
    RowPrefixes p{std::vector<UInt32>(size_t(n) + 1), std::vector<double>(size_t(n) + 1, 0.0)};
    // The start lies 16 below the sign bit, so small sums already cross it: a first sample of 20
    // gives 0x80000004, and the difference from entry 0 is still 20.
    p.wrapped[0] = 0x7FFFFFF0u;
    PrefixWrapped(s.data(), p.wrapped.data(), n);
    int64_t running = 0;
    for (SInt32 i = 0; i < n; ++i)
        p.exact[size_t(i) + 1] = double(running += s[size_t(i)]);
    return p;
}

TEST(ProcessMapBoxKernels, FloatQuotientIsTheExactIntegerQuotientUpToTheBound) {
    // Divisors from the smallest window weight up; dividends up to
    // |s| + d = 2^24, densely at that edge, around multiples and near zero.
    const int64_t top = int64_t(1) << 24;
    // A failed assertion in the lambda returns from the lambda and not from the test, so the loops
    // go on and further failing pairs are reported too.
    auto check = [](int64_t s, int64_t d) {
        const int64_t truncated = s / d;
        const int64_t floored = truncated - (s % d != 0 && s < 0 ? 1 : 0);
        const float inverse = 1.0f / float(d);
        ASSERT_EQ(float(truncated), Quotient<true>(float(s), float(d), inverse)) << s << " / " << d;
        ASSERT_EQ(float(floored), Quotient<false>(float(s), float(d), inverse)) << s << " / " << d;
    };
    std::mt19937 rng(23);
    std::vector<int64_t> divisors = {256,   257,     383,           4352,   65535,
                                     65536, 1 << 22, (1 << 23) - 1, 1 << 23};
    // The random divisors run from 256 to 2^23 - 1, inside the span of the fixed ones.
    for (int i = 0; i < 40; ++i)
        divisors.push_back(256 + int64_t(rng() % ((1u << 23) - 256)));
    for (const int64_t d : divisors) {
        // The largest dividend for this divisor: for d = 2^23 it is 2^23, and for d = 256 it is
        // 16776960.
        const int64_t edge = top - d;
        for (int64_t s = edge - 20000; s <= edge; ++s) {
            check(s, d);
            check(-s, d);
        }
        // One is taken off the edge because the loop also checks s + 1, which must not pass it.
        const int64_t near = std::min(3 * d, edge - 1);
        // Small divisors are walked one by one and larger ones in d / 1024 strides, 64 for d =
        // 65536, which keeps the number of checks in bounds.
        for (int64_t s = -near; s <= near; s += (d < 4096 ? 1 : d / 1024)) {
            check(s, d);
            check(s + 1, d);
        }
        // The highest multiple drawn is within the edge, but the offset of 1 can carry it past, so
        // s is tested again before the check.
        std::uniform_int_distribution<int64_t> quotients(0, edge / d);
        for (int i = 0; i < 2000; ++i) {
            const int64_t s = quotients(rng) * d + int64_t(i % 3) - 1;
            if (s <= edge) {
                check(s, d);
                check(-s, d);
            }
        }
    }
}

// Compares the largest magnitude and the wrapped prefix sums with the scalar results, then plants
// extreme values at chosen places, since random rows rarely have their maximum in a particular
// lane.
TEST(ProcessMapBoxKernels, MagnitudesAndWrappedPrefixSumsEqualTheScalarOnes) {
    std::mt19937 rng(29);
    for (const FloatKernels& k : VectorFloatKernels()) {
        for (const SInt32 n : {1, 7, 9, 15, 17, 31, 33, 1001}) {
            for (const SInt32 range : {255, 32768, INT32_MAX}) {
                Values s = RandomRow(rng, n, range);
                ASSERT_EQ(Magnitude(s.data(), n), k.magnitude(s.data(), n)) << k.name << " " << n;
                std::vector<UInt32> mine(size_t(n) + 1, 7), theirs(size_t(n) + 1, 7);
                // Starting 256 below 2^32 makes the sums wrap early: a first sample of 300 gives
                // 44. It also shows that the kernel goes on from entry 0 and does not start from
                // zero.
                mine[0] = theirs[0] = 0xFFFFFF00u;
                k.prefix(s.data(), mine.data(), n);
                // Samples are sign-extended and added in 64 bits, and the low 32 bits of that sum
                // are what a sum wrapping at 32 bits must give, negative samples included.
                uint64_t running = 0xFFFFFF00u;
                for (SInt32 i = 0; i < n; ++i)
                    theirs[size_t(i) + 1] = UInt32(running += uint64_t(int64_t(s[size_t(i)])));
                ASSERT_EQ(theirs, mine) << k.name << " " << n << " " << range;
                // The extremes in the last lane of a block and in the tail.
                s[size_t(n - 1)] = INT32_MIN;
                // The expected value is written out, so the scalar form is not needed to vouch for
                // INT32_MIN, whose negation does not fit in 32 signed bits.
                ASSERT_EQ(0x80000000u, k.magnitude(s.data(), n)) << k.name << " " << n;
                if (n > 16) {
                    // The minimum is taken out again so that it can't hide the next one. Index 15
                    // ends a block of 16, or the second block of 8, and lies before the tail since
                    // n is above 16.
                    s[size_t(n - 1)] = 0;
                    s[15] = INT32_MIN + 1;
                    ASSERT_EQ(Magnitude(s.data(), n), k.magnitude(s.data(), n)) << k.name;
                }
            }
        }
    }
}

// Advances three sets of sums side by side: vector floats, scalar floats and doubles. The vector
// form must equal the scalar one, and the scalar outputs must equal the double ones, which ties
// all three to the exact result.
TEST(ProcessMapBoxKernels, FloatColumnPassesEqualTheScalarAndTheDoubleOnes) {
    std::mt19937 rng(31);
    for (const FloatKernels& k : VectorFloatKernels()) {
        for (const SInt32 n : {1, 3, 7, 15, 17, 33, 101}) {
            for (const bool whole : {false, true}) {
                for (const SInt32 maxR : {3, 600, 30000}) {
                    const NarrowWindow w = RandomNarrowWindow(rng, maxR, whole);
                    const Values seed = NarrowRow(rng, n, w.V);
                    std::vector<float> mine(size_t(n), 0.0f), scalar(size_t(n), 0.0f);
                    std::vector<double> exact(size_t(n), 0.0);
                    // The window's first rows, a full one as heavy as R rows.
                    for (SInt32 i = 0; i < std::min<SInt32>(w.R, 3); ++i) {
                        k.add(mine.data(), seed.data(), 256.0f, n);
                        // The type of the sums picks the float or the double form of ColumnAdd.
                        ColumnAdd(scalar.data(), seed.data(), 256.0f, n);
                        ColumnAdd(exact.data(), seed.data(), 256.0, n);
                    }
                    ASSERT_EQ(scalar, mine) << k.name;
                    for (SInt32 step = 0; step < 20; ++step) {
                        const Values r0 = NarrowRow(rng, n, w.V), r1 = NarrowRow(rng, n, w.V);
                        // With r0 and r1 on both sides, the step adds g r0 + b r1 and takes the
                        // same away, so the net change is 0 and the sums don't drift past what
                        // floats hold exactly.
                        const double g = 256 - w.b;
                        // Taking out the rows just put in keeps the sums within
                        // the window's.
                        const ColumnTaps taps{{r0.data(), r1.data(), r1.data(), r0.data()},
                                              {g, double(w.b), -double(w.b), -g}};
                        const double divisor = step % 2 ? w.e : w.e - w.b - 256.0 * (step % 5);
                        // Small windows can reach a divisor of zero or less: R = 1 and b = 0 give
                        // e = 256, and step 4 would give 256 - 1024 = -768. Skipping here, before
                        // any kernel is called, leaves all three sets of sums at the same step.
                        if (divisor < 256.0)
                            continue;
                        Values mineOut(static_cast<size_t>(n)), scalarOut(static_cast<size_t>(n)),
                            exactOut(static_cast<size_t>(n));
                        const bool truncate = step % 3 == 0;
                        (truncate ? k.truncated : k.step)(mine.data(), taps, divisor,
                                                          mineOut.data(), n);
                        if (truncate) {
                            ColumnStep<true>(scalar.data(), taps, divisor, scalarOut.data(), n);
                            ColumnStep<true>(exact.data(), taps, divisor, exactOut.data(), n);
                        } else {
                            ColumnStep<false>(scalar.data(), taps, divisor, scalarOut.data(), n);
                            ColumnStep<false>(exact.data(), taps, divisor, exactOut.data(), n);
                        }
                        ASSERT_EQ(scalar, mine) << k.name << " " << n;
                        ASSERT_EQ(scalarOut, mineOut) << k.name << " " << n << " R " << w.R;
                        // Equality with the doubles holds just while V keeps the sums within the
                        // float bound, so V is printed along with R.
                        ASSERT_EQ(exactOut, scalarOut) << n << " R " << w.R << " V " << w.V;
                    }
                }
            }
        }
    }
}

TEST(ProcessMapBoxKernels, FloatRowMiddlesEqualTheScalarAndTheDoubleOnes) {
    std::mt19937 rng(37);
    for (const FloatKernels& k : VectorFloatKernels()) {
        for (const SInt32 n : {5, 9, 31, 257, 1001}) {
            for (const bool whole : {false, true}) {
                for (int trial = 0; trial < 3; ++trial) {
                    // The reach is limited to (n - 1) / 2 so that at least one column has its
                    // whole window in the row.
                    const NarrowWindow w = RandomNarrowWindow(rng, (n - 1) / 2, whole);
                    const Values s = NarrowRow(rng, n, w.V);
                    const RowPrefixes p = MakeRowPrefixes(s);
                    const std::vector<UInt32>& wrapped = p.wrapped;
                    const std::vector<double>& prefix = p.exact;
                    Values mine(size_t(n), 0), scalar(size_t(n), 0), exact(size_t(n), 0);
                    // Both are whole numbers below 2^24, so the conversion to float loses nothing.
                    const float b = float(w.b), e = float(w.e);
                    k.middle(wrapped.data(), s.data(), w.R, b, e, mine.data(), w.R + 1, n - w.R);
                    RowMiddleFloat(wrapped.data(), s.data(), w.R, b, e, scalar.data(), w.R + 1,
                                   n - w.R);
                    RowMiddle(prefix.data(), s.data(), w.R, w.b, w.e, exact.data(), w.R + 1,
                              n - w.R);
                    // Compares the complete rows, so the zeros outside the written columns count
                    // as well.
                    ASSERT_EQ(scalar, mine) << k.name << " " << n << " R " << w.R;
                    ASSERT_EQ(exact, scalar) << n << " R " << w.R << " b " << w.b;
                }
            }
        }
    }
}

#if defined(__GNUC__) && defined(__x86_64__)
// The integer kernels tested here all belong to the AVX2 set, so one check serves them all. Tests
// call it first and skip, before any of that code can run.
bool HasIntegerKernels() {
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}

// A random window R = 1..maxR, b = 0 or random, its scale, and the largest
// magnitude whose sums 32-bit integers still hold.
struct IntegerWindow {
    SInt32 R, b;
    // All weights are divided by scale before the integer kernels see them. The tests turn 256 /
    // scale, b / scale and e / scale into integers, so the results agree just when scale divides
    // each of them exactly.
    double e, scale;
    // At most 2^20 - 1, and below that limited by the scaled weight: for e / scale = 10000 it is
    // floor(214748.36) - 1 = 214747, whose full sum of 2147470000 is still under 2^31.
    SInt32 V;
};

// Draws the window like RandomNarrowWindow, but bounds V by 32-bit sums of the scaled weights and
// not by what floats hold.
IntegerWindow RandomIntegerWindow(std::mt19937& rng, SInt32 maxR, bool whole) {
    IntegerWindow w;
    w.R = 1 + SInt32(rng() % uint32_t(maxR));
    w.b = whole ? 0 : SInt32(rng() % 256);
    w.e = 256.0 * (2 * w.R - 1) + 2 * w.b;
    w.scale = IntegerScale(w.b);
    // Bounded in double first: a small window's bound lies past the 32-bit range.
    w.V = SInt32(std::min(double((1 << 20) - 1), std::floor(2147483648.0 / (w.e / w.scale)) - 1.0));
    return w;
}

// Divides eight values by one divisor in both rounding modes. The target attribute allows AVX2
// code in this function alone, and arrays go in and out so that the test body handles no vector
// types. Each pointer must have room for eight values.
__attribute__((target("avx2,fma"))) void QuotientsEight(const SInt32* s, SInt32 d, SInt32* floored,
                                                        SInt32* truncated) {
    const __m256i dv = _mm256_set1_epi32(d);
    const __m256 inverse = _mm256_set1_ps(1.0f / float(d));
    // Unaligned loads and stores are needed because the caller's arrays are aligned for 32-bit
    // integers and not for 32 bytes.
    const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(floored),
                        avx2::QuotientInteger<false>(sv, dv, inverse));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(truncated),
                        avx2::QuotientInteger<true>(sv, dv, inverse));
}

TEST(ProcessMapBoxKernels, IntegerQuotientIsTheExactIntegerQuotientUpToTheBound) {
    if (!HasIntegerKernels())
        GTEST_SKIP() << "no AVX2";
    std::mt19937 rng(41);
    std::uniform_int_distribution<SInt32> divisors(1, (1 << 29) - 1);
    for (int i = 0; i < 40000; ++i) {
        // The first hundred divisors are 1..100. After that a random shift spreads them over all
        // sizes, since an even draw would hardly give small ones, and the maximum with 1 keeps a
        // divisor shifted down to 0 from being used.
        const SInt32 d = i < 100 ? 1 + i : std::max<SInt32>(1, divisors(rng) >> (rng() % 29));
        // Keeps top * d within 32 bits: for d = 2^29 - 1 it is 4, and for small divisors the limit
        // of 2^20 - 1 applies.
        const int64_t top = std::min<int64_t>((int64_t(1) << 20) - 1, INT32_MAX / d);
        std::uniform_int_distribution<int64_t> quotients(-top, top);
        SInt32 s[8], floored[8], truncated[8];
        for (int k = 0; k < 8; ++k) {
            // Around whole multiples, where an estimate is most easily off.
            const int64_t q = k == 0 ? top : k == 1 ? -top : quotients(rng);
            // The offsets go in turn through 0, -1, 1 and d - 1, the last being the largest
            // remainder before the next multiple.
            const int64_t v = q * d + (k % 4 == 0 ? 0 : k % 4 == 1 ? -1 : k % 4 == 2 ? 1 : d - 1);
            // An offset can pass the outermost multiple, as for k = 1 with -top * d - 1, and the
            // clamp brings it back into the tested range.
            s[k] = SInt32(std::clamp<int64_t>(v, -top * d, top * d));
        }
        QuotientsEight(s, d, floored, truncated);
        for (int k = 0; k < 8; ++k) {
            const int64_t t = int64_t(s[k]) / d;
            const int64_t f = t - (int64_t(s[k]) % d != 0 && s[k] < 0 ? 1 : 0);
            ASSERT_EQ(t, truncated[k]) << s[k] << " / " << d;
            ASSERT_EQ(f, floored[k]) << s[k] << " / " << d;
            // The scalar quotient must agree as well, as it has to give the same results as the
            // vector lanes.
            ASSERT_EQ(t, IntegerQuotient<true>(s[k], d)) << s[k] << " / " << d;
            ASSERT_EQ(f, IntegerQuotient<false>(s[k], d)) << s[k] << " / " << d;
        }
    }
}

// A column walked window by window: the integer sums, scaled back, are the
// double ones, and so are the quotients, at the largest magnitude the
// integers hold.
TEST(ProcessMapBoxKernels, IntegerColumnPassesEqualTheDoubleOnes) {
    if (!HasIntegerKernels())
        GTEST_SKIP() << "no AVX2";
    std::mt19937 rng(43);
    for (const SInt32 n : {1, 3, 7, 9, 15, 17, 33, 101}) {
        for (const bool whole : {false, true}) {
            for (const SInt32 maxR : {2, 40}) {
                const IntegerWindow w = RandomIntegerWindow(rng, maxR, whole);
                // Confirms that the V worked out by this test is one the kernels' own range check
                // accepts, so the two bounds can't drift apart unnoticed.
                ASSERT_TRUE(FitsInteger(UInt32(w.V), w.e, w.scale));
                constexpr SInt32 kSteps = 20;
                std::vector<Values> rows;
                // The first window needs 2R + 1 rows and each step brings in one more. The last
                // step reads row 2R + kSteps, which is the last one made.
                for (SInt32 i = 0; i < 2 * w.R + 1 + kSteps; ++i)
                    rows.push_back(NarrowRow(rng, n, w.V));
                std::vector<UInt32> mine(size_t(n), 0u);
                std::vector<double> exact(size_t(n), 0.0);
                for (SInt32 i = 0; i <= 2 * w.R; ++i) {
                    // The two outermost rows carry b and the 2R - 1 between them 256, which adds
                    // up to e. The sums so start as a full window centred on row R.
                    const double weight = i == 0 || i == 2 * w.R ? w.b : 256.0;
                    avx2::ColumnAddInteger(mine.data(), rows[size_t(i)].data(),
                                           UInt32(SInt32(weight / w.scale)), n);
                    ColumnAdd(exact.data(), rows[size_t(i)].data(), weight, n);
                }
                const double g = 256 - w.b;
                for (SInt32 step = 0; step < kSteps; ++step) {
                    const SInt32 x = w.R + step; // the window's centre before the step
                    // For R = 2 at step 0 the centre x is 2: rows 4 and 5 come in with g and b,
                    // and rows 0 and 1 go out with b and g.
                    const ColumnTaps taps{
                        {rows[size_t(x + w.R)].data(), rows[size_t(x + w.R + 1)].data(),
                         rows[size_t(x - w.R)].data(), rows[size_t(x - w.R + 1)].data()},
                        {g, double(w.b), -double(w.b), -g}};
                    Values mineOut(static_cast<size_t>(n)), exactOut(static_cast<size_t>(n));
                    const IntegerTaps scaled = ScaledTaps(taps, w.e, w.scale);
                    if (step % 3 == 0) {
                        avx2::ColumnStepInteger<true>(mine.data(), scaled, mineOut.data(), n);
                        ColumnStep<true>(exact.data(), taps, w.e, exactOut.data(), n);
                    } else {
                        avx2::ColumnStepInteger<false>(mine.data(), scaled, mineOut.data(), n);
                        ColumnStep<false>(exact.data(), taps, w.e, exactOut.data(), n);
                    }
                    // The unsigned sums are read as signed, which gives negative sums back, and
                    // multiplied by the scale to compare them with the unscaled doubles.
                    for (SInt32 k = 0; k < n; ++k)
                        ASSERT_EQ(exact[size_t(k)], double(SInt32(mine[size_t(k)])) * w.scale)
                            << n << " R " << w.R << " b " << w.b;
                    ASSERT_EQ(exactOut, mineOut) << n << " R " << w.R << " b " << w.b;
                }
            }
        }
    }
}

TEST(ProcessMapBoxKernels, IntegerRowMiddlesEqualTheDoubleOnes) {
    if (!HasIntegerKernels())
        GTEST_SKIP() << "no AVX2";
    std::mt19937 rng(47);
    for (const SInt32 n : {5, 9, 31, 257, 1001}) {
        for (const bool whole : {false, true}) {
            for (int trial = 0; trial < 3; ++trial) {
                const IntegerWindow w = RandomIntegerWindow(rng, (n - 1) / 2, whole);
                const Values s = NarrowRow(rng, n, w.V);
                const RowPrefixes p = MakeRowPrefixes(s);
                const std::vector<UInt32>& wrapped = p.wrapped;
                const std::vector<double>& prefix = p.exact;
                Values mine(size_t(n), 0), exact(size_t(n), 0);
                // The three weights are passed already divided by the scale, while the double form
                // below takes them as they are. The quotients agree because the scale cancels out.
                avx2::RowMiddleInteger(wrapped.data(), s.data(), w.R, UInt32(256.0 / w.scale),
                                       UInt32(w.b / w.scale), SInt32(w.e / w.scale), mine.data(),
                                       w.R + 1, n - w.R);
                RowMiddle(prefix.data(), s.data(), w.R, w.b, w.e, exact.data(), w.R + 1, n - w.R);
                ASSERT_EQ(exact, mine) << n << " R " << w.R << " b " << w.b;
            }
        }
    }
}
// The fused kernel makes the prefix sums and the largest magnitude in one call, and must give what
// PrefixWrapped and Magnitude give separately. The width 8 fills one block with no tail.
TEST(ProcessMapBoxKernels, FusedPrefixSumsAndMagnitudesEqualTheSeparateOnes) {
    if (!HasIntegerKernels())
        GTEST_SKIP() << "no AVX2";
    std::mt19937 rng(53);
    for (const SInt32 n : {1, 7, 8, 9, 15, 17, 33, 1001}) {
        for (const SInt32 range : {255, 32768, INT32_MAX}) {
            Values s = RandomRow(rng, n, range);
            // Puts the one value whose magnitude needs the unsigned result in the last place,
            // which is a tail or the last lane of a block, depending on n.
            if (range == INT32_MAX)
                s[size_t(n - 1)] = INT32_MIN;
            std::vector<UInt32> mine(size_t(n) + 1, 7), theirs(size_t(n) + 1, 7);
            mine[0] = theirs[0] = 0xFFFFFF00u;
            const UInt32 m = avx2::PrefixWrappedMagnitude(s.data(), mine.data(), n);
            PrefixWrapped(s.data(), theirs.data(), n);
            ASSERT_EQ(theirs, mine) << n << " " << range;
            ASSERT_EQ(Magnitude(s.data(), n), m) << n << " " << range;
        }
    }
}

// Both ends of a row against the exact integer quotients of their cut
// windows, from double and from wrapped prefix sums.
TEST(ProcessMapBoxKernels, VectorRowEndsEqualTheExactQuotients) {
    if (!HasIntegerKernels())
        GTEST_SKIP() << "no AVX2";
    std::mt19937 rng(59);
    for (const SInt32 n : {3, 9, 31, 257, 1001}) {
        // The ranges stop at 2^20 because wrapped sums must stay true: at most 999 samples of that
        // size sum to less than 2^30, well within 32 signed bits.
        for (const SInt32 range : {255, 32768, 1 << 20}) {
            for (const bool whole : {false, true}) {
                const SInt32 R = 1 + SInt32(rng() % SInt32((n - 1) / 2));
                const SInt32 b = whole ? 0 : SInt32(rng() % 256);
                Values s = RandomRow(rng, n, range);
                std::vector<double> weights(static_cast<size_t>(R)), inverses(weights);
                // Near an edge the window is cut: column m keeps m + R whole samples and one end
                // of weight b. For R = 2, b = 10 and m = 0 the weight is 522. The inverses start
                // as a copy of the weights just to get their size.
                for (SInt32 m = 0; m < R; ++m) {
                    weights[size_t(m)] = 256.0 * (m + R) + b;
                    inverses[size_t(m)] = 1.0 / weights[size_t(m)];
                }
                std::vector<UInt32> wrapped(size_t(n) + 1, 0u);
                std::vector<double> prefix(size_t(n) + 1, 0.0);
                PrefixWrapped(s.data(), wrapped.data(), n);
                Prefix(s.data(), prefix.data(), n);
                // All three rows start at -1, so the columns between the two ends, which get no
                // expected value, also show whether a kernel wrote there.
                Values expected(size_t(n), -1), fromDoubles(size_t(n), -1),
                    fromWrapped(size_t(n), -1);
                auto exact = [&](int64_t sum, int64_t weight) { return SInt32(sum / weight); };
                for (SInt32 m = 0; m < R; ++m) {
                    // For R = 2 and m = 1 the left window is samples 0..2 whole and sample 3 with
                    // b. The right one is its mirror image, counted from the end of the row.
                    int64_t left = 0, right = 0;
                    for (SInt32 i = 0; i < m + R; ++i)
                        left += s[size_t(i)];
                    for (SInt32 i = n - m - R; i < n; ++i)
                        right += s[size_t(i)];
                    // The same weight as in the table above but in integers, so the expected
                    // quotients involve no floating point.
                    const int64_t weight = 256 * (m + R) + b;
                    expected[size_t(m)] = exact(256 * left + b * int64_t(s[size_t(m + R)]), weight);
                    expected[size_t(n - 1 - m)] =
                        exact(256 * right + b * int64_t(s[size_t(n - 1 - m - R)]), weight);
                }
                // The first argument picks the form, double here and wrapped integers in the next
                // call. The rest is the same, so both must give the same row.
                avx2::RowEnds(prefix.data(), s.data(), n, R, double(b), weights.data(),
                              inverses.data(), fromDoubles.data());
                avx2::RowEnds(wrapped.data(), s.data(), n, R, double(b), weights.data(),
                              inverses.data(), fromWrapped.data());
                ASSERT_EQ(expected, fromDoubles) << n << " R " << R << " b " << b;
                ASSERT_EQ(expected, fromWrapped) << n << " R " << R << " b " << b;
            }
        }
    }
}
#endif

} // namespace
