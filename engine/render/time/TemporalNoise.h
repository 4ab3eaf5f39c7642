// Seeded noise over integer frames for the jitters of the time effects:
// held jumps, a random walk, smoothed noise and a smoothed walk. Every value
// is a draw of the C generator (state * 1103515245 + 12345 on 32 bits);
// the draws are reached by jumping the generator ahead, and the running
// sums of the walks are kept as they are first summed, so a value far from
// frame 0 costs no more than its neighbours.
#pragma once

#include "ZktConfig.h"
#include "zktport/MacTypes.h"

#include <vector>

ZKT_BEGIN_NAMESPACE

// The generator's state after count draws from state.
uint32_t AdvanceNoiseState(uint32_t state, uint64_t count);
// A draw (0..32767) as a sample value in [-1, 1).
float NoiseDrawValue(uint32_t state);

// The seeded value at an index: index k >= 0 is the (k + 1)-th draw of the
// seed's stream, index -j the (j + 1)-th draw of the stream seeded with the
// seed's first draw.
float NoiseSample(long seed, long index);
// out[j] for the indices start .. start + count - 1. A window that spans
// index 0 takes index 0 from the negative stream's first draw.
void FillNoiseSamples(long seed, long start, float* out, long count);

// The running sums of one seed's samples, walking away from index 0:
// positive[k] = r(1) + ... + r(k + 1), negative[k] = r(-1) + ... + r(-k - 1),
// summed in float in that order. Kept up to a bound; beyond it a sum is
// walked on from the last kept one.
class WalkPrefix {
public:
    explicit WalkPrefix(long seed) : fSeed(seed) {}
    // The sum of r(1) .. r(k) (k >= 0), or of r(-1) .. r(-k) when negative.
    float Sum(long k, bool negative);

private:
    long fSeed;
    std::vector<float> fSums[2];
    uint32_t fState[2] = {0, 0};
};

// Random-walk values walk(k) for k = start .. start + count - 1, where
// walk(0) = 0 and walk(k) sums r(1) .. r(k) or r(k) .. r(-1); steps is
// scratch of count floats. prefix, when given, must be of the same seed.
void FillWalkSamples(long seed, long start, float* out, float* steps, long count,
                     WalkPrefix* prefix = nullptr);

enum TemporalNoiseKind : UInt8 {
    kNoiseJumps = 0,
    kNoiseRandomWalk = 1,
    kNoiseSmooth = 2,
    kNoiseSmoothWalk = 3
};

class TemporalNoise {
public:
    TemporalNoise() = default;
    virtual ~TemporalNoise() = default;

    // Runs once, after construction; ratio is the filter's time ratio.
    void Setup(short seed, char kind, float timing, float timeRatio);
    float Value(long frame);
    float SmoothedSample() const { return WeightedSum(fWindow); }
    // The kernel-weighted mean of the first count samples.
    float WeightedSum(long count) const;

    long GetHalfWidth() const { return fHalfWidth; }
    long GetWindowSize() const { return fWindow; }
    float GetKernelSum() const { return fKernelSum; }
    float GetPeriod() const { return fPeriod; }

private:
    float RandomWalk(long n);

    SInt32 fSeed = 0;
    UInt8 fKind = 0;
    bool fSmooth = false;
    float fTimeRatio = 1;
    float fTiming = 0;
    float fPeriod = 0;
    float fRadius = 0;
    SInt32 fWindow = 0;
    SInt32 fHalfWidth = 0;
    float fKernelSum = 0;
    std::vector<float> fSamples, fKernel, fSteps;
    // The random walk's running sums by step count, one list per direction,
    // and where each direction's stream of draws has got to.
    struct WalkStream {
        uint32_t state = 0;
        uint64_t drawn = 0;
    };
    std::vector<float> fWalkSums[2];
    WalkStream fWalkStreams[2];
    WalkPrefix fPrefix{0};
};

ZKT_END_NAMESPACE
