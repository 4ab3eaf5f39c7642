// The displacement map: offsets from levelled map channels against their
// definition (both depths), the three placements, alpha and the neutral
// value, the constant channel kinds, fields, the view mode and bands.
#include "render/distortions/DisplacementMap.h"

#include "DistortionFrames.h"
#include "PixelGrids.h"
#include "ScopedProcessorCount.h"
#include "TestHost.h"
#include "image/PixWorld.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zkt;

namespace {

using distortiontest::Same;
using pixtest::kFull;

// A channel value on the build's scale from 0..255.
int Level(int v8) {
    return int(std::lround(v8 * double(kFull) / 255.0));
}

// In the block's arrays index 0 is the horizontal offset, driven by red here, and index 1 the
// vertical one, driven by green. Nearest quality keeps whole-pixel moves exact.
DisplacementMapDataBlock Settings(float across, float down) {
    DisplacementMapDataBlock s;
    s.channels[0] = kDisplaceRed;
    s.channels[1] = kDisplaceGreen;
    s.amounts[0] = across;
    s.amounts[1] = down;
    s.neutralValues[0] = s.neutralValues[1] = 128;
    s.quality = kFilterQualityNearest;
    return s;
}

// The offset in 24.8 of a map value (0..255) at alpha (0..255), from the
// block's definition: about amount pixels for 128 from neutral at full alpha.
double Expected(float amount, double neutral, int value, int alpha) {
    // A value below neutral gives a positive offset, so the output reads from further right or
    // down. Amount 4 at full alpha gives 4 * 256 = 1024 for value 0 against neutral 128, and -512,
    // two pixels the other way, for value 192.
    return amount * 256.0 * (alpha / 255.0) * (neutral - value) / 128.0;
}

// Points are kept row by row with one more per row than the picture has pixels, because they are
// the corners of the pixels. Both vectors stay empty when the filter has no distortion map.
struct Rendered {
    PixWorld out{1, 1};
    OSErr status = noErr;
    std::vector<Fixed24Point> points;
    std::vector<bool> used;
};

Rendered Displace(const PixWorld& src, const PixWorld& map, const DisplacementMapDataBlock& s,
                  bool fields = false) {
    TestHost host;
    Rendered r;
    r.out = PixWorld(src.Width(), src.Height());
    // The output starts in an odd colour, so that pixels the filter fails to write differ from the
    // expected picture.
    pixtest::FillWorld(r.out, EnginePixel(1, 2, 3, 4));
    DisplacementMap d(&host, src, r.out, map, s, fields, nullptr, 0, nullptr);
    EXPECT_TRUE(d.IsValid());
    r.status = d.Render();
    // The map is copied out point by point because the filter object ends with this function.
    if (const FixedDistortionMap* m = d.DistortionMapOf())
        for (SInt32 y = 0; y < m->MapHeight(); ++y) {
            r.used.push_back(m->GetLineUsed(y));
            for (SInt32 x = 0; x < m->MapWidth(); ++x)
                r.points.push_back(*m->MapPoint(long(y), long(x)));
        }
    return r;
}

// Levels are given as 0..255 in the order alpha, red, green, blue, and scaled to the depth of the
// build.
PixWorld Uniform(SInt32 w, SInt32 h, int alpha, int red, int green, int blue) {
    PixWorld map(w, h);
    pixtest::FillWorld(map, pixtest::Pixel({Level(alpha), Level(red), Level(green), Level(blue)}));
    return map;
}

TEST(DisplacementMap, OffsetsFollowTheLevelledChannels) {
    PixWorld src(12, 9);
    distortiontest::Pattern(src);
    struct Case {
        int alpha, red, green;
        float across, down, neutral;
    };
    // The third case is the general one: red 200 against 100 with amount 6 at alpha 128 gives 1536
    // * 0.502 * (-100 / 128), about -602 or 2.35 pixels to the left. Green 10 gives about +452
    // downwards.
    const Case cases[] = {
        {255, 192, 64, 4, -3, 128}, {255, 0, 255, 2, 2, 128},
        {128, 200, 10, 6, 5, 100},  {0, 255, 0, 9, 9, 128}, // alpha 0 moves nothing
        {255, 77, 77, 8, 8, 77},                            // the neutral value moves nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.alpha << " " << c.red << " " << c.green);
        DisplacementMapDataBlock s = Settings(c.across, c.down);
        s.neutralValues[0] = s.neutralValues[1] = c.neutral;
        PixWorld map = Uniform(12, 9, c.alpha, c.red, c.green, 0);
        Rendered r = Displace(src, map, s);
        ASSERT_EQ(noErr, r.status);
        const double h = Expected(c.across, c.neutral, c.red, c.alpha);
        const double v = Expected(c.down, c.neutral, c.green, c.alpha);
        // The bottom corner row repeats the row above.
        for (SInt32 y = 0; y <= 9; ++y)
            for (SInt32 x = 0; x <= 12; ++x) {
                // A picture 12 pixels wide has 13 corners in a row.
                const Fixed24Point p = r.points[size_t(y) * 13 + size_t(x)];
                // The repeated row carries the same v as row 8, not one line more, so the formula
                // below would be off by 256 here and must be skipped.
                if (y == 9) {
                    ASSERT_EQ(r.points[8 * 13 + size_t(x)].v, p.v);
                    ASSERT_EQ(r.points[8 * 13 + size_t(x)].h, p.h);
                    continue;
                }
                // The allowance is 4/256 of a pixel for rounding, plus two percent of the offset
                // for the levels and alpha being quantised.
                ASSERT_NEAR(h, p.h - x * 256.0, 4 + std::fabs(h) * 0.02) << y << " " << x;
                ASSERT_NEAR(v, p.v - y * 256.0, 4 + std::fabs(v) * 0.02) << y << " " << x;
            }
    }
}

TEST(DisplacementMap, ConstantKindsDependOnlyOnAlpha) {
    PixWorld src(8, 6);
    distortiontest::Pattern(src);
    const DisplacementChannel kinds[] = {kDisplaceFull, kDisplaceHalf, kDisplaceNone};
    // These are the map values that the constant kinds stand in for. With neutral 64 and alpha 200
    // they give offsets of about -899, -301 and +301, so even kDisplaceNone moves the picture
    // unless neutral is 0.
    const int entries[] = {255, 128, 0};
    for (int k = 0; k < 3; ++k) {
        DisplacementMapDataBlock s = Settings(3, 3);
        s.channels[0] = s.channels[1] = kinds[k];
        s.neutralValues[0] = s.neutralValues[1] = 64;
        // Two very different colours must lead to the same offset, which shows that the map's
        // colour is not read.
        for (const auto& colour : {std::array<int, 3>{0, 0, 0}, std::array<int, 3>{250, 9, 77}}) {
            PixWorld map = Uniform(8, 6, 200, colour[0], colour[1], colour[2]);
            Rendered r = Displace(src, map, s);
            const double want = Expected(3, 64, entries[k], 200);
            const Fixed24Point p = r.points[3 * 9 + 4];
            EXPECT_NEAR(want, p.h - 4 * 256.0, 4 + std::fabs(want) * 0.02) << k;
            EXPECT_NEAR(want, p.v - 3 * 256.0, 4 + std::fabs(want) * 0.02) << k;
        }
    }
}

TEST(DisplacementMap, DraftMovesWholePixels) {
    PixWorld src(10, 7);
    distortiontest::Pattern(src, true);
    // Red 0 against neutral 128: two pixels to the right.
    Rendered r = Displace(src, Uniform(10, 7, 255, 0, 128, 0), Settings(2, 2));
    // The last two columns would read beyond the right edge and are left out. Green equals its
    // neutral value, so the rows stay in place.
    for (SInt32 y = 0; y < 7; ++y)
        for (SInt32 x = 0; x + 2 < 10; ++x)
            ASSERT_EQ(pixtest::At(src, y, x + 2), pixtest::At(r.out, y, x)) << y << " " << x;
}

TEST(DisplacementMap, Placements) {
    PixWorld src(16, 12);
    distortiontest::Pattern(src, true);
    // Red and green of 0 against neutral 128 move points by the full amount in both directions,
    // here 2 pixels or 512 in 24.8.
    PixWorld small = Uniform(6, 4, 255, 0, 0, 0);
    const double move = Expected(2, 128, 0, 255);
    // Centred: rows 4..7 and columns 5..11 of the source lie under the map.
    DisplacementMapDataBlock s = Settings(2, 2);
    // The 6 by 4 map is centred in 16 by 12, so it starts at column (16 - 6) / 2 = 5 and row (12 -
    // 4) / 2 = 4.
    Rendered centred = Displace(src, small, s);
    for (SInt32 y = 0; y <= 12; ++y)
        EXPECT_EQ(y >= 4 && y < 8, centred.used[size_t(y)]) << y;
    for (SInt32 y : {0, 3, 9, 11})
        for (SInt32 x = 0; x < 16; ++x)
            ASSERT_EQ(pixtest::At(src, y, x), pixtest::At(centred.out, y, x));
    // Row 5, column 7 is well inside the centred map; a row holds 17 corners.
    EXPECT_NEAR(move, centred.points[5 * 17 + 7].h - 7 * 256.0, 8);
    // Tiled: every point is moved by the tile.
    s.placement = kDisplaceTiled;
    // The tile is uniform, so the shift has to be the same at its seams as inside it.
    Rendered tiled = Displace(src, small, s);
    for (SInt32 y = 0; y <= 12; ++y) {
        ASSERT_TRUE(tiled.used[size_t(y)]);
        for (SInt32 x = 0; x <= 16; ++x)
            ASSERT_NEAR(move, tiled.points[size_t(y) * 17 + size_t(x)].h - x * 256.0, 8);
    }
    // Full frame over a smaller map: beyond the map nothing moves, and
    // nothing outside the map is read.
    s.placement = kDisplaceFullFrame;
    // The moved point is the same one as in the centred case, so the smaller map is centred here
    // as well. The rows checked for no movement, 0 and 11, lie above and below it.
    Rendered framed = Displace(src, small, s);
    EXPECT_NEAR(move, framed.points[5 * 17 + 7].h - 7 * 256.0, 8);
    for (SInt32 x = 0; x <= 16; ++x) {
        EXPECT_EQ(x * 256, framed.points[size_t(x)].h);
        EXPECT_EQ(11 * 256, framed.points[11 * 17 + size_t(x)].v);
    }
    // A map of the source's size is always full frame.
    TestHost host;
    PixWorld same = Uniform(16, 12, 255, 0, 0, 0), out(16, 12);
    s.placement = kDisplaceTiled;
    EXPECT_EQ(kDisplaceFullFrame,
              DisplacementMap(&host, src, out, same, s, false, nullptr, 0, nullptr).Placement());
}

TEST(DisplacementMap, FieldsHalveTheVerticalScale) {
    PixWorld src(8, 8);
    distortiontest::Pattern(src);
    PixWorld map = Uniform(8, 8, 255, 128, 0, 0);
    // A field has half the lines of the frame, so the same distance on screen is half as many
    // field lines: amount 4 with green 0 moves 1024 in a frame and 512 in a field.
    Rendered frame = Displace(src, map, Settings(0, 4)),
             field = Displace(src, map, Settings(0, 4), true);
    const double full = frame.points[3 * 9 + 3].v - 3 * 256.0;
    EXPECT_NEAR(Expected(4, 128, 0, 255), full, 16);
    EXPECT_NEAR(full / 2, field.points[3 * 9 + 3].v - 3 * 256.0, 4);
}

TEST(DisplacementMap, LevelsTables) {
    TestHost host;
    PixWorld src(4, 4), out(4, 4), map(4, 4);
    DisplacementMapDataBlock s = Settings(1, 1);
    s.neutralValues[0] = 100;
    s.whiteLevels[0] = 127.5f;
    DisplacementMap d(&host, src, out, map, s, false, nullptr, 0, nullptr);
    const SInt32 top = DisplacementMap::kTableEntries - 1;
    const SInt32 neutral = ZKT_IS_16BIT ? 1606 : 100; // 100 x 4096 / 255
    EXPECT_EQ(ZKT_IS_16BIT ? 4096 : 255, top);
    // Halving the white level doubles the input; the top is reached halfway.
    EXPECT_EQ(neutral - top, d.ChannelTable(0)[top]);
    EXPECT_EQ(neutral - top, d.ChannelTable(0)[(top + 1) / 2 + 1]);
    EXPECT_EQ(neutral, d.ChannelTable(0)[0]);
    // Without the levels flag the levels are the identity.
    s.levels = 0;
    DisplacementMap plain(&host, src, out, map, s, false, nullptr, 0, nullptr);
    // The white level of 127.5 is still set in the block, so these entries also show that it is
    // ignored once the flag is off.
    for (SInt32 k : {0, 7, top / 2, top})
        EXPECT_EQ(neutral - k, plain.ChannelTable(0)[k]) << k;
}

TEST(DisplacementMap, ViewShowsTheLevelledMap) {
    PixWorld src(9, 7), map(9, 7);
    distortiontest::Pattern(src);
    distortiontest::Pattern(map, true);
    DisplacementMapDataBlock s = Settings(5, 5);
    s.view = 1;
    // With neutral levels the view is the map itself, byte for byte, and the amounts of 5 have no
    // effect on it.
    EXPECT_TRUE(Same(map, Displace(src, map, s).out));
    // A white level of 127.5 doubles the colour (alpha stays); a smaller map
    // is framed in black.
    s.whiteLevels[0] = 127.5f;
    // In the 9 by 7 output this map covers columns 2 to 6 and rows 2 to 4, so (3, 1) is just
    // outside it and (3, 4) is its centre.
    PixWorld small = Uniform(5, 3, 200, 50, 100, 120);
    Rendered r = Displace(src, small, s);
    EXPECT_EQ(pixtest::At(r.out, 0, 0), pixtest::Channels(EnginePixel::Black));
    EXPECT_EQ(pixtest::At(r.out, 3, 1), pixtest::Channels(EnginePixel::Black));
    // The channels come as alpha, red, green, blue. Setting whiteLevels[0] alone doubles all three
    // colours: 50, 100 and 120 become 100, 200 and 240.
    const auto p = pixtest::At(r.out, 3, 4);
    EXPECT_EQ(Level(200), p[0]);
    EXPECT_NEAR(Level(100), p[1], kFull / 255 + 1);
    EXPECT_NEAR(Level(200), p[2], kFull / 255 + 1);
    EXPECT_NEAR(Level(240), p[3], kFull / 255 + 1);
}

TEST(DisplacementMap, BlurredMapAndBandsEqualOneProcessor) {
    PixWorld src(33, 29), map(33, 29);
    distortiontest::Pattern(src, true);
    distortiontest::Pattern(map);
    DisplacementMapDataBlock s = Settings(6, -4);
    s.quality = kFilterQualityNone;
    PixWorld sharp = Displace(src, map, s).out;
    s.blur = 4;
    for (int quality : {0, 2}) {
        s.quality = FilterQuality(quality);
        PixWorld serial(1, 1), banded(1, 1);
        {
            // Each processor count holds for its own block, so the first has ended before the
            // second is set.
            ScopedProcessorCount one(1);
            serial = Displace(src, map, s).out;
        }
        {
            ScopedProcessorCount four(4);
            banded = Displace(src, map, s).out;
        }
        EXPECT_TRUE(Same(serial, banded)) << quality;
        // Guards the equality above against passing because neither run moved anything.
        EXPECT_FALSE(Same(src, serial));
        // The unblurred picture was made at one quality; at the other a difference could come from
        // the filter and not from the blur.
        if (quality == 0) {
            EXPECT_FALSE(Same(sharp, serial));
        }
    }
}

TEST(DisplacementMap, RefusesWhatItCannotUse) {
    TestHost host;
    PixWorld src(6, 6), out(5, 6), map(6, 6), fine(6, 6);
    DisplacementMapDataBlock s = Settings(1, 1);
    EXPECT_EQ(paramErr,
              DisplacementMap(&host, src, out, map, s, false, nullptr, 0, nullptr).Render());
    s.channelCount = 1;
    EXPECT_EQ(paramErr,
              DisplacementMap(&host, src, fine, map, s, false, nullptr, 0, nullptr).Render());
    // The channel count is valid again, so the unknown channel kind is the one reason left for the
    // refusal.
    s.channelCount = 2;
    s.channels[1] = DisplacementChannel(9);
    EXPECT_EQ(paramErr,
              DisplacementMap(&host, src, fine, map, s, false, nullptr, 0, nullptr).Render());
}

} // namespace
