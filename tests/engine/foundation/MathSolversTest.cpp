/*
 * Exercises the small numeric solvers: matrices and rays built from directions, conics and
 * quadratics, distances, bisection and a 3 by 3 linear system. Most solvers are a plain struct
 * that an init or set function fills and other functions then read, so the tests follow that
 * order. Each group pairs an ordinary case that can be worked out by hand with a degenerate one,
 * such as a zero length, no real root or a singular matrix. The results for the degenerate cases
 * are part of what callers see.
 */
#include "foundation/MathSolvers.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zkt;

namespace {

// The comparison allows a few units in the last place, which next to an expected 0 means
// practically exact.
void ExpectRow(const Matrix3& m, int row, float a, float b, float c) {
    EXPECT_FLOAT_EQ(a, m.m[row][0]) << "row " << row;
    EXPECT_FLOAT_EQ(b, m.m[row][1]) << "row " << row;
    EXPECT_FLOAT_EQ(c, m.m[row][2]) << "row " << row;
}

float Dot(const float* a, const float* b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

TEST(MathSolvers, Matrix3FromDirection) {
    Matrix3 m;
    // When x and y are both tiny the result is the identity, whatever z is. For z = -3 row 2 is
    // therefore (0, 0, 1), and the direction's sign and length are lost.
    for (Vector3 d : {Vector3(0, 0, 1), Vector3(0.000009f, -0.000009f, -3)}) {
        Matrix3FromDirection(m, d);
        ExpectRow(m, 0, 1, 0, 0);
        ExpectRow(m, 1, 0, 1, 0);
        ExpectRow(m, 2, 0, 0, 1);
    }
    Matrix3FromDirection(m, Vector3(1, 1, 0));
    ExpectRow(m, 0, -1, 1, 0); // the fallback row is not normalised
    ExpectRow(m, 1, 0, 0, 1);
    ExpectRow(m, 2, 1, 1, 0);
    // Along x the fallback row becomes all zeros, so this matrix has no inverse and can't serve as
    // a basis.
    Matrix3FromDirection(m, Vector3(1, 0, 0));
    ExpectRow(m, 0, 0, 0, 0);
    ExpectRow(m, 1, 0, 1, 0);
    ExpectRow(m, 2, 1, 0, 0);

    // In general rows 0 and 1 are unit vectors perpendicular to each other
    // and to the direction, which is row 2 unnormalised.
    for (Vector3 d : {Vector3(1, 2, 3), Vector3(-3, 1, 0.5f), Vector3(0.2f, -0.1f, 5)}) {
        Matrix3FromDirection(m, d);
        ExpectRow(m, 2, d.x, d.y, d.z);
        EXPECT_NEAR(1, Dot(m.m[0], m.m[0]), 1e-6);
        EXPECT_NEAR(1, Dot(m.m[1], m.m[1]), 1e-6);
        EXPECT_NEAR(0, Dot(m.m[0], m.m[1]), 1e-6);
        // Row 2 keeps the direction's length, up to about 5 here, which scales the rounding error
        // too, hence the wider tolerance.
        EXPECT_NEAR(0, Dot(m.m[0], m.m[2]), 1e-5);
        EXPECT_NEAR(0, Dot(m.m[1], m.m[2]), 1e-5);
    }
}

TEST(MathSolvers, Matrix3Products) {
    Matrix3 m;
    const float values[3][3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 10}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m.m[i][j] = values[i][j];
    Vector3 out;
    // Rows times vector: 1 - 3, 4 - 6 and 7 - 10.
    Matrix3MultiplyVector(m, Vector3(1, 0, -1), out);
    EXPECT_EQ(-2.0f, out.x);
    EXPECT_EQ(-2.0f, out.y);
    EXPECT_EQ(-3.0f, out.z);
    // The transpose works down the columns: 1 - 7, 2 - 8 and 3 - 10. The returned reference is the
    // output argument itself.
    Vector3& r = Matrix3TransposeMultiplyVector(m, Vector3(1, 0, -1), out);
    EXPECT_EQ(&out, &r);
    EXPECT_EQ(-6.0f, out.x);
    EXPECT_EQ(-6.0f, out.y);
    EXPECT_EQ(-7.0f, out.z);
    // In place.
    Vector3 v(1, 1, 1);
    // The products must be finished before the output is written. If x were stored first, the
    // later rows would multiply the new 6 instead of the old 1, and z wouldn't be 25.
    Matrix3MultiplyVector(m, v, v);
    EXPECT_EQ(6.0f, v.x);
    EXPECT_EQ(25.0f, v.z);
}

TEST(MathSolvers, RampLine) {
    RampLine ramp;
    const Vector2 a(2, 1), b(12, 1); // along x from x = 2 to 12 on row 1
    InitRampLine(ramp, a, b);
    EXPECT_FLOAT_EQ(10, ramp.length);
    struct Case {
        Vector2 p;
        SInt32 position;
        float distance;
    };
    // Position is the projection onto the line, scaled to 0 to 1024 and held at the ends: x = 4.5
    // is 2.5 of 10, or 256. Distance is measured to the endless line, so (20, 4) is 3 away
    // although it lies 8 past the end.
    const Case cases[] = {
        {a, 0, 0},
        {b, 1024, 0},
        {Vector2(7, 1), 512, 0},
        {Vector2(20, 4), 1024, 3},
        {Vector2(-5, -1), 0, 2},
        {Vector2(4.5f, 1), 256, 0},
        // 1024 * 0.0005 = 0.512 rounds to 1.
        {Vector2(2.005f, 1), 1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.position, RampLinePosition(ramp, c.p)) << c.p.x << ", " << c.p.y;
        EXPECT_NEAR(c.distance, RampLineDistance(ramp, c.p), 1e-5) << c.p.x << ", " << c.p.y;
    }
    // Equal end points have no direction, so the ramp gets length 0 and the x axis instead of a
    // division by zero.
    InitRampLine(ramp, a, a);
    EXPECT_EQ(0.0f, ramp.length);
    EXPECT_EQ(1.0f, ramp.direction[0]);
    EXPECT_EQ(0.0f, ramp.direction[1]);
}

TEST(MathSolvers, UnitRay) {
    UnitRay ray;
    // Two equal points give the positive z axis as a fallback direction.
    MakeUnitRay(ray, Vector3(1, 1, 1), Vector3(1, 1, 1));
    EXPECT_EQ(0.0f, ray.direction.x);
    EXPECT_EQ(1.0f, ray.direction.z);
    MakeUnitRay(ray, Vector3(1, 0, 0), Vector3(1, 0, 4));
    EXPECT_EQ(1.0f, ray.direction.z);
    EXPECT_EQ(1.0f, ray.origin.x);
    // Relative to the origin the point is (3, 4, 17). Only the part across the ray counts, so the
    // distance is 5.
    EXPECT_FLOAT_EQ(5, RayPointDistance(ray, Vector3(4, 4, 17)));
    // A point behind the origin still measures 0, so the ray acts as a line without a start.
    EXPECT_FLOAT_EQ(0, RayPointDistance(ray, Vector3(1, 0, -3)));
}

TEST(MathSolvers, Conics) {
    Conic circle;
    // The first coefficient belongs to y squared, the second to x squared and the last is the
    // constant, so this is the unit circle.
    InitConic(circle, 1, 1, 0, 0, 0, -1);
    EXPECT_EQ(kConicEllipse, circle.kind);
    EXPECT_EQ(1.0f, circle.axisSlope);
    EXPECT_EQ(1, circle.hasCentre);
    EXPECT_EQ(0.0f, circle.centreX);
    EXPECT_EQ(0.0f, circle.negatedCentreY);
    float y1, y2;
    bool real;
    EXPECT_TRUE(ConicRootsAtX(circle, 0, y1, y2, real));
    EXPECT_TRUE(real);
    EXPECT_EQ(-1.0f, y1);
    EXPECT_EQ(1.0f, y2);
    // At x = 2, y squared would be -3. The result and the flag both report that, and both roots
    // are set to 0, so a 0 is only a root when the flag is true.
    EXPECT_FALSE(ConicRootsAtX(circle, 2, y1, y2, real));
    EXPECT_FALSE(real);
    EXPECT_EQ(0.0f, y1);
    EXPECT_EQ(0.0f, y2);

    // A negative ayy still gives the smaller root first: -y^2 + x^2 + 4 = 0.
    Conic h;
    InitConic(h, -1, 1, 0, 0, 0, 4);
    EXPECT_EQ(kConicHyperbola, h.kind);
    EXPECT_TRUE(ConicRootsAtX(h, 0, y1, y2, real));
    EXPECT_EQ(-2.0f, y1);
    EXPECT_EQ(2.0f, y2);

    // A parabola has no centre: the fields keep what they held.
    Conic p;
    // Set beforehand to show that InitConic doesn't write it here. Check hasCentre before reading
    // the centre, which may hold old data.
    p.centreX = 7;
    InitConic(p, 1, 0, 0, 0, -1, 0);
    EXPECT_EQ(kConicParabola, p.kind);
    EXPECT_EQ(0, p.hasCentre);
    EXPECT_EQ(7.0f, p.centreX);

    // A shifted, tilted ellipse: 2y^2 + 2x^2 + 2xy - 6y - 6x = 0 is centred
    // at (1, 1); axis slope (0 / 2) + sqrt(0 + 1) = 1.
    Conic e;
    InitConic(e, 2, 2, 2, -6, -6, 0);
    EXPECT_EQ(kConicEllipse, e.kind);
    EXPECT_FLOAT_EQ(1, e.axisSlope);
    // The divisor is 4 * 2 * 2 - 2 * 2 = 12, so this is (-12 + 24) / 12 = 1. The next field comes
    // out as -1, because the y of the centre is stored negated.
    EXPECT_FLOAT_EQ((2 * -6 - 2 * 2 * -6) / 12.0f, e.centreX);
    EXPECT_FLOAT_EQ((2 * 2 * -6 - 2 * -6) / 12.0f, e.negatedCentreY);
}

TEST(MathSolvers, SolveQuadratic) {
    double r1, r2;
    bool real;
    SolveQuadratic(1, 0, -4, r1, r2, real);
    EXPECT_TRUE(real);
    EXPECT_EQ(-2.0, r1);
    EXPECT_EQ(2.0, r2);
    SolveQuadratic(1, 0, 4, r1, r2, real);
    EXPECT_FALSE(real);
    EXPECT_EQ(0.0, r1);
    EXPECT_EQ(0.0, r2);
    // The roots aren't sorted: the first uses minus the square root, (-3 - 5) / -2 = 4. With a
    // negative leading coefficient the larger root therefore comes first, unlike in ConicRootsAtX.
    SolveQuadratic(-1, 3, 4, r1, r2, real); // roots -1 and 4
    EXPECT_EQ(4.0, r1);
    EXPECT_EQ(-1.0, r2);
}

TEST(MathSolvers, SecondPointFirstOnLine) {
    struct Case {
        const char* name;
        Vector3 a, b, c, d;
        SInt32 expected;
    };
    const Vector3 o(0, 0, 0), px(10, 0, 0), nx(-10, 0, 0), pz(0, 1, 3);
    // The line runs from a toward b, and the answer is 1 when d is met before c. Points ahead of a
    // come before those behind it, and among points ahead the nearer one comes first.
    const Case cases[] = {
        {"ahead before behind", o, px, Vector3(-2, 0, 0), Vector3(3, 0, 0), 1},
        {"behind after ahead", o, px, Vector3(3, 0, 0), Vector3(-2, 0, 0), 0},
        {"nearer ahead first", o, px, Vector3(5, 0, 0), Vector3(2, 0, 0), 1},
        {"farther ahead later", o, px, Vector3(2, 0, 0), Vector3(5, 0, 0), 0},
        {"reversed direction", o, nx, Vector3(2, 0, 0), Vector3(-3, 0, 0), 1},
        {"reversed, both ahead", o, nx, Vector3(-5, 0, 0), Vector3(-2, 0, 0), 1},
        {"reversed, nearer first", o, nx, Vector3(-2, 0, 0), Vector3(-5, 0, 0), 0},
        // Mostly along z: the z axis decides.
        {"z axis", o, pz, Vector3(9, 0, 2), Vector3(-9, 0, 1), 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, SecondPointFirstOnLine(c.a, c.b, c.c, c.d)) << c.name;
}

TEST(MathSolvers, RectDistances) {
    // The points are relative to the rectangle's own top left corner, so only its size of 10 by 10
    // matters: x = 13 is 3 past the right edge, although the rectangle is stored as 5 to 15.
    const FloatRect whole(5.0f, 5.0f, 15.0f, 15.0f);
    EXPECT_EQ(0.0f, RectDistance(whole, Vector2(3, 4)));
    EXPECT_EQ(3.0f, RectDistance(whole, Vector2(13, 4)));
    EXPECT_EQ(2.0f, RectDistance(whole, Vector2(-2, 4)));
    EXPECT_EQ(1.0f, RectDistance(whole, Vector2(5, 11)));
    EXPECT_FLOAT_EQ(5, RectDistance(whole, Vector2(-4, -3)));
    EXPECT_FLOAT_EQ(5, RectDistance(whole, Vector2(14, 13)));
    // Off a corner the width and height are taken whole.
    const FloatRect part(0.0f, 0.0f, 10.5f, 10.0f);
    // The width 10.5 counts as 10, so the offsets are 14 - 10 = 4 and 3, giving 5.
    EXPECT_FLOAT_EQ(5, RectDistance(part, Vector2(14, -3)));

    EXPECT_FLOAT_EQ(std::hypot(10.0f, 10.0f), MaxCornerDistance(whole, Vector2(0, 0)));
    EXPECT_FLOAT_EQ(std::hypot(5.0f, 5.0f), MaxCornerDistance(whole, Vector2(5, 5)));
}

TEST(MathSolvers, IntegerBisection) {
    // Values 2 i over 0 .. 100; the first index reaching 37 is 19.
    IntegerBisection b;
    // The arguments are both ends, the values at those ends and the target. Comparing the end
    // values decides the direction of the search.
    InitBisection(b, 0, 100, 0, 200, 37);
    EXPECT_TRUE(b.increasing);
    EXPECT_EQ(50, b.mid);
    SInt32 mid = b.mid;
    // Each step takes the value at the current midpoint and returns the next midpoint. The search
    // is done when the ends are neighbours; the guard stops the test from hanging if they never
    // get there.
    for (int guard = 0; guard < 20 && b.high - b.low > 1; ++guard)
        mid = BisectionStep(b, 2.0f * mid);
    EXPECT_EQ(18, b.low);
    EXPECT_EQ(19, b.high);
    EXPECT_EQ(38.0f, b.highValue);

    // Decreasing: values 100 - i, the first below 40 is 61.
    InitBisection(b, 0, 100, 100, 0, 40);
    EXPECT_FALSE(b.increasing);
    mid = b.mid;
    for (int guard = 0; guard < 20 && b.high - b.low > 1; ++guard)
        mid = BisectionStep(b, 100.0f - mid);
    // The value at 60 is exactly the target 40 and stays on the low side, as 40 isn't below 40.
    EXPECT_EQ(60, b.low);
    EXPECT_EQ(61, b.high);

    // The midpoint of large or negative ends does not overflow and rounds down.
    InitBisection(b, INT32_MAX - 2, INT32_MAX, 0, 1, 0);
    EXPECT_EQ(INT32_MAX - 1, b.mid);
    InitBisection(b, -3, 0, 0, 1, 0);
    EXPECT_EQ(-2, b.mid);
}

TEST(MathSolvers, LinearSystem3) {
    LinearSystem3 s;
    LinearSystem3SetRow(s, 0, 1, 0, 0);
    LinearSystem3SetRow(s, 1, 0, 1, 0);
    const float row2[3] = {0, 0, 1};
    LinearSystem3CopyRow(s, 2, row2);
    LinearSystem3SetRow(s, 3, 9, 9, 9); // ignored
    LinearSystem3SetRightSide(s, 1, 2, 3);
    Vector3 out;
    ASSERT_TRUE(LinearSystem3Solve(s, out));
    EXPECT_EQ(1.0f, out.x);
    EXPECT_EQ(2.0f, out.y);
    EXPECT_EQ(3.0f, out.z);

    // x + y + z = 6, 2y + 5z = -4, 2x + 5y - z = 27: (5, 3, -2).
    LinearSystem3SetRow(s, 0, 1, 1, 1);
    LinearSystem3SetRow(s, 1, 0, 2, 5);
    LinearSystem3SetRow(s, 2, 2, 5, -1);
    LinearSystem3SetRightSide(s, 6, -4, 27);
    ASSERT_TRUE(LinearSystem3Solve(s, out));
    EXPECT_FLOAT_EQ(5, out.x);
    EXPECT_FLOAT_EQ(3, out.y);
    EXPECT_FLOAT_EQ(-2, out.z);

    // Only this row changes; the other two and the right side are kept from the previous solve. A
    // singular system returns false and leaves the output as it was.
    LinearSystem3SetRow(s, 2, 1, 3, 6); // row 0 + row 1
    out = Vector3(7, 7, 7);
    EXPECT_FALSE(LinearSystem3Solve(s, out));
    EXPECT_EQ(7.0f, out.x);
}

// Replaces the function being searched with x * x + c and counts the evaluations, so a test can
// check how much work a search does.
class Parabola : public BisectionMethod {
public:
    explicit Parabola(float c) : fC(c) {}
    float ComputeValue(float x) override {
        ++calls;
        return x * x + fC;
    }
    int calls = 0;

private:
    float fC;
};

TEST(MathSolvers, BisectionMethod) {
    // Used without a subclass, the base class has a root at pi / 2. The ends, the tolerance and
    // the limit have to be set before FindRoot.
    BisectionMethod cosine;
    cosine.low = 0;
    cosine.high = 3;
    cosine.tolerance = 0.0001f;
    cosine.iterationLimit = 30;
    // Starts as true so that a search that forgets to clear it is noticed.
    bool failed = true;
    EXPECT_NEAR(M_PI / 2, cosine.FindRoot(failed), 1e-4);
    EXPECT_FALSE(failed);

    // A low end that is already a root is answered as it is.
    cosine.low = 1.57075f;
    // The cosine here is about 0.00005, within the tolerance of 0.0001, so the end itself comes
    // back unchanged.
    EXPECT_EQ(1.57075f, cosine.FindRoot(failed));
    EXPECT_FALSE(failed);

    // No sign change in [0, 1]: widening to [0, -1], then [0, 2].
    cosine.low = 0;
    cosine.high = 1;
    EXPECT_NEAR(M_PI / 2, cosine.FindRoot(failed), 1e-4);
    EXPECT_FALSE(failed);

    // x^2 - 2 between 0 and 4, and a function without a root.
    Parabola two(-2);
    two.low = 0;
    two.high = 4;
    two.tolerance = 1e-5f;
    two.iterationLimit = 60;
    EXPECT_NEAR(std::sqrt(2.0), two.FindRoot(failed), 1e-5);
    EXPECT_FALSE(failed);

    Parabola none(1);
    none.low = 0;
    none.high = 1;
    none.tolerance = 1e-5f;
    none.iterationLimit = 5;
    EXPECT_EQ(0.0f, none.FindRoot(failed));
    EXPECT_TRUE(failed);
    // Two evaluations at the ends, then six more before giving up, one above the limit of 5.
    EXPECT_EQ(2 + 6, none.calls);

    // Bisection that runs out of steps answers its last midpoint.
    Parabola slow(-2);
    slow.low = 0;
    slow.high = 4;
    slow.tolerance = 1e-9f;
    slow.iterationLimit = 2;
    // The first midpoint 2 gives 2, so the high end moves there; the next midpoint is 1, and the
    // limit of two steps ends the search.
    EXPECT_EQ(1.0f, slow.FindRoot(failed));
    EXPECT_TRUE(failed);
}

} // namespace
