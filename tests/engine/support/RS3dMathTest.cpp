/*
 * Fixes the numeric behaviour of the vectors, boxes, rectangles, lines, planes and colours with
 * values small enough to work out by hand. Copied or exactly representable results are mostly
 * compared exactly, computed ones with a rounding allowance. Several tests also settle conventions
 * that callers depend on, such as argument order, what happens to the fourth word of a vector, and
 * the answer for zero or parallel input. The tests share no state and can run in any order.
 */
#include "support/RS3dMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>

using namespace zkt;

namespace {

// Allows a few units in the last place per component, far tighter than the vectors' own == with
// its 1e-4 tolerance. It does not look at pad, so tests that care about that word check it
// separately.
void ExpectP3(const p3f& v, float x, float y, float z) {
    EXPECT_FLOAT_EQ(x, v.x);
    EXPECT_FLOAT_EQ(y, v.y);
    EXPECT_FLOAT_EQ(z, v.z);
}

TEST(RS3dMath, Constants) {
    EXPECT_EQ(1e-4f, RS3dMath::tol);
    EXPECT_EQ(3.1415927f, RS3dMath::pi);
    EXPECT_EQ(RS3dMath::pi / 2, RS3dMath::halfpi);
    // Worked out in double and rounded once. The neighbouring halfpi and twopi can start from the
    // float pi, because halving and doubling a float of this size is exact.
    EXPECT_EQ(float(3 * M_PI / 2), RS3dMath::onehalfpi);
    EXPECT_EQ(RS3dMath::pi * 2, RS3dMath::twopi);
    EXPECT_EQ(float(M_PI / 180), RS3dMath::deg2rad);
    EXPECT_EQ(float(180 / M_PI), RS3dMath::rad2deg);
}

TEST(RS3dMath, FourthWordOfP3f) {
    EXPECT_EQ(16u, sizeof(p3f));
    EXPECT_EQ(12u, offsetof(p3f, pad));
    const p3f fromP4(p4f(1.0f, 2.0f, 3.0f, 4.0f));
    ExpectP3(fromP4, 1, 2, 3);
    // The w of 4 is not carried over; converting from a p4f sets all bits of pad instead.
    // Assignment below does the same.
    EXPECT_EQ(0xFFFFFFFFu, fromP4.pad);
    p3f assigned;
    assigned = p4f(5.0f, 6.0f, 7.0f, 8.0f);
    EXPECT_EQ(0xFFFFFFFFu, assigned.pad);

    // Copies carry the word; computed vectors clear it; compound operators,
    // set and reset leave it.
    const p3f copy = fromP4;
    EXPECT_EQ(0xFFFFFFFFu, copy.pad);
    EXPECT_EQ(0u, (fromP4 + fromP4).pad);
    EXPECT_EQ(0u, (-fromP4).pad);
    EXPECT_EQ(0u, (fromP4 * 2.0f).pad);
    EXPECT_EQ(0u, fromP4.normalize().pad);
    EXPECT_EQ(0u, fromP4.cross(p3f::xaxis()).pad);
    p3f changed = fromP4;
    changed += p3f(1.0f, 1.0f, 1.0f);
    changed *= 2.0;
    changed.set(1.0f, 2.0f, 3.0f);
    changed.reset();
    EXPECT_EQ(0xFFFFFFFFu, changed.pad);
    ExpectP3(changed, 0, 0, 0);

    // A p3f has no w to give, so it becomes 1, as it does for a default p4f and after reset.
    const p4f fromP3(p3f(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(1.0f, fromP3.w);
    EXPECT_EQ(1.0f, p4f().w);
    p4f r(9.0f, 9.0f, 9.0f, 9.0f);
    EXPECT_EQ(1.0f, r.reset().w);
}

TEST(RS3dMath, P3fConstructionAndAccess) {
    const float m[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 20, 30, 1};
    p3f t;
    // set takes a whole 4x4 matrix and picks elements 12 to 14, while the pointer constructor
    // reads the first three floats it is given, hence the m + 12 below.
    t.set(m);
    ExpectP3(t, 10, 20, 30);
    ExpectP3(p3f(m + 12), 10, 20, 30);
    ExpectP3(p3f(p2f(1, 2)), 1, 2, 0);
    ExpectP3(p3f(Vector3(4, 5, 6)), 4, 5, 6);

    p3f v(1.0f, 2.0f, 3.0f);
    EXPECT_EQ(&v.x, &v[0]);
    EXPECT_EQ(&v.y, &v[1]);
    EXPECT_EQ(&v.z, &v[2]);
    // An index outside 0 to 2 falls back to x, and for the p2f below the same holds outside 0 to
    // 1.
    EXPECT_EQ(&v.x, &v[3]);
    EXPECT_EQ(&v.x, &v[-1]);
    EXPECT_EQ(&v.x, v.asfloat());
    p2f w(1, 2);
    EXPECT_EQ(&w.y, &w[1]);
    EXPECT_EQ(&w.x, &w[2]);
    EXPECT_EQ(&w.x, &w[-1]);
}

TEST(RS3dMath, ApproximateEquality) {
    EXPECT_TRUE(p3f(0.0f, 0.0f, 0.0f) == p3f(0.00009f, 0.0f, 0.0f));
    // The limit is strict: a difference of 0.0001, the tolerance itself, already counts as
    // unequal.
    EXPECT_FALSE(p3f(0.0f, 0.0f, 0.0f) == p3f(0.0001f, 0.0f, 0.0f));
    EXPECT_TRUE(p3f(0.0f, 0.0f, 0.0f) != p3f(0.0f, 0.0f, -0.0001f));
    // Each component is compared separately. All three differ by 0.4, below 0.5, although the
    // distance between the points is about 0.69.
    EXPECT_TRUE(p3f(1.0f, 2.0f, 3.0f).equal(p3f(1.4f, 2.4f, 3.4f), 0.5f));
    EXPECT_FALSE(p3f(1.0f, 2.0f, 3.0f).equal(p3f(1.4f, 2.6f, 3.4f), 0.5f));
    EXPECT_TRUE(p2f(0.0f, 0.0f) == p2f(0.0f, 0.00009f));
    EXPECT_TRUE(p2f(0.0f, 0.0f) != p2f(0.0001f, 0.0f));
}

TEST(RS3dMath, VectorArithmetic) {
    const p3f a(1.0f, 2.0f, 3.0f), b(4.0f, 5.0f, 6.0f);
    ExpectP3(a + b, 5, 7, 9);
    ExpectP3(a - b, -3, -3, -3);
    ExpectP3(a / 2.0, 0.5f, 1, 1.5f);
    // By components: 2*6 - 3*5 = -3, 3*4 - 1*6 = 6, 1*5 - 2*4 = -3.
    ExpectP3(a.cross(b), -3, 6, -3);
    // Here inverse means the negated vector, not reciprocals.
    ExpectP3(a.inverse(), -1, -2, -3);
    EXPECT_FLOAT_EQ(32, a.dot(b));
    EXPECT_FLOAT_EQ(14, a.sqlength());
    ExpectP3(p3f(3.0f, 0.0f, 4.0f).normalize(), 0.6f, 0, 0.8f);
    // rotax is not normalised: sin 45 for these two.
    ExpectP3(p3f(2.0f, 0.0f, 0.0f).rotax(p3f(1.0f, 1.0f, 0.0f)), 0, 0, std::sqrt(0.5f));
    ExpectP3(p3f::zaxis(), 0, 0, 1);

    const p2f c(3, 4);
    EXPECT_FLOAT_EQ(5, c.length());
    EXPECT_FLOAT_EQ(0.6f, c.normalize().x);
    EXPECT_FLOAT_EQ(3, c.x); // the vector itself is unchanged
    EXPECT_FLOAT_EQ(11, c.dot(p2f(1, 2)));
    // Gives (4, 5), then (8, 10), then (7.5, 9.5).
    const p2f d = (c + p2f(1, 1)) * 2.0f - p2f(0.5f, 0.5f);
    EXPECT_FLOAT_EQ(7.5f, d.x);
    EXPECT_FLOAT_EQ(9.5f, d.y);

    const p4f e = p4f(1.0f, 2.0f, 3.0f, 4.0f) * 2.0f + p4f(1.0f, 1.0f, 1.0f, 1.0f);
    // w takes part in the arithmetic like the other components: 4*2 + 1 = 9.
    EXPECT_EQ(9.0f, e.w);
    EXPECT_EQ(3.0f, e.x);
}

TEST(RS3dMath, Angles) {
    EXPECT_EQ(0.0f, p3f(1.0f, 0.0f, 0.0f).rad(p3f(1.0f, 0.0f, 0.0f)));
    // Rounding can take the dot product of unit vectors just above 1.
    const p3f odd(0.1f, 0.1f, 0.3f);
    const p3f u = odd.normalize();
    // The order of the additions affects the rounding. If the sum did not exceed 1, the next check
    // would prove nothing, so the test stops here. Above 1 an arc cosine has no real value, yet
    // the angle must come out as 0.
    ASSERT_GT(u.y * u.y + u.x * u.x + u.z * u.z, 1.0f);
    EXPECT_EQ(0.0f, odd.rad(odd));
    // A zero vector has no direction; the angle is defined as 0 so that no NaN reaches the caller.
    EXPECT_EQ(0.0f, odd.rad(p3f()));
    EXPECT_FLOAT_EQ(90, p3f(1.0f, 0.0f, 0.0f).deg(p3f(0.0f, 0.0f, 2.0f)));
    EXPECT_FLOAT_EQ(RS3dMath::pi, p3f(1.0f, 0.0f, 0.0f).rad(p3f(-1.0f, 0.0f, 0.0f)));
    EXPECT_NEAR(45, p2f(1, 0).deg(p2f(1, 1)), 1e-4);
    EXPECT_EQ(0.0f, p2f(1, 0).rad(p2f(0, 0)));
}

TEST(RS3dMath, LowUniClamp) {
    // The clamp replaces all components or none. In two dimensions, a has both values below 1 and
    // becomes (1, 1), while b keeps its -3 because its x is 2.
    p2f a(0.5f, -3.0f);
    a.lowUniClamp(1);
    EXPECT_EQ(1.0f, a.x);
    EXPECT_EQ(1.0f, a.y);
    p2f b(2.0f, -3.0f);
    b.lowUniClamp(1);
    EXPECT_EQ(2.0f, b.x);
    EXPECT_EQ(-3.0f, b.y);
    // Two of the three values lie below 0.5 and all three are replaced, even the 2. In d below,
    // one value lies under the limit and nothing changes.
    p3f c(2.0f, -3.0f, 0.1f);
    c.pad = 7;
    c.lowUniClamp(0.5f);
    ExpectP3(c, 0.5f, 0.5f, 0.5f);
    EXPECT_EQ(7u, c.pad);
    p3f d(-2.0f, 3.0f, 4.0f);
    d.lowUniClamp(1);
    ExpectP3(d, -2, 3, 4);
}

TEST(RS3dMath, Box) {
    // The arguments are centre x, centre y, width and height: 10 - 2 = 8 and 10 + 2 = 12, 20 - 3 =
    // 17 and 20 + 3 = 23.
    const box4f b(10.0f, 20.0f, 4.0f, 6.0f);
    EXPECT_EQ(8.0f, b.x0);
    EXPECT_EQ(17.0f, b.y0);
    EXPECT_EQ(12.0f, b.x1);
    EXPECT_EQ(23.0f, b.y1);
    const box4f m = b.move(1.0f, 1.0f);
    // The conversion to a float pointer exposes the edges in the order x0, y0, x1, y1.
    const float* f = m;
    EXPECT_EQ(9.0f, f[0]);
    EXPECT_EQ(18.0f, f[1]);
    EXPECT_EQ(13.0f, f[2]);
    EXPECT_EQ(24.0f, f[3]);
    EXPECT_EQ(8.0f, b.x0);
    // With three arguments the last is the size in both directions, so the edges lie at 0 - 1 and
    // 0 + 1.
    const box4f s(0.0, 0.0, 2.0);
    EXPECT_EQ(-1.0f, s.y0);
    EXPECT_EQ(1.0f, s.x1);
}

TEST(RS3dMath, Rect) {
    // The constructor takes left, top, right, bottom, unlike the field order of Rect.
    const RS3dRect r(10, 20, 110, 220);
    EXPECT_EQ(20, r.top);
    EXPECT_EQ(10, r.left);
    EXPECT_EQ(220, r.bottom);
    EXPECT_EQ(110, r.right);
    EXPECT_EQ(100, r.Width());
    EXPECT_EQ(200, r.Height());
    EXPECT_EQ(60.0f, r.Center().x);
    EXPECT_EQ(120.0f, r.Center().y);
    // The size is divided about the centre (60, 120): width 100 becomes 50, giving 35 to 85, and
    // height 200 becomes 100, giving 70 to 170.
    EXPECT_EQ(RS3dRect(35, 70, 85, 170), r.Shrink(2));
    EXPECT_EQ(r, r.Shrink(1));
    // A factor below 1 is taken as 1 rather than dividing by zero.
    EXPECT_EQ(r, r.Shrink(0));
    // Reversed edges still measure positive.
    EXPECT_EQ(100, RS3dRect(110, 20, 10, 220).Width());

    // The edges are inclusive, so a rectangle lies within itself. Below, a single edge outside is
    // enough to fail.
    EXPECT_TRUE(r.Within(r));
    EXPECT_TRUE(RS3dRect(11, 21, 109, 219).Within(r));
    EXPECT_FALSE(RS3dRect(9, 21, 109, 219).Within(r));
    EXPECT_FALSE(RS3dRect(11, 21, 109, 221).Within(r));

    // Rect lists top, left, bottom, right, so these numbers describe the same area as r.
    const Rect mac = {20, 10, 220, 110};
    EXPECT_TRUE(r == mac);
    EXPECT_TRUE(RS3dRect(mac) == r);
    RS3dRect a;
    a = mac;
    EXPECT_TRUE(a == r);
    EXPECT_TRUE(a != RS3dRect());
    EXPECT_EQ(sizeof(Rect), sizeof(RS3dRect));
}

TEST(RS3dMath, Lines) {
    // With one point given, the line starts at the origin. vec is the first point minus the
    // second, hence the negative signs.
    const linef fromOrigin(p3f(1.0f, 2.0f, 3.0f));
    ExpectP3(fromOrigin.vec(), -1, -2, -3);
    EXPECT_FLOAT_EQ(14, fromOrigin.sqlength());
    ExpectP3(linef(p3f(0.0f, 0.0f, 4.0f), p3f()).normalizedVec(), 0, 0, 1);

    // Two skew lines: the x axis, and the line x = 2 along y at z = 1.
    const linef xAxis(p3f(0.0f, 0.0f, 0.0f), p3f(1.0f, 0.0f, 0.0f));
    const linef skew(p3f(2.0f, 5.0f, 1.0f), p3f(2.0f, 6.0f, 1.0f));
    // Lines are treated as endless here: the answer x = 2 lies beyond the end of xAxis at 1.
    ExpectP3(xAxis.closestTo(skew), 2, 0, 0);
    // Parallel lines answer p0.
    const linef parallel(p3f(0.0f, 1.0f, 0.0f), p3f(3.0f, 1.0f, 0.0f));
    ExpectP3(parallel.closestTo(xAxis), 0, 1, 0);

    // Point form: no division by the squared length of the segment.
    ExpectP3(xAxis.closestTo(p3f(3.0f, 4.0f, 0.0f)), 3, 0, 0);
    const linef longer(p3f(0.0f, 0.0f, 0.0f), p3f(2.0f, 0.0f, 0.0f));
    ExpectP3(longer.closestTo(p3f(3.0f, 4.0f, 0.0f)), 12, 0, 0);

    EXPECT_FALSE(xAxis.parallel(parallel));
    EXPECT_FALSE(xAxis.intersects(skew));
    EXPECT_FALSE(xAxis.intersects(p3f()));
}

TEST(RS3dMath, Planes) {
    const planef ground(p3f(0.0f, 0.0f, 2.0f), p3f(0.0f, 0.0f, 3.0f));
    // The line moves by (0, 1, -1), so it needs three steps from z = 5 to reach the plane z = 2,
    // and y becomes 1 + 3 = 4.
    const linef down(p3f(1.0f, 1.0f, 5.0f), p3f(1.0f, 2.0f, 4.0f));
    EXPECT_TRUE(ground.intersects(down));
    ExpectP3(ground.intersection(down), 1, 4, 2);
    // This line keeps its height above the plane, so solving for the crossing divides by zero. Ask
    // intersects before using the point.
    const linef flat(p3f(0.0f, 0.0f, 5.0f), p3f(1.0f, 0.0f, 5.0f));
    EXPECT_FALSE(ground.intersects(flat));
    EXPECT_FALSE(std::isfinite(ground.intersection(flat).x));
}

// The colour of the render system: white by default, bytes over 255, and
// a scaled colour always opaque.
TEST(RS3dMath, Col4f) {
    const col4f white;
    EXPECT_EQ(1.0f, white.r);
    EXPECT_EQ(1.0f, white.o);
    // Whole numbers select the byte form: 51/255 = 0.2 and 102/255 = 0.4.
    const col4f bytes(51, 102, 255, 0);
    EXPECT_FLOAT_EQ(0.2f, bytes.r);
    EXPECT_FLOAT_EQ(0.4f, bytes.g);
    EXPECT_FLOAT_EQ(1.0f, bytes.b);
    EXPECT_FLOAT_EQ(0.0f, bytes.o);
    // The pixel takes its opacity first, then red, green and blue, so the leading 0 ends up in o.
    const col4f pixel(Pix32(UInt8(0), UInt8(255), UInt8(51), UInt8(102)));
    EXPECT_FLOAT_EQ(1.0f, pixel.r);
    EXPECT_FLOAT_EQ(0.2f, pixel.g);
    EXPECT_FLOAT_EQ(0.4f, pixel.b);
    EXPECT_FLOAT_EQ(0.0f, pixel.o);
    const col4f scaled = col4f(0.5f, 0.25f, 1.0f, 0.1f) * 0.4f;
    EXPECT_FLOAT_EQ(0.2f, scaled.r);
    EXPECT_FLOAT_EQ(0.1f, scaled.g);
    EXPECT_FLOAT_EQ(0.4f, scaled.b);
    EXPECT_EQ(1.0f, scaled.o);
    col4f copy;
    copy = bytes;
    EXPECT_FLOAT_EQ(0.4f, copy.g);
    // Assignment brings the opacity along, replacing the default of 1.
    EXPECT_FLOAT_EQ(0.0f, copy.o);
}

} // namespace
