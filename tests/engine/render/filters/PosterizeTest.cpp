// The level tables at the build's own scale (4097 entries read at v >> 3
// on 0..32768 in the 16-bit build, 256 in the 8-bit one) and the frame pass.
#include "render/filters/Posterize.h"

#include "BoxSmoothing.h"
#include "TestHost.h"
#include "image/PixWorld.h"
#include "render/chooser/PixelChooser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <thread>
#include <vector>

using namespace zkt;

namespace {

constexpr long F = kEngineChannelMax;
constexpr int N = PixelFilter::kTableSize;
// Both builds run the same tests, and this picks the expected numbers. Table entry i stands for
// the channel value 8 * i in the 16-bit build and for i itself in the 8-bit one.
constexpr bool kDeep = F == 32768;
// Table entries per unit of soften and level.
constexpr double kSoften = kDeep ? 80.0 : 5.0;

using Table = std::vector<long>;

struct Tables {
    Table red, green, blue;
};

PosterizeParms Levels(SInt32 n, float bias = 0, SInt32 soften = 0) {
    PosterizeParms p;
    for (int c = 0; c < 3; ++c) {
        p.levels[c] = n;
        p.bias[c] = bias;
        p.soften[c] = soften;
    }
    return p;
}

// Builds a filter on dummy 2 x 2 images with no host, just to read its tables, which are filled
// without a call to DoPosterize. They are copied out because the filter that hands out the
// pointers ends with this function.
Tables Build(const PosterizeParms& parms) {
    PixWorld src(2, 2), dst(2, 2);
    PixelChooser chooser(0, PcParms(), src, nullptr, 100.0f, nullptr);
    PixelChooser* list[2] = {&chooser, nullptr};
    Posterize p(nullptr, src, dst, parms, list, 2);
    auto copy = [](const PixelFilter::TableEntry* t) { return Table(t, t + N); };
    return Tables{copy(p.RedTable()), copy(p.GreenTable()), copy(p.BlueTable())};
}

// Sorted and without repeats, so it shows which levels occur but not where; Bands keeps the order.
std::vector<long> Distinct(const Table& t) {
    const std::set<long> s(t.begin(), t.end());
    return std::vector<long>(s.begin(), s.end());
}

TEST(Posterize, TwoLevelsSplitAtTheMidpointWhichStaysLow) {
    const Table t = Build(Levels(2)).red;
    // Entry 2048 stands for 16384, exactly half of 32768, and stays low. In 8 bits half is 127.5,
    // so 127 is the last low entry.
    const int last = kDeep ? 2048 : 127;
    for (int i = 0; i < N; ++i)
        EXPECT_EQ(i <= last ? 0 : F, t[size_t(i)]) << i;
}

TEST(Posterize, BiasBendsTheLevels) {
    // F (1/3)^6 and F (2/3)^6, truncated; negative bias mirrors them.
    const std::vector<long> dark =
        kDeep ? std::vector<long>{0, 44, 2876, 32768} : std::vector<long>{0, 22, 255};
    // 32768 / 729 = 44.9 gives 44, and 64 times that gives 2876. The light levels are full scale
    // minus the same powers: 32768 - 2876.8 = 29891.2. In 8 bits 255 / 729 is below one, so the
    // two lowest dark levels merge into 0 and three values remain.
    const std::vector<long> light =
        kDeep ? std::vector<long>{0, 29891, 32723, 32768} : std::vector<long>{0, 232, 254, 255};
    EXPECT_EQ(dark, Distinct(Build(Levels(4, 100)).red));
    EXPECT_EQ(light, Distinct(Build(Levels(4, -100)).red));
    // No bias: evenly spaced.
    const std::vector<long> even =
        kDeep ? std::vector<long>{0, 10922, 21845, 32768} : std::vector<long>{0, 85, 170, 255};
    EXPECT_EQ(even, Distinct(Build(Levels(4)).red));
}

TEST(Posterize, FiftyLevelsAreTheIdentityWhateverElse) {
    PosterizeParms p = Levels(50, 70, 100);
    p.scramble[0] = 9;
    p.maximumScramble = 5;
    const Table t = Build(p).red;
    for (int i = 0; i < N; ++i)
        EXPECT_EQ(kDeep ? 8 * i : i, t[size_t(i)]) << i;
}

TEST(Posterize, SoftenSmoothsOverTheSameShareAtBothDepths) {
    for (SInt32 soften : {10, 100}) {
        SCOPED_TRACE(soften);
        const Table hard = Build(Levels(4)).red;
        const Table soft = Build(Levels(4, 0, soften)).red;
        // For soften 10 this argument is 10 * 80 / 4 + 1 = 201 against 4097 entries, or 13.5
        // against 256: about a twentieth of the table at both depths. The 4 is the number of
        // levels.
        const Table want = BoxSmoothed(hard, soften * kSoften / 4 + 1.0, F);
        for (int i = 0; i < N; ++i)
            EXPECT_NEAR(double(want[size_t(i)]), double(soft[size_t(i)]), 1.0) << i;
    }
}

TEST(Posterize, ScrambleSwapsTwoLevelsWithEveryDraw) {
    for (SInt32 swaps : {1, 2, 3}) {
        PosterizeParms p = Levels(2);
        p.scramble[0] = swaps;
        const Table t = Build(p).red;
        // Two levels leave one possible pair, so each draw swaps it again: one or three draws
        // invert the table, two restore it.
        const bool inverted = swaps % 2 == 1;
        EXPECT_EQ(inverted ? F : 0, t.front()) << swaps;
        EXPECT_EQ(inverted ? 0 : F, t.back()) << swaps;
    }
}

// The output levels band by band.
std::vector<long> Bands(const Table& t) {
    std::vector<long> bands{t[0]};
    for (long v : t)
        if (v != bands.back())
            bands.push_back(v);
    return bands;
}

TEST(Posterize, MaximumScrambleOneSwapsOnlyNeighbours) {
    PosterizeParms p = Levels(6);
    p.scramble[0] = 1;
    p.maximumScramble = 1;
    for (SInt32 seed : {0, 1, 99, 31999}) {
        p.seed = seed;
        const std::vector<long> bands = Bands(Build(p).red);
        std::vector<long> sorted = bands;
        std::sort(sorted.begin(), sorted.end());
        // The comparison below goes position by position, so all six levels must be there first.
        // One swap then leaves exactly two bands out of their sorted place, each holding its
        // neighbour's level.
        ASSERT_EQ(6u, bands.size());
        int moved = 0;
        for (size_t i = 0; i < bands.size(); ++i)
            if (bands[i] != sorted[i]) {
                ++moved;
                EXPECT_TRUE((i > 0 && bands[i] == sorted[i - 1]) ||
                            (i + 1 < bands.size() && bands[i] == sorted[i + 1]));
            }
        EXPECT_EQ(2, moved) << seed;
    }
}

TEST(Posterize, EachChannelsShuffleIsItsOwn) {
    PosterizeParms p = Levels(8);
    p.scramble[0] = p.scramble[1] = p.scramble[2] = 4;
    p.maximumScramble = 7;
    p.seed = 1234;
    const Tables a = Build(p);
    // Only green's count of swaps changes. If the channels drew from one running sequence, green's
    // extra draws would shift those of a channel after it.
    p.scramble[1] = 11;
    const Tables b = Build(p);
    EXPECT_EQ(a.red, b.red);
    EXPECT_EQ(a.blue, b.blue);
    EXPECT_NE(a.green, b.green);
    // Another seed moves them.
    p.seed = 1235;
    EXPECT_NE(b.red, Build(p).red);
}

TEST(Posterize, EqualSeedsGiveEqualTablesOnAnyThread) {
    PosterizeParms p = Levels(9);
    p.scramble[0] = 5;
    p.scramble[2] = 3;
    p.maximumScramble = 4;
    p.seed = 4242;
    const Tables here = Build(p);
    Tables there;
    // The join comes before there is read, so the two builds never overlap. Generator state kept
    // per thread or left over from the first build would show as a difference.
    std::thread([&] { there = Build(p); }).join();
    EXPECT_EQ(here.red, there.red);
    EXPECT_EQ(here.blue, there.blue);
    EXPECT_EQ(here.red, Build(p).red);
}

TEST(Posterize, CountsBelowTheControlsRangesClampToIt) {
    // One level or none posterizes as two; a maximum scramble below one
    // lets neighbours swap instead of drawing for ever.
    const Table two = Build(Levels(2)).red;
    EXPECT_EQ(two, Build(Levels(1)).red);
    EXPECT_EQ(two, Build(Levels(-3)).red);
    PosterizeParms p = Levels(2);
    p.scramble[0] = 1;
    p.maximumScramble = 0;
    EXPECT_EQ(F, Build(p).red.front());
}

TEST(Posterize, TheFramePassKeepsAlphaAndMixesBackTheSource) {
    TestHost host;
    PixWorld src(5, 3), dst(5, 3);
    for (SInt32 y = 0; y < src.Height(); ++y) {
        EnginePixel* row = src.LineStart(y);
        for (SInt32 x = 0; x < src.Width(); ++x)
            row[x] = EnginePixel(EngineChannel(F * (x + y) / 7), EngineChannel(F * x / 4),
                                 EngineChannel(F * y / 2), EngineChannel(F - F * x / 4));
    }
    PixelChooser chooser(0, PcParms(), src, nullptr, 100.0f, nullptr);
    PixelChooser* list[2] = {&chooser, nullptr};
    // Mix 0 gives the pure posterized frame, 256 the pure source.
    for (float mix : {0.0f, 256.0f}) {
        PosterizeParms p = Levels(2);
        p.mix = mix;
        Posterize posterize(&host, src, dst, p, list, 2);
        posterize.DoPosterize();
        for (SInt32 y = 0; y < 3; ++y)
            for (SInt32 x = 0; x < 5; ++x) {
                const EnginePixel s = *src.PixelPtr(y, x), d = *dst.PixelPtr(y, x);
                // The two-level rule restated without the table. In the 16-bit build red at x = 2
                // or blue at y = 1 can be 16384, which doubles to exactly F and so stays low.
                auto two = [](long v) { return v * 2 > F ? F : 0; };
                EXPECT_EQ(long(s.alpha), long(d.alpha));
                EXPECT_EQ(mix == 0 ? two(s.red) : long(s.red), long(d.red));
                EXPECT_EQ(mix == 0 ? two(s.blue) : long(s.blue), long(d.blue));
            }
    }
}

} // namespace
