// The byte box and triangle blurs against weighted sums written here: the
// box weighs 1 inside the radius and 1 - phi at its ends, the triangle
// n + 1 - |o| - phi, both over edge-repeating lines.
#include "image/ChannelTriangleBlur.h"

#include "ScopedProcessorCount.h"
#include "TestHost.h"
#include "jobs/ProgressReporter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

using namespace zkt;

namespace {

using Bytes = ChannelBuffer<unsigned char>;
using Grid = std::vector<std::vector<int>>;

enum Kind { kBox, kTriangle };

Bytes Make(const Grid& g) {
    Bytes b(SInt32(g[0].size()), SInt32(g.size()));
    for (SInt32 y = 0; y < b.Height(); ++y)
        for (SInt32 x = 0; x < b.Width(); ++x)
            b.Value(x, y) = static_cast<unsigned char>(g[size_t(y)][size_t(x)]);
    return b;
}

Grid Read(const Bytes& b) {
    Grid g(size_t(b.Height()), std::vector<int>(size_t(b.Width())));
    for (SInt32 y = 0; y < b.Height(); ++y)
        for (SInt32 x = 0; x < b.Width(); ++x)
            g[size_t(y)][size_t(x)] = b.Value(x, y);
    return g;
}

Grid RandomGrid(int width, int height, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_int_distribution<int> value(0, 255);
    Grid g(size_t(height), std::vector<int>(size_t(width), 0));
    for (auto& row : g)
        for (auto& v : row)
            v = value(gen);
    return g;
}

double Weight(Kind kind, int o, int n, double phi) {
    const int a = std::abs(o);
    if (a > n)
        return 0.0;
    if (kind == kBox)
        return a < n ? 1.0 : 1.0 - phi;
    return double(n + 1 - a) - phi;
}

// The weighted mean of one line at every position, unrounded.
std::vector<double> Mean(Kind kind, const std::vector<int>& line, double r) {
    const int n = int(std::ceil(r));
    const double phi = n - r;
    const int w = int(line.size());
    std::vector<double> out(line.size());
    for (int i = 0; i < w; ++i) {
        double sum = 0.0, total = 0.0;
        for (int o = -n; o <= n; ++o) {
            const double k = Weight(kind, o, n, phi);
            sum += k * line[size_t(std::clamp(i + o, 0, w - 1))];
            total += k;
        }
        out[size_t(i)] = sum / total;
    }
    return out;
}

// Both passes of the sums written here, each rounded to the nearest level.
Grid Expected(Kind kind, const Grid& g, double h, double v) {
    Grid a = g;
    if (h >= 0.05)
        for (auto& row : a) {
            const std::vector<double> m = Mean(kind, row, h);
            for (size_t x = 0; x < row.size(); ++x)
                row[x] = int(std::floor(m[x] + 0.5));
        }
    if (v >= 0.05)
        for (size_t x = 0; x < a[0].size(); ++x) {
            std::vector<int> column;
            for (const auto& row : a)
                column.push_back(row[x]);
            const std::vector<double> m = Mean(kind, column, v);
            for (size_t y = 0; y < a.size(); ++y)
                a[y][x] = int(std::floor(m[y] + 0.5));
        }
    return a;
}

Grid Blur(Kind kind, const Grid& g, float h, float v, Host* host = nullptr) {
    Bytes src = Make(g);
    Bytes dst(src.Width(), src.Height());
    ProgressReporter progress(nullptr, 0.0f, 0.0f, 10);
    if (kind == kBox)
        ChannelBoxBlur<unsigned char>(progress, dst, src, host).Blur(h, v);
    else
        ChannelTriangleBlur<unsigned char>(progress, dst, src, host).Blur(h, v);
    return Read(dst);
}

void ExpectNear(const Grid& want, const Grid& got, int tolerance, const char* what) {
    ASSERT_EQ(want.size(), got.size());
    for (size_t y = 0; y < want.size(); ++y)
        for (size_t x = 0; x < want[y].size(); ++x)
            ASSERT_LE(std::abs(want[y][x] - got[y][x]), tolerance)
                << what << " at " << x << "," << y << ": " << want[y][x] << " vs " << got[y][x];
}

// Fractional and integer radii, one axis copied, width and height 1, radii
// past the line: every pass within a level of the rounded weighted mean
// (the fixed-point products round each sample by up to half a unit). At
// radius 0.05 the two end samples' roundings weigh against a total weight
// of 1.1, which allows one level more.
TEST(ChannelByteBlur, PassesMatchTheWeightedMeans) {
    const struct {
        const char* what;
        int width, height;
        float h, v;
        int tolerance;
    } cases[] = {
        {"fractional", 23, 17, 2.6f, 1.3f, 1},    {"integer", 19, 11, 3.0f, 1.0f, 1},
        {"rows only", 15, 9, 4.5f, 0.04f, 1},     {"columns only", 15, 9, 0.0f, 2.25f, 1},
        {"exactly 0.05", 12, 6, 0.05f, 0.05f, 2}, {"width 1", 1, 13, 3.5f, 2.0f, 1},
        {"height 1", 13, 1, 2.0f, 3.5f, 1},       {"past the line", 6, 5, 40.0f, 17.5f, 1},
        {"large", 40, 9, 179.0f, 1.0f, 1},
    };
    for (Kind kind : {kBox, kTriangle})
        for (const auto& c : cases) {
            const Grid g = RandomGrid(c.width, c.height, unsigned(c.width * 7 + c.height));
            ExpectNear(Expected(kind, g, c.h, c.v), Blur(kind, g, c.h, c.v), c.tolerance, c.what);
        }
}

// An integer radius: equal weights in the box, r + 1 - |o| in the triangle,
// exactly the rounded means on a line whose sums divide evenly.
TEST(ChannelByteBlur, IntegerRadiusWeights) {
    // Box radius 1 over 0, 30, 60, 90, 120: (0 + 0 + 30) / 3 = 10, then 30, 60, 90, 110.
    EXPECT_EQ(Grid({{10, 30, 60, 90, 110}}), Blur(kBox, {{0, 30, 60, 90, 120}}, 1.0f, 0.0f));
    // Triangle radius 1 over 0, 0, 40, 0, 0: weights 1 2 1 of 4.
    EXPECT_EQ(Grid({{0, 10, 20, 10, 0}}), Blur(kTriangle, {{0, 0, 40, 0, 0}}, 1.0f, 0.0f));
}

// Constant lines: 0 stays 0 everywhere, the box keeps 255, the triangle's
// fixed point keeps it within a level.
TEST(ChannelByteBlur, ConstantLines) {
    for (float r : {0.3f, 1.0f, 2.7f, 25.0f, 179.5f, 180.0f, 300.0f}) {
        for (Kind kind : {kBox, kTriangle}) {
            const Grid zero(5, std::vector<int>(9, 0));
            EXPECT_EQ(zero, Blur(kind, zero, r, r)) << r;
            const Grid full(5, std::vector<int>(9, 255));
            ExpectNear(full, Blur(kind, full, r, r), kind == kBox ? 0 : 1, "255");
            const Grid mid(5, std::vector<int>(9, 97));
            ExpectNear(mid, Blur(kind, mid, r, r), 1, "97");
        }
    }
}

// From radius 180 the triangle takes the floating-point pass: the weighted
// mean plus a half, truncated; the fixed point below it differs in form only.
TEST(ChannelByteBlur, FloatTrianglePassFrom180) {
    ProgressReporter progress(nullptr, 0.0f, 0.0f, 10);
    Bytes one(1, 1);
    ChannelTriangleBlur<unsigned char> probe(progress, one, one, nullptr);
    EXPECT_FALSE(probe.NeedsFloatPass(&one, 179.9f));
    EXPECT_TRUE(probe.NeedsFloatPass(&one, 180.0f));
    const Grid g = RandomGrid(50, 2, 11);
    for (float r : {180.0f, 200.5f}) {
        const Grid got = Blur(kTriangle, g, r, 0.0f);
        for (size_t y = 0; y < g.size(); ++y) {
            const std::vector<double> m = Mean(kTriangle, g[y], r);
            for (size_t x = 0; x < m.size(); ++x)
                ASSERT_NEAR(m[x], got[y][x], 0.5 + 1e-3) << r << " " << x;
        }
    }
}

// Radii below 0.05, and radii that are not numbers, copy their direction.
TEST(ChannelByteBlur, SmallAndNaNRadiiCopy) {
    const Grid g = RandomGrid(11, 7, 5);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (Kind kind : {kBox, kTriangle}) {
        EXPECT_EQ(g, Blur(kind, g, 0.049f, 0.0f));
        EXPECT_EQ(g, Blur(kind, g, nan, nan));
        EXPECT_EQ(Blur(kind, g, 2.5f, 0.0f), Blur(kind, g, 2.5f, nan));
    }
}

// In place (the glow blurs its level buffer into itself) as into another.
TEST(ChannelByteBlur, InPlaceEqualsSeparateBuffers) {
    const Grid g = RandomGrid(31, 21, 9);
    for (Kind kind : {kBox, kTriangle}) {
        Bytes b = Make(g);
        ProgressReporter progress(nullptr, 0.0f, 0.0f, 10);
        if (kind == kBox)
            ChannelBoxBlur<unsigned char>(progress, b, b, nullptr).Blur(3.3f, 6.0f);
        else
            ChannelTriangleBlur<unsigned char>(progress, b, b, nullptr).Blur(3.3f, 6.0f);
        EXPECT_EQ(Blur(kind, g, 3.3f, 6.0f), Read(b));
    }
}

// Bands on the host's queue give the bytes of one band.
TEST(ChannelByteBlur, BandsOnTheQueueEqualASerialRun) {
    const Grid g = RandomGrid(141, 150, 3);
    const struct { float h, v; } radii[] = {{2.7f, 8.0f}, {200.0f, 0.5f}, {0.0f, 33.0f}};
    for (Kind kind : {kBox, kTriangle})
        for (const auto& r : radii) {
            Grid serial;
            {
                ScopedProcessorCount one(1);
                TestHost host;
                serial = Blur(kind, g, r.h, r.v, &host);
            }
            for (int cpus : {3, 8}) {
                ScopedProcessorCount several(cpus);
                TestHost host;
                EXPECT_EQ(serial, Blur(kind, g, r.h, r.v, &host)) << r.h << " on " << cpus;
            }
        }
}

} // namespace

namespace {

// Float samples take the triangle's weights unrounded, in place too (the
// caustics smooth their height field so).
TEST(ChannelFloatBlur, TriangleWeightsUnrounded) {
    const Grid g = RandomGrid(17, 9, 21);
    ChannelBuffer<float> b(17, 9);
    for (SInt32 y = 0; y < 9; ++y)
        for (SInt32 x = 0; x < 17; ++x)
            b.Value(x, y) = float(g[size_t(y)][size_t(x)]) / 255.0f;
    ProgressReporter progress(nullptr, 0.0f, 0.0f, 10);
    ChannelTriangleBlur<float>(progress, b, b, nullptr).Blur(2.6f, 0.0f);
    for (size_t y = 0; y < g.size(); ++y) {
        const std::vector<double> m = Mean(kTriangle, g[y], 2.6f);
        for (size_t x = 0; x < m.size(); ++x)
            ASSERT_NEAR(m[x] / 255.0, b.Value(SInt32(x), SInt32(y)), 1e-5) << x << "," << y;
    }
    // Down the columns as across the rows.
    ChannelBuffer<float> c(3, 9);
    for (SInt32 y = 0; y < 9; ++y)
        for (SInt32 x = 0; x < 3; ++x)
            c.Value(x, y) = float(g[size_t(y)][0]);
    ChannelTriangleBlur<float>(progress, c, c, nullptr).Blur(0.0f, 1.5f);
    std::vector<int> column;
    for (const auto& row : g)
        column.push_back(row[0]);
    const std::vector<double> m = Mean(kTriangle, column, 1.5f);
    for (SInt32 y = 0; y < 9; ++y)
        ASSERT_NEAR(m[size_t(y)], c.Value(1, y), 1e-3) << y;
}

} // namespace
