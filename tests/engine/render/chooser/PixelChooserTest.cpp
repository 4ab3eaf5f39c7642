/*
 * Checks how one pixel chooser turns its parameters into a mode, a kind of comparison and rows of
 * blends from 0 to 1024, and how parameters are built from corners, levels or a key frame. Most
 * tests make a PcParms, construct a chooser over a small source world and read its getters; some
 * go on to mix pixels or make line blends. The mode read back may differ from the one passed in,
 * because construction reduces trivial ranges to 0, everything, or 99, nothing. The chooser refers
 * to the source world and does not copy it, so the world is declared first and outlives it.
 */
#include "image/PixWorld.h"
#include "params/KeyFrame.h"
#include "render/chooser/PixelChooser.h"
#include "TestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <limits>

using namespace zkt;

namespace {

using CV = EngineChannel;
using Argb = std::array<long, 4>;
// Channels are held as long in these tests, so that differences between them can go negative
// before they are scaled.
constexpr long F = kEngineChannelMax;

// Takes the channels as alpha, red, green, blue, the order in which Ch returns them, so a pixel
// survives the trip through both.
EnginePixel Px(const Argb& c) {
    return EnginePixel(CV(c[0]), CV(c[1]), CV(c[2]), CV(c[3]));
}
Argb Ch(const EnginePixel& p) {
    return {p.alpha, p.red, p.green, p.blue};
}
// Asks for the start of each row, so nothing is assumed about the distance between rows in memory.
void Fill(const PixWorld& w, const Argb& c) {
    for (SInt32 y = 0; y < w.Height(); ++y)
        for (SInt32 x = 0; x < w.Width(); ++x)
            w.LineStart(y)[x] = Px(c);
}

// Sets the fields that decide the range and leaves the others at their defaults, among them a
// pixel aspect of 1 and no blur.
PcParms Range(long mode, float low, float high, float softness, bool invert = false) {
    PcParms p;
    p.mode = mode;
    p.low = low;
    p.high = high;
    p.softness = softness;
    p.invert = invert;
    return p;
}

// The row comes first and the column second, the reverse of the usual x, y order.
Vector2 At(float v, float h) {
    Vector2 p;
    p.y = v;
    p.x = h;
    return p;
}

// A default PcParms has mode 0, which counts as neither a colour chooser nor a place chooser.
TEST(PixelChooser, DefaultSettingsChooseEveryPixel) {
    const PcParms parms;
    EXPECT_EQ(0, parms.mode);
    EXPECT_EQ(1.0f, parms.pixelAspect);
    EXPECT_TRUE(parms.stretchIsAmount);
    EXPECT_EQ(5, parms.blurQuality);
    EXPECT_EQ((Argb{255, 0, 0, 0}),
              (Argb{parms.color.alpha, parms.color.red, parms.color.green, parms.color.blue}));
    PixWorld source(4, 3);
    PixelChooser chooser(1, parms, source, nullptr, 100.0f, nullptr);
    EXPECT_TRUE(chooser.IsValid());
    EXPECT_FALSE(!chooser);
    EXPECT_TRUE(chooser.GetChooseAll());
    EXPECT_FALSE(chooser.GetChooseNone());
    EXPECT_FALSE(chooser.GetChoosebyLoc());
    EXPECT_FALSE(chooser.GetChoosebyColor());
    EXPECT_TRUE(chooser.GetChooseSmooth());
    EXPECT_EQ(1, chooser.GetFieldRendering());
    // Compares addresses: the chooser keeps a reference to the caller's world.
    EXPECT_EQ(&source, &chooser.GetSource());
    // The line flags start cleared.
    ASSERT_NE(nullptr, chooser.GetLineFlags());
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(0, chooser.GetLineFlags()[x]);

    // Choose-all lines are left as the effect made them.
    EnginePixel src[4], dst[4];
    // Source and destination differ in every channel, so any mixing at all would show.
    for (int x = 0; x < 4; ++x) {
        src[x] = Px({F, 1, 2, 3});
        dst[x] = Px({0, F, F, F});
    }
    chooser.MixLine(src, dst, 1);
    for (const EnginePixel& p : dst)
        EXPECT_EQ((Argb{0, F, F, F}), Ch(p));
}

TEST(PixelChooser, MixPixMapsByAmount) {
    const Argb s = {F, 0, 100, F}, e = {0, 200, 0, 40};
    // Builds fresh worlds for each amount, because MixPixMaps writes its result into dest. The
    // pixel returned is the last of the last row, so a loop that stops short is caught.
    auto mixed = [&](float mix) {
        PixWorld source(3, 2), dest(3, 2);
        Fill(source, s);
        Fill(dest, e);
        PixelChooser chooser(0, PcParms(), source, nullptr, 100.0f, nullptr);
        chooser.MixPixMaps(source, dest, mix);
        return Ch(dest.LineStart(1)[2]);
    };
    // The amount runs from 0, which keeps the effect, to 256, which gives the source.
    EXPECT_EQ(e, mixed(0));
    EXPECT_EQ(s, mixed(256));
    // 64.9 gives 259 of 1024: e keeps a weight of 1024 - 259 against s.
    Argb expect;
    // 64.9 * 4 is 259.6, cut to 259, so the effect weighs 765. With 8-bit channels alpha is 255 +
    // (-255 * 765 >> 10) = 255 - 191 = 64, as the shift rounds down, and red is 200 * 765 >> 10 =
    // 149.
    for (int c = 0; c < 4; ++c)
        expect[c] = s[c] + (((e[c] - s[c]) * (1024 - 259)) >> 10);
    EXPECT_EQ(expect, mixed(64.9f));
}

// Which parameters collapse into choosing everything or nothing.
TEST(PixelChooser, TrivialRangesBecomeAllOrNone) {
    // Regular means that the chooser keeps its mode and still has to test pixels.
    enum Result { kRegular, kAll, kNone };
    struct Case {
        const char* name;
        PcParms parms;
        Result result;
        long mode;
    };
    // An inverted range chooses everything once its two ramps no longer overlap: with 100, 50 and
    // softness 25 they meet at 100 - 25 = 50 + 25, while softness 26 gives 74 against 76 and stays
    // regular. Hue and the clock wipe are circular, so a span of 360 degrees is the whole range:
    // -10 to 350 counts, 359.98 falls short. For hue a softness of 1 is enough to keep a full turn
    // regular.
    const Case cases[] = {
        {"luma high below low", Range(1, 100, 50, 0), kNone, 99},
        {"luma empty range", Range(1, 0, 0, 0), kNone, 99},
        {"oval empty range", Range(11, 10, 10, 2), kNone, 99},
        {"rectangle empty range", Range(12, 5, 1, 0), kNone, 99},
        {"no test empty range", Range(10, 1, 0, 0), kNone, 99},
        {"choose-all stays whatever its range", Range(0, 9, 1, 0), kAll, 0},
        {"inverted luma from 0 to 256", Range(1, 0, 256, 0, true), kNone, 99},
        {"inverted luma from 0 to 255", Range(1, 0, 255, 0, true), kRegular, 1},
        {"inverted hue from 0 to 300 stays", Range(7, 0, 300, 0, true), kRegular, 7},
        {"inverted low beyond high and softness", Range(1, 100, 50, 25, true), kAll, 0},
        {"inverted low within the softness", Range(1, 100, 50, 26, true), kRegular, 1},
        {"hue 0 to 360", Range(7, 0, 360, 0), kAll, 0},
        {"hue 0 to 359.98", Range(7, 0, 359.98f, 0), kRegular, 7},
        {"hue 0 to 360 softness 1", Range(7, 0, 360, 1), kRegular, 7},
        {"inverted hue over a turn", Range(7, 0, 361, 0, true), kNone, 99},
        {"clock wipe over a turn", Range(14, -10, 350, 0), kAll, 0},
        {"luma regular", Range(1, 10, 20, 0), kRegular, 1},
    };
    PixWorld source(5, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PixelChooser chooser(0, c.parms, source, nullptr, 100.0f, nullptr);
        EXPECT_TRUE(chooser.IsValid());
        // A range that chooses nothing reports mode 99 in place of its own.
        EXPECT_EQ(c.mode, chooser.GetMode());
        EXPECT_EQ(c.result == kAll, chooser.GetChooseAll());
        EXPECT_EQ(c.result == kNone, chooser.GetChooseNone());
        if (c.result == kNone) {
            // Nothing chosen: a colour chooser by now, every blend 0.
            EXPECT_TRUE(chooser.GetChoosebyColor());
            EXPECT_FALSE(chooser.GetChoosebyLoc());
            // One entry more than the 5 pixels of the row. With true as the last argument that
            // extra entry must be cleared too, and the fill with 7 shows an entry that was missed.
            SInt32 out[6];
            std::fill_n(out, 6, 7);
            chooser.MakeLineBlends(2, out, true);
            for (SInt32 v : out)
                EXPECT_EQ(0, v);
        }
    }
}

// A range loses its lower edge when low + softness is not above 0, since luma and distances do not
// go below 0: -20 with softness 20 leaves only the test against high. Inverting then turns
// less-than into greater, and in-range into out-of-range. Hue wraps round, so it keeps both edges
// even from 0.
TEST(PixelChooser, KindsFollowTheRangeAndInvert) {
    struct Case {
        PcParms parms;
        PixelChooser::CompareKind kind;
        bool byColor, byLoc;
    };
    const Case cases[] = {
        {Range(1, 0, 100, 0), PixelChooser::kLessThan, true, false},
        {Range(1, -20, 100, 20), PixelChooser::kLessThan, true, false},
        {Range(1, 0, 100, 0, true), PixelChooser::kGreater, true, false},
        {Range(1, 10, 100, 0), PixelChooser::kInRange, true, false},
        {Range(1, 10, 100, 0, true), PixelChooser::kOutOfRange, true, false},
        {Range(7, 0, 100, 0), PixelChooser::kInRange, true, false},
        {Range(7, 0, 100, 0, true), PixelChooser::kOutOfRange, true, false},
        {Range(11, -4, 10, 4), PixelChooser::kLessThan, false, true},
        {Range(11, -4, 10, 4, true), PixelChooser::kGreater, false, true},
        {Range(12, 2, 10, 1), PixelChooser::kInRange, false, true},
        {Range(13, 2, 10, 1, true), PixelChooser::kOutOfRange, false, true},
        // The clock wipe turns an inverted wedge round and tests inside it.
        {Range(14, 0, 90, 0, true), PixelChooser::kInRange, false, true},
        {Range(18, 0, 1, 0), PixelChooser::kLessThan, false, true},
    };
    PixWorld source(5, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parms.mode);
        PixelChooser chooser(0, c.parms, source, nullptr, 100.0f, nullptr);
        // In these cases a chooser works either by colour, modes 1 and 7, or by place, modes 11 to
        // 14 and 18, and not by both.
        EXPECT_EQ(c.kind, chooser.GetCompareKind());
        EXPECT_EQ(c.byColor, chooser.GetChoosebyColor());
        EXPECT_EQ(c.byLoc, chooser.GetChoosebyLoc());
        EXPECT_FALSE(chooser.GetChooseAll());
    }
}

// The process map is needed for a blur or choke that takes effect, or for a strength below 100.
TEST(PixelChooser, ColourChoosersBlurOnlyWithAHost) {
    PixWorld source(4, 2);
    PcParms luma = Range(1, 10, 100, 5);
    luma.blur = 3;
    luma.choke = 2;
    TestHost host;
    // Without a host the blur of 3 and the choke of 2 are dropped to 0, so at full strength no map
    // is needed.
    PixelChooser without(0, luma, source, nullptr, 100.0f, nullptr);
    EXPECT_EQ(0.0f, without.GetBlur());
    EXPECT_EQ(0.0f, without.GetChoke());
    EXPECT_FALSE(without.GetNeedsProcessMap());
    // The same parameters and strength with a host keep both values.
    PixelChooser with(0, luma, source, &host, 100.0f, nullptr);
    EXPECT_EQ(3.0f, with.GetBlur());
    EXPECT_EQ(2.0f, with.GetChoke());
    EXPECT_TRUE(with.GetNeedsProcessMap());
    // A weakened chooser needs its map too; a place chooser never blurs.
    PixelChooser weak(0, Range(1, 10, 100, 5), source, nullptr, 50.0f, nullptr);
    EXPECT_TRUE(weak.GetNeedsProcessMap());
    PcParms oval = Range(11, 0, 3, 1);
    oval.blur = 3;
    PixelChooser place(0, oval, source, &host, 100.0f, nullptr);
    EXPECT_EQ(0.0f, place.GetBlur());
    EXPECT_FALSE(place.GetNeedsProcessMap());
}

TEST(PixelChooser, RegionOfInterestParameters) {
    // Corners (2, 3) to (5, 10): widened by half a pixel, 4 high and 8 wide.
    const PcParms inside = MakeRegionOfInterestParms(kInsideRectangle, At(2, 3), At(5, 10), 1.5f);
    EXPECT_EQ(12, inside.mode);
    EXPECT_FALSE(inside.invert);
    // The centre is the mean of the corners, (2 + 5) / 2 and (3 + 10) / 2. The half pixel added on
    // each side does not move it.
    EXPECT_FLOAT_EQ(3.5f, inside.center.y);
    EXPECT_FLOAT_EQ(6.5f, inside.center.x);
    // Low is minus the softness, which puts the lower edge out of reach and leaves a plain
    // less-than test.
    EXPECT_FLOAT_EQ(-1.5f, inside.low);
    // Half of the shorter side, here the height of 4. The stretch is height over width, 4 / 8, and
    // is marked as a ratio, not an amount.
    EXPECT_FLOAT_EQ(2.0f, inside.high);
    EXPECT_FLOAT_EQ(1.5f, inside.softness);
    EXPECT_FLOAT_EQ(0.5f, inside.stretch);
    EXPECT_FALSE(inside.stretchIsAmount);
    EXPECT_EQ(1.0f, inside.pixelAspect);
    EXPECT_EQ(5, inside.blurQuality);
    EXPECT_EQ(255, inside.color.alpha);

    // A tall oval takes its half extent from the width.
    const PcParms oval = MakeRegionOfInterestParms(kOutsideOval, At(0, 0), At(9, 3), 0);
    EXPECT_EQ(11, oval.mode);
    EXPECT_TRUE(oval.invert);
    // The widened oval is 10 high and 4 wide, so the half extent is 4 / 2 and the stretch 10 / 4.
    EXPECT_FLOAT_EQ(2.0f, oval.high);
    EXPECT_FLOAT_EQ(2.5f, oval.stretch);
    EXPECT_EQ(12, MakeRegionOfInterestParms(kOutsideRectangle, At(0, 0), At(2, 2), 0).mode);
    EXPECT_TRUE(MakeRegionOfInterestParms(kOutsideRectangle, At(0, 0), At(2, 2), 0).invert);
    EXPECT_EQ(11, MakeRegionOfInterestParms(kInsideOval, At(0, 0), At(2, 2), 0).mode);

    // Degenerate and whole-frame regions keep every other field zero.
    for (const PcParms& p : {MakeRegionOfInterestParms(kInsideRectangle, At(4, 4), At(4, 4), 3),
                             MakeRegionOfInterestParms(kInsideOval, At(1, 4), At(8, 4), 3),
                             MakeRegionOfInterestParms(kAllRegion, At(1, 1), At(8, 8), 3)}) {
        // These come from a zeroed structure and not from the PcParms defaults, so even the pixel
        // aspect is 0, not 1.
        EXPECT_EQ(0.0f, p.softness);
        EXPECT_EQ(0.0f, p.high);
        EXPECT_EQ(0.0f, p.pixelAspect);
        EXPECT_EQ(0, p.color.alpha);
    }
    // The check for an empty region comes before the widening: a point, or a box without width,
    // chooses nothing although half a pixel on each side would give it an area.
    EXPECT_EQ(99, MakeRegionOfInterestParms(kInsideRectangle, At(4, 4), At(4, 4), 3).mode);
    EXPECT_EQ(99, MakeRegionOfInterestParms(kInsideOval, At(1, 4), At(8, 4), 3).mode);
    EXPECT_EQ(0, MakeRegionOfInterestParms(kAllRegion, At(1, 1), At(8, 8), 3).mode);
}

TEST(PixelChooser, RegionChooserCoveringTheFrameChoosesAll) {
    PixWorld source(10, 8);
    struct Case {
        Vector2 p1, p2;
        float softness;
        bool all;
    };
    // The source is 10 wide and 8 high. Each edge moved inwards by the softness must still lie on
    // or beyond the frame: on the left -5 + 5 = 0 passes and -5 + 6 = 1 does not; on the right
    // 11.5 - 2 = 9.5 falls short of 10 and 12 - 1 = 11 passes.
    const Case cases[] = {
        {At(-5, -5), At(20, 20), 2, true},
        {At(-5, -5), At(20, 20), 5, true},     // edges exactly the softness beyond
        {At(-5, -5), At(20, 20), 6, false},    // the left edge lies within the softness
        {At(-5, -5), At(20, 11.5f), 2, false}, // the right edge within the softness
        {At(-5, -5), At(20, 12), 1, true},
        {At(2, 2), At(5, 5), 0, false},
    };
    for (const Case& c : cases) {
        // The softness takes part in the decision because a ramp that reaches into the frame
        // leaves some pixels only partly chosen.
        RegionChooser chooser(false, kInsideRectangle, c.p1, c.p2, c.softness, source);
        EXPECT_EQ(c.all, chooser.GetChooseAll());
        EXPECT_EQ(c.all ? 0 : 12, chooser.GetMode());
    }
    // Outside the same rectangle is never turned into everything.
    RegionChooser outside(false, kOutsideRectangle, At(-5, -5), At(20, 20), 2, source);
    EXPECT_FALSE(outside.GetChooseAll());
}

TEST(PixelChooser, LevelsParameters) {
    const Pix32 red(255, 255, 0, 0);
    // The second argument is the black level, where nothing is chosen, and the third is the white
    // level, where everything is. The softness is the distance between them. The open end lies far
    // outside 0 to 255, so no pixel reaches it.
    const PcParms up = MakeLevelsParms(1, 50, 100, red);
    EXPECT_FLOAT_EQ(50, up.low);
    EXPECT_FLOAT_EQ(1448.1547f, up.high);
    EXPECT_FLOAT_EQ(50, up.softness);
    EXPECT_EQ(255, up.color.red);
    EXPECT_TRUE(up.stretchIsAmount);
    EXPECT_EQ(5, up.blurQuality);
    // With black above white the closed end becomes high and the open end low, so the ramp falls
    // as the level rises.
    const PcParms down = MakeLevelsParms(1, 100, 50, red);
    EXPECT_FLOAT_EQ(-1448.1547f, down.low);
    EXPECT_FLOAT_EQ(100, down.high);
    EXPECT_FLOAT_EQ(50, down.softness);
    // Hue levels are scaled from 255 to 360 degrees: 51 * 360 / 255 = 72 and 102 gives 144. The
    // open end is the end of the circle, 360 or 0.
    const PcParms hue = MakeLevelsParms(7, 51, 102, red);
    EXPECT_FLOAT_EQ(72, hue.low);
    EXPECT_FLOAT_EQ(360, hue.high);
    const PcParms hueDown = MakeLevelsParms(7, 102, 51, red);
    EXPECT_FLOAT_EQ(0, hueDown.low);
    EXPECT_FLOAT_EQ(144, hueDown.high);

    // Black 100, white 50: fully chosen at and below 50, nothing from 100 up.
    // On the luma scale (16 per level; 16 bits shift the channel right by 3):
    // 1024 up to 800, a ramp to 0 at 1600.
    PixWorld grey(4, 1);
    // One level below white, one on it, one half way and one on black, so both ends of the ramp
    // are tested.
    const long levels[4] = {40, 50, 75, 100};
    EnginePixel greys[4];
    for (int x = 0; x < 4; ++x) {
        const long g = ZKT_IS_16BIT ? Channel8To16(UInt8(levels[x])) : levels[x];
        greys[x] = Px({F, g, g, g});
    }
    std::copy(greys, greys + 4, grey.LineStart(0));
    PixelChooser chooser(0, down, grey, nullptr, 100.0f, nullptr);
    // Fills the chooser's own buffer for row 0, which GetLineBlends then gives access to, so the
    // two calls must come in this order.
    chooser.ComputeLineBlends(0);
    const SInt32* b = chooser.GetLineBlends();
    for (int x = 0; x < 4; ++x) {
        // Level 75 is 75 * 16 = 1200 with 8-bit channels, which gives (1600 - 1200) * 1024 / 800 =
        // 512. Level 100 is exactly 1600 and reaches 0 through the ramp formula.
        const long v = ZKT_IS_16BIT ? long(Channel8To16(UInt8(levels[x]))) >> 3 : levels[x] * 16;
        const long expect = v <= 800 ? 1024 : v > 1600 ? 0 : (1600 - v) * 1024 / 800;
        EXPECT_EQ(expect, b[x]) << x;
    }
    EXPECT_EQ(1024, b[0]);
    EXPECT_EQ(ZKT_IS_16BIT ? (1600 - (9638 >> 3)) * 1024 / 800 : 512, b[2]);
    EXPECT_EQ(0, b[3]);
}

TEST(PixelChooser, MatteParametersFromAKeyFrame) {
    TestHost host;
    host.fAspectY = 540; // pixel aspect 1.125
    const Pix32 colour(255, 10, 20, 30);
    struct Case {
        SInt32 type, channel;
        bool invertRamp;
        long mode;
        float low, high, softness;
        bool invert;
    };
    // Channels 1, 2 and 9 give the mode of the same number, while 10 and 12 give 15 and 17. For
    // the threshold, a softness of 10 becomes 10.1 centred on 100, so the ramp runs from 94.95 to
    // 105.05, and the inverted ramp uses the upper of these as its high end.
    const Case cases[] = {
        {0, 1, false, 1, 30, 1448.1547f, 170, false},              // Levels 30 .. 200
        {0, 1, true, 1, -1448.1547f, 200, 170, false},             // exchanged
        {1, 10, false, 15, 100 - 5.05f, 1448.1547f, 10.1f, false}, // Threshold 100, softness 10
        {1, 12, true, 17, -1448.1547f, 105.05f, 10.1f, false},
        {2, 9, false, 9, 11, 22, 3, true}, // Range with the invert flag
        {3, 2, false, 2, 0, 0, 0, false},  // an unknown type keeps the defaults
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type * 100 + c.channel);
        KeyFrame kf(&host);
        kf.SetParamValue(3054, c.channel);
        kf.SetParamValue(3052, c.type);
        kf.SetParamValue(3055, c.invertRamp ? 1 : 0);
        // The settings of all the matte types are filled in together, so each case also proves
        // that its type reads only its own. The invert flag 3049 is always 1, yet only the range
        // type may take it over.
        kf.SetParamValue(699, 30.0f);
        kf.SetParamValue(700, 200.0f);
        kf.SetParamValue(701, 100.0f);
        kf.SetParamValue(702, 10.0f);
        kf.SetParamValue(104, 11.0f);
        kf.SetParamValue(105, 22.0f);
        kf.SetParamValue(106, 3.0f);
        kf.SetParamValue(3049, 1);
        kf.SetParamValue(115, ParameterValue(colour));
        kf.SetParamValue(771, 4.0f);
        kf.SetParamValue(772, 6.0f);
        const PcParms p = GetMatteParmsFromKeyFrame(&host, kf);
        EXPECT_EQ(c.mode, p.mode);
        EXPECT_FLOAT_EQ(c.low, p.low);
        EXPECT_FLOAT_EQ(c.high, p.high);
        EXPECT_NEAR(c.softness, p.softness, 1e-4); // white - black in floats
        EXPECT_EQ(c.invert, p.invert);
        // Blur and choke are read for the unknown type as well.
        EXPECT_EQ(4.0f, p.blur);
        EXPECT_EQ(6.0f, p.choke);
        EXPECT_FLOAT_EQ(1.125f, p.pixelAspect);
        EXPECT_TRUE(p.stretchIsAmount);
        EXPECT_EQ(5, p.blurQuality);
        if (c.type <= 2) {
            EXPECT_EQ(20, p.color.green);
        }
    }
}

TEST(PixelChooser, RegionParametersFromAKeyFrame) {
    PixWorld source(200, 100);
    struct Case {
        SInt32 choice;
        bool reverse, fields;
        long mode;
        bool invert;
        float centerV, centerH, low, high, softness;
    };
    // Point (0.25, 0.5) of 200 x 100; distances 0.1, 0.3, 0.05 of the width;
    // corners (0.1, 0.2) and (0.6, 0.8).
    const Case cases[] = {
        {0, false, false, 0, false, 50, 50, 20, 60, 10},
        {5, false, false, 11, false, 50, 50, 20, 60, 10},
        {6, true, false, 13, true, 50, 50, 20, 60, 10},
        {7, false, false, 14, false, 50, 50, 15, 75, 5},
        {8, false, false, 18, false, 50, 50, 20, 60, 10},
        {9, false, true, 19, false, 25, 50, 20, 60, 5},
        // Inside rectangle from (20, 20) to (80, 120), widened: 61 x 101.
        {1, false, false, 12, false, 50, 70, -2, 30.5f, 2},
        {10, false, false, 12, false, 50, 70, -2, 30.5f, 2},
        {2, true, false, 12, false, 50, 70, -2, 30.5f, 2}, // reversed outside is inside
        {1, true, false, 12, true, 50, 70, -2, 30.5f, 2},
        {3, false, false, 11, false, 50, 70, -2, 30.5f, 2},
        {4, false, false, 11, true, 50, 70, -2, 30.5f, 2},
        // Fields: the corners' rows are doubled, then the centre and softness halved.
        // (the doubled rectangle is now taller than wide).
        {1, false, true, 12, false, 50, 70, -2, 50.5f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice * 10 + c.reverse + 2 * c.fields);
        TestHost host;
        // In the last case the rows 20 to 80 double to 40 to 160, so the widened box is 121 high
        // and 101 wide and the half extent is 101 / 2 = 50.5. The centre row 100 is halved back to
        // 50 and the softness to 1, but low keeps the full -2.
        host.fFieldRendering = c.fields;
        KeyFrame kf(&host);
        kf.SetParamValue(3053, c.choice);
        kf.SetParamValue(3057, c.reverse ? 1 : 0);
        kf.SetParamValue(144, 0.0f);
        kf.SetParamValue(113, 0.25f);
        kf.SetParamValue(114, 0.5f);
        kf.SetParamValue(107, 0.1f);
        kf.SetParamValue(108, 0.3f);
        kf.SetParamValue(109, 0.05f);
        kf.SetParamValue(110, 15.0f);
        kf.SetParamValue(111, 75.0f);
        kf.SetParamValue(112, 5.0f);
        kf.SetParamValue(694, 0.1f);
        kf.SetParamValue(695, 0.2f);
        kf.SetParamValue(696, 0.6f);
        kf.SetParamValue(697, 0.8f);
        kf.SetParamValue(698, 2.0f);
        const PcParms p = GetRegionParmsFromKeyFrame(&host, kf, source);
        // Choice 0 chooses everything, so its other fields have no effect and are not compared.
        EXPECT_EQ(c.mode, p.mode);
        if (c.mode == 0)
            continue;
        // Reverse flips the choice's own sense: an outside rectangle reversed is an inside one,
        // and an inside one reversed is inverted.
        EXPECT_EQ(c.invert, p.invert);
        // The first field moves the rows down by half a pixel.
        const float fieldOffset = c.fields ? 0.5f : 0.0f;
        // Choices 8 and 9 are defined by two points, compared further down, and not by a centre.
        if (c.choice != 8 && c.choice != 9) {
            EXPECT_FLOAT_EQ(c.centerV + fieldOffset, p.center.y);
            EXPECT_FLOAT_EQ(c.centerH, p.center.x);
        }
        EXPECT_FLOAT_EQ(c.low, p.low);
        EXPECT_FLOAT_EQ(c.high, p.high);
        EXPECT_FLOAT_EQ(c.softness, p.softness);
        if (c.choice == 8 || c.choice == 9) {
            // With fields the points keep their doubled rows, 2 * 20 and 2 * 80, because unlike a
            // centre they are not halved again. The field offset still applies.
            EXPECT_FLOAT_EQ((c.fields ? 40 : 20) + fieldOffset, p.point1.y);
            EXPECT_FLOAT_EQ(20, p.point1.x);
            EXPECT_FLOAT_EQ((c.fields ? 160 : 80) + fieldOffset, p.point2.y);
            EXPECT_FLOAT_EQ(120, p.point2.x);
        }
    }

    // A rectangle beyond all four edges chooses the whole frame; distances
    // to a point are measured in square pixels.
    TestHost host;
    host.fAspectY = 540;
    KeyFrame kf(&host);
    kf.SetParamValue(3053, 1);
    kf.SetParamValue(694, -0.5f);
    kf.SetParamValue(695, -0.5f);
    kf.SetParamValue(696, 1.5f);
    kf.SetParamValue(697, 1.5f);
    kf.SetParamValue(698, 2.0f);
    EXPECT_EQ(0, GetRegionParmsFromKeyFrame(&host, kf, source).mode);
    // An oval with the same corners stays an oval.
    kf.SetParamValue(3053, 3);
    EXPECT_EQ(11, GetRegionParmsFromKeyFrame(&host, kf, source).mode);
    kf.SetParamValue(3053, 5);
    kf.SetParamValue(108, 0.45f);
    // 0.45 * 200 is 90 pixels, which the pixel aspect of 1.125 turns into 80.
    EXPECT_FLOAT_EQ(80, GetRegionParmsFromKeyFrame(&host, kf, source).high);

    // Built from the key frame as it now stands, with choice 5, so the mode is 11.
    RegionChooser fromKeys(&host, kf, source);
    EXPECT_EQ(11, fromKeys.GetMode());
    EXPECT_TRUE(fromKeys.GetChoosebyLoc());
}

} // namespace

// Ranges and softness far outside what a frame needs, or not numbers at all,
// saturate instead of wrapping; the sanitizer build sees the conversions.
TEST(PixelChooser, PlaceChoosersTakeHugeAndNaNValues) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Close to the largest float, so doubling it or adding the softness to it already overflows to
    // infinity.
    const float huge = 3.0e38f;
    // The last case has an ordinary range, so only the centre set in the loop is out of the
    // ordinary there.
    const PcParms cases[] = {
        Range(11, nan, nan, 0),      Range(12, -huge, huge, huge), Range(13, 0, huge, -huge),
        Range(11, -huge, huge, nan), Range(12, 2, 10, nan),        Range(11, 0, 10, 2, true),
    };
    PixWorld source(5, 4);
    for (const PcParms& parms : cases) {
        SCOPED_TRACE(parms.mode);
        PcParms p = parms;
        // The row of the centre is not a number and its column is huge, in addition to the odd
        // ranges.
        p.center = At(nan, huge);
        PixelChooser chooser(0, p, source, nullptr, 100.0f, nullptr);
        EXPECT_TRUE(chooser.IsValid());
        // The outcome may be any of the three; what counts is that construction ends with a valid
        // chooser in a definite state.
        EXPECT_TRUE(chooser.GetChoosebyLoc() || chooser.GetChooseNone() || chooser.GetChooseAll());
    }
}
