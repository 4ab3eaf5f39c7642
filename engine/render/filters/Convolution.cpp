/*
 * Adds weighted pixels into integer sums, holds the taps that supply such weights, and turns a
 * finished sum back into a pixel. A kernel's taps and length are filled in first, and
 * ComputeDerivedValues then settles its sign, sum and centre. ComputeInsideFactor turns a divisor
 * set beforehand into the factor, rounding and shift, so it must run before a mixer that scales by
 * them. The mixers differ mainly in alpha: a fourth colour, a divisor for the colours, left alone
 * or set full.
 */
#include "Convolution.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

ZKT_BEGIN_NAMESPACE

using convolution::Channel;
using convolution::kFull;
using convolution::kFullChannel;
using convolution::SumValue;
using convolution::Totals;

void AccumulateOpaque(UPix96& sum, const EnginePixel& p, SInt32 w) {
    // A negative weight is taken modulo 2^32, so a sum may wrap on the way and still end right if
    // the true total fits 32 unsigned bits.
    const UInt32 uw = UInt32(w);
    sum.red += uw * UInt32(SumValue(p.red));
    sum.green += uw * UInt32(SumValue(p.green));
    sum.blue += uw * UInt32(SumValue(p.blue));
}

void AccumulateAlphaWeighted(Pix128& sum, const EnginePixel& p, SInt32 w) {
    using pixdetail::WrapAdd;
    const SInt64 a = SumValue(p.alpha);
    const SInt64 weight = SInt64(w) * a;
    sum.alpha = WrapAdd(sum.alpha, UInt32(weight));
    const SInt32 c[3] = {SumValue(p.red), SumValue(p.green), SumValue(p.blue)};
    SInt32* out[3] = {&sum.red, &sum.green, &sum.blue};
    for (int i = 0; i < 3; ++i) {
        SInt64 add = 0;
        // Opaque pixels bypass the scaled form, which in the 8-bit build would lose a level: w =
        // 1, a = 255, c = 255 gives 16711425 >> 16 = 254.
        if (a == kFull)
            add = SInt64(w) * c[i];
        else if (weight != 0)
#if ZKT_IS_16BIT
            add = (weight * c[i]) >> 10;
#else
            add = (weight * 257 * c[i]) >> 16;
#endif
        *out[i] = WrapAdd(*out[i], UInt32(add));
    }
}

ConvolutionKernel::ConvolutionKernel() {
    try {
        elements = new SInt32[kMaxTaps]();
    } catch (...) {
        CleanUp();
        throw;
    }
}

ConvolutionKernel::~ConvolutionKernel() {
    CleanUp();
}

void ConvolutionKernel::CleanUp() {
    delete[] elements;
    elements = nullptr;
}

SInt32 ConvolutionKernel::UsedLength() const {
    if (elements == nullptr)
        return 0;
    return std::clamp<SInt32>(length, 0, kMaxTaps);
}

namespace {

SInt32 Saturate(SInt64 v) {
    return SInt32(std::clamp<SInt64>(v, std::numeric_limits<SInt32>::min(),
                                     std::numeric_limits<SInt32>::max()));
}

} // namespace

// Must be called again after the taps or length change. The flip comes before allPositive is
// judged: taps -1, -2, -1 become 1, 2, 1, with sum 4 and allPositive 1.
void ConvolutionKernel::ComputeDerivedValues() {
    const SInt32 n = UsedLength();
    SInt64 total = 0, absolute = 0;
    for (SInt32 i = 0; i < n; ++i) {
        total += elements[i];
        absolute += std::llabs(SInt64(elements[i]));
    }
    absoluteSum = Saturate(absolute);
    if (total < 0) {
        total = -total;
        for (SInt32 i = 0; i < n; ++i)
            elements[i] = Saturate(-SInt64(elements[i]));
    }
    sum = Saturate(total);
    allPositive = 1;
    for (SInt32 i = 0; i < n; ++i)
        if (elements[i] < 0)
            allPositive = 0;
    centre = (length - 1) / 2;
}

SInt32 ConvolutionKernel::InterpolatedElement(float x) const {
    const SInt32 n = UsedLength();
    // The negated comparison also sends NaN to 0. With taps 4 and 8, x = -0.5 gives 2, x = 0.5
    // gives 6 and x = 1.5 gives 4.
    if (n == 0 || !(x > -1.0f) || x > float(n))
        return 0;
    if (x < 0.0f)
        return SInt32((x + 1.0f) * float(elements[0]));
    if (x > float(n - 1))
        return SInt32((float(n) - x) * float(elements[n - 1]));
    const SInt32 i = SInt32(x);
    const float f = x - float(i);
    if (f == 0.0f || i + 1 >= n)
        return elements[i];
    return SInt32(float(elements[i]) * (1.0f - f) + float(elements[i + 1]) * f);
}

void Convolution::ComputeInsideFactor(SInt32 /*kernelSum*/, int valueBits) {
    valueBits = std::clamp(valueBits, 1, 30);
    fShift = fWide ? 31 - valueBits : 16;
    if (fDivisor == 0)
        fDivisor = 1;
    const UInt64 p = UInt64(1) << fShift;
    fFactor = UInt32(p / fDivisor);
    // The rounding term makes up for the truncated factor. Wide, 8 bits, divisor 3: the factor is
    // 2796202, the remainder 2 and the rounding 512, so a sum of 765 gives 255, where the factor
    // alone would give 254.
    UInt64 rounding = p - UInt64(fFactor) * fDivisor;
    rounding = fShift == 8 ? rounding * 255 : rounding << valueBits;
    // The term would add a whole level or more, so Scale::Apply is told to divide instead.
    if (rounding > p - 1)
        fUseFactor = 0;
    fRounding = SInt32(std::min<UInt64>(rounding, UInt64(std::numeric_limits<SInt32>::max())));
}

namespace {

Totals Unsigned(const Pix128& s) {
    Totals t;
    t.alpha = UInt32(s.alpha);
    t.red = UInt32(s.red);
    t.green = UInt32(s.green);
    t.blue = UInt32(s.blue);
    return t;
}

} // namespace

void Convolution::MixPositivePixel(const Pix128& sum, EnginePixel& out) const {
    const convolution::Scale s = InsideScale();
    out.alpha = Channel(s.Multiply(sum.alpha));
    out.red = Channel(s.Multiply(sum.red));
    out.green = Channel(s.Multiply(sum.green));
    out.blue = Channel(s.Multiply(sum.blue));
}

void Convolution::MixColorsOpaque(const Pix128& sum, EnginePixel& out) const {
    const convolution::Scale s = InsideScale();
    const Totals t = Unsigned(sum);
    out.red = Channel(s.Multiply(t.red));
    out.green = Channel(s.Multiply(t.green));
    out.blue = Channel(s.Multiply(t.blue));
}

void Convolution::MixColorsBetterAlpha(const Pix128& sum, EnginePixel& out) const {
    const Totals t = Unsigned(sum);
    if (t.alpha == 0) {
        out.red = out.green = out.blue = 0;
        return;
    }
    // Both totals carry the same kernel weight, so it cancels: red 200 over alpha 510 gives 100.
    // Zero alpha has to be caught above, before this division.
    out.red = Channel(t.red * kFull / t.alpha);
    out.green = Channel(t.green * kFull / t.alpha);
    out.blue = Channel(t.blue * kFull / t.alpha);
}

void Convolution::MixPositivePixelBetterAlpha(const Pix128& sum, EnginePixel& out) const {
    MixBetterAlpha(Unsigned(sum), InsideScale(), out);
}

void Convolution::MixPositiveEdgePixelBetterAlpha(const Pix128& sum, EnginePixel& out,
                                                  SInt32 factor, SInt32 rounding) const {
    const convolution::Scale s{UInt32(factor), rounding, fDivisor, true, fShift};
    MixBetterAlpha(Unsigned(sum), s, out);
}

void Convolution::MixSignedPixel(const Pix128& sum, EnginePixel& out) const {
    const convolution::Scale s = InsideScale();
    // The clamp must precede Channel, which in the 8-bit build keeps the low byte: -3 would turn
    // into 253 and 260 into 4.
    auto clamped = [&](SInt32 v) { return Channel(std::clamp<SInt64>(s.Multiply(v), 0, kFull)); };
    out.alpha = kFullChannel;
    out.red = clamped(sum.red);
    out.green = clamped(sum.green);
    out.blue = clamped(sum.blue);
}

void Convolution::MixPositivePixel(const UPix96& sum, EnginePixel& out) const {
    Totals t;
    t.red = sum.red;
    t.green = sum.green;
    t.blue = sum.blue;
    MixOpaque(t, InsideScale(), out);
}

SInt32 MakeDivisorNonZero(SInt32* value) {
    // Taken before the replacement: 0 is stored as 1 but returns 0, while -5 stays as it is and
    // returns 5.
    const SInt64 magnitude = std::llabs(SInt64(*value));
    if (magnitude < 1)
        *value = 1;
    return Saturate(magnitude);
}

void ClearPix128Array(Pix128* array, SInt32 count) {
    for (SInt32 i = 0; i < count; ++i)
        array[i] = Pix128{};
}

void MakeCubicCurveTable(float s, SInt32 centre, SInt32 count, SInt32* table) {
    for (SInt32 i = 0; i < count; ++i) {
        // With s = 0.5 and centre 2, entry 4 has t = 1 and becomes 258, and entry 0 becomes 254.
        const float t = float(i - centre) * s;
        const float v = 256.0f + t + t * t * t;
        // Clamped before the conversion, which a huge or NaN value would break.
        table[i] = v >= 512.0f ? 512 : v > 1.0f ? SInt32(v) : 1;
    }
}

ZKT_END_NAMESPACE
