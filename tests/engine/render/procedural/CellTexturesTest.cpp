// Granite and animal skin against the per-pixel formulas worked in double.
#include "render/procedural/AnimalSkinTextureRenderer.h"
#include "render/procedural/GraniteTextureRenderer.h"

#include "StoredKeyFrame.h"
#include "TestHost.h"
#include "TextureTestSupport.h"
#include "params/ParamDescription.h"
#include "params/RenderKey.h"
#include "render/noise/CellNoise.h"
#include "render/noise/GradientNoise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace zkt;
using namespace texture_test;

namespace {

// Channels are fractions of full scale in double, so rounding to pixel steps happens once, in
// Quantise.
struct Rgba {
    double r, g, b, a;
};

// Pixels of the reference and of the draw differing by more than tol.
// tol counts in 8-bit steps; the 16-bit build allows the same fraction.
template <class Want> int Mismatches(PixWorld& world, int w, int h, int tol8, Want&& want) {
    // Integer division: with kMax at 255, a tol8 of 1 gives a tolerance of 1, and a difference
    // must exceed it to count.
    const int tol = tol8 * int(kMax) / 255;
    int off = 0;
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col) {
            const std::vector<int> a = want(row, col), b = Ch(world.Pixel(row, col));
            for (int i = 0; i < 4; ++i)
                off += std::abs(a[size_t(i)] - b[size_t(i)]) > tol;
        }
    return off;
}

// Fields stand in the order the test tables fill them, which differs from the order of the ids in
// SetGranite.
struct GraniteCase {
    float detail, coarseness, b1, b2, cellularity, a1, ab, a2, overlay, blend;
};

// The colours are stored with alpha 255, but the reference takes each zone's alpha from a1, ab and
// a2. The colour literals are repeated in GranitePixel and the flat-zone test, so change them
// together.
void SetGranite(StoredKeyFrame& k, const GraniteCase& c) {
    k.fValues[0x07D10023] = Pix32(255, 110, 117, 133);
    k.fValues[0x07D10024] = Pix32(255, 51, 51, 51);
    k.fValues[0x07D10025] = Pix32(255, 166, 166, 166);
    k.fValues[0x07D10028] = c.detail;
    k.fValues[0x07D10029] = c.coarseness;
    k.fValues[0x07D10026] = c.b1;
    k.fValues[0x07D10027] = c.b2;
    k.fValues[0x07D10037] = c.cellularity;
    k.fValues[0x07D1003E] = c.a1;
    k.fValues[0x07D1003F] = c.ab;
    k.fValues[0x07D10040] = c.a2;
    k.fValues[0x07D1004F] = c.overlay;
    k.fValues[0x07D10051] = c.blend;
}

// Reference for one pixel: the noise n picks a zone, its place within the zone gives a position,
// and that position scaled by m becomes the brightness factor k. The noise functions are called
// directly, so what is checked is the arithmetic built on them.
std::vector<int> GranitePixel(const GraniteCase& c, const Point& p, double z) {
    const Rgba c1{Fraction(110), Fraction(117), Fraction(133), c.a1 / 255.0};
    const Rgba cb{Fraction(51), Fraction(51), Fraction(51), c.ab / 255.0};
    const Rgba c2{Fraction(166), Fraction(166), Fraction(166), c.a2 / 255.0};
    // Maps detail 0 to 100 onto about 0.11 to 9 octaves; 50 gives 5 * 0.8888889 + 0.1111111 =
    // 4.56.
    const double oct = c.detail * 0.1 * 0.8888889 + 0.1111111;
    const double H = (110 - c.coarseness) * 0.01, lac = 2.2 - 0.012 * c.cellularity;
    // top is the noise value at which the outer zones reach position 1. With detail 50 it is 4.56
    // * 0.4 + 0.6 = 2.42. The lower boundary is at -t2, so b2 = 0.5 puts it at -0.5.
    const double b1 = c.b1, t2 = 1 - c.b2, top = oct * 0.4 + 0.6;
    // When the span is below 0.01 the slope itself becomes 0.01, not 1 / 0.01. Detail 10 with b1 =
    // 1 makes top 1 and takes this branch, avoiding a division by zero.
    const double r1 = top - b1 < 0.01 ? 0.01 : 1 / (top - b1);
    const double r2 = top - t2 < 0.01 ? 0.01 : 1 / (top - t2);
    const double n = fBm(float(p.x), float(p.y), float(z), float(H), float(lac), float(oct));
    // Second noise sample, at ten times the scale and shifted from the first. It sets the shading
    // strength: overlay 0 makes m zero, so k is 1 in each zone and the colours stay flat.
    const double m =
        Noise3(float(p.x * 10 + 32.5), float(p.y * 10 - 43.1), float(z + 12.3)) * c.overlay * 0.01;
    Rgba col;
    double k;
    // With b1 = 0.3 and t2 = 0.5, n above 0.3 takes c1, n at or below -0.5 takes c2, and the rest
    // takes cb. At the edge n = b1 the position is 0 and k tends to 1 - m / 2; at top it is 1 + m
    // / 2.
    if (n > b1) {
        col = c1;
        k = ((n - b1) * r1 - 0.5) * m + 1;
    } else if (n <= -t2) {
        col = c2;
        k = ((std::fabs(n) - t2) * r2 - 0.5) * m + 1;
    } else {
        col = cb;
        // Position in the middle zone is 1 at n = 0 and falls to 0 at the nearer boundary. For n =
        // 0.15 and b1 = 0.3 it is (0.09 - 0.0225) / 0.09 = 0.75, so k = 1 + 0.25 * m.
        const double f = n < 0 ? (t2 * t2 - n * n) / (t2 * t2) : (b1 * b1 - n * n) / (b1 * b1);
        k = (f - 0.5) * m + 1;
        // The sign of n selects the neighbour to blend towards, so a middle pixel mixes with one
        // outer zone at most.
        const Rgba& to = n < 0 ? c2 : c1;
        const double q = n < 0 ? std::fabs(t2 + n) / c.blend : std::fabs(b1 - n) / c.blend;
        // The quotient q is computed before this test; checking blend > 0 keeps a division by zero
        // from having any effect. With blend 0.1, b1 = 0.3 and n = 0.25, q is 0.5 and the colour
        // lies halfway between cb and c1. At the boundary w reaches 1, which makes the colours
        // meet.
        if (c.blend > 0 && q < 1) {
            const double w = 1 - q;
            col = {cb.r + w * (to.r - cb.r), cb.g + w * (to.g - cb.g), cb.b + w * (to.b - cb.b),
                   cb.a + w * (to.a - cb.a)};
        }
    }
    // Shading applies to colour alone; alpha is zone alpha, blended or not. k can exceed 1, hence
    // the clamp on the three colours.
    return {Quantise(col.a), Quantise(Clamp01(col.r * k)), Quantise(Clamp01(col.g * k)),
            Quantise(Clamp01(col.b * k))};
}

} // namespace

TEST(GraniteTextureRenderer, DrawsTheZonesOfTheFractalNoise) {
    InitNoiseTables();
    const GraniteCase cases[] = {
        {50, 70, 0.3f, 0.5f, 0, 255, 255, 255, 100, 0.1f}, // the defaults
        {50, 70, 0.3f, 0.5f, 0, 200, 100, 30, 0, 0.1f},    // overlay 0: flat zones, blends
        {90, 20, 0.1f, 0.8f, 60, 255, 128, 0, 70, 0},      // hard edges
        {10, 100, 1.0f, 0.5f, 100, 255, 255, 255, 100, 2}, // top - b1 = 0: slope 0.01
    };
    const int w = 11, h = 9;
    for (const auto& c : cases) {
        StoredKeyFrame k;
        SetGranite(k, c);
        // The 0.4 here is the z handed to GranitePixel below, and 30 and 45 are the divisors in kx
        // and ky. These numbers have to change together.
        SetFrame(k, 0.2f, -0.1f, 0.4f, 30, 45, 20);
        PixWorld world(w, h);
        GraniteTextureRenderer(nullptr, k, world).DrawTexture();
        // 500 / 30 gives 16.67 units across and 500 / 45 gives 11.11 down, so the two axes are
        // sampled at different scales.
        const double kx = 500.0 / 30, ky = 500.0 / 45;
        // A zone test near a boundary can fall either way in float.
        EXPECT_LE(Mismatches(world, w, h, 1,
                             [&](int row, int col) {
                                 return GranitePixel(c, SamplePoint(k, w, h, row, col, kx, ky),
                                                     0.4);
                             }),
                  4)
            << c.detail << " " << c.overlay;
    }
}

TEST(GraniteTextureRenderer, OverlayZeroGivesFlatZoneColoursWithTheirAlpha) {
    InitNoiseTables();
    StoredKeyFrame k;
    // Overlay 0 removes the shading and blend 0 removes the mixing at boundaries. Both are needed
    // for the exact comparison below, which has no tolerance.
    SetGranite(k, {50, 70, 0.3f, 0.5f, 0, 200, 100, 30, 0, 0});
    SetFrame(k, 0, 0, 0.4f, 20, 20, 0);
    PixWorld world(16, 12);
    GraniteTextureRenderer(nullptr, k, world).DrawTexture();
    // Only the three zone colours occur, with their alphas.
    const std::vector<std::vector<int>> zones = {{Quantise(200 / 255.0), Quantise(Fraction(110)),
                                                  Quantise(Fraction(117)), Quantise(Fraction(133))},
                                                 {Quantise(100 / 255.0), Quantise(Fraction(51)),
                                                  Quantise(Fraction(51)), Quantise(Fraction(51))},
                                                 {Quantise(30 / 255.0), Quantise(Fraction(166)),
                                                  Quantise(Fraction(166)),
                                                  Quantise(Fraction(166))}};
    for (int row = 0; row < 12; ++row)
        for (int col = 0; col < 16; ++col) {
            const auto p = Ch(world.Pixel(row, col));
            bool found = false;
            for (const auto& z : zones)
                found |= z == p;
            EXPECT_TRUE(found) << row << "," << col;
        }
}

TEST(GraniteTextureRenderer, KeyAndDictionary) {
    StoredKeyFrame k;
    // Each value is the low byte of its id, so a key entry reveals which id it was read from:
    // 0x07D10023 holds 35.
    for (uint32_t id = 0x07D10001; id <= 0x07D10060; ++id)
        k.fValues[id] = float(id & 0xFF);
    RenderKey key;
    GraniteTextureRenderer::BuildRenderKey(k, key);
    // The expected sequence is six frame values, then thirteen of the texture's own. Position
    // matters: 0x28 and 0x29 come before 0x26 and 0x27.
    const uint32_t order[] = {1,    2,    3,    4,    5,    6,    0x23, 0x24, 0x25, 0x28,
                              0x29, 0x26, 0x27, 0x37, 0x3E, 0x3F, 0x40, 0x4F, 0x51};
    // Stops the test on a wrong length, since the loop below uses the key's size to index order.
    ASSERT_EQ(size_t(key.size()), sizeof order / sizeof order[0]);
    // Key entries are numbered from 1, the order array from 0.
    for (int32_t i = 0; i < key.size(); ++i)
        EXPECT_EQ(key[i + 1].GetFloat(), float(order[size_t(i)])) << i;

    for (bool limited : {true, false}) {
        ParamDescription d;
        // The map's size is compared as a difference, so entries a fresh description may already
        // hold do not matter.
        const size_t before = d.GetMap().size();
        GraniteTextureRenderer::InitParameterMap(d, limited);
        EXPECT_EQ(d.GetMap().size() - before, 13u);
        EXPECT_EQ(d[0x07D10051].GetMaxSliderValue(), limited ? 2.0f : 0.5f);
        EXPECT_EQ(d[0x07D10028].GetDefaultValue().GetFloat(), 50.0f);
        EXPECT_EQ(d[0x07D10024].GetDefaultValue().GetPix32().red, 51);
    }
    // Present already: nothing changes.
    ParamDescription d;
    // One existing entry is enough to stop the other twelve from being added as well.
    d[0x07D10023] = ParamDescriptor(Pix32(1, 2, 3, 4), 12, 0);
    const size_t before = d.GetMap().size();
    GraniteTextureRenderer::InitParameterMap(d, true);
    EXPECT_EQ(d.GetMap().size(), before);
}

TEST(CellTextures, EmptyDestinationAndFirstAbortLeaveTheWorldAlone) {
    InitNoiseTables();
    StoredKeyFrame k;
    SetGranite(k, {50, 70, 0.3f, 0.5f, 0, 255, 255, 255, 100, 0.1f});
    SetFrame(k, 0, 0, 0.4f, 100, 100, 0);
    // A world without pixels: both draws just have to return, so there is no expectation to check.
    PixWorld none;
    GraniteTextureRenderer(nullptr, k, none).DrawTexture();
    AnimalSkinTextureRenderer(nullptr, k, none).DrawTexture();
    for (int which = 0; which < 2; ++which) {
        PixWorld world(6, 25);
        // Alpha 7 sets this mark apart from both textures, which draw with full alpha here, so a
        // drawn pixel cannot be mistaken for an untouched one.
        const Pix32 mark(7, 8, 9, 10);
        for (int r = 0; r < 25; ++r)
            for (int c = 0; c < 6; ++c)
                *world.PixelPtr(r, c) = EnginePixel(mark);
        // Rows in bands never poll: the abort is that of the serial walk.
        TestHost host;
        host.fCanMP = false;
        host.fProgressAnswers = {false, true}; // the frame's set-up poll, then row 0
        // The keyframe holds granite values and the frame but no skin values. That is enough for
        // both renderers, because the checks ask whether a pixel was written, not what colour it
        // got.
        if (which == 0)
            GraniteTextureRenderer(&host, k, world).DrawTexture();
        else
            AnimalSkinTextureRenderer(&host, k, world).DrawTexture();
        for (int r = 0; r < 25; ++r)
            for (int c = 0; c < 6; ++c)
                ASSERT_EQ(Ch(world.Pixel(r, c)), Ch(EnginePixel(mark)));
        // A later abort keeps the rows drawn before it.
        host.fProgressAnswers = {false, false, true};
        if (which == 0)
            GraniteTextureRenderer(&host, k, world).DrawTexture();
        else
            AnimalSkinTextureRenderer(&host, k, world).DrawTexture();
        EXPECT_NE(Ch(world.Pixel(9, 0)), Ch(EnginePixel(mark)));
        EXPECT_EQ(Ch(world.Pixel(10, 0)), Ch(EnginePixel(mark)));
    }
}

namespace {

struct SkinCase {
    float spotVar, colourVar, density, blur, boundary;
};

// The three colours are stored with alpha 0 while SkinPixel expects full alpha, so the draw must
// ignore the alpha of the colours.
void SetSkin(StoredKeyFrame& k, const SkinCase& c) {
    k.fValues[0x07D1002A] = Pix32(0, 240, 200, 100);
    k.fValues[0x07D1002B] = Pix32(0, 70, 55, 10);
    k.fValues[0x07D1002C] = Pix32(0, 40, 20, 5);
    k.fValues[0x07D1002F] = c.spotVar;
    k.fValues[0x07D10030] = c.colourVar;
    k.fValues[0x07D1002D] = c.density;
    k.fValues[0x07D1002E] = c.blur;
    k.fValues[0x07D10031] = c.boundary;
}

// Cubic ease with zero slope at both ends: 0.25 gives 2.5 * 0.0625 = 0.156 and 0.5 gives 0.5. The
// argument must lie in 0 to 1, which callers ensure by handling values outside their range first.
double Smooth(double a) {
    return (3 - 2 * a) * a * a;
}

// Reference for one pixel: the gap between the two nearest cell distances decides how far it is
// inside a spot. Weight w1 then mixes base with spot, and w2 mixes rim with spot.
std::vector<int> SkinPixel(const SkinCase& c, const Point& p) {
    const double base[3] = {Fraction(240), Fraction(200), Fraction(100)};
    const double spot[3] = {Fraction(70), Fraction(55), Fraction(10)};
    const double rim[3] = {Fraction(40), Fraction(20), Fraction(5)};
    // Density 90 gives t0 = 0.05, and blur 10 puts t1 at 0.95 * 0.1 + 0.05 = 0.145. Higher density
    // lowers the threshold and widens the spots; blur 0 makes t1 equal t0, a hard edge.
    const double t0 = (1 - c.density / 100) / 2;
    const double t1 = (1 - t0) * c.blur * 0.01 + t0;
    const double g =
        c.colourVar == 0
            ? 0
            : fBm(float(p.x * 5), float(p.y * 5), 23.5f, 0.6f, 2.1f, 3.0f) * c.colourVar * 0.01;
    PoissonCellNoise cells(2);
    // CellNoise must run before Neighbour is read, as the second distance belongs to the point
    // just evaluated. It is stored squared, so the root is taken before comparing it with f1.
    const double f1 = cells.CellNoise(float(p.x), float(p.y));
    const double f2 = std::sqrt(double(cells.Neighbour(1).distSqr));
    // The gap is 0 where two cells meet and grows towards a cell's centre. The spot variation
    // works through g, so with colourVar 0 it has no effect whatever spotVar is.
    const double d = (f2 - f1) + g * 0.5 * c.spotVar * 0.005;
    const double w1 = d < t0 ? 0 : d > t1 ? 1 : Smooth((d - t0) / (t1 - t0));
    // Boundary 30 gives a rim 0.3 wide: at d - t0 = 0.15, w2 is 0.5, an even mix of rim and spot.
    // Boundary 0 gives pure spot colour as soon as d passes t0.
    const double b = g + 1, rw = c.boundary * 0.01, e = d - t0;
    const double w2 = e < 0 ? 0 : e > rw ? 1 : Smooth(e / rw);
    std::vector<int> out = {int(kMax)};
    for (int i = 0; i < 3; ++i) {
        // The test on w1 also covers d equal to t0 with blur above 0 and boundary 0, where w2 is 0
        // / 0 and would otherwise spread into the result. Each colour is clamped before mixing, so
        // the weighted sum needs no clamp.
        const double mix = w1 == 0 ? 0 : Clamp01(spot[i] * b) * w2 + Clamp01(rim[i] * b) * (1 - w2);
        out.push_back(Quantise(mix * w1 + Clamp01(base[i] * b) * (1 - w1)));
    }
    return out;
}

} // namespace

TEST(AnimalSkinTextureRenderer, SpotsFromTheTwoNearestCellDistances) {
    InitNoiseTables();
    const SkinCase cases[] = {
        {50, 50, 90, 10, 0},   // the defaults
        {0, 0, 100, 0, 0},     // spots touch, hard edges, flat colours
        {100, 100, 0, 50, 30}, // thin spots with a rim
        {20, 0, 60, 100, 100},
    };
    const int w = 13, h = 9;
    for (const auto& c : cases) {
        StoredKeyFrame k;
        SetSkin(k, c);
        SetFrame(k, -0.3f, 0.15f, 0, 50, 70, 35);
        PixWorld world(w, h);
        AnimalSkinTextureRenderer(nullptr, k, world).DrawTexture();
        // 100 / 5 gives 20 units across and 100 / 7 gives 14.29 down; 50 and 70 repeat the values
        // passed to SetFrame.
        const double kx = 100 / (50 / 10.0), ky = 100 / (70 / 10.0);
        EXPECT_LE(Mismatches(world, w, h, 1,
                             [&](int row, int col) {
                                 return SkinPixel(c, SamplePoint(k, w, h, row, col, kx, ky));
                             }),
                  4)
            << c.density;
    }
}

TEST(AnimalSkinTextureRenderer, FlatColoursWithoutVariation) {
    // No colour variation: only the base and spot colours (no rim, hard
    // edges) occur, and alpha is full scale.
    StoredKeyFrame k;
    // Density 50 puts the hard threshold at 0.25, so both sides of it should occur among the 200
    // pixels.
    SetSkin(k, {0, 0, 50, 0, 0});
    SetFrame(k, 0, 0, 0, 100, 100, 0);
    PixWorld world(20, 10);
    AnimalSkinTextureRenderer(nullptr, k, world).DrawTexture();
    int spots = 0, base = 0;
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 20; ++c) {
            const auto p = Ch(world.Pixel(r, c));
            const bool isSpot =
                p == std::vector<int>{int(kMax), Quantise(Fraction(70)), Quantise(Fraction(55)),
                                      Quantise(Fraction(10))};
            const bool isBase =
                p == std::vector<int>{int(kMax), Quantise(Fraction(240)), Quantise(Fraction(200)),
                                      Quantise(Fraction(100))};
            EXPECT_TRUE(isSpot || isBase) << r << "," << c;
            spots += isSpot;
            base += isBase;
        }
    // Without these two counts, a draw filled with a single colour would pass the loop.
    EXPECT_GT(spots, 0);
    EXPECT_GT(base, 0);
}

TEST(AnimalSkinTextureRenderer, KeyAndDictionary) {
    StoredKeyFrame k;
    for (uint32_t id = 0x07D10001; id <= 0x07D10040; ++id)
        k.fValues[id] = float(id & 0xFF);
    RenderKey key;
    AnimalSkinTextureRenderer::BuildRenderKey(k, key);
    // Six frame values, then the three colours and five numbers. The two variation values, 0x2F
    // and 0x30, come before density and blur, 0x2D and 0x2E.
    const uint32_t order[] = {1, 2, 3, 4, 5, 6, 0x2A, 0x2B, 0x2C, 0x2F, 0x30, 0x2D, 0x2E, 0x31};
    ASSERT_EQ(size_t(key.size()), sizeof order / sizeof order[0]);
    for (int32_t i = 0; i < key.size(); ++i)
        EXPECT_EQ(key[i + 1].GetFloat(), float(order[size_t(i)])) << i;
    ParamDescription d;
    const size_t before = d.GetMap().size();
    AnimalSkinTextureRenderer::InitParameterMap(d);
    // The eight new entries match the eight skin values that follow the frame values in the key.
    EXPECT_EQ(d.GetMap().size() - before, 8u);
    EXPECT_EQ(d[0x07D1002D].GetDefaultValue().GetFloat(), 90.0f);
    EXPECT_EQ(d[0x07D1002A].GetDefaultValue().GetPix32().red, 240);
}
