// The rays' linear and angular scale maps: the closed fixed table, bumps,
// the angle about the centre and the radial falloff of the scaling.
#include "render/rays/ScaleMaps.h"

#include "TestHost.h"
#include "image/PixWorld.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zkt;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Rounds to the nearest 16.16 step, so At(30.5, 30.5) holds 1998848 in both fields; a plain cast
// would truncate instead.
FixedPoint At(double x, double y) {
    return {Fixed(std::lround(x * 65536)), Fixed(std::lround(y * 65536))};
}

} // namespace

TEST(LinearScaleMap, FixedTableClampsAndRounds) {
    const struct {
        float value;
        SInt32 want;
    } cases[] = {{-0.2f, 0}, {1.0f, 0x10000}, {3.5f, 0x10000}, {0.5f, 0x8000}, {0.25f, 0x4000}};
    // Values outside 0 to 1 are clamped, so 3.5 ends at 0x10000 just as 1.0 does. The loop reads
    // five entries from a map of four because closing without wrap adds one.
    for (const auto& c : cases) {
        LinearScaleMap m;
        m.Init(4, c.value, false, nullptr);
        m.BuildFixedTable();
        for (long i = 0; i < 5; ++i)
            EXPECT_EQ(c.want, m.FixedValue(i)) << c.value << " entry " << i;
    }
}

TEST(LinearScaleMap, ClosingRepeatsTheFirstOrTheLastEntry) {
    constexpr long N = 8;
    const float step = float(2 * kPi / N);
    LinearScaleMap wrapped;
    wrapped.Init(N, 0, true, nullptr);
    wrapped.AddShapedBump(0.5f, 0, step, 1); // entry 0 only
    wrapped.BuildFixedTable();
    EXPECT_EQ(N + 2, long(wrapped.GetLength()));
    EXPECT_EQ(0x8000, wrapped.FixedValue(0));
    EXPECT_EQ(0x8000, wrapped.FixedValue(N));
    EXPECT_EQ(0x8000, wrapped.FixedValue(N + 1));

    LinearScaleMap open;
    open.Init(N, 0, false, nullptr);
    open.AddShapedBump(0.5f, (N - 1) * step, step, 1); // entry N-1 only
    open.BuildFixedTable();
    EXPECT_EQ(N + 1, long(open.GetLength()));
    EXPECT_EQ(0x8000, open.FixedValue(N - 1));
    // Entry 0 stays at 0, so the 0x8000 in entry 8 can only be a repeat of entry 7; a wrapped
    // table would hold 0 here.
    EXPECT_EQ(0x8000, open.FixedValue(N));
    EXPECT_EQ(0, open.FixedValue(0));
}

TEST(LinearScaleMap, BumpsBySoftness) {
    constexpr long N = 1440;
    auto fresh = [] {
        LinearScaleMap m;
        m.Init(N, 0.25f, true, nullptr);
        return m;
    };
    for (const auto& [softness, width] : {std::pair{1.5f, 0.1f}, std::pair{0.5f, -0.1f}}) {
        LinearScaleMap m = fresh();
        m.AddBump(1, 1, softness, width);
        for (long i = 0; i < N + 2; ++i)
            ASSERT_EQ(0.25f, m.Value(i)) << softness << " " << width << " at " << i;
    }
    // Softness 0: a constant on the N entries, not on the repeated ones.
    LinearScaleMap flat = fresh();
    // Entry 0 gets 0.25 + 0.5 = 0.75 although the bump sits at 1 radian, so angle and width play
    // no part at softness 0. Without a BuildFixedTable call the closing entries still show the
    // value from Init.
    flat.AddBump(0.5f, 1, 0, 0.1f);
    EXPECT_EQ(0.75f, flat.Value(0));
    EXPECT_EQ(0.75f, flat.Value(N - 1));
    EXPECT_EQ(0.25f, flat.Value(N));
    EXPECT_EQ(0.25f, flat.Value(N + 1));

    // Softness 0.25 at angle 0: half width 0.51 w / 0.26, linear, spilling
    // onto the last entries.
    const float width = 0.01f;
    // For a width of 0.01 this is about 4.5 entries, so the bump adds 1 - 1 / 4.5 = 0.78 at
    // entries 1 and N - 1 and 0.56 at N - 2. Entry long(half) + 2 = 6 lies outside it.
    const double half = N * (0.51 * width / 0.26) / (2 * kPi);
    LinearScaleMap bump = fresh();
    bump.AddBump(1, 0, 0.25f, width);
    EXPECT_NEAR(1.25, bump.Value(0), 1e-6);
    EXPECT_NEAR(0.25 + (1 - 1 / half), bump.Value(1), 1e-5);
    EXPECT_NEAR(0.25 + (1 - 1 / half), bump.Value(N - 1), 1e-5);
    EXPECT_NEAR(0.25 + (1 - 2 / half), bump.Value(N - 2), 1e-5);
    EXPECT_EQ(0.25f, bump.Value(long(half) + 2));
    EXPECT_EQ(0.25f, bump.Value(N - long(half) - 2));

    // Softness 0.75: half width 0.5 w and exponent 0.51 / 0.26.
    LinearScaleMap soft = fresh();
    const double centre = 100.0 * 2 * kPi / N, halfWidth = 10.0 * 2 * kPi / N;
    // The peak is entry 100 and the half width ten entries, so entry 105 lies half way out and
    // gets 0.5 to the power 1.96, about 0.257. At entry 110 the bump has just reached zero.
    soft.AddBump(1, float(centre), 0.75f, float(2 * halfWidth));
    EXPECT_NEAR(0.25 + std::pow(0.5, 0.51 / 0.26), soft.Value(105), 1e-4);
    EXPECT_EQ(0.25f, soft.Value(110));
}

TEST(Fix24ArcTan2Degrees, Quadrants) {
    // Angles are degrees times 256, so straight down gives 90 * 256 = 23040, and the negative x
    // axis counts as +180, not -180. The tolerance of 40 is about 0.16 degrees, less than a
    // quarter-degree entry.
    const struct {
        SInt32 y, x, want;
    } cases[] = {{0, 2560, 0},           {2560, 0, 23040},     {0, -2560, 46080},
                 {-2560, 0, -23040},     {2560, 2560, 11520},  {2560, -2560, 34560},
                 {-2560, -2560, -34560}, {-2560, 2560, -11520}};
    for (const auto& c : cases)
        EXPECT_NEAR(c.want, Fix24ArcTan2Degrees(c.y, c.x), 40) << c.y << " " << c.x;
    // Below the centre the angle grows towards +y, the image's downward direction.
    EXPECT_NEAR(std::atan2(1.0, 3.0) * 180 / kPi * 256, Fix24ArcTan2Degrees(256, 768), 8);
}

namespace {

// A width x height opaque white image scaled by a map on the given table
// value, centred on pixel (cx, cy).
struct Scaled {
    TestHost host;
    PixWorld world;
    AngularScaleMap map;
    Scaled(SInt32 width, SInt32 height, float value, float inner, float radius, float outer,
           bool uniform, double cx, double cy)
        : world(width, height) {
        host.fAspectX = 640;
        host.fAspectY = 480;
        world.Fill(EnginePixel::White);
        map.Setup(value, &host, inner, radius, outer, uniform);
        map.BuildFixedTable();
        // The added half puts the centre in the middle of pixel (cx, cy), so a pixel ten columns
        // away lies at distance 10 exactly.
        map.SetCenter(At(cx + 0.5, cy + 0.5));
        map.SetStretch(1, 1);
    }
    int Alpha(SInt32 x, SInt32 y) const { return world.Line(y)[x].alpha; }
};

} // namespace

TEST(AngularScaleMap, RadialFalloffAroundTheTableValue) {
    Scaled s(61, 61, 0.0f, 10, 20, 30, false, 30, 30);
    s.map.ScaleWorld(s.world, 1.0f, 0);
    constexpr int M = kEngineChannelMax;
    EXPECT_EQ(M, s.Alpha(30, 30));
    EXPECT_EQ(M, s.Alpha(40, 30)); // at the inner radius
    EXPECT_NEAR(M / 2, s.Alpha(45, 30), M / 50 + 1);
    EXPECT_EQ(0, s.Alpha(50, 30)); // the table value from the radius on
    EXPECT_EQ(0, s.Alpha(60, 30));
    EXPECT_EQ(0, s.Alpha(0, 0));

    // A table value of 0.5 shows both ramps: distance 20 gives the table value itself, which then
    // falls to 0 at 30, so distance 25 gives 0.5 * 0.5 = 0.25.
    Scaled half(61, 61, 0.5f, 10, 20, 30, false, 30, 30);
    half.map.ScaleWorld(half.world, 1.0f, 0);
    EXPECT_EQ(M, half.Alpha(30, 38));
    EXPECT_NEAR(M / 2, half.Alpha(30, 50), 1);
    EXPECT_NEAR(M / 4, half.Alpha(30, 55), M / 50 + 1);
    EXPECT_EQ(0, half.Alpha(30, 0)); // beyond the outer radius
}

TEST(AngularScaleMap, UniformIgnoresTheRadii) {
    Scaled s(41, 41, 0.5f, 5, 6, 7, true, 20, 20);
    s.map.ScaleWorld(s.world, 1.0f, 0);
    for (SInt32 y = 0; y < 41; y += 10)
        for (SInt32 x = 0; x < 41; x += 10)
            EXPECT_NEAR(kEngineChannelMax / 2, s.Alpha(x, y), 1) << x << " " << y;
}

TEST(AngularScaleMap, AnglesPickTheirQuarterDegreeEntries) {
    // Only the entries about 90 degrees (straight below) are 1.
    Scaled s(41, 41, 0.0f, 0, 0, 0, true, 20, 20);
    s.map.AddShapedBump(1, float(kPi / 2), float(3 * 2 * kPi / 1440), 0);
    // The constructor built the fixed table before the bump was added, so it is built again to
    // take the bump in.
    s.map.BuildFixedTable();
    s.map.ScaleWorld(s.world, 1.0f, 0);
    EXPECT_EQ(kEngineChannelMax, s.Alpha(20, 35));
    EXPECT_EQ(0, s.Alpha(20, 5));
    EXPECT_EQ(0, s.Alpha(35, 20));
    EXPECT_EQ(0, s.Alpha(5, 20));
}

TEST(AngularScaleMap, TransparentPixelsStayAndBiasIsClamped) {
    Scaled s(21, 1, 0.5f, 0, 0, 0, true, 10, 0);
    // Cleared after the constructor, whose Fill would overwrite it. The bias must not give this
    // pixel any alpha, while its neighbour stops at full scale.
    s.world.Line(0)[3].alpha = 0;
    s.map.ScaleWorld(s.world, 1.0f, 100000);
    EXPECT_EQ(0, s.Alpha(3, 0));
    EXPECT_EQ(kEngineChannelMax, s.Alpha(4, 0));
}

TEST(AngularScaleMap, WideFramesKeepTheirDistances) {
    // 4400 and 4800 pixels from the centre: beyond 4096 the squared
    // distance needs more than 32 bits.
    Scaled s(5000, 1, 0.0f, 4500, 4600, 4700, false, 0, 0);
    s.map.ScaleWorld(s.world, 1.0f, 0);
    EXPECT_EQ(kEngineChannelMax, s.Alpha(4400, 0));
    EXPECT_EQ(kEngineChannelMax, s.Alpha(4499, 0));
    EXPECT_EQ(0, s.Alpha(4600, 0));
    EXPECT_EQ(0, s.Alpha(4800, 0));
    EXPECT_NEAR(kEngineChannelMax / 2, s.Alpha(4550, 0), kEngineChannelMax / 50 + 1);
}

TEST(AngularScaleMap, CoincidingRadiiGiveFullStrengthAtTheRadius) {
    // Both ramps have zero length, where interpolating would divide by zero. Distance 9 is full,
    // 10 takes the table's 0.5 and 11 is already 0.
    Scaled s(41, 1, 0.5f, 10, 10, 10, false, 0, 0);
    s.map.ScaleWorld(s.world, 1.0f, 0);
    EXPECT_EQ(kEngineChannelMax, s.Alpha(9, 0));
    EXPECT_NEAR(kEngineChannelMax / 2, s.Alpha(10, 0), 1);
    EXPECT_EQ(0, s.Alpha(11, 0));
}
