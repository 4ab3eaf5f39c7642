/*
 * Checks the random and directional visiting orders, the cache of random draws and the random
 * angles by recomputing their results independently. Lcg repeats the runtime generator, and
 * Draws() and ExpectedShuffle() build the expected values on it, so a change in the number or
 * order of draws shows up as a mismatch. The generator and the cache are state that outlives a
 * call, which is why the tests seed before they draw. Orders hand out elements through a cursor
 * and answer -1 once exhausted or when invalid; Drain() and LineSeq() turn that into comparable
 * vectors. The last test runs the same work on two threads to show that this state is kept per
 * thread.
 */
#include "foundation/RandomOrder.h"

#include "foundation/WaveTable.h"
#include "zktport/CRandom.h"

#include "RefusedAllocations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <thread>
#include <vector>

using namespace zkt;

namespace {

using Seq = std::vector<SInt32>;

// The C runtime generator, written out again: state = state x 1103515245 +
// 12345 modulo 2^32, draw = bits 16 to 30 of the state.
struct Lcg {
    explicit Lcg(uint32_t seed) : state(seed) {}
    int Draw() {
        // The arithmetic must stay unsigned and 32 bits wide: the product overflows on nearly each
        // call, and unsigned wrapping supplies the modulo.
        state = state * 1103515245u + 12345u;
        return int((state >> 16) & 0x7FFF);
    }
    uint32_t state;
};

// A seed whose first draw is the given one (the low state bits 0).
SInt32 SeedForFirstDraw(int draw) {
    // Newton's iteration for the inverse of an odd number modulo 2^32. An odd number is its own
    // inverse in the lowest 3 bits, and a round doubles the correct bits: 6, 12, 24, 48, so five
    // rounds are more than enough.
    uint32_t inverse = 1103515245u;
    for (int i = 0; i < 5; ++i)
        inverse *= 2 - 1103515245u * inverse;
    // Solves seed * multiplier + 12345 = draw << 16 for the seed, so the first state has the
    // wanted draw in bits 16 to 30.
    return SInt32(((uint32_t(draw) << 16) - 12345u) * inverse);
}

std::vector<int> Draws(SInt32 seed, size_t count) {
    Lcg lcg{uint32_t(seed)};
    std::vector<int> d(count);
    for (int& v : d)
        v = lcg.Draw();
    return d;
}

// The shuffle: identity, then every position i exchanged with
// trunc(draw x float(n - 1) / 32767) in extended precision.
Seq ExpectedShuffle(SInt32 n, SInt32 seed) {
    // Written this way because Seq order(size_t(n)) would declare a function, and braces directly
    // around the count would make a list of one element.
    Seq order{Seq(size_t(n))};
    std::iota(order.begin(), order.end(), 0);
    Lcg lcg{uint32_t(seed)};
    const float maxIndex = float(n - 1);
    for (SInt32 i = 0; i < n; ++i) {
        // The partner comes from the whole array, not just the part still ahead, and can be i
        // itself. With n = 20 the draw 16383 gives 9.4997, hence 9, and position 19 needs the top
        // draw, 32767.
        const SInt32 j = SInt32(static_cast<long double>(lcg.Draw()) * maxIndex / 32767.0L);
        // The minimum matters once float(n - 1) rounds up to n, which would put the top draw one
        // past the end.
        std::swap(order[size_t(i)], order[size_t(std::min(j, n - 1))]);
    }
    return order;
}

// Reads from the current cursor position, not from the beginning, so callers wanting the full
// order reset first. The limit ends the loop if an order fails to finish.
template <class Order> Seq Drain(Order& order, size_t limit = 1u << 20) {
    Seq out;
    for (SInt32 e = order.Next(); e != -1 && out.size() < limit; e = order.Next())
        out.push_back(e);
    return out;
}

// Start() delivers the first element itself, so Next() begins with the second. The closing check
// makes sure the end is stable when asked again.
Seq LineSeq(SInt32 w, SInt32 h, float angle) {
    LineOrder order(w, h, angle);
    Seq out;
    for (SInt32 e = order.Start(); e != -1; e = order.Next())
        out.push_back(e);
    EXPECT_EQ(-1, order.Next());
    return out;
}

// Takes its argument by value because it sorts it. Equality with 0 to n - 1 rules out gaps,
// duplicates and stray values together.
bool IsPermutation(Seq s, SInt32 n) {
    std::sort(s.begin(), s.end());
    Seq identity{Seq(size_t(n))};
    std::iota(identity.begin(), identity.end(), 0);
    return s == identity;
}

TEST(RandomOrder, ShufflesAsTheGeneratorDictates) {
    struct Case {
        SInt32 w, h, seed;
    };
    const Case cases[] = {{1, 1, 9},        {3, 1, 0},       {3, 2, 1},
                          {7, 13, -5},      {64, 64, 12345}, {1000, 37, 0x7FFFFFFF},
                          {200, 300, 57005}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " seed " << c.seed);
        // An unrelated seed goes in first, so the check below passes only if the constructor
        // reseeds with its own seed.
        zkt_srand(77);
        RandomOrder order(c.w, c.h, c.seed, 3, 4);
        ASSERT_TRUE(order.Valid());
        // The shuffle leaves the generator after exactly w x h draws.
        Lcg after{uint32_t(c.seed)};
        for (SInt32 i = 0; i < c.w * c.h; ++i)
            after.Draw();
        // This has to come before further draws: it compares the very next value of the generator
        // with the model advanced by w * h draws.
        EXPECT_EQ(after.Draw(), zkt_rand());

        const Seq expected = ExpectedShuffle(c.w * c.h, c.seed);
        const Seq got = Drain(order);
        EXPECT_EQ(expected, got);
        EXPECT_TRUE(IsPermutation(got, c.w * c.h));
        EXPECT_EQ(-1, order.Next());
        EXPECT_EQ(-1, order.Next());

        // The last two arguments differ from the first construction, and the order must come out
        // the same.
        RandomOrder again(c.w, c.h, c.seed, 0, 0);
        EXPECT_EQ(expected, Drain(again));
    }
    RandomOrder one(1, 1, 42, 0, 0);
    EXPECT_EQ(Seq{0}, Drain(one));
    // A zero side is a valid order with no elements, unlike a negative side, which makes the order
    // invalid.
    RandomOrder empty(0, 5, 1, 0, 0);
    EXPECT_TRUE(empty.Valid());
    EXPECT_EQ(-1, empty.Next());
    EXPECT_EQ(-1, empty.GetElement(0));
}

TEST(RandomOrder, PositionsAndReverses) {
    const Seq expected = ExpectedShuffle(20, 3);
    RandomOrder order(4, 5, 3, 0, 0);
    EXPECT_EQ(expected[7], order.GetElement(7));
    // GetElement also moves the cursor, so Next continues with the position after the one just
    // read.
    EXPECT_EQ(expected[8], order.Next());
    EXPECT_EQ(expected[0], order.GetElement(0));
    EXPECT_EQ(expected[1], order.Next());
    EXPECT_EQ(expected[19], order.GetElement(19));
    EXPECT_EQ(-1, order.Next());
    // Outside the order: -1, the cursor stays.
    order.GetElement(4);
    EXPECT_EQ(-1, order.GetElement(20));
    EXPECT_EQ(-1, order.GetElement(-1));
    EXPECT_EQ(expected[5], order.Next());
    order.Reset();
    EXPECT_EQ(expected, Drain(order));

    // Reversing keeps the cursor; an odd count keeps its middle.
    RandomOrder three(3, 1, 8, 0, 0);
    const Seq t = ExpectedShuffle(3, 8);
    // Puts the cursor at position 1, the middle of three, which reversal leaves in place; Next
    // therefore still returns t[1].
    three.GetElement(0);
    three.ReverseOrder();
    EXPECT_EQ(t[1], three.Next());
    three.Reset();
    EXPECT_EQ((Seq{t[2], t[1], t[0]}), Drain(three));
    order.ReverseOrder();
    // The order was drained above and reversing does not rewind, so without this reset nothing
    // would come out.
    order.Reset();
    EXPECT_EQ(Seq(expected.rbegin(), expected.rend()), Drain(order));
}

TEST(RandomOrder, CopiesAreIndependent) {
    const Seq expected = ExpectedShuffle(30, 11);
    RandomOrder source(5, 6, 11, 0, 0);
    source.GetElement(9);
    RandomOrder byPointer(&source);
    ASSERT_TRUE(byPointer.Valid());
    // The copy takes over the cursor as well as the elements: position 9 was read, so it starts at
    // 10. Draining it leaves the source's cursor alone, as the next line shows.
    EXPECT_EQ(Seq(expected.begin() + 10, expected.end()), Drain(byPointer));
    EXPECT_EQ(expected[10], source.Next());

    // Begins with 4 elements and receives 30, so assignment has to replace the array and not
    // merely fill the old one.
    RandomOrder assigned(2, 2, 0, 0, 0);
    {
        RandomOrder copy(source);
        assigned = copy;
        // Self-assignment must not release the array before reading from it.
        assigned = assigned;
    }
    // The copies are gone; the assigned one holds its own array.
    EXPECT_EQ(Seq(expected.begin() + 11, expected.end()), Drain(assigned));
    EXPECT_EQ(expected[11], source.Next());

    RandomOrder fromNull(static_cast<const RandomOrder*>(nullptr));
    EXPECT_FALSE(fromNull.Valid());
    EXPECT_EQ(-1, fromNull.Next());
    RandomOrder invalid(-1, 4, 0, 0, 0);
    RandomOrder fromInvalid(&invalid);
    EXPECT_FALSE(fromInvalid.Valid());
    EXPECT_EQ(-1, fromInvalid.GetElement(0));
    // Assigning an invalid order makes a valid target invalid; it does not keep its former
    // contents.
    assigned = invalid;
    EXPECT_FALSE(assigned.Valid());
    EXPECT_EQ(-1, assigned.Next());
}

TEST(RandomOrder, OversizedOrRefusedOrdersAreInvalidAndEmpty) {
    struct Case {
        SInt32 w, h;
    };
    // Negative sides, a count past 32 bits, and an array past 2^31 bytes.
    const Case cases[] = {{-1, 4}, {4, -1}, {65536, 65536}, {46341, 46341}, {30000, 30000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        RandomOrder order(c.w, c.h, 1, 0, 0);
        EXPECT_FALSE(order.Valid());
        EXPECT_EQ(-1, order.Next());
        EXPECT_EQ(-1, order.GetElement(0));
        order.ReverseOrder();
        order.Reset();
        EXPECT_EQ(-1, order.Next());
    }
    // Built before the refusal begins, so that the later copy fails for want of its own array and
    // not because of an invalid source.
    RandomOrder source(10, 10, 1, 0, 0);
    ScopedNothrowNewRefusal refusal;
    RandomOrder refused(10, 10, 1, 0, 0);
    EXPECT_FALSE(refused.Valid());
    EXPECT_EQ(-1, refused.Next());
    RandomOrder copy(&source);
    EXPECT_FALSE(copy.Valid());
    EXPECT_EQ(-1, copy.GetElement(3));
}

// Past 2^24 elements float(n - 1) can round up to n: the draw 32767 would
// then name a position past the array.
TEST(RandomOrder, LargeCountsStayInsideTheArray) {
    const SInt32 n = 16777220;
    // Makes sure the count really triggers the rounding: above 2^24 floats are 2 apart, and
    // 16777219 becomes 16777220.
    ASSERT_EQ(float(n), float(n - 1));
    const std::vector<int> draws = Draws(5, size_t(n));
    // Without a top draw in the sequence the test would pass without reaching the critical
    // position.
    ASSERT_NE(draws.end(), std::find(draws.begin(), draws.end(), 32767));

    RandomOrder order(n, 1, 5, 0, 0);
    ASSERT_TRUE(order.Valid());
    std::vector<bool> seen(size_t(n), false);
    SInt32 count = 0, strays = 0;
    // Drain() would stop at its limit of 1048576 elements, so the loop is written out. Faults are
    // counted and checked once at the end rather than asserted for some 16 million elements.
    for (SInt32 e = order.Next(); e != -1; e = order.Next(), ++count) {
        if (e < 0 || e >= n || seen[size_t(e)])
            ++strays;
        else
            seen[size_t(e)] = true;
    }
    EXPECT_EQ(n, count);
    EXPECT_EQ(0, strays);
}

TEST(RandomCache, HandsOutTheSeededDrawsThenLiveOnes) {
    // The table holds 4096 draws; the 50 beyond it check the passage to live draws without a gap
    // or a repeat.
    const std::vector<int> draws = Draws(31337, 4096 + 50);
    // The second pass shows that seeding again rewinds the cache and discards what was left of the
    // first.
    for (int pass = 0; pass < 2; ++pass) {
        SeedInitRandCache(31337);
        for (size_t i = 0; i < draws.size(); ++i)
            ASSERT_EQ(float(draws[i]), RandCache()) << "pass " << pass << " value " << i;
    }
    // Past the table the draws are live: the generator went on from there.
    Lcg lcg(31337);
    for (size_t i = 0; i < draws.size(); ++i)
        lcg.Draw();
    EXPECT_EQ(lcg.Draw(), zkt_rand());

    // Two fills from one seed leave the generator in one state.
    SeedInitRandCache(-9);
    const int afterFirst = zkt_rand();
    SeedInitRandCache(-9);
    EXPECT_EQ(afterFirst, zkt_rand());
    // Equality of the two fills would also hold if both drew a wrong number of values, so the
    // model confirms that a fill takes exactly 4096.
    Lcg nine{uint32_t(-9)};
    for (int i = 0; i < 4096; ++i)
        nine.Draw();
    EXPECT_EQ(nine.Draw(), afterFirst);
}

TEST(RandomCache, ReferenceSeedKeepsAFilledTable) {
    const std::vector<int> draws = Draws(12, 4096);
    SeedInitRandCache(12);
    // Consumes a value, so the loop below can tell a rewound table from one merely left where it
    // was.
    RandCache();
    zkt_srand(500);
    // With a filled table this seed rewinds to the start and keeps the old values: the draws below
    // are those of seed 12, and the generator still stands where seed 500 put it.
    SeedInitRandCache(57005);
    for (size_t i = 0; i < 10; ++i)
        EXPECT_EQ(float(draws[i]), RandCache());
    // Not re-seeded.
    EXPECT_EQ(Lcg(500).Draw(), zkt_rand());

    // A thread that never filled its cache: zeros, then the reference seed
    // fills it.
    std::thread([] {
        EXPECT_EQ(0.0f, RandCache());
        EXPECT_EQ(0.0f, RandFloatCache(0, 1));
        SeedInitRandCache(57005);
        const std::vector<int> ref = Draws(57005, 3);
        for (int d : ref)
            EXPECT_EQ(float(d), RandCache());
    }).join();
}

TEST(RandomCache, MapsDrawsOntoTheRange) {
    // The reciprocal is rounded to float before use, so the top draw may miss the upper bound by a
    // rounding error; hence the exact comparison at the low end and the tolerant one at the high
    // end.
    const float unit = static_cast<float>(1.0L / 32767);
    struct Case {
        float lo, hi;
    };
    // A range given backwards is legal and runs downward: from 10 to -2, draw 0 gives 10 and the
    // top draw gives about -2.
    const Case cases[] = {{0, 1}, {-3, 5}, {10, -2}, {-1e-3f, 1e-3f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lo << " .. " << c.hi);
        SeedInitRandCache(SeedForFirstDraw(0));
        EXPECT_EQ(c.lo, RandFloatCache(c.lo, c.hi));
        SeedInitRandCache(SeedForFirstDraw(32767));
        EXPECT_FLOAT_EQ(c.hi, RandFloatCache(c.lo, c.hi));

        // Going past 4096 checks that live draws are mapped by the same formula as cached ones.
        const std::vector<int> draws = Draws(4, 4100);
        SeedInitRandCache(4);
        for (int d : draws) {
            const long double v = d;
            const float expected =
                float(c.lo + (v * unit) * (static_cast<long double>(c.hi) - c.lo));
            ASSERT_EQ(expected, RandFloatCache(c.lo, c.hi)) << d;
        }
    }
}

TEST(RandomAngle, DrawsOneAngleOverAFullTurn) {
    // Starting at 9 shows that both outputs are written.
    double s = 9, c = 9;
    zkt_srand(uint32_t(SeedForFirstDraw(0)));
    RandomAngle(s, c);
    EXPECT_EQ(0.0, s);
    EXPECT_EQ(1.0, c);

    const std::vector<int> draws = Draws(77, 200);
    zkt_srand(77);
    for (int d : draws) {
        // Draw 32767 maps to the full turn, so both ends of the draw range mean the same
        // direction. The extended precision is needed because the results are compared for exact
        // equality.
        const long double a = d * static_cast<long double>(6.28318530718) / 32767.0L;
        RandomAngle(s, c);
        ASSERT_EQ(double(sinl(a)), s) << d;
        ASSERT_EQ(double(cosl(a)), c) << d;
    }
    // One draw per angle: the generator went on from there.
    Lcg lcg(77);
    for (size_t i = 0; i < draws.size(); ++i)
        lcg.Draw();
    EXPECT_EQ(lcg.Draw(), zkt_rand());
}

TEST(RandomAngle, FixedReadsTheSineTableInSteps) {
    // The fixed-point angles read the shared sine table, so it has to be filled before the first
    // call.
    MakeWavetable(gSineWaveTable, kSineWave, false);
    const SInt32* t = gSineWaveTable.samples;
    // At 1/256 degree u the table value is t[e] + (t[e+1] - t[e]) x f / 256.
    auto sine = [t](SInt32 u) {
        // 92160 is 360 * 256, a full turn in these units. The wrap is needed for the largest draws
        // and for the cosine, which is read a quarter turn further on.
        u %= 92160;
        const SInt32 e = u / 256, f = u % 256;
        // At e = 359 this reads entry 360, so the table must carry one sample beyond the last
        // whole degree. The 64-bit product leaves room for large sample differences.
        return t[e] + SInt32((int64_t(t[e + 1]) - t[e]) * f / 256);
    };
    SInt32 s = 0, c = 0;
    zkt_srand(uint32_t(SeedForFirstDraw(0)));
    RandomAngleFixed(s, c);
    EXPECT_EQ(t[0], s);
    // The cosine is the sine 90 degrees ahead, so angle 0 reads entry 90.
    EXPECT_EQ(t[90], c);
    // The largest draw: 32767 x 23040 / 8191 = 92168, 8/256 degree past a turn.
    zkt_srand(uint32_t(SeedForFirstDraw(32767)));
    RandomAngleFixed(s, c);
    EXPECT_EQ(t[0] + (t[1] - t[0]) * 8 / 256, s);
    EXPECT_EQ(t[90] + (t[91] - t[90]) * 8 / 256, c);

    const std::vector<int> draws = Draws(2024, 300);
    zkt_srand(2024);
    for (int d : draws) {
        // 23040 is 90 * 256, so a draw of 8191 is a quarter turn; the division drops the fraction.
        const SInt32 u = SInt32(int64_t(d) * 23040 / 8191);
        RandomAngleFixed(s, c);
        ASSERT_EQ(sine(u), s) << d;
        ASSERT_EQ(sine(u + 23040), c) << d;
    }
}

// Closed forms of the sweep at the axis angles and the eighth turn.
Seq Columns(SInt32 w, SInt32 h, bool fromLeft) {
    Seq s;
    for (SInt32 k = 0; k < w; ++k)
        for (SInt32 j = 0; j < h; ++j)
            s.push_back(fromLeft ? j * w + k : (h - 1 - j) * w + (w - 1 - k));
    return s;
}

Seq Rows(SInt32 w, SInt32 h, bool fromTop) {
    Seq s;
    for (SInt32 j = 0; j < h; ++j)
        for (SInt32 k = 0; k < w; ++k)
            s.push_back(fromTop ? j * w + (w - 1 - k) : (h - 1 - j) * w + k);
    return s;
}

// Diagonals x + y = d from the top-left, each from its top end.
Seq Diagonals(SInt32 w, SInt32 h) {
    Seq s;
    for (SInt32 d = 0; d <= w + h - 2; ++d)
        for (SInt32 y = 0; y < h; ++y)
            if (d - y >= 0 && d - y < w)
                s.push_back(y * w + d - y);
    return s;
}

TEST(LineOrder, SweepsInTheGivenDirection) {
    const float kQuarter = float(M_PI / 2), kHalf = float(M_PI), kThree = float(3 * M_PI / 2);
    const float kEighth = float(M_PI / 4);
    struct Case {
        SInt32 w, h;
        float angle;
        Seq expected;
    };
    // At 0.3 the small grid is still read column by column: along the sweep the last cell of
    // column 0 lies at 2 * sin 0.3 = 0.59, before the top of column 1 at cos 0.3 = 0.96. A taller
    // grid would mix columns.
    const Case cases[] = {
        {3, 2, 0, {0, 3, 1, 4, 2, 5}},
        {3, 2, kQuarter, {2, 1, 0, 5, 4, 3}},
        {3, 2, kHalf, {5, 2, 4, 1, 3, 0}},
        {4, 3, kEighth, {0, 1, 4, 2, 5, 8, 3, 6, 9, 7, 10, 11}},
        {4, 3, 0.3f, {0, 4, 8, 1, 5, 9, 2, 6, 10, 3, 7, 11}},
        {1, 5, 0, {0, 1, 2, 3, 4}},
        {5, 1, 0, {0, 1, 2, 3, 4}},
        {0, 5, 0, {}},
        {5, 0, kQuarter, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " at " << c.angle);
        EXPECT_EQ(c.expected, LineSeq(c.w, c.h, c.angle));
    }
    const SInt32 sizes[][2] = {{5, 4}, {1, 7}, {7, 1}, {17, 3}, {2, 9}};
    for (const auto& wh : sizes) {
        const SInt32 w = wh[0], h = wh[1];
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        EXPECT_EQ(Columns(w, h, true), LineSeq(w, h, 0));
        EXPECT_EQ(Rows(w, h, true), LineSeq(w, h, kQuarter));
        EXPECT_EQ(Columns(w, h, false), LineSeq(w, h, kHalf));
        EXPECT_EQ(Rows(w, h, false), LineSeq(w, h, kThree));
        EXPECT_EQ(Diagonals(w, h), LineSeq(w, h, kEighth));
    }
}

TEST(LineOrder, VisitsEveryElementOnceAtAnyAngle) {
    const SInt32 sizes[][2] = {{1, 1}, {2, 3}, {13, 7}, {7, 13}, {40, 25}, {3, 64}};
    // Angles that are huge, not a number or infinite have no useful direction, yet the order must
    // still visit the grid completely and end. The loop below adds steps of pi/16 from -2 pi to 2
    // pi.
    std::vector<float> angles = {-7.5f, 1e6f, NAN, INFINITY, -INFINITY};
    for (int k = 0; k <= 64; ++k)
        angles.push_back(float(k * M_PI / 16 - 2 * M_PI));
    for (const auto& wh : sizes)
        for (float a : angles) {
            SCOPED_TRACE(testing::Message() << wh[0] << "x" << wh[1] << " at " << a);
            EXPECT_TRUE(IsPermutation(LineSeq(wh[0], wh[1], a), wh[0] * wh[1]));
        }
    // The widest grid the 16-bit cell coordinates hold.
    EXPECT_TRUE(IsPermutation(LineSeq(32767, 2, 1.0f), 32767 * 2));
    // The long side is tried vertically as well. Element numbers here reach 98300, so they need
    // more than the 16 bits that suffice for a coordinate.
    EXPECT_TRUE(IsPermutation(LineSeq(3, 32767, 2.0f), 3 * 32767));
}

TEST(LineOrder, PositionsAndCopies) {
    const Seq all = LineSeq(9, 6, 0.7f);
    LineOrder order(9, 6, 0.7f);
    // Jumping ahead by 5 checks that reading by position and continuing with Next agree with the
    // plain sweep from wherever the cursor lands.
    for (SInt32 k = 0; k < 54; k += 5) {
        EXPECT_EQ(all[size_t(k)], order.GetElement(k));
        if (k + 1 < 54) {
            EXPECT_EQ(all[size_t(k + 1)], order.Next());
        }
    }
    EXPECT_EQ(all[0], order.GetElement(0));
    EXPECT_EQ(-1, order.GetElement(54));
    EXPECT_EQ(-1, order.GetElement(-1));
    // Start rewinds to the first element, whatever was asked for before.
    EXPECT_EQ(all[0], order.Start());

    order.GetElement(19);
    // As with RandomOrder, a copy inherits the cursor: position 19 was read, so both objects go on
    // at 20, independently of one another.
    LineOrder copy(&order);
    ASSERT_TRUE(copy.Valid());
    EXPECT_EQ(Seq(all.begin() + 20, all.end()), Drain(copy));
    EXPECT_EQ(all[20], order.Next());
    LineOrder assigned(2, 2, 0);
    assigned = order;
    EXPECT_EQ(Seq(all.begin() + 21, all.end()), Drain(assigned));
    EXPECT_EQ(all[21], order.Next());

    LineOrder fromNull(static_cast<const LineOrder*>(nullptr));
    EXPECT_FALSE(fromNull.Valid());
    EXPECT_EQ(-1, fromNull.Start());
}

TEST(LineOrder, SidesPast16BitsAreInvalidAndEmpty) {
    // 32768 is the first side that no longer fits a signed 16-bit coordinate, tried in both
    // directions; the last pair would also overflow a 32-bit count.
    const SInt32 sizes[][2] = {{32768, 1}, {1, 32768}, {-1, 3}, {3, -1}, {100000, 100000}};
    for (const auto& wh : sizes) {
        SCOPED_TRACE(testing::Message() << wh[0] << "x" << wh[1]);
        LineOrder order(wh[0], wh[1], 0.5f);
        EXPECT_FALSE(order.Valid());
        EXPECT_EQ(-1, order.Start());
        EXPECT_EQ(-1, order.Next());
        EXPECT_EQ(-1, order.GetElement(0));
        LineOrder copy(&order);
        EXPECT_FALSE(copy.Valid());
        EXPECT_EQ(-1, copy.Next());
    }
    // Zero sides are valid and empty, so validity cannot be used as a test for having elements.
    EXPECT_TRUE(LineOrder(0, 0, 0).Valid());
}

// Two renders on two threads: each thread's generator and cache give the
// sequence one thread alone would.
TEST(RandomThreads, EachThreadKeepsItsOwnSequences) {
    struct Result {
        std::vector<float> cache;
        Seq order;
        std::vector<SInt32> angles;
    };
    // Filled once before the threads start; they share this table and merely read it.
    MakeWavetable(gSineWaveTable, kSineWave, false);
    // A round fills the cache, reads past its 4096 values into live draws, shuffles with a seed of
    // its own and then draws angles from where the shuffle left the generator. A draw taken by
    // another thread at one of these points would shift the values recorded after it.
    auto render = [](SInt32 seed) {
        Result r;
        for (int round = 0; round < 20; ++round) {
            SeedInitRandCache(seed);
            for (int i = 0; i < 5000; ++i)
                r.cache.push_back(RandFloatCache(-1, 1));
            RandomOrder order(37, 23, seed + round, 0, 0);
            Seq s = Drain(order);
            r.order.insert(r.order.end(), s.begin(), s.end());
            for (int i = 0; i < 100; ++i) {
                SInt32 s16 = 0, c16 = 0;
                RandomAngleFixed(s16, c16);
                r.angles.push_back(s16);
            }
        }
        return r;
    };
    Result alone[2];
    // Joined before the next thread starts, so the two reference results are made without overlap,
    // and on fresh threads like the later runs.
    std::thread([&] { alone[0] = render(3); }).join();
    std::thread([&] { alone[1] = render(4); }).join();

    // Repeated because interference depends on how the threads happen to interleave, and a single
    // run could miss it.
    for (int attempt = 0; attempt < 3; ++attempt) {
        Result together[2];
        std::thread a([&] { together[0] = render(3); });
        std::thread b([&] { together[1] = render(4); });
        a.join();
        b.join();
        for (int k = 0; k < 2; ++k) {
            EXPECT_EQ(alone[k].cache, together[k].cache);
            EXPECT_EQ(alone[k].order, together[k].order);
            EXPECT_EQ(alone[k].angles, together[k].angles);
        }
    }
    // And the order matches the shuffle worked out independently.
    const Seq first = ExpectedShuffle(37 * 23, 3);
    // Compares the first 37 * 23 = 851 elements, the shuffle of round 0 with seed 3; later rounds
    // use other seeds and follow in the same vector.
    EXPECT_TRUE(std::equal(first.begin(), first.end(), alone[0].order.begin()));
}

} // namespace
