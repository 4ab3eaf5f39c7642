/*
 * Lights a rippled surface from tables made once in the constructor. One pair of tables holds the
 * front and back light levels along the wave, a trapezoid-shaped highlight placed by the wave's
 * slope and then smoothed; another holds a weight for each direction and which of the two levels
 * applies there. Interpolate reads a level table at a fixed-point angle, and Shade combines a
 * front and a back level with the direction's weight. The scalar fields are set before the tables,
 * which are computed from them.
 */
#include "WaveLight.h"

#include "foundation/ArrayUtilities.h"
#include "foundation/FloatToInt.h"
#include "foundation/PositiveModulo.h"

#include <algorithm>
#include <cmath>

ZKT_BEGIN_NAMESPACE

namespace {

constexpr double kPi = 3.14159265358979323846;

// Into [0, 360), a negative angle as 360 - fmod(-a, 360).
double Reduce360(double a) {
    return a < 0 ? 360.0 - std::fmod(-a, 360.0) : std::fmod(a, 360.0);
}

} // namespace

float RippleWaveLookup(const WaveTable& wave, float phase) {
    // A non-finite phase reads the wave at 0, as it could not be converted to an integer.
    double p = std::isfinite(phase) ? phase : 0.0;
    if (std::fabs(p) > 32000.0)
        p = p < 0 ? 360.0 - std::fmod(-p, 360.0) - 0.01 : std::fmod(p, 360.0);
    constexpr int64_t period = int64_t(360) * 65536;
    int64_t q = TruncToSInt64(p * 65536.0 + 0.5);
    q %= period;
    if (q < 0)
        q += period;
    // The phase is in degrees with 16 fraction bits, of which the top 8 weigh the two neighbours:
    // 90.25 gives index 90 and weight 64. Index 359 reads sample 360, so the table needs an entry
    // past the full turn.
    const int64_t index = q >> 16, weight = (q & 0xFFFF) >> 8;
    const int64_t v =
        ((256 - weight) * wave.samples[index] + weight * wave.samples[index + 1]) >> 8;
    return float(double(v) / 65536.0);
}

WaveLight::WaveLight(float amount, float lightPhase, float highlightWidth, float fallWidth,
                     float riseWidth, float lightDirection, float directionality, float curvature,
                     float exponentModifier, float backBrightness, const WaveTable* wave,
                     float wavePhase, float smoothing) {
    fAmount = TruncToSInt32(amount);
#if ZKT_IS_16BIT
    fAmount = SInt32(std::clamp<int64_t>(int64_t(fAmount) * 128, INT32_MIN, INT32_MAX));
#endif
    const float D = directionality / 100.0f;
    // An S-curve from 0 to 1 that moves the two highlight centres apart: directionality 50 gives E
    // = 0.5 and 45 degrees each way, 100 gives 90 each way, half a turn in all.
    const float E = 3 * D * D - 2 * D * D * D;
    const float F = 90.0f * E;
    fFrontCentre = lightPhase + F;
    fBackCentre = lightPhase - F;
    // Widths are percentages of a turn. A highlight of 10 is 36 degrees, from 162 to 198; with a
    // rise and a fall of 5 the light starts at 144 and ends at 216.
    fHighlightWidth = highlightWidth * 3.6f;
    fPlateauStart = 180.0f - fHighlightWidth / 2;
    fPlateauEnd = 180.0f + fHighlightWidth / 2;
    fFallWidth = fallWidth * 3.6f;
    fRiseWidth = riseWidth * 3.6f;
    fRiseStart = fPlateauStart - fRiseWidth;
    fFallEnd = fPlateauEnd + fFallWidth;
    fDirectional = directionality != 0.0f;
    // The two factors add up to 1, so the ramp runs from 0 to 1 whatever the curvature. At
    // curvature 50 its midpoint rises from 0.5 to 0.625.
    fEdgeLinear = 1.0f + curvature / 100.0f;
    fEdgeSquare = -curvature / 100.0f;

    if (fDirectional) {
        const double G = directionality / 10.0;
        const double U = (exponentModifier * E / 50.0 + 1.0) * G;
        const double back = backBrightness == 100.0f
                                ? 1.0
                                : std::min(std::max(1.0 - std::max(backBrightness / 100.0, 0.0) *
                                                              directionality / 25.0,
                                                    0.0) *
                                               (1.0 - E),
                                           1.0);
        const double turn = std::isfinite(lightDirection) ? std::fmod(lightDirection, 360.0) : 0;
        for (int i = 0; i < kEntries; ++i) {
            double I = i + turn;
            while (I > 180.0)
                I -= 360.0;
            while (I < -180.0)
                I += 360.0;
            const double K = I * kPi / 180.0;
            // Equals 1 along the light's axis on both sides and falls to 0.05 / 2.05 across it, so
            // it stays above 0. The sign of cos(K) then tells front from back.
            const double N = (std::cos(2 * K) + 1.05) / 2.05;
            double value;
            if (std::cos(K) > 0) {
                value = std::pow(N, G);
                fFacing[i] = 1;
            } else {
                value = back * std::pow(std::fabs(N), U);
                fFacing[i] = 0;
            }
            SInt32 v = TruncToSInt32(value * 65536.0 + 0.5);
#if ZKT_IS_16BIT
            // The 16-bit build keeps the weights with 14 fraction bits, so 1.0 is 16384; Shade's
            // shift by 14 depends on it.
            v >>= 2;
#endif
            fDirectionValues[i] = v;
        }
        // Copies of the first entry, so that interpolating from the last one wraps round.
        fDirectionValues[kEntries] = fDirectionValues[kEntries + 1] = fDirectionValues[0];
        fFacing[kEntries] = fFacing[0];
    }

    for (int i = 0; i < kEntries; ++i) {
        const float p = float(i) + wavePhase;
        const float w = wave ? RippleWaveLookup(*wave, p) : 0.0f;
        const float before = wave ? RippleWaveLookup(*wave, p - 0.1f) : 0.0f;
        // Recovers the wave's angle from its height, negative where the wave rises. For a sine at
        // phase 30 the height 0.5 gives 60, rising makes it -60, and adding 90 returns 30. The
        // clamp keeps acos from giving a NaN for heights beyond 1.
        double a = std::acos(std::clamp(double(w), -1.0, 1.0)) * 180.0 / kPi;
        if (before < w)
            a = -a;
        const float angle = float(a - wavePhase + 90.0);
        fFrontValues[i] = FrontLevel(angle);
        fBackValues[i] = BackLevel(angle);
    }
    fFrontValues[kEntries] = fFrontValues[kEntries + 1] = fFrontValues[0];
    fBackValues[kEntries] = fBackValues[kEntries + 1] = fBackValues[0];
    SmoothArray(fFrontValues, smoothing, kEntries, true);
    SmoothArray(fBackValues, smoothing, kEntries, true);
    // Smoothing can change entry 0, so the last copy is taken again.
    fFrontValues[kEntries + 1] = fFrontValues[0];
    fBackValues[kEntries + 1] = fBackValues[0];
}

SInt32 WaveLight::Level(float angle, float centre) const {
    if (fAmount == 0)
        return 0;
    const double e = std::fabs(Reduce360(double(angle) + centre));
    double g;
    // The limits are exclusive, so a rise or fall width of 0 never reaches its division below.
    if (!(e < fFallEnd) || !(e > fRiseStart))
        return 0;
    if (e < fPlateauStart)
        g = (e - fRiseStart) / fRiseWidth;
    else if (e <= fPlateauEnd)
        return fAmount;
    else
        g = (fFallEnd - e) / fFallWidth;
    // A curvature above 100 would overshoot the full amount partway up the ramp; the clamp holds
    // it there.
    const double q = std::clamp(fEdgeSquare * g * g + fEdgeLinear * g, 0.0, 1.0);
    return TruncToSInt32(fAmount * q);
}

// The low 8 bits of the angle weigh the next entry: between 100 and 200, a fraction of 64 gives
// 125. The difference is taken in 64 bits so it can't overflow.
SInt32 WaveLight::Interpolate(const SInt32* values, SInt32 angle24) {
    const SInt32 a = PositiveModulo(angle24, SInt32(kEntries * 256));
    const SInt32 k = a >> 8;
    return SInt32(values[k] + ((int64_t(values[k + 1]) - values[k]) * (a & 0xFF) >> 8));
}

// Without directionality the back level is ignored and the direction tables, which are then not
// filled, are not read. Otherwise the weight is interpolated, but front or back is decided by the
// whole index alone.
SInt32 WaveLight::Shade(SInt32 front, SInt32 back, SInt32 angle) const {
    if (!fDirectional)
        return front;
    const SInt32 a = PositiveModulo(angle, SInt32(kEntries * 256));
    const SInt32 index = a >> 8;
    const int64_t d = fDirectionValues[index];
    const int64_t v = d + (((fDirectionValues[index + 1] - d) * (a & 0xFF)) >> 8);
    const int64_t level = fFacing[index] ? front : back;
#if ZKT_IS_16BIT
    return SInt32((level * v) >> 14);
#else
    return SInt32((level * v) >> 16);
#endif
}

ZKT_END_NAMESPACE
