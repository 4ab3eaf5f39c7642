// Seeded temporal noise: every value against the generator stepped draw by
// draw as the definitions say.
#include "render/time/TemporalNoise.h"

#include "NoiseDraws.h"
#include "foundation/MinMax.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

ZKT_BEGIN_NAMESPACE

namespace {

// Maps a draw of 0 to 32767 onto -1 up to just under 1: 0 gives -1, 16384 gives 0 and 32767 gives
// 32767 / 16384 - 1.
float DrawValue(long d) {
    return float(d * 2.0 / 32768.0 - 1.0);
}

// index k >= 0: the (k + 1)-th draw; -j: the (j + 1)-th of the stream
// seeded with the first draw.
float PlainSample(long seed, long k) {
    noisetest::Lcg g{uint32_t(seed)};
    if (k < 0) {
        // The first draw itself, not the generator's state, seeds the negative stream. That
        // stream's own first draw belongs to no index here, as -1 takes the second; PlainFill uses
        // it for index 0 of a window over zero.
        g.state = uint32_t(g.Next());
        k = -k;
    }
    long d = 0;
    for (long i = 0; i <= k; ++i)
        d = g.Next();
    return DrawValue(d);
}

// The fill of a window, sample by sample (index 0 of a window over 0 from
// the negative stream's first draw).
std::vector<float> PlainFill(long seed, long start, long count) {
    std::vector<float> out(static_cast<size_t>(count), 0.0f);
    for (long j = 0; j < count; ++j) {
        const long i = start + j;
        if (i == 0 && start < 0) {
            noisetest::Lcg g{uint32_t(seed)};
            g.state = uint32_t(g.Next());
            out[size_t(j)] = DrawValue(g.Next());
        } else {
            out[size_t(j)] = PlainSample(seed, i);
        }
    }
    return out;
}

// The walk is 0 at index 0 and adds samples outward: 1 to i above zero, -1 down to i below. Sums
// are formed as a base plus a running part, because float addition depends on its order and the
// tests compare for equality.
std::vector<float> PlainWalk(long seed, long start, long count) {
    const std::vector<float> steps = PlainFill(seed, start, count);
    std::vector<float> out(static_cast<size_t>(count), 0.0f);
    const long end = start + count;
    float acc = 0;
    if (start > 0) {
        // The base covers what lies between zero and the window: for start 5 it sums samples 1 to
        // 4, and the window's own steps begin with 5.
        float base = 0;
        for (long i = 1; i <= start - 1; ++i)
            base += PlainSample(seed, i);
        for (long j = 0; j < count; ++j) {
            acc += steps[size_t(j)];
            out[size_t(j)] = base + acc;
        }
    } else if (end > 0) {
        out[size_t(-start)] = 0;
        for (long j = 1 - start; j < count; ++j) {
            acc += steps[size_t(j)];
            out[size_t(j)] = acc;
        }
        float sum = 0;
        for (long j = -1 - start; j >= 0; --j) {
            sum += steps[size_t(j)];
            out[size_t(j)] = sum;
        }
    } else {
        // A window wholly below zero is filled from its last index backwards. Start -20 and count
        // 7 give end -13, so the base sums -1 to -13 and the running part starts at -14. With end
        // 0 the base is empty.
        float base = 0;
        for (long i = -1; i >= end; --i)
            base += PlainSample(seed, i);
        for (long j = count - 1; j >= 0; --j) {
            acc += steps[size_t(j)];
            out[size_t(j)] = base + acc;
        }
    }
    return out;
}

// The smoothed value at a frame, kernel and zeroing as defined.
float PlainSmooth(long seed, bool walk, float timing, float ratio, long frame) {
    const float radius = timing > 0 ? timing : 0;
    const long m = CeilToInt(radius);
    std::vector<float> kernel(size_t(2 * m + 1));
    float kernelSum = 0;
    for (long i = 0; i <= m; ++i) {
        // A tent that falls to both sides: radius 2.1 gives m 3 and weights 2.1, 1.1 and 0.1 over
        // 3.1 beside the 1 in the middle. Radius 0 leaves just the middle one.
        const float w = i == 0 ? 1.0f : (radius - float(i - 1)) / (radius + 1.0f);
        kernel[size_t(m + i)] = kernel[size_t(m - i)] = w;
        kernelSum += i == 0 ? w : 2.0f * w;
    }
    const long n = long(double(frame) / ratio);
    std::vector<float> s =
        walk ? PlainWalk(seed, n - m, 2 * m + 1) : PlainFill(seed, n - m, 2 * m + 1);
    // Here i is an offset from the window's centre, not a sample index. With n 2 and m 3 the
    // offsets -1 to 1 are cleared, which are walk values 1 to 3. The divisor stays the full kernel
    // sum.
    if (walk && std::labs(n) < m)
        for (long i = -m; i <= m; ++i)
            if (std::labs(i) < std::labs(n))
                s[size_t(m + i)] = 0;
    float sum = 0;
    for (size_t i = 0; i < s.size(); ++i)
        sum += s[i] * kernel[i];
    return sum / kernelSum;
}

// The walk with a float time stepped by the period, as first defined.
float PlainRandomWalk(long seed, float timing, float ratio, long n) {
    float period = std::max(std::max(1.0f, timing * ratio), ratio);
    // Brings the frame down to a multiple of the period, below zero too: with period 6, frame 17
    // becomes 12 and frame -2 becomes -6.
    n = long(double(n) - double(PositiveFmod(float(n), period)));
    const float step = n > 0 ? period : -period;
    float sum = 0, t = 0;
    // The end is left out, so frame 0 sums nothing, and frame 12 at period 6 and ratio 2 sums
    // samples 0 and 6.
    while (std::fabs(t) < std::fabs(float(n))) {
        sum += PlainSample(seed, long(t * 2.0 / ratio));
        t += step;
    }
    return sum;
}

TEST(TemporalNoise, SamplesAreTheSeedsDraws) {
    for (long seed : {0L, 1L, 12345L, -7L, 32767L})
        for (long k : {0L, 1L, 2L, 17L, 1000L, -1L, -2L, -999L})
            ASSERT_EQ(NoiseSample(seed, k), PlainSample(seed, k)) << seed << " " << k;
    // The most negative index is the negative stream's 2^63 + 1-th draw:
    // the generator repeats every 2^32 draws, so its first.
    noisetest::Lcg g{5u};
    g.state = uint32_t(g.Next());
    EXPECT_EQ(NoiseSample(5, LONG_MIN), DrawValue(g.Next()));
    float lo = 1, hi = -1;
    for (long k = -300; k < 300; ++k) {
        lo = std::min(lo, NoiseSample(3, k));
        hi = std::max(hi, NoiseSample(3, k));
    }
    EXPECT_GE(lo, -1.0f);
    EXPECT_LE(hi, 32767.0f / 16384.0f - 1.0f);
}

TEST(TemporalNoise, FillsMatchSamplesExceptIndexZeroOfAWindowOverZero) {
    struct Window {
        long start, count;
    };
    // Windows above zero, starting at it, straddling it and wholly below it. The last two differ
    // in whether they end at -1 or at 0, which is where the fill and the walk change branch.
    for (const Window w : {Window{5, 9}, Window{0, 4}, Window{-6, 13}, Window{-20, 7},
                           Window{-9, 9}, Window{-9, 10}}) {
        std::vector<float> out(size_t(w.count)), steps(size_t(w.count)), walk(size_t(w.count));
        FillNoiseSamples(77, w.start, out.data(), w.count);
        EXPECT_EQ(out, PlainFill(77, w.start, w.count)) << w.start;
        FillWalkSamples(77, w.start, walk.data(), steps.data(), w.count);
        EXPECT_EQ(walk, PlainWalk(77, w.start, w.count)) << w.start;
    }
    float pair[2] = {0, 0};
    FillNoiseSamples(77, -1, pair, 2);
    EXPECT_EQ(pair[0], NoiseSample(77, -1));
    EXPECT_NE(pair[1], NoiseSample(77, 0));
}

TEST(TemporalNoise, PositiveFmodContinuesTheCycleBelowZero) {
    EXPECT_FLOAT_EQ(PositiveFmod(-4, 2), 2);
    EXPECT_FLOAT_EQ(PositiveFmod(3, 2), 1);
    EXPECT_FLOAT_EQ(PositiveFmod(-1, 3), 2);
    EXPECT_FLOAT_EQ(PositiveFmod(7.5f, 2.5f), 0);
}

TEST(TemporalNoise, SmoothingKernelIsATent) {
    TemporalNoise noise;
    noise.Setup(1, kNoiseSmooth, 2.1f, 1);
    EXPECT_EQ(noise.GetHalfWidth(), 3);
    EXPECT_EQ(noise.GetWindowSize(), 7);
    EXPECT_NEAR(noise.GetKernelSum(), 1 + 2 * (2.1 + 1.1 + 0.1) / 3.1, 1e-5);
    // Timing 0, and a negative timing however large, keep one sample.
    for (float timing : {0.0f, -30000.0f}) {
        TemporalNoise one;
        one.Setup(9, kNoiseSmooth, timing, 2);
        EXPECT_EQ(one.GetWindowSize(), 1);
        EXPECT_EQ(one.GetKernelSum(), 1.0f);
        EXPECT_EQ(one.Value(7), NoiseSample(9, 3));
        EXPECT_EQ(one.Value(-7), NoiseSample(9, -3));
    }
}

TEST(TemporalNoise, JumpsHoldEachValueForTheirSeparation) {
    TemporalNoise noise;
    noise.Setup(4, kNoiseJumps, 3, 1);
    EXPECT_FLOAT_EQ(noise.GetPeriod(), 6);
    // Indices run two per frame, so a hold of three frames has period 6: frame 5 gives 10, brought
    // down to 6, and frame -1 gives -2, brought down to -6.
    const long index[] = {0, 0, 0, 6, 6, 6, 12};
    for (long f = 0; f < 7; ++f)
        EXPECT_EQ(noise.Value(f), NoiseSample(4, index[f])) << f;
    EXPECT_EQ(noise.Value(-1), NoiseSample(4, -6));
}

TEST(TemporalNoise, KindsAgreeWithTheirDefinitions) {
    struct Case {
        char kind;
        float timing, ratio;
    };
    const Case cases[] = {{kNoiseRandomWalk, 1, 1},   {kNoiseRandomWalk, 2.5f, 1},
                          {kNoiseRandomWalk, 3, 2},   {kNoiseSmooth, 2.1f, 1},
                          {kNoiseSmooth, 4, 0.5f},    {kNoiseSmoothWalk, 3, 1},
                          {kNoiseSmoothWalk, 1.5f, 2}};
    for (const Case& c : cases) {
        TemporalNoise noise;
        noise.Setup(21, c.kind, c.timing, c.ratio);
        // Out of order, so that kept sums are reused and extended.
        for (long f : {40L, 0L, 3L, -2L, -41L, 17L, 1L, -1L, 60L, -9L}) {
            const float expected =
                c.kind == kNoiseRandomWalk
                    ? PlainRandomWalk(21, c.timing, c.ratio, f)
                    : PlainSmooth(21, c.kind == kNoiseSmoothWalk, c.timing, c.ratio, f);
            ASSERT_EQ(noise.Value(f), expected) << int(c.kind) << " " << c.timing << " f " << f;
        }
    }
    TemporalNoise walk;
    walk.Setup(21, kNoiseRandomWalk, 1, 1);
    EXPECT_EQ(walk.Value(0), 0.0f);
    TemporalNoise other;
    // Kind 9, none of those tested above, yields the constant 1.
    other.Setup(0, 9, 1, 1);
    EXPECT_EQ(other.Value(12), 1.0f);
}

// Past 2^24 a float time no longer moves by one frame; the walk counts its
// steps and still sums one sample (index 2j) per step.
TEST(TemporalNoise, RandomWalkKeepsMovingFarFromZero) {
    const long n = (1L << 24) + 10;
    TemporalNoise noise;
    noise.Setup(3, kNoiseRandomWalk, 1, 1);
    // One pass over the stream gives the draws of indices 0, 2, 4 and so on. PlainSample would
    // start again from the seed for each index, far too slow for 2^24 steps.
    noisetest::Lcg g{3u};
    float expected = 0;
    for (long j = 0; j < n; ++j) {
        expected += DrawValue(g.Next());
        g.Next(); // the odd index between two steps
    }
    EXPECT_EQ(noise.Value(n), expected);
}

TEST(TemporalNoise, SmoothWalkFarFromZeroUsesTheWholeRunningSum) {
    const long n = 200000;
    TemporalNoise noise;
    noise.Setup(8, kNoiseSmoothWalk, 0, 1);
    noisetest::Lcg g{8u};
    // Drops the draw of index 0, as the walk starts at 1. With timing 0 the kernel is one sample,
    // so the value is the walk at n itself: samples 1 to n - 1 summed first, then sample n added.
    g.Next();
    float sum = 0;
    for (long i = 1; i <= n - 1; ++i)
        sum += DrawValue(g.Next());
    const float expected = sum + DrawValue(g.Next());
    EXPECT_EQ(noise.Value(n), expected);
}

} // namespace

ZKT_END_NAMESPACE
