// Light carried outward along every ray of the polar map: each whole radius
// keeps a share of the light arriving from the radius before it and takes
// the rest from the source there.
#include "PolarLightRayMap.h"

#include "RayFixedPoint.h"

#include "foundation/FloatToInt.h"
#include "foundation/LookupTables.h"
#include "foundation/WaveTable.h"
#include "image/ChannelProcessMap.h"
#include "image/Float32Map.h"
#include "image/PixelOver.h"
#include "jobs/BankQueue.h"
#include "jobs/Host.h"
#include "jobs/LensFlareTestParms.h"
#include "jobs/LineGroup.h"
#include "platform/ProcessTimer.h"
#include "render/noise/GeometricVariance.h"
#include "render/noise/NoiseProcessMap.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

ZKT_BEGIN_NAMESPACE

using namespace lightrays;

namespace {

constexpr SInt32 kPollRays = 32;
// Rays a band takes at a time.
constexpr SInt32 kRayRun = 16;
// ApplyRipple acts on targets 0 (source scale), 1 (falloff) and 2 (influence limits); this value
// lies past them and skips the call.
constexpr UInt8 kRippleOff = 3;
// 360 in 16.16, the period to which ripple phases are reduced.
constexpr int64_t kDegrees360Fixed = 0x1680000;

// The rays on the engine's banded road. With a queue the bands take short
// runs of rays in turn, the calling thread too: rays toward the frame's
// corners are longer than the others, so whole bands cut in advance would
// end unevenly. Without a queue the rays run as one group polled for aborts.
class PolarLightMapProcess : public LineGroup {
public:
    PolarLightMapProcess(Host* host, PolarLightRayMap* map) : LineGroup(host), fMap(map) {}
    // Returns true when the run was aborted, which ComputeMap stores in mAborted. The run bounds
    // are inclusive, hence the <= in the loop.
    bool Process() {
        BankQueue* queue = GetHost()->GetBankQueue();
        LineGroupSetup(SInt32(fMap->mNumRays), queue != nullptr ? kMaxSequences : 1, 0);
        const BandsOutcome out =
            RunBandsInRuns(queue, kPollRays, kRayRun, [this](SInt32, SInt32 a, SInt32 b) {
                for (SInt32 ray = a; ray <= b; ++ray)
                    fMap->ComputeRay((unsigned long)ray);
            });
        return out.aborted;
    }

private:
    PolarLightRayMap* fMap;
};

} // namespace

// Returns true on an abort, false when the map is complete. The order matters: the radial tables
// and the falloff must exist before ApplyRipple alters them, and the source map and all tables
// must be ready before the first ray is walked.
bool PolarLightRayMap::ComputeMap() {
    Host* host = GetHost();
    gIntToFloat.Initialize();
    // Mode 12 scales the source by radius; modes 9 to 11 replace the influence limits by radius.
    // The flags tell ComputeRay and RayTransfer which tables to read.
    if (mTableModulation >= 9 && mTableModulation <= 12) {
        if (mTableModulation == 12)
            mHasRadialSourceScale = true;
        else
            mHasRadialInfluence = true;
        MakeRadialTables();
    }
    {
        std::unique_ptr<ProcessTimer> t;
        if (gLensFlareTestParms[kStepTimingParm] == 2)
            t = std::make_unique<ProcessTimer>("MakeChannelMap");
        MakeSourceMap();
    }
    // Filled afresh on this call, so a ripple on the falloff starts from the plain curve instead
    // of building on an earlier ripple.
    for (unsigned long i = 0; i < mNumRadii; ++i)
        mFalloff[i] = PersistenceCurve(mRadius2[i]);
    if (mRipple != kRippleOff)
        ApplyRipple();
    if (host->ProgressReport(0, 0) || mAborted)
        return true;
    std::unique_ptr<ProcessTimer> timer;
    if (gLensFlareTestParms[kStepTimingParm] == 2)
        timer = std::make_unique<ProcessTimer>("ComputeMap loop");
    // Zero sends the rays through the bands. Any other value walks them in order on the calling
    // thread and polls at rays 0, 32, 64 and so on.
    if (gLensFlareTestParms[0] == 0) {
        mAborted = PolarLightMapProcess(host, this).Process();
    } else {
        for (unsigned long ray = 0; ray < mNumRays; ++ray) {
            if (ray % kPollRays == 0 && host->ProgressReport(0, 0))
                return true;
            if (mAborted)
                return true;
            ComputeRay(ray);
        }
    }
    timer.reset();
    return host->ProgressReport(0, 0) || mAborted;
}

// Fills one entry per radius from the attenuation table. Arrays are allocated when still null and
// reused otherwise, so mNumRadii must not grow while they are held.
void PolarLightRayMap::MakeRadialTables() {
    const UInt8 mode = mTableModulation;
    if (mode == 12) {
        if (mRadialSourceScale == nullptr)
            mRadialSourceScale = new long[mNumRadii];
    } else {
        if (mRadialInfluenceMax == nullptr)
            mRadialInfluenceMax = new float[mNumRadii];
        if (mRadialInfluenceMin == nullptr)
            mRadialInfluenceMin = new float[mNumRadii];
    }
    const float* T = mAttenuationTable;
    const long n = mTableCount;
    // In modes 9 to 11 mTableScale1 is a strength capped at 1. In mode 12 it stretches the table
    // position instead.
    const float g = std::min(mTableScale1, 1.0f);
    const float a1 = mMinInfluence, b1 = mMinInfluence2;
    for (unsigned long i = 0; i < mNumRadii; ++i) {
        float u = mRadius[i] / mStretchX;
        if (mode == 12)
            u *= mTableScale1;
        float t = 0;
        if (T != nullptr && n > 0) {
            const long k = TruncToSInt32(double(std::clamp(u, 0.0f, 2.0e9f)));
            // Linear between entries: u = 2.25 gives T[2] plus a quarter of the way to T[3]. From
            // n - 1 onward the last entry holds, and without a table t stays 0.
            t = u < float(n - 1) ? T[k] + (u - float(k)) * (T[std::min(k + 1, n - 1)] - T[k])
                                 : T[n - 1];
        }
        if (mode == 12) {
            // The gain works about one half: t = 0.6 with a gain of 2 gives 0.7. The result is
            // held to 0..1 in 16.16.
            mRadialSourceScale[i] =
                std::clamp(Fixed16(double((t - 0.5f) * mTableGain + 0.5f)), 0L, 0x10000L);
            continue;
        }
        // Mode 9 varies the first influence, mode 10 the second, mode 11 both; the one left out
        // keeps its fixed minimum.
        const float a = mode == 10 ? a1 : (t - a1) * g + a1;
        const float bt = mode == 9 ? b1 : (t - b1) * g + b1;
        // The second influence acts on what the first leaves over, so for fractions the stored
        // minimum cannot exceed the maximum. With a = 0.2 and bt = 0.5, b is 0.6 and the limits
        // are 0.8 and 0.4.
        const float b = (1 - a) * bt + a;
        mRadialInfluenceMax[i] = 1 - a;
        mRadialInfluenceMin[i] = 1 - b;
    }
}

// Lays a periodic wave over one of three per-radius tables. It must run after MakeRadialTables and
// the falloff loop, since targets 0 and 1 can build on values already there.
void PolarLightRayMap::ApplyRipple() {
    const UInt8 target = mRipple;
    if (target > 2)
        return;
    bool hadScale = false;
    if (target == 0) {
        // Remembered before the flag is raised: the loop may multiply the old entries only if the
        // table was filled, as a newly allocated array holds no values yet.
        hadScale = mHasRadialSourceScale;
        mHasRadialSourceScale = true;
        if (mRadialSourceScale == nullptr)
            mRadialSourceScale = new long[mNumRadii];
    } else if (target == 2) {
        if (!mHasRadialInfluence) {
            if (mRadialInfluenceMax == nullptr)
                mRadialInfluenceMax = new float[mNumRadii];
            if (mRadialInfluenceMin == nullptr)
                mRadialInfluenceMin = new float[mNumRadii];
        }
        mHasRadialInfluence = true;
    }
    WaveTable wave;
    wave.MakeWavetable(WaveForm(GetOption(kWaveform)), true);
    wave.Normalize();
    const float phase0 = GetParam(kRipplePhase);
    // The divisor is held to at least 1, so a zero power does not divide by zero. A zero width is
    // caught in the loop, where the phase then stays constant.
    const float wavelength = GetParam(kWaveWidth) / float(std::max(mPersistencePower, 1ul));
    const float amount = GetParam(kRippleIntensity) / 100.0f;
    const float b = GetParam(kRippleThickness) / 50.0f - 1.0f;
    // Squares b but keeps its sign: thickness 50 gives a bias of 0, 75 gives 5, 100 gives 20 and 0
    // gives -20.
    const float bias = b * 20.0f * std::fabs(b);
    const float a1 = mMinInfluence, b1 = mMinInfluence2;
    for (unsigned long i = 0; i < mNumRadii; ++i) {
        float phase =
            wavelength != 0 ? mRadius[i] / mStretchX * 360.0f / wavelength + phase0 : phase0;
        // Large phases are reduced while still floating point. The negative branch counts back
        // from 360, and the 0.01 keeps an exact multiple just below a full turn.
        if (std::fabs(phase) > 32000.0f)
            phase =
                phase >= 0 ? std::fmod(phase, 360.0f) : 360.0f - std::fmod(-phase, 360.0f) - 0.01f;
        int64_t p = TruncToSInt64(double(phase) * 65536.0 + 0.5);
        p %= kDegrees360Fixed;
        // The remainder takes the sign of p, so a negative one is moved up by a turn to give a
        // valid index.
        if (p < 0)
            p += kDegrees360Fixed;
        // d is the whole degree and f its fraction in 256ths: 90.5 degrees averages samples 90 and
        // 91. At d = 359 the next sample read is number 360, so the table needs that extra entry.
        const int64_t d = p >> 16, f = (p & 0xFFFF) >> 8;
        const int64_t mixed =
            int64_t(wave.samples[d]) * (256 - f) + int64_t(wave.samples[d + 1]) * f;
        const float w = float(double(mixed >> 8) / 65536.0);
        // The factor (w + 1)(1 - w) is zero at -1 and 1, so the bias bows the wave between its
        // extremes without moving them.
        const float w2 = (w + 1) * (1 - w) * bias + w;
        if (target == 0) {
            // Over a scale the attenuation table made, the wave scales that
            // scale by half its value; alone it swings about a half.
            const float wave = w2 * amount;
            const float s = hadScale ? float(mRadialSourceScale[i]) / 65536.0f * (wave * 0.5f)
                                     : wave * 0.5f + 0.5f;
            mRadialSourceScale[i] = Fixed16(double(std::clamp(s, 0.0f, 1.0f)));
        } else if (target == 1) {
            const float v = std::clamp(w2, 0.0f, 1.0f);
            // Moves the falloff a tenth of amount toward the wave: from 0.5 toward 1 at full
            // amount gives 0.55.
            mFalloff[i] += (v - mFalloff[i]) * amount * 0.1f;
        } else {
            const float v = std::clamp(w2 * 0.5f + 0.5f, 0.0f, 1.0f);
            const float a = a1 + (v - a1) * amount * 0.1f;
            const float bb = b1 + (v - b1) * amount * 0.1f;
            mRadialInfluenceMax[i] = 1 - a;
            mRadialInfluenceMin[i] = 1 - ((1 - a) * bb + a);
        }
    }
}

// Returns half the map's value, capped at kFullLight, or 0 without a source map.
long PolarLightRayMap::SampleSource(const Fixed24Point& position) const {
    if (mSourceMap == nullptr)
        return 0;
    const int64_t m = mSourceMap->MapValue(position);
    long s = long(m >> 1);
    if (mNoiseOnSource && mNoiseMap != nullptr) {
        const SInt32 n = mNoiseMap->SignedMapValue(position);
        if (n != 0) {
            // Negative noise brightens to at most double, positive noise darkens to at most zero.
            // f = -0.5 gives 1.5 times the value before halving, f = 0.25 gives 0.75 times.
            const float f = float(n) * mNoiseScale;
            if (f <= 0)
                s = long(TruncToSInt64(double(m) * double(std::min(-f, 1.0f) + 1.0f)) >> 1);
            else
                s = long(TruncToSInt64(double(m) * double(1.0f - std::min(f, 1.0f))) >> 1);
        }
    }
    return std::min(s, long(kFullLight));
}

// Seeds a ray. Its first row has no radius before it, so the source sample is stored unattenuated
// and returned as the light to carry on.
long PolarLightRayMap::FirstRaySample(const Fixed24Point& position, long row, long ray) {
    const long s = SampleSource(position);
    mPolarMap->SetMapValue(SInt32(row), SInt32(ray), SInt32(s));
    StoreWindowed(row, ray, mRadius2[row], s);
    // The colour image is laid out the other way round from the light map: a ray is a line and the
    // radius is the pixel within it.
    if (mHasColorSource)
        mColorSourceView->BilinearSampleClamped(&mPolarImage.LineStart(SInt32(ray))[row],
                                                position.v, position.h);
    return s;
}

// Turns the falloff at a row into the fixed-point factor for StepLight. The noise and mask samples
// are gathered first, then the value is modulated, limited, raised by the power step and
// converted. limits holds the upper limit, the lower limit and the bias.
unsigned long PolarLightRayMap::RayTransfer(long prev, long source, long row, long,
                                            const float limits[3],
                                            const Fixed24Point& position) const {
    const float d2 = mRadius2[row];
    PersistenceSamples at;
    at.d2 = d2;
    at.hasProcNoise = mProcNoiseMap != nullptr && d2 < mProcNoiseEnd;
    if (at.hasProcNoise)
        at.procNoise = mProcNoiseMap->MapValue(position);
    at.hasMask = mMaskPersistence && mPixelChooserMap != nullptr;
    if (at.hasMask)
        at.mask = long(static_cast<const ProcessMap*>(mPixelChooserMap)->MapValue(position));
    if (mNoiseOnPersistence && mNoiseMap != nullptr)
        at.noise = mNoiseMap->SignedMapValue(position);
    float a = ModulatePersistence(mFalloff[row], prev, source, limits[2], at);
    // Radial tables replace the ray's own two limits, so variance on the influence has no effect
    // while they are active. The bias in limits[2] has already been applied.
    a = mHasRadialInfluence
            ? LimitPersistence(a, mRadialInfluenceMax[row], mRadialInfluenceMin[row])
            : LimitPersistence(a, limits[0], limits[1]);
    return PersistenceFixedStep(PowerPersistence(a));
}

// Walks one ray outward, carrying prev from radius to radius. Neighbouring rays are consulted for
// their radii and variance, while the row ranges, map column and colour line written here belong
// to this ray, which lets bands handle different rays.
void PolarLightRayMap::ComputeRay(unsigned long ray) {
    const float angle = mPolarMap->RayAngle(long(ray));
    const unsigned long before = ray == 0 ? mNumRays - 1 : ray - 1;
    const unsigned long after = ray + 1 == mNumRays ? 0 : ray + 1;

    // The range spans both neighbours' as well, so a read blended between adjacent columns finds
    // computed cells on either side.
    const float rmax = std::max({mExitRadius[before], mExitRadius[ray], mExitRadius[after]});
    const float rmin =
        mFullCircle ? 0.0f
                    : std::min({mEntryRadius[before], mEntryRadius[ray], mEntryRadius[after]});
    long rs = TruncToSInt32(std::clamp(std::floor(double(rmin)), -2.0e9, 2.0e9));
    // Radii become rows by subtracting mMinRadius. With a minimum of 10, an entry at 12.7 starts
    // at radius 12, row 2; one at 8.3 is held to radius 10, row 0.
    long first = rs - mMinRadius;
    if (first < 0) {
        rs = mMinRadius;
        first = 0;
    }
    const long last = std::min(mNumRows - 1, CeilPositive(double(rmax)) + 3 - mMinRadius);
    // Recorded before the empty check, so an empty ray is still marked by a first row beyond its
    // last.
    mFirstRow[ray] = first;
    mLastRow[ray] = last;
    if (first > last)
        return;

    const double c = std::cos(double(angle)), s = std::sin(double(angle));
    const double sx = mStretchX, sy = mStretchY;
    // Holds coordinates inside 32 bits before truncation, where the conversion is defined.
    auto fixed = [](double v) { return TruncToSInt32(std::clamp(v, -2.0e9, 2.0e9)); };
    // The walk steps in 64 bits: a far centre starts it near the 32-bit ends.
    SInt64 X = fixed((double(rs) * c + mCenterXMap) * sx * 65536.0 + 0.5);
    SInt64 Y = fixed((double(rs) * s + mCenterYMap) * sy * 65536.0 + 0.5);
    const SInt32 dX = fixed((c * 65536.0 + 0.5) * sx);
    const SInt32 dY = fixed((s * 65536.0 + 0.5) * sy);

    float limits[3] = {mInfluenceMax, mInfluenceMin, mBiasAmount};
    const SInt32* v = nullptr;
    // The values are indexed by ray and by both neighbours, so a shorter list is ignored entirely.
    if (mRayVariance != nullptr && mRayVariance->GetValueCount() >= mNumRays)
        v = mRayVariance->GetValues();
    long vm = 0;
    if (v != nullptr) {
        const double V = (double(v[before]) + v[ray] + v[after]) / 65536.0 / 3.0;
        // The power is taken of the magnitude and the sign put back, as a negative base with a
        // fractional exponent gives no number. -0.25 with exponent 2 gives -0.0625.
        float g = V > 0 ? float(std::pow(V, double(mVarianceExponent)))
                        : -float(std::pow(-V, double(mVarianceExponent)));
        // The bias strengthens one sign only: 0.5 turns a g of 0.4 into 0.6, and -0.5 turns -0.4
        // into -0.6.
        if (g > 0 && mVarianceBias > 0)
            g *= 1 + mVarianceBias;
        if (g <= 0 && mVarianceBias < 0)
            g *= 1 - mVarianceBias;
        if (mVarianceOnBias)
            limits[2] = mVarianceMode == 6 ? mBiasAmount + g : mBiasAmount * g;
        if (mVarianceOnInfluence) {
            // Held to -1..1 so the blends below do not run past their end points. The bias above
            // has already used the unclamped value.
            g = std::clamp(g, -1.0f, 1.0f);
            const float U = mInfluenceMax, L = mInfluenceMin, cc = mMinInfluence2;
            float& upper = limits[0];
            float& lower = limits[1];
            switch (mVarianceMode) {
            case 2:
                upper = g < 0 ? (g + 1) * U : U + (L - U) * g;
                break;
            case 3:
                lower = g < 0 ? 1 - (g + 1) * cc : L + (U - L) * g;
                break;
            case 4:
                if (g < 0) {
                    upper = (g + 1) * U;
                    // Uses the upper limit just computed, so the order matters: at g = -1 both
                    // limits become 0. In the other branch the lower limit comes first, and at g =
                    // 1 both become 1.
                    lower = L - g * (upper - L);
                } else {
                    lower = 1 - (1 - g) * cc;
                    upper = U + g * (lower - U);
                }
                break;
            default:
                if (g < 0) {
                    upper = U * (g + 1);
                    lower = 1 - cc * (g + 1);
                } else {
                    // The upper limit moves at most halfway, then the lower moves toward the new
                    // upper. U = 0.8, L = 0.4 and g = 1 give 0.6 and 0.5.
                    upper = U + (L - U) * g * 0.5f;
                    lower = L + (upper - L) * g * 0.5f;
                }
                break;
            }
        }
        // A multiplier with 4096 as one, taken from this ray alone rather than the average. A
        // variance of 0 gives 4096, 0x8000 gives 6144 or one and a half, and -0x10000 or less
        // gives 0.
        vm = long(std::max<int64_t>(int64_t(v[ray]) + 0x10000, 0) >> 4);
    }

    // Shifts the 16.16 walk down to the 24.8 positions the maps take, with the vertical coordinate
    // first.
    auto position = [&] {
        return Fixed24Point{SInt32(std::clamp<SInt64>(Y >> 8, INT32_MIN, INT32_MAX)),
                            SInt32(std::clamp<SInt64>(X >> 8, INT32_MIN, INT32_MAX))};
    };
    long prev = FirstRaySample(position(), first, long(ray));
    X += dX, Y += dY;
    EnginePixel* colours = mHasColorSource ? mPolarImage.LineStart(SInt32(ray)) : nullptr;
    for (long r = first + 1; r <= last; ++r, X += dX, Y += dY) {
        const float d2 = mRadius2[r];
        // Without a colour source, rows beyond the outside radius or at distance zero are dark.
        // Clearing prev keeps light from being carried across them.
        if (!((d2 <= mOutsideRadius && d2 != 0) || mHasColorSource)) {
            mPolarMap->SetMapValue(SInt32(r), SInt32(ray), 0);
            prev = 0;
            continue;
        }
        const Fixed24Point at = position();
        unsigned long src = (unsigned long)SampleSource(at);
        if (mVarianceMode == 8)
            src = std::min<unsigned long>((src * (unsigned long)vm) >> 12, kFullLight);
        // The shift by 15 makes 0x8000 neutral: a scale of one half leaves the light alone and a
        // full 0x10000 doubles it, up to the cap.
        if (mHasRadialSourceScale)
            src = std::min<unsigned long>((src * (unsigned long)mRadialSourceScale[r]) >> 15,
                                          kFullLight);
        const long sl = long(src);
        const unsigned long k = RayTransfer(prev, sl, r, long(ray), limits, at);
        const long value = StepLight(prev, sl, k);
        if (colours != nullptr) {
            EnginePixel cs;
            mColorSourceView->BilinearSampleClamped(&cs, at.v, at.h);
            EnginePixel& px = colours[r];
            // Starts from the pixel one radius further in, so colour is carried outward as the
            // light is. This relies on rows being visited in order.
            px = colours[r - 1];
            // Saved before compositing can change it, because the new alpha is stepped from the
            // old one by the same rule as the light.
            const long prevAlpha = long(px.alpha);
            CompositePixelWithOpacity(&px, &cs, UInt32((uint64_t(cs.alpha) * k) >> 16));
            px.alpha = decltype(px.alpha)(StepLight(prevAlpha, long(cs.alpha), k));
        }
        mPolarMap->SetMapValue(SInt32(r), SInt32(ray), SInt32(value));
        // The next radius continues from what StoreWindowed returns, not from value itself.
        prev = StoreWindowed(r, long(ray), d2, value);
    }
    // Mode 1 scales the finished cells after the walk, so the variance does not compound from
    // radius to radius. Mode 8 scales the source inside the loop instead, and its effect is
    // carried outward.
    if (mVarianceMode == 1) {
        for (long r = first; r <= last; ++r) {
            const uint64_t cell = UInt32(mPolarMap->MapValue(SInt32(r), SInt32(ray)));
            mPolarMap->SetMapValue(
                SInt32(r), SInt32(ray),
                SInt32(std::min<uint64_t>((cell * uint64_t(vm)) >> 12, kFullLight)));
        }
    }
}

ZKT_END_NAMESPACE
