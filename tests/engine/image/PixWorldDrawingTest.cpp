/*
 * Draws with PixWorld into small images and compares the result pixel by pixel, either with
 * positions and colours listed by hand or with the same picture assembled from lower-level pieces
 * such as XiaolinLine, PolygonPainter, BlurAlpha and CompositeMask. Changed reports which pixels
 * differ from a flat background, which serves both the exact line shapes and the cases where a
 * call must leave the image alone. Each test builds its own images and host, so the tests can run
 * in any order. Colours are written as fractions of kFull where depth matters, which lets one set
 * of expectations serve the 8-bit and the 16-bit build.
 */
#include "image/PixWorld.h"

#include "AlertCapture.h"
#include "PixelGrids.h"
#include "TestHost.h"
#include "foundation/LException.h"
#include "image/AntiAliasedLines.h"
#include "image/BlurAlpha.h"
#include "image/PolygonCoverage.h"

#include "zktport/DeviceContext.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <utility>
#include <vector>

// GCC takes rows of small test images for zero-sized regions once it
// inlines the row arithmetic.
#pragma GCC diagnostic ignored "-Wstringop-overflow"

using namespace zkt;

namespace {

using pixtest::Argb;
using pixtest::Channels;
using pixtest::kFull;

// Compares alpha as well as colour. A pixel painted with exactly the background's channels does
// not show up, so a caller has to draw in a different colour; an image without pixels gives an
// empty set.
std::set<std::pair<int, int>> Changed(const PixWorld& w, const EnginePixel& background) {
    std::set<std::pair<int, int>> out;
    for (SInt32 y = 0; y < w.Height(); ++y)
        for (SInt32 x = 0; x < w.Width(); ++x)
            if (Channels(w.Pixel(y, x)) != Channels(background))
                out.insert({y, x});
    return out;
}

TEST(PixWorldDrawing, HardLinesIncludeBothEnds) {
    // Points are given vertical first, like the pixel pairs. The cases cover clipping at both
    // ends, a line of a single point, and rounding on sloped lines: from (1, 0) to (2, 7) the row
    // is 1 + x / 7, which is 1.43 at column 3 and 1.57 at column 4, so the step down falls between
    // them.
    struct Case {
        ShortPoint from, to;
        std::set<std::pair<int, int>> pixels; // (row, column)
    } cases[] = {
        {{0, 0}, {0, 4}, {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}}},
        {{-2, -2}, {2, 2}, {{0, 0}, {1, 1}, {2, 2}}},
        {{3, 3}, {3, 3}, {{3, 3}}},
        {{0, 5}, {4, 3}, {{0, 5}, {1, 4}, {2, 4}, {3, 3}, {4, 3}}},
        {{1, 0}, {2, 7}, {{1, 0}, {1, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}, {2, 6}, {2, 7}}},
        {{7, 9}, {-9, 9}, {{0, 9}, {1, 9}, {2, 9}, {3, 9}, {4, 9}, {5, 9}}},
    };
    for (const Case& c : cases) {
        PixWorld w(10, 6);
        w.Fill(EnginePixel::Black);
        // The half alpha tells storing from blending: blended over opaque black, the channels
        // would no longer equal the colour passed in.
        w.DrawLine(c.from, c.to, EnginePixel(kFull / 2, 1, 2, 3));
        EXPECT_EQ(c.pixels, Changed(w, EnginePixel::Black))
            << c.from.v << "," << c.from.h << " to " << c.to.v << "," << c.to.h;
        for (const auto& p : c.pixels) // stored, not blended
            EXPECT_EQ((Argb{kFull / 2, 1, 2, 3}), Channels(w.Pixel(p.first, p.second)));
    }
}

// The smooth lines are Wu lines in their invert mode, without a mixer,
// from 16.16 points.
TEST(PixWorldDrawing, SmoothLinesAndQuadsAreInvertingWuLines) {
    auto pixels = [](const PixWorld& w) {
        std::vector<Argb> out;
        for (SInt32 y = 0; y < w.Height(); ++y)
            for (SInt32 x = 0; x < w.Width(); ++x)
                out.push_back(Channels(w.Pixel(y, x)));
        return out;
    };
    // The gradient gives neighbouring pixels different values, so a line whose result depends on
    // what lies beneath it is compared over many backgrounds. The largest values, 9 * 15 = 135 and
    // 7 * 15 = 105, fit an 8-bit channel. Each call builds a new image, so the two sides of a
    // comparison never draw into the same pixels.
    auto fresh = [] {
        PixWorld w(16, 16);
        for (SInt32 y = 0; y < 16; ++y)
            for (SInt32 x = 0; x < 16; ++x)
                *w.PixelPtr(y, x) = EnginePixel(kFull, 9 * x, 7 * y, 100);
        return w;
    };
    const Vector2 c[4] = {Vector2(2.25f, 1.5f), Vector2(13.75f, 3.0f), Vector2(12.5f, 14.5f),
                          Vector2(1.0f, 11.25f)};
    // Swaps the order as well as the scale: Vector2 is x first, LPoint vertical first. 2.25
    // becomes 147456, and because the corners are multiples of a quarter the cast to an integer
    // loses nothing.
    auto point = [](const Vector2& p) {
        return LPoint{SInt32(p.y * 65536.0), SInt32(p.x * 65536.0)};
    };
    PixWorld line = fresh(), wu = fresh();
    line.DrawLine(c[0], c[2], EnginePixel::Red);
    XiaolinLine(wu, EnginePixel::Red, eXiaolinInvert, nullptr).DoLine(point(c[0]), point(c[2]));
    EXPECT_EQ(pixels(wu), pixels(line));
    // Without this check the comparison before it would also pass if neither call had drawn
    // anything.
    EXPECT_NE(pixels(fresh()), pixels(line));

    PixWorld quad = fresh(), edges = fresh();
    quad.DrawQuad(c, EnginePixel::Red);
    // The modulo closes the outline, so the last edge runs from corner 3 back to corner 0. All
    // four edges go into one image in corner order, which keeps the pixels where edges meet
    // comparable with the quad.
    for (int i = 0; i < 4; ++i)
        XiaolinLine(edges, EnginePixel::Red, eXiaolinInvert, nullptr)
            .DoLine(point(c[i]), point(c[(i + 1) % 4]));
    EXPECT_EQ(pixels(edges), pixels(quad));
}

TEST(PixWorldDrawing, PaintPolygonFillsItsCoverage) {
    TestHost host;
    PixWorld w(6, 6);
    w.Fill(EnginePixel::Black);
    // Coverage is half-open in whole pixels: corners at 1 and 4 fill rows and columns 1 to 3. That
    // is why (2, 2) turns green while (4, 4), just past the far corner, stays black.
    Vector2 square[4] = {Vector2(1, 1), Vector2(4, 1), Vector2(4, 4), Vector2(1, 4)};
    w.PaintPolygon(&host, square, 4, EnginePixel::Green, kFull, nullptr, 1);
    EXPECT_EQ(Channels(EnginePixel::Green), Channels(w.Pixel(2, 2)));
    EXPECT_EQ(Channels(EnginePixel::Black), Channels(w.Pixel(0, 0)));
    EXPECT_EQ(Channels(EnginePixel::Black), Channels(w.Pixel(4, 4)));
}

TEST(PixWorldDrawing, DistortFrameByMode) {
    TestHost host;
    PixWorld src(4, 4);
    // The colour encodes the position, so a shifted, mirrored or transposed frame would be
    // noticed. The highest channel is 30, so no source pixel can be mistaken for the grey of 100.
    for (SInt32 y = 0; y < 4; ++y)
        for (SInt32 x = 0; x < 4; ++x)
            *src.PixelPtr(y, x) = EnginePixel(kFull, 10 * x, 10 * y, 5);
    Vector2 from[4] = {Vector2(0, 0), Vector2(4, 0), Vector2(4, 4), Vector2(0, 4)};
    // The target has the size of the source and is moved by two pixels both ways. The mapping is a
    // plain shift, so source pixel (y, x) must arrive at (y + 2, x + 2) with its channels
    // unaltered.
    Vector2 to[4] = {Vector2(2, 2), Vector2(6, 2), Vector2(6, 6), Vector2(2, 6)};
    const EnginePixel grey(kFull, 100, 100, 100);
    // Values other than 0, 1 and 2 are expected to draw nothing at all, not even the outline.
    for (SInt16 mode : {3, -1, 7}) {
        PixWorld w(8, 8);
        w.Fill(grey);
        w.DistortFrame(&host, src, from, to, float(kFull), 1, 0, 0, EnginePixel::Black, nullptr,
                       nullptr, mode);
        EXPECT_TRUE(Changed(w, grey).empty()) << mode;
    }
    for (SInt16 mode : {1, 2}) {
        PixWorld w(8, 8);
        w.Fill(grey);
        w.DistortFrame(&host, src, from, to, float(kFull), 1, 0, 0, EnginePixel::Black, nullptr,
                       nullptr, mode);
        for (SInt32 y = 0; y < 4; ++y)
            for (SInt32 x = 0; x < 4; ++x)
                EXPECT_EQ(Channels(src.Pixel(y, x)), Channels(w.Pixel(y + 2, x + 2))) << mode;
        EXPECT_EQ(Channels(grey), Channels(w.Pixel(1, 1)));
    }
    // Mode 0: the outline first, then the frame over it; a transparent
    // frame leaves the outline alone, an opaque one covers it inside.
    Vector2 turned[4] = {Vector2(4, 0.5f), Vector2(7.5f, 4), Vector2(4, 7.5f), Vector2(0.5f, 4)};
    PixWorld clear(4, 4);
    clear.Fill(EnginePixel(0, 0, 0, 0));
    PixWorld w(8, 8), outline(8, 8);
    w.Fill(grey);
    outline.Fill(grey);
    outline.DrawQuad(turned, EnginePixel::White);
    // The outline has to be visible in the reference image; otherwise the comparison that follows
    // would also hold for a mode 0 that drew nothing.
    ASSERT_FALSE(Changed(outline, grey).empty());
    w.DistortFrame(&host, clear, from, turned, float(kFull), 1, 0, 0, EnginePixel::Black, nullptr,
                   nullptr, 0);
    for (SInt32 y = 0; y < 8; ++y)
        for (SInt32 x = 0; x < 8; ++x)
            EXPECT_EQ(Channels(outline.Pixel(y, x)), Channels(w.Pixel(y, x)));
}

TEST(PixWorldDrawing, PolyBlobsCompositeTheirBlurredCoverage) {
    TestHost host;
    const EnginePixel grey(kFull, 90, 90, 90), colour(kFull, kFull, 0, 0);
    Vector2 square[4] = {Vector2(3, 3), Vector2(9, 3), Vector2(9, 9), Vector2(3, 9)};
    PixWorld hard(12, 12);
    hard.Fill(grey);
    // With blur 0 the edge stays sharp: the square from 3 to 9 fills rows 3 to 8, so rows 2 and 9
    // are the nearest ones that must keep the grey.
    hard.DrawPolyBlob(&host, square, 4, colour, kFull, 0, nullptr);
    EXPECT_EQ(Channels(colour), Channels(hard.Pixel(5, 5)));
    EXPECT_EQ(Channels(grey), Channels(hard.Pixel(2, 5)));
    EXPECT_EQ(Channels(grey), Channels(hard.Pixel(9, 5)));

    // Blur 1.5 is a radius of 384 (24.8) for the alpha blur.
    PixWorld soft(12, 12), expected(12, 12), coverage(12, 12);
    soft.Fill(grey);
    expected.Fill(grey);
    soft.DrawPolyBlob(&host, square, 4, colour, kFull, 1.5f, nullptr);
    // The reference repeats the blob step by step, and the order matters: the alpha is cleared so
    // that it holds nothing but the polygon, the painter adds the coverage, the blur softens it,
    // and then the colour is laid over the grey through it.
    coverage.SetAlpha(0);
    PolygonPainter(&host, coverage, square, 4, colour, kFull, nullptr, 0);
    BlurAlpha(coverage, 384, 384, 0, false, nullptr);
    // CompositeMask centres its image on the destination. Both are 12 x 12 here, so the offset is
    // 0 and the coverage stays where it was painted.
    coverage.CompositeMask(expected, nullptr, colour);
    for (SInt32 y = 0; y < 12; ++y)
        for (SInt32 x = 0; x < 12; ++x)
            ASSERT_EQ(Channels(expected.Pixel(y, x)), Channels(soft.Pixel(y, x))) << y << "," << x;
    EXPECT_NE(Channels(grey), Channels(soft.Pixel(2, 5))); // spread past the edge

    PixWorld none;
    // An image without pixels has nothing to compare; the call merely has to return.
    none.DrawPolyBlob(&host, square, 4, colour, kFull, 1.5f, nullptr);
}

TEST(PixWorldDrawing, AlphaBlobsTakeTheShapeOfTheMappedFrame) {
    TestHost host;
    const EnginePixel grey(kFull, 90, 90, 90), colour(kFull, 0, kFull, 0);
    PixWorld src(4, 4);
    // Full alpha in the two left columns and none in the two right ones. The colours 1, 2, 3 must
    // not turn up in the result, since the blob takes its shape from the alpha and its colour from
    // the argument.
    for (SInt32 y = 0; y < 4; ++y)
        for (SInt32 x = 0; x < 4; ++x)
            *src.PixelPtr(y, x) = EnginePixel(x < 2 ? kFull : 0, 1, 2, 3);
    Vector2 from[4] = {Vector2(0, 0), Vector2(4, 0), Vector2(4, 4), Vector2(0, 4)};
    Vector2 to[4] = {Vector2(2, 2), Vector2(6, 2), Vector2(6, 6), Vector2(2, 6)};
    for (SInt16 mode : {1, 2}) {
        PixWorld w(8, 8);
        w.Fill(grey);
        w.DrawAlphaBlob(&host, src, from, to, colour, kFull, 0, nullptr, mode);
        for (SInt32 y = 0; y < 8; ++y)
            for (SInt32 x = 0; x < 8; ++x) {
                // Rows 2 to 5 follow from the shift by two. Of the mapped columns 2 to 5, the last
                // two come from source columns with alpha 0, which leaves columns 2 and 3.
                const bool inside = y >= 2 && y < 6 && x >= 2 && x < 4;
                EXPECT_EQ(Channels(inside ? colour : grey), Channels(w.Pixel(y, x)))
                    << "mode " << mode << " at " << y << "," << x;
            }
    }
    PixWorld w(8, 8);
    w.Fill(grey);
    // A mode outside 1 and 2 draws nothing, even with a blur set.
    w.DrawAlphaBlob(&host, src, from, to, colour, kFull, 2.0f, nullptr, 3);
    EXPECT_TRUE(Changed(w, grey).empty());
}

TEST(PixWorldDrawing, BlitDeviceAddressesRowZero) {
    PixWorld engine(5, 3); // bottom-up
    BlitDevice d;
    engine.GetBlitDevice(&d);
    // A bottom-up image keeps row 0 at the highest address. The device therefore points at row 0
    // and steps with a negative rowBytes, so a user can walk down the picture in both layouts with
    // the same arithmetic.
    EXPECT_EQ(static_cast<void*>(engine.LineStart(0)), d.address);
    EXPECT_EQ(-engine.RowBytes(), d.rowBytes);
    EXPECT_EQ((std::array<int, 4>{0, 0, 3, 5}),
              (std::array<int, 4>{d.top, d.left, d.bottom, d.right}));
    // The step is signed and counted in bytes, hence the char pointer: two negative steps from row
    // 0 must land on row 2.
    auto* row2 = static_cast<char*>(d.address) + 2 * d.rowBytes;
    EXPECT_EQ(static_cast<void*>(engine.LineStart(2)), static_cast<void*>(row2));

    std::vector<EnginePixel> memory(15);
    PixWorld topDown(5, 3, SInt32(5 * sizeof(EnginePixel)), memory.data());
    topDown.GetBlitDevice(&d);
    EXPECT_EQ(static_cast<void*>(memory.data()), d.address);
    EXPECT_EQ(SInt32(5 * sizeof(EnginePixel)), d.rowBytes);

    PixWorld none;
    // The same d still holds the values of the 5 x 3 image, so the null address and zero bounds
    // show that an image without pixels overwrites them.
    none.GetBlitDevice(&d);
    EXPECT_EQ(nullptr, d.address);
    EXPECT_EQ(0, d.bottom);
    EXPECT_EQ(0, d.right);
}

TEST(PixWorldDrawing, RenderMessageDrawsItsLines) {
    PixWorld w(320, 240);
    w.Fill(EnginePixel::Black);
    // Both lines are optional. With neither given the call still succeeds and the image stays
    // black.
    EXPECT_TRUE(w.RenderMessage(nullptr, nullptr));
    EXPECT_TRUE(Changed(w, EnginePixel::Black).empty());

    char first[] = "HELLO";
    char second[] = "HELLO";
    PixWorld one(320, 240), two(320, 240);
    one.Fill(EnginePixel::Black);
    two.Fill(EnginePixel::Black);
    EXPECT_TRUE(one.RenderMessage(first, nullptr));
    EXPECT_TRUE(two.RenderMessage(nullptr, second));
    auto bounds = [](const std::set<std::pair<int, int>>& px) {
        // Starts as an inverted box, so a message that drew nothing gives a negative height and
        // fails the size checks. Bottom and right are exclusive, hence the + 1.
        std::array<int, 4> b = {1 << 20, 1 << 20, -1, -1}; // top, left, bottom, right
        for (const auto& p : px) {
            b[0] = std::min(b[0], p.first);
            b[1] = std::min(b[1], p.second);
            b[2] = std::max(b[2], p.first + 1);
            b[3] = std::max(b[3], p.second + 1);
        }
        return b;
    };
    const auto b1 = bounds(Changed(one, EnginePixel::Black));
    const auto b2 = bounds(Changed(two, EnginePixel::Black));
    // Line 1 at 20 pixels per em about the centre, line 2 at 10 a quarter
    // of the height lower.
    EXPECT_LE(b1[2] - b1[0], 21);
    EXPECT_GE(b1[2] - b1[0], 12);
    EXPECT_LE(b2[2] - b2[0], 11);
    EXPECT_GE(b2[2] - b2[0], 6);
    // The expected centres follow from the image size: 240 / 2 = 120 for the first line, 120 + 240
    // / 4 = 180 for the second, 320 / 2 = 160 across. One pixel of slack absorbs the integer
    // halving.
    EXPECT_NEAR(120, (b1[0] + b1[2]) / 2, 1);
    EXPECT_NEAR(180, (b2[0] + b2[2]) / 2, 1);
    EXPECT_NEAR(160, (b1[1] + b1[3]) / 2, 1);
    // The same word at twice the size should be about twice as wide; the 8 pixels allow for
    // rounding of the glyph widths.
    EXPECT_GT(b1[3] - b1[1], 2 * (b2[3] - b2[1]) - 8);
    // White at alpha 192 over black: the glyphs' inside at that level (to a
    // step of the over's rounding), their edges below it. The face is
    // whichever the process's glyph cache holds for the style, and a thin
    // face may cover no pixel whole.
    const int text = ZKT_IS_16BIT ? (0x8000 * Channel8To16(192)) >> 15 : (255 * 192) >> 8;
    int brightest = 0;
    for (const auto& p : Changed(one, EnginePixel::Black))
        brightest = std::max(brightest, int(one.Pixel(p.first, p.second).red));
    // One 8-bit level in the build's scale: 1, or 32768 / 255 + 1 = 129 in 16 bits. In the 8-bit
    // build text is 48960 >> 8 = 191, so the brightest red must lie between 143 and 192.
    const int step = ZKT_IS_16BIT ? 0x8000 / 255 + 1 : 1;
    EXPECT_LE(brightest, text + step);
    EXPECT_GE(brightest, text * 3 / 4);
}

TEST(PixWorldDrawing, ReadPicHandleReadsAndStretchesBitmaps) {
    // A 3 x 2 bitmap, bytes blue, green, red, fourth; top row first.
    std::vector<uint8_t> bits(3 * 2 * 4);
    // The 24 bytes all differ and none is 0; the largest is 40 * 5 + 3 + 1 = 204. A swapped
    // channel or row is noticed, and so is a fourth byte that was copied instead of cleared.
    for (int i = 0; i < 6; ++i)
        for (int b = 0; b < 4; ++b)
            bits[size_t(i * 4 + b)] = uint8_t(40 * i + b + 1);
    BITMAP description = {0, 3, 2, 12, 1, 32, bits.data()};
    HBITMAP bitmap = CreateBitmapIndirect(&description);
    ASSERT_NE(nullptr, bitmap);
    // Blue, green and red land in the pixel's first three channels, in
    // memory order (widened to 16 bits in the 16-bit build); the fourth
    // byte carries no colour and comes back 0.
    auto expected = [&](int row, int column) {
        const uint8_t* p = &bits[size_t((row * 3 + column) * 4)];
        Argb out = {0, 0, 0, 0};
        for (int b = 0; b < 3; ++b)
            out[size_t(b)] = ZKT_IS_16BIT ? int(Channel8To16(p[b])) : int(p[b]);
        return out;
    };
    PixWorld same(3, 2);
    same.ReadPicHandle(bitmap);
    std::vector<EnginePixel> memory(6);
    // The caller's memory makes a top-down image, while the one before it is bottom-up. Both must
    // show the bitmap's top row as row 0.
    PixWorld topDown(3, 2, SInt32(3 * sizeof(EnginePixel)), memory.data());
    topDown.ReadPicHandle(bitmap);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(expected(r, c), Channels(same.Pixel(r, c))) << r << "," << c;
            EXPECT_EQ(expected(r, c), Channels(topDown.Pixel(r, c))) << r << "," << c;
        }
    // Another size is stretched first, by whole pixels.
    PixWorld larger(6, 4);
    larger.ReadPicHandle(bitmap);
    // 3 x 2 becomes 6 x 4, so each bitmap pixel fills a 2 x 2 block and halving the indices finds
    // it: (3, 5) comes from (1, 2).
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 6; ++c)
            EXPECT_EQ(expected(r / 2, c / 2), Channels(larger.Pixel(r, c))) << r << "," << c;
    DeleteObject(bitmap);
}

TEST(PixWorldDrawing, ReadPicHandleReportsBadBitmaps) {
    // Has to exist before the call, since it collects the alert raised on the way to the
    // exception.
    AlertCapture alerts;
    PixWorld w(2, 2);
    w.Fill(EnginePixel::Red);
    try {
        w.ReadPicHandle(reinterpret_cast<HBITMAP>(uintptr_t(0x1234)));
        ADD_FAILURE() << "no exception";
    } catch (const LException& e) {
        EXPECT_EQ(6, e.GetErrorCode()); // the invalid handle
    }
    ASSERT_EQ(1u, alerts.alerts().size());
    EXPECT_NE(std::string::npos, alerts.alerts()[0].text.find("PixWorld\n361"));
    // The failed read must leave the former contents in place.
    EXPECT_EQ(Channels(EnginePixel::Red), Channels(w.Pixel(1, 1)));
}

} // namespace
