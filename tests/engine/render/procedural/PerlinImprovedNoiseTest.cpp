// The seeded noise object against the standard Mersenne Twister and the
// noise's own formulas worked here.
#include "render/procedural/PerlinImprovedNoise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using namespace zkt;

namespace {

const double kDirections[16][3] = {
    {1, 1, 0}, {-1, 1, 0}, {1, -1, 0}, {-1, -1, 0}, {1, 0, 1}, {-1, 0, 1}, {1, 0, -1}, {-1, 0, -1},
    {0, 1, 1}, {0, -1, 1}, {0, 1, -1}, {0, -1, -1}, {1, 1, 0}, {-1, 1, 0}, {0, -1, 1}, {0, -1, -1}};

std::vector<int> Permutation(const PerlinImprovedNoise& n) {
    std::vector<int> p;
    for (int i = 0; i < 512; ++i)
        p.push_back(n.Permutation(i));
    return p;
}

// A row of points at once sums as each point alone does, to the bit: points
// sharing a cell and crossing cells, whole and fractional octave counts,
// coordinates either side of zero and far beyond 32 bits.
TEST(PerlinImprovedNoise, ARowOfPointsSumsAsEachPointAlone) {
    const PerlinImprovedNoise n(41);
    std::vector<double> x;
    for (int i = 0; i < 301; ++i)
        x.push_back(-17.3 + i * 0.137);
    for (int i = 0; i < 40; ++i)
        x.push_back(2147383000.0 + i * 0.31);
    for (const double octaves : {0.5, 1.0, 1.42, 4.0, 7.9}) {
        for (const double y : {-3.21, 0.0, 250.75}) {
            std::vector<double> row(x.size(), -1.0);
            n.Fractal(x.data(), int(x.size()), y, 9.5, octaves, 0.8, 2.0, row.data());
            for (size_t i = 0; i < x.size(); ++i)
                ASSERT_EQ(n.Fractal(x[i], y, 9.5, octaves, 0.8, 2.0), row[i])
                    << octaves << " " << y << " " << i;
        }
    }
}

} // namespace

TEST(PerlinImprovedNoise, TablesShuffledFromTheSeed) {
    for (long seed : {1L, 77L, 123456L}) {
        const PerlinImprovedNoise n(seed);
        std::vector<int> p = Permutation(n), sorted(p.begin(), p.begin() + 256);
        std::sort(sorted.begin(), sorted.end());
        for (int i = 0; i < 256; ++i) {
            EXPECT_EQ(i, sorted[size_t(i)]);
            EXPECT_EQ(p[size_t(i)], p[size_t(256 + i)]);
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(n.Gradient(i)[c], n.Gradient(256 + i)[c]);
        }
        // Entry 255 is settled by the first two draws.
        std::mt19937 mt(uint32_t(2 * seed + 1));
        const int k0 = int(std::floor(double(mt()) / 4294967296.0 * 256.0));
        const int k1 = int(std::floor(double(mt()) / 4294967296.0 * 256.0));
        EXPECT_EQ(k0, n.Permutation(255)) << seed;
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(kDirections[k1 % 16][c], n.Gradient(255)[c]) << seed;
    }
    EXPECT_EQ(Permutation(PerlinImprovedNoise(0)), Permutation(PerlinImprovedNoise(0xFEEB1881L)));
    EXPECT_EQ(Permutation(PerlinImprovedNoise(5)), Permutation(PerlinImprovedNoise(5)));
    EXPECT_NE(Permutation(PerlinImprovedNoise(5)), Permutation(PerlinImprovedNoise(6)));
}

TEST(PerlinImprovedNoise, Noise3dAtLatticeAndBetween) {
    const PerlinImprovedNoise n(9);
    for (double x : {0.0, 3.0, -7.0})
        EXPECT_EQ(0.0, n.Noise3d(x, 2.0, -1.0));
    // Half way along x at y = z = 0: the two x corners' gradients, faded by
    // s(0.5) = 0.5. Lattice 100000 & 255 = 160.
    const int a = n.Permutation(n.Permutation(160) + 160) + 160;
    const int b = n.Permutation(n.Permutation(161) + 160) + 160;
    const double want = 0.5 * n.Gradient(a)[0] * 0.5 + 0.5 * n.Gradient(b)[0] * -0.5;
    EXPECT_DOUBLE_EQ(want, n.Noise3d(0.5, 0.0, 0.0));
}

TEST(PerlinImprovedNoise, FractalWeighsTheOctaves) {
    const PerlinImprovedNoise n(3);
    const double x = 0.3, y = 1.7, z = -2.2;
    auto shifted = [&](int k, double f) {
        return n.Noise3d(f * (x + k * 31.3819), f * (y + k * 15.8913), f * (z + k * 65.5837));
    };
    EXPECT_DOUBLE_EQ(shifted(1, 1.0), n.Fractal(x, y, z, 0.5, 0.5, 2.0));
    const double sum = shifted(1, 1.0) + 0.5 * shifted(2, 2.0) + 0.25 * 0.5 * shifted(3, 4.0);
    EXPECT_NEAR(sum / 1.625, n.Fractal(x, y, z, 2.5, 0.5, 2.0), 1e-12);
}
