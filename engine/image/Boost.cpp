/*
 * Combines two images pixel by pixel through a curve chosen by the settings. Render picks the row
 * function and fills the table or fields it reads before the first row runs. Each row then goes
 * through the curve, an optional fade against the plain average and an optional mix back toward
 * one input. Rows run in bands when no chooser is active and the queue takes them, otherwise in
 * order on the calling thread. The subclasses fill their tables on construction, so their channel
 * curves work without Render.
 */
#include "Boost.h"

#include "PixWorld.h"
#include "PixWorldRows.h"
#include "jobs/BandedRows.h"
#include "foundation/ChannelMath.h"
#include "foundation/LException.h"

#include <algorithm>
#include <cmath>
#include <new>

ZKT_BEGIN_NAMESPACE

namespace {

using CV = EngineChannel;
using channelmath::kFull;

#if ZKT_IS_16BIT
// 16-bit channel units per 8-bit unit of the settings.
constexpr double kSettingScale = double(kChannelMax16) / 255.0;
#else
constexpr double kSettingScale = 1.0;
#endif

// An offset or weight given in 8-bit channel units, in the build's units.
inline SInt32 ScaledSetting(SInt32 v) {
    // Rounds to the nearest unit: in the 16-bit build, where full is 0x8000, a setting of 128
    // becomes 16448.
    return SInt32(std::lround(double(v) * kSettingScale));
}

// Takes 64 bits so that an extrapolated value is clamped before it is narrowed.
inline SInt32 ClampChannel(SInt64 v) {
    return v < 0 ? 0 : v > kFull ? kFull : SInt32(v);
}

// Also bounds the square root table's index: two 8-bit values of 255 give 65025, its last entry.
inline long ClampedChannelArg(long v) {
    return v < 0 ? 0 : v > kFull ? kFull : v;
}

// floor(sqrt(n)), exact for every n the 16-bit curves form.
inline SInt64 IntegerSqrt(SInt64 n) {
    // The floating-point root is only a first guess; the loops move it down or up until r * r <= n
    // < (r + 1) * (r + 1).
    SInt64 r = SInt64(std::sqrt(double(n)));
    while (r > 0 && r * r > n)
        --r;
    while ((r + 1) * (r + 1) <= n)
        ++r;
    return r;
}

// The fade of one channel from t toward target by m / 256.
inline SInt64 Fade(SInt32 t, SInt32 target, SInt64 m) {
    // At m = 0 this gives t and at 256 exactly target. The shift rounds down, so at m = 128 a fade
    // from 10 to 13 gives 11, and one from 10 to 7 gives 8.
    const SInt64 d = SInt64(target) - t;
    return t + ((d * m) >> 8);
}

inline SInt32 Half(SInt32 p, SInt32 q) {
    // Rounds down whichever value comes first: 10 and 13 give 11 in either order.
    return p + (((q - p) * 128) >> 8);
}

inline SInt32 Screen(SInt32 a, SInt32 b) {
    return channelmath::Screen(a, b);
}

// 256 - amount, truncated; not a number mixes nothing, and huge amounts
// stay where the products cannot overflow.
SInt32 MixBackOfAmount(float amount) {
    // An amount of 256 gives 0, no mix back; 192 gives 64, a quarter of the way toward the second
    // image; 320 gives -64, toward the first.
    const double m = 256.0 - double(amount);
    if (!(m == m))
        return 0;
    return SInt32(std::trunc(std::min(std::max(m, -16777216.0), 16777216.0)));
}

template <class T> T* Allocate(size_t n) {
    try {
        return new T[n];
    } catch (const std::bad_alloc&) {
        // Running out of memory is reported as the library's own exception, the type Render also
        // throws for a bad mode.
        throw LException(memFullErr);
    }
}

} // namespace

Boost::Boost(const BoostDataBlock* data) {
    if (data)
        fData = *data;
}

Boost::Boost(PixelApplyMode mode, float amount) {
    fData.fMixBack = MixBackOfAmount(amount);
    fData.fBoostMix = 256;
    fData.fOffset = 0;
    switch (mode) {
    case ePixelApplyBoostExponential1:
        fData.fBoostMode = eBoostModeExponential;
        // The soft maximum exceeds the larger input by at most ln 2 / exponent: about 3 levels of
        // 8 bits here, about 23 with 0.03.
        fData.fExponent = 0.2f;
        break;
    case ePixelApplyBoostExponential2:
        fData.fBoostMode = eBoostModeExponential;
        fData.fExponent = 0.03f;
        break;
    case ePixelApplyBoostEqualPowerPositive:
        fData.fBoostMode = eBoostModeEqualPowerPositve;
        break;
    case ePixelApplyBoostEqualPowerNegative:
        fData.fBoostMode = eBoostModeEqualPowerNegative;
        break;
    case ePixelApplyBoostEqualPowerBias1:
        fData.fBoostMode = eBoostModeBias;
        // With centre and minimum weight both 0, each value is its own weight: 100 and 200 give
        // (10000 + 40000) / 300 = 166.
        fData.fBiasMinWeight = 0;
        break;
    default:
        break;
    }
}

Boost::~Boost() = default;

void Boost::BuildExpLookupTable() {
    if (!fExpLookupTable)
        fExpLookupTable.reset(Allocate<double>(size_t(kExpEntries)));
    // The offset and factor are stored along with the table because BoostChannelExponential undoes
    // them after the logarithm; changing one without refilling the table would shift the results.
    fExpOffset = ScaledSetting(fData.fOffset);
    // Dividing by the scale gives a 16-bit channel the same exponent as the matching 8-bit one.
    fExpFactor = double(fData.fExponent) / kSettingScale;
    for (SInt32 i = 0; i < kExpEntries; ++i)
        fExpLookupTable[size_t(i)] =
            double(float(std::exp((double(i) - double(fExpOffset)) * fExpFactor)));
}

void Boost::BuildSqrtLookupTable() {
#if !ZKT_IS_16BIT
    if (!fSqrtLookupTable)
        fSqrtLookupTable.reset(Allocate<UInt8>(size_t(kSqrtEntries)));
    // floor(sqrt(i)) steps up at every square.
    SInt32 r = 0;
    for (SInt32 i = 0; i < kSqrtEntries; ++i) {
        // i only grows, so r never has to step back; it ends at 255, which fits the byte.
        while ((r + 1) * (r + 1) <= i)
            ++r;
        fSqrtLookupTable[size_t(i)] = UInt8(r);
    }
#endif
}

void Boost::SetBiasFields() {
    fBiasOffset = ScaledSetting(fData.fOffset);
    fBiasMinWeight = ScaledSetting(fData.fBiasMinWeight);
}

SInt32 Boost::BoostChannelExponential(EngineChannel a, EngineChannel b) const {
    // Without this shortcut equal values would come out higher by ln 2 / fExpFactor.
    if (a == b || !fExpLookupTable)
        return a;
    const SInt32 ia = std::min<SInt32>(a, kFull), ib = std::min<SInt32>(b, kFull);
    const float s = float(fExpLookupTable[size_t(ia)] + fExpLookupTable[size_t(ib)]);
    const float lnS = float(std::log(double(s)));
    // Computes ln(exp(a) + exp(b)) in scaled units and turns it back into a channel value. In 8
    // bits with exponent 0.2 and offset 0, 100 and 110 give 22.127 / 0.2, truncated to 110;
    // exponent 0.03 gives 128.
    const double v = std::trunc(double(lnS) / fExpFactor) + double(fExpOffset);
    // Kept in floating point until clamped: huge exponentials are infinite.
    return !(v > 0.0) ? 0 : v >= double(kFull) ? kFull : SInt32(v);
}

SInt32 Boost::BoostChannelEqualPowerPositive(long a, long b) const {
    if (a == b)
        return SInt32(a);
    // The result is the root of the mean square, which leans toward the larger value: 100 and 200
    // give floor(sqrt(25000)) = 158, where the average is 150.
    const SInt64 x = ClampedChannelArg(a), y = ClampedChannelArg(b);
#if ZKT_IS_16BIT
    return SInt32(IntegerSqrt((x * x + y * y) >> 1));
#else
    return fSqrtLookupTable ? fSqrtLookupTable[size_t((x * x + y * y) >> 1)] : SInt32(a);
#endif
}

SInt32 Boost::BoostChannelEqualPowerNegative(long a, long b) const {
    if (a == b)
        return SInt32(a);
    // Runs the same curve on the distances from full, so the result leans toward the smaller
    // value: in 8 bits 100 and 200 become 155 and 55, whose root is 116, giving 139.
    const SInt64 x = kFull - ClampedChannelArg(a), y = kFull - ClampedChannelArg(b);
#if ZKT_IS_16BIT
    return kFull - SInt32(IntegerSqrt((x * x + y * y) >> 1));
#else
    return fSqrtLookupTable ? kFull - fSqrtLookupTable[size_t((x * x + y * y) >> 1)] : SInt32(a);
#endif
}

SInt32 Boost::BoostChannelBias(long a, long b) const {
    if (a == b)
        return SInt32(a);
    const SInt64 c = fBiasOffset, w = fBiasMinWeight;
    // Each value is weighted by its distance from the centre plus the minimum weight. With centre
    // 128 and minimum 0, 100 and 200 weigh 28 and 72 and give 172.
    const SInt64 e = std::abs(SInt64(a) - c) + w;
    const SInt64 f = std::abs(SInt64(b) - c) + w;
    // A negative minimum weight can cancel both weights: then neither wins.
    if (e + f == 0)
        return SInt32((SInt64(a) + b) >> 1);
    // Weights of opposite sign, possible with a negative minimum, put the quotient outside the two
    // values, hence the clamp.
    return ClampChannel((SInt64(a) * e + SInt64(b) * f) / (e + f));
}

template <class Curve>
void Boost::BoostLine(EnginePixel* out, const EnginePixel* second, const EnginePixel* first,
                      Curve curve) const {
    for (SInt32 i = 0; i < fWidth; ++i) {
        const EnginePixel p = first[i], q = second[i];
        // A fully transparent pixel has no say in the colour: the other one passes through whole,
        // and the first image's is kept when both are transparent.
        if (q.alpha == 0) {
            out[i] = p;
        } else if (p.alpha == 0) {
            out[i] = q;
        } else {
            EnginePixel o;
            // Alpha is always screened; the curve shapes only the colours.
            o.alpha = CV(Screen(q.alpha, p.alpha));
            o.red = CV(curve(q.red, p.red));
            o.green = CV(curve(q.green, p.green));
            o.blue = CV(curve(q.blue, p.blue));
            out[i] = o;
        }
    }
}

void Boost::BoostLineExponential(EnginePixel* out, const EnginePixel* second,
                                 const EnginePixel* first) const {
    BoostLine(out, second, first, [this](CV a, CV b) { return BoostChannelExponential(a, b); });
}

void Boost::BoostLineEqualPowerPositve(EnginePixel* out, const EnginePixel* second,
                                       const EnginePixel* first) const {
    BoostLine(out, second, first,
              [this](CV a, CV b) { return BoostChannelEqualPowerPositive(a, b); });
}

void Boost::BoostLineEqualPowerNegative(EnginePixel* out, const EnginePixel* second,
                                        const EnginePixel* first) const {
    BoostLine(out, second, first,
              [this](CV a, CV b) { return BoostChannelEqualPowerNegative(a, b); });
}

void Boost::BoostLineBias(EnginePixel* out, const EnginePixel* second,
                          const EnginePixel* first) const {
    BoostLine(out, second, first, [this](CV a, CV b) { return BoostChannelBias(a, b); });
}

void Boost::BoostLine5050(EnginePixel* out, const EnginePixel* second,
                          const EnginePixel* first) const {
    // Unlike BoostLine, this gives transparent pixels no special case: their colour counts for
    // half.
    for (SInt32 i = 0; i < fWidth; ++i) {
        const EnginePixel p = first[i], q = second[i];
        EnginePixel o;
        o.alpha = CV(Screen(q.alpha, p.alpha));
        o.red = CV(Half(p.red, q.red));
        o.green = CV(Half(p.green, q.green));
        o.blue = CV(Half(p.blue, q.blue));
        out[i] = o;
    }
}

bool Boost::Render(const PixWorld& first, const PixWorld& second, const PixWorld& output) {
    if (fData.fBoostMode > eBoostModeOff)
        throw LException(paramErr);
    if (!pixrows::HasEnginePixels(first) || !pixrows::HasEnginePixels(second) ||
        !pixrows::HasEnginePixels(output))
        return false;
    const SInt32 rows = std::min({first.Height(), second.Height(), output.Height()});
    // The row functions and the row buffers take their length from this member, so it must be set
    // before either is used. Since Render changes the object, one object can serve only one Render
    // at a time.
    fWidth = std::min({output.Width(), first.Width(), second.Width()});
    // This overwrites the stored setting, so GetData and later renders see the mode as off too.
    if (fHasPixelChooserNone)
        fData.fBoostMode = eBoostModeOff;
    const BoostMode mode = fData.fBoostMode;
    const SInt64 boostMix = std::min<SInt32>(std::max<SInt32>(fData.fBoostMix, 0), 256);

    void (Boost::*line)(EnginePixel*, const EnginePixel*, const EnginePixel*) const =
        &Boost::BoostLine5050;
    switch (mode) {
    case eBoostModeExponential:
        // Filled here, before any band starts, so that the rows only read it.
        BuildExpLookupTable();
        line = &Boost::BoostLineExponential;
        break;
    case eBoostModeEqualPowerPositve:
        BuildSqrtLookupTable();
        line = &Boost::BoostLineEqualPowerPositve;
        break;
    case eBoostModeEqualPowerNegative:
        BuildSqrtLookupTable();
        line = &Boost::BoostLineEqualPowerNegative;
        break;
    case eBoostModeBias:
        SetBiasFields();
        line = &Boost::BoostLineBias;
        break;
    default:
        break;
    }

    // The output may be one of the inputs: their rows are then read from
    // copies, since the mixes after the curve read them again. Each band
    // keeps its own copies and average line.
    struct Lines {
        std::unique_ptr<EnginePixel[]> firstCopy, secondCopy, ownHalf;
        // Points at ownHalf in a band or at the object's line in the serial loop; null means no
        // average is needed.
        EnginePixel* half = nullptr;
    };
    const bool averaged = boostMix != 256 || fHasActivePixelChoosers;
    const SInt64 m = fData.fMixBack;
    auto row = [&](SInt32 y, Lines& lines) {
        const EnginePixel* a = first.LineStart(y);
        const EnginePixel* b = second.LineStart(y);
        EnginePixel* t = output.LineStart(y);
        // Both inputs are copied even if only one is the output; the buffers are allocated at the
        // first such row and reused for later ones.
        if (t == a || t == b) {
            if (!lines.firstCopy) {
                lines.firstCopy.reset(Allocate<EnginePixel>(size_t(fWidth)));
                lines.secondCopy.reset(Allocate<EnginePixel>(size_t(fWidth)));
            }
            std::copy_n(a, fWidth, lines.firstCopy.get());
            std::copy_n(b, fWidth, lines.secondCopy.get());
            a = lines.firstCopy.get();
            b = lines.secondCopy.get();
        }

        (this->*line)(t, b, a);

        // With the mode off, t already holds the average and there is nothing to fade.
        if (mode != eBoostModeOff) {
            if (EnginePixel* half = lines.half) {
                // The average's alpha is the screened alpha the curve left in t.
                for (SInt32 i = 0; i < fWidth; ++i) {
                    half[i].alpha = CV(Screen(b[i].alpha, a[i].alpha));
                    half[i].red = CV(Half(a[i].red, b[i].red));
                    half[i].green = CV(Half(a[i].green, b[i].green));
                    half[i].blue = CV(Half(a[i].blue, b[i].blue));
                }
                if (boostMix != 256)
                    for (SInt32 i = 0; i < fWidth; ++i) {
                        // Fades from the average toward the curve: an average of 150 and a curve
                        // value of 158 at boostMix 64 give 152. Alpha is left alone, being the
                        // same in both.
                        t[i].red = CV(Fade(half[i].red, t[i].red, boostMix));
                        t[i].green = CV(Fade(half[i].green, t[i].green, boostMix));
                        t[i].blue = CV(Fade(half[i].blue, t[i].blue, boostMix));
                    }
                if (fHasActivePixelChoosers)
                    MixPixelChoosersLine(t, y);
            }
        }

        if (m != 0) {
            // The sign picks the image and the magnitude the strength, so -256 gives back the
            // first image's colour exactly.
            const EnginePixel* toward = m > 0 ? b : a;
            const SInt64 w = m > 0 ? m : -m;
            // Within 256 the mix stays between the two values; beyond it
            // extrapolates and is clamped rather than wrapped.
            const bool clamp = w > 256;
            auto mix = [clamp, w](SInt32 from, SInt32 to) {
                // A weight of 512 from 100 toward 200 gives 300, which the 8-bit clamp brings to
                // 255.
                const SInt64 v = Fade(from, to, w);
                return CV(clamp ? ClampChannel(v) : SInt32(v));
            };
            for (SInt32 i = 0; i < fWidth; ++i) {
                if (fMixBackAlpha)
                    t[i].alpha = mix(t[i].alpha, toward[i].alpha);
                t[i].red = mix(t[i].red, toward[i].red);
                t[i].green = mix(t[i].green, toward[i].green);
                t[i].blue = mix(t[i].blue, toward[i].blue);
            }
        }
    };

    // The choosers mix through the object's own average line, on this
    // thread; without them the rows are independent.
    if (!fHasActivePixelChoosers && QueuedBands(fBandsHost, rows, [&](SInt32 top, SInt32 bottom) {
            Lines lines;
            if (averaged) {
                lines.ownHalf.reset(Allocate<EnginePixel>(size_t(fWidth)));
                lines.half = lines.ownHalf.get();
            }
            // bottom is the band's last row, not one past it.
            for (SInt32 y = top; y <= bottom; ++y)
                row(y, lines);
        }))
        return false;
    // The choosers read the object's average line.
    Lines lines;
    if (averaged) {
        // Allocated anew for each render, since the width may have changed.
        f5050MixLine.reset(Allocate<EnginePixel>(size_t(fWidth)));
        lines.half = f5050MixLine.get();
    }
    for (SInt32 y = 0; y < rows; ++y) {
        row(y, lines);
        // Asked after each finished row; on a stop, the rows done so far stay in output and the
        // rest are not written.
        if (GetHost() && GetHost()->ProgressReport(0, 0))
            return true;
    }
    return false;
}

BoostExponential::BoostExponential(PixelApplyMode mode) : Boost(mode, 256.0f) {
    // The base constructor would accept another mode and leave this object with a different curve
    // or none, so it is refused here.
    if (mode != ePixelApplyBoostExponential1 && mode != ePixelApplyBoostExponential2)
        throw LException(paramErr);
    // Needed here because BoostChannelExponential returns its first argument while there is no
    // table.
    BuildExpLookupTable();
}

BoostBias::BoostBias() : Boost(ePixelApplyBoostEqualPowerBias1, 256.0f) {
    // The base constructor sets only the settings block; BoostChannelBias reads these converted
    // fields.
    SetBiasFields();
}

BoostEqualPowerPositive::BoostEqualPowerPositive()
    : Boost(ePixelApplyBoostEqualPowerPositive, 256.0f) {
    BuildSqrtLookupTable();
}

BoostEqualPowerNegative::BoostEqualPowerNegative()
    : Boost(ePixelApplyBoostEqualPowerNegative, 256.0f) {
    // Only the 8-bit build gets a table from this; the 16-bit curves compute each root directly.
    BuildSqrtLookupTable();
}

ZKT_END_NAMESPACE
