// The film damage's random draws, particles, walks and edge modes, against
// the generator's own formula and references that keep every step.
#include "FilmDamage.h"
#include "FilmParticles.h"

#include "TestHost.h"
#include "foundation/LException.h"
#include "foundation/RandomOrder.h"
#include "params/KeyFrame.h"
#include "zktport/CRandom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace zkt;
using namespace zkt::filmdamage;

namespace {

// A seed whose first draw is 32767, found through the generator's formula.
unsigned SeedDrawingTheTop() {
    // The step multiplies by an odd number modulo 2^32, so it reaches each 32-bit value from
    // exactly one seed. Some seed must therefore have all fifteen tested bits set, and the loop
    // needs no upper bound.
    for (unsigned s = 0;; ++s)
        if ((((s * 1103515245u + 12345u) >> 16) & 0x7FFF) == 0x7FFF)
            return s;
}

// Members are built in declaration order: keys takes the host's address, and damage takes host,
// keys and both worlds, so damage has to stay last.
struct Frame {
    TestHost host;
    KeyFrame keys{&host};
    PixWorld source{8, 8};
    PixWorld destination{8, 8};
    FilmDamage damage{&host, keys, 0, source, destination, 8, 8};
};

// The walk as described, every position kept.
float ReferenceWalk(long frame, float period, float range, bool clamp) {
    const float x = float(frame) / period;
    const long n = long(std::ceil(x));
    if (n <= 0)
        return 0;
    std::vector<float> w(size_t(n) + 1, 0.0f);
    for (long i = 1; i <= n; ++i) {
        float d;
        // A position beyond the range draws only a step back towards zero. With range 3, no step
        // starting inside exceeds 3, so a clamped walk stays within 6 of zero.
        if (clamp && w[i - 1] < -range)
            d = RandFloatCache(0, range);
        else if (clamp && w[i - 1] > range)
            d = RandFloatCache(-range, 0);
        else
            d = RandFloatCache(-range, range);
        w[i] = w[i - 1] + d;
    }
    // The factor x - n lies above -1 and at most 0. A whole x gives w[n - 1] itself; x = 2.5 gives
    // n = 3 and w[2] - 0.5 * (w[3] - w[2]).
    return w[n - 1] + (x - float(n)) * (w[n] - w[n - 1]);
}

} // namespace

TEST(FilmDamageRandom, TopDrawFallsShortOfAWholeNumberHighOnlyWhenTruncatedAtOnce) {
    // As a float, 1/32767 rounds to 2^-15 * (1 + 2^-15). Times 32767, which is 2^15 * (1 - 2^-15),
    // that leaves 1 - 2^-30, exact in double.
    EXPECT_EQ(double(1.0f / 32767.0f) * 32767.0, 1.0 - std::ldexp(1.0, -30));
    const unsigned seed = SeedDrawingTheTop();
    zkt_srand(seed);
    // From 2 to 6 the top draw comes to 6 - 2^-28, which truncates to 5. Floats just below 6 are
    // 2^-21 apart, so the same value held as a float rounds to 6.
    EXPECT_EQ(5, int(RandRangeD(2, 6)));
    zkt_srand(seed);
    EXPECT_EQ(6.0f, RandRange(2, 6));
}

TEST(FilmDamageParticles, ConstructionsFromOneSeed) {
    PixWorld image(16, 16);
    zkt_srand(7);
    CFilmDirt dirt(&image, 0, 50, 50, 1, 3, 2, 1, 16, 16, Pix32::White, Pix32::Black);
    EXPECT_EQ(127, dirt.opacity);
    EXPECT_EQ(2.0f, dirt.complexity);
    // Construction draws from the shared generator, so the seed is set again to give the second
    // particle the same draws.
    zkt_srand(7);
    CFilmDirt again(&image, 0, 50, 50, 1, 3, 2, 1, 16, 16, Pix32::White, Pix32::Black);
    EXPECT_EQ(dirt.x, again.x);
    EXPECT_EQ(dirt.radius, again.radius);
    EXPECT_EQ(dirt.shape, again.shape);

    zkt_srand(9);
    CFilmDirt full(&image, 0, 100, 100, 1, 3, 5, 1, 16, 16, Pix32::White, Pix32::Black);
    EXPECT_EQ(254, full.opacity);

    // A width budget of 1: the first segment is one unit wide and the last.
    zkt_srand(3);
    CFilmHair hair(&image, 0, 50, 50, 1.0f, 8, 1, 16, 16);
    EXPECT_EQ(127, hair.hairOpacity);
    EXPECT_EQ(1.0f, hair.width);
    // Kept before drawing, since Draw leaves hair.x advanced by the segment.
    const float x = hair.x;
    hair.Draw(0, nullptr, 0);
    EXPECT_EQ(x + 1.0f, hair.x);
}

TEST(FilmDamageParticles, ScratchLivesFromBirthForItsLife) {
    PixWorld image(8, 8);
    const struct {
        long frame, birth;
        // Born at 5 with a life of 10, the scratch shows on frames 5 to 14: the birth frame counts
        // and frame 15 does not.
        bool alive;
    } cases[] = {{5, 6, false}, {5, 5, true}, {14, 5, true}, {15, 5, false}};
    for (const auto& c : cases) {
        zkt_srand(11);
        CVerticalScratch s(&image, c.frame, c.birth, 1, 0, 10, 10, 10, 40, 0.2f, 1, 3, 8, 8,
                           Pix32::White, Pix32::Black);
        EXPECT_EQ(c.alive, s.alive) << c.frame << " born " << c.birth;
    }
    // The width follows birth, index and seed only.
    zkt_srand(1);
    CVerticalScratch a(&image, 3, 2, 4, 9, 10, 20, 10, 40, 0.2f, 1, 3, 8, 8, Pix32::White,
                       Pix32::Black);
    zkt_srand(2);
    CVerticalScratch b(&image, 7, 2, 4, 9, 10, 20, 10, 40, 0.2f, 1, 3, 8, 8, Pix32::White,
                       Pix32::Black);
    EXPECT_EQ(a.width, b.width);
    // 100 %: the strokes run from 255 down to just below it, so 254 unless
    // the draw is 0.
    CVerticalScratch full(&image, 3, 2, 4, 9, 10, 20, 100, 100, 0.2f, 1, 3, 8, 8, Pix32::White,
                          Pix32::Black);
    EXPECT_EQ(255.0, full.minAlpha);
    EXPECT_EQ(254, int(full.maxAlpha));
}

TEST(FilmDamageWalk, ValuesAtTheStartInsideTheFirstPeriodAndClamped) {
    Frame f;
    f.damage.SetFrameIndex(0);
    SeedInitRandCache(0);
    EXPECT_EQ(0.0f, f.damage.RandomWalk(1, 20, false));

    // Frame 1 of a two-frame period: x = 0.5, n = 1, the value (x - 1) w[1].
    SeedInitRandCache(0);
    // Takes the walk's first draw by hand; the cache is then seeded again so that RandomWalk meets
    // the same value.
    const float w1 = RandFloatCache(-20, 20);
    f.damage.SetFrameIndex(1);
    SeedInitRandCache(0);
    EXPECT_EQ(-0.5f * w1, f.damage.RandomWalk(2, 20, false));

    for (bool clamp : {false, true}) {
        // 137 / 0.5 makes 274 steps, enough for the clamped branches to matter. Both walks start
        // from a fresh seed because they consume the same cached sequence.
        f.damage.SetFrameIndex(137);
        SeedInitRandCache(0);
        const float want = ReferenceWalk(137, 0.5f, 3, clamp);
        SeedInitRandCache(0);
        EXPECT_EQ(want, f.damage.RandomWalk(0.5f, 3, clamp)) << clamp;
    }
}

TEST(FilmDamageWalk, LongWalkKeepsTwoPositionsAndGivesTheBufferedValue) {
    Frame f;
    const float period = 1.0f / 50.0f; // "Flicker Speed" 5000
    f.damage.SetFrameIndex(10000);
    SeedInitRandCache(0);
    // 10000 frames at 50 steps each make 500000 steps, for which the reference buffers 500001
    // positions.
    const float want = ReferenceWalk(10000, period, 20, true);
    SeedInitRandCache(0);
    EXPECT_EQ(want, f.damage.RandomWalk(period, 20, true));
}

TEST(FilmDamageWalk, AWalkBeyondTheAffordableStepsIsRefused) {
    Frame f;
    f.damage.SetFrameIndex(2000000000);
    try {
        // 2000000000 frames at 50 steps each would ask for about 10^11 steps.
        f.damage.RandomWalk(1.0f / 50.0f, 20, false);
        FAIL() << "the walk ran";
    } catch (const LException& e) {
        EXPECT_EQ(-108, e.GetErrorCode());
    }
}

TEST(FilmDamageShake, MirrorReflectsAsTheRepeatedFold) {
    auto folded = [](long long c, long long n) {
        // A single pixel has no distance to fold over: 2 * (n - 1) - a would be -a, and the loop
        // below would swing between 1 and -1 forever.
        if (n == 1)
            return 0LL;
        while (c < 0 || c >= n) {
            const long long a = c < 0 ? -c : c;
            // The edge pixel is not repeated: with n = 5, 5 goes to 3, and -6 goes through 6 to 2.
            c = a < n ? a : 2 * (n - 1) - a;
        }
        return c;
    };
    for (long long n : {1LL, 2LL, 5LL, 7LL})
        for (long long c = -40; c <= 40; ++c)
            EXPECT_EQ(folded(c, n), Mirror(c, n)) << c << " in " << n;
    // The fold repeats every 2 * 999 = 1998, and 123456789 leaves 369, which is the expected
    // index.
    EXPECT_EQ(folded(123456789, 1000), Mirror(123456789, 1000));
}

TEST(FilmDamageScratches, DensestScheduleEndsNearTheFloatLimit) {
    Frame f;
    // Lifetimes 1 and 20 at density 2000: a step of 0.00525 frames, which a
    // float at 2^24 cannot add.
    float start = 0, step = 0;
    const long frame = 1L << 24;
    FilmDamage::GetScratchSchedule(1, 20, 2000, frame, &start, &step);
    EXPECT_EQ(start + step, start);
    // Adding the step no longer moves a birth, so the end has to come from a count: 20 / 0.00525
    // is about 3809.5, rounded up to 3810, plus 1 gives 3811.
    EXPECT_EQ(int64_t(std::ceil(20 / double(step))) + 1,
              ScratchBirthLimit(float(frame - 20), step, frame));
    f.keys.SetParamValue(0x500001, ParameterValue(1000.0f));
    f.keys.SetParamValue(0x500002, ParameterValue(1.0f));
    f.keys.SetParamValue(0x500003, ParameterValue(20.0f));
    f.damage.SetFrameIndex(frame);
    f.damage.DrawScratches(f.destination); // returns
    // Density 0: no schedule.
    FilmDamage::GetScratchSchedule(10, 25, 0, 100, &start, &step);
    EXPECT_EQ(0.0f, step);
}
