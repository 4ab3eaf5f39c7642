/*
 * Lays one straight-alpha pixel over another by the cheapest path their alphas allow: a copy when
 * one pixel decides alone, a lerp over an opaque background, and a weighted average divided by the
 * combined coverage when both are partial.
 */
#include "PixelOver.h"

ZKT_BEGIN_NAMESPACE

void CompositePixelInFront(const EnginePixelBase* background, const EnginePixelBase* foreground,
                           EnginePixelBase* result) {
    constexpr UInt32 full = UInt32(kEngineChannelMax);
    constexpr int shift = channelmath::kShift;
    const UInt32 a = foreground->alpha;
    // Leaving here also keeps the divisor t below from being zero.
    if (a == 0) {
        *result = *background;
        return;
    }
    const UInt32 b = background->alpha;
    if (a == full || b == 0) {
        *result = *foreground;
        return;
    }
    using Channel = decltype(EnginePixelBase::alpha);
    EnginePixelBase out;
    if (b == full) {
        const SInt32 sa = SInt32(a);
        out.red = Channel(background->red +
                          (((SInt32(foreground->red) - background->red) * sa) >> shift));
        out.green = Channel(background->green +
                            (((SInt32(foreground->green) - background->green) * sa) >> shift));
        out.blue = Channel(background->blue +
                           (((SInt32(foreground->blue) - background->blue) * sa) >> shift));
        out.alpha = Channel(full);
        *result = out;
        return;
    }
    // The background's share past the foreground, at most full - a, so t cannot exceed full.
    const UInt32 k = ((full - a) * b) >> shift;
    const UInt32 t = a + k;
#if ZKT_IS_16BIT
    out.red = Channel((foreground->red * a + background->red * k) / t);
    out.green = Channel((foreground->green * a + background->green * k) / t);
    out.blue = Channel((foreground->blue * a + background->blue * k) / t);
#else
    // No rounding term: a channel may land one below the exact value.
    const UInt32 q = 65536 / t;
    // With t = 100, q is 655; two reds of 200 sum to 20000, and 20000 * 655 >> 16 gives 199. The
    // product stays under 2^32 because t * q is at most 65536.
    out.red = Channel(((foreground->red * a + background->red * k) * q) >> 16);
    out.green = Channel(((foreground->green * a + background->green * k) * q) >> 16);
    out.blue = Channel(((foreground->blue * a + background->blue * k) * q) >> 16);
#endif
    out.alpha = Channel(t);
    *result = out;
}

ZKT_END_NAMESPACE
