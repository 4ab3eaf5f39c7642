// Small numeric routines over arrays that shape kernels, ramps and lookup
// tables. Unless said otherwise a routine works in place, float results
// become integers by truncation toward zero, and a count of 0 or less does
// nothing.
#pragma once

#include "ZktConfig.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

// A double truncated toward zero into 32 bits; out-of-range values saturate
// and a NaN gives 0.
SInt32 TruncToInt(double v);

#if ZKT_IS_16BIT
typedef UInt16 ColorArrayValue; // channel values 0..32768
#else
typedef UInt8 ColorArrayValue; // channel values 0..255
#endif

// Smoothing.
// Smooths values[0 .. count] (count + 1 values); amount is clamped to 0..2.
// Up to 1 three taps, with or without wrap-around; above 1 five taps, and
// only with wrap-around (without it the values stay).
void SmoothArray(SInt32* values, float amount, SInt32 count, bool wrap);
// Box smoothing with a fractional radius (at most count / 2), renormalised
// at the ends; a radius below 1 leaves the values.
void SmoothUnwrappedArray(float* values, float radius, SInt32 count);
// SmoothUnwrappedArray over channel values, clamped to the channel range.
void SmoothUnwrappedColorArray(ColorArrayValue* values, float radius, SInt32 count);

// Rescaling and quantising.
// Each value becomes the nearest multiple of step (halves away from zero).
void QuantizeArray(SInt32* values, SInt32 count, SInt32 step);
// Reduces a falling profile (100 down to 0) to at most 100 / step levels.
void ResampleArray(SInt32* values, SInt32 count, SInt32 step);
// Scales the values so the largest (at least 0) becomes target.
void NormalizeArrayToMaximum(SInt32* values, SInt32 count, SInt32 target);
// values[i] = values[i] * factors[i] >> 8 (factors in 8.8 fixed point).
void ScaleArray(SInt32* values, const SInt32* factors, SInt32 count);
// values[i] = values[i] * factors[i] >> shift: a 32-bit product (wrapping)
// and an arithmetic shift.
void ScaleArray(SInt32* values, const SInt32* factors, SInt32 count, UInt32 shift);
// Division of sums by a constant as a multiply and shift: quotient =
// floor(2^shift / divisor), scaledRemainder = (2^shift mod divisor) * range.
// A sum x <= range is then (x * quotient + scaledRemainder) >> shift; when
// the remainder term could carry a sum past its true quotient that is no
// longer exact and *exact is cleared (otherwise left as the caller set it).
// A zero divisor is never exact.
void ComputeFixedReciprocal(UInt32 divisor, SInt32 range, UInt32 shift, SInt32* quotient,
                            UInt32* scaledRemainder, bool* exact);
// The value at |position|, linear between entries; the caller keeps the
// position's next entry inside the array.
SInt32 InterpolateArrayValue(const SInt32* values, float position, SInt32 count);
// Zeroes every value whose index is not a multiple of n, except the last.
void ThinArray(SInt32* values, SInt32 count, SInt32 n);
// Zeroes every value whose index - offset is not a multiple of n.
void ThinArrayWithOffset(SInt32* values, SInt32 count, SInt32 n, SInt32 offset);

// Mixing and clamping.
// out = weight * b + (1 - weight) * a.
void InterpolateArrays(const SInt32* a, const SInt32* b, SInt32* out, SInt32 count, float weight);
// out = ((256 - weight) * a + weight * b) >> 8; out may be a or b.
void InterpolateArraysFixed(const SInt32* a, const SInt32* b, SInt32* out, int count, int weight);
// Keeps every value within limit of the reference at the same index.
void ClampArrayToReference(SInt32* values, const SInt32* reference, SInt32 limit, SInt32 count);

// When a < b, widens [low, high] to take in [a, b].
template <class T> inline void ExtendRange(T& low, T& high, T a, T b) {
    if (a < b) {
        if (a < low)
            low = a;
        if (b > high)
            high = b;
    }
}

// While the two are equal, moves them apart by a step that doubles each
// time. A zero step cannot separate them and changes nothing.
void SeparateEqualValues(float* a, float* b, float step);

// The smallest value not yet marked (ties to the lower index; values above
// 1e20 are never taken), whose mark is then set. 1e20 when nothing is left.
float TakeSmallestUnmarked(const float* values, unsigned char* marks, SInt32 count);

// Tables.
// 256 entries of the levels-and-gamma curve (0..255); with invert, each
// entry becomes 128 minus it.
void MakeLevelsGammaTable(float gamma, float black, float white, SInt32* table, bool invert);

// Up to 16 values rising evenly from 0 to 1.
struct UnitRamp {
    float values[16];
    SInt32 count;

    // Entries i / (count - 1); the count is cut to 0..16, and a single
    // entry is 0.
    void FillUnitRamp(SInt32 n);
};

// The start and end of two quantities along one line.
struct LineEndValues {
    SInt32 values[4];

    void SetLineEndValues(SInt32 a, SInt32 b, SInt32 c, SInt32 d);
};

// A linear ramp between two points, clamped to their values outside them,
// in 24.8 fixed point.
class ClippedSawtooth {
public:
    ClippedSawtooth(float xa, float ya, float xb, float yb);

    SInt32 GetValue(SInt32 x) const;

    SInt32 fX0, fX1, fDeltaX;
    SInt32 fY0, fY1, fDeltaY;
};

ZKT_END_NAMESPACE
