/*
 * Builds a noise over angle as a sum of sine harmonics with random amplitudes and phases. The
 * constructor does the setup: it draws the amplitudes, shapes them by falloff, threshold, harmonic
 * selection and band, and derives a common scale. Value then sums the oscillators in floating
 * point, while FixedValue sums the same harmonics from an integer sine table. Both read only the
 * entries from fFirst to fLast, the ones the constructor fills.
 */
#include "FourierNoise.h"

#include "ProcNoiseRenderer.h"
#include "foundation/FloatToInt.h"
#include "foundation/LookupTables.h"
#include "foundation/WaveTable.h"
#include "jobs/LensFlareTestParms.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

ZKT_BEGIN_NAMESPACE

namespace {

enum { kSignedAmplitudesParm = 4 };

// k counts from 1. Selector 3 takes the fundamental and the even harmonics, 4 takes 1, 4, 7 and so
// on, and 5 takes 1, 5, 9; an unknown selector takes all.
bool Selected(UInt8 selector, SInt32 k) {
    switch (selector) {
    case 1:
        return k % 2 == 1;
    case 2:
        return k % 2 == 0;
    case 3:
        return k == 1 || k % 2 == 0;
    case 4:
        return (k - 1) % 3 == 0;
    case 5:
        return (k - 1) % 4 == 0;
    case 6:
        return k % 3 == 0;
    case 7:
        return k % 4 == 0;
    case 8:
        return k % 6 == 0;
    case 9:
        return k % 8 == 0;
    case 10:
        return k % 12 == 0;
    case 11:
        return k % 16 == 0;
    default:
        return true;
    }
}

} // namespace

FourierNoise::FourierNoise(const FourierNoiseDataBlock& block) {
    fP1 = block.frequency;
    fHarmonics = block.harmonics;

    // One lattice unit of noise per harmonic.
    ProcNoiseDataBlock noiseBlock;
    noiseBlock.depth = block.seed;
    noiseBlock.horizontalScale = 1.0f;
    noiseBlock.verticalScale = 1.0f;
    float noise[kHarmonics];
    ProcNoiseRenderer(nullptr, nullptr, noiseBlock)
        .RenderNormalizedLine(noise, kHarmonics, gLensFlareTestParms[kSignedAmplitudesParm] != 0);

    fP2 = fP1 + block.bandWidth;
    fP0 = fP1 - block.lowWidth;
    fP3 = fP2 + block.highWidth;

    Variance phases;
    phases.Initialize(kVarianceSmoothRandom, float(fPhaseSeed), 0.0f, 0);

    fFirst = TruncToSInt32(std::max(fP0, 0.0f));
    fLast = TruncToSInt32(fP3);
    if (fP3 > 0 && fP3 != std::trunc(fP3) && fLast < kHarmonics - 1)
        ++fLast;
    fLast = std::min<SInt32>(fLast, kHarmonics - 1);

    double sumOfSquares = 0;
    for (SInt32 i = 0; i < kHarmonics; ++i) {
        const SInt32 k = i + 1;
        float n = noise[i];
        // Drawn before anything can skip the harmonic, so changing the band or the selection does
        // not shift the phases of the others.
        const SInt32 r = phases.NextRandomNumber();
        // Maps 0..32767 to -360..360 degrees.
        const float phase = float((r / 32767.0 * 2.0 - 1.0) * 360.0);
        // A harmonic at or below the shift would have an infinite base: it
        // adds nothing.
        const float above = float(k) - block.shift;
        float b = 0.0f;
        if (above > 0.0f)
            b = 1.0f / std::pow(above, block.falloff);
        // With shift 0, falloff 1 and threshold 0.3, harmonic 3 stays (0.333) and harmonic 4 drops
        // out (0.25).
        if (!(above > 0.0f) || !std::isfinite(b) || !Selected(fHarmonics, k) || block.threshold > b)
            n = 0.0f;
        float a = n * b;
        if (i < fFirst || i > fLast)
            continue;
        const float kf = float(k);
        if (kf < fP1 && fP1 > fP0)
            a = a * (fP1 - kf) / (fP1 - fP0);
        else if (kf > fP2 && fP3 > fP2)
            a = a * (kf - fP2) / (fP3 - fP2);
        fAmplitude[i] = a;
        sumOfSquares += double(a) * double(a);
        fFixedPhase[i] = TruncToSInt32(phase * 256.0f);
        fOscillator[i].InitializeSimple(kf, phase, kOscillatorSine, 0.5f);
    }
    if (sumOfSquares != 0)
        fScale = float(1.0 / std::sqrt(sumOfSquares));
}

float FourierNoise::Value(float angle) {
    float sum = 0;
    for (SInt32 i = fFirst; i <= fLast; ++i)
        if (fAmplitude[i] != 0.0f)
            sum += fAmplitude[i] * fOscillator[i].Value(angle);
    return sum * fScale;
}

SInt32 FourierNoise::FixedValue(float angle) const {
    const SInt32* T = gSineWaveTable.samples;
    SInt32 s = 0;
    for (SInt32 i = fFirst; i <= fLast; ++i) {
        const float a = fAmplitude[i];
        if (a == 0.0f)
            continue;
        const SInt32 k = i + 1;
        // 360 degrees in 24.8; 64 bits keep far angles from wrapping.
        int64_t position =
            (int64_t(TruncToSInt32(angle * k180Pi * float(k) * 256.0f)) + fFixedPhase[i]) % 92160;
        // The remainder keeps the sign of a negative position: -2560 becomes 89600, or 350
        // degrees.
        if (position < 0)
            position += 92160;
        // Position 11648 is 45.5 degrees: d = 45 and f = 128, halfway between samples 45 and 46. d
        // reaches 359, so sample 360 is read too.
        const SInt32 d = SInt32(position >> 8), f = SInt32(position & 255);
        const SInt32 v = T[d] + ((T[d + 1] - T[d]) * f) / 256;
        // The sum is truncated after each harmonic, so changing their order can change the result.
        s = TruncToSInt32(float(v) * a + float(s));
    }
    return TruncToSInt32(float(s) * fScale);
}

ZKT_END_NAMESPACE
