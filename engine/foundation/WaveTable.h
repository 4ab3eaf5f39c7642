// One period of a waveform at one-degree steps in 16.16 fixed point, read by
// the periodic effects. Entry 360 repeats entry 0 and entry 361 is the value
// at 1 degree, so interpolation between i and i + 1 never wraps.
#pragma once

#include "ZktConfig.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

// Any value outside 1 .. 24 is the sine.
enum WaveForm : SInt32 {
    kSineWave = 0,
    kTriangleWave = 1,
    kSquareWave = 2,
    kSawtoothWave = 3,
    kSemicircleWave = 4,
    kArchWave = 5,
    kScallopWave = 6,
    kRectifiedSineWave = 7,
    // Sums of harmonics; the chaos sequence walks through 8 .. 21.
    kHarmonicWave8 = 8,
    kHarmonicWave9,
    kHarmonicWave10,
    kHarmonicWave11,
    kHarmonicWave12,
    kHarmonicWave13,
    kHarmonicWave14,
    kHarmonicWave15,
    kHarmonicWave16,
    kHarmonicWave17,
    kHarmonicWave18,
    kHarmonicWave19,
    kHarmonicWave20,
    kHarmonicWave21,
    // Ramps from -1 that stay at 0 from 180, 90 or 45 degrees on.
    kRampWave180 = 22,
    kRampWave90 = 23,
    kRampWave45 = 24,
};

struct WaveTable {
    static constexpr int kSamples = 362;

    bool filled = false;
    SInt32 samples[kSamples] = {};
    SInt32 largest = 0;
    SInt32 smallest = 0;

    constexpr WaveTable() = default;

    // Does nothing when the table is filled and force is false.
    void MakeWavetable(WaveForm form, bool force);
    // mix 0 gives a, 1 gives b, in 1/256 steps; the flag and extremes stay.
    void MakeInterpWaveTable(WaveForm a, WaveForm b, float mix);
    void MakeInterpWaveTable(WaveForm a, const WaveTable& b, float mix);
    // Chaos 1 .. 14 walks through the harmonic forms 8 .. 21.
    void MakeChaosWavetable(float chaos);
    void MakeChaosBlendWavetable(WaveForm form, float chaos, float blend);
    void MakeMaxMin();
    // Scales the samples to a peak magnitude of 1.0; an all-zero table stays.
    void Normalize();
    // Negative amounts flatten toward 0, positive ones push toward +-1.
    void Distort(float amount);
};

// Fills table with the sine (whatever form says) unless it is filled and
// force is false: how gSineWaveTable is filled on first use.
void MakeWavetable(WaveTable& table, WaveForm form, bool force);

// The harmonic forms 8 .. 21 at a phase in radians; 0 for any other form.
float WaveFormValue(WaveForm form, float phase);

// A debugging anchor: sets a flag on its first call.
void BreakOnce();

extern WaveTable gSineWaveTable;
// 360 table entries per 2 pi.
extern const float kWaveTableLengthOverTwoPi;

ZKT_END_NAMESPACE
