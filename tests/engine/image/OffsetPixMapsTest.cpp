/*
 * Runs small numbered images through operations that shift, mask, clear or edge them, and compares
 * whole grids with hand-worked tables. Source pixels carry their own position, so a grid of
 * origins shows both where each pixel landed and what was cleared. The table tests build a new
 * destination for each case because the operations write into it.
 */
#include "PixelGrids.h"
#include "image/OffsetPixMaps.h"

#include <gtest/gtest.h>

using namespace zkt;
using namespace pixtest;

namespace {

// Pixel (y, x) holds (full, y + 1, x + 1, 7); cleared pixels read 0 0.
void Number(const PixWorld& w) {
    // Counting from 1 keeps 0 free for cleared pixels; plain indices would make pixel (0, 0) look
    // cleared.
    for (SInt32 y = 0; y < w.Height(); ++y)
        for (SInt32 x = 0; x < w.Width(); ++x)
            Put(w, y, x, EnginePixel(Channel(kFull), Channel(y + 1), Channel(x + 1), 7));
}

// Each pixel as the source position it came from, "yx" as 10 * (y + 1) + (x + 1).
Grid Origins(const PixWorld& w) {
    Grid g(w.Height(), std::vector<int>(w.Width()));
    for (SInt32 y = 0; y < w.Height(); ++y)
        for (SInt32 x = 0; x < w.Width(); ++x) {
            const Argb p = At(w, y, x);
            // The code is unambiguous while column numbers stay below 10: row 1, column 2 gives 10
            // * 2 + 3 = 23.
            g[y][x] = 10 * p[1] + p[2];
        }
    return g;
}

TEST(CopyOffsetPixMap, ShiftsAndClears) {
    PixWorld src(3, 2);
    Number(src);
    struct Case {
        SInt32 h, v;
        Grid expected; // a 4 x 3 destination
    };
    // With h = -2 source column 2 lands in column 0, so the rows start with 13 and 23 and the rest
    // is cleared. The last two offsets do not fit in 16 bits.
    const Case cases[] = {
        {0, 0, {{11, 12, 13, 0}, {21, 22, 23, 0}, {0, 0, 0, 0}}},
        {1, 1, {{0, 0, 0, 0}, {0, 11, 12, 13}, {0, 21, 22, 23}}},
        {-2, 0, {{13, 0, 0, 0}, {23, 0, 0, 0}, {0, 0, 0, 0}}},
        {0, -1, {{21, 22, 23, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}},
        {9, 0, {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}},
        {0, 2000000000, {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}},
        {-2000000000, 0, {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}},
    };
    for (const Case& c : cases) {
        PixWorld dst(4, 3);
        // An untouched pixel would read 55, which tells clearing apart from leaving alone.
        FillWorld(dst, Pixel({5, 5, 5, 5}));
        LongPoint offset;
        offset.h = c.h;
        offset.v = c.v;
        CopyOffsetPixMap(src, dst, offset);
        EXPECT_EQ(c.expected, Origins(dst)) << c.h << "," << c.v;
        EXPECT_EQ(c.expected[2][0] ? kFull : 0, At(dst, 2, 0)[0]); // cleared means all zero
    }
}

TEST(MaskAlphaWithOffset, MultipliesAndClearsOutside) {
    const int half = kFull / 2;
    // 8-bit: 200 * 127 / 255 = 99; 16-bit: 0x6000 * 0x4000 >> 15 = 0x3000.
    const int d = ZKT_IS_16BIT ? 0x6000 : 200;
    const int product = ZKT_IS_16BIT ? 0x3000 : 99;
    PixWorld mask(2, 2);
    FillWorld(mask, Pixel({kFull, 0, 0, 0}));
    Put(mask, 1, 1, Pixel({half, 0, 0, 0}));
    struct Case {
        SInt32 dx, dy;
        Grid expected; // alpha of a 3 x 2 destination
    };
    // At (-1, -1) the half-strength mask pixel (1, 1) falls on destination (0, 0); the other
    // pixels have no mask over them and lose their alpha.
    const Case cases[] = {
        {0, 0, {{d, d, 0}, {d, product, 0}}},
        {1, 0, {{0, d, d}, {0, d, product}}},
        {0, 1, {{0, 0, 0}, {d, d, 0}}},
        {-1, -1, {{product, 0, 0}, {0, 0, 0}}},
    };
    for (const Case& c : cases) {
        PixWorld dst(3, 2);
        FillWorld(dst, Pixel({d, 1, 2, 3}));
        MaskAlphaWithOffset(mask, dst, c.dx, c.dy);
        EXPECT_EQ(c.expected, ChannelGrid(dst, 0)) << c.dx << "," << c.dy;
        EXPECT_EQ(1, At(dst, 1, 2)[1]); // colours stay
    }
    // An opaque mask of the destination's size changes nothing.
    PixWorld full(3, 2), dst(3, 2);
    FillWorld(full, Pixel({kFull, 0, 0, 0}));
    FillWorld(dst, Pixel({d, 1, 2, 3}));
    MaskAlphaWithOffset(full, dst, 0, 0);
    EXPECT_EQ((Grid{{d, d, d}, {d, d, d}}), ChannelGrid(dst, 0));
}

TEST(ClearPixMapOutsideBox, KeepsTheBox) {
    PixWorld w(4, 3);
    Number(w);
    ClearPixMapOutsideBox(w, w.Box());
    EXPECT_EQ((Grid{{11, 12, 13, 14}, {21, 22, 23, 24}, {31, 32, 33, 34}}), Origins(w));
    // Bottom and right are exclusive, so only row 1 with columns 1 and 2 remains.
    ClearPixMapOutsideBox(w, ShortRect(1, 1, 2, 3));
    EXPECT_EQ((Grid{{0, 0, 0, 0}, {0, 22, 23, 0}, {0, 0, 0, 0}}), Origins(w));
    EXPECT_EQ((Argb{0, 0, 0, 0}), At(w, 1, 3));
    Number(w);
    ClearPixMapOutsideBox(w, ShortRect(-5, -5, 99, 99));
    EXPECT_EQ(34, Origins(w)[2][3]);
}

TEST(SetBorderAlpha, EdgesAndCorners) {
    const int F = kFull;
    const int h8 = ZKT_IS_16BIT ? 0x4000 : 127; // trunc(0.5 * full)
    const int q = ZKT_IS_16BIT ? 0x2000 : 63;   // trunc(0.25 * full)
    struct Case {
        float h, v;
        Grid expected; // alpha of a 3 x 3 image of alpha 9
    };
    // Corners take h * v of full: 0.5 and 0.5 give a quarter. In these cases the left and right
    // edges take h, and the top and bottom v, only for a fraction strictly between 0 and 1;
    // otherwise they keep 9.
    const Case cases[] = {
        {1, 1, {{F, 9, F}, {9, 9, 9}, {F, 9, F}}},
        {0.5f, 0, {{0, 9, 0}, {h8, 9, h8}, {0, 9, 0}}},
        {0.5f, 0.5f, {{q, h8, q}, {h8, 9, h8}, {q, h8, q}}},
        {0, 0, {{0, 9, 0}, {9, 9, 9}, {0, 9, 0}}},
    };
    for (const Case& c : cases) {
        PixWorld w(3, 3);
        FillWorld(w, Pixel({9, 1, 2, 3}));
        SetBorderAlpha(w, c.h, c.v);
        EXPECT_EQ(c.expected, ChannelGrid(w, 0)) << c.h << "," << c.v;
        EXPECT_EQ((Argb{c.expected[0][0], 1, 2, 3}), At(w, 0, 0));
    }
    PixWorld one(1, 1);
    // All four corners are this one pixel, so the factor 0.5 * 1 must take effect once, not once
    // per corner.
    SetBorderAlpha(one, 0.5f, 1);
    EXPECT_EQ(h8, At(one, 0, 0)[0]);
}

TEST(SetPolyToRect, CornersClockwiseFromTopLeft) {
    Vector2 c[4];
    SetPolyToRect(c, ShortRect(1, 2, 3, 4));
    const float expected[4][2] = {{1, 2}, {1, 4}, {3, 4}, {3, 2}}; // (y, x)
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(expected[i][0], c[i].y) << i;
        EXPECT_EQ(expected[i][1], c[i].x) << i;
    }
}

} // namespace
