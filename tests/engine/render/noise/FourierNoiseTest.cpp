/*
 * Checks a noise made of sine harmonics, where index i holds harmonic i + 1. AmplitudeNoise
 * rebuilds the random factors, and the expected amplitude is that factor times a falloff in k and
 * a band weight, or 0 where the selector, threshold or shift drops the harmonic. Value and
 * FixedValue sum the harmonics with their phases and apply one common scale. The fixed-point
 * results use 65536 for 1.0.
 */
#include "render/noise/FourierNoise.h"

#include "foundation/WaveTable.h"
#include "jobs/LensFlareTestParms.h"
#include "render/noise/ProcNoiseRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

using namespace zkt;

namespace {

FourierNoiseDataBlock Band(float p1, float low, float band, float high) {
    FourierNoiseDataBlock b;
    b.frequency = p1;
    b.lowWidth = low;
    b.bandWidth = band;
    b.highWidth = high;
    b.falloff = 1.0f;
    b.seed = 0.3f;
    return b;
}

// The amplitude noise: one octave of smooth noise over 1000 lattice units
// at depth = seed, normalised.
std::vector<float> AmplitudeNoise(float seed, bool signedRange) {
    // The result is indexed like the amplitudes: element k - 1 belongs to harmonic k. Its 1000
    // values cover the highest index, 999.
    ProcNoiseDataBlock b;
    b.depth = seed;
    b.horizontalScale = b.verticalScale = 1.0f;
    std::vector<float> line(1000);
    ProcNoiseRenderer(nullptr, nullptr, b).RenderNormalizedLine(line.data(), 1000, signedRange);
    return line;
}

} // namespace

TEST(PositiveModulo, WrapsBelowZeroAndAbove) {
    // In C++ the sign of % follows the dividend, so -1 % 2880 is -1 and needs 2880 added. Exact
    // multiples must stay 0, and a modulus of 0 answers 0 instead of dividing.
    EXPECT_EQ(2879, PositiveModulo(-1, 2880));
    EXPECT_EQ(1, PositiveModulo(5761, 2880));
    EXPECT_EQ(0, PositiveModulo(-2880, 2880));
    EXPECT_EQ(2880 - 7, PositiveModulo(-2880 * 1000 - 7, 2880));
    EXPECT_EQ(0, PositiveModulo(5, 0));
}

TEST(FourierNoise, TheIndexRangeAndTheBandWindow) {
    const struct {
        float p1, low, band, high;
        // The range runs from p1 - low to p1 + band + high, held to 0 below and 999 above. For 5,
        // 1, 5, 2.5 the end 12.5 goes up to 13. The last case ends at -3, before its start, and so
        // is an empty range.
        SInt32 first, last;
    } ranges[] = {{5, 1, 5, 2, 4, 12},
                  {5, 1, 5, 2.5f, 4, 13},
                  {1, 3, 0, 0, 0, 1},
                  {900, 0, 50, 500, 900, 999},
                  {-5, 0, 1, 1, 0, -3}};
    for (const auto& r : ranges) {
        FourierNoise f(Band(r.p1, r.low, r.band, r.high));
        EXPECT_EQ(r.first, f.GetFirstIndex()) << r.p1 << " " << r.high;
        EXPECT_EQ(r.last, f.GetLastIndex()) << r.p1 << " " << r.high;
    }
    // P0 2, P1 6, P2 8, P3 12: the edge weights fall towards the flat band;
    // the range counts indices (2 .. 12), so harmonic 13 comes in at 1.25.
    const std::vector<float> n = AmplitudeNoise(0.3f, false);
    FourierNoise f(Band(6, 4, 2, 4));
    const struct {
        int k;
        double weight;
    } window[] = {{3, 0.75}, {4, 0.5}, {6, 1}, {7, 1}, {8, 1}, {10, 0.5}, {12, 1}, {13, 1.25}};
    for (const auto& w : window)
        EXPECT_NEAR(n[w.k - 1] / double(w.k) * w.weight, f.GetAmplitude(w.k - 1), 1e-6) << w.k;
    // No edges: every harmonic of the range at n x b, b = 1 / k^falloff.
    FourierNoiseDataBlock flat = Band(3, 0, 6, 0);
    flat.falloff = 1.5f;
    FourierNoise g(flat);
    double squares = 0;
    for (int i = g.GetFirstIndex(); i <= g.GetLastIndex(); ++i) {
        EXPECT_NEAR(n[i] / std::pow(i + 1.0, 1.5), g.GetAmplitude(i), 1e-6) << i;
        squares += g.GetAmplitude(i) * double(g.GetAmplitude(i));
    }
    EXPECT_NEAR(1 / std::sqrt(squares), g.GetScale(), 1e-5);
}

TEST(FourierNoise, SelectionThresholdAndShift) {
    const std::vector<float> n = AmplitudeNoise(0.3f, false);
    const struct {
        UInt8 selector;
        std::vector<int> kept; // of k = 1 .. 16
    } cases[] = {{0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
                 {1, {1, 3, 5, 7, 9, 11, 13, 15}},
                 {2, {2, 4, 6, 8, 10, 12, 14, 16}},
                 {3, {1, 2, 4, 6, 8, 10, 12, 14, 16}},
                 {4, {1, 4, 7, 10, 13, 16}},
                 {5, {1, 5, 9, 13}},
                 {6, {3, 6, 9, 12, 15}},
                 {7, {4, 8, 12, 16}},
                 {8, {6, 12}},
                 {9, {8, 16}},
                 {10, {12}},
                 {11, {16}},
                 {12, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}}};
    for (const auto& c : cases) {
        // Indices 0 .. 15 are harmonics 1 .. 16, the span of the kept lists. The check below needs
        // nonzero noise at those places.
        FourierNoiseDataBlock b = Band(0, 0, 15, 0);
        b.harmonics = c.selector;
        FourierNoise f(b);
        for (int k = 1; k <= 16; ++k) {
            const bool kept = std::find(c.kept.begin(), c.kept.end(), k) != c.kept.end();
            EXPECT_EQ(kept, f.GetAmplitude(k - 1) != 0.0f) << int(c.selector) << " k " << k;
        }
    }
    // Only harmonic 4 in the range, and odd ones selected: nothing.
    FourierNoiseDataBlock even = Band(3, 0, 0, 0);
    even.harmonics = 1;
    FourierNoise none(even);
    // With no harmonic left the sum of squares is 0, so the scale must be 0 and not 1 / sqrt(0).
    EXPECT_EQ(0.0f, none.GetScale());
    EXPECT_EQ(0.0f, none.Value(1.0f));
    EXPECT_EQ(0, none.FixedValue(1.0f));
    // A threshold drops harmonics of small base amplitude (1/k below 0.2).
    FourierNoiseDataBlock t = Band(0, 0, 15, 0);
    t.threshold = 0.2f;
    FourierNoise cut(t);
    // The limit itself is kept: 1/5 equals 0.2 and stays, 1/6 goes.
    for (int k = 1; k <= 16; ++k)
        EXPECT_EQ(k <= 5, cut.GetAmplitude(k - 1) != 0.0f) << k;
    // Harmonics at or below the shift add nothing; the others use k - shift.
    FourierNoiseDataBlock s = Band(0, 0, 15, 0);
    s.shift = 3.0f;
    FourierNoise shifted(s);
    for (int k = 1; k <= 16; ++k)
        EXPECT_NEAR(k <= 3 ? 0.0 : n[k - 1] / (k - 3.0), shifted.GetAmplitude(k - 1), 1e-6) << k;
    EXPECT_TRUE(std::isfinite(shifted.Value(0.5f)));
}

TEST(FourierNoise, PhasesFromTheSeedZeroSequence) {
    // seed 0: 0, 21468, 9988, 22117, ...; phase = (r / 32767 x 2 - 1) x 360.
    uint32_t seed = 0;
    // The block's seed is 0.3, yet the phases follow the sequence from 0. The first draw is 0, so
    // the phase is -360 degrees, stored as -360 x 256 = -92160.
    FourierNoise f(Band(0, 0, 5, 0));
    for (int i = 0; i < 6; ++i) {
        seed = seed * 1103515245u + 12345u;
        const int r = int((seed >> 16) & 0x7FFF);
        const float phase = float((r / 32767.0 * 2.0 - 1.0) * 360.0);
        EXPECT_EQ(SInt32(phase * 256.0f), f.GetFixedPhase(i)) << i;
    }
}

TEST(FourierNoise, ValueHasUnitPowerAndTheFixedPathFollowsIt) {
    MakeWavetable(gSineWaveTable, kSineWave, false);
    for (auto b : {Band(3, 2, 4, 3), Band(40, 10, 20, 30), Band(1, 0, 0, 0)}) {
        FourierNoise f(b);
        double sq = 0;
        const int n = 3600;
        for (int i = 0; i < n; ++i) {
            const float angle = float(i * 2 * 3.14159265358979 / n);
            const float v = f.Value(angle);
            sq += double(v) * v;
            // The sum of a x sin(k angle + phase) over the range, times scale.
            double expected = 0;
            for (int j = f.GetFirstIndex(); j <= f.GetLastIndex(); ++j)
                expected += f.GetAmplitude(j) *
                            std::sin((j + 1) * double(angle) +
                                     f.GetFixedPhase(j) / 256.0 * 3.14159265358979 / 180);
            ASSERT_NEAR(expected * f.GetScale(), v, 2e-3);
            // Each harmonic's term is truncated to an integer before scaling.
            const double slack = (f.GetLastIndex() - f.GetFirstIndex() + 1) * f.GetScale();
            ASSERT_NEAR(v * 65536.0, f.FixedValue(angle), slack + 0.001 * 65536);
        }
        // A sine has mean square 0.5, and over full turns different harmonics don't mix. The scale
        // 1 / sqrt(sum of squared amplitudes) therefore brings the whole sum to 0.5, whatever the
        // band.
        EXPECT_NEAR(0.5, sq / n, 0.01) << b.frequency;
    }
}

TEST(FourierNoise, SignedAmplitudesWhenTheTestSwitchIsSet) {
    const SInt32 saved = gLensFlareTestParms[4];
    gLensFlareTestParms[4] = 1;
    FourierNoise f(Band(0, 0, 30, 0));
    // The switch is global, so it's restored at once for the other tests. The signed amplitudes
    // must already be fixed by the constructor, as they are read only afterwards.
    gLensFlareTestParms[4] = saved;
    const std::vector<float> n = AmplitudeNoise(0.3f, true);
    for (int i = 0; i < 30; ++i)
        EXPECT_NEAR(n[i] / (i + 1.0), f.GetAmplitude(i), 1e-6) << i;
}
