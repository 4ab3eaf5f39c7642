/*
 * Builds tables of scale factors and applies a circular one to an image's alpha by angle and
 * distance. Init or Setup fills a table with a start value, the Add methods change the float
 * entries, and BuildFixedTable closes and converts them. ValueAtAngle and ScaleWorld read only the
 * converted copy, so changes made afterwards have no effect until it is built again. The centre
 * and stretch must also be set before ScaleWorld if the defaults do not fit.
 */
#include "ScaleMaps.h"

#include "foundation/FixedMath.h"
#include "foundation/FixedSqrt.h"
#include "foundation/FloatToInt.h"
#include "foundation/LookupTables.h"
#include "foundation/MinMax.h"
#include "image/ChannelProcessMap.h"
#include "image/PixWorld.h"
#include "jobs/Host.h"
#include "jobs/LensFlareTestParms.h"

#include <algorithm>
#include <cmath>

ZKT_BEGIN_NAMESPACE

namespace {

constexpr double kFullTurn = 6.28318530717958647692;
constexpr long kQuarterDegrees = 1440;

SInt32 FloatToFix24(double v) {
    return TruncToSInt32((long double)v * 256.0L);
}

// The 24.8 value in sixteenths of a pixel, squared.
SInt64 Fix24Square(SInt32 v) {
    // One pixel is 256 in 24.8 and 16 here, so its square is 256: squared pixels again carry eight
    // fraction bits.
    const SInt64 s = v >> 4;
    return s * s;
}

} // namespace

void LinearScaleMap::Init(long count, float value, bool wraps, Host* host) {
    const long n = std::max(count, 1L);
    fCount = (unsigned long)n;
    // Room for the closing entries: a circular table of 1440 has length 1442, any other has one
    // extra entry. Earlier bumps are discarded.
    fLength = fCount + (wraps ? 2 : 1);
    fWraps = wraps;
    fTable.assign(fLength + 1, 0.0f);
    fFixed.assign(fLength + 1, 0);
    std::fill(fTable.begin(), fTable.begin() + long(fLength), value);
    fHost = host;
}

void LinearScaleMap::AddConstant(float amount) {
    for (unsigned long i = 0; i < fCount && i < fTable.size(); ++i)
        fTable[i] += amount;
}

void LinearScaleMap::AddBump(float amount, float centre, float softness, float width) {
    if (softness > 1.0f || width < 0.0f)
        return;
    // Below 0.5 softness sets the width of a straight-sided bump. From 0.5 up the half width is
    // fixed and softness sets the exponent, from 1 at 0.5 to 51 at 1. The added 0.01 keeps both
    // divisors above zero.
    if (softness <= 0.0f)
        AddConstant(amount);
    else if (softness < 0.5f)
        AddShapedBump(amount, centre, 0.51f * width / (softness + 0.01f), 1.0f);
    else
        AddShapedBump(amount, centre, 0.5f * width, 0.51f / (1.01f - softness));
}

void LinearScaleMap::AddShapedBump(float amount, float centre, float halfWidth, float exponent) {
    if (fTable.empty())
        return;
    const float c = AngleToPosition(centre);
    // The lower limit keeps w, the divisor below, from being zero when the width is 0.
    const float w = Max(0.5f, AngleToPosition(halfWidth));
    const long n = long(fCount), length = long(fLength);
    // Positions below -N or beyond 2N + 1 reach no entry.
    const long first = std::max<long>(FloorToInt(c - w) + 1L, -n);
    const long last = std::min<long>(long(CeilToInt(c + w)) - 1L, 2 * n + 1);
    // Only positions strictly inside c - w to c + w are visited, so t stays positive. With c = 10,
    // w = 2, exponent 1 and amount 0.2, entries 9, 10 and 11 gain 0.1, 0.2 and 0.1.
    for (long i = first; i <= last; ++i) {
        // Folds one turn: with 1440 entries, -1 becomes 1439 and 1441 becomes 1. Hits on the
        // closing entries are overwritten by BuildFixedTable.
        const long k = i < 0 ? i + n : (i >= n ? i - n : i);
        if (k < 0 || k >= length)
            continue;
        const float t = 1.0f - Abs(float(i) - c) / w;
        fTable[size_t(k)] += float(double(amount) * std::pow(double(t), double(exponent)));
    }
}

float LinearScaleMap::AngleToPosition(float angle) const {
    return float(double(fCount) * double(angle) / kFullTurn);
}

void LinearScaleMap::BuildFixedTable() {
    if (fLength < 2)
        return;
    // Entry 0 must be copied before the last entry repeats it, so that interpolation past entry
    // 1439 runs back to the start.
    if (fWraps)
        fTable[fCount] = fTable[0];
    fTable[fLength - 1] = fTable[fLength - 2];
    for (unsigned long i = 0; i < fLength; ++i) {
        // Clamping waits until here, so overlapping bumps may pass 1 or fall below 0 and still
        // cancel out. Full strength becomes exactly 0x10000, which ScaleWorld tests for.
        const float v = fTable[i];
        fFixed[i] = v < 0.0f ? 0 : (v >= 1.0f ? 0x10000 : FloatToFixed(v));
    }
}

AngularScaleMap::AngularScaleMap() {
    FillFix24ArcTanTable();
}

void AngularScaleMap::Setup(float value, Host* host, float inner, float radius, float outer,
                            bool uniform) {
    // Restarts the table, so bumps have to be added after Setup.
    Init(kQuarterDegrees, value, true, host);
    fInnerRadius = FloatToFix24(inner);
    fRadius = Max(FloatToFix24(radius), fInnerRadius);
    fOuterRadius = Max(fRadius, FloatToFix24(outer));
    fInnerWidth = SInt32(SInt64(fRadius) - fInnerRadius);
    fOuterWidth = SInt32(SInt64(fOuterRadius) - fRadius);
    fUniform = uniform;
}

void AngularScaleMap::SetCenter(const FixedPoint& centre) {
    fCenterX = centre.x >> 8;
    fCenterY = centre.y >> 8;
}

void AngularScaleMap::SetStretch(float xScale, float yScale) {
    fXScale = xScale;
    fYScale = yScale;
}

SInt32 AngularScaleMap::ValueAtAngle(SInt32 angle) const {
    if (fFixed.size() < size_t(kQuarterDegrees) + 2)
        return 0;
    // An entry spans 64 angle units. Angle 100 gives entry 1 plus 36/64 of the step to entry 2;
    // the largest angle, 92159, reads entries 1439 and 1440.
    const UInt32 a = UInt32(std::clamp<SInt32>(angle, 0, kFix24Degrees360 - 1));
    const UInt32 i = a / 64, f = a & 63;
    return fFixed[i] + (((fFixed[i + 1] - fFixed[i]) * SInt32(f)) >> 6);
}

void AngularScaleMap::ScaleWorld(const PixWorld& world, float gamma, long bias) {
    if (fFixed.size() < size_t(kQuarterDegrees) + 2)
        return;
#if ZKT_IS_16BIT
    // Full scale 0x8000 shifted by 3 is 4096, the last of 4097 levels.
    constexpr int kLevels = 4097, kShift = 3;
#else
    constexpr int kLevels = 256, kShift = 0;
#endif
    constexpr SInt32 kMax = kEngineChannelMax;
    SInt32 levels[kLevels];
    MakeLevelsGammaLookup(gamma, 0.0f, 1.0f, levels, kLevels, kMax);

    const SInt32 width = world.Width(), height = world.Height();
    fColumnOffsets.assign(size_t(std::max<SInt32>(width, 0)), 0);
    fColumnSquares.assign(size_t(std::max<SInt32>(width, 0)), 0);
    const double aspect = fHost ? double(fHost->GetPixelAspect()) : 1.0;
    for (SInt32 x = 0; x < width; ++x) {
        const SInt64 dx = SInt64(FloatToFix24(x + 0.5)) - fCenterX;
        // Measured from pixel centres, once per column, since the values hold for every row. The
        // stretch must not be 0.
        fColumnOffsets[size_t(x)] = TruncToSInt32((long double)dx * aspect / fXScale);
        fColumnSquares[size_t(x)] = Fix24Square(fColumnOffsets[size_t(x)]);
    }
    const bool fadeOut = gLensFlareTestParms[2].load(std::memory_order_relaxed) == 0;
    for (SInt32 y = 0; y < height; ++y) {
        const SInt64 rowOffset = SInt64(FloatToFix24(y + 0.5)) - fCenterY;
        const SInt32 dy = TruncToSInt32((long double)rowOffset / fYScale);
        const SInt64 rowSquare = Fix24Square(dy);
        EnginePixel* p = world.Line(y).Start();
        for (SInt32 x = 0; x < width; ++x, ++p) {
            SInt32 alpha = p->alpha;
            // Empty pixels are skipped, so neither bias nor gamma can make them visible.
            if (alpha == 0)
                continue;
            SInt32 angle = Fix24ArcTan2Degrees(dy, fColumnOffsets[size_t(x)]);
            if (angle < 0)
                angle += kFix24Degrees360;
            SInt64 v = ValueAtAngle(angle);
            if (!fUniform) {
                const SInt64 r = FixedSqrt64(UInt64(rowSquare + fColumnSquares[size_t(x)]));
                if (r < fRadius) {
                    if (r <= fInnerRadius) {
                        v = 0x10000;
                    } else {
                        // Blends from full strength to the table value. With inner 10, radius 50,
                        // r = 30 and v = 0.25, t is 0.5 and v becomes 0.625. The width cannot be 0
                        // here, as r lies strictly between the two radii.
                        const SInt64 t = FixedDivide(SInt32(r - fInnerRadius), fInnerWidth);
                        v = 0x10000 - (((0x10000 - v) * t) >> 16);
                    }
                } else if (r > fOuterRadius) {
                    v = 0;
                } else if (fadeOut && fOuterWidth != 0) {
                    // Coinciding radii leave the pixel at the radius at full strength.
                    const SInt64 t = FixedDivide(SInt32(fOuterRadius - r), fOuterWidth);
                    // With radius 50, outer 90 and r = 60, t is 0.75, so 0.5 drops to 0.375.
                    v = (v * t) >> 16;
                }
            }
            if (v == 0)
                alpha = 0;
            else if (v != 0x10000)
                alpha = SInt32((SInt64(alpha) * v) >> 16);
            // Bias comes after scaling, so it can lift a pixel whose factor was 0.
            if (bias != 0)
                alpha = SInt32(std::clamp<SInt64>(SInt64(alpha) + bias, 0, kMax));
            p->alpha = EngineChannel(levels[Min(alpha, kMax) >> kShift]);
        }
    }
}

ZKT_END_NAMESPACE
