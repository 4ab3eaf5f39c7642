/*
 * Moves values between single-channel buffers and images: alpha comes in as floats of 0..1, and
 * values go out either as alpha or as an opaque tint of one colour. Floats pass through one
 * rounding and clamping step before they become channel values. The three colour writers share one
 * loop and differ only in the function that turns a buffer value into a pixel. An image that fails
 * the pixel check is left unwritten.
 */
#include "ChannelBuffer.h"

#include "PixWorld.h"
#include "PixWorldRows.h"

#include <algorithm>
#include <cmath>

ZKT_BEGIN_NAMESPACE

namespace {

using Channel = decltype(EnginePixel::alpha);

// trunc(x) toward zero kept within 0..max; NaN gives 0.
inline SInt32 ToChannel(double x, SInt32 max) {
    // Written as a negated comparison so that NaN lands here too, along with negatives and
    // fractions below 1.
    if (!(x >= 1.0))
        return 0;
    // Tested before the cast, since converting a double beyond the SInt32 range is undefined.
    if (x >= double(max))
        return max;
    return SInt32(x);
}

constexpr double kValueScale = double(kEngineChannelMax);
constexpr float kAlphaToValue = 1.0f / float(kEngineChannelMax);

#if ZKT_IS_16BIT
// v of 0..0x8000 times a channel, in 1/32768.
inline Channel ScaleColour(SInt32 v, SInt32 c) {
    return Channel((v * c) >> 15);
}
inline SInt32 ByteToLevel(SInt32 v) {
    // Full scale maps exactly: 255 * 257 + 1 = 65536, halved to 0x8000.
    return (v * 257 + 1) >> 1;
}
#else
// v × c / 255 rounded.
inline Channel ScaleColour(SInt32 v, SInt32 c) {
    // Division by 255 without a divide: 255 * 255 + 128 = 65153, adding its high part 254 gives
    // 65407, and the shift returns 255.
    const SInt32 t = v * c + 128;
    return Channel((t + (t >> 8)) >> 8);
}
inline SInt32 ByteToLevel(SInt32 v) {
    return v;
}
#endif

inline EnginePixel ScaledColour(SInt32 v, const EnginePixel& colour) {
    return EnginePixel(Channel(kEngineChannelMax), ScaleColour(v, colour.red),
                       ScaleColour(v, colour.green), ScaleColour(v, colour.blue));
}

template <class T, class Level>
void StoreColour(const TBuffer<T>& buffer, const PixWorld& world, Level level) {
    if (!pixrows::HasEnginePixels(world))
        return;
    const SInt32 rows = std::min(buffer.Height(), world.Height());
    const SInt32 columns = std::min(buffer.Width(), world.Width());
    for (SInt32 y = 0; y < rows; ++y) {
        const T* src = buffer.Row(y);
        EnginePixel* dst = world.LineStart(y);
        for (SInt32 x = 0; x < columns; ++x)
            dst[x] = level(src[x]);
    }
}

} // namespace

template <> void ChannelBuffer<float>::initWorld(const PixWorld& world) {
    if (!pixrows::HasEnginePixels(world)) {
        SetSize(0, 0);
        return;
    }
    SetSize(world.Width(), world.Height());
    for (SInt32 y = 0; y < Height(); ++y) {
        const EnginePixel* src = world.LineStart(y);
        float* dst = Row(y);
        for (SInt32 x = 0; x < Width(); ++x)
            dst[x] = float(src[x].alpha) * kAlphaToValue;
    }
}

template <> void ChannelBuffer<float>::storeAlpha(const PixWorld& world) const {
    if (!pixrows::HasEnginePixels(world))
        return;
    const SInt32 w = Width();
    const SInt32 h = Height();
    // Halves truncate toward zero, and a buffer larger than the image gets a negative offset that
    // crops it: 13 columns into 10 give -1, so image column 0 takes buffer column 1.
    const SInt32 offsetX = (world.Width() - w) / 2;
    const SInt32 offsetY = (world.Height() - h) / 2;
    for (SInt32 y = 0; y < world.Height(); ++y) {
        EnginePixel* dst = world.LineStart(y);
        const SInt32 by = y - offsetY;
        if (by < 0 || by >= h) {
            for (SInt32 x = 0; x < world.Width(); ++x)
                dst[x].alpha = 0;
            continue;
        }
        const float* src = Row(by);
        for (SInt32 x = 0; x < world.Width(); ++x) {
            const SInt32 bx = x - offsetX;
            dst[x].alpha =
                (bx < 0 || bx >= w)
                    ? Channel(0)
                    : Channel(ToChannel(double(src[bx]) * kValueScale + 0.5, kEngineChannelMax));
        }
    }
}

template <> void ChannelBuffer<float>::storeColor(const PixWorld& world, EnginePixel colour) const {
    StoreColour(*this, world, [&colour](float value) {
        return ScaledColour(ToChannel(double(value) * kValueScale + 0.5, kEngineChannelMax),
                            colour);
    });
}

template <>
void ChannelBuffer<float>::storeColor(const PixWorld& world, EnginePixel colour,
                                      float gamma) const {
    StoreColour(*this, world, [&colour, gamma](float value) {
        // The power is taken on the 0..1 value before scaling: 0.5 with gamma 2 gives 0.25, level
        // 64 of 255. A negative value with a fractional gamma yields NaN, which ToChannel turns
        // into 0.
        const double v = std::pow(double(value), double(gamma));
        return ScaledColour(ToChannel(v * kValueScale + 0.5, kEngineChannelMax), colour);
    });
}

template <>
void ChannelBuffer<unsigned char>::storeColor(const PixWorld& world, EnginePixel colour) const {
    StoreColour(*this, world, [&colour](unsigned char value) {
        return ScaledColour(ByteToLevel(value), colour);
    });
}

ZKT_END_NAMESPACE
