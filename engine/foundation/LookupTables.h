// Fixed-point lookup tables of the inverse trigonometric functions, the
// integer-to-float table and the float constants shared by the renderers.
// The tables are constant-initialised empty and filled by their Initialize on
// the calling thread before any band job reads them; Initialize does nothing
// once a table is filled.
#pragma once

#include "ZktConfig.h"
#include "zktport/MacTypes.h"

#include <algorithm>

ZKT_BEGIN_NAMESPACE

// From pi = 3.1415927 as a float.
extern const float kTwoPi;
extern const float kPi180;
extern const float kPi2;
extern const float k180Pi;

// 401 values in 16.16 radians over the input domain, a guard copy of the last
// value, an unused slot, then the input step, its reciprocal and the input
// offset as floats.
struct FloatDomainLookup {
    SInt32 entries[403] = {};
    float step = 0;
    float reciprocal = 0;
    float offset = 0;
    bool filled = false;

    // Linear interpolation in 1/256 steps between neighbouring entries.
    // Inputs outside the domain read the nearest end of the table.
    float Lookup(float t) const;
};

// acos over -1 .. 1.
struct ArcCosLookup : FloatDomainLookup {
    void Initialize();
};
// asin over -1 .. 1.
struct ArcSinLookup : FloatDomainLookup {
    void Initialize();
};
// atan over 0 .. 1.
struct ArcTanLookup : FloatDomainLookup {
    void Initialize();
};

extern ArcCosLookup gArcCos;
extern ArcSinLookup gArcSin;
extern ArcTanLookup gArcTan;

// Header (count, capacity, filled flag, unit value, pointer) and count + 1
// entries directly behind it, the last a copy of entry count - 1 once filled.
template <int Count> struct FixedLookupTable {
    SInt32 count = Count;
    SInt32 capacity = Count + 2;
    bool filled = false;
    SInt32 unit = 0;
    SInt32* entries = storage;
    SInt32 storage[Count + 1] = {};

    constexpr FixedLookupTable() = default;
    FixedLookupTable(const FixedLookupTable&) = delete;
    FixedLookupTable& operator=(const FixedLookupTable&) = delete;
};

// atan(i / 256), i = 0 .. 256, in 24.8 degrees, truncated.
struct Fix24ArcTanLookupDegrees : FixedLookupTable<257> {
    void Initialize();
};
// atan(i / 256), i = 0 .. 256, in 16.16 degrees, rounded.
struct FixedArcTanLookupDegrees : FixedLookupTable<257> {
    void Initialize();
};
// acos((i - 256) / 256), i = 0 .. 513, in 16.16 degrees, rounded.
struct FixedArcCosLookupDegrees : FixedLookupTable<514> {
    void Initialize();
};
// asin((i - 256) / 256), i = 0 .. 513, in 16.16 radians, rounded.
struct FixedArcSinLookupRadians : FixedLookupTable<514> {
    void Initialize();
    // asin of the 16.16 ratio q, linear between entries, into *out; returns
    // the fraction q & 255. Ratios beyond +-1 read the end entries.
    SInt32 Lookup(SInt32 q, SInt32* out) const {
        const SInt32 n = std::clamp<SInt32>((q + unit) >> 8, 0, count - 1);
        const SInt32 f = q & 255;
        const SInt64 a = entries[n], b = entries[n + 1];
        *out = SInt32(a + (((b - a) * f) >> 8));
        return f;
    }
};
// Reserved storage: the engine neither fills nor reads these two.
struct FixedArcSinLookupDegrees : FixedLookupTable<514> {};
struct Fix24ArcSinLookupDegrees : FixedLookupTable<257> {};

extern Fix24ArcTanLookupDegrees gFix24ArcTanDegrees;
extern FixedArcTanLookupDegrees gFixedArcTanDegrees;
extern FixedArcCosLookupDegrees gFixedArcCosDegrees;
extern FixedArcSinLookupRadians gFixedArcSinRadians;
extern FixedArcSinLookupDegrees gFixedArcSinDegrees;
extern Fix24ArcSinLookupDegrees gArcSinDegrees;

// Small integers as floats: entry i = i for i = 0 .. 5001.
struct IntToFloatConverter {
    static constexpr int kEntries = 5002;

    SInt32 count = 0;
    SInt32 capacity = 0;
    bool filled = false;
    float* entries = nullptr;
    float storage[kEntries] = {};

    constexpr IntToFloatConverter() = default;
    IntToFloatConverter(const IntToFloatConverter&) = delete;
    IntToFloatConverter& operator=(const IntToFloatConverter&) = delete;

    void Initialize();
};

extern IntToFloatConverter gIntToFloat;

// Fills (once) and answers the engine's pixel-centre table: entry i = i + 0.5.
const IntToFloatConverter& InitPixelCenterTable();

// atan2(y, x) in radians, -pi .. pi, from gArcTan (which must be filled).
float ArcTan2(float y, float x);

// a * 65536 / b as a 16.16 quotient, trading a little precision of b for
// headroom in a. A zero divisor saturates toward the sign of a.
SInt32 FixedDivide(SInt32 a, SInt32 b);

ZKT_END_NAMESPACE
