#include "RGBMix.h"

#include "PixelApply.h"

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
    return !(g > 0.0) ? 0u : g >= 255.0 ? 255u : UInt32(g);
}

inline const UInt32* Tables(const RGBMix& m, int k) {
    return k == 0 ? m.RedLookup() : k == 1 ? m.GreenLookup() : m.BlueLookup();
}

// A table entry as a channel value of the build.
inline SInt32 Entry(const UInt32* table, SInt32 index) {
    const UInt8 byte = UInt8(table[index] & 0xFF);
    return ZKT_IS_16BIT ? SInt32(Channel8To16(byte)) : SInt32(byte);
}

// Moves x toward y by the coverage w at 10-bit precision, through the table.
inline SInt32 LookupMix(const UInt32* table, SInt32 x, SInt32 y, SInt32 w) {
#if ZKT_IS_16BIT
    return Entry(table, (x + ((w * (y - x)) >> 15)) >> 5);
#else
    return Entry(table, 4 * x + ((w * (y - x)) >> 6));
#endif
}

inline CV& Channel(EnginePixelBase& p, int k) {
    return k == 0 ? p.red : k == 1 ? p.green : p.blue;
}
inline SInt32 Channel(const EnginePixelBase& p, int k) {
    return k == 0 ? p.red : k == 1 ? p.green : p.blue;
}

// Each of the four channels moved from p toward t by m / 256.
inline void FadeToward(EnginePixelBase& p, const EnginePixelBase& t, SInt32 m) {
    p.alpha = CV(p.alpha + (((SInt32(t.alpha) - p.alpha) * m) >> 8));
    p.red = CV(p.red + (((SInt32(t.red) - p.red) * m) >> 8));
    p.green = CV(p.green + (((SInt32(t.green) - p.green) * m) >> 8));
    p.blue = CV(p.blue + (((SInt32(t.blue) - p.blue) * m) >> 8));
}

// The brightness and contrast curve at entry j before rounding (second:
// the mirrored write from the top end of the table).
double BCCurve(float brightness, float contrast, SInt32 j, bool second, bool rounded) {
    const float k1 = (brightness + 101.0f) / (101.0f - brightness);
    if (contrast >= 0.0f) {
        if (contrast >= 100.0f) // a hard threshold at the middle entry
            return (second ? 1024 - j : j) >= 512 ? 255.0 : 0.0;
        const float k2 = contrast > 0.0f ? 100.0f / (100.0f - contrast) : 1.0f;
        const float v = float(j) * 255.0f / 1024.0f;
        const float d = second ? 127.0f - v : v - 128.0f;
        return k1 * (128.0f + d * k2) + (rounded ? 0.5f : 0.0f);
    }
    const SInt32 i = second ? 1024 - j : j;
    const float s = contrast / 100.0f;
    const float h = s * s / 2.0f;
    const float x = float(i) / 1024.0f;
    const float d = x - 0.5f;
    const float y = x <= 0.5f ? x - s * d * d - h * d : x + s * d * d - h * d;
    const float value = y * k1 * 255.0f;
    if (!rounded)
        return value;
    return std::round(double(value)); // half away from zero
}

} // namespace

void RGBMix::MakeBCLookup(float brightness, float contrast, UInt32*& table) {
    table = new UInt32[kLookupEntries];
    // Filled from both ends toward the middle; the second write wins at 512.
    for (SInt32 j = 0; j <= 512; ++j) {
        table[j] = TableByte(BCCurve(brightness, contrast, j, false, true));
        table[1024 - j] = TableByte(BCCurve(brightness, contrast, j, true, true));
    }
}

void RGBMix::MakeConcatenatedLookupTable() {
    const float iB = fData.fInputBlack, iW = fData.fInputWhite, g = fData.fGamma;
    const float oB = fData.fOutputBlack, oW = fData.fOutputWhite;
    auto levels = [&](double curve) {
        const float e = float(std::min(std::max(curve, 0.0), 255.0));
        if (e <= iB)
            return TableByte(std::trunc(oB));
        if (e >= iW)
            return TableByte(std::trunc(oW));
        const float p = float(std::pow(double((e - iB) / (iW - iB)), double(1.0f / g)));
        return TableByte(oB + (oW - oB) * p + 0.5f);
    };
    fRedLookup = new UInt32[kLookupEntries];
    for (SInt32 j = 0; j <= 512; ++j) {
        fRedLookup[j] = levels(BCCurve(fData.fRedBrightness, fData.fRedContrast, j, false, false));
        fRedLookup[1024 - j] =
            levels(BCCurve(fData.fRedBrightness, fData.fRedContrast, j, true, false));
    }
    fGreenLookup = fBlueLookup = fRedLookup;
}

RGBMix::RGBMix(CompositeDataBlock data) : fData(data) {
    CommonInits();
}

RGBMix::~RGBMix() {
    if (fGreenLookup != fRedLookup)
        delete[] fGreenLookup;
    if (fBlueLookup != fRedLookup)
        delete[] fBlueLookup;
    delete[] fRedLookup;
}

void RGBMix::CommonInits() {
    const CompositeDataBlock& d = fData;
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
        for (SInt32 i = 0; i < 256; ++i) {
            fRed8BitLookup[i] = fRedLookup[(i * 1023) >> 8];
            fGreen8BitLookup[i] = fGreenLookup[(i * 1023) >> 8];
            fBlue8BitLookup[i] = fBlueLookup[(i * 1023) >> 8];
        }
    }
    fDoingApply = (d.fMixApplyMode != 0 && d.fApplyMix != 0) || d.fMixToApplyMode != 0;
    fMixBack = UInt32(std::abs(d.fMixWithOriginal));
    fSingleApply = d.fMixToApplyMode == 0 || d.fApplyMix == 256;
    fMixBackBottom = d.fMixWithOriginal < 0;
    fNeedsNoApplyMix = d.fApplyMix == 256;
    if (d.fMixBackType != eMixBackConstant)
        fMixBack = 0;
}

void RGBMix::SingleApplyPixel(EnginePixelBase& out, const EnginePixelBase& foreground,
                              const EnginePixelBase& background, PixelApplyMode mode, bool full,
                              UInt32 opacity) const {
    const EnginePixelBase y = foreground;
    const EnginePixelBase x = background;
    EnginePixelBase o = y;
    // The modes of the blend table; 21 to 33 and anything else pass the
    // foreground.
    if ((mode >= ePixelApplyLighten && mode <= ePixelApplyLightness) || mode == ePixelApply5050Mix)
        ApplyPixelMode(&o, &x, mode);
    if (!full) {
        const SInt32 w = SInt32(opacity);
        o.alpha = CV(y.alpha + (((SInt32(o.alpha) - y.alpha) * w) >> 8));
        for (int k = 0; k < 3; ++k)
            Channel(o, k) = CV(Channel(y, k) + ((Channel(o, k) - Channel(y, k)) * w >> 8));
    }
    out = o;
}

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
                    CV(Channel(b, k) + (((Channel(v, k) - Channel(b, k)) * a) >> kShift));
            o.alpha = CV(kFull);
        }
    } else {
        EnginePixelBase p = v;
        p.alpha = CV(a);
        CompositePixelInFront(&b, &p, &p);
        o = p;
        if (beta < a) {
            EnginePixelBase q = f;
            q.alpha = CV(a);
            CompositePixelInFront(&b, &q, &q);
            const SInt32 r = (a - beta) * 256 / a;
            for (int k = 0; k < 3; ++k)
                Channel(o, k) = CV(Channel(p, k) + (((Channel(q, k) - Channel(p, k)) * r) >> 8));
        }
        o.alpha = CV(a == kFull ? kFull : Screen(beta, a));
    }
    destination = o;
}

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
                Channel(o, k) = CV(m + (((t - m) * 2 * a) >> kShift));
            }
        }
        o.alpha = CV(kFull);
    } else {
        const SInt32 kappa = ((kFull - a) * beta) >> kShift;
        const SInt32 A = a + kappa;
        SInt32 t[3];
        for (int k = 0; k < 3; ++k) {
            const SInt64 sum = SInt64(a) * Channel(v, k) + SInt64(kappa) * Channel(b, k);
#if ZKT_IS_16BIT
            t[k] = Entry(Tables(*this, k), SInt32((sum / A) >> 5));
#else
            // The exact over at 10 bits, through the table.
            const UInt64 q = (UInt64(1) << 23) / UInt64(A);
            const UInt64 r0 = ((UInt64(1) << 23) - q * UInt64(A)) * 255u;
            t[k] = Entry(Tables(*this, k), SInt32((UInt64(sum) * q + r0) >> 21));
#endif
        }
        EnginePixelBase p = v;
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

void RGBMix::CompositePixel(EnginePixelBase& out, const EnginePixelBase& foreground,
                            const EnginePixelBase& background) const {
    EnginePixelBase v;
    if (fSingleApply) {
        SingleApplyPixel(v, foreground, background, fData.fMixApplyMode, fNeedsNoApplyMix,
                         fData.fApplyMix);
    } else {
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
        if (!fMixBackBottom)
            CompositePixelInFront(&background, &foreground, &target);
        FadeToward(out, target, SInt32(fMixBack));
    }
}

ZKT_END_NAMESPACE
