#include "foundation/Plane.h"
#include "image/Matrix4.h"

#include "TestHost.h"

#include <gtest/gtest.h>

using namespace zkt;

namespace {

TEST(LayerPlane, CornersThroughTheWorldMapping) {
    TestHost host;
    Matrix4 m(&host); // identity: world = (column + c2, row + c1, 0)
    m.SetCenterOffset(Vector2(10, 5));
    const Vector2 corners[4] = {Vector2(3, 2), Vector2(9, 2), Vector2(9, 8), Vector2(3, 8)};
    const Plane p(&m, corners);
    EXPECT_FLOAT_EQ(13, p.point.x);
    EXPECT_FLOAT_EQ(7, p.point.y);
    EXPECT_FLOAT_EQ(0, p.point.z);
    EXPECT_FLOAT_EQ(1, p.normal.z);
    // Without corners, those of a 640 x 480 frame from (0, 0).
    const Plane frame(&m);
    EXPECT_FLOAT_EQ(10, frame.point.x);
    EXPECT_FLOAT_EQ(5, frame.point.y);
    EXPECT_FLOAT_EQ(1, frame.normal.z);
}

} // namespace
