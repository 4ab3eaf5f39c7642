#include "LookupTables.h"

#include "FloatToInt.h"

#include <algorithm>
#include <cmath>

ZKT_BEGIN_NAMESPACE

namespace {

constexpr float kPi = 3.1415927f;

// The 16.16 value of a function value first rounded to a float.
SInt32 FloatFixed(long double v) {
    return RoundHalfUpToSInt32(static_cast<long double>(static_cast<float>(v)) * 65536.0L);
}

template <class Fn>
void FillFloatDomain(FloatDomainLookup& t, float step, float reciprocal, float offset, Fn fn) {
    for (int i = 0; i <= 400; ++i)
        t.entries[i] = FloatFixed(fn(i));
    t.entries[401] = t.entries[400];
    t.step = step;
    t.reciprocal = reciprocal;
    t.offset = offset;
    t.filled = true;
}

long double SignedRatio(int i, int half) {
    return std::min(1.0L, static_cast<long double>(i - half) / half);
}

// Degrees are radians times the float k180Pi, kept at full precision until
// the conversion.
long double Degrees(long double radians) {
    return radians * static_cast<long double>(k180Pi);
}

template <int Count, class Fn> void FillFixed(FixedLookupTable<Count>& t, Fn fn) {
    for (int i = 0; i < Count; ++i)
        t.entries[i] = fn(i);
    t.entries[Count] = t.entries[Count - 1];
    t.filled = true;
}

} // namespace

const float kTwoPi = kPi * 2;
const float kPi180 = kPi / 180;
const float kPi2 = kPi / 2;
const float k180Pi = 180 / kPi;

ArcCosLookup gArcCos;
ArcSinLookup gArcSin;
ArcTanLookup gArcTan;

Fix24ArcTanLookupDegrees gFix24ArcTanDegrees;
FixedArcTanLookupDegrees gFixedArcTanDegrees;
FixedArcCosLookupDegrees gFixedArcCosDegrees;
FixedArcSinLookupRadians gFixedArcSinRadians;
FixedArcSinLookupDegrees gFixedArcSinDegrees;
Fix24ArcSinLookupDegrees gArcSinDegrees;

IntToFloatConverter gIntToFloat;

namespace {
IntToFloatConverter gPixelCenterTable;
}

// Hot in the sphere and curl loops; its speed swings with where its
// rounding-mode switches fall in the instruction cache, so it starts on a
// cache line of its own.
__attribute__((aligned(64))) float FloatDomainLookup::Lookup(float t) const {
    SInt32 k = RoundHalfUpToSInt32((static_cast<long double>(t) + offset) * reciprocal * 65536.0L);
    // The guard entry lets the top of the domain read one further.
    k = std::clamp<SInt32>(k, 0, 400 << 16);
    const SInt32 i = k >> 16;
    const SInt32 f = (k & 0xFFFF) >> 8;
    return static_cast<float>((f * entries[i + 1] + (256 - f) * entries[i]) >> 8) / 65536.0f;
}

void ArcCosLookup::Initialize() {
    if (filled)
        return;
    FillFloatDomain(*this, 0.005f, 200.0f, 1.0f,
                    [](int i) { return std::acos(SignedRatio(i, 200)); });
}

void ArcSinLookup::Initialize() {
    if (filled)
        return;
    FillFloatDomain(*this, 0.005f, 200.0f, 1.0f,
                    [](int i) { return std::asin(SignedRatio(i, 200)); });
}

void ArcTanLookup::Initialize() {
    if (filled)
        return;
    FillFloatDomain(*this, 0.0025f, 400.0f, 0.0f, [](int i) {
        return std::atan(std::min(1.0L, static_cast<long double>(i) / 400));
    });
}

void Fix24ArcTanLookupDegrees::Initialize() {
    if (filled)
        return;
    FillFixed(*this, [](int i) {
        return TruncToSInt32(Degrees(std::atan(static_cast<long double>(i) / 256)) * 256.0L);
    });
}

void FixedArcTanLookupDegrees::Initialize() {
    if (filled)
        return;
    FillFixed(*this, [](int i) {
        return RoundHalfUpToSInt32(Degrees(std::atan(static_cast<long double>(i) / 256)) *
                                   65536.0L);
    });
}

void FixedArcCosLookupDegrees::Initialize() {
    if (filled)
        return;
    FillFixed(*this, [](int i) {
        return RoundHalfUpToSInt32(Degrees(std::acos(SignedRatio(i, 256))) * 65536.0L);
    });
    unit = 65536;
}

void FixedArcSinLookupRadians::Initialize() {
    if (filled)
        return;
    FillFixed(*this,
              [](int i) { return RoundHalfUpToSInt32(std::asin(SignedRatio(i, 256)) * 65536.0L); });
    unit = 65536;
}

namespace {
void FillIntToFloat(IntToFloatConverter& t, float shift) {
    t.count = 5000;
    t.capacity = IntToFloatConverter::kEntries;
    t.entries = t.storage;
    for (int i = 0; i < IntToFloatConverter::kEntries; ++i)
        t.storage[i] = static_cast<float>(i) + shift;
    t.filled = true;
}
} // namespace

void IntToFloatConverter::Initialize() {
    if (filled)
        return;
    FillIntToFloat(*this, 0.0f);
}

const IntToFloatConverter& InitPixelCenterTable() {
    if (!gPixelCenterTable.filled)
        FillIntToFloat(gPixelCenterTable, 0.5f);
    return gPixelCenterTable;
}

float ArcTan2(float y, float x) {
    const bool yNegative = y < 0;
    const bool xNegative = x < 0;
    y = std::fabs(y);
    x = std::fabs(x);
    float r;
    if (y <= x)
        r = x <= 0 ? 0.0f : gArcTan.Lookup(y / x);
    else
        r = kPi2 - gArcTan.Lookup(x / y);
    if (xNegative)
        r = kPi - r;
    if (yNegative)
        r = -r;
    return r;
}

SInt32 FixedDivide(SInt32 a, SInt32 b) {
    const UInt32 ub = static_cast<UInt32>(b);
    const UInt32 ua = static_cast<UInt32>(a);
    if (b == 0)
        return a > 0 ? INT32_MAX : (a < 0 ? INT32_MIN : 0);
    if (ub < 0x4000)
        return static_cast<SInt32>(ua << 16) / b;
    if (ub < 0x10000)
        return static_cast<SInt32>(ua * 16384u) / static_cast<SInt32>((ub + 3) >> 2);
    if (ub < 0x40000)
        return static_cast<SInt32>(ua * 4096u) / static_cast<SInt32>((ub + 15) >> 4);
    // scaled is a whole number of at most 2^47, so the quotient is either
    // whole or at least 1/|b| from every whole number: a double's rounding
    // never crosses one, and it truncates as the exact quotient does.
    const float scaled = static_cast<float>(a * 65536.0);
    const double q = static_cast<double>(scaled) / static_cast<double>(b);
    if (q >= 2147483647.0)
        return INT32_MAX;
    if (q <= -2147483648.0)
        return INT32_MIN;
    return static_cast<SInt32>(q);
}

ZKT_END_NAMESPACE
