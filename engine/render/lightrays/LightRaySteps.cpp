// The per-point steps of the scan-line map: a point keeps part of the light
// arriving from its neighbours nearer the centre and adds its own source
// light; the colour plane is carried the same way.
#include "LightRayMap.h"

#include "RayFixedPoint.h"

#include "foundation/FloatToInt.h"
#include "image/ChannelProcessMap.h"
#include "image/Float32Map.h"
#include "image/PixWorld.h"
#include "image/ProcessMap.h"
#include "render/lightrays/CarriedColors.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

// Turns a point's squared distance from the light centre into a persistence between 0 and 1, and
// that into a 16.16 step which moves the arriving light toward the point's own source light.
// ComputeCenterRows seeds the corners at the centre and runs PropagateFromColumn outward along the
// centre rows; PropagateFromCorner then relies on three finished neighbours nearer the centre.
// Light and colour are updated in place in mLightMap and mColorMap, so points must be visited from
// the centre outward. PositionHalfSteps yields the same steps a row at a time where distance alone
// decides them.
ZKT_BEGIN_NAMESPACE

using namespace lightrays;

namespace {

// The 16.16 step that a persistence leaves, inline for the per-point loops.
inline unsigned long FixedStep(float a) {
    // The step is what persistence leaves over: 0.75 gives 0x4000, so StepLight takes light 1000
    // with source 200 to 800. The clamp keeps a persistence outside 0 to 1 from moving light past
    // the source or away from it.
    return (unsigned long)std::clamp(Fixed16(double(1.0f - a)), 0L, 0x10000L);
}

// A point's share of an interpolation weight: the alpha times the weight,
// where 0x8000 counts as one.
UInt32 Effective(UInt32 alpha, UInt32 weight) {
    if (alpha == 0)
        return 0;
    if (weight == 0x8000)
        return alpha;
    // Because 0x8000 is one, the two weights of CarryTwo add up to two: an even split passes both
    // alphas whole, and a lone predecessor at 0x10000 counts with twice its alpha.
    return UInt32((uint64_t(alpha) * weight) >> 15);
}

} // namespace

void LightRayMap::PaintPersistence(long row, long col, long grey) const {
    // The light map lies on pixel corners, so a point can be one row or column past the last
    // pixel; such points are not painted.
    if (col < 0 || row < 0 || col >= mDestination->Width() || row >= mDestination->Height())
        return;
    const UInt8 g = UInt8(std::clamp(grey, 0L, 255L));
    const Pix32 p(255, g, g, g);
    mDestination->LineStart(SInt32(row))[col] = EnginePixel(p);
}

// Reads the table at a fractional position by linear interpolation: with entries 0.4 and 0.6 at 2
// and 3, position 2.25 gives 0.45. A null or empty table gives 0.
float LightRayMap::TableValue(float u) const {
    const float* T = mAttenuationTable;
    if (T == nullptr || mTableCount <= 0)
        return 0;
    // The cap comes before the conversion so that a huge position still fits the integer; the next
    // test then holds it at the last entry, where there is no following entry to blend with.
    unsigned long i = u > 0 ? (unsigned long)TruncToSInt64(double(std::min(u, 2.0e9f))) : 0;
    if (i > (unsigned long)mTableLast)
        i = (unsigned long)mTableLast;
    if (i < (unsigned long)mTableLast)
        return T[i] + (u - float(i)) * (T[i + 1] - T[i]);
    return T[i];
}

// Inline here so that the per-point loops below take it without a call.
inline float LightRayMap::CurveValue(float d2) const {
    float x = d2;
    // The holdout shifts where the curve starts. By distance, a radius of 4 turns squared distance
    // 100 into (10 - 4)² = 36; otherwise mHoldoutRadius2 is taken off the squared distance itself.
    // A negative radius in that second form adds it instead, except within squared distance 2.
    // Points inside a positive holdout end at 0, where curves 0 to 5 keep nothing of the arriving
    // light.
    if (mHoldoutRadius != 0) {
        if (mHoldoutByDistance) {
            const float t = std::sqrt(std::max(d2, 0.0f)) - mHoldoutRadius;
            x = t < 0 ? 0 : t * t;
        } else if (mHoldoutRadius > 0) {
            x = d2 - mHoldoutRadius2;
        } else if (d2 > 2.0f) {
            x = d2 + mHoldoutRadius2;
        }
    }
    x = std::max(x, 0.0f);
    const double g = double(mCurveStrength) + 1.0;
    // r is a scaled squared distance, so its square root grows with plain distance. A norm of 0 or
    // less gives r = 0 rather than a division by zero.
    const double r = mDistNorm > 0 ? double(x) * mCurveScale / mDistNorm : 0.0;
    const double n = double(mTableCount);
    double a;
    // Types 0 to 2 approach 1 exponentially, 3 to 5 grow without bound until the final cap, 6
    // ignores distance, and 13 and 14 read the table. Type 0 with strength 0 and r = 100 gives 1 -
    // exp(-0.8), about 0.55.
    switch (mCurveType) {
    case 0:
        a = 1.0 - std::exp(-r * g * 0.008);
        break;
    case 1:
        a = 1.0 - std::exp(std::sqrt(r) * g * -0.2);
        break;
    case 2:
        a = 1.0 - std::exp(std::sqrt(std::sqrt(r)) * g * -0.05 * 14.0);
        break;
    case 3:
        a = g * double(0.03f) * r;
        break;
    case 4:
        a = g * double(0.15f) * std::sqrt(r);
        break;
    case 5:
        a = g * double(0.3f) * std::sqrt(std::sqrt(r));
        break;
    case 6:
        a = mConstantPercent / 100.0;
        break;
    case 13:
        a = mDistNorm > 0
                ? TableValue(float(n * std::sqrt(double(x) / mDistNorm) * mConstantPercent / 10.0))
                : 0.0;
        break;
    case 14:
        a = mDistNorm > 0 ? TableValue(float(n * x * mCurveScale / 1000.0 / mDistNorm)) : 0.0;
        break;
    default:
        a = 0;
        break;
    }
    // The table modulation uses d2 rather than x, so the holdout moves the curve but not the
    // table.
    if (mTableMode != 0 && mDistNorm > 0) {
        const double d = std::max(d2, 0.0f);
        const float u = mTableMode == 1 ? float(n * std::sqrt(d / mDistNorm) * mTableScale1)
                                        : float(mTableScale2 * n * d / mDistNorm);
        a = a * double(TableValue(u) * mTableGain);
    }
    // Only the upper end is capped here; the lower end is left to LimitPersistence and to the
    // clamp in FixedStep.
    return float(std::min(a, 1.0));
}

float LightRayMap::PersistenceCurve(float d2) const {
    return CurveValue(d2);
}

unsigned long LightRayMap::PersistenceFixedStep(float a) {
    return FixedStep(a);
}

// Applies the modulations one after another, each on the result of the last, so their order
// matters. A persistence nearer 1 keeps more of the arriving light.
float LightRayMap::ModulatePersistence(float a, long prev, long source, float biasAmount,
                                       const PersistenceSamples& at) const {
    // With equal lights StepLight returns the same value for any step, so a bias could not change
    // the light.
    if (mBiasOn != 0 && prev != source)
        ApplyBias(prev, source, a, biasAmount);
    if (at.hasProcNoise) {
        float n = at.procNoise - mProcNoiseCenter;
        // Past the fade start the noise shrinks linearly with squared distance and reaches 0 at
        // mProcNoiseEnd.
        if (at.d2 > mProcNoiseFadeStart)
            n = n * (mProcNoiseEnd - at.d2) / mProcNoiseFadeLength;
        // Noise above the centre value closes part of the gap to 1, noise below it scales toward
        // 0. With persistence 0.6 and amount 0.4, n = 0.5 gives 0.68 and n = -0.5 gives 0.48.
        if (n > 0)
            a = std::max(0.0f, 1.0f - (1.0f - a) * std::max(0.0f, 1.0f - n * mProcNoiseAmount));
        else
            a = a * std::max(0.0f, 1.0f + n * mProcNoiseAmount);
    }
    if (at.hasMask) {
        // A mask of 1024 leaves the persistence alone in both settings; inversion changes which
        // end a low mask pulls to. At mask 512, persistence 0.5 becomes 0.25, or 0.75 when
        // inverted.
        const long m = at.mask;
        if (m == 0) {
            a = mMaskInverted ? 1.0f : 0.0f;
        } else if (m != 1024) {
            const float q = float(m) / 1024.0f;
            a = mMaskInverted ? 1.0f - (1.0f - a) * q : a * q;
        }
    }
    if (mNoiseOnPersistence && at.noise != 0) {
        // The sign works opposite to the procedural noise: positive values lower the persistence.
        // From 0.8, f = 0.25 gives 0.6 and f = -0.25 gives 0.85.
        const float f = float(at.noise) * mNoiseScale;
        if (f > 0) {
            a = (1.0f - std::min(f, 1.0f)) * a;
        } else {
            const float g = std::min(-f, 1.0f);
            a = 1.0f - (1.0f - g) * (1.0f - a);
        }
    }
    return a;
}

unsigned long LightRayMap::PersistenceStep(long prev, long source, float d2, long row, long col) {
    float a = CurveValue(d2);
    // This view shows the bare curve, before any modulation. The returned step of 0 makes
    // StepLight pass the arriving light on unchanged.
    if (mShowPersistence) {
        PaintPersistence(row, col, TruncToSInt32(a * 255.0f));
        return 0;
    }
    PersistenceSamples at;
    at.d2 = d2;
    at.hasProcNoise = mProcNoiseMap != nullptr && d2 < mProcNoiseEnd;
    if (at.hasProcNoise)
        at.procNoise = mProcNoiseMap->DownsampledMapValue(SInt32(row), SInt32(col));
    at.hasMask = mMaskPersistence && mPixelChooserMap != nullptr;
    if (at.hasMask) {
        // Row and column are clamped because corner points can lie past the mask's last pixel; an
        // empty mask reads as 0.
        const long h = mPixelChooserMap->Height(), w = mPixelChooserMap->Width();
        at.mask = h > 0 && w > 0 ? mPixelChooserMap->MapValue(SInt32(std::clamp(row, 0L, h - 1)),
                                                              SInt32(std::clamp(col, 0L, w - 1)))
                                 : 0;
    }
    if (mNoiseOnPersistence)
        at.noise = NoiseAt(row, col);
    a = ModulatePersistence(a, prev, source, mBiasAmount, at);
    // The limits apply before the power, so the result can fall below the lower limit: 0.5 with
    // power 2 ends at 0.25.
    a = PowerPersistence(LimitPersistence(a));
    if (mShowFinalPersistence) {
        // The grey is the cube of the persistence, so 0.5 paints 31 rather than 127.
        PaintPersistence(row, col, TruncToSInt32(a * 255.0f * a * a));
        return 0;
    }
    return FixedStep(a);
}

// Writes mWidth + 1 entries to out. Halving is what lets a full step fit 16 bits: 0x10000 becomes
// 0x8000.
void LightRayMap::PositionHalfSteps(long row, UInt16* out) const {
    const float dy2 = mRowDist2[row];
    // This path repeats case 0 of CurveValue, so a change to that formula must be made in both
    // places or rows would differ from single steps.
    if (mCurveType == 0 && mHoldoutRadius == 0 && mTableMode == 0) {
        // CurveValue's exponential curve in three passes over a run, so that
        // the exponentials of a run follow one another without waiting.
        constexpr long kRun = 256;
        double power[kRun];
        const double g = double(mCurveStrength) + 1.0;
        // A width of 600 has 601 points, taken as runs of 256, 256 and 89.
        for (long x0 = 0; x0 <= mWidth; x0 += kRun) {
            const long n = std::min(kRun, mWidth + 1 - x0);
            for (long i = 0; i < n; ++i) {
                const float x = std::max(dy2 + mColumnDist2[x0 + i], 0.0f);
                const double r = mDistNorm > 0 ? double(x) * mCurveScale / mDistNorm : 0.0;
                power[i] = -r * g * 0.008;
            }
            for (long i = 0; i < n; ++i)
                power[i] = std::exp(power[i]);
            for (long i = 0; i < n; ++i) {
                const float d2 = dy2 + mColumnDist2[x0 + i];
                const float a = float(std::min(1.0 - power[i], 1.0));
                out[x0 + i] = d2 > mOutsideRadius || d2 == 0
                                  ? 0
                                  : UInt16(FixedStep(PowerPersistence(LimitPersistence(a))) >> 1);
            }
        }
        return;
    }
    for (long col = 0; col <= mWidth; ++col) {
        const float d2 = dy2 + mColumnDist2[col];
        // A step of 0 by itself would keep the arriving light, whereas PropagateFromCorner without
        // a colour source stores light 0 at these same points.
        if (d2 > mOutsideRadius || d2 == 0) {
            out[col] = 0;
            continue;
        }
        const float a = PowerPersistence(LimitPersistence(CurveValue(d2)));
        out[col] = UInt16(FixedStep(a) >> 1);
    }
}

namespace {

// The carried colour of a point from one or two predecessors and its source.
void CarryTwo(const Pix64& c0, const Pix64& c1, Pix64& cur, UInt32 w, const Pix64& src,
              UInt32 coverage) {
    const UInt32 weightA = Effective(c0.alpha, 0x10000u - w);
    const UInt32 weightB = Effective(c1.alpha, w);
    Pix64 mixed;
    MixTwoPixelsWeighted(c0, c1, mixed, weightA, weightB);
    cur = mixed;
    MixPixelWithCoverage(cur, src, coverage);
}

} // namespace

// Needs column towardCol finished in both rows. The ray's slope, row distance over column
// distance, says how far it leans to towardRow: distances 0.25 and 1 give w = 0x4000, so lights
// 800 and 400 arrive as 700. When both rows are the same, w has no effect on the light.
void LightRayMap::PropagateFromColumn(long row, long towardRow, long col, long towardCol) {
    const long S = long(SourceIntensity(row, col));
    UInt32 w = 0x10000;
    if (mColumnDist[col] != 0)
        w = UInt32(std::clamp(Fixed16(double(mRowDist[row] / mColumnDist[col])), 0L, 0x10000L));
    const int64_t p0 = mLightMap->MapValue(SInt32(row), SInt32(towardCol));
    const int64_t p1 = mLightMap->MapValue(SInt32(towardRow), SInt32(towardCol));
    const long prev = long(p0 + (((p1 - p0) * int64_t(w)) >> 16));
    const float d2 = Dist2(row, col);
    const unsigned long k = PersistenceStep(prev, S, d2, row, col);
    const long L = StepLight(prev, S, k);
    if (mHasColorSource) {
        Pix64 src;
        SampleColorSource(src, row, col);
        CarryTwo(mColorMap.Pixel(SInt32(row), SInt32(towardCol)),
                 mColorMap.Pixel(SInt32(towardRow), SInt32(towardCol)),
                 mColorMap.Pixel(SInt32(row), SInt32(col)), w, src,
                 UInt32((uint64_t(src.alpha) * k) >> 16));
    }
    // Beyond the outside radius the light is cut to 0, but the colour above has already been
    // carried on.
    if (d2 > mOutsideRadius)
        mLightMap->SetMapValue(SInt32(row), SInt32(col), 0);
    else
        StoreWindowed(row, col, d2, L);
}

// PropagateFromColumn with rows and columns exchanged: row towardRow must be finished, and w leans
// toward towardCol.
void LightRayMap::PropagateFromRow(long row, long towardRow, long col, long towardCol) {
    const long S = long(SourceIntensity(row, col));
    UInt32 w = 0x10000;
    if (mRowDist[row] != 0)
        w = UInt32(std::clamp(Fixed16(double(mColumnDist[col] / mRowDist[row])), 0L, 0x10000L));
    const int64_t p0 = mLightMap->MapValue(SInt32(towardRow), SInt32(col));
    const int64_t p1 = mLightMap->MapValue(SInt32(towardRow), SInt32(towardCol));
    const long prev = long(p0 + (((p1 - p0) * int64_t(w)) >> 16));
    const float d2 = Dist2(row, col);
    const unsigned long k = PersistenceStep(prev, S, d2, row, col);
    const long L = StepLight(prev, S, k);
    if (mHasColorSource) {
        Pix64 src;
        SampleColorSource(src, row, col);
        CarryTwo(mColorMap.Pixel(SInt32(towardRow), SInt32(col)),
                 mColorMap.Pixel(SInt32(towardRow), SInt32(towardCol)),
                 mColorMap.Pixel(SInt32(row), SInt32(col)), w, src,
                 UInt32((uint64_t(src.alpha) * k) >> 16));
    }
    if (d2 > mOutsideRadius)
        mLightMap->SetMapValue(SInt32(row), SInt32(col), 0);
    else
        StoreWindowed(row, col, d2, L);
}

void LightRayMap::ComputeCenterRows() {
    auto seed = [this](long r, long c) {
        const long L = std::min<long>(long(SourceIntensity(r, c)), kFullLight);
        const float d2 = Dist2(r, c);
        mLightMap->SetMapValue(SInt32(r), SInt32(c), SInt32(L));
        if (d2 > mOutsideRadius)
            mLightMap->SetMapValue(SInt32(r), SInt32(c), 0);
        else
            StoreWindowed(r, c, d2, L);
        if (mHasColorSource)
            SampleColorSource(mColorMap.LineStart(SInt32(r))[c], r, c);
    };
    auto seedColumn = [&](long c) {
        seed(mCenterRowA, c);
        if (mCenterRowB != mCenterRowA)
            seed(mCenterRowB, c);
    };
    long c0, c1;
    // Written as a negation so that a NaN centre also lands on column 0.
    if (!(mCenterX > 0)) {
        c0 = c1 = 0;
        seedColumn(0);
    } else if (mCenterX >= float(mDestination->Width())) {
        c0 = c1 = mDestination->Width();
        seedColumn(c0);
    } else {
        // A centre between two corners seeds both: 10.3 seeds columns 10 and 11, while 10.0 seeds
        // column 10 alone.
        c0 = long(std::floor(mCenterX));
        seedColumn(c0);
        c1 = c0;
        if (float(c0) != mCenterX) {
            c1 = c0 + 1;
            seedColumn(c1);
        }
    }
    // Runs outward from the seeds because a step reads the column just nearer the centre. The two
    // rows read that finished column and not each other's new point, so their order is free.
    for (long col = c0 - 1; col >= 0; --col) {
        PropagateFromColumn(mCenterRowA, mCenterRowB, col, col + 1);
        if (mCenterRowB != mCenterRowA)
            PropagateFromColumn(mCenterRowB, mCenterRowA, col, col + 1);
    }
    for (long col = c1 + 1; col <= mWidth; ++col) {
        PropagateFromColumn(mCenterRowA, mCenterRowB, col, col - 1);
        if (mCenterRowB != mCenterRowA)
            PropagateFromColumn(mCenterRowB, mCenterRowA, col, col - 1);
    }
}

// Returns the arriving light and, with a colour source, also writes the blended colour into the
// point's own pixel, ready for the source colour. The three neighbours toward the centre must
// already be final.
long LightRayMap::InterpolatePrevious(long row, long col, long towardRow, long towardCol) {
    float t = 0;
    const bool steep = TowardOffset(row, col, towardRow, towardCol, t);
    const int64_t V = mLightMap->MapValue(SInt32(towardRow), SInt32(col));
    const int64_t H = mLightMap->MapValue(SInt32(row), SInt32(towardCol));
    const int64_t D = mLightMap->MapValue(SInt32(towardRow), SInt32(towardCol));
    // M is the neighbour along the ray's main direction, N the other one, and D the diagonal. At
    // distances 3 across and 4 down, with the nearer row at 3, t is 0.75, so the ray passes nearer
    // D than M.
    const int64_t M = steep ? V : H;
    const int64_t N = steep ? H : V;
    const int64_t t16 = std::clamp<int64_t>(Fixed16(double(t)), 0, 0x10000);
    int64_t prev;
    uint64_t wM = 0, wN = 0, wD = 0;
    if (mDirectionalMode == 0) {
        DirectionalWeights(t16, mDirectionalTuning, wM, wN, wD);
        prev = int64_t((wM * uint64_t(std::max<int64_t>(M, 0)) +
                        wN * uint64_t(std::max<int64_t>(N, 0)) +
                        wD * uint64_t(std::max<int64_t>(D, 0))) >>
                       16);
    } else {
        // These modes weight M and D by their own light as well as by the ray's position, so the
        // brighter one dominates: halfway between M = 1000 and D = 3000 the result is 2500, not
        // 2000. Mode 2 uses the distance of the light from 0x4000 instead. N takes no part.
        int64_t eM, eD;
        if (mDirectionalMode == 2) {
            eM = (std::llabs(M - 0x4000) * (0x10000 - t16)) >> 14;
            eD = (std::llabs(D - 0x4000) * t16) >> 14;
        } else {
            eM = ((0x10000 - t16) * M) >> 15;
            eD = (t16 * D) >> 15;
        }
        if (D == M) {
            prev = D;
        } else {
            const int64_t n = eD * D + eM * M;
            prev = n == 0 || eD + eM <= 0 ? D : int64_t(uint64_t(n) / uint64_t(eD + eM));
        }
        // The limit scales the departure from the plain linear blend: 0x8000 turns the 2500 above
        // into 2250. A limit over 0x10000 can overshoot both neighbours, which the optional clamp
        // prevents.
        if (mDirectionalLimit != 0x10000) {
            const int64_t base = (((D - M) * t16) >> 16) + M;
            prev = (((prev - base) * mDirectionalLimit) >> 16) + base;
            if (mDirectionalClamp)
                prev = std::clamp(prev, std::min(M, D), std::max(M, D));
        }
        // The colour follows the light's two weights.
        wM = uint64_t(std::max<int64_t>(eM, 0));
        wD = uint64_t(std::max<int64_t>(eD, 0));
    }
    // A positive bias pulls toward M, and 1 gives their mean. A negative one mixes in all three
    // neighbours: -1 gives (prev + D + V + H) / 4. The colour weights are not affected.
    const float h = mHVBias;
    if (h > 0)
        prev = TruncToSInt64((double(M) * h + double(prev)) / (double(h) + 1.0));
    else if (h < 0)
        prev = TruncToSInt64((double(prev) - double(D + V + H) * h) / (1.0 - 3.0 * double(h)));
    if (mHasColorSource) {
        const Pix64& cV = mColorMap.Pixel(SInt32(towardRow), SInt32(col));
        const Pix64& cH = mColorMap.Pixel(SInt32(row), SInt32(towardCol));
        const Pix64& cD = mColorMap.Pixel(SInt32(towardRow), SInt32(towardCol));
        Pix64 out;
        if (mDirectionalMode == 0) {
            // 0x8000 is one: an even split of an opaque neighbourhood caps.
            const Pix64& cM = steep ? cV : cH;
            const Pix64& cN = steep ? cH : cV;
            MixThreePix64(cM, cN, cD, out, UInt32(wM), UInt32(wN), UInt32(wD));
        } else {
            const uint64_t s = wM + wD;
            const Pix64& cM = steep ? cV : cH;
            // The two weights are rescaled to sum to 0x10000: 1000 and 3000 become 16384 and
            // 49152.
            const UInt32 sm = s == 0 ? 0 : UInt32((wM << 16) / s);
            // Both weights 0 take D, as the light does.
            MixThreePix64(cM, cM, cD, out, sm, 0, 0x10000u - sm);
        }
        mColorMap.Pixel(SInt32(row), SInt32(col)) = out;
    }
    return long(prev);
}

void LightRayMap::PropagateFromCorner(long row, long towardRow, long col, long towardCol,
                                      bool plainCoverage) {
    const float d2 = Dist2(row, col);
    // The shortcut is for maps without colours; with them, the point must still receive its
    // colour, since points farther out read it.
    if (!mHasColorSource && (d2 > mOutsideRadius || d2 == 0)) {
        mLightMap->SetMapValue(SInt32(row), SInt32(col), 0);
        return;
    }
    const long S = long(SourceIntensity(row, col));
    // Has to run before the source colour is mixed in below, because it overwrites the point's
    // colour pixel.
    const long prev = InterpolatePrevious(row, col, towardRow, towardCol);
    const unsigned long k = PersistenceStep(prev, S, d2, row, col);
    if (mHasColorSource) {
        Pix64 src;
        SampleColorSource(src, row, col);
        // Plain coverage lays the source colour on with its whole alpha; otherwise the step scales
        // it, so alpha 32768 at step 0x4000 covers 8192.
        const UInt32 c = plainCoverage ? src.alpha : UInt32((uint64_t(src.alpha) * k) >> 16);
        MixPixelWithCoverage(mColorMap.Pixel(SInt32(row), SInt32(col)), src, c);
    }
    const long L = StepLight(prev, S, k);
    mLightMap->SetMapValue(SInt32(row), SInt32(col), SInt32(L));
    StoreWindowed(row, col, d2, L);
}

ZKT_END_NAMESPACE
