#include "render/particles/FadingCircle.h"
#include "render/particles/Flat3DParticleSkeleton.h"

#include "PixelGrids.h"
#include "TestHost.h"
#include "image/PixWorld.h"
#include "render/particles/ParticleCamera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace zkt;

namespace {

constexpr SInt32 kFull = ZKT_IS_16BIT ? 0x8000 : 255;

// The alpha an opaque colour leaves on a transparent pixel at coverage v
// (0 to 1): trunc(v x 256) (x 32768 in the 16-bit build).
SInt32 AlphaAt(double v) {
#if ZKT_IS_16BIT
    const SInt32 c = SInt32(v * 32768);
    return c >= 0x8000 ? 0x8000 : (0x8000 * c) >> 15;
#else
    const SInt32 c = SInt32(v * 256);
    return c >= 255 ? 255 : (255 * c) >> 8;
#endif
}

struct Discs {
    TestHost host;
    ParticleCamera camera{&host};
    PixWorld image;
    EnginePixel white{EngineChannel(kFull), EngineChannel(kFull), EngineChannel(kFull),
                      EngineChannel(kFull)};

    // Without a band world x and y are frame pixels at depth 0; with one the
    // frame is the image and its centre is world 0.
    explicit Discs(float band = 0, SInt32 width = 24, SInt32 height = 24) : image(width, height) {
        const ShortRect frame =
            band > 0 ? ShortRect(0, 0, SInt16(height), SInt16(width)) : ShortRect();
        const double h = width / 2.0;
        camera.Init(0, 0, 0, 1, 1000, 1000, frame, 1000, 1000, Vector3(), false, band > 0,
                    SInt32(h - h * band), SInt32(h + h * band));
        image.Fill(EnginePixel(0, 0, 0, 0));
    }
    void Draw(unsigned char variant, float x, float y, float radius, float stretch = 0) {
        FadingCircle c(&host, &white, radius, stretch, nullptr, 0);
        c.Draw(&image, x, y, 0, 0, 0, variant, &camera, false);
    }
    SInt32 At(SInt32 x, SInt32 y) const { return image.Pixel(y, x).alpha; }
    SInt32 Ink() const { return pixtest::InkedPixels(image); }
};

TEST(FadingCircle, CoveragesOfTheVariants) {
    struct Case {
        const char* what;
        unsigned char variant;
        SInt32 dx, dy;
        double coverage;
    };
    // Radius 4 about (10, 10).
    const Case cases[] = {
        {"soft disc, centre", 0, 0, 0, 1},
        {"soft disc, half way", 0, 2, 0, 0.75},
        {"soft disc, rim", 0, 4, 0, 0},
        {"ring, centre", 1, 0, 0, 0},
        {"ring at u = 1", 1, 2, 2, 1},
        {"glow, corner", 3, 4, 4, 0},
        {"glow, middle of a side", 3, 4, 0, 0.0625},
        {"glow, centre", 3, 0, 0, 1},
    };
    for (const Case& c : cases) {
        Discs d;
        d.Draw(c.variant, 10, 10, 4);
        EXPECT_EQ(AlphaAt(c.coverage), d.At(10 + c.dx, 10 + c.dy)) << c.what;
    }
    // u = 1.5 at d^2 = 12: (2, sqrt 8) is no pixel, so a radius that puts
    // it at a pixel: r^2 = 2 d^2 / 1.5 with d = 3 gives r = sqrt 12.
    Discs ring;
    ring.Draw(1, 10, 10, float(std::sqrt(12.0)));
    EXPECT_EQ(0, ring.At(13, 10));
}

TEST(FadingCircle, SoftDiscSumsToItsVolume) {
    // Coverage 1 - d^2/r^2 over the disc integrates to pi r^2 / 2; the
    // pixels sample it at whole coordinates from any sub-pixel centre.
    const double pi = 3.14159265358979;
    for (float radius : {6.0f, 9.5f})
        for (float o : {0.0f, 0.3f, 0.5f, 0.77f}) {
            Discs d(0, 40, 40);
            d.Draw(0, 20 + o, 19 + o / 2, radius);
            double sum = 0;
            for (SInt32 y = 0; y < 40; ++y)
                for (SInt32 x = 0; x < 40; ++x)
                    sum += double(d.At(x, y)) / kFull;
            const double volume = pi * radius * radius / 2;
            EXPECT_NEAR(volume, sum, 0.02 * volume) << radius << " at +" << o;
        }
}

TEST(FadingCircle, ShadedDiscBlendsIntoItsRim) {
    Discs d;
    d.white = EnginePixel(EngineChannel(kFull), EngineChannel(kFull), EngineChannel(kFull / 2), 0);
    d.Draw(2, 10, 10, 4);
    const EnginePixel centre = d.image.Pixel(10, 10);
    EXPECT_EQ(kFull, centre.alpha);
    EXPECT_EQ(kFull, centre.red);
    EXPECT_EQ(kFull / 2, centre.green);
    // At (3, 0): u = 9 x 2 / 16 = 1.125, the black rim at 3 - 2u = 0.75.
    const EnginePixel rim = d.image.Pixel(10, 13);
    EXPECT_EQ(AlphaAt(0.75), rim.alpha);
    EXPECT_EQ(0, rim.red);
}

TEST(FadingCircle, FieldsHalveTheHeight) {
    Discs d;
    d.host.fFieldRendering = true;
    d.Draw(0, 10, 20, 4); // the fields put world y 20 on row 10
    EXPECT_EQ(AlphaAt(0.75), d.At(12, 10));
    EXPECT_EQ(0, d.At(10, 12)) << "2 rows down is the rim";
    EXPECT_EQ(AlphaAt(0.75), d.At(10, 11));
}

TEST(FadingCircle, SparkleArmsReachFarAndStayThick) {
    Discs d(0, 48, 24);
    d.Draw(4, 20, 10, 1);
    EXPECT_NE(0, d.At(20 + 15, 10)) << "arms 20 radii long";
    EXPECT_NE(0, d.At(21, 10)) << "half thickness 2 at the centre";
    EXPECT_NE(0, d.At(20, 10 + 12));
}

// Radius 1 at (20, 10), no stretch: arms 20 long (from the radius before
// it is raised), 2 thick; along an arm at distance t the peak is
// 0.75 (1 - t / 20) over a half width of 2 (1 - t / 20).
TEST(FadingCircle, SparkleArmsTaperAlongTheirLength) {
    struct Case {
        SInt32 x, y;
        double coverage;
    };
    const Case cases[] = {
        {30, 10, 0.375},  // horizontal arm half way: 0.75 x 0.5
        {35, 10, 0.1875}, // three quarters out: 0.75 x 0.25
        {20, 15, 0.5625}, // vertical arm a quarter out: 0.75 x 0.75
        {30, 11, 0},      // a row off the arm where its half width is 1
        {20, 30, 0},      // the vertical arm's end
    };
    Discs d(0, 48, 40);
    d.Draw(4, 20, 10, 1);
    for (const Case& c : cases)
        EXPECT_EQ(AlphaAt(c.coverage), d.At(c.x, c.y)) << c.x << "," << c.y;
    // The arm is thicker than the radius: half width 1.6 four rows out.
    EXPECT_NE(0, d.At(21, 14));
}

TEST(FadingCircle, BandCopiesStayInTheBand) {
    // A 32-pixel frame banded from 8 to 24; world x = frame x - 16.
    Discs d(0.5f, 32, 20);
    d.Draw(0, 9 - 16, 0, 3);
    EXPECT_NE(0, d.At(9, 10));
    EXPECT_NE(0, d.At(23, 10)) << "the copy, one band to the right";
    for (SInt32 x : {6, 7, 24, 25, 26})
        EXPECT_EQ(0, d.At(x, 10)) << x;
}

// The rows a draw may touch, asked before it: every inked row lies among
// them, and a small disc's leave the far rows out.
TEST(FadingCircle, RowsHoldEveryRowADrawTouches) {
    struct Case {
        const char* what;
        unsigned char variant;
        float x, y, radius, stretch;
        bool fields;
        float band;
    };
    const Case cases[] = {
        {"soft disc", 0, 20, 20, 3, 0, false, 0},
        {"ring, squeezed", 1, 20, 20, 5, -0.5f, false, 0},
        {"shaded disc across the top", 2, 20, 1, 6, 0, false, 0},
        {"glow, stretched", 3, 20, 38, 4, 0.6f, false, 0},
        {"glow, stretched the other way", 3, 20, 20, 4, -0.6f, false, 0},
        {"sparkle", 4, 20, 20, 0.5f, 0, false, 0},
        {"sparkle, long arms", 4, 20, 20, 0.2f, 0.5f, false, 0},
        {"noise disc", 5, 20, 20, 4, 0, false, 0},
        {"fields", 0, 20, 30, 4, 0, true, 0},
        {"above the image", 0, 20, -3, 4, 0, false, 0},
        {"band copies", 0, -15, 0, 3, 0, false, 0.5f},
    };
    for (const Case& c : cases) {
        Discs d(c.band, 40, 40);
        d.host.fFieldRendering = c.fields;
        FadingCircle circle(&d.host, &d.white, c.radius, c.stretch, nullptr, 0);
        SInt32 first = -1, end = -1;
        circle.Rows(&d.image, c.x, c.y, 0, c.variant, &d.camera, first, end);
        circle.Draw(&d.image, c.x, c.y, 0, 0, 0, c.variant, &d.camera, false);
        ASSERT_NE(0, d.Ink()) << c.what;
        for (SInt32 y = 0; y < 40; ++y)
            for (SInt32 x = 0; x < 40; ++x)
                if (d.At(x, y) != 0) {
                    EXPECT_TRUE(first <= y && y < end) << c.what << ": row " << y;
                }
    }
    Discs d(0, 40, 40);
    FadingCircle disc(&d.host, &d.white, 3, 0, nullptr, 0);
    SInt32 first = 0, end = 0;
    disc.Rows(&d.image, 20, 20, 0, 0, &d.camera, first, end);
    EXPECT_LE(12, first);
    EXPECT_GE(28, end);
    FadingCircle none(&d.host, &d.white, 0, 0, nullptr, 0);
    none.Rows(&d.image, 20, 20, 0, 0, &d.camera, first, end);
    EXPECT_LE(end, first) << "no radius, no rows";
}

TEST(FadingCircle, NothingWithoutARadius) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (float radius : {0.0f, -2.0f, nan})
        for (unsigned char variant = 0; variant < 8; ++variant) {
            Discs d;
            d.Draw(variant, 10, 10, radius);
            EXPECT_EQ(0, d.Ink()) << radius << " " << int(variant);
        }
    Discs six;
    six.Draw(6, 10, 10, 4);
    EXPECT_EQ(0, six.Ink());
}

TEST(Skeleton, FacesAndTheirOutlines) {
    const Vector3 square[4] = {Vector3(4, 4, 0), Vector3(16, 4, 0), Vector3(16, 16, 0),
                               Vector3(4, 16, 0)};
    struct Case {
        const char* what;
        SInt32 count, perFace;
        bool drawn;
    };
    const Case cases[] = {
        {"one outline through all", 4, 1, true},
        {"one face of four", 4, 4, true},
        {"more points a face than there are", 4, 5, false},
        {"no points a face", 4, 0, false},
        {"no points", 0, 1, false},
    };
    for (const Case& c : cases) {
        Discs d;
        Flat3DParticleSkeleton skeleton(&d.host, &d.white, nullptr);
        skeleton.Draw(&d.image, c.count, square, c.perFace, &d.camera);
        // The closing edge from the first point to the last.
        EXPECT_EQ(c.drawn, d.At(4, 10) != 0 || d.At(3, 10) != 0) << c.what;
        EXPECT_EQ(c.drawn, d.Ink() > 0) << c.what;
    }
}

} // namespace
