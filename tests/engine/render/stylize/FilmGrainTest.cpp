// The film grain: radii, seeds and noise values by their formulas, and the
// grain laid over a frame, against the generator's formula.
#include "render/stylize/FilmGrain.h"

#include "TestHost.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zkt;

namespace {

// The runtime generator by its formula.
struct Lcg {
    uint32_t state;
    int Next() {
        // The unsigned state wraps at 32 bits, which the sequence depends on. The result is 15
        // bits from the upper half, 0 to 32767.
        state = state * 1103515245u + 12345u;
        return int((state >> 16) & 0x7FFF);
    }
};

// The alpha of 200 differs from every colour value in use, so a test can tell that grain left it
// alone. A level of 128 leaves room for grain in both directions without clipping.
PixWorld Grey(SInt32 w, SInt32 h, UInt8 v = 128) {
    PixWorld world(w, h);
    world.Fill(Pix32(200, v, v, v));
    return world;
}

// The order of the members matters: they are initialised as declared, and grain is given the
// addresses of the host and both worlds. The frame number 3 enters the seeds the tests use.
struct Grain {
    TestHost host;
    PixWorld source = Grey(6, 4);
    PixWorld destination = Grey(6, 4);
    FilmGrain grain{&host, nullptr, 3, &source, &destination};
};

} // namespace

// The radius is proportional to the width, 3 at 1280 and 6 at 2560, but not to the size: going
// from size 10 to 20 more than doubles it.
TEST(FilmGrain, RadiusFollowsSizeAndWidth) {
    EXPECT_FLOAT_EQ(3.0f, FilmGrain::GrainRadius(4, 1280));
    EXPECT_NEAR(8.003f, FilmGrain::GrainRadius(10, 1280), 0.0005f);
    EXPECT_NEAR(16.899f, FilmGrain::GrainRadius(20, 1280), 0.0005f);
    EXPECT_FLOAT_EQ(6.0f, FilmGrain::GrainRadius(4, 2560));
    EXPECT_EQ(0.0f, FilmGrain::GrainRadius(0, 1280));
}

// The seed is 1000 times the channel number plus one, plus the other two arguments: 3000 + 7 + 50
// = 3057. The last one drops its fraction, so 50.7 gives the same grain as 50.
TEST(FilmGrain, SeedsAreAThousandApartAndTruncated) {
    EXPECT_EQ(1050u, FilmGrain::ChannelSeed(0, 0, 50));
    EXPECT_EQ(2050u, FilmGrain::ChannelSeed(1, 0, 50));
    EXPECT_EQ(3057u, FilmGrain::ChannelSeed(2, 7, 50));
    EXPECT_EQ(1050u, FilmGrain::ChannelSeed(0, 0, 50.7f));
}

TEST(FilmGrain, NoiseValueRanges) {
    EXPECT_EQ(127, FilmGrain::NoiseValue(0, 3));
    EXPECT_EQ(128, FilmGrain::NoiseValue(1, 3));
    EXPECT_EQ(128, FilmGrain::NoiseValue(2, 3));
    EXPECT_EQ(103, FilmGrain::NoiseValue(0, 50));
    EXPECT_EQ(152, FilmGrain::NoiseValue(49, 50));
    EXPECT_EQ(123, FilmGrain::NoiseValue(0, 10.5f));
    // The modulus is 10, but the half is taken from the full 10.5: 9 - 5.25 = 3.75, truncated to
    // 3. A half of 5 would give 132.
    EXPECT_EQ(131, FilmGrain::NoiseValue(9, 10.5f));
    // The whole part of 0.7 is 0, which cannot serve as a modulus, so the value stays at the
    // neutral 128.
    EXPECT_EQ(128, FilmGrain::NoiseValue(12345, 0.7f));
}

TEST(FilmGrain, ColourGrainChangesItsChannelByTwiceTheNoise) {
    Grain g;
    g.grain.Settings().amount[0] = 10;
    g.grain.Settings().blurMode = kFilmGrainMapBlur; // size 0: the noise as it is
    g.grain.Render();
    // Channel 0 at frame 3. One number is drawn per pixel, row by row, so the loops below must run
    // in this order to stay in step with the render.
    Lcg lcg{1000 + 3};
    for (SInt32 y = 0; y < 4; ++y)
        for (SInt32 x = 0; x < 6; ++x) {
            const int d = int((lcg.Next() % 10) - 5.0);
            const Pix32 p = g.destination.Pixel(y, x);
            // The noise d runs from -5 to 4, so red stays between 118 and 136.
            EXPECT_EQ(128 + 2 * d, p.red) << x << "," << y;
            EXPECT_EQ(128, p.green);
            EXPECT_EQ(128, p.blue);
            EXPECT_EQ(200, p.alpha);
        }
}

TEST(FilmGrain, MonochromaticGrainChangesRedGreenAndBlueAlike) {
    Grain g;
    g.grain.Settings().monochromatic = true;
    g.grain.Settings().amount[1] = 40;
    g.grain.Settings().blurMode = 17; // outside the modes: the map blur
    g.grain.Render();
    // The amount and the seed both come from channel 1, and the one sequence serves all three
    // colours. Unlike colour grain, the noise is added once, not doubled.
    Lcg lcg{2000 + 3};
    for (SInt32 y = 0; y < 4; ++y)
        for (SInt32 x = 0; x < 6; ++x) {
            const int d = int((lcg.Next() % 40) - 20.0);
            const Pix32 p = g.destination.Pixel(y, x);
            EXPECT_EQ(128 + d, p.red);
            EXPECT_EQ(p.red, p.green);
            EXPECT_EQ(p.red, p.blue);
            EXPECT_EQ(200, p.alpha);
        }
}

TEST(FilmGrain, NothingChangesWithoutAmountOrBelowOne) {
    // An amount of 0.5 is positive but has no whole part, so it must act like 0; a negative amount
    // must do the same.
    for (float amount : {0.0f, 0.5f, -3.0f}) {
        Grain g;
        g.grain.Settings().amount[0] = amount;
        g.grain.Settings().blurMode = kFilmGrainMapBlur;
        g.grain.Render();
        for (SInt32 y = 0; y < 4; ++y)
            for (SInt32 x = 0; x < 6; ++x)
                EXPECT_EQ(128, g.destination.Pixel(y, x).red) << amount;
    }
}

TEST(FilmGrain, CancelBetweenThePyramidBlursKeepsTheChannel) {
    Grain g;
    g.grain.Settings().amount[0] = 30;
    g.grain.Settings().blurMode = kFilmGrainPyramid;
    // The first progress query is answered with true, which cancels the render. The channel must
    // then keep its old value instead of taking half-blurred noise.
    g.host.fProgressAnswers = {true};
    g.grain.Render();
    for (SInt32 y = 0; y < 4; ++y)
        for (SInt32 x = 0; x < 6; ++x)
            EXPECT_EQ(128, g.destination.Pixel(y, x).red);
}

TEST(FilmGrain, SameFrameSameGrainNextFrameOther) {
    // Each call builds its own host, worlds and grain, so equal results can only come from the
    // frame number and not from state left by an earlier render.
    auto render = [](long frame) {
        TestHost host;
        PixWorld source = Grey(6, 4), destination = Grey(6, 4);
        FilmGrain grain(&host, nullptr, frame, &source, &destination);
        grain.Settings().amount[2] = 60;
        grain.Settings().blurMode = kFilmGrainMapBlur;
        grain.Render();
        std::vector<int> blue;
        for (SInt32 y = 0; y < 4; ++y)
            for (SInt32 x = 0; x < 6; ++x)
                blue.push_back(destination.Pixel(y, x).blue);
        return blue;
    };
    EXPECT_EQ(render(4), render(4));
    EXPECT_NE(render(4), render(5));
}
