/*
 * Tests the polar map's geometry and its use: how box, centre, wanted ray count and stretch decide
 * between a full circle and a fan, which angle each ray gets, how a polar position is read
 * bilinearly, and how the rows are blurred across the rays. The constructor settles the geometry,
 * so the tests read its fields directly. The lookup and blur tests then write known cell values
 * and compare with the same weights worked out here. Rows are radii and columns are rays, and a
 * full circle wraps from the last column to the first where a fan does not.
 */
#include "render/lightrays/PolarProcessMap.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zkt;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Takes y first. With y pointing down, positive angles turn clockwise on screen.
double Deg(double y, double x) {
    return std::atan2(y, x) * 180.0 / kPi;
}

struct FanCase {
    const char* name;
    float cy, cx;
    bool full;
    long minRadius;
    double start, end; // corner angles; unused for a full circle
};

// A 100 x 50 image, 100 rays wanted, no stretch.
TEST(PolarProcessMap, FanGeometry) {
    const ShortRect box(0, 0, 50, 100);
    // The angles are those of the two image corners that bound the view from the centre, as corner
    // minus centre. For "right level" the view crosses 180 degrees, so 360 is added to keep the
    // end above the start: about 140.2 to 219.8.
    const FanCase cases[] = {
        {"inside", 25, 50, true, 0, 0, 0},
        {"within one unit left", 25, -0.9f, true, 0, 0, 0},
        {"within one unit below", 50.9f, 10, true, 0, 0, 0},
        {"above", -20, 50, false, 20, Deg(20, 50), Deg(20, -50)},
        {"below", 80, 50, false, 30, Deg(-30, -50), Deg(-30, 50)},
        {"left above", -10, -20, false, 22, Deg(10, 120), Deg(60, 20)},
        {"left level", 25, -30, false, 30, Deg(-25, 30), Deg(25, 30)},
        {"left below", 70, -20, false, 28, Deg(-70, 20), Deg(-20, 120)},
        {"right above", -10, 130, false, 31, Deg(60, -30), Deg(10, -130)},
        {"right level", 25, 130, false, 30, Deg(25, -30), Deg(-25, -30) + 360},
        {"right below", 70, 120, false, 28, Deg(-20, -120), Deg(-70, -20)},
    };
    for (const FanCase& c : cases) {
        SCOPED_TRACE(c.name);
        const float centre[2] = {c.cy, c.cx};
        PolarProcessMap m(box, centre, 100, 1, 1, 0);
        double far = 0;
        for (double y : {0.0, 50.0})
            for (double x : {0.0, 100.0})
                far = std::max(far, std::hypot(x - c.cx, y - c.cy));
        EXPECT_EQ(m.mMaxRadius, long(std::ceil(far)));
        EXPECT_EQ(m.mFullCircle, c.full);
        // The distance to the nearest image point, rounded down: "left above" has hypot(20, 10) =
        // 22.36, so 22.
        EXPECT_EQ(m.mMinRadius, c.minRadius);
        // There is one row more than the radii from smallest to largest: "above" gives 87 + 2 - 20
        // = 69.
        EXPECT_EQ(m.Height(), m.mMaxRadius + 2 - m.mMinRadius);
        if (c.full) {
            EXPECT_EQ(m.mNumRays, 100u);
            EXPECT_FLOAT_EQ(m.mAngleStep, 3.6f);
            EXPECT_FLOAT_EQ(m.mStartAngle, 1.8f); // no ray at 0 degrees
        } else {
            // A fan uses half the wanted rays as steps, 100 / 2 = 50, and has two rays more. Ray 0
            // lies one step before the start corner, so ray 51 falls on the end corner.
            const double step = (c.end - c.start) / 50.0;
            EXPECT_EQ(m.mNumRays, 52u);
            EXPECT_EQ(m.mLastColumn, 51);
            EXPECT_NEAR(m.mAngleStep, step, 1e-4);
            EXPECT_NEAR(m.mStartAngle, c.start - step, 1e-3);
            // The last ray lies on the end corner.
            EXPECT_NEAR(m.mStartAngle + 51 * m.mAngleStep, c.end, 1e-3);
        }
        EXPECT_EQ(m.Width(), long(m.mNumRays));
    }
}

TEST(PolarProcessMap, StretchScalesTheGeometry) {
    const ShortRect box(0, 0, 50, 100);
    const float centre[2] = {25, 50};
    // A horizontal stretch of 2 turns the half width of 50 pixels into 25 units, so the corner
    // radius is 35.36, rounded up to 36.
    PolarProcessMap m(box, centre, 10, 2, 1, 0);
    EXPECT_EQ(m.mMaxRadius, long(std::ceil(std::hypot(25.0, 25.0))));
}

TEST(PolarProcessMap, RayAngleWrapsIntoOneTurn) {
    const ShortRect box(0, 0, 50, 100);
    const float centre[2] = {25, 130}; // right, level: crosses 180 degrees
    PolarProcessMap m(box, centre, 100, 1, 1, 0);
    for (long i = 0; i < long(m.mNumRays); ++i) {
        double d = std::fmod(double(m.mStartAngle + float(i) * m.mAngleStep), 360.0);
        const float a = m.RayAngle(i);
        EXPECT_GE(a, 0.0f);
        EXPECT_LT(a, float(2 * kPi));
        EXPECT_NEAR(a, d * kPi / 180.0, 1e-5);
    }
    // A negative multiple of 360 degrees gives 2 pi.
    m.mStartAngle = -360.0f;
    m.mAngleStep = 1.0f;
    EXPECT_FLOAT_EQ(m.RayAngle(0), float(2 * kPi));
    // -360 - 90 = -450 degrees is -90 after whole turns are removed, which is the same direction
    // as 270.
    EXPECT_NEAR(m.RayAngle(-90), 3 * kPi / 2, 1e-5);
}

// Fills cell (r, c) with 100 r + c + 1.
void Number(PolarProcessMap& m) {
    // The added 1 keeps cell (0, 0) different from the 0 that is read beyond a fan.
    for (SInt32 r = 0; r < m.Height(); ++r)
        for (SInt32 c = 0; c < m.Width(); ++c)
            m.SetMapValue(r, c, 100 * r + c + 1);
}

unsigned long Bilinear(double p, double q, double s, double t, unsigned fr, unsigned fc) {
    // p is the cell, q the next row, s the diagonal and t the next column. For 103, 203, 204, 104
    // with fractions 64 and 128 this is 128.5, truncated to 128.
    return (unsigned long)(((256 - fr) * (256 - fc) * p + fr * (256 - fc) * q + fr * fc * s +
                            fc * (256 - fr) * t) /
                           65536.0);
}

TEST(PolarProcessMap, PolarValueWrapsAndClamps) {
    const ShortRect box(0, 0, 4, 4);
    const float centre[2] = {2, 2};
    PolarProcessMap m(box, centre, 8, 1, 1, 0);
    ASSERT_TRUE(m.mFullCircle);
    Number(m);
    const SInt32 last = m.Height() - 1;
    struct {
        unsigned long r, c, expected;
    } cases[] = {
        {0, 0, 1},
        {1 * 256 + 64, 2 * 256 + 128, Bilinear(103, 203, 204, 104, 64, 128)},
        // Between the last ray and ray 0.
        {256, 7 * 256 + 64, Bilinear(108, 208, 201, 101, 0, 64)},
        // At or beyond the last row both rows are the last.
        {unsigned(last) * 256 + 200, 256 + 100,
         Bilinear(100 * last + 2, 100 * last + 2, 100 * last + 3, 100 * last + 3, 200, 100)},
        {unsigned(last + 5) * 256, 3 * 256, 100ul * unsigned(last) + 4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(m.PolarValue(c.r, c.c), c.expected) << c.r << " " << c.c;
}

TEST(PolarProcessMap, PolarValueOfAFanIsDarkBeyondItsLastRay) {
    const ShortRect box(0, 0, 50, 100);
    const float centre[2] = {-20, 50};
    PolarProcessMap m(box, centre, 8, 1, 1, 0);
    ASSERT_FALSE(m.mFullCircle);
    ASSERT_EQ(m.mNumRays, 6u);
    Number(m);
    // Column 5.5 lies half a ray past the last one, so half of 106 remains: 53. A full circle
    // would blend with ray 0 here.
    EXPECT_EQ(m.PolarValue(256, 5 * 256 + 128), Bilinear(106, 206, 0, 0, 0, 128));
    EXPECT_EQ(m.PolarValue(256, 6 * 256), 0u); // the clamp of the callers
    EXPECT_EQ(m.PolarValue(256, 4 * 256 + 128), Bilinear(105, 205, 206, 106, 0, 128));
}

TEST(PolarProcessMap, AngularBlurWeights) {
    const ShortRect box(0, 0, 4, 4);
    const float centre[2] = {2, 2};
    PolarProcessMap m(box, centre, 4, 1, 1, 0);
    const SInt32 row[4] = {1024, 0, 0, 2048};
    auto fill = [&] {
        for (SInt32 r = 0; r < m.Height(); ++r)
            for (SInt32 c = 0; c < 4; ++c)
                m.SetMapValue(r, c, row[c] + r);
    };
    fill();
    // A blur this small must leave the cells as they are, however many passes are asked for; the
    // next blur relies on that, as the map is not filled again.
    m.AngularBlur(0.005f, 3);
    for (SInt32 c = 0; c < 4; ++c)
        EXPECT_EQ(m.MapValue(1, c), row[c] + 1);

    // 256, 512, 256 with the neighbours wrapping around the row.
    m.AngularBlur(1.0f, 1);
    const SInt32 r = 2;
    const SInt32 v[4] = {row[0] + r, row[1] + r, row[2] + r, row[3] + r};
    for (SInt32 c = 0; c < 4; ++c) {
        // Ray 1 of row 2 gives (256 x 1026 + 512 x 2 + 256 x 2) / 1024 = 258.
        const SInt32 expected = (256 * v[(c + 3) % 4] + 512 * v[c] + 256 * v[(c + 1) % 4]) / 1024;
        EXPECT_EQ(m.MapValue(r, c), expected) << c;
    }

    // Two passes of 0.25 (64, 896, 64) are two single passes.
    fill();
    m.AngularBlur(0.25f, 2);
    SInt32 a[4] = {row[0], row[1], row[2], row[3]};
    for (int pass = 0; pass < 2; ++pass) {
        // Each pass reads only the finished values of the one before and truncates on its own, so
        // the result goes to a second array first.
        SInt32 b[4];
        for (SInt32 c = 0; c < 4; ++c)
            b[c] = (64 * a[(c + 3) % 4] + 896 * a[c] + 64 * a[(c + 1) % 4]) / 1024;
        std::copy(b, b + 4, a);
    }
    for (SInt32 c = 0; c < 4; ++c)
        EXPECT_EQ(m.MapValue(0, c), a[c]) << c;
}

} // namespace
