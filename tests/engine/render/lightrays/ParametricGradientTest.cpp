// The gradient's colour table: colour spaces, point placement, loops and
// offset, crossfade, the HSL adjustment, the colour map and the preview.
#include "render/lightrays/ParametricGradient.h"

#include "PixelGrids.h"
#include "RefusedAllocations.h"
#include "foundation/LException.h"
#include "image/ChannelProcessMap.h"
#include "image/PixWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace zkt;
using pixtest::Argb;
using pixtest::Channels;
using pixtest::kFull;
using pixtest::Pixel;

namespace {

using Channel = EngineChannel;

// Levels are in channel units from 0 to kFull, and the pixel is opaque, so a grey ramp can be
// checked by reading a single colour channel.
EnginePixel Grey(int v) {
    return EnginePixel(Channel(kFull), Channel(v), Channel(v), Channel(v));
}
// Alpha comes last here and defaults to opaque, but EnginePixel and the Argb literals in the
// expectations put it first: Rgb(1, 2, 3, 4) reads back as {4, 1, 2, 3}.
EnginePixel Rgb(int r, int g, int b, int a = kFull) {
    return EnginePixel(Channel(a), Channel(r), Channel(g), Channel(b));
}

// The defaults describe a plain gradient: RGB, points spread over 0 to 1, one pass, no adjustment
// and no crossfade. A test sets just the fields it examines, so a changed default would shift the
// expected values in many tests at once.
struct Settings {
    ColorSpace space = eColorSpaceRGB;
    float black = 0, white = 1, squeeze = 0, ease = 0;
    float hue = 0, saturation = 0, lightness = 0;
    float loops = 1, offset = 0;
    GradientLoopMode mode = eGradientLoopOff;
    float crossfade = 0;
};

// Colours go in after construction and in the order of the vector, which fixes their order along
// the gradient. No table is built here; that waits for MakeColorTable or a render call.
std::unique_ptr<ParametricGradient> Make(const Settings& s,
                                         const std::vector<EnginePixel>& colors) {
    auto g = std::make_unique<ParametricGradient>(s.space, s.black, s.white, s.squeeze, s.ease,
                                                  s.hue, s.saturation, s.lightness, s.loops,
                                                  s.offset, s.mode, s.crossfade);
    for (const EnginePixel& c : colors)
        g->AddColor(c);
    return g;
}

// This rebuilds the gradient's own table at the given size, hence the non-const reference. The
// result is a copy, so a test can hold tables of two sizes from one gradient, where a pointer from
// ColorTable() would only show the current one.
std::vector<Argb> Table(ParametricGradient& g, UInt32 size) {
    g.MakeColorTable(size);
    std::vector<Argb> out;
    for (UInt32 i = 0; i < size; ++i)
        out.push_back(Channels(g.ColorTable()[i]));
    return out;
}

// Halves go up, so 127.5 becomes 128. The expected values have to round this way or they drift
// from the table by one step.
double RoundHalfUp(double v) {
    return std::floor(v + 0.5);
}

// A grey ramp through the given levels, built as the gradient is meant to
// be: three evenly spaced points per pair, straight lines between them.
double GreyRampAt(const std::vector<double>& levels, double t) {
    // Each pair adds its start, one third and two thirds, but not its end, because the next pair
    // starts there. The last level is added once after the loop, so n levels give 3(n - 1) + 1
    // points. At least two levels are needed, or there is no segment to interpolate in.
    std::vector<double> points;
    for (size_t i = 0; i + 1 < levels.size(); ++i)
        for (int j = 0; j < 3; ++j)
            points.push_back(RoundHalfUp(levels[i] + (levels[i + 1] - levels[i]) * j / 3));
    points.push_back(levels.back());
    const double span = double(points.size() - 1);
    if (t <= 0)
        return points.front();
    // Returning early at 1 also keeps the index in range: at t = 1, k would be the last point and
    // points[k + 1] would lie past the end.
    if (t >= 1)
        return points.back();
    // With levels 0 and 255 the points are 0, 85, 170 and 255 and the span is 3. For t = 0.5, t *
    // span is 1.5, so k is 1, f is 0.5, and 85 + 85 * 0.5 = 127.5 rounds to 128.
    const size_t k = size_t(t * span);
    const double f = t * span - double(k);
    return RoundHalfUp(points[k] + (points[k + 1] - points[k]) * f);
}

// Channels are compared in Argb order, so a failure on channel 0 means alpha, 1 red, 2 green and 3
// blue.
void ExpectNear(const Argb& want, const Argb& got, int tolerance, const char* what) {
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(want[c], got[c], tolerance) << what << " channel " << c;
}

TEST(ParametricGradient, DefaultsPutTheColoursAtTheEndsAndEvenlyBetween) {
    const EnginePixel a = Rgb(0, kFull, kFull / 2, kFull / 3);
    const EnginePixel b = Rgb(kFull, kFull / 7, 0);
    const EnginePixel c = Rgb(0, kFull, kFull / 4);
    auto g = Make(Settings(), {a, b, c});
    // With 1024 entries no index falls exactly on 0.5 (that would be entry 511.5), so only the two
    // ends can be compared exactly. The table of five covers the middle colour.
    const auto big = Table(*g, 1024);
    EXPECT_EQ(Channels(a), big.front());
    EXPECT_EQ(Channels(c), big.back());
    // Five entries land on 0, 1/4, 1/2, 3/4, 1: the middle one is colour 2.
    const auto small = Table(*g, 5);
    EXPECT_EQ(Channels(a), small[0]);
    EXPECT_EQ(Channels(b), small[2]);
    EXPECT_EQ(Channels(c), small[4]);
    // Two pairs of colours give three points each, and the final colour adds one: 2 * 3 + 1 = 7.
    EXPECT_EQ(7u, g->PointCount());
}

// Red to blue: RGB goes through a dark purple, HSL and HSV the shorter
// way round the hue circle through magenta, never through green.
struct SpaceCase {
    ColorSpace space;
    Argb middle;
};

TEST(ParametricGradient, EachColourSpaceInterpolatesItsOwnWay) {
    // For kFull = 255 this is 127 + 1 = 128; for 32768 it is 16384 + 0.
    const int half = kFull / 2 + (kFull % 2); // 127.5 rounds up; 0x8000 halves exactly
    const SpaceCase cases[] = {
        {eColorSpaceRGB, {half, half, 0, half}},
        {eColorSpaceHSL, {kFull, kFull, 0, kFull}},
        {eColorSpaceHSV, {kFull, kFull, 0, kFull}},
    };
    for (const SpaceCase& c : cases) {
        Settings s;
        s.space = c.space;
        // From transparent red to opaque blue: RGB blends the alpha, the
        // other spaces give full alpha.
        auto g = Make(s, {Rgb(kFull, 0, 0, 0), Rgb(0, 0, kFull)});
        // Three entries lie at 0, 0.5 and 1, so t[1] is the exact midpoint. In HSL and HSV that is
        // hue 300, halfway from 360 down to 240, which is full red and full blue.
        const auto t = Table(*g, 3);
        ExpectNear(c.middle, t[1], 1, "middle");
        EXPECT_EQ((Argb{kFull, 0, 0, kFull}), t[2]) << int(c.space);
    }
}

TEST(ParametricGradient, HslAndHsvTreatGreyAsHueZero) {
    // Grey to blue (hue 240): the hue runs from 360 down to 240, so the
    // middle has red in it and no green.
    for (ColorSpace space : {eColorSpaceHSL, eColorSpaceHSV}) {
        Settings s;
        s.space = space;
        auto g = Make(s, {Grey(kFull / 2), Rgb(0, 0, kFull)});
        // Halfway, the hue is 300 and the saturation half, so red and blue stand above green. The
        // kFull / 8 margin rules out a near-grey result without fixing exact values, which differ
        // between the two spaces.
        const Argb mid = Table(*g, 3)[1];
        EXPECT_GT(mid[1], mid[2] + kFull / 8) << int(space);
        EXPECT_GT(mid[3], mid[2] + kFull / 8) << int(space);
    }
}

// Three colours make seven points, with the middle colour at index 3. At ease 0 the first pair's
// inner points sit at 1/6 and 2/6; ease 1 moves each by 1/12 towards the other, ease -1 by 1/12
// apart. Squeeze 0.5 moves points 1 to 3 halfway to 1, so 1/6 becomes 7/12, and -0.5 moves them
// halfway to 0, so 1/6 becomes 1/12. The end points stay at 0 and 1.
TEST(ParametricGradient, EaseAndSqueezeMoveTheInnerPoints) {
    struct Case {
        float ease, squeeze;
        float p1, p2, p3; // p3: the middle colour's own point
    } const cases[] = {
        {0, 0, 1.0f / 6, 2.0f / 6, 0.5f},
        {1, 0, 0.25f, 0.25f, 0.5f},          // each pair's inner points meet
        {-1, 0, 1.0f / 12, 5.0f / 12, 0.5f}, // and part
        {0, 0.5f, 7.0f / 12, 8.0f / 12, 0.75f},
        {0, -0.5f, 1.0f / 12, 2.0f / 12, 0.25f},
    };
    for (const Case& c : cases) {
        Settings s;
        s.ease = c.ease;
        s.squeeze = c.squeeze;
        auto g = Make(s, {Grey(0), Grey(kFull / 2), Grey(kFull)});
        // The table size has no bearing on the expected values, since the checks read point
        // positions and not entries.
        g->MakeColorTable(4);
        EXPECT_FLOAT_EQ(0, g->PointPosition(0));
        EXPECT_NEAR(c.p1, g->PointPosition(1), 1e-6) << c.ease << " " << c.squeeze;
        EXPECT_NEAR(c.p2, g->PointPosition(2), 1e-6) << c.ease << " " << c.squeeze;
        EXPECT_NEAR(c.p3, g->PointPosition(3), 1e-6) << c.ease << " " << c.squeeze;
        EXPECT_FLOAT_EQ(1, g->PointPosition(6));
    }
}

TEST(ParametricGradient, EqualPointsSplitTheTableBetweenTheEndColours) {
    Settings s;
    // With black equal to white every point falls on 0.5 and there is no width to interpolate
    // over. Entry 2 of 5 lies exactly on 0.5 and must take the first colour; entries 3 and 4 take
    // the last. The grey in between must not appear.
    s.black = s.white = 0.5f;
    const EnginePixel a = Rgb(kFull, 0, 0), b = Rgb(0, 0, kFull);
    auto g = Make(s, {a, Grey(kFull / 3), b});
    const auto t = Table(*g, 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Channels(i <= 2 ? a : b), t[i]) << i;
}

TEST(ParametricGradient, WhiteBelowBlackRunsTheGradientBackwards) {
    const std::vector<EnginePixel> colors = {Rgb(kFull, 0, 0), Grey(kFull / 3), Rgb(0, 0, kFull)};
    auto forward = Make(Settings(), colors);
    Settings s;
    // Only the end positions are swapped; the colours are added in the same order as for the
    // forward gradient. Entry i must then match entry 8 - i, give or take one step of rounding.
    s.black = 1;
    s.white = 0;
    auto reversed = Make(s, colors);
    const auto f = Table(*forward, 9), r = Table(*reversed, 9);
    EXPECT_TRUE(reversed->IsReversed());
    EXPECT_EQ(Channels(colors.back()), r.front());
    EXPECT_EQ(Channels(colors.front()), r.back());
    for (int i = 0; i < 9; ++i)
        ExpectNear(f[8 - i], r[i], 1, "mirrored");
}

// Black to white over five entries; the positions each entry should take
// are worked out by hand for every loop mode.
TEST(ParametricGradient, LoopModesAndOffsetPlaceTheEntries) {
    struct Case {
        GradientLoopMode mode;
        float loops, offset;
        double t[5];
    } const cases[] = {
        {eGradientLoopOff, 1, 0, {0, 0.25, 0.5, 0.75, 1}},
        {eGradientLoopOff, 1, 50, {0.625, 0.875, 1, 1, 1}},
        {eGradientLoopOff, -1, 0, {0, 0, 0, 0, 0}},
        {eGradientLoopBackAndForth, 3, 0, {0, 0.75, 0.5, 0.25, 1}},
        {eGradientLoopBackAndForth, -1, 0, {0, 0.25, 0.5, 0.75, 1}},
        {eGradientLoopBackAndForth, 1, 50, {0.625, 0.875, 0.875, 0.625, 0.375}},
        {GradientLoopMode(7), 2, 0, {0, 0.5, 1, 1, 1}}, // unknown modes clamp
    };
    for (const Case& c : cases) {
        Settings s;
        s.mode = c.mode;
        s.loops = c.loops;
        s.offset = c.offset;
        auto g = Make(s, {Grey(0), Grey(kFull)});
        const auto t = Table(*g, 5);
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR(GreyRampAt({0, double(kFull)}, c.t[i]), t[i][1], 1)
                << int(c.mode) << " loops " << c.loops << " offset " << c.offset << " entry " << i;
    }
}

// Going forward, the position wraps to its fraction, but a positive whole number stays at 1: two
// loops give 0, 0.5, 1, 1.5 and 2, read as 0, 0.5, 1, 0.5 and 1. With offset -50 entry 0 is at
// -0.625, which wraps to 0.375.
TEST(ParametricGradient, ForwardLoopClosesOnTheFirstColour) {
    struct Case {
        float loops, offset;
        double t[5]; // on the ramp black, white, black
    } const cases[] = {
        {2, 0, {0, 0.5, 1, 0.5, 1}},
        {1, -50, {0.375, 0.625, 0.875, 0.125, 0.375}},
    };
    for (const Case& c : cases) {
        Settings s;
        s.mode = eGradientLoopForward;
        s.loops = c.loops;
        s.offset = c.offset;
        s.crossfade = 60; // dropped by the loop
        auto g = Make(s, {Grey(0), Grey(kFull)});
        const auto t = Table(*g, 5);
        // Two colours were added; the third is the first colour appended again to close the loop.
        // That is why the expected ramp is black, white, black.
        EXPECT_EQ(3u, g->ColorCount());
        EXPECT_EQ(0, g->Crossfade());
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR(GreyRampAt({0, double(kFull), 0}, c.t[i]), t[i][1], 1)
                << c.loops << " " << c.offset << " entry " << i;
    }
    // Two runs over nine entries: each ends on the colour the next starts with.
    Settings s;
    s.mode = eGradientLoopForward;
    s.loops = 2;
    auto g = Make(s, {Rgb(kFull, 0, 0), Rgb(0, 0, kFull)});
    // Entry i is at i / 8 * 2 = i / 4, so entry 2 is halfway through the first run, on blue, and
    // entry 4 is at its end, on the appended red.
    const auto t = Table(*g, 9);
    EXPECT_EQ((Argb{kFull, kFull, 0, 0}), t[4]);
    EXPECT_EQ((Argb{kFull, 0, 0, kFull}), t[2]);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(t[i], t[i + 4]) << i;
    // The entry at the end of a run is the appended colour itself; in HSL
    // only the points made by interpolation get full alpha.
    s.space = eColorSpaceHSL;
    // The first colour is transparent red, so alpha tells its two uses apart. Entry 0 reads the
    // first pair's start point, which comes out opaque, while entries 4 and 8 read the appended
    // point with its own alpha of 0.
    auto hsl = Make(s, {Rgb(kFull, 0, 0, 0), Rgb(0, 0, kFull)});
    const auto h = Table(*hsl, 9);
    EXPECT_EQ((Argb{kFull, kFull, 0, 0}), h[0]);
    EXPECT_EQ((Argb{0, kFull, 0, 0}), h[4]);
    EXPECT_EQ((Argb{0, kFull, 0, 0}), h[8]);
    // Full gradients take no further colour.
    auto full = Make(s, std::vector<EnginePixel>(8, Grey(3)));
    full->MakeColorTable(4);
    EXPECT_EQ(8u, full->ColorCount());
}

// The fade adds a mix point at each end, so two colours give 4 + 2 = 6 points. At 50 the original
// points are squeezed into 0.25 to 0.75, which puts entry 1 on black and entry 3 on white. At 100
// they all meet at 0.5, where entry 2 takes the white side. With kFull = 255 the mix is 128 and
// entry 1 is 64.
TEST(ParametricGradient, CrossfadeFadesBothEndsIntoTheMixOfTheEndColours) {
    const int mix = kFull / 2 + (kFull % 2); // black and white halfway
    struct Case {
        float crossfade;
        double want[5];
    } const cases[] = {
        // All points meet in the middle: mix, down to black at the middle,
        // then from white back to the mix.
        {100,
         {double(mix), RoundHalfUp(mix / 2.0), double(kFull), RoundHalfUp((kFull + mix) / 2.0),
          double(mix)}},
        // Half way: black at a quarter, white at three quarters.
        {50, {double(mix), 0, double(mix), double(kFull), double(mix)}},
    };
    for (const Case& c : cases) {
        Settings s;
        s.crossfade = c.crossfade;
        auto g = Make(s, {Grey(0), Grey(kFull)});
        const auto t = Table(*g, 5);
        EXPECT_EQ(6u, g->PointCount());
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR(c.want[i], t[i][1], 1) << c.crossfade << " entry " << i;
    }
}

// Hue is in degrees and wraps, so 480 acts as 120 and turns red to green. Pure red has half
// lightness: adding 50 reaches white, while taking all its saturation leaves a mid grey. The alpha
// of kFull / 3 must come through unchanged in every case.
TEST(ParametricGradient, HueSaturationAndLightnessAdjustEveryEntry) {
    const int grey = kFull == 255 ? 127 : kFull / 2; // lightness of pure red, truncated
    struct Case {
        float hue, saturation, lightness;
        Argb want;
    } const cases[] = {
        {120, 0, 0, {kFull / 3, 0, kFull, 0}},        {-120, 0, 0, {kFull / 3, 0, 0, kFull}},
        {480, 0, 0, {kFull / 3, 0, kFull, 0}}, // wrapped once
        {0, -100, 0, {kFull / 3, grey, grey, grey}},  {0, 0, -100, {kFull / 3, 0, 0, 0}},
        {0, 0, 50, {kFull / 3, kFull, kFull, kFull}},
    };
    for (const Case& c : cases) {
        Settings s;
        s.hue = c.hue;
        s.saturation = c.saturation;
        s.lightness = c.lightness;
        const EnginePixel red = Rgb(kFull, 0, 0, kFull / 3);
        // Both ends are the same red, so interpolation adds nothing and all three entries must
        // equal the adjusted colour.
        auto g = Make(s, {red, red});
        const auto t = Table(*g, 3);
        for (const Argb& e : t)
            ExpectNear(c.want, e, 1, "adjusted");
    }
}

TEST(ParametricGradient, SmallTablesAndSpareColours) {
    auto g = Make(Settings(), {Grey(10), Grey(200)});
    // A single entry has no last index to divide by (size - 1 is 0), so it must simply land on the
    // first colour.
    const auto one = Table(*g, 1);
    EXPECT_EQ(Channels(Grey(10)), one[0]);
    g->MakeColorTable(0);
    EXPECT_EQ(0u, g->TableSize());
    // No colours at all: an opaque black table.
    auto none = Make(Settings(), {});
    EXPECT_EQ(Channels(EnginePixel()), Table(*none, 2)[1]);
    // The gradient already holds two colours, so six of these nine are taken and the remaining
    // three ignored, leaving the count at eight.
    for (int i = 0; i < 9; ++i)
        g->AddColor(Grey(i));
    EXPECT_EQ(8u, g->ColorCount());
}

TEST(ParametricGradient, CopiesOwnTheirTables) {
    auto g = Make(Settings(), {Rgb(kFull, 0, 0), Rgb(0, kFull, 0)});
    g->MakeColorTable(16);
    ParametricGradient copy(*g);
    ASSERT_NE(nullptr, copy.ColorTable());
    EXPECT_NE(g->ColorTable(), copy.ColorTable());
    // The expected entries are taken from the copy before the original changes, as values and not
    // as a pointer into either table.
    const auto before = Table(copy, 16);
    g->MakeColorTable(4);
    // The original is rebuilt at another size and then destroyed, so a copy that shared its table
    // would not keep its 16 entries.
    g.reset();
    ParametricGradient assigned(eColorSpaceHSV, 0, 1, 0, 0, 0, 0, 0, 1, 0, eGradientLoopOff, 0);
    assigned = copy;
    EXPECT_EQ(16u, assigned.TableSize());
    EXPECT_NE(copy.ColorTable(), assigned.ColorTable());
    for (UInt32 i = 0; i < 16; ++i)
        EXPECT_EQ(before[i], Channels(assigned.ColorTable()[i])) << i;
    // Copying a gradient whose table was never built must give a null table of size 0. The
    // temporary from Make lives until the end of this statement, so the source is still alive
    // while it is copied.
    ParametricGradient empty(*Make(Settings(), {Grey(1), Grey(2)}));
    EXPECT_EQ(nullptr, empty.ColorTable());
    EXPECT_EQ(0u, empty.TableSize());
}

TEST(ParametricGradient, ARefusedTableThrowsAndLeavesTheDestination) {
    auto g = Make(Settings(), {Grey(0), Grey(kFull)});
    PixWorld src(2, 2), dst(2, 2);
    pixtest::FillWorld(src, Grey(kFull / 4));
    pixtest::FillWorld(dst, Rgb(1, 2, 3, 4));
    {
        // The refusal is confined to this block, so it has ended before the checks below run.
        ScopedNothrowNewRefusal refuse;
        try {
            g->RenderColorMap(src, dst, eInputRed, nullptr, nullptr);
            ADD_FAILURE() << "no exception";
        } catch (const LException& e) {
            EXPECT_EQ(memFullErr, e.GetErrorCode());
        }
    }
    EXPECT_EQ(nullptr, g->ColorTable());
    EXPECT_EQ((Argb{4, 1, 2, 3}), pixtest::At(dst, 1, 1));
}

// Red runs down and blue up the table, so each pick shows its index.
class ColorMap : public ::testing::Test {
protected:
    void SetUp() override {
        fGradient = Make(Settings(), {Rgb(kFull, 0, 0), Rgb(0, 0, kFull)});
        pixtest::FillWorld(fDst, Rgb(9, 9, 9, 9));
    }
    std::unique_ptr<ParametricGradient> fGradient;
    PixWorld fSrc{3, 2}, fDst{3, 2};
};

// The picks follow the values of InputChannelChoice: luma, red, green, blue, then the same four
// inverted. In 8 bits the inverse is 255 minus the value, so luma 90 gives 165 and red 200 gives
// 55. Reordering the enum would break this pairing.
TEST_F(ColorMap, EachChannelPicksItsEntryAndKeepsTheSourceAlpha) {
#if ZKT_IS_16BIT
    const EnginePixel source = Rgb(25600, 6400, 1280, 9856);
    // luma (77 * 25600 + 150 * 6400 + 29 * 1280) >> 8 = 11595; 16-bit
    // values index a 4097-entry table by value >> 3.
    const int picks[8] = {11595 >> 3, 3200, 800, 160, (32768 - 11595) >> 3, 896, 3296, 3936};
    // The largest value, 32768, shifted right by 3 gives index 4096, so the table needs 4097
    // entries.
    const UInt32 size = 4097;
#else
    const EnginePixel source = Rgb(200, 50, 10, 77);
    // luma (77 * 200 + 150 * 50 + 29 * 10) >> 8 = 90
    const int picks[8] = {90, 200, 50, 10, 165, 55, 205, 245};
    const UInt32 size = 256;
#endif
    pixtest::FillWorld(fSrc, source);
    for (int channel = 0; channel < 8; ++channel) {
        fGradient->RenderColorMap(fSrc, fDst, InputChannelChoice(channel), nullptr, nullptr);
        ASSERT_EQ(size, fGradient->TableSize());
        const double t = double(picks[channel]) / (size - 1);
        const Argb got = pixtest::At(fDst, 1, 2);
        // The table is opaque throughout, so the source's partial alpha here shows that only the
        // colour comes from the table.
        EXPECT_EQ(source.alpha, got[0]) << channel;
        // Blue rises with the index and red falls, so checking both ties the pixel to one place in
        // the table.
        EXPECT_NEAR(GreyRampAt({0, double(kFull)}, t), got[3], 1) << channel;
        EXPECT_NEAR(GreyRampAt({double(kFull), 0}, t), got[1], 1) << channel;
        EXPECT_EQ(got, pixtest::At(fDst, 0, 0)) << channel;
    }
    // Luma Inverse of white picks the first entry.
    pixtest::FillWorld(fSrc, Rgb(kFull, kFull, kFull, 5));
    // The luma weights 77, 150 and 29 add up to 256, so white has a luma of exactly kFull and its
    // inverse is index 0, pure red.
    fGradient->RenderColorMap(fSrc, fDst, eInputInvertedLuma, nullptr, nullptr);
    EXPECT_EQ((Argb{5, kFull, 0, 0}), pixtest::At(fDst, 0, 1));
}

// Levels run from 0 to 1024, which needs 1025 entries. The map's -40 must pick entry 0 and its
// 3000 entry 1024, not read outside the table. The source supplies only its alpha of 44; its
// colour has no effect.
TEST_F(ColorMap, TheChooserMapPicksFromAClampedLevel) {
    ChannelProcessMap map(2, 3, false, true);
    const SInt32 levels[2][3] = {{0, 512, 1024}, {-40, 3000, 256}};
    const int want[2][3] = {{0, 512, 1024}, {0, 1024, 256}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            map.SetMapValue(y, x, levels[y][x]);
    pixtest::FillWorld(fSrc, Rgb(1, 2, 3, 44));
    fGradient->RenderColorMap(fSrc, fDst, eInputPixelChooser, nullptr, &map);
    EXPECT_EQ(1025u, fGradient->TableSize());
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            const Argb got = pixtest::At(fDst, y, x);
            EXPECT_EQ(44, got[0]);
            EXPECT_NEAR(GreyRampAt({0, double(kFull)}, want[y][x] / 1024.0), got[3], 1)
                << y << "," << x;
        }
}

TEST_F(ColorMap, NoMapOrAnUnknownChannelLeavesTheDestination) {
    pixtest::FillWorld(fSrc, Grey(kFull));
    for (SInt32 channel : {8, 9, -1}) {
        fGradient->RenderColorMap(fSrc, fDst, InputChannelChoice(channel), nullptr, nullptr);
        // The table is built even though no pixel is written, so a null table cannot be taken as
        // the sign that a render did nothing.
        EXPECT_NE(nullptr, fGradient->ColorTable()) << channel;
        EXPECT_EQ((Argb{9, 9, 9, 9}), pixtest::At(fDst, 1, 2)) << channel;
    }
}

TEST_F(ColorMap, RowsMatchWhateverTheStorageOrderAndOnlyTheSourceIsCovered) {
    constexpr SInt32 kDepth = ZKT_IS_16BIT ? 64 : 32;
    std::unique_ptr<PixWorld> bottomUp(pixtest::NewWorldOfDepth(kDepth, 2, 2));
    // The test proves nothing unless the source is stored bottom up, so it stops here otherwise.
    ASSERT_TRUE(bottomUp->IsBottomUp());
    pixtest::Put(*bottomUp, 0, 0, Rgb(0, 0, 0));
    pixtest::Put(*bottomUp, 0, 1, Rgb(0, 0, 0));
    pixtest::Put(*bottomUp, 1, 0, Rgb(kFull, 0, 0));
    pixtest::Put(*bottomUp, 1, 1, Rgb(kFull, 0, 0));
    // Row 0 has no red and picks the first entry, red; row 1 has full red and picks the last,
    // blue. Reading the rows in storage order would swap the two. The source is 2 by 2, so the
    // destination's third column must keep its nines.
    fGradient->RenderColorMap(*bottomUp, fDst, eInputRed, nullptr, nullptr);
    EXPECT_EQ((Argb{kFull, kFull, 0, 0}), pixtest::At(fDst, 0, 0));
    EXPECT_EQ((Argb{kFull, 0, 0, kFull}), pixtest::At(fDst, 1, 1));
    EXPECT_EQ((Argb{9, 9, 9, 9}), pixtest::At(fDst, 1, 2)); // beyond the source
}

TEST(ParametricGradientPreview, EveryRowShowsTheTableAcross) {
    auto g = Make(Settings(), {Rgb(kFull, 0, 0, 0), Rgb(0, 0, kFull)});
    PixWorld strip(4, 3);
    // DrawPreview builds the table at the strip's width, one entry per column. The size is
    // asserted before the loop because the loop indexes the table up to that width.
    g->DrawPreview(strip);
    ASSERT_EQ(4u, g->TableSize());
    for (SInt32 y = 0; y < 3; ++y)
        for (SInt32 x = 0; x < 4; ++x)
            EXPECT_EQ(Channels(g->ColorTable()[x]), pixtest::At(strip, y, x)) << y << "," << x;
    EXPECT_EQ((Argb{0, kFull, 0, 0}), pixtest::At(strip, 2, 0)); // alpha included
}

// Intensity 1024 stands for full light. In 8 bits it is divided by 4, so 10 gives 2, and 1100
// would give 275 but is capped at 255; in 16 bits it is multiplied by 32. With plain alpha off,
// the opacity scales the result by 128 / 256: 1020 gives 255, then 127. Opaque light gives full
// alpha even at intensity 0. The setters build on one another, so their order matters.
TEST(ParametricGradientAlpha, LightLevelsBecomeCoverage) {
    ParametricGradient g(eColorSpaceRGB, 0, 1, 0, 0, 0, 0, 0, 1, 0, eGradientLoopOff, 0);
#if ZKT_IS_16BIT
    EXPECT_EQ(320u, g.AlphaFromIntensity(10));
    EXPECT_EQ(32768u, g.AlphaFromIntensity(1024));
    g.SetPlainLightAlpha(false);
    g.SetLightOpacity(128);
    EXPECT_EQ(16384u, g.AlphaFromIntensity(1024));
    g.SetOpaqueLight(true);
    EXPECT_EQ(32768u, g.AlphaFromIntensity(0));
#else
    EXPECT_EQ(2u, g.AlphaFromIntensity(10));
    EXPECT_EQ(255u, g.AlphaFromIntensity(1100));
    g.SetPlainLightAlpha(false);
    g.SetLightOpacity(128);
    EXPECT_EQ(127u, g.AlphaFromIntensity(1020));
    g.SetOpaqueLight(true);
    EXPECT_EQ(255u, g.AlphaFromIntensity(0));
#endif
}

} // namespace
