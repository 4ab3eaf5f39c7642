// The noise map against a model of its draws written here: one more row and
// column than the image, seeds (flag, value) a row from seed 1 and (flag2,
// value2) from seed 2, reference sizes from the host's frame plus one.
#include "render/noise/NoiseProcessMap.h"

#include "NoiseDraws.h"
#include "PixelGrids.h"
#include "TestHost.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zkt;
using namespace pixtest;
using noisetest::Draws;
using noisetest::Lcg;

namespace {

// One seed per reference row in each vector, indexed by row. The two pairs come from separate
// generators, so either pair can be read without the other.
struct Model {
    std::vector<long> flag, value, flag2, value2;
};

// Draws flag then value for each row, so row r uses draws 2r and 2r + 1 of its generator. Swapping
// the pushes or filling one vector first would give every row other seeds. The second generator
// starts afresh from its own seed, so tests that read only the first pair can pass 0 for seed2.
Model RowSeeds(uint32_t seed1, uint32_t seed2, int rows) {
    Model m;
    Lcg g{seed1};
    for (int r = 0; r < rows; ++r) {
        m.flag.push_back(g.Next());
        m.value.push_back(g.Next());
    }
    Lcg h{seed2};
    for (int r = 0; r < rows; ++r) {
        m.flag2.push_back(h.Next());
        m.value2.push_back(h.Next());
    }
    return m;
}

using Values = std::vector<std::vector<SInt32>>;

// Copies the map into a grid indexed [row][column], so v.size() is the map height and v[0].size()
// its width.
Values Read(const ProcessMap& m) {
    Values v(size_t(m.Height()), std::vector<SInt32>(size_t(m.Width())));
    for (SInt32 y = 0; y < m.Height(); ++y)
        for (SInt32 x = 0; x < m.Width(); ++x)
            v[size_t(y)][size_t(x)] = m.MapValue(y, x);
    return v;
}

// Sets density and seed only; the other fields keep the defaults of the block, and a test changes
// those it is about.
NoiseProcessMapDataBlock Block(float density, UInt32 seed) {
    NoiseProcessMapDataBlock b;
    b.density = density;
    b.seed = seed;
    return b;
}

// Builds a new map for each call, so no state is carried from one fill to the next. Refilling a
// single object is tested in RefillingReplaysTheNoise.
Values Filled(TestHost& host, const PixWorld& image, const NoiseProcessMapDataBlock& b) {
    NoiseProcessMap m(&host, b, image);
    m.MakeNoiseMap();
    return Read(m);
}

} // namespace

// With density 0 no pixel takes a draw, so the whole map holds one value: 0, or 4096 when
// inverted. The frame equals the image size, so no rescaling plays a part.
TEST(NoiseProcessMap, DensityZeroIsEmptyOrFull) {
    TestHost host;
    host.fAspectX = 6;
    host.fAspectY = 4;
    const PixWorld image(6, 4);
    struct Case {
        bool invert, signedValues;
        float blur;
        SInt32 want;
    } cases[] = {
        {false, false, 0, 0},
        {true, false, 0, 4096},
        {false, true, 0, 0},
        {true, true, 0, 4096},
        // Signed and blurred: never inverted, the 2048 offset taken off again.
        {true, true, 2.0f, 0},
    };
    for (const Case& c : cases) {
        NoiseProcessMapDataBlock b = Block(0.0f, 5);
        b.invert = c.invert;
        b.signedValues = c.signedValues;
        b.blurAmount = c.blur;
        b.blurType = 5;
        const Values v = Filled(host, image, b);
        // Four image rows plus one, and below it six columns plus one. These are ASSERTs because
        // v[0] needs at least one row.
        ASSERT_EQ(5u, v.size());
        ASSERT_EQ(7u, v[0].size());
        for (const auto& row : v)
            for (SInt32 x : row)
                EXPECT_EQ(c.want, x) << c.invert << c.signedValues << c.blur;
    }
}

// Full density, no blur: value draw >> 3 (unsigned), (draw - 16383) >> 3
// (signed), 4096 - value inverted.
TEST(NoiseProcessMap, FullDensityIsTheDrawsShifted) {
    TestHost host;
    host.fAspectX = 8;
    host.fAspectY = 3;
    const PixWorld image(8, 3);
    // Four seed rows for an image of three, matching the extra row of the map. The flag seeds are
    // not used: at full density each pixel takes its value draw.
    const Model seeds = RowSeeds(321, 0, 4);
    for (int kind = 0; kind < 3; ++kind) {
        NoiseProcessMapDataBlock b = Block(1.0f, 321);
        b.signedValues = kind == 1;
        b.invert = kind == 2;
        const Values v = Filled(host, image, b);
        for (int y = 0; y < 4; ++y) {
            const auto d = Draws(seeds.value[size_t(y)], 9, 1);
            for (int x = 0; x < 9; ++x) {
                // For 15-bit draws the unsigned range is 0..4095 (32767 >> 3) and the inverted one
                // 4096..1. Signed values run from -2048 to 2048: (0 - 16383) >> 3 rounds down to
                // -2048, and (32767 - 16383) >> 3 is 2048.
                const long want = kind == 1   ? (d[x] - 16383) >> 3
                                  : kind == 2 ? 4096 - (d[x] >> 3)
                                              : d[x] >> 3;
                EXPECT_EQ(want, v[size_t(y)][size_t(x)]) << kind << " " << y << "," << x;
            }
        }
    }
}

// A half-size render of a 16 x 10 frame: the map (9 x 6) walks the
// 17 x 11 reference rows, row trunc(e x 11/6), pixel ceil(i x 17/9).
TEST(NoiseProcessMap, DownsampledRenderSamplesTheFrameNoise) {
    TestHost host;
    host.fAspectX = 16;
    host.fAspectY = 10;
    const PixWorld image(8, 5);
    NoiseProcessMap m(&host, Block(1.0f, 99), image);
    EXPECT_FLOAT_EQ(17.0f / 9.0f, m.Stretch());
    m.MakeNoiseMap();
    const Model seeds = RowSeeds(99, 0, 11);
    for (int e = 0; e < 6; ++e) {
        // Map rows 0..5 take reference rows 0, 1, 3, 5, 7 and 9; row 2, for example, gives 2 x
        // 11/6 = 3.67, cut to 3.
        const int h = int(float(e) * (11.0f / 6.0f));
        // The ratio is divided in float and only then widened, so it is the same value as the
        // stretch checked above. Map columns 0..8 land on reference pixels 0, 2, 4 up to 16;
        // column 1 gives ceil(1.89) = 2.
        const auto d = Draws(seeds.value[size_t(h)], 9, double(17.0f / 9.0f));
        for (int x = 0; x < 9; ++x)
            EXPECT_EQ(d[x] >> 3, m.MapValue(e, x)) << e << "," << x;
    }
}

TEST(NoiseProcessMap, TimeSeedsBlendNeighbouringSeeds) {
    TestHost host;
    host.fAspectX = 7;
    host.fAspectY = 3;
    const PixWorld image(7, 3);
    auto timed = [&](float t) {
        NoiseProcessMapDataBlock b = Block(0.6f, 0);
        b.interpolateSeeds = true;
        b.timeSeed = t;
        return Filled(host, image, b);
    };
    auto plain = [&](UInt32 seed) { return Filled(host, image, Block(0.6f, seed)); };
    // A whole time value must give exactly the map of that seed, with no trace of a neighbour or
    // of the block's own seed 0.
    EXPECT_EQ(plain(3), timed(3.0f));
    // Seeds wrap after 32766: both -0.5 and 32766.5 lie halfway between seed 32766 and seed 0.
    struct Case {
        float t;
        UInt32 from, to;
    } cases[] = {{3.5f, 3, 4}, {-0.5f, 32766, 0}, {32766.5f, 32766, 0}};
    for (const Case& c : cases) {
        const Values mid = timed(c.t), a = plain(c.from), b = plain(c.to);
        // Each pixel is the mean of the two whole maps at a half step; the tolerance of 1 covers
        // rounding to integers in the blend.
        for (size_t y = 0; y < mid.size(); ++y)
            for (size_t x = 0; x < mid[y].size(); ++x)
                EXPECT_NEAR((a[y][x] + b[y][x]) / 2.0, mid[y][x], 1.0) << c.t;
    }
}

TEST(NoiseProcessMap, SignedBlurredValuesStayAroundZero) {
    TestHost host;
    host.fAspectX = 40;
    host.fAspectY = 30;
    const PixWorld image(40, 30);
    NoiseProcessMapDataBlock b = Block(1.0f, 11);
    b.signedValues = true;
    b.blurAmount = 2.0f;
    b.blurType = 5;
    const Values v = Filled(host, image, b);
    double sum = 0;
    for (const auto& row : v)
        for (SInt32 x : row) {
            EXPECT_GE(x, -2048);
            EXPECT_LE(x, 2048);
            sum += x;
        }
    // Averages the 41 x 31 map values. If the 2048 offset stayed in after the blur, the mean would
    // lie near 2048 instead of near 0.
    EXPECT_LT(std::fabs(sum / (41.0 * 31.0)), 100.0);
}

// Type 6 blurs twice at 0.95 x the radius; a stop asked between the passes
// leaves one.
TEST(NoiseProcessMap, SecondPassOfTypeSixWaitsForTheHost) {
    TestHost host;
    host.fAspectX = 20;
    host.fAspectY = 12;
    const PixWorld image(20, 12);
    // The reference starts from the same density and seed with no blur requested. The blur passes
    // are then applied by hand to copies, one for once and a further one for twice.
    NoiseProcessMap raw(&host, Block(0.5f, 4), image);
    raw.MakeNoiseMap();
    ProcessMap once(static_cast<const ProcessMap&>(raw));
    once.BlurMap(3.0f * 0.95f, &host, false, 4096);
    ProcessMap twice(once);
    twice.BlurMap(3.0f * 0.95f, &host, false, 4096);

    NoiseProcessMapDataBlock b = Block(0.5f, 4);
    b.blurAmount = 3.0f;
    b.blurType = 6;
    // The queued answer decides whether the second pass runs: false lets it go on, true stops it.
    // It is set again before each fill.
    host.fProgressAnswers = {false};
    EXPECT_EQ(Read(twice), Filled(host, image, b));
    host.fProgressAnswers = {true};
    EXPECT_EQ(Read(once), Filled(host, image, b));
    // Without a visible difference between one pass and two, the two checks above could not tell
    // the cases apart.
    EXPECT_NE(Read(once), Read(twice));
}

TEST(NoiseProcessMap, RefillingReplaysTheNoise) {
    TestHost host;
    const PixWorld image(9, 6);
    NoiseProcessMapDataBlock b = Block(0.4f, 8);
    b.variation = 0.7f;
    b.variationSeed = 21;
    NoiseProcessMap m(&host, b, image);
    m.MakeNoiseMap();
    // Kept before the second fill, which must start its draws again from the seeds rather than go
    // on from where the first one stopped. Variation is on, so the second pair of seeds has to be
    // replayed too.
    const Values first = Read(m);
    m.MakeNoiseMap();
    EXPECT_EQ(first, Read(m));
    // The variation of 0.7 as a whole percentage.
    EXPECT_EQ(70, m.Weight());
}

// Frame extents beyond what a frame can be are held to 0..32767.
TEST(NoiseProcessMap, WildFrameExtentsAreHeld) {
    TestHost host;
    host.fAspectX = 1e12f;
    host.fAspectY = -5.0f;
    const PixWorld image(7, 3);
    NoiseProcessMap m(&host, Block(1.0f, 2), image);
    EXPECT_FLOAT_EQ(32767.0f / 8.0f, m.Stretch()); // the frame plus one, held to 32767
    EXPECT_EQ(4, m.LineCount());
    m.MakeNoiseMap();
    EXPECT_FALSE(host.GetMemoryAlertStatus());
}
