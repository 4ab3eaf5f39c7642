/*
 * Builds procedural bump-map surfaces from a stored key frame and compares their cell normals,
 * heights, colours and sizes with values worked out in the tests. BrickKeys supplies the declared
 * defaults, a test overwrites the few it is about, and the surface then comes from its own
 * CreateSurf or from BumpMap::fCreateMap. Expected heights are turned into normals by forward
 * differences, and the rock and brick tests also go the other way, from stored normals back to
 * heights. Surfaces are returned as raw pointers that the tests put into a unique_ptr at once.
 */
#include "render/procedural/BrickSurface.h"
#include "render/procedural/RockSurface.h"

#include "StoredKeyFrame.h"
#include "SurfaceTestSupport.h"
#include "TestHost.h"
#include "foundation/ChannelMath.h"
#include "foundation/PixTypes.h"
#include "params/ParamDescription.h"
#include "params/RenderKey.h"
#include "render/noise/GradientNoise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <thread>

using namespace zkt;
using namespace surfacetest;

namespace {

// The declared defaults of the bump map's and the brick's parameters.
class BrickKeys : public StoredKeyFrame {
public:
    // The values are read back from the descriptors that InitParameterMap fills in, so a changed
    // default reaches the tests without an edit here. kSurfaceKind is not in the list: a test that
    // goes through fCreateMap has to set it first.
    BrickKeys() {
        ParamDescription d;
        BrickSurface::InitParameterMap(d, false);
        for (uint32_t id :
             {BumpMap::kScaleX, BumpMap::kScaleY, BumpMap::kStainScaleX, BumpMap::kStainScaleY,
              BumpMap::kBumpHeight, BumpMap::kBumpDetail, BumpMap::kResolution,
              BrickSurface::kBrickColor, BrickSurface::kMortarColor, BumpMap::kBrickCoarseness,
              BrickSurface::kCoarsenessScale, BrickSurface::kBrickWear,
              BrickSurface::kBrickColorPattern, BrickSurface::kBrickWidth,
              BrickSurface::kBrickHeight, BrickSurface::kMortarThickness,
              BrickSurface::kHueVariation, BrickSurface::kLightnessVariation,
              BrickSurface::kSaturationVariation})
            fValues[id] = d[int32_t(id)].GetDefaultValue();
    }
};

// The normal of a cell is (-dRow, -dCol, 1) divided by its length, with dRow the step to the next
// column and dCol the step to the next row. height is therefore also called with r == Height() and
// c == Width(), and must give the wrapped value there. A failed ASSERT leaves only this helper,
// not the calling test.
void ExpectNormalsOf(const BumpMap& m, const std::function<double(int, int)>& height) {
    for (int r = 0; r < m.Height(); ++r) {
        for (int c = 0; c < m.Width(); ++c) {
            const double dRow = height(r, c + 1) - height(r, c);
            const double dCol = height(r + 1, c) - height(r, c);
            const double len = std::sqrt(dRow * dRow + dCol * dCol + 1);
            const CellNormal n = Cell(m, r, c);
            ASSERT_NEAR(-dRow / len, n.x, 1e-4) << r << "," << c;
            ASSERT_NEAR(-dCol / len, n.y, 1e-4) << r << "," << c;
            ASSERT_NEAR(1 / len, n.z, 1e-4) << r << "," << c;
        }
    }
}

TEST(RockSurface, SizeScalesAndPeriodicHeights) {
    BrickKeys k;
    TestHost host;
    struct {
        float resolution;
        int size;
    } sizes[] = {{100.0f, 96}, {103.9f, 96}, {64.0f, 64}};
    // The side can come out smaller than the resolution asked for: 100 and 103.9 both end at 96,
    // while 64 stays 64.
    for (const auto& s : sizes) {
        k.fValues[BumpMap::kResolution] = s.resolution;
        std::unique_ptr<RockSurface> rock(RockSurface::CreateSurf(&k, &host));
        ASSERT_NE(nullptr, rock);
        EXPECT_EQ(s.size, rock->Width());
        EXPECT_EQ(s.size, rock->Height());
    }
    k.fValues[BumpMap::kResolution] = 64.0f;
    k.fValues[BumpMap::kScaleX] = 50.0f;
    k.fValues[BumpMap::kStainScaleY] = 400.0f;
    k.fValues[BumpMap::kBumpDetail] = 25.0f;
    k.fValues[BumpMap::kBumpHeight] = 30.0f;
    std::unique_ptr<RockSurface> rock(RockSurface::CreateSurf(&k, &host));
    EXPECT_EQ(SurfaceRock, rock->fGetType());
    EXPECT_FALSE(rock->fIsColorOn());
    // Eight periods over 64 cells make 8 cells a period, which is the 0.125 step in the height
    // function below. Column 64 lands on 64 * 0.125 = 8, a whole number of periods, and so repeats
    // column 0.
    EXPECT_EQ(8, rock->fPeriodX);
    EXPECT_FLOAT_EQ(2.0f, rock->fScaleX);
    EXPECT_FLOAT_EQ(1.0f, rock->fScaleY);
    EXPECT_FLOAT_EQ(5.0f, rock->fStainScaleY);
    EXPECT_EQ(&host, rock->fHost);
    // Heights: the periodic sum at 8 periods over 64 cells, 2.5 octaves,
    // amplitude 3; the last row and column are the first again.
    auto height = [](int r, int c) {
        return double(
            periodfBm(float(c) * 0.125f, float(r) * 0.125f, 5.236f, 0.6f, 2.0f, 2.5f, 8, 8) * 3.0f);
    };
    ExpectNormalsOf(*rock, height);
    // The normals hold only slopes, so the sum needs the true height of the first corner to start
    // from. Index 64 is one past the last cell and is where the wrap-round shows.
    const auto h = Heights(*rock, height(0, 0));
    for (int i = 0; i < 64; i += 7) {
        EXPECT_NEAR(h[64][size_t(i)], h[0][size_t(i)], 1e-3) << i;
        EXPECT_NEAR(h[size_t(i)][64], h[size_t(i)][0], 1e-3) << i;
    }
    // The same parameters give the same tables.
    std::unique_ptr<RockSurface> again(RockSurface::CreateSurf(&k, &host));
    // Exact equality is meant: the same keys must repeat the same arithmetic, not merely come
    // close.
    for (int r = 0; r < 64; ++r)
        for (int c = 0; c < 64; ++c)
            ASSERT_EQ(rock->NormRow(r)[c].x, again->NormRow(r)[c].x);
}

// No height means no slope, so the normal must be exactly (0, 0, 1). The steps of 9 rows and 5
// columns only sample the map.
TEST(RockSurface, FlatWithoutHeightAndSameOnTwoThreads) {
    BrickKeys k;
    k.fValues[BumpMap::kResolution] = 64.0f;
    k.fValues[BumpMap::kBumpHeight] = 0.0f;
    std::unique_ptr<RockSurface> flat(RockSurface::CreateSurf(&k, nullptr));
    for (int r = 0; r < 64; r += 9)
        for (int c = 0; c < 64; c += 5) {
            const CellNormal n = Cell(*flat, r, c);
            EXPECT_EQ(0.0, n.x);
            EXPECT_EQ(1.0, n.z);
        }
    // Two surfaces at once: each the tables it has alone.
    k.fValues[BumpMap::kBumpHeight] = 50.0f;
    // Made before the threads start, so it is a reference that no concurrent build can have
    // touched.
    std::unique_ptr<RockSurface> alone(RockSurface::CreateSurf(&k, nullptr));
    std::unique_ptr<RockSurface> a, b;
    // Each thread resets its own pointer and only shares k, which is not changed until both are
    // joined. The joins must come before the comparison reads a and b.
    std::thread t1([&] { a.reset(RockSurface::CreateSurf(&k, nullptr)); });
    std::thread t2([&] { b.reset(RockSurface::CreateSurf(&k, nullptr)); });
    t1.join();
    t2.join();
    for (int r = 0; r < 64; ++r)
        for (int c = 0; c < 64; ++c) {
            ASSERT_EQ(alone->NormRow(r)[c].y, a->NormRow(r)[c].y);
            ASSERT_EQ(alone->NormRow(r)[c].y, b->NormRow(r)[c].y);
        }
}

// Resolution 70 gives a map that is not square: the width drops to 64, two cells for each of the
// 32 periods, hence the step of 0.5 across. One period down needs no such rounding, so all 70 rows
// stay, with a step of 1/70.
TEST(ScratchSurface, StreaksFromTheFactorysPeriodsAndKeys) {
    BrickKeys k;
    TestHost host;
    k.fValues[BumpMap::kSurfaceKind] = 5u;
    k.fValues[BumpMap::kResolution] = 70.0f;
    k.fValues[BumpMap::kBumpHeight] = 200.0f;
    BumpMap* map = nullptr;
    ASSERT_TRUE(BumpMap::fCreateMap(nullptr, &k, &host, &map));
    std::unique_ptr<BumpMap> scratch(map);
    EXPECT_EQ(SurfaceScratch, scratch->fGetType());
    EXPECT_EQ(64, scratch->Width());
    EXPECT_EQ(70, scratch->Height());
    // 32 periods across 64 cells, one down 70; three octaves, amplitude 2.
    ExpectNormalsOf(*scratch, [](int r, int c) {
        return double(
            periodfBm(float(c) * 0.5f, float(r) * (1.0f / 70.0f), 2.236f, 0.6f, 2.0f, 3.0f, 32, 1) *
            2.0f);
    });

    // Both keys are built from the same frame, and surface kind, resolution and height were all
    // changed above; the number of entries must still be three for each.
    RenderKey rock, scratchKey;
    RockSurface::BuildRenderKey(k, rock, 0);
    ScratchSurface::BuildRenderKey(k, scratchKey, 0);
    EXPECT_EQ(3, rock.size());
    EXPECT_EQ(3, scratchKey.size());
}

// Resolution 70 tells the size rules apart: rock shrinks to 68 both ways, scratch to 64 across
// only, and brick and steel plate keep 70. Kind 9 must give a scratch surface just as kind 5 does
// in the test above.
TEST(ProceduralFactory, EveryKindMakesItsSurface) {
    BrickKeys k;
    TestHost host;
    k.fValues[BumpMap::kResolution] = 70.0f;
    struct {
        uint32_t kind;
        SurfaceType type;
        int w, h;
    } cases[] = {{2u, SurfaceRock, 68, 68},
                 {3u, SurfaceBrick, 70, 70},
                 {4u, SurfaceSteelPlate, 70, 70},
                 {9u, SurfaceScratch, 64, 70}};
    for (const auto& c : cases) {
        k.fValues[BumpMap::kSurfaceKind] = c.kind;
        BumpMap* map = nullptr;
        ASSERT_TRUE(BumpMap::fCreateMap(nullptr, &k, &host, &map)) << c.kind;
        std::unique_ptr<BumpMap> owned(map);
        EXPECT_EQ(c.type, map->fGetType());
        EXPECT_EQ(c.w, map->Width());
        EXPECT_EQ(c.h, map->Height());
        EXPECT_TRUE(AllCellsSet(*map)) << c.kind;
        // The group form as well.
        k.fValues[BumpMap::kSurfaceKind | (2u << 12)] = c.kind;
        k.fValues[BumpMap::kResolution | (2u << 12)] = 70.0f;
        // The group number sits above the low 12 bits of the id, so group 2 reads the kind and
        // resolution stored just above. The call overwrites map, which loses nothing because owned
        // already holds the first surface.
        ASSERT_TRUE(BumpMap::fCreateMap(nullptr, 2, &k, &map));
        std::unique_ptr<BumpMap> grouped(map);
        EXPECT_EQ(c.type, map->fGetType());
    }
}

EnginePixel Colour8(int r, int g, int b) {
    return EnginePixel(Pix32(255, UInt8(r), UInt8(g), UInt8(b)));
}

// The colour table runs through HSL in single precision and truncates:
// a channel may come back one level low.
constexpr int kLevel = kEngineChannelMax / 255 + 1;

// The default tolerance is one 8-bit level in engine units. The fourth channel must be exactly 0,
// although want itself carries full alpha.
void ExpectColour(const BumpMap& m, int r, int c, EnginePixel want, int tolerance = kLevel) {
    EXPECT_NEAR(want.red, Colour(m, 0, r, c), tolerance) << r << "," << c;
    EXPECT_NEAR(want.green, Colour(m, 1, r, c), tolerance) << r << "," << c;
    EXPECT_NEAR(want.blue, Colour(m, 2, r, c), tolerance) << r << "," << c;
    EXPECT_EQ(0, Colour(m, 3, r, c));
}

TEST(BrickSurface, DefaultsLayBricksInRunningBond) {
    BrickKeys k;
    TestHost host;
    std::unique_ptr<BrickSurface> brick(BrickSurface::CreateSurf(&k, &host));
    ASSERT_NE(nullptr, brick);
    ASSERT_EQ(256, brick->Width());
    EXPECT_TRUE(brick->fIsColorOn());
    EXPECT_EQ(SurfaceBrick, brick->fGetType());
    // Tiles of (0.5 + 0.02) / 2 by (0.16 + 0.02) / 2.
    EXPECT_FLOAT_EQ(25.0f / (0.26f * 100.0f), brick->fScaleX);
    EXPECT_FLOAT_EQ(25.0f / (0.09f * 100.0f), brick->fScaleY);
    // The tile width cancels out: 25 / 26 * 20 * 0.26 = 5, so the stain scale does not depend on
    // the size of the bricks.
    EXPECT_NEAR(brick->fScaleX * 20.0f * 0.26f, brick->fStainScaleX, 1e-4);
    const EnginePixel face = Colour8(127, 38, 36), mortar = Colour8(127, 127, 127);
    // 64 cells a brick: row 0 and column 0 are joints; course 1 (rows
    // 65..127) is shifted by half a brick, its joints at column 32.
    struct {
        int r, c;
        bool joint;
    } cells[] = {{0, 10, true},    {32, 0, true},  {32, 10, false}, {32, 32, false},
                 {96, 32, true},   {96, 0, false}, {64, 40, true},  {160, 64, true},
                 {160, 96, false}, {224, 96, true}};
    // Course 2 starts at row 128 and is unshifted again, so (160, 64) is a joint and (160, 96) a
    // face. Course 3 is shifted like course 1, with joints at 32 + 64 = 96.
    for (const auto& c : cells)
        ExpectColour(*brick, c.r, c.c, c.joint ? mortar : face);
    // A flat face at Bump Height / 50 and joint centres at 0.
    const auto h = Heights(*brick, 0.0);
    EXPECT_NEAR(1.0, h[32][10], 1e-3);
    EXPECT_NEAR(0.0, h[32][0], 1e-3);
    EXPECT_NEAR(0.0, h[64][10], 1e-3);
    EXPECT_NEAR(1.0, h[96][10], 1e-3);

    RenderKey key;
    BrickSurface::BuildRenderKey(k, key, 0);
    EXPECT_EQ(6, key.size());
}

// A thickness of 0.1 is 0.001 against a brick of 0.5, or about 0.13 of a cell when a brick spans
// 64 cells. The joint must still fill one whole cell, and its neighbours on both sides must stay
// brick.
TEST(BrickSurface, ThinMortarStillOneCellWide) {
    BrickKeys k;
    k.fValues[BrickSurface::kMortarThickness] = 0.1f;
    std::unique_ptr<BrickSurface> brick(BrickSurface::CreateSurf(&k, nullptr));
    const EnginePixel face = Colour8(127, 38, 36), mortar = Colour8(127, 127, 127);
    for (int c : {0, 64, 128})
        ExpectColour(*brick, 32, c, mortar);
    for (int c : {1, 63, 65})
        ExpectColour(*brick, 32, c, face);
    ExpectColour(*brick, 64, 10, mortar);
    ExpectColour(*brick, 65, 10, face);
    ExpectColour(*brick, 63, 10, face);
}

TEST(BrickSurface, ColourTableAroundTheBaseColour) {
    BrickKeys k;
    struct {
        int r, g, b;
    } bases[] = {{200, 0, 100}, {127, 38, 36}, {90, 90, 90}, {10, 250, 40}};
    for (const auto& c : bases) {
        k.fValues[BrickSurface::kBrickColor] = Pix32(0, UInt8(c.r), UInt8(c.g), UInt8(c.b));
        BrickSurface brick(4, 4, true);
        // The constructor is called directly here, not CreateSurf, so the key frame has to be
        // attached by hand before the colours are varied.
        brick.fKeyFrame = &k;
        BrickSurface::ColorTable r, g, b;
        brick.VaryBrickColor(r, g, b);
        const EnginePixel want = Colour8(c.r, c.g, c.b);
        // No variation: the base colour again, up to the truncation.
        const double full = kEngineChannelMax, tol = 1.5 / full;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                EXPECT_NEAR(want.red / full, r[i][j], tol) << c.r;
                EXPECT_NEAR(want.green / full, g[i][j], tol) << c.g;
                EXPECT_NEAR(want.blue / full, b[i][j], tol) << c.b;
            }
    }
    // Full hue variation on pure red: hues pushed below 0 stay at 0 (the
    // base colour) instead of wrapping round to magenta.
    k.fValues[BrickSurface::kBrickColor] = Pix32(0, 200, 0, 0);
    k.fValues[BrickSurface::kHueVariation] = 100.0f;
    BrickSurface brick(4, 4, true);
    brick.fKeyFrame = &k;
    BrickSurface::ColorTable r, g, b;
    brick.VaryBrickColor(r, g, b);
    int clamped = 0;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            // Repeats the noise sample of the table entry to learn which way its hue moves. Only
            // entries with negative noise are pushed below 0; a wrapped hue would show there as
            // blue above 0.
            if (Noise3(float(i * 3.3), float(j * 8.75), 0.0f) >= 0)
                continue;
            ++clamped;
            EXPECT_EQ(0.0f, b[i][j]);
            EXPECT_EQ(0.0f, g[i][j]);
        }
    // Without this the loop could skip all 16 entries and pass having checked nothing.
    EXPECT_GT(clamped, 0);
}

TEST(BrickSurface, DeclaresItsParametersOnceAndHoldsBypassedMinimums) {
    ParamDescription d;
    BrickSurface::InitParameterMap(d, false);
    EXPECT_TRUE(d.exists(int32_t(BumpMap::kResolution)));
    EXPECT_FLOAT_EQ(0.1f, d[int32_t(BrickSurface::kMortarThickness)].GetMinValue());
    EXPECT_FLOAT_EQ(500.0f, d[int32_t(BrickSurface::kCoarsenessScale)].GetMaxValue());
    EXPECT_FLOAT_EQ(16.0f, d[int32_t(BrickSurface::kBrickHeight)].GetDefaultValue().GetFloat());
    // A narrower descriptor is put in place of the declared one, and the second InitParameterMap
    // must leave it alone: the maximum stays 2.
    d[int32_t(BrickSurface::kBrickWidth)] = ParamDescriptor(1.0f, 2.0f, 1.5f, 0, 0);
    BrickSurface::InitParameterMap(d, false);
    EXPECT_FLOAT_EQ(2.0f, d[int32_t(BrickSurface::kBrickWidth)].GetMaxValue());

    // Values below the declared minimums (and worn, coarse bricks) still
    // give finite tables.
    BrickKeys k;
    // The values go straight into the key frame, past the limits of the descriptors. A height of
    // -3 with the default mortar of 2 would make a tile of negative size if it were used as it
    // stands.
    k.fValues[BumpMap::kResolution] = 64.0f;
    k.fValues[BrickSurface::kBrickWidth] = 0.0f;
    k.fValues[BrickSurface::kBrickHeight] = -3.0f;
    k.fValues[BrickSurface::kCoarsenessScale] = 0.0f;
    k.fValues[BumpMap::kBrickCoarseness] = 40.0f;
    k.fValues[BrickSurface::kBrickWear] = 60.0f;
    std::unique_ptr<BrickSurface> brick(BrickSurface::CreateSurf(&k, nullptr));
    EXPECT_TRUE(AllCellsSet(*brick));
    EXPECT_TRUE(std::isfinite(brick->fScaleX));
}

} // namespace
