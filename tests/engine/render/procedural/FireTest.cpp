/*
 * Checks the procedural fire effect from its smallest maths helpers up to whole rendered frames.
 * Expected values are recomputed in double beside the calls, from the same noise and exponential
 * rules, so a changed constant or branch shows up as a number. The middle tests drive the
 * per-pixel flame and smoke steps and the map passes directly, with fields set by hand and maps
 * allocated and freed around them. The last tests configure through the setters and call Render,
 * checking sizes, fields, aborts, blending and degenerate settings. Helpers shared by a group of
 * tests sit in the unnamed namespace just above it.
 */
#include "render/procedural/Fire.h"

#include "TestHost.h"
#include "foundation/ChannelMath.h"
#include "image/PixWorld.h"
#include "render/noise/GradientNoise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace zkt;

namespace {

// Held as double so that expected channel values can be scaled and clamped without integer
// rounding on the way.
constexpr double kF = kEngineChannelMax;

// Turns an 8-bit channel value into the depth of the current build, so that one set of
// expectations serves both the 8-bit and the 16-bit engine.
EngineChannel Ch8(int v) {
#if ZKT_IS_16BIT
    return Channel8To16(UInt8(v));
#else
    return EngineChannel(v);
#endif
}

// The table is a plain buffer owned by the caller: fMakeExp fills it, and the functions that need
// exponentials take it as a pointer. A test must keep this vector alive for as long as it makes
// such calls.
std::vector<float> ExpTable() {
    std::vector<float> t(Fire::kExpTableSize);
    Fire::fMakeExp(t.data());
    return t;
}

// The exponential table's answer for v < 0, worked in double.
double TableExp(double v) {
    // The table stops at entry 100, which stands for exp(-10). Anything at or below -10 takes that
    // value, so an expected result does not fall to 0 for very negative arguments.
    if (v <= -10)
        return std::exp(-10.0);
    // Entries are 0.1 apart and joined by straight lines. For v = -0.25, k is 2.5, i is 2 and f is
    // 0.5, giving the mean of exp(-0.2) and exp(-0.3) rather than exp(-0.25) itself.
    const double k = -v / 0.1;
    const int i = int(k);
    const double f = k - i;
    return (1 - f) * std::exp(-0.1 * i) + f * std::exp(-0.1 * (i + 1));
}

} // namespace

// The setters convert what they are given, and the drawing code reads the converted field. A test
// that assigns a field directly must therefore use the stored form: SetWidth(0.25) corresponds to
// a width field of 0.5, and SetEdgeSoft(1) to 0.
TEST(Fire, SettersStoreTheirDerivedValues) {
    Fire fire;
    fire.SetHeight(0.5f);
    fire.SetBottom(0.5f);
    fire.SetWidth(0.25f);
    fire.SetEdgeSoft(1.0f);
    EXPECT_EQ(fire.height, 0.0f);
    EXPECT_EQ(fire.bottom, 1.0f);
    EXPECT_EQ(fire.width, 0.5f);
    EXPECT_EQ(fire.edgeSoft, 0.0f);
    for (const EnginePixel& slot : fire.colors) {
        EXPECT_EQ(slot.alpha, EngineChannel(kF));
        EXPECT_EQ(slot.red + slot.green + slot.blue, 0);
    }
    EXPECT_EQ(fire.timeScale, 0.0f); // unset fields start at 0
    EXPECT_EQ(fire.fireWeightMap, nullptr);

    // Setter indices and storage slots differ: 1, 2 and 3 go to slots 0, 1 and 2, while 0 lands in
    // slot 3. The index 7 below shows that an out-of-range index goes to slot 3 too instead of
    // writing past the array.
    fire.SetColor(0, Pix32(200, 10, 20, 30));
    EXPECT_EQ(fire.colors[3].red, Ch8(10));
    fire.SetColor(7, Pix32(100, 40, 50, 60));
    EXPECT_EQ(fire.colors[3].alpha, Ch8(100));
    EXPECT_EQ(fire.colors[3].blue, Ch8(60));
    fire.SetColor(2, Pix32(77, 1, 2, 3));
    // The cast selects the overload taking Pix32Base, which replaces the colour but leaves the
    // alpha of 77 from the line before, although the pixel passed carries 9.
    fire.SetColor(2, static_cast<const Pix32Base&>(Pix32(9, 90, 91, 92)));
    EXPECT_EQ(fire.colors[1].alpha, Ch8(77)); // the alpha stays
    EXPECT_EQ(fire.colors[1].green, Ch8(91));
    fire.SetColor(1, Pix32(255, 5, 6, 7));
    fire.SetColor(3, Pix32(255, 8, 9, 10));
    EXPECT_EQ(fire.colors[0].red, Ch8(5));
    EXPECT_EQ(fire.colors[2].red, Ch8(8));
}

TEST(Fire, RoundingAndExponentialTable) {
    struct {
        // Halves go up for positive values, but negative ones are merely truncated toward 0: -2.7
        // becomes -2, not -3. The colour ramp test relies on the same rule in its own helper.
        float x, rounded;
    } rounds[] = {{2.5f, 3}, {2.49f, 2}, {-2.7f, -2}, {-0.5f, 0}, {0.0f, 0}, {7.5f, 8}};
    for (const auto& r : rounds)
        EXPECT_EQ(Fire::fRound(r.x), r.rounded) << r.x;

    const auto t = ExpTable();
    EXPECT_EQ(t[0], 1.0f);
    EXPECT_NEAR(t[100], std::exp(-10.0), 1e-9);
    // -0.05 lies midway between entries 0 and 1, so the answer is their mean. -9.99 falls in the
    // last interval, with weight 0.1 on entry 99 and 0.9 on entry 100. The positive 0.7 lies
    // outside the table's range and must still match the real exponential.
    struct {
        float v;
        double expected;
    } exps[] = {{-10.5f, std::exp(-10.0)},
                {-10.0f, std::exp(-10.0)},
                {-0.05f, (1 + std::exp(-0.1)) / 2},
                {0.0f, 1.0},
                {-0.3f, std::exp(-0.3)},
                {-9.99f, 0.1 * std::exp(-9.9) + 0.9 * std::exp(-10.0)},
                {0.7f, std::exp(0.7)}};
    // The tolerance is scaled by the expected value because the results run from about 0.000045 to
    // 2, and a fixed tolerance would be meaningless at the small end.
    for (const auto& e : exps)
        EXPECT_NEAR(Fire::fExp(e.v, t.data()), e.expected, 1e-4 * e.expected) << e.v;
}

TEST(Fire, BiasGainAndWeights) {
    // The first argument is the setting and the second the value being shaped. The setting is
    // squeezed to b * 0.98 + 0.01, which keeps its logarithm finite at 0 and 1. A setting of 0.5
    // stays 0.5, giving an exponent of 1, so the value passes through unchanged.
    for (float t : {0.1f, 0.3f, 0.5f, 0.8f}) {
        EXPECT_NEAR(Fire::fBias(0.5f, t), t, 1e-6);
        EXPECT_NEAR(Fire::fGain(0.5f, t), t, 1e-6);
    }
    // At t = 0.5 the bias answers its shifted argument; the gain at 0.25 half of it.
    EXPECT_NEAR(Fire::fBias(0.25f, 0.5f), 0.25 * 0.98 + 0.01, 1e-6);
    // Gain applies the bias of 1 - 0.8 = 0.2 to each half of the range. At 0.25 the doubled value
    // is 0.5, so the bias answers 0.206 and the gain 0.103; at 0.75 the mirrored half gives 1 -
    // 0.103 = 0.897.
    EXPECT_NEAR(Fire::fGain(0.8f, 0.25f), (0.2 * 0.98 + 0.01) / 2, 1e-6);
    EXPECT_NEAR(Fire::fGain(0.8f, 0.75f), 1 - (0.2 * 0.98 + 0.01) / 2, 1e-6);

    EXPECT_FLOAT_EQ(Fire::fGetDist(1, 2, 4, 6), 5.0f);
    // The penalty is the squared distance times the falloff, negated: (7 - 3) squared times 0.5 is
    // 8.
    EXPECT_FLOAT_EQ(Fire::fHeightWeight(3, 7, 0.5f), -8.0f);

    Fire fire;
    fire.layerTop = 10, fire.layerBottom = 20, fire.layerLeft = 5, fire.layerRight = 15;
    fire.topFalloff = 0.5f, fire.bottomFalloff = 0.25f, fire.sideFalloff = 0.1f;
    // Inside the layer box, borders included, nothing is taken off. Outside, the squared distance
    // to the crossed border times its falloff is subtracted: row 8 is 2 above the top, so 4 * 0.5
    // = 2. Beyond a corner the row and column penalties add up, as the last case shows.
    struct {
        int row, col;
        float penalty;
    } cases[] = {{15, 10, 0.0f}, {10, 5, 0.0f},   {8, 10, -2.0f},      {24, 10, -4.0f},
                 {15, 2, -0.9f}, {15, 17, -0.4f}, {8, 2, -2.0f - 0.9f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(fire.fAdjustWeight(c.row, c.col), c.penalty) << c.row << "," << c.col;

    // An edge needs exactly one of the two arguments to be 0, and the answer tells which: 1 when
    // the second is 0, 2 when the first is. Two zeros or two non-zero values give 0, however much
    // they differ.
    EXPECT_EQ(Fire::fIsEdge(5, 0), 1);
    EXPECT_EQ(Fire::fIsEdge(0, 5), 2);
    EXPECT_EQ(Fire::fIsEdge(0, 0), 0);
    EXPECT_EQ(Fire::fIsEdge(3, 5), 0);
}

TEST(Fire, MapsAllocateFreeAndAnswerPlacement) {
    Fire fire;
    PixWorld none;
    // Map dimensions are given as rows, then columns. The Fire owns the arrays until the matching
    // clear call, which gets the same dimensions and resets the pointer to null.
    fire.fInitializeMap(3, 4, 0, none);
    fire.fInitializeSmokeMap(3, 4);
    fire.fireWeightMap[1][2] = 0.5f;
    // A cell counts as on the map only when it lies in range and has been given a weight. The
    // range cases matter because the row is an index into an array of row pointers, so a row of -1
    // or 3 has to be rejected before the lookup.
    EXPECT_TRUE(fire.fIsOnMap(1, 2, 3, 4));
    EXPECT_FALSE(fire.fIsOnMap(0, 0, 3, 4)); // unplaced
    EXPECT_FALSE(fire.fIsOnMap(3, 0, 3, 4));
    EXPECT_FALSE(fire.fIsOnMap(-1, 2, 3, 4));
    EXPECT_FALSE(fire.fIsOnSmokeMap(1, 2, 3, 4));
    // This is the last cell of the 3 x 4 map, so it also shows that the unplaced marker was
    // written right up to the end.
    EXPECT_EQ(fire.smokeMap[2][3], Fire::kUnplaced);
    fire.fInitializeFireAlphaMap(2, 2);
    EXPECT_EQ(fire.fireAlphaMap[1][1], 0);
    fire.fClearFireAlphaMap(2, 2);
    fire.fClearSmokeMap(3, 4);
    fire.fClearMap(3, 4);
    EXPECT_EQ(fire.fireWeightMap, nullptr);
    EXPECT_EQ(fire.smokeMap, nullptr);
    EXPECT_EQ(fire.fireAlphaMap, nullptr);
}

// A table needs an entry for each whole octave, one for a fractional remainder and one beyond a
// whole count. That is the octave count rounded up plus 1: 2.5 gives 4 and 6.0 gives 7. The size
// function must answer at least that many, since fBm indexes the table without being told its
// length.
TEST(Fire, OctaveTablesAreSizedForEveryOctaveRead) {
    struct {
        float octaves;
        int filled;
    } cases[] = {{2.5f, 4}, {6.0f, 7}, {0.1f, 2}, {12.3f, 14}};
    for (const auto& c : cases) {
        const int size = Fire::fOctaveTableSize(c.octaves);
        // One slot more than the announced size is allocated and filled with -1. The scale factors
        // are powers of 2.3 and thus positive, so a surviving -1 right after the last expected
        // entry proves that the filling stopped there.
        std::vector<float> table(size_t(size) + 1, -1.0f);
        Fire::fGetfBmScaleFactor(0.6f, 2.3f, c.octaves, table.data());
        // This has to stop the test on failure, because the reads below would otherwise run past
        // the end of the vector.
        ASSERT_LE(c.filled, size) << c.octaves;
        for (int i = 0; i < c.filled; ++i)
            EXPECT_NEAR(table[size_t(i)], std::pow(2.3, -0.6 * i), 1e-6) << i;
        EXPECT_EQ(table[size_t(c.filled)], -1.0f) << c.octaves;
    }
}

TEST(Fire, FractalNoiseFlavoursAndOctaveEdges) {
    // Noise3 is called directly below to work out the expected sums, so its tables are set up
    // first.
    InitNoiseTables();
    const float table[8] = {1.0f, 0.5f, 0.25f, 0.125f, 0.0625f, 0.03125f, 0.1f, 0.1f};
    Fire fire;
    // No octaves: only the offsets.
    const float offsets[3] = {0.3f, -0.5f, 0.0f};
    for (int type = 0; type < 3; ++type) {
        fire.fireType = FireType(type);
        EXPECT_FLOAT_EQ(fire.fBm(0.1f, 0.2f, 0.3f, table, 2.3f, 0.0f), offsets[type]);
        EXPECT_FLOAT_EQ(fire.fBm(0.1f, 0.2f, 0.3f, table, 2.3f, -1.0f), offsets[type]);
    }
    EXPECT_EQ(Fire::fWind_gust(1, 1, 0.4f, 2.3f, 0.0f), 0.0f);

    // The sums worked in double from the noise itself.
    const double x = 0.0137, y = 0.0291, z = 0.77, lac = 2.3;
    // The x and y coordinates are multiplied by 100 before the noise lookup, but z is not. Each
    // further octave multiplies all three by the lacunarity of 2.3. The cast back to float keeps
    // the lookup close to the coordinates the float code uses.
    auto noise = [&](int i) {
        const double f = std::pow(lac, i);
        return double(Noise3(float(100 * x * f), float(100 * y * f), float(z * f)));
    };
    // Type 0 sums the plain noise, type 1 sums 1 minus its magnitude, and other values, such as
    // the out-of-range 5, sum the magnitude. The octave counts mix whole ones, fractional ones and
    // one below 1.
    struct {
        int type;
        float octaves;
    } cases[] = {{0, 2.5f}, {1, 1.0f}, {1, 1.6f}, {2, 3.0f}, {0, 0.1f}, {5, 2.0f}};
    for (const auto& c : cases) {
        fire.fireType = FireType(c.type);
        double value = 0, ridge = 0;
        int i = 0;
        auto shaped = [&](double n) {
            return c.type == 0 ? n : c.type == 1 ? 1 - std::fabs(n) : std::fabs(n);
        };
        // The loop runs while i is below the fractional count, so 2.5 octaves give three at full
        // weight. The remainder then adds a fourth at half weight. Likewise, 0.1 octaves still
        // take the first octave whole and a tenth of the second.
        for (; i < c.octaves; ++i) {
            if (c.type == 1 && i > 0)
                ridge += 0.8 * table[i];
            value += shaped(noise(i)) * table[i];
        }
        const double r = c.octaves - std::trunc(c.octaves);
        if (r != 0) {
            // The ridge grows by the unscaled table entry even for the partial octave. For 1.6
            // octaves it is 0.8 * 0.5 + 0.8 * 0.25 = 0.6, so the final offset is -(0.6 + 0.5) =
            // -1.1.
            if (c.type == 1)
                ridge += 0.8 * table[i];
            value += r * shaped(noise(i)) * table[i];
        }
        value += c.type == 0 ? 0.3 : c.type == 1 ? -(ridge + 0.5) : 0.0;
        EXPECT_NEAR(fire.fBm(float(x), float(y), float(z), table, 2.3f, c.octaves), value, 1e-4)
            << c.type << " " << c.octaves;
    }
    // A whole ridged octave leaves the ridge at 0.
    fire.fireType = kFireTypeRidged;
    EXPECT_NEAR(fire.fBm(float(x), float(y), float(z), table, 2.3f, 1.0f),
                1 - std::fabs(noise(0)) - 0.5, 1e-5);

    // The gust takes no weight table; its second octave counts for exp(-0.6), about 0.55, and no
    // offset is added to the sum.
    const double gust = noise(0) + std::exp(-0.6) * noise(1);
    EXPECT_NEAR(Fire::fWind_gust(float(x), float(y), float(z), 2.3f, 2.0f), gust, 1e-5);
}

TEST(Fire, TransformIntoFireSpace) {
    InitNoiseTables();
    const auto t = ExpTable();
    Fire fire;
    fire.xScale = 2.0f, fire.yScale = 0.5f, fire.aspect = 1.5f;
    float ox, oy;
    // The origin of a free fire sits at (0, 0.5).
    fire.fTransForm(0.3f * 1.5f, 0.4f, 0.3f, 0.4f, ox, oy, 1, 1, 0, 1, 0.2f, 0, t.data());
    EXPECT_FLOAT_EQ(ox, 0.0f);
    EXPECT_FLOAT_EQ(oy, 0.5f);
    // Upright and still: the offset over the scales, plus 0.5 in free mode only.
    fire.fTransForm(0.8f, 0.1f, 0.2f, 0.3f, ox, oy, 1, 1, 0, 1, 0.2f, 0, t.data());
    EXPECT_NEAR(ox, (0.8 - 0.3) / 2, 1e-6);
    EXPECT_NEAR(oy, (0.1 - 0.3) / 0.5 + 0.5, 1e-6);
    fire.layerBoolean = true;
    fire.fTransForm(0.8f, 0.1f, 0.2f, 0.3f, ox, oy, 1, 1, 0, 1, 0.2f, 0, t.data());
    EXPECT_NEAR(oy, (0.1 - 0.3) / 0.5, 1e-6);
    // Rotation by a quarter turn.
    fire.layerBoolean = false;
    fire.xScale = fire.yScale = 1.0f;
    // The ninth and tenth arguments are the sine and cosine of the direction. With 1 and 0 the
    // offset (0.5, 0.2) turns into (-0.2, 0.5), and the free-mode shift of 0.5 is added to y only
    // after the turn.
    fire.fTransForm(0.5f, 0.2f, 0.0f, 0.0f, ox, oy, 1, 1, 1, 0, 0.2f, 0, t.data());
    EXPECT_NEAR(ox, -0.2, 1e-6);
    EXPECT_NEAR(oy, 0.5 + 0.5, 1e-6);

    // Free-mode wind in the lower part: a quadratic bend toward the top.
    fire.wind = 0.4f, fire.bottom = 1.0f, fire.bottomCutOff = 0.2f;
    fire.fTransForm(0.1f, -0.1f, 0.0f, 0.0f, ox, oy, 1, 1, 0, 1, 0.2f, 0.3f, t.data());
    // f is the transformed y less bottom plus bottomCutOff: 0.4 - 1.2 = -0.8. At or below -0.25
    // the bend follows sqrt(-f) - 0.375, above it 2 * f * f. Both give 0.125 at -0.25, so the
    // flame has no kink where they meet; changing one formula alone would create one.
    const double f = -0.1 + 0.5 - 1.2;
    // Makes sure the chosen point really falls in the square-root branch, since the expectation
    // below is written for that branch alone.
    ASSERT_LE(f, -0.25);
    const double q = f + 0.25, w = -2.4 * q * (q + 1.0);
    const double n = Noise3(0.1f, -0.3f, 0.2f);
    // The noise term carries a factor 0 because windVariance still has its starting value. What
    // remains is 0.1 - 0.519 * 0.4, about -0.108.
    EXPECT_NEAR(ox, 0.1 - ((std::sqrt(-f) - 0.375) * 0.4 + n * 0 * 0.3 * w), 1e-5);
    fire.windVariance = 0.5f;
    fire.fTransForm(0.1f, 0.5f, 0.0f, 0.0f, ox, oy, 1, 1, 0, 1, 0.2f, 0.3f, t.data());
    // In this branch the variance of 0.5 set above adds nothing: the result is just 0.1 - 2 * 0.04
    // * 0.4 = 0.068. The min with 0 stands for points past the end of the bend, which are not
    // shifted.
    const double f2 = std::min(0.5 + 0.5 - 1.2, 0.0); // -0.2, above -0.25
    EXPECT_NEAR(ox, 0.1 - 2 * f2 * f2 * 0.4, 1e-5);

    // Wiggle alone moves x by the noise.
    fire.wind = 0;
    fire.wiggle = 0.3f, fire.wiggleFreq = 2.0f;
    fire.fTransForm(0.1f, 0.2f, 0.0f, 0.0f, ox, oy, 1, 1, 0, 1, 0.4f, 0, t.data());
    // The noise is read at the point multiplied by wiggleFreq, (0.1 * 2, 0.2 * 2), taken before
    // the 0.5 shift of y. The answer is scaled by wiggle and added to x.
    EXPECT_NEAR(ox, 0.1 + 0.3 * Noise3(0.2f, 0.4f, 0.4f), 1e-5);

    // Noise coordinates.
    fire.xTextureScale = 2, fire.yTextureScale = 4, fire.texturePositionX = 1,
    fire.texturePositionY = 2, fire.wind = -0.5f;
    float u, v;
    fire.fTextureTransForm(0.2f, 0.4f, 0.24f, 0.18f, u, v);
    // The point is divided by 0.02 times the texture scale, shifted by the texture position, then
    // multiplied by the frequency: (5 - 1) * 0.24 = 0.96. The v coordinate has an extra factor of
    // 1.25 at this wind.
    EXPECT_NEAR(u, (0.2 / 0.04 - 1) * 0.24, 1e-5);
    EXPECT_NEAR(v, 1.25 * 0.18 * (0.4 / 0.08 - 2), 1e-5);
    fire.xSmokeTextureScale = 1, fire.ySmokeTextureScale = 5;
    fire.smokeTexturePositionX = 50; // not read
    fire.fSmokeTextureTransForm(0.2f, 0.4f, 0.01f, 0.02f, u, v);
    // Smoke divides by 0.02 times its own scales but shifts by the flame's texture position of 1
    // and 2, giving (10 - 1) * 0.01 = 0.09. The wind is still -0.5 here, yet v has no factor of
    // 1.25.
    EXPECT_NEAR(u, (0.2 / 0.02 - 1) * 0.01, 1e-5);
    EXPECT_NEAR(v, (0.4 / 0.1 - 2) * 0.02, 1e-5);
}

TEST(Fire, ColourRampPerColourType) {
    Fire fire;
    EnginePixel ramp[16];
    fire.fireColorType = kFireColorFire;
    fire.fSetUpColorMap(ramp);
    EXPECT_EQ(ramp[7].red, Ch8(189));
    EXPECT_EQ(ramp[7].green, Ch8(30));
    EXPECT_EQ(ramp[15].blue, Ch8(230));
    EXPECT_EQ(ramp[0].alpha, EngineChannel(kF));
    fire.fireColorType = kFireColorBlue;
    fire.fSetUpColorMap(ramp);
    EXPECT_EQ(ramp[15].red, Ch8(112));
    EXPECT_EQ(ramp[15].green, Ch8(245));
    EXPECT_EQ(ramp[9].blue, Ch8(231));

    EnginePixel untouched[16];
    // A colour type without a ramp writes nothing, so the entries keep the black they were
    // constructed with. A caller reusing a ramp would keep its former colours in that case.
    fire.fireColorType = FireColorType(3);
    fire.fSetUpColorMap(untouched);
    for (const EnginePixel& e : untouched)
        EXPECT_EQ(e.red + e.green + e.blue, 0);

    // Custom: colour 1 through colour 2 at entry 8, colour 3 at 15.
    fire.fireColorType = kFireColorCustom;
    fire.SetColor(1, Pix32(255, 0, 200, 10));
    fire.SetColor(2, Pix32(255, 100, 100, 100));
    fire.SetColor(3, Pix32(255, 250, 0, 40));
    fire.middleColor = 0.5f;
    EnginePixel custom[16];
    fire.fSetUpColorMap(custom);
    const double c1[3] = {double(Ch8(0)), double(Ch8(200)), double(Ch8(10))};
    const double c2[3] = {double(Ch8(100)), double(Ch8(100)), double(Ch8(100))};
    const double c3[3] = {double(Ch8(250)), double(Ch8(0)), double(Ch8(40))};
    // Rounding applies to the difference from the end colour, not to the final channel, and
    // negative differences truncate toward 0. In 8 bits, green going from 200 to 100 has -66.67 at
    // entry 5, which becomes -66 and gives 134, where rounding the sum would give 133.
    auto roundHalfUp = [](double v) {
        const double w = std::trunc(v);
        return v - w >= 0.5 ? w + 1 : w;
    };
    // A middle of 0.5 spans 7.5 entries, but the lower run goes on to entry 8, slightly beyond
    // colour 2. In 8 bits red reaches 107 there instead of 100. With end colours near 0 or the
    // maximum such an overshoot would leave the channel range, hence the clamp.
    auto limit = [](double v) { return std::min(std::max(v, 0.0), kF); };
    for (int i = 0; i <= 8; ++i) {
        const EngineChannel want[3] = {
            EngineChannel(limit(c1[0] + roundHalfUp(i * (c2[0] - c1[0]) / 7.5))),
            EngineChannel(limit(c1[1] + roundHalfUp(i * (c2[1] - c1[1]) / 7.5))),
            EngineChannel(limit(c1[2] + roundHalfUp(i * (c2[2] - c1[2]) / 7.5)))};
        EXPECT_EQ(custom[i].red, want[0]) << i;
        EXPECT_EQ(custom[i].green, want[1]) << i;
        EXPECT_EQ(custom[i].blue, want[2]) << i;
    }
    // The upper run starts from colour 3 and works down to entry 9, so entry 15 is exact and any
    // rounding gathers near the middle. In 8 bits red falls by 20 per entry, from 250 to 130.
    for (int j = 0; j < 7; ++j) {
        const int e = 15 - j;
        EXPECT_EQ(custom[e].red,
                  EngineChannel(limit(c3[0] - roundHalfUp(j * (c3[0] - c2[0]) / 7.5))))
            << e;
        EXPECT_EQ(custom[e].green,
                  EngineChannel(limit(c3[1] - roundHalfUp(j * (c3[1] - c2[1]) / 7.5))))
            << e;
    }
    EXPECT_EQ(custom[0].red, Ch8(0));
    EXPECT_EQ(custom[15].red, Ch8(250));

    // Middle colours outside 0..1 stay inside the 16 entries.
    struct {
        // With the middle at or below 0 there is no run from colour 1, and entry 0 has no green
        // although colour 1 has 200. At or above 1 the run from colour 1 fills the ramp, so colour
        // 3 does not appear at the top.
        float middle;
        bool firstBlack, lastIsColour3;
    } edges[] = {
        {0.0f, true, true}, {-3.0f, true, true}, {1.0f, false, false}, {7.0f, false, false}};
    for (const auto& c : edges) {
        // The extra seventeenth entry holds a known colour, which reveals a write past the ramp
        // without leaving the array.
        EnginePixel guarded[17];
        guarded[16] = EnginePixel(Pix32(1, 2, 3, 4));
        fire.middleColor = c.middle;
        fire.fSetUpColorMap(guarded);
        EXPECT_EQ(guarded[16].red, Ch8(2)) << c.middle; // nothing past entry 15
        EXPECT_EQ(guarded[0].red == 0 && guarded[0].green == 0, c.firstBlack) << c.middle;
        if (c.lastIsColour3)
            EXPECT_EQ(guarded[15].red, Ch8(250)) << c.middle;
        else
            EXPECT_EQ(guarded[15].red, Ch8(100)) << c.middle; // colour 2 at the top
    }
}

TEST(Fire, FlameValueAndColour) {
    const auto t = ExpTable();
    Fire fire;
    EnginePixel ramp[16];
    fire.fSetUpColorMap(ramp);
    // Neutral settings, so that the shaping steps cancel out and the first cases can be compared
    // with the bare smooth curve.
    fire.bias = fire.gain = 0.5f;
    fire.edgeSoft = 0.2f;
    // In layer mode the weight comes straight from fireWeightMap, which lets the cases below pick
    // it by writing one cell.
    fire.layerBoolean = true;
    fire.xTextureScale = fire.yTextureScale = 1;
    PixWorld none;
    fire.fInitializeMap(1, 4, 0, none);
    const float table[4] = {1, 1, 1, 1};

    // Smoke only: transparent black, value 0.
    fire.appearanceType = kSmokeOnly;
    // The pixel and the value start out non-zero to show that both are really overwritten. This
    // path clears the alpha as well, unlike the flame path further down.
    EnginePixel out(Pix32(9, 9, 9, 9));
    float value = 3;
    fire.fGetFireValueAndColor(0, 0, 0.24f, 0.18f, 0, 0, 0.7f, 2, table, 0, 0, ramp, t.data(),
                               value, &out);
    EXPECT_EQ(value, 0.0f);
    EXPECT_EQ(out.alpha + out.red + out.green + out.blue, 0);

    // With no octaves the noise is its offset 0.3, so the value before the
    // shaping is (0.3 + strength) * 0.7 + weight * 0.6 + 0.1.
    fire.appearanceType = kFireAndSmoke;
    fire.fireStrength = 0.0f;
    struct {
        float weight;
    } cases[] = {{-10000.0f}, {-4.5f}, {0.2f}, {0.5f}, {0.9f}, {1.0f}};
    for (const auto& c : cases) {
        fire.fireWeightMap[0][1] = c.weight;
        out = EnginePixel(Pix32(7, 1, 1, 1));
        fire.fGetFireValueAndColor(0, 0, 0.24f, 0.18f, 0, 0, 0.7f, 0, table, 0, 1, ramp, t.data(),
                                   value, &out);
        // A base at or below -2.5 is replaced by -5 and the noise is left out. Weight -4.5 gives
        // -2.6 and takes this shortcut. Weight 0.5 gives 0.4, and the noise part of 0.21 brings it
        // to 0.61.
        const double b = c.weight * 0.6 + 0.1;
        double v = b <= -2.5 ? -5.0 : 0.3 * 0.7 + b;
        if (v < 0)
            v = 0;
        else if (v > 1.8)
            v = 1;
        else {
            // The range from 0 to 1.8 is mapped to 0 to 1 by a smooth curve that is flat at both
            // ends. For 0.61, u is about 0.339 and v about 0.267.
            const double u = v / 1.8;
            v = (3 - 2 * u) * u * u;
        }
        double want[3];
        const EnginePixel* e = ramp;
        if (v >= 1) {
            want[0] = e[15].red, want[1] = e[15].green, want[2] = e[15].blue;
        } else if (v <= 0) {
            want[0] = e[0].red, want[1] = e[0].green, want[2] = e[0].blue;
        } else {
            // The factor is 14, not 15, so for v below 1 the upper neighbour is at most entry 14,
            // and entry 15 appears just when v reaches 1. With v at 0.267, k is 3.73, which blends
            // entries 3 and 4.
            const double k = 14 * v, f = k - int(k);
            const int i = int(k);
            want[0] = std::trunc(e[i].red * (1 - f) + e[i + 1].red * f);
            want[1] = std::trunc(e[i].green * (1 - f) + e[i + 1].green * f);
            want[2] = std::trunc(e[i].blue * (1 - f) + e[i + 1].blue * f);
        }
        // The channel is truncated after blending, so a tiny difference between float and double
        // can move it by one whole step.
        EXPECT_NEAR(out.red, want[0], 1) << c.weight;
        EXPECT_NEAR(out.green, want[1], 1) << c.weight;
        EXPECT_NEAR(out.blue, want[2], 1) << c.weight;
        EXPECT_EQ(out.alpha, Ch8(7)) << c.weight; // only the colour is written
        // The edge softness lowers the returned value but not the colour, which was picked from v
        // before the subtraction. For v = 0.267 this leaves 0.067, and the value is about 0.15.
        const double shaped = std::max(0.0, v - 0.2);
        EXPECT_NEAR(value, 1 - TableExp(-shaped * 0.5 * 5.0), 1e-5) << c.weight;
    }

    // Bias and gain reshape the value; a free fire without width has no flame.
    fire.fireWeightMap[0][1] = 0.5f;
    fire.bias = 0.3f;
    fire.fGetFireValueAndColor(0, 0, 0.24f, 0.18f, 0, 0, 0.7f, 0, table, 0, 1, ramp, t.data(),
                               value, &out);
    {
        // The bias of 0.3 is squeezed to 0.304, an exponent of about 1.72. That takes 0.267 down
        // to about 0.10, under the edge softness of 0.2, so the expected value is 0.
        const double u = (0.21 + 0.4) / 1.8;
        const double shaped =
            std::pow((3 - 2 * u) * u * u, std::log(0.3 * 0.98 + 0.01) / std::log(0.5));
        EXPECT_NEAR(value, 1 - TableExp(-std::max(0.0, shaped - 0.2) * 2.5), 1e-5);
    }
    fire.layerBoolean = false;
    fire.halfWidth = 0.0f;
    // Without width the weight is the fixed -10, so nothing is divided by the zero half width. The
    // base is then -5.9, the shortcut for very low bases applies, and the pixel gets ramp entry 0
    // with value 0.
    EXPECT_EQ(fire.fWeight(0.5f, 0.0f), -10.0f);
    fire.fGetFireValueAndColor(0, 0.5f, 0.04f, 0.03f, 0, 0, 0.7f, 0, table, 0, 0, ramp, t.data(),
                               value, &out);
    EXPECT_EQ(value, 0.0f);
    EXPECT_EQ(out.red, ramp[0].red);

    // The free weight: above the top, between and below the bottom.
    fire.halfWidth = 0.25f, fire.height = 0.2f, fire.bottom = 0.8f;
    fire.heightFalloff = -4, fire.bottomFalloffFree = -2, fire.widthFalloff = -8;
    // The first argument is the vertical position. The weight is 1 plus the squared distance from
    // the axis times widthFalloff, plus the squared distance past the top or bottom times its
    // falloff. Here the falloffs are negative themselves, whereas the layer falloffs are positive
    // and get subtracted.
    EXPECT_FLOAT_EQ(fire.fWeight(0.1f, 0.1f), -8 * 0.01f + 1 - 4 * 0.01f);
    EXPECT_FLOAT_EQ(fire.fWeight(0.5f, 0.1f), -8 * 0.01f + 1);
    EXPECT_FLOAT_EQ(fire.fWeight(1.0f, 0.0f), 1 - 2 * 0.04f);
    fire.fClearMap(1, 4);
}

TEST(Fire, SmokeValueAndColour) {
    const auto t = ExpTable();
    Fire fire;
    const float table[4] = {1, 1, 1, 1};
    fire.xSmokeTextureScale = fire.ySmokeTextureScale = 1;
    // Free mode: below the bottom there is none.
    fire.bottom = 0.8f, fire.height = 0.2f, fire.heightCutOff = 0.1f, fire.smokeWidth = 1;
    // -3 is the answer for no smoke. It is low enough that the colour step below finds no smoke
    // density with the settings used here.
    EXPECT_EQ(fire.fGetSmokeValue(0, 0.9f, 0, 0, 0, 0, 1, 0.4f, 0.01f, 0.01f, table, 0, 0), -3.0f);
    // Inside the cone, with the noise reduced to its offset 0.3.
    {
        // The cone widens with the distance above the bottom. At y = 0.5, dy is -0.3 and the half
        // width a has magnitude 0.5, so an offset of 0.1 leaves s = 0.96. Fading near the top of
        // the plume takes off another 0.125, and the expected result is 0.24 + 0.835 - 0.5 =
        // 0.575.
        const double dy = 0.5 - 0.8, a = dy * 1.0 - 0.4 * 0.5;
        double s = 1 - 0.1 * 0.1 / (a * a);
        const double h = (0.8 - 0.2) * 0.5 + 0.1; // 0.4 > -dy
        ASSERT_GT(dy, -h);
        s -= 2 * (h + dy) * (h + dy) / (h * h);
        EXPECT_NEAR(fire.fGetSmokeValue(0.1f, 0.5f, 0, 0, 0, 0, 1, 0.4f, 0.01f, 0.01f, table, 0, 0),
                    0.3 * 0.8 + s - 0.5, 1e-5);
    }
    // Far outside the cone.
    EXPECT_EQ(fire.fGetSmokeValue(3.0f, 0.3f, 0, 0, 0, 0, 1, 0.4f, 0.01f, 0.01f, table, 0, 0),
              -3.0f);
    // Layer mode reads the smoke map.
    fire.layerBoolean = true;
    fire.fInitializeSmokeMap(1, 2);
    fire.smokeMap[0][1] = 0.5f;
    // Column 0 was not given a weight, so it answers like a point outside the smoke. The third
    // argument selects the column, and the next call reads the 0.5 stored in column 1.
    EXPECT_EQ(fire.fGetSmokeValue(0, 0, 0, 0, 0, 0, 1, 0.4f, 0.01f, 0.01f, table, 0, 0), -3.0f);
    EXPECT_NEAR(fire.fGetSmokeValue(0, 0, 1, 0, 0, 0, 1, 0.4f, 0.01f, 0.01f, table, 0, 0),
                0.5 * 0.3 + 0.3, 1e-6);
    fire.fClearSmokeMap(1, 2);

    // Smoke over flame.
    fire.SetColor(0, Pix32(255, 200, 200, 200));
    fire.opacity = 2.0f, fire.smokiness = 0.5f, fire.smokeOpacity = 0.7f;
    struct {
        float value, smoke;
    } cases[] = {{0.0f, -3.0f}, {0.6f, -3.0f}, {0.5f, 0.3f}, {0.2f, 2.0f}};
    for (const auto& c : cases) {
        EnginePixel out(Pix32(99, 40, 80, 120));
        fire.fGetSmokeColor(c.value, c.smoke, t.data(), &out);
        // q is the smoke density before smoothing, and a strong flame thins it. The third case
        // gives 0.3 - 0.5 * 0.1 * 2 = 0.2, on the smooth curve. The fourth gives 1.96, beyond 1.4,
        // and counts as full smoke.
        const double k = 2.0, q = c.smoke + 0.5 - 0.5 - c.value * 0.1 * k;
        if (q < 0) {
            // Without smoke the flame colour is untouched and the alpha depends on the flame value
            // alone. A value of 0 is handled apart, giving exactly 0.
            EXPECT_EQ(out.alpha,
                      c.value <= 0 ? 0 : EngineChannel(kF * (1 - TableExp(-c.value * k))));
            EXPECT_EQ(out.red, Ch8(40));
            continue;
        }
        double sigma = 1;
        if (q <= 1.4) {
            const double u = q / 1.4;
            sigma = (3 - 2 * u) * u * u;
        }
        // The colour is mixed by the smoke's share alone, while the alpha adds up smoke and flame.
        // For the fourth case these are exp(-1.4), about 0.25, and exp(-1.8), about 0.17, so
        // roughly three quarters of the colour is smoke.
        const double e1 = TableExp(-sigma * 0.7 * k),
                     e2 = TableExp(-(sigma * 0.7 * k + c.value * k));
        EXPECT_NEAR(out.red, std::trunc(Ch8(40) * e1 + Ch8(200) * (1 - e1)), 1) << c.smoke;
        EXPECT_NEAR(out.blue, std::trunc(Ch8(120) * e1 + Ch8(200) * (1 - e1)), 1) << c.smoke;
        EXPECT_NEAR(out.alpha, std::trunc(kF * (1 - e2)), 1) << c.smoke;
    }
    // No smoke opacity keeps the flame colour and the flame's own alpha.
    fire.smokeOpacity = 0.0f;
    EnginePixel out(Pix32(99, 40, 80, 120));
    fire.fGetSmokeColor(0.5f, 0.4f, t.data(), &out);
    EXPECT_EQ(out.green, Ch8(80));
    EXPECT_NEAR(out.alpha, std::trunc(kF * (1 - TableExp(-1.0))), 1);
}

namespace {

// A layer: 'x' opaque, anything else transparent; rows top first.
PixWorld Layer(const std::vector<const char*>& rows, int width) {
    PixWorld w(width, int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        EnginePixel* line = w.LineStart(r);
        for (int c = 0; line && c < width; ++c)
            line[c].alpha = rows[size_t(r)][c] == 'x' ? Ch8(200) : 0;
    }
    return w;
}

// A fire ready to place flames on a W x H map.
Fire MapFire(int W, int H) {
    Fire fire;
    fire.lineStep = 1;
    fire.xScale = fire.yScale = 1;
    fire.flameSize = 3;
    fire.cellStep = 2;
    fire.cutOffSize = 3;
    fire.xFlameSize = fire.yFlameSize = 3;
    fire.heightCutOff = fire.bottomCutOff = 0.5f;
    fire.layerTop = 0, fire.layerBottom = H, fire.layerLeft = 0, fire.layerRight = W;
    PixWorld none;
    fire.fInitializeMap(H, W, 0, none);
    return fire;
}

// Counts the cells a flame or plume has touched, including those with a negative weight, since
// just the unplaced marker is left out.
int Placed(float** map, int H, int W) {
    int n = 0;
    for (int r = 0; r < H; ++r)
        for (int c = 0; c < W; ++c)
            n += map[r][c] != Fire::kUnplaced;
    return n;
}

} // namespace

TEST(Fire, LayerAlphaCopiedWithFieldsAndOverlap) {
    Fire fire;
    fire.lineStep = 2;
    const PixWorld layer = Layer({"....", ".x..", "...x"}, 4);
    int firstRow = 0;
    float mean = -1;
    // Rows doubled for fields; a map wider than the layer reads alpha 0 beyond it.
    fire.fCopyAlpha(layer, 6, 6, firstRow, mean);
    EXPECT_EQ(firstRow, 2);
    EXPECT_NEAR(mean, Ch8(200) / kF, 1e-6);
    EXPECT_EQ(fire.alphaMap[2][1], Ch8(200));
    EXPECT_EQ(fire.alphaMap[3][1], Ch8(200));
    EXPECT_EQ(fire.alphaMap[5][3], Ch8(200));
    EXPECT_EQ(fire.alphaMap[4][1], 0);
    EXPECT_EQ(fire.alphaMap[5][5], 0);
    fire.fClearMap(6, 6);

    // Nothing opaque: no first row and a mean of 0; a smaller map reads the overlap.
    fire.lineStep = 1;
    const PixWorld clear = Layer({"...", "..."}, 3);
    fire.fCopyAlpha(clear, 1, 2, firstRow, mean);
    // -1 marks a layer without opaque pixels. The mean has to be a plain 0 here, as there is
    // nothing to divide by.
    EXPECT_EQ(firstRow, -1);
    EXPECT_EQ(mean, 0.0f);
    fire.fClearMap(1, 2);

    fire.positionX = 0.5f, fire.positionY = 0.5f;
    fire.SetWidth(0.25f), fire.SetHeight(0.3f), fire.SetBottom(0.2f);
    int top, bot, left, right;
    // Position and extents are fractions of the map: rows run from 100 * (0.5 - 0.3) to 100 * (0.5
    // + 0.2), and columns spread 0.25 of 200 to both sides of the middle at 100.
    fire.fGetMapLayerBorders(100, 200, top, bot, left, right);
    EXPECT_EQ(top, 20);
    EXPECT_EQ(bot, 70);
    EXPECT_EQ(left, 50);
    EXPECT_EQ(right, 150);
}

TEST(Fire, FlamesPlacedOnEdgesAndInterior) {
    const int W = 12, H = 12;
    // A fully opaque layer has no edge inside the map, so it gives no flames in edge mode but does
    // so in interior mode. The small block has edges on its sides and yields flames in edge mode.
    struct {
        std::vector<const char*> rows;
        bool onEdge;
        bool anyPlaced;
    } cases[] = {
        {{"............", "............", "............", "............", "............",
          "............", "............", "............", "............", "............",
          "............", "............"},
         false,
         false},
        {{"xxxxxxxxxxxx", "xxxxxxxxxxxx", "xxxxxxxxxxxx", "xxxxxxxxxxxx", "xxxxxxxxxxxx",
          "xxxxxxxxxxxx", "xxxxxxxxxxxx", "xxxxxxxxxxxx", "xxxxxxxxxxxx", "xxxxxxxxxxxx",
          "xxxxxxxxxxxx", "xxxxxxxxxxxx"},
         true,
         false},
        {{"xxxxxxxxxxxx", "xxxxxxxxxxxx", "xxxxxxxxxxxx", "xxxxxxxxxxxx", "xxxxxxxxxxxx",
          "xxxxxxxxxxxx", "xxxxxxxxxxxx", "xxxxxxxxxxxx", "xxxxxxxxxxxx", "xxxxxxxxxxxx",
          "xxxxxxxxxxxx", "xxxxxxxxxxxx"},
         false,
         true},
        {{"............", "............", "............", "............", "....xxxx....",
          "....xxxx....", "....xxxx....", "....xxxx....", "............", "............",
          "............", "............"},
         true,
         true},
    };
    for (const auto& c : cases) {
        Fire fire = MapFire(W, H);
        fire.smokiness = 1.0f;
        fire.fInitializeSmokeMap(H, W);
        fire.fireOnEdge = c.onEdge;
        int firstRow, lastRow = 0;
        float mean;
        // Placement looks at the alpha map, so the copy must come before fMakeFireMap. Both weight
        // maps have to exist by then too, since flames and smoke are placed in the same pass.
        fire.fCopyAlpha(Layer(c.rows, W), H, W, firstRow, mean);
        fire.fMakeFireMap(W, H, 0, H, 0, W, lastRow, 0, 1, 0, false);
        EXPECT_EQ(Placed(fire.fireWeightMap, H, W) > 0, c.anyPlaced) << c.onEdge;
        EXPECT_EQ(Placed(fire.smokeMap, H, W) > 0, c.anyPlaced) << c.onEdge;
        for (int r = 0; r < H; ++r)
            for (int col = 0; col < W; ++col) {
                // Overlapping flames add up but are capped at 1, the bound that the flame value
                // formula is built around.
                EXPECT_LE(fire.fireWeightMap[r][col], 1.0f);
                EXPECT_LE(fire.smokeMap[r][col], 1.0f);
            }
        fire.fFreeMaps(H);
    }
}

TEST(Fire, FlameStampShapeAndMerging) {
    const int W = 20, H = 20;
    Fire fire = MapFire(W, H);
    fire.flameSize = 4;
    fire.xFlameSize = fire.yFlameSize = 2;
    const int rows[4] = {0, 0, 0, 0}, cols[4] = {0, 0, 0, 0};
    // The weight starts at 0.2 on the base point and loses 0.1 times the squared distance. Two
    // rows up gives -0.2; one row down and two columns across gives -0.3. Cells outside the box
    // keep the unplaced marker, whatever the formula would say there.
    fire.fPutFireWeightMap(10, 10, 0, 0, 0, 0, W, H, 0, 1, 1, rows, cols, 0, 0, 0, false, 0);
    // Upright box: rows 10 - 5 to 10 + 3, columns 10 +- 3; radii 1 across and
    // 1 along (no reach).
    EXPECT_FLOAT_EQ(fire.fireWeightMap[10][10], 0.2f);
    EXPECT_FLOAT_EQ(fire.fireWeightMap[8][10], 0.2f - 0.1f * 4);
    EXPECT_FLOAT_EQ(fire.fireWeightMap[11][12], 0.2f - 0.1f * (1 + 4));
    EXPECT_EQ(fire.fireWeightMap[4][10], Fire::kUnplaced);
    EXPECT_EQ(fire.fireWeightMap[10][14], Fire::kUnplaced);
    EXPECT_NE(fire.fireWeightMap[5][7], Fire::kUnplaced);
    EXPECT_EQ(fire.fireWeightMap[12][10] == Fire::kUnplaced, false);
    EXPECT_EQ(fire.fireWeightMap[14][10], Fire::kUnplaced);

    // A second stamp: positives add and saturate, a negative never lowers a positive.
    for (int k = 0; k < 6; ++k)
        fire.fPutFireWeightMap(10, 10, 0, 0, 0, 0, W, H, 0, 1, 1, rows, cols, 0, 0, 0, false, 0);
    // Seven stamps of 0.2 would add up to 1.4, so the cap of 1 has come into play.
    EXPECT_FLOAT_EQ(fire.fireWeightMap[10][10], 1.0f);
    fire.fireWeightMap[3][3] = 0.3f;
    // With 2 as the eleventh argument the weight starts from 0 rather than 0.2. Two rows above the
    // base point it is -0.4, which must not reduce the 0.3 already there.
    fire.fPutFireWeightMap(5, 3, 0, 0, 0, 0, W, H, 0, 1, 2, rows, cols, 0, 0, 0, false, 0);
    EXPECT_FLOAT_EQ(fire.fireWeightMap[3][3], 0.3f); // w = -0.4
    fire.fireWeightMap[3][4] = -2.0f;
    fire.fPutFireWeightMap(5, 3, 0, 0, 0, 0, W, H, 0, 1, 2, rows, cols, 0, 0, 0, false, 0);
    EXPECT_FLOAT_EQ(fire.fireWeightMap[3][4], -0.1f * (4 + 1)); // the larger negative
    // A base point off the map still clips to it.
    fire.fPutFireWeightMap(-1, -1, 0, 0, 0, 0, W, H, 0, 1, 1, rows, cols, 0, 0, 0, false, 0);
    fire.fPutFireWeightMap(25, 3, 0, 0, 0, 0, W, H, 0, 1, 1, rows, cols, 0, 0, 0, false, 0);

    // The quad agrees with its rotation rule.
    int qc[4], qr[4];
    // The corners are offsets from the base point: 5 rows up and 3 down, as in the upright box.
    // The columns reach 2 to either side, one less than the box covers.
    fire.fRotateFireMap(qc, qr, 1, 0, 0);
    EXPECT_EQ(qr[0], -5);
    EXPECT_EQ(qr[2], 3);
    EXPECT_EQ(qc[0], 2);
    EXPECT_EQ(qc[1], -2);
    fire.fFreeMaps(H);
}

// The main point is that fPutSmokeWeight returns at all: a plume that neither moved nor stopped
// would hang the test. The value checks then catch divisions by zero on the tiny maps and missing
// saturation.
TEST(Fire, SmokePlumesEndOnEveryMap) {
    // Base points on row or column 0, with wind, and on tiny maps: every plume
    // leaves the map or stops.
    struct {
        int W, H, pr, pc;
        float wind, angle, dir;
    } cases[] = {{20, 20, 0, 5, 0.5f, 20, 0},     {20, 20, 5, 0, -0.7f, 10, 0},
                 {20, 20, 10, 10, 0, 0, 0},       {3, 3, 1, 1, 0, 0, 90},
                 {20, 20, 10, 10, 1.0f, 30, 180}, {1, 1, 0, 0, 0.3f, 45, 0}};
    for (const auto& c : cases) {
        Fire fire = MapFire(c.W, c.H);
        fire.flameSize = 1;
        fire.yScale = 0.01f;
        fire.smokeWidth = 1;
        fire.wind = c.wind;
        fire.fInitializeSmokeMap(c.H, c.W);
        const double d = c.dir * 3.14159265358979 / 180;
        // The angle is passed as its sine and the direction as sine and cosine, so the degrees in
        // the table are converted here.
        fire.fPutSmokeWeight(c.pr, c.pc, c.W, c.H, float(std::sin(c.angle * 0.0174533)),
                             float(std::sin(d)), float(std::cos(d)), false, 0);
        for (int r = 0; r < c.H; ++r)
            for (int col = 0; col < c.W; ++col) {
                EXPECT_TRUE(std::isfinite(fire.smokeMap[r][col]));
                EXPECT_LE(fire.smokeMap[r][col], 1.0f);
            }
        fire.fFreeMaps(c.H);
    }
}

namespace {

// Lets a test choose the video format code and the field flags that a Fire sees through its host.
class FireHost : public TestHost {
public:
    SInt32 fFormat = ZKT_FOURCC('F', 'r', 'a', 'm');
    SInt32 GetVideoFormat() override { return fFormat; }
    bool GetFieldRendering() override { return fFieldRendering; }
    bool GetRenderFieldsAsFrames() override { return fFieldDoubled; }
};

// Gives a Fire a complete set of ordinary values through the setters. It overwrites everything it
// touches, so a test must apply its own settings afterwards.
void Configure(Fire& f, bool layer) {
    f.SetAppearanceType(kFireAndSmoke);
    f.SetFireType(kFireTypeNoise);
    f.SetFireColorType(kFireColorFire);
    f.SetLayerBoolean(layer);
    f.SetFlickerRate(1.0f);
    f.SetXTextureScale(1.0f), f.SetYTextureScale(1.0f);
    f.SetXSmokeTextureScale(1.0f), f.SetYSmokeTextureScale(1.0f);
    f.SetXScale(1.0f), f.SetYScale(1.0f);
    f.SetWidth(0.2f), f.SetHeight(0.3f), f.SetBottom(0.2f);
    f.SetSmokiness(0.5f), f.SetSmokeAngle(20), f.SetSmokeOpacity(0.6f);
    f.SetPosition(0.5f, 0.6f);
    f.SetDirection(0), f.SetSpeed(1.0f), f.SetOpacity(0.9f);
    f.SetCurrentTime(12), f.SetTimeScale(24);
    f.SetWind(0.2f), f.SetWindVariance(0.5f);
    f.SetHeightCutOff(0.2f), f.SetBottomCutOff(0.1f), f.SetEdgeSoft(0.3f);
    f.SetWiggle(0.2f), f.SetWiggleFreq(1.0f), f.SetDetail(0.5f);
    f.SetFireStrength(0.2f), f.SetBias(0.5f), f.SetGain(0.5f);
    f.SetColor(0, Pix32(255, 90, 90, 90));
}

// Flattens an image into plain numbers, so whole frames can be compared by value with one check.
std::vector<int> Pixels(const PixWorld& w) {
    std::vector<int> v;
    for (int r = 0; r < w.Height(); ++r)
        for (int c = 0; c < w.Width(); ++c) {
            const EnginePixel p = *w.PixelPtr(r, c);
            v.insert(v.end(), {p.alpha, p.red, p.green, p.blue});
        }
    return v;
}

// The seed enters the alpha alone: at row 10 with seed 3 it is 73. Images with different seeds
// share their colours, so telling them apart depends on comparing alpha.
PixWorld Filled(int W, int H, int seed) {
    PixWorld w(W, H);
    for (int r = 0; r < H; ++r)
        for (int c = 0; c < W; ++c)
            *w.PixelPtr(r, c) =
                EnginePixel(Pix32(UInt8(r * 7 + seed), UInt8(c * 3), UInt8(r + c), UInt8(200 - c)));
    return w;
}

} // namespace

TEST(Fire, FrameSizesAndFreeModeAlpha) {
    Fire fire;
    Configure(fire, false);
    fire.SetOpacity(0.0f);
    fire.SetSmokiness(0.0f);
    PixWorld dst(100, 100), none;
    fire.Render(none, dst, none, 0);
    // Render works these sizes out from the frame and the settings, and leaves them in the fields
    // where they can be read afterwards.
    EXPECT_EQ(fire.cellStep, 2);
    EXPECT_EQ(fire.flameSize, 5);
    for (int r = 0; r < 100; ++r)
        for (int c = 0; c < 100; ++c)
            ASSERT_EQ(dst.PixelPtr(r, c)->alpha, 0);

    // The fourth argument changes nothing; a second frame without new settings differs.
    Fire a, b;
    Configure(a, true);
    Configure(b, true);
    const PixWorld layer = Filled(40, 30, 0);
    PixWorld d1(40, 30), d2(40, 30);
    a.Render(none, d1, layer, 0);
    b.Render(none, d2, layer, 1);
    EXPECT_EQ(Pixels(d1), Pixels(d2));
    // Render changes state inside the Fire, so the comparison above needs two freshly configured
    // objects; drawing twice with one would not give equal frames.
    b.Render(none, d2, layer, 1);
    EXPECT_NE(Pixels(d1), Pixels(d2));
    // The maps live for one Render call only. They are gone afterwards, and null pointers keep a
    // later clear from seeing stale ones.
    EXPECT_EQ(a.fireWeightMap, nullptr);
    EXPECT_EQ(a.alphaMap, nullptr);
    EXPECT_EQ(a.smokeMap, nullptr);
}

TEST(Fire, TransparentLayerAndBlendOverSource) {
    const int W = 30, H = 20;
    PixWorld clear(W, H), none;
    const PixWorld layerCopy = Filled(W, H, 3);
    PixWorld transparentCopy(W, H);
    for (int r = 0; r < H; ++r)
        for (int c = 0; c < W; ++c) {
            // The colours stay while the alpha goes to 0, so an exact match later shows that the
            // layer's hidden colours are carried over too.
            EnginePixel p = *layerCopy.PixelPtr(r, c);
            p.alpha = 0;
            *transparentCopy.PixelPtr(r, c) = p;
        }
    for (bool useOrigin : {false, true}) {
        Fire fire;
        Configure(fire, true);
        fire.SetSmokiness(0);
        fire.SetUseOriginBoolean(useOrigin);
        // The destination starts with other contents, so the result shows that Render writes the
        // transparent pixels instead of skipping them.
        PixWorld dst = Filled(W, H, 9);
        fire.Render(none, dst, transparentCopy, 0);
        if (useOrigin)
            EXPECT_EQ(Pixels(dst), Pixels(transparentCopy));
        else
            EXPECT_EQ(Pixels(dst), Pixels(clear));
    }

    // Over a source: its alpha everywhere, its pixels where no fire lies.
    const PixWorld src = Filled(W, H, 1);
    Fire fire;
    Configure(fire, false);
    fire.SetUseOriginalBlendBoolean(1);
    fire.SetSmokiness(0);
    // A narrow flame leaves part of the frame without fire, which the count of unchanged pixels
    // below needs.
    fire.SetWidth(0.05f);
    PixWorld dst(W, H);
    fire.Render(src, dst, none, 0);
    int same = 0;
    for (int r = 0; r < H; ++r)
        for (int c = 0; c < W; ++c) {
            EXPECT_EQ(dst.PixelPtr(r, c)->alpha, src.PixelPtr(r, c)->alpha);
            same += dst.PixelPtr(r, c)->red == src.PixelPtr(r, c)->red;
        }
    EXPECT_GT(same, 0);
}

TEST(Fire, FieldsDrawTheirRowsAtHalfTime) {
    // A 24 x 12 field of a 24 x 24 frame: field 2 holds the frame's odd rows.
    for (bool layer : {false, true}) {
        // Declared before the Fire that receives its address, and therefore destroyed after it.
        FireHost host;
        host.fFieldRendering = true;
        host.fFormat = ZKT_FOURCC('F', 'l', 'd', '2');
        Fire fields(&host);
        Configure(fields, layer);
        // Fields count time twice as fast as frames. 24 halves to the 12 that Configure gives the
        // full frame, so both draw the same moment.
        fields.SetCurrentTime(24); // halved
        const PixWorld layerFrame = Filled(24, 24, 5);
        PixWorld layerField(24, 12);
        for (int r = 0; r < 12; ++r)
            for (int c = 0; c < 24; ++c)
                *layerField.PixelPtr(r, c) = *layerFrame.PixelPtr(2 * r + 1, c);
        PixWorld half(24, 12), none;
        Fire frame;
        Configure(frame, layer);
        PixWorld full(24, 24);
        if (!layer) {
            fields.Render(none, half, none, 0);
            frame.Render(none, full, none, 0);
            for (int r = 0; r < 12; ++r)
                for (int c = 0; c < 24; ++c) {
                    // Row r of the field corresponds to row 2 * r + 1 of the frame, so field row 0
                    // must equal frame row 1. Both the vertical position and the noise must be
                    // computed from the frame row for this to hold exactly.
                    const EnginePixel a = *half.PixelPtr(r, c), b = *full.PixelPtr(2 * r + 1, c);
                    EXPECT_EQ(a.alpha, b.alpha) << r << "," << c;
                    EXPECT_EQ(a.red, b.red) << r << "," << c;
                }
        } else {
            fields.Render(none, half, layerField, 0);
            EXPECT_EQ(fields.lineStep, 2);
            EXPECT_EQ(fields.firstLine, 1);
        }
    }
}

TEST(Fire, AbortFreesMapsAndKeepsDrawnRows) {
    PixWorld none;
    const PixWorld layer = Filled(20, 20, 2);
    // Answers: the preparation poll (ignored), the first cell row aborts.
    {
        FireHost host;
        host.fProgressAnswers = {false, true};
        Fire fire(&host);
        Configure(fire, true);
        PixWorld dst = Filled(20, 20, 4);
        const auto before = Pixels(dst);
        fire.Render(none, dst, layer, 0);
        EXPECT_TRUE(fire.aborted);
        EXPECT_EQ(fire.fireWeightMap, nullptr);
        EXPECT_EQ(fire.alphaMap, nullptr);
        // The abort comes while the maps are being made, before any output row, so the destination
        // keeps its pixels. The maps are released on this path as well.
        EXPECT_EQ(Pixels(dst), before);
    }
    // Abort at the third output row in free mode: rows 0 and 1 are drawn.
    {
        FireHost host;
        // The first true answer is the fifth, and it meets the third output row. Changing how
        // often Render polls its host shifts the row where this test stops.
        host.fProgressAnswers = {false, false, false, false, true};
        Fire fire(&host);
        Configure(fire, false);
        // A flame across the full width makes sure row 1 visibly changes before the abort.
        fire.SetWidth(1.0f);
        PixWorld dst = Filled(20, 20, 4);
        const PixWorld original = Filled(20, 20, 4);
        fire.Render(none, dst, none, 0);
        int changedTop = 0;
        for (int c = 0; c < 20; ++c) {
            changedTop += dst.PixelPtr(1, c)->alpha != original.PixelPtr(1, c)->alpha;
            for (int r = 2; r < 20; ++r)
                ASSERT_EQ(dst.PixelPtr(r, c)->alpha, original.PixelPtr(r, c)->alpha);
        }
        EXPECT_GT(changedTop, 0);
    }
}

TEST(Fire, GuardedSettingsStayFiniteAndInBounds) {
    // Zero divisors, tiny layers, layers of another size and wild middle colours.
    struct {
        bool layer;
        int W, H, layerW, layerH;
        float zero;
        FireColorType colour;
        float middle;
        FireAppearanceType look;
    } cases[] = {{false, 16, 12, 16, 12, 0.0f, kFireColorCustom, 3.0f, kFireAndSmoke},
                 {true, 16, 12, 16, 12, 0.0f, kFireColorCustom, -1.0f, kFireAndSmoke},
                 {true, 10, 10, 10, 10, 1.0f, kFireColorFire, 0.5f, kFireAndSmoke},
                 {true, 3, 2, 3, 2, 1.0f, kFireColorBlue, 0.5f, kSmokeOnly},
                 {true, 30, 20, 12, 33, 1.0f, kFireColorFire, 0.5f, kFireAndSmoke},
                 {true, 30, 20, 40, 8, 0.0f, kFireColorFire, 0.5f, kFireOnly},
                 {false, 1, 1, 1, 1, 0.0f, kFireColorFire, 0.5f, kFireAndSmoke}};
    for (const auto& c : cases) {
        Fire fire;
        Configure(fire, c.layer);
        fire.SetAppearanceType(c.look);
        fire.SetFireColorType(c.colour);
        fire.SetMiddleColor(c.middle);
        fire.SetUseOriginBoolean(1);
        fire.SetUseOriginalBlendBoolean(1);
        if (c.zero == 0.0f) {
            fire.SetHeightCutOff(0), fire.SetBottomCutOff(0), fire.SetTimeScale(0);
            fire.SetXScale(0), fire.SetYScale(0);
            fire.SetXTextureScale(0), fire.SetYTextureScale(0);
            fire.SetXSmokeTextureScale(0), fire.SetYSmokeTextureScale(0);
        }
        const PixWorld layer = Filled(c.layerW, c.layerH, 6);
        // Width and height are swapped on purpose, so the source has another size than the
        // destination in most cases and reads must stay within the overlap.
        const PixWorld src = Filled(c.layerH, c.layerW, 8);
        PixWorld dst(c.W, c.H);
        fire.Render(src, dst, layer, 0);
        // Even a 1 x 1 frame must give sizes of at least 1, as both serve as distances when flames
        // are laid out.
        EXPECT_GE(fire.cellStep, 1);
        EXPECT_GE(fire.flameSize, 1);
        // The cut-offs are 0 in several cases, and a falloff divided by them unguarded would
        // become infinite and spread through the weights.
        EXPECT_TRUE(std::isfinite(fire.heightFalloff));
        EXPECT_TRUE(std::isfinite(fire.topFalloff));
        for (int r = 0; r < c.H; ++r)
            for (int col = 0; col < c.W; ++col)
                ASSERT_LE(dst.PixelPtr(r, col)->alpha, EngineChannel(kF));
        EXPECT_EQ(fire.smokeMap, nullptr);
    }
}

TEST(Fire, ReachExtendsTheTopmostEdgeFlamesUpward) {
    const int W = 20, H = 20;
    // The rows from 14 down are made opaque, leaving a single horizontal edge across the whole
    // width, so the top of the flames depends on that edge alone.
    std::vector<const char*> rows(H, "....................");
    for (int r = 14; r < H; ++r)
        rows[size_t(r)] = "xxxxxxxxxxxxxxxxxxxx";
    for (float reach : {0.0f, 0.05f}) {
        Fire fire = MapFire(W, H);
        fire.fireOnEdge = 1;
        int firstRow, lastRow = 0;
        float mean;
        fire.fCopyAlpha(Layer(rows, W), H, W, firstRow, mean);
        EXPECT_EQ(firstRow, 14);
        fire.fMakeFireMap(W, H, 0, H, 0, W, lastRow, 0, 1, reach, false);
        // Edge flames stand on row 14 and rise 2.5 flame heights of 3 px, so
        // nothing lies above row 6 unless the reach lifts them.
        int above = 0;
        for (int r = 0; r < 6; ++r)
            for (int c = 0; c < W; ++c)
                above += fire.fireWeightMap[r][c] != Fire::kUnplaced;
        // Without reach the upper six rows must stay empty; with 0.05 at least one cell there must
        // be filled. Checking both keeps a generally taller flame from passing as the effect of
        // the reach.
        EXPECT_EQ(above > 0, reach > 0) << reach;
        fire.fFreeMaps(H);
    }
}
