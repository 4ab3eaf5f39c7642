// Film Process's warm/cool exponents, the tint ramp slopes at the ends of
// the threshold range, and the balance switched off at its smallest values.
#include "FilmProcessStages.h"
#include "WritablePixels.h"

#include <gtest/gtest.h>

namespace {

using namespace zkt::filmprocess;
using zkt::EngineChannel;
using zkt::EnginePixel;
using zkt::PixWorld;

// Checks the tint stage from its parts to the whole: the exponents made from balance and hue, the
// fixed-point slope made from a ramp's width, and then a full run over a four-pixel row. The first
// two are plain calculations without an image. The last sets strong tints that have no range to
// act on and expects the channels back unchanged.
TEST(FilmProcessTint, WarmCoolExponents) {
    struct Row {
        float balance, hue, red, green, blue;
    };
    // Reversing the balance at hue 0 exchanges red and blue, 5 against its reciprocal 0.2. With
    // balance 0 the hue has no effect and the exponents stay at 1.
    const Row rows[] = {
        {1.0f, 0.0f, 5.0f, 1.0f, 0.2f}, {-1.0f, 0.0f, 0.2f, 1.0f, 5.0f},
        {1.0f, 1.0f, 0.2f, 5.0f, 0.2f}, {1.0f, -1.0f, 5.0f, 0.2f, 5.0f},
        {0.0f, 1.0f, 1.0f, 1.0f, 1.0f}, {0.5f, 0.5f, 2.0f, 3.0f, 0.6f},
    };
    for (const Row& r : rows) {
        float e[3] = {1.0f, 1.0f, 1.0f};
        WarmCoolGammas(r.balance, r.hue, &e[0], &e[1], &e[2]);
        EXPECT_NEAR(e[0], r.red, 1e-5f) << r.balance << " " << r.hue;
        EXPECT_NEAR(e[1], r.green, 1e-5f) << r.balance << " " << r.hue;
        EXPECT_NEAR(e[2], r.blue, 1e-5f) << r.balance << " " << r.hue;
    }
}

// A ramp over a quarter of the range rises 1020 / 65536 per luma index; an
// empty or nearly empty one saturates instead of overflowing.
TEST(FilmProcessTint, RampSlopesStayInRange) {
    // The full index range over the width gives the slope: 255 / 0.25 = 1020, held with 16
    // fraction bits.
    EXPECT_EQ(TintRampSlope(0.25), int64_t(1020) * 65536);
    EXPECT_EQ(TintRampSlope(0.0), 2147483647);
    // Dividing by negative zero would give minus infinity, yet the slope must still end at the
    // positive limit.
    EXPECT_EQ(TintRampSlope(-0.0), 2147483647);
    EXPECT_EQ(TintRampSlope(1e-12), 2147483647);
    // 255 / 0.005 * 65536 is about 3.34e9 and passes the 32-bit limit; at 0.01 it is about 1.67e9
    // and fits.
    EXPECT_EQ(TintRampSlope(0.005), 2147483647);
    EXPECT_LT(TintRampSlope(0.01), 2147483647);
}

TEST(FilmProcessTint, TinyBalanceAndEmptyRampsLeaveTheImage) {
    PixWorld world(4, 1);
    const EngineChannel levels[4] = {0, EngineChannel(kChannelMax / 3),
                                     EngineChannel(kChannelMax / 2), EngineChannel(kChannelMax)};
    for (int x = 0; x < 4; ++x) {
        EnginePixel& p = pixtest::WritablePixel(world, 0, x);
        p.alpha = EngineChannel(kChannelMax);
        p.red = p.green = p.blue = levels[x];
    }
    StageContext c;
    c.width = 4;
    c.height = 1;
    Tints t;
    t.balance = 0.00001f;
    t.hue = 1.0f;
    t.highlight = 1.0f;
    t.highlightColour = EnginePixel{EngineChannel(kChannelMax), EngineChannel(kChannelMax), 0, 0};
    // White lies exactly on this threshold and black exactly on the shadow's, so the row includes
    // both edge cases at full tint strength.
    t.highlightThreshold = 1.0f;
    t.shadow = 1.0f;
    t.shadowColour = EnginePixel{EngineChannel(kChannelMax), 0, 0, EngineChannel(kChannelMax)};
    t.shadowThreshold = 0.0f;
    FilmTint(c, world, t);
    for (int x = 0; x < 4; ++x) {
        const EnginePixel& p = pixtest::WritablePixel(world, 0, x);
        // The comparison is exact: even a rounding step of one level would count as a change.
        EXPECT_EQ(p.red, levels[x]);
        EXPECT_EQ(p.green, levels[x]);
        EXPECT_EQ(p.blue, levels[x]);
    }
}

} // namespace
