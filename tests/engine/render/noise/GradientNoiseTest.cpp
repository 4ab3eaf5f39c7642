/*
 * Tests the float gradient noise, its periodic forms and the fractal sums built on them. Model
 * recomputes single points in double precision from its own permutation and gradients, and these
 * comparisons allow for float rounding. Later tests use Noise3 and fBm themselves as the reference
 * for periodic sums and for the functions that take a run of points. Those run functions must
 * agree with the scalar ones to the bit, so order of operations matters there. The last two tests
 * call the noise from two threads at once.
 */
#include "render/noise/GradientNoise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

using namespace zkt;

namespace {

// An independent model of the lattice noise, in double precision: the
// permutation from the C runtime's generator (state * 1103515245 + 12345,
// bits 16..30) seeded with 1, Perlin's improved-noise gradients, the quintic
// fade 6t^5 - 15t^4 + 10t^3, the result times 1.5.
struct Model {
    // Holds the permutation twice over plus two entries, so that a permuted value plus a lattice
    // coordinate can be looked up without another wrap. The largest such index is 256 + 255 = 511.
    int p[514];
    double g[16][3];

    Model() {
        unsigned state = 1;
        auto draw = [&state] {
            state = state * 1103515245u + 12345u;
            return int((state >> 16) & 0x7FFF);
        };
        for (int i = 0; i <= 256; ++i)
            p[i] = i;
        // The order and number of the draws fix the table: 129 swaps, even indices only, from the
        // top down. The first draw is 16838, and 16838 % 256 = 198, so entries 256 and 198 change
        // places first.
        for (int i = 256; i >= 0; i -= 2)
            std::swap(p[i], p[draw() % 256]);
        // Overwrites entry 256 with p[0], so what the first swap put there is dropped, while the
        // value 256 stays in the lower half.
        for (int i = 0; i < 256; ++i)
            p[256 + i] = p[i];
        p[512] = p[256];
        p[513] = p[257];
        // The twelve edge directions of a cube, with four of them repeated to make sixteen, so
        // that masking a hash with 15 always picks a valid row. Dividing by the square root of 2
        // gives them unit length.
        const int s[16][3] = {{1, 1, 0}, {-1, 1, 0}, {1, -1, 0}, {-1, -1, 0},
                              {1, 0, 1}, {-1, 0, 1}, {1, 0, -1}, {-1, 0, -1},
                              {0, 1, 1}, {0, -1, 1}, {0, 1, -1}, {0, -1, -1},
                              {1, 1, 0}, {-1, 1, 0}, {0, -1, 1}, {0, -1, -1}};
        for (int i = 0; i < 16; ++i)
            for (int c = 0; c < 3; ++c)
                g[i][c] = s[i][c] / std::sqrt(2.0);
    }

    // Runs from 0 at t = 0 to 1 at t = 1 with zero slope at both ends, so neighbouring cells join
    // smoothly. Fade(0.5) is (-6 + 10) x 0.125 = 0.5.
    static double Fade(double t) { return ((6 * t - 15) * t + 10) * t * t * t; }
    static int Wrap(double f, int period) {
        // The offset decides which table row a lattice point gets: with period 256, point 0 lands
        // on row 45600 % 256 = 32.
        long long v = (long long)f + 45600;
        // The remainder of a negative number is negative or zero in C++, so the period is added
        // and the remainder taken again to reach 0..period-1.
        return int(((v % period) + period) % period);
    }

    // The periods apply to x and y only; z always repeats after 256.
    double Noise(double x, double y, double z, int px = 256, int py = 256) const {
        const double fx = std::floor(x), fy = std::floor(y), fz = std::floor(z);
        // The far corner wraps too, so the last cell of a period shares its corners with the first
        // and the noise repeats without a seam.
        const int X[2] = {Wrap(fx, px), (Wrap(fx, px) + 1) % px};
        const int Y[2] = {Wrap(fy, py), (Wrap(fy, py) + 1) % py};
        const int Z[2] = {Wrap(fz, 256), (Wrap(fz, 256) + 1) % 256};
        const double t[3] = {x - fx, y - fy, z - fz};
        double corner[2][2][2];
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j)
                for (int k = 0; k < 2; ++k) {
                    // The coordinates are hashed in the order x, y, z, and swapping them would
                    // give a different noise. The low four bits choose the gradient.
                    const double* v = g[(p[p[X[i]] + Y[j]] + Z[k]) & 15];
                    // The dot product of the corner's gradient with the vector from that corner to
                    // the point.
                    corner[i][j][k] = v[0] * (t[0] - i) + v[1] * (t[1] - j) + v[2] * (t[2] - k);
                }
        const double s[3] = {Fade(t[0]), Fade(t[1]), Fade(t[2])};
        auto lerp = [](double w, double a, double b) { return a + w * (b - a); };
        // Each z layer is blended along x and then y; the two layers are blended along z last.
        double zz[2];
        for (int k = 0; k < 2; ++k)
            zz[k] = lerp(s[1], lerp(s[0], corner[0][0][k], corner[1][0][k]),
                         lerp(s[0], corner[0][1][k], corner[1][1][k]));
        return 1.5 * lerp(s[2], zz[0], zz[1]);
    }

    // Hashes only x and y and uses two components of the gradient, so it is not the z = 0 slice of
    // Noise, which also hashes the z row.
    double Noise2(double x, double y, int px, int py) const {
        const double fx = std::floor(x), fy = std::floor(y);
        const int X[2] = {Wrap(fx, px), (Wrap(fx, px) + 1) % px};
        const int Y[2] = {Wrap(fy, py), (Wrap(fy, py) + 1) % py};
        const double t[2] = {x - fx, y - fy};
        double c[2][2];
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j) {
                const double* v = g[p[p[X[i]] + Y[j]] & 15];
                c[i][j] = v[0] * (t[0] - i) + v[1] * (t[1] - j);
            }
        auto lerp = [](double w, double a, double b) { return a + w * (b - a); };
        return 1.5 * lerp(Fade(t[1]), lerp(Fade(t[0]), c[0][0], c[1][0]),
                          lerp(Fade(t[0]), c[0][1], c[1][1]));
    }
};

const Model& TheModel() {
    // Built on the first call and shared by all tests; the language makes this initialisation safe
    // across threads.
    static Model m;
    return m;
}

// Covers negative and mixed signs, and one x of -45599.5, whose cell -45600 becomes exactly 0 once
// the lattice offset is added.
const float kPoints[][3] = {{0.5f, 0.5f, 0.5f},        {1.25f, -3.75f, 7.125f},
                            {-0.3f, 12.7f, 0.01f},     {100.9f, -200.1f, 3.3f},
                            {-45599.5f, 2.5f, -9.75f}, {17.0f, 0.33f, -1.5f}};

} // namespace

TEST(GradientNoise, PlainAndPeriodicNoiseMatchTheModel) {
    const Model& m = TheModel();
    for (const auto& q : kPoints) {
        SCOPED_TRACE(testing::Message() << q[0] << " " << q[1] << " " << q[2]);
        // The model gets the same float coordinates widened to double, so the tolerance covers
        // only the arithmetic, not a difference in the inputs.
        EXPECT_NEAR(m.Noise(q[0], q[1], q[2]), Noise3(q[0], q[1], q[2]), 2e-5);
        EXPECT_NEAR(m.Noise(q[0], q[1], q[2], 5, 9), Noise3(q[0], q[1], q[2], 5, 9), 2e-5);
        EXPECT_NEAR(m.Noise2(q[0], q[1], 4, 8), Noise2(q[0], q[1], 4, 8), 2e-5);
    }
}

// At a lattice point the offsets to the near corner are all 0, so its dot product is 0, and the
// fade of 0 gives the other corners no weight. The result is exactly 0 whatever the permutation or
// period.
TEST(GradientNoise, IntegerPointsGiveZero) {
    const float points[][3] = {{0, 0, 0}, {3, -7, 12}, {-100, 55, 255}, {256, 257, -1}};
    for (const auto& q : points) {
        EXPECT_EQ(0.0f, Noise3(q[0], q[1], q[2]));
        EXPECT_EQ(0.0f, Noise3(q[0], q[1], q[2], 3, 17));
        EXPECT_EQ(0.0f, Noise2(q[0], q[1], 3, 17));
    }
}

TEST(GradientNoise, PeriodicFormsRepeatWithTheirPeriods) {
    // These fractions are exact in binary, so adding a whole period leaves the position inside the
    // cell unchanged.
    for (float x : {0.25f, 2.625f, 7.125f})
        for (float y : {0.375f, 5.5f}) {
            EXPECT_FLOAT_EQ(Noise2(x, y, 4, 8), Noise2(x + 4, y, 4, 8));
            EXPECT_FLOAT_EQ(Noise2(x, y, 4, 8), Noise2(x, y + 8, 4, 8));
            EXPECT_FLOAT_EQ(Noise3(x, y, 0.7f, 3, 11), Noise3(x + 3, y, 0.7f, 3, 11));
            EXPECT_FLOAT_EQ(Noise3(x, y, 0.7f, 3, 11), Noise3(x, y + 11, 0.7f, 3, 11));
        }
    // Far below -45600 the lattice still wraps inside the table.
    EXPECT_FLOAT_EQ(Noise3(-0.25f, 1.5f, 0.5f, 7, 7), Noise3(-70000.25f, 1.5f, 0.5f, 7, 7));
    // -70000.25 lies in cell -70001, which the offset takes to -24401, still negative; modulo 7
    // that is row 1. Cell -1 gives 45599, also row 1, so both points read the same corners.
    EXPECT_FLOAT_EQ(Noise2(-0.25f, 1.5f, 7, 7), Noise2(-70000.25f, 1.5f, 7, 7));
}

TEST(GradientNoise, PeriodsOutsideTheTableAreHeldTo1To256) {
    const float x = 3.3f, y = 1.7f, z = 0.4f;
    // A period of 0 or below acts as 1, where both corners along the axis share one row; a period
    // above 256 acts as 256, the length of the permutation.
    EXPECT_EQ(Noise3(x, y, z, 1, 256), Noise3(x, y, z, 0, 1000));
    EXPECT_EQ(Noise3(x, y, z, 1, 256), Noise3(x, y, z, -5, 300));
    EXPECT_EQ(Noise2(x, y, 256, 1), Noise2(x, y, 70000, -1));
    // Far and odd coordinates read inside the tables.
    for (float c : {1.0e20f, -1.0e20f, 3.0e9f, INFINITY, NAN})
        (void)Noise3(c, c, c), (void)Noise3(c, 0.5f, 0.5f, 13, 200), (void)Noise2(c, c, 9, 9);
}

namespace {

// Octave i weighs L^(-i H).
double W(double L, double H, int i) {
    // With L = 2.1 and H = 0.8, octave 2 weighs 2.1^-1.6, about 0.305.
    return std::pow(L, -i * H);
}

} // namespace

TEST(GradientNoise, FractalSumsRunTheirOctaves) {
    const Model& m = TheModel();
    const double x = 0.37, y = 1.91, z = -0.64, H = 0.8, L = 2.1;
    // The points of later octaves are float products; the model takes the
    // same floats.
    float fx[5] = {float(x)}, fy[5] = {float(y)}, fz[5] = {float(z)};
    // Multiplies step by step instead of using powers of L, because each float product rounds and
    // the error carries into the next octave.
    for (int i = 1; i < 5; ++i) {
        fx[i] = fx[i - 1] * float(L);
        fy[i] = fy[i - 1] * float(L);
        fz[i] = fz[i - 1] * float(L);
    }
    double n[5];
    for (int i = 0; i < 5; ++i)
        n[i] = m.Noise(fx[i], fy[i], fz[i]);
    auto fbm = [&](float o) { return fBm(float(x), float(y), float(z), float(H), float(L), o); };
    EXPECT_NEAR(n[0] * W(L, H, 0) + n[1] * W(L, H, 1) + n[2] * W(L, H, 2), fbm(3.0f), 5e-5);
    // The fraction of the octave count scales one further octave: 3.5 adds half of the fourth, and
    // 0.5 gives half of the first alone.
    EXPECT_NEAR(n[0] + n[1] * W(L, H, 1) + n[2] * W(L, H, 2) + 0.5 * n[3] * W(L, H, 3), fbm(3.5f),
                5e-5);
    EXPECT_NEAR(0.5 * n[0], fbm(0.5f), 5e-5);

    const double turb3 =
        std::fabs(n[0]) + std::fabs(n[1]) * W(L, H, 1) + std::fabs(n[2]) * W(L, H, 2);
    // Sums 1 - noise in place of the absolute value, with the same weights.
    const double turb2of3 = (1 - n[0]) + (1 - n[1]) * W(L, H, 1) + (1 - n[2]) * W(L, H, 2);
    const double gain = 1.7;
    // A product rather than a sum: each octave contributes its noise times the gain times its
    // weight.
    const double multi = (n[0] * gain) * (n[1] * gain * W(L, H, 1)) * (n[2] * gain * W(L, H, 2));
    // Unlike fBm, these three take a begun octave in full, so 2.5 and 3.0 share their expected
    // values. With no octaves the sums are 0 and the product is 1.
    const struct {
        float octaves;
        double turbulence, turbulence2, multiFractal;
    } cases[] = {{2.5f, turb3, turb2of3, multi}, {3.0f, turb3, turb2of3, multi}, {0.0f, 0, 0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.octaves);
        EXPECT_NEAR(c.turbulence, Turbulence(fx[0], fy[0], fz[0], float(H), float(L), c.octaves),
                    5e-5);
        EXPECT_NEAR(c.turbulence2, Turbulence2(fx[0], fy[0], fz[0], float(H), float(L), c.octaves),
                    5e-5);
        EXPECT_NEAR(c.multiFractal,
                    MultiFractal(fx[0], fy[0], fz[0], float(H), float(L), c.octaves, float(gain)),
                    5e-5);
    }
    EXPECT_EQ(0.0f, fBm(fx[0], fy[0], fz[0], float(H), float(L), 0.0f));
    EXPECT_EQ(0.0f, periodTurbulence(fx[0], fy[0], fz[0], float(H), float(L), 0.0f, 8, 8));
}

TEST(GradientNoise, TheWeightsFollowTheExponentOfEachCall) {
    const float x = 0.37f, y = 1.91f, z = 0.2f;
    const double n0 = Noise3(x, y, z), n1 = Noise3(x * 2, y * 2, z * 2);
    // Changes the exponent, repeats it and changes it back, so weights kept from an earlier call
    // with another exponent would show. The second octave weighs 0.7071 at 0.5 and 0.5 at 1.0.
    for (float H : {0.5f, 1.0f, 0.5f, 0.5f, 1.0f}) {
        SCOPED_TRACE(H);
        EXPECT_NEAR(n0 + n1 * std::pow(2.0, -H), fBm(x, y, z, H, 2.0f, 2.0f), 1e-6);
    }
}

TEST(GradientNoise, PeriodicSumsCapTheirPeriodsAt256) {
    const float x = 0.37f, y = 1.91f, z = 0.2f;
    // With L = 2 and H = 0.5 the second octave weighs about 0.7071 and the third 2^-1 = 0.5.
    const float w1 = float(std::pow(2.0, -0.5));
    // Octave 2 at period 400 capped to 256, octave 3 keeps 256.
    const float two = Noise3(x, y, z, 200, 200) + Noise3(2 * x, 2 * y, 2 * z, 256, 256) * w1;
    EXPECT_NEAR(two, periodfBm(x, y, z, 0.5f, 2.0f, 2.0f, 200, 200), 1e-6);
    const float three = two + Noise3(4 * x, 4 * y, 4 * z, 256, 256) * 0.5f;
    EXPECT_NEAR(three, periodfBm(x, y, z, 0.5f, 2.0f, 3.0f, 200, 200), 1e-6);
    // The periodic turbulence sums 1 - noise, like Turbulence2, and also counts 2.5 octaves as
    // three full ones.
    EXPECT_NEAR((1 - Noise3(x, y, z, 200, 200)) + (1 - Noise3(2 * x, 2 * y, 2 * z, 256, 256)) * w1 +
                    (1 - Noise3(4 * x, 4 * y, 4 * z, 256, 256)) * 0.5f,
                periodTurbulence(x, y, z, 0.5f, 2.0f, 2.5f, 200, 200), 1e-6);
    // The start point wraps once by truncation: -5.25 with period 4 is -1.25.
    EXPECT_FLOAT_EQ(Noise3(-1.25f, y, z, 4, 4), periodfBm(-5.25f, y, z, 0.5f, 2.0f, 1.0f, 4, 4));
    // A multiplier below 1 leaves periods of at least 1.
    EXPECT_NEAR(Noise3(x, y, z, 5, 5) + Noise3(x * 0.5f, y * 0.5f, z * 0.5f, 1, 1) * 1.4142135f,
                periodfBm(x, y, z, 0.5f, 0.5f, 2.0f, 5, 5), 1e-5);
}

TEST(GradientNoise, OctaveCountsAreHeldTo20) {
    const float x = 0.37f, y = 1.91f, z = 0.2f;
    // Exact equality shows that the further octaves are not run at all, rather than merely being
    // too small to matter.
    EXPECT_EQ(fBm(x, y, z, 0.5f, 1.5f, 20.0f), fBm(x, y, z, 0.5f, 1.5f, 45.0f));
    EXPECT_EQ(Turbulence(x, y, z, 0.5f, 1.5f, 20.0f), Turbulence(x, y, z, 0.5f, 1.5f, 1e9f));
    EXPECT_EQ(periodfBm(x, y, z, 0.5f, 2.0f, 20.0f, 8, 8),
              periodfBm(x, y, z, 0.5f, 2.0f, 21.5f, 8, 8));
    // A negative count, like the NAN below, runs no octaves and leaves the empty result: 0 for a
    // sum, 1 for the product.
    EXPECT_EQ(0.0f, periodfBm(x, y, z, 0.5f, 2.0f, -1.5f, 8, 8));
    EXPECT_EQ(1.0f, MultiFractal(x, y, z, 0.5f, 2.0f, NAN, 2.0f));
}

// The octave runs against the scalar noise added up one point at a time, to
// the bit: random points anywhere in the fast range and beyond it, runs of
// every length up to two groups and a tail, both signs, and more octaves
// than one block holds.
TEST(GradientNoise, OctaveRunsAddWhatTheScalarLoopAdds) {
    // A fixed seed gives the same points on each run with a given standard library, so a failure
    // can be repeated.
    std::mt19937 gen(7);
    std::uniform_real_distribution<float> near(-40.0f, 40.0f), far(-3.0e9f, 3.0e9f);
    std::uniform_int_distribution<int> pick(0, 15);
    const float specials[] = {NAN,  INFINITY, -INFINITY, 1.0e9f, -1.0e9f,
                              0.0f, -0.0f,    -1.0e-10f, 4.0e8f};
    // Compares representations rather than values: a NAN matches the same NAN, which == would
    // reject, and 0.0 differs from -0.0, which == would accept.
    const auto bits = [](float v) {
        UInt32 b;
        std::memcpy(&b, &v, sizeof b);
        return b;
    };
    for (const int octaves : {1, 7, 40}) {
        std::vector<float> frequency(static_cast<size_t>(octaves)), weight(frequency.size());
        float f = 1.0f, w = 1.0f;
        // At the 40th octave the frequency is 1.9^39, about 7.4e10, so even points near the origin
        // end up far outside the usual range there.
        for (int k = 0; k < octaves; ++k, f *= 1.9f, w *= 0.55f) {
            frequency[size_t(k)] = f;
            weight[size_t(k)] = w;
        }
        // With groups of eight these are short runs, one full group, a group and one point, two
        // groups, two groups with a tail of seven, and eight groups.
        for (const SInt32 count : {1, 5, 8, 9, 16, 23, 64}) {
            for (const bool absolute : {false, true}) {
                std::vector<float> x(static_cast<size_t>(count)), y(x.size()), start(x.size());
                for (size_t i = 0; i < x.size(); ++i) {
                    // Now and then a point beyond the fast cells.
                    const int k = pick(gen);
                    // Out of sixteen picks, 0 and 1 make x unusual and 2 and 3 make y unusual, so
                    // ordinary and extreme points mix within one group.
                    x[i] = k == 0 ? far(gen) : k == 1 ? specials[i % 9] : near(gen);
                    y[i] = k == 2 ? far(gen) : k == 3 ? specials[(i + 4) % 9] : near(gen);
                    start[i] = near(gen);
                }
                const float z = near(gen);
                // The function adds into its output, so it starts from the same random sums as the
                // scalar loop below.
                std::vector<float> got = start;
                AddNoise3Octaves(x.data(), y.data(), z, frequency.data(), weight.data(), octaves,
                                 absolute, got.data(), count);
                for (size_t i = 0; i < x.size(); ++i) {
                    float want = start[i];
                    for (int k = 0; k < octaves; ++k) {
                        const float fk = frequency[size_t(k)];
                        const float n = Noise3(x[i] * fk, y[i] * fk, z * fk);
                        // Float addition is not associative, so the octaves must be added one at a
                        // time, in this order, onto the starting value for the bits to agree.
                        want += weight[size_t(k)] * (absolute ? std::fabs(n) : n);
                    }
                    ASSERT_EQ(bits(want), bits(got[i]))
                        << "point " << i << " of " << count << " at " << x[i] << ", " << y[i]
                        << " octaves " << octaves;
                }
            }
        }
    }
    // Nothing to add leaves the sums.
    float sum = 3.0f;
    const float one = 1.0f, point = 0.5f;
    // First no octaves with one point, then one octave with no points.
    AddNoise3Octaves(&point, &point, 0.5f, &one, &one, 0, false, &sum, 1);
    AddNoise3Octaves(&point, &point, 0.5f, &one, &one, 1, false, &sum, 0);
    EXPECT_EQ(3.0f, sum);
}

// The fractal sums of a run of points are fBm's own for each point, to the
// bit: whole and fractional octave counts (none, past the weight table, not
// a number), every length up to two groups and a tail, points beyond the
// fast cells now and then, and a depth beyond them.
TEST(GradientNoise, FractalPointsAreWhatfBmGivesEachPoint) {
    std::mt19937 gen(11);
    std::uniform_real_distribution<float> near(-40.0f, 40.0f), far(-3.0e9f, 3.0e9f);
    std::uniform_int_distribution<int> pick(0, 15);
    const float specials[] = {NAN, INFINITY, -INFINITY, 1.0e9f, -1.0e9f, 0.0f, -0.0f, 4.0e8f};
    const auto bits = [](float v) {
        UInt32 b;
        std::memcpy(&b, &v, sizeof b);
        return b;
    };
    for (const float octaves : {0.0f, 1.0f, 2.5f, 4.0f, 7.3f, 25.0f, NAN})
        for (const float z : {0.5f, -13.25f, 2.0e9f})
            for (const SInt32 count : {1, 7, 8, 9, 16, 23}) {
                std::vector<float> x(static_cast<size_t>(count)), y(x.size()), got(x.size());
                for (size_t i = 0; i < x.size(); ++i) {
                    // Here 0 and 1 give an unusual x and 2 a far y, while y takes no special
                    // values.
                    const int k = pick(gen);
                    x[i] = k == 0 ? far(gen) : k == 1 ? specials[i % 8] : near(gen);
                    y[i] = k == 2 ? far(gen) : near(gen);
                }
                fBmPoints(x.data(), y.data(), z, 0.7f, 2.1f, octaves, got.data(), count);
                for (size_t i = 0; i < x.size(); ++i)
                    ASSERT_EQ(bits(fBm(x[i], y[i], z, 0.7f, 2.1f, octaves)), bits(got[i]))
                        << "point " << i << " of " << count << " at " << x[i] << ", " << y[i]
                        << ", " << z << " octaves " << octaves;
            }
}

// The first calls of a process come from two threads at once: the tables
// are built once and both threads read the finished tables.
TEST(GradientNoiseThreads, FirstCallsFromTwoThreadsSeeOneTable) {
    // The model is built before the threads start and does not call Noise3. The threads make the
    // first calls only when this test has a process of its own, since the tests above use the
    // noise too.
    const Model& m = TheModel();
    std::vector<float> a(64), b(64);
    auto run = [](std::vector<float>& out, float z) {
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = Noise3(0.37f * i, 0.11f * i + 0.5f, z);
    };
    // A thread copies its arguments, so std::ref is needed for the results to reach a and b.
    std::thread t1(run, std::ref(a), 0.25f), t2(run, std::ref(b), 0.75f);
    t1.join();
    t2.join();
    for (size_t i = 0; i < a.size(); ++i) {
        // Read only after both joins, when the vectors are complete. The coordinates are formed in
        // float exactly as in the threads, so the model sees the same points.
        EXPECT_NEAR(m.Noise(0.37f * i, 0.11f * i + 0.5f, 0.25f), a[i], 2e-5);
        EXPECT_NEAR(m.Noise(0.37f * i, 0.11f * i + 0.5f, 0.75f), b[i], 2e-5);
    }
}

// Fractal sums with different exponents on several threads at once each
// get their own weights.
TEST(GradientNoiseThreads, FractalSumsWithDifferentExponentsRunTogether) {
    const float x = 0.37f, y = 1.91f, z = 0.2f;
    // Computed on one thread beforehand. The same inputs must give the same float again, so the
    // threads compare exactly.
    const float expected[2] = {fBm(x, y, z, 0.25f, 2.0f, 5.0f), fBm(x, y, z, 1.5f, 2.0f, 5.0f)};
    // Each thread writes only its own element, so the flags need no lock, and the expectations
    // stay on the main thread after the joins.
    bool ok[2] = {true, true};
    auto run = [&](int k) {
        const float H = k == 0 ? 0.25f : 1.5f;
        // Many repetitions make the two exponents likely to overlap in time; weights shared
        // between the calls would then give a wrong sum.
        for (int i = 0; i < 2000; ++i)
            if (fBm(x, y, z, H, 2.0f, 5.0f) != expected[k])
                ok[k] = false;
    };
    std::thread t1(run, 0), t2(run, 1);
    t1.join();
    t2.join();
    EXPECT_TRUE(ok[0]);
    EXPECT_TRUE(ok[1]);
}
