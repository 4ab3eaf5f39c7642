#include "render/paths/DrawTextMessage.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

using namespace zkt;

namespace {

constexpr int kFull = kEngineChannelMax;

// Top, left, bottom, right of the pixels that differ from the background.
std::array<int, 4> Ink(const PixWorld& w, const EnginePixel& background) {
    std::array<int, 4> b = {1 << 20, 1 << 20, -1, -1};
    for (SInt32 y = 0; y < w.Height(); ++y)
        for (SInt32 x = 0; x < w.Width(); ++x) {
            const EnginePixel p = w.Pixel(y, x);
            if (p.red != background.red || p.green != background.green ||
                p.blue != background.blue || p.alpha != background.alpha) {
                b[0] = std::min(b[0], int(y));
                b[1] = std::min(b[1], int(x));
                b[2] = std::max(b[2], int(y) + 1);
                b[3] = std::max(b[3], int(x) + 1);
            }
        }
    return b;
}

void Draw(const PixWorld& w, const char* text, const TextMessageStyle* style,
          EnginePixel colour = EnginePixel::White) {
    DrawTextMessage(&w, &colour, SInt32(std::strlen(text)), text, style);
}

TEST(DrawTextMessage, CentresTheTextAndPlacesIt) {
    const EnginePixel grey(kFull, 60, 60, 60);
    TextMessageStyle style;
    style.size = 24;
    struct Case {
        UInt8 placement;
        int dx, dy;
    } cases[] = {{0, 0, 0}, {1, -100, 0}, {2, 100, 0}, {3, 0, -50}, {4, 0, 50}, {9, 0, 0}};
    for (const Case& c : cases) {
        PixWorld w(400, 200);
        w.Fill(grey);
        style.placement = c.placement;
        Draw(w, "Wide", &style);
        const auto b = Ink(w, grey);
        ASSERT_LT(b[0], b[2]) << int(c.placement);
        EXPECT_NEAR(200 + c.dx, (b[1] + b[3]) / 2.0, 1.0) << int(c.placement);
        EXPECT_NEAR(100 + c.dy, (b[0] + b[2]) / 2.0, 1.0) << int(c.placement);
        EXPECT_LE(b[2] - b[0], 24);
    }
}

TEST(DrawTextMessage, LinesBreakAtReturnsAndFeeds) {
    const EnginePixel black(kFull, 0, 0, 0);
    TextMessageStyle style;
    style.size = 20;
    PixWorld one(300, 200), two(300, 200), three(300, 200);
    for (const PixWorld* w : {&one, &two, &three})
        w->Fill(black);
    Draw(one, "Ab", &style);
    Draw(two, "Ab\nAb", &style);
    Draw(three, "Ab\r\nAb", &style); // the feed starts a third, one-byte line
    const auto b1 = Ink(one, black), b2 = Ink(two, black), b3 = Ink(three, black);
    EXPECT_EQ(b1[3] - b1[1], b2[3] - b2[1]);
    EXPECT_EQ((b1[2] - b1[0]) + 30, b2[2] - b2[0]); // 1.5 sizes apart
    EXPECT_GE(b3[2] - b3[0], b2[2] - b2[0]);
}

TEST(DrawTextMessage, TheDropShadowLiesUnderAndBelow) {
    const EnginePixel grey(kFull, 100, 100, 100);
    TextMessageStyle plain, shadowed;
    plain.size = shadowed.size = 40;
    shadowed.styleFlags = TextMessageStyle::kDropShadow;
    PixWorld a(200, 100), b(200, 100);
    a.Fill(grey);
    b.Fill(grey);
    Draw(a, "I", &plain);
    Draw(b, "I", &shadowed);
    const auto ia = Ink(a, grey), ib = Ink(b, grey);
    EXPECT_EQ(ia[2] - ia[0] + 2, ib[2] - ib[0]); // 40 / 20 pixels lower
    bool dark = false;
    for (SInt32 x = ib[1]; x < ib[3]; ++x)
        dark |= b.Pixel(ib[2] - 1, x).red == 0;
    EXPECT_TRUE(dark);
}

TEST(DrawTextMessage, NothingToDrawDrawsNothing) {
    const EnginePixel grey(kFull, 100, 100, 100);
    PixWorld w(50, 50);
    w.Fill(grey);
    const EnginePixel white = EnginePixel::White;
    DrawTextMessage(&w, &white, 0, "x", nullptr);
    DrawTextMessage(&w, &white, 1, nullptr, nullptr);
    DrawTextMessage(&w, nullptr, 1, "x", nullptr);
    PixWorld none;
    DrawTextMessage(&none, &white, 1, "x", nullptr);
    EXPECT_EQ(-1, Ink(w, grey)[2]);
    // Without a style: 36 pixels per em in the default face.
    PixWorld big(200, 100);
    big.Fill(grey);
    Draw(big, "H", nullptr);
    const auto b = Ink(big, grey);
    EXPECT_GT(b[2] - b[0], 18);
    EXPECT_LE(b[2] - b[0], 36);
}

} // namespace
