/*
 * Checks the figures CylinderSupport derives from its settings, without drawing a picture. Frame
 * placement, centre, crop, resampler modes and fixed-point angles are ready once a Scene is built;
 * the radius, column tables and lights exist only after SetUp or SetupProjection, so tests of
 * those call it first. Expected values are worked by hand or recomputed in double precision from
 * the same formulas.
 */
#include "CylinderScene.h"

#include "foundation/ChannelMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace cylindertest;

namespace {

TEST(CylinderSupport, MapAndCentreOfAnUnrotatedFrame) {
    Settings s;
    s.sourceWidth = s.destWidth = 720;
    s.sourceHeight = s.destHeight = 486;
    Scene scene(s);
    Probe& c = *scene.support;
    ASSERT_TRUE(c.Valid());
    // The map has one column and one line more than the frame, 721 for 720. With no rotation there
    // is no temporary image, and map and destination share their origin.
    EXPECT_EQ(c.GetMap()->MapWidth(), 721);
    EXPECT_EQ(c.GetMap()->MapHeight(), 487);
    EXPECT_EQ(c.GetCenter().v, 243);
    EXPECT_EQ(c.GetCenter().h, 360);
    EXPECT_EQ(c.GetTempPixWorld(), nullptr);
    EXPECT_EQ(c.GetTempOrigin().v, 0);
    EXPECT_EQ(c.GetTempOrigin().h, 0);
    EXPECT_FALSE(c.fCropped);
    EXPECT_FLOAT_EQ(c.fCropCenterAlong, 360);
    EXPECT_FLOAT_EQ(c.fCropCenterAcross, 243);
}

// The rotated frame's corners about the centre, floored and ceiled in
// double, grown by 3 on every side.
LongRect RotatedBox(double cv, double ch, double h, double w, double degrees) {
    // With the 400 by 300 frame about its own middle at 30 degrees, the half width is 200 * 0.866
    // + 150 * 0.5 = 248.2. Left is then -48.2, floored to -49 and grown to -52; right is 448.2,
    // ceiled to 449 and grown to 452.
    const double a = degrees * M_PI / 180, co = std::cos(a), si = std::sin(a);
    double top = 1e30, left = 1e30, bottom = -1e30, right = -1e30;
    for (double v : {0.0, h})
        for (double x : {0.0, w}) {
            const double dv = v - cv, dh = x - ch;
            const double rv = cv + dv * co - dh * si, rh = ch + dv * si + dh * co;
            top = std::min(top, rv);
            bottom = std::max(bottom, rv);
            left = std::min(left, rh);
            right = std::max(right, rh);
        }
    return {SInt32(std::floor(top)) - 3, SInt32(std::floor(left)) - 3,
            SInt32(std::ceil(bottom)) + 3, SInt32(std::ceil(right)) + 3};
}

TEST(CylinderSupport, RotatedFrameDrawsIntoABoxAboutTheCentre) {
    // The second centre lies 100 frame widths to the right: its box starts
    // beyond 16 bits.
    for (float offsetX : {0.0f, 40000.0f}) {
        Settings s;
        s.destWidth = 400;
        s.destHeight = 300;
        s.rotate = 30;
        // The second pass puts the centre at h = 40200, more than a signed 16-bit coordinate can
        // hold.
        s.offsetX = offsetX;
        s.composite = true;
        s.lightX = 100;
        s.lightY = 50;
        Scene scene(s);
        Probe& c = *scene.support;
        ASSERT_TRUE(c.Valid()) << offsetX;
        const double ch = 200 + offsetX, cv = 150;
        const LongRect box = RotatedBox(cv, ch, 300, 400, 30);
        EXPECT_EQ(c.GetTempOrigin().v, box.top);
        EXPECT_EQ(c.GetTempOrigin().h, box.left);
        // Both edges count in the map, so it is one wider than the temporary image: 505 against
        // 504 at offset 0.
        EXPECT_EQ(c.GetMap()->MapWidth(), box.right - box.left + 1);
        EXPECT_EQ(c.GetMap()->MapHeight(), box.bottom - box.top + 1);
        ASSERT_NE(c.GetTempPixWorld(), nullptr);
        EXPECT_EQ(c.GetTempPixWorld()->Width(), box.right - box.left);
        EXPECT_EQ(c.fDestCenter.h, SInt32(ch));
        // The centre is kept relative to the temporary image; adding the origin must lead back to
        // the destination's centre.
        EXPECT_EQ(c.GetCenter().h + c.GetTempOrigin().h, SInt32(ch));
        EXPECT_EQ(c.GetCenter().v + c.GetTempOrigin().v, 150);
        // The settings ask for compositing, but a rotated face is first drawn into the temporary
        // image, so the direct pass must not composite.
        EXPECT_FALSE(c.fComposite);
        // The light turns the other way about the centre.
        const double a = 30 * M_PI / 180, dx = 100 - ch, dy = 50 - cv;
        // The signs of the sine terms are opposite to those in RotatedBox. At offset 0 the light
        // is at (-100, -100) from the centre, which turns to (-36.6, -136.6); with the local
        // centre (252, 233) that gives about (215.4, 96.4).
        EXPECT_NEAR(c.fLightX, dx * std::cos(a) - dy * std::sin(a) + c.GetCenter().h, 0.05);
        EXPECT_NEAR(c.fLightY, dx * std::sin(a) + dy * std::cos(a) + c.GetCenter().v, 0.05);
    }
}

TEST(CylinderSupport, CentreOffsetsAndNudge) {
    // Up to 0.01 the centre stays on the whole-numbered middle, 101 / 2 = 50. Beyond that it is
    // 50.5 plus the offset: 50.5101 rounds to 51 and leaves a nudge of -0.4899. Without best
    // quality the centre itself becomes 51 and nothing is left to nudge.
    const struct {
        float offset;
        bool best;
        bool centred;
        SInt32 h;
        float centreF, nudge;
        bool composite;
    } cases[] = {
        {0.01f, true, true, 50, 50, 0, true},
        {0.0101f, true, false, 51, 50.5101f, -0.4899f, false},
        {0.02f, true, false, 51, 50.52f, -0.48f, false},
        {0.02f, false, false, 51, 51, 0, true},
    };
    for (const auto& t : cases) {
        Settings s;
        s.destWidth = 101;
        s.offsetX = t.offset;
        // The 0.02 cases move x alone, which shows that one axis is enough to leave the middle.
        s.offsetY = t.offset == 0.02f ? 0 : t.offset;
        s.bestQuality = t.best;
        s.composite = true;
        Scene scene(s);
        Probe& c = *scene.support;
        EXPECT_EQ(c.GetCenter().h, t.h) << t.offset;
        EXPECT_NEAR(c.fCenterF.x, t.centreF, 1e-4) << t.offset;
        EXPECT_NEAR(c.GetNudgeX(), t.nudge, 1e-4) << t.offset;
        EXPECT_EQ(c.NeedsNudge(), t.nudge != 0) << t.offset;
        // A nudged face is not composited directly, even though the settings ask for it.
        EXPECT_EQ(c.fComposite, t.composite) << t.offset;
    }
}

TEST(CylinderSupport, WrappedCropAndResamplerModes) {
    // Around at half wrap opens the crop toward the whole source.
    Settings s;
    s.sourceWidth = 640;
    s.sourceHeight = 20;
    s.cropLeft = 100;
    s.cropRight = 540;
    s.wrapFraction = 0.5f;
    {
        Scene scene(s);
        Probe& c = *scene.support;
        // Each edge moves half of its way to the source's border: 100 * 0.5 = 50 on the left, 540
        // + 100 * 0.5 = 590 on the right.
        EXPECT_FLOAT_EQ(c.fWrapCropLeft, 50);
        EXPECT_FLOAT_EQ(c.fWrapCropRight, 590);
        EXPECT_TRUE(c.fCropped);
        EXPECT_FLOAT_EQ(c.fCropCenterAlong, 320);
        EXPECT_FLOAT_EQ(c.fCropFraction, 540.0f / 640);
        EXPECT_EQ(c.fCropStartFix24, 50 * 256);
        // The length is still that of the unopened crop, 540 - 100, while start, half and fraction
        // follow the opened one, which is 540 wide.
        EXPECT_EQ(c.fCropLengthFix24, 440 * 256);
        EXPECT_EQ(c.fCropHalfFix24, 270 * 256);
    }
    // The repeats keep the crop.
    s.wrapStyle = 1;
    {
        Scene scene(s);
        EXPECT_FLOAT_EQ(scene.support->fWrapCropLeft, 100);
        EXPECT_FLOAT_EQ(scene.support->fWrapCropRight, 540);
    }

    // Styles 0 and 2 change their wrap mode with the wrap fraction, 1 and 3 don't. Validity test 3
    // goes with style 3 and with style 0 at a partial wrap; the rest use 2.
    const struct {
        long style;
        float w;
        int mode, test;
    } modes[] = {{0, 1, 1, 2}, {0, 0.5f, 0, 3}, {1, 1, 1, 2}, {1, 0.5f, 1, 2},
                 {2, 1, 0, 2}, {2, 0.5f, 1, 2}, {3, 1, 0, 3}, {3, 0.5f, 0, 3}};
    for (const auto& m : modes) {
        // Fresh settings, so the crop above doesn't reach these cases.
        Settings t;
        t.wrapStyle = m.style;
        t.wrapFraction = m.w;
        Scene scene(t);
        EXPECT_EQ(int(scene.support->fWrapMode), m.mode) << m.style << " " << m.w;
        EXPECT_EQ(int(scene.support->fValidityTest), m.test) << m.style << " " << m.w;
    }
}

TEST(CylinderSupport, FixedPointAngles) {
    const struct {
        float scaleY;
        SInt32 inverse;
    } scales[] = {{1, 4096}, {0.5f, 8192}, {3, 1365}};
    // The inverse is 4096 / scale with the fraction cut: 4096 / 3 = 1365.3 gives 1365.
    for (const auto& c : scales) {
        Settings s;
        s.scaleY = c.scaleY;
        // The unnamed Scene lives until the end of this statement, long enough for the field to be
        // read.
        EXPECT_EQ(Scene(s).support->fInvScaleYFix12, c.inverse) << c.scaleY;
    }
    // Cosine -1 becomes -65535 because FloatToFixed comes out one unit short there. A disabled
    // tumble and a NaN one both count as no tumble.
    const struct {
        float tumble;
        bool enabled;
        SInt32 sin, cos;
    } tumbles[] = {{0, true, 0, 65536},
                   {180, true, 0, -65535},
                   {30, false, 0, 65536},
                   {std::numeric_limits<float>::quiet_NaN(), true, 0, 65536}};
    for (const auto& t : tumbles) {
        Settings s;
        s.tumble = t.tumble;
        s.tumbleEnabled = t.enabled;
        Scene scene(s);
        EXPECT_EQ(scene.support->fSinTumbleFixed, t.sin) << t.tumble;
        EXPECT_EQ(scene.support->fCosTumbleFixed, t.cos) << t.tumble;
    }
    Settings s;
    s.spin = -90;
    Scene spun(s);
    // Spin is brought into the positive turn before conversion: 270 degrees are 4.71239 radians,
    // times 65536 gives 308831.
    EXPECT_FLOAT_EQ(spun.support->fSpin, 270);
    EXPECT_EQ(spun.support->fSpinFixed, 308831);

    // A NaN rotate is no rotate.
    s.rotate = std::numeric_limits<float>::quiet_NaN();
    // A NaN spin counts as 0 too; the support must stay valid with both set.
    s.spin = std::numeric_limits<float>::quiet_NaN();
    Scene nan(s);
    ASSERT_TRUE(nan.support->Valid());
    EXPECT_EQ(nan.support->GetTempPixWorld(), nullptr);
    EXPECT_EQ(nan.support->fSpinFixed, 0);
}

TEST(CylinderSupport, ProjectionFigures) {
    for (long style : {0L, 1L}) {
        Settings s;
        s.sourceWidth = 200;
        s.scaleX = 1.5f;
        s.wrapFraction = 0.5f;
        s.wrapStyle = style;
        s.perspective = 1;
        Scene scene(s);
        Probe& c = scene.SetUp();
        ASSERT_TRUE(c.Valid());
        // The scaled width of 300 covers the wrapped half of the circumference, so the whole is
        // 600 and the radius 600 / (2 * pi), about 191.
        const double w = 0.5, R = 200 * 1.5 / M_PI / w;
        EXPECT_NEAR(c.fRadius, R, R * 1e-6);
        EXPECT_NEAR(c.fRadiusFix24, R * 256, 2);
        const double P = std::exp(0.9 * 1) / 32;
        // Here P is about 0.0769 and R / 1.5 about 127.3, which puts the eye at about 172.
        EXPECT_NEAR(c.fEyeDistance, (std::exp(1.25 * P) + 0.25) * R / 1.5, R * 1e-5);
        const double source = R / 1.5 * (style == 0 ? 1 - 0.5 * w : 1);
        // At half wrap the divisor is 0.9836. Style 0 also shortens the source radius by a
        // quarter, to 95.5, so its scale is about 1553 against 2071 for style 1.
        const double correction = (1 - w) * 0.9672 + w;
        EXPECT_NEAR(c.fAngleScaleFix4, std::trunc(source * c.fCropFraction / correction * 256) / 16,
                    1.01)
            << style;
        EXPECT_TRUE(c.GetMap() != nullptr);
    }
}

TEST(CylinderSupport, RadiusBeyondFixedPointIsNotVisible) {
    Settings s;
    s.sourceWidth = 5000;
    s.sourceHeight = 1;
    s.scaleX = 60;
    // The radius comes to 5000 * 60 / pi * 101, about 9.64 million pixels. Times 256 that is about
    // 2.47 billion, more than a signed 32-bit value holds. The constructor doesn't notice; the
    // projection does.
    s.wrapFraction = 0.01f / 1.01f;
    Scene scene(s);
    ASSERT_TRUE(scene.support->Valid());
    scene.support->SetupProjection(false);
    EXPECT_FALSE(scene.support->Valid());
}

TEST(CylinderSupport, PerColumnTables) {
    // Axis in the map: entry 0 is the axis column's.
    Settings s;
    s.tumble = 20;
    Scene inside(s);
    Probe& c = inside.SetUp();
    const long W = c.fMapWidth;
    // Columns equally far from the axis share an entry, so the wider side decides: with the axis
    // at 32 of 65 columns, max(33, 33) = 33.
    EXPECT_EQ(c.fColumnCount, std::min(std::max(32L + 1, W - 32), W));
    // At distance 0 the quotient sin^2 / d^2 doesn't exist, so the axis has a fixed large value
    // and its other two terms are zero.
    EXPECT_FLOAT_EQ(c.fColumnSinSqTerm[0], 12345679.0f);
    EXPECT_EQ(c.fColumnLinearTerm[0], 0.0f);
    EXPECT_EQ(c.fColumnEyeCosSqTerm[0], 0.0f);
    for (long i = c.fColumnCount; i < W; ++i)
        ASSERT_EQ(c.fColumnSinSqTerm[i], 0.0f) << i;
    const double sinT = std::sin(20 * M_PI / 180);
    EXPECT_NEAR(c.fColumnSinSqTerm[3], sinT * sinT / 9, 1e-6);
    // The column table belongs to the untumbled case; the last scene below checks that it is made
    // there.
    EXPECT_EQ(c.fColumnTable, nullptr);

    // Axis five columns left of the map: every column, d from -5.
    s.offsetX = -37;
    Scene left(s);
    Probe& l = left.SetUp();
    EXPECT_EQ(l.GetCenter().h, -5);
    // With the whole map on one side of the axis no two columns share a distance, so each needs
    // its own entry. Column 0 is 5 away, hence the divisors 25 and 5 below.
    EXPECT_EQ(l.fColumnCount, l.fMapWidth);
    EXPECT_NEAR(l.fColumnSinSqTerm[0], sinT * sinT / 25, 1e-7);
    EXPECT_NEAR(l.fColumnLinearTerm[0],
                2 * l.fEyeDistance * l.fEyeDistance * std::pow(std::cos(20 * M_PI / 180), 2) / 5,
                1e-2);

    s.tumble = 0;
    s.offsetX = 0;
    Scene flat(s);
    EXPECT_NE(flat.SetUp().fColumnTable, nullptr);
}

TEST(CylinderSupport, LightSetUp) {
    // Full ambient alone leaves the colours as they are, so nothing is lit. Dimmed ambient lights
    // the face without shading it; diffuse light needs both. Choosing the other face value changes
    // nothing at full ambient.
    const struct {
        float ambient, diffuse;
        long faces;
        bool lit, shaded;
    } cases[] = {{100, 0, 0, false, false},
                 {100, 10, 0, true, true},
                 {60, 0, 0, true, false},
                 {100, 0, 1, false, false}};
    for (const auto& t : cases) {
        Settings s;
        s.ambient = t.ambient;
        s.diffuse = t.diffuse;
        s.faces = t.faces;
        Scene scene(s);
        Probe& c = scene.SetUp();
        EXPECT_EQ(c.fLit, t.lit) << t.ambient << " " << t.diffuse;
        EXPECT_EQ(c.fShaded, t.shaded) << t.ambient << " " << t.diffuse;
        // Each helper exists only when its flag is set, so code that uses one has to check the
        // flag or the pointer first.
        EXPECT_EQ(c.fLight != nullptr, t.lit);
        EXPECT_EQ(c.fLineLighter != nullptr, t.lit);
        EXPECT_EQ(c.fLightLevels != nullptr, t.shaded);
    }
}

TEST(CylinderSupport, AmbientLightScalesTheLine) {
    // 50 % ambient halves the colour; on the light's own percent scale it
    // would saturate the frame.
    Settings s;
    s.ambient = 50;
    Scene scene(s);
    Probe& c = scene.SetUp();
    ASSERT_NE(c.fLineLighter, nullptr);
    const SInt32 full = kEngineChannelMax;
    // The channels are given as alpha, red, green, blue.
    EnginePixel line[1] = {
        EnginePixel(EngineChannel(full), EngineChannel(full / 2), EngineChannel(full), 0)};
    // Default levels are enough here, since ambient light alone leaves the face unshaded.
    const PointLightLevels levels[1];
    c.fLineLighter->LightLine(line, levels, 0, 1);
    // 50 % is 128 on the lighter's 256 scale. With 8-bit channels red is 127 * 128 >> 8 = 63,
    // which equals 255 / 4 in whole numbers.
    EXPECT_EQ(int(line[0].red), full / 4);
    EXPECT_EQ(int(line[0].green), full / 2);
    EXPECT_EQ(int(line[0].blue), 0);
}

} // namespace
