// The caustic grid on hand-made height fields: the lattice's step and
// share, light kept where cells are squeezed, cells dropped at steep
// slopes and at vertices beyond the fixed-point range, lattice steps
// between far-apart vertices, and the contrast curve over unlit pixels.
#include "CausticRenderer.h"

#include "jobs/ProgressReporter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

using namespace zkt;

namespace {

const double kFull = double(kEngineChannelMax);
const EnginePixel kWhite(kEngineChannelMax, kEngineChannelMax, kEngineChannelMax,
                         kEngineChannelMax);

ChannelBuffer<float> Field(SInt32 w, SInt32 h, std::function<float(SInt32, SInt32)> f) {
    ChannelBuffer<float> b(w, h);
    for (SInt32 y = 0; y < h; ++y)
        for (SInt32 x = 0; x < w; ++x)
            b.Value(x, y) = f(x, y);
    return b;
}

double TotalRed(const CausticRenderer& r, SInt32 w, SInt32 h) {
    double sum = 0;
    for (SInt32 y = 0; y < h; ++y)
        for (SInt32 x = 0; x < w; ++x)
            sum += r.Light(x, y)[1];
    return sum;
}

CausticVertex At(double x, double y, float red) {
    CausticVertex v;
    v.x = caustics::To16(float(x));
    v.y = caustics::To16(float(y));
    v.red = v.green = v.blue = v.alpha = red;
    v.valid = true;
    return v;
}

TEST(CausticRenderer, LatticeStepAndShare) {
    PixWorld dst(4, 4);
    const struct {
        SInt32 density, step, share;
    } cases[] = {{7, 9362, 1337}, {1, 65536, 65536}, {2, 32768, 16384}};
    for (const auto& c : cases) {
        ImmediateRenderer r(dst, nullptr, false, c.density, 1.0);
        EXPECT_EQ(c.step, r.Step()) << c.density;
        EXPECT_FLOAT_EQ(float(c.share) / 65536.0f, r.Weight()) << c.density;
    }
    // Low quality takes one point whatever the density.
    ImmediateRenderer low(dst, nullptr, true, 7, 1.0);
    EXPECT_EQ(65536, low.Step());
}

// A single bump moves light but, with every vertex on the frame, keeps the
// sum of the cells' shares; the flat frame's light is even inside.
TEST(CausticRenderer, ABumpGathersLightAndKeepsItsSum) {
    const SInt32 w = 16, h = 16;
    PixWorld dst(w, h);
    const double perCell = 49.0 * 1337.0 / 65536.0 * kFull;
    const double cells = double(w - 2) * double(h - 2);
    {
        ImmediateRenderer flat(dst, nullptr, false, 7, 1.0);
        const auto waves = Field(w, h, [](SInt32, SInt32) { return 0.5f; });
        caustics::RenderCaustics(flat, waves, nullptr, kWhite, 1.0, 1.0, 0.0, 1.0, 0.0, nullptr);
        flat.SettleLight(nullptr);
        EXPECT_NEAR(cells * perCell, TotalRed(flat, w, h), 1e-3 * cells * perCell);
        EXPECT_NEAR(perCell, flat.Light(5, 5)[1], 1e-3 * perCell);
    }
    ImmediateRenderer bump(dst, nullptr, false, 7, 1.0);
    const auto waves = Field(w, h, [](SInt32 x, SInt32 y) {
        const double d2 = (x - 8) * (x - 8) + (y - 8) * (y - 8);
        return float(0.5 + 0.002 * std::exp(-d2 / 4.0));
    });
    // Floor distance 3: the bump bends rays by up to about two pixels.
    caustics::RenderCaustics(bump, waves, nullptr, kWhite, 1.0, 1.0, 0.02, 1.0, 0.0, nullptr);
    bump.SettleLight(nullptr);
    EXPECT_NEAR(cells * perCell, TotalRed(bump, w, h), 1e-3 * cells * perCell);
    double brightest = 0;
    for (SInt32 y = 0; y < h; ++y)
        for (SInt32 x = 0; x < w; ++x)
            brightest = std::max(brightest, double(bump.Light(x, y)[1]));
    EXPECT_GT(brightest, 1.2 * perCell);
}

// A frame too large for every pixel to count its points at the top density
// still carries its cells' light: a flat patch of 4 x 4 cells in a surface
// too steep everywhere else, each cell bringing a whole channel's worth.
TEST(CausticRenderer, ALargeDenseFrameKeepsItsLight) {
    const SInt32 w = 1100, h = 1000;
    PixWorld dst(w, h);
    ImmediateRenderer r(dst, nullptr, false, 64, 1.0);
    const auto waves = Field(w, h, [](SInt32 x, SInt32 y) {
        const bool patch = x >= 500 && x <= 505 && y >= 500 && y <= 505;
        return patch || (x + y) % 2 == 0 ? 0.5f : 5.5f;
    });
    caustics::RenderCaustics(r, waves, nullptr, kWhite, 1.0, 1.0, 0.0, 1.0, 0.0, nullptr);
    r.SettleLight(nullptr);
    EXPECT_NEAR(16 * kFull, TotalRed(r, w, h), 1e-3 * 16 * kFull);
}

// A step of the surface 1500 slope units high makes its vertices invalid:
// every cell that touches one is dropped, the rest lit as before.
TEST(CausticRenderer, SteepSlopesDropTheirCells) {
    const SInt32 w = 10, h = 8;
    PixWorld dst(w, h);
    // k = 3 x 500: the raised pixel (5, 4) differs by 1500 from its
    // neighbours, so vertices (4, 4), (5, 4) and (5, 3) are steep.
    const auto waves =
        Field(w, h, [](SInt32 x, SInt32 y) { return x == 5 && y == 4 ? 1.0f : 0.0f; });
    ImmediateRenderer r(dst, nullptr, true, 1, 1.0);
    caustics::RenderCaustics(r, waves, nullptr, kWhite, 3.0, 1.0, 0.0, 1.0, 0.0, nullptr);
    r.SettleLight(nullptr);
    // Cells have corners (cx, cy) for cx 0..w-3, cy 0..h-3; one is dropped
    // when any of its four vertices is steep. Low quality puts a kept
    // cell's light on its corner pixel.
    auto invalid = [&](SInt32 x, SInt32 y) {
        const double k = 1500.0;
        const double sx = (waves.Value(x, y) - waves.Value(x + 1, y)) * k;
        const double sy = (waves.Value(x, y) - waves.Value(x, y + 1)) * k;
        return !(std::fabs(sx) < 1000 && std::fabs(sy) < 1000);
    };
    for (SInt32 cy = 0; cy <= h - 3; ++cy)
        for (SInt32 cx = 0; cx <= w - 3; ++cx) {
            const bool dropped = invalid(cx, cy) || invalid(cx + 1, cy) || invalid(cx, cy + 1) ||
                                 invalid(cx + 1, cy + 1);
            EXPECT_FLOAT_EQ(dropped ? 0.0f : float(kFull), r.Light(cx, cy)[1]) << cx << "," << cy;
        }
    EXPECT_TRUE(invalid(4, 4) && invalid(5, 4) && invalid(5, 3));
}

// At Projection 1000 a gentle slope throws a ray some 66000 pixels away,
// past what 16.16 holds. Flat up to column 5, sloped from there: vertices
// 5 on are dropped with every cell they touch, so only the cells with
// corners 0..3 light the frame, and no wrapped position lands in it.
TEST(CausticRenderer, VerticesBeyondTheFixedPointRangeAreDropped) {
    const SInt32 w = 12, h = 6;
    PixWorld dst(w, h);
    for (double slope : {0.001, -0.001}) {
        const auto waves = Field(w, h, [slope](SInt32 x, SInt32) {
            return float(0.5 + slope * std::max<SInt32>(x - 5, 0));
        });
        for (bool low : {true, false}) {
            ImmediateRenderer r(dst, nullptr, low, 7, 1.0);
            caustics::RenderCaustics(r, waves, nullptr, kWhite, 1.0, 1.0, 1000.0, 1.0, 0.0,
                                     nullptr);
            r.SettleLight(nullptr);
            for (SInt32 y = 0; y < h; ++y)
                for (SInt32 x = 5; x < w; ++x)
                    EXPECT_EQ(0.0f, r.Light(x, y)[1]) << slope << " " << low << " " << x;
            EXPECT_LT(0.0f, r.Light(3, 1)[1]) << slope << " " << low;
            // Cell 4 touches vertex 5: nothing lands on its corner pixel
            // at low quality.
            if (low) {
                EXPECT_EQ(0.0f, r.Light(4, 1)[1]) << slope;
            }
        }
    }
}

// Two vertices 60004 pixels apart, each within range: the lattice's step
// between them (formed in 64 bits) puts the midpoint on pixel 2.
TEST(CausticRenderer, FarApartVerticesStepIn64Bits) {
    PixWorld dst(6, 4);
    ImmediateRenderer r(dst, nullptr, false, 2, 1.0);
    const CausticVertex ul = At(-30000.0, 1.0, 100.0f), ur = At(30004.0, 1.0, 100.0f);
    r.AddQuad(ul, ur, ul, ur);
    EXPECT_FLOAT_EQ(2 * 100.0f * 0.25f, r.Light(2, 1)[1]);
    EXPECT_FLOAT_EQ(50.0f, TotalRed(r, 6, 4));
}

// At the top density a small cell lays 4096 points, most on one pixel:
// each pixel holds the float sum of its points' shares added one at a time
// onto the light already there, the points worked out here from the
// lattice's fixed-point steps.
TEST(CausticRenderer, DenseCellsSumTheirPointsOneAtATime) {
    PixWorld dst(6, 5);
    ImmediateRenderer r(dst, nullptr, false, 64, 1.0);
    const float red = 123.456f;
    const CausticVertex ul = At(1.3, 1.2, red), ur = At(2.9, 1.4, red), ll = At(1.1, 2.8, red),
                        lr = At(3.2, 3.1, red);
    std::vector<float> expected(6 * 5, 0.0f);
    for (int round = 0; round < 2; ++round) {
        r.AddQuad(ul, ur, ll, lr);
        auto mul = [](SInt64 a, SInt64 b) { return (a * b + 0x8000) >> 16; };
        const SInt64 step = r.Step();
        const float share = red * r.Weight();
        SInt64 px = ul.x, py = ul.y, qx = ur.x, qy = ur.y;
        const SInt64 d0x = mul(SInt64(ll.x) - ul.x, step), d0y = mul(SInt64(ll.y) - ul.y, step);
        const SInt64 d1x = mul(SInt64(lr.x) - ur.x, step), d1y = mul(SInt64(lr.y) - ur.y, step);
        for (int i = 0; i < 64; ++i) {
            const SInt64 ex = mul(qx - px, step), ey = mul(qy - py, step);
            for (int j = 0; j < 64; ++j) {
                const SInt64 x = (px + j * ex + 0x8000) >> 16, y = (py + j * ey + 0x8000) >> 16;
                if (x >= 0 && x < 6 && y >= 0 && y < 5)
                    expected[size_t(y * 6 + x)] += share;
            }
            px += d0x;
            py += d0y;
            qx += d1x;
            qy += d1y;
        }
    }
    for (SInt32 y = 0; y < 5; ++y)
        for (SInt32 x = 0; x < 6; ++x)
            EXPECT_EQ(expected[size_t(y * 6 + x)], r.Light(x, y)[1]) << x << "," << y;
}

// Contrast below 1 over an unlit pixel would take 0 to a negative power:
// it stays black; a lit pixel is divided by its luminance at contrast 0.
TEST(CausticRenderer, ContrastOverUnlitAndLitPixels) {
    PixWorld dst(4, 3);
    dst.Fill(EnginePixel(kEngineChannelMax, 7, 7, 7));
    ImmediateRenderer r(dst, nullptr, true, 1, 0.0);
    const float v = float(kFull * 100.0 / 255.0);
    r.AddQuad(At(1, 1, v), At(2, 1, v), At(1, 2, v), At(2, 2, v));
    r.WriteResult();
    for (SInt32 y = 0; y < 3; ++y)
        for (SInt32 x = 0; x < 4; ++x) {
            const EnginePixel p = dst.Pixel(y, x);
            EXPECT_EQ(kEngineChannelMax, p.alpha);
            if (x == 1 && y == 1) {
                const double lum = 1.201 * v / kFull;
                EXPECT_NEAR(v / lum, double(p.red), 1.0);
            } else {
                EXPECT_EQ(0, p.red) << x << "," << y;
                EXPECT_EQ(0, p.blue) << x << "," << y;
            }
        }
}

// With one light for every cell the renderer counts each pixel's points:
// the light must still be each point's share added one at a time, across
// cells small and wide, overlapping, partly off the frame and cut to a band
// of rows, at the lattice densities, for one point per cell too, the
// points worked out here from the lattice's fixed-point steps.
TEST(CausticRenderer, OneLightForAllCellsSumsAsPointByPoint) {
    const SInt32 w = 24, h = 16;
    const float red = 77.7f;
    struct Quad {
        double ux, uy, rx, ry, lx, ly, bx, by;
    };
    const Quad quads[] = {
        {1.3, 1.2, 2.9, 1.4, 1.1, 2.8, 3.2, 3.1},         // a pixel or two
        {1.6, 1.1, 2.2, 1.3, 1.4, 2.1, 2.5, 2.4},         // the same pixels again
        {4.0, 2.0, 15.5, 3.0, 5.0, 12.0, 17.0, 13.5},     // wide
        {-3.0, -2.0, 2.0, -1.5, -2.5, 3.0, 1.5, 2.5},     // off the top left
        {20.2, 13.1, 26.0, 13.4, 20.5, 17.9, 25.5, 18.2}, // off the bottom right
        {8.49, 7.5, 8.51, 7.5, 8.49, 7.52, 8.51, 7.52},   // squeezed onto one pixel
        {10.2, 1.1, 19.0, 1.3, 10.4, 2.6, 19.2, 2.9},     // long and low
    };
    for (const bool low : {false, true})
        for (const SInt32 density : {1, 3, 7, 8, 13, 64}) {
            if (low && density != 7)
                continue;
            for (const auto& [firstRow, lastRow] : {std::pair{0, h - 1}, std::pair{3, 9}}) {
                PixWorld dst(w, h);
                ImmediateRenderer r(dst, nullptr, low, density, 1.0);
                CausticVertex light;
                light.alpha = light.red = light.green = light.blue = red;
                r.SetUniformLight(light);
                std::vector<float> expected(size_t(w * h), 0.0f);
                auto mul = [](SInt64 a, SInt64 b) { return (a * b + 0x8000) >> 16; };
                const SInt64 step = r.Step();
                const float share = low ? red : red * r.Weight();
                for (const Quad& q : quads) {
                    const CausticVertex ul = At(q.ux, q.uy, red), ur = At(q.rx, q.ry, red),
                                        ll = At(q.lx, q.ly, red), lr = At(q.bx, q.by, red);
                    r.AddQuadInRows(ul, ur, ll, lr, firstRow, lastRow);
                    const SInt32 n = low ? 1 : density;
                    SInt64 px = ul.x, py = ul.y, qx = ur.x, qy = ur.y;
                    const SInt64 d0x = mul(SInt64(ll.x) - ul.x, step),
                                 d0y = mul(SInt64(ll.y) - ul.y, step);
                    const SInt64 d1x = mul(SInt64(lr.x) - ur.x, step),
                                 d1y = mul(SInt64(lr.y) - ur.y, step);
                    for (int i = 0; i < n; ++i) {
                        const SInt64 ex = mul(qx - px, step), ey = mul(qy - py, step);
                        for (int j = 0; j < n; ++j) {
                            const SInt64 x = (px + j * ex + 0x8000) >> 16,
                                         y = (py + j * ey + 0x8000) >> 16;
                            if (x >= 0 && x < w && y >= firstRow && y <= lastRow)
                                expected[size_t(y * w + x)] += share;
                        }
                        px += d0x;
                        py += d0y;
                        qx += d1x;
                        qy += d1y;
                    }
                }
                // Written straight from the counts, then settled into the
                // light.
                r.WriteResult();
                r.SettleLight(nullptr);
                for (SInt32 y = 0; y < h; ++y)
                    for (SInt32 x = 0; x < w; ++x) {
                        const float want = expected[size_t(y * w + x)];
                        ASSERT_EQ(want, r.Light(x, y)[1]) << x << "," << y << " density " << density
                                                          << " low " << low << " rows " << firstRow;
                        ASSERT_EQ(EngineChannel(std::min(want + 0.5f, float(kFull))),
                                  dst.Pixel(y, x).red)
                            << x << "," << y << " density " << density;
                    }
            }
        }
}

} // namespace
