// Input masks (splitting an image in two by a byte mask and putting the
// parts back together) and the colour keys that pull alpha from colours.
#include "PixData.h"
#include "PixWorld.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

ZKT_BEGIN_NAMESPACE

namespace {

using namespace channelmath;

// Mask bytes are 8-bit in both builds; the 16-bit build weighs by them on
// its own scale.
inline SInt32 MaskWeight(unsigned char m) {
    return ZKT_IS_16BIT ? SInt32(Channel8To16(m)) : SInt32(m);
}

// f gets each pixel by reference and writes through it although the world is const; a return
// inside f skips just that pixel. LineStart is asked for every row, so rows need not lie next to
// each other.
template <class F> void ForEachPixel(const PixWorld& w, F f) {
    const SInt32 height = w.Height();
    const SInt32 width = w.Width();
    for (SInt32 row = 0; row < height; ++row) {
        EnginePixel* p = w.LineStart(row);
        for (SInt32 col = 0; col < width; ++col)
            f(p[col]);
    }
}

inline bool HasPixels(const PixWorld& w) {
    return w.Valid() && w.Width() > 0 && w.Height() > 0;
}

} // namespace

// Splits this image's alpha between itself and out: byte 0 sends the pixel to out, 255 keeps it
// here, and a value between shares the alpha while both sides hold the same colour. This world's
// own pixels change despite the const, but not before the size checks have passed.
bool PixWorld::MakeInputMaskWorlds(PixData* mask, PixWorld& out) const {
    if (!mask || !mask->baseAddr || !HasPixels(*this))
        return false;
    const SInt32 height = Height();
    const SInt32 width = Width();
    // The height is widened before its sign is dropped, so the most negative 32-bit value can be
    // negated without overflow.
    const SInt64 maskRows = mask->height < 0 ? -SInt64(mask->height) : SInt64(mask->height);
    if (maskRows != height || mask->width != width)
        return false;
    if (!out.Valid())
        out.ReSize(ShortRect(0, 0, SInt16(height), SInt16(width)));
    // A valid out of another size is refused, not resized. This also catches a ReSize that failed,
    // since the loop indexes out by this image's dimensions.
    if (!out.Valid() || out.Width() != width || out.Height() != height)
        return false;

    const bool bottomUp = mask->height < 0;
    for (SInt32 row = 0; row < height; ++row) {
        // A negative height marks a mask stored last row first: with 4 rows, image row 0 reads
        // stored row 3.
        const SInt64 stored = bottomUp ? height - 1 - row : row;
        const unsigned char* m = mask->baseAddr + stored * mask->rowBytes;
        EnginePixel* p = LineStart(row);
        EnginePixel* o = out.LineStart(row);
        for (SInt32 col = 0; col < width; ++col) {
            const unsigned char byte = m[col];
            if (byte == 0) {
                o[col] = p[col];
                p[col].alpha = 0;
            } else if (byte == 255) {
                o[col] = EnginePixel::Transparent;
            } else {
                const SInt32 w = MaskWeight(byte);
                const SInt32 a = p[col].alpha;
                o[col] = p[col];
                // Both products are truncated, so the parts can add up to slightly less than a:
                // with full 255 and shift 8, a = 200 and w = 128 give 100 and 99. Bytes 0 and 255
                // skip this arithmetic and keep their alpha exact.
                p[col].alpha = ChannelValue((w * a) >> kShift);
                o[col].alpha = ChannelValue(((kFull - w) * a) >> kShift);
            }
        }
    }
    return true;
}

// Lays this image over other and stores the result here, across the area both share from row 0,
// column 0. Alphas are added up to full, which undoes the split made by MakeInputMaskWorlds. With
// nothing to join it returns true and changes nothing.
bool PixWorld::CompositeInputMask(const PixWorld& other) const {
    if (!HasPixels(*this) || !other.Valid())
        return true;
    const SInt32 height = std::min(Height(), other.Height());
    const SInt32 width = std::min(Width(), other.Width());
    for (SInt32 row = 0; row < height; ++row) {
        EnginePixel* sp = LineStart(row);
        const EnginePixel* op = other.LineStart(row);
        for (SInt32 col = 0; col < width; ++col) {
            const EnginePixel s = sp[col];
            const EnginePixel& o = op[col];
            const SInt32 v = s.alpha;
            const SInt32 u = o.alpha;
            EnginePixel r = o;
            if (v != 0) {
                if (v == kFull || u == 0) {
                    r = s;
                } else if (u == kFull) {
                    r.red = ChannelValue(o.red + (((s.red - o.red) * v) >> kShift));
                    r.green = ChannelValue(o.green + (((s.green - o.green) * v) >> kShift));
                    r.blue = ChannelValue(o.blue + (((s.blue - o.blue) * v) >> kShift));
                } else {
                    // Over with a reciprocal of as many fraction bits as the
                    // 8-bit build's 65536 / (v + d) has for its scale.
                    const SInt32 d = ((kFull - v) * u) >> kShift;
                    constexpr int kRecip = ZKT_IS_16BIT ? 23 : 16;
                    // v is above zero here, so the divisor is too. With the 8-bit scale, v = u =
                    // 100 give d = 60 and e = 65536 / 160 = 409; 200 below and 100 above then mix
                    // to 137. Truncating e keeps the mix from passing the larger colour.
                    const SInt64 e = (SInt64(1) << kRecip) / (v + d);
                    auto mix = [&](SInt32 oc, SInt32 sc) {
                        return ChannelValue((e * (SInt64(oc) * d + SInt64(sc) * v)) >> kRecip);
                    };
                    r.red = mix(o.red, s.red);
                    r.green = mix(o.green, s.green);
                    r.blue = mix(o.blue, s.blue);
                }
            }
            r.alpha = ChannelValue(std::min(u + v, kFull));
            sp[col] = r;
        }
    }
    return true;
}

void PixWorld::RGBDifference(EnginePixel key, float tolerance, unsigned char invert) const {
    if (!HasPixels(*this))
        return;
    // Six times the tolerance in full width: a 16-bit product wraps for
    // tolerances above 5461 and would key nothing.
    double t = std::trunc(double(tolerance));
    if (!(t == t))
        t = 0;
    // The bounds keep the cast to SInt32 defined without changing the outcome: -1 is below any
    // distance, and 4 * kFull is above the 3 * kFull that three channels can reach.
    const double limit = std::min(std::max(6.0 * t, -1.0), 4.0 * kFull);
    const SInt32 six = SInt32(limit);
    const ChannelValue on = invert ? 0 : ChannelValue(kFull);
    const ChannelValue off = invert ? ChannelValue(kFull) : 0;
    ForEachPixel(*this, [&](EnginePixel& p) {
        const SInt32 d =
            std::abs(p.red - key.red) + std::abs(p.green - key.green) + std::abs(p.blue - key.blue);
        // A tolerance of 10 gives 60, so a summed distance of 60 is still keyed out and 61 is not.
        p.alpha = six < d ? on : off;
    });
}

void PixWorld::LuminanceKey(EnginePixel key, float tolerance, unsigned char invert) const {
    if (!HasPixels(*this))
        return;
    const float x = tolerance / 100.0f * float(kFull);
    auto length = [](const EnginePixel& p) {
        const float r = p.red, g = p.green, b = p.blue;
        return std::sqrt(r * r + g * g + b * b);
    };
    const float k = length(key);
    const float root2 = std::sqrt(2.0f);
    const ChannelValue on = invert ? 0 : ChannelValue(kFull);
    const ChannelValue off = invert ? ChannelValue(kFull) : 0;
    ForEachPixel(*this, [&](EnginePixel& p) {
        const float e = std::fabs(length(p) - k) / root2;
        // The comparison is strict, so at tolerance 0 even an exact match gets on. With full 255,
        // tolerance 10 gives x = 25.5; against a black key, grey 20 (e about 24.5) is keyed and
        // grey 30 (about 36.7) is not.
        p.alpha = x > e ? off : on;
    });
}

void PixWorld::LumaDarker(EnginePixel key, unsigned char invert) const {
    if (!HasPixels(*this))
        return;
    auto squares = [](const EnginePixel& p) {
        // Squares order colours as their lengths would, without a root. Three 16-bit squares can
        // pass 32 bits, hence SInt64.
        return SInt64(p.red) * p.red + SInt64(p.green) * p.green + SInt64(p.blue) * p.blue;
    };
    const SInt64 k = squares(key);
    const ChannelValue on = invert ? 0 : ChannelValue(kFull);
    const ChannelValue off = invert ? ChannelValue(kFull) : 0;
    ForEachPixel(*this, [&](EnginePixel& p) { p.alpha = squares(p) >= k ? on : off; });
}

void PixWorld::PremultipliedAlpha(EnginePixel background) const {
    if (!HasPixels(*this))
        return;
    ForEachPixel(*this, [&](EnginePixel& p) {
        // Zero alpha would divide by zero below, and at full alpha no background is mixed in.
        if (p.alpha == 0 || p.alpha == kFull)
            return;
        const float f = float(p.alpha / double(kFull));
        const float g = 1.0f - f;
        auto unmix = [&](ChannelValue c, ChannelValue bg) {
            // Solves c = f * colour + g * background for the colour, then clamps: with full 255,
            // alpha 128 over black turns 100 into 199, while 150 would give 298 and stops at 255.
            const float v = (float(c) - g * float(bg)) / f;
            return ChannelValue(v <= 0.0f ? 0 : v >= float(kFull) ? kFull : SInt32(v));
        };
        p.red = unmix(p.red, background.red);
        p.green = unmix(p.green, background.green);
        p.blue = unmix(p.blue, background.blue);
    });
}

ZKT_END_NAMESPACE
