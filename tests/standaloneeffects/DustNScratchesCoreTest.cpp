// The Dust and Scratches pass on small frames: the luma classes at their
// edges, the window radii from "Radius", downsampling and the vertical
// scale, the threshold's rounding, and the running histogram's result
// against windows gathered directly (odd sizes, unequal radii, transparent
// pixels, corners of four). The pass works on 8-bit pixels only.
#include "DustNScratchesCore.h"
#include "DustReference.h"

#include "image/PixWorld.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

using namespace zkt;
using namespace zkt::DustNScratchesNS;

namespace {

#if !ZKT_IS_16BIT

// Checks the Dust and Scratches pass from its parts upward: first the luma class, window radii,
// threshold and histogram median that it is built on, then whole frames. A frame pairs a source
// with an equally sized destination that starts as its copy. Seeded random frames go through the
// pass, and every result is compared with a slow reference that recounts each window from the
// unchanged source. The last test works a 2 x 2 frame by hand.
TEST(DustNScratchesCore, LumaClassEdges) {
    struct Edge {
        int luma, bin;
    };
    // Equal channels give a luma equal to their value, since the weights add up to 256. The
    // classes are not all 8 wide: 30 * 8481 / 65536 is 3.88, still class 3, while 31 gives 4.01.
    const Edge edges[] = {{0, 0},  {7, 0},  {8, 1},    {15, 1},   {16, 2},   {23, 2},  {24, 3},
                          {30, 3}, {31, 4}, {240, 31}, {247, 31}, {248, 32}, {255, 32}};
    for (const Edge& e : edges)
        EXPECT_EQ(e.bin, LumaBin(UInt32(e.luma), UInt32(e.luma), UInt32(e.luma))) << e.luma;
    // Weights 77, 150 and 29 of 256.
    EXPECT_EQ(LumaBin(0, 0, 0), LumaBin(0, 0, 8));
    EXPECT_EQ(32, LumaBin(255, 255, 255));
    // Pure green: 38250 / 256 cuts to luma 149, which lands in class 19.
    EXPECT_EQ((150 * 255 / 256) * 8481 / 65536, LumaBin(0, 255, 0));
}

TEST(DustNScratchesCore, RadiiFromDownsamplingAndVerticalScale) {
    struct Case {
        float radius, dx, dy, scale;
        SInt32 rx, ry;
    };
    // The vertical scale applies before rounding: 2.4 * 1.5 is 3.6 and gives 4, where rounding 2.4
    // to 2 first would give 3.
    const Case cases[] = {
        {2, 1, 1, 1, 2, 2},       // 5 x 5 at full resolution
        {2, 0.5f, 0.5f, 1, 1, 1}, // half resolution
        {2, 1, 0.5f, 1, 1, 1},    // the smaller ratio counts
        {2, 1, 1, 0.5f, 2, 1},    // a vertical scale of one half
        {0.3f, 1, 1, 1, 1, 1},    // below 1 it is raised to 1
        {1, 1, 1, 0.2f, 1, 1},    // the vertical radius at least 1
        {2.5f, 1, 1, 1, 3, 3},    // halves round up
        {2.4f, 1, 1, 1.5f, 2, 4}, // 3.6 rounds to 4
        {100, 1, 1, 1, 100, 100},
    };
    for (const Case& c : cases) {
        const WindowRadii r = RadiiFor(c.radius, c.dx, c.dy, c.scale);
        EXPECT_EQ(c.rx, r.x) << c.radius << " " << c.dx << " " << c.dy << " " << c.scale;
        EXPECT_EQ(c.ry, r.y) << c.radius << " " << c.dx << " " << c.dy << " " << c.scale;
    }
    // Not-a-number must also end at the minimum radius of 1.
    const WindowRadii none = RadiiFor(std::nanf(""), 1, 1, 1);
    EXPECT_EQ(1, none.x);
    EXPECT_EQ(1, none.y);
}

TEST(DustNScratchesCore, ThresholdRounding) {
    EXPECT_EQ(0, ThresholdBins(0));
    EXPECT_EQ(0, ThresholdBins(0.4f));
    EXPECT_EQ(1, ThresholdBins(0.5f));
    EXPECT_EQ(10, ThresholdBins(10));
    EXPECT_EQ(32, ThresholdBins(32.4f));
    EXPECT_EQ(33, ThresholdBins(32.5f));
    // Classes run from 0 to 32, so two differ by at most 32. A threshold of 33 is therefore out of
    // reach and larger values can stop there.
    EXPECT_EQ(33, ThresholdBins(100));
}

TEST(DustNScratchesCore, MedianOfNineIsWhereTheCountReachesFour) {
    LumaHistogram h;
    h.Clear();
    EnginePixel p;
    p.alpha = 255;
    // Nine pixels halve to 4. Class 0 holds three, which is too few; the two of luma 100 bring the
    // count to five, so their class 12 is the median.
    const int lumas[] = {0, 0, 0, 100, 100, 200, 200, 200, 200};
    for (int v : lumas) {
        p.red = p.green = p.blue = EngineChannel(v);
        h.Add(p);
    }
    EXPECT_EQ(9u, h.Total());
    EXPECT_EQ(LumaBin(100, 100, 100), h.MedianBin());
    // Transparent pixels are not counted, so the total stays at nine.
    p.alpha = 0;
    h.Add(p);
    EXPECT_EQ(9u, h.Total());
}

struct Frame {
    Frame(SInt32 w, SInt32 h) : src(w, h), dst(w, h), width(w), height(h) {}
    PixWorld src, dst;
    SInt32 width, height;
    // Takes x first, while PixelPtr takes the row first.
    EnginePixel At(int x, int y) const { return *src.PixelPtr(y, x); }
};

// The fixed seed makes each frame repeatable. transparentOneIn must not be 0, as it is a divisor.
void Fill(Frame& f, unsigned seed, int transparentOneIn) {
    std::mt19937 random(seed);
    for (SInt32 y = 0; y < f.height; ++y)
        for (SInt32 x = 0; x < f.width; ++x) {
            EnginePixel& p = *f.src.PixelPtr(y, x);
            // Visible pixels get an alpha of 1 to 255, so partly transparent ones are covered too.
            p.alpha = EngineChannel(random() % transparentOneIn == 0 ? 0 : 1 + random() % 255);
            // Mostly dark with bright specks.
            const bool speck = random() % 7 == 0;
            p.red = EngineChannel(speck ? 200 + random() % 56 : random() % 90);
            p.green = EngineChannel(speck ? 200 + random() % 56 : random() % 90);
            p.blue = EngineChannel(random() % 256);
        }
    f.dst.Duplicate(f.src);
}

TEST(DustNScratchesCore, RunningHistogramMatchesDirectWindows) {
    struct Case {
        SInt32 w, h, rx, ry, threshold;
        int transparentOneIn;
    };
    // The 3 x 3 frame is smaller than its window, so every window is clipped to the whole frame.
    // In the 1 x 6 frame a window holds at most three pixels, so nothing may change.
    const Case cases[] = {
        {9, 7, 1, 1, 0, 5},   {13, 11, 2, 2, 3, 6}, {12, 9, 3, 1, 1, 4},  {5, 14, 1, 4, 2, 3},
        {3, 3, 5, 5, 0, 100}, {17, 2, 2, 2, 4, 8},  {1, 6, 1, 1, 0, 100},
    };
    unsigned seed = 7;
    for (const Case& c : cases) {
        Frame f(c.w, c.h);
        Fill(f, seed++, c.transparentOneIn);
        RemoveDust(f.src, f.dst, c.w, c.h, WindowRadii{c.rx, c.ry}, c.threshold, nullptr);
        // Reads the source after the pass has run, so the comparison also relies on the pass
        // leaving the source alone.
        const std::function<EnginePixel(int, int)> at = [&f](int x, int y) { return f.At(x, y); };
        for (SInt32 y = 0; y < c.h; ++y)
            for (SInt32 x = 0; x < c.w; ++x) {
                const EnginePixel want = dustreference::Filtered<EnginePixel>(
                    at, c.w, c.h, x, y, c.rx, c.ry, c.threshold);
                const EnginePixel got = *f.dst.PixelPtr(y, x);
                ASSERT_EQ(want.alpha, got.alpha) << c.w << "x" << c.h << " " << x << "," << y;
                ASSERT_EQ(want.red, got.red) << c.w << "x" << c.h << " " << x << "," << y;
                ASSERT_EQ(want.green, got.green) << c.w << "x" << c.h << " " << x << "," << y;
                ASSERT_EQ(want.blue, got.blue) << c.w << "x" << c.h << " " << x << "," << y;
            }
    }
}

// Four opaque pixels in a corner window are processed; three are not.
TEST(DustNScratchesCore, CornerWindowsOfFourAreProcessed) {
    Frame f(2, 2);
    f.src.Fill(EnginePixel(255, 10, 10, 10));
    f.src.PixelPtr(0, 0)->red = 250;
    f.src.PixelPtr(0, 0)->green = 250;
    f.dst.Duplicate(f.src);
    // Every window covers all four pixels. The bright one is in class 28 and the other three in
    // class 1, which is the median, so it takes their mean of 10.
    RemoveDust(f.src, f.dst, 2, 2, WindowRadii{1, 1}, 1, nullptr);
    EXPECT_EQ(10, f.dst.PixelPtr(0, 0)->red);
    EXPECT_EQ(10, f.dst.PixelPtr(0, 0)->green);

    f.src.PixelPtr(1, 1)->alpha = 0;
    // The first pass left 10 in the destination; copying the source again restores 250 before the
    // second run.
    f.dst.Duplicate(f.src);
    RemoveDust(f.src, f.dst, 2, 2, WindowRadii{1, 1}, 1, nullptr);
    EXPECT_EQ(250, f.dst.PixelPtr(0, 0)->red);
}

#endif

} // namespace
