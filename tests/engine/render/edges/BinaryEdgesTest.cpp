// Binary edges and strokes: the stroke passes, their fractional mix and the
// width-map mix worked out from a square's outline, the growing passes, and
// the refusals.
#include "EdgeTestMaps.h"
#include "PixelGrids.h"
#include "ScopedProcessorCount.h"
#include "TestHost.h"
#include "foundation/LRefusal.h"
#include "image/ChannelProcessMap.h"
#include "jobs/LensFlareTestParms.h"
#include "render/edges/BinaryEdges.h"
#include "zktport/Statuses.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <tuple>
#include <type_traits>

using namespace zkt;
using namespace maptest;
using edgetest::Direct;
using edgetest::Kernel;

namespace {

// The square on rows and columns 3 to 8 leaves three transparent cells on each side. A 3 x 3 pass
// spreads a stroke by one cell, so three passes just reach the border of the map.
constexpr int kSize = 12;
// On a map of 1 inside the square and 0 outside, this gives 2 at the square's corners, 1 along its
// sides, 0 in the interior and -1 in the cells that touch a side from outside. The cells diagonal
// to a corner stay 0.
const Kernel kLaplacian4 = {0, -1, 0, -1, 4, -1, 0, -1, 0}; // type 1
// The weights add up to 16, so a pass carries four extra bits. The shifts in the expected values
// below remove them again.
const Kernel kBinomial = {1, 2, 1, 2, 4, 2, 1, 2, 1};       // type 4
constexpr SInt32 kClip = 4000;

// Opaque inside rows and columns 3..8, transparent around.
bool Inside(int y, int x) {
    return y >= 3 && y <= 8 && x >= 3 && x <= 8;
}

PixWorld SquareImage() {
    PixWorld w(ShortRect(0, 0, kSize, kSize));
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            pixtest::Put(w, y, x, pixtest::Pixel({Inside(y, x) ? pixtest::kFull : 0, 0, 0, 0}));
    return w;
}

// The stroke widths and the shadow width are left as the block sets them up. Tests that don't set
// a width expect the bare initial stroke, so they rely on those defaults asking for no stroke
// pass.
BinaryEdgesDataBlock Settings() {
    BinaryEdgesDataBlock s;
    s.channel = kConvolutionAlpha;
    s.edgeKernel = 1;
    s.edgeLevel = 128;
    s.strokeKernel = 4;
    s.strokeClip = kClip;
    s.preBlurIterations = 1;
    s.preBlurGamma = 1;
    s.preBlurWhite = 255;
    s.initStrokeFirst = 0;
    s.initStrokeSecond = 2;
    s.initStrokeLevel = 64;
    return s;
}

// The initial stroke's table for first 0, second 2, level 64: codes of 2
// and more give the level, 1 half of it, the rest 0.
SInt32 Stroke(SInt32 code) {
    // Codes from -8 to 8 become table indices 0 to 16, and anything further out takes the end
    // entry. With these constants b is min(9, 8) = 8.
    const int i = std::clamp(code, -8, 8) + 8;
    const int first = 0, second = 2;
    const float level = 64;
    const int b = std::min(second + 7, first + 8);
    if (i >= second + 8)
        return SInt32(level);
    // Only index 9, which is code 1, gets here: 64 * (9 - 8) / (2 - 8 + 8) = 32. Corners of the
    // square, code 2, have already returned 64.
    if (i > b)
        return SInt32(level * float(i - b) / float(second - b + 8));
    return 0;
}

MapGrid Map(const std::function<SInt32(int, int)>& f) {
    MapGrid g(kSize, std::vector<SInt32>(kSize));
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            g[y][x] = f(y, x);
    return g;
}

// The expected maps start from this edge map, worked out by the direct sum and not by the class
// under test. The static is built once and handed out by reference, so callers must not change it.
const MapGrid& Edges() {
    static const MapGrid e =
        Direct(Map([](int y, int x) { return Inside(y, x) ? 1 : 0; }), kLaplacian4);
    return e;
}

// The stroke passes: the first from the initial stroke, each next one from
// the last clipped.
std::vector<MapGrid> Passes(const MapGrid& initial, int count) {
    // Entry i holds the result after i passes, with the untouched initial stroke at index 0. The
    // stored passes are not clipped; the ceiling is applied only to the copy that feeds the next
    // pass. At the corner (3,3) the first pass gives 384 and the second 4224, so the third pass
    // reads 4000 there while p[2] keeps 4224.
    std::vector<MapGrid> p{initial};
    for (int i = 1; i <= count; ++i)
        p.push_back(
            Direct(i == 1 ? initial : Direct(p[i - 1], {0, 0, 0, 0, 1, 0, 0, 0, 0}, true, kClip),
                   kBinomial));
    return p;
}

MapGrid Combine(const MapGrid& a, const MapGrid& b,
                const std::function<SInt32(SInt32, SInt32)>& f) {
    MapGrid g = a;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            g[y][x] = f(a[y][x], b[y][x]);
    return g;
}

// Runs the whole process on the square image and copies the output into a plain grid, because the
// map belongs to the local edges object and goes away with it. A true answer from
// MakeEdgesAndStroke means it stopped early, so it is expected to be false.
MapGrid Outline(BinaryEdgesDataBlock s, ProcessMap* widthMap = nullptr) {
    TestHost host;
    const PixWorld image = SquareImage();
    BinaryEdges edges(&host, s, widthMap);
    EXPECT_FALSE(edges.MakeEdgesAndStroke(image));
    return Values(*edges.GetOutput());
}

} // namespace

TEST(BinaryEdges, FixedAndFractionalStrokeWidths) {
    const MapGrid initial = Map([](int y, int x) { return Stroke(Edges()[y][x]); });
    const std::vector<MapGrid> p = Passes(initial, 3);
    // The weight w is out of 256, eight bits, and the passes carry four more from the kernel,
    // hence the shift by 12. At the corner a width of 1.5 gives (128 * 384 + 128 * 4224) >> 12 =
    // 144.
    auto mix = [&](int w, int first, int second) {
        return Combine(p[first], p[second],
                       [w](SInt32 a, SInt32 b) { return (w * a + (256 - w) * b) >> 12; });
    };
    // A width is rounded up to the number of passes, and the weight of the pass before is 256
    // times the part that was rounded off. For 2.25 that is three passes with 0.75 * 256 = 192 on
    // the second. A whole width gives the earlier pass no weight.
    struct Case {
        float width;
        MapGrid expected;
    } cases[] = {{0.0f, initial}, // no stroke pass
                 {1.0f, mix(0, 0, 1)},
                 {0.5f, mix(128, 0, 1)}, // one pass, mixed with the initial stroke
                 {1.5f, mix(128, 1, 2)}, // the mean of two passes
                 {2.0f, mix(0, 1, 2)},   // the second pass alone
                 {2.25f, mix(192, 2, 3)}};
    for (const Case& c : cases) {
        BinaryEdgesDataBlock s = Settings();
        s.minWidth = s.maxWidth = c.width;
        EXPECT_EQ(c.expected, Outline(s)) << c.width;
    }
    // Only the square's outline is stroked.
    EXPECT_EQ(0, p[1][0][0]);
    EXPECT_EQ(0, p[1][5][5]);
    EXPECT_LT(0, p[1][3][3]);
}

TEST(BinaryEdges, AWidthMapPicksAndMixesThePasses) {
    const MapGrid initial = Map([](int y, int x) { return Stroke(Edges()[y][x]); });
    const std::vector<MapGrid> p = Passes(initial, 4);
    // Columns by width-map value; the last columns read past 1024 and below 0.
    const SInt32 values[kSize] = {0, 256, 512, 1024, 0, 256, 512, 1024, 768, 5000, -7, 128};
    ChannelProcessMap widths(kSize, kSize, false, true);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            widths.SetMapValue(y, x, values[x]);
    BinaryEdgesDataBlock s = Settings();
    s.minWidth = 1;
    s.maxWidth = 3;
    {
        TestHost host;
        BinaryEdges edges(&host, s, &widths);
        EXPECT_TRUE(edges.IsVariableWidth());
        EXPECT_EQ(1, edges.GetMinWhole());
        // The upper whole width is one past the maximum of 3.
        EXPECT_EQ(4, edges.GetMaxWhole());
        EXPECT_EQ(7, edges.GetMapCount());
    }
    const MapGrid out = Outline(s, &widths);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const UInt32 w1 = UInt32(p[1][y][x]), w2 = UInt32(p[2][y][x]), w3 = UInt32(p[3][y][x]);
            SInt32 expected = 0;
            // Whole widths take one pass and drop only the kernel's four bits. The mixes use
            // weights out of 1024, ten bits more, so they shift by 14.
            switch (std::clamp(values[x], 0, 1024)) {
            case 0:
                expected = SInt32(w1 >> 4);
                break;
            case 512:
                expected = SInt32(w2 >> 4);
                break;
            case 1024:
                expected = SInt32(w3 >> 4);
                break;
            case 256:
                expected = SInt32((w1 + w2) * 512 >> 14);
                break;
            case 768:
                expected = SInt32((w2 + w3) * 512 >> 14);
                break;
            case 128: // width 1.25
                // A quarter of the way from the first pass to the second. The unsigned difference
                // can't wrap: the first pass stays below the ceiling and the kernel's centre
                // weight is 4, so w2 is at least 4 * w1.
                expected = SInt32(((w2 - w1) * 256 + w1 * 1024) >> 14);
                break;
            }
            EXPECT_EQ(expected, out[y][x]) << y << "," << x;
        }
}

TEST(BinaryEdges, GrowingOutwardAndInward) {
    const MapGrid& e = Edges();
    BinaryEdgesDataBlock s = Settings();
    // One pass outward: the ring just outside the square, as a binary map.
    s.shadowWidth = 1;
    // The negative edge codes mark the outer ring. It enters the stroke table as 1 and so comes
    // out at 32 everywhere, without the four cells diagonal to the corners, whose code is 0.
    EXPECT_EQ(Map([&](int y, int x) { return Stroke(e[y][x] < 0 ? 1 : 0); }), Outline(s));

    // One pass inward: the inner ring's own edges, where they fall inside
    // the square, as depths.
    s.shadowWidth = -1;
    const MapGrid inner =
        Direct(Map([&](int y, int x) { return e[y][x] > 0 ? 1 : 0; }), kLaplacian4);
    // The outer ring also gets negative values from the second edge pass, and the test on e keeps
    // it out. Of the cells left, (4,4) touches the inner ring on two sides, giving depth 2 and a
    // stroke of 64, while (4,5) touches it once and gets 32.
    EXPECT_EQ(Map([&](int y, int x) {
                  const SInt32 v = inner[y][x];
                  return Stroke(v < 0 && e[y][x] >= 0 ? -v : 0);
              }),
              Outline(s));
}

TEST(BinaryEdges, WhatDecidesAVariableWidth) {
    ChannelProcessMap map(kSize, kSize, false, true);
    struct Case {
        bool withMap;
        float minWidth, maxWidth;
        ConvolutionChannel channel;
        bool variable;
        // A variable width needs a map, two different widths and a channel other than the map
        // input, where the same map serves as the picture instead. The order of the two widths
        // doesn't matter, as the 3 to 1 row shows. These objects are only built and asked, never
        // run, so they need no host.
        SInt32 count;
    } cases[] = {{true, 1, 3, kConvolutionAlpha, true, 7},
                 {true, 3, 1, kConvolutionAlpha, true, 7},
                 {true, 2, 2, kConvolutionAlpha, false, 4},
                 {false, 1, 3, kConvolutionAlpha, false, 4},
                 {true, 1, 3, kBinaryEdgesMapInput, false, 4},
                 {true, 0.5f, 2.5f, kConvolutionAlpha, true, 7}};
    for (const Case& c : cases) {
        BinaryEdgesDataBlock s = Settings();
        s.minWidth = c.minWidth;
        s.maxWidth = c.maxWidth;
        s.channel = c.channel;
        BinaryEdges edges(nullptr, s, c.withMap ? &map : nullptr);
        EXPECT_EQ(c.variable, edges.IsVariableWidth()) << c.minWidth << " " << c.maxWidth;
        EXPECT_EQ(c.count, edges.GetMapCount());
    }
}

TEST(BinaryEdges, TheCallersMapAsTheInput) {
    // The square as a channel map gives the square image's outline.
    ChannelProcessMap input(kSize, kSize, false, true);
    Load(input, Map([](int y, int x) { return Inside(y, x) ? 1024 : 0; }));
    BinaryEdgesDataBlock s = Settings();
    s.channel = kBinaryEdgesMapInput;
    s.minWidth = s.maxWidth = 2;
    BinaryEdgesDataBlock plain = Settings();
    plain.minWidth = plain.maxWidth = 2;
    Load(input, Map([](int y, int x) { return Inside(y, x) ? 1024 : 0; }));
    EXPECT_EQ(Outline(plain), Outline(s, &input));

    // Anything but a channel map of the image's size stops before any work.
    TestHost host;
    ProcessMap levels(kSize, kSize, kProcessMapLevels);
    ChannelProcessMap small(kSize - 1, kSize, false, true);
    // Wrong kind, wrong size and no map at all are answered with true, as an abort is, and not
    // with an exception. The casts give the list a single element type.
    for (ProcessMap* m : {static_cast<ProcessMap*>(&levels), static_cast<ProcessMap*>(&small),
                          static_cast<ProcessMap*>(nullptr)}) {
        BinaryEdges edges(&host, s, m);
        EXPECT_TRUE(edges.MakeEdgesAndStroke(SquareImage()));
    }
}

TEST(BinaryEdges, RefusesKernelsOutsideTheTableAndUnusableWidths) {
    static_assert(!std::is_copy_constructible<BinaryEdges>::value, "maps owned once");
    static_assert(!std::is_copy_assignable<BinaryEdges>::value, "maps owned once");
    // Each refusal keeps paramErr and says what it refused.
    for (auto [edge, stroke, width, why] :
         {std::tuple{9, 4, 1.0f, "the edges ask for kernel 9; the engine's kernels are 0 to 8"},
          std::tuple{-1, 4, 0.0f, "the edges ask for kernel -1; the engine's kernels are 0 to 8"},
          std::tuple{1, 12, 2.0f,
                     "the edges ask for kernel 12; the engine's kernels are 0 to 8"}}) {
        BinaryEdgesDataBlock s = Settings();
        s.edgeKernel = edge;
        s.strokeKernel = stroke;
        s.minWidth = s.maxWidth = width;
        BinaryEdges edges(nullptr, s, nullptr);
        try {
            edges.MakeEdgesAndStroke(SquareImage());
            ADD_FAILURE() << edge << " " << stroke;
        } catch (const LRefusal& e) {
            EXPECT_EQ(paramErr, e.GetErrorCode());
            // Both sides are plain character pointers, so the text has to be compared with STREQ;
            // EXPECT_EQ would compare addresses.
            EXPECT_STREQ(why, e.what());
        }
    }
    const float nan = std::nanf("");
    const char* const tooWide = " pixels wide was asked; the engine's edges are at most 4096 "
                                "pixels wide";
    const std::string below = "an edge stroke -1 pixels wide was asked; a stroke is at least 0 "
                              "pixels wide";
    const std::string noNumber = "width that is not a number was asked";
    struct Widths {
        float minWidth, maxWidth, shadowWidth;
        // Either width can be the one refused, and the message names the offending value. A shadow
        // width is signed by direction, so its size is what counts: -1e6 is reported as 1000000.
        std::string why;
    } widths[] = {{-1, -1, 0, below},
                  {1, -2, 0,
                   "an edge stroke -2 pixels wide was asked; a stroke is at least 0 "
                   "pixels wide"},
                  {nan, nan, 0, "an edge stroke " + noNumber},
                  {1, 1, nan, "an edge shadow " + noNumber},
                  {5000, 5000, 0, std::string("an edge stroke 5000") + tooWide},
                  {1, 1e9f, 0, std::string("an edge stroke 1e+09") + tooWide},
                  {1, 1, -1e6f, std::string("an edge shadow 1000000") + tooWide},
                  {INFINITY, 1, 0, std::string("an edge stroke inf") + tooWide}};
    ChannelProcessMap map(kSize, kSize, false, true);
    for (const Widths& w : widths) {
        BinaryEdgesDataBlock s = Settings();
        s.minWidth = w.minWidth;
        s.maxWidth = w.maxWidth;
        s.shadowWidth = w.shadowWidth;
        BinaryEdges edges(nullptr, s, &map);
        // With a map and two different widths, a row such as 1 to 1e9 would otherwise count as
        // variable. A refused width keeps the fixed count of maps, and construction itself doesn't
        // throw; the refusal comes from the run.
        EXPECT_EQ(4, edges.GetMapCount());
        try {
            edges.MakeEdgesAndStroke(SquareImage());
            ADD_FAILURE() << w.minWidth << " " << w.maxWidth << " " << w.shadowWidth;
        } catch (const LRefusal& e) {
            EXPECT_EQ(paramErr, e.GetErrorCode());
            EXPECT_EQ(w.why, e.what());
        }
    }
    // Without a stroke pass the stroke kernel is never used.
    BinaryEdgesDataBlock s = Settings();
    s.strokeKernel = 99;
    EXPECT_EQ(Map([](int y, int x) { return Stroke(Edges()[y][x]); }), Outline(s));
}

TEST(BinaryEdges, BandsMatchTheSerialPassesAndAbortsStop) {
    // A larger soft image so that the alpha process and every pass band.
    const int h = 150, w = 97;
    PixWorld image(ShortRect(0, 0, h, w));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // A full disc of radius 30 with a half-opaque rim out to 40 gives the pre-blur and the
            // edge kernel more than one step to work on.
            const double r = std::hypot(y - 70.0, x - 45.0);
            pixtest::Put(
                image, y, x,
                pixtest::Pixel(
                    {r < 30 ? pixtest::kFull : (r < 40 ? pixtest::kFull / 2 : 0), 0, 0, 0}));
        }
    BinaryEdgesDataBlock s = Settings();
    s.preBlur = 3;
    s.shadowWidth = 2.5f;
    s.minWidth = s.maxWidth = 3.5f;
    auto run = [&](bool serial) {
        ScopedProcessorCount pin(serial ? 1 : 4);
        TestHost host;
        // The switch is global, so it is put back right after the run, before the expectation, and
        // later tests start from 0.
        gLensFlareTestParms[0] = serial ? 1 : 0;
        BinaryEdges edges(&host, s, nullptr);
        const bool aborted = edges.MakeEdgesAndStroke(image);
        gLensFlareTestParms[0] = 0;
        EXPECT_FALSE(aborted);
        return Values(*edges.GetOutput());
    };
    const MapGrid serial = run(true);
    EXPECT_EQ(serial, run(false));
    // Two blank maps would also compare equal, so the result must hold some stroke for the
    // comparison to mean anything.
    SInt32 top = 0;
    for (const auto& row : serial)
        for (SInt32 v : row)
            top = std::max(top, v);
    EXPECT_LT(0, top);

    TestHost host;
    // The first progress question is answered with a stop, and the serial path is forced for the
    // run that asks it.
    host.fProgressAnswers = {true};
    gLensFlareTestParms[0] = 1;
    BinaryEdges edges(&host, s, nullptr);
    const bool aborted = edges.MakeEdgesAndStroke(image);
    gLensFlareTestParms[0] = 0;
    EXPECT_TRUE(aborted);
}
