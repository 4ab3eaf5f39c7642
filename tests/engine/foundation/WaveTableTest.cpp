/*
 * Checks wave tables of 16.16 fixed-point samples: the values of many forms, the guard against
 * refilling, and the operations that blend, scale and distort a table. Filled builds a reference
 * table, and ExpectSameSamples compares a result with it entry by entry. Index k stands for k
 * degrees, and the table runs past 360, so entry 361 repeats entry 1. Blends are checked with
 * integer weights out of 256 and a shift by 8, so they must match to the last bit.
 */
#include "foundation/WaveTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

using namespace zkt;

namespace {

struct Entry {
    int index;
    SInt32 value;
};

WaveTable Filled(WaveForm form) {
    WaveTable t;
    t.MakeWavetable(form, false);
    return t;
}

void ExpectSameSamples(const WaveTable& expected, const WaveTable& actual) {
    // ASSERT_EQ leaves only this helper, at the first entry that differs; the calling test carries
    // on.
    for (int k = 0; k < WaveTable::kSamples; ++k)
        ASSERT_EQ(expected.samples[k], actual.samples[k]) << "entry " << k;
}

// The 16.16 value of v rounded to a float, 0.5 added before truncation.
SInt32 Fixed(double v) {
    // Truncation goes toward zero, so the added 0.5 lifts negative values: -1 gives -65535.5 and
    // then -65535. That is why full negative swings below read -65535 while positive ones read
    // 65536.
    return SInt32(std::trunc(double(float(v)) * 65536 + 0.5));
}

TEST(WaveTable, Sine) {
    WaveTable t;
    EXPECT_FALSE(t.filled);
    t.MakeWavetable(kSineWave, false);
    EXPECT_TRUE(t.filled);
    for (Entry e : {Entry{0, 0},
                    {1, 1144},
                    {30, 32768},
                    {45, 46341},
                    {90, 65536},
                    {180, 0},
                    {270, -65535},
                    {321, -41242},
                    {359, -1143},
                    {360, 0},
                    {361, 1144}})
        EXPECT_EQ(e.value, t.samples[e.index]) << e.index;
    // Forms outside 1 .. 24 are the sine too.
    ExpectSameSamples(t, Filled(WaveForm(-1)));
    ExpectSameSamples(t, Filled(WaveForm(25)));
}

TEST(WaveTable, ShapedForms) {
    struct Case {
        WaveForm form;
        std::vector<Entry> entries;
    };
    // The triangle at 1 is -1 + 1/90, or -64807.8, and adding 0.5 truncates it to -64807. The
    // sawtooth at 361 has wrapped round to -1 + 1/180, which gives -65171.
    const Case cases[] = {
        {kTriangleWave, {{0, -65535}, {1, -64807}, {90, 0}, {180, 65536}, {270, 0}, {360, -65535}}},
        {kSawtoothWave, {{0, -65535}, {90, -32767}, {180, 0}, {360, -65535}, {361, -65171}}},
        {kSemicircleWave, {{0, 0}, {45, 56756}, {90, 65536}, {180, 0}, {270, -65535}}},
        {kArchWave, {{0, -65535}, {90, 47976}, {180, 65536}}},
        {kScallopWave, {{0, 65536}, {45, 8780}, {90, 0}, {270, 0}}},
        {kRectifiedSineWave, {{0, -65535}, {90, 27146}, {180, 65536}}},
        {kHarmonicWave8, {{0, 0}, {90, 43691}}},
        // Form 11 divides by 1.55.
        {kHarmonicWave11, {{90, 31711}}},
        {kHarmonicWave21, {{90, 13107}}},
        {kRampWave180, {{0, -65535}, {179, Fixed(-1.0 / 180)}, {180, 0}, {359, 0}}},
        {kRampWave90, {{0, -65535}, {89, Fixed(-1.0 / 90)}, {90, 0}, {200, 0}}},
        {kRampWave45, {{0, -65535}, {44, -1455}, {45, 0}, {100, 0}}},
    };
    for (const Case& c : cases) {
        const WaveTable t = Filled(c.form);
        for (Entry e : c.entries)
            EXPECT_EQ(e.value, t.samples[e.index]) << "form " << c.form << " entry " << e.index;
    }
}

TEST(WaveTable, Square) {
    const WaveTable t = Filled(kSquareWave);
    for (int k = 0; k < WaveTable::kSamples; ++k) {
        // Entry 180 still belongs to the high half, and the modulo sends entry 360 back to the
        // high value of entry 0.
        const int d = k % 360;
        EXPECT_EQ(d <= 180 ? 65536 : -65535, t.samples[k]) << k;
    }
}

TEST(WaveTable, FillGuard) {
    WaveTable t = Filled(kSquareWave);
    // The table is already filled, so without the force flag this call leaves the square in place.
    // Entry 0 tells the forms apart: 65536 for the square, -65535 for the sawtooth.
    t.MakeWavetable(kSawtoothWave, false);
    EXPECT_EQ(65536, t.samples[0]);
    t.MakeWavetable(kSawtoothWave, true);
    EXPECT_EQ(-65535, t.samples[0]);

    // The free function always fills the sine.
    WaveTable s;
    MakeWavetable(s, kSquareWave, false);
    ExpectSameSamples(Filled(kSineWave), s);
    // The value 7 marks the table: it survives a call without the flag and is overwritten by the
    // forced one.
    s.samples[90] = 7;
    MakeWavetable(s, kSineWave, false);
    EXPECT_EQ(7, s.samples[90]);
    MakeWavetable(s, kSquareWave, true);
    EXPECT_EQ(65536, s.samples[90]);
}

TEST(WaveTable, Interpolation) {
    const WaveTable square = Filled(kSquareWave), saw = Filled(kSawtoothWave);
    WaveTable t;
    t.largest = 11;
    t.smallest = -11;
    t.MakeInterpWaveTable(kSquareWave, kSawtoothWave, 0.5f);
    // Weight 0.5 is 128 of 256 for both tables: at entry 0, (65536 * 128 - 65535 * 128) >> 8 is
    // 128 >> 8, or 0.
    for (int k = 0; k < WaveTable::kSamples; ++k)
        ASSERT_EQ((square.samples[k] * 128 + saw.samples[k] * 128) >> 8, t.samples[k]) << k;
    // Flag and extremes are left alone.
    EXPECT_FALSE(t.filled);
    EXPECT_EQ(11, t.largest);
    EXPECT_EQ(-11, t.smallest);

    t.MakeInterpWaveTable(kSquareWave, kSawtoothWave, 0);
    ExpectSameSamples(square, t);
    t.MakeInterpWaveTable(kSquareWave, saw, 1);
    ExpectSameSamples(saw, t);
    // 0.3 is 19661 in 16.16, 76 / 256 after the shift.
    t.MakeInterpWaveTable(kSquareWave, saw, 0.3f);
    EXPECT_EQ((65536 * 180 + -65535 * 76) >> 8, t.samples[0]);
}

TEST(WaveTable, Chaos) {
    struct Case {
        float chaos;
        WaveForm form;
    };
    // A whole chaos value n selects form n + 7, from 1 for form 8 to 14 for form 21. Values
    // outside that range are clamped to its ends, and a value 0.0005 away from a whole number
    // counts as that number, with no blending.
    for (Case c : {Case{1.0005f, kHarmonicWave8},
                   {1.9995f, kHarmonicWave9},
                   {1, kHarmonicWave8},
                   {-3, kHarmonicWave8},
                   {7, kHarmonicWave14},
                   {14, kHarmonicWave21},
                   {20, kHarmonicWave21}}) {
        SCOPED_TRACE(c.chaos);
        WaveTable t;
        t.MakeChaosWavetable(c.chaos);
        ExpectSameSamples(Filled(c.form), t);
    }
    const WaveTable f8 = Filled(kHarmonicWave8), f9 = Filled(kHarmonicWave9);
    WaveTable t;
    t.MakeChaosWavetable(1.5f);
    for (int k = 0; k < WaveTable::kSamples; ++k)
        ASSERT_EQ((f8.samples[k] * 128 + f9.samples[k] * 128) >> 8, t.samples[k]) << k;
}

TEST(WaveTable, ChaosBlend) {
    WaveTable t;
    // Chaos 5 stands for form 12, and the last argument weighs it against the square. A weight
    // 0.0005 away from either end yields that end's table exactly.
    t.MakeChaosBlendWavetable(kSquareWave, 5, 0.0005f);
    ExpectSameSamples(Filled(kSquareWave), t);
    t.MakeChaosBlendWavetable(kSquareWave, 5, 0.9995f);
    ExpectSameSamples(Filled(kHarmonicWave12), t);
    t.MakeChaosBlendWavetable(kSquareWave, 5, 0.5f);
    const WaveTable square = Filled(kSquareWave), chaos = Filled(kHarmonicWave12);
    for (int k = 0; k < WaveTable::kSamples; ++k)
        ASSERT_EQ((square.samples[k] * 128 + chaos.samples[k] * 128) >> 8, t.samples[k]) << k;
}

TEST(WaveTable, MaxMinAndNormalize) {
    WaveTable t = Filled(kSineWave);
    t.MakeMaxMin();
    EXPECT_EQ(65536, t.largest);
    EXPECT_EQ(-65535, t.smallest);
    WaveTable peakOne = t;
    peakOne.Normalize();
    ExpectSameSamples(t, peakOne);

    // Extremes start from 0.
    for (SInt32& s : t.samples)
        s = 100;
    t.samples[7] = 32768;
    t.MakeMaxMin();
    EXPECT_EQ(32768, t.largest);
    EXPECT_EQ(0, t.smallest);

    // A peak of 0.5 doubles every sample.
    t.samples[8] = -20001;
    // Normalize takes the extremes afresh before it scales: smallest becomes -20001, which
    // MakeMaxMin had not seen, and both extremes keep their values from before the doubling.
    t.Normalize();
    EXPECT_EQ(65536, t.samples[7]);
    EXPECT_EQ(-40002, t.samples[8]);
    EXPECT_EQ(200, t.samples[0]);
    EXPECT_EQ(32768, t.largest);
    EXPECT_EQ(-20001, t.smallest);

    // A peak of 4 quarters them, truncating toward zero.
    for (SInt32& s : t.samples)
        s = 3;
    // The peak goes by magnitude, so a negative sample can set the scale.
    t.samples[0] = -4 * 65536;
    t.samples[1] = -5;
    t.Normalize();
    EXPECT_EQ(-65536, t.samples[0]);
    EXPECT_EQ(-1, t.samples[1]);
    EXPECT_EQ(0, t.samples[2]);

    // An all-zero table has no peak and stays as it is.
    WaveTable zero;
    zero.Normalize();
    for (SInt32 s : zero.samples)
        ASSERT_EQ(0, s);
}

TEST(WaveTable, Distort) {
    struct Case {
        float amount;
        SInt32 in, out;
    };
    // Amount 1 triples a sample and clips it at full scale, so 30000 ends at 65536. Amount -1
    // takes 0.5 to its cube, 0.125 or 8192. Fractions go part of the way: at 0.5, 40000 moves half
    // the distance to 65536, to 52768.
    const Case cases[] = {
        {0, 12345, 12345},
        {1, 0, 0},
        {1, 1000, 3000},
        {1, 30000, 65536},
        {1, -1000, -3000},
        {1, -30000, -65536},
        {0.5f, 10000, 20000},
        {0.5f, 40000, 52768},
        {0.5f, -40000, -52768},
        {-1, 32768, 8192},
        {-1, -32768, -8191},
        {-1, 65536, 65536},
        {-1, 0, 0},
        {-0.5f, 32768, 20480},
    };
    for (const Case& c : cases) {
        WaveTable t;
        for (SInt32& s : t.samples)
            s = c.in;
        t.Distort(c.amount);
        EXPECT_EQ(c.out, t.samples[0]) << c.amount << " " << c.in;
        EXPECT_EQ(c.out, t.samples[361]);
    }
}

TEST(WaveTable, WaveFormValue) {
    const float halfPi = float(M_PI / 2);
    EXPECT_NEAR(1.0 / 1.5, WaveFormValue(kHarmonicWave8, halfPi), 1e-6);
    EXPECT_NEAR(0.2, WaveFormValue(kHarmonicWave21, halfPi), 1e-6);
    EXPECT_NEAR(0.75 / 1.55, WaveFormValue(kHarmonicWave11, halfPi), 1e-6);
    // The angle is in radians, and form 15 averages the sines of x and 2x.
    EXPECT_NEAR(std::sin(2.0f) + std::sin(4.0f), 2 * WaveFormValue(kHarmonicWave15, 2.0f), 1e-6);
    for (WaveForm f : {kSineWave, kSawtoothWave, kRampWave45, WaveForm(99)})
        EXPECT_EQ(0.0f, WaveFormValue(f, halfPi)) << f;
}

TEST(WaveTable, SineTableGlobals) {
    EXPECT_EQ(180 / 3.1415927f, kWaveTableLengthOverTwoPi);
    // This table is a global and may be filled already; with false the call then keeps it, and the
    // checks hold either way.
    MakeWavetable(gSineWaveTable, kSineWave, false);
    EXPECT_TRUE(gSineWaveTable.filled);
    EXPECT_EQ(65536, gSineWaveTable.samples[90]);
}

} // namespace
