// A periodic one-dimensional noise: up to 1000 sine harmonics of one base
// period, with random amplitudes shaped by a power-law spectrum and a band
// window, and random phases. Closed around the circle; built on the stack.
#pragma once

#include "Variance.h"
#include "ZktConfig.h"
#include "foundation/PositiveModulo.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

struct FourierNoiseDataBlock {
    float frequency = 0; // P1, the first harmonic of the flat band
    float lowWidth = 0;  // P0 = P1 - lowWidth
    float bandWidth = 0; // P2 = P1 + bandWidth
    float highWidth = 0; // P3 = P2 + highWidth
    float falloff = 0;   // base amplitude 1 / (k - shift)^falloff
    float shift = 0;
    float seed = 0;      // depth of the noise line that gives the amplitudes
    float threshold = 0; // harmonics of a smaller base amplitude are dropped
    UInt8 harmonics = 0; // selection, 0 all (see the selector table)
};

class FourierNoise {
public:
    enum { kHarmonics = 1000 };

    explicit FourierNoise(const FourierNoiseDataBlock& block);

    // The sum at an angle in radians.
    float Value(float angle);
    // The same through gSineWaveTable (which the caller fills with a sine),
    // in 16.16.
    SInt32 FixedValue(float angle) const;

    SInt32 GetFirstIndex() const { return fFirst; }
    SInt32 GetLastIndex() const { return fLast; }
    float GetScale() const { return fScale; }
    float GetAmplitude(SInt32 i) const { return fAmplitude[i]; }
    SInt32 GetFixedPhase(SInt32 i) const { return fFixedPhase[i]; }

private:
    float fScale = 0;
    float fAmplitude[kHarmonics] = {};
    SInt32 fFixedPhase[kHarmonics] = {};
    Oscillator fOscillator[kHarmonics];
    SInt32 fFirst = 0;
    SInt32 fLast = -1;
    float fP0 = 0, fP1 = 0, fP2 = 0, fP3 = 0;
    UInt8 fHarmonics = 0;
    SInt32 fPhaseSeed = 0;
};

ZKT_END_NAMESPACE
