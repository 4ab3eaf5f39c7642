#include "render/procedural/SteelPlateSurface.h"

#include "RefusedAllocations.h"
#include "StoredKeyFrame.h"
#include "SurfaceTestSupport.h"
#include "TestHost.h"
#include "params/ParamDescription.h"
#include "params/RenderKey.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace zkt;
using namespace surfacetest;

namespace {

using S = SteelPlateSurface;

// The declared defaults of the bump map's and the plate's parameters.
class PlateKeys : public StoredKeyFrame {
public:
    PlateKeys() {
        ParamDescription d;
        S::InitParameterMap(d, false);
        for (uint32_t id : {BumpMap::kScaleX,      BumpMap::kScaleY,
                            BumpMap::kStainScaleX, BumpMap::kStainScaleY,
                            BumpMap::kBumpHeight,  BumpMap::kResolution,
                            S::kPatternType,       S::kPlateGap,
                            S::kPlateWidthRatio,   S::kRivetSize,
                            S::kShapeSize,         S::kRivetCountX,
                            S::kRivetCountY,       S::kShapeCountX,
                            S::kShapeCountY,       S::kRivetOffset,
                            S::kShapeAreaScaleX,   S::kShapeAreaScaleY,
                            S::kRivetShape,        S::kShape})
            fValues[id] = d[int32_t(id)].GetDefaultValue();
    }
    std::unique_ptr<S> Make(Host* host = nullptr) {
        return std::unique_ptr<S>(S::CreateSurf(this, host));
    }
};

TEST(SteelPlateSurface, DeclaresParametersOnce) {
    ParamDescription d;
    S::InitParameterMap(d, true);
    EXPECT_TRUE(d.exists(int32_t(BumpMap::kBumpHeight)));
    EXPECT_FLOAT_EQ(1000.0f, d[int32_t(S::kShapeSize)].GetMaxSliderValue());
    EXPECT_FLOAT_EQ(-50.0f, d[int32_t(S::kRivetOffset)].GetMinValue());
    EXPECT_EQ(5u, d[int32_t(S::kShape)].GetDefaultValue().GetUInt32());
    ParamDescription narrow;
    S::InitParameterMap(narrow, false);
    EXPECT_FLOAT_EQ(200.0f, narrow[int32_t(S::kShapeSize)].GetMaxSliderValue());
    narrow[int32_t(S::kPlateGap)] = ParamDescriptor(0.0f, 9.0f, 1.0f, 0, 0);
    S::InitParameterMap(narrow, false);
    EXPECT_FLOAT_EQ(9.0f, narrow[int32_t(S::kPlateGap)].GetMaxValue());

    PlateKeys k;
    RenderKey key;
    S::BuildRenderKey(k, key, 1);
    EXPECT_EQ(4, key.size());
}

TEST(SteelPlateSurface, DefaultLayout) {
    PlateKeys k;
    k.fValues[S::kShape] = 0u;
    TestHost host;
    auto s = k.Make(&host);
    ASSERT_NE(nullptr, s);
    EXPECT_EQ(SurfaceSteelPlate, s->fGetType());
    EXPECT_EQ(266, s->Width());
    EXPECT_EQ(266, s->Height());
    EXPECT_EQ(5, s->fPlateGap);
    EXPECT_FLOAT_EQ(4.0f, s->fScaleX);
    EXPECT_FLOAT_EQ(4.0f, s->fStainScaleX);
    EXPECT_EQ(12, s->fRivetMargin);
    EXPECT_FLOAT_EQ(216.0f / 7.0f, s->fRivetSpacingX);
    EXPECT_EQ(15, s->fRivetGapX);
    EXPECT_EQ(15, s->fRivetGapY);
    EXPECT_EQ(262, s->fRightBevelStart);
    EXPECT_EQ(17, s->fRivetStart);
    EXPECT_EQ(33, s->fTopRivetEnd);
    EXPECT_EQ(233, s->fBottomRivetStart);
    EXPECT_EQ(249, s->fBottomRivetEnd);
    // Shapes of 32 in an area of 160 x 160: six do not fit, five touch.
    EXPECT_EQ(32, s->fShapeSize);
    EXPECT_EQ(160, s->fShapeAreaWidth);
    EXPECT_EQ(20, s->fShapeMarginX);
    EXPECT_EQ(20, s->fShapeMarginY);
    EXPECT_EQ(5, s->fShapeCountX);
    EXPECT_EQ(0, s->fShapeGapX);
    EXPECT_EQ(5, s->fShapeCountY);
    EXPECT_EQ(0, s->fShapeGapY);
    EXPECT_TRUE(AllCellsSet(*s));
    EXPECT_FALSE(host.GetMemoryAlertStatus());
}

// The plate level at Bump Height 50: 266 x 0.005; amplitude 1.
constexpr double kP = 266 * 0.005;

TEST(SteelPlateSurface, DefaultBandsRivetsAndShapes) {
    PlateKeys k;
    k.fValues[S::kShape] = 0u;
    auto s = k.Make();
    const auto h = Heights(*s, 0.0);
    const double slope = kP / 5;
    // The outermost rows and columns are 0; the bevel rises to the plate.
    for (int i : {0, 100, 265}) {
        EXPECT_NEAR(0, h[0][size_t(i)], 1e-3);
        EXPECT_NEAR(0, h[size_t(i)][0], 1e-3);
        EXPECT_NEAR(0, h[size_t(i)][266], 1e-3);
        EXPECT_NEAR(0, h[266][size_t(i)], 1e-3);
    }
    struct {
        int r, c;
        double want;
    } cells[] = {
        {3, 100, 3 * slope},        // top bevel
        {100, 2, 2 * slope},        // left bevel
        {100, 263, kP - 2 * slope}, // right bevel
        {264, 100, kP - 3 * slope}, // bottom bevel
        {10, 100, kP},              // plate above the rivets
        {25, 25, 8 + kP},           // top-left rivet's centre: A * n / 2 + P
        {25, 56, 8 + kP},           // the next one, 31 columns on
        {25, 40, kP},               // between them
        {25, 242, 8 + kP},          // the last of the row
        {25, 255, kP},              // plate before the right bevel
        {56, 25, 8 + kP},           // the left column's second rivet
        {56, 242, 8 + kP},          // the right column's
        {40, 25, kP},               // between rivets of a column
        {241, 25, 8 + kP},          // bottom-left rivet
        {255, 100, kP},             // plate below the bottom rivets
        {69, 69, 16 + kP},          // first shape's centre
        {69, 101, 16 + kP},         // the next, touching
        {197, 197, 16 + kP},        // the last of five by five
        {69, 53, kP},               // a shape's edge cell
        {45, 100, kP},              // shape margin
        {220, 100, kP},             // below the shape band
    };
    for (const auto& c : cells)
        EXPECT_NEAR(c.want, h[size_t(c.r)][size_t(c.c)], 2e-3) << c.r << "," << c.c;
}

TEST(SteelPlateSurface, RivetColumnsAtSixAcross) {
    PlateKeys k;
    k.fValues[S::kRivetCountX] = 6.0f;
    k.fValues[S::kPatternType] = 2u;
    auto s = k.Make();
    EXPECT_EQ(27, s->fRivetGapX);
    const auto h = Heights(*s, 0.0);
    // Row 25 runs through the middle of the top rivets: each rivet's
    // columns rise above the plate but its first one (tile column 0).
    for (int start : {17, 60, 103, 146, 189, 232}) {
        EXPECT_NEAR(kP, h[25][size_t(start)], 2e-3) << start;
        EXPECT_NEAR(8 + kP, h[25][size_t(start + 8)], 2e-3) << start;
        for (int c = start + 1; c < start + 16; ++c)
            EXPECT_GT(h[25][size_t(c)], kP + 0.5) << c;
    }
    for (int c = 248; c < 262; ++c)
        EXPECT_NEAR(kP, h[25][size_t(c)], 2e-3) << c;
    // Rivet only: no shapes in the middle.
    EXPECT_NEAR(kP, h[133][133], 2e-3);
}

TEST(SteelPlateSurface, OverlappingRivetsShowTheirMiddleSlice) {
    PlateKeys k;
    k.fValues[S::kRivetSize] = 50.0f;
    k.fValues[S::kRivetCountX] = 20.0f;
    k.fValues[S::kRivetCountY] = 20.0f;
    auto s = k.Make();
    // Spacing 216 / 19 = 11.37 under a rivet of 50: round(spacing) = 11
    // columns about the middle, 25 - 5 .. 25 + 5 + 1.
    EXPECT_EQ(0, s->fRivetGapX);
    EXPECT_EQ(20, s->fSliceStartX);
    EXPECT_EQ(31, s->fSliceEndX);
    EXPECT_EQ(0, s->fRivetGapY);
    EXPECT_EQ(20, s->fSliceStartY);
    EXPECT_EQ(31, s->fSliceEndY);
    EXPECT_TRUE(AllCellsSet(*s));
}

TEST(SteelPlateSurface, RivetsCutAtTheBevel) {
    PlateKeys k;
    k.fValues[S::kRivetOffset] = 5.0f;
    auto s = k.Make();
    EXPECT_EQ(-3, s->fRivetMargin);
    EXPECT_EQ(3, s->fRivetClip);
    EXPECT_EQ(5, s->fRivetStart);
    EXPECT_EQ(18, s->fTopRivetEnd);
    const auto h = Heights(*s, 0.0);
    // Rows 5..17 show tile rows 3..15: the centre (tile row 8) at row 10,
    // and tile column 8 at column 10.
    EXPECT_NEAR(8 + kP, h[10][10], 2e-3);
    EXPECT_TRUE(AllCellsSet(*s));
}

TEST(SteelPlateSurface, ShapeOnlyMode) {
    PlateKeys k;
    k.fValues[S::kPatternType] = 1u;
    auto s = k.Make();
    EXPECT_EQ(256, s->Width());
    EXPECT_EQ(256, s->Height());
    EXPECT_EQ(0, s->fPlateGap);
    // The diamond tread: tiles of 32 that touch, periodic in both axes.
    EXPECT_EQ(32, s->fShapeSize);
    EXPECT_EQ(0, s->fShapeGapX);
    const double p = 256 * 0.005, b = 32 * 0.25 * 1.732 * 0.25;
    // The corner cell is a quarter lozenge's peak.
    const auto h = Heights(*s, b + p);
    for (int r = 0; r < 256; r += 13)
        for (int c = 0; c + 32 <= 256; c += 11) {
            ASSERT_NEAR(h[size_t(r)][size_t(c)], h[size_t(r)][size_t(c + 32) % 257], 2e-3);
            if (r + 32 <= 256) {
                ASSERT_NEAR(h[size_t(r)][size_t(c)], h[size_t(r + 32)][size_t(c)], 2e-3);
            }
        }
    // The middle lozenge: A * sqrt(relief) + P at the tile centre, with
    // a = 32 * 0.25 * 1.732 and b = a / 4.
    EXPECT_NEAR(b + p, h[16][16], 2e-3);

    // Round bolts of 32, six a row: cells of 256 / 6, gaps first.
    k.fValues[S::kShape] = 0u;
    s = k.Make();
    EXPECT_EQ(10, s->fShapeGapX);
    const auto bolts = Heights(*s, p);
    EXPECT_NEAR(p, bolts[5][5], 2e-3);
    EXPECT_NEAR(16 + p, bolts[26][26], 2e-3);
    EXPECT_NEAR(16 + p, bolts[26][68], 2e-3);
}

TEST(SteelPlateSurface, TileShapes) {
    PlateKeys k;
    S s(4, 4, false);
    s.fKeyFrame = &k;
    s.fPlateLevel = 0.5f;
    s.fAmplitude = 1;
    std::vector<float> cells(64 * 64);
    std::vector<float*> rows(64);
    for (int i = 0; i < 64; ++i)
        rows[size_t(i)] = &cells[size_t(i) * 64];
    // One cell of a round bolt lies on the plate; an even tile peaks at
    // its centre at A * n / 2 + P.
    s.ConstructShape(RoundBolt, 1, rows.data());
    EXPECT_FLOAT_EQ(0.5f, rows[0][0]);
    s.ConstructShape(RoundBolt, 16, rows.data());
    EXPECT_FLOAT_EQ(8.5f, rows[8][8]);
    EXPECT_FLOAT_EQ(0.5f, rows[0][0]);
    // Without height only the lugnuts keep a plateau: 0.25 n x 0.2 r.
    s.fAmplitude = 0;
    for (PatternShape shape : {RoundBolt, Hexnut, Star, Diamond, Crosshatch}) {
        s.fShapeSize = 16;
        s.ConstructShape(shape, 16, rows.data());
        for (int i = 0; i < 16; ++i)
            for (int j = 0; j < 16; ++j)
                ASSERT_FLOAT_EQ(0.5f, rows[size_t(i)][j]) << int(shape);
    }
    s.ConstructShape(Lugnut, 16, rows.data());
    EXPECT_NEAR(0.5 + 4 * 1.6, rows[8][8], 1e-4);
    s.ConstructShape(CappedLugnut, 16, rows.data());
    EXPECT_NEAR(0.5, rows[8][8], 1e-4);
    // The star folds each sector about its middle: mirrored columns match.
    s.fAmplitude = 1;
    s.ConstructShape(Star, 32, rows.data());
    EXPECT_GT(rows[16][16], 0.5f);
    for (int i = 0; i < 32; i += 3)
        for (int d = 1; d < 16; d += 2)
            EXPECT_NEAR(rows[size_t(i)][16 + d], rows[size_t(i)][16 - d], 1e-4) << i << "," << d;
    // A value outside the shapes leaves the tile as it was.
    rows[0][0] = 7;
    s.ConstructShape(PatternShape(9), 16, rows.data());
    EXPECT_EQ(7, rows[0][0]);
    // Diamond tiles: the lozenges cross symmetrically about the diagonal,
    // and the corner quarters are as high as the middle lozenge.
    s.fShapeSize = 32;
    s.ConstructShape(Diamond, 32, rows.data());
    for (int i = 0; i < 32; ++i)
        for (int j = 0; j < 32; ++j)
            ASSERT_FLOAT_EQ(rows[size_t(i)][j], rows[size_t(j)][i]) << i << "," << j;
    EXPECT_FLOAT_EQ(rows[16][16], rows[0][0]);
    EXPECT_NEAR(0.5 + 32 * 0.25 * 1.732 * 0.25, rows[16][16], 1e-4);
}

// Layouts the plain band rules leave open: every row is produced once,
// nothing is written outside the tables (run under the sanitizer).
TEST(SteelPlateSurface, OddLayoutsStayInsideTheTables) {
    struct Case {
        const char* what;
        std::vector<std::pair<uint32_t, ParameterValue>> values;
    } cases[] = {
        {"shape larger than the map",
         {{S::kPatternType, 1u}, {S::kShape, 0u}, {S::kShapeSize, 1000.0f}}},
        {"shape of size 0", {{S::kPatternType, 1u}, {S::kShape, 4u}, {S::kShapeSize, 0.0f}}},
        {"overlapping rivets",
         {{S::kRivetSize, 50.0f}, {S::kRivetCountX, 20.0f}, {S::kRivetCountY, 20.0f}}},
        {"overlapping rivets, cut",
         {{S::kRivetSize, 50.0f}, {S::kRivetCountY, 20.0f}, {S::kRivetOffset, -50.0f}}},
        {"one shape fits", {{S::kShapeSize, 100.0f}, {S::kShape, 1u}}},
        {"no shape fits", {{S::kShapeSize, 500.0f}, {S::kShape, 2u}}},
        {"rivets of size 0", {{S::kRivetSize, 0.0f}}},
        {"rivets beyond the plate",
         {{S::kRivetOffset, 50.0f}, {BumpMap::kResolution, 64.0f}, {S::kRivetSize, 50.0f}}},
        {"wide plate, no gap",
         {{S::kPlateWidthRatio, 5.0f}, {S::kPlateGap, 0.0f}, {S::kShape, 6u}}},
        {"thin plate", {{S::kPlateWidthRatio, 0.1f}, {S::kPlateGap, 50.0f}, {S::kShape, 3u}}},
        {"counts below the minimum",
         {{S::kRivetCountX, 0.0f}, {S::kShapeCountY, -4.0f}, {S::kRivetShape, 4u}}},
        {"shape only, counts 0", {{S::kPatternType, 1u}, {S::kShape, 0u}, {S::kShapeCountX, 0.0f}}},
    };
    for (const Case& c : cases) {
        PlateKeys k;
        for (const auto& v : c.values)
            k.fValues[v.first] = v.second;
        TestHost host;
        auto s = k.Make(&host);
        ASSERT_NE(nullptr, s) << c.what;
        ASSERT_TRUE(s->fIsSet()) << c.what;
        EXPECT_TRUE(AllCellsSet(*s)) << c.what;
        EXPECT_FALSE(host.GetMemoryAlertStatus()) << c.what;
    }
}

TEST(SteelPlateSurface, TileThatCannotBeHadWritesNoRow) {
    PlateKeys k;
    k.fValues[BumpMap::kResolution] = 64.0f;
    for (uint32_t pattern : {0u, 1u, 2u}) {
        TestHost host;
        S s(64, 64, false);
        ASSERT_TRUE(s.fIsSet());
        s.fKeyFrame = &k;
        s.fHost = &host;
        s.fPattern = UInt8(pattern);
        {
            ScopedNothrowNewRefusal refuse;
            s.fGenerateMap();
        }
        EXPECT_TRUE(host.GetMemoryAlertStatus()) << pattern;
        EXPECT_EQ(nullptr, s.fRivetBuffer);
        EXPECT_EQ(nullptr, s.fShapeBuffer);
        for (int r = 0; r < 64; ++r)
            for (int c = 0; c < 64; ++c)
                ASSERT_EQ(0.0, s.NormRow(r)[c].z);
    }
}

} // namespace
