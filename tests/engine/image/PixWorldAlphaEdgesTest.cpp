#include "TestHost.h"
#include "image/PixWorld.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

ZKT_BEGIN_NAMESPACE
class PixWorldTestAccess {
public:
    static void FrameAlpha(const PixWorld& w, unsigned char multiply, unsigned char invert,
                           ShortRect bounds, ShortRect frame, PixWorld::ChannelValue value) {
        w.FrameAlpha(multiply, invert, bounds, frame, value);
    }
    static void FrameBevel(const PixWorld& w, ShortRect r, float l, float t, float rt, float b) {
        w.FrameBevel(r, l, t, rt, b);
    }
    static void HorizAlphaLine(const PixWorld& w, unsigned char multiply, unsigned char invert,
                               SInt16 row, SInt16 from, SInt16 to, PixWorld::ChannelValue v) {
        w.HorizAlphaLine(multiply, invert, row, from, to, v);
    }
    static void VerticalAlphaLine(const PixWorld& w, unsigned char multiply, unsigned char invert,
                                  SInt16 col, SInt16 from, SInt16 to, PixWorld::ChannelValue v) {
        w.VerticalAlphaLine(multiply, invert, col, from, to, v);
    }
};
ZKT_END_NAMESPACE

using namespace zkt;

namespace {

using CV = PixWorld::ChannelValue;
constexpr SInt32 F = kEngineChannelMax;
using channelmath::kShift;
using Access = PixWorldTestAccess;

void FillAll(const PixWorld& w, SInt32 a, SInt32 c) {
    for (SInt32 r = 0; r < w.Height(); ++r)
        for (SInt32 x = 0; x < w.Width(); ++x)
            *w.PixelPtr(r, x) = EnginePixel(CV(a), CV(c), CV(c), CV(c));
}

TEST(PixWorldAlphaEdges, FrameAlphaDrawsTheFrameEdgesInclusive) {
    PixWorld w(10, 10);
    FillAll(w, 7, 0);
    Access::FrameAlpha(w, 0, 0, ShortRect(0, 0, 10, 10), ShortRect(2, 2, 5, 5), 200);
    for (SInt32 r = 0; r < 10; ++r)
        for (SInt32 c = 0; c < 10; ++c) {
            const bool inSpan = r >= 2 && r <= 5 && c >= 2 && c <= 5;
            const bool onEdge = inSpan && (r == 2 || r == 5 || c == 2 || c == 5);
            EXPECT_EQ(onEdge ? 200 : 7, w.Pixel(r, c).alpha) << r << "," << c;
        }
}

TEST(PixWorldAlphaEdges, FrameAlphaNeverRunsAnEdgeIntoTheLastColumn) {
    // Multiplied twice where two edges cross, once where only one reaches.
    PixWorld w(10, 10);
    FillAll(w, F, 0);
    Access::FrameAlpha(w, 1, 0, ShortRect(0, 0, 10, 10), ShortRect(2, 2, 5, 9), F / 2);
    const SInt32 once = (F / 2 * F) >> kShift;
    const SInt32 twice = (F / 2 * once) >> kShift;
    EXPECT_EQ(twice, w.Pixel(2, 2).alpha);
    EXPECT_EQ(once, w.Pixel(2, 8).alpha);
    EXPECT_EQ(once, w.Pixel(2, 9).alpha); // the right edge only
    EXPECT_EQ(once, w.Pixel(3, 9).alpha);
    EXPECT_EQ(F, w.Pixel(6, 9).alpha);
    // Inverted set mode writes full minus the value.
    Access::FrameAlpha(w, 0, 1, ShortRect(0, 0, 10, 10), ShortRect(0, 0, 9, 9), 3);
    EXPECT_EQ(F - 3, w.Pixel(0, 4).alpha);
}

TEST(PixWorldAlphaEdges, FramesOfTinyImagesWriteNothing) {
    PixWorld one(1, 1);
    FillAll(one, 9, 0);
    Access::FrameAlpha(one, 0, 0, ShortRect(-5, -5, 5, 5), ShortRect(0, 0, 0, 0), 1);
    EXPECT_EQ(9, one.Pixel(0, 0).alpha);
}

TEST(PixWorldAlphaEdges, LinesAreClippedToTheImage) {
    PixWorld w(4, 3);
    FillAll(w, F, 100);
    w.HorizAlphaLine(-1, -10, 100, 1);
    w.HorizAlphaLine(3, -10, 100, 1);
    w.VerticalAlphaLine(4, -10, 100, 1);
    w.VerticalAlphaLine(-1, -10, 100, 1);
    for (SInt32 r = 0; r < 3; ++r)
        for (SInt32 c = 0; c < 4; ++c)
            ASSERT_EQ(F, w.Pixel(r, c).alpha);
    w.HorizAlphaLine(1, -10, 100, 5);
    w.VerticalAlphaLine(3, -10, 100, 6);
    for (SInt32 c = 0; c < 3; ++c)
        EXPECT_EQ(5, w.Pixel(1, c).alpha);
    for (SInt32 r = 0; r < 3; ++r)
        EXPECT_EQ(6, w.Pixel(r, 3).alpha);
    EXPECT_EQ(F, w.Pixel(0, 0).alpha);
    // The end is exclusive.
    Access::HorizAlphaLine(w, 0, 1, 2, 1, 3, 0);
    EXPECT_EQ((std::array<int, 4>{F, F, F, 6}),
              (std::array<int, 4>{w.Pixel(2, 0).alpha, w.Pixel(2, 1).alpha, w.Pixel(2, 2).alpha,
                                  w.Pixel(2, 3).alpha}));
    Access::VerticalAlphaLine(w, 1, 0, 0, 0, 2, F / 2);
    EXPECT_EQ((F / 2 * F) >> kShift, w.Pixel(0, 0).alpha);
    EXPECT_EQ((F / 2 * 5) >> kShift, w.Pixel(1, 0).alpha);

    w.HorizLightLine(0, -3, 50, 2.0f);
    w.VerticalLightLine(0, -3, 50, 0.5f);
    w.HorizLightLine(7, -3, 50, 2.0f);
    EXPECT_EQ(100, w.Pixel(0, 0).red); // doubled then halved
    EXPECT_EQ(200, w.Pixel(0, 3).red);
    EXPECT_EQ(50, w.Pixel(2, 0).red);
    EXPECT_EQ(100, w.Pixel(2, 2).red);
}

TEST(PixWorldAlphaEdges, FrameBevelMultipliesTheBorder) {
    PixWorld w(4, 4);
    FillAll(w, F, F / 3);
    Access::FrameBevel(w, ShortRect(0, 0, 4, 4), 1.0f, 1.0f, 1.0f, 1.0f);
    for (SInt32 r = 0; r < 4; ++r)
        for (SInt32 c = 0; c < 4; ++c)
            ASSERT_EQ(F / 3, w.Pixel(r, c).red);
    Access::FrameBevel(w, ShortRect(0, 0, 4, 4), 2.0f, 2.0f, 1.0f, 1.0f);
    EXPECT_EQ(F, w.Pixel(0, 0).red); // doubled twice, capped
    EXPECT_EQ(2 * (F / 3), w.Pixel(0, 2).red);
    EXPECT_EQ(2 * (F / 3), w.Pixel(2, 0).red);
    EXPECT_EQ(F / 3, w.Pixel(2, 2).red);
    EXPECT_EQ(F, w.Pixel(0, 0).alpha);
}

TEST(PixWorldAlphaEdges, BevelEdgeLightsRings) {
    TestHost host;
    PixWorld w(8, 8);
    FillAll(w, F, 100);
    // Angle 90, strength 0.5: the top darkens by half, the bottom brightens
    // by half, the sides stay; one ring for a size of one eighth.
    w.BevelEdge(&host, ShortRect(0, 0, 8, 8), 0.125f, 0.5f, 90.0f);
    EXPECT_EQ(50, w.Pixel(0, 3).red);
    EXPECT_EQ(150, w.Pixel(7, 3).red);
    EXPECT_EQ(100, w.Pixel(3, 0).red);
    EXPECT_EQ(100, w.Pixel(3, 7).red);
    EXPECT_EQ(50, w.Pixel(0, 0).red);
    EXPECT_EQ(100, w.Pixel(1, 3).red);

    // Fields double the size; rows move in on odd counts only.
    host.fFieldRendering = true;
    FillAll(w, F, 100);
    w.BevelEdge(&host, ShortRect(0, 0, 8, 8), 0.125f, 0.5f, 90.0f);
    EXPECT_EQ(25, w.Pixel(0, 3).red);
    EXPECT_EQ(50, w.Pixel(0, 0).red);
    EXPECT_EQ(100, w.Pixel(1, 3).red);

    // Size 0 does nothing; a huge size ends once the rings are empty.
    host.fFieldRendering = false;
    FillAll(w, F, 100);
    w.BevelEdge(&host, ShortRect(0, 0, 8, 8), 0.0f, 0.5f, 90.0f);
    EXPECT_EQ(100, w.Pixel(0, 3).red);
    w.BevelEdge(&host, ShortRect(-20, -20, 30, 30), 1e9f, 0.5f, 0.0f);
    w.BevelEdge(nullptr, ShortRect(0, 0, 1, 1), 1.0f, 0.5f, 0.0f);
}

TEST(PixWorldAlphaEdges, RoundCornerPoints) {
    const ShortPoint corners[4] = {ShortPoint(2, 2), ShortPoint(2, 8), ShortPoint(6, 8),
                                   ShortPoint(6, 2)};
    ShortPoint* points = nullptr;
    ASSERT_EQ(8, PixWorld::MakeRoundCornerPoints(1, corners, &points, false));
    // (1, 0) and its mirrors about the corners moved one pixel inward:
    // bottom-right (5, 7), top-right (3, 7), top-left (3, 3), bottom-left (5, 3).
    const std::vector<std::pair<int, int>> expect = {{6, 7}, {5, 8}, {3, 8}, {2, 7},
                                                     {2, 3}, {3, 2}, {5, 2}, {6, 3}};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(expect[i], std::make_pair(int(points[i].v), int(points[i].h))) << i;
    delete[] points;

    ASSERT_EQ(8, PixWorld::MakeRoundCornerPoints(1, corners, &points, true));
    EXPECT_EQ(std::make_pair(5, 7), std::make_pair(int(points[0].v), int(points[0].h)));
    EXPECT_EQ(std::make_pair(3, 3), std::make_pair(int(points[4].v), int(points[4].h)));
    delete[] points;

    // Radius 3: octant (3, 0), (3, 1), (2, 2).
    ASSERT_EQ(24, PixWorld::MakeRoundCornerPoints(3, corners, &points, false));
    EXPECT_EQ(std::make_pair(8, 7), std::make_pair(int(points[0].v), int(points[0].h)));
    EXPECT_EQ(std::make_pair(8, 8), std::make_pair(int(points[1].v), int(points[1].h)));
    EXPECT_EQ(std::make_pair(7, 9), std::make_pair(int(points[2].v), int(points[2].h)));
    delete[] points;

    EXPECT_EQ(0, PixWorld::MakeRoundCornerPoints(0, corners, &points, false));
    EXPECT_EQ(nullptr, points);
    EXPECT_EQ(0, PixWorld::MakeRoundCornerPoints(-4, corners, &points, false));
}

} // namespace

namespace {

using Grid = std::vector<std::vector<int>>;

Grid AlphaGrid(const PixWorld& w) {
    Grid g(size_t(w.Height()));
    for (SInt32 r = 0; r < w.Height(); ++r)
        for (SInt32 c = 0; c < w.Width(); ++c)
            g[r].push_back(w.Pixel(r, c).alpha);
    return g;
}
std::vector<int> AlphaRow(const PixWorld& w, SInt32 row) {
    return AlphaGrid(w)[size_t(row)];
}
// Ramp values k / n of full, truncated.
int Part(int k, int n) {
    return F * k / n;
}

TEST(PixWorldBlendAlpha, NoEdgesGiveAnOpaqueRectangle) {
    TestHost host;
    PixWorld w(8, 6);
    FillAll(w, 9, 0);
    EXPECT_FALSE(w.GetUseAlpha());
    w.BlendAlpha(&host, ShortRect(1, 2, 4, 7), 1, 0, 0, 0, 0, 0, 0);
    EXPECT_TRUE(w.GetUseAlpha());
    for (SInt32 r = 0; r < 6; ++r)
        for (SInt32 c = 0; c < 8; ++c)
            EXPECT_EQ(r >= 1 && r < 4 && c >= 2 && c < 7 ? F : 0, w.Pixel(r, c).alpha);
    // Inverted: the rectangle cleared, the rest opaque.
    w.BlendAlpha(&host, ShortRect(1, 2, 4, 7), 1, 0, 1, 0, 0, 0, 0);
    EXPECT_EQ(0, w.Pixel(2, 3).alpha);
    EXPECT_EQ(F, w.Pixel(0, 0).alpha);
}

TEST(PixWorldBlendAlpha, SingleRamps) {
    TestHost host; // square pixels
    PixWorld w(10, 8);
    // Left: 0.5 of the height is 4 columns; the outermost column is 0.
    w.BlendAlpha(&host, w.Box(), 1, 0, 0, 0.5f, 0, 0, 0);
    EXPECT_EQ((std::vector<int>{0, Part(1, 4), Part(2, 4), Part(3, 4), F, F, F, F, F, F}),
              AlphaRow(w, 5));
    // Right: 3 columns of k / 3, the outermost column k = 1.
    w.BlendAlpha(&host, w.Box(), 1, 0, 0, 0, 0, 0.375f, 0);
    EXPECT_EQ((std::vector<int>{F, F, F, F, F, F, F, F, Part(2, 3), Part(1, 3)}), AlphaRow(w, 0));
    // Top: 4 rows from 0 down; bottom: 2 rows of k / 2.
    w.BlendAlpha(&host, w.Box(), 1, 0, 0, 0, 0.5f, 0, 0);
    std::vector<int> column;
    for (SInt32 r = 0; r < 8; ++r)
        column.push_back(w.Pixel(r, 9).alpha);
    EXPECT_EQ((std::vector<int>{0, Part(1, 4), Part(2, 4), Part(3, 4), F, F, F, F}), column);
    w.BlendAlpha(&host, w.Box(), 1, 0, 0, 0, 0, 0, 0.25f);
    column.clear();
    for (SInt32 r = 0; r < 8; ++r)
        column.push_back(w.Pixel(r, 0).alpha);
    EXPECT_EQ((std::vector<int>{F, F, F, F, F, F, F, Part(1, 2)}), column);

    // Fields double the horizontal sizes (0.25 of twice the height: 4).
    host.fFieldRendering = true;
    w.BlendAlpha(&host, w.Box(), 1, 0, 0, 0.25f, 0, 0, 0);
    EXPECT_EQ((std::vector<int>{0, Part(1, 4), Part(2, 4), Part(3, 4), F, F, F, F, F, F}),
              AlphaRow(w, 5));
    host.fFieldRendering = false;

    // Multiply mode scales the alpha there; invert turns the ramp round.
    FillAll(w, 200, 0);
    w.BlendAlpha(&host, w.Box(), 1, 1, 0, 0.5f, 0, 0, 0);
    EXPECT_EQ((std::vector<int>{0, (Part(1, 4) * 200) >> kShift, (Part(2, 4) * 200) >> kShift,
                                (Part(3, 4) * 200) >> kShift, 200, 200, 200, 200, 200, 200}),
              AlphaRow(w, 3));
    w.BlendAlpha(&host, w.Box(), 1, 0, 1, 0.5f, 0, 0, 0);
    EXPECT_EQ(
        (std::vector<int>{F, F - Part(1, 4), F - Part(2, 4), F - Part(3, 4), 0, 0, 0, 0, 0, 0}),
        AlphaRow(w, 3));
}

TEST(PixWorldBlendAlpha, RampsOfRectanglesPastTheImageAreClipped) {
    TestHost host;
    PixWorld w(8, 8);
    // Columns -5 + k of k / 8: only k = 5, 6, 7 land in the image.
    w.BlendAlpha(&host, ShortRect(-5, -5, 20, 20), 1, 0, 0, 1.0f, 0, 0, 0);
    for (SInt32 r = 0; r < 8; ++r)
        EXPECT_EQ((std::vector<int>{Part(5, 8), Part(6, 8), Part(7, 8), F, F, F, F, F}),
                  AlphaRow(w, r));
    // The right and bottom ramps fall wholly outside.
    w.BlendAlpha(&host, ShortRect(0, 0, 8, 12), 1, 0, 0, 0, 0, 0.5f, 0);
    w.BlendAlpha(&host, ShortRect(0, 0, 12, 8), 1, 0, 0, 0, 0, 0, 0.5f);
    w.BlendAlpha(&host, ShortRect(-30, -30, -20, -20), 1, 0, 0, 0.5f, 0.5f, 0, 0);
    for (SInt32 r = 0; r < 8; ++r)
        EXPECT_EQ(std::vector<int>(8, 0), AlphaRow(w, r)) << r;
    // Rings of a rectangle reaching past the image.
    w.BlendAlpha(&host, ShortRect(-3, -3, 11, 11), 0, 0, 0, 0.5f, 0.5f, 0.5f, 0.5f);
    w.BlendAlpha(nullptr, ShortRect(-3, -3, 11, 11), 1, 0, 0, 0.5f, 0.5f, 0.5f, 0.5f);
}

TEST(PixWorldBlendAlpha, SquareRings) {
    TestHost host;
    PixWorld w(8, 8);
    // Sizes of 2 on every side: rings at the inner rectangle (2, 2, 6, 6)
    // and one and two pixels out, valued 1, 1/2 and 0, never reaching the
    // last column or row with the horizontal and vertical edges.
    w.BlendAlpha(&host, w.Box(), 1, 0, 0, 0.25f, 0.25f, 0.25f, 0.25f);
    const int h = Part(1, 2);
    const Grid expect = {
        {0, 0, 0, 0, 0, 0, 0, 0}, {0, h, h, h, h, h, h, h}, {0, h, F, F, F, F, F, h},
        {0, h, F, F, F, F, F, h}, {0, h, F, F, F, F, F, h}, {0, h, F, F, F, F, F, h},
        {0, h, F, F, F, F, F, h}, {0, h, h, h, h, h, h, 0},
    };
    EXPECT_EQ(expect, AlphaGrid(w));
}

TEST(PixWorldBlendAlpha, RoundRings) {
    TestHost host;
    PixWorld w(8, 8);
    w.BlendAlpha(&host, w.Box(), 0, 0, 0, 0.25f, 0.25f, 0.25f, 0.25f);
    // The arcs about the corners moved inward take full minus the ring value.
    const int h = Part(1, 2), a = F - Part(1, 2);
    const Grid expect = {
        {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, h, h, h, h, 0, 0}, {0, h, a, a, a, a, a, h},
        {0, h, a, a, F, a, a, h}, {0, h, F, F, F, F, F, h}, {0, h, a, a, F, a, a, h},
        {0, 0, a, a, a, a, a, 0}, {0, 0, h, h, h, h, 0, 0},
    };
    EXPECT_EQ(expect, AlphaGrid(w));
}

TEST(PixWorldBlendAlpha, BandedRingsWriteWhatTheOneThreadWrites) {
    // Rounded and square rings wide enough to overlap at the arcs, over
    // uneven alpha (multiplied) and plain: the host's bands give the bytes
    // of the host-less draw, which takes every row on the calling thread.
    TestHost host;
    ASSERT_NE(nullptr, host.GetBankQueue());
    for (SInt16 square : {0, 1})
        for (unsigned char multiply : {0, 1}) {
            PixWorld banded(61, 203), plain(61, 203);
            for (const PixWorld* w : {&banded, &plain})
                for (SInt32 r = 0; r < w->Height(); ++r)
                    for (SInt32 c = 0; c < w->Width(); ++c)
                        w->LineStart(r)[c].alpha = CV((r * 7 + c * 13) % (F + 1));
            const ShortRect r(-4, 3, 190, 70);
            banded.BlendAlpha(&host, r, square, multiply, 0, 0.1f, 0.2f, 0.05f, 0.3f);
            plain.BlendAlpha(nullptr, r, square, multiply, 0, 0.1f, 0.2f, 0.05f, 0.3f);
            EXPECT_EQ(AlphaGrid(plain), AlphaGrid(banded)) << square << " " << int(multiply);
        }
}

TEST(PixWorldBlendAlpha, TinyImages) {
    TestHost host;
    PixWorld one(1, 1);
    one.BlendAlpha(&host, one.Box(), 0, 0, 0, 0.5f, 0.5f, 0.5f, 0.5f);
    one.BlendAlpha(&host, one.Box(), 1, 0, 0, 3.0f, 0, 0, 0);
    one.BevelEdge(&host, one.Box(), 1.0f, 1.0f, 45.0f);
    PixWorld empty;
    empty.BlendAlpha(&host, ShortRect(0, 0, 4, 4), 0, 0, 0, 0.5f, 0.5f, 0.5f, 0.5f);
    EXPECT_TRUE(empty.GetUseAlpha());
}

} // namespace
