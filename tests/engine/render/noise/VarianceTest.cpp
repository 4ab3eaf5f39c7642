#include "render/noise/Variance.h"

#include "foundation/CatmullRomSpline.h"
#include "foundation/WaveTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

using namespace zkt;

namespace {

const double kPi = 3.14159265358979;

// The classic generator: seed = seed * 1103515245 + 12345 (32 bits), the
// result bits 16..30.
std::vector<int> Lcg(uint32_t seed, int n) {
    std::vector<int> out;
    for (int i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        out.push_back(int((seed >> 16) & 0x7FFF));
    }
    return out;
}

} // namespace

TEST(CatmullRomSpline, TheUniformBasisThroughItsKnots) {
    // The basis rows (-0.5 1.5 -1.5 0.5 / 1 -2.5 2 -0.5 / -0.5 0 0.5 0 /
    // 0 1 0 0) over the knots 0, 0, 1, 0: 0.5u + 2u^2 - 1.5u^3.
    const float edge[4] = {0, 0, 1, 0};
    for (float u : {0.0f, 0.1f, 0.5f, 0.8f, 1.0f})
        EXPECT_NEAR(0.5 * u + 2 * u * u - 1.5 * u * u * u, CatmullRomSpline(u, 4, edge), 1e-6);
    // Six knots: x = 0 gives knot 1, x = 1 knot 4, the spans meet at 1/3.
    const float k[6] = {5, 1, 2, 4, 8, -3};
    EXPECT_FLOAT_EQ(1.0f, CatmullRomSpline(0.0f, 6, k));
    EXPECT_FLOAT_EQ(8.0f, CatmullRomSpline(1.0f, 6, k));
    EXPECT_FLOAT_EQ(2.0f, CatmullRomSpline(1.0f / 3.0f, 6, k));
    EXPECT_FLOAT_EQ(1.0f, CatmullRomSpline(-4.0f, 6, k));
    EXPECT_FLOAT_EQ(8.0f, CatmullRomSpline(7.0f, 6, k));
    // Middle of span 1 (knots 1, 2, 4, 8 at u = 0.5): (-p0 + 9p1 + 9p2 - p3) / 16.
    EXPECT_NEAR((-1 + 9 * 2 + 9 * 4 - 8) / 16.0, CatmullRomSpline(0.5f, 6, k), 1e-6);
    testing::internal::CaptureStderr();
    EXPECT_EQ(0.0f, CatmullRomSpline(0.5f, 3, k));
    EXPECT_EQ("Spline has too few knots.\n", testing::internal::GetCapturedStderr());
}

// The cubics worked once give the spline's values to the bit: the spline's
// formula written out here, at points across, beyond and between its knots.
TEST(CatmullRomSpline, WorkedCubicsGiveTheSplinesValues) {
    const float k[13] = {0.95f, 0.3f, 0.9f, 0.1f, 0.7f,  0.95f, 0.2f,
                         0.76f, 0.5f, 0.7f, 1.0f, 0.05f, 0.7f};
    const CatmullRomCubics<13> cubics(k);
    std::vector<float> xs = {-1.0f, 0.0f, 1.0f, 2.0f, NAN, 0.1f, 0.9f, 0.999999f, 1e-30f};
    for (int i = 0; i <= 1000; ++i)
        xs.push_back(float(i) / 1000.0f);
    for (float x : xs) {
        const float held = x > 0.0f ? std::min(x, 1.0f) : 0.0f;
        const float t = held * 10.0f;
        const SInt32 i = std::min<SInt32>(SInt32(t), 9);
        const float u = t - float(i);
        const float p0 = k[i], p1 = k[i + 1], p2 = k[i + 2], p3 = k[i + 3];
        const float c3 = -0.5f * p0 + 1.5f * p1 - 1.5f * p2 + 0.5f * p3;
        const float c2 = p0 - 2.5f * p1 + 2.0f * p2 - 0.5f * p3;
        const float c1 = -0.5f * p0 + 0.5f * p2;
        const float want = ((c3 * u + c2) * u + c1) * u + p1;
        EXPECT_EQ(want, cubics.At(x)) << x;
        EXPECT_EQ(want, CatmullRomSpline(x, 13, k)) << x;
    }
}

TEST(Variance, RandomSequencesFollowTheGenerator) {
    EXPECT_EQ((std::vector<int>{16838, 5758, 10113, 17515, 31051}), Lcg(1, 5));
    EXPECT_EQ((std::vector<int>{0, 21468, 9988, 22117, 3498}), Lcg(0, 5));
    const std::vector<int> one = Lcg(1, 8);
    Variance v;
    v.Initialize(kVarianceRandom, 1.0f, 0, 0);
    for (int i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ(float(one[i] / 32767.0), v.Next(false));
    v.Initialize(kVarianceRandom, 1.0f, 0, 3);
    EXPECT_FLOAT_EQ(float(one[3] / 32767.0), v.Next(false));
    v.Reset();
    EXPECT_FLOAT_EQ(float(one[0] / 32767.0), v.Next(false));
    // The rate rounds halves away from zero: 0.5 is seed 1, -1.5 seed -2.
    v.Initialize(kVarianceRandom, 0.5f, 0, 0);
    EXPECT_EQ(one[0], v.NextRandomNumber());
    v.Initialize(kVarianceRandom, -1.5f, 0, 0);
    EXPECT_EQ(Lcg(uint32_t(-2), 1)[0], v.NextRandomNumber());
    v.Initialize(kVarianceRandom, 1.0f, 0, 0);
    EXPECT_FLOAT_EQ(float(one[0] / 32767.0 * 2 - 1), v.NormalizedSignedRand());
    EXPECT_FLOAT_EQ(float(one[1] / 32767.0), v.NormalizedRand());
}

TEST(Variance, SmoothRandomBlendsTwoSeeds) {
    const struct {
        float rate;
        uint32_t a, b;
        int weight;
    } cases[] = {{7.0f, 7, 8, 0},
                 {7.5f, 7, 8, 32768},
                 {-0.5f, 32766, 0, 32768},
                 {32766.25f, 32766, 0, 16384},
                 {-32768.0f, 32766, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        const std::vector<int> a = Lcg(c.a, 6), b = Lcg(c.b, 6);
        Variance v;
        v.Initialize(kVarianceSmoothRandom, c.rate, 0, 0);
        for (int i = 0; i < 6; ++i) {
            // Halfway rounds down (toward minus infinity).
            const int expected = a[i] + int(std::floor(double(b[i] - a[i]) * c.weight / 65536.0));
            EXPECT_EQ(expected, v.NextRandomNumber());
        }
    }
}

TEST(Variance, ChaosConstantAndPeriodicKinds) {
    Variance v;
    v.Initialize(kVarianceChaos, 150.0f, 120.0f, 0);
    EXPECT_FLOAT_EQ(4.0f, v.GetChaosRate());
    EXPECT_FLOAT_EQ(0.999f, v.GetChaosValue());
    // The logistic map x <- (x - x^2) r.
    float x = 0.999f;
    for (int i = 0; i < 4; ++i) {
        x = (x - x * x) * 4.0f;
        EXPECT_FLOAT_EQ(x, v.Next(false));
    }
    v.Initialize(kVarianceChaos, 50.0f, 30.0f, 2); // r 3.5, two iterations first
    float y = 0.3f;
    y = (y - y * y) * 3.5f;
    y = (y - y * y) * 3.5f;
    const float start = y;
    y = (y - y * y) * 3.5f;
    EXPECT_FLOAT_EQ(y, v.Next(false));
    v.Reset();
    EXPECT_FLOAT_EQ((start - start * start) * 3.5f, v.Next(false));

    v.Initialize(kVarianceConstant, 50.0f, 0, 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(0.5f, v.Next(false));
        EXPECT_FLOAT_EQ(0.0f, v.NormalizedSignedNext(false));
    }
    v.Initialize(kVarianceSine, 0.0f, 25.0f, 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(1.0f, v.Next(false));
    // Rate 2 x pi/2: a quarter cycle per step, starting at the offset.
    v.Initialize(kVarianceSine, float(kPi), 0.0f, 1);
    EXPECT_NEAR(1.0, v.Next(false), 1e-6);
    EXPECT_NEAR(0.5, v.Next(false), 1e-6);
    EXPECT_NEAR(0.0, v.Next(false), 1e-6);
    v.Reset(); // back to step 0, not to the offset
    EXPECT_NEAR(0.5, v.Next(false), 1e-6);
}

TEST(Variance, LinksHoldOrMirrorTheLastValue) {
    const std::vector<int> seq = Lcg(9, 3);
    for (VarianceLink link : {kVarianceNoLink, kVarianceHold, kVarianceMirror}) {
        SCOPED_TRACE(int(link));
        Variance v;
        v.Initialize(kVarianceRandom, 0.0f, 0.0f, 9, link); // the offset is the seed
        const float first = v.Next(false);
        EXPECT_FLOAT_EQ(float(seq[0] / 32767.0), first);
        const float held = v.Next(true);
        if (link == kVarianceNoLink)
            EXPECT_FLOAT_EQ(float(seq[1] / 32767.0), held);
        else
            EXPECT_FLOAT_EQ(link == kVarianceHold ? first : 1.0f - first, held);
        EXPECT_FLOAT_EQ(float(seq[link == kVarianceNoLink ? 2 : 1] / 32767.0), v.Next(false));
    }
    // The link form takes x from the rate and r from the phase.
    Variance c;
    c.Initialize(kVarianceChaos, 40.0f, 100.0f, 0, kVarianceHold);
    EXPECT_FLOAT_EQ(4.0f, c.GetChaosRate());
    EXPECT_FLOAT_EQ(0.4f, c.GetChaosValue());
}

// A skip leaves every kind where as many steps would, also after a reset.
TEST(Variance, SkipsLandWhereStepsDo) {
    for (int kind : {int(kVarianceRandom), int(kVarianceChaos), int(kVarianceConstant),
                     int(kVarianceSine), int(kVarianceTriangle), 9, int(kVarianceSmoothRandom)}) {
        SCOPED_TRACE(kind);
        const VarianceType type = VarianceType(kind);
        Variance stepped, skipped;
        stepped.Initialize(type, 37.0f, 45.0f, 2, kVarianceHold);
        skipped.Initialize(type, 37.0f, 45.0f, 2, kVarianceHold);
        for (SInt32 n : {0, 1, 7, 250}) {
            stepped.Reset();
            skipped.Reset();
            for (SInt32 i = 0; i < n; ++i)
                stepped.Next(false);
            skipped.Skip(n);
            if (n > 0) {
                EXPECT_EQ(stepped.Next(true), skipped.Next(true)) << n;
            }
            EXPECT_EQ(stepped.Next(false), skipped.Next(false)) << n;
        }
    }
}

TEST(GeneralType, FamiliesOfEveryKind) {
    const struct {
        VarianceType type;
        VarianceGeneralType family;
    } cases[] = {{0, 0},  {1, 1},  {2, 3},  {3, 2},  {4, 2},  {5, 2},  {18, 2},
                 {19, 4}, {20, 4}, {21, 2}, {22, 6}, {23, 7}, {24, 2}, {255, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(c.family, GeneralType(c.type)) << int(c.type);
}

TEST(Oscillator, ShapesAcrossTheCycle) {
    const float h = float(kPi / 2);
    Oscillator o;
    o.InitializeSimple(1.0f, 0.0f, kOscillatorTriangle, 0.5f);
    EXPECT_FLOAT_EQ(1.0f, o.Value(h));
    EXPECT_FLOAT_EQ(-1.0f, o.Value(3 * h));
    EXPECT_NEAR(0.5, o.Value(h / 2), 1e-6);
    // A negative time reads the mirror position of the cycle.
    o.InitializeSimple(1.0f, 0.0f, kOscillatorSine, 0.5f);
    EXPECT_NEAR(std::sin(2 * kPi - 1.0), o.Value(-1.0f), 1e-5);
    EXPECT_NEAR(
        std::sin(30 * kPi / 180 + 0.5),
        [&] {
            o.InitializeSimple(1.0f, 30.0f, kOscillatorSine, 0.5f);
            return o.Value(0.5f);
        }(),
        1e-5);
    // Width 0.25: the sine runs twice as fast and rests at 0 for the second half.
    o.InitializeSimple(1.0f, 0.0f, kOscillatorSine, 0.25f);
    EXPECT_NEAR(1.0, o.Value(h / 2), 1e-5);
    EXPECT_EQ(0.0f, o.Value(3.5f));
    // Harmonic shapes read WaveForm shape + 6.
    o.InitializeSimple(1.0f, 0.0f, 5, 0.5f);
    EXPECT_FLOAT_EQ(WaveFormValue(WaveForm(11), 1.25f), o.Value(1.25f));
    // Pulse stored directly; through InitializeSimple the linear envelope.
    Oscillator pulse;
    pulse.InitializeSimple(1.0f, 0.0f, kOscillatorTriangle, 0.5f);
    EXPECT_EQ(1.0f, pulse.PulseValue(1.0f));
    EXPECT_EQ(0.0f, pulse.PulseValue(4.0f));
    o.InitializeSimple(1.0f, 0.0f, kOscillatorPulse, 0.5f);
    EXPECT_EQ(kOscillatorLinearEnvelope, o.GetShape());
    EXPECT_EQ(0.0f, o.Value(0.0f));
    EXPECT_EQ(1.0f, o.Value(0.01f));
    EXPECT_EQ(1.0f, o.Value(3.1f));
    EXPECT_EQ(0.0f, o.Value(3.2f));
    // The separators and unknown shapes give 1.
    for (OscillatorShape s : {16, 27, 41, 200}) {
        o.InitializeSimple(1.0f, 0.0f, s, 0.5f);
        for (float t : {0.0f, 1.0f, 4.0f})
            EXPECT_EQ(1.0f, o.Value(t)) << int(s);
    }
}

TEST(Oscillator, EnvelopePresetsAndEdges) {
    const double cycle = 2 * kPi; // 2 x width 0.5 x 2 pi
    const struct {
        OscillatorShape shape;
        double attack, hold, release;
        OscillatorShape becomes;
    } cases[] = {{17, 0.25, 0.05, 0.25, 39}, {26, 0.05, 0.05, 0.05, 39}, {27, 0.05, 0, 0.05, 27},
                 {28, 0.25, 0, 0.25, 40},    {34, 0.5, 0, 0, 40},        {35, 0, 0, 0.5, 40},
                 {38, 0, 0.5, 0, 40},        {3, 0.05, 0, 0.05, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.shape));
        Oscillator o;
        o.InitializeSimple(1.0f, 0.0f, c.shape, 0.5f);
        EXPECT_EQ(c.becomes, o.GetShape());
        EXPECT_NEAR(c.attack * cycle, o.GetAttack(), 1e-5);
        EXPECT_NEAR(c.hold * cycle, o.GetHold(), 1e-5);
        EXPECT_NEAR(c.release * cycle, o.GetRelease(), 1e-5);
    }
    // Spline Up Down: rises along the spline edge, holds, falls back.
    Oscillator o;
    o.InitializeSimple(1.0f, 0.0f, 17, 0.5f);
    const double a = 0.25 * cycle, hold = 0.05 * cycle, r = 0.25 * cycle;
    auto edge = [](double u) { return 0.5 * u + 2 * u * u - 1.5 * u * u * u; };
    EXPECT_NEAR(edge(0.4), o.Value(float(0.4 * a)), 1e-5);
    EXPECT_NEAR(1.0, o.Value(float(a + hold / 2)), 1e-5);
    EXPECT_NEAR(edge(0.75), o.Value(float(a + hold + 0.25 * r)), 1e-5);
    EXPECT_EQ(0.0f, o.Value(float(a + hold + r + 0.1)));
    // Linear: the same segments as straight lines, 0 at phase 0.
    o.InitializeSimple(1.0f, 0.0f, 28, 0.5f);
    EXPECT_NEAR(0.4, o.Value(float(0.4 * a)), 1e-5);
    EXPECT_NEAR(0.25, o.Value(float(a + 0.75 * r)), 1e-5);
}

TEST(Oscillator, UnsetFieldsStartAtZero) {
    Oscillator o;
    EXPECT_EQ(0.0f, o.GetWidth());
    EXPECT_EQ(0.0f, o.GetFrequency());
    // Initialize leaves the width at 0, which Value raises to 0.001.
    o.Initialize(1.0f, 0.0f, kOscillatorSine, 0.5f);
    EXPECT_EQ(0.0f, o.Value(2.0f));
    EXPECT_FLOAT_EQ(0.001f, o.GetWidth());
    EXPECT_NEAR(kPi / 2 * std::exp(-1.5), o.GetAttack(), 1e-6);
    EXPECT_NEAR(kPi / 2 * std::exp(-1.5), o.GetRelease(), 1e-6);
    o.Initialize(1.0f, 0.0f, kOscillatorSine, 0.0f, 0.5f, 1.0f);
    EXPECT_NEAR(kPi, o.GetHold(), 1e-6);
    EXPECT_NEAR(kPi / 2 * std::exp(-3.0), o.GetRelease(), 1e-6);
    // Bias 0: the saw is a plain ramp; bias 1 bends it and clamps.
    Oscillator saw;
    EXPECT_FLOAT_EQ(-0.5f, saw.SawValue(float(kPi / 2)));
    saw.Initialize(1.0f, 0.0f, kOscillatorSine, 0.5f);
    EXPECT_FLOAT_EQ(1.0f, saw.ApplyBias(0.9f));
    EXPECT_FLOAT_EQ(0.0f + 1.0f - 0.0f, saw.ApplyBias(0.0f));
}
