/*
 * Builds tables of one waveform cycle, a sample per degree, with 65536 standing for 1.0. Fill asks
 * FormValue for each degree's height, which takes sums of sines from Harmonic and works out the
 * other shapes itself. Blends fill temporary tables and mix them sample by sample; chaos tables
 * pick or mix neighbours in a fixed sequence of harmonic forms. Normalize and Distort rework
 * finished samples in place, so they must follow the filling.
 */
#include "WaveTable.h"

#include "FloatToInt.h"
#include "LookupTables.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

ZKT_BEGIN_NAMESPACE

WaveTable gSineWaveTable;
// Turns radians into a table position: a quarter turn, about 1.5708, becomes 90.
const float kWaveTableLengthOverTwoPi = 180 / 3.1415927f;

namespace {

bool gBrokeOnce = false;

constexpr WaveForm kChaosSequence[14] = {
    kHarmonicWave8,  kHarmonicWave9,  kHarmonicWave10, kHarmonicWave11, kHarmonicWave12,
    kHarmonicWave13, kHarmonicWave14, kHarmonicWave15, kHarmonicWave16, kHarmonicWave17,
    kHarmonicWave18, kHarmonicWave19, kHarmonicWave20, kHarmonicWave21,
};

// The harmonic sums at phase x; false for the other forms.
bool Harmonic(WaveForm form, double x, double& v) {
    // S(n) is the n-th harmonic. Each divisor below is at least the sum of its weights, which
    // keeps v within -1 .. 1; kHarmonicWave11 divides a sum of 1.5 by 1.55.
    auto S = [x](int n) { return std::sin(n * x); };
    switch (form) {
    case kHarmonicWave8:
        v = (S(1) + 0.5 * S(2)) / 1.5;
        break;
    case kHarmonicWave9:
        v = (S(1) + 0.25 * S(3)) / 1.25;
        break;
    case kHarmonicWave10:
        v = (S(1) + 0.25 * S(2)) / 1.25;
        break;
    case kHarmonicWave11:
        v = (S(1) + 0.25 * S(2) + 0.25 * S(3)) / 1.55;
        break;
    case kHarmonicWave12:
        v = (S(1) + 0.125 * S(3) + 0.06 * S(5)) / 1.185;
        break;
    case kHarmonicWave13:
        v = (S(1) + 0.5 * S(3)) / 1.5;
        break;
    case kHarmonicWave14:
        v = (S(1) + 0.5 * S(2) + 0.5 * S(4)) / 2;
        break;
    case kHarmonicWave15:
        v = (S(1) + S(2)) / 2;
        break;
    case kHarmonicWave16:
        v = (0.5 * S(1) + S(2)) / 1.5;
        break;
    case kHarmonicWave17:
        v = (0.5 * S(1) + S(3)) / 1.5;
        break;
    case kHarmonicWave18:
        v = (S(1) + S(3)) / 2;
        break;
    case kHarmonicWave19:
        v = (S(1) + 0.5 * S(2) + 0.5 * S(3)) / 2;
        break;
    case kHarmonicWave20:
        v = (S(1) + 0.5 * S(3) + 0.5 * S(5)) / 2;
        break;
    case kHarmonicWave21:
        v = (S(1) + 0.5 * S(3) + 0.5 * S(5) + 0.5 * S(7)) / 2.5;
        break;
    default:
        return false;
    }
    return true;
}

// The waveform at d degrees (0 .. 359) as a float.
float FormValue(WaveForm form, float degrees) {
    const long double d = degrees;
    const double phase = static_cast<double>(degrees) * kTwoPi / 360.0;
    double h;
    if (Harmonic(form, phase, h))
        return static_cast<float>(h);
    switch (form) {
    case kTriangleWave:
        // Starts at the trough: -1 at 0, 0 at 90, 1 at 180 and 0 again at 270.
        return static_cast<float>(d <= 180 ? (d - 90) * 2 / 180 : (270 - d) * 2 / 180);
    case kSquareWave:
        return d <= 180 ? 1.0f : -1.0f;
    case kSawtoothWave:
        return static_cast<float>((d - 180) / 180);
    case kSemicircleWave:
        // Two half circles of radius 90, reaching 1 at 90 and -1 at 270. Degrees outside 0 .. 360
        // would put a negative number under the root.
        return static_cast<float>(d <= 180 ? std::sqrt(8100 - (d - 90) * (d - 90)) / 90
                                           : -std::sqrt(8100 - (d - 270) * (d - 270)) / 90);
    case kArchWave:
        return static_cast<float>(std::sqrt(32400 - (d - 180) * (d - 180)) / 90 - 1);
    case kScallopWave:
        // Falls from 1 to 0 at 90, is back at 1 at 180, then jumps to about -0.85 and rises to 0
        // at 270.
        return static_cast<float>(d <= 180 ? 1 - std::sqrt(8100 - (d - 90) * (d - 90)) / 90
                                           : std::sqrt(8100 - (d - 270) * (d - 270)) / 90 - 1);
    case kRectifiedSineWave: {
        const double pi = kTwoPi / 2;
        return static_cast<float>(2 * std::sin(pi * degrees / 360.0) - 1);
    }
    case kRampWave180:
        return static_cast<float>(d < 180 ? (d - 180) / 180 : 0);
    case kRampWave90:
        return static_cast<float>(d < 90 ? (d - 90) / 90 : 0);
    case kRampWave45:
        return static_cast<float>(d < 45 ? (d - 45) / 45 : 0);
    default:
        return static_cast<float>(std::sin(phase));
    }
}

void Fill(WaveTable& t, WaveForm form) {
    for (int k = 0; k < WaveTable::kSamples; ++k)
        t.samples[k] = RoundHalfUpToSInt32(
            static_cast<long double>(FormValue(form, static_cast<float>(k % 360))) * 65536);
    // Closes the cycle, so that interpolating past 359 degrees finds a next sample.
    t.samples[360] = t.samples[0];
    t.filled = true;
}

// Weights in 1/256; the sums wrap in 32 bits.
void Interpolate(WaveTable& t, const WaveTable& a, const WaveTable& b, float mix) {
    // A mix of 0.25 becomes w = 64, that is 192 parts of a to 64 of b; a mix of 1 gives 256 and
    // leaves b alone.
    const UInt32 w = static_cast<UInt32>(RoundHalfUpToSInt32(mix * 65536.0L) >> 8);
    for (int k = 0; k < WaveTable::kSamples; ++k) {
        const UInt32 sum =
            static_cast<UInt32>(a.samples[k]) * (256u - w) + static_cast<UInt32>(b.samples[k]) * w;
        t.samples[k] = static_cast<SInt32>(sum) >> 8;
    }
}

void Extremes(const WaveTable& t, SInt32& largest, SInt32& smallest) {
    // Starting from 0 means largest is never negative and smallest never positive, even for a ramp
    // that stays at or below 0.
    largest = 0;
    smallest = 0;
    for (SInt32 s : t.samples) {
        largest = std::max(largest, s);
        smallest = std::min(smallest, s);
    }
}

} // namespace

void WaveTable::MakeWavetable(WaveForm form, bool force) {
    if (filled && !force)
        return;
    Fill(*this, form);
}

void MakeWavetable(WaveTable& table, WaveForm, bool force) {
    if (table.filled && !force)
        return;
    Fill(table, kSineWave);
}

void WaveTable::MakeInterpWaveTable(WaveForm a, WaveForm b, float mix) {
    WaveTable ta, tb;
    Fill(ta, a);
    Fill(tb, b);
    Interpolate(*this, ta, tb, mix);
}

void WaveTable::MakeInterpWaveTable(WaveForm a, const WaveTable& b, float mix) {
    WaveTable ta;
    Fill(ta, a);
    // Each sample is read before it is written, so b may be this same table.
    Interpolate(*this, ta, b, mix);
}

void WaveTable::MakeChaosWavetable(float chaos) {
    float c = chaos - 1;
    // The negated test also turns a NaN into 0.
    if (!(c >= 0))
        c = 0;
    if (c > 13)
        c = 13;
    // A chaos of 3.25 gives n = 2 and f = 0.25: three quarters kHarmonicWave10, one quarter
    // kHarmonicWave11. At the upper limit of 13, f is 0, so entry n + 1 is not read past the end.
    const int n = static_cast<int>(c);
    const float f = c - static_cast<float>(n);
    if (f < 0.001f)
        MakeWavetable(kChaosSequence[n], true);
    else if (f > 0.999f)
        MakeWavetable(kChaosSequence[n + 1], true);
    else
        MakeInterpWaveTable(kChaosSequence[n], kChaosSequence[n + 1], f);
}

void WaveTable::MakeChaosBlendWavetable(WaveForm form, float chaos, float blend) {
    if (blend < 0.001f) {
        MakeWavetable(form, true);
    } else if (blend > 0.999f) {
        MakeChaosWavetable(chaos);
    } else {
        WaveTable chaotic;
        chaotic.MakeChaosWavetable(chaos);
        MakeInterpWaveTable(form, chaotic, blend);
    }
}

void WaveTable::MakeMaxMin() {
    Extremes(*this, largest, smallest);
}

void WaveTable::Normalize() {
    Extremes(*this, largest, smallest);
    // Taken in 64 bits because negating the lowest SInt32 would overflow. A magnitude of 32768
    // gives a peak of 0.5 and so doubles every sample.
    const int64_t magnitude = std::max<int64_t>(largest, -static_cast<int64_t>(smallest));
    const float peak = static_cast<float>(magnitude) / 65536.0f;
    // An all-zero table has no peak to scale to.
    if (peak == 1.0f || magnitude == 0)
        return;
    const float scale = 1.0f / peak;
    for (SInt32& s : samples)
        s = TruncToSInt32(static_cast<long double>(s) * scale);
}

void WaveTable::Distort(float amount) {
    if (amount == 0)
        return;
    const long double a = amount;
    for (SInt32& s : samples) {
        const long double v = s;
        if (amount < 0) {
            const long double u = v / 65536;
            // A cubic that keeps 0 and both full heights in place and pulls the values between
            // towards 0: with amount -0.5, a height of 0.5 becomes 0.3125.
            s = RoundHalfUpToSInt32((-a * u * u * u + (1 + a) * u) * 65536);
        } else if (s > 0) {
            // Lifts towards full height, with the steeper line through 0 as the limit for small
            // samples. With amount 0.5, 16384 gives 40960 and 32768, and the smaller is kept;
            // 65536 stays. Negative samples mirror this.
            s = std::min(TruncToSInt32(v * (1 - a) + a * 65536), TruncToSInt32(v * (2 * a + 1)));
        } else if (s < 0) {
            s = std::max(TruncToSInt32(v * (1 - a) - a * 65536), TruncToSInt32(v * (2 * a + 1)));
        }
    }
}

float WaveFormValue(WaveForm form, float phase) {
    // The phase is in radians here, not degrees, and forms that are not harmonic sums give 0.
    double v;
    return Harmonic(form, phase, v) ? static_cast<float>(v) : 0.0f;
}

void BreakOnce() {
    if (!gBrokeOnce)
        gBrokeOnce = true;
}

ZKT_END_NAMESPACE
