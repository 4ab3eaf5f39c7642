/*
 * Tests alpha processing in two ways: some tests build an AlphaProcess and read back its radii,
 * levels, stage rectangles and iteration count, while others render small images and compare
 * pixels. A ChokeHost supplies the width ratio that scales radii, Images supplies a source and a
 * destination with different fills, and a StoredKeyFrame supplies numbered parameters to the
 * keyframe constructors. The expected levels follow one rule: pivot = 127 + choke, f = 1 -
 * softness / 100, black = pivot * f and white = 255 - f * (255 - pivot). The constructors settle
 * these values, so the getters can be read before a render.
 */
#include "render/compositing/AlphaProcess.h"

#include "PixelGrids.h"
#include "StoredKeyFrame.h"
#include "TestHost.h"
#include "image/AlphaMap.h"
#include "image/ChannelProcessMap.h"
#include "image/PixWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace zkt;
using pixtest::At;
using pixtest::FillWorld;
using pixtest::kFull;
using pixtest::Pixel;

namespace {

// A destination frame of the given width over a full-size frame of
// fullWidth, so that radii from parameters scale by width / fullWidth.
class ChokeHost : public TestHost {
public:
    // With a width of 160 and a fullWidth of 320, a radius of 4 becomes 2. The 120 rows match
    // kHeight, so the frame has the same size as the test images.
    ChokeHost(SInt32 width, float fullWidth) : fFrame(width, 120) {
        SetDestination(fFrame);
        fAspectX = fullWidth;
    }

private:
    PixWorld fFrame;
};

constexpr SInt32 kWidth = 160;
constexpr SInt32 kHeight = 120;
// Results are compared as fractions of full scale; a hundredth covers the
// 1025 map levels and the depth conversion of either build.
constexpr double kTolerance = 0.01;

// Alpha is at index 0 of a pixel. Dividing by kFull takes the channel depth out of the result, so
// one expected fraction can be used whatever kFull is.
double AlphaAt(const PixWorld& w, SInt32 y, SInt32 x) {
    return double(At(w, y, x)[0]) / kFull;
}

// Levels on the 0..255 scale applied to a fraction of full scale.
double Levels(double f, double black, double white) {
    // The ramp is clipped at both ends. With black 64 and white 192, half alpha gives (127.5 - 64)
    // / 128 = 0.496. Black and white must differ, or the division is by zero, so the hard
    // threshold cases state their results directly.
    return std::clamp((f * 255.0 - black) / (white - black), 0.0, 1.0);
}

// The two fills share no colour value, so a pixel shows whether its colour was copied from the
// source or left as it was in the destination.
struct Images {
    PixWorld source{kWidth, kHeight};
    PixWorld destination{kWidth, kHeight};
    explicit Images(int alpha) {
        FillWorld(source, Pixel({alpha, kFull / 2, kFull / 4, kFull / 8}));
        FillWorld(destination, Pixel({kFull, 1, 2, 3}));
    }
};

// Half alpha lies at 127.5 on the 0 to 255 scale, so a high pivot drives it to 0 and a low pivot
// to full. Flat full or empty alpha would hide that difference.
const int kHalf = kFull / 2;

} // namespace

// The radius is the amount without its sign, and the choke keeps the sign but stops at 90.
// Softness drops by 65 over the first unit, so 0.25 gives 100 - 16.25 = 83.75. It then drops by 25
// over the next nine units and stays at 10 from an amount of 10 upwards.
TEST(ComputeChokeSettings, RadiusChokeAndSoftnessOfAmounts) {
    const struct {
        float x, radius, choke, softness;
    } cases[] = {
        {0.0f, 0.0f, 0.0f, 100.0f},
        {0.25f, 0.25f, 45.0f, 83.75f},
        {-0.25f, 0.25f, -45.0f, 83.75f},
        {1.0f, 1.0f, 90.0f, 35.0f},
        {-4.0f, 4.0f, -90.0f, 35.0f - 3.0f * 25.0f / 9.0f},
        {10.0f, 10.0f, 90.0f, 10.0f},
        {20.0f, 20.0f, 90.0f, 10.0f},
        {-20.0f, 20.0f, -90.0f, 10.0f},
    };
    for (const auto& c : cases) {
        const ChokeSettings s = ComputeChokeSettings(c.x);
        EXPECT_FLOAT_EQ(s.radius, c.radius) << c.x;
        EXPECT_FLOAT_EQ(s.choke, c.choke) << c.x;
        EXPECT_NEAR(s.softness, c.softness, 1e-4) << c.x;
    }
    // The -4 row again with its softness as a plain number, which does not depend on the
    // expression in the table.
    EXPECT_NEAR(ComputeChokeSettings(-4.0f).softness, 26.6667f, 1e-3);
}

// Amount 2 shows the whole path. Half of it is 1, which gives radius 1, choke 90 and softness 35;
// the adjustments turn the last two into 91.38 and 29. The pivot is then 127 + 91.38 = 218.38 and
// the factor 0.71. On a full width of 320 drawn 160 wide, the radius of 1 becomes a blur of 0.5.
TEST(AlphaProcess, SimpleChokeLevelsAndScaledRadius) {
    // amount / 2 gives (radius, choke, softness); choke + 1.38, softness - 6.
    const struct {
        float amount, fullWidth, blur, black, white;
    } cases[] = {
        {0.0f, 160.0f, 0.0f, 128.38f * 0.06f, 255.0f - 0.06f * 126.62f},
        {2.0f, 320.0f, 0.5f, 218.38f * 0.71f, 255.0f - 0.71f * 36.62f},
        {-2.0f, 160.0f, 1.0f, 38.38f * 0.71f, 255.0f - 0.71f * 216.62f},
        {40.0f, 160.0f, 20.0f, 218.38f * 0.96f, 255.0f - 0.96f * 36.62f},
    };
    for (const auto& c : cases) {
        ChokeHost host(kWidth, c.fullWidth);
        Images images(kFull);
        ShortRect rect(2, 3, 50, 60);
        AlphaProcess p(&host, images.source, images.destination, rect, c.amount, eGaussianLow,
                       1.5f);
        EXPECT_FLOAT_EQ(p.GetStageBlur(0), c.blur) << c.amount;
        EXPECT_FLOAT_EQ(p.GetHorizontalBlur(), c.blur);
        EXPECT_FLOAT_EQ(p.GetVerticalBlur(), c.blur);
        EXPECT_NEAR(p.GetBlack(0), c.black, 1e-3) << c.amount;
        EXPECT_NEAR(p.GetWhite(0), c.white, 1e-3) << c.amount;
        EXPECT_FLOAT_EQ(p.GetGamma(0), 1.0f);
        // This constructor leaves the count at 0; the render test further down shows that a count
        // of 0 still makes one pass.
        EXPECT_EQ(p.GetIterations(), 0);
        EXPECT_FLOAT_EQ(p.GetPostBlur(), 1.5f); // not scaled
        EXPECT_FLOAT_EQ(p.GetKernelShape(), 200.0f);
        EXPECT_TRUE(p.GetLevelsOnLastIteration());
        EXPECT_EQ(p.GetStageRect(0), rect);
        EXPECT_EQ(p.GetInputRect(), rect);
    }
    EXPECT_NEAR(128.38f * 0.06f, 7.70f, 0.01f);
    EXPECT_NEAR(255.0f - 0.06f * 126.62f, 247.40f, 0.01f);
}

// The mix percentage is scaled to 256 and the fraction dropped, so 10 gives 25.6 and then 25.
// Popup choice 0 stays mode 0, while the other choices tried move up by 3: 1 becomes 4, 3 becomes
// 6 and 11 becomes 14.
TEST(AlphaProcess, KeyframeLevelsType) {
    const struct {
        float mix;
        uint32_t modePopup;
        BlurQuality quality;
        SInt32 applyMix;
        int applyMode;
        bool wholeStage;
    } cases[] = {
        {50.0f, 0, eGaussianLow, 128, 0, true},
        {100.0f, 1, eGaussianHighest, 256, 4, true},
        {10.0f, 3, ePyramid, 25, 6, false},
        {0.0f, 11, ePyramidSmoother, 0, 14, false},
    };
    for (const auto& c : cases) {
        ChokeHost host(kWidth, 320.0f);
        Images images(kFull);
        StoredKeyFrame key;
        key.SetParam(228, c.mix);
        key.SetOption(2053, c.modePopup);
        key.SetOption(2052, uint32_t(c.quality));
        // Parameters 395, 396 and 400 are blur radii in full-size pixels, so the 320 to 160 ratio
        // halves them. Parameters 397, 398 and 399 are black, white and gamma and arrive unscaled.
        key.SetParam(395, 4.0f);
        key.SetParam(396, 6.0f);
        key.SetParam(400, 8.0f);
        key.SetParam(397, 10.0f);
        key.SetParam(398, 200.0f);
        key.SetParam(399, 1.5f);
        ShortRect rect(5, 6, 70, 80);
        const ShortRect passed = rect;
        AlphaProcess p(&host, key, images.source, images.destination, rect, eAlphaProcessLevels);
        EXPECT_EQ(p.GetApplyMix(0), c.applyMix) << c.mix;
        EXPECT_EQ(int(p.GetApplyMode(0)), c.applyMode) << c.modePopup;
        EXPECT_EQ(p.GetBlurQuality(), c.quality);
        EXPECT_FLOAT_EQ(p.GetHorizontalBlur(), 2.0f);
        EXPECT_FLOAT_EQ(p.GetVerticalBlur(), 3.0f);
        // A post blur read from a key is scaled like the other radii, unlike the one passed
        // directly to the simple choke constructor.
        EXPECT_FLOAT_EQ(p.GetPostBlur(), 4.0f);
        EXPECT_FLOAT_EQ(p.GetBlack(0), 10.0f);
        EXPECT_FLOAT_EQ(p.GetWhite(0), 200.0f);
        EXPECT_FLOAT_EQ(p.GetGamma(0), 1.5f);
        EXPECT_EQ(p.GetIterations(), 1);
        EXPECT_FALSE(p.GetTwoStage());
        EXPECT_FLOAT_EQ(p.GetKernelShape(), 0.0f);
        EXPECT_EQ(rect, passed);
        EXPECT_EQ(p.GetInputRect(), passed);
        // The two Gaussian qualities take the whole destination as their stage, while the two
        // pyramid qualities stay within the passed rectangle. The caller's rect is unchanged in
        // both cases.
        EXPECT_EQ(p.GetStageRect(0), c.wholeStage ? images.destination.Box() : passed);
    }
}

// The iteration parameter is rounded, not cut: 2.5 gives 3 and 1.4 gives 1. A result above 1 is
// what widens the rectangle.
TEST(AlphaProcess, KeyframeMatteChokeAndAlphaMapTypes) {
    const struct {
        float iterations;
        SInt32 expected;
        float blur2;
        BlurQuality quality;
        bool widened, wholeStage0;
    } cases[] = {
        {2.5f, 3, 2.0f, eGaussianLow, true, true},
        {1.0f, 1, 2.0f, eGaussianLow, false, true},
        {1.4f, 1, 0.0f, eGaussianLow, false, false},
        {3.0f, 3, 2.0f, ePyramid, true, true}, // rect already widened
    };
    for (const auto& c : cases) {
        ChokeHost host(kWidth, 320.0f);
        Images images(kFull);
        StoredKeyFrame key;
        key.SetOption(2052, uint32_t(c.quality));
        key.SetParam(405, 6.0f);
        key.SetParam(408, c.blur2);
        key.SetParam(406, 20.0f);
        key.SetParam(407, 50.0f);
        key.SetParam(409, -30.0f);
        key.SetParam(410, 0.0f);
        key.SetParam(411, c.iterations);
        // The constructor may enlarge rect in place, so the original is kept in passed for
        // comparison. After widening, rect holds the image bounds, and GetInputRect still returns
        // what the caller asked for.
        ShortRect rect(5, 6, 70, 80);
        const ShortRect passed = rect;
        AlphaProcess p(&host, key, images.source, images.destination, rect,
                       eAlphaProcessMatteChoke);
        EXPECT_TRUE(p.GetTwoStage());
        EXPECT_EQ(p.GetIterations(), c.expected) << c.iterations;
        EXPECT_FLOAT_EQ(p.GetStageBlur(0), 3.0f);
        EXPECT_FLOAT_EQ(p.GetStageBlur(1), c.blur2 / 2.0f);
        // Choke 20 puts the first pivot at 147, and softness 50 gives a factor of 0.5, so the
        // levels are 73.5 and 201. Choke -30 puts the second pivot at 97, where softness 0 makes
        // black and white meet.
        EXPECT_FLOAT_EQ(p.GetBlack(0), 147.0f * 0.5f);
        EXPECT_FLOAT_EQ(p.GetWhite(0), 255.0f - 0.5f * 108.0f);
        EXPECT_FLOAT_EQ(p.GetBlack(1), 97.0f); // softness 0: a hard threshold
        EXPECT_FLOAT_EQ(p.GetWhite(1), 97.0f);
        EXPECT_EQ(p.GetApplyMix(0), 0);
        EXPECT_FLOAT_EQ(p.GetPostBlur(), 0.0f);
        const ShortRect bounds = images.source.Box();
        EXPECT_EQ(rect, c.widened ? bounds : passed);
        EXPECT_EQ(p.GetInputRect(), passed);
        EXPECT_EQ(p.GetStageRect(1), rect);
        // In the single-iteration Gaussian rows, stage 0 covers the whole image when the second
        // blur is 2 and only rect when it is 0. The pyramid row reaches the bounds because its
        // three iterations have already widened rect.
        EXPECT_EQ(p.GetStageRect(0), c.wholeStage0 ? bounds : rect);
    }

    ChokeHost host(kWidth, 320.0f);
    Images images(kFull);
    StoredKeyFrame key;
    key.SetParam(395, 8.0f);
    key.SetParam(724, 10.0f);
    key.SetParam(725, 20.0f);
    // The mode comes from the low byte of the option, so 0x102 selects mode 2.
    key.SetOption(2131, 0x102u);
    key.SetOption(2052, uint32_t(ePyramid));
    ShortRect rect(1, 2, 30, 40);
    AlphaProcess p(&host, key, images.source, images.destination, rect, eAlphaProcessAlphaMap);
    EXPECT_EQ(p.GetAlphaMapMode(), 2);
    EXPECT_FLOAT_EQ(p.GetStageBlur(0), 4.0f);
    EXPECT_EQ(int(p.GetApplyMode(0)), 0);
    EXPECT_EQ(p.GetApplyMix(0), 256);
    EXPECT_EQ(p.GetIterations(), 1);
    EXPECT_FLOAT_EQ(p.GetBlack(0), 137.0f * 0.8f);
    EXPECT_FLOAT_EQ(p.GetWhite(0), 255.0f - 0.8f * 118.0f);
    EXPECT_EQ(p.GetStageRect(0), rect);
    for (unsigned choice = 0; choice < 256; ++choice)
        EXPECT_FALSE(AlphaProcessChoiceToFlag((unsigned char)choice));
}

// Flat alpha keeps its value under any blur away from the edges, so the
// centre shows the levels alone; colour comes from the source.
TEST(AlphaProcess, RenderAppliesLevelsPerIterationAndCopiesColour) {
    // With black 64 and white 192, half alpha becomes about 0.496 after one pass, 0.488 after two
    // and 0.473 after three, since each pass works on the result of the one before.
    const struct {
        SInt32 iterations;
        BlurQuality quality;
        int passes;
    } cases[] = {
        {1, eGaussianLow, 1}, {2, eGaussianMedium, 2}, {3, ePyramid, 3}, {0, ePyramidSmoother, 1}};
    for (const auto& c : cases) {
        ChokeHost host(kWidth, kWidth);
        Images images(kHalf);
        AlphaProcess p(&host, images.source, images.destination, 2.0f, c.quality, c.iterations,
                       64.0f, 192.0f, 1.0f);
        // A false result means that the render ran to its end; true reports an abort.
        ASSERT_FALSE(p.Render());
        double expected = double(kHalf) / kFull;
        for (int i = 0; i < c.passes; ++i)
            expected = Levels(expected, 64.0, 192.0);
        EXPECT_NEAR(AlphaAt(images.destination, 60, 80), expected, kTolerance) << c.iterations;
        const auto centre = At(images.destination, 60, 80);
        EXPECT_EQ(centre[1], kFull / 2);
        EXPECT_EQ(centre[3], kFull / 8);
    }
}

TEST(AlphaProcess, AbortLeavesTheDestinationUnchanged) {
    ChokeHost host(kWidth, kWidth);
    // The host answers true when first asked about progress, which stops the render. Two
    // iterations are requested, yet neither alpha nor colour has reached the destination by then.
    host.fProgressAnswers = {true};
    Images images(kHalf);
    AlphaProcess p(&host, images.source, images.destination, 2.0f, ePyramid, 2, 64.0f, 192.0f,
                   1.0f);
    EXPECT_TRUE(p.Render());
    EXPECT_TRUE(p.GetAborted());
    EXPECT_EQ(At(images.destination, 60, 80), (pixtest::Argb{kFull, 1, 2, 3}));
}

// Of the three iterations only the first two apply the 64 to 192 levels, so half alpha ends near
// 0.488 and not at the 0.473 that Render reaches with three.
TEST(AlphaProcess, ProcessMapUsesIdentityLevelsOnTheLastIteration) {
    ChokeHost host(kWidth, kWidth);
    Images images(kHalf);
    AlphaProcess p(&host, images.source, images.destination, 1.0f, eGaussianLow, 3, 64.0f, 192.0f,
                   1.0f);
    ChannelProcessMap map(kHeight, kWidth, false, true);
    map.MakeChannelMap(images.source, kMapChannelAlpha);
    ASSERT_FALSE(p.RenderProcessMap(&map));
    const double expected = Levels(Levels(double(kHalf) / kFull, 64.0, 192.0), 64.0, 192.0);
    EXPECT_NEAR(map.MapValue(60, 80) / 1024.0, expected, kTolerance);
    // The render replaces the process's own levels with 0 and 255. Read black and white before
    // this call if the original values are needed, and do not expect a second run to apply them.
    EXPECT_FLOAT_EQ(p.GetBlack(0), 0.0f);
    EXPECT_FLOAT_EQ(p.GetWhite(0), 255.0f);
}

TEST(SimpleChoke, WritesTheChokedAlphaOnly) {
    // For amount 40, black is 0.96 * 218.38 = 209.6, above the 127.5 of half alpha, so the result
    // is 0. For amount -40, white is 255 - 0.96 * 216.62 = 47.0, below 127.5, so the result is
    // full.
    const struct {
        float amount;
        double expected;
    } cases[] = {
        // Pivot 128.38 of a band 94% wide: half stays near half.
        {0.0f, Levels(double(kHalf) / kFull, 128.38 * 0.06, 255.0 - 0.06 * 126.62)},
        {40.0f, 0.0},  // pivot 218.38: half is choked away
        {-40.0f, 1.0}, // pivot 38.38: half spreads to opaque
    };
    for (const auto& c : cases) {
        ChokeHost host(kWidth, 4.0f * kWidth);
        Images images(kHalf);
        SimpleChoke(&host, images.source, images.destination, c.amount, eGaussianLow);
        EXPECT_NEAR(AlphaAt(images.destination, 60, 80), c.expected, kTolerance) << c.amount;
        const auto centre = At(images.destination, 60, 80);
        EXPECT_EQ(centre[1], 1);
        EXPECT_EQ(centre[3], 3);
    }
}

// Choke 1 (amount 0) keeps half alpha near half; choke 2 (amount 40)
// clears it; the outputs combine the two.
TEST(CompositeChoker, OutputsCombineTheTwoChokes) {
    const double keep = Levels(double(kHalf) / kFull, 128.38 * 0.06, 255.0 - 0.06 * 126.62);
    const double source = double(kHalf) / kFull;
    // Outputs 0 and 4 expect the first and the second choke alone. The second choke gives 0 here,
    // so the mean in output 1 is keep / 2, while output 2 expects keep itself. Output 3 is
    // compared with the distance between the source alpha and keep, which is close to 0 because
    // keep is about 0.4998.
    const struct {
        uint32_t output;
        float postBlur;
        double expected;
    } cases[] = {
        {0, 0.0f, keep},
        {0, 8.0f, keep},
        {4, 0.0f, 0.0},
        {4, 8.0f, 0.0},
        {1, 0.0f, keep / 2},
        {1, 8.0f, keep / 2}, // the mix blurred, not the source's alpha
        {2, 0.0f, keep},
        {2, 8.0f, keep},
        {3, 0.0f, std::fabs(source - keep)},
        {3, 8.0f, std::fabs(source - keep)},
        {5, 0.0f, 1.0}, // writes no alpha: the source copy
    };
    for (const auto& c : cases) {
        ChokeHost host(kWidth, 4.0f * kWidth);
        Images images(kHalf);
        // Destination alpha starts at 0, so the alpha found later at row 2, column 2 can only have
        // come from the source.
        FillWorld(images.destination, Pixel({0, 1, 2, 3}));
        if (c.output == 5)
            FillWorld(images.source, Pixel({kFull, kFull / 2, kFull / 4, kFull / 8}));
        StoredKeyFrame key;
        key.SetOption(2051, c.output);
        key.SetOption(2052, uint32_t(eGaussianLow));
        key.SetParam(402, 0.0f);
        key.SetParam(403, 40.0f);
        key.SetParam(404, c.postBlur);
        ShortRect rect(10, 10, 110, 150);
        CompositeChoker choker(&host, key, images.source, images.destination, rect);
        // The width ratio is 640 to 160, so a post blur of 8 becomes 2.
        EXPECT_FLOAT_EQ(choker.GetPostBlur(), c.postBlur / 4.0f);
        EXPECT_EQ(choker.IsActive(0), c.output != 4);
        EXPECT_EQ(choker.IsActive(1), c.output != 0);
        ASSERT_FALSE(choker.Render());
        EXPECT_NEAR(AlphaAt(images.destination, 60, 80), c.expected, kTolerance)
            << c.output << " " << c.postBlur;
        EXPECT_EQ(At(images.destination, 60, 80)[1], kFull / 2); // colour copied
        // Outside the rectangle the copied source alpha stays.
        EXPECT_EQ(At(images.destination, 2, 2)[0], c.output == 5 ? kFull : kHalf);
    }
}

TEST(CompositeChoker, EqualChokesTakeMapZeroFromMapOne) {
    ChokeHost host(kWidth, 4.0f * kWidth);
    Images images(kHalf);
    StoredKeyFrame key;
    // Either choke alone clears half alpha at amount 40. The source starts at half and the
    // destination at full, so a 0 in the centre is neither fill but a choked result.
    key.SetOption(2051, 2u);
    key.SetParam(402, 40.0f);
    key.SetParam(403, 40.0f);
    ShortRect rect = images.source.Box();
    CompositeChoker choker(&host, key, images.source, images.destination, rect);
    ASSERT_FALSE(choker.Render());
    EXPECT_EQ(At(images.destination, 60, 80)[0], 0);
}

namespace {

// An alpha-map softening process over an image whose left half is opaque.
struct AlphaMapCase {
    ChokeHost host{kWidth, float(kWidth)};
    Images images{kFull};
    StoredKeyFrame key;
    ShortRect rect{0, 0, kHeight, kWidth};
    explicit AlphaMapCase(uint32_t mode) {
        // Columns 0 to 79 stay opaque and 80 to 159 are cleared, which puts the edge between
        // columns 79 and 80. The frame has its full width here, so the blur of 4 is not scaled.
        for (SInt32 y = 0; y < kHeight; ++y)
            for (SInt32 x = kWidth / 2; x < kWidth; ++x)
                pixtest::Put(images.source, y, x, Pixel({0, 0, 0, 0}));
        key.SetParam(395, 4.0f);
        key.SetParam(724, 60.0f); // pivot 187
        key.SetParam(725, 0.0f);  // a hard threshold
        key.SetOption(2131, mode);
    }
};

} // namespace

TEST(AlphaProcess, AlphaMapModes) {
    const int edge = kWidth / 2;
    for (uint32_t mode : {0u, 1u, 2u, 3u}) {
        AlphaMapCase c(mode);
        AlphaProcess p(&c.host, c.key, c.images.source, c.images.destination, c.rect,
                       eAlphaProcessAlphaMap);
        AlphaMap map(nullptr, kHeight, kWidth);
        // The marker 7 is neither full nor empty, so finding it again in mode 3 shows that this
        // mode leaves the map alone.
        for (SInt32 y = 0; y < kHeight; ++y)
            std::fill(map.rows[y], map.rows[y] + kWidth, AlphaMap::Value(7));
        p.RenderToAlphaMap(&map);
        const int before = map.rows[60][edge - 1];
        const int after = map.rows[60][edge];
        switch (mode) {
        case 2: // the source alpha unchanged
            EXPECT_EQ(before, kFull);
            EXPECT_EQ(after, 0);
            break;
        case 1: // blurred: soft on both sides of the edge, half at the edge
            EXPECT_GT(before, kFull / 2);
            EXPECT_LT(before, kFull);
            EXPECT_GT(after, 0);
            EXPECT_LT(after, kFull / 2);
            EXPECT_EQ(map.rows[60][40], kFull);
            break;
        case 0: // blurred and thresholded: only full or empty values
            for (SInt32 x = 0; x < kWidth; ++x)
                EXPECT_TRUE(map.rows[60][x] == 0 || map.rows[60][x] == kFull) << x;
            // The threshold above half pulls the edge into the opaque side.
            EXPECT_EQ(after, 0);
            // The threshold is 187 of 255, or about 0.73. Blurred alpha in column 79 is above half
            // but below that, so it becomes 0 too. Column 40 lies far from the edge compared with
            // a radius of 4 and stays full.
            EXPECT_EQ(before, 0);
            EXPECT_EQ(map.rows[60][40], kFull);
            break;
        default: // nothing
            EXPECT_EQ(after, 7);
        }
    }
}

TEST(AlphaProcess, MapChokeAndSingleChoke) {
    ChokeHost host(kWidth, 4.0f * kWidth);
    Images images(kHalf);
    ChannelProcessMap map(kHeight, kWidth, false, true);
    map.MakeChannelMap(images.source, kMapChannelAlpha);
    // Amount 40 is halved to a radius of 20, which the 640 to 160 ratio brings down to 5. The
    // process reads the map it was built on and writes to another, so the input map must still
    // hold half alpha after the run.
    AlphaProcess mapChoke(&host, images.source, &map, 40.0f, eGaussianLow);
    EXPECT_EQ(mapChoke.GetInputRect(), ShortRect(0, 0, kHeight, kWidth));
    EXPECT_FLOAT_EQ(mapChoke.GetStageBlur(0), 5.0f);
    ChannelProcessMap out(kHeight, kWidth, false, true);
    ASSERT_FALSE(mapChoke.RenderMapToMap(&out));
    EXPECT_EQ(out.MapValue(60, 80), 0);
    EXPECT_NEAR(map.MapValue(60, 80) / 1024.0, double(kHalf) / kFull, kTolerance);

    ShortRect bounds = images.source.Box();
    // A negative amount spreads, so half alpha in the source becomes full. The colours 1, 2 and 3
    // remain because a single choke pass writes alpha alone.
    AlphaProcess single(&host, images.source, images.destination, bounds, -40.0f, eGaussianLow,
                        0.0f);
    single.RenderSingleChoke();
    EXPECT_EQ(At(images.destination, 60, 80), (pixtest::Argb{kFull, 1, 2, 3}));
    FillWorld(images.destination, Pixel({kHalf, 1, 2, 3}));
    AlphaProcess choke(&host, images.source, images.destination, bounds, 40.0f, ePyramid, 0.0f);
    choke.RenderSingleChoke();
    EXPECT_EQ(At(images.destination, 60, 80), (pixtest::Argb{0, 1, 2, 3}));
}

// One choke pass writes alpha inside its area only; the rest of the
// destination keeps what it held.
TEST(AlphaProcess, SingleChokeWritesOnlyItsArea) {
    ChokeHost host(kWidth, 4.0f * kWidth);
    Images images(kHalf);
    ShortRect area(10, 20, 30, 50);
    // Alpha is taken from the source, whose half level chokes to 0. The full alpha of the
    // destination would have stayed full under the same levels.
    AlphaProcess choke(&host, images.source, images.destination, area, 40.0f, ePyramid, 0.0f);
    choke.RenderSingleChoke();
    // Rows 10 to 29, columns 20 to 49.
    EXPECT_EQ(At(images.destination, 15, 25), (pixtest::Argb{0, 1, 2, 3}));
    EXPECT_EQ(At(images.destination, 29, 49), (pixtest::Argb{0, 1, 2, 3}));
    // The first four points lie one pixel beyond the left, right, top and bottom sides of the
    // area, and the fifth is well away from it.
    for (auto [y, x] : {std::pair{15, 19}, {15, 50}, {9, 25}, {30, 25}, {80, 60}})
        EXPECT_EQ(At(images.destination, y, x), (pixtest::Argb{kFull, 1, 2, 3})) << y << "," << x;
}

// Several matte-choke iterations process the whole image but write alpha
// only inside the rectangle the caller passed.
TEST(AlphaProcess, MatteChokeWritesOnlyThePassedRectangle) {
    ChokeHost host(kWidth, float(kWidth));
    Images images(kHalf);
    StoredKeyFrame key;
    // The first stage has pivot 167 and softness 0, so half alpha at 127.5 falls below the
    // threshold and becomes 0. The second stage has pivot 127 and softness 100, which gives black
    // 0 and white 255. Once the alpha is 0, the remaining iterations keep it there.
    key.SetParam(405, 1.0f);
    key.SetParam(408, 1.0f);
    key.SetParam(406, 40.0f); // pivot 167 clears half alpha
    key.SetParam(407, 0.0f);
    key.SetParam(409, 0.0f);
    key.SetParam(410, 100.0f); // identity levels
    key.SetParam(411, 3.0f);
    ShortRect rect(20, 30, 40, 50);
    AlphaProcess p(&host, key, images.source, images.destination, rect, eAlphaProcessMatteChoke);
    // The constructor has widened rect by now, so the limit on writing comes from the rectangle it
    // kept. Outside that rectangle alpha reads half, not the full fill of the destination, because
    // the source pixels are copied there as well.
    ASSERT_FALSE(p.Render());
    EXPECT_EQ(At(images.destination, 30, 40)[0], 0);
    EXPECT_EQ(At(images.destination, 30, 60)[0], kHalf);
    EXPECT_EQ(At(images.destination, 10, 40)[0], kHalf);
    EXPECT_EQ(At(images.destination, 30, 40)[2], kFull / 4);
}
