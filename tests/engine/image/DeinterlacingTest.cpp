#include "image/Deinterlacing.h"

#include "PixelGrids.h"
#include "ScopedProcessorCount.h"
#include "TestHost.h"
#include "foundation/LException.h"

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <vector>

using namespace zkt;
using namespace pixtest;

namespace {

using Mask = ChannelBuffer<unsigned char>;
using ByteGrid = std::vector<std::vector<int>>;

// A grey of level g << 7 in the 16-bit build.
EnginePixel Grey(int g) {
    const int c = ZKT_IS_16BIT ? g << 7 : g;
    return Pixel({kFull, c, c, c});
}

// The 8-bit grey g as the 16-bit build receives it (g x 0x8000 / 255,
// rounded): its comb luma is g in both builds.
EnginePixel WideGrey(int g) {
    const int c = ZKT_IS_16BIT ? (g * 0x8000 + 127) / 255 : g;
    return Pixel({kFull, c, c, c});
}

ByteGrid Read(const Mask& m) {
    ByteGrid g(m.Height(), std::vector<int>(m.Width()));
    for (SInt32 y = 0; y < m.Height(); ++y)
        for (SInt32 x = 0; x < m.Width(); ++x)
            g[y][x] = m.Value(x, y);
    return g;
}

Mask CombMask(const PixWorld& w, int halfWindow, float sensitivity) {
    PixWorldAccessor src(w, 0);
    Mask mask(1, 1);
    GenerateCombMask(mask, src, halfWindow, sensitivity, w.Height(), w.Width());
    return mask;
}

// Even rows g0, odd rows g1.
PixWorld Alternating(SInt32 width, SInt32 height, int g0, int g1) {
    PixWorld w(width, height);
    for (SInt32 y = 0; y < height; ++y)
        for (SInt32 x = 0; x < width; ++x)
            Put(w, y, x, WideGrey(y % 2 == 0 ? g0 : g1));
    return w;
}

Mask Filled(SInt32 width, SInt32 height, unsigned char v) {
    Mask m(width, height);
    for (SInt32 y = 0; y < height; ++y)
        for (SInt32 x = 0; x < width; ++x)
            m.Value(x, y) = v;
    return m;
}

} // namespace

TEST(GenerateCombMask, ThresholdFollowsTheSensitivity) {
    // Window sums of a frame whose rows alternate g0, g1 give
    // v = 2.5 |g1 - g0| (rounded down after adding a half); the thresholds
    // are 253 (sensitivity 0), 23 (0.5) and 0 (1).
    const struct {
        float sensitivity;
        int halfWindow, g0, g1;
        bool set;
    } cases[] = {
        {0.0f, 2, 0, 101, true},  {0.0f, 2, 0, 100, false}, {0.5f, 2, 50, 59, true},
        {0.5f, 2, 50, 58, false}, {1.0f, 2, 7, 7, true},    {0.0f, 0, 0, 101, true},
        {0.0f, 1, 0, 100, false}, {0.0f, 3, 0, 255, true},  {0.0f, 3, 255, 0, true},
    };
    for (const auto& c : cases) {
        const Mask m = CombMask(Alternating(5, 9, c.g0, c.g1), c.halfWindow, c.sensitivity);
        EXPECT_EQ(ByteGrid(9, std::vector<int>(5, c.set ? 255 : 0)), Read(m))
            << c.sensitivity << " " << c.halfWindow << " " << c.g0 << "/" << c.g1;
    }
}

TEST(GenerateCombMask, WindowsTallerThanTheImageReadOnlyImageRows) {
    // Three rows of grey 20, half window 5: the mirrored window rows of the
    // mask rows hold 6, 6 and 7 even rows against 4, 4 and 3 odd ones, so
    // v = 20, 20 and 40 against the threshold 23. Clean-up keeps the last
    // row and spreading reaches up by 255 and 128.
    const PixWorld w = Alternating(4, 3, 20, 20);
    EXPECT_EQ((ByteGrid{{128, 128, 128, 128}, {255, 255, 255, 255}, {255, 255, 255, 255}}),
              Read(CombMask(w, 5, 0.5f)));
    EXPECT_EQ(ByteGrid(1, std::vector<int>(4, 255)),
              Read(CombMask(Alternating(4, 1, 0, 0), 9, 1.0f)));

    PixWorldAccessor src(w, 0);
    Mask mask(1, 1);
    EXPECT_THROW(GenerateCombMask(mask, src, 40000, 0.5f, 3, 4), LException);
}

TEST(GenerateCombMask, FilterSizeFourOnTwoAndFourRows) {
    // Mirrored rows past the far edge are clamped to it. Two rows: both
    // windows hold row 0 six times and row 1 twice, v = 50. Four rows:
    // only the last window is unbalanced (five even rows, three odd), v = 25,
    // and spreading carries it up as 255, 128, 64.
    EXPECT_EQ(ByteGrid(2, std::vector<int>(3, 255)),
              Read(CombMask(Alternating(3, 2, 20, 20), 4, 0.5f)));
    EXPECT_EQ((ByteGrid{{64, 64, 64}, {128, 128, 128}, {255, 255, 255}, {255, 255, 255}}),
              Read(CombMask(Alternating(3, 4, 20, 20), 4, 0.5f)));
}

TEST(GenerateCombMask, CleanUpRemovesSpecksAndSpreadingSoftensTheRest) {
    // Half window 1: a white pixel on black sets the two windows holding it.
    PixWorld speck(9, 9);
    FillWorld(speck, WideGrey(0));
    Put(speck, 5, 5, WideGrey(255));
    EXPECT_EQ(ByteGrid(9, std::vector<int>(9, 0)), Read(CombMask(speck, 1, 0.0f)));

    // In the corner it is counted four times and stays, then spreads.
    PixWorld corner(6, 6);
    FillWorld(corner, WideGrey(0));
    Put(corner, 0, 0, WideGrey(255));
    const ByteGrid spread = {{255, 255, 128, 64, 0, 0}, {255, 255, 128, 64, 0, 0},
                             {128, 128, 64, 32, 0, 0},  {64, 64, 32, 16, 0, 0},
                             {0, 0, 0, 0, 0, 0},        {0, 0, 0, 0, 0, 0}};
    EXPECT_EQ(spread, Read(CombMask(corner, 1, 0.0f)));

    // White rows 4 and 6 over columns 3..5 set a block of rows 3..6.
    PixWorld block(11, 11);
    FillWorld(block, WideGrey(0));
    for (SInt32 x = 3; x <= 5; ++x) {
        Put(block, 4, x, WideGrey(255));
        Put(block, 6, x, WideGrey(255));
    }
    const ByteGrid m = Read(CombMask(block, 1, 0.0f));
    for (int y = 3; y <= 6; ++y)
        EXPECT_EQ((std::vector<int>{64, 128, 255, 255, 255, 255, 255, 128, 64, 0, 0}), m[y]) << y;
    EXPECT_EQ((std::vector<int>{64, 128, 255, 255, 255, 255, 255, 128, 64, 0, 0}), m[2]);
    EXPECT_EQ((std::vector<int>{32, 64, 128, 128, 128, 128, 128, 64, 32, 0, 0}), m[1]);
    EXPECT_EQ((std::vector<int>{16, 32, 64, 64, 64, 64, 64, 32, 16, 0, 0}), m[0]);
}

// On a host's queue the mask (its window sums in bands of columns) and the
// interpolated field come out as on the calling thread, for both fields.
TEST(GenerateCombMask, BandsEqualSerial) {
    const SInt32 w = 77, h = 61;
    PixWorld src(w, h);
    UInt32 seed = 11;
    for (SInt32 y = 0; y < h; ++y)
        for (SInt32 x = 0; x < w; ++x) {
            seed = seed * 1664525u + 1013904223u;
            // Stripes that comb in places, noise elsewhere.
            const int g = (x / 9 + y) % 2 == 0 ? int(seed >> 24) : 30 + int(seed >> 28);
            Put(src, y, x, WideGrey(g));
        }
    PixWorldAccessor a(src, 0);
    ScopedProcessorCount pin(4);
    TestHost host;
    ASSERT_NE(nullptr, host.GetBankQueue());
    for (const int halfWindow : {1, 4, 40})
        for (const float sensitivity : {0.3f, 0.9f}) {
            Mask serial(1, 1), banded(1, 1);
            GenerateCombMask(serial, a, halfWindow, sensitivity, h, w);
            GenerateCombMask(banded, a, halfWindow, sensitivity, h, w, &host);
            ASSERT_EQ(Read(serial), Read(banded)) << halfWindow << " " << sensitivity;
            for (const int field : {0, 1}) {
                PixWorld one(w, h), four(w, h);
                InterpolateELA(one, a, serial, 3, field, h, w, 0);
                InterpolateELA(four, a, serial, 3, field, h, w, 0, &host);
                for (SInt32 y = 0; y < h; ++y)
                    for (SInt32 x = 0; x < w; ++x)
                        ASSERT_EQ(At(one, y, x), At(four, y, x)) << field << " " << x << "," << y;
            }
        }
}

TEST(CopyField, CopiesEveryOtherRow) {
    std::vector<EnginePixel> memory(3 * 5);
    PixWorld src(3, 5, SInt32(3 * sizeof(EnginePixel)), memory.data()); // top-down
    for (SInt32 y = 0; y < 5; ++y)
        for (SInt32 x = 0; x < 3; ++x)
            Put(src, y, x, Pixel({kFull, y, x, 1}));
    for (int field : {0, 1}) {
        PixWorld dst(3, 5);
        FillWorld(dst, Pixel({0, 9, 9, 9}));
        if (field == 0)
            CopyField(dst, src, field);
        else {
            PixWorldAccessor a(src, 0);
            CopyField(dst, a, field);
        }
        for (SInt32 y = 0; y < 5; ++y)
            for (SInt32 x = 0; x < 3; ++x)
                EXPECT_EQ((y % 2 == field ? Argb{kFull, y, x, 1} : Argb{0, 9, 9, 9}), At(dst, y, x))
                    << field << " " << y << "," << x;
    }
}

TEST(InterpolateELA, FollowsTheMaskAndTheEdgeDirection) {
    const int scale = ZKT_IS_16BIT ? 128 : 1;
    const int dark = 0, bright = 200 * scale;
    // Row 1 is rebuilt from rows 0 and 2: the edge moves two columns left.
    PixWorld src(8, 3);
    for (SInt32 x = 0; x < 8; ++x) {
        Put(src, 0, x,
            Pixel({kFull, x < 4 ? dark : bright, x < 4 ? dark : bright, x < 4 ? dark : bright}));
        Put(src, 1, x, Pixel({77, 0, 0, 0}));
        Put(src, 2, x,
            Pixel({kFull, x < 2 ? dark : bright, x < 2 ? dark : bright, x < 2 ? dark : bright}));
    }
    PixWorldAccessor a(src, 0);

    PixWorld dst(8, 3);
    Mask none = Filled(8, 3, 0);
    InterpolateELA(dst, a, none, 2, 1, 3, 8, 0);
    for (SInt32 x = 0; x < 8; ++x)
        EXPECT_EQ((Argb{77, 0, 0, 0}), At(dst, 1, x)) << x;
    EXPECT_EQ((Argb{0, 0, 0, 0}), At(dst, 0, 0)); // other rows untouched

    // At column 3 the diagonal (above 4, below 2) matches: bright, where a
    // vertical average would give half.
    Mask full = Filled(8, 3, 255);
    InterpolateELA(dst, a, full, 2, 1, 3, 8, 0);
    EXPECT_EQ((Argb{kFull, bright, bright, bright}), At(dst, 1, 3));
    EXPECT_EQ((Argb{kFull, dark, dark, dark}), At(dst, 1, 0));
    EXPECT_EQ((Argb{kFull, bright, bright, bright}), At(dst, 1, 6));

    // A partial mask mixes into the source pixel, which keeps its alpha:
    // 200 x 128 x 257 >> 16 = 100 (16 bits: 25600 x 16448 >> 15 = 12850).
    Mask half = Filled(8, 3, 128);
    InterpolateELA(dst, a, half, 2, 1, 3, 8, 0);
    const int mixed = ZKT_IS_16BIT ? 12850 : 100;
    EXPECT_EQ((Argb{77, mixed, mixed, mixed}), At(dst, 1, 3));
}

TEST(InterpolateELA, AveragesStraightAcrossAVerticalEdgeAndAtTheBorders) {
    // Same luma above and below (150 x 77 = 77 x 150) in different colours.
    const int s = ZKT_IS_16BIT ? 128 : 1;
    const EnginePixel above = Pixel({kFull, 0, 77 * s, 0});
    const EnginePixel below = Pixel({kFull, 150 * s, 0, 0});
    const EnginePixel light = Grey(220);
    PixWorld src(6, 4);
    for (SInt32 x = 0; x < 6; ++x) {
        Put(src, 0, x, x < 3 ? above : light);
        Put(src, 1, x, Grey(0));
        Put(src, 2, x, x < 3 ? below : light);
        Put(src, 3, x, Grey(10));
    }
    PixWorldAccessor a(src, 0);
    Mask full = Filled(6, 4, 255);
    PixWorld dst(6, 4);
    InterpolateELA(dst, a, full, 2, 1, 4, 6, 0);
    for (SInt32 x = 0; x < 3; ++x)
        EXPECT_EQ((Argb{kFull, 75 * s, (77 * s) >> 1, 0}), At(dst, 1, x)) << x;
    for (SInt32 x = 3; x < 6; ++x)
        EXPECT_EQ(Channels(light), At(dst, 1, x)) << x;

    // Row 0 takes itself as the row above, the last row itself as the row
    // below: rows of 220, 10 and 90 give 115 and 50.
    PixWorld rows(4, 3);
    for (SInt32 x = 0; x < 4; ++x) {
        Put(rows, 0, x, Grey(220));
        Put(rows, 1, x, Grey(10));
        Put(rows, 2, x, Grey(90));
    }
    PixWorldAccessor r(rows, 0);
    Mask all = Filled(4, 3, 255);
    PixWorld out(4, 3);
    InterpolateELA(out, r, all, 3, 0, 3, 4, 0);
    EXPECT_EQ(Channels(Grey(115)), At(out, 0, 2));
    EXPECT_EQ(Channels(Grey(50)), At(out, 2, 2));
    EXPECT_EQ((Argb{0, 0, 0, 0}), At(out, 1, 2));
}

TEST(Deflicker, ThreeStrengthsOfAVerticalFilter) {
    // Rows alternate black and white in every channel, alpha included.
    auto filtered = [](int a, int l, int b, int type) {
        switch (type) {
        case 1:
            return (a + 2 * l + b) >> 2;
        case 2:
            return (18 * a + 28 * l + 18 * b) >> 6;
        default:
            return (21 * a + 22 * l + 21 * b) >> 6;
        }
    };
    for (int type : {1, 2, 3, 4, 0}) {
        PixWorld w(2, 6);
        for (SInt32 y = 0; y < 6; ++y)
            for (SInt32 x = 0; x < 2; ++x) {
                const int v = y % 2 == 0 ? 0 : kFull;
                Put(w, y, x, Pixel({v, v, v, v}));
            }
        Deflicker(w, ReduceFlickerType(type));
        for (SInt32 y = 0; y < 6; ++y) {
            const int above = (std::max(y - 1, 0) % 2) * kFull;
            const int line = (y % 2) * kFull;
            const int below = (std::min(y + 1, 5) % 2) * kFull;
            const int v = type == 0 || type == 4 ? line : filtered(above, line, below, type);
            EXPECT_EQ((Argb{v, v, v, v}), At(w, y, 1)) << type << " row " << y;
        }
    }
#if !ZKT_IS_16BIT
    // The numbers of the type 1 filter on 0 and 255.
    PixWorld w(1, 4);
    for (SInt32 y = 0; y < 4; ++y)
        Put(w, y, 0, Grey(y % 2 == 0 ? 0 : 255));
    Deflicker(w, kReduceFlicker1);
    EXPECT_EQ(63, At(w, 0, 0)[1]);
    EXPECT_EQ(127, At(w, 1, 0)[1]);
    EXPECT_EQ(127, At(w, 2, 0)[1]);
#endif
}

#if ZKT_IS_16BIT
TEST(Deflicker, AFrameTooLargeToCopyFailsUntouched) {
    // Over 2 GB of caller rows, never touched: no block that large can be
    // had for the working copy.
    const SInt32 width = 16383, height = 16400;
    const size_t rowBytes = size_t(width) * sizeof(EnginePixel);
    void* rows = mmap(nullptr, rowBytes * height, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(MAP_FAILED, rows);
    {
        PixWorld huge(width, height, SInt32(rowBytes), rows);
        try {
            Deflicker(huge, kReduceFlicker1);
            ADD_FAILURE() << "no error";
        } catch (const LException& e) {
            EXPECT_EQ(memFullErr, e.GetErrorCode());
        }
        EXPECT_EQ((Argb{0, 0, 0, 0}), At(huge, 0, 0));
    }
    munmap(rows, rowBytes * height);
}
#endif

TEST(FieldInterpolateWorld, RebuildsOneFieldFromTheOther) {
    auto numbered = [](SInt32 rows) {
        PixWorld w(2, rows);
        for (SInt32 y = 0; y < rows; ++y)
            for (SInt32 x = 0; x < 2; ++x)
                Put(w, y, x, Pixel({10 * y + 1, 10 * y + 2, 10 * y + 3, 10 * y + x}));
        return w;
    };
    auto row = [](int y, int x) { return Argb{10 * y + 1, 10 * y + 2, 10 * y + 3, 10 * y + x}; };

    PixWorld one = numbered(1);
    FieldInterpolateWorld(one, true);
    EXPECT_EQ(row(0, 1), At(one, 0, 1));

    PixWorld two = numbered(2);
    FieldInterpolateWorld(two, true);
    EXPECT_EQ(row(1, 1), At(two, 0, 1));
    PixWorld twoOdd = numbered(2);
    FieldInterpolateWorld(twoOdd, false);
    EXPECT_EQ(row(0, 1), At(twoOdd, 1, 1));

    PixWorld five = numbered(5);
    FieldInterpolateWorld(five, true);
    EXPECT_EQ(row(1, 1), At(five, 0, 1));
    // (11 + 31) / 2 per channel.
    EXPECT_EQ((Argb{21, 22, 23, 21}), At(five, 2, 1));
    EXPECT_EQ(row(3, 0), At(five, 4, 0));
    EXPECT_EQ(row(1, 0), At(five, 1, 0));
    EXPECT_EQ(row(3, 1), At(five, 3, 1));
}
