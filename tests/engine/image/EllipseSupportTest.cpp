#include "image/EllipseSupport.h"

#include "image/PixWorld.h"

#include <gtest/gtest.h>

using namespace zkt;

namespace {

struct Line {
    SInt32 index, start, end;
    bool used;
};

void ExpectLines(const EllipseSupport& e, std::initializer_list<Line> lines) {
    for (const Line& l : lines) {
        EXPECT_EQ(l.used, e.LineUsed(l.index)) << "line " << l.index;
        EXPECT_EQ(l.start, e.LineStart(l.index)) << "line " << l.index;
        EXPECT_EQ(l.end, e.LineEnd(l.index)) << "line " << l.index;
    }
}

constexpr SInt32 W = 200;

TEST(EllipseSupport, CircleInsideTheImage) {
    const PixWorld image(W, 100);
    EllipseSupport e(ShortPoint(50, 100), false, image, 10, 1, 0);
    ASSERT_TRUE(e.Valid());
    EXPECT_EQ(51, e.GetMapheight());
    e.MakeLineBounds();
    // Line 0: dy 0.5, roots about -9.99 and 9.99. Line 9: dy 9.5, roots
    // about -3.12 and 3.12. Line 10 (dy 10.5) misses: both roots are 0.
    ExpectLines(
        e,
        {{0, W - 9, W + 10, true}, {9, W - 3, W + 4, true}, {10, 0, 0, false}, {50, 0, 0, false}});
    // Out of range.
    EXPECT_FALSE(e.LineUsed(51));
    EXPECT_FALSE(e.LineUsed(-1));
    EXPECT_EQ(0, e.LineStart(51));
}

TEST(EllipseSupport, DoubleLines) {
    const PixWorld image(W, 100);
    EllipseSupport e(ShortPoint(50, 100), true, image, 10, 1, 0);
    e.MakeLineBounds();
    // Line 4 lies at dy 9: roots about -4.36 and 4.36; line 5 at dy 11 misses.
    ExpectLines(e, {{0, W - 9, W + 10, true}, {4, W - 4, W + 5, true}, {5, 0, 0, false}});
}

TEST(EllipseSupport, RotatedEllipse) {
    const PixWorld image(W, 100);
    // At 90 degrees the table gives sine 1 and cosine 0: x^2 / 4 + dy^2 = 25.
    EllipseSupport e(ShortPoint(50, 100), false, image, 10, 0.5f, 90);
    e.MakeLineBounds();
    ExpectLines(e, {{0, W - 9, W + 10, true}, {4, W - 4, W + 5, true}, {5, 0, 0, false}});
}

TEST(EllipseSupport, ClampedToTheRowsThatExist) {
    const PixWorld image(W, 100);
    // Centre column 3: only the lower row of line 5 exists, whose columns
    // h - (value - W) must stay at or above 0.
    EllipseSupport top(ShortPoint(2, 3), false, image, 10, 1, 0);
    top.MakeLineBounds();
    EXPECT_EQ(98, top.GetMapheight());
    ExpectLines(top, {{5, W - 8, W + 3, true}});
    // Only the upper row exists: its columns h + (value - W) from 0 on.
    EllipseSupport bottom(ShortPoint(97, 3), false, image, 10, 1, 0);
    bottom.MakeLineBounds();
    EXPECT_EQ(98, bottom.GetMapheight());
    ExpectLines(bottom, {{5, W - 3, W + 9, true}});
    // Both rows exist; the ellipse is far larger than the image.
    EllipseSupport big(ShortPoint(50, 3), false, image, 500, 1, 0);
    big.MakeLineBounds();
    ExpectLines(big, {{0, 3, 2 * W - 3, true}});
}

TEST(EllipseSupport, WorldWithoutAnImage) {
    const PixWorld empty;
    EXPECT_EQ(8, EllipseSupport(ShortPoint(7, 0), false, empty, 5, 1, 0).GetMapheight());
    EXPECT_EQ(5, EllipseSupport(ShortPoint(-5, 0), false, empty, 5, 1, 0).GetMapheight());
    EllipseSupport e(ShortPoint(0, 0), false, empty, 5, 1, 0);
    e.MakeLineBounds();
    // Width 0: everything collapses onto column 0.
    ExpectLines(e, {{0, 0, 0, true}});
}

} // namespace
