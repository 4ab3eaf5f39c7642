// The glitter: the shared pattern and its seed, where each star lands as
// time passes, and what reaches the output.
#include "rs3d/GlitterRenderer.h"

#include "GLRendererTestSupport.h"

#include <cmath>

using namespace zkt;
using gltest::GLRendererTest;
using gltest::Lcg;

namespace {

// The keys this test shares with the glare's test have the same numbers there.
enum : uint32_t {
    kBrightness = 0x00730001,
    kRayColor = 0x00730002,
    kScale = 0x00730003,
    kScaleAspect = 0x00730006,
    kRayWidth = 0x0073000B,
    kRayHeight = 0x0073000C,
    kRayCounts = 0x0073000D,
    kOffsetX = 0x0073001B,
    kOffsetY = 0x0073001C,
    kFrequency = 0x0073001E,
    kSpeedX = 0x0073001F,
    kSpeedY = 0x00730020,
    kGlitteringSpeed = 0x00730021,
    kPatternSeed = 0x00730022
};

const Pix32 kBlack(255, 0, 0, 0);

// Unlike fmod, the result is never negative: -1 in a period of 3 gives 2. Whole multiples of the
// period give 0, and so does a period of 0, which would otherwise divide by zero.
TEST(GlitterPositionTest, PositionModFoldsIntoThePeriod) {
    struct Case {
        float value, period, expected;
    };
    for (const Case& c :
         {Case{5, 3, 2}, Case{-1, 3, 2}, Case{3, 3, 0}, Case{-3, 3, 0}, Case{0.25f, 1.5f, 0.25f},
          Case{-7.5f, 1.5f, 0}, Case{200, 144, 56}, Case{5, 0, 0}})
        EXPECT_FLOAT_EQ(c.expected, GlitterRenderer::PositionMod(c.value, c.period))
            << c.value << " mod " << c.period;
}

// Frequency, ray count, seed and speeds are left out of the common keys; the tests set those they
// need.
class GlitterTest : public GLRendererTest {
protected:
    void SetUp() override {
        GLRendererTest::SetUp();
        Set(kBrightness, 100.0f);
        SetColor(kRayColor, Pix32(255, 255, 255, 255));
        Set(kScale, 1.0f);
        Set(kScaleAspect, 1.0f);
        Set(kRayWidth, 10.0f);
        Set(kRayHeight, 10.0f);
        Set(kOffsetX, 0.5f);
        Set(kOffsetY, 0.5f);
    }
    PixWorld Render(const PixWorld& source, float time) {
        PixWorld out = Frame(source.Width(), source.Height(), Pix32(0, 9, 9, 9));
        GlitterRenderer renderer(&fHost, fKeys, out);
        renderer.SetCurrentTime(time);
        renderer.SetUseBackGroundMap(false);
        renderer.Render(source, out, source);
        // Taken before the renderer goes out of scope, so that a test can check the count after
        // the call.
        fLastCount = renderer.GlitterCount();
        return out;
    }
    SInt32 fLastCount = 0;
};

TEST_F(GlitterTest, NoFrequencyGivesTheSourceOpaque) {
    PixWorld source = Frame(24, 16, kBlack);
    for (SInt32 y = 0; y < 16; ++y)
        for (SInt32 x = 0; x < 24; ++x)
            *source.PixelPtr(y, x) = Pix32(255, UInt8(x * 9), UInt8(y * 15), 77);
    Set(kFrequency, 0.0f);
    Set(kRayCounts, 4.0f);
    EXPECT_TRUE(Same(source, Render(source, 1.0f)));
    EXPECT_EQ(0, fLastCount);
    Set(kFrequency, 500.0f);
    Render(source, 0.0f);
    // The count equals the length of the pattern table, 1000 points.
    EXPECT_EQ(1000, fLastCount);
}

TEST_F(GlitterTest, ThePatternFollowsItsSeed) {
    const PixWorld source = Frame(8, 8, kBlack);
    // The table belongs to the class and not to one renderer, so a render has to come first to
    // build it for the seed. The lambda returns by value, which lets seven be compared after the
    // table has been rebuilt for seed 8.
    auto table = [&](float seed) {
        Set(kPatternSeed, seed);
        Render(source, 0.0f);
        EXPECT_EQ(SInt32(seed), GlitterRenderer::TableSeed());
        return GlitterRenderer::Table();
    };
    const auto seven = table(7.0f);
    ASSERT_EQ(1000u, seven.size());
    // Each point takes three draws in a fixed order: horizontal, vertical, then a phase from 0 to
    // 2 pi.
    Lcg lcg(7);
    for (const GlitterPoint& p : seven) {
        ASSERT_FLOAT_EQ(lcg.Unit(), p.horizontal);
        ASSERT_FLOAT_EQ(lcg.Unit(), p.vertical);
        ASSERT_FLOAT_EQ(lcg.Unit() * 3.1415927f * 2.0f, p.phase);
    }
    const auto eight = table(8.0f);
    EXPECT_NE(seven[0].horizontal, eight[0].horizontal);
    // Returning to 7 after 8 must give the same bytes, so the table depends on the seed alone and
    // not on what was built before.
    const auto again = table(7.0f);
    EXPECT_EQ(0, std::memcmp(seven.data(), again.data(), seven.size() * sizeof seven[0]));
}

// One star of glow only: at time 0 and offset (0.5, 0.5) its centre is
// PositionMod(2W h, 1.5W) - 0.2W across and likewise up from the bottom;
// a drift moves it and wraps it round the band.
TEST_F(GlitterTest, TheStarLandsOnItsPatternPointAndDrifts) {
    const float W = 96, H = 64;
    const PixWorld source = Frame(int(W), int(H), kBlack);
    Set(kFrequency, 0.1f);
    Set(kRayCounts, 0.0f);
    struct Case {
        float time, speedX, speedY;
    };
    for (const Case& c : {Case{0, 0, 0}, Case{2, 10, 0}, Case{3, 0, -25}, Case{1, 120, 0}}) {
        // The first seed whose point lies well inside the frame.
        int seed = 0;
        float x = 0, y = 0;
        for (; seed < 2000; ++seed) {
            // Braces are needed: with parentheses this line would declare a function.
            Lcg lcg{uint32_t(seed)};
            const float h = lcg.Unit(), v = lcg.Unit();
            const double dx = c.time * c.speedX * W * 0.01, dy = c.time * c.speedY * H * 0.01;
            // Written out with floor, in double, so that the expected place does not rest on
            // PositionMod itself.
            auto fold = [](double value, double period) {
                return value - period * std::floor(value / period);
            };
            // For h = 0.3 and no drift: 2 * 96 * 0.3 = 57.6, less 19.2 is 38.4. Two seconds at
            // speed 10 add 2 * 10 * 96 * 0.01 = 19.2 and move the star to 57.6.
            x = float(fold(2.0 * W * h + dx, 1.5 * W) - 0.2 * W);
            // Subtracted from H because the pattern runs up from the bottom, while AddedCentre
            // counts rows from the top.
            y = float(H - (fold(2.0 * H * v + dy, 1.5 * H) - 0.2 * H));
            // The band is wider than the frame, so some points fall outside it. The margin of 14
            // also keeps the star's glow off the edges, where clipping would pull its measured
            // centre away.
            if (x > 14 && x < W - 14 && y > 14 && y < H - 14)
                break;
        }
        Set(kPatternSeed, float(seed));
        Set(kSpeedX, c.speedX);
        Set(kSpeedY, c.speedY);
        const auto centre = AddedCentre(source, Render(source, c.time));
        EXPECT_NEAR(x, centre.first, 1.0) << c.time << " " << c.speedX << " " << c.speedY;
        EXPECT_NEAR(y, centre.second, 1.0) << c.time << " " << c.speedX << " " << c.speedY;
    }
}

TEST_F(GlitterTest, NoGlitteringSpeedFreezesTheTwinkle) {
    const PixWorld source = Frame(64, 48, kBlack);
    Set(kFrequency, 5.0f);
    Set(kRayCounts, 4.0f);
    Set(kPatternSeed, 3.0f);
    const PixWorld at0 = Render(source, 0.0f);
    // Two black frames would also compare equal, so some light must be there first.
    EXPECT_GT(TotalLight(at0), 0);
    EXPECT_TRUE(Same(at0, Render(source, 3.0f)));
    Set(kGlitteringSpeed, 1.0f);
    // Same time and same seed as the render before it, so the glittering speed alone accounts for
    // the difference.
    EXPECT_FALSE(Same(at0, Render(source, 3.0f)));
}

} // namespace
