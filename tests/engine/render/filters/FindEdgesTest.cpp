// Edge finding: the lit kernels against the compass table and the mixes
// worked out here, and the edge map against a direct 3 x 3 sum.
#include "PixelGrids.h"
#include "ScopedProcessorCount.h"
#include "TestHost.h"
#include "image/ProcessMap.h"
#include "render/filters/FindEdges.h"
#include "render/filters/TwoDConvolution.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <vector>

using namespace zkt;
using namespace pixtest;

namespace {

using Taps = std::array<SInt32, 9>;

// Checks edge finding from its taps to its maps. Direction, elevation and the field flag become
// nine taps, which are compared with this table and with mixes of it. The maps made with those
// taps are then compared with a direct sum or with TwoDConvolution given the same taps. The last
// tests cover the step run for each row and the answer on whether the maps are written whole.
// Entry s of the table is the kernel for 45 * s degrees, stored row by row with the centre at
// index 4.
const Taps kCompass[8] = {{-800, 800, 800, -800, -1600, 800, -800, 800, 800},
                          {-800, -800, 800, -800, -1600, 800, 800, 800, 800},
                          {-800, -800, -800, 800, -1600, 800, 800, 800, 800},
                          {800, -800, -800, 800, -1600, -800, 800, 800, 800},
                          {800, 800, -800, 800, -1600, -800, 800, 800, -800},
                          {800, 800, 800, 800, -1600, -800, 800, -800, -800},
                          {800, 800, 800, 800, -1600, 800, -800, -800, -800},
                          {800, 800, 800, -800, -1600, 800, -800, -800, 800}};
// With the light overhead the eight neighbours weigh the same, so direction no longer matters. The
// centre is -8 * 800, which keeps the sum at zero.
const Taps kOverhead = {800, 800, 800, 800, -6400, 800, 800, 800, 800};

Taps Made(float direction, float elevation, bool field) {
    Taps t{};
    FindEdges::MakeTaps(direction, elevation, field, t.data());
    return t;
}

// Mixed between two neighbouring compass kernels at angle a in [0, 360).
Taps Between(double a) {
    // At 100 degrees s is 2 and f is 10 / 45. The angle must stay below 360, or s would index past
    // the table; the next entry wraps, so 359 mixes entries 7 and 0.
    const int s = int(a / 45.0);
    const double f = (a - 45.0 * s) / 45.0;
    Taps t{};
    SInt32 sum = 0;
    for (int i = 0; i < 9; ++i) {
        t[i] = SInt32(
            std::trunc(float(f) * kCompass[(s + 1) % 8][i] + (1.0f - float(f)) * kCompass[s][i]));
        sum += t[i];
    }
    // Cutting each tap toward zero can leave a small sum. The centre absorbs it, so a flat area
    // still gives zero: a sum of 1 turns -1600 into -1601.
    t[4] -= sum;
    return t;
}

void Noise(const PixWorld& w, UInt32 seed) {
    for (SInt32 y = 0; y < w.Height(); ++y)
        for (SInt32 x = 0; x < w.Width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            // Alpha is held at full, and the modulus is full + 1 so that colours can reach the
            // maximum too.
            const int full = int(kEngineChannelMax);
            Put(w, y, x,
                Pixel({full, int((seed >> 4) % (full + 1)), int((seed >> 12) % (full + 1)),
                       int((seed >> 20) % (full + 1))}));
        }
}

} // namespace

TEST(FindEdges, KernelsFromDirectionAndElevation) {
    for (int s = 0; s < 8; ++s) {
        EXPECT_EQ(kCompass[s], Made(45.0f * s, 0, false)) << s;
        // The extra 10 degrees takes the direction off the compass points, where a leftover share
        // of it would show.
        EXPECT_EQ(kOverhead, Made(45.0f * s + 10, 1, false)) << s;
        SInt32 sum = 0;
        for (SInt32 v : kCompass[s])
            sum += v;
        EXPECT_EQ(0, sum);
    }
    // Halfway between entries 0 and 1, the two taps with opposite signs cancel to 0 and the rest
    // are unchanged.
    EXPECT_EQ((Taps{-800, 0, 800, -800, -1600, 800, 0, 800, 800}), Made(22.5f, 0, false));
    EXPECT_EQ(Made(315, 0, false), Made(-45, 0, false));
    // Whole turns in either direction must land on entry 0.
    for (float a : {-360.0f, 0.0f, 360.0f, 720.0f})
        EXPECT_EQ(kCompass[0], Made(a, 0, false)) << a;
    for (float a : {10.0f, 100.0f, 200.0f, 299.0f, 359.0f}) {
        const Taps t = Made(a, 0, false);
        EXPECT_EQ(Between(a), t) << a;
        SInt32 sum = 0;
        for (SInt32 v : t)
            sum += v;
        EXPECT_EQ(0, sum) << a;
    }
    // Half elevation: halfway to the overhead kernel, truncated.
    const Taps mid = Made(0, 0.5f, false);
    // The centre, for example, is half of -6400 plus half of -1600, or -4000.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(SInt32(std::trunc(0.5f * kOverhead[i] + 0.5f * kCompass[0][i])), mid[i]);
    // Fields: 45 degrees looks like atan(1/2); 90 and 0 stay as they are.
    const double seen = std::atan(0.5) * 180.0 / 3.14159265358979323846;
    // The tangent is halved: 45 degrees becomes about 26.57, which lies 0.59 of the way from entry
    // 0 to entry 1. At 225 the same shift applies half a turn further on.
    EXPECT_EQ(Between(seen), Made(45, 0, true));
    EXPECT_EQ(Between(180.0 + seen), Made(225, 0, true));
    EXPECT_EQ(kCompass[2], Made(90, 0, true));
    EXPECT_EQ(kCompass[0], Made(0, 0, true));
}

TEST(FindEdges, EdgeMapIsTheDirectSumOfTheLitKernel) {
    ScopedProcessorCount pin(4);
    TestHost host;
    // Makes the search build its taps for fields, which is why the expected taps below are made
    // with true.
    host.fFieldRendering = true;
    PixWorld src(29, 17), dest(29, 17);
    Noise(src, 5u);
    FindEdgesDataBlock data;
    data.channel = kConvolutionGreen;
    data.direction = 45;
    data.elevation = 0.25f;
    // Maps take height first, while PixWorld takes width first.
    ProcessMap map(17, 29, kProcessMapLevels);
    FindEdges edges(&host, src, dest, &data, &map);
    ASSERT_TRUE(edges.IsValid());
    const Taps k = Made(45, 0.25f, true);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(k[i], edges.GetTwoDConvolution()->Tap(i / 3, i % 3));
    EXPECT_FALSE(edges.RenderEdges());
    for (SInt32 y = 0; y < 17; ++y)
        for (SInt32 x = 0; x < 29; ++x) {
            SInt64 sum = 0;
            // Neighbours outside the image repeat the nearest edge pixel: at row 0 the upper taps
            // read row 0 again. Index 2 is green, the channel chosen above. The map holds the raw
            // sum, with no division.
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    sum += SInt64(k[i * 3 + j]) *
                           At(src, std::clamp(y + i - 1, 0, 16), std::clamp(x + j - 1, 0, 28))[2];
            ASSERT_EQ(sum, map.MapValue(y, x)) << y << ", " << x;
        }
}

TEST(FindEdges, MapsAndChannelMapsRunTheLitKernel) {
    TestHost host;
    PixWorld src(23, 19), dest(23, 19);
    Noise(src, 8u);
    FindEdgesDataBlock data;
    data.direction = 200;
    data.elevation = 0.1f;
    const Taps k = Made(200, 0.1f, false);
    ProcessMap input(19, 23, kProcessMapLevels);
    // The remainder by 1025 keeps the input levels within 0 to 1024.
    for (SInt32 y = 0; y < 19; ++y)
        for (SInt32 x = 0; x < 23; ++x)
            input.SetMapValue(y, x, (x * 131 + y * 57) % 1025);
    for (bool quarter : {false, true}) {
        ProcessMap ours(19, 23, kProcessMapLevels), theirs(19, 23, kProcessMapLevels);
        FindEdges edges(&host, src, dest, &data, &ours);
        ASSERT_TRUE(edges.IsValid());
        EXPECT_FALSE(edges.RenderProcessMap(&input, quarter));
        // The reference gets the same taps, channel and quarter flag, so a difference can only
        // come from how the search sets up or runs its convolution.
        TwoDConvolution conv(&host, k.data(), 0, dest, &theirs, SInt32(data.channel));
        EXPECT_FALSE(conv.ConvolveProcessMap(input, quarter));
        for (SInt32 y = 0; y < 19; ++y)
            for (SInt32 x = 0; x < 23; ++x)
                ASSERT_EQ(theirs.MapValue(y, x), ours.MapValue(y, x)) << quarter;
    }
    std::vector<ProcessMap> ours, theirs;
    for (int m = 0; m < 4; ++m) {
        ours.emplace_back(19, 23, kProcessMapLevels);
        theirs.emplace_back(19, 23, kProcessMapLevels);
    }
    // The pointers are taken once both vectors are full, since a later emplace_back could move the
    // maps and leave them dangling.
    ProcessMap* a[4] = {&ours[0], &ours[1], &ours[2], &ours[3]};
    ProcessMap* b[4] = {&theirs[0], &theirs[1], &theirs[2], &theirs[3]};
    FindEdges lines(&host, src, dest, &data, a, eTwoDMapsColoursAndAlpha);
    ASSERT_TRUE(lines.IsValid());
    EXPECT_FALSE(lines.RenderEdgeLines());
    TwoDConvolution conv(&host, k.data(), dest, b, eTwoDMapsColoursAndAlpha);
    EXPECT_FALSE(conv.ConvolveImageToChannelMaps(src));
    for (int m = 0; m < 4; ++m)
        for (SInt32 y = 0; y < 19; ++y)
            for (SInt32 x = 0; x < 23; ++x)
                ASSERT_EQ(theirs[m].MapValue(y, x), ours[m].MapValue(y, x)) << m;
}

TEST(FindEdges, ChannelMapRowsAreWholeWhenTheirStepRuns) {
    ScopedProcessorCount pin(4);
    TestHost host;
    constexpr SInt32 kWidth = 31, kHeight = 45;
    PixWorld src(kWidth, kHeight), dest(kWidth, kHeight);
    Noise(src, 11u);
    FindEdgesDataBlock data;
    data.direction = 120;
    data.elevation = 0.3f;
    std::vector<ProcessMap> plain, stepped;
    for (int m = 0; m < 3; ++m) {
        plain.emplace_back(kHeight, kWidth, kProcessMapLevels);
        stepped.emplace_back(kHeight, kWidth, kProcessMapLevels);
        // Left over from before: the search must clear it.
        stepped.back().Set(77);
    }
    ProcessMap* a[4] = {&plain[0], &plain[1], &plain[2], nullptr};
    ProcessMap* b[4] = {&stepped[0], &stepped[1], &stepped[2], nullptr};
    // The run without a step gives the reference maps.
    ASSERT_FALSE(FindEdges(&host, src, dest, &data, a, eTwoDMapsColours).RenderEdgeLines());
    // Each row seen by the step, once, as the maps end.
    std::vector<std::vector<SInt32>> seen(kHeight);
    // Rows may be stepped from several threads. Each row has its own entry in vectors sized
    // beforehand, and the counters are atomic, so even a row stepped twice is counted properly.
    std::vector<std::atomic<int>> calls(kHeight);
    FindEdges edges(&host, src, dest, &data, b, eTwoDMapsColours);
    // Copies the row from all three maps at the moment the step runs, so a row passed on too early
    // keeps its unfinished values here even if the maps are completed later.
    ASSERT_FALSE(edges.RenderEdgeLines([&](SInt32 y) {
        ++calls[size_t(y)];
        for (int m = 0; m < 3; ++m)
            for (SInt32 x = 0; x < kWidth; ++x)
                seen[size_t(y)].push_back(stepped[size_t(m)].MapValue(y, x));
    }));
    for (SInt32 y = 0; y < kHeight; ++y) {
        ASSERT_EQ(1, calls[size_t(y)].load()) << y;
        std::vector<SInt32> want;
        for (int m = 0; m < 3; ++m)
            for (SInt32 x = 0; x < kWidth; ++x) {
                // Built in the same order as the step's copy, map by map and then along x, so the
                // two lists can be compared directly.
                want.push_back(plain[size_t(m)].MapValue(y, x));
                ASSERT_EQ(want.back(), stepped[size_t(m)].MapValue(y, x)) << m << ", " << y;
            }
        ASSERT_EQ(want, seen[size_t(y)]) << y;
    }
}

TEST(FindEdges, ChannelMapsAreWrittenWholeOnlyWhenTheyFitTheFrame) {
    TestHost host;
    constexpr SInt32 kWidth = 9, kHeight = 7;
    PixWorld dest(kWidth, kHeight), same(kWidth, kHeight), other(kWidth + 1, kHeight);
    FindEdgesDataBlock data;
    struct Case {
        const char* what;
        SInt32 mapHeight, mapWidth;
        const PixWorld* source;
        bool whole;
    };
    // Only the width has slack: maps may be wider than the frame, but their height must equal the
    // frame's and the source must be the frame's size.
    const Case cases[] = {{"the frame's size", kHeight, kWidth, &same, true},
                          {"wider maps", kHeight, kWidth + 2, &same, true},
                          {"a row more", kHeight + 1, kWidth, &same, false},
                          {"a row less", kHeight - 1, kWidth, &same, false},
                          {"a column less", kHeight, kWidth - 1, &same, false},
                          {"a source of another size", kHeight, kWidth, &other, false}};
    for (const Case& c : cases) {
        std::vector<ProcessMap> maps;
        for (int m = 0; m < 3; ++m)
            maps.emplace_back(c.mapHeight, c.mapWidth, kProcessMapLevels);
        ProcessMap* list[4] = {&maps[0], &maps[1], &maps[2], nullptr};
        FindEdges edges(&host, *c.source, dest, &data, list, eTwoDMapsColours);
        // Only the answer is tested and nothing is rendered, so the maps that do not fit are never
        // written by a search here.
        EXPECT_EQ(c.whole, edges.WritesEveryEdgeLineValue()) << c.what;
    }
}
