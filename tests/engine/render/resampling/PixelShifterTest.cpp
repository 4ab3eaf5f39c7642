/*
 * Checks PixelShifter's two ways of scattering pixels: swaps made while a region is walked, and a
 * sort of the pixels by drawn targets. Images are numbered before a shift, so each pixel
 * afterwards tells where it came from. Some tests ask only that no pixel is lost, doubled or
 * carried out of the region. Others replay the generator from the same seed and compare pixel by
 * pixel, which ties the shifter to the exact number and order of its draws. The walk behind the
 * converging swaps is also tested by itself, through a callback that records the visits.
 */
#include "render/resampling/PixelShifter.h"

#include "AreaMeans.h"
#include "PixelGrids.h"
#include "RefusedAllocations.h"
#include "TestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

using namespace zkt;

namespace {

using pixtest::At;
using pixtest::Channels;

// Every pixel holds its own index, so positions can be traced.
void Numbered(const PixWorld& w) {
    // The row goes into alpha and the column into red, which is what Origin reads back; green and
    // blue are filler. Shift works in place, so an image has to be numbered again before each new
    // shift, or the origins of the earlier one would remain.
    for (SInt32 y = 0; y < w.Height(); ++y)
        for (SInt32 x = 0; x < w.Width(); ++x)
            w.LineStart(y)[x] = EnginePixel(EngineChannel(y), EngineChannel(x), 7, 9);
}

std::pair<int, int> Origin(const PixWorld& w, SInt32 y, SInt32 x) {
    const EnginePixel p = w.LineStart(y)[x];
    return {p.red, p.alpha}; // column, row
}

bool IsPermutation(const PixWorld& w) {
    // Width times height pixels that all have different origins inside the image must use every
    // origin once. A failed insert is therefore a doubled pixel, and it also means that some other
    // pixel was lost.
    std::set<std::pair<int, int>> seen;
    for (SInt32 y = 0; y < w.Height(); ++y)
        for (SInt32 x = 0; x < w.Width(); ++x) {
            const auto o = Origin(w, y, x);
            if (o.first >= w.Width() || o.second >= w.Height() || !seen.insert(o).second)
                return false;
        }
    return true;
}

bool Unchanged(const PixWorld& w) {
    for (SInt32 y = 0; y < w.Height(); ++y)
        for (SInt32 x = 0; x < w.Width(); ++x)
            if (Origin(w, y, x) != std::make_pair(int(x), int(y)))
                return false;
    return true;
}

// The engine's generator, written out: state * 1103515245 + 12345, bits
// 16..30.
struct Lcg {
    uint32_t state;
    int operator()() {
        // The unsigned state wraps at 32 bits, which is part of the sequence. Seed 1 becomes
        // 1103527590, and its upper bits give 16838 as the first draw. Draws run from 0 to 32767.
        state = state * 1103515245u + 12345u;
        return int((state >> 16) & 0x7FFF);
    }
};

TEST(PixelShifter, NothingMovesWithoutDistanceOrProbabilityOrRange) {
    TestHost host;
    PixWorld img(8, 6);
    struct Case {
        double probability, distance;
        ShiftBiasType bias;
    };
    // Distance 0.1 on 8 columns is a range of 0: every swap is with itself.
    for (Case c : {Case{0, 0.5, kShiftShuffled}, Case{1, 0, kShiftSorted},
                   Case{1, 0.1, kShiftShuffled}, Case{1, 0.1, kShiftConverging}}) {
        Numbered(img);
        PixelShifter s(&host, ShortRect(0, 0, 6, 8), nullptr);
        // Having nothing to do still counts as success: Shift returns true and the pixels stay
        // where they were.
        EXPECT_TRUE(
            s.Shift(img, c.probability, c.distance, 0, ShortPoint(3, 4), kShiftRandom, c.bias, 5));
        EXPECT_TRUE(Unchanged(img)) << c.probability << " " << c.distance;
    }
}

TEST(PixelShifter, SwapsStayInsideTheRegionAndKeepItsPixels) {
    TestHost host;
    host.fFieldRendering = true;
    PixWorld img(12, 10);
    // The rectangle is given as top, left, bottom, right, with bottom and right exclusive. Six
    // columns at distance 3.0 give a range of 18, so displacements reach about 9 either way and
    // overshoot the region from any pixel in it.
    const ShortRect region(2, 3, 8, 9); // rows 2..7, columns 3..8
    for (ShiftBiasType bias : {kShiftShuffled, kShiftConverging})
        for (ShiftType type : {kShiftRandom, kShiftDirectional, kShiftRadial}) {
            Numbered(img);
            PixelShifter s(&host, region, nullptr);
            ASSERT_TRUE(s.Shift(img, 1, 3.0, 0.7, ShortPoint(4, 5), type, bias, 21));
            std::multiset<std::pair<int, int>> inside;
            bool moved = false;
            for (SInt32 y = 0; y < 10; ++y)
                for (SInt32 x = 0; x < 12; ++x) {
                    const auto o = Origin(img, y, x);
                    const bool in = y >= 2 && y < 8 && x >= 3 && x < 9;
                    if (!in) {
                        EXPECT_EQ(std::make_pair(int(x), int(y)), o);
                        continue;
                    }
                    // One displaced pixel is enough. Without this flag a Shift that did nothing
                    // would pass the other checks.
                    moved |= o != std::make_pair(int(x), int(y));
                    EXPECT_TRUE(o.second >= 2 && o.second < 8 && o.first >= 3 && o.first < 9);
                    inside.insert(o);
                }
            EXPECT_TRUE(moved) << int(bias) << " " << int(type);
            const std::set<std::pair<int, int>> distinct(inside.begin(), inside.end());
            // The region holds 6 x 6 = 36 pixels. The set drops repeated origins, so 36 distinct
            // ones mean that no swap copied one pixel over another.
            EXPECT_EQ(36u, distinct.size());
        }
}

// A 3 x 4 region at the origin converging on (0, 0): the point is taken as
// (1, 1), the far band is the bottom row and its middle pixel is the only
// one never visited.
TEST(PixelShifter, ConvergingOrderVisitsAllButTheFarBandMiddle) {
    // The set counts distinct pixels, while the vector keeps the sequence with any repeats. Both
    // are needed, since a walk may come back to a pixel.
    std::set<std::pair<int, int>> visited;
    std::vector<std::pair<int, int>> order;
    // The bounds here are left, top, right, bottom and inclusive, unlike the rectangle given to
    // the shifter: 0 to 2 and 0 to 3 make 12 pixels, of which 11 are visited.
    PixelShifter::ConvergingOrder(0, 0, 2, 3, 0, 0, [&](SInt32 x, SInt32 y) {
        visited.insert({x, y});
        order.push_back({x, y});
    });
    EXPECT_EQ(11u, visited.size());
    EXPECT_EQ(0u, visited.count({1, 3}));
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(std::make_pair(0, 3), order[0]);
    EXPECT_EQ(std::make_pair(2, 3), order[1]);
    for (auto p : order)
        EXPECT_TRUE(p.first >= 0 && p.first <= 2 && p.second >= 0 && p.second <= 3);
}

TEST(PixelShifter, ConvergingOrderCoversLargerRegionsAndSkipsThinOnes) {
    struct Case {
        SInt32 l, t, r, b, h, v;
        int visits; // distinct pixels visited; -1: some
    };
    // 5 x 5 about its centre: every pixel; an off-centre point or one outside
    // the region (held to its edge) stays inside it; under 3 on a side: none.
    for (Case c :
         {Case{0, 0, 4, 4, 2, 2, 25}, Case{2, 1, 8, 5, 3, 4, -1}, Case{2, 1, 8, 5, 100, -40, -1},
          Case{0, 0, 1, 9, 0, 0, 0}, Case{0, 0, 9, 1, 5, 0, 0}}) {
        std::set<std::pair<int, int>> visited;
        // This stays true when the callback is never called, so for the thin regions it is the
        // count of 0 that decides.
        bool inside = true;
        PixelShifter::ConvergingOrder(c.l, c.t, c.r, c.b, c.h, c.v, [&](SInt32 x, SInt32 y) {
            visited.insert({x, y});
            inside &= x >= c.l && x <= c.r && y >= c.t && y <= c.b;
        });
        EXPECT_TRUE(inside) << c.l << "," << c.t;
        if (c.visits >= 0)
            EXPECT_EQ(size_t(c.visits), visited.size()) << c.l << "," << c.t;
        else
            EXPECT_GT(visited.size(), 20u) << c.h << "," << c.v;
    }
}

// The swaps written out from their rules, over the converging order's
// visits, with the generator above: gate draw, then the displacement draws;
// reflections at the region's edges (through the corner for directions);
// then the clamp.
TEST(PixelShifter, SwapsFollowTheirDrawsAndReflections) {
    // These are inclusive bounds, hence the + 1 on bottom and right where the shifter gets its
    // rectangle.
    const SInt32 L = 1, T = 2, R = 6, B = 5; // columns 1..6, rows 2..5
    const double probability = 0.7, distance = 1.7, angle = 0.6;
    for (ShiftType type : {kShiftRandom, kShiftDirectional, kShiftRadial}) {
        TestHost host;
        PixWorld img(9, 8), expect(9, 8);
        Numbered(img);
        Numbered(expect);
        const ShortPoint centre(3, 4);
        PixelShifter s(&host, ShortRect(T, L, B + 1, R + 1), nullptr);
        ASSERT_TRUE(s.Shift(img, probability, distance, angle, centre, type, kShiftConverging, 31));

        Lcg rand{31};
        // With 0.7 the threshold is 22936, so draws from 0 to 22935 pass the gate. A pixel that
        // fails has used one draw, and the next visit goes on from there.
        const int threshold = int(probability * 32767);
        // The range follows the column count, for rows too: 6 x 1.7 cuts to 10 and half is 5.
        // Scaling a draw to 0..10 and taking off 5 gives a displacement between -5 and 5.
        const int range = int(6 * distance), half = range / 2;
        const double scale = range / 32767.0;
        auto visit = [&](SInt32 c, SInt32 r) {
            if (rand() >= threshold)
                return;
            long long x, y;
            if (type == kShiftRandom) {
                // Column and row take one draw each, column first. Swapping these two lines would
                // pair the draws differently and break the match from the first moved pixel on.
                x = c + (long long)(rand() * scale) - half;
                y = r + (long long)(rand() * scale) - half;
                if (x > R)
                    x = 2 * R - x;
                if (x < L)
                    x = 2 * L - x;
                if (y > B)
                    y = 2 * B - y;
                if (y < T)
                    y = 2 * T - y;
            } else {
                double ux = std::cos(angle), uy = std::sin(angle);
                if (type == kShiftRadial) {
                    const double vx = c - centre.h, vy = r - centre.v;
                    // The floor on the length avoids dividing zero by zero at the centre. There
                    // the direction becomes (0, 0), so the pixel swaps with itself, yet its
                    // displacement draw is still used up.
                    const double len = std::max(std::sqrt(vx * vx + vy * vy), 1e-5);
                    ux = vx / len;
                    uy = vy / len;
                }
                const double e = rand() * scale - half;
                x = c + (long long)std::trunc(e * ux);
                y = r + (long long)std::trunc(e * uy);
                // The four tests run in sequence and each sees the result of the one before.
                // Target (8, 3) passes the right edge and becomes (4, 7); that is below the bottom
                // edge and turns back into (8, 3), which the clamp then holds at (6, 3).
                if (x > R)
                    x = 2 * R - x, y = 2 * B - y;
                if (x < L)
                    x = 2 * L - x, y = 2 * T - y;
                if (y > B)
                    x = 2 * R - x, y = 2 * B - y;
                if (y < T)
                    x = 2 * L - x, y = 2 * T - y;
            }
            // One reflection can overshoot the opposite edge in a range this wide. Row 2 moved by
            // -5 is -3, reflects to 7, and only the clamp brings it back to row 5.
            x = std::clamp<long long>(x, L, R);
            y = std::clamp<long long>(y, T, B);
            std::swap(expect.LineStart(r)[c], expect.LineStart(SInt32(y))[x]);
        };
        // The walk fixes which pixel gets which draws, and later swaps move pixels already
        // swapped, so the replay needs the same visiting order as the shifter.
        PixelShifter::ConvergingOrder(L, T, R, B, centre.h, centre.v, visit);
        for (SInt32 y = 0; y < 8; ++y)
            for (SInt32 x = 0; x < 9; ++x)
                EXPECT_EQ(Origin(expect, y, x), Origin(img, y, x))
                    << int(type) << " " << x << "," << y;
    }
}

TEST(PixelShifter, SortedVariantIsAPermutationEvenForHugeDistances) {
    TestHost host;
    PixWorld img(9, 7);
    // 1e6 makes d far above 32767, where d x c no longer fits 32 bits.
    for (double distance : {3.0, 1e6, 1e300})
        for (ShiftType type : {kShiftRandom, kShiftDirectional, kShiftRadial}) {
            Numbered(img);
            // The region is a single pixel, yet the image below is expected to change while
            // staying a permutation. That takes at least two pixels, so the sorted variant is not
            // confined to the region.
            PixelShifter s(&host, ShortRect(1, 1, 2, 2), nullptr);
            ASSERT_TRUE(s.Shift(img, 0.5, distance, 0.4, ShortPoint(3, 4), type, kShiftSorted, 77));
            EXPECT_TRUE(IsPermutation(img)) << distance << " " << int(type);
            // Saturated targets all tie and keep their order.
            if (distance < 1e300) {
                EXPECT_FALSE(Unchanged(img)) << distance << " " << int(type);
            }
        }
    Numbered(img);
    PixelShifter s(&host, ShortRect(0, 0, 7, 9), nullptr);
    // A type of 3 is refused with false before any pixel moves, unlike the cases with nothing to
    // do, which return true.
    EXPECT_FALSE(s.Shift(img, 1, 0.5, 0, ShortPoint(), ShiftType(3), kShiftSorted, 1));
    EXPECT_TRUE(Unchanged(img));
}

// Along angle 0 the targets are origin x + d with d = trunc(rand x distance
// x reach / 32767): each row ends up ordered by target, equal ones in origin
// order; d runs far past 32767 here.
TEST(PixelShifter, SortedDirectionalShiftOrdersEveryRowByTarget) {
    TestHost host;
    const SInt32 w = 6, h = 3;
    PixWorld img(w, h);
    Numbered(img);
    // The full displacement is 1e5 x 2.4 = 240000 for the largest draw. Seed 9 draws 20472 first,
    // so the pixel in column 0 of row 0 gets target 149945.
    const double distance = 1e5, reach = 0.4 * 6;
    PixelShifter s(&host, ShortRect(0, 0, h, w), nullptr);
    ASSERT_TRUE(s.Shift(img, 1, distance, 0, ShortPoint(), kShiftDirectional, kShiftSorted, 9));
    Lcg rand{9};
    // The generator runs on from row to row, one draw a pixel from left to right. No gate draw is
    // spent here, unlike in the swapping variants.
    for (SInt32 y = 0; y < h; ++y) {
        std::vector<std::pair<long long, int>> targets;
        for (SInt32 x = 0; x < w; ++x)
            targets.push_back({x + (long long)std::trunc(rand() * distance * reach / 32767), x});
        // Only the target is compared. The stable sort keeps equal targets in column order; a
        // plain sort could exchange them and differ from the shifter.
        std::stable_sort(targets.begin(), targets.end(),
                         [](auto& a, auto& b) { return a.first < b.first; });
        for (SInt32 x = 0; x < w; ++x)
            EXPECT_EQ(std::make_pair(targets[size_t(x)].second, int(y)), Origin(img, y, x))
                << x << "," << y;
    }
}

TEST(PixelShifter, SortedVariantWithoutMemoryPostsTheAlertAndLeavesTheImage) {
    TestHost host;
    PixWorld img(5, 4);
    Numbered(img);
    PixelShifter s(&host, ShortRect(0, 0, 4, 5), nullptr);
    bool result = false;
    {
        // The refusal lasts for this block only, so the checks after it can allocate again.
        ScopedNothrowNewRefusal refuse;
        result = s.Shift(img, 1, 0.8, 0, ShortPoint(), kShiftRandom, kShiftSorted, 3);
    }
    // A sort that cannot get its memory still returns true. The caller learns of it from the
    // host's alert status, not from the result.
    EXPECT_TRUE(result);
    EXPECT_TRUE(host.GetMemoryAlertStatus());
    EXPECT_TRUE(Unchanged(img));
}

} // namespace
