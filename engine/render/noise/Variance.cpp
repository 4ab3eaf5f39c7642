/*
 * Turns a type and two numbers into a repeatable sequence of values, one per call of Next.
 * Variance::Initialize picks a mode and its starting state; Next advances that state (a random
 * seed, a chaos value or a wave step) and remembers the result for linked calls. The periodic
 * kinds pass their step to an Oscillator, which folds it into one cycle and evaluates a wave or an
 * envelope there. Initialise before sampling, because the initialisers convert percentages,
 * degrees and cycle fractions into the units the sampling code reads.
 */
#include "Variance.h"

#include "foundation/CatmullRomSpline.h"
#include "foundation/FloatToInt.h"
#include "foundation/LookupTables.h"
#include "foundation/PositiveModulo.h"
#include "foundation/WaveTable.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

ZKT_BEGIN_NAMESPACE

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kHalfPi = kPi / 2.0f;

// The 15-bit linear congruential step, in wrap-around arithmetic.
inline SInt32 RandStep(SInt32& seed) {
    // Unsigned arithmetic makes the wrap well defined; signed overflow would not be. The result is
    // bits 16 to 30 of the new state: seed 1 becomes 1103527590 and returns 16838.
    const uint32_t s = uint32_t(seed) * 1103515245u + 12345u;
    seed = SInt32(s);
    return SInt32((s >> 16) & 0x7FFF);
}

// Nearest integer, halves away from zero, saturating.
inline SInt32 RoundAway(float v) {
    return TruncToSInt32(std::round(double(v)));
}

inline float Clamp(float v, float lo, float hi) {
    // A NaN fails the comparison and so comes out as lo.
    return v > lo ? std::min(v, hi) : lo;
}

struct Preset {
    float attack, hold, release;
    OscillatorShape becomes;
};

// Envelope presets of shapes 17 .. 38, fractions of one cycle.
const Preset kPresets[] = {
    {0.25f, 0.05f, 0.25f, 39}, {0.25f, 0.25f, 0.25f, 39}, {0.1f, 0.05f, 0.4f, 39},
    {0.1f, 0.25f, 0.4f, 39},   {0.4f, 0.05f, 0.1f, 39},   {0.4f, 0.25f, 0.1f, 39},
    {0.5f, 0.05f, 0.1f, 39},   {0.1f, 0.05f, 0.5f, 39},   {0.1f, 0.05f, 0.1f, 39},
    {0.05f, 0.05f, 0.05f, 39}, {0.05f, 0.0f, 0.05f, 27},  {0.25f, 0.0f, 0.25f, 40},
    {0.25f, 0.25f, 0.25f, 40}, {0.1f, 0.0f, 0.4f, 40},    {0.1f, 0.25f, 0.4f, 40},
    {0.4f, 0.0f, 0.1f, 40},    {0.4f, 0.25f, 0.1f, 40},   {0.5f, 0.0f, 0.0f, 40},
    {0.0f, 0.0f, 0.5f, 40},    {0.1f, 0.0f, 0.1f, 40},    {0.05f, 0.0f, 0.05f, 40},
    {0.0f, 0.5f, 0.0f, 40}};

// The rise of a spline edge: the spline over the knots 0, 0, 1, 0.
float SplineEdge(float u) {
    // Four knots give a single segment between the two middle ones, so u 0 gives 0 and u 1 gives
    // 1; the outer knots just shape the slopes.
    static const float kKnots[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    return CatmullRomSpline(u, 4, kKnots);
}

} // namespace

VarianceGeneralType GeneralType(VarianceType type) {
    switch (type) {
    case kVarianceRandom:
        return kVarianceGeneralRandom;
    case kVarianceChaos:
        return kVarianceGeneralChaos;
    case kVarianceConstant:
        return kVarianceGeneralConstant;
    case kVarianceNoise:
    case kVarianceTurbulence:
        return kVarianceGeneralNoise;
    case kVarianceFourier:
        return kVarianceGeneralFourier;
    case kVarianceMorph:
        return kVarianceGeneralMorph;
    // Sine, triangle and the waveforms land here, and so does any type not named above,
    // kVarianceSmoothRandom included.
    default:
        return kVarianceGeneralPeriodic;
    }
}

// --- Oscillator

void Oscillator::InitializeSimple(float frequency, float phaseDegrees, OscillatorShape shape,
                                  float width) {
    fFrequency = frequency;
    fPhase = phaseDegrees * kPi180;
    fShape = shape;
    fWidth = width;
    fAttack = 0.05f;
    fRelease = 0.05f;
    fHold = 0.0f;
    if (shape >= kOscillatorFirstPreset && shape <= kOscillatorLastPreset) {
        // The table is indexed from the first preset, so its order must follow the shape numbers.
        // The shape itself is replaced too, normally by one of the two envelope shapes that Value
        // evaluates.
        const Preset& p = kPresets[shape - kOscillatorFirstPreset];
        fAttack = p.attack;
        fHold = p.hold;
        fRelease = p.release;
        fShape = p.becomes;
    }
    // Turns cycle fractions into radians. With width 0.5 a cycle is 2 pi, so the default attack of
    // 0.05 becomes about 0.314.
    const float cycle = 2.0f * width * kTwoPi;
    fAttack *= cycle;
    fHold *= cycle;
    fRelease *= cycle;
}

void Oscillator::Initialize(float frequency, float phaseDegrees, OscillatorShape shape,
                            float attack) {
    fFrequency = frequency;
    fPhase = phaseDegrees * kPi180;
    fShape = shape;
    fBias = 2.0f * attack;
    fHold = 0.0f;
    // A larger attack gives a shorter edge: 0 gives a quarter cycle, pi / 2, and 1 gives about
    // 0.078 radians.
    fAttack = fRelease = kHalfPi * std::exp(-3.0f * attack);
}

void Oscillator::Initialize(float frequency, float phaseDegrees, OscillatorShape shape,
                            float attack, float hold, float release) {
    fFrequency = frequency;
    fPhase = phaseDegrees * kPi180;
    fShape = shape;
    fBias = 2.0f * attack;
    fHoldFraction = hold;
    MakeEnvelopeValues(attack, hold, release);
}

void Oscillator::MakeEnvelopeValues(float attack, float hold, float release) {
    // Hold is a plain fraction of the cycle, while attack and release shrink exponentially as
    // their parameters grow.
    fHold = kTwoPi * hold;
    fAttack = kHalfPi * std::exp(-3.0f * attack);
    fRelease = kHalfPi * std::exp(-3.0f * release);
}

float Oscillator::Value(float t) {
    // Frequency is in radians per unit of t; no factor of 2 pi is applied here.
    float theta = t * fFrequency + fPhase;
    if (theta >= 0.0f)
        theta = std::fmod(theta, kTwoPi);
    else
        theta = kTwoPi - std::fmod(-theta, kTwoPi);
    if (fShape != kOscillatorLinearEnvelope) {
        // Keeps the division below away from zero. The raised width is stored, so GetWidth reports
        // it afterwards, and Value cannot be const.
        fWidth = std::max(fWidth, 0.001f);
        // Squeezes the waveform into the first 2 x width of the cycle and rests at angle 0 for the
        // remainder. With width 0.25, angle pi / 2 reads the waveform at pi, and everything from
        // pi on reads it at 0. This also brings the 2 pi that a negative multiple of the cycle
        // folds to back to 0 at width 0.5.
        theta = theta / (2.0f * fWidth);
        if (theta >= kTwoPi)
            theta = 0.0f;
    }
    if (fShape == kOscillatorSine)
        return SineValue(theta);
    if (fShape == kOscillatorTriangle)
        return TriangleValue(theta);
    if (fShape >= kOscillatorFirstWaveform && fShape <= kOscillatorLastWaveform)
        return WaveFormValue(WaveForm(fShape + 6), theta);
    switch (fShape) {
    case kOscillatorPulse:
        return PulseValue(theta);
    case kOscillatorSplineEnvelope:
        return SplineEnvelopeValue(theta);
    case kOscillatorLinearEnvelope:
        return EnvelopeValue(theta);
    default:
        return 1.0f;
    }
}

float Oscillator::EnvelopeValue(float x) const {
    // Makes the cycle start at 0 even when the attack is zero and the hold would otherwise answer
    // 1. Zero attack or release never divides, since its range test cannot succeed.
    if (x == 0.0f)
        return 0.0f;
    if (x < fAttack)
        return x / fAttack;
    if (x < fAttack + fHold)
        return 1.0f;
    const float end = fAttack + fHold + fRelease;
    if (x < end)
        return (end - x) / fRelease;
    return 0.0f;
}

float Oscillator::SplineEnvelopeValue(float x) const {
    // There is no special case for x 0 here: with an attack the edge starts at 0, without one the
    // curve starts at the hold's 1.
    if (x < fAttack)
        return SplineEdge(x / fAttack);
    if (x < fAttack + fHold)
        return 1.0f;
    const float end = fAttack + fHold + fRelease;
    if (x < end)
        return SplineEdge((end - x) / fRelease);
    return 0.0f;
}

float Oscillator::SineValue(float x) const {
    return std::sin(x);
}

float Oscillator::TriangleValue(float x) const {
    // Three straight pieces: 0 up to 1 at pi / 2, down through 0 at pi to -1 at 3 pi / 2, then
    // back to 0.
    if (x <= kHalfPi)
        return x / kHalfPi;
    if (x <= 3.0f * kHalfPi)
        return 1.0f - (x - kHalfPi) / kHalfPi;
    return (x - 3.0f * kHalfPi) / kHalfPi - 1.0f;
}

float Oscillator::SawValue(float x) const {
    return ApplyBias(x / kPi - 1.0f);
}

float Oscillator::PulseValue(float x) const {
    return x < kPi ? 1.0f : 0.0f;
}

float Oscillator::ApplyBias(float x) const {
    // Adds fBias * (1 - x * x), so -1 and 1 stay put and the middle moves most: with bias 0.5, 0
    // becomes 0.5. A large bias can overshoot, hence the clamp.
    return Clamp(x + fBias - fBias * x * x, -1.0f, 1.0f);
}

// --- Variance

void Variance::Initialize(VarianceType type, float rate, float phase, SInt32 offset) {
    fStartSeed = fSeed = RoundAway(rate);
    fLink = kVarianceNoLink;
    switch (type) {
    case kVarianceRandom:
        // The mode must be set before Skip, which branches on it and draws through Next.
        fMode = kModeRandom;
        Skip(offset);
        break;
    case kVarianceChaos:
        fMode = kModeChaos;
        // Logistic map, x to rate * x * (1 - x). A start in 0 .. 0.999 and a rate in 3 .. 4 keep
        // it within 0 .. 1. Phase 25 and rate 80 give x 0.25 and rate 3.8, so the next value is
        // 0.7125.
        fChaosX = Clamp(phase / 100.0f, 0.0f, 0.999f);
        fChaosRate = 3.0f + Clamp(rate / 100.0f, 0.0f, 1.0f);
        fChaosReady = 1;
        for (SInt32 i = 0; i < offset; ++i)
            fChaosX = (fChaosX - fChaosX * fChaosX) * fChaosRate;
        fChaosStart = fChaosX;
        break;
    case kVarianceConstant:
        fMode = kModeConstant;
        fConstant = rate / 100.0f;
        break;
    case kVarianceSmoothRandom: {
        fMode = kModeSmoothRandom;
        const double whole = std::floor(double(rate));
        // The fraction of rate in 16.16 form, rounded, from 0 to 65536. Rate 2.25 gives 16384 and
        // seeds 2 and 3, so the result lies a quarter of the way between the two streams.
        fBlendWeight = TruncToSInt32((double(rate) - whole) * 65536.0 + 0.5);
        // floor(rate) into 0 .. 32766, the steps of adding 32767 while
        // negative taken at once.
        const double reduced = std::fmod(whole, 32767.0);
        SInt32 n = TruncToSInt32(reduced);
        // Rate -0.25 has floor -1, which becomes seed 32766; the second seed then wraps to 0.
        fSeed = PositiveModulo(n, 32767);
        fSecondSeed = PositiveModulo(fSeed + 1, 32767);
        break;
    }
    default:
        fMode = kModePeriodic;
        // Phase is a percentage of a turn, so 100 becomes 360 degrees. Width 0.5 lets one waveform
        // fill the whole cycle.
        fOscillator.InitializeSimple(rate * 0.5f, phase * 3.6f, OscillatorShape(type - 3), 0.5f);
        fStep = offset;
        break;
    }
}

void Variance::Initialize(VarianceType type, float rate, float phase, SInt32 offset,
                          VarianceLink link) {
    fSeed = offset;
    fLink = link;
    switch (type) {
    case kVarianceRandom:
        fMode = kModeRandom;
        break;
    case kVarianceChaos:
        fMode = kModeChaos;
        // Rate and phase swap roles compared with the other overload: rate gives the starting
        // value here and phase the growth rate. The periodic case below swaps them too.
        fChaosX = Clamp(rate / 100.0f, 0.0f, 0.999f);
        fChaosRate = 3.0f + Clamp(phase / 100.0f, 0.0f, 1.0f);
        fChaosReady = 1;
        for (SInt32 i = 0; i < offset; ++i)
            fChaosX = (fChaosX - fChaosX * fChaosX) * fChaosRate;
        fChaosStart = fChaosX;
        break;
    case kVarianceConstant:
        fMode = kModeConstant;
        fConstant = rate / 100.0f;
        break;
    default:
        fMode = kModePeriodic;
        fOscillator.InitializeSimple(phase * 0.5f, rate * 3.6f, OscillatorShape(type - 3), 0.5f);
        fStep = offset;
        break;
    }
}

SInt32 Variance::NextRandomNumber() {
    const SInt32 r1 = RandStep(fSeed);
    if (fMode != kModeSmoothRandom)
        return r1;
    // Both streams advance once per call, which keeps them in step.
    const SInt32 r2 = RandStep(fSecondSeed);
    // |r2 - r1| < 2^15 and the weight is at most 2^16: no overflow.
    return r1 + (((r2 - r1) * fBlendWeight) >> 16);
}

float Variance::Next(bool hold) {
    // A linked, held call returns early and advances nothing, so repeated held calls give the same
    // answer.
    if (hold && fLink != kVarianceNoLink)
        return fLink == kVarianceHold ? fLastValue : 1.0f - fLastValue;
    float value;
    switch (fMode) {
    case kModeRandom:
    case kModeSmoothRandom:
        // Dividing by 32767 makes both 0 and 1 reachable.
        value = float(NextRandomNumber() / 32767.0);
        break;
    case kModeChaos:
        fChaosX = (fChaosX - fChaosX * fChaosX) * fChaosRate;
        value = fChaosX;
        break;
    case kModeConstant:
        value = fConstant;
        break;
    default:
        // Maps -1 .. 1 onto 0 .. 1. The step is read before it is advanced, so the first draw
        // samples the starting offset itself.
        value = float((double(fOscillator.Value(float(fStep))) + 1.0) / 2.0);
        ++fStep;
        break;
    }
    fLastValue = value;
    fHasValue = 1;
    return value;
}

void Variance::Skip(SInt32 n) {
    if (n <= 0)
        return;
    // A wave's value depends on its step alone, so a long skip (ray bursts
    // skip to 50 values a ray) lands at once, on the value a step at a time
    // would leave.
    if (fMode == kModePeriodic) {
        // Next adds the last step: skipping 5 from step 10 samples step 14 and leaves 15. It is
        // called with false because a held call would not advance.
        fStep += n - 1;
        Next(false);
        return;
    }
    if (fMode == kModeConstant) {
        Next(false);
        return;
    }
    // Random and chaos values depend on the one before, so these must be walked one at a time.
    for (SInt32 i = 0; i < n; ++i)
        Next(false);
}

void Variance::Reset() {
    switch (fMode) {
    case kModeRandom:
        fSeed = fStartSeed;
        break;
    case kModeChaos:
        // This is the value after the initial offset was applied, whereas the periodic case
        // returns to step 0. fLastValue is kept, so a held Next right after Reset still answers
        // from the earlier draw.
        fChaosX = fChaosStart;
        break;
    case kModePeriodic:
        fStep = 0;
        break;
    default:
        break;
    }
}

ZKT_END_NAMESPACE
