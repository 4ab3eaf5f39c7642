// Convolution kernels, the fixed-point normalisation every convolution pass
// shares, the accumulators of weighted pixel sums and the mixers that turn
// a sum back into a pixel.
//
// Channels enter the sums on a scale of their own: 8-bit channels whole
// (0..255); 16-bit channels (0..0x8000) divided by 32, so that the sums keep
// 10 value bits (0..1024) and the 8-bit formulas carry over with shift 21.
// Totals and products are formed in 64 bits, so no kernel the tables can
// hold makes a sum wrap.
#pragma once

#include "foundation/PixTypes.h"

#include <cstdint>

ZKT_BEGIN_NAMESPACE

enum ConvolutionMode : UInt8 {
    eConvolveRows = 0,
    eConvolveColumns = 1,
    eConvolveRowsThenColumns = 2,
    eConvolveColumnsThenRows = 3,
    eConvolveAlongAngle = 4, // a line-shaped kernel, two-dimensional pass
    eConvolveThreeByThree = 5
};

enum ConvolutionApplyWhen : UInt8 {
    eApplyAfterEveryPass = 0,
    eApplyAfterBothPasses = 1, // modes 2 and 3 blend once, against the image before them
    eApplyOnceAgainstSource = 2
};

enum ConvolutionAlphaQuality : UInt8 {
    eAlphaOpaqueInOneD = 0, // opaque in the one-dimensional passes, weighted in the 2D pass
    eAlphaWeighted = 1,     // the default of every blur
    eAlphaOpaque = 2
};

// The menu "Gaussian Low|Gaussian Medium|Gaussian High|Gaussian Higher|
// Gaussian Highest|Pyramid|Pyramid Smoother".
enum BlurQuality : SInt32 {
    eGaussianLow = 0,
    eGaussianMedium = 1,
    eGaussianHigh = 2,
    eGaussianHigher = 3,
    eGaussianHighest = 4,
    ePyramid = 5,
    ePyramidSmoother = 6
};

// Handed unchanged to the stepped passes as their map skip flag.
enum WeightedSumMode : UInt8 { eWeightedSumOrdinary = 0 };

// How a spread blur uses a chooser map (values 0..5, the spread blur's).
enum BlurPixelChooserOption : UInt8 {};

// The channel choice of the channel-selective blur.
enum BlurChannels : SInt32 {
    eBlurAllChannels = 0,
    eBlurRGB = 1,
    eBlurAlphaOnly = 2,
    eBlurRed = 3,
    eBlurGreen = 4,
    eBlurBlue = 5,
    eBlurRedGreen = 6,
    eBlurRedBlue = 7,
    eBlurGreenBlue = 8
};

namespace convolution {

#if ZKT_IS_16BIT
constexpr int kValueBits = 10;
constexpr SInt64 kFull = 1024;
inline SInt32 SumValue(UInt16 c) {
    return SInt32(c >> 5);
}
// A summed value back into a channel, kept within full scale.
inline UInt16 Channel(SInt64 v) {
    return UInt16((v <= 0 ? 0 : v >= kFull ? kFull : v) * 32);
}
// The colour of a pixel of alpha a (both on the sum scale) premultiplied.
inline SInt32 Premultiplied(SInt32 c, SInt32 a) {
    return (c * a) >> 10;
}
#else
constexpr int kValueBits = 8;
constexpr SInt64 kFull = 255;
inline SInt32 SumValue(UInt8 c) {
    return c;
}
// The low byte: the kernel normalisation keeps correct sums in range.
inline UInt8 Channel(SInt64 v) {
    return UInt8(UInt64(v) & 0xFF);
}
// 32897 / 2^23 is 1/255 to within 2e-5.
inline SInt32 Premultiplied(SInt32 c, SInt32 a) {
    return SInt32((UInt32(c) * UInt32(a) * 32897u) >> 23);
}
#endif
constexpr EngineChannel kFullChannel = EngineChannel(kFull == 255 ? 255 : 0x8000);

// Four channel totals of a weighted sum, alpha first.
struct Totals {
    SInt64 alpha = 0;
    SInt64 red = 0;
    SInt64 green = 0;
    SInt64 blue = 0;
};

// The division by a kernel weight: as a multiply, rounding term and shift
// when useFactor, otherwise by the divisor.
struct Scale {
    UInt32 factor;
    SInt64 rounding;
    UInt32 divisor;
    bool useFactor;
    int shift;

    SInt64 Apply(SInt64 v) const;
    // The multiply form whatever the flag (the products stay in 64 bits).
    SInt64 Multiply(SInt64 v) const;
    SInt64 Divide(SInt64 v) const {
        const UInt32 d = divisor == 0 ? 1 : divisor;
        // The 32-bit division is the faster one where the value allows it.
        if (v >= 0 && v <= SInt64(UINT32_MAX))
            return UInt32(v) / d;
        return v / SInt64(d);
    }
};

} // namespace convolution

// Three unsigned accumulators for opaque sums.
struct UPix96 {
    UInt32 red = 0;
    UInt32 green = 0;
    UInt32 blue = 0;
};

// Pixel sums with weight w, on the sum scale of the build.
// Opaque: colours += w x channel; alpha is ignored.
void AccumulateOpaque(UPix96& sum, const EnginePixel& p, SInt32 w);
// Alpha-weighted (the weighted form of the two-dimensional passes): alpha +=
// w x a; opaque pixels add w x channel, others (w x a x channel) / full.
void AccumulateAlphaWeighted(Pix128& sum, const EnginePixel& p, SInt32 w);
// The running-sum form of the one-dimensional passes (weight 1).
inline convolution::Totals AlphaWeightedValue(const EnginePixel& p);

class ConvolutionKernel {
public:
    enum { kMaxTaps = 3999, kMaxExtent = 2000 };

    // Length 0, with a buffer for kMaxTaps taps.
    ConvolutionKernel();
    virtual ~ConvolutionKernel();
    // Kernels own their buffers and are never copied.
    ConvolutionKernel(const ConvolutionKernel&) = delete;
    ConvolutionKernel& operator=(const ConvolutionKernel&) = delete;

    void CleanUp();
    // Sum, absolute sum, all positive and centre from the first length taps;
    // a negative sum negates every tap.
    void ComputeDerivedValues();
    // The polyline through the taps that falls to 0 one tap beyond each end.
    SInt32 InterpolatedElement(float x) const;
    // length kept within 0..kMaxTaps.
    SInt32 UsedLength() const;

    SInt32* elements = nullptr;
    SInt32 length = 0;
    SInt32 extent = 0; // taps from the first to the centre, both included
    SInt32 centre = 0;
    SInt32 offset = 0;
    SInt32 sum = 0;
    SInt32 absoluteSum = 0;
    UInt8 allPositive = 1;
    UInt8 symmetric = 0;
};

class Convolution {
public:
    Convolution(const Convolution&) = delete;
    Convolution& operator=(const Convolution&) = delete;

    ConvolutionAlphaQuality GetAlphaQuality() const { return fAlphaQuality; }

protected:
    Convolution() = default;
    ~Convolution() = default;

    // Factor, rounding, shift and use factor from the divisor and the wide
    // flag; the first argument is not used (callers pass the kernel sum).
    void ComputeInsideFactor(SInt32 kernelSum, int valueBits);
    convolution::Scale InsideScale() const {
        return {fFactor, fRounding, fDivisor, fUseFactor != 0, fShift};
    }

    UInt32 DivideChannel(UInt32 v) const { return v / (fDivisor == 0 ? 1 : fDivisor); }
    // Alpha as a fourth colour, by the factor.
    void MixPositivePixel(const Pix128& sum, EnginePixel& out) const;
    // Colours by the factor; alpha untouched.
    void MixColorsOpaque(const Pix128& sum, EnginePixel& out) const;
    // Colours taken out of premultiplied sums; alpha untouched.
    void MixColorsBetterAlpha(const Pix128& sum, EnginePixel& out) const;
    void MixPositivePixelBetterAlpha(const Pix128& sum, EnginePixel& out) const;
    void MixPositiveEdgePixelBetterAlpha(const Pix128& sum, EnginePixel& out, SInt32 factor,
                                         SInt32 rounding) const;
    // Kernels with negative taps: clamped colours, opaque alpha.
    void MixSignedPixel(const Pix128& sum, EnginePixel& out) const;
    void MixPositivePixel(const UPix96& sum, EnginePixel& out) const;

    // The alpha-weighted mixer on any totals and division.
    static void MixBetterAlpha(const convolution::Totals& sum, const convolution::Scale& scale,
                               EnginePixel& out);
    // Opaque colours by scale, alpha full.
    static void MixOpaque(const convolution::Totals& sum, const convolution::Scale& scale,
                          EnginePixel& out);

    UInt32 fFactor = 0;
    UInt32 fDivisor = 1; // never 0
    UInt8 fUseFactor = 1;
    SInt32 fRounding = 0;
    UInt8 fWide = 1;
    SInt32 fShift = 31 - convolution::kValueBits;
    ConvolutionAlphaQuality fAlphaQuality = eAlphaWeighted;
};

// The small per-pixel pieces every pass calls, inline so that the passes
// take them without a call.
namespace convolution {

inline SInt64 Scale::Multiply(SInt64 v) const {
    SInt64 product, rounded;
    // A product past 64 bits is divided instead.
    if (__builtin_mul_overflow(v, SInt64(factor), &product) ||
        __builtin_add_overflow(product, rounding, &rounded))
        return Divide(v);
    return rounded >> shift;
}

inline SInt64 Scale::Apply(SInt64 v) const {
    return useFactor ? Multiply(v) : Divide(v);
}

// colour x full / alpha, in 32 bits whenever the values allow.
inline SInt64 Unpremultiply(SInt64 colour, SInt64 alpha) {
    if (colour >= 0 && alpha > 0 && colour < (SInt64(1) << 22) && alpha < (SInt64(1) << 31))
        return UInt32(colour) * UInt32(kFull) / UInt32(alpha);
    return colour * kFull / alpha;
}

// n / d truncated, for 0 < d < 2^31, by the reciprocal 1 / d: the product
// is within 2^-20 of the quotient, so the truncation is at most one off,
// and the remainder tells which way.
inline UInt32 ExactQuotient(UInt32 n, UInt32 d, double inverse) {
    SInt64 q = SInt64(double(n) * inverse);
    const SInt64 r = SInt64(n) - q * SInt64(d);
    if (r < 0)
        --q;
    else if (r >= SInt64(d))
        ++q;
    return UInt32(q);
}

} // namespace convolution

inline convolution::Totals AlphaWeightedValue(const EnginePixel& p) {
    using convolution::kFull;
    using convolution::SumValue;
    const SInt32 a = SumValue(p.alpha);
    convolution::Totals t;
    t.alpha = a;
    if (a == kFull) {
        t.red = SumValue(p.red);
        t.green = SumValue(p.green);
        t.blue = SumValue(p.blue);
    } else if (a != 0) {
        t.red = convolution::Premultiplied(SumValue(p.red), a);
        t.green = convolution::Premultiplied(SumValue(p.green), a);
        t.blue = convolution::Premultiplied(SumValue(p.blue), a);
    }
    return t;
}

inline void Convolution::MixBetterAlpha(const convolution::Totals& sum,
                                        const convolution::Scale& scale, EnginePixel& out) {
    using convolution::Channel;
    using convolution::kFull;
    using convolution::kFullChannel;
    if (sum.alpha == 0) {
        out.alpha = out.red = out.green = out.blue = 0;
        return;
    }
    out.alpha = Channel(scale.Apply(sum.alpha));
    if (out.alpha == kFullChannel) {
        out.red = Channel(scale.Apply(sum.red));
        out.green = Channel(scale.Apply(sum.green));
        out.blue = Channel(scale.Apply(sum.blue));
        return;
    }
    convolution::Totals t = sum;
    if (t.alpha >= (SInt64(1) << 24)) {
        t.alpha >>= 8;
        t.red >>= 8;
        t.green >>= 8;
        t.blue >>= 8;
    }
    if (t.alpha > 0 && t.alpha < (SInt64(1) << 31)) {
        // One reciprocal for the three quotients of Unpremultiply.
        const UInt32 a = UInt32(t.alpha);
        const double inverse = 1.0 / double(a);
        auto channel = [&](SInt64 colour) {
            if (colour >= 0 && colour < (SInt64(1) << 22))
                return Channel(
                    convolution::ExactQuotient(UInt32(colour) * UInt32(kFull), a, inverse));
            return Channel(colour * kFull / t.alpha);
        };
        out.red = channel(t.red);
        out.green = channel(t.green);
        out.blue = channel(t.blue);
        return;
    }
    out.red = Channel(convolution::Unpremultiply(t.red, t.alpha));
    out.green = Channel(convolution::Unpremultiply(t.green, t.alpha));
    out.blue = Channel(convolution::Unpremultiply(t.blue, t.alpha));
}

inline void Convolution::MixOpaque(const convolution::Totals& sum, const convolution::Scale& scale,
                                   EnginePixel& out) {
    using convolution::Channel;
    out.alpha = convolution::kFullChannel;
    out.red = Channel(scale.Apply(sum.red));
    out.green = Channel(scale.Apply(sum.green));
    out.blue = Channel(scale.Apply(sum.blue));
}

// |value|; a value of magnitude below 1 becomes 1.
SInt32 MakeDivisorNonZero(SInt32* value);
void ClearPix128Array(Pix128* array, SInt32 count);
// table[i] = 256 + t + t^3 with t = (i - centre) x s, truncated, within 1..512.
void MakeCubicCurveTable(float s, SInt32 centre, SInt32 count, SInt32* table);

ZKT_END_NAMESPACE
