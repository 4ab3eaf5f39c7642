/*
 * Checks the memory layout, construction and arithmetic of the point, rectangle and quadrilateral
 * types. Rectangles are flattened into arrays of four so that one comparison covers all edges.
 * Integer rectangles are listed top, left, bottom, right, and float ones left, top, right, bottom,
 * so the expected values change order with the type. The quadrilateral tests set corners or bounds
 * first and then check what is derived from them.
 */
#include "foundation/Geometry2D.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstring>

using namespace zkt;

namespace {

using Edges = std::array<int, 4>;
Edges TLBR(const ShortRect& r) {
    return {r.top, r.left, r.bottom, r.right};
}
std::array<float, 4> LTRB(const FloatRect& r) {
    return {r.left, r.top, r.right, r.bottom};
}

TEST(Geometry2D, FieldOrder) {
    // Vertical first for points and integer rectangles, horizontal first for
    // the float and fixed rectangles and LongPoint.
    EXPECT_EQ(0u, offsetof(Vector2, y));
    EXPECT_EQ(4u, offsetof(Vector2, x));
    // The constructor takes x first although y is stored first, so a braced list and the memory
    // order differ.
    Vector2 v(3, 4);
    EXPECT_EQ(3.0f, v.x);
    EXPECT_EQ(4.0f, v.y);
    EXPECT_EQ(0u, offsetof(ShortPoint, v));
    EXPECT_EQ(0u, offsetof(LongPoint, h));
    EXPECT_EQ(0u, offsetof(Fixed24Point, v));
    EXPECT_EQ(0u, offsetof(FloatRect, left));
    EXPECT_EQ(4u, offsetof(FloatRect, top));
    EXPECT_EQ(0u, offsetof(FixedRect, left));
    EXPECT_EQ(8u, sizeof(ShortRect));
    ShortRect r(1, 2, 3, 4);
    const Rect& base = r;
    EXPECT_EQ(1, base.top);
    EXPECT_EQ(4, base.right);
    // Four corners of 8 bytes each and the 8-byte bounds rectangle leave no room for padding.
    EXPECT_EQ(40u, sizeof(QuadriLateral));
}

TEST(Geometry2D, ShortRectBasics) {
    EXPECT_EQ((Edges{0, 0, 0, 0}), TLBR(ShortRect()));
    // With two arguments the order is width, then height, so 20 ends up in right and 10 in bottom.
    ShortRect sized(20, 10);
    EXPECT_EQ((Edges{0, 0, 10, 20}), TLBR(sized));
    EXPECT_EQ(20, sized.Width());
    EXPECT_EQ(10, sized.Height());
    EXPECT_TRUE(sized == ShortRect(0, 0, 10, 20));
    EXPECT_TRUE(sized != ShortRect(0, 0, 10, 21));
}

TEST(Geometry2D, VectorArithmetic) {
    Vector2 a(1, 2);
    a += Vector2(0.5f, -1);
    EXPECT_TRUE(a == Vector2(1.5f, 1));
    EXPECT_FALSE(a == Vector2(1, 1.5f));
    Vector3 z;
    EXPECT_EQ(0.0f, z.x + z.y + z.z);
    Vector3 p(1, 2, 3);
    EXPECT_EQ(3.0f, p.z);
}

TEST(Geometry2D, FloatRectConstructionAndScale) {
    EXPECT_EQ((std::array<float, 4>{0, 0, 2, 3}), LTRB(FloatRect(2, 3)));
    EXPECT_EQ((std::array<float, 4>{0, 0, 0, 0}), LTRB(FloatRect()));
    FixedRect fixed;
    // The fixed values have 16 fraction bits: 0x18000 / 65536 = 1.5 and 0x40 / 65536 =
    // 0.0009765625, both exact in a float.
    fixed.left = 0x18000;
    fixed.top = -0x8000;
    fixed.right = 0x30000;
    fixed.bottom = 0x40;
    EXPECT_EQ((std::array<float, 4>{1.5f, -0.5f, 3.0f, 0.0009765625f}), LTRB(FloatRect(fixed)));

    FloatRect sq(0.0f, 0.0f, 2.0f, 2.0f);
    // Scaling keeps the centre: it stays at (1, 1) while the half size grows from 1 to 2, giving
    // -1 to 3.
    EXPECT_EQ((std::array<float, 4>{-1, -1, 3, 3}), LTRB(sq.Scale(2, 2)));
    FloatRect small(0.0f, 0.0f, 2.0f, 4.0f);
    // A 2 by 4 rectangle centred in 10 by 10 starts at ((10 - 2) / 2, (10 - 4) / 2) = (4, 3). The
    // Translate check below starts from 0, 0 again, so this call must leave the rectangle itself
    // unchanged.
    EXPECT_EQ((std::array<float, 4>{4, 3, 6, 7}),
              LTRB(small.CenterRect(FloatRect(0.0f, 0.0f, 10.0f, 10.0f))));
    EXPECT_EQ((std::array<float, 4>{1, -2, 3, 2}), LTRB(small.Translate(1, -2)));
}

TEST(Geometry2D, CropRect) {
    FloatRect r;
    // The fractions come in the order left, top, right, bottom and are measured inward from each
    // edge. The source is 100 wide, so a quarter off each side leaves 25 to 75.
    r.CropRect(0.25f, 0, 0.25f, 0, ShortRect(10, 0, 60, 100));
    EXPECT_EQ((std::array<float, 4>{25, 10, 75, 60}), LTRB(r));
    r.CropRect(0, 0.1f, 0, 0.5f, ShortRect(0, 0, 10, 4));
    EXPECT_EQ((std::array<float, 4>{0, 1, 4, 5}), LTRB(r));
}

TEST(Geometry2D, FixedRectRoundsHalfUpTowardZero) {
    // 40000 * 65536 doesn't fit in 32 bits, so the bottom edge saturates instead of wrapping.
    FixedRect f = FloatRect(1.0f, -1.25f, 0.00001f, 40000.0f).MakeFixedRect();
    EXPECT_EQ(65536, f.left);
    EXPECT_EQ(-81919, f.top); // -81920 + 0.5 truncated toward zero
    EXPECT_EQ(1, f.right);    // 0.65536 + 0.5
    EXPECT_EQ(INT32_MAX, f.bottom);
}

TEST(Geometry2D, EnclosingAndEnclosedRects) {
    const struct {
        FloatRect in;
        Edges enclosing;
        Edges enclosed;
    } cases[] = {
        {{0.5f, 0.5f, 2.5f, 2.5f}, {0, 0, 3, 3}, {1, 1, 2, 2}},
        {{1, 2, 3, 4}, {2, 1, 4, 3}, {2, 1, 4, 3}},
        {{-3.5f, -1.5f, -2.5f, 40000}, {-1, -3, 32767, -2}, {-1, -3, 32767, -2}},
        {{-50000, 0.1f, 32766.5f, 1e30f}, {0, -32768, 32767, 32767}, {1, -32768, 32767, 32766}},
    };
    // The enclosing rectangle rounds outward and the enclosed one inward, then both are limited to
    // 16 bits. In the last case top 0.1 becomes 0 or 1, and right 32766.5 becomes 32767 or 32766.
    for (const auto& c : cases) {
        EXPECT_EQ(c.enclosing, TLBR(c.in.EnclosingRect()));
        EXPECT_EQ(c.enclosed, TLBR(c.in.EnclosedRect()));
    }
    ShortRect clipped;
    // Clipping truncates instead of rounding outward: 1.9 becomes 1 and 2.5 becomes 2, while
    // -40000.7 and 40000 stop at the 16-bit limits.
    FloatRect(-40000.7f, 1.9f, 2.5f, 40000).ClipToShortRect(clipped);
    EXPECT_EQ((Edges{1, -32768, 32767, 2}), TLBR(clipped));
}

TEST(Geometry2D, NewQuadrilateralIsUnset) {
    QuadriLateral q;
    UInt32 bits;
    // Copying the bytes checks the exact pattern of the unset marker, which a float comparison
    // alone wouldn't show.
    std::memcpy(&bits, &q.corners[2].x, 4);
    EXPECT_EQ(0xCD60E0E1u, bits);
    for (const Vector2& c : q.corners) {
        EXPECT_EQ(-235802128.0f, c.x);
        EXPECT_EQ(-235802128.0f, c.y);
    }
    EXPECT_EQ((Edges{0, 0, 0, 0}), TLBR(q.bounds));
    QuadriLateral copy(q);
    EXPECT_EQ(-235802128.0f, copy.corners[3].y);
}

QuadriLateral Quad(Vector2 a, Vector2 b, Vector2 c, Vector2 d) {
    Vector2 pts[4] = {a, b, c, d};
    QuadriLateral q;
    q.SetCornersFromPoly(pts);
    return q;
}

TEST(Geometry2D, QuadBounds) {
    QuadriLateral q = Quad({-0.5f, 1.5f}, {10.2f, 1}, {10, 7}, {0, 6.9f});
    // The smallest x, -0.5, becomes 0 and not -1, while the largest, 10.2, is raised to 11. The
    // box is then cut to the given rectangle.
    q.ComputeBounds(ShortRect(-100, -100, 100, 100));
    EXPECT_EQ((Edges{1, 0, 7, 11}), TLBR(q.bounds));
    q.ComputeBounds(ShortRect(2, 1, 5, 8));
    EXPECT_EQ((Edges{2, 1, 5, 8}), TLBR(q.bounds));
    // Whole negative maxima are not raised.
    QuadriLateral n = Quad({-5, -4}, {-3, -4}, {-3, -2}, {-5, -2});
    n.ComputeBounds(ShortRect(-100, -100, 100, 100));
    EXPECT_EQ((Edges{-4, -5, -2, -3}), TLBR(n.bounds));
    // Moves the corners but not the bounds, so code that needs matching bounds has to call
    // ComputeBounds again.
    n.AddOffset(ShortPoint(10, 20));
    EXPECT_EQ(15.0f, n.corners[0].x);
    EXPECT_EQ(6.0f, n.corners[0].y);
    EXPECT_EQ((Edges{-4, -5, -2, -3}), TLBR(n.bounds));
}

TEST(Geometry2D, LineArraysFollowTheBoundsBox) {
    QuadriLateral q;
    q.bounds = ShortRect(2, 3, 4, 9);
    SInt32 starts[6], ends[6];
    bool used[6];
    for (int i = 0; i < 6; ++i)
        starts[i] = ends[i] = -7;
    // The bottom row counts as used: bounds from 2 to 4 mark rows 2, 3 and 4. Rows outside keep
    // their old starts and ends (the -7 here), but each flag is written, since used starts
    // uninitialised.
    q.ComputeLineArrays(starts, ends, used, 6);
    const bool expectUsed[6] = {false, false, true, true, true, false};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(expectUsed[i], used[i]) << i;
        EXPECT_EQ(expectUsed[i] ? 3 : -7, starts[i]) << i;
        EXPECT_EQ(expectUsed[i] ? 9 : -7, ends[i]) << i;
    }
    QuadriLateral a, b;
    a.bounds = ShortRect(0, 5, 1, 6);
    b.bounds = ShortRect(3, 1, 5, 2);
    // The union is one box, not a span per row: row 0 belongs to a alone, whose left is 5, yet it
    // starts at 3 and ends at 9.
    q.ComputeUnionLineArrays(starts, ends, used, 6, a);
    EXPECT_TRUE(used[0] && used[4] && !used[5]);
    EXPECT_EQ(3, starts[0]);
    EXPECT_EQ(9, ends[0]);
    q.ComputeUnionLineArrays(starts, ends, used, 6, a, b);
    EXPECT_TRUE(used[5]);
    EXPECT_EQ(1, starts[5]);
    EXPECT_EQ(9, ends[5]);
}

TEST(Geometry2D, EncloseWithRect) {
    QuadriLateral q = Quad({1, 2}, {5, 0}, {4, 8}, {-1, 3});
    FloatRect r;
    q.EncloseWithRect(r, true);
    EXPECT_EQ((std::array<float, 4>{-1, 0, 5, 8}), LTRB(r));
    FloatRect wide(-10.0f, -10.0f, 2.0f, 2.0f);
    // With false the rectangle only grows: its left and top of -10 stay, and right and bottom move
    // from 2 to 5 and 8.
    q.EncloseWithRect(wide, false);
    EXPECT_EQ((std::array<float, 4>{-10, -10, 5, 8}), LTRB(wide));
}

} // namespace
