// The pyramid kernels, baseline, AVX2 and AVX-512, against the 16.16 products they
// stand for, value for value on random rows of odd widths over the whole
// 32-bit range.
#include "image/ProcessMapPyramidKernels.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <vector>

using namespace zkt;

namespace {

using Values = std::vector<SInt32>;

// The 16.16 product of a (a sum that may need 33 bits) and w, rounded,
// low 32 bits kept.
SInt32 Fix(int64_t a, SInt32 w) {
    // The sum has at most 33 bits and the weights 15, so the product fits in 64 bits. Adding
    // 0x8000 sends halves upward: 2 x 16384 gives 1, while -2 x 16384 gives 0. The shift is done
    // unsigned, and the cut to 32 bits keeps the same low bits a signed shift would.
    return SInt32(UInt32(uint64_t(a * w + 0x8000) >> 16));
}
// As parts of 65536 these are 3/8, 1/4 and 1/16. One centre, two near and two far weights add up
// to exactly 1, so reducing a flat area keeps its level.
const SInt32 kCentre = 24576, kNear = 16384, kFar = 4096;

// The three products are rounded one by one and added with wrapping unsigned arithmetic. With c =
// 2, p1 + q1 = 2 and the rest 0 the result is 1 + 1 = 2, whereas rounding the total of 1.25 once
// would give 1. A kernel that merges the roundings fails here.
SInt32 Reduce(SInt32 p2, SInt32 p1, SInt32 c, SInt32 q1, SInt32 q2) {
    return SInt32(UInt32(Fix(int64_t(p1) + q1, kNear)) + UInt32(Fix(int64_t(p2) + q2, kFar)) +
                  UInt32(Fix(c, kCentre)));
}
// The weights add up to one half, so shift 1 restores the level: for a flat 16, (6 + 2) << 1 = 16.
// Shift 2 doubles it. Shifting unsigned lets high bits drop off without undefined behaviour.
SInt32 Even(SInt32 p, SInt32 c, SInt32 q, int shift) {
    return SInt32((UInt32(Fix(c, kCentre)) + UInt32(Fix(int64_t(p) + q, kFar))) << shift);
}
// An odd output lies between two inputs and takes a quarter of each, which is again one half
// before the shift.
SInt32 Odd(SInt32 c, SInt32 q, int shift) {
    return SInt32(UInt32(Fix(int64_t(c) + q, kNear)) << shift);
}

Values RandomRow(std::mt19937& rng, size_t n, bool extremes) {
    std::uniform_int_distribution<SInt32> full(INT32_MIN, INT32_MAX), levels(-300000, 300000);
    Values v(n);
    for (size_t i = 0; i < n; ++i) {
        v[i] = extremes ? full(rng) : levels(rng);
        // The limits fall on the same indices in each row, so column 0 adds INT32_MIN to
        // INT32_MIN. A kernel that adds in 32 bits before multiplying gives a wrong value there.
        if (extremes && i % 7 == 0)
            v[i] = i % 2 ? INT32_MAX : INT32_MIN;
    }
    return v;
}

// One set of kernels under a common signature, so that the same checks run on each instruction
// set. The final SInt32 is the width, followed in the expand kernels by the shift.
struct Kernels {
    const char* name;
    void (*reduceRows)(const SInt32*, const SInt32*, const SInt32*, const SInt32*, const SInt32*,
                       SInt32*, SInt32);
    void (*reduceAlong)(const SInt32*, SInt32*, SInt32);
    void (*reduceStep)(const SInt32*, const SInt32*, const SInt32*, const SInt32*, const SInt32*,
                       SInt32*, SInt32*, SInt32*, SInt32);
    void (*expandAlong)(const SInt32*, SInt32*, SInt32, int);
    void (*expandEvenRow)(const SInt32*, const SInt32*, const SInt32*, SInt32*, SInt32, int);
    void (*expandOddRow)(const SInt32*, const SInt32*, SInt32*, SInt32, int);
};

std::vector<Kernels> AllKernels() {
    std::vector<Kernels> k{{"baseline", pyramid::ReduceRows, pyramid::ReduceAlong,
                            pyramid::ReduceStep, pyramid::ExpandAlong, pyramid::ExpandEvenRow,
                            pyramid::ExpandOddRow}};
#if defined(__GNUC__) && defined(__x86_64__)
    // Running instructions the processor lacks would end the program, so a set is added only after
    // asking at run time. On a machine without them the test passes having covered fewer kernels.
    if (__builtin_cpu_supports("avx2"))
        k.push_back({"avx2", pyramid::avx2::ReduceRows, pyramid::avx2::ReduceAlong,
                     pyramid::avx2::ReduceStep, pyramid::avx2::ExpandAlong,
                     pyramid::avx2::ExpandEvenRow, pyramid::avx2::ExpandOddRow});
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vl"))
        k.push_back({"avx512", pyramid::avx512::ReduceRows, pyramid::avx512::ReduceAlong,
                     pyramid::avx512::ReduceStep, pyramid::avx512::ExpandAlong,
                     pyramid::avx512::ExpandEvenRow, pyramid::avx512::ExpandOddRow});
#endif
    return k;
}

TEST(ProcessMapPyramidKernels, EveryKernelGivesThe1616Products) {
    std::mt19937 rng(21);
    for (const Kernels& k : AllKernels()) {
        // AVX2 holds eight 32-bit values and AVX-512 sixteen. Widths 1 and 3 do not fill a vector,
        // 8 fills one exactly, and 9 and 17 leave a single value over, which exercises the
        // handling of row ends.
        for (const SInt32 n : {1, 3, 8, 9, 17, 31, 77, 301}) {
            for (const bool extremes : {false, true}) {
                // Reducing along reads two values on either side of each centre, up to index 2n +
                // 2, so a row needs at least 2n + 3 values.
                const size_t m = size_t(2 * n + 5);
                const Values r0 = RandomRow(rng, m, extremes), r1 = RandomRow(rng, m, extremes),
                             r2 = RandomRow(rng, m, extremes), r3 = RandomRow(rng, m, extremes),
                             r4 = RandomRow(rng, m, extremes);
                // Expanding fills all 2n values, but the reduce kernels write n, so their checks
                // compare the first half only.
                Values out(size_t(2 * n)), want(size_t(2 * n));

                k.reduceRows(r0.data(), r1.data(), r2.data(), r3.data(), r4.data(), out.data(), n);
                for (SInt32 i = 0; i < n; ++i)
                    want[size_t(i)] = Reduce(r0[size_t(i)], r1[size_t(i)], r2[size_t(i)],
                                             r3[size_t(i)], r4[size_t(i)]);
                ASSERT_EQ(Values(want.begin(), want.begin() + n),
                          Values(out.begin(), out.begin() + n))
                    << k.name << " reduce rows " << n;

                // Centres s[2i] from index 2 of the row on.
                k.reduceAlong(r0.data() + 2, out.data(), n);
                for (SInt32 i = 0; i < n; ++i) {
                    const SInt32* s = r0.data() + 2 + 2 * i;
                    want[size_t(i)] = Reduce(s[-2], s[-1], s[0], s[1], s[2]);
                }
                ASSERT_EQ(Values(want.begin(), want.begin() + n),
                          Values(out.begin(), out.begin() + n))
                    << k.name << " reduce along " << n;

                // Two rows along, then down with three more.
                const size_t len = size_t(n);
                Values ha(len), hb(len), wantA(len), wantB(len);
                // The rows reduced along here become the last two of the five rows in the pass
                // down, after r0, r1 and r2. They are also returned in ha and hb, so both stages
                // are checked.
                k.reduceStep(r3.data() + 2, r4.data() + 2, r0.data(), r1.data(), r2.data(),
                             ha.data(), hb.data(), out.data(), n);
                for (SInt32 i = 0; i < n; ++i) {
                    const SInt32 *a = r3.data() + 2 + 2 * i, *b = r4.data() + 2 + 2 * i;
                    wantA[size_t(i)] = Reduce(a[-2], a[-1], a[0], a[1], a[2]);
                    wantB[size_t(i)] = Reduce(b[-2], b[-1], b[0], b[1], b[2]);
                    want[size_t(i)] = Reduce(r0[size_t(i)], r1[size_t(i)], r2[size_t(i)],
                                             wantA[size_t(i)], wantB[size_t(i)]);
                }
                ASSERT_EQ(wantA, ha) << k.name << " step, first row " << n;
                ASSERT_EQ(wantB, hb) << k.name << " step, second row " << n;
                ASSERT_EQ(Values(want.begin(), want.begin() + n),
                          Values(out.begin(), out.begin() + n))
                    << k.name << " step down " << n;

                for (const int shift : {1, 2}) {
                    k.expandAlong(r1.data() + 1, out.data(), n, shift);
                    for (SInt32 i = 0; i < n; ++i) {
                        const SInt32* s = r1.data() + 1 + i;
                        want[size_t(2 * i)] = Even(s[-1], s[0], s[1], shift);
                        want[size_t(2 * i + 1)] = Odd(s[0], s[1], shift);
                    }
                    ASSERT_EQ(want, out) << k.name << " expand along " << n;

                    k.expandEvenRow(r2.data(), r3.data(), r4.data(), out.data(), n, shift);
                    // The odd row goes into the second half of out, so one comparison covers both
                    // rows. It uses r2 and r3 only, as it lies between them, while the even row is
                    // centred on r3.
                    k.expandOddRow(r2.data(), r3.data(), out.data() + n, n, shift);
                    for (SInt32 i = 0; i < n; ++i) {
                        want[size_t(i)] = Even(r2[size_t(i)], r3[size_t(i)], r4[size_t(i)], shift);
                        want[size_t(n + i)] = Odd(r2[size_t(i)], r3[size_t(i)], shift);
                    }
                    ASSERT_EQ(want, out) << k.name << " expand rows " << n;
                }
            }
        }
    }
}

} // namespace
