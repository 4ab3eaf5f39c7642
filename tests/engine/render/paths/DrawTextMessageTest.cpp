/*
 * Draws text messages into small images filled with one colour and judges the result by its
 * pixels. Ink finds the box of changed pixels, for tests of size and centring, while Moved
 * compares two images under a whole-pixel shift, for tests of exact placement. Expected positions
 * come from other drawings made here rather than from stored pictures, so the checks do not depend
 * on glyph shapes. An image must be filled before it is drawn on and measured against that same
 * fill colour. The last tests cover extreme sizes and drawing from several threads.
 */
#include "render/paths/DrawTextMessage.h"

#include "Rendezvous.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>

using namespace zkt;

namespace {

constexpr int kFull = kEngineChannelMax;

// Top, left, bottom, right of the pixels that differ from the background.
std::array<int, 4> Ink(const PixWorld& w, const EnginePixel& background) {
    // Top and left start far too large and bottom and right at -1, so the first changed pixel sets
    // all four. An untouched image keeps -1 at index 2, which the tests read as nothing drawn.
    std::array<int, 4> b = {1 << 20, 1 << 20, -1, -1};
    for (SInt32 y = 0; y < w.Height(); ++y)
        for (SInt32 x = 0; x < w.Width(); ++x) {
            const EnginePixel p = w.Pixel(y, x);
            if (p.red != background.red || p.green != background.green ||
                p.blue != background.blue || p.alpha != background.alpha) {
                b[0] = std::min(b[0], int(y));
                b[1] = std::min(b[1], int(x));
                // Bottom and right are one past the last changed pixel, so a difference of two
                // edges is a size.
                b[2] = std::max(b[2], int(y) + 1);
                b[3] = std::max(b[3], int(x) + 1);
            }
        }
    return b;
}

void Draw(const PixWorld& w, const char* text, const TextMessageStyle* style,
          EnginePixel colour = EnginePixel::White) {
    // The length comes from strlen, so a text given here ends at its first zero byte.
    DrawTextMessage(&w, &colour, SInt32(std::strlen(text)), text, style);
}

TEST(DrawTextMessage, CentresTheTextAndPlacesIt) {
    const EnginePixel grey(kFull, 60, 60, 60);
    TextMessageStyle style;
    style.size = 24;
    struct Case {
        UInt8 placement;
        // Shifts are a quarter of the image: 400 / 4 = 100 across and 200 / 4 = 50 down. Placement
        // 9 is outside the known values and is treated as centred.
        int dx, dy;
    } cases[] = {{0, 0, 0}, {1, -100, 0}, {2, 100, 0}, {3, 0, -50}, {4, 0, 50}, {9, 0, 0}};
    for (const Case& c : cases) {
        PixWorld w(400, 200);
        w.Fill(grey);
        style.placement = c.placement;
        Draw(w, "Wide", &style);
        const auto b = Ink(w, grey);
        ASSERT_LT(b[0], b[2]) << int(c.placement);
        // Half the sum of the edges is the middle of the ink. One pixel of tolerance covers edges
        // that fall between whole pixels.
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
    // Both lines hold the same text, so the width must stay that of one line while the height
    // grows by 1.5 * 20 = 30.
    EXPECT_EQ(b1[3] - b1[1], b2[3] - b2[1]);
    EXPECT_EQ((b1[2] - b1[0]) + 30, b2[2] - b2[0]); // 1.5 sizes apart
    EXPECT_GE(b3[2] - b3[0], b2[2] - b2[0]);
}

bool Same(const EnginePixel& a, const EnginePixel& b) {
    return a.alpha == b.alpha && a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// Whether b is a moved by (dy, dx) whole pixels, where both are inside.
bool Moved(const PixWorld& a, const PixWorld& b, SInt32 dy, SInt32 dx) {
    // Pixels whose shifted place falls outside b are skipped, so this says nothing about ink that
    // leaves the image. With a shift of (0, 0) and equal sizes it is a test for identical images.
    for (SInt32 y = 0; y < a.Height(); ++y)
        for (SInt32 x = 0; x < a.Width(); ++x) {
            const SInt32 by = y + dy, bx = x + dx;
            if (by >= 0 && by < b.Height() && bx >= 0 && bx < b.Width() &&
                !Same(a.Pixel(y, x), b.Pixel(by, bx)))
                return false;
        }
    return true;
}

TEST(DrawTextMessage, TheShadowIsTheGlyphInBlackATwentiethOfTheSizeLower) {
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
    ASSERT_LT(ia[0], ia[2]);
    // Two pixels more below, the whole centred: the glyph one pixel higher.
    EXPECT_EQ(ia[2] - ia[0] + 2, ib[2] - ib[0]);
    EXPECT_EQ(ia[0] - 1, ib[0]);
    int black = 0, white = 0;
    for (SInt32 y = ib[0]; y < ib[2]; ++y)
        for (SInt32 x = ib[1]; x < ib[3]; ++x) {
            // Row y of the shadowed image therefore shows the glyph from row y + 1 of the plain
            // one and the shadow from row y - 1. Partly covered edge pixels are blends, so only
            // pixels fully under the glyph, or fully under the shadow and clear of the glyph, are
            // compared.
            const bool glyph = y + 1 < a.Height() && Same(a.Pixel(y + 1, x), EnginePixel::White);
            const bool shadow = y - 1 >= 0 && Same(a.Pixel(y - 1, x), EnginePixel::White);
            const bool glyphEdge = y + 1 < a.Height() && !Same(a.Pixel(y + 1, x), grey);
            if (glyph) {
                EXPECT_TRUE(Same(EnginePixel::White, b.Pixel(y, x))) << y << "," << x;
                ++white;
            } else if (shadow && !glyphEdge) {
                EXPECT_TRUE(Same(EnginePixel(kFull, 0, 0, 0), b.Pixel(y, x))) << y << "," << x;
                ++black;
            }
        }
    // Both colours must have been compared at least once, or the loop would pass without testing
    // anything.
    EXPECT_GT(white, 0);
    EXPECT_GT(black, 0);
}

TEST(DrawTextMessage, PlacementsMoveTheCentredTextByQuarters) {
    const EnginePixel grey(kFull, 100, 100, 100);
    TextMessageStyle style;
    style.size = 30;
    auto draw = [&](UInt8 placement, float size) {
        PixWorld w(400, 200);
        w.Fill(grey);
        style.placement = placement;
        style.size = size;
        Draw(w, "Text", &style);
        return w;
    };
    // The reference for all the shifts below. Size 36 is also what a size of 0 and a missing style
    // stand for, so those drawings must match it exactly.
    const PixWorld centred = draw(0, 36);
    EXPECT_TRUE(Moved(centred, draw(4, 36), 50, 0));
    EXPECT_TRUE(Moved(centred, draw(3, 36), -50, 0));
    EXPECT_TRUE(Moved(centred, draw(1, 36), 0, -100));
    EXPECT_TRUE(Moved(centred, draw(2, 36), 0, 100));
    EXPECT_TRUE(Moved(centred, draw(5, 36), 0, 0));
    EXPECT_TRUE(Moved(centred, draw(0, 0), 0, 0)); // size 0 is 36
    PixWorld unstyled(400, 200);
    unstyled.Fill(grey);
    Draw(unstyled, "Text", nullptr);
    EXPECT_TRUE(Moved(centred, unstyled, 0, 0));
}

TEST(DrawTextMessage, LinesLieOneAndAHalfSizesApartAndCentreAsABlock) {
    const EnginePixel black(kFull, 0, 0, 0);
    TextMessageStyle style;
    style.size = 36;
    PixWorld one(300, 300), two(300, 300);
    one.Fill(black);
    two.Fill(black);
    Draw(one, "A", &style);
    Draw(two, "A\nA", &style);
    const auto b1 = Ink(one, black), b2 = Ink(two, black);
    // Baselines 54 pixels apart, the pair centred: each A 27 pixels off.
    for (SInt32 y = b1[0] - 1; y <= b1[2]; ++y)
        for (SInt32 x = 0; x < one.Width(); ++x) {
            // The two letters lie 54 rows apart and each is at most 36 high, so the compared rows
            // around one hold no ink of the other. The range takes in a blank row above and below
            // the ink.
            ASSERT_TRUE(Same(one.Pixel(y, x), two.Pixel(y - 27, x))) << y << "," << x;
            ASSERT_TRUE(Same(one.Pixel(y, x), two.Pixel(y + 27, x))) << y << "," << x;
        }
    EXPECT_EQ(b1[2] - b1[0] + 54, b2[2] - b2[0]);
    EXPECT_EQ(b1[0] - 27, b2[0]);
    EXPECT_EQ(b1[1], b2[1]);
}

TEST(DrawTextMessage, AFeedAfterAReturnStartsTheNextLineAsACharacter) {
    const EnginePixel black(kFull, 0, 0, 0);
    TextMessageStyle style;
    style.size = 36;
    PixWorld plain(400, 300), crlf(400, 300);
    plain.Fill(black);
    crlf.Fill(black);
    Draw(plain, "|\n|", &style);
    Draw(crlf, "|\r\n|", &style);
    // The feed is a missing glyph: the second bar moves right by its
    // advance, which widens the block by it and moves the first bar left
    // by half of it.
    const auto bp = Ink(plain, black), bc = Ink(crlf, black);
    // Equal top and bottom show that the return and feed make one line break and not two. The
    // added width shows that the feed is laid out as a character.
    EXPECT_EQ(bp[0], bc[0]);
    EXPECT_EQ(bp[2], bc[2]);
    EXPECT_GT(bc[3] - bc[1], bp[3] - bp[1] + 10);
}

TEST(DrawTextMessage, MissingGlyphsAndSpacesDrawNothing) {
    const EnginePixel grey(kFull, 100, 100, 100);
    PixWorld w(100, 100);
    w.Fill(grey);
    Draw(w, "\x01\x02  \x03", nullptr);
    // Control characters without a glyph and spaces leave no pixel, not even a box for a missing
    // glyph.
    EXPECT_EQ(-1, Ink(w, grey)[2]);
}

TEST(DrawTextMessage, NothingToDrawDrawsNothing) {
    const EnginePixel grey(kFull, 100, 100, 100);
    PixWorld w(50, 50);
    w.Fill(grey);
    const EnginePixel white = EnginePixel::White;
    // A length of 0, a null text, a null colour and an image without pixels are each accepted and
    // ignored. The first three share one image, so a single look at its ink covers them.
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
    // A capital letter is more than half an em tall and less than a whole one, so its height lies
    // between 18 and 36 pixels.
    EXPECT_GT(b[2] - b[0], 18);
    EXPECT_LE(b[2] - b[0], 36);
}

TEST(DrawTextMessage, SizesPastSixteenDotSixteenAreSafe) {
    const EnginePixel grey(kFull, 100, 100, 100);
    TextMessageStyle style;
    style.size = std::nanf("");
    PixWorld w(60, 40);
    w.Fill(grey);
    Draw(w, "Ab", &style);
    EXPECT_EQ(-1, Ink(w, grey)[2]); // not a number: nothing
    // These only have to come back: sanitised builds check the arithmetic.
    for (float size : {1e9f, -1e9f, 40000.0f, -5.0f, 1e-9f, HUGE_VALF, -HUGE_VALF}) {
        style.size = size;
        w.Fill(grey);
        Draw(w, "Ab\nc", &style);
    }
    std::string lines(3000, '\n');
    style.size = 30000;
    Draw(w, lines.c_str(), &style);
    // Text larger than any image is not drawn.
    const std::string wide(2000, 'W');
    style.size = 36;
    // Filled again because the draws above may have left ink, which would spoil the check for an
    // untouched image.
    w.Fill(grey);
    Draw(w, wide.c_str(), &style);
    EXPECT_EQ(-1, Ink(w, grey)[2]);
}

TEST(DrawTextMessage, ThreadsDrawingAtOnceShareTheGlyphSource) {
    const EnginePixel grey(kFull, 100, 100, 100);
    TextMessageStyle style;
    style.size = 28;
    style.styleFlags = TextMessageStyle::kBold | TextMessageStyle::kDropShadow;
    const char* text = "Threads\nat once";
    // The reference is drawn on one thread before the others start, with the same text, style and
    // image size.
    PixWorld alone(240, 120);
    alone.Fill(grey);
    Draw(alone, text, &style);
    PixWorld worlds[3] = {PixWorld(240, 120), PixWorld(240, 120), PixWorld(240, 120)};
    Rendezvous meet(3);
    std::thread threads[3];
    for (int i = 0; i < 3; ++i)
        threads[i] = std::thread([&, i] {
            worlds[i].Fill(grey);
            // Filling comes before the meeting point so that the threads are released together
            // straight into drawing, where they overlap most.
            meet.Arrive();
            Draw(worlds[i], text, &style);
        });
    // The threads use locals of this test by reference, so they must be joined before the images
    // are compared and before the test returns.
    for (std::thread& t : threads)
        t.join();
    for (const PixWorld& w : worlds)
        EXPECT_TRUE(Moved(alone, w, 0, 0));
}

} // namespace
