/*
 * Tests the light ray map from its helpers up: integer square root and fixed-point arc tangent,
 * then ray count, centre, extents and pixel-to-polar conversion, and finally the light and colour
 * carried along the rays. A scene is configured first, Make then builds a map whose geometry can
 * be read at once, and ComputeMap fills the polar cells. ComputeMap returns true when the host
 * stopped it, so a finished map is one for which it returned false. Map cells are addressed as
 * (radius row, ray column). The closing test covers the bilinear lookups of the plain process map.
 */
#include "render/lightrays/PolarLightRayMap.h"

#include "ScopedProcessorCount.h"
#include "LightFrames.h"
#include "foundation/FixedMath.h"
#include "foundation/LookupTables.h"
#include "image/PixWorld.h"
#include "image/ProcessMap.h"
#include "jobs/LensFlareTestParms.h"
#include "render/noise/GeometricVariance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

using namespace zkt;
using namespace zkt::lightrays;
using lightframes::Rgb;
using lightframes::TestParm;

namespace {

constexpr double kPi = 3.14159265358979323846;

using Map = PolarLightRayMap;

// White, opaque frame with the light in the middle, at (20, 15) for the default size. Ripple
// option 3 is the ripple-free setting the ripple tests use as their baseline, so a test that wants
// ripples chooses 0, 1 or 2 itself.
struct Scene : lightframes::LightFrame {
    Scene(SInt32 w = 40, SInt32 h = 30) : LightFrame(w, h) {
        src.Fill(Rgb(255, 255, 255, 255));
        colors.Fill(Rgb(255, 255, 255, 255));
        Set(kSecondMinInfluence, 1000);
        Option(kRipple, 3);
        Center(float(w) / 2, float(h) / 2);
    }
    // Builds a new map from the scene as it stands, so settings and centre are changed before this
    // call. Tests that read the carried colours pass true.
    std::unique_ptr<Map> Make(bool withColors = false) { return MakeMap<Map>(withColors); }
};

TEST(IntegerSquareRoot, FloorOfTheRoot) {
    EXPECT_EQ(IntegerSquareRoot(0), 0u);
    EXPECT_EQ(IntegerSquareRoot(15), 3u);
    EXPECT_EQ(IntegerSquareRoot(16), 4u);
    // The largest 32-bit input lies just below 65536 squared, so a root that rounds to nearest
    // would give 65536 here.
    EXPECT_EQ(IntegerSquareRoot(4294967295u), 65535u);
    for (UInt32 n = 0; n < (1u << 20); ++n)
        ASSERT_EQ(IntegerSquareRoot(n), UInt32(std::floor(std::sqrt(double(n))))) << n;
    // Every place where the root steps, up to the top of the domain.
    for (uint64_t k = 1; k <= 65535; ++k) {
        const UInt32 sq = UInt32(k * k);
        ASSERT_EQ(IntegerSquareRoot(sq), UInt32(k));
        ASSERT_EQ(IntegerSquareRoot(sq - 1), UInt32(k - 1));
    }
}

TEST(PolarLightRayMap, FixedArcTan2Degrees) {
    gFixedArcTanDegrees.Initialize();
    const SInt32* t = gFixedArcTanDegrees.entries;
    // Entries are degrees in 16.16; index 128 stands for the ratio 128 / 256 = 0.5, about 26.57
    // degrees.
    EXPECT_EQ(t[128], std::lround(std::atan(0.5) * 180 / kPi * 65536));
    EXPECT_EQ(PolarLightRayMap::FixedArcTan2Degrees(0, 0), 0);
    EXPECT_EQ(PolarLightRayMap::FixedArcTan2Degrees(1, 0), 0x5A0000);
    EXPECT_EQ(PolarLightRayMap::FixedArcTan2Degrees(0, -1), 0xB40000);
    // The divisor is one larger than the offset, so 1 / (1 + 1) = 0.5 looks up entry 128 and gives
    // 26.57 - 180 = -153.43 degrees, where the exact angle is -135. The deviation shrinks as the
    // offsets grow.
    EXPECT_EQ(PolarLightRayMap::FixedArcTan2Degrees(-1, -1), t[128] - 0xB40000);
    // Every octant, against the double arc tangent: the table and the +1 on
    // the divisor stay within a hundredth of a degree for 24.8 offsets.
    for (long y = -4000; y <= 4000; y += 37)
        for (long x = -4000; x <= 4000; x += 41) {
            const long Y = y * 256 + 5, X = x * 256 - 3;
            const double ref = std::atan2(double(Y), double(X)) * 180 / kPi;
            const long a = PolarLightRayMap::FixedArcTan2Degrees(Y, X);
            ASSERT_NEAR(double(a) / 65536, ref, 0.01) << y << " " << x;
            ASSERT_GT(a, -0xB40000);
            ASSERT_LE(a, 0xB40000);
        }
}

TEST(PolarLightRayMap, RayCount) {
    struct {
        int quality, choice;
        bool offImage;
        unsigned long rays;
    } cases[] = {
        {2, 0, false, 56}, // 40 x 1.4
        {2, 1, false, 56},
        {2, 3, false, 112}, // 40 x 2.8
        {2, 6, false, 320},
        {2, 9, false, 320}, // larger choices take the finest factor
        {0, 6, false, 56},  // draft quality: the coarsest
        // Off the image: halved here, halved again by the fan, plus 2.
        {2, 1, true, 56 / 4 + 2},
    };
    for (const auto& c : cases) {
        Scene s;
        s.host.fQuality = c.quality;
        s.Option(kPolarResolution, c.choice);
        if (c.offImage)
            s.Center(20, -10);
        auto m = s.Make();
        EXPECT_EQ(m->GetNumRays(), c.rays) << c.quality << " " << c.choice;
        // Columns are 24.8 numbers, so 56 rays give a limit of 56 x 256 = 14336.
        EXPECT_EQ(m->mMaxColumn, long(c.rays) * 256);
        EXPECT_EQ(m->mNumRadii, (unsigned long)m->mPolarMap->Height());
    }
}

// A centre on the image border, or closer to it than 0.01 pixel, moves to 0.01 pixel inside; the
// last case lies well inside and stays. The comparison has to be made in image pixels, because
// under a stretch the border has another value in map units.
TEST(PolarLightRayMap, NudgeCentreComparesImagePixels) {
    struct {
        float x, y, nx, ny;
    } cases[] = {{0, 15, 0.01f, 15},
                 {20, 0.005f, 20, 0.01f},
                 {40, 15, 39.99f, 15},
                 {20, 30, 20, 29.99f},
                 {20.5f, 15, 20.5f, 15}};
    for (const auto& c : cases) {
        Scene s;
        s.Set(kAspect, 5); // a stretch other than 1
        s.Center(c.x, c.y);
        auto m = s.Make();
        EXPECT_NEAR(m->mCenterX, c.nx, 1e-4) << c.x << " " << c.y;
        EXPECT_NEAR(m->mCenterY, c.ny, 1e-4);
        // The map-unit centre and the 24.8 centre keep the values before.
        EXPECT_NEAR(m->mCenterXMap, c.x / m->mStretchX, 1e-4);
        // For x = 0 this expects 0, whereas the nudged 0.01 would give 0.01 x 256 = 2 after
        // truncation.
        EXPECT_EQ(m->mCenterXFixed, long(c.x * 256));
    }
}

// Rays are clipped to the image grown by one unit on each side. Angles run clockwise on screen
// because y points down, so pi / 2 leaves through the bottom and 3 pi / 2 through the top.
TEST(PolarLightRayMap, ExitAndEntryRadii) {
    Scene s;
    auto m = s.Make();
    ASSERT_TRUE(m->mFullCircle);
    const float cx = m->mCenterXMap, cy = m->mCenterYMap;
    EXPECT_NEAR(m->ExitRadius(float(kPi / 2)), m->mHeightMap + 1 - cy, 1e-3);
    EXPECT_NEAR(m->ExitRadius(float(kPi)), cx + 1, 1e-3);
    EXPECT_NEAR(m->ExitRadius(float(3 * kPi / 2)), cy + 1, 1e-3);
    EXPECT_NEAR(m->ExitRadius(0.1f), (m->mWidthMap + 1 - cx) / std::cos(0.1f), 1e-3);
    for (unsigned long i = 0; i < m->GetNumRays(); ++i)
        EXPECT_EQ(m->mExitRadius[i], m->ExitRadius(m->PolarRayAngle(i)));

    s.Center(20, -20);
    m = s.Make();
    ASSERT_FALSE(m->mFullCircle);
    ASSERT_NE(m->mEntryRadius, nullptr);
    float entry, exit;
    m->RayBoxRadii(float(kPi / 2), entry, exit); // straight down through the image
    // The grown box runs from y = -1 to y = 31, so a ray from y = -20 enters after 19 and leaves
    // after 51.
    EXPECT_NEAR(entry, 19, 1e-3);
    EXPECT_NEAR(exit, 51, 1e-3);
    m->RayBoxRadii(float(kPi / 4), entry, exit); // crosses the top and the right side
    // The ray enters 19 down and 19 across, and leaves at the right side x = 41, which is 21
    // across from x = 20.
    EXPECT_NEAR(entry, 19 * std::sqrt(2.0), 1e-3);
    EXPECT_NEAR(exit, 21 * std::sqrt(2.0), 1e-3);
    m->RayBoxRadii(0.0f, entry, exit); // its line misses the box
    // A ray that misses gets the whole range from 0 to the largest radius, not an empty or
    // inverted one.
    EXPECT_EQ(entry, 0.0f);
    EXPECT_EQ(exit, m->mMaxRadiusF);
}

// Angles go in as 16.16 degrees and columns come out in 24.8, counted from the start angle, so one
// angle step is 256.
TEST(PolarLightRayMap, AngleToColumn) {
    Scene s;
    auto m = s.Make();
    EXPECT_EQ(m->AngleToColumn(m->mStartAngleFixed), 0);
    EXPECT_NEAR(m->AngleToColumn(m->mStartAngleFixed + 10 * 65536), 10.0 / m->mAngleStep * 256,
                1.0);
    // Just below the start it wraps through 360: in a full circle into the
    // span toward ray 0, in a fan beyond the last column.
    EXPECT_GE(m->AngleToColumn(m->mStartAngleFixed - 1), m->mMaxColumn - 1);
    s.Center(20, -10);
    m = s.Make();
    ASSERT_FALSE(m->mFullCircle);
    // In a fan the wrapped angle must land past the last column, where a lookup reads darkness; a
    // value inside the range would light pixels outside the fan.
    EXPECT_GT(m->AngleToColumn(m->mStartAngleFixed - 1), m->mMaxColumn);
}

// Radius and angle of every pixel of a small image against double
// arithmetic, with the light centre on either side of the switch to floats.
TEST(PolarLightRayMap, PolarPositionOnBothSidesOfTheFloatSwitch) {
    for (float cx : {-3990.0f, -4100.0f}) {
        SCOPED_TRACE(cx);
        Scene s(8, 6);
        s.Center(cx, 3);
        auto m = s.Make();
        // The switch lies at a centre of -4000, so -3990 takes the 24.8 path and -4100 the float
        // path.
        EXPECT_EQ(m->mLargeGeometry, cx < -4000.0f);
        for (long y = 0; y <= 6; ++y)
            for (long x = 0; x <= 8; ++x) {
                long radius, column;
                if (m->mLargeGeometry) {
                    float dy, dy2;
                    m->GetRowOffset(y, dy, dy2);
                    m->PolarPositionFloat(dy, dy2, float(x) - m->mCenterX, radius, column);
                } else {
                    long dy24, dy2;
                    m->GetRowOffsetFixed(y, dy24, dy2);
                    m->PolarPosition(dy24, dy2, x * 256 - m->mCenterXFixed, radius, column);
                }
                const double dx = double(x) - double(m->mCenterX);
                const double dy = double(y) - double(m->mCenterY);
                // Radii are stored in 24.8, counted from the map's smallest radius; anything
                // nearer reads as 0, hence the clamp below.
                const double r = std::hypot(dx, dy) * 256 - double(m->mMinRadiusFixed);
                EXPECT_NEAR(double(radius), std::max(r, 0.0), 20.0) << x << " " << y;
                double deg = std::atan2(dy, dx) * 180 / kPi;
                double d = deg - double(m->mStartAngleFixed) / 65536;
                if (d < 0)
                    d += 360;
                const double col = std::min(d / m->mAngleStep * 256, double(m->mMaxColumn));
                // The tolerance is 0.03 degree expressed in columns, so it grows as the rays lie
                // closer together.
                EXPECT_NEAR(double(column), col, 0.03 / m->mAngleStep * 256) << x << " " << y;
            }
    }
}

// A zero offset has no direction. The arc tangent gives 0 for (0, 0), so the centre pixel takes
// the column of 0 degrees.
TEST(PolarLightRayMap, PolarPositionAtTheCentre) {
    Scene s;
    s.Center(20, 15);
    auto m = s.Make();
    long dy24, dy2, radius, column;
    m->GetRowOffsetFixed(15, dy24, dy2);
    m->PolarPosition(dy24, dy2, 20 * 256 - m->mCenterXFixed, radius, column);
    EXPECT_EQ(radius, 0);
    EXPECT_EQ(column, std::min(m->AngleToColumn(0), m->mMaxColumn));
    // Row 20 is 5 rows below the centre, so the radius is exactly 5 x 256 = 1280.
    m->GetRowOffsetFixed(20, dy24, dy2);
    m->PolarPosition(dy24, dy2, 20 * 256 - m->mCenterXFixed, radius, column);
    EXPECT_EQ(column, m->AngleToColumn(0x5A0000)); // straight down: 90 degrees
    EXPECT_EQ(radius, 5 * 256);
}

// Light along every ray with a constant persistence over a uniform source:
// inside the inside radius the stored light is 0; from there it climbs
// toward the source by the same step each radius.
TEST(PolarRayPropagation, ConstantPersistenceFromTheInsideRadius) {
    Scene s;
    s.Option(kAttenuation, 6); // constant
    s.Set(kRayLength, 40);     // persistence 0.4
    s.Option(kRadialMatteOn, 1);
    s.Set(kOutsideRadius, 1000);
    s.Set(kInsideRadius, 11.25f); // 40 / 100 x 11.25 = 4.5 pixels
    s.Set(kInsideBlend, 0);
    auto m = s.Make();
    ASSERT_FALSE(m->ComputeMap());
    const long S = long(UInt32(m->mSourceMap->MapValue(5, 5))) >> 1;
    // The share of the gap to the source that each radius closes, in 16.16: 1 - 0.4 = 0.6 gives
    // 39322. The float 0.4 and the half added before truncation matter, because the cells are
    // compared exactly.
    const long k = long(std::trunc((1.0 - double(0.4f)) * 65536.0 + 0.5));
    for (unsigned long ray = 0; ray < m->GetNumRays(); ++ray) {
        ASSERT_EQ(m->mFirstRow[ray], 0);
        long prev = S; // the first sample continues unwindowed
        // Radii that stay inside the image, where the source is uniform.
        for (long r = 1; r <= std::min(m->mLastRow[ray], 13L); ++r) {
            // The window is tested on squared radii, 4.5 x 4.5 = 20.25, so rows 1 to 4 are dark
            // and row 5 is the first to receive light, about 0.6 of S.
            if (r * r < 20.25)
                prev = 0;
            else
                prev = prev + (((S - prev) * (k >> 1)) >> 15);
            ASSERT_EQ(m->mPolarMap->MapValue(SInt32(r), SInt32(ray)), prev) << ray << " " << r;
        }
        ASSERT_EQ(m->mPolarMap->MapValue(0, SInt32(ray)), 0);
    }
}

TEST(PolarRayPropagation, RayExtents) {
    Scene s;
    s.Center(20, -12);
    auto m = s.Make();
    ASSERT_FALSE(m->mFullCircle);
    const SInt32 sentinel = 77777;
    // ComputeMap writes a ray only between its first and last row, so cells outside must still
    // hold this value afterwards.
    m->mPolarMap->Set(sentinel);
    ASSERT_FALSE(m->ComputeMap());
    const unsigned long n = m->GetNumRays();
    for (unsigned long ray = 0; ray < n; ++ray) {
        const unsigned long a = (ray + n - 1) % n, b = (ray + 1) % n;
        // A lookup between two rays blends both, so each ray reaches as far as the farthest of
        // itself and its neighbours, and starts at the nearest entry. Neighbours wrap around in a
        // fan too: ray 0 also takes the last ray's radii.
        const float exit = std::max({m->mExitRadius[a], m->mExitRadius[ray], m->mExitRadius[b]});
        const float entry =
            std::min({m->mEntryRadius[a], m->mEntryRadius[ray], m->mEntryRadius[b]});
        // Three rows of margin follow the rounded-up exit: an exit of 43.2 with a smallest radius
        // of 12 gives 44 + 3 - 12 = 35, unless the map ends earlier.
        const long last = std::min(m->mNumRows - 1, long(std::ceil(exit)) + 3 - m->mMinRadius);
        // An entry can lie below the smallest radius, for example 11 - 12 = -1, and is then held
        // at row 0.
        const long first = std::max(long(std::floor(entry)) - m->mMinRadius, 0L);
        EXPECT_EQ(m->mLastRow[ray], last) << ray;
        EXPECT_EQ(m->mFirstRow[ray], first) << ray;
        for (long r = 0; r < first; ++r)
            EXPECT_EQ(m->mPolarMap->MapValue(SInt32(r), SInt32(ray)), sentinel);
        for (long r = last + 1; r < m->mNumRows; ++r)
            EXPECT_EQ(m->mPolarMap->MapValue(SInt32(r), SInt32(ray)), sentinel);
    }
}

// Gives neighbouring pixels different values, so that a swapped or shifted ray shows in the cells.
// It also changes ray length and attenuation, so it has to run before Make. With the 40 columns
// used here x * 6 stays at or below 234.
void Texture(Scene& s) {
    for (SInt32 y = 0; y < s.H; ++y)
        for (SInt32 x = 0; x < s.W; ++x) {
            s.src.LineStart(y)[x] = Rgb(255, (x * 37 + y * 11) % 256, (x * y) % 256, 90);
            s.colors.LineStart(y)[x] = Rgb(128 + (x * 5) % 128, (y * 29) % 256, x * 6, 200);
        }
    s.Set(kRayLength, 70);
    s.Option(kAttenuation, 1);
}

std::vector<SInt32> Cells(const Map& m) {
    std::vector<SInt32> v;
    for (SInt32 r = 0; r < m.mPolarMap->Height(); ++r)
        for (SInt32 c = 0; c < m.mPolarMap->Width(); ++c)
            v.push_back(m.mPolarMap->MapValue(r, c));
    return v;
}

// Here a line is a ray and the position in the line is a radius, the reverse of the map read by
// Cells.
std::vector<EnginePixel> Colours(const Map& m) {
    std::vector<EnginePixel> v;
    for (SInt32 r = 0; r < m.mPolarImage.Height(); ++r)
        for (SInt32 c = 0; c < m.mPolarImage.Width(); ++c)
            v.push_back(m.mPolarImage.LineStart(r)[c]);
    return v;
}

bool Same(const EnginePixel& a, const EnginePixel& b) {
    return a.alpha == b.alpha && a.red == b.red && a.green == b.green && a.blue == b.blue;
}

bool Same(const std::vector<EnginePixel>& a, const std::vector<EnginePixel>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const EnginePixel& p, const EnginePixel& q) { return Same(p, q); });
}

TEST(PolarRayPropagation, RayGroupsEqualOneThreadByteForByte) {
    for (float cy : {14.0f, -9.0f}) {
        Scene s;
        Texture(s);
        s.Center(17, cy);
        std::vector<SInt32> cells[3];
        std::vector<EnginePixel> colours[3];
        for (int run = 0; run < 3; ++run) {
            // Run 0 uses neither holder, run 1 a processor count of one, run 2 the test parameter
            // (0, 1). The holders stay alive through the computation and are destroyed at the end
            // of the pass, before the next run starts.
            std::unique_ptr<ScopedProcessorCount> cpus;
            std::unique_ptr<TestParm> serial;
            if (run == 1)
                cpus = std::make_unique<ScopedProcessorCount>(1);
            if (run == 2)
                serial = std::make_unique<TestParm>(0, 1);
            auto m = s.Make(true);
            ASSERT_TRUE(m->mHasColorSource);
            // Cells outside a ray's rows are not written, so the three runs start from the same
            // zeros before whole maps are compared.
            m->mPolarMap->Set(0);
            ASSERT_FALSE(m->ComputeMap());
            cells[run] = Cells(*m);
            colours[run] = Colours(*m);
        }
        EXPECT_EQ(cells[0], cells[1]);
        EXPECT_EQ(cells[0], cells[2]);
        EXPECT_TRUE(Same(colours[0], colours[1]));
        EXPECT_TRUE(Same(colours[0], colours[2]));
    }
}

TEST(PolarRayPropagation, CarriedColourOfAUniformImageStaysItsColour) {
    Scene s;
    const EnginePixel c = Rgb(255, 200, 100, 50);
    s.colors.Fill(c);
    auto m = s.Make(true);
    ASSERT_FALSE(m->ComputeMap());
    for (unsigned long ray = 0; ray < m->GetNumRays(); ++ray)
        for (long r = m->mFirstRow[ray]; r <= m->mLastRow[ray]; ++r) {
            const EnginePixel& p = m->mPolarImage.LineStart(SInt32(ray))[r];
            // Inside the image the samples are opaque; the alpha steps toward
            // the sample's from the one before.
            if (m->mRadius[r] < 14) {
                // The top and bottom borders are 15 from the centre, so radii below 14 sample only
                // the uniform inside, and blending equal colours must give them back without
                // rounding drift.
                ASSERT_TRUE(Same(p, c)) << ray << " " << r;
            }
        }
}

TEST(PolarRayPropagation, NeutralRipplesLeaveTheLight) {
    Scene s;
    Texture(s);
    auto base = s.Make();
    ASSERT_FALSE(base->ComputeMap());
    const std::vector<SInt32> off = Cells(*base);
    for (int target : {0, 1, 2}) {
        s.Option(kRipple, target);
        s.Set(kRippleIntensity, 0);
        s.Set(kWaveWidth, 7);
        s.Set(kRippleThickness, 50);
        auto m = s.Make();
        ASSERT_FALSE(m->ComputeMap());
        if (target == 0) {
            // 0x8000 is 0.5 in 16.16. This holds for a scene that sets no table modulation; over a
            // table's scale an intensity of 0 gives 0, as the next test shows.
            for (unsigned long i = 0; i < m->mNumRadii; ++i)
                ASSERT_EQ(m->mRadialSourceScale[i], 0x8000);
        }
        if (target != 2) { // target 2 replaces the limits themselves
            EXPECT_EQ(Cells(*m), off) << target;
        }
    }
}

// A ripple over the attenuation table's source scale P gives P x (v x 0.5),
// v the wave times the intensity, clamped to 0..1: a ripple of amount 0
// darkens the source entirely, a full sine halves P at its crests.
TEST(PolarRayPropagation, RippleOverATableSourceScale) {
    float table[4] = {0.75f, 0.75f, 0.75f, 0.75f};
    const double kPi = 3.14159265358979323846;
    for (float amount : {0.0f, 100.0f}) {
        SCOPED_TRACE(amount);
        Scene s;
        s.Option(kTableModulation, 12);
        s.Set(kTableGain, 100);
        s.Set(kTableScale, 100);
        s.Option(kRipple, 0);
        s.Set(kRippleIntensity, amount);
        s.Set(kWaveWidth, 10);
        s.Set(kRippleThickness, 50);
        s.Set(kRipplePhase, 0);
        auto m = s.Make();
        // The table is handed over between building and computing the map, as is the ray variance
        // further down.
        m->SetAttenuationTable(table, 4);
        ASSERT_FALSE(m->ComputeMap());
        const double tableScale = 0.75; // (0.75 - 0.5) x 1 + 0.5
        for (unsigned long i = 0; i < m->mNumRadii; ++i) {
            const double x = double(m->mRadius[i]) / double(m->mStretchX) * 360.0 / 10.0;
            const double v = std::sin(x * kPi / 180.0) * amount / 100.0;
            // With a wave width of 10 an unstretched radius of 2.5 is 90 degrees: v = 1 gives 0.75
            // x 0.5 = 0.375, or 24576 in 16.16. The negative half of the sine is clamped to 0.
            const double expected = std::clamp(tableScale * (v * 0.5), 0.0, 1.0);
            // The wave is read from a table of whole degrees, in 16.16.
            ASSERT_NEAR(double(m->mRadialSourceScale[i]) / 65536.0, expected, 3e-4) << i;
        }
    }
}

TEST(PolarRayPropagation, RippleFoldsLargePhasesAndScalesTheSource) {
    Scene s;
    s.Option(kRipple, 0);
    s.Set(kRippleIntensity, 100);
    // One pixel is 1 / 0.01 x 360 = 36000 degrees, more than a signed 16.16 number can hold, so
    // phases have to be folded into a turn before the conversion.
    s.Set(kWaveWidth, 0.01f); // phases far beyond 32000 degrees
    s.Set(kRippleThickness, 50);
    auto m = s.Make();
    ASSERT_FALSE(m->ComputeMap());
    for (unsigned long i = 0; i < m->mNumRadii; ++i) {
        ASSERT_GE(m->mRadialSourceScale[i], 0);
        ASSERT_LE(m->mRadialSourceScale[i], 0x10000);
    }
}

// Ray variance scaling the light (mode 1) or the source (mode 8) by
// 1 + v: v = 0 leaves the light, v = -1.0 darkens the ray completely.
TEST(PolarRayPropagation, VarianceScalesTheRays) {
    Scene s;
    Texture(s);
    auto base = s.Make();
    ASSERT_FALSE(base->ComputeMap());
    const std::vector<SInt32> plain = Cells(*base);
    AngularVarianceDataBlock block;
    block.type = kVarianceConstant;
    AngularVarianceTable table(0, block, nullptr, 0, nullptr, nullptr);
    for (int mode : {1, 8}) {
        SCOPED_TRACE(mode);
        s.Option(kVarianceSwitch, mode);
        s.Set(kVarianceAmount, 50);
        s.Set(kVarianceExponent, 100);
        for (SInt32 v : {0, -0x10000}) {
            auto m = s.Make();
            ASSERT_LE(m->GetNumRays(), table.GetValueCount());
            std::fill(table.GetValues(), table.GetValues() + table.GetValueCount(), v);
            // The map holds a plain pointer, so the table is declared outside the loops and
            // outlives each map.
            m->mRayVariance = &table;
            ASSERT_FALSE(m->ComputeMap());
            if (v == 0) {
                EXPECT_EQ(Cells(*m), plain);
                continue;
            }
            // Mode 8 leaves the first sample; without source the light
            // then only fades along the ray.
            for (unsigned long ray = 0; ray < m->GetNumRays(); ++ray)
                for (long r = m->mFirstRow[ray] + 1; r <= m->mLastRow[ray]; ++r) {
                    // The comparison starts one row after the first, which has no earlier cell on
                    // its ray to be compared with.
                    const SInt32 cell = m->mPolarMap->MapValue(SInt32(r), SInt32(ray));
                    if (mode == 1)
                        ASSERT_EQ(cell, 0) << ray << " " << r;
                    else
                        ASSERT_LE(cell, m->mPolarMap->MapValue(SInt32(r - 1), SInt32(ray)));
                }
        }
    }
}

TEST(PolarRayPropagation, OneThreadStopsAtAMultipleOf32) {
    Scene s;
    TestParm serial(0, 1);
    auto m = s.Make();
    ASSERT_GT(m->GetNumRays(), 33u);
    const SInt32 sentinel = 55555;
    m->mPolarMap->Set(sentinel);
    // The host lets the first two progress calls pass and asks to stop at the third.
    s.host.fProgressAnswers = {false, false, true};
    // True reports the stop. The first group, rays 0 to 31, has been worked on and ray 32 is
    // untouched.
    EXPECT_TRUE(m->ComputeMap());
    EXPECT_NE(m->mPolarMap->MapValue(1, 31), sentinel);
    EXPECT_EQ(m->mPolarMap->MapValue(1, 32), sentinel);
}

TEST(PolarRayPropagation, ProcessMapFixed24Lookups) {
    ProcessMap map(2, 3, kProcessMapLevels);
    const SInt32 v[2][3] = {{100, 200, 300}, {400, 500, 600}};
    for (SInt32 r = 0; r < 2; ++r)
        for (SInt32 c = 0; c < 3; ++c)
            map.SetMapValue(r, c, v[r][c]);
    // Takes a cell a, the next row b, the diagonal c and the next column d, with fractions in
    // 1/256: fi down the rows and fj across the columns. The result is truncated.
    auto bl = [](double a, double b, double c, double d, int fi, int fj) {
        return UInt32(((256 - fi) * (256 - fj) * a + fi * (256 - fj) * b + fi * fj * c +
                       fj * (256 - fi) * d) /
                      65536);
    };
    // Points are (row, column) in 24.8: row 0.25 and column 1.5 give 0.75 x 250 + 0.25 x 550 =
    // 325.
    EXPECT_EQ(map.MapValue(Fixed24Point{64, 256 + 128}), bl(200, 500, 600, 300, 64, 128));
    // One row above: row 0 and zeros.
    EXPECT_EQ(map.MapValue(Fixed24Point{-256 + 64, 0}), bl(0, 100, 200, 0, 64, 0));
    // The last row: only it contributes.
    EXPECT_EQ(map.MapValue(Fixed24Point{256 + 100, 128}), bl(400, 0, 0, 500, 100, 128));
    // Row 2 and column -2 have neither a cell nor a blended neighbour inside the map, so the
    // result is 0 and not the edge value.
    EXPECT_EQ(map.MapValue(Fixed24Point{2 * 256, 0}), 0u);
    EXPECT_EQ(map.MapValue(Fixed24Point{0, -2 * 256}), 0u);
    map.SetMapValue(0, 0, -100);
    map.SetMapValue(0, 1, -300);
    EXPECT_EQ(map.SignedMapValue(Fixed24Point{0, 128}), -200);
}

} // namespace
