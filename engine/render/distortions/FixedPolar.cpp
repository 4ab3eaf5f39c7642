/*
 * Turns offsets into directions and angles, and directions back into points, by fixed-point
 * arithmetic and table lookup. An angle comes from folding both coordinates into one octant, where
 * the ratio lies in 0 .. 1; a direction comes from dividing the offset by its radius. The angle
 * lookup fills its own table on demand, but a wave table must be filled before it is read.
 */
#include "FixedPolar.h"

#include "foundation/FloatToInt.h"
#include "foundation/LookupTables.h"
#include "foundation/PositiveModulo.h"

#include <cstdint>
#include <mutex>

ZKT_BEGIN_NAMESPACE

namespace {

// The table at a 16.16 ratio of 0 .. 1.
SInt32 ArcTanAtRatio(SInt32 ratio) {
    // Eight bits index and eight interpolate: 0x8040 lies a quarter of the way from entry 128 to
    // 129. The full ratio 0x10000 still reads entry 257.
    const SInt32* t = gFix24ArcTanDegrees.entries;
    ratio = ratio < 0 ? 0 : (ratio > 0x10000 ? 0x10000 : ratio);
    const SInt32 k = ratio >> 8, f = ratio & 0xFF;
    return t[k] + (((t[k + 1] - t[k]) * f) >> 8);
}

SInt32 ArcTanOf(SInt32 n, SInt32 d) {
    return ArcTanAtRatio(FixedDivide(n, d));
}

// A divisor made non-zero by adding 1; the largest stays as it is (the
// ratio does not change by it).
SInt32 PlusOne(SInt32 v) {
    return v < INT32_MAX ? v + 1 : v;
}

} // namespace

void FillDistortionTables() {
    static std::once_flag once;
    std::call_once(once, [] {
        FillFix24ArcTanTable();
        MakeWavetable(gSineWaveTable, kSineWave, false);
        gArcTan.Initialize();
        gArcCos.Initialize();
    });
}

void FillFix24ArcTanTable() {
    static const bool filled = [] {
        gFix24ArcTanDegrees.Initialize();
        return true;
    }();
    (void)filled;
}

SInt32 Fix24ArcTan2Degrees(SInt32 y, SInt32 x) {
    FillFix24ArcTanTable();
    const SInt32 ay = y < 0 ? SInt32(0u - UInt32(y)) : y;
    const SInt32 ax = x < 0 ? SInt32(0u - UInt32(x)) : x;
    // The divisor that may be 0 gets 1 added.
    if (y >= 0) {
        // The smaller side is divided by the larger: y = 256, x = 0 gives 90 degrees minus the arc
        // tangent of 0, which is 23040.
        if (x >= 0)
            return y > x ? kFix24Degrees90 - ArcTanOf(x, y) : ArcTanOf(y, PlusOne(x));
        return y > ax ? kFix24Degrees90 + ArcTanOf(ax, y)
                      : kFix24Degrees180 - ArcTanOf(y, PlusOne(ax));
    }
    if (x >= 0)
        return ay > x ? ArcTanOf(x, ay) - kFix24Degrees90 : -ArcTanOf(ay, PlusOne(x));
    return ay > ax ? -kFix24Degrees90 - ArcTanOf(ax, ay)
                   : ArcTanOf(ay, PlusOne(ax)) - kFix24Degrees180;
}

SInt32 Fix24WaveLookup(SInt32 angle, const WaveTable* table) {
    const SInt32 a = PositiveModulo(angle, kFix24Degrees360);
    // k is at most 359, so the table needs a sample at 360.
    const SInt32 k = a >> 8, f = a & 0xFF;
    const SInt32* s = table->samples;
    return s[k] + ((s[k + 1] - s[k]) * f) / 256;
}

void Fix24PolarVector::SetDirection() {
    // Offsets beyond 2048 pixels pass 32 bits once shifted: 64-bit numerators.
    if (UInt32(radius) < 0x8000) {
        // The radius must not be 0 here. Horizontal 300 on radius 500 gives 39321, about 0.6.
        cosine = SInt32(int64_t(horizontal) * 65536 / radius);
        sine = SInt32(int64_t(vertical) * 65536 / radius);
    } else {
        cosine = SInt32(int64_t(horizontal) * 4096 / (radius >> 4));
        sine = SInt32(int64_t(vertical) * 4096 / (radius >> 4));
    }
}

void Fix24PolarVector::SetDirectionAndAngle() {
    SetDirection();
    angle = Fix24ArcTan2Degrees(vertical, horizontal);
}

void Fix24PolarToPoint(const Fixed24Point& centre, const Fix24PolarVector& direction,
                       Fixed24Point* out, SInt32 radius) {
    // The unsigned compare sends negative radii to floating point. Below 512 pixels radius >> 2
    // stays under 32768, so its product with 65536 still fits.
    if (UInt32(radius) < 0x20000) {
        out->h = (((radius >> 2) * direction.cosine) >> 14) + centre.h;
        out->v = (((radius >> 2) * direction.sine) >> 14) + centre.v;
    } else {
        const float q = float(radius) / 65536.0f;
        out->v = TruncToSInt32(float(direction.sine) * q) + centre.v;
        out->h = TruncToSInt32(float(direction.cosine) * q) + centre.h;
    }
}

ZKT_END_NAMESPACE
