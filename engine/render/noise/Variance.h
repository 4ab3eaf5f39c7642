// Repeatable value sequences (random, chaotic, constant, periodic, smooth
// random) and the periodic waveform generator behind the periodic kinds.
// Plain value classes: no virtual operations, no heap memory.
#pragma once

#include "ZktConfig.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

typedef UInt8 VarianceType;
// Values 3 .. 18 minus 3 are the oscillator shapes 0 .. 15, and Variance computes the shape that
// way, so the two lists must stay aligned.
enum : UInt8 {
    kVarianceRandom = 0,
    kVarianceChaos = 1,
    kVarianceConstant = 2,
    kVarianceSine = 3,
    kVarianceTriangle = 4,
    kVarianceWaveform = 5, // 5 .. 18: the harmonic waveforms
    kVarianceLastWaveform = 18,
    kVarianceNoise = 19,
    kVarianceTurbulence = 20,
    kVarianceSmoothRandom = 21,
    kVarianceFourier = 22,
    kVarianceMorph = 23
};

typedef UInt8 VarianceGeneralType;
// The first four values match Variance's modes of the same kind; 5 is skipped here and is the
// smooth random mode there.
enum : UInt8 {
    kVarianceGeneralRandom = 0,
    kVarianceGeneralChaos = 1,
    kVarianceGeneralPeriodic = 2,
    kVarianceGeneralConstant = 3,
    kVarianceGeneralNoise = 4,
    kVarianceGeneralFourier = 6,
    kVarianceGeneralMorph = 7
};

VarianceGeneralType GeneralType(VarianceType type);

typedef UInt8 VarianceLink;
// What a held Next returns: hold repeats the last value, mirror gives 1 minus it. Without a link
// the hold argument has no effect.
enum : UInt8 { kVarianceNoLink = 0, kVarianceHold = 1, kVarianceMirror = 2 };

typedef UInt8 OscillatorShape;
enum : UInt8 {
    kOscillatorSine = 0,
    kOscillatorTriangle = 1,
    kOscillatorFirstWaveform = 2, // 2 .. 15: WaveForm shape + 6
    kOscillatorLastWaveform = 15,
    kOscillatorFirstPreset = 17, // 17 .. 38: envelope presets
    kOscillatorLastPreset = 38,
    // Shares its number with the last preset. InitializeSimple turns 38 into a linear envelope
    // held for half the cycle, while the two Initialize overloads keep the shape and Value then
    // uses PulseValue.
    kOscillatorPulse = 38,
    kOscillatorSplineEnvelope = 39,
    kOscillatorLinearEnvelope = 40
};

// Evaluates one wave or envelope at a time t, with all angles held in radians. InitializeSimple
// sets the width and leaves the bias alone; the Initialize overloads do the reverse.
class Oscillator {
public:
    Oscillator() = default;
    Oscillator(const Oscillator&) = default;
    Oscillator& operator=(const Oscillator&) = default;

    // Attack 0.05, hold 0, release 0.05 of a cycle, or a preset's for the
    // preset shapes; one waveform period spans 2 x width of the cycle.
    void InitializeSimple(float frequency, float phaseDegrees, OscillatorShape shape, float width);
    void Initialize(float frequency, float phaseDegrees, OscillatorShape shape, float attack);
    void Initialize(float frequency, float phaseDegrees, OscillatorShape shape, float attack,
                    float hold, float release);
    void MakeEnvelopeValues(float attack, float hold, float release);

    // Sine and triangle give -1 .. 1, pulse and linear envelope 0 .. 1. The other value methods
    // expect an angle already folded into one cycle.
    float Value(float t);

    float EnvelopeValue(float x) const;
    float SplineEnvelopeValue(float x) const;
    float SineValue(float x) const;
    float TriangleValue(float x) const;
    float SawValue(float x) const;
    float PulseValue(float x) const;
    float ApplyBias(float x) const;

    OscillatorShape GetShape() const { return fShape; }
    float GetFrequency() const { return fFrequency; }
    float GetAttack() const { return fAttack; }
    float GetHold() const { return fHold; }
    float GetRelease() const { return fRelease; }
    float GetWidth() const { return fWidth; }

protected:
    float GetBias() const { return fBias; }
    float GetPhase() const { return fPhase; }

private:
    // Fields no initialiser sets read 0.
    float fFrequency = 0;
    float fPhase = 0;
    OscillatorShape fShape = 0;
    float fBias = 0;
    // The hold as passed to the longest Initialize; fHold is the same amount in radians.
    float fHoldFraction = 0;
    float fAttack = 0;
    float fHold = 0;
    float fRelease = 0;
    float fWidth = 0;
};

// Holds its complete position in the sequence by value, so a copy continues from the same point
// and then runs independently.
class Variance {
public:
    Variance() = default;
    Variance(const Variance&) = default;
    Variance& operator=(const Variance&) = default;

    void Initialize(VarianceType type, float rate, float phase, SInt32 offset);
    void Initialize(VarianceType type, float rate, float phase, SInt32 offset, VarianceLink link);

    // 0..1.
    float Next(bool hold);
    // Maps 0 .. 1 onto -1 .. 1, so 0.5 becomes 0.
    float NormalizedSignedNext(bool hold) { return (Next(hold) - 0.5f) * 2.0f; }
    void Skip(SInt32 n);
    void Reset();

    // 0..32767.
    SInt32 NextRandomNumber();
    // Advances the seed without touching fLastValue, so a later held Next still refers to the last
    // value Next itself produced.
    float NormalizedRand() { return float(NextRandomNumber() / 32767.0); }
    float NormalizedSignedRand() { return float(NextRandomNumber() / 32767.0 * 2.0 - 1.0); }

    UInt8 GetMode() const { return fMode; }
    const Oscillator& GetOscillator() const { return fOscillator; }
    float GetChaosRate() const { return fChaosRate; }
    float GetChaosValue() const { return fChaosX; }

    enum : UInt8 {
        kModeRandom = 0,
        kModeChaos = 1,
        kModePeriodic = 2,
        kModeConstant = 3,
        kModeSmoothRandom = 5
    };

private:
    // The chaos value after the initial offset, to which Reset returns.
    float fChaosStart = 0;
    float fChaosX = 0;
    float fChaosRate = 0;
    UInt8 fChaosReady = 0;
    Oscillator fOscillator;
    UInt8 fMode = 0;
    UInt8 fHasValue = 0;
    SInt32 fStartSeed = 0;
    SInt32 fSeed = 0;
    // Lies far outside 0 .. 1 until the first draw, so draw once before asking for a held value.
    float fLastValue = -100000000.0f;
    SInt32 fStep = 0;
    VarianceLink fLink = kVarianceNoLink;
    float fConstant = 0;
    SInt32 fSecondSeed = 0;
    // Share of the second stream, where 65536 stands for 1.
    SInt32 fBlendWeight = 0;
};

ZKT_END_NAMESPACE
