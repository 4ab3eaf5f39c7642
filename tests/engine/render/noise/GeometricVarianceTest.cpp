/*
 * Checks the fixed-point tables behind angular and linear variance against values worked out
 * separately in the tests. An angular table holds one turn as 2880 entries, where 65536 stands for
 * 1.0, plus two closing entries that repeat the first two, so interpolation can read one entry
 * past its position. A linear table holds its requested length plus two. The tests fill a data
 * block, build a table from it and compare the entries; some then call ComputeValue, which writes
 * an interpolated value into a numbered slot. Random knots are predicted by running the same
 * generator from the same seed.
 */
#include "render/noise/GeometricVariance.h"

#include "TestHost.h"
#include "foundation/LookupTables.h"
#include "foundation/WaveTable.h"
#include "jobs/LensFlareTestParms.h"
#include "foundation/LException.h"
#include "params/KeyFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

using namespace zkt;

namespace {

const double kPi = 3.14159265358979;

AngularVarianceDataBlock Angular(VarianceType type, float frequency, float amplitude) {
    AngularVarianceDataBlock b;
    b.type = type;
    b.frequency = frequency;
    b.amplitude = amplitude;
    return b;
}

// Copies the whole table, closing entries included, so the result stays valid after the variance
// object is gone.
std::vector<SInt32> Entries(const GeometricVariance& v) {
    return std::vector<SInt32>(v.GetTable(), v.GetTable() + v.GetTableEntries());
}

// The classic generator's draws from a seed.
std::vector<int> Lcg(uint32_t seed, int n) {
    std::vector<int> out;
    for (int i = 0; i < n; ++i) {
        // Unsigned arithmetic wraps modulo 2^32, which the sequence depends on. Seed 7 becomes
        // 3429651764, and bits 16 to 30 of that give the first draw, 19564.
        seed = seed * 1103515245u + 12345u;
        out.push_back(int((seed >> 16) & 0x7FFF));
    }
    return out;
}

} // namespace

TEST(AngularVariance, ConstantAndSingleKnotTables) {
    AngularVarianceTable constant(12, Angular(kVarianceConstant, 0.3f, 0.5f), nullptr, 0, nullptr,
                                  nullptr);
    // 2880 entries for the turn plus the two closing ones. The record counts only the turn but
    // allocates all 2882, and twelve items still get 2882 value slots.
    EXPECT_EQ(2882u, constant.GetTableEntries());
    EXPECT_EQ(2880u, constant.GetTableRecord()->count);
    EXPECT_EQ(2882u, constant.GetTableRecord()->allocated);
    EXPECT_EQ(2882u, constant.GetValueCount());
    for (SInt32 v : Entries(constant))
        ASSERT_EQ(32768, v);
    for (float angle : {0.0f, 1.0f, 3.0f, 6.28f}) {
        constant.ComputeValue(5, angle);
        EXPECT_EQ(32768, constant.GetValues()[5]);
    }
    // Frequency 0: one knot, a constant circle at the first draw of the
    // rounded seed, (r / 32767 - 0.5) x 2 x amplitude.
    AngularVarianceDataBlock b = Angular(kVarianceRandom, 0.0f, 0.75f);
    b.seed = 7.4f;
    AngularVarianceTable random(1, b, nullptr, 0, nullptr, nullptr);
    // With the draw 19564 this is (0.59706 - 0.5) x 1.5, about 0.1456, so every entry should be
    // near 9542.
    const double knot = (Lcg(7, 1)[0] / 32767.0 - 0.5) * 2 * 0.75;
    for (SInt32 v : Entries(random))
        ASSERT_NEAR(knot * 65536, v, 1.0);
}

TEST(AngularVariance, PeriodicTablesTurnWithTheRotation) {
    // A degree is 8 entries, so a rotation of 90 moves the wave 720 entries later and -45 moves it
    // 360 earlier.
    for (float rotation : {0.0f, 90.0f, -45.0f}) {
        AngularVarianceDataBlock b = Angular(kVarianceSine, 0.0f, 0.8f);
        b.rotation = rotation;
        AngularVarianceTable t(1, b, nullptr, 0, nullptr, nullptr);
        EXPECT_EQ(1, t.GetCycles());
        const std::vector<SInt32> e = Entries(t);
        for (int i = 0; i < 2880; i += 7)
            ASSERT_NEAR(0.8 * 65536 * std::sin(2 * kPi * i / 2880 - rotation * kPi / 180), e[i], 4)
                << rotation << " " << i;
        // The closing entries must equal the first two exactly, or a value interpolated near the
        // end of the turn would jump.
        EXPECT_EQ(e[0], e[2880]);
        EXPECT_EQ(e[1], e[2881]);
    }
    AngularVarianceTable plain(1, Angular(kVarianceSine, 0.0f, 1.0f), nullptr, 0, nullptr, nullptr);
    EXPECT_EQ(0, Entries(plain)[0]);
    EXPECT_EQ(65536, Entries(plain)[720]);
    AngularVarianceDataBlock turned = Angular(kVarianceSine, 0.0f, 1.0f);
    turned.rotation = 90.0f;
    AngularVarianceTable quarter(1, turned, nullptr, 0, nullptr, nullptr);
    // The unturned sine peaks at entry 720; a quarter turn of 720 more puts the peak at 1440.
    EXPECT_NEAR(65536, Entries(quarter)[1440], 1);
    // Frequency 0.02: three cycles reach +-amplitude.
    AngularVarianceTable three(1, Angular(kVarianceTriangle, 0.02f, 1.0f), nullptr, 0, nullptr,
                               nullptr);
    // Three cycles make 960 entries each, so the triangle climbs 65536 in 240 entries, about 273
    // per entry. The tolerance of 200 is less than one such step.
    const auto mm = std::minmax_element(three.GetTable(), three.GetTable() + 2880);
    EXPECT_NEAR(-65536, *mm.first, 200);
    EXPECT_NEAR(65536, *mm.second, 200);
}

TEST(AngularVariance, ComputeValueInterpolatesAndStaysInside) {
    AngularVarianceTable t(1, Angular(kVarianceSine, 0.0f, 1.0f), nullptr, 0, nullptr, nullptr);
    const SInt32* e = t.GetTable();
    // Just below 2 pi: between entry 2879 and entry 2880 (= entry 0).
    const float angle = float(2 * kPi * (2879.5 / 2880));
    t.ComputeValue(0, angle);
    // Entry 0 is 0 and entry 2879 is about -143, so the halfway value is near -71.
    EXPECT_NEAR((e[2879] + e[0]) / 2.0, t.GetValues()[0], 2);
    // 24.8: a quarter of the way from entry 100 to 101.
    t.ComputeValue(1, float(2 * kPi * 100.25 / 2880));
    // Position 100.25 is 100 x 256 + 64 in 24.8, and 64 / 256 is the quarter taken here.
    EXPECT_NEAR(e[100] + (e[101] - e[100]) / 4.0, t.GetValues()[1], 1);
    // Outside angles and indices are held to the tables.
    for (float a : {-1.0f, 7.0f, 1e30f, NAN})
        t.ComputeValue(99999, a);
    // Slot 2881 is the last of the 2882. A negative angle is held to the start of the turn, so the
    // slot receives entry 0 unblended.
    t.ComputeValue(2881, -1.0f);
    EXPECT_EQ(e[0], t.GetValues()[2881]);
    t.ComputeValue(2881, 1e30f);
    // The largest position is entry 2880 with fraction 255, which still reads entry 2881; this is
    // why a second closing entry is needed.
    EXPECT_EQ(e[2880] + ((e[2881] - e[2880]) * 255 >> 8), t.GetValues()[2881]);
}

// A fan of more items than a turn has entries keeps one value per item.
TEST(AngularVariance, OneValuePerItemBeyondATurn) {
    AngularVarianceTable t(5000, Angular(kVarianceSine, 0.0f, 1.0f), nullptr, 0, nullptr,
                           nullptr);
    // The slot count follows the larger of the item count and the turn, plus two: 5000 + 2 here,
    // against 2880 + 2 for a small fan.
    ASSERT_EQ(5002u, t.GetValueCount());
    t.ComputeValue(4000, float(kPi / 2));
    t.ComputeValue(4999, float(3 * kPi / 2));
    EXPECT_NEAR(65536, t.GetValues()[4000], 2);
    EXPECT_NEAR(-65536, t.GetValues()[4999], 2);
    // Slot 2881 was not written, so it still holds 0. Had the indices 4000 and 4999 been held to
    // the limit of a small table, a peak would show up here.
    EXPECT_EQ(0, t.GetValues()[2881]);
}

TEST(AngularVariance, IrregularKnotsWrapAroundTheTurn) {
    // Frequency 0.002: three knots. Their values are the first three draws
    // of the seed, their positions the next three (sorted), x 2880 / 32767.
    AngularVarianceDataBlock b = Angular(kVarianceRandom, 0.002f, 1.0f);
    b.seed = 11.0f;
    b.irregular = true;
    AngularVarianceTable t(1, b, nullptr, 0, nullptr, nullptr);
    // The order of the draws matters: all values come first, then all positions.
    const std::vector<int> draws = Lcg(11, 6);
    double value[3], pos[3];
    for (int i = 0; i < 3; ++i) {
        value[i] = (draws[i] / 32767.0 - 0.5) * 2;
        pos[i] = draws[3 + i] / 32767.0 * 2880;
    }
    // Only the positions are sorted. The values keep their draw order, so value[0] belongs to the
    // lowest position, whichever draw that came from.
    std::sort(pos, pos + 3);
    const std::vector<SInt32> e = Entries(t);
    // Blends linearly from knot a at position pa to knot c at pc. The caller shifts one position
    // by a whole turn when the pair straddles the end, so that pc lies above pa.
    auto between = [&](int a, int c, double pa, double pc, double x) {
        return (value[a] + (x - pa) / (pc - pa) * (value[c] - value[a])) * 65536;
    };
    // Three knots make four cases, because the segment from the last knot to the first is split by
    // the end of the table. Its upper part adds 2880 to pos[0]; its lower part subtracts 2880 from
    // pos[2].
    for (int x = 0; x < 2880; x += 11) {
        double expected;
        if (x > pos[2])
            expected = between(2, 0, pos[2], pos[0] + 2880, x);
        else if (x <= pos[0])
            expected = between(2, 0, pos[2] - 2880, pos[0], x);
        else if (x <= pos[1])
            expected = between(0, 1, pos[0], pos[1], x);
        else
            expected = between(1, 2, pos[1], pos[2], x);
        ASSERT_NEAR(expected, e[x], 2) << x;
    }
    // Two knots at the same position leave no span to divide by; the result is then the mean of
    // both values.
    EXPECT_FLOAT_EQ(0.5f, InterpolateKnots(0, 1, 10, 10, 3, 2880));
    // Across the wrap the pair spans 40 + 2880 - 2800 = 120.
    EXPECT_FLOAT_EQ(1.0f / 6, InterpolateKnots(0, 1, 2800, 40, 2820, 2880));
    // Position 20 lies past the wrap: 20 + 2880 - 2800 = 100 of the span of 120.
    EXPECT_FLOAT_EQ(5.0f / 6, InterpolateKnots(0, 1, 2800, 40, 20, 2880));
}

TEST(AngularVariance, EvenKnotsInterpolateLinearly) {
    // Frequency 0.003: four knots 720 entries apart.
    AngularVarianceDataBlock b = Angular(kVarianceRandom, 0.003f, 1.0f);
    b.seed = 3.0f;
    AngularVarianceTable t(1, b, nullptr, 0, nullptr, nullptr);
    const std::vector<int> draws = Lcg(3, 4);
    double k[4];
    for (int i = 0; i < 4; ++i)
        k[i] = (draws[i] / 32767.0 - 0.5) * 2 * 65536;
    const std::vector<SInt32> e = Entries(t);
    EXPECT_NEAR(k[0], e[0], 1);
    EXPECT_NEAR(k[1], e[720], 2);
    // Entry 1080 is midway between the knots at 720 and 1440. Entry 2520, below, is midway between
    // the last knot at 2160 and the first knot again at 2880.
    EXPECT_NEAR((k[1] + k[2]) / 2, e[1080], 2);
    EXPECT_NEAR(k[3] + (k[0] - k[3]) * 0.5, e[2520], 6); // the position adds up in float
}

TEST(AngularVariance, AProfileScalesTheTableAroundTheCircle) {
    // Two profile samples sit half a turn apart, at entries 0 and 1440, and the profile wraps like
    // the table. So it falls from 1 to 0 over the first half and climbs back over the second,
    // passing 0.5 at 720 and 2160.
    float profile[2] = {1.0f, 0.0f};
    AngularVarianceTable t(1, Angular(kVarianceConstant, 0.0f, 1.0f), profile, 2, nullptr, nullptr);
    const std::vector<SInt32> e = Entries(t);
    EXPECT_EQ(65536, e[0]);
    EXPECT_NEAR(32768, e[720], 1);
    EXPECT_NEAR(0, e[1440], 1);
    EXPECT_NEAR(32768, e[2160], 1);
    EXPECT_EQ(e[0], e[2880]);
}

TEST(AngularVariance, MorphBlendsNeighbouringWaveforms) {
    // Frequency, amplitude and rotation are the same for each kind, so the entries differ only
    // through the type and the seed.
    auto table = [](VarianceType type, float seed) {
        AngularVarianceDataBlock b = Angular(type, 0.01f, 1.0f);
        b.seed = seed;
        b.rotation = 30.0f;
        AngularVarianceTable t(1, b, nullptr, 0, nullptr, nullptr);
        return Entries(t);
    };
    const std::vector<SInt32> sine = table(kVarianceSine, 0), first = table(5, 0);
    // For the morph kind the seed is a position among the waveforms. Seed 0 is the pure sine, 5
    // lies halfway to type 5, and 150 has come round to the sine again.
    const std::vector<SInt32> m0 = table(kVarianceMorph, 0), m5 = table(kVarianceMorph, 5),
                              m150 = table(kVarianceMorph, 150);
    for (int i = 0; i < 2882; i += 3) {
        ASSERT_NEAR(sine[i], m0[i], 1) << i;
        ASSERT_NEAR(sine[i], m150[i], 1) << i;
        ASSERT_NEAR((sine[i] + first[i]) / 2.0, m5[i], 2) << i;
    }
}

TEST(AngularVariance, FourierTablesFromTheirSamples) {
    AngularVarianceDataBlock b = Angular(kVarianceFourier, 0.0f, 0.5f);
    b.fourier.frequency = 3;
    b.fourier.lowWidth = 2;
    b.fourier.bandWidth = 4;
    b.fourier.highWidth = 3;
    b.fourier.falloff = 1;
    b.fourier.seed = 0.4f;
    b.rotation = 20.0f;
    FourierNoise noise(b.fourier);
    // The fixed sine table is global, so it is filled before any table is built or FixedValue is
    // called.
    MakeWavetable(gSineWaveTable, kSineWave, false);
    // (u + offset) x 2 pi / 2880 with the offset -rotation x 8 entries.
    auto angle = [](int u) { return (float(u) - 160.0f) * kTwoPi / 2880.0f; };
    // The setting is global and affects how a table is built, so each table is constructed right
    // after its value is written.
    const SInt32 saved = gLensFlareTestParms[5];
    // 0: every fourth entry through the fixed sine table, linear between.
    gLensFlareTestParms[5] = 0;
    AngularVarianceTable quarter(1, b, nullptr, 0, nullptr, nullptr);
    // 1: every entry, fixed; 2: every other entry, float; 20: held to 64.
    gLensFlareTestParms[5] = 1;
    AngularVarianceTable every(1, b, nullptr, 0, nullptr, nullptr);
    gLensFlareTestParms[5] = 2;
    AngularVarianceTable half(1, b, nullptr, 0, nullptr, nullptr);
    gLensFlareTestParms[5] = 20;
    AngularVarianceTable coarse(1, b, nullptr, 0, nullptr, nullptr);
    // Restored before the first ASSERT: a failing one returns from the test at once and would
    // leave the setting changed for later tests.
    gLensFlareTestParms[5] = saved;
    // Multiples of 4 are computed entries at spacings 1, 2 and 4 alike, so no interpolated entry
    // enters the comparison. The coarse table offers only multiples of 64.
    for (int e = 0; e < 2880; e += 4) {
        // The same float product and truncation as the table is expected to use, hence exact
        // equality; the float variants below get a tolerance.
        const SInt32 fixed = SInt32(float(noise.FixedValue(angle(e))) * 0.5f);
        ASSERT_EQ(fixed, quarter.GetTable()[e]) << e;
        ASSERT_EQ(fixed, every.GetTable()[e]) << e;
        ASSERT_NEAR(noise.Value(angle(e)) * 0.5 * 65536, half.GetTable()[e], 1.5) << e;
        if (e % 64 == 0) {
            ASSERT_NEAR(noise.Value(angle(e)) * 0.5 * 65536, coarse.GetTable()[e], 1.5) << e;
        }
    }
    const SInt32* q = quarter.GetTable();
    EXPECT_NEAR((q[8] + q[12]) / 2.0, q[10], 1);
    EXPECT_EQ(q[0], q[2880]);
}

TEST(AngularVariance, NoiseTablesNeedAHostAndAKeyframe) {
    AngularVarianceDataBlock b = Angular(kVarianceTurbulence, 0.05f, 1.0f);
    b.seed = 2.0f;
    b.octaves = 3;
    AngularVarianceTable none(1, b, nullptr, 0, nullptr, nullptr);
    for (SInt32 v : Entries(none))
        ASSERT_EQ(0, v);
    // The host is declared before the key frame that takes its address, so it is destroyed after
    // it.
    TestHost host;
    KeyFrame keyFrame(&host);
    AngularVarianceTable noise(1, b, nullptr, 0, &host, &keyFrame);
    const std::vector<SInt32> e = Entries(noise);
    // The mirrored line closes the circle: 2v - 1 over -1..1.
    for (int i = 0; i < 1440; ++i)
        ASSERT_EQ(e[i], e[2879 - i]) << i;
    // Rounding adds 0.5 and truncates toward zero, so the extremes are not symmetric: 65536.5
    // becomes 65536, but -65535.5 becomes -65535.
    const auto mm = std::minmax_element(e.begin(), e.begin() + 2880);
    EXPECT_EQ(-65535, *mm.first); // trunc(-65536 + 0.5)
    EXPECT_EQ(65536, *mm.second);
}

TEST(LinearVariance, PeriodicTablesStayWithinFourTenths) {
    LinearVarianceDataBlock b;
    b.type = kVarianceSine;
    b.frequency = 0.02f;
    b.amplitude = 1.0f;
    LinearVarianceTable t(b, 500, 500.0f, nullptr, nullptr);
    // The line of 500 also gets two closing entries. The record counts 500 and reserves 504, two
    // more than are used.
    EXPECT_EQ(502u, t.GetTableEntries());
    EXPECT_EQ(500u, t.GetTableRecord()->count);
    EXPECT_EQ(504u, t.GetTableRecord()->allocated);
    // Step frequency (2 + 1) x 2 pi / 500: three cycles along the line.
    EXPECT_NEAR(3 * 2 * kPi / 500, t.GetStepFrequency(), 1e-6);
    const std::vector<SInt32> e = Entries(t);
    // The expected sine advances by half the step frequency per entry, reaching 3 pi at entry 500,
    // and its amplitude is 0.4 of the one asked for.
    for (int i = 0; i < 502; ++i)
        ASSERT_NEAR(0.4 * 65536 * std::sin(3 * 2 * kPi * i / 500 / 2), e[i], 6) << i;
    const auto mm = std::minmax_element(e.begin(), e.end());
    // 0.4 x 65536 is 26214.4, so 26215 is the bound in whole units.
    EXPECT_GE(*mm.first, -26215);
    EXPECT_LE(*mm.second, 26215);
    // Linear positions are passed directly in 24.8: 2688 is entry 10 and a half.
    t.ComputeValue(3, 10 * 256 + 128);
    EXPECT_EQ(e[10] + ((e[11] - e[10]) * 128 >> 8), t.GetValues()[3]);
    // Both arguments are out of range: the slot is held to the last one, 501, and the position to
    // entry 0.
    t.ComputeValue(9999, -5);
    EXPECT_EQ(e[0], t.GetValues()[501]);
    // Held to the last entry of the line, 500, with fraction 255, as at the end of a turn.
    t.ComputeValue(0, 1 << 30);
    EXPECT_EQ(e[500] + ((e[501] - e[500]) * 255 >> 8), t.GetValues()[0]);
}

TEST(LinearVariance, UnfilledKindsHoldZeroAndNoiseSpansTheAmplitude) {
    for (VarianceType type :
         {kVarianceRandom, kVarianceChaos, kVarianceConstant, kVarianceFourier}) {
        LinearVarianceDataBlock b;
        b.type = type;
        b.amplitude = 1.0f;
        b.frequency = 0.1f;
        LinearVarianceTable t(b, 40, 40.0f, nullptr, nullptr);
        for (SInt32 v : Entries(t))
            ASSERT_EQ(0, v) << int(type);
    }
    LinearVarianceDataBlock m;
    m.type = kVarianceMorph;
    m.amplitude = 1.0f;
    m.seed = 12.0f;
    LinearVarianceTable morph(m, 40, 40.0f, nullptr, nullptr);
    // For the morph kind only the two closing entries are checked; they stay 0 whatever the line
    // before them holds.
    EXPECT_EQ(0, morph.GetTable()[40]);
    EXPECT_EQ(0, morph.GetTable()[41]);

    LinearVarianceDataBlock n;
    n.type = kVarianceNoise;
    n.amplitude = 0.5f;
    n.frequency = 0.05f;
    n.octaves = 2;
    n.offset = 3.0f;
    LinearVarianceTable noise(n, 300, 300.0f, nullptr, nullptr);
    const std::vector<SInt32> e = Entries(noise);
    const auto mm = std::minmax_element(e.begin(), e.end());
    // The noise is stretched to fill the whole amplitude, and the rounding is the same as on the
    // circle: -32768 + 0.5 truncates to -32767.
    EXPECT_EQ(-32767, *mm.first);
    EXPECT_EQ(32768, *mm.second);
}

TEST(LinearVariance, ATableTooLargeFailsWithTheMemoryError) {
    LinearVarianceDataBlock b;
    b.type = kVarianceSine;
    b.amplitude = 1.0f;
    try {
        // The count still fits 32 bits with two entries added, but at 4 bytes each the table would
        // need about 16 GiB. The constructor has to throw; reaching the next line is the failure.
        LinearVarianceTable t(b, 0xFFFFFFF0u, 100.0f, nullptr, nullptr);
        ADD_FAILURE() << "built";
    } catch (const LException& e) {
        EXPECT_EQ(-108, e.GetErrorCode());
    }
}
