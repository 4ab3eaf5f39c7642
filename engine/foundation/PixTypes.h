// Pixel value types of both channel depths and the exact conversions
// between them. Channels are stored alpha, red, green, blue, alpha first.
#pragma once

#include "ChannelMath.h"
#include "ZktConfig.h"
#include "zktport/MacTypes.h"

#include <cstddef>

ZKT_BEGIN_NAMESPACE

struct Pix32Base {
    // Member order is the memory order and also the order of the brace initialisers in Pix32, so
    // the four fields cannot be rearranged on their own.
    UInt8 alpha;
    UInt8 red;
    UInt8 green;
    UInt8 blue;
};

// Full scale is 0x8000, not 0xFFFF.
struct Pix64Base {
    // The type can hold values above 0x8000. Channel16To8 reads these as full scale, while the
    // plain constructors store them as given.
    UInt16 alpha;
    UInt16 red;
    UInt16 green;
    UInt16 blue;
};

// Channels in the build's scale (0..255 or 0..0x8000), not normalised.
struct PixFloat {
    float alpha;
    float red;
    float green;
    float blue;
};

// Weighted sums; the caller divides by the total weight.
struct Pix128 {
    // Signed 32 bits bound the total weight. With channels at 255 a sum stays positive up to a
    // weight of 8421504, with channels at 0x8000 up to 65535; beyond that it wraps.
    SInt32 alpha;
    SInt32 red;
    SInt32 green;
    SInt32 blue;
};

// 255 maps to 0x8000 exactly; (255 * 257) >> 1 alone would give 0x7FFF.
constexpr UInt16 Channel8To16(UInt8 v) {
    // The product is formed in int, so it cannot overflow. For v below 255 the result is 128 * v +
    // v / 2, and Channel16To8 recovers v exactly: 128 gives 16448, and 16448 >> 7 is 128.
    return v == 255 ? 0x8000 : UInt16((v * 257) >> 1);
}
constexpr UInt8 Channel16To8(UInt16 v) {
    // Without the test 0x8000 >> 7 would be 256, which a UInt8 stores as 0, turning full scale
    // into black.
    return v >= 0x8000 ? 255 : UInt8(v >> 7);
}

namespace pixdetail {

// Float to integer as the x86 conversion does it: truncation toward zero,
// and the "integer indefinite" value for anything out of range or NaN.
constexpr SInt32 TruncToInt32(float f) {
    // The lower bound is the next float below -2^31, so -2^31 itself still converts. NaN fails
    // both comparisons. The range test has to come first because casting an out-of-range float is
    // undefined.
    return (f > -2147483904.0f && f < 2147483648.0f) ? SInt32(f) : SInt32(INT32_MIN);
}

// trunc(c * f) in extended precision, kept within 0..max.
inline SInt32 ScaleChannel(UInt32 c, float f, SInt32 max) {
    // Extended precision holds the product of an integer channel and a float without rounding it
    // up to the next whole number before truncation.
    long double p = (long double)c * (long double)f;
    // Written as a negated comparison so that NaN gives 0 along with negative products.
    if (!(p > 0.0L))
        return 0;
    // Tested before the cast, so huge or infinite products never reach the integer conversion: 200
    // * 1.5 = 300 returns 255 for an 8-bit channel.
    if (p >= (long double)max)
        return max;
    return SInt32(p);
}

constexpr SInt32 Clamp(SInt32 v, SInt32 max) {
    return v <= 0 ? 0 : (v >= max ? max : v);
}

// Sums wrap as the 32-bit accumulators did.
constexpr SInt32 WrapAdd(SInt32 sum, UInt32 add) {
    // The addition is done unsigned because signed overflow is undefined, whereas unsigned
    // arithmetic wraps modulo 2^32.
    return SInt32(UInt32(sum) + add);
}

} // namespace pixdetail

// Pix32 names Pix64 in its conversions, yet Pix64 needs a complete Pix32; the bodies that read a
// Pix64 therefore follow both classes.
class Pix64;

class Pix32 : public Pix32Base {
public:
    // A default pixel is opaque black, not four zero bytes.
    constexpr Pix32() : Pix32Base{255, 0, 0, 0} {}
    constexpr Pix32(UInt8 a, UInt8 r, UInt8 g, UInt8 b) : Pix32Base{a, r, g, b} {}
    constexpr Pix32(UInt8 r, UInt8 g, UInt8 b) : Pix32Base{255, r, g, b} {}
    constexpr Pix32(const Pix32&) = default;
    constexpr Pix32(const Pix32Base& p) : Pix32Base(p) {}
    constexpr Pix32(const Pix64& p);
    // Truncates and then keeps the low eight bits instead of clamping: 254.9 gives 254, but 256.0
    // gives 0. Channels have to be within 0..255 beforehand.
    constexpr Pix32(const PixFloat& p)
        : Pix32Base{UInt8(pixdetail::TruncToInt32(p.alpha)), UInt8(pixdetail::TruncToInt32(p.red)),
                    UInt8(pixdetail::TruncToInt32(p.green)),
                    UInt8(pixdetail::TruncToInt32(p.blue))} {}

    Pix32& operator=(const Pix32&) = default;
    Pix32& operator=(const Pix32Base& p) {
        // The base operator is named explicitly, since a plain *this = p would select this
        // overload again and recurse.
        Pix32Base::operator=(p);
        return *this;
    }
    Pix32& operator=(const Pix64& p);
    Pix32& operator=(const Pix64Base& p);
    Pix32& operator=(const PixFloat& p) { return *this = Pix32(p); }
    // Expects sums already divided by the weight. Clamping absorbs the overshoot that negative
    // weights can cause: 300 is stored as 255 and -5 as 0.
    Pix32& operator=(const Pix128& s) {
        alpha = UInt8(pixdetail::Clamp(s.alpha, 255));
        red = UInt8(pixdetail::Clamp(s.red, 255));
        green = UInt8(pixdetail::Clamp(s.green, 255));
        blue = UInt8(pixdetail::Clamp(s.blue, 255));
        return *this;
    }

    // The four bytes as a little-endian word: alpha is the low byte.
    constexpr operator UInt32() const {
        // Built with shifts, so the value is the same on any byte order. Red, {255, 255, 0, 0},
        // gives 0x0000FFFF.
        return UInt32(alpha) | UInt32(red) << 8 | UInt32(green) << 16 | UInt32(blue) << 24;
    }

    // Colour channels only; alpha never changes.
    Pix32& operator*=(float f) {
        red = UInt8(pixdetail::ScaleChannel(red, f, 255));
        green = UInt8(pixdetail::ScaleChannel(green, f, 255));
        blue = UInt8(pixdetail::ScaleChannel(blue, f, 255));
        return *this;
    }
    Pix32& operator+=(SInt16 n) {
        // The sum is an int, so 250 + 10 reaches Clamp as 260 and is stored as 255 instead of
        // wrapping to 4. A negative n darkens.
        red = UInt8(pixdetail::Clamp(red + n, 255));
        green = UInt8(pixdetail::Clamp(green + n, 255));
        blue = UInt8(pixdetail::Clamp(blue + n, 255));
        return *this;
    }
    Pix32& operator-=(SInt16 n) {
        red = UInt8(pixdetail::Clamp(red - n, 255));
        green = UInt8(pixdetail::Clamp(green - n, 255));
        blue = UInt8(pixdetail::Clamp(blue - n, 255));
        return *this;
    }

    // Premultiply with black: c * alpha / 255 truncated.
    void CompositeWithBlack() {
        // Alpha stays as it is, so a second call darkens again: red 200 at alpha 128 becomes 100,
        // then 50.
        if (alpha != 255) {
            red = MulDiv255(red, alpha);
            green = MulDiv255(green, alpha);
            blue = MulDiv255(blue, alpha);
        }
    }
    void CompositeWithBlack(Pix32& out) const {
        if (alpha == 255) {
            out = *this;
            return;
        }
        out.red = MulDiv255(red, alpha);
        out.green = MulDiv255(green, alpha);
        out.blue = MulDiv255(blue, alpha);
    }

    void AddPix128Factor(Pix128& sum, SInt32 w) const {
        // The weight is multiplied as unsigned so that overflow wraps, and negative weights still
        // subtract: -1 times 255 adds 0xFFFFFF01, which is -255 in the sum.
        sum.alpha = pixdetail::WrapAdd(sum.alpha, UInt32(w) * alpha);
        AddPix128FactorRGB(sum, w);
    }
    void AddPix128FactorRGB(Pix128& sum, SInt32 w) const {
        sum.red = pixdetail::WrapAdd(sum.red, UInt32(w) * red);
        sum.green = pixdetail::WrapAdd(sum.green, UInt32(w) * green);
        sum.blue = pixdetail::WrapAdd(sum.blue, UInt32(w) * blue);
    }
    // Transparent pixels add nothing to the colour sums.
    void AddPix128FactorComposite(Pix128& sum, SInt32 w) const {
        // The alpha sum takes the full weight; the scaling by alpha below applies to the colours
        // alone.
        sum.alpha = pixdetail::WrapAdd(sum.alpha, UInt32(w) * alpha);
        if (alpha == 0)
            return;
        SInt32 cw = w;
        // Scales the weight once instead of each channel. Weight 100 at alpha 128 becomes 12800 /
        // 255 = 50. The cast back to signed precedes the division so that a negative weight stays
        // negative.
        if (alpha < 255)
            cw = SInt32(UInt32(w) * alpha) / 255;
        AddPix128FactorRGB(sum, cw);
    }

    // Declarations only, because the class is still incomplete here and cannot hold constexpr
    // members of its own type.
    static const Pix32 Transparent, Black, White, Red, Green, Blue, Controls, DarkShade, Shade,
        LightShade, DarkBack, LightBack, _1, _2, Light, VeryLight, Back, VeryDark, Select, Unselect,
        SelectLight, SelectShade, UnselectLight, UnselectShade, Header, HeaderLight, HeaderShade;
};

class Pix64 : public Pix64Base {
public:
    constexpr Pix64() : Pix64Base{0x8000, 0, 0, 0} {}
    constexpr Pix64(UInt16 a, UInt16 r, UInt16 g, UInt16 b) : Pix64Base{a, r, g, b} {}
    constexpr Pix64(UInt16 r, UInt16 g, UInt16 b) : Pix64Base{0x8000, r, g, b} {}
    constexpr Pix64(const Pix64&) = default;
    constexpr Pix64(const Pix64Base& p) : Pix64Base(p) {}
    constexpr Pix64(const Pix32Base& p)
        : Pix64Base{Channel8To16(p.alpha), Channel8To16(p.red), Channel8To16(p.green),
                    Channel8To16(p.blue)} {}
    // The cast selects the Pix32Base constructor above; passing p itself would delegate back to
    // this one.
    constexpr Pix64(const Pix32& p) : Pix64(static_cast<const Pix32Base&>(p)) {}
    // Keeps the low sixteen bits after truncation, so 65536.0 becomes 0. Values between 0x8000 and
    // 0xFFFF are stored unclamped.
    constexpr Pix64(const PixFloat& p)
        : Pix64Base{
              UInt16(pixdetail::TruncToInt32(p.alpha)), UInt16(pixdetail::TruncToInt32(p.red)),
              UInt16(pixdetail::TruncToInt32(p.green)), UInt16(pixdetail::TruncToInt32(p.blue))} {}

    Pix64& operator=(const Pix64&) = default;
    Pix64& operator=(const Pix64Base& p) {
        Pix64Base::operator=(p);
        return *this;
    }
    Pix64& operator=(const Pix32& p) { return *this = Pix64(p); }
    Pix64& operator=(const PixFloat& p) { return *this = Pix64(p); }
    // The 8-bit build's Pix64 never holds image data; it clamps at that build's 255.
    Pix64& operator=(const Pix128& s) {
        constexpr SInt32 max = kEngineChannelMax;
        alpha = UInt16(pixdetail::Clamp(s.alpha, max));
        red = UInt16(pixdetail::Clamp(s.red, max));
        green = UInt16(pixdetail::Clamp(s.green, max));
        blue = UInt16(pixdetail::Clamp(s.blue, max));
        return *this;
    }

    // The eight bytes as two little-endian words.
    constexpr operator UnsignedWide() const {
        // Alpha and red share the first word, green and blue the second, the earlier channel in
        // the low half. Red gives 0x80008000 and 0.
        return UnsignedWide{UInt32(alpha) | UInt32(red) << 16, UInt32(green) | UInt32(blue) << 16};
    }

    Pix64& operator*=(float f) {
        red = UInt16(pixdetail::ScaleChannel(red, f, 0x8000));
        green = UInt16(pixdetail::ScaleChannel(green, f, 0x8000));
        blue = UInt16(pixdetail::ScaleChannel(blue, f, 0x8000));
        return *this;
    }
    Pix64& operator+=(SInt16 n) {
        red = UInt16(pixdetail::Clamp(red + n, 0x8000));
        green = UInt16(pixdetail::Clamp(green + n, 0x8000));
        blue = UInt16(pixdetail::Clamp(blue + n, 0x8000));
        return *this;
    }
    Pix64& operator+=(const Pix64& p) {
        // The sum of two UInt16 is an int, so 0x6000 + 0x4000 reaches Clamp as 0xA000 and is
        // stored as 0x8000. Alpha of both pixels is ignored.
        red = UInt16(pixdetail::Clamp(red + p.red, 0x8000));
        green = UInt16(pixdetail::Clamp(green + p.green, 0x8000));
        blue = UInt16(pixdetail::Clamp(blue + p.blue, 0x8000));
        return *this;
    }
    Pix64& operator-=(SInt16 n) {
        red = Subtract(red, n);
        green = Subtract(green, n);
        blue = Subtract(blue, n);
        return *this;
    }

    void AddPix128Factor(Pix128& sum, UInt32 w) const {
        sum.alpha = pixdetail::WrapAdd(sum.alpha, w * alpha);
        sum.red = pixdetail::WrapAdd(sum.red, w * red);
        sum.green = pixdetail::WrapAdd(sum.green, w * green);
        sum.blue = pixdetail::WrapAdd(sum.blue, w * blue);
    }
    // Colour sums in the 8-bit scale: 0x8000 >> 7 = 256.
    void AddPix128FactorRGB(Pix128& sum, UInt32 w) const {
        // The product has to fit 32 bits before the shift, which holds for weights up to 131071 at
        // full scale. Weight 2 on 0x8000 adds 65536 >> 7 = 512.
        sum.red = pixdetail::WrapAdd(sum.red, (w * red) >> 7);
        sum.green = pixdetail::WrapAdd(sum.green, (w * green) >> 7);
        sum.blue = pixdetail::WrapAdd(sum.blue, (w * blue) >> 7);
    }
    void AddPix128FactorComposite(Pix128& sum, UInt32 w) const {
        sum.alpha = pixdetail::WrapAdd(sum.alpha, w * alpha);
        if (alpha == 0)
            return;
        UInt32 cw = w;
        // A shift by 15 divides by full scale 0x8000: weight 100 at alpha 0x4000 gives 1638400 >>
        // 15 = 50. The weight is unsigned here, so this path has no negative weights.
        if (alpha != 0x8000)
            cw = (w * alpha) >> 15;
        sum.red = pixdetail::WrapAdd(sum.red, cw * red);
        sum.green = pixdetail::WrapAdd(sum.green, cw * green);
        sum.blue = pixdetail::WrapAdd(sum.blue, cw * blue);
    }

    static const Pix64 Transparent, Black, White, Red, Green, Blue, Controls, DarkShade, Shade,
        LightShade, DarkBack, LightBack, _1, _2, Light, VeryLight, Back, VeryDark, Select, Unselect,
        SelectLight, SelectShade, UnselectLight, UnselectShade, Header, HeaderLight, HeaderShade;

private:
    static constexpr UInt16 Subtract(UInt16 c, SInt16 n) {
        // Anything at or above c yields 0 at once. A negative n adds, which is why the upper clamp
        // is needed: 0x8000 less -1 is held at 0x8000.
        return n < c ? UInt16(pixdetail::Clamp(c - n, 0x8000)) : 0;
    }
};

constexpr Pix32::Pix32(const Pix64& p)
    : Pix32Base{Channel16To8(p.alpha), Channel16To8(p.red), Channel16To8(p.green),
                Channel16To8(p.blue)} {}
inline Pix32& Pix32::operator=(const Pix64& p) {
    return *this = Pix32(p);
}
inline Pix32& Pix32::operator=(const Pix64Base& p) {
    return *this = Pix32(Pix64(p));
}

// Rows are indexed as arrays of these types and the SSE2 conversions treat pixels as runs of
// adjacent channels, so padding would break both.
static_assert(sizeof(Pix32) == 4 && sizeof(Pix64) == 8, "pixels are packed");
static_assert(sizeof(PixFloat) == 16 && sizeof(Pix128) == 16, "pixels are packed");

// The pixel of the engine's own images in this build, and one of its channels.
#if ZKT_IS_16BIT
using EnginePixel = Pix64;
using EnginePixelBase = Pix64Base;
#else
using EnginePixel = Pix32;
using EnginePixelBase = Pix32Base;
#endif
using EngineChannel = decltype(EnginePixel::alpha);

// One image row: its first pixel, the signed byte step to the next image
// row (negative for bottom-up storage) and its width. Owns nothing.
struct PixLine {
    EnginePixel* fStart;
    SInt32 fRowStep;
    SInt32 fWidth;

    PixLine(EnginePixel* base, SInt32 rowStep, SInt32 width, SInt32 line)
        : fStart(Offset(base, ptrdiff_t(rowStep) * line)), fRowStep(rowStep), fWidth(width) {}

    EnginePixel* Start() const { return fStart; }
    // ptrdiff_t keeps line[i] unambiguous next to the pointer conversion.
    EnginePixel& operator[](ptrdiff_t x) const { return fStart[x]; }
    operator EnginePixel*() const { return fStart; }
    // Moves one image row on without a bounds check, so the caller has to count rows.
    PixLine& operator++() {
        fStart = Offset(fStart, fRowStep);
        return *this;
    }
    PixLine& operator--() {
        fStart = Offset(fStart, -ptrdiff_t(fRowStep));
        return *this;
    }

private:
    static EnginePixel* Offset(EnginePixel* p, ptrdiff_t bytes) {
        // The step counts bytes, so the sum is made on a char pointer; pixel arithmetic would
        // multiply it by the pixel size.
        return reinterpret_cast<EnginePixel*>(reinterpret_cast<char*>(p) + bytes);
    }
};

ZKT_END_NAMESPACE
