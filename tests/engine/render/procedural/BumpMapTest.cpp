#include "render/procedural/BumpMap.h"
#include "render/procedural/ImageSurface.h"

#include "RefusedAllocations.h"
#include "ScopedProcessorCount.h"
#include "StoredKeyFrame.h"
#include "TestHost.h"
#include "foundation/ChannelMath.h"
#include "image/PixWorld.h"
#include "image/PolygonCoverage.h"
#include "params/ParamDescription.h"
#include "params/RenderKey.h"
#include "render/noise/GradientNoise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

using namespace zkt;

namespace {

constexpr double kMax = kEngineChannelMax;
// Two levels of an 8-bit channel in the build's channel: averaged surface
// colours and area-sampled sources round within it at either depth.
constexpr int kTwoLevels = 2 * kEngineChannelMax / 255;

// A surface of heights given by a function of (row, column); the rows run
// 0..H and the columns 0..W, so nothing wraps.
class FieldSurface : public BumpMap {
public:
    using Heights = std::function<double(int, int)>;
    FieldSurface(int w, int h, Heights heights, bool color = false)
        : BumpMap(w, h, color), fHeights(std::move(heights)) {
        if (fIsSet())
            fGenerateMap();
    }
    void fGenerateMap() override {
        std::vector<float> cur(size_t(fWidth) + 1), prev(size_t(fWidth) + 1);
        for (int r = 0; r <= fHeight; ++r) {
            for (int c = 0; c <= fWidth; ++c)
                cur[size_t(c)] = float(fHeights(r, c));
            if (r >= 1)
                fGenerateSummedAreaTable(r, 1.0f, cur.data(), prev.data());
            std::swap(cur, prev);
        }
    }
    // Cell colours into the colour tables, as a surface's generator does.
    void SetColours(const std::function<EnginePixel(int, int)>& colour) {
        for (int r = 0; r < fHeight; ++r) {
            ColorSum s[4] = {};
            for (int c = 0; c < fWidth; ++c) {
                const EnginePixel p = colour(r, c);
                s[0] += p.red;
                s[1] += p.green;
                s[2] += p.blue;
                s[3] += p.alpha;
                fGenerateSummedAreaTable(r, c, s[0], s[1], s[2], s[3]);
            }
        }
    }
    Heights fHeights;
};

struct D3 {
    double x, y, z;
};

// The unit normal of cell (r, c) from its heights, in double.
D3 Normal(const FieldSurface::Heights& h, int r, int c) {
    const double dRow = h(r, c + 1) - h(r, c), dCol = h(r + 1, c) - h(r, c);
    const double len = std::sqrt(dRow * dRow + dCol * dCol + 1);
    return {-dRow / len, -dCol / len, 1 / len};
}

Vector2 RC(float row, float col) {
    return Vector2(col, row);
}

void Box(Vector2* b, float r0, float c0, float r1, float c1) {
    b[0] = RC(r0, c0);
    b[1] = RC(r0, c1);
    b[2] = RC(r1, c1);
    b[3] = RC(r1, c0);
}

EnginePixel Opaque(int r, int g, int b) {
    return EnginePixel(EngineChannel(kEngineChannelMax), EngineChannel(r), EngineChannel(g),
                       EngineChannel(b));
}

// One pixel of an image.
void Paint(const PixWorld& image, int r, int c, EnginePixel p) {
    image.Fill(ShortRect(SInt16(r), SInt16(c), SInt16(r + 1), SInt16(c + 1)), p);
}

double Flat(int, int) {
    return 0;
}

TEST(BumpMap, ShadingHelpers) {
    struct {
        float a, b, want;
    } mods[] = {{-1, 4, 3}, {5, 4, 1}, {4, 4, 0}, {-4.5f, 4, 3.5f}};
    for (const auto& m : mods)
        EXPECT_FLOAT_EQ(m.want, BumpMap::mod(m.a, m.b)) << m.a << " mod " << m.b;
    EXPECT_FLOAT_EQ(0.5f, BumpMap::smoothstep(0, 1, 0.5f));
    EXPECT_FLOAT_EQ(0.0f, BumpMap::smoothstep(0, 1, 0));
    EXPECT_FLOAT_EQ(1.0f, BumpMap::smoothstep(0, 1, 1));
    EXPECT_FLOAT_EQ(0.0f, BumpMap::smoothstep(0.2f, 0.6f, 0.1f));
    EXPECT_FLOAT_EQ(0.25f * 0.25f * 2.5f, BumpMap::smoothstep(0, 4, 1));
    EXPECT_FLOAT_EQ(1.0f, BumpMap::step(0.5f, 0.5f));
    EXPECT_FLOAT_EQ(0.0f, BumpMap::step(0.5f, 0.4f));
    EXPECT_FLOAT_EQ(0.0f, BumpMap::step(0.5f, std::nanf("")));
}

TEST(BumpMap, GetModAngleFoldsIntoAnEighthTurn) {
    struct {
        float angle, want;
    } cases[] = {{0, 0},         {45, 45},  {90, 0},   {135, 45}, {22.5f, 22.5f},
                 {67.5f, 22.5f}, {-45, 45}, {-10, 10}, {360, 0}};
    for (const auto& c : cases)
        EXPECT_NEAR(c.want, BumpMap::GetModAngle(c.angle), 1e-4) << c.angle;
}

TEST(BumpMap, FlatAndSlopedHeightsGiveTheirNormalSums) {
    struct Case {
        const char* name;
        int w, h;
        FieldSurface::Heights heights;
    };
    const Case cases[] = {
        {"flat", 5, 4, Flat},
        {"along the row", 6, 3, [](int, int c) { return 0.5 * c; }},
        {"across rows", 3, 5, [](int r, int) { return -2.0 * r; }},
        {"both", 4, 4, [](int r, int c) { return 0.3 * c + 0.7 * r; }},
        {"one wide", 1, 4, [](int r, int c) { return 0.4 * c + 0.1 * r * r; }},
        {"one high", 4, 1, [](int r, int c) { return 0.25 * c * c + r; }},
    };
    for (const Case& k : cases) {
        FieldSurface s(k.w, k.h, k.heights);
        ASSERT_TRUE(s.fIsSet()) << k.name;
        EXPECT_FALSE(s.fIsColorOn());
        for (int ch = 0; ch < 4; ++ch)
            EXPECT_EQ(nullptr, s.ColorRow(ch, 0)) << k.name;
        for (int r = 0; r < k.h; ++r)
            for (int c = 0; c < k.w; ++c) {
                D3 want{0, 0, 0};
                for (int i = 0; i <= r; ++i)
                    for (int j = 0; j <= c; ++j) {
                        const D3 n = Normal(k.heights, i, j);
                        want = {want.x + n.x, want.y + n.y, want.z + n.z};
                    }
                const NormalSum& got = s.NormRow(r)[c];
                EXPECT_NEAR(want.x, got.x, 1e-5) << k.name << " " << r << "," << c;
                EXPECT_NEAR(want.y, got.y, 1e-5) << k.name << " " << r << "," << c;
                EXPECT_NEAR(want.z, got.z, 1e-5) << k.name << " " << r << "," << c;
            }
    }
    FieldSurface flat(5, 4, Flat);
    EXPECT_EQ(4.0 * 5.0, flat.NormRow(3)[4].z);
    EXPECT_EQ(2.0 * 3.0, flat.NormRow(1)[2].z);
}

TEST(BumpMap, EmptyOrRefusedMapsHoldNoTables) {
    FieldSurface none(0, 0, Flat, true);
    EXPECT_FALSE(none.fIsSet());
    FieldSurface negative(-3, 4, Flat);
    EXPECT_FALSE(negative.fIsSet());
    SetNothrowNewRefused(true);
    FieldSurface refused(8, 8, Flat, true);
    SetNothrowNewRefused(false);
    EXPECT_FALSE(refused.fIsSet());
    for (int ch = 0; ch < 4; ++ch)
        EXPECT_EQ(nullptr, refused.ColorRow(ch, 0));

    // A map without tables renders nothing.
    StoredKeyFrame k;
    refused.fKeyFrame = &k;
    PixWorld dst(4, 3);
    dst.Fill(Opaque(1, 2, 3));
    refused.Render(dst);
    EXPECT_EQ(2, dst.Pixel(1, 1).green);
}

// A float table of a 1024 x 1024 map reaches 10^6 and keeps a one-cell
// difference only to about 0.1; the cell's own normal must come back.
TEST(BumpMap, OneCellBoxesOfALargeMapAverageToTheCellsNormal) {
    const FieldSurface::Heights h = [](int r, int c) {
        return 3.0 * std::sin(r * 0.37) * std::cos(c * 0.23) + 0.01 * ((r * 7 + c * 13) % 17);
    };
    FieldSurface s(1024, 1024, h);
    ASSERT_TRUE(s.fIsSet());
    const int cells[][2] = {{1000, 1000}, {1023, 1023}, {512, 900}, {1, 1023}, {1023, 5}};
    for (const auto& rc : cells) {
        const int r = rc[0], c = rc[1];
        Vector2 box[4];
        Box(box, float(r - 1), float(c - 1), float(r), float(c));
        EnginePixel colour;
        const Vector3 got = s.fGet4ConerValue(box, colour);
        const D3 want = Normal(h, r, c);
        EXPECT_NEAR(want.x, got.x, 1e-4) << r << "," << c;
        EXPECT_NEAR(want.y, got.y, 1e-4) << r << "," << c;
        EXPECT_NEAR(want.z, got.z, 1e-4) << r << "," << c;
    }
}

TEST(BumpMap, InterpolatedLookupsWeightTheFourEntriesAndWrap) {
    FieldSurface s(3, 2, Flat, true);
    s.SetColours([](int r, int c) { return Opaque(10 * r + c, 1, 2 * c); });
    // Flat: the table's z at (r, c) is (r + 1)(c + 1).
    double colour[4];
    NormalSum v = s.fGetInterpolated(RC(0.25f, 1.5f), colour);
    const double z = 0.75 * 0.5 * 2 + 0.75 * 0.5 * 3 + 0.25 * 0.5 * 4 + 0.25 * 0.5 * 6;
    EXPECT_NEAR(z, v.z, 1e-9);
    // The red table at (0, 1) = 0 + 1, (0, 2) = 3, (1, 1) = 1 + 21 + 0 + 10 = 22...
    const double red[2][3] = {{0, 1, 3}, {10, 22, 36}};
    EXPECT_NEAR(0.75 * 0.5 * red[0][1] + 0.75 * 0.5 * red[0][2] + 0.25 * 0.5 * red[1][1] +
                    0.25 * 0.5 * red[1][2],
                colour[0], 1e-9);
    // The column after the last is the first again.
    v = s.fGetInterpolated(RC(0.0f, 2.0f), colour);
    EXPECT_NEAR(3.0, v.z, 1e-9);
}

TEST(BumpMap, IsSameModuleTiles) {
    struct {
        float a, b;
        bool want;
    } cases[] = {{-0.2f, 0.3f, false}, {1.0f, 0.5f, true}, {1.5f, 0.5f, false},
                 {0.2f, 0.9f, true},   {2.0f, 1.0f, true}, {3.0f, 1.0f, false},
                 {-0.5f, -0.1f, true}, {0.0f, 0.7f, true}};
    for (const auto& c : cases)
        EXPECT_EQ(c.want, BumpMap::IsSameModule(c.a, c.b)) << c.a << " " << c.b;
    EXPECT_TRUE(
        BumpMap::IsSameModule(RC(0.1f, 0.1f), RC(0.2f, 0.9f), RC(0.8f, 0.3f), RC(0.9f, 0.9f)));
    EXPECT_FALSE(
        BumpMap::IsSameModule(RC(0.1f, 0.1f), RC(0.2f, 0.9f), RC(0.8f, 1.3f), RC(0.9f, 0.9f)));
}

TEST(BumpMap, FoldingRepeatsOrMirrorsTheTile) {
    FieldSurface s(11, 21, Flat);
    bool uc, ur, fc, fr;
    Vector2 m = s.fCorrectCoord(RC(2.25f, -0.75f), uc, ur, fc, fr);
    EXPECT_FLOAT_EQ(20 * 0.25f, m.y);
    EXPECT_FLOAT_EQ(10 * 0.25f, m.x);
    EXPECT_FALSE(uc);
    EXPECT_FALSE(ur);
    EXPECT_FALSE(fc || fr);

    // A far corner on the next tile's edge ends this tile.
    EXPECT_FLOAT_EQ(20.0f, s.fCorrectCoord2(RC(1.0f, 0.5f), false, true, false, false).y);
    EXPECT_FLOAT_EQ(0.0f, s.fCorrectCoord2(RC(1.0f, 0.5f), false, false, false, false).y);

    // Mirrored: tile 0 flips, tile 1 does not; the box stays low to high.
    s.fSymmetric = true;
    m = s.fCorrectCoord(RC(0.25f, 1.25f), uc, ur, fc, fr);
    EXPECT_TRUE(fr);
    EXPECT_FALSE(fc);
    EXPECT_FLOAT_EQ(20 * 0.75f, m.y);
    EXPECT_FLOAT_EQ(10 * 0.25f, m.x);
    Vector2 box[4];
    s.CorrectCoord(RC(0.25f, 1.25f), RC(0.5f, 1.5f), RC(0.25f, 1.5f), RC(0.5f, 1.25f), box);
    EXPECT_FLOAT_EQ(20 * 0.5f, box[0].y);
    EXPECT_FLOAT_EQ(20 * 0.75f, box[2].y);
    EXPECT_FLOAT_EQ(10 * 0.25f, box[0].x);
    EXPECT_FLOAT_EQ(10 * 0.5f, box[2].x);
    EXPECT_EQ(box[0].y, box[1].y);
    EXPECT_EQ(box[2].x, box[1].x);
    EXPECT_EQ(box[3].x, box[0].x);
    EXPECT_EQ(box[3].y, box[2].y);
    // The unused folds: the exact-zero rule and the opposite mirroring.
    EXPECT_FLOAT_EQ(10.0f * 0.0f, s.fCorrectCoord1(RC(1.5f, 0.0f)).x);
    EXPECT_FLOAT_EQ(20 * 0.5f, s.fCorrectCoord3(RC(0.5f, 0.5f)).y);
    EXPECT_FLOAT_EQ(20 * 1.0f, s.fCorrectCoord3(RC(2.0f, 0.5f)).y);
}

TEST(BumpMap, BoxAveragesOfTheMinimumSize) {
    // Heights along the rows make each column's normal its own.
    const FieldSurface::Heights h = [](int, int c) { return 0.1 * c * c; };
    FieldSurface s(8, 6, h, true);
    s.SetColours([](int r, int c) { return Opaque(20 * c, 10 * r, 7); });
    auto normalOf = [&](int c) { return Normal(h, 0, c); };
    EnginePixel colour;
    Vector2 box[4];

    // Exactly one cell: no widening; the cell is (3, 4).
    Box(box, 2, 3, 3, 4);
    Vector3 n = s.fGetValue(box, colour);
    EXPECT_NEAR(normalOf(4).x, n.x, 1e-5);
    EXPECT_EQ(80, colour.red);
    EXPECT_EQ(30, colour.green);

    // Thinner than a cell across rows: widened to rows (1, 2], cell (2, 6).
    Box(box, 1.8f, 4.0f, 2.0f, 6.0f);
    n = s.fGetValue(box, colour);
    const D3 a = normalOf(5), b = normalOf(6);
    const double len = std::hypot(a.x + b.x, a.z + b.z);
    EXPECT_NEAR((a.x + b.x) / len, n.x, 1e-5);
    EXPECT_EQ(110, colour.red);
    EXPECT_EQ(20, colour.green);

    // Tiny near the left edge: one cell split, the far part at the row's end.
    Box(box, 2.1f, 0.1f, 2.5f, 0.5f);
    n = s.fGetValue(box, colour);
    // Rows (1.5, 2.5] with columns [0, 0.5] and [6.5, 7]: through the
    // bilinear table half of column 1 and half of column 7, of rows 2 and 3.
    const D3 c1 = normalOf(1), c7 = normalOf(7);
    const double l17 = std::hypot(c1.x + c7.x, c1.z + c7.z);
    EXPECT_NEAR((c1.x + c7.x) / l17, n.x, 1e-5);
    EXPECT_NEAR((c1.z + c7.z) / l17, n.z, 1e-5);
    EXPECT_EQ(0.5 * 20 + 0.5 * 140, colour.red);
    EXPECT_EQ(0.5 * (20 + 30), colour.green);
    EXPECT_EQ(kEngineChannelMax, colour.alpha);

    // Tiny at the origin: the interpolated sums themselves, not divided.
    Box(box, 0.0f, 0.0f, 0.5f, 0.5f);
    n = s.fGetValue(box, colour);
    double c[4];
    const NormalSum p = s.fGetInterpolated(RC(0.5f, 0.5f), c);
    const double pl = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    EXPECT_NEAR(p.x / pl, n.x, 1e-6);
    EXPECT_EQ(EngineChannel(c[0]), colour.red);
    EXPECT_EQ(EngineChannel(c[1]), colour.green);
}

TEST(BumpMap, LineValueOfNoLengthIsZeroAndBlack) {
    FieldSurface s(4, 4, Flat, true);
    s.SetColours([](int, int) { return Opaque(50, 60, 70); });
    EnginePixel colour = Opaque(9, 9, 9);
    const Vector3 n = s.fGetLineValue(RC(1, 1), RC(2, 2), 0.0f, colour);
    EXPECT_EQ(0.0f, n.x);
    EXPECT_EQ(0.0f, n.y);
    EXPECT_EQ(0.0f, n.z);
    EXPECT_EQ(0, colour.red);
    EXPECT_EQ(kEngineChannelMax, colour.alpha);
    // Along row 0: the difference of two entries over the length.
    const Vector3 m = s.fGetLineValue(RC(0, 3), RC(0, 1), 2.0f, colour);
    EXPECT_FLOAT_EQ(1.0f, m.z);
    EXPECT_EQ(50, colour.red);
}

TEST(BumpMap, FootprintsAcrossTileEdgesJoinTheirPieces) {
    FieldSurface s(5, 5, Flat, true);
    s.SetColours([](int, int c) { return Opaque(c < 2 ? 100 : 200, 0, 0); });
    EnginePixel colour;
    // Rows cross from tile 0 to tile 1 in the same columns.
    Vector3 n = s.GetValueAtBoundary(RC(0.9f, 0.2f), RC(0.9f, 0.7f), RC(1.1f, 0.2f), RC(1.1f, 0.7f),
                                     colour);
    EXPECT_NEAR(1.0f, n.z, 1e-6);
    // Columns 0.2..0.7 of the tile are map columns 0.8..2.8; the bilinear
    // table gives 0.2 (v1 + v2) + 0.8 (v2 + v3) per row over a width of 2.
    const int want = int((0.2 * (100 + 200) + 0.8 * (200 + 200)) / 2.0 + 0.5);
    EXPECT_EQ(want, colour.red);
    // Crossing in both directions: four quarters, still flat.
    n = s.GetValueAtBoundary(RC(0.9f, 0.9f), RC(0.9f, 1.1f), RC(1.1f, 0.9f), RC(1.1f, 1.1f),
                             colour);
    EXPECT_NEAR(1.0f, n.z, 1e-6);
    EXPECT_EQ(kEngineChannelMax, colour.alpha);
}

TEST(BumpMap, SourceFootprintCoverageAndSampling) {
    PixWorld image(5, 3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 5; ++c)
            Paint(image, r, c, Opaque(40 * c, 50 * r, 9));
    EnginePixel colour = Opaque(1, 2, 3);
    // Wholly outside: nothing covered and the colour stays.
    EXPECT_EQ(0.0f, BumpMap::fGetPixelValue(image, RC(1.2f, 0.1f), RC(1.2f, 0.3f), RC(1.5f, 0.1f),
                                            RC(1.5f, 0.3f), colour));
    EXPECT_EQ(1, colour.red);
    // Half outside to the left: half covered, the inside part sampled.
    const float half = BumpMap::fGetPixelValue(image, RC(0.0f, -0.5f), RC(0.0f, 0.5f),
                                               RC(1.0f, -0.5f), RC(1.0f, 0.5f), colour);
    EXPECT_FLOAT_EQ(0.5f, half);
    const EnginePixel inside =
        PixelArea::GetPixel(image, Vector2(0, 0), Vector2(2, 0), Vector2(2, 2), Vector2(0, 2));
    EXPECT_EQ(inside.red, colour.red);
    EXPECT_EQ(inside.green, colour.green);
    // Smaller than a pixel: bilinear at the centre between columns h - 1
    // and h, rows v - 1 and v. Centre (2.5, 1.5) in pixels: h 2, v 1, both
    // fractions one half.
    const float one = BumpMap::fGetPixelValue(image, RC(0.74f, 0.62f), RC(0.74f, 0.63f),
                                              RC(0.76f, 0.62f), RC(0.76f, 0.63f), colour);
    EXPECT_FLOAT_EQ(1.0f, one);
    // Centre column 0.625 * 4 = 2.5, row 0.75 * 2 = 1.5.
    EXPECT_EQ(40 + 20, colour.red);
    EXPECT_EQ(0 + 25, colour.green);
    EXPECT_EQ(kEngineChannelMax, colour.alpha);
    // At the top left corner the missing neighbours are transparent.
    BumpMap::fGetPixelValue(image, RC(0.0f, 0.0f), RC(0.0f, 0.01f), RC(0.01f, 0.0f),
                            RC(0.01f, 0.01f), colour);
    EXPECT_LT(colour.alpha, kEngineChannelMax);
}

class Keys : public StoredKeyFrame {
public:
    Keys() {
        ParamDescription d;
        BumpMap::InitParameterMap(d, false);
        for (uint32_t id : {BumpMap::kOffsetX,
                            BumpMap::kOffsetY,
                            BumpMap::kScaleX,
                            BumpMap::kScaleY,
                            BumpMap::kLightX,
                            BumpMap::kLightY,
                            BumpMap::kLightZ,
                            BumpMap::kLightIntensity,
                            BumpMap::kSpotX,
                            BumpMap::kSpotY,
                            BumpMap::kSpotAngle,
                            BumpMap::kSpotFalloff,
                            BumpMap::kWhiteInSpecular,
                            BumpMap::kAmbientIntensity,
                            BumpMap::kDiffuseIntensity,
                            BumpMap::kSpecularIntensity,
                            BumpMap::kShininess,
                            BumpMap::kBumpHeight,
                            BumpMap::kImageScaleX,
                            BumpMap::kImageScaleY,
                            BumpMap::kImagePositionX,
                            BumpMap::kImagePositionY,
                            BumpMap::kImageOpacity,
                            BumpMap::kStainSmoothness,
                            BumpMap::kStainDetail,
                            BumpMap::kStainMutation,
                            BumpMap::kLightColor,
                            BumpMap::kColor,
                            BumpMap::kStainColor,
                            BumpMap::kUseTextureColor})
            fValues[id] = d[int32_t(id)].GetDefaultValue();
    }
};

TEST(BumpMap, ParametersAreDeclaredOnce) {
    ParamDescription d;
    BumpMap::InitParameterMap(d, false);
    const ParamDescriptor& height = d[int32_t(BumpMap::kBumpHeight)];
    EXPECT_EQ(-100.0f, height.GetMinSliderValue());
    EXPECT_EQ(-1000.0f, height.GetMinValue());
    EXPECT_EQ(50.0f, height.GetDefaultValue().GetFloat());
    EXPECT_EQ(512.0f, d[int32_t(BumpMap::kResolution)].GetMaxSliderValue());
    EXPECT_EQ(14, d[int32_t(BumpMap::kResolution)].GetParameterType());
    EXPECT_EQ(18, d[int32_t(BumpMap::kLightType)].GetParameterType());
    EXPECT_EQ(7, d[int32_t(BumpMap::kStainColor)].GetDefaultValue().GetPix32().red);
    EXPECT_EQ(10.0f, d[int32_t(BumpMap::kLightZ)].GetMaxSliderValue());
    EXPECT_FLOAT_EQ(0.4f, d[int32_t(BumpMap::kLightZ)].GetDefaultValue().GetFloat());

    ParamDescription wide;
    BumpMap::InitParameterMap(wide, true);
    EXPECT_EQ(400.0f, wide[int32_t(BumpMap::kBumpHeight)].GetMaxSliderValue());
    EXPECT_EQ(1024.0f, wide[int32_t(BumpMap::kResolution)].GetMaxSliderValue());
    EXPECT_EQ(400.0f, wide[int32_t(BumpMap::kLightIntensity)].GetMaxSliderValue());
    EXPECT_EQ(1000.0f, wide[int32_t(BumpMap::kLightIntensity)].GetMaxValue());

    // Declared already: nothing is declared again.
    ParamDescription own;
    own[int32_t(BumpMap::kOffsetX)] = ParamDescriptor(0.0f, 1.0f, 0.25f, 2, 0);
    BumpMap::InitParameterMap(own, false);
    EXPECT_FALSE(own.exists(int32_t(BumpMap::kBumpHeight)));
    EXPECT_EQ(0.25f, own[int32_t(BumpMap::kOffsetX)].GetDefaultValue().GetFloat());
}

TEST(BumpMap, LightsFromTheKeyFrame) {
    Keys k;
    FieldSurface s(4, 4, Flat);
    s.fKeyFrame = &k;
    s.fAspect = 0.5f; // k = 1 / 0.5 without a host
    k.fValues[BumpMap::kLightX] = 0.25f;
    k.fValues[BumpMap::kLightY] = 0.75f;
    k.fValues[BumpMap::kLightZ] = 2.0f;
    k.fValues[BumpMap::kLightIntensity] = 50.0f;
    k.fValues[BumpMap::kLightColor] = ParameterValue(Pix32(255, 255, 0, 51));

    k.fValues[BumpMap::kLightType] = 0u;
    s.GetLightingInfo();
    CLightBase* light = s.GetLight();
    ASSERT_NE(nullptr, dynamic_cast<CPointLight*>(light));
    EXPECT_FLOAT_EQ(0.5f, light->fPosition.x);
    EXPECT_FLOAT_EQ(0.75f, light->fPosition.y);
    EXPECT_FLOAT_EQ(2.0f, light->fPosition.z);
    EXPECT_FLOAT_EQ(0.5f, light->fColor.red);
    EXPECT_FLOAT_EQ(0.0f, light->fColor.green);
    EXPECT_NEAR(0.5 * 0.2, light->fColor.blue, 1e-3);

    k.fValues[BumpMap::kLightType] = 1u;
    s.GetLightingInfo();
    light = s.GetLight();
    ASSERT_NE(nullptr, dynamic_cast<CDistantLight*>(light));
    const double len = std::sqrt(0.25 * 0.25 + 0.25 * 0.25 + 4.0);
    EXPECT_NEAR(-0.25 / len, light->fDirection.x, 1e-6);
    EXPECT_NEAR(0.25 / len, light->fDirection.y, 1e-6);
    EXPECT_NEAR(2.0 / len, light->fDirection.z, 1e-6);
    EXPECT_GT(light->fHalfVector.z, light->fDirection.z);

    struct {
        uint32_t type;
        float angle, falloff;
        double outer, inner;
    } spots[] = {
        {2, 90, 50, std::cos(M_PI / 4), std::cos(M_PI / 8)},
        {7, 0, 50, 1, 1},
        {2, 60, 0, std::cos(M_PI / 6), std::cos(M_PI / 6)},
        {2, 60, 100, std::cos(M_PI / 6), 1},
    };
    for (const auto& sp : spots) {
        k.fValues[BumpMap::kLightType] = sp.type;
        k.fValues[BumpMap::kSpotAngle] = sp.angle;
        k.fValues[BumpMap::kSpotFalloff] = sp.falloff;
        k.fValues[BumpMap::kSpotX] = 0.5f;
        k.fValues[BumpMap::kSpotY] = 0.25f;
        s.GetLightingInfo();
        light = s.GetLight();
        ASSERT_NE(nullptr, dynamic_cast<CSpotLight*>(light));
        EXPECT_NEAR(sp.outer, light->fCutOffCosine, 1e-6);
        EXPECT_NEAR(sp.inner, light->fFullOnCosine, 1e-6);
        // From the target (1, 0.25, 0) towards the light (0.5, 0.75, 2).
        const double l = std::sqrt(0.25 + 0.25 + 4.0);
        EXPECT_NEAR(-0.5 / l, light->fDirection.x, 1e-6);
        EXPECT_NEAR(0.5 / l, light->fDirection.y, 1e-6);
    }
}

// The texture effects show a point under the stain colour's ID: its cell
// (a parameter ID) is no colour, so the declared dark default stands in.
TEST(BumpMap, StainColourUnderAPointIsTheDefault) {
    PushFilterIDforParameters(0x5A4B0118);
    {
        Keys k;
        FieldSurface s(4, 4, Flat);
        s.fKeyFrame = &k;
        ParamDescription& d = k.GetParamInfo();
        d[int32_t(BumpMap::kStainColor)] = ParamDescriptor(0x07D10001u, 0x07D10002u, Vector2());
        k.fValues[BumpMap::kStainColor] = ParameterValue(0x07D10001u);
        s.GetStainInfo();
        const float dark = float(EnginePixel(Pix32::VeryDark).red) / float(kMax);
        EXPECT_FLOAT_EQ(dark, s.fStainColor.red);
        EXPECT_FLOAT_EQ(dark, s.fStainColor.blue);
        d[int32_t(BumpMap::kStainColor)] = ParamDescriptor(Pix32::VeryDark, 12, 0);
        k.fValues[BumpMap::kStainColor] = ParameterValue(Pix32(255, 255, 0, 0));
        s.GetStainInfo();
        EXPECT_FLOAT_EQ(1.0f, s.fStainColor.red);
        EXPECT_FLOAT_EQ(0.0f, s.fStainColor.blue);
    }
    PopFilterIDforParameters();
}

TEST(BumpMap, StainsAndSurfaceColours) {
    Keys k;
    FieldSurface s(4, 4, Flat);
    s.fKeyFrame = &k;
    s.fStainColor = {0.2f, 0.4f, 0.6f};
    FRGBColor c{0.9f, 1.5f, -0.5f};
    s.AddStain(0.5f, c);
    EXPECT_FLOAT_EQ(0.55f, c.red);
    EXPECT_FLOAT_EQ(0.95f, c.green);
    EXPECT_FLOAT_EQ(0.05f, c.blue);
    c = {0.9f, 2.5f, -1.5f};
    s.AddStain(0.0f, c);
    EXPECT_FLOAT_EQ(1.0f, c.green); // capped
    EXPECT_FLOAT_EQ(-1.5f, c.blue); // left below 0
    s.AddStain(1.0f, c);
    EXPECT_FLOAT_EQ(0.2f, c.red);

    k.fValues[BumpMap::kStainAmount] = 0.0f;
    s.GetStainInfo();
    EXPECT_EQ(0.0f, s.GetStainTexture(RC(0.3f, 0.7f)));
    k.fValues[BumpMap::kStainAmount] = 40.0f;
    s.GetStainInfo();
    EXPECT_FLOAT_EQ(2.0f, s.fStainAmount);
    EXPECT_FLOAT_EQ(4.0f, s.fStainDetail);
    EXPECT_FLOAT_EQ(0.6f, s.fStainSmoothness);
    const float n = fBm(0.7f, 0.3f, 1.0f, 0.6f, 2.2f, 4.0f);
    EXPECT_FLOAT_EQ(std::min(1.0f, 2.0f * std::fabs(n)), s.GetStainTexture(RC(0.3f, 0.7f)));

    // A transparent source never changes the surface colour.
    s.fColorOn = true;
    s.fWhiteInSpecular = 0.25f;
    s.fMaterial.fKa = 0.5f;
    CMaterial m = s.fMaterial, ref = s.fMaterial;
    const EnginePixel surface = Opaque(int(kMax / 2), 0, int(kMax));
    EnginePixel clear = Opaque(int(kMax), int(kMax), int(kMax));
    clear.alpha = 0;
    s.fGetColorInfo(m, 1.0f, surface, clear, 0.0f);
    s.fGetColorInfo(ref, 0.0f, surface, Opaque(0, 0, 0), 0.0f);
    EXPECT_FLOAT_EQ(ref.fAmbient.red, m.fAmbient.red);
    EXPECT_FLOAT_EQ(ref.fSpecular.blue, m.fSpecular.blue);
    EXPECT_NEAR(0.5 * int(kMax / 2) / kMax, m.fAmbient.red, 1e-6);
    EXPECT_FLOAT_EQ(1.0f, m.fSpecular.blue);
    EXPECT_FLOAT_EQ(0.25f, m.fSpecular.green);
    // Half opacity over colours: the pixel mix, truncated.
    s.fGetColorInfo(m, 0.5f, surface, Opaque(0, int(kMax), 0), 0.0f);
    EXPECT_NEAR(0.5 * std::floor(int(kMax / 2) * 0.5) / kMax, m.fAmbient.red, 1e-6);
    EXPECT_NEAR(0.5 * std::floor(kMax * 0.5) / kMax, m.fAmbient.green, 1e-6);
    // Without colours and stains at no opacity: the base colours.
    s.fColorOn = false;
    s.fBaseColor = {0.4f, 0.4f, 0.4f};
    s.fBaseDiffuse = {0.3f, 0.3f, 0.3f};
    s.fBaseSpecular = {0.8f, 0.8f, 0.8f};
    s.fGetColorInfo(m, 0.0f, surface, Opaque(0, 0, 0), 0.0f);
    EXPECT_FLOAT_EQ(0.2f, m.fAmbient.red);
    EXPECT_FLOAT_EQ(0.3f, m.fDiffuse.red);
    EXPECT_FLOAT_EQ(0.8f, m.fSpecular.red);
}

TEST(BumpMap, TangentFrameToObjectSpace) {
    Vector3 out;
    BumpMap::fFromTxtToObj(Vector3(0, 0, -1), Vector3(0.1f, 0.2f, 0.3f), out);
    EXPECT_FLOAT_EQ(-0.3f, out.z);
    EXPECT_FLOAT_EQ(0.1f, out.x);
    const double s = std::sqrt(0.5);
    BumpMap::fFromTxtToObj(Vector3(float(s), 0, float(s)), Vector3(0, 0, 1), out);
    EXPECT_NEAR(s, out.x, 1e-6);
    EXPECT_NEAR(s, out.z, 1e-6);
    EXPECT_NEAR(0, out.y, 1e-6);
}

// The lit value of a flat white surface under the default point light
// (0.5, 0.5, 0.4), white, 100 %; material 25 % each, shininess 5, white in
// specular 25 %.
struct Lit {
    double lightX; // the light's horizontal position in the render's units
    double red, green, blue;
    int Channel(double colour, double px, double py) const {
        double l[3] = {lightX - px, 0.5 - py, 0.4};
        const double ll = std::sqrt(l[0] * l[0] + l[1] * l[1] + l[2] * l[2]);
        for (double& v : l)
            v /= ll;
        double h[3] = {l[0] * 0.5, l[1] * 0.5, (l[2] + 1) * 0.5};
        const double hl = std::sqrt(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]);
        const double nh = h[2] / hl;
        const double highlight = std::min(1.0, colour + 0.25);
        const double v =
            0.25 * colour + colour * l[2] * 0.25 + highlight * std::pow(nh, 25.0) * 0.25;
        return int(std::min(v, 1.0) * kMax);
    }
};

// The output of a render from its samples: the first row and column as
// they are, the rest 2 x 2 averages.
template <class Sample>
void ExpectFrame(const PixWorld& dst, int width, int rows, Sample sample, int tolerance) {
    for (int r = 0; r < rows; ++r)
        for (int x = 0; x < width; ++x) {
            const EnginePixel got = dst.Pixel(r, x);
            ASSERT_EQ(kEngineChannelMax, got.alpha);
            for (int ch = 0; ch < 3; ++ch) {
                int want = sample(r, x, ch);
                if (r > 0 && x > 0)
                    want = (sample(r, x, ch) + sample(r, x - 1, ch) + sample(r - 1, x - 1, ch) +
                            sample(r - 1, x, ch)) >>
                           2;
                const int v = ch == 0 ? got.red : ch == 1 ? got.green : got.blue;
                ASSERT_NEAR(want, v, tolerance) << r << "," << x << " channel " << ch;
            }
        }
}

TEST(BumpMap, FlatSurfaceRendersLitUnderThePointLight) {
    Keys k;
    FieldSurface s(16, 16, Flat);
    s.fKeyFrame = &k;
    const int w = 12, h = 8;
    PixWorld dst(w, h);
    s.Render(dst);
    // Without a host: positions (x / H, y / H), the light at x = 0.5 W / H.
    const Lit lit{0.5 * w / h, 1, 1, 1};
    ExpectFrame(
        dst, w, h,
        [&](int r, int x, int) { return lit.Channel(1.0, double(x) / h, double(r + 1) / h); }, 1);
}

TEST(BumpMap, StainsDarkenTheSurfaceByTheirNoise) {
    Keys k;
    k.fValues[BumpMap::kStainAmount] = 20.0f; // strength 1 x |noise|
    FieldSurface s(16, 16, Flat);
    s.fKeyFrame = &k;
    s.fStainScaleX = 3.0f;
    s.fStainScaleY = 2.0f;
    const int w = 12, h = 8;
    PixWorld dst(w, h);
    s.Render(dst);
    const Lit lit{0.5 * w / h, 1, 1, 1};
    const double stain = double(EnginePixel(Pix32::VeryDark).red) / kMax;
    ExpectFrame(
        dst, w, h,
        [&](int r, int x, int) {
            // The stain position of corner (x, y): the frame position
            // before rotation at the stain frequencies, around 0.5.
            const int y = r + 1;
            const double u = double(x) / h - 0.5 * w / h, v = double(y) / h + 0.5;
            const double n = fBm(float(3 * u + 0.5), float(2 * v + 0.5), 1.0f, 0.6f, 2.2f, 4.0f);
            const double t = std::min(1.0, std::fabs(n));
            const double c = std::min(1.0, t * stain + (1 - t));
            return lit.Channel(c, double(x) / h, double(y) / h);
        },
        2);
}

TEST(BumpMap, AbortLeavesTheRemainingRows) {
    Keys k;
    FieldSurface s(8, 8, Flat);
    // Rows in bands never poll: the abort is that of the serial walk.
    TestHost host;
    host.fCanMP = false;
    s.fKeyFrame = &k;
    s.fHost = &host;
    PixWorld dst(6, 5);
    dst.Fill(Opaque(3, 4, 5));
    // The set-up poll, corner lines 0 and 1 (row 0 written), then abort.
    host.fProgressAnswers = {false, false, false, true};
    s.Render(dst);
    EXPECT_NE(4, dst.Pixel(0, 2).green);
    for (int r = 1; r < 5; ++r)
        EXPECT_EQ(4, dst.Pixel(r, 2).green) << r;
}

TEST(BumpMap, FieldRenderingShadesEveryOtherCornerLine) {
    for (bool field2 : {false, true}) {
        class Fields : public TestHost {
        public:
            SInt32 fFormat = 0;
            SInt32 GetVideoFormat() override { return fFormat; }
        } host;
        host.fFieldRendering = true;
        host.fFormat = field2 ? ZKT_FOURCC('F', 'l', 'd', '2') : ZKT_FOURCC('F', 'r', 'a', 'm');
        Keys k;
        FieldSurface s(8, 8, Flat);
        s.fKeyFrame = &k;
        s.fHost = &host;
        const int w = 6, h = 4;
        PixWorld dst(w, h);
        dst.Fill(Opaque(3, 4, 5));
        s.Render(dst);
        // 640 x 480 frames have square pixels; the frame has 2H lines.
        const int lines = 2 * h;
        const Lit lit{0.5 * w / lines, 1, 1, 1};
        ExpectFrame(
            dst, w, h,
            [&](int r, int x, int) {
                const int y = field2 ? 2 * r + 2 : 2 * r + 1;
                return lit.Channel(1.0, double(x) / lines, double(y) / lines);
            },
            1);
    }
}

PixWorld Uniform(int w, int h, EnginePixel p) {
    PixWorld image(w, h);
    image.Fill(p);
    return image;
}

TEST(ImageSurface, SizeColoursAndHeightsFromTheImage) {
    Keys k;
    k.fValues[BumpMap::kBumpHeight] = 30.0f;
    k.fValues[BumpMap::kUseTextureColor] = 0u;
    k.fValues[BumpMap::kScaleX] = 50.0f;
    k.fValues[BumpMap::kScaleY] = 400.0f;
    // Black left half, white right half.
    PixWorld image(6, 3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 6; ++c)
            Paint(image, r, c, c < 3 ? Opaque(0, 0, 0) : Opaque(int(kMax), int(kMax), int(kMax)));
    std::unique_ptr<ImageSurface> s(ImageSurface::CreateSurf(&k, nullptr, &image));
    ASSERT_TRUE(s && s->fIsSet());
    EXPECT_EQ(6, s->Width());
    EXPECT_EQ(3, s->Height());
    EXPECT_EQ(SurfaceImage, s->fGetType());
    EXPECT_FALSE(s->fIsColorOn());
    EXPECT_EQ(&image, s->fGetPixMap());
    EXPECT_FLOAT_EQ(2.0f, s->fScaleX);
    EXPECT_FLOAT_EQ(0.25f, s->fScaleY);
    EXPECT_FALSE(s->fSymmetric);
    // White is height 30 / 10 = 3 in both builds; the step between
    // columns 2 and 3 tilts the normal of column 2 only, and the last
    // row and column have no slope.
    const FieldSurface::Heights heights = [](int r, int c) {
        return std::min(c, 5) >= 3 ? 3.0 + 0 * r : 0.0;
    };
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 6; ++c) {
            Vector2 box[4];
            Box(box, float(r - 1), float(c - 1), float(r), float(c));
            if (r == 0 || c == 0)
                continue;
            EnginePixel colour;
            const Vector3 n = s->fGet4ConerValue(box, colour);
            const D3 want = Normal(heights, r, c);
            EXPECT_NEAR(want.x, n.x, 1e-5) << r << "," << c;
            EXPECT_NEAR(0.0, n.y, 1e-6);
        }
    EXPECT_NEAR(-3.0 / std::sqrt(10.0), s->NormRow(0)[2].x, 1e-5);
    EXPECT_NEAR(0.0, s->NormRow(2)[5].x - s->NormRow(2)[4].x, 1e-9);

    // With colours and tiling the tables and the flag follow.
    k.fValues[BumpMap::kUseTextureColor] = 1u;
    k.fValues[BumpMap::kTilingStyle] = 1u;
    k.fValues[BumpMap::kAbsoluteScale] = 0x100u; // only the low byte counts
    std::unique_ptr<ImageSurface> c(ImageSurface::CreateSurf(&k, nullptr, &image));
    EXPECT_TRUE(c->fIsColorOn());
    EXPECT_TRUE(c->fSymmetric);
    EXPECT_FLOAT_EQ(2.0f, c->fScaleX);
    EXPECT_EQ(ColorSum(3 * 3 * kEngineChannelMax), c->ColorRow(0, 2)[5]);
    EXPECT_EQ(ColorSum(18 * kEngineChannelMax), c->ColorRow(3, 2)[5]);

    PixWorld none;
    std::unique_ptr<ImageSurface> empty(ImageSurface::CreateSurf(&k, nullptr, &none));
    ASSERT_TRUE(empty);
    EXPECT_EQ(0, empty->Width());
    EXPECT_EQ(0, empty->Height());
    EXPECT_FALSE(empty->fIsSet());
}

TEST(ImageSurface, AlphaWeightsTheHeightsUnlessBlurred) {
    PixWorld image(5, 4);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 5; ++c) {
            EnginePixel p = Opaque(int(kMax) * c / 4, int(kMax) * r / 3, 0);
            p.alpha = EngineChannel(int(kMax) * (c % 2));
            Paint(image, r, c, p);
        }
    auto make = [&](float smoothness, bool alpha) {
        Keys k;
        k.fValues[BumpMap::kUseTextureColor] = 0u;
        k.fValues[BumpMap::kBumpHeight] = 80.0f;
        k.fValues[BumpMap::kBumpSmoothness] = smoothness;
        k.fValues[BumpMap::kUseAlpha] = alpha ? 1.0f : 0.0f;
        return std::unique_ptr<ImageSurface>(ImageSurface::CreateSurf(&k, nullptr, &image));
    };
    auto same = [](const ImageSurface& a, const ImageSurface& b) {
        for (int r = 0; r < a.Height(); ++r)
            for (int c = 0; c < a.Width(); ++c)
                if (std::fabs(a.NormRow(r)[c].x - b.NormRow(r)[c].x) > 1e-5 ||
                    std::fabs(a.NormRow(r)[c].y - b.NormRow(r)[c].y) > 1e-5)
                    return false;
        return true;
    };
    // The two forms scale the heights in different orders, so they agree
    // only to rounding. Unblurred, transparent pixels are flat: the alpha
    // form differs.
    EXPECT_FALSE(same(*make(0, false), *make(0, true)));
    // Smoothness up to 0.78125 is no blur.
    EXPECT_TRUE(same(*make(0.78f, false), *make(0, false)));
    // Blurred copies are opaque, so alpha changes nothing.
    EXPECT_TRUE(same(*make(100, false), *make(100, true)));
    EXPECT_FALSE(same(*make(100, false), *make(0, false)));
}

TEST(ImageSurface, OneRowImageHasNoSlopeAcrossRows) {
    PixWorld image(4, 1);
    for (int c = 0; c < 4; ++c)
        Paint(image, 0, c, Opaque(int(kMax) * c / 3, int(kMax) * c / 3, int(kMax) * c / 3));
    Keys k;
    k.fValues[BumpMap::kUseTextureColor] = 0u;
    std::unique_ptr<ImageSurface> s(ImageSurface::CreateSurf(&k, nullptr, &image));
    ASSERT_TRUE(s->fIsSet());
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(0.0, s->NormRow(0)[c].y);
    EXPECT_LT(s->NormRow(0)[0].x, 0.0);
}

TEST(ImageSurface, RendersLitEndToEndWithAndWithoutASource) {
    Keys k;
    const EnginePixel colour = Opaque(int(kMax) * 3 / 5, int(kMax) / 5, int(kMax) * 4 / 5);
    PixWorld image = Uniform(20, 16, colour);
    std::unique_ptr<ImageSurface> s(ImageSurface::CreateSurf(&k, nullptr, &image));
    ASSERT_TRUE(s->fIsSet() && s->fIsColorOn());
    const int w = 10, h = 6;
    PixWorld dst(w, h);
    s->Render(dst);
    const double rgb[3] = {colour.red / kMax, colour.green / kMax, colour.blue / kMax};
    // The averaged surface colour may lose one level to rounding.
    const Lit lit{0.5 * w / h, 0, 0, 0};
    ExpectFrame(
        dst, w, h,
        [&](int r, int x, int ch) {
            return lit.Channel(rgb[ch], double(x) / h, double(r + 1) / h);
        },
        kTwoLevels);

    // An opaque source over the whole frame at full opacity replaces the
    // surface colour; a source placed far away changes nothing. (Each
    // footprint covers more than a source pixel, so areas are averaged.)
    const EnginePixel over = Opaque(int(kMax) / 5, int(kMax), 0);
    PixWorld src = Uniform(4 * w, 4 * h, over);
    // Vertical positions count upwards: -0.5 centres the image.
    k.fValues[BumpMap::kImagePositionY] = -0.5f;
    std::unique_ptr<ImageSurface> t(ImageSurface::CreateSurf(&k, nullptr, &image));
    PixWorld lit2(w, h);
    t->Render(src, lit2);
    const double srgb[3] = {over.red / kMax, over.green / kMax, over.blue / kMax};
    // With a source the light sees square pixels; fAspect is H / W.
    ExpectFrame(
        lit2, w, h,
        [&](int r, int x, int ch) {
            return lit.Channel(srgb[ch], double(x) / h, double(r + 1) / h);
        },
        kTwoLevels);
    // Position Y -1 puts the image's top edge at the middle of the frame:
    // the upper rows keep the surface colour, the lower ones take the image.
    k.fValues[BumpMap::kImagePositionY] = -1.0f;
    std::unique_ptr<ImageSurface> down(ImageSurface::CreateSurf(&k, nullptr, &image));
    PixWorld moved(w, h);
    down->Render(src, moved);
    const int col = w / 2;
    // Output row 0 is the sample of corner line 1 itself; the last row
    // averages the samples of corner lines H - 1 and H.
    EXPECT_NEAR(lit.Channel(rgb[1], double(col) / h, 1.0 / h), moved.Pixel(0, col).green,
                kTwoLevels);
    auto sample = [&](int x, int y) { return lit.Channel(srgb[1], double(x) / h, double(y) / h); };
    const int last =
        (sample(col, h) + sample(col - 1, h) + sample(col - 1, h - 1) + sample(col, h - 1)) >> 2;
    EXPECT_NEAR(last, moved.Pixel(h - 1, col).green, kTwoLevels);
    k.fValues[BumpMap::kImagePositionY] = -0.5f;
    k.fValues[BumpMap::kImagePositionX] = 9.0f;
    std::unique_ptr<ImageSurface> u(ImageSurface::CreateSurf(&k, nullptr, &image));
    PixWorld away(w, h);
    u->Render(src, away);
    ExpectFrame(
        away, w, h,
        [&](int r, int x, int ch) {
            return lit.Channel(rgb[ch], double(x) / h, double(r + 1) / h);
        },
        kTwoLevels);
}

TEST(ImageSurface, RenderKeyStreamsItsThreeParameters) {
    Keys k;
    k.fValues[BumpMap::kBumpHeight | (2u << 12)] = 12.0f;
    RenderKey key;
    ImageSurface::BuildRenderKey(k, key, 2);
    EXPECT_EQ(3, key.size());
}

TEST(BumpMap, FactoriesAndResolution) {
    Keys k;
    int w = 0, h = 0;
    k.fValues[BumpMap::kResolution] = 103.9f;
    BumpMap::fGetResolution(&k, 0, 8, 4, w, h);
    EXPECT_EQ(96, w);
    EXPECT_EQ(100, h);
    k.fValues[BumpMap::kResolution | (3u << 12)] = 70.0f;
    BumpMap::fGetResolution(&k, 3, 32, 1, w, h);
    EXPECT_EQ(64, w);
    EXPECT_EQ(70, h);

    PixWorld image = Uniform(7, 5, Opaque(10, 20, 30));
    TestHost host;
    k.fValues[BumpMap::kSurfaceKind] = 1u;
    k.fValues[BumpMap::kScaleX] = 200.0f;
    BumpMap* map = nullptr;
    EXPECT_TRUE(BumpMap::fCreateMap(&image, &k, &host, &map));
    ASSERT_NE(nullptr, map);
    EXPECT_EQ(7, map->Width());
    EXPECT_EQ(5, map->Height());
    EXPECT_EQ(SurfaceImage, map->fGetType());
    EXPECT_FLOAT_EQ(0.5f, map->fScaleX);
    EXPECT_EQ(&host, map->fHost);
    EXPECT_FALSE(map->fSymmetric);
    delete map;

    // No surface object: false and no result.
    SetNothrowNewRefused(true);
    EXPECT_FALSE(BumpMap::fCreateMap(&image, &k, &host, &map));
    EXPECT_EQ(nullptr, ImageSurface::CreateSurf(&k, &host, &image));
    SetNothrowNewRefused(false);
    EXPECT_EQ(nullptr, map);

    // The group form takes the image kind only when asked for it.
    FieldSurface other(1, 1, Flat);
    map = &other;
    k.fValues[BumpMap::kSurfaceKind | (1u << 12)] = 1u;
    EXPECT_TRUE(BumpMap::fCreateMap(&image, 1, &k, &map));
    EXPECT_EQ(nullptr, map);
    k.fValues[BumpMap::kImageKind | (1u << 12)] = 1u;
    EXPECT_TRUE(BumpMap::fCreateMap(&image, 1, &k, &map));
    ASSERT_NE(nullptr, map);
    EXPECT_EQ(nullptr, map->fHost);
    delete map;
}

// A map the size of a frame gets its tables from blocks a freed map may
// have left its sums in: cleared, on four workers or on this thread, every
// entry and the spare one after the last read as zeros again.
TEST(BumpMap, ClearedTablesOfAReusedBlockReadAsZeros) {
    struct Blank : BumpMap {
        Blank(int w, int h) : BumpMap(w, h, false) {}
        void fGenerateMap() override {}
    };
    const FieldSurface::Heights slope = [](int r, int c) { return 0.3 * r + 0.7 * c + 1.0; };
    ScopedProcessorCount pin(4);
    TestHost host;
    PixWorld destination(8, 8);
    host.SetDestination(destination);
    ASSERT_NE(nullptr, host.GetBankQueue());
    const int w = 720, h = 700; // a normal table of over 8 MB
    for (Host* queue : {static_cast<Host*>(&host), static_cast<Host*>(nullptr)}) {
        SCOPED_TRACE(queue ? "queued" : "no host");
        { FieldSurface used(w, h, slope); }
        Blank map(w, h);
        ASSERT_TRUE(map.fIsSet());
        map.fHost = queue;
        map.ClearTables();
        const NormalSum* entries = map.NormTable()[0];
        size_t nonzero = 0;
        for (size_t i = 0; i <= size_t(w) * size_t(h); ++i)
            nonzero += entries[i].x != 0 || entries[i].y != 0 || entries[i].z != 0;
        EXPECT_EQ(0u, nonzero);
    }
}

} // namespace
