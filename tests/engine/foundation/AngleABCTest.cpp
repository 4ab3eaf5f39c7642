#include "foundation/AngleABC.h"

#include <gtest/gtest.h>

using namespace zkt;

namespace {

Fixed24Point P(SInt32 v, SInt32 h) {
    Fixed24Point p;
    p.v = v;
    p.h = h;
    return p;
}

TEST(AngleABC, AnglesAboutTheVertex) {
    AngleABC a;
    a.Initialize(P(0, 0), P(0, 10), 0);
    // The reference direction is 0: the vertex itself answers it.
    EXPECT_EQ(0, a.Angle(P(0, 0)));
    struct Case {
        SInt32 v, h, expected;
    };
    // atan(10 / 11) from the 16.16 table is 2770439 (42.27 degrees): the
    // denominator of the lower octant is raised by one.
    const Case cases[] = {
        {0, 10, 0},      {10, 0, 23040},         {0, -10, 46080},
        {-10, 0, 69120}, {10, 10, 2770439 >> 8}, {-10, -10, ((2770439 - 11796480) >> 8) + 92160},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, a.Angle(c.v, c.h)) << c.v << ", " << c.h;
    EXPECT_EQ(5898240, a.Angle(P(10, 0)));
    EXPECT_EQ(-5898240, a.Angle(P(-10, 0)));
}

TEST(AngleABC, OffsetAndVertexShiftTheReference) {
    AngleABC a;
    // Reference: 90 degrees (straight down) plus 30.
    a.Initialize(P(100, 200), P(110, 200), 30);
    EXPECT_EQ(120 * 65536, a.Angle(P(100, 200)));
    EXPECT_EQ(120 * 65536 + 5898240, a.Angle(P(110, 200)));
    // Straight right is 0, 240 degrees after the reference.
    EXPECT_EQ(240 * 256, a.Angle(100, 210));
    EXPECT_EQ(330 * 256, a.Angle(110, 200));
}

TEST(AdjustAngleForAspect, KeepsQuadrantAndDividesTheTangent) {
    for (float angle : {0.0f, 45.0f, 135.0f, -30.0f, 200.0f, 33.3f, 271.5f}) {
        float a = angle;
        AdjustAngleForAspect(a, 1);
        EXPECT_EQ(angle, a);
    }
    float a = 45;
    AdjustAngleForAspect(a, 2);
    EXPECT_NEAR(26.565, a, 1e-3);
    a = 135;
    AdjustAngleForAspect(a, 2);
    EXPECT_NEAR(153.435, a, 1e-3);
    a = -45;
    AdjustAngleForAspect(a, 0.5f);
    EXPECT_NEAR(-63.435, a, 1e-3);
}

} // namespace
