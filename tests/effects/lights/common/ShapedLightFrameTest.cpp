// The ring's and the wedge's shape blocks: centre, region, bounds,
// softness, aspect and invert per mode, against values worked out here.
#include "lights/common/ShapedLightFrame.h"

#include <gtest/gtest.h>

// Turns ring and wedge controls into PcParms blocks and compares the fields with figures worked
// out by hand. ShapeCentre places a relative point on the image; the ring and wedge tests pass a
// ready centre straight to RingShape or WedgeShape. Ring sizes grow with the destination and the
// scale, while wedge bounds are angles taken straight from the controls.
ZKT_BEGIN_NAMESPACE

namespace {

using namespace shapedlight;

// Round figures that keep the sums simple: a scale of 150 on 400 pixels gives the 600 by which the
// fractions are multiplied.
RingControls DefaultRing() {
    RingControls r;
    r.radius = 10;
    r.thickness = 15;
    r.softness = 20;
    r.scale = 150;
    r.aspect = 0;
    return r;
}

TEST(ShapedLightFrame, TheCentreIsMovedByTheOrigin) {
    LongPoint origin;
    origin.h = 12;
    origin.v = -7;
    const Vector2 c = ShapeCentre(origin, 0.6f, 0.4f, 200, 100);
    // The fractions multiply the width and height, then the origin is added: 12 + 120 = 132 across
    // and -7 + 40 = 33 down.
    EXPECT_FLOAT_EQ(12 + 0.6f * 200, c.x);
    EXPECT_FLOAT_EQ(-7 + 0.4f * 100, c.y);
}

// On a 400-pixel destination the defaults give (0.1 -+ 0.075) x 600 and
// 20 / 500 x 600.
TEST(ShapedLightFrame, TheRingPerMode) {
    const Vector2 centre(30, 40);
    struct Case {
        UInt8 mode;
        float low, high;
        bool invert;
    };
    // The inside-only mode pushes the lower bound far below zero and the outside-only mode pushes
    // the upper bound far out, so that side has no edge. Only the inverse mode sets the invert
    // flag; its bounds equal those of the plain ring.
    const Case cases[] = {{kRingOn, 15, 105, false},
                          {kRingInverse, 15, 105, true},
                          {kRingInsideOnly, -9999999.0f, 105, false},
                          {kRingOutsideOnly, 15, 9999998.0f, false},
                          {kRingView, 15, 105, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        const PcParms p = RingShape(DefaultRing(), c.mode, centre, 400, 0.9f);
        EXPECT_EQ(long(PcParms::kOval), p.mode);
        EXPECT_EQ(11, p.mode);
        EXPECT_FLOAT_EQ(30, p.center.x);
        EXPECT_FLOAT_EQ(40, p.center.y);
        EXPECT_NEAR(c.low, p.low, 1e-4);
        EXPECT_NEAR(c.high, p.high, 1e-4);
        EXPECT_NEAR(24, p.softness, 1e-4);
        EXPECT_EQ(c.invert, p.invert);
        EXPECT_FLOAT_EQ(0.9f, p.pixelAspect);
    }
    RingControls squeezed = DefaultRing();
    // The aspect control reaches the stretch field unscaled and keeps its sign.
    squeezed.aspect = -35;
    EXPECT_FLOAT_EQ(-35, RingShape(squeezed, kRingOn, centre, 400, 1).stretch);
}

TEST(ShapedLightFrame, ARingOfScaleZeroHasNoSize) {
    RingControls r = DefaultRing();
    // The scale multiplies both bounds and the softness, so 0 brings them to exactly zero and no
    // tolerance is needed.
    r.scale = 0;
    const PcParms p = RingShape(r, kRingOn, Vector2(3, 4), 400, 1);
    EXPECT_EQ(0, p.low);
    EXPECT_EQ(0, p.high);
    EXPECT_EQ(0, p.softness);
}

// Centred on 90 and 60 wide: -30 to 30; from 90 to 180: 0 to 90. The
// softness stays as set, and the block keeps its plain aspect.
TEST(ShapedLightFrame, TheWedgeBounds) {
    struct Case {
        SInt32 type;
        float first, second, thickness;
        float low, high;
    };
    // Type 0 gives first - 90 -+ thickness / 2 and ignores the second angle. Type 1 runs from
    // first - 90 to second - 90 and ignores the thickness. In the last case -90 becomes -180 -+
    // 45, so -225 to -135: the angles are not wrapped into one turn.
    const Case cases[] = {
        {0, 90, 500, 60, -30, 30}, {1, 90, 180, 60, 0, 90}, {0, -90, 180, 90, -225, -135}};
    for (const Case& c : cases) {
        WedgeControls w;
        w.type = c.type;
        w.first = c.first;
        w.second = c.second;
        w.thickness = c.thickness;
        w.softness = 10;
        const PcParms p = WedgeShape(w, Vector2(5, 6));
        EXPECT_EQ(14, p.mode);
        EXPECT_FLOAT_EQ(c.low, p.low);
        EXPECT_FLOAT_EQ(c.high, p.high);
        EXPECT_FLOAT_EQ(10, p.softness);
        EXPECT_FLOAT_EQ(5, p.center.x);
        EXPECT_FLOAT_EQ(6, p.center.y);
        EXPECT_FALSE(p.invert);
        EXPECT_FLOAT_EQ(0, p.stretch);
        EXPECT_FLOAT_EQ(1, p.pixelAspect);
    }
}

} // namespace

ZKT_END_NAMESPACE
