/*
 * Finds the stops inside a raw texture record and edits its colours, opacity or matrix in place.
 * StopCountOffset is the one place that knows where each gradient kind keeps its count; the
 * accessors, the size and the copy build on it. An offset of 0 or a null count marks a record
 * without stops, so code that loops over stops must first turn away bitmaps, as the fading and hue
 * functions do.
 */
#include "TextureUtilities.h"

#include "LPath.h"

#include <algorithm>
#include <cstring>
#include <new>

ZKT_BEGIN_NAMESPACE

namespace {

size_t StopCountOffset(UInt8 kind) {
    switch (kind) {
    case kLinearTexture:
        return offsetof(TFixedTexture, linear.stopCount);
    case kRadialTexture:
        return offsetof(TFixedTexture, radial.stopCount);
    case kPenTexture:
        return offsetof(TFixedTexture, pen.stopCount);
    case kEdgeAngleTexture:
        return offsetof(TFixedTexture, edge.stopCount);
    case kBevelTexture:
        return offsetof(TFixedTexture, bevel.stopCount);
    case kCenterTexture:
        return offsetof(TFixedTexture, center.stopCount);
    case kConicalTexture:
        return offsetof(TFixedTexture, conical.stopCount);
    default:
        // 0 can mark a kind without stops because the kind byte sits there; the smallest real
        // offset is 4.
        return 0;
    }
}

UInt32 Channel(TPackedColor color, int index) {
    return static_cast<UInt32>(color >> (index * kPackedChannelBits)) & kPackedChannelMask;
}

} // namespace

const SInt32* TextureStopCount(const TFixedTexture* texture) {
    size_t offset = StopCountOffset(texture->kind);
    if (offset == 0)
        return nullptr;
    return reinterpret_cast<const SInt32*>(reinterpret_cast<const char*>(texture) + offset);
}

SInt32* TextureStopCount(TFixedTexture* texture) {
    return const_cast<SInt32*>(TextureStopCount(static_cast<const TFixedTexture*>(texture)));
}

const TGradientStop* TextureStops(const TFixedTexture* texture) {
    const SInt32* count = TextureStopCount(texture);
    return count ? reinterpret_cast<const TGradientStop*>(count + 1) : nullptr;
}

TGradientStop* TextureStops(TFixedTexture* texture) {
    return const_cast<TGradientStop*>(TextureStops(static_cast<const TFixedTexture*>(texture)));
}

size_t TextureSize(const TFixedTexture* texture) {
    const SInt32* count = TextureStopCount(texture);
    if (!count)
        return 4 + sizeof(TBitmapTexture);
    size_t stops = *count > 0 ? static_cast<size_t>(*count) : 0;
    // A linear gradient with 2 stops takes 56 + 4 + 2 * 12 = 84 bytes in the 8-bit build.
    return StopCountOffset(texture->kind) + 4 + stops * sizeof(TGradientStop);
}

TFixedTexture* CloneTexture(const TFixedTexture* texture) {
    if (!texture)
        return nullptr;
    size_t size = TextureSize(texture);
    void* copy = ::operator new(size);
    std::memcpy(copy, texture, size);
    return static_cast<TFixedTexture*>(copy);
}

void DisposeTexture(TFixedTexture* texture) {
    ::operator delete(texture);
}

void ScaleTextureOpacity(TFixedTexture* texture, Fract fraction) {
    if (!texture || fraction >= kFract1)
        return;
    // A negative fraction would wrap the alpha; it fades to nothing.
    fraction = std::max<Fract>(fraction, 0);
    if (texture->kind == kBitmapTexture) {
        texture->bitmap.opacity = fraction;
        return;
    }
    SInt32 count = *TextureStopCount(texture);
    TGradientStop* stops = TextureStops(texture);
    for (SInt32 i = 0; i < count; ++i) {
        TPackedColor color = stops[i].color;
        // An alpha of 200 at fraction 0x20000000, which is 0.5, becomes 100. The colour channels
        // are not premultiplied, so they stay as they are.
        UInt32 alpha = FractMultiply(static_cast<SInt32>(Channel(color, 0)), fraction);
        stops[i].color = (color & ~TPackedColor(kPackedChannelMask)) | (alpha & kPackedChannelMask);
    }
}

TPackedColor HueRotateColor(TPackedColor color, Fixed turn) {
    if (turn < -0x18000 || turn > 0x18000)
        return color;
    // A full circle is 0x30000, so a turn of -1.0 becomes 2.0 and only forward turns are left to
    // handle.
    Fixed t = turn < 0 ? turn + 0x30000 : turn;
    Fixed k0, k1, k2;
    // The three weights add up to 1.0 in each range. At t = 1.0 only k1 is left, and since green
    // is mixed from (g, r, b) it takes red's value: pure red becomes pure green.
    if (t <= kFixed1) {
        k0 = kFixed1 - t;
        k1 = t;
        k2 = 0;
    } else if (t <= 0x20000) {
        k0 = 0;
        k1 = 0x20000 - t;
        k2 = t - kFixed1;
    } else {
        k0 = t - 0x20000;
        k1 = 0;
        k2 = 0x30000 - t;
    }
    auto mix = [&](UInt32 a, UInt32 b, UInt32 c) {
        SInt32 sum = FixedMultiply(k0, static_cast<SInt32>(a)) +
                     FixedMultiply(k1, static_cast<SInt32>(b)) +
                     FixedMultiply(k2, static_cast<SInt32>(c));
        // Answered as TPackedColor so that the shifts below have room for the top channel in the
        // 16-bit build.
        return static_cast<TPackedColor>(
            std::min<UInt32>(static_cast<UInt32>(sum), kPackedChannelMax));
    };
    UInt32 r = Channel(color, 1), g = Channel(color, 2), b = Channel(color, 3);
    TPackedColor result = color & kPackedChannelMask;
    result |= mix(r, b, g) << kPackedChannelBits;
    result |= mix(g, r, b) << (2 * kPackedChannelBits);
    result |= mix(b, g, r) << (3 * kPackedChannelBits);
    return result;
}

void HueRotateTexture(TFixedTexture* texture, Fixed turn) {
    if (!texture || turn == 0 || texture->kind == kBitmapTexture)
        return;
    SInt32 count = *TextureStopCount(texture);
    TGradientStop* stops = TextureStops(texture);
    for (SInt32 i = 0; i < count; ++i)
        stops[i].color = HueRotateColor(stops[i].color, turn);
}

void BindBitmapTextureToPath(LPath* path) {
    TFixedTexture* texture = path->GetTexture();
    if (!texture || texture->kind != kBitmapTexture ||
        !(texture->bitmap.flags & kBitmapFollowsPath))
        return;
    // A singular path matrix has no inverse to follow: the texture keeps its
    // own matrix rather than collapse to a point.
    MatrixRecord inverse;
    if (!MatrixInvert(&path->GetMatrix(), &inverse))
        return;
    // Each call puts the inverse into the matrix again, so a path should be bound only once.
    MatrixPostConcat(&inverse, &texture->bitmap.matrix);
}

ZKT_END_NAMESPACE
