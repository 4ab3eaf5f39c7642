/*
 * Blends a foreground layer over or behind a background pixel by pixel, with optional blend modes,
 * per-channel opacities, colour curves and a final fade back. The constructors store the layers
 * and settings, and CommonInits clamps the weights, builds the curve tables and derives the flags
 * that the pixel methods test. CompositePixel runs a pixel through SingleApplyPixel, which gives
 * the blended colour, then through one of the MixPixelInFrontVKF pair, which lays that colour on
 * the background by coverage. The RenderLine methods do the same for a row, taking colours already
 * blended in a work row, except RenderLineBehind, which needs none. Tables have 10-bit indices and
 * byte entries, and the 8-bit and 16-bit builds differ in how a channel is scaled to an index.
 */
#include "RGBMix.h"
#include "RGBMixRowsAvx2.h"

#include "ChannelProcessMap.h"
#include "PixWorldRows.h"
#include "PixelApply.h"
#include "WorkImage.h"
#include "foundation/LException.h"
#include "foundation/ProcessorFeatures.h"
#include "platform/Handles.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

ZKT_BEGIN_NAMESPACE

namespace {

using namespace channelmath;
using CV = decltype(EnginePixelBase::alpha);

// A curve value as a table byte: 0 at or below 0 (and for what is not a
// number), 255 at or above 255, else truncated.
inline UInt32 TableByte(double g) {
    // Written as !(g > 0.0) so that a NaN, which fails every comparison, gives 0 and never reaches
    // the cast, where it would be undefined. 254.9 gives 254, so callers that want rounding add it
    // beforehand.
    return !(g > 0.0) ? 0u : g >= 255.0 ? 255u : UInt32(g);
}

// Valid only once CommonInits has built the tables, that is, when fUsesLookupArrays is set. The
// three pointers may be the same table.
inline const UInt32* Tables(const RGBMix& m, int k) {
    return k == 0 ? m.RedLookup() : k == 1 ? m.GreenLookup() : m.BlueLookup();
}

// A table entry as a channel value of the build. Channels above full scale
// (a 16-bit host may hand them over) read the last entry, not past it.
inline SInt32 Entry(const UInt32* table, SInt32 index) {
    // MakeBCLookup and MakeConcatenatedLookupTable write entries 0 to 1024, and full scale in the
    // 16-bit build reads 1024, so the table needs that one entry beyond 1023.
    index = index < 0 ? 0 : index >= RGBMix::kLookupEntries ? RGBMix::kLookupEntries - 1 : index;
    const UInt8 byte = UInt8(table[index] & 0xFF);
    return ZKT_IS_16BIT ? SInt32(Channel8To16(byte)) : SInt32(byte);
}

// Moves x toward y by the coverage w at 10-bit precision, through the table.
inline SInt32 LookupMix(const UInt32* table, SInt32 x, SInt32 y, SInt32 w) {
#if ZKT_IS_16BIT
    // The mix is done at 16-bit precision and then cut to a table index: full scale 0x8000 >> 5 is
    // 1024.
    return Entry(table, (x + ((w * (y - x)) >> 15)) >> 5);
#else
    // Four times the channel gives the 10-bit index, and shifting by 6 instead of 8 keeps two more
    // bits of the mix. With x = 100, y = 200 and w = 128 this is 400 + (12800 >> 6) = 600, four
    // times 150.
    return Entry(table, 4 * x + ((w * (y - x)) >> 6));
#endif
}

// T_k[4y]: the table's value of an unmixed channel at 10 bits.
inline SInt32 Lookup4(const UInt32* table, SInt32 y) {
#if ZKT_IS_16BIT
    return Entry(table, y >> 5);
#else
    return Entry(table, 4 * y);
#endif
}

// Lets the colour loops run over k = 0, 1, 2 for red, green, blue. This overload returns a
// reference to write through; the const one below returns the value widened, so differences of two
// channels can go negative.
inline CV& Channel(EnginePixelBase& p, int k) {
    return k == 0 ? p.red : k == 1 ? p.green : p.blue;
}
inline SInt32 Channel(const EnginePixelBase& p, int k) {
    return k == 0 ? p.red : k == 1 ? p.green : p.blue;
}

// Each of the four channels moved from p toward t by m / 256.
inline void FadeToward(EnginePixelBase& p, const EnginePixelBase& t, SInt32 m) {
    // m runs from 0 (p stays) to 256 (exactly t). The shift rounds downward, also for negative
    // steps: 10 toward 7 by 128 is 10 + (-384 >> 8) = 8.
    p.alpha = CV(p.alpha + (((SInt32(t.alpha) - p.alpha) * m) >> 8));
    p.red = CV(p.red + (((SInt32(t.red) - p.red) * m) >> 8));
    p.green = CV(p.green + (((SInt32(t.green) - p.green) * m) >> 8));
    p.blue = CV(p.blue + (((SInt32(t.blue) - p.blue) * m) >> 8));
}

// The brightness and contrast curve at entry j before rounding (second:
// the mirrored write from the top end of the table).
double BCCurve(float brightness, float contrast, SInt32 j, bool second, bool rounded) {
    // The gain is 1 at brightness 0, 201 at 100 and 1/201 at -100. Brightness has to stay below
    // 101, where the divisor reaches zero.
    const float k1 = (brightness + 101.0f) / (101.0f - brightness);
    if (contrast >= 0.0f) {
        // Taken before the slope is computed, since 100 - contrast would be zero at 100.
        // Brightness has no effect on this branch.
        if (contrast >= 100.0f) // a hard threshold at the middle entry
            return (second ? 1024 - j : j) >= 512 ? 255.0 : 0.0;
        // The slope around the middle: contrast 50 gives 2, contrast 75 gives 4.
        const float k2 = contrast > 0.0f ? 100.0f / (100.0f - contrast) : 1.0f;
        const float v = float(j) * 255.0f / 1024.0f;
        // The mirrored write measures from the top: at j = 0 with neutral settings, d is 127 and
        // the result 128 + 127 = 255, the value for entry 1024. At j = 512 both forms give -0.5,
        // so the halves meet.
        const float d = second ? 127.0f - v : v - 128.0f;
        // The added half becomes rounding once TableByte truncates. Callers that process the value
        // further pass rounded as false to keep the fraction.
        return k1 * (128.0f + d * k2) + (rounded ? 0.5f : 0.0f);
    }
    // Negative contrast evaluates the curve at the real entry, so the mirrored write needs no
    // formula of its own.
    const SInt32 i = second ? 1024 - j : j;
    const float s = contrast / 100.0f;
    const float h = s * s / 2.0f;
    const float x = float(i) / 1024.0f;
    const float d = x - 0.5f;
    // Two parabolas joined at x = 0.5, where d is 0 and y equals x. They pull the ends toward the
    // middle: at contrast -100, s is -1 and h is 0.5, so x = 0 gives 0.25 + 0.25 = 0.5 and x = 1
    // gives 1 - 0.25 - 0.25 = 0.5.
    const float y = x <= 0.5f ? x - s * d * d - h * d : x + s * d * d - h * d;
    const float value = y * k1 * 255.0f;
    if (!rounded)
        return value;
    return std::round(double(value)); // half away from zero
}

// The kernels of the pixel operations, inlined into the line rules.

// Channels past full (a host's 16-bit pixels beyond 0x8000) can take the
// product past 32 bits: it wraps as the vector lanes do, never undefined.
inline SInt32 WrapMul(SInt32 x, SInt32 y) {
    // Unsigned multiplication wraps by definition, while signed overflow would be undefined
    // behaviour.
    return SInt32(UInt32(x) * UInt32(y));
}

// Writes the three colours only; the alpha of o is left for the caller to set.
inline void RGBOver(const EnginePixelBase& x, const EnginePixelBase& y, EnginePixelBase& o,
                    SInt32 a) {
    for (int k = 0; k < 3; ++k)
        Channel(o, k) = CV(Channel(x, k) + (WrapMul(Channel(y, k) - Channel(x, k), a) >> kShift));
}

inline void IndependentOver(const EnginePixelBase& x, const EnginePixelBase& y, EnginePixelBase& o,
                            const SInt32 w[3]) {
    for (int k = 0; k < 3; ++k) {
        const SInt32 xk = Channel(x, k), yk = Channel(y, k);
        // A full weight takes y directly, because where kFull is less than 1 << kShift the shifted
        // product would stop short of it.
        Channel(o, k) = CV(w[k] == kFull ? yk : xk + (WrapMul(yk - xk, w[k]) >> kShift));
    }
}

// As IndependentOver, but the mix is carried at table precision and goes through the channel's
// curve. A full weight reads the table at y alone.
inline void IndependentOverLookup(const UInt32* const tables[3], const EnginePixelBase& x,
                                  const EnginePixelBase& y, EnginePixelBase& o, const SInt32 w[3]) {
    for (int k = 0; k < 3; ++k) {
        const SInt32 xk = Channel(x, k), yk = Channel(y, k);
        Channel(o, k) =
            CV(w[k] == kFull ? Lookup4(tables[k], yk) : LookupMix(tables[k], xk, yk, w[k]));
    }
}

// Moves the lower alpha toward the screen of both alphas: mix 0 keeps xa, 256 gives the full
// screen.
inline CV MixedAlpha(SInt32 xa, SInt32 ya, SInt32 mix) {
    return CV(xa + (((Screen(xa, ya) - xa) * mix) >> 8));
}

} // namespace

// Allocates a new table and overwrites the pointer without freeing what it held. The destructor
// frees the result, so table should be one of the three lookup members.
void RGBMix::MakeBCLookup(float brightness, float contrast, UInt32*& table) {
    table = new UInt32[kLookupEntries];
    // Filled from both ends toward the middle; the second write wins at 512.
    for (SInt32 j = 0; j <= 512; ++j) {
        table[j] = TableByte(BCCurve(brightness, contrast, j, false, true));
        table[1024 - j] = TableByte(BCCurve(brightness, contrast, j, true, true));
    }
}

// Puts the levels (input range, gamma, output range) on top of the red brightness and contrast
// curve, so one lookup does both. The curve comes in unrounded, to be rounded once at the end.
void RGBMix::MakeConcatenatedLookupTable() {
    const float iB = fData.fInputBlack, iW = fData.fInputWhite, g = fData.fGamma;
    const float oB = fData.fOutputBlack, oW = fData.fOutputWhite;
    auto levels = [&](double curve) {
        const float e = float(std::min(std::max(curve, 0.0), 255.0));
        // The two end tests also protect the division below: it is reached only when e lies
        // strictly between iB and iW, so iW - iB is positive there.
        if (e <= iB)
            return TableByte(std::trunc(oB));
        if (e >= iW)
            return TableByte(std::trunc(oW));
        // With input and output ranges of 0 to 255 and gamma 2, entry 256 has e = 63.75, a quarter
        // of the range. Its root is 0.5, so the table gets 127.5 + 0.5 = 128.
        const float p = float(std::pow(double((e - iB) / (iW - iB)), double(1.0f / g)));
        return TableByte(oB + (oW - oB) * p + 0.5f);
    };
    fRedLookup = new UInt32[kLookupEntries];
    for (SInt32 j = 0; j <= 512; ++j) {
        fRedLookup[j] = levels(BCCurve(fData.fRedBrightness, fData.fRedContrast, j, false, false));
        fRedLookup[1024 - j] =
            levels(BCCurve(fData.fRedBrightness, fData.fRedContrast, j, true, false));
    }
    // The three channels share one allocation; the destructor compares pointers so that it is
    // freed once.
    fGreenLookup = fBlueLookup = fRedLookup;
}

// Keeps the addresses of the layers, so these must outlive the object. Null choosers are skipped
// and those past kMaxPixelChoosers dropped; the destructor does not free the choosers.
RGBMix::RGBMix(const PixWorld& input, const PixWorld& bottom, const PixWorld& top,
               const PixWorld& dest, CompositeDataBlock data, long numChoosers,
               PixelChooser** choosers)
    : fInputLayer(&input), fBottomLayer(&bottom), fDest(&dest), fTopLayer(&top), fData(data) {
    for (long i = 0; choosers && i < numChoosers && fNumPixelChoosers < kMaxPixelChoosers; ++i)
        if (choosers[i])
            fPixelChooserList[fNumPixelChoosers++] = choosers[i];
    // Has to follow the layer initialisation, because CommonInits may copy the bottom layer into
    // an image shaped like the destination.
    CommonInits();
    // An empty destination has nothing to work on; Render refuses it.
    fMixPixWorldWanted = fData.fLayerMixMode == eMixLayerInFront && pixrows::HasEnginePixels(dest);
}

RGBMix::RGBMix(const PixWorld& bottom, const PixWorld& top, const PixWorld& dest,
               const BoostDataBlock* boost)
    : fInputLayer(&bottom), fBottomLayer(&bottom), fDest(&dest), fTopLayer(&top),
      fBoostData(boost) {
    // The block's defaults are the settings of a boost render.
    CommonInits();
    // Forced on after CommonInits, which would otherwise derive fDoingApply from the modes in the
    // default block.
    fData.fIsVKFComposite = true;
    fDoingApply = true;
    fMixPixWorldWanted = pixrows::HasEnginePixels(dest);
    // Set after CommonInits: the boost block's own mix back is applied by
    // the boost render, not by a fade of the mixer.
    fData.fRedMix = 256;
    // A null boost block means no mix back. fMixBack was derived earlier in CommonInits and does
    // not follow this value.
    fData.fMixWithOriginal = boost ? boost->fMixBack : 0;
}

// Sets no layers, so it serves the calls that take their pixels as arguments, such as
// CompositePixel; the RenderLine methods read the layer pointers. The boost objects are made here
// because SingleApplyPixel finds them through GetBoost.
RGBMix::RGBMix(CompositeDataBlock data) : fData(data) {
    CommonInits();
    if (fDoingApply)
        MakeBoostObjects();
}

void RGBMix::MakeBoostObjects() {
    MakeBoostObject(fData.fMixApplyMode);
    MakeBoostObject(fData.fMixToApplyMode);
}

// Creates the curve object of a boost mode on first request and keeps it, so asking for the same
// mode twice does no extra work. Modes without a boost object are ignored.
void RGBMix::MakeBoostObject(PixelApplyMode mode) {
    switch (mode) {
    case ePixelApplyBoostExponential1:
        if (!fBoostExponential1)
            fBoostExponential1 = std::make_unique<BoostExponential>(mode);
        break;
    case ePixelApplyBoostExponential2:
        if (!fBoostExponential2)
            fBoostExponential2 = std::make_unique<BoostExponential>(mode);
        break;
    case ePixelApplyBoostEqualPowerPositive:
        if (!fBoostEqualPowerPositive)
            fBoostEqualPowerPositive = std::make_unique<BoostEqualPowerPositive>();
        break;
    case ePixelApplyBoostEqualPowerNegative:
        if (!fBoostEqualPowerNegative)
            fBoostEqualPowerNegative = std::make_unique<BoostEqualPowerNegative>();
        break;
    case ePixelApplyBoostEqualPowerBias1:
        if (!fBoostBias1)
            fBoostBias1 = std::make_unique<BoostBias>();
        break;
    default:
        break;
    }
}

// Null means either that the mode has no boost curve or that MakeBoostObject has not been called
// for it. SingleApplyPixel then passes the foreground unchanged.
const Boost* RGBMix::GetBoost(PixelApplyMode mode) const {
    switch (mode) {
    case ePixelApplyBoostExponential1:
        return fBoostExponential1.get();
    case ePixelApplyBoostExponential2:
        return fBoostExponential2.get();
    case ePixelApplyBoostEqualPowerPositive:
        return fBoostEqualPowerPositive.get();
    case ePixelApplyBoostEqualPowerNegative:
        return fBoostEqualPowerNegative.get();
    case ePixelApplyBoostEqualPowerBias1:
        return fBoostBias1.get();
    default:
        return nullptr;
    }
}

std::unique_ptr<PixWorld> RGBMix::MakeImage(SInt32 width, SInt32 height, SInt32 code) {
    // The rectangle holds 16-bit coordinates, so width and height must fit in SInt16.
    return MakeWorkImage(ShortRect(0, 0, SInt16(height), SInt16(width)), code);
}

// The table value of a channel that is not mixed. Its index scale differs from that of Lookup4: an
// 8-bit 255 reads entry 255 * 1023 >> 8 = 1019 here and 4 * 255 = 1020 there, so swapping the two
// can change pixels.
SInt32 RGBMix::Unmixed(int k, SInt32 c) const {
#if ZKT_IS_16BIT
    // S_k[i] = T_k[(i * 1023) >> 8] on the 16-bit scale.
    return Entry(Tables(*this, k), (c * 1023) >> 15);
#else
    const UInt32* s = k == 0 ? fRed8BitLookup : k == 1 ? fGreen8BitLookup : fBlue8BitLookup;
    return SInt32(s[c] & 0xFF);
#endif
}

RGBMix::~RGBMix() {
    // Green and blue either share the red table or own theirs. Red is deleted last, after the
    // comparisons that need its pointer.
    if (fGreenLookup != fRedLookup)
        delete[] fGreenLookup;
    if (fBlueLookup != fRedLookup)
        delete[] fBlueLookup;
    delete[] fRedLookup;
}

void RGBMix::CommonInits() {
    // Weights beyond their ranges mean nothing more than the ends; held to
    // them so that no product overflows.
    for (UInt32* w : {&fData.fRedMix, &fData.fGreenMix, &fData.fBlueMix, &fData.fAlphaMix,
                      &fData.fApplyMix, &fData.fMixBackFrontOpacity})
        *w = std::min<UInt32>(*w, 256);
    // The sign is kept, since it selects what the result fades back to.
    fData.fMixWithOriginal = std::clamp<SInt32>(fData.fMixWithOriginal, -256, 256);
    for (float* w : {&fData.fMixBackMin, &fData.fMixBackMax})
        *w = *w >= -256.0f ? std::min(*w, 256.0f) : -256.0f; // NaN too
    const CompositeDataBlock& d = fData;
    // Levels that change nothing are treated as absent, so brightness and contrast can still get
    // separate tables per channel below.
    const bool neutralLevels = d.fGamma == 1.0f && d.fInputBlack == 0.0f &&
                               d.fInputWhite == 255.0f && d.fOutputBlack == 0.0f &&
                               d.fOutputWhite == 255.0f;
    if (d.fUsesLevelsGamma && !neutralLevels) {
        fUsesLookupArrays = true;
        MakeConcatenatedLookupTable();
    } else if (d.fRedBrightness != 0 || d.fRedContrast != 0 || d.fGreenBrightness != 0 ||
               d.fGreenContrast != 0 || d.fBlueBrightness != 0 || d.fBlueContrast != 0) {
        fUsesLookupArrays = true;
        MakeBCLookup(d.fRedBrightness, d.fRedContrast, fRedLookup);
        // Equal settings share the red table, which saves building it again. Green and blue are
        // compared with red, not with each other, so no table is shared by those two alone.
        if (d.fGreenBrightness == d.fRedBrightness && d.fGreenContrast == d.fRedContrast)
            fGreenLookup = fRedLookup;
        else
            MakeBCLookup(d.fGreenBrightness, d.fGreenContrast, fGreenLookup);
        if (d.fBlueBrightness == d.fRedBrightness && d.fBlueContrast == d.fRedContrast)
            fBlueLookup = fRedLookup;
        else
            MakeBCLookup(d.fBlueBrightness, d.fBlueContrast, fBlueLookup);
    }
    if (fUsesLookupArrays) {
        // Samples the large tables at 256 points for Unmixed, so it must follow the building of
        // the tables.
        for (SInt32 i = 0; i < 256; ++i) {
            fRed8BitLookup[i] = fRedLookup[(i * 1023) >> 8];
            fGreen8BitLookup[i] = fGreenLookup[(i * 1023) >> 8];
            fBlue8BitLookup[i] = fBlueLookup[(i * 1023) >> 8];
        }
    }
    fDoingApply = (d.fMixApplyMode != 0 && d.fApplyMix != 0) || d.fMixToApplyMode != 0;
    // The size is the strength of the fade and the sign its target: -64 fades a quarter of the way
    // to the background, 64 a quarter of the way to the plain composite.
    fMixBack = UInt32(std::abs(d.fMixWithOriginal));
    // One blend is enough when there is no second mode, or when the first has the whole weight and
    // the second would add nothing.
    fSingleApply = d.fMixToApplyMode == 0 || d.fApplyMix == 256;
    fMixBackBottom = d.fMixWithOriginal < 0;
    fNeedsNoApplyMix = d.fApplyMix == 256;
    // Stored before the swap below; afterwards fBottomLayer may be the copy, whose alpha has been
    // filled.
    fMixBackBottomLayer = fBottomLayer;
    // A mix back from alpha reads the colours of an opaque copy of the
    // bottom layer (and its weights from the layer as passed).
    if ((d.fMixBackType == eMixBackFromAlpha || d.fMixBackType == eMixBackFromTrueAlpha) &&
        fBottomLayer && fDest && pixrows::HasEnginePixels(*fDest)) {
        // The copy belongs to this object, and from here on fBottomLayer points into it. It is
        // made only for a destination with pixels, as its shape comes from there.
        fOpaqueBottomLayer = MakeImageLikeDest(0);
        fBottomLayer->CopyTo(*fOpaqueBottomLayer, nullptr);
        fOpaqueBottomLayer->SetAlpha(EngineChannel(kFull));
        fBottomLayer = fOpaqueBottomLayer.get();
    }
    // Turns off the constant fade at the end of CompositePixel for the other mix back types. It
    // has to come after fMixBack is set from the amount.
    if (d.fMixBackType != eMixBackConstant)
        fMixBack = 0;
}

// Gives the foreground colour as changed by one blend mode against the background, without regard
// to coverage. With full false the result is then faded back toward the plain foreground, opacity
// being out of 256.
void RGBMix::SingleApplyPixel(EnginePixelBase& out, const EnginePixelBase& foreground,
                              const EnginePixelBase& background, PixelApplyMode mode, bool full,
                              UInt32 opacity) const {
    // Inputs are copied and out is written last, so out may be the same pixel as either input.
    const EnginePixelBase y = foreground;
    const EnginePixelBase x = background;
    EnginePixelBase o = y;
    // The modes of the blend table; 21 to 28 and anything else pass the
    // foreground. The boost curves take the background first.
    if ((mode >= ePixelApplyLighten && mode <= ePixelApplyLightness) ||
        mode == ePixelApply5050Mix) {
        // o goes in as the foreground and is blended in place against the background.
        ApplyPixelMode(&o, &x, mode);
    } else if (const Boost* boost = GetBoost(mode)) {
        for (int k = 0; k < 3; ++k) {
            const CV xk = CV(Channel(x, k)), yk = CV(Channel(y, k));
            SInt32 v;
            switch (mode) {
            case ePixelApplyBoostExponential1:
            case ePixelApplyBoostExponential2:
                v = boost->BoostChannelExponential(xk, yk);
                break;
            case ePixelApplyBoostEqualPowerPositive:
                v = boost->BoostChannelEqualPowerPositive(xk, yk);
                break;
            case ePixelApplyBoostEqualPowerNegative:
                v = boost->BoostChannelEqualPowerNegative(xk, yk);
                break;
            default:
                v = boost->BoostChannelBias(xk, yk);
                break;
            }
            Channel(o, k) = CV(v);
        }
    }
    // At opacity 128, a foreground of 100 and a blended value of 200 give 100 + (100 * 128 >> 8) =
    // 150.
    if (!full) {
        const SInt32 w = SInt32(opacity);
        o.alpha = CV(y.alpha + (((SInt32(o.alpha) - y.alpha) * w) >> 8));
        for (int k = 0; k < 3; ++k)
            Channel(o, k) = CV(Channel(y, k) + ((Channel(o, k) - Channel(y, k)) * w >> 8));
    }
    out = o;
}

// Lays the blended colour on the saved background using the alpha of the source. Where one of the
// two is fully transparent the other is returned, and the blended colour is unused since there was
// nothing to blend with.
void RGBMix::MixPixelInFrontVKF(EnginePixelBase& destination, const EnginePixelBase& applied,
                                const EnginePixelBase& source,
                                const EnginePixelBase& savedDestination) const {
    const EnginePixelBase v = applied, f = source, b = savedDestination;
    const SInt32 a = f.alpha, beta = b.alpha;
    EnginePixelBase o;
    if (beta == 0) {
        o = f;
        o.alpha = CV(a);
    } else if (a == 0) {
        o = b;
    } else if (beta == kFull) {
        if (a == kFull) {
            o = v;
        } else {
            for (int k = 0; k < 3; ++k)
                Channel(o, k) =
                    CV(Channel(b, k) + (WrapMul(Channel(v, k) - Channel(b, k), a) >> kShift));
            o.alpha = CV(kFull);
        }
    } else {
        // Between two translucent pixels the blended colour is composited with the coverage of the
        // source.
        EnginePixelBase p = v;
        p.alpha = CV(a);
        CompositePixelInFront(&b, &p, &p);
        o = p;
        if (beta < a) {
            EnginePixelBase q = f;
            q.alpha = CV(a);
            CompositePixelInFront(&b, &q, &q);
            // The less the background covers compared with the foreground, the more the unblended
            // source shows. With a = 200 and beta = 50, r is 150 * 256 / 200 = 192, three quarters
            // of the way from p to q. a is not zero here, as that case was handled above.
            const SInt32 r = (a - beta) * 256 / a;
            for (int k = 0; k < 3; ++k)
                Channel(o, k) = CV(Channel(p, k) + (((Channel(q, k) - Channel(p, k)) * r) >> 8));
        }
        o.alpha = CV(a == kFull ? kFull : Screen(beta, a));
    }
    destination = o;
}

// Follows the cases of MixPixelInFrontVKF with the curve applied to the mix. If either pixel is
// fully transparent, the other passes without the table, so the curve shows only where the two
// overlap.
void RGBMix::MixPixelInFrontVKFLookup(EnginePixelBase& destination, const EnginePixelBase& applied,
                                      const EnginePixelBase& source,
                                      const EnginePixelBase& savedDestination) const {
    const EnginePixelBase v = applied, f = source, b = savedDestination;
    const SInt32 a = f.alpha, beta = b.alpha;
    EnginePixelBase o;
    if (beta == 0) {
        o = f;
        o.alpha = CV(a);
    } else if (a == 0) {
        o = b;
    } else if (beta == kFull) {
        for (int k = 0; k < 3; ++k) {
            const SInt32 bk = Channel(b, k), vk = Channel(v, k);
            const SInt32 t = LookupMix(Tables(*this, k), bk, vk, a);
            if (a >= kHalf) {
                Channel(o, k) = CV(t);
            } else {
                // The table's effect fades in over the lower half of the coverage.
                const SInt32 m = bk + (((vk - bk) * a) >> kShift);
                // At a quarter of full coverage 2 * a is half of full, so half the difference
                // between curved and plain mix is added. At kHalf it is the whole difference,
                // which joins the branch above without a step.
                Channel(o, k) = CV(m + (((t - m) * 2 * a) >> kShift));
            }
        }
        o.alpha = CV(kFull);
    } else {
        EnginePixelBase over;
        MixRGBOverTranslucentLookup(b, v, over, a, beta);
        const SInt32 t[3] = {over.red, over.green, over.blue};
        EnginePixelBase p = v;
        // The plain composite is needed only for the fade in below half coverage; above that p
        // stays the blended colour and does not reach the result.
        if (a < kHalf) {
            p.alpha = CV(a);
            CompositePixelInFront(&b, &p, &p);
        }
        if (beta < a) {
            EnginePixelBase q = f;
            q.alpha = CV(a);
            CompositePixelInFront(&b, &q, &q);
            const SInt32 r = (a - beta) * 256 / a;
            for (int k = 0; k < 3; ++k) {
                const SInt32 qk = Channel(q, k);
                // The curved colour and, below half coverage, the plain one are both pulled toward
                // the unblended source by r, and then joined by the same ramp as for an opaque
                // background. Shifting by kShift - 1 doubles a.
                SInt32 ok = t[k] + (((qk - t[k]) * r) >> 8);
                if (a < kHalf) {
                    const SInt32 pk = Channel(p, k) + (((qk - Channel(p, k)) * r) >> 8);
                    ok = pk + (((ok - pk) * a) >> (kShift - 1));
                }
                Channel(o, k) = CV(ok);
            }
        } else {
            for (int k = 0; k < 3; ++k) {
                const SInt32 pk = Channel(p, k);
                Channel(o, k) = CV(a >= kHalf ? t[k] : pk + (((t[k] - pk) * a) >> (kShift - 1)));
            }
        }
        o.alpha = CV(a == kFull ? kFull : Screen(beta, a));
    }
    destination = o;
}

// The complete pixel: blend, then coverage with or without tables, then the constant mix back.
// When fMixBack is set, foreground and background are read again after out has been written, so
// out must not be either of them.
void RGBMix::CompositePixel(EnginePixelBase& out, const EnginePixelBase& foreground,
                            const EnginePixelBase& background) const {
    EnginePixelBase v;
    if (fSingleApply) {
        SingleApplyPixel(v, foreground, background, fData.fMixApplyMode, fNeedsNoApplyMix,
                         fData.fApplyMix);
    } else {
        // Both modes are applied in full and then crossfaded: an fApplyMix of 64 gives a quarter
        // of the first mode and three quarters of the second.
        EnginePixelBase va, vb;
        SingleApplyPixel(va, foreground, background, fData.fMixApplyMode, true, 0);
        SingleApplyPixel(vb, foreground, background, fData.fMixToApplyMode, true, 0);
        v = vb;
        FadeToward(v, va, SInt32(fData.fApplyMix));
    }
    if (fUsesLookupArrays)
        MixPixelInFrontVKFLookup(out, v, foreground, background);
    else
        MixPixelInFrontVKF(out, v, foreground, background);
    if (fMixBack != 0) {
        EnginePixelBase target = background;
        // The target is the bare background for a negative amount, else the foreground composited
        // normally, without blend mode or table.
        if (!fMixBackBottom)
            CompositePixelInFront(&background, &foreground, &target);
        FadeToward(out, target, SInt32(fMixBack));
    }
}

// Uses the foreground's alpha as a control rather than as coverage: the blend is made with an
// opaque foreground, and the alpha then slides the result between background, blend and
// foreground. The result replaces fg.
void RGBMix::CompositePixelMixbackFromAlpha(EnginePixelBase& fg, const EnginePixelBase& bg) const {
    const SInt32 a = fg.alpha;
    EnginePixelBase f = fg;
    f.alpha = CV(kFull);
    EnginePixelBase blend;
    if (fSingleApply) {
        SingleApplyPixel(blend, f, bg, fData.fMixApplyMode, fNeedsNoApplyMix, fData.fApplyMix);
    } else {
        EnginePixelBase first, second;
        SingleApplyPixel(first, f, bg, fData.fMixApplyMode, true, 0);
        SingleApplyPixel(second, f, bg, fData.fMixToApplyMode, true, 0);
        first.alpha = second.alpha = CV(kFull);
        blend = second;
        FadeToward(blend, first, SInt32(fData.fApplyMix));
    }
    EnginePixelBase r;
    if (fUsesLookupArrays)
        MixPixelInFrontVKFLookup(r, blend, f, bg);
    else
        MixPixelInFrontVKF(r, blend, f, bg);
    // From the background (w = -full) through the mix (0) to the foreground.
    constexpr SInt32 whole = 1 << kShift;
    // Alpha 0 gives -whole (the background), half of whole gives 0 (the blend), three quarters
    // gives half the way to the foreground. Full is mapped explicitly, since 2 * a - whole would
    // fall short where kFull is below whole.
    const SInt32 w = a == kFull ? whole : 2 * a - whole;
    const EnginePixelBase& toward = w >= 0 ? f : bg;
    const SInt32 m = w >= 0 ? w : -w;
    fg.alpha = CV(r.alpha + (((SInt32(toward.alpha) - r.alpha) * m) >> kShift));
    fg.red = CV(r.red + (((SInt32(toward.red) - r.red) * m) >> kShift));
    fg.green = CV(r.green + (((SInt32(toward.green) - r.green) * m) >> kShift));
    fg.blue = CV(r.blue + (((SInt32(toward.blue) - r.blue) * m) >> kShift));
}

// Mixes the colours of y over x by coverage a and leaves the alpha of o alone. The copies let o be
// x or y.
void RGBMix::MixRGBOverOpaque(const EnginePixelBase& x, const EnginePixelBase& y,
                              EnginePixelBase& o, SInt32 a) const {
    const EnginePixelBase xx = x, yy = y;
    RGBOver(xx, yy, o, a);
}

void RGBMix::MixRGBOverOpaqueLookup(const EnginePixelBase& x, const EnginePixelBase& y,
                                    EnginePixelBase& o, SInt32 a) const {
    const EnginePixelBase xx = x, yy = y;
    for (int k = 0; k < 3; ++k)
        Channel(o, k) = CV(LookupMix(Tables(*this, k), Channel(xx, k), Channel(yy, k), a));
}

// The colour of y over a translucent x, divided by the combined coverage and sent through the
// curve. The alpha of o is not set; MixPixelInFrontVKFLookup works it out itself.
void RGBMix::MixRGBOverTranslucentLookup(const EnginePixelBase& x, const EnginePixelBase& y,
                                         EnginePixelBase& o, SInt32 a, SInt32 beta) const {
    const EnginePixelBase xx = x, yy = y;
    // kappa is the share of the background left uncovered. In the 16-bit build, a and beta of
    // 0x4000 give kappa 0x2000 and A 0x6000, so y weighs two thirds and x one third.
    const SInt32 kappa = ((kFull - a) * beta) >> kShift;
    const SInt32 A = a + kappa;
    if (A <= 0) { // nothing covers the pixel: its own colour through the table
        for (int k = 0; k < 3; ++k)
            Channel(o, k) = CV(Lookup4(Tables(*this, k), Channel(xx, k)));
        return;
    }
    for (int k = 0; k < 3; ++k) {
        const SInt64 sum = SInt64(a) * Channel(yy, k) + SInt64(kappa) * Channel(xx, k);
#if ZKT_IS_16BIT
        Channel(o, k) = CV(Entry(Tables(*this, k), SInt32((sum / A) >> 5)));
#else
        // The exact over at 10 bits, through the table.
        const UInt64 q = (UInt64(1) << 23) / UInt64(A);
        // Adds back what the truncated reciprocal lost, so that full stays full: with both
        // channels at 255, sum is 255 * A, the total is exactly 255 << 23, and >> 21 gives index
        // 1020.
        const UInt64 r0 = ((UInt64(1) << 23) - q * UInt64(A)) * 255u;
        Channel(o, k) = CV(Entry(Tables(*this, k), SInt32((UInt64(sum) * q + r0) >> 21)));
#endif
    }
}

// A separate weight for each colour, for a background taken as opaque. A weight of kFull copies y
// exactly.
void RGBMix::MixIndependentOverOpaque(const EnginePixelBase& x, const EnginePixelBase& y,
                                      EnginePixelBase& o, SInt32 aR, SInt32 aG, SInt32 aB) const {
    const EnginePixelBase xx = x, yy = y;
    const SInt32 w[3] = {aR, aG, aB};
    IndependentOver(xx, yy, o, w);
}

void RGBMix::MixIndependentOverOpaqueLookup(const EnginePixelBase& x, const EnginePixelBase& y,
                                            EnginePixelBase& o, SInt32 aR, SInt32 aG,
                                            SInt32 aB) const {
    const EnginePixelBase xx = x, yy = y;
    const SInt32 w[3] = {aR, aG, aB};
    const UInt32* const tables[3] = {fRedLookup, fGreenLookup, fBlueLookup};
    IndependentOverLookup(tables, xx, yy, o, w);
}

void RGBMix::MixAlphas(const EnginePixelBase& x, const EnginePixelBase& y,
                       EnginePixelBase& o) const {
    o.alpha = MixedAlpha(x.alpha, y.alpha, SInt32(fData.fAlphaMix));
}

// The line rules read the bottom and top layers at the row; each pixel is
// read before the output is written, so the output may be the bottom row.

void RGBMix::RenderLineInFront(long row, const EnginePixel* work, EnginePixel* out) const {
    const EnginePixel* bottom = fBottomLayer->LineStart(SInt32(row));
    const EnginePixel* top = fTopLayer->LineStart(SInt32(row));
    const SInt32 width = fDest->Width();
    const SInt32 opR = SInt32(fData.fRedMix), opG = SInt32(fData.fGreenMix),
                 opB = SInt32(fData.fBlueMix), alphaMix = SInt32(fData.fAlphaMix);
    for (SInt32 i = 0; i < width; ++i) {
        const EnginePixelBase b = bottom[i], f = top[i], v = work[i];
        EnginePixelBase o;
        // With no bottom the plain top colour is used, since the blended work colour has nothing
        // to be blended with; with no top the bottom colour stays.
        if (b.alpha == 0) {
            o = f;
        } else if (f.alpha == 0) {
            o = b;
        } else {
            const SInt32 fa = f.alpha;
            EnginePixelBase m;
            // The top's coverage scaled by the opacity of each channel, out of 256. With an
            // opacity of 0 a channel keeps the bottom colour.
            const SInt32 w[3] = {(fa * opR) >> 8, (fa * opG) >> 8, (fa * opB) >> 8};
            IndependentOver(b, v, m, w);
            if (b.alpha == kFull) {
                o = m;
            } else {
                const SInt32 ba = b.alpha;
                // Over a translucent bottom the mix counts only as far as the bottom covers; the
                // rest is the plain top colour.
                for (int k = 0; k < 3; ++k)
                    Channel(o, k) =
                        CV(Channel(f, k) + (((Channel(m, k) - Channel(f, k)) * ba) >> kShift));
            }
        }
        // Replaces the alpha in the copied cases too, so fAlphaMix governs the alpha apart from
        // the colour weights.
        o.alpha = MixedAlpha(b.alpha, f.alpha, alphaMix);
        out[i] = o;
    }
}

// RenderLineInFront with the curves. A top pixel over nothing goes through the table by way of
// Unmixed, while a bottom pixel under nothing is left as it is.
void RGBMix::RenderLineInFrontLookup(long row, const EnginePixel* work, EnginePixel* out) const {
    const UInt32* const tables[3] = {fRedLookup, fGreenLookup, fBlueLookup};
    const EnginePixel* bottom = fBottomLayer->LineStart(SInt32(row));
    const EnginePixel* top = fTopLayer->LineStart(SInt32(row));
    const SInt32 width = fDest->Width();
    const SInt32 opR = SInt32(fData.fRedMix), opG = SInt32(fData.fGreenMix),
                 opB = SInt32(fData.fBlueMix), alphaMix = SInt32(fData.fAlphaMix);
    for (SInt32 i = 0; i < width; ++i) {
        const EnginePixelBase b = bottom[i], f = top[i], v = work[i];
        EnginePixelBase o;
        if (b.alpha == 0) {
            for (int k = 0; k < 3; ++k)
                Channel(o, k) = CV(Unmixed(k, Channel(f, k)));
        } else if (f.alpha == 0) {
            o = b;
        } else {
            const SInt32 fa = f.alpha;
            EnginePixelBase t;
            const SInt32 w[3] = {(fa * opR) >> 8, (fa * opG) >> 8, (fa * opB) >> 8};
            IndependentOverLookup(tables, b, v, t, w);
            if (b.alpha == kFull) {
                o = t;
            } else {
                const SInt32 ba = b.alpha;
                for (int k = 0; k < 3; ++k) {
                    const SInt32 g = Unmixed(k, Channel(f, k));
                    Channel(o, k) = CV(g + (((Channel(t, k) - g) * ba) >> kShift));
                }
            }
        }
        o.alpha = MixedAlpha(b.alpha, f.alpha, alphaMix);
        out[i] = o;
    }
}

// One opacity, fRedMix, scales the top's alpha before MixPixelInFrontVKF, so it affects colour and
// alpha together. The work row supplies the blended colours.
void RGBMix::RenderLineInFrontVKF(long row, const EnginePixel* work, EnginePixel* out) const {
    const EnginePixel* bottom = fBottomLayer->LineStart(SInt32(row));
    const EnginePixel* top = fTopLayer->LineStart(SInt32(row));
    const SInt32 width = fDest->Width();
    const SInt32 opacity = SInt32(fData.fRedMix);
    SInt32 i = 0;
#if defined(__GNUC__) && defined(__x86_64__)
    // The vector code handles the start of the row and returns how many pixels it did; the loop
    // below finishes from there. Both must give the same values, or the result would depend on the
    // processor and on the position in the row.
    if (ProcessorHasAvx2() && rgbmixrows::avx2::Takes(opacity))
        i = rgbmixrows::avx2::InFrontVKF(bottom, top, work, opacity, out, width);
#endif
    for (; i < width; ++i) {
        const EnginePixelBase b = bottom[i], v = work[i];
        EnginePixelBase f = top[i];
        f.alpha = CV((SInt32(f.alpha) * opacity) >> 8);
        EnginePixelBase o;
        MixPixelInFrontVKF(o, v, f, b);
        out[i] = o;
    }
}

// Same as the scalar part of RenderLineInFrontVKF, but each pixel goes through the curve tables,
// so those must exist.
void RGBMix::RenderLineInFrontVKFLookup(long row, const EnginePixel* work, EnginePixel* out) const {
    const EnginePixel* bottom = fBottomLayer->LineStart(SInt32(row));
    const EnginePixel* top = fTopLayer->LineStart(SInt32(row));
    const SInt32 width = fDest->Width();
    const SInt32 opacity = SInt32(fData.fRedMix);
    for (SInt32 i = 0; i < width; ++i) {
        const EnginePixelBase b = bottom[i], v = work[i];
        EnginePixelBase f = top[i];
        f.alpha = CV((SInt32(f.alpha) * opacity) >> 8);
        EnginePixelBase o;
        MixPixelInFrontVKFLookup(o, v, f, b);
        out[i] = o;
    }
}

// Keeps the top layer in front and lets the bottom show through where the top is translucent. It
// needs no work row, as no blend mode is applied, and writes straight into the destination.
void RGBMix::RenderLineBehind(long row) const {
    const EnginePixel* bottom = fBottomLayer->LineStart(SInt32(row));
    const EnginePixel* top = fTopLayer->LineStart(SInt32(row));
    EnginePixel* out = fDest->LineStart(SInt32(row));
    const SInt32 width = fDest->Width();
    const SInt32 opacity = SInt32(fData.fRedMix), alphaMix = SInt32(fData.fAlphaMix);
    for (SInt32 i = 0; i < width; ++i) {
        const EnginePixelBase b = bottom[i], f = top[i];
        // The opacity reduces how much the bottom counts for colour; the alpha at the end uses the
        // bottom's unscaled alpha.
        const SInt32 c = (SInt32(b.alpha) * opacity) >> 8;
        const SInt32 fa = f.alpha;
        EnginePixelBase o;
        if (c == 0 || fa == kFull) {
            o = f;
        } else if (fa != 0) {
            EnginePixelBase m;
            RGBOver(b, f, m, fa);
            if (c == kFull) {
                o = m;
            } else {
                // First the top over the bottom by the top's alpha, then that mix taken only as
                // far as the bottom covers, starting from the plain top colour.
                for (int k = 0; k < 3; ++k)
                    Channel(o, k) =
                        CV(Channel(f, k) + (((Channel(m, k) - Channel(f, k)) * c) >> kShift));
            }
        } else {
            o = b;
        }
        o.alpha = MixedAlpha(b.alpha, f.alpha, alphaMix);
        out[i] = o;
    }
}

ZKT_END_NAMESPACE
