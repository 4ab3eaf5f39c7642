// A rectangle of half-width 2 around the segment (0, 0)-(0, 10), vertical
// first: corners from vertical -2 to 2, horizontal 0 to 10.
#include "render/procedural/ArbRectangle.h"

#include <gtest/gtest.h>

using namespace zkt;

namespace {

// Swapping the end points must change nothing: both orders are held to the same box, distances and
// feet.
ArbRectangle Flat(bool swapped) {
    const Vector2 a(0.0f, 0.0f), b(10.0f, 0.0f); // (horizontal, vertical) arguments
    return swapped ? ArbRectangle(b, a, 2.0f) : ArbRectangle(a, b, 2.0f);
}

} // namespace

TEST(ArbRectangle, BoxAndDistances) {
    for (bool swapped : {false, true}) {
        const ArbRectangle r = Flat(swapped);
        EXPECT_EQ(ShortRect(-2, 0, 2, 10), r.boundingBox());
        struct Case {
            float x, y, want;
        } cases[] = {{5, 0, 2}, {5, 3, -1}, {0, 0, 0}, {9, 1, 1}, {11, 0, -1}, {5, -2, 0}};
        // Each wanted value is the smallest of 2 - |y|, x and 10 - x: (9, 1) gives min(1, 9, 1) =
        // 1, and (11, 0), past the end, gives -1.
        for (const Case& c : cases)
            EXPECT_FLOAT_EQ(c.want, r.distanceInside(c.x, c.y)) << c.x << "," << c.y;
        Fixed24Point nearFoot, farFoot;
        // The near side, at vertical 2, is 1 away out of a width of 4, hence 0.25. The feet are in
        // 1/256 units.
        EXPECT_FLOAT_EQ(0.25f, r.distanceAcross(5, 1, &nearFoot, &farFoot));
        EXPECT_EQ(2 * 256, nearFoot.v);
        EXPECT_EQ(5 * 256, nearFoot.h);
        EXPECT_EQ(-2 * 256, farFoot.v);
        EXPECT_EQ(5 * 256, farFoot.h);
    }
}

TEST(ArbRectangle, DiagonalAndZeroWidth) {
    // (0, 0)-(3, 4): length 5, direction (0.6, 0.8) vertical first.
    const ArbRectangle d(Vector2(4.0f, 3.0f), Vector2(0.0f, 0.0f), 1.0f);
    EXPECT_FLOAT_EQ(5.0f, d.Length());
    EXPECT_FLOAT_EQ(0.6f, d.DirV());
    EXPECT_FLOAT_EQ(0.8f, d.DirH());
    // The origin is the corner one half-width from end (0, 0) along (0.8, -0.6), perpendicular to
    // the direction.
    EXPECT_FLOAT_EQ(0.8f, d.OriginV());
    EXPECT_FLOAT_EQ(-0.6f, d.OriginH());
    EXPECT_FLOAT_EQ(1.0f, d.distanceInside(2.0f, 1.5f)); // on the segment, mid-way
    const ArbRectangle thin(Vector2(0.0f, 0.0f), Vector2(5.0f, 0.0f), 0.0f);
    Fixed24Point a, b;
    EXPECT_EQ(0.0f, thin.distanceAcross(2.0f, 3.0f, &a, &b));
}
