/*
 * Turns a seed and an integer frame into a repeatable noise value that is held, summed into a
 * walk, or smoothed over a window. TemporalNoise::Setup fixes the period and the kernel; Value
 * then rescales the frame, snaps it to the period and picks the sampler for the kind. Positive and
 * negative indices draw from two streams running away from 0, and AdvanceNoiseState jumps into
 * either without making the draws between. Kept sums grow with the calls made but are added in one
 * fixed order, so the order of calls does not change a result.
 */
#include "TemporalNoise.h"

#include "foundation/FloatToInt.h"
#include "foundation/MinMax.h"

#include <cmath>

ZKT_BEGIN_NAMESPACE

namespace {

constexpr uint32_t kMultiplier = 1103515245u;
constexpr uint32_t kIncrement = 12345u;
// The running sums kept per direction; further sums are walked on.
constexpr size_t kMaxKeptSums = size_t(1) << 22;

uint32_t Step(uint32_t state) {
    return state * kMultiplier + kIncrement;
}

// The magnitude of an index, also for the most negative one.
uint64_t Magnitude(long k) {
    // Adding 1 before the negation keeps it in range: -5 becomes 4 and then 5, while the lowest
    // long negated directly would overflow.
    return k < 0 ? uint64_t(-(k + 1)) + 1 : uint64_t(k);
}

// The stream of the negative indices: seeded with the seed's first draw.
uint32_t NegativeSeed(long seed) {
    return (Step(uint32_t(seed)) >> 16) & 0x7FFF;
}

// Draws the next sample of a stream.
float NextSample(uint32_t& state) {
    state = Step(state);
    return NoiseDrawValue(state);
}

long TruncToLong(double v) {
    return long(TruncToSInt64(v));
}

} // namespace

uint32_t AdvanceNoiseState(uint32_t state, uint64_t count) {
    // The affine step raised to the count-th power by squaring.
    uint32_t a = kMultiplier, c = kIncrement;
    // (totalA, totalC) is the step repeated for the bits of count handled so far, and (a, c) the
    // step repeated 1, 2, 4 and so on times. With multiplier M and increment C, count 3 ends at
    // M*M*M and C*M*M + C*M + C, the same as three single steps. Count 0 returns the state
    // unchanged.
    uint32_t totalA = 1, totalC = 0;
    for (; count; count >>= 1) {
        if (count & 1) {
            totalA *= a;
            totalC = totalC * a + c;
        }
        // c must be updated while a still holds the multiplier of this power; squaring a first
        // would give a wrong increment.
        c = c * a + c;
        a *= a;
    }
    return state * totalA + totalC;
}

float NoiseDrawValue(uint32_t state) {
    const long d = long((state >> 16) & 0x7FFF);
    return float(d * 2.0 / 32768.0 - 1.0);
}

float NoiseSample(long seed, long index) {
    // Index 0 is one draw into the seed's stream, index -1 two draws into the negative one.
    const uint32_t start = index < 0 ? NegativeSeed(seed) : uint32_t(seed);
    return NoiseDrawValue(AdvanceNoiseState(start, Magnitude(index) + 1));
}

void FillNoiseSamples(long seed, long start, float* out, long count) {
    const long end = start + count;
    if (end > 0) {
        const long first = start > 0 ? start : 0;
        uint32_t state = AdvanceNoiseState(uint32_t(seed), uint64_t(first));
        for (long i = first; i < end; ++i)
            out[i - start] = NextSample(state);
    }
    // Must run after the branch above: in a window across 0 it overwrites the value stored there
    // for index 0.
    if (start < 0) {
        // Walked from index 0 downward; a window past 0 begins with the
        // negative stream's first draw at index 0.
        uint32_t state = NegativeSeed(seed);
        long i = 0;
        if (end <= 0) {
            // The draws for 0 down to end are passed over: with end = -2 that is three, and the
            // fourth belongs to index -3, the last of the window.
            state = AdvanceNoiseState(state, Magnitude(end) + 1);
            i = end - 1;
        }
        for (; i >= start; --i)
            out[i - start] = NextSample(state);
    }
}

float WalkPrefix::Sum(long k, bool negative) {
    if (k == 0)
        return 0;
    std::vector<float>& sums = fSums[negative ? 1 : 0];
    uint32_t& state = fState[negative ? 1 : 0];
    // An empty list means the stream is not seeded yet. The one draw skipped is that of index 0,
    // which is part of no sum, so the next is r(1) or r(-1).
    if (sums.empty())
        state = AdvanceNoiseState(negative ? NegativeSeed(fSeed) : uint32_t(fSeed), 1);
    const uint64_t wanted = uint64_t(k);
    while (sums.size() < wanted && sums.size() < kMaxKeptSums)
        sums.push_back((sums.empty() ? 0.0f : sums.back()) + NextSample(state));
    if (wanted <= sums.size())
        return sums[size_t(wanted - 1)];
    float sum = sums.back();
    // Walks on a copy, so that fState still matches the last kept sum.
    uint32_t walk = state;
    for (uint64_t i = sums.size(); i < wanted; ++i)
        sum += NextSample(walk);
    return sum;
}

void FillWalkSamples(long seed, long start, float* out, float* steps, long count,
                     WalkPrefix* prefix) {
    WalkPrefix own(seed);
    WalkPrefix& sums = prefix ? *prefix : own;
    FillNoiseSamples(seed, start, steps, count);
    const long end = start + count;
    float acc = 0;
    if (start > 0) {
        const float base = sums.Sum(start - 1, false);
        for (long j = 0; j < count; ++j) {
            acc += steps[j];
            out[j] = base + acc;
        }
    } else if (end > 0) {
        // Slot -start is index 0, and its step is left out of both sums. With start = -2 and count
        // 5, slot 2 is 0, slots 3 and 4 add up outward, then slots 1 and 0.
        out[-start] = 0;
        for (long j = 1 - start; j < count; ++j) {
            acc += steps[j];
            out[j] = acc;
        }
        float sum = 0;
        for (long j = -1 - start; j >= 0; --j) {
            sum += steps[j];
            out[j] = sum;
        }
    } else {
        // For end = -2 this is r(-1) + r(-2); the last slot, index -3, adds the next step outward.
        const float base = sums.Sum(-end, true);
        for (long j = count - 1; j >= 0; --j) {
            acc += steps[j];
            out[j] = base + acc;
        }
    }
}

void TemporalNoise::Setup(short seed, char kind, float timing, float timeRatio) {
    fSeed = seed;
    fKind = UInt8(kind);
    fTiming = timing;
    fTimeRatio = timeRatio;
    fSmooth = false;
    fPrefix = WalkPrefix(seed);
    for (int side = 0; side < 2; ++side) {
        fWalkSums[side].clear();
        fWalkStreams[side] = WalkStream();
    }
    // Timing 3 with ratio 4 gives 12 frames. For jumps that becomes 0.5 * 12 = 6, because Value
    // counts those frames in units of half the ratio.
    fPeriod = timing * timeRatio;
    if (fKind == kNoiseJumps)
        fPeriod = float((2.0 / timeRatio) * fPeriod);
    fPeriod = Max(1.0f, fPeriod);
    if (fKind == kNoiseRandomWalk)
        fPeriod = Max(timeRatio, fPeriod);
    // A negative (or unset) timing is the one-sample window.
    fRadius = timing > 0 ? timing : 0.0f;
    fKernelSum = 0;
    if (fKind == kNoiseSmooth || fKind == kNoiseSmoothWalk) {
        fSmooth = true;
        fPeriod = 1.0f;
        fHalfWidth = CeilToInt(fRadius);
        fWindow = 2 * fHalfWidth + 1;
        fSamples.assign(size_t(fWindow), 0.0f);
        fKernel.assign(size_t(fWindow), 0.0f);
        fSteps.assign(size_t(fWindow), 0.0f);
        const SInt32 m = fHalfWidth;
        // The weights fall in a straight line from the centre: radius 2 gives 1, 2/3 and 1/3, and
        // a sum of 3 over both sides.
        for (SInt32 i = 0; i <= m; ++i) {
            const float weight = i == 0 ? 1.0f : (fRadius - float(i - 1)) / (fRadius + 1.0f);
            fKernel[size_t(m + i)] = fKernel[size_t(m - i)] = weight;
            fKernelSum += i == 0 ? weight : 2.0f * weight;
        }
    }
}

float TemporalNoise::WeightedSum(long count) const {
    float sum = 0;
    for (long i = 0; i < count; ++i)
        sum += fSamples[size_t(i)] * fKernel[size_t(i)];
    return sum / fKernelSum;
}

float TemporalNoise::RandomWalk(long n) {
    if (n == 0)
        return 0;
    // Steps are counted, so that the walk keeps moving far from frame 0.
    const bool negative = n < 0;
    const double step = negative ? -double(fPeriod) : double(fPeriod);
    const double reach = double(Magnitude(n));
    // The number of steps j with |j x step| < |n|.
    uint64_t steps = uint64_t(std::ceil(reach / double(fPeriod)));
    while (steps > 0 && double(steps - 1) * double(fPeriod) >= reach)
        --steps;
    while (double(steps) * double(fPeriod) < reach)
        ++steps;
    // The step indices grow away from 0 within one stream (the first step
    // reads index 0), so each draw is reached from the previous one.
    auto index = [&](uint64_t j) {
        return TruncToLong(double(j) * step * 2.0 / double(fTimeRatio));
    };
    const size_t side = negative ? 1 : 0;
    auto term = [&](uint64_t j, WalkStream& stream) {
        const long k = index(j);
        const uint64_t draws = Magnitude(k) + 1;
        // Index 0 comes from the seed's own stream even when walking to the negative side, so it
        // bypasses the running stream. So does an index behind the stream's place, since a stream
        // is just moved forward.
        if (j == 0 || k == 0 || (k < 0) != negative || draws < stream.drawn)
            return NoiseSample(fSeed, k);
        if (stream.drawn == 0)
            stream.state = negative ? NegativeSeed(fSeed) : uint32_t(fSeed);
        stream.state = AdvanceNoiseState(stream.state, draws - stream.drawn);
        stream.drawn = draws;
        return NoiseDrawValue(stream.state);
    };
    std::vector<float>& sums = fWalkSums[side];
    while (sums.size() < steps && sums.size() < kMaxKeptSums)
        sums.push_back((sums.empty() ? 0.0f : sums.back()) + term(sums.size(), fWalkStreams[side]));
    if (steps <= sums.size())
        return sums[size_t(steps - 1)];
    float sum = sums.back();
    WalkStream stream = fWalkStreams[side];
    for (uint64_t j = sums.size(); j < steps; ++j)
        sum += term(j, stream);
    return sum;
}

float TemporalNoise::Value(long n) {
    if (fKind == kNoiseJumps)
        n = TruncToLong(double(n) * (2.0 / double(fTimeRatio)));
    else if (fSmooth)
        n = TruncToLong(double(n) / double(fTimeRatio));
    // Snapping down to the period is what holds a value: for jumps with timing 3 and ratio 4,
    // frame 20 becomes 10 and then 10 - 4 = 6, as do frames 12 to 23. Until Setup has run fPeriod
    // is 0 and cannot serve as a modulus.
    if (fPeriod != 0 && !fSmooth)
        n = TruncToLong(double(n) - double(PositiveFmod(float(n), fPeriod)));
    const SInt32 m = fHalfWidth;
    switch (fKind) {
    case kNoiseJumps:
        return NoiseSample(fSeed, n);
    case kNoiseRandomWalk:
        return RandomWalk(n);
    case kNoiseSmooth:
        FillNoiseSamples(fSeed, n - m, fSamples.data(), fWindow);
        return SmoothedSample();
    case kNoiseSmoothWalk:
        FillWalkSamples(fSeed, n - m, fSamples.data(), fSteps.data(), fWindow, &fPrefix);
        if (Magnitude(n) < uint64_t(m))
            for (long i = -m; i <= m; ++i)
                if (Magnitude(i) < Magnitude(n))
                    fSamples[size_t(m + i)] = 0;
        return SmoothedSample();
    default:
        return 1.0f;
    }
}

ZKT_END_NAMESPACE
