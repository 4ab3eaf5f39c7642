/*
 * Checks rectangle intersection and the reading of the mouse position. SectRect takes the larger
 * top and left and the smaller bottom and right, and stores them even when the rectangles do not
 * overlap; its result alone tells whether they do.
 */
#include "platform/ScreenGeometry.h"

#include "zktport/Cursors.h"

#include <gtest/gtest.h>

namespace {

using namespace zkt;

// Rect values are listed as top, left, bottom, right.
struct SectCase {
    Rect a, b, expected;
    bool overlap;
};

bool Same(const Rect& x, const Rect& y) {
    return x.top == y.top && x.left == y.left && x.bottom == y.bottom && x.right == y.right;
}

TEST(SectRect, OverlapIsStoredAsComputed) {
    // Edges that merely touch do not overlap. For the fourth case the stored result is {20, 30,
    // 10, 10}, with bottom above top and right before left.
    const SectCase cases[] = {
        {{0, 0, 10, 10}, {5, 5, 20, 20}, {5, 5, 10, 10}, true},
        {{0, 0, 10, 10}, {10, 0, 20, 10}, {10, 0, 10, 10}, false}, // touching rows
        {{0, 0, 10, 10}, {0, 10, 10, 20}, {0, 10, 10, 10}, false}, // touching columns
        {{0, 0, 10, 10}, {20, 30, 40, 50}, {20, 30, 10, 10}, false},
        {{-5, -5, 5, 5}, {-2, -8, 2, 8}, {-2, -5, 2, 5}, true},
        {{0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}, true},
    };
    for (const SectCase& c : cases) {
        Rect out{1, 2, 3, 4};
        EXPECT_EQ(c.overlap, SectRect(&c.a, &c.b, &out));
        EXPECT_TRUE(Same(c.expected, out))
            << out.top << " " << out.left << " " << out.bottom << " " << out.right;
    }
}

// Passing the output as the first or the second input must give the same result, so no input may
// be read after it has been overwritten.
TEST(SectRect, OutputMayBeAnInput) {
    Rect a{0, 0, 10, 10};
    const Rect b{5, 5, 20, 20};
    EXPECT_TRUE(SectRect(&a, &b, &a));
    EXPECT_TRUE(Same(Rect{5, 5, 10, 10}, a));
    Rect c{5, 5, 20, 20};
    const Rect d{0, 0, 10, 10};
    EXPECT_TRUE(SectRect(&d, &c, &c));
    EXPECT_TRUE(Same(Rect{5, 5, 10, 10}, c));
}

TEST(GetMousePoint, VerticalFirst) {
    // SetCursorPos takes x first, whereas the point answers 25 as v and 640 as h.
    SetCursorPos(640, 25);
    ShortPoint p;
    GetMousePoint(&p);
    EXPECT_EQ(25, p.v);
    EXPECT_EQ(640, p.h);
    SetCursorPos(0, 0);
}

} // namespace
