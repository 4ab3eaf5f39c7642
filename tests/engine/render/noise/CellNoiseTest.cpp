/*
 * Checks two cell noises, star and Poisson, against a slow reference in double precision. RefStars
 * and RefPoisson rebuild the random tables, CountFor turns a row's first value into a number of
 * points, and BruteForce uses both to list the feature points around a query, nearest first. The
 * library's tables are compared with the rebuilt ones exactly, and its distances and points within
 * float tolerances. A neighbour list passed to StarCellNoise must have last and maxLast set
 * beforehand.
 */
#include "render/noise/CellNoise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

using namespace zkt;

namespace {

// The tables rebuilt from their recipe: LCG, shuffle, per-row seeds.
struct RefTables {
    std::vector<int> P;
    // Row h is seeded by P[h] alone, so equal entries of P give equal rows. Value 0 chooses the
    // point count, and values 1 + 2i and 2 + 2i are the x and y of point i within its cell. Seven
    // points end at index 14 of 20.
    std::vector<std::vector<float>> R;
};
// The state wraps modulo 2^32 and the result is 15 bits, 0 .. 32767. State 1 gives 16838 first.
int Lcg(uint32_t& s) {
    s = s * 1103515245u + 12345u;
    return int((s >> 16) & 0x7FFF);
}
RefTables RefStars() {
    RefTables t;
    t.P.resize(512);
    uint32_t s = 1;
    for (int i = 0; i < 256; ++i)
        t.P[i] = i;
    // Only odd slots are visited, from the top down, and the partner lies in 0 .. 254. The first
    // draw, 16838 % 255 = 8, swaps P[255] with P[8]. Another order of draws would give another
    // table.
    for (int i = 255; i >= 1; i -= 2)
        std::swap(t.P[i], t.P[Lcg(s) % 255]);
    for (int i = 0; i < 256; ++i)
        t.P[256 + i] = t.P[i];
    for (int h = 0; h < 512; ++h) {
        s = uint32_t(t.P[h]);
        std::vector<float> row;
        for (int k = 0; k < 20; ++k)
            row.push_back(float(Lcg(s) / 32767.0));
        t.R.push_back(row);
    }
    return t;
}
RefTables RefPoisson() {
    RefTables t;
    t.P.resize(514);
    uint32_t s = 1;
    for (int i = 0; i < 258; ++i)
        t.P[i] = i;
    for (int i = 257; i >= 1; i -= 2)
        std::swap(t.P[i], t.P[Lcg(s) & 255]);
    // The copy must run upwards because source and target overlap. Steps 0 and 1 overwrite P[256]
    // and P[257] with P[0] and P[1], and steps 256 and 257 then pass those on to P[512] and
    // P[513]. That keeps the period at 256 throughout.
    for (int i = 0; i < 258; ++i)
        t.P[256 + i] = t.P[i];
    for (int h = 0; h < 514; ++h) {
        s = uint32_t(t.P[h]);
        std::vector<float> row;
        for (int k = 0; k < 20; ++k)
            row.push_back(float(Lcg(s)) * 3.0518509e-5f);
        t.R.push_back(row);
    }
    return t;
}

// The point count from the Poisson sums T (mean 4): the search never
// answers 4, so 3 runs to T[4], and the other edges are midpoints of
// neighbouring sums.
int CountFor(double u) {
    double T[8], sum = 0, term = std::exp(-4.0);
    for (int k = 0; k < 8; ++k) {
        if (k > 0)
            term *= 4.0 / k;
        sum += term;
        T[k] = sum;
    }
    if (u < (T[1] + T[2]) / 2)
        return 1;
    if (u < (T[2] + T[3]) / 2)
        return 2;
    if (u < T[4])
        return 3;
    if (u < (T[5] + T[6]) / 2)
        return 5;
    if (u < (T[6] + T[7]) / 2)
        return 6;
    return 7;
}

// Every feature point within two cells, sorted by squared distance.
struct Found {
    double x, y, d2;
};
std::vector<Found> BruteForce(const RefTables& t, double x, double y, bool starFloor) {
    x += 1000.0;
    y += 1000.0;
    // After the shift by 1000, floor and trunc differ only for queries below -1000. The cell
    // number is wrapped to 0 .. 255 for the table lookup, but distances use the unwrapped one, so
    // they stay right across the seam.
    const double ix = starFloor ? std::floor(x) : std::trunc(x);
    const double iy = starFloor ? std::floor(y) : std::trunc(y);
    std::vector<Found> all;
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const int cx = (int(ix) + dx) & 255, cy = (int(iy) + dy) & 255;
            const auto& row = t.R[size_t(cy + t.P[size_t(cx)])];
            const int n = CountFor(row[0]);
            for (int i = 0; i < n; ++i) {
                const double lx = x - (ix + dx), ly = y - (iy + dy);
                const double ddx = lx - row[size_t(1 + 2 * i)], ddy = ly - row[size_t(2 + 2 * i)];
                all.push_back({cx + double(row[size_t(1 + 2 * i)]),
                               cy + double(row[size_t(2 + 2 * i)]), ddx * ddx + ddy * ddy});
            }
        }
    std::stable_sort(all.begin(), all.end(),
                     [](const Found& a, const Found& b) { return a.d2 < b.d2; });
    return all;
}

const double kQueries[][2] = {{0.5, 0.5},     {0.01, 0.99},  {3.7, -2.2},    {-0.3, 255.9},
                              {17.25, 40.75}, {128.0, 64.5}, {-40.1, -77.7}, {0.999, 0.001}};

} // namespace

TEST(CellNoise, TablesFollowTheirRecipe) {
    const RefTables stars = RefStars(), poisson = RefPoisson();
    const CellTables& s = StarCellTables();
    const CellTables& p = PoissonCellTables();
    for (int i = 0; i < 512; ++i) {
        ASSERT_EQ(s.P[i], stars.P[size_t(i)]) << i;
        for (int k = 0; k < 20; ++k)
            ASSERT_EQ(s.R[i][k], stars.R[size_t(i)][size_t(k)]) << i << " " << k;
    }
    for (int i = 0; i < 514; ++i) {
        ASSERT_EQ(p.P[i], poisson.P[size_t(i)]) << i;
        ASSERT_EQ(p.P[i], p.P[i % 256]) << i; // period 256
        for (int k = 0; k < 20; ++k)
            ASSERT_EQ(p.R[i][k], poisson.R[size_t(i)][size_t(k)]);
    }
    // The two copies differ.
    EXPECT_NE(std::vector<int>(s.P, s.P + 256), std::vector<int>(p.P, p.P + 256));
}

TEST(CellNoise, PointCountsByUniformValue) {
    // Close pairs test the edges: 0.16480 and 0.16490 lie on either side of (T[1] + T[2]) / 2 =
    // 0.16484, so the count goes from 1 to 2.
    const double u[] = {0.0,     0.1, 0.16480, 0.16490, 0.2, 0.33570, 0.33590, 0.5,  0.62880,
                        0.62890, 0.7, 0.83720, 0.8373,  0.9, 0.91910, 0.91920, 0.99, 1.0};
    for (const CellTables* t : {&StarCellTables(), &PoissonCellTables()})
        for (double v : u)
            EXPECT_EQ(CellPointCount(*t, 4.0f, float(v)), CountFor(v)) << v;
}

TEST(CellNoise, InvSqrtAgainstLongDouble) {
    for (double s : {1e-30, 1e-6, 0.01, 0.25, 0.5, 1.0, 2.0, 3.0, 10.0, 12345.678, 1e12}) {
        const long double ref = 1.0L / std::sqrt((long double)s);
        EXPECT_NEAR(double(InvSqrt(s)), double(ref), double(ref) * 2e-7) << s;
    }
    EXPECT_EQ(StarSqrt(0.0f), 0.0f); // on a feature point, not NaN
}

TEST(CellNoise, KNearestMatchesABruteForceSearch) {
    const RefTables stars = RefStars(), poisson = RefPoisson();
    for (const auto& q : kQueries) {
        const auto refP = BruteForce(poisson, q[0], q[1], false);
        const auto refS = BruteForce(stars, q[0], q[1], true);
        PoissonCellNoise two(2);
        EXPECT_NEAR(two.CellNoise(float(q[0]), float(q[1])), std::sqrt(refP[0].d2), 1e-4);
        EXPECT_EQ(two.Last(), 1);
        for (int k = 0; k < 2; ++k) {
            EXPECT_NEAR(two.Neighbour(k).distSqr, refP[size_t(k)].d2, 1e-4);
            EXPECT_NEAR(two.Neighbour(k).x, refP[size_t(k)].x, 1e-3);
            EXPECT_NEAR(two.Neighbour(k).y, refP[size_t(k)].y, 1e-3);
        }
        NEIGHBORARRAY list;
        // An empty list has last = -1, and maxLast is the highest index to fill, so 2 keeps three
        // points. The PoissonCellNoise constructor takes a count instead: 2 keeps two points and
        // Last() ends at 1.
        list.last = -1;
        list.maxLast = 2;
        EXPECT_NEAR(StarCellNoise(float(q[0]), float(q[1]), list), std::sqrt(refS[0].d2), 1e-4);
        EXPECT_EQ(list.last, 2);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(list.point[k].distSqr, refS[size_t(k)].d2, 1e-4) << q[0] << "," << q[1];
        // k = 1 keeps only the nearest.
        NEIGHBORARRAY one;
        one.last = -1;
        one.maxLast = 0;
        StarCellNoise(float(q[0]), float(q[1]), one);
        EXPECT_EQ(one.last, 0);
        EXPECT_NEAR(one.point[0].distSqr, refS[0].d2, 1e-4);
        // The nearest form agrees and reports the query and the point.
        float wx, wy, ox, oy;
        EXPECT_NEAR(StarCellNoise(float(q[0]), float(q[1]), wx, wy, ox, oy), std::sqrt(refS[0].d2),
                    1e-4);
        EXPECT_NEAR(ox, refS[0].x, 1e-3);
        EXPECT_NEAR(oy, refS[0].y, 1e-3);
        const double ax = q[0] + 1000.0, ay = q[1] + 1000.0;
        // The query comes back as wrapped cell plus fraction: -2.2 becomes 997.8, cell 997 & 255 =
        // 229, so 229.8 is expected.
        EXPECT_NEAR(wx, (int(std::floor(ax)) & 255) + (ax - std::floor(ax)), 1e-3);
        EXPECT_NEAR(wy, (int(std::floor(ay)) & 255) + (ay - std::floor(ay)), 1e-3);
    }
}

TEST(CellNoise, LatticeRepeatsEvery256Cells) {
    const float pts[][2] = {{0.3f, 0.6f}, {5.5f, 9.25f}, {100.125f, 3.75f}};
    for (const auto& p : pts)
        for (const auto& d : {std::pair<float, float>{256, 0}, {0, 256}, {256, 256}}) {
            PoissonCellNoise a(2), b(2);
            // Equal up to the float grid of the moved position.
            EXPECT_NEAR(a.CellNoise(p[0], p[1]), b.CellNoise(p[0] + d.first, p[1] + d.second),
                        1e-4);
            EXPECT_NEAR(a.Neighbour(1).distSqr, b.Neighbour(1).distSqr, 1e-4);
            float w[4], v[4];
            EXPECT_NEAR(StarCellNoise(p[0], p[1], w[0], w[1], w[2], w[3]),
                        StarCellNoise(p[0] + d.first, p[1] + d.second, v[0], v[1], v[2], v[3]),
                        1e-4);
            EXPECT_NEAR(w[2], v[2], 1e-4);
        }
}

TEST(CellNoise, WithoutAListTheNearestDistanceStillComes) {
    const RefTables poisson = RefPoisson();
    // With room for no points the list stays empty, so the distance can't be read from it and must
    // be tracked separately.
    PoissonCellNoise none(0);
    EXPECT_EQ(none.Last(), -1);
    EXPECT_NEAR(none.CellNoise(2.5f, 7.5f), std::sqrt(BruteForce(poisson, 2.5, 7.5, false)[0].d2),
                1e-4);
    EXPECT_EQ(none.Last(), -1);
}

TEST(CellNoise, FirstUseFromManyThreadsBuildsOneTableSet) {
    std::vector<std::thread> threads;
    std::vector<float> got(8);
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&got, i] {
            NEIGHBORARRAY list;
            list.last = -1;
            list.maxLast = 2;
            got[size_t(i)] =
                StarCellNoise(1.5f, 2.5f, list) + PoissonCellNoise(1).CellNoise(1.5f, 2.5f);
        });
    for (auto& t : threads)
        t.join();
    for (float g : got)
        EXPECT_EQ(g, got[0]);
}

TEST(CellNoise, QueriesFarOutOrNotANumberStayDefined) {
    PoissonCellNoise cells(2);
    // 3e9 is beyond a 32-bit int, and converting such a value, an infinity or NaN to int is
    // undefined in C++. The result only has to be finite.
    for (float v : {3e9f, -3e9f, std::nanf(""), INFINITY})
        EXPECT_TRUE(std::isfinite(cells.CellNoise(v, 0.5f))) << v;
    float wx, wy, ox, oy;
    EXPECT_TRUE(std::isfinite(StarCellNoise(std::nanf(""), 1e30f, wx, wy, ox, oy)));
}
