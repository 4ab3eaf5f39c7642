/*
 * Draws streaks, pointers and polylines on a transparent image and checks which pixels they ink.
 * Lines holds the host, camera, image and first trail point; its Draw places that point, builds a
 * new SolidLine and draws it, and Row, Ink and InkNear read the alpha back. Horizontal pixel
 * streaks are compared value by value, while the other shapes are only probed for ink or colour
 * near expected places. Ink stays on the image between draws, so each drawing gets its own Lines.
 */
#include "render/particles/SolidLine.h"

#include "TestHost.h"
#include "image/PixWorld.h"
#include "render/particles/ParticleCamera.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

using namespace zkt;

namespace {

constexpr SInt32 kFull = ZKT_IS_16BIT ? 0x8000 : 255;

// The alpha an opaque colour leaves on a transparent pixel at streak factor
// g: the coverage trunc(g x 255) (trunc(g x 32768) in the 16-bit build).
SInt32 StreakAlpha(float g) {
#if ZKT_IS_16BIT
    const SInt32 c = std::min(SInt32(g * 32768.0), 0x8000);
    return c >= 0x8000 ? 0x8000 : (0x8000 * c) >> 15;
#else
    // One third gives c = 85 and alpha 255 x 85 >> 8 = 84; two thirds gives 170 and 169. Full
    // coverage needs its own case below, since 255 x 255 >> 8 would be 254.
    const SInt32 c = std::min(SInt32(g * 255.0), 256);
    return c >= 255 ? 255 : (255 * c) >> 8;
#endif
}

struct Lines {
    // Declared before camera, whose initialiser takes its address.
    TestHost host;
    ParticleCamera camera{&host};
    PixWorld image;
    EnginePixel white{EngineChannel(kFull), EngineChannel(kFull), EngineChannel(kFull),
                      EngineChannel(kFull)};
    ParticleTrailPoint trail;

    // World x and y are frame pixels at depth 0, but for the band's frame.
    explicit Lines(SInt32 width = 20, SInt32 height = 20, float band = 0) : image(width, height) {
        const ShortRect frame =
            band > 0 ? ShortRect(0, 0, SInt16(height), SInt16(width)) : ShortRect();
        const double h = width / 2.0;
        // The band is centred: a width of 32 and a band of 0.5 give 16 - 8 = 8 and 16 + 8 = 24.
        camera.Init(0, 0, 0, 1, 1000, 1000, frame, 1000, 1000, Vector3(), false, band > 0,
                    SInt32(h - h * band), SInt32(h + h * band));
        image.Fill(EnginePixel(0, 0, 0, 0));
        trail.color = white;
    }
    void Draw(unsigned char mode, float hx, float hy, float tx, float ty, float size = 0,
              float stretch = 0) {
        // hx and hy are the particle's end, tx and ty the trail point's. The point is placed
        // before the line is built because both the constructor and Draw receive it. trail.next is
        // left alone, so a test can link further points first.
        trail.position = Vector3(tx, ty, 0);
        SolidLine line(&host, &white, &trail, size, 0, mode, stretch, nullptr);
        line.Draw(&image, hx, hy, 0, &trail, &camera, false);
    }
    std::vector<SInt32> Row(SInt32 row, SInt32 x0, SInt32 x1) const {
        std::vector<SInt32> a;
        for (SInt32 x = x0; x <= x1; ++x)
            a.push_back(image.Pixel(row, x).alpha);
        return a;
    }
    SInt32 Ink() const {
        SInt32 n = 0;
        for (SInt32 y = 0; y < image.Height(); ++y)
            for (SInt32 x = 0; x < image.Width(); ++x)
                n += image.Pixel(y, x).alpha != 0;
        return n;
    }
    // Ink anywhere in the 3 x 3 block around column x, row y counts, which allows a pixel of
    // rounding. The range test lets a probe sit at the image's edge.
    bool InkNear(SInt32 x, SInt32 y) const {
        for (SInt32 v = y - 1; v <= y + 1; ++v)
            for (SInt32 u = x - 1; u <= x + 1; ++u)
                if (u >= 0 && v >= 0 && u < image.Width() && v < image.Height() &&
                    image.Pixel(v, u).alpha != 0)
                    return true;
        return false;
    }
};

TEST(SolidLine, AShortStreakIsOnePixel) {
    Lines l;
    l.Draw(0, 5.2f, 5.3f, 5.6f, 5.8f);
    EXPECT_EQ(1, l.Ink());
    EXPECT_EQ((kFull * 190) >> 8, l.image.Pixel(5, 5).alpha);
    // A stretch of -1 puts both ends of a last segment on its middle.
    Lines mid;
    // The middle of 2.5 and 8.5 is 5.5, hence the single pixel in column 5.
    mid.Draw(1, 2.5f, 5.5f, 8.5f, 5.5f, 0, -1);
    EXPECT_EQ(1, mid.Ink());
    EXPECT_EQ((kFull * 190) >> 8, mid.image.Pixel(5, 5).alpha);
}

TEST(SolidLine, PixelStreakFactors) {
    // Six pixels from column 2: half is 3.
    const float third = 1 / 3.0f, two = 2 / 3.0f;
    struct Case {
        const char* what;
        unsigned char mode;
        float head, tail;
        std::vector<SInt32> row; // columns 2 to 8
    };
    // From column 2 the factor climbs by a third per pixel, 0, 1/3, 2/3, 1, and falls again the
    // same way. Mode 1 replaces the climb on the particle's side with full coverage. Column 8 is
    // the far end and stays empty in either direction.
    const Case cases[] = {
        {"mode 0 fades toward both ends",
         0,
         2.5f,
         8.5f,
         {0, StreakAlpha(third), StreakAlpha(two), kFull, StreakAlpha(two), StreakAlpha(third), 0}},
        {"mode 0 the other way round",
         0,
         8.5f,
         2.5f,
         {0, StreakAlpha(third), StreakAlpha(two), kFull, StreakAlpha(two), StreakAlpha(third), 0}},
        {"mode 1 full next to the particle",
         1,
         2.5f,
         8.5f,
         {kFull, kFull, kFull, kFull, StreakAlpha(two), StreakAlpha(third), 0}},
        {"mode 1 with the particle on the right",
         1,
         8.5f,
         2.5f,
         {0, StreakAlpha(third), StreakAlpha(two), kFull, kFull, kFull, 0}},
    };
    for (const Case& c : cases) {
        Lines l;
        l.Draw(c.mode, c.head, 5.5f, c.tail, 5.5f);
        EXPECT_EQ(c.row, l.Row(5, 2, 8)) << c.what;
        // The ink on the whole image must equal the row's non-zero entries, which rules out pixels
        // outside columns 2 to 8 of row 5.
        EXPECT_EQ(0, l.Ink() - SInt32(std::count_if(c.row.begin(), c.row.end(),
                                                    [](SInt32 a) { return a != 0; })))
            << c.what;
    }
    // 1.01 pixels: the second pixel at full coverage.
    Lines l;
    l.Draw(0, 2.5f, 5.5f, 3.51f, 5.5f);
    EXPECT_EQ((std::vector<SInt32>{0, kFull}), l.Row(5, 2, 3));
}

TEST(SolidLine, PointerBases) {
    // Vertical: a horizontal base 8 wide across the tail.
    Lines v;
    // The base runs from 10 - 4 = 6 to 10 + 4 = 14; the probes at 7 and 13 sit just inside its
    // ends.
    v.Draw(5, 10, 2, 10, 12, 8);
    EXPECT_TRUE(v.InkNear(7, 12));
    EXPECT_TRUE(v.InkNear(13, 12));
    // No length: a base at 45 degrees, 4 / sqrt 2 either side.
    Lines zero;
    // 4 / sqrt 2 is about 2.8, which puts the ends near (12.8, 7.2) and (7.2, 12.8).
    zero.Draw(5, 10, 10, 10, 10, 8);
    EXPECT_TRUE(zero.InkNear(12, 7));
    EXPECT_TRUE(zero.InkNear(7, 12));
    // Horizontal over 300 pixels: a vertical base, which single precision
    // would collapse to a point.
    Lines flat(320, 20);
    flat.Draw(5, 5, 10, 305, 10, 8);
    EXPECT_TRUE(flat.InkNear(305, 7));
    EXPECT_TRUE(flat.InkNear(305, 13));
}

TEST(SolidLine, BandCopies) {
    // A 32-pixel frame banded from 8 to 24; world x = frame x - 16.
    Lines crossing(32, 10, 0.5f);
    // Frame columns 10 to 4 cross the band's edge at 8. The copy is shifted by the band's width,
    // 24 - 8 = 16, so ink at 6 appears again at 22. World y 0 is the middle row, 5.
    crossing.Draw(2, 10 - 16, 0, 4 - 16, 0);
    EXPECT_TRUE(crossing.InkNear(6, 5)) << "in place";
    EXPECT_TRUE(crossing.InkNear(22, 5)) << "the copy, one band on";
    Lines left(32, 10, 0.5f);
    // Columns 2 to 6 lie wholly left of the band, so the line is moved and not doubled: 4 becomes
    // 20.
    left.Draw(2, 2 - 16, 0, 6 - 16, 0);
    EXPECT_FALSE(left.InkNear(4, 5)) << "moved into the band";
    EXPECT_TRUE(left.InkNear(20, 5));
}

TEST(SolidLine, PolylineSegmentsInTheirPointsColours) {
    Lines l;
    ParticleTrailPoint* second = new ParticleTrailPoint;
    second->position = Vector3(10, 12, 0);
    second->color = EnginePixel(EngineChannel(kFull), 0, EngineChannel(kFull), 0);
    ParticleTrailPoint* third = new ParticleTrailPoint;
    third->position = Vector3(2, 12, 0);
    third->color = EnginePixel(EngineChannel(kFull), 0, 0, EngineChannel(kFull));
    l.trail.next = second;
    second->next = third;
    // The path runs (2, 2), (10, 2), (10, 12), (2, 12). Each segment takes the colour of the point
    // it leads to: white, green, then blue. The zero checks catch a segment drawn in the previous
    // point's colour.
    l.Draw(2, 2, 2, 10, 2);
    const EnginePixel a = l.image.Pixel(2, 6), b = l.image.Pixel(7, 10), c = l.image.Pixel(12, 6);
    EXPECT_GT(a.red, 0);
    EXPECT_GT(b.green, 0);
    EXPECT_EQ(0, b.red);
    EXPECT_GT(c.blue, 0);
    EXPECT_EQ(0, c.green);
}

TEST(SolidLine, NothingToDraw) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Lines six;
    six.Draw(6, 2, 2, 12, 12, 8);
    EXPECT_EQ(0, six.Ink()) << "mode 6 draws nothing";
    for (unsigned char mode : {0, 2, 5}) {
        Lines l;
        // NaN makes every ordered comparison false, so a test for being outside the image would
        // not stop it.
        l.Draw(mode, nan, 2, 12, 12, 8);
        EXPECT_EQ(0, l.Ink()) << int(mode);
    }
    // Far off the image, one pixel per step would be billions of steps.
    Lines far;
    // Row 5 crosses the image, so dropping the streak is not enough: the part inside must still
    // show.
    far.Draw(0, -1e9f, 5.5f, 1e9f, 5.5f);
    EXPECT_GT(far.Ink(), 0);
}

} // namespace
